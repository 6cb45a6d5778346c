/*
 * Connects the platform's script contexts with the framework's script objects. An engine creates
 * contexts; a context compiles and calls scripts and publishes objects, classes and native
 * functions to them. Calls from a script arrive in the callbacks made by classOf and
 * addNativeFunction, which turn the arguments into host values, call the framework's code and turn
 * its result back into a script value. Failures in compiling or calling a script go to the error
 * hook, while errors set by host code go back to the script.
 */
#include "framework/gui/description/uscriptengine.h"

#include "framework/core/fcomponentregistry.h"
#include "framework/core/funknown.h"
#include "platform/script/scriptcontext.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace scriptlayer = platform::script;

// Whole numbers become integers, as the framework's objects read them first.
// Objects and functions are borrowed for the call.
void hostValueOf(const scriptlayer::Value& v, FScriptValue& out)
{
    out.clear();
    switch (v.type) {
    case scriptlayer::Value::Type::Boolean:
        out = FVariant(int64_t(v.boolean ? 1 : 0));
        break;
    case scriptlayer::Value::Type::Number:
        // 3.0 arrives as integer 3 and 2.5 as a float. The bound lies just below 2 to the power
        // 53, about 9.007e15, so whole numbers under it convert exactly; 1e16, infinities and NaN
        // fail the test and stay floats.
        if (std::trunc(v.number) == v.number && std::fabs(v.number) < 9.0e15)
            out = FVariant(int64_t(v.number));
        else
            out = FVariant(v.number);
        break;
    case scriptlayer::Value::Type::String:
        out.setString(v.text.c_str());
        break;
    case scriptlayer::Value::Type::Object:
        out.type = FVariant::kObject;
        // No reference is added and the owner flag stays off, so code that keeps the object must
        // add its own reference.
        out.object = static_cast<IScriptObject*>(v.object);
        break;
    case scriptlayer::Value::Type::Function:
        out.type = FVariant::kFunction;
        out.intValue = v.function;
        break;
    default:
        break;
    }
}

std::vector<FScriptValue> hostArguments(const scriptlayer::Call& call)
{
    std::vector<FScriptValue> values(size_t(call.count()));
    for (int32_t i = 0; i < call.count(); ++i)
        hostValueOf(call.argument(i), values[size_t(i)]);
    return values;
}

// The script classes the engine knows: property and method ids in the order
// of the names given to the platform.
struct KnownClass
{
    // Borrowed and compared by address, so the info must stay in place while the context lives.
    const FScriptClassInfo* info;
    int32_t id;
    std::vector<uint8_t> propertyIds;
    std::vector<uint8_t> methodIds;
};

std::set<IScriptEngineContext*>& liveContexts()
{
    static std::set<IScriptEngineContext*> contexts;
    return contexts;
}

class UScriptEngineContext final : public FUnknownImplementation<IScriptEngineContext>
{
public:
    explicit UScriptEngineContext(std::unique_ptr<scriptlayer::Context> c)
        : context(std::move(c))
    {
        liveContexts().insert(this);
        // A void* given to the platform must be made from an IScriptObject*, because the cast back
        // from void* cannot adjust the pointer for a class with several bases.
        context->setObjectLifetime({ [](void* o) { static_cast<IScriptObject*>(o)->addRef(); },
                                     [](void* o) { static_cast<IScriptObject*>(o)->release(); } });
    }

    // reset clears the pointer before it deletes the context, so objects that release their
    // functions while the heap ends meet the null tests in releaseFunction and releaseScript.
    ~UScriptEngineContext() override
    {
        liveContexts().erase(this);
        // The callbacks go before the objects they reach; objects that the
        // heap's end releases find the context gone.
        context.reset();
        for (IScriptObject* object : objects)
            object->release();
    }

    int32_t setOwner(FUnknown* o) override
    {
        owner = o;
        return kResultOk;
    }

    int32_t setErrorHook(IScriptErrorHook* h) override
    {
        // Borrowed: the hook must be replaced or set to null before it goes away, since report
        // calls through this pointer.
        hook = h;
        return kResultOk;
    }

    int32_t addGlobalObject(const char* name, IScriptObject* object) override
    {
        if (!name || !*name || !object)
            return kResultFalse;
        auto* info = static_cast<const FScriptClassInfo*>(object->getClassInfo());
        int32_t classId = classOf(info, false);
        if (!classId || !context->setGlobal(name, scriptlayer::Value::ofObject(object, classId)))
            return kResultFalse;
        // The reference is taken only once the global is set, so a failed call leaves the count as
        // it was; the destructor gives it back.
        object->addRef();
        objects.push_back(object);
        return kResultOk;
    }

    int32_t registerClass(const FScriptClassInfo* info) override
    {
        // Scripts can construct only a class with a creator and a name; one without a creator is
        // registered by classOf when an object of it first reaches a script.
        if (!info || !info->creator || !info->name[0])
            return kResultFalse;
        return classOf(info, true) ? kResultOk : kResultFalse;
    }

    int32_t addNativeFunction(const char* name, FScriptNativeFunction function, void* data) override
    {
        if (!name || !*name || !function)
            return kResultFalse;
        // The callback outlives this call, so it keeps its own copy of the name for its message;
        // data is kept as a bare pointer and must stay valid as long as scripts can call the
        // function.
        std::string functionName = name;
        bool ok = context->addGlobalFunction(name, [this, function, data, functionName](scriptlayer::Call& call) {
            std::vector<FScriptValue> arguments = hostArguments(call);
            FScriptValue result;
            FScriptCall c { int32_t(arguments.size()), arguments.data(), &result, this };
            // Either a bad status or an error text fails the script call; a function "load" that
            // sets no text gives "load failed".
            if (function(c, data) != kResultOk || c.error) {
                call.fail(c.error ? c.error : (functionName + " failed").c_str());
                return scriptlayer::Value();
            }
            return scriptValueOf(result);
        });
        return ok ? kResultOk : kResultFalse;
    }

    int32_t callFunction(int32_t function, const FScriptValue* arguments, int32_t count,
                         FScriptValue* result) override
    {
        std::vector<scriptlayer::Value> values;
        for (int32_t i = 0; arguments && i < count; ++i)
            values.push_back(scriptValueOf(arguments[i]));
        scriptlayer::Value answer;
        scriptlayer::Error error;
        if (!context->callHandle(function, values, &answer, &error)) {
            report(error);
            return kResultFalse;
        }
        if (result) {
            // Only scalars and texts outlive the call.
            if (answer.type == scriptlayer::Value::Type::Object || answer.type == scriptlayer::Value::Type::Function)
                answer = scriptlayer::Value();
            hostValueOf(answer, *result);
        }
        return kResultOk;
    }

    int32_t findFunction(const char* name, int32_t* function) override
    {
        if (!function)
            return kResultFalse;
        *function = context->findFunction(name);
        return *function ? kResultOk : kResultFalse;
    }

    int32_t releaseFunction(int32_t function) override
    {
        if (!context)
            return kResultFalse;
        context->release(function);
        return kResultOk;
    }

    int32_t retainFunction(int32_t function) override
    {
        if (!context)
            return kResultFalse;
        context->retain(function);
        return kResultOk;
    }

    int32_t compile(int32_t* handle, const char* text, int32_t length, int32_t /*flags*/, void* argument) override
    {
        if (!handle || !text || length < 0)
            return kResultFalse;
        // The untyped argument must be a C string with the source's name, or null for "script".
        auto* sourceName = static_cast<const char*>(argument);
        scriptlayer::Error error;
        *handle = context->compile(text, size_t(length), sourceName ? sourceName : "script", &error);
        if (!*handle) {
            report(error);
            return kResultFalse;
        }
        return kResultOk;
    }

    // A compiled script is called by its handle like a function, so it shares callFunction's error
    // report and its limit on results.
    int32_t run(int32_t handle, FVariant* result) override
    {
        return callFunction(handle, nullptr, 0, result);
    }

    int32_t releaseScript(int32_t handle) override
    {
        if (!context)
            return kResultFalse;
        context->release(handle);
        return kResultOk;
    }

    scriptlayer::Context* platformContext() const { return context.get(); }

private:
    scriptlayer::Value scriptValueOf(const FScriptValue& v)
    {
        // The types are tested as bits, so an object that also carries the owner flag passes the
        // object test. A null object, or one whose class cannot be registered, becomes a default
        // script value.
        if (v.type & FVariant::kFunction)
            return scriptlayer::Value::ofFunction(int32_t(v.intValue));
        if (v.type & FVariant::kObject) {
            IScriptObject* object = nullptr;
            if (!v.object || v.object->queryInterface(IScriptObject::iid, reinterpret_cast<void**>(&object)) != kResultOk
                || !object)
                return scriptlayer::Value();
            // The value keeps the reference that the query added.
            int32_t classId = classOf(static_cast<const FScriptClassInfo*>(object->getClassInfo()), false);
            if (!classId) {
                // No value will carry the query's reference here, so it is given back.
                object->release();
                return scriptlayer::Value();
            }
            scriptlayer::Value value = scriptlayer::Value::ofObject(object, classId);
            value.owned = true;
            return value;
        }
        if (v.type & FVariant::kString)
            return scriptlayer::Value::of(v.string ? v.string : "");
        if (v.type & FVariant::kFloat)
            return scriptlayer::Value::of(v.floatValue);
        if (v.type & FVariant::kInteger)
            return scriptlayer::Value::of(double(v.intValue));
        return scriptlayer::Value();
    }

    // The platform's id of the class, registering it on first use; a class
    // becomes constructible when registered as such.
    int32_t classOf(const FScriptClassInfo* info, bool constructible)
    {
        if (!info)
            return 0;
        // An object seen first gets its class an id, say 5, that is not constructible. A later
        // registerClass for the same info passes over 5 and adds a second entry, say 6; from then
        // on constructible requests get 6, while plain ones still match the first entry, 5. In the
        // other order, one entry serves both.
        for (const KnownClass& known : classes)
            if (known.info == info && (!constructible || constructibleIds.count(known.id)))
                return known.id;
        KnownClass known { info, 0, {}, {} };
        scriptlayer::ClassDescriptor d;
        // The bounded length lets a name fill its fixed array without a terminator.
        if (constructible)
            d.name.assign(info->name, strnlen(info->name, sizeof(info->name)));
        // Nameless entries are skipped, and ids are recorded in step with names: if the named
        // entries have ids 4 and 7, platform index 1 maps to id 7. The counts in the class info
        // must match its tables.
        for (int32_t i = 0; i < info->propertyCount; ++i)
            if (info->properties[i].name && *info->properties[i].name) {
                d.properties.push_back(info->properties[i].name);
                known.propertyIds.push_back(uint8_t(info->properties[i].id));
            }
        for (int32_t i = 0; i < info->methodCount; ++i)
            if (info->methods[i].name && *info->methods[i].name) {
                d.methods.push_back(info->methods[i].name);
                known.methodIds.push_back(uint8_t(info->methods[i].id));
            }
        // Index of the entry pushed below. The callbacks capture the index because a growing
        // vector moves its entries, which would leave a pointer dangling; entries are never
        // removed, so the index stays right.
        size_t slot = classes.size();
        d.construct = [this, info](scriptlayer::Call& call) -> void* {
            std::vector<FScriptValue> arguments = hostArguments(call);
            FScriptValue result;
            FScriptCall c { int32_t(arguments.size()), arguments.data(), &result, this };
            IScriptObject* made = info->creator ? info->creator(c) : nullptr;
            // An error wins over an object: one that was already made is released here, as the
            // script will not receive it.
            if (c.error) {
                if (made)
                    made->release();
                call.fail(c.error);
                return nullptr;
            }
            return made;
        };
        d.get = [this, slot](void* o, int32_t property, scriptlayer::Value& value) {
            FScriptValue v;
            // A refused property reads as a default value and still counts as handled, so the
            // script sees no error.
            if (static_cast<IScriptObject*>(o)->getProperty(classes[slot].propertyIds[size_t(property)], v) != kResultOk)
                value = scriptlayer::Value();
            else
                value = scriptValueOf(v);
            return true;
        };
        d.set = [this, slot](void* o, int32_t property, const scriptlayer::Value& value) {
            FScriptValue v;
            hostValueOf(value, v);
            // The status is ignored, so writing a read-only property such as a bitmap's width
            // changes nothing and raises no error.
            static_cast<IScriptObject*>(o)->setProperty(classes[slot].propertyIds[size_t(property)], v);
            return true;
        };
        d.invoke = [this, slot](void* o, int32_t method, scriptlayer::Call& call) {
            std::vector<FScriptValue> arguments = hostArguments(call);
            FScriptValue result;
            FScriptCall c { int32_t(arguments.size()), arguments.data(), &result, this };
            // The status is not examined: a method that wants the script to see an error must set
            // the call's error. Otherwise a refused call yields whatever the result holds, a
            // default value if it was left untouched.
            static_cast<IScriptObject*>(o)->invokeMethod(classes[slot].methodIds[size_t(method)], &c);
            if (c.error) {
                call.fail(c.error);
                return scriptlayer::Value();
            }
            return scriptValueOf(result);
        };
        known.id = context->registerClass(d);
        // Nothing is stored on failure, so a later request for the class tries again.
        if (!known.id)
            return 0;
        classes.push_back(std::move(known));
        if (constructible)
            constructibleIds.insert(classes.back().id);
        return classes.back().id;
    }

    void report(const scriptlayer::Error& error)
    {
        if (!hook)
            return;
        // The texts point into the error passed in, so the hook must copy what it wants to keep
        // after onError.
        FScriptError e {};
        e.code = 0;
        e.quoted = "";
        e.source = error.source.c_str();
        e.line = error.line;
        e.message = error.message.c_str();
        hook->onError(nullptr, &e);
    }

    std::unique_ptr<scriptlayer::Context> context;
    FUnknown* owner = nullptr;
    IScriptErrorHook* hook = nullptr;
    std::vector<IScriptObject*> objects;
    std::vector<KnownClass> classes;
    std::set<int32_t> constructibleIds;
};

CmObject* newScriptEngineComponent(CmObject* /*argument*/, FComponentDescription* /*description*/)
{
    return new UScriptEngine;
}

} // namespace

int32_t UScriptEngine::queryInterface(const FUID& id, void** obj)
{
    if (id == IScriptEngine::iid) {
        incRef();
        *obj = static_cast<IScriptEngine*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

int32_t UScriptEngine::initialize(FUnknown* context)
{
    hostContext = context;
    return kResultOk;
}

int32_t UScriptEngine::createContext(IScriptEngineContext** out, int32_t /*flags*/)
{
    if (!out)
        return kResultFalse;
    *out = nullptr;
    // The out pointer is already null here, so a refused context leaves null behind.
    std::unique_ptr<scriptlayer::Context> context = scriptlayer::Context::create(kHeapCap);
    if (!context)
        return kResultFalse;
    *out = new UScriptEngineContext(std::move(context));
    return kResultOk;
}

bool UScriptEngine::isLiveContext(IScriptEngineContext* context)
{
    // Only the address is looked up, without reading through it, so a pointer to a deleted context
    // may be passed: its destructor removed the address.
    return context && liveContexts().count(context) != 0;
}

bool UScriptEngine::registerComponent()
{
    if (!gComponentRegistry)
        return false;
    // A repeated call finds the description, registers nothing and also returns true.
    if (!gComponentRegistry->findDescription(kClassId))
        gComponentRegistry->registerComponent("ScriptEngine", kComponentName, FComponentDescription::kManyInstances,
                                              newScriptEngineComponent, &kClassId);
    return true;
}
