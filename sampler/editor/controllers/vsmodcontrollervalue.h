#pragma once
#include "framework/gui/values/ufloatvalue.h"
#include "sampler/editor/controllers/vsparamchanged.h"
#include "sampler/voicedata/xfadeenvelope.h"

class VstSampler;
class VstSamplerPatch;

// A quick control on one of the zone's four assignable MIDI controllers:
// the knob follows the controller's last value on idle passes and edits
// send it as a queued controller.
class VsModControllerValue : public UFloatValue, public VsParamChanged
{
public:
    VsModControllerValue(VstSampler* sampler, VstSamplerPatch* program, int32_t control, int32_t slot);
    ~VsModControllerValue() override;
    VsModControllerValue(const VsModControllerValue&) = delete;
    VsModControllerValue& operator=(const VsModControllerValue&) = delete;

    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool wasChanged() const override { return changedFlag; }
    // The idle work: read the controller, move the knob.
    void follow();
    int32_t getLastControllerValue() const { return lastSeen; }

private:
    const VsUserParamSet::Control* entry() const;
    void send(float normalized);

    VstSampler* sampler;
    VstSamplerPatch* program;
    int32_t control;
    int32_t slot;
    int32_t lastSeen = -1;
    bool changedFlag = false;
    bool sending = false;
};
