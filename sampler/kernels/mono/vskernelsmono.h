#pragma once
#include "sampler/engine/vskernels.h"

// The one-channel table families, 13 members each (0..12 rows).
const VsRenderKernel* renderMonoUnfiltered();
const VsRenderKernel* renderMonoFiltered();

// Enters the families into the engine's kernel table (table blocks 0 and 1).
void registerMonoKernels();
