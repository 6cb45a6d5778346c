#pragma once
#include "platform/aukit/kittypes.h"

// The component entry a host opens for the instrument: the engine's entry
// with every kernel layer registered at the first open, so an instrument
// opened without any other set-up plays.
extern "C" platform::aukit::Status BriselInstrumentEntry(platform::aukit::ComponentCall* call, void* storage);
