// The one-channel kernel families: unfiltered and with the two-integrator
// filter.
#include "sampler/kernels/mono/vskernelsmono.h"

#include "sampler/kernels/common/vskernelframe.h"

namespace {

// Builds two arrays of mono kernels at compile time, indexed by modulation row count, and enters
// them into the engine's table. The arrays have static storage, so the pointers handed out stay
// valid while the program runs.
constexpr auto kVsKernelsMonoUnfiltered =
    vsKernelFamily<VsKernelLayout::mono, VsKernelFilter::none>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsMonoFiltered =
    vsKernelFamily<VsKernelLayout::mono, VsKernelFilter::twoPole>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

const VsRenderKernel* renderMonoUnfiltered()
{
    return kVsKernelsMonoUnfiltered.data();
}

const VsRenderKernel* renderMonoFiltered()
{
    return kVsKernelsMonoFiltered.data();
}

void registerMonoKernels()
{
    registerKernelFamily(kernelTableBlock(0), renderMonoUnfiltered());
    registerKernelFamily(kernelTableBlock(1), renderMonoFiltered());
}
