#include "sampler/editor/controllers/briselfulleditor.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "sampler/pluginui/pluginuimodule.h"

// The one entry the module exports (its version script hides the rest).
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    // Every instance of this module opens the full editor.
    setPluginEditorFactory(&BriselFullEditor::make);
    return BriselVstPluginMain(host);
}
