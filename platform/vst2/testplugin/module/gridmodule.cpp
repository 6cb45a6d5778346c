#include "platform/vst2/testplugin/vst2probe.h"

// The probe that watches where a host's blocks fall, as a module of its own.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    return vst2GridProbeMain(host);
}
