// The two-integrator 12 dB families for two and for three to eight
// channels: one filter per channel, one pair of coefficients per voice.
#include "sampler/engine/vskernelframe.h"

namespace {

constexpr auto kVsKernelsStereoFiltered =
    vsKernelFamily<VsKernelLayout::stereo, VsKernelFilter::twoPole>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsMultiFiltered =
    vsKernelFamily<VsKernelLayout::multi, VsKernelFilter::twoPole>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

const VsRenderKernel* renderStereoFiltered()
{
    return kVsKernelsStereoFiltered.data();
}

const VsRenderKernel* renderMultiFiltered()
{
    return kVsKernelsMultiFiltered.data();
}
