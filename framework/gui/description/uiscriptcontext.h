#pragma once
#include "framework/core/fscriptobject.h"

#include <cstdint>

class UView;
class USDrawDevice;
class USView;

// The one context in which skin scripts run: named scripts, "onLoad",
// event handlers and the draw scripts of script-drawn views. The first one
// made becomes the global context; it goes with the application. Main thread.
class UIScriptContext : public FScriptContext
{
    CM_DECLARE_CLASS_UNREGISTERED(UIScriptContext, FScriptContext)
public:
    explicit UIScriptContext(IScriptEngineContext* engineContext = nullptr);
    // Shares the engine, the console and the two bound objects.
    UIScriptContext(const UIScriptContext& other);
    UIScriptContext& operator=(const UIScriptContext&) = delete;
    ~UIScriptContext() override;

    // Makes the global context over the loaded script engine when there is
    // none yet, and installs the skin builder's script hooks; whether a
    // global context exists afterwards.
    static bool createGlobal();
    // Registers the script engine with the component registry, then
    // createGlobal: what the option that turns skin scripts on does.
    static bool enableScripts();
    // Deletes the global context (the application's shut-down does).
    static void deleteGlobal();

    // Adds the global objects, the classes and "DebugPrint"; 1.
    int32_t setup();
    // Binds "port" and "view" to the view for a run, or unbinds them (null).
    void bindView(UView* view);

    USDrawDevice* getPort() const { return port; }
    USView* getView() const { return view; }

private:
    static void forgetGlobal();

    USDrawDevice* port = nullptr;
    USView* view = nullptr;
};

// Null until a global context is made.
extern UIScriptContext* gUIScriptContext;

// A compiled skin script and the context it was compiled in.
class UIScript : public FScript
{
    CM_DECLARE_CLASS_UNREGISTERED(UIScript, FScript)
public:
    UIScript(int32_t handle = 0, UIScriptContext* context = nullptr);
    UIScript(const UIScript& other) = default;
    UIScript& operator=(const UIScript&) = delete;

    // Compiles the text under the source name in the global context; null
    // without one or when the text does not compile (the console has why).
    static UIScript* compile(const char* text, const char* sourceName);

    using FScript::run;
    // Runs the script with "port" and "view" bound to the view (when one is
    // given) for the run; true when it ran without error.
    bool run(UView* view);
};
