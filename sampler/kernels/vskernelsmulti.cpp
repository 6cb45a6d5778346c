// The kernel families of three to eight channels, each on its own output:
// unfiltered, 12 dB, 24 dB and the vendor filter (a stage per channel, six at
// most); and the registration of every kernel layer.
#include "sampler/kernels/vskernelsmulti.h"

#include "sampler/kernels/vskernelframe.h"
#include "sampler/kernels/vskernelsmono.h"
#include "sampler/kernels/vskernelsstereo.h"

namespace {

constexpr auto kVsKernelsMultiUnfiltered =
    vsKernelFamily<VsKernelLayout::multi, VsKernelFilter::none>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsMultiFiltered =
    vsKernelFamily<VsKernelLayout::multi, VsKernelFilter::twoPole>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsMulti24dB =
    vsKernelFamily<VsKernelLayout::multi, VsKernelFilter::ladder>(std::make_index_sequence<kVoiceKernelRowCounts>());
constexpr auto kVsKernelsMultiVendorFilter =
    vsKernelFamily<VsKernelLayout::multi, VsKernelFilter::vendor>(std::make_index_sequence<kVoiceKernelRowCounts>());

} // namespace

const VsRenderKernel* renderMultiUnfiltered()
{
    return kVsKernelsMultiUnfiltered.data();
}

const VsRenderKernel* renderMultiFiltered()
{
    return kVsKernelsMultiFiltered.data();
}

const VsRenderKernel* renderMulti24dB()
{
    return kVsKernelsMulti24dB.data();
}

const VsRenderKernel* renderMultiVendorFilter()
{
    return kVsKernelsMultiVendorFilter.data();
}

void registerMultichannelKernels()
{
    registerKernelFamily(kernelTableBlock(6), renderMultiUnfiltered());
    registerKernelFamily(kernelTableBlock(7), renderMultiFiltered());
    registerKernelFamily(kernelTableBlock(8), renderMulti24dB());
    registerKernelFamily(kernelTableBlock(9), renderMultiVendorFilter());
    registerSpecialKernel(VsSpecialKernel::rawPlay, &renderRawPlay);
    registerSpecialKernel(VsSpecialKernel::rawPlaySends, &renderRawPlaySends);
    registerSpecialKernel(VsSpecialKernel::singleModRow, &renderSingleModRow);
    registerSpecialKernel(VsSpecialKernel::singleModRowSends, &renderSingleModRowSends);
    registerSpecialKernel(VsSpecialKernel::fast12dB, &renderFast12dB);
    registerSpecialKernel(VsSpecialKernel::fast12dBSends, &renderFast12dBSends);
    registerGroupKernel(&renderFast12dBGroup);
    registerSpecialKernel(VsSpecialKernel::fast24dB, &renderFast24dB);
    registerSpecialKernel(VsSpecialKernel::fastVendorFilter, &renderFastVendorFilter);
}

void registerAllKernels()
{
    registerMonoKernels();
    registerStereoKernels();
    registerMultichannelKernels();
}

namespace {
// A process that links the kernels plays: the instrument's first open fills
// the table through this.
const bool gVsKernelRegistrarInstalled = (setKernelRegistrar(&registerAllKernels), true);
} // namespace
