#pragma once
#include "sampler/engine/vskernels.h"

// The two-channel table families, 13 members each (0..12 rows).
const VsRenderKernel* renderStereoUnfiltered();
const VsRenderKernel* renderStereoFiltered();
const VsRenderKernel* renderStereo24dB();
const VsRenderKernel* renderStereoVendorFilter();

// Enters the families into the engine's kernel table (zone groups 3, 4, 5 and 10).
void registerStereoKernels();
