#include "platform/vst2/testplugin/vst2probe.h"

// The probe as a module of its own, for a host that loads it from a bundle.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    return vst2ProbeMain(host);
}
