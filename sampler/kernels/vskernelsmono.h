#pragma once
#include "sampler/engine/vskernels.h"

// The one-channel table families, 13 members each (0..12 rows).
const VsRenderKernel* renderMonoUnfiltered();
const VsRenderKernel* renderMonoFiltered();
const VsRenderKernel* renderMono24dB();
const VsRenderKernel* renderMonoVendorFilter();

// Enters the families into the engine's kernel table (zone groups 0, 1, 2 and 11).
void registerMonoKernels();
