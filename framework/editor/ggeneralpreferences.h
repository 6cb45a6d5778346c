#pragma once
#include "framework/base/fstring.h"
#include "framework/editor/gpreference.h"
#include "framework/gui/values/uintvalue.h"

// The value of "Maximum Undo": its maximum stands for no limit and reads as
// the infinity sign (the Mac Roman byte 0xB0); a text that does not begin
// with a digit sets the maximum.
class GMaxUndoValue : public UIntValue
{
    CM_DECLARE_IDENTITY(GMaxUndoValue, UIntValue)
public:
    using UIntValue::UIntValue;
    GMaxUndoValue(const GMaxUndoValue& other) = default;
    GMaxUndoValue* clone() const override { return new GMaxUndoValue(*this); }
    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;
};

// A preference shown as a web link on its folder's page.
class GPrefLink : public GPreference
{
    CM_DECLARE_IDENTITY(GPrefLink, GPreference)
public:
    // The address is not copied: it must outlive the preference.
    GPrefLink(const char* title = nullptr, const char* address = nullptr);
    GPrefLink(const GPrefLink& other) = default;
    GPrefLink* clone() const override { return new GPrefLink(*this); }
    // A link showing the title; null without title or address.
    UView* createView(const FTypes::Rect& rect) override;
    bool isInline() const override { return true; }
    const char* getAddress() const { return address; }

private:
    const char* address;
};
