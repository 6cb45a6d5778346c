#include "platform/vst2/vst2.h"

// The records cross a module boundary: their sizes are part of the interface.
static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(sizeof(ERect) == 8);
