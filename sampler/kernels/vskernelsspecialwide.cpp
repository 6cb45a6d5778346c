// The wide group loop's linear and three-point forms.
#include "sampler/kernels/vskernelsspecialwidelanes.h"

namespace vskernelsspecial {

// Compiles the group loop for Quality 0 and 1, one explicit instantiation for each setting of the
// flags, so a unit that sees only the templates' declarations can link to them. Dropping a line
// leaves such a caller with an undefined symbol.
template void vsSpecialWideLanes4<0, false>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes4<0, true>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes4<1, false>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes4<1, true>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
// The flags here are Flat, then Filtered. The four-lane forms above fix Filtered to false, so <1,
// true> there matches <1, true, false> here, with VsSpecialLanes4 in place of VsSpecialLanes8.
template void vsSpecialWideLanes<0, false, false>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<0, false, true>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<0, true, false>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<0, true, true>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<1, false, false>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<1, false, true>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<1, true, false>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<1, true, true>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);

} // namespace vskernelsspecial
