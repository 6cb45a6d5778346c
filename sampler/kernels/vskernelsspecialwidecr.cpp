// The wide group loop's Catmull-Rom forms, in a unit of their own: built
// with the scheduling pass before register allocation (see CMakeLists.txt),
// which interleaves the samples' longer sums.
#include "sampler/kernels/vskernelsspecialwidelanes.h"

namespace vskernelsspecial {

template void vsSpecialWideLanes4<2, false>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes4<2, true>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<2, false, false>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<2, false, true>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<2, true, false>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);
template void vsSpecialWideLanes<2, true, true>(VstSamplerVoice* const*, VsSpecialDeferred*, int32_t);

} // namespace vskernelsspecial
