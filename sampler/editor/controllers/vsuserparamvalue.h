#pragma once
#include "sampler/editor/controllers/vsparamchanged.h"
#include "sampler/pluginui/vstparameterproxy.h"
#include "sampler/voicedata/xfadeenvelope.h"

class VstSample;
class VstSampler;
class VstSamplerPatch;

// A quick control on a zone or program parameter p (the proxy of index
// p + 128): it reads the entry's target folder (else the program) through
// the entry's curve, and writes through the instrument's quick-control
// setter, so the curve, the switch mode and the target folder apply.
class VsUserParamValue : public VstSamplerParameter, public VsUserParamSet::Dependent, public VsParamChanged
{
public:
    VsUserParamValue(VstSampler* sampler, VstSamplerPatch* program, int32_t control, int32_t parameter);
    ~VsUserParamValue() override;
    VsUserParamValue(const VsUserParamValue&) = delete;
    VsUserParamValue& operator=(const VsUserParamValue&) = delete;
    VsUserParamValue* clone() const override { return nullptr; }

    float getNormalized() const override;
    void applyToTarget(float value) override;
    // The zone's text, else a number over the step range ("%" for 32768 steps).
    void toString(FTypes::String& text) const override;
    // The zone's parser first, else a number over the step range.
    void fromString(const char* text) override;
    void quickControlChanged(VsUserParamSet* set, int32_t index) override;
    bool wasChanged() const override { return changedFlag; }
    // An envelope time also starts an envelope edit of its envelope.
    void beginEdit() override;
    // The editor reports the parameter changed: redraw, and count as set.
    void parameterChanged();

    int32_t getParameter() const { return parameter; }
    int32_t getControl() const { return control; }
    // The zone read: the target folder's, else the program's.
    VstSample* targetZone() const;

private:
    const VsUserParamSet::Control* entry() const;
    int32_t textRange() const;

    VstSamplerPatch* program;
    VsUserParamSet* set;
    int32_t control;
    int32_t parameter;
    bool changedFlag = false;
};
