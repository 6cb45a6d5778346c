/*
 * Adapts the virtual calls of IAlert to the static functions of UAlert, so the object holds no
 * state of its own and one instance serves all callers.
 */
#pragma once
#include "framework/core/funknown.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstdint>
#include <string>
#include <vector>

class UFont;

// The one process-wide IAlert, registered with the host classes under its
// id; not counted.
class UAlertImp : public IAlert
{
public:
    int32_t queryInterface(const FUID& iid, void** obj) override;
    // The constant answers keep the static instance out of reference counting: a surplus release()
    // can never delete it.
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }
    int32_t show(const char* message, const char* button1, const char* button2, const char* button3) override
    {
        return UAlert::show(message, button1, button2, button3);
    }
    int32_t ask(const char* message, const char* button1, const char* button2, const char* button3,
                bool* checkBoxAnswer) override
    {
        return UAlert::ask(message, button1, button2, button3, checkBoxAnswer);
    }

    static UAlertImp& get();
};
