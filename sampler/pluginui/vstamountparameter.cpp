/*
 * Shows and reads an amount as semitones from -12 to 12 when the semitones flag is set, and
 * otherwise leaves the text to the base class.
 */
#include "sampler/pluginui/vstamountparameter.h"

#include "framework/core/ftypesstring.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/pluginui/vstparameterproxy.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

void VstAmountParameter::toString(FTypes::String& text) const
{
    if (!semitones) {
        VstSamplerParameter::toString(text);
        return;
    }
    char buffer[32];
    // The normalized range 0 to 1 spans 24 semitones: 0.5 shows as 0.0 and 0.75 as 6.0.
    std::snprintf(buffer, sizeof buffer, "%.1f", double(getNormalized()) * 24.0 - 12.0);
    text = buffer;
}

void VstAmountParameter::fromString(const char* text)
{
    if (!semitones || !text) {
        VstSamplerParameter::fromString(text);
        return;
    }
    float x = 0;
    // A text without a number changes nothing, as a refused one does elsewhere.
    if (std::sscanf(text, "%f", &x) != 1 || !std::isfinite(x))
        return;
    // An entry of 18 is held to 12 and sent as 1.0; 6 is sent as 0.75.
    x = std::clamp(x, -12.0f, 12.0f);
    if (VstSampler* sampler = getSampler())
        sampler->setFocusPatchParameter(tag - VstSampler::kGlobalParameters, (12.0f + x) / 24.0f, false);
    readBack();
}
