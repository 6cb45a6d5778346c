#include "framework/gui/description/uscriptengine.h"

#include "framework/core/fcomponentregistry.h"
#include "framework/core/funknown.h"
#include "platform/script/scriptcontext.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace scriptlayer = platform::script;

scriptlayer::Value scriptValueOf(const FScriptValue& v)
{
    if (v.type & FVariant::kFunction)
        return scriptlayer::Value();
    if (v.type & FVariant::kString)
        return scriptlayer::Value::of(v.string ? v.string : "");
    if (v.type & FVariant::kFloat)
        return scriptlayer::Value::of(v.floatValue);
    if (v.type & FVariant::kInteger)
        return scriptlayer::Value::of(double(v.intValue));
    return scriptlayer::Value();
}

// Whole numbers become integers, as the framework's objects read them first.
void hostValueOf(const scriptlayer::Value& v, FScriptValue& out)
{
    out.clear();
    switch (v.type) {
    case scriptlayer::Value::Type::Boolean:
        out = FVariant(int64_t(v.boolean ? 1 : 0));
        break;
    case scriptlayer::Value::Type::Number:
        if (std::trunc(v.number) == v.number && std::fabs(v.number) < 9.0e15)
            out = FVariant(int64_t(v.number));
        else
            out = FVariant(v.number);
        break;
    case scriptlayer::Value::Type::String:
        out.setString(v.text.c_str());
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

class UScriptEngineContext final : public FUnknownImplementation<IScriptEngineContext>
{
public:
    explicit UScriptEngineContext(std::unique_ptr<scriptlayer::Context> c)
        : context(std::move(c))
    {
    }

    ~UScriptEngineContext() override
    {
        // The callbacks go before the objects they reach.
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
        hook = h;
        return kResultOk;
    }

    int32_t addGlobalObject(const char* name, IScriptObject* object) override
    {
        if (!name || !*name || !object)
            return kResultFalse;
        auto* info = static_cast<const FScriptClassInfo*>(object->getClassInfo());
        scriptlayer::ObjectDescriptor d;
        d.name = name;
        if (info) {
            for (int32_t i = 0; i < info->propertyCount; ++i) {
                const FScriptPropertyInfo& p = info->properties[i];
                if (!p.name || !*p.name)
                    continue;
                auto id = uint8_t(p.id);
                d.properties.push_back({ p.name,
                                         [object, id] {
                                             FScriptValue v;
                                             if (object->getProperty(id, v) != kResultOk)
                                                 return scriptlayer::Value();
                                             return scriptValueOf(v);
                                         },
                                         [object, id](const scriptlayer::Value& value) {
                                             FScriptValue v;
                                             hostValueOf(value, v);
                                             object->setProperty(id, v);
                                             return true;
                                         } });
            }
            for (int32_t i = 0; i < info->methodCount; ++i) {
                const FScriptMethodInfo& m = info->methods[i];
                if (!m.name || !*m.name)
                    continue;
                auto id = uint8_t(m.id);
                d.functions.push_back({ m.name, [this, object, id](scriptlayer::Call& call) {
                                           std::vector<FScriptValue> arguments = hostArguments(call);
                                           FScriptValue result;
                                           FScriptCall c { int32_t(arguments.size()), arguments.data(), &result,
                                                           this };
                                           object->invokeMethod(id, &c);
                                           return scriptValueOf(result);
                                       } });
            }
        }
        if (!context->addGlobalObject(d))
            return kResultFalse;
        object->addRef();
        objects.push_back(object);
        return kResultOk;
    }

    int32_t addNativeFunction(const char* name, FScriptNativeFunction function, void* data) override
    {
        if (!name || !*name || !function)
            return kResultFalse;
        std::string functionName = name;
        bool ok = context->addGlobalFunction(name, [this, function, data, functionName](scriptlayer::Call& call) {
            std::vector<FScriptValue> arguments = hostArguments(call);
            FScriptValue result;
            FScriptCall c { int32_t(arguments.size()), arguments.data(), &result, this };
            if (function(c, data) != kResultOk) {
                call.fail((functionName + " failed").c_str());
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
        if (result)
            hostValueOf(answer, *result);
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
        context->release(function);
        return kResultOk;
    }

    int32_t compile(int32_t* handle, const char* text, int32_t length, int32_t /*flags*/, void* argument) override
    {
        if (!handle || !text || length < 0)
            return kResultFalse;
        auto* sourceName = static_cast<const char*>(argument);
        scriptlayer::Error error;
        *handle = context->compile(text, size_t(length), sourceName ? sourceName : "script", &error);
        if (!*handle) {
            report(error);
            return kResultFalse;
        }
        return kResultOk;
    }

    int32_t run(int32_t handle, FVariant* result) override
    {
        return callFunction(handle, nullptr, 0, result);
    }

    int32_t releaseScript(int32_t handle) override
    {
        context->release(handle);
        return kResultOk;
    }

private:
    void report(const scriptlayer::Error& error)
    {
        if (!hook)
            return;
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
    std::unique_ptr<scriptlayer::Context> context = scriptlayer::Context::create(kHeapCap);
    if (!context)
        return kResultFalse;
    *out = new UScriptEngineContext(std::move(context));
    return kResultOk;
}

bool UScriptEngine::registerComponent()
{
    if (!gComponentRegistry)
        return false;
    if (!gComponentRegistry->findDescription(kClassId))
        gComponentRegistry->registerComponent("ScriptEngine", kComponentName, FComponentDescription::kManyInstances,
                                              newScriptEngineComponent, &kClassId);
    return true;
}
