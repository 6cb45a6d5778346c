#pragma once
#include "platform/aukit/kittypes.h"

#include <cstdint>
#include <string>

class FNPath;
class IVsEditor;
class PluginGUIEditor;
class VstSampler;

// What the process shares between all instrument instances: the one-time
// module set-up that the first instance runs, the bundle that holds the
// code, and the two component entries. The set-up steps that belong to the
// GUI subsystems (alert mode, schemes, the application object and its start,
// the plug-in file system, icons and browser, the action processor) run
// through hooks those subsystems install; a hook left empty is skipped.
// Main thread; no lock.
struct PluginModuleHooks
{
    void (*setAlertPluginMode)() = nullptr;
    void (*createSchemes)() = nullptr;
    void (*createApplication)(const char* name) = nullptr;
    void (*createFileSystem)() = nullptr;
    void (*createIconsAndBrowser)() = nullptr;
    void (*createActionProcessor)() = nullptr;
    void (*startApplication)() = nullptr;
    void (*setContentSetName)(const char* name) = nullptr;
    // The application object's list of live instruments.
    void (*addInstance)(VstSampler* instrument) = nullptr;
    void (*removeInstance)(VstSampler* instrument) = nullptr;
    // The toolkit's idle timer, reference-counted by the views.
    void (*startIdleTimer)() = nullptr;
    void (*stopIdleTimer)() = nullptr;
    // The editor object of a new instrument and, through face, the face the
    // engine reports to; the instrument owns the object. Format: 2 opened
    // through the plug-in kit, 0 through the VST 2 entry. Null (or an
    // empty hook): an instrument without editor.
    PluginGUIEditor* (*createEditor)(VstSampler* instrument, int32_t pluginFormat, IVsEditor** face) = nullptr;
    // The module tear-down: the shared objects the set-up made go.
    void (*destroySharedObjects)() = nullptr;
};

constexpr const char* kPluginApplicationName = "Brisel 3";
constexpr const char* kPluginContentSetName = "Brisel Content";
constexpr const char* kPluginSkinFileName = "skin.krf";
constexpr int32_t kPluginResourceArchiveVersion = 3;
// The open-file soft limit the set-up asks for.
constexpr uint64_t kPluginOpenFileLimit = 10240;

void setPluginModuleHooks(const PluginModuleHooks& hooks);
const PluginModuleHooks& pluginModuleHooks();

// Runs once per process; later calls do nothing.
void initPluginModule();
// Releases what the set-up shared between the instances; only the module's
// unload calls it, otherwise the shared objects live until the process ends.
void exitPluginModule();
bool isPluginModuleSetUp();
// The bundle folder that holds the code ("…/Brisel 3.component"); empty when
// the code does not run from a bundle.
const std::string& pluginBundlePath();
// Contents/Resources/skin.krf of the bundle; an empty path without a bundle.
// The caller deletes it.
FNPath* getSkinFilePath();

void pluginModuleAddInstance(VstSampler* instrument);
void pluginModuleRemoveInstance(VstSampler* instrument);

// The component entries of the instrument and of its editor view.
extern "C" platform::aukit::Status VstSamplerEditEntry(platform::aukit::ComponentCall* call, void* storage);
extern "C" platform::aukit::Status CAUViewEntry(platform::aukit::ComponentCall* call, void* storage);
