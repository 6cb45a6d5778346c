#pragma once
#include "framework/gui/values/uvalue.h"
#include "sampler/pluginui/vstsamplerparameter.h"

#include <cstdint>
#include <string>
#include <vector>

class CPlugIn;
class VstSampler;

// A modulation amount (tags 160 to 171) that can show and take a value in
// semitones, -12 to +12.
class VstAmountParameter : public VstSamplerParameter
{
    CM_DECLARE_IDENTITY(VstAmountParameter, VstSamplerParameter)
public:
    using VstSamplerParameter::VstSamplerParameter;
    VstAmountParameter* clone() const override { return new VstAmountParameter(*this); }

    void setSemitones(bool state) { semitones = state; }
    bool showsSemitones() const { return semitones; }
    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;

private:
    bool semitones = false;
};
