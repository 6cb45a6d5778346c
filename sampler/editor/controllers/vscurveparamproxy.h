#pragma once
#include "sampler/editor/controllers/vsparamchanged.h"
#include "sampler/pluginui/vstparameterproxy.h"
#include "sampler/voicedata/xfadeenvelope.h"

class VstSampler;
class VstSamplerPatch;

// A quick control on an effect parameter, send level or on state: the
// page's effect value seen through the entry's curve.
class VsCurveParamProxy : public VSTParameterProxy, public VsParamChanged
{
public:
    VsCurveParamProxy(VstSampler* sampler, VstSamplerPatch* program, int32_t control, UValue* effectValue);
    ~VsCurveParamProxy() override;
    VsCurveParamProxy(const VsCurveParamProxy&) = delete;
    VsCurveParamProxy& operator=(const VsCurveParamProxy&) = delete;
    VsCurveParamProxy* clone() const override { return nullptr; }

    float getNormalized() const override;
    void setNormalized(float value) override;
    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;
    void update(CmObject* sender, int32_t message) override;
    bool wasChanged() const override { return changedFlag; }
    UValue* getWrapped() const { return wrapped; }

protected:
    int32_t getHostIndex() const override { return -1; }

private:
    const VsUserParamSet::Control* entry() const;

    VstSamplerPatch* program;
    int32_t control;
    UValue* wrapped;
    bool changedFlag = false;
};
