#pragma once
#include "framework/gui/controls/uswitch.h"

#include <cstdint>

class UBitmap;

// A switch in "button" mode that opens the help page of its locator; a
// click opens it once. Otherwise as the help button. Main thread.
class UHelpSwitch : public UTextSwitch
{
public:
    UHelpSwitch();
    // A null title is the translated "Help".
    UHelpSwitch(const FTypes::Rect& frame, const char* title, const char* locator, UBitmap* bitmap);
    // Shares the value; the original stays its target.
    UHelpSwitch(const UHelpSwitch& other);
    ~UHelpSwitch() override;

    virtual void setLocator(const char* text);
    virtual const char* getLocator() const { return locator.text(); }

    void setValue(UValue* v) override;
    void update(CmObject* sender, int32_t message) override;
    // The window's help locator becomes the switch's, also an empty one.
    bool onAttach(UView* parent) override;

    CM_DECLARE_CLASS(UHelpSwitch, UTextSwitch)

private:
    FTypes::String locator;
};
