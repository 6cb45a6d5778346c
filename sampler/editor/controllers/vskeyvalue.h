#pragma once
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uintvalue.h"

// A MIDI key shown as a note name ("C  3" for 60) or, in numeric mode, as
// a number; typed note names are read back. Edits come bracketed by
// "BeginEdit"/"EndEdit" messages to the target.
class VsKeyValue : public UIntDefValue
{
public:
    explicit VsKeyValue(int32_t defaultKey = 0);
    VsKeyValue(const VsKeyValue& other) = default;

    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;

    // 0 note names, anything else numbers.
    void setNumericMode(int32_t mode) { numericMode = mode; }
    int32_t getNumericMode() const { return numericMode; }

    CM_DECLARE_CLASS(VsKeyValue, UIntDefValue)

private:
    int32_t numericMode = 0;
};
