/*
 * Shows an effect parameter in the text the effect supplies and turns typed text back into a
 * value, through the effect's parser or as a percentage.
 */
#include "sampler/editor/controllers/vseffectvalue.h"

#include "framework/core/ftypesstring.h"
#include "sampler/editor/controllers/vseffectscontrollershared.h"
#include "sampler/model/vstsample.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

VsEffectValue::VsEffectValue(VsEffect* e, int32_t p)
    : UFloatDefValue(0.0f, 32767.0f, 0.0f)
    , effect(e)
    , parameter(p)
{
}

void VsEffectValue::toString(FTypes::String& text) const
{
    char display[effectscontroller::kEffectTextBytes] = {};
    if (effect)
        effect->getParameterDisplay(parameter, display);
    text = display;
}

void VsEffectValue::fromString(const char* text)
{
    if (!text)
        return;
    // Once the effect accepts the text it holds the new setting, so the value is read back from
    // it.
    if (effect && effect->setParameterFromText(parameter, text)) {
        setNormalized(effect->getParameter(parameter));
        changed(kChanged);
        return;
    }
    float percent = 0.0f;
    if (std::sscanf(text, "%f", &percent) != 1)
        return;
    percent = percent < 0.0f ? 0.0f : (percent > 100.0f ? 100.0f : percent);
    // Typing 50 gives 16383.5; typing 250 is clamped to 100 and gives 32767.
    setValueFloat(32767.0f * percent / 100.0f, true);
}
