#pragma once
#include "sampler/voicedata/xfadeenvelope.h"

#include <cstdint>

class VstSamplerPatch;

// What the quick-control values share.
namespace quickcontrols {
// The program's entry for quick control `control`; none without a set.
const VsUserParamSet::Control* quickEntry(VstSamplerPatch* program, int32_t control);

} // namespace quickcontrols
