// The kernel family for three to eight channels without a filter: each
// channel on its own output, channels 0 and 1 feed the sends.
#include "sampler/engine/vskernelframe.h"

namespace {

constexpr auto kVsKernelsMultiUnfiltered =
    vsKernelFamily<VsKernelLayout::multi, VsKernelFilter::none>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

const VsRenderKernel* renderMultiUnfiltered()
{
    return kVsKernelsMultiUnfiltered.data();
}
