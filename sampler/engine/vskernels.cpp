/*
 * Keeps the process-wide table of render kernels and finds the one a voice runs. Registration
 * stores family, special and group pointers; vsRenderKernelFor tries the special slot first, then
 * turns the kernel group into a block and picks the member by row count. The slots are plain
 * pointers without locking, so filling and clearing must not overlap rendering. An empty slot
 * comes back as null.
 */
#include "sampler/engine/vskernels.h"

namespace {

// Zone kernel group -> table block (blocks by channel class, then filter).
constexpr int32_t kVsKernelsGroupBlock[kVsKernelBlocks] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 7, 3};
// A special kernel numbered above singleModRowSends has no slot: registration drops it and lookup
// gives null.
constexpr int32_t kVsKernelsSpecials = int32_t(VsSpecialKernel::singleModRowSends) + 1;

// Filled once at start-up; the render thread only reads them.
const VsRenderKernel* gVsKernelFamilies[kVsKernelBlocks] = {};
VsRenderKernel gVsSpecialKernels[kVsKernelsSpecials] = {};
VsGroupKernel gVsGroupKernel = nullptr;

} // namespace

void registerKernelFamily(int32_t block, const VsRenderKernel* members)
{
    // Just the pointer is kept, so the array must outlive its use here and hold kVoiceMaxRows + 1
    // members.
    if (block >= 0 && block < kVsKernelBlocks)
        gVsKernelFamilies[block] = members;
}

void registerSpecialKernel(VsSpecialKernel special, VsRenderKernel kernel)
{
    const int32_t i = int32_t(special);
    if (special != VsSpecialKernel::none && i > 0 && i < kVsKernelsSpecials)
        gVsSpecialKernels[i] = kernel;
}

void registerGroupKernel(VsGroupKernel kernel)
{
    gVsGroupKernel = kernel;
}

VsGroupKernel groupKernel()
{
    return gVsGroupKernel;
}

bool kernelTableFilled()
{
    for (const VsRenderKernel* family : gVsKernelFamilies)
        if (!family)
            return false;
    return true;
}

void clearKernelTable()
{
    for (const VsRenderKernel*& family : gVsKernelFamilies)
        family = nullptr;
    for (VsRenderKernel& kernel : gVsSpecialKernels)
        kernel = nullptr;
    gVsGroupKernel = nullptr;
}

namespace {
// Constant-initialised, so a registrar installed by another unit's static
// initialiser is never overwritten.
VsKernelRegistrar gVsKernelRegistrar = nullptr;
} // namespace

void setKernelRegistrar(VsKernelRegistrar registrar)
{
    gVsKernelRegistrar = registrar;
}

void ensureKernelsRegistered()
{
    // A missing family triggers the registrar; an empty special or group slot alone does not.
    if (gVsKernelRegistrar && !kernelTableFilled())
        gVsKernelRegistrar();
}

int32_t kernelTableBlock(int32_t group)
{
    return group >= 0 && group < kVsKernelBlocks ? kVsKernelsGroupBlock[group] : -1;
}

VsRenderKernel kernelTable(int32_t block, int32_t rows)
{
    if (rows < 0 || rows > kVoiceMaxRows)
        return nullptr;
    if (block < 0 || block >= kVsKernelBlocks || !gVsKernelFamilies[block])
        return nullptr;
    return gVsKernelFamilies[block][rows];
}

VsRenderKernel specialKernel(VsSpecialKernel special)
{
    const int32_t i = int32_t(special);
    return i > 0 && i < kVsKernelsSpecials ? gVsSpecialKernels[i] : nullptr;
}

VsRenderKernel vsRenderKernelFor(const VsKernelPick& pick, uint32_t voiceBits, int32_t channels, int32_t rows)
{
    if (channels < 1 || channels > 8)
        return nullptr;
    if (VsRenderKernel special = specialKernel(pick.special))
        return special;
    // kernelTable answers null for a row count out of range, so the count is clamped first and a
    // voice with too many rows gets the largest member.
    const int32_t clamped = rows < 0 ? 0 : (rows > kVoiceMaxRows ? kVoiceMaxRows : rows);
    return kernelTable(kernelTableBlock(renderableKernelGroup(pick, voiceBits, channels)), clamped);
}

float octavesToRatio(float pitch, const float* up, const float* down)
{
    constexpr float kScale = float(65536.0 / 12.0);
    if (pitch >= 0.0f) {
        // One octave gives 5461.33 and so entry 5461. The limit is tested before the cast because
        // converting a float too large for int32_t is undefined.
        const float x = pitch * kScale;
        return x >= 65536.0f ? up[65535] : up[int32_t(x)];
    }
    if (pitch < 0.0f) {
        const float x = pitch * -kScale;
        return x >= 65536.0f ? down[65535] : down[int32_t(x)];
    }
    return 1.0f;
}
