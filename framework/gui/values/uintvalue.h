#pragma once
#include "framework/gui/values/uvalue.h"

#include <cstdint>

// An integer value held within its range. The range is stored as given: an
// inverted range holds every value at the maximum. Main thread.
class UIntValue : public UValue
{
public:
    // Starts at the minimum.
    UIntValue(int32_t minimum = 0, int32_t maximum = 1);
    UIntValue(const UIntValue& other) = default;

    // Bounded, then stored; announces changed(kChanged) when it changed.
    void setValue(int32_t v) override;
    int32_t getValue() const override { return value; }
    int32_t getMin() const override { return minimum; }
    // A minimum above the maximum moves the maximum; a value below the new
    // minimum is raised to it.
    void setMin(int32_t m) override;
    int32_t getMax() const override { return maximum; }
    // The minimum never moves; a value above the new maximum is lowered to it.
    void setMax(int32_t m) override;
    // Rounds to the nearest step.
    void setNormalized(float fraction) override;
    void toString(FTypes::String& text) const override;
    // A number, or a relative edit when the text ends with an operator: "2*"
    // doubles, "5+" adds, "5-" takes away, "2/" halves (a division by 0 keeps
    // the value). ',' reads as the decimal point. The target is told.
    void fromString(const char* text) override;
    int32_t getValueType() const override { return 1; }

    CM_DECLARE_CLASS(UIntValue, UValue)

protected:
    int32_t value;
    int32_t minimum;
    int32_t maximum;
};

// An integer value with a default.
class UIntDefValue : public UIntValue
{
public:
    UIntDefValue(int32_t minimum = 0, int32_t maximum = 1, int32_t defaultValue = 0);
    UIntDefValue(const UIntDefValue& other) = default;

    bool getDefault(int32_t& v) const override;
    bool setDefault(int32_t v) override;

    CM_DECLARE_CLASS(UIntDefValue, UIntValue)

protected:
    int32_t defaultValue;
};
