#pragma once
#include "framework/gui/values/uvalue.h"
#include "sampler/pluginui/vstparameterproxy.h"

#include <cstdint>
#include <string>
#include <vector>

class CPlugIn;
class VstSampler;

// A proxy of the sampler as its editor sees it: tags below 128 are the
// instrument's global parameters, tag 128 + p is program parameter p of the
// zone being edited (read from the current zone, written to the focus
// program). Each tag has its own steps and default; the editor hears of
// every change.
class VstSamplerParameter : public VSTParameterProxy
{
    CM_DECLARE_IDENTITY(VstSamplerParameter, VSTParameterProxy)
public:
    VstSamplerParameter(VstSampler* sampler, int32_t tag);
    VstSamplerParameter* clone() const override { return new VstSamplerParameter(*this); }

    float getNormalized() const override;
    void applyToTarget(float value) override;
    // Each step is one gesture for the host.
    void increment() override;
    void decrement() override;
    // Then the editor hears of the value, whatever the parse gave.
    void fromString(const char* text) override;

    VstSampler* getSampler() const;

protected:
    // A program parameter's edit lands under the focus channel's index; a
    // parameter beyond the host's has none.
    int32_t getHostIndex() const override;
    // Tells the instrument's editor, when it has one.
    void tellEditor(float value);
    // Copies the focus program for undo before a key or velocity bound changes.
    void saveBoundsForUndo();
};

// The amount parameter made on this one, for the callers of its header.
#include "sampler/pluginui/vstamountparameter.h"
