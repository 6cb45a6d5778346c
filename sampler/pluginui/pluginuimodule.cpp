/*
 * Supplies the GUI half of the module as plain functions that installPluginUIHooks writes into the
 * module's hook table. Both component entries install the hooks before forwarding their call, so
 * the table is filled by the time the instrument or its view is entered. The functions share
 * file-level state: the live instruments, the one idle timer and the objects made here. Those
 * objects are remembered apart from the framework's globals, so tear-down releases only what this
 * module made. Adding an instrument starts the timer whose messages service the engines, and
 * removing the last one destroys it.
 */
#include "sampler/pluginui/pluginuimodule.h"

#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/ghtmlbrowser.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uclipboard.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/views/utimer.h"
#include "platform/ui/ui.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/platformclipboard.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/pluginshell/pluginmodule.h"
#include "sampler/pluginui/archiveinfocontroller.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool pluginUIInstalled = false;
PluginEditorFactory pluginUIEditorFactory = nullptr;
VSTPluginApplication* pluginUIApplication = nullptr;
std::string pluginUIContentSetName;
// Plain pointers that this list does not own. An instrument must be removed before it is
// destroyed, or the next timer message would call into a dead object.
std::vector<VstSampler*> pluginUIInstances;
UTimer* pluginUIIdleTimer = nullptr;
// The shared objects the set-up made (a program hosting the instrument may
// have its own, which stay its own).
UIconDict* pluginUIIcons = nullptr;
GHTMLBrowser* pluginUIBrowser = nullptr;
GActionProcessor* pluginUIActions = nullptr;

// Clipboard text through the toolkit's clipboard, so the sampler's copies
// reach other programs.
class PluginUIClipboardText : public ClipboardTextBackend
{
public:
    int64_t textSize() override { return int64_t(platform::ui::backend().getClipboardText().size()); }
    int64_t readText(char* buffer, int64_t capacity) override
    {
        // Bad arguments answer -1, which keeps them apart from 0, the answer for an empty
        // clipboard or a capacity of zero.
        if (!buffer || capacity < 0)
            return -1;
        const std::string text = platform::ui::backend().getClipboardText();
        // With 10 bytes on the clipboard and a capacity of 4, the first 4 are copied and 4 is
        // answered. No terminating zero is written, so the caller has to go by the count.
        const int64_t n = std::min<int64_t>(capacity, int64_t(text.size()));
        std::memcpy(buffer, text.data(), size_t(n));
        return n;
    }
    bool putText(const char* text, int64_t length) override
    {
        if (!text || length < 0)
            return false;
        // The package's objects are older than this text.
        gClipboard->removeAll();
        // The string is built from pointer and length, so the caller's text needs no terminator.
        platform::ui::backend().setClipboardText(std::string(text, size_t(length)));
        return true;
    }
    void clear() override { gClipboard->removeAll(); }
};

PluginUIClipboardText pluginUIClipboard;

// Services every live instrument's engine from the main thread while the
// toolkit's events are dispatched (an editor's idle calls or its pump); the
// VST entry serves the instances of hosts that neither idle nor keep an
// editor open with a thread of its own (EngineServicePump).
class PluginUIIdle : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (!message || std::strcmp(message->getName(), "Timer") != 0)
            return 0;
        // An instrument may go while another is serviced.
        const std::vector<VstSampler*> live(pluginUIInstances);
        // The loop runs over a copy because servicing may lead to pluginUIRemoveInstance, which
        // erases from the live list and would invalidate its iterators. Looking each pointer up
        // again skips an instrument removed during this pass; one added meanwhile waits for the
        // next message.
        for (VstSampler* instrument : live)
            if (std::find(pluginUIInstances.begin(), pluginUIInstances.end(), instrument) != pluginUIInstances.end())
                instrument->serviceEngine();
        return 1;
    }
};

PluginUIIdle pluginUIIdle;

// Alerts made from now on are marked as shown inside a host.
void pluginUISetAlertPluginMode() { UAlert::setAlertWindowOption(true); }

void pluginUICreateIconsAndBrowser()
{
    if (!UIconDict::get())
        pluginUIIcons = new UIconDict;
    // The second pointer is set only when the global was empty, and so marks the browser as this
    // module's to release.
    if (!gHTMLBrowser)
        gHTMLBrowser = pluginUIBrowser = new GHTMLBrowser(0);
    // Volume icons are loaded only into a dictionary made here; one that already existed is left
    // as it was.
    if (pluginUIIcons)
        pluginUIIcons->loadVolumeIcons();
}

void pluginUICreateActionProcessor()
{
    if (!gActionProcessor)
        gActionProcessor = pluginUIActions = new GActionProcessor;
}

void pluginUIDestroySharedObjects()
{
    if (pluginUIActions) {
        // The global is cleared only while it still points at this module's processor. The
        // module's own reference is dropped either way.
        if (gActionProcessor == pluginUIActions)
            gActionProcessor = nullptr;
        pluginUIActions->release();
        pluginUIActions = nullptr;
    }
    // The browser's terminator may have released it with the application.
    if (pluginUIBrowser && gHTMLBrowser == pluginUIBrowser) {
        // Cleared before the release, so code that runs during it cannot reach the browser through
        // the global.
        gHTMLBrowser = nullptr;
        pluginUIBrowser->release();
    }
    pluginUIBrowser = nullptr;
    if (pluginUIIcons) {
        pluginUIIcons->release();
        pluginUIIcons = nullptr;
    }
}

void pluginUICreateApplication(const char* name)
{
    // A program that hosts the instrument keeps its own application.
    if (gApplication)
        return;
    pluginUIApplication = new VSTPluginApplication(name);
}

void pluginUIStartApplication()
{
    // Only an application made here is started. The clipboard backend and the picture codecs are
    // installed even when the process has its own application.
    if (pluginUIApplication)
        pluginUIApplication->start();
    setClipboardTextBackend(&pluginUIClipboard);
    installArchivePictureCodecs();
}

void pluginUICreateFileSystem()
{
    auto* fileSystem = new FVstFileSystem;
    // The flag is added to those already set, so the file system's defaults stay in force.
    fileSystem->setFlags(fileSystem->getFlags() | FVstFileSystem::kReadDescriptions);
    fileSystem->addListener(&VsPatchCategoryCache::instance());
    // One object goes to both setters, so the sampler's and the framework's file access share its
    // flags and its listener.
    setVstFileSystem(fileSystem);
    setFileSystem(fileSystem);
}

// A null name becomes the empty string, since assigning a null pointer to a std::string is
// undefined.
void pluginUISetContentSetName(const char* name) { pluginUIContentSetName = name ? name : ""; }

void pluginUIAddInstance(VstSampler* instrument)
{
    pluginUIInstances.push_back(instrument);
    if (pluginUIApplication)
        pluginUIApplication->addInstance(instrument);
    // Without a controller no timer is made, and the next instrument added tries again.
    if (!pluginUIIdleTimer && gController)
        pluginUIIdleTimer = gController->createTimer(&pluginUIIdle, 0, UEventHandler::kIdleInterval);
}

void pluginUIRemoveInstance(VstSampler* instrument)
{
    auto found = std::find(pluginUIInstances.begin(), pluginUIInstances.end(), instrument);
    // An instrument that was never added is tolerated; erasing at end() would be undefined.
    if (found != pluginUIInstances.end())
        pluginUIInstances.erase(found);
    if (pluginUIApplication)
        pluginUIApplication->removeInstance(instrument);
    if (pluginUIInstances.empty() && pluginUIIdleTimer) {
        // The shared pointer is cleared before the timer is destroyed, so from here on
        // isPluginIdleTimerRunning answers false and no one sees a dying timer.
        UTimer* timer = pluginUIIdleTimer;
        pluginUIIdleTimer = nullptr;
        if (gController)
            gController->destroyTimer(timer);
        else
            destroyTimer(timer);
    }
}

void pluginUIStartIdleTimer()
{
    if (gEventHandler)
        gEventHandler->startIdleTimer();
}

void pluginUIStopIdleTimer()
{
    // A closing editor may have stopped the timer outright already.
    if (gEventHandler && gEventHandler->getIdleTimerUsers() > 0)
        gEventHandler->stopIdleTimer();
}

PluginGUIEditor* pluginUICreateEditor(VstSampler* instrument, int32_t pluginFormat, IVsEditor** face)
{
    // An installed factory may answer null, which is why the editor is checked before its format
    // is set. For an Audio Unit the editor keeps the format it was built with.
    VstSamplerEditor* editor = pluginUIEditorFactory ? pluginUIEditorFactory(instrument) : new VstSamplerEditor(instrument);
    if (editor && pluginFormat != VstSamplerEditor::kFormatAudioUnit)
        editor->setPluginFormat(pluginFormat);
    if (face)
        *face = editor;
    return editor;
}

std::string pluginUIBundleName()
{
    // A path ending in "/Plug-Ins/Some.component" gives "Some.component"; a path without a slash
    // is answered whole.
    const std::string& bundle = pluginBundlePath();
    const size_t slash = bundle.find_last_of('/');
    return slash == std::string::npos ? bundle : bundle.substr(slash + 1);
}

} // namespace

void installPluginUIHooks()
{
    if (pluginUIInstalled)
        return;
    pluginUIInstalled = true;
    // Starts from the current table, so hooks not assigned below keep their values when the table
    // is set again.
    PluginModuleHooks hooks = pluginModuleHooks();
    hooks.setAlertPluginMode = &pluginUISetAlertPluginMode;
    hooks.createIconsAndBrowser = &pluginUICreateIconsAndBrowser;
    hooks.createActionProcessor = &pluginUICreateActionProcessor;
    hooks.destroySharedObjects = &pluginUIDestroySharedObjects;
    hooks.createApplication = &pluginUICreateApplication;
    hooks.createFileSystem = &pluginUICreateFileSystem;
    hooks.startApplication = &pluginUIStartApplication;
    hooks.setContentSetName = &pluginUISetContentSetName;
    hooks.addInstance = &pluginUIAddInstance;
    hooks.removeInstance = &pluginUIRemoveInstance;
    hooks.startIdleTimer = &pluginUIStartIdleTimer;
    hooks.stopIdleTimer = &pluginUIStopIdleTimer;
    hooks.createEditor = &pluginUICreateEditor;
    setPluginModuleHooks(hooks);
    UController::setBundleNameHook(&pluginUIBundleName);
}

bool arePluginUIHooksInstalled() { return pluginUIInstalled; }

void setPluginEditorFactory(PluginEditorFactory factory) { pluginUIEditorFactory = factory; }

VSTPluginApplication* getPluginApplication() { return pluginUIApplication; }

// The pointer belongs to the module's string and holds only until the name is set again.
const char* getContentSetName() { return pluginUIContentSetName.c_str(); }

int32_t getPluginInstanceCount() { return int32_t(pluginUIInstances.size()); }

bool isPluginIdleTimerRunning() { return pluginUIIdleTimer != nullptr; }

extern "C" platform::aukit::Status BriselPluginEntry(platform::aukit::ComponentCall* call, void* storage)
{
    // Runs on every call of the entry, but after the first one it returns at the installed flag.
    installPluginUIHooks();
    return VstSamplerEditEntry(call, storage);
}

extern "C" platform::aukit::Status BriselViewEntry(platform::aukit::ComponentCall* call, void* storage)
{
    installPluginUIHooks();
    return CAUViewEntry(call, storage);
}
