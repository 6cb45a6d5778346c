#pragma once
#include "platform/vst2/vst2.h"

class VstSampler;

// The instrument as our VST 2-style plug-in: the entry opens the instrument
// through the module's component entry, as a kit host does, and answers the
// effect record whose dispatcher maps onto the instrument's plug-in
// interface (processing, events, chunks, parameters, programs) and its
// editor object. The module's exported "VSTPluginMain" passes on to it.
extern "C" AEffect* BriselVstPluginMain(audioMasterCallback host);

// The instrument behind an effect this entry made; null for any other.
VstSampler* briselVstInstrument(AEffect* effect);
