#pragma once
#include "framework/base/fstring.h"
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
