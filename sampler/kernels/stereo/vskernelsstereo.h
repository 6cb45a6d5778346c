#pragma once
#include "sampler/engine/vskernels.h"

// The two-channel table families, 13 members each (0..12 rows).
const VsRenderKernel* renderStereoUnfiltered();

// Enters the families into the engine's kernel table (table block 4).
void registerStereoKernels();
