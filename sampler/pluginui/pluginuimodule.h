#pragma once
#include "platform/aukit/kittypes.h"

#include <cstdint>

class VSTPluginApplication;
class VstSampler;
class VstSamplerEditor;

// The GUI side of the module's start-up: fills the engine's module hooks
// (the application object and its start, the plug-in file system, the
// content set name, the clipboard over the toolkit's, the shared idle timer,
// the live instances and their editor objects). Installed once, before the
// first instrument opens; later calls do nothing. Main thread.
void installPluginUIHooks();
bool arePluginUIHooksInstalled();

// Makes the editor object of a new instrument; null: a VstSamplerEditor.
// The editor that the product's pages build installs its own.
using PluginEditorFactory = VstSamplerEditor* (*)(VstSampler* instrument);
void setPluginEditorFactory(PluginEditorFactory factory);

// The application object the module made; null when the process has an
// application of its own (a program hosting the instrument).
VSTPluginApplication* getPluginApplication();
// The content set's name the set-up gave, empty before.
const char* getContentSetName();
// The live instruments the module's idle timer services, in creation order.
int32_t getPluginInstanceCount();
// Whether the module's idle timer runs (from the first live instance to the last).
bool isPluginIdleTimerRunning();

// The module's component entries: they install the hooks, then pass on to
// the instrument's and its view's entries.
extern "C" platform::aukit::Status BriselPluginEntry(platform::aukit::ComponentCall* call, void* storage);
extern "C" platform::aukit::Status BriselViewEntry(platform::aukit::ComponentCall* call, void* storage);
