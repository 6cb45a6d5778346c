#pragma once
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uintvalue.h"

// A pan position as "L64" .. "<C>" .. "R64"; 0..1 normalized, 0.5 centre.
class VsPanValue : public UFloatDefValue
{
public:
    VsPanValue();
    VsPanValue(const VsPanValue& other) = default;

    void toString(FTypes::String& text) const override;
    // "C" anywhere gives the centre; "L<n>" and "R<n>" step n/128 from it; a
    // bare number counts as right.
    void fromString(const char* text) override;

    CM_DECLARE_CLASS(VsPanValue, UFloatDefValue)
};

// A linear gain shown and typed in decibels: gain = normalized x maximum
// gain, stepped in decibel increments that shrink as the gain grows.
class VsDbValue : public UFloatDefValue
{
public:
    explicit VsDbValue(float maximumGain = 2.0f);
    VsDbValue(const VsDbValue& other) = default;

    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;
    void increment() override;
    void decrement() override;

    float getGain() const { return getNormalized() * maximumGain; }
    float getMaximumGain() const { return maximumGain; }

    CM_DECLARE_CLASS(VsDbValue, UFloatDefValue)

private:
    void setGainNotify(double gain);

    float maximumGain;
};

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
