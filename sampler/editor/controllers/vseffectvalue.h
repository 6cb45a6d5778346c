#pragma once
#include "framework/gui/values/ufloatvalue.h"
#include "sampler/voicedata/vseffect.h"

// One parameter of an effect, 0..32767, shown in the effect's own words.
class VsEffectValue : public UFloatDefValue
{
public:
    VsEffectValue(VsEffect* effect, int32_t parameter);

    void toString(FTypes::String& text) const override;
    // The effect's own parser first; else a percentage clamped to 0..100.
    void fromString(const char* text) override;

private:
    VsEffect* effect;
    int32_t parameter;
};
