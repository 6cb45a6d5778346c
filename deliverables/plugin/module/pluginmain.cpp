#include "sampler/pluginui/briselvsteffect.h"

// The one entry the module exports (its version script hides the rest).
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    return BriselVstPluginMain(host);
}
