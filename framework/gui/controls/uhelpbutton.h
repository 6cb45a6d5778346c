#pragma once
#include "framework/gui/controls/uhelpswitch.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/controls/utextbutton.h"

#include <cstdint>

class UBitmap;

// A push button that opens the help page of its locator, or of its
// window's help locator when it has none. It is its value's target and not
// its dependent, so it hears every click and no other change; the page
// opens through the shell's help service, which does nothing until the
// help map was loaded. Made by the scheme as kind 1. Main thread.
class UHelpButton : public UTextButton
{
public:
    UHelpButton();
    // A null title is the translated "Help".
    UHelpButton(const FTypes::Rect& frame, int32_t style, const char* title, const char* locator);
    // Shares the value; the original stays its target.
    UHelpButton(const UHelpButton& other);
    ~UHelpButton() override;

    // Also the window's help locator when the button is in one.
    virtual void setLocator(const char* text);
    virtual const char* getLocator() const { return locator.text(); }

    // The button keeps hearing its value as its target only.
    void setValue(UValue* v) override;
    // A null title is the translated "Help"; the value is always the button's own.
    void setupSchemeControl(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title) override;
    // A click (the value set with notice, not 0) opens the page.
    void update(CmObject* sender, int32_t message) override;
    // A locator becomes the window's help locator.
    bool onAttach(UView* parent) override;

    CM_DECLARE_CLASS(UHelpButton, UTextButton)

private:
    FTypes::String locator;
};
