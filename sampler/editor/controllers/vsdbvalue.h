#pragma once
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uintvalue.h"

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
