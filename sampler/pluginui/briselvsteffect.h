#pragma once
#include "platform/vst2/vst2.h"

class VstSampler;

// The instrument as a plug-in of the published VST 2 interface with its
// editor: the headless adapter opens the instrument through the module's
// component entry (which installs the GUI's module hooks, so the instrument
// gets its editor object); this adds the vendor requests only the GUI can
// answer (help, the mouse wheel). The module's exported "VSTPluginMain"
// passes on to it.
extern "C" AEffect* BriselVstPluginMain(audioMasterCallback host);

// The instrument behind an effect this entry made; null for any other.
VstSampler* briselVstInstrument(AEffect* effect);

// The module's thread that services the instances' engines when neither
// their host nor an editor does: it runs from the first instance opened to
// the last one closed. Stopping it (joined) is for the module's unload, should
// a host leave an instance open.
bool isBriselVstServiceRunning();
void stopBriselVstService();
