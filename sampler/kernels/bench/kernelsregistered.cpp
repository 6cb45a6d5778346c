#include "sampler/kernels/vskernelsmulti.h"

// The benchmark's voices play through every kernel layer, as the
// plug-in's do once it has registered them at start-up.
namespace {
const bool gKernelsRegisteredForBenchmarks = (registerAllKernels(), true);
} // namespace
