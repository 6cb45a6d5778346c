// The 24 dB families for one, two and three to eight channels: the stage's
// state per channel, its coefficients per voice.
#include "sampler/engine/vskernelframe.h"

namespace {

constexpr auto kVsKernels24dBMono =
    vsKernelFamily<VsKernelLayout::mono, VsKernelFilter::ladder>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernels24dBStereo =
    vsKernelFamily<VsKernelLayout::stereo, VsKernelFilter::ladder>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernels24dBMulti =
    vsKernelFamily<VsKernelLayout::multi, VsKernelFilter::ladder>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

const VsRenderKernel* renderMono24dB()
{
    return kVsKernels24dBMono.data();
}

const VsRenderKernel* renderStereo24dB()
{
    return kVsKernels24dBStereo.data();
}

const VsRenderKernel* renderMulti24dB()
{
    return kVsKernels24dBMulti.data();
}
