/*
 * Holds a bare pointer to the view that bind sets; nothing here releases it, and while it is null
 * property calls answer 1.
 */
#pragma once
#include "framework/gui/description/uscriptobjectsshared.h"

class UView;

// "view": the bound view's name and size.
class USView : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USView)
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t id, const FVariant& value) override;

    void bind(UView* v) { view = v; }
    UView* getView() const { return view; }

private:
    UView* view = nullptr;
};
