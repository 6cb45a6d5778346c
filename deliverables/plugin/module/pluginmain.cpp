#include "framework/editor/fpresetpool.h"
#include "platform/fonts/fonts.h"
#include "platform/ui/ui.h"
#include "sampler/browser/importcontroller.h"
#include "sampler/editor/controllers/briselfulleditor.h"
#include "sampler/editor/views/editorviewmakers.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/pluginshell/pluginmodule.h"
#include "sampler/plugin/vsteffectadapter.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "sampler/pluginui/editoridlepump.h"
#include "sampler/pluginui/pluginuimodule.h"
#include "sampler/pluginui/vstplugineditor.h"

#include <cstdlib>
#include <mutex>

namespace {

bool briselModuleEntered = false;
bool briselProcessEnds = false;

void briselNoteProcessEnd()
{
    briselProcessEnds = true;
}

// The module carries its own copy of the framework. When the host unloads
// it, that copy goes with it: the application the module made (and with it
// its controller, the terminators, the font table and the class registry),
// the preset pool, then the plug-in file system. An unload runs this before the module's
// static objects go, which these still use. At the end of the process the
// static objects have gone already, and everything stays where it is: the
// module's data is still there to hold it.
__attribute__((destructor)) void briselModuleUnload()
{
    if (!briselModuleEntered || briselProcessEnds)
        return;
    // No thread of ours may run on once the code goes: the engines' service
    // stops with the last instance, and here should a host leave one open.
    stopBriselVstService();
    if (VSTPluginApplication* application = getPluginApplication())
        application->release();
    // The preset pool was saved with the settings as the application went.
    resetPresetPool();
    if (FVstFileSystem* fileSystem = getFileSystem()) {
        setFileSystem(nullptr);
        fileSystem->release();
    }
    exitPluginModule();
    // The libraries stay loaded (keepLibrariesLoaded); what they hold for us must not.
    platform::fonts::releaseFontMaps();
}

} // namespace

// The one entry the module exports (its version script hides the rest).
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    // Hosts may enter on several threads at once: the module's set-up, like
    // each open and close, holds the module's one lock.
    const auto held = VstEffectAdapter::lockForHostCall(EditorIdlePump::dispatchLock(), true);
    if (!briselModuleEntered) {
        briselModuleEntered = true;
        // A host sets no variable of ours; the windows it hands the editor are X11 ones.
        platform::ui::preferDisplayBackend();
        // An unload takes the framework copy, not the libraries its drawing keeps caches in.
        platform::fonts::keepLibrariesLoaded();
        // Runs at the end of the process, before the module's static objects
        // go; an unload calls it only after briselModuleUnload.
        std::atexit(&briselNoteProcessEnd);
        // Every instance of this module opens the full editor, with its views.
        setPluginEditorFactory(&BriselFullEditor::make);
        installEditorViews();
        // The browser pages ("import", "importPanel").
        ImportController::install();
    }
    return BriselVstPluginMain(host);
}
