#include "sampler/kernels/vskernelsmulti.h"

// The test program's voices play through every kernel layer, as the
// plug-in's do once it has registered them at start-up.
namespace {
const bool gKernelsRegisteredForTests = (registerAllKernels(), true);
} // namespace
