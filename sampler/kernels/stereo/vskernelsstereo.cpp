// The two-channel kernel family without a filter.
#include "sampler/kernels/stereo/vskernelsstereo.h"

#include "sampler/kernels/common/vskernelframe.h"

namespace {

// Instantiates one unfiltered stereo kernel per row count at compile time; registration passes on
// a pointer to this static array, so no kernel is built at run time.
constexpr auto kVsKernelsStereoUnfiltered =
    vsKernelFamily<VsKernelLayout::stereo, VsKernelFilter::none>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

const VsRenderKernel* renderStereoUnfiltered()
{
    return kVsKernelsStereoUnfiltered.data();
}

void registerStereoKernels() { registerKernelFamily(kernelTableBlock(3), renderStereoUnfiltered()); }
