#include "sampler/engine/vskernels.h"
#include "sampler/pluginshell/pluginmodule.h"

#include "framework/core/fexception.h"
#include "framework/files/fnpath.h"
#include "framework/files/fresourcearchive.h"
#include "platform/aukit/component.h"
#include "platform/bundle/image.h"
#include "sampler/pluginshell/brisel.h"
#include "sampler/pluginshell/cauview.h"

#include <algorithm>
#include <sys/resource.h>

namespace {

bool pluginModuleSetUpDone = false;
std::string pluginModuleBundle;
PluginModuleHooks pluginModuleHookTable;

// A failure inside an entry call: the framework's exception carries its status.
platform::aukit::Status pluginModuleExceptionStatus()
{
    try {
        throw;
    } catch (const FException& e) {
        return e.getCode();
    } catch (...) {
        return platform::aukit::kGenericFailure;
    }
}

// Only for our own program: in a host's process the limits are the host's.
// A raised stack limit there reaches the host's main thread and every program
// it starts, and our threads never got their stacks from it (the C library
// takes their default size once, at the process's start).
void pluginModuleRaiseLimits()
{
    const std::string program = platform::bundle::programImagePath();
    if (program.empty() || program != platform::bundle::ownImagePath())
        return;
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kPluginOpenFileLimit) {
        files.rlim_cur = std::min<rlim_t>(kPluginOpenFileLimit, files.rlim_max);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    rlimit stack {};
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != stack.rlim_max) {
        stack.rlim_cur = stack.rlim_max;
        setrlimit(RLIMIT_STACK, &stack);
    }
}

} // namespace

void setPluginModuleHooks(const PluginModuleHooks& hooks) { pluginModuleHookTable = hooks; }

const PluginModuleHooks& pluginModuleHooks() { return pluginModuleHookTable; }

void initPluginModule()
{
    if (pluginModuleSetUpDone)
        return;
    pluginModuleSetUpDone = true;

    // The bundle is the one around this code's image, not the host's.
    const std::string contents = platform::bundle::contentsFolder();
    if (!contents.empty()) {
        const size_t slash = contents.find_last_of('/');
        if (slash != std::string::npos && slash > 0)
            pluginModuleBundle = contents.substr(0, slash);
        pluginModuleRaiseLimits();
    }

    const PluginModuleHooks& h = pluginModuleHookTable;
    if (h.setAlertPluginMode)
        h.setAlertPluginMode();
    if (h.createSchemes)
        h.createSchemes();
    if (h.createApplication)
        h.createApplication(kPluginApplicationName);
    if (h.createFileSystem)
        h.createFileSystem();
    if (h.createIconsAndBrowser)
        h.createIconsAndBrowser();
    if (h.createActionProcessor)
        h.createActionProcessor();
    if (h.startApplication)
        h.startApplication();
    FResourceArchive::setResourceVersion(kPluginResourceArchiveVersion);
    if (h.setContentSetName)
        h.setContentSetName(kPluginContentSetName);
}

void exitPluginModule()
{
    if (pluginModuleSetUpDone && pluginModuleHookTable.destroySharedObjects)
        pluginModuleHookTable.destroySharedObjects();
    pluginModuleSetUpDone = false;
    pluginModuleBundle.clear();
}

bool isPluginModuleSetUp() { return pluginModuleSetUpDone; }

const std::string& pluginBundlePath() { return pluginModuleBundle; }

FNPath* getSkinFilePath()
{
    if (pluginModuleBundle.empty())
        return new FNPath(FNPath::kFile);
    const std::string path = pluginModuleBundle + "/Contents/Resources/" + kPluginSkinFileName;
    return new FNPath(path.c_str(), FNPath::kFile);
}

void pluginModuleAddInstance(VstSampler* instrument)
{
    if (pluginModuleHookTable.addInstance)
        pluginModuleHookTable.addInstance(instrument);
}

void pluginModuleRemoveInstance(VstSampler* instrument)
{
    if (pluginModuleHookTable.removeInstance)
        pluginModuleHookTable.removeInstance(instrument);
}

extern "C" platform::aukit::Status VstSamplerEditEntry(platform::aukit::ComponentCall* call, void* storage)
{
    // Opens run on the host's main thread, before the new instance renders;
    // an instance already rendering reads a table that is full and stays so.
    if (call && call->selector == platform::aukit::kSelectOpen)
        ensureKernelsRegistered();
    return platform::aukit::dispatchEntry<VstSamplerEdit, platform::aukit::MusicDevice>(
        call, storage, &pluginModuleExceptionStatus);
}

extern "C" platform::aukit::Status CAUViewEntry(platform::aukit::ComponentCall* call, void* storage)
{
    return platform::aukit::dispatchEntry<CAUView, platform::aukit::ViewComponent>(
        call, storage, &pluginModuleExceptionStatus);
}
