#include "sampler/engine/vskernels.h"

namespace {

// Zone kernel group -> table block (blocks by channel class, then filter).
constexpr int32_t kVsKernelsGroupBlock[kVsKernelBlocks] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 7, 3};

} // namespace

int32_t kernelTableBlock(int32_t group)
{
    return group >= 0 && group < kVsKernelBlocks ? kVsKernelsGroupBlock[group] : -1;
}

VsRenderKernel kernelTable(int32_t block, int32_t rows)
{
    if (rows < 0 || rows > kVoiceMaxRows)
        return nullptr;
    switch (block) {
    case 0: return renderMonoUnfiltered()[rows];
    case 1: return renderMonoFiltered()[rows];
    case 2: return renderMono24dB()[rows];
    case 3: return renderMonoVendorFilter()[rows];
    case 4: return renderStereoUnfiltered()[rows];
    case 5: return renderStereoFiltered()[rows];
    case 6: return renderStereo24dB()[rows];
    case 7: return renderStereoVendorFilter()[rows];
    case 8: return renderMultiUnfiltered()[rows];
    case 9: return renderMultiFiltered()[rows];
    case 10: return renderMulti24dB()[rows];
    case 11: return renderMultiVendorFilter()[rows];
    default: return nullptr;
    }
}

VsRenderKernel specialKernel(VsSpecialKernel special)
{
    switch (special) {
    case VsSpecialKernel::rawPlay: return &renderRawPlay;
    case VsSpecialKernel::rawPlaySends: return &renderRawPlaySends;
    case VsSpecialKernel::singleModRow: return &renderSingleModRow;
    case VsSpecialKernel::singleModRowSends: return &renderSingleModRowSends;
    case VsSpecialKernel::fast12dB: return &renderFast12dB;
    case VsSpecialKernel::fast12dBSends: return &renderFast12dBSends;
    default: return nullptr;
    }
}

VsRenderKernel vsRenderKernelFor(const VsKernelPick& pick, uint32_t voiceBits, int32_t channels, int32_t rows)
{
    if (channels < 1 || channels > 8)
        return nullptr;
    if (VsRenderKernel special = specialKernel(pick.special))
        return special;
    const int32_t clamped = rows < 0 ? 0 : (rows > kVoiceMaxRows ? kVoiceMaxRows : rows);
    return kernelTable(kernelTableBlock(renderableKernelGroup(pick, voiceBits, channels)), clamped);
}

float octavesToRatio(float pitch, const float* up, const float* down)
{
    constexpr float kScale = float(65536.0 / 12.0);
    if (pitch >= 0.0f) {
        const float x = pitch * kScale;
        return x >= 65536.0f ? up[65535] : up[int32_t(x)];
    }
    if (pitch < 0.0f) {
        const float x = pitch * -kScale;
        return x >= 65536.0f ? down[65535] : down[int32_t(x)];
    }
    return 1.0f;
}
