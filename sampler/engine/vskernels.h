#pragma once
#include "sampler/engine/vsvoicekernel.h"

#include <cstdint>

class VstSamplerVoice;

// A render kernel: adds one block of a voice into the output buffers named
// by the voice's outputIndex (and its sends); never clears a buffer. The
// voice calls it from render with its busy bit set.
using VsRenderKernel = void (*)(VstSamplerVoice& voice, float** outputs, int32_t frames);
// Up to kVsKernelGroup voices of the fast 12 dB kernel in one call: the
// same outputs as that kernel for each voice in turn, each sample of a voice
// added before the next voice's.
using VsGroupKernel = void (*)(VstSamplerVoice* const* voices, float** const* outputs, int32_t count,
    int32_t frames);

enum : int32_t {
    kVsKernelBlocks = 12,
    // The largest read step per output sample: the window is refilled at
    // most once per sample, so a longer step would read past it.
    kVsKernelMaxStep = 128,
    // The most voices a group kernel takes.
    kVsKernelGroup = 8,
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

// The kernel layer fills the table at start-up, before any voice renders:
// a family of 13 members (0..12 rows) for a table block, and the kernel of a
// special pick. A block or pick nobody filled plays through the fallback.
void registerKernelFamily(int32_t block, const VsRenderKernel* members);
void registerSpecialKernel(VsSpecialKernel special, VsRenderKernel kernel);
// Whether every table block has its family.
bool kernelTableFilled();
// Empties the table, as in a process that registered nothing yet. Not while
// a voice renders.
void clearKernelTable();
// The kernel layer above the engine installs the function that fills the
// table when it loads; the instrument's first open calls it while the table
// is not filled. Main thread, before any voice renders.
using VsKernelRegistrar = void (*)();
void setKernelRegistrar(VsKernelRegistrar registrar);
void ensureKernelsRegistered();
// The group kernel of the fast 12 dB pick; null while none is registered.
void registerGroupKernel(VsGroupKernel kernel);
VsGroupKernel groupKernel();
// The kernel of a special pick; null for a table pick and for the special
// kernels not registered, which play through the table.
VsRenderKernel specialKernel(VsSpecialKernel special);

// A pitch in octaves to a frequency ratio through the engine's tables:
// quantised to 12/65536 octave toward 0, saturating near +-12 octaves; a
// pitch that is not a number gives 1.
float octavesToRatio(float pitch, const float* up, const float* down);
