#include "platform/vst2/testplugin/vst2sine.h"

// The sine test instrument as a "plugin.vst" module.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    return vst2SineMain(host);
}
