// The two-channel kernel families: unfiltered, 12 dB, 24 dB and the vendor
// filter (one stage on the pair).
#include "sampler/kernels/vskernelsstereo.h"

#include "sampler/kernels/vskernelframe.h"

namespace {

// Built at compile time with static storage, so pointers into this table and the three below stay
// valid for the whole run. The index sequence makes one entry for each of the 13 row counts, 0 to
// 12.
constexpr auto kVsKernelsStereoUnfiltered =
    vsKernelFamily<VsKernelLayout::stereo, VsKernelFilter::none>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsStereoFiltered =
    vsKernelFamily<VsKernelLayout::stereo, VsKernelFilter::twoPole>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsStereo24dB =
    vsKernelFamily<VsKernelLayout::stereo, VsKernelFilter::ladder>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsStereoVendorFilter =
    vsKernelFamily<VsKernelLayout::stereo, VsKernelFilter::vendor>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

// Hands out only a pointer to the first entry, with no length, so an index used on it must stay
// within 0 to 12.
const VsRenderKernel* renderStereoUnfiltered()
{
    return kVsKernelsStereoUnfiltered.data();
}

const VsRenderKernel* renderStereoFiltered()
{
    return kVsKernelsStereoFiltered.data();
}

const VsRenderKernel* renderStereo24dB()
{
    return kVsKernelsStereo24dB.data();
}

const VsRenderKernel* renderStereoVendorFilter()
{
    return kVsKernelsStereoVendorFilter.data();
}

void registerStereoKernels()
{
    registerKernelFamily(kernelTableBlock(3), renderStereoUnfiltered());
    registerKernelFamily(kernelTableBlock(4), renderStereoFiltered());
    registerKernelFamily(kernelTableBlock(5), renderStereo24dB());
    // The vendor family's block does not follow on from 3, 4 and 5, so the block number cannot be
    // counted up from the order of these calls.
    registerKernelFamily(kernelTableBlock(10), renderStereoVendorFilter());
}
