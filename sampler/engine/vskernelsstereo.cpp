// The two-channel kernel family without a filter.
#include "sampler/engine/vskernelframe.h"

namespace {

constexpr auto kVsKernelsStereoUnfiltered =
    vsKernelFamily<VsKernelLayout::stereo, VsKernelFilter::none>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

const VsRenderKernel* renderStereoUnfiltered()
{
    return kVsKernelsStereoUnfiltered.data();
}
