// The vendor-filter families: one and two channels through stage 0 (a pair
// on its two channel states), more channels each through a stage of its own.
#include "sampler/engine/vskernelframe.h"

namespace {

constexpr auto kVsKernelsVendorMono =
    vsKernelFamily<VsKernelLayout::mono, VsKernelFilter::vendor>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsVendorStereo =
    vsKernelFamily<VsKernelLayout::stereo, VsKernelFilter::vendor>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsVendorMulti =
    vsKernelFamily<VsKernelLayout::multi, VsKernelFilter::vendor>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

const VsRenderKernel* renderMonoVendorFilter()
{
    return kVsKernelsVendorMono.data();
}

const VsRenderKernel* renderStereoVendorFilter()
{
    return kVsKernelsVendorStereo.data();
}

const VsRenderKernel* renderMultiVendorFilter()
{
    return kVsKernelsVendorMulti.data();
}
