// The kernel family for three to eight channels without a filter: each
// channel on its own output, channels 0 and 1 feed the sends.
#include "sampler/kernels/multichannel/vskernelsmulti.h"

#include "sampler/kernels/common/vskernelframe.h"
#include "sampler/kernels/mono/vskernelsmono.h"
#include "sampler/kernels/stereo/vskernelsstereo.h"

namespace {

// Builds the unfiltered multichannel kernels at compile time, one per row count, and enters them
// into the engine's kernel table along with the special kernels. One further call runs the mono,
// stereo and multichannel registrations in turn, which fills a cleared table again.
constexpr auto kVsKernelsMultiUnfiltered =
    vsKernelFamily<VsKernelLayout::multi, VsKernelFilter::none>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

// The pointer carries no length, so an index must stay below kVoiceKernelRowCounts; the array is
// static and outlives any registration.
const VsRenderKernel* renderMultiUnfiltered()
{
    return kVsKernelsMultiUnfiltered.data();
}

void registerMultichannelKernels()
{
    registerKernelFamily(kernelTableBlock(6), renderMultiUnfiltered());
    // Each special kernel goes in under its own enumerator, not by row count, so a new one needs
    // its own line here.
    registerSpecialKernel(VsSpecialKernel::rawPlay, &renderRawPlay);
    registerSpecialKernel(VsSpecialKernel::rawPlaySends, &renderRawPlaySends);
    registerSpecialKernel(VsSpecialKernel::singleModRow, &renderSingleModRow);
    registerSpecialKernel(VsSpecialKernel::singleModRowSends, &renderSingleModRowSends);
    registerSpecialKernel(VsSpecialKernel::fast12dB, &renderFast12dB);
    registerSpecialKernel(VsSpecialKernel::fast12dBSends, &renderFast12dBSends);
}

void registerAllKernels()
{
    registerMonoKernels();
    registerStereoKernels();
    registerMultichannelKernels();
}
