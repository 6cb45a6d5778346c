#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>
#include <string>
#include <vector>

class FMessage;

// The messenger between a running file selector and its custom view: the
// view receives the selector's "FileSelector" messages through it. The view
// itself stands in the dialog; this window holds a reference to it.
class UAddedWindow : public UWindow
{
public:
    UAddedWindow() = default;
    explicit UAddedWindow(UView* view);
    UAddedWindow(const UAddedWindow& other);
    ~UAddedWindow() override;

    bool show() override;
    UScheme* getScheme() const override;
    // The hosted view first; its answer 1 ends the handling.
    int32_t receiveMessage(FMessage* message) override;
    UView* getHostedView() const { return hosted; }

    static UAddedWindow* getCurrent();

    CM_DECLARE_CLASS(UAddedWindow, UWindow)

private:
    UView* hosted = nullptr;
};
