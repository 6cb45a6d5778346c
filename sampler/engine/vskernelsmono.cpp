// The one-channel kernel families: unfiltered and with the two-integrator
// filter.
#include "sampler/engine/vskernelframe.h"

namespace {

// Each member serves one row count, and its index in the array is that count. Static storage keeps
// the pointer handed out below valid for the life of the process.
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
