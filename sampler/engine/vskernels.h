#pragma once
#include "sampler/engine/vsvoicekernel.h"

#include <cstdint>

class VstSamplerVoice;

// A render kernel: adds one block of a voice into the output buffers named
// by the voice's outputIndex (and its sends); never clears a buffer. The
// voice calls it from render with its busy bit set.
using VsRenderKernel = void (*)(VstSamplerVoice& voice, float** outputs, int32_t frames);

enum : int32_t {
    kVsKernelBlocks = 12,
    // The largest read step per output sample: the window is refilled at
    // most once per sample, so a longer step would read past it.
    kVsKernelMaxStep = 128,
};

// The kernel table's block for a zone's kernel group (blocks run by channel
// class, then filter kind); -1 outside 0..11.
int32_t kernelTableBlock(int32_t group);
// Member `rows` (0..12) of table block `block`; null for a family that does
// not exist yet.
VsRenderKernel kernelTable(int32_t block, int32_t rows);
// The kernel a voice runs for its pick: a special pick its own kernel. A
// table pick whose family does not exist
// yet, or whose channel class does not match the zone's channels, plays
// through the family of its channel class (mono: the 12 dB filter while the
// filter is on); more than eight channels play nothing (null).
VsRenderKernel vsRenderKernelFor(const VsKernelPick& pick, uint32_t voiceBits, int32_t channels, int32_t rows);

// The families, 13 members each (defined with their sources).
const VsRenderKernel* renderMonoUnfiltered();
const VsRenderKernel* renderMonoFiltered();
const VsRenderKernel* renderStereoUnfiltered();
const VsRenderKernel* renderMultiUnfiltered();
const VsRenderKernel* renderMono24dB();
const VsRenderKernel* renderMonoVendorFilter();
const VsRenderKernel* renderStereoFiltered();
const VsRenderKernel* renderStereo24dB();
const VsRenderKernel* renderStereoVendorFilter();
const VsRenderKernel* renderMultiFiltered();
const VsRenderKernel* renderMulti24dB();
const VsRenderKernel* renderMultiVendorFilter();

// The special kernels (any channel count; defined in vskernelsspecial.cpp).
void renderRawPlay(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderRawPlaySends(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderSingleModRow(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderSingleModRowSends(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderFast12dB(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderFast12dBSends(VstSamplerVoice& voice, float** outputs, int32_t frames);
// The kernel of a special pick; null for a table pick and for the fast
// kernels not built yet, which play through the table.
VsRenderKernel specialKernel(VsSpecialKernel special);

// A pitch in octaves to a frequency ratio through the engine's tables:
// quantised to 12/65536 octave toward 0, saturating near +-12 octaves; a
// pitch that is not a number gives 1.
float octavesToRatio(float pitch, const float* up, const float* down);
