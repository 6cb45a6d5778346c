#pragma once
#include "sampler/engine/vskernels.h"

class VstSamplerVoice;

// The table families of three to eight channels, 13 members each.
const VsRenderKernel* renderMultiUnfiltered();
const VsRenderKernel* renderMultiFiltered();
const VsRenderKernel* renderMulti24dB();
const VsRenderKernel* renderMultiVendorFilter();

// The special kernels voice start picks outside the table (any channel count).
void renderRawPlay(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderRawPlaySends(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderSingleModRow(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderSingleModRowSends(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderFast12dB(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderFast12dBSends(VstSamplerVoice& voice, float** outputs, int32_t frames);
// renderFast12dB for two voices, the second's samples after the first's.
void renderFast12dBPair(VstSamplerVoice& first, float** firstOutputs, VstSamplerVoice& second,
    float** secondOutputs, int32_t frames);
// renderFast12dB for `count` voices, each one's samples after the one before.
void renderFast12dBGroup(VstSamplerVoice* const* voices, float** const* outputs, int32_t count, int32_t frames);
// Whether renderFast12dBGroup may play eight voices in one wide loop (the
// same floats as two groups of four); returns whether the processor has it.
bool allowWideVoiceGroups(bool allowed);
void renderFast24dB(VstSamplerVoice& voice, float** outputs, int32_t frames);
void renderFastVendorFilter(VstSamplerVoice& voice, float** outputs, int32_t frames);

// Enters these families and the special kernels into the engine's table.
void registerMultichannelKernels();
// Every kernel of the mono, stereo and multichannel layers: what the plug-in
// calls once at start-up, before any voice renders.
void registerAllKernels();
