/*
 * Connects framework objects to a scripting engine: objects with numbered properties, contexts
 * that compile text and report errors to a console, and scripts that share a compiled handle.
 * newScriptContext loads an engine on demand and creates contexts from it; an FScriptContext can
 * own one, and its compile yields the handle that an FScript runs. setScriptEngineHostContext has
 * to come before the first newScriptContext, because an engine receives the host context only
 * while it is being loaded.
 */
#include "framework/core/fscriptobject.h"

#include "framework/base/cmorderedarray.h"
#include "framework/base/cmuid.h"
#include "framework/base/cmvariant.h"
#include "framework/base/fstring.h"
#include "framework/core/fcomponentregistry.h"
#include "framework/files/fconsole.h"
#include "framework/xml/fattributevalue.h"

#include <cstring>

namespace {

FUnknown* engineHostContext = nullptr;
FScriptEngineList* globalEngineList = nullptr;

const char* const kScriptEngineCategory = "ScriptEngine";

} // namespace

FScriptObject::FScriptObject(const FScriptObject& other)
    : CmObject(other)
    , IScriptObject()
    , properties(other.properties ? new CmOrderedArray(*other.properties) : nullptr)
{
}

FScriptObject::~FScriptObject()
{
    if (properties)
        properties->release();
}

// Without this array setProperty and getProperty answer kResultFalse. It takes over its
// attributes, which is why setProperty does not release the ones it adds.
void FScriptObject::createProperties()
{
    if (properties)
        return;
    properties = new CmOrderedArray(0, 10);
    properties->ownership = CmContainer::kTakesOver;
}

int32_t FScriptObject::queryInterface(const FUID& id, void** obj)
{
    if (id == IScriptObject::iid) {
        incRef();
        *obj = static_cast<IScriptObject*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

int32_t FScriptObject::setProperty(uint8_t id, const FVariant& value)
{
    if (!properties)
        return kResultFalse;
    FIntIDAttribute probe(id);
    auto* a = static_cast<FIntIDAttribute*>(properties->lookup(&probe));
    // Creates the attribute only when a value is really stored: a null object or an unhandled kind
    // adds no empty attribute and leaves an existing one as it was, though the call still returns
    // kResultOk.
    auto obtain = [&]() {
        if (!a) {
            a = new FIntIDAttribute(id);
            properties->add(a);
        }
        return a;
    };
    // Only the low four bits select the kind, so a type of 0x12 is treated like 0x02.
    switch (value.type & 0x0F) {
    case FVariant::kInteger:
        obtain()->setInt64(value.intValue);
        break;
    case FVariant::kFloat:
        obtain()->setFloat(value.floatValue);
        break;
    case FVariant::kString:
        obtain()->setText(value.string ? value.string : "", false);
        break;
    case FVariant::kObject:
        if (value.object) {
            value.object->addRef();
            obtain()->setObject(new CmDelegatingUnknown(value.object), FAttributeValue::kOwned);
        }
        break;
    default:
        break;
    }
    return kResultOk;
}

// A missing property gives kResultFalse and leaves value untouched. Strings and objects are lent:
// their pointers are stored with no copy made and no reference added here, so the attribute has to
// outlast their use.
int32_t FScriptObject::getProperty(uint8_t id, FVariant& value)
{
    if (!properties)
        return kResultFalse;
    FIntIDAttribute probe(id);
    auto* a = static_cast<FIntIDAttribute*>(properties->lookup(&probe));
    if (!a)
        return kResultFalse;
    switch (a->getType()) {
    case FAttributeValue::kInteger:
        value.clear();
        value.type = FVariant::kInteger;
        value.intValue = a->rawInt();
        break;
    case FAttributeValue::kFloat:
        value.clear();
        value.type = FVariant::kFloat;
        value.floatValue = a->rawFloat();
        break;
    case FAttributeValue::kText:
        value.clear();
        value.type = FVariant::kString;
        value.string = const_cast<char*>(a->getText());
        break;
    case FAttributeValue::kObject:
    case FAttributeValue::kInterface: {
        FUnknown* o = a->getObject();
        if (!o)
            o = cmCast<CmObject>(a->getInterface());
        // Anything that is no framework object leaves the value as it was.
        if (o) {
            value.clear();
            value.type = FVariant::kObject;
            value.object = o;
        }
        break;
    }
    default:
        value.clear();
        break;
    }
    return kResultOk;
}

int32_t FScriptObject::invokeMethod(uint8_t /*id*/, void* /*arguments*/)
{
    return kResultFalse;
}

// Takes over the caller's reference on the engine context: none is added here, yet the destructor
// releases one.
FScriptContext::FScriptContext(IScriptEngineContext* context)
    : engineContext(context)
{
    if (engineContext) {
        engineContext->setErrorHook(this);
        engineContext->setOwner(static_cast<CmObject*>(this));
    }
}

// The copy adds references of its own but does not register itself, so the engine context keeps
// the error hook and owner it had.
FScriptContext::FScriptContext(const FScriptContext& other)
    : CmObject(other)
    , IScriptErrorHook()
    , engineContext(other.engineContext)
    , console(other.console)
{
    if (engineContext)
        engineContext->addRef();
    if (console)
        console->addRef();
}

FScriptContext::~FScriptContext()
{
    setConsole(nullptr);
    if (engineContext)
        engineContext->release();
}

void FScriptContext::setConsole(FConsole* c)
{
    // The new console is referenced before the old one is released; in the other order, setting
    // the same console again could destroy it.
    if (c)
        c->addRef();
    if (console)
        console->release();
    console = c;
}

// Returns 0 for empty text, a missing engine context or a failed compile. A negative length means
// null-terminated text: "abc" with -1 is compiled with length 3.
int32_t FScriptContext::compile(const char* text, int32_t length, void* argument)
{
    if (!text || !*text || !engineContext)
        return 0;
    if (length < 0)
        length = int32_t(strlen(text));
    int32_t handle = 0;
    if (engineContext->compile(&handle, text, length, 0, argument) != kResultOk)
        return 0;
    return handle;
}

void FScriptContext::onError(void* /*engineData*/, const FScriptError* error)
{
    if (!console || !error)
        return;
    // A code of 0 is shown as empty text. The longest 32-bit value, -2147483648, takes 11
    // characters and a closing null, so 20 bytes are enough.
    char code[20] = "";
    if (error->code != 0)
        snprintf(code, sizeof(code), "%d", int(error->code));
    FString text;
    text.printf(kErrorFormat, error->source ? error->source : "", int(error->line), code,
                error->quoted ? error->quoted : "", error->message ? error->message : "");
    FConsole::deferWrite(console, text.text());
}

// One block per compiled handle, common to an FScript and its copies; users counts them.
struct FScript::Shared
{
    int32_t handle;
    int32_t users;
};

// Handle 0, which compile returns on failure, gets no Shared, so nothing is handed back to the
// engine for it. The context is referenced here, unlike the handle, which is taken over.
FScript::FScript(int32_t handle, FScriptContext* c)
    : shared(handle != 0 ? new Shared { handle, 1 } : nullptr)
    , context(c)
{
    if (context)
        context->addRef();
}

FScript::FScript(const FScript& other)
    : CmObject(other)
    , shared(other.shared)
    , context(other.context)
{
    if (shared)
        ++shared->users;
    if (context)
        context->addRef();
}

FScript::~FScript()
{
    // A script and one copy make users 2: the first destructor leaves 1, the second returns the
    // handle to the engine. This has to precede the release of the context, which may be the last
    // one and take the engine context with it.
    if (shared && --shared->users == 0) {
        if (context && context->getEngineContext())
            context->getEngineContext()->releaseScript(shared->handle);
        delete shared;
    }
    if (context)
        context->release();
}

int32_t FScript::getHandle() const
{
    return shared ? shared->handle : 0;
}

// A result is requested only when there is a receiver, and on failure the receiver keeps its old
// value.
bool FScript::run(CmVariant* receiver)
{
    IScriptEngineContext* engine = context ? context->getEngineContext() : nullptr;
    if (!engine)
        return false;
    FVariant result;
    if (engine->run(getHandle(), receiver ? &result : nullptr) != kResultOk)
        return false;
    if (receiver)
        receiver->fromFVariant(result);
    return true;
}

FLoadedEngine::FLoadedEngine(IScriptEngine* e, CmObject* c)
    : engine(e)
    , component(c)
{
}

FLoadedEngine::~FLoadedEngine()
{
    // The engine interface was obtained from the component, so it is given back first. Both
    // references were taken over by the constructor.
    if (engine)
        engine->release();
    if (component)
        component->release();
}

FScriptEngineList::FScriptEngineList()
{
    ownership = CmContainer::kTakesOver;
    // The first list made becomes the global one; further lists leave it in place while it exists.
    if (!globalEngineList)
        globalEngineList = this;
}

FScriptEngineList::~FScriptEngineList()
{
    // Set again in case it was changed after construction, so that removeAll releases the loaded
    // engines instead of merely forgetting them.
    ownership = CmContainer::kTakesOver;
    removeAll();
    if (globalEngineList == this)
        globalEngineList = nullptr;
}

FScriptEngineList* FScriptEngineList::getGlobal()
{
    return globalEngineList;
}

void setScriptEngineHostContext(FUnknown* context)
{
    engineHostContext = context;
}

IScriptEngineContext* newScriptContext(FScriptEngineList& engines)
{
    // A failed load stores nothing in the list, so the next call tries again; after a success the
    // first engine is reused.
    if (engines.isEmpty() || !engines.at(0)) {
        CmObject* component
            = gComponentRegistry ? gComponentRegistry->createComponent(nullptr, kScriptEngineCategory, 0) : nullptr;
        bool kept = false;
        void* answer = nullptr;
        if (component && component->queryInterface(IScriptEngine::iid, &answer) == kResultOk && answer) {
            auto* engine = static_cast<IScriptEngine*>(answer);
            if (engine->initialize(engineHostContext) == kResultOk) {
                engines.append(new FLoadedEngine(engine, component));
                kept = true;
            } else {
                engine->release();
            }
        }
        // On success the FLoadedEngine owns both references. Otherwise the component goes back
        // here, after the engine was released above if its initialization failed.
        if (component && !kept)
            component->release();
    }
    // The list can still be empty after a failed load; the code relies on at(0) giving null then.
    auto* first = static_cast<FLoadedEngine*>(engines.at(0));
    if (!first || !first->engine)
        return nullptr;
    IScriptEngineContext* context = nullptr;
    if (first->engine->createContext(&context, 0) != kResultOk)
        return nullptr;
    return context;
}
