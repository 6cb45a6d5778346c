// The one-channel kernel families: unfiltered, with the two-integrator
// 12 dB filter, the 24 dB stage and the vendor filter.
#include "sampler/kernels/vskernelsmono.h"

#include "sampler/kernels/vskernelframe.h"

namespace {

// Builds one array of one-channel kernels per filter kind at compile time and enters all four into
// the engine's kernel table. As constants, the arrays are ready before any run-time initialiser,
// so registration needs no set-up first.
constexpr auto kVsKernelsMonoUnfiltered =
    vsKernelFamily<VsKernelLayout::mono, VsKernelFilter::none>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsMonoFiltered =
    vsKernelFamily<VsKernelLayout::mono, VsKernelFilter::twoPole>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsMono24dB =
    vsKernelFamily<VsKernelLayout::mono, VsKernelFilter::ladder>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsMonoVendorFilter =
    vsKernelFamily<VsKernelLayout::mono, VsKernelFilter::vendor>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

const VsRenderKernel* renderMonoUnfiltered()
{
    // The array has static storage, so the pointer stays valid after the return, but it carries no
    // length: readers must keep below kVoiceKernelRowCounts.
    return kVsKernelsMonoUnfiltered.data();
}

const VsRenderKernel* renderMonoFiltered()
{
    return kVsKernelsMonoFiltered.data();
}

const VsRenderKernel* renderMono24dB()
{
    return kVsKernelsMono24dB.data();
}

const VsRenderKernel* renderMonoVendorFilter()
{
    return kVsKernelsMonoVendorFilter.data();
}

void registerMonoKernels()
{
    registerKernelFamily(kernelTableBlock(0), renderMonoUnfiltered());
    registerKernelFamily(kernelTableBlock(1), renderMonoFiltered());
    registerKernelFamily(kernelTableBlock(2), renderMono24dB());
    // Block numbers don't follow call order: 6 to 9 belong to the multichannel families, so
    // continuing the count here would misplace kernels.
    registerKernelFamily(kernelTableBlock(11), renderMonoVendorFilter());
}
