/*
 * Sets up the one script context for skins, and compiles and runs scripts in it. createGlobal
 * builds the context over a script engine, adds the global objects and installs two hooks, through
 * which descriptions compile scripts and graphics views run them. For a run with a view, the
 * shared port and view objects are bound to that view and unbound afterwards. Compiling needs the
 * global context, and forgetGlobal takes away the pointer, the timers and the hooks before the
 * context itself is released.
 */
#include "framework/gui/description/uiscriptcontext.h"

#include "framework/files/fpath.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/ugraphicsview.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uscriptengine.h"
#include "framework/gui/description/uscriptobjects.h"

#include <cstring>
#include <string>

UIScriptContext* gUIScriptContext = nullptr;

namespace {

// Takes any arguments, prints nothing and gives the script 0.
int32_t debugPrint(FScriptCall& call, void*)
{
    if (call.result)
        *call.result = FVariant(int64_t(0));
    return kResultOk;
}

// The description's named script, compiled under "<file>@<name>".
CmObject* compileDescriptionScript(UIDescription* description, FScriptNode* node)
{
    if (!gUIScriptContext || !node || !node->getText())
        return nullptr;
    // A script "onLoad" in the file "main.xml" gets the source name "main.xml@onLoad"; without a
    // path the part before the "@" is empty.
    std::string source = description && description->getPath() && description->getPath()->getName()
        ? description->getPath()->getName()
        : "";
    source += "@";
    source += node->getName();
    return UIScript::compile(node->getText(), source.c_str());
}

void runGraphicsScript(CmObject* script, UView* view)
{
    // The hook passes a plain CmObject, so an object that is not a UIScript is ignored.
    if (auto* ui = dynamic_cast<UIScript*>(script))
        ui->run(view);
}

} // namespace

UIScriptContext::UIScriptContext(IScriptEngineContext* engineContext)
    : FScriptContext(engineContext)
{
    // The first context claims the pointer. createGlobal compares against it to learn whether its
    // own context was the one accepted.
    if (!gUIScriptContext)
        gUIScriptContext = this;
}

UIScriptContext::UIScriptContext(const UIScriptContext& other)
    : FScriptContext(other)
    , port(other.port)
    , view(other.view)
{
    // The copy shares both objects, and its destructor releases them, so it needs references of
    // its own.
    if (port)
        port->addRef();
    if (view)
        view->addRef();
}

// Scripts stop: timers, the builder's hooks and the global go.
void UIScriptContext::forgetGlobal()
{
    // With the pointer cleared first, compile refuses new scripts, and the destructor that runs
    // later does not repeat these steps.
    gUIScriptContext = nullptr;
    USTimer::stopAll();
    UIDescription::setScriptCompiler(nullptr);
    UGraphicsView::setScriptRunner(nullptr);
}

UIScriptContext::~UIScriptContext()
{
    if (gUIScriptContext == this)
        forgetGlobal();
    // Others may still hold these two objects, so they let go of the bound view before the context
    // gives up its references.
    bindView(nullptr);
    if (port)
        port->release();
    if (view)
        view->release();
}

bool UIScriptContext::createGlobal()
{
    if (gUIScriptContext)
        return true;
    FScriptEngineList* engines = FScriptEngineList::getGlobal();
    if (!engines)
        engines = new FScriptEngineList;
    IScriptEngineContext* engineContext = newScriptContext(*engines);
    if (!engineContext)
        return false;
    auto* context = new UIScriptContext(engineContext);
    if (gUIScriptContext != context) {
        context->release();
        return gUIScriptContext != nullptr;
    }
    context->setup();
    UIDescription::setScriptCompiler(compileDescriptionScript);
    UGraphicsView::setScriptRunner(runGraphicsScript);
    return true;
}

bool UIScriptContext::enableScripts()
{
    return gUIScriptContext || (UScriptEngine::registerComponent() && createGlobal());
}

void UIScriptContext::deleteGlobal()
{
    UIScriptContext* context = gUIScriptContext;
    if (!context)
        return;
    forgetGlobal();
    context->release();
}

int32_t UIScriptContext::setup()
{
    IScriptEngineContext* engine = getEngineContext();
    if (!engine)
        return 1;
    if (!port)
        port = new USDrawDevice;
    if (!view)
        view = new USView;
    // The context keeps its references to port and view because bindView needs them later. The
    // other objects are left to the engine, so their creation reference is released.
    auto add = [engine](const char* name, FScriptObject* object, bool keep) {
        engine->addGlobalObject(name, object);
        if (!keep)
            object->release();
    };
    add("port", port, true);
    add("scheme", new USScheme, false);
    add("skin", new USSkin, false);
    add("alert", new USAlert, false);
    add("console", new USConsole(this), false);
    add("view", view, true);
    add("theApp", new USApplication, false);
    engine->registerClass(&USBitmap::classInfo);
    engine->registerClass(&USRect::classInfo);
    engine->registerClass(&USTimer::classInfo);
    engine->addNativeFunction("DebugPrint", debugPrint, nullptr);
    return 1;
}

void UIScriptContext::bindView(UView* target)
{
    if (port)
        port->bind(target);
    if (view)
        view->bind(target);
}

UIScript::UIScript(int32_t handle, UIScriptContext* context)
    : FScript(handle, context)
{
}

UIScript* UIScript::compile(const char* text, const char* sourceName)
{
    if (!gUIScriptContext || !text)
        return nullptr;
    int32_t handle = gUIScriptContext->compile(text, int32_t(std::strlen(text)), const_cast<char*>(sourceName));
    // A handle of 0 means that the text did not compile.
    return handle ? new UIScript(handle, gUIScriptContext) : nullptr;
}

bool UIScript::run(UView* view)
{
    auto* context = dynamic_cast<UIScriptContext*>(getContext());
    if (view && context)
        context->bindView(view);
    bool ran = FScript::run(nullptr);
    // Reached after a failed run as well, so that port and view do not stay bound to a view that
    // may soon be gone.
    if (view && context)
        context->bindView(nullptr);
    return ran;
}
