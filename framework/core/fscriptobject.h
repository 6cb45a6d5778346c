#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/core/fvariant.h"

#include <cstdint>

class CmOrderedArray;
class CmVariant;
class FConsole;
class IScriptEngineContext;
class IScriptObject;

// The value record of scripts: integer, double, text, object (its
// IScriptObject face) or function handle (kFunction) by type.
using FScriptValue = FVariant;

// What a method, a class creator or a native function receives. The result
// starts empty; a creator answers the new object instead.
struct FScriptCall
{
    int32_t count = 0;
    const FScriptValue* arguments = nullptr;
    FScriptValue* result = nullptr;
    IScriptEngineContext* context = nullptr;
    // Set by a method or creator that fails with a message: the call then
    // throws in the script with that text.
    const char* error = nullptr;
};

// A new object of a class from constructor arguments (one reference for the
// caller), or null.
using FScriptCreator = IScriptObject* (*)(FScriptCall& call);
// 0 when handled; 1 makes the call fail in the script.
using FScriptNativeFunction = int32_t (*)(FScriptCall& call, void* data);

struct FScriptPropertyInfo
{
    int32_t id;
    const char* name;
    int32_t flags;
};

struct FScriptMethodInfo
{
    int32_t id;
    const char* name;
    int32_t argumentCount;
    int32_t flags;
};

// One static record per script class. A class without properties (or
// methods) still has one entry, id 128 with an empty name, that no script
// name matches.
struct FScriptClassInfo
{
    char name[100];
    FScriptCreator creator;
    int32_t propertyCount;
    const FScriptPropertyInfo* properties;
    int32_t methodCount;
    const FScriptMethodInfo* methods;
};

// A framework object as scripts see it: properties and methods by 8-bit ids.
class IScriptObject : public FUnknown
{
public:
    // The script class description of the object (the script classes' own).
    virtual const void* getClassInfo() = 0;
    virtual int32_t setProperty(uint8_t id, const FVariant& value) = 0;
    virtual int32_t getProperty(uint8_t id, FVariant& value) = 0;
    // 1 when the method is not handled; the arguments are an FScriptCall.
    virtual int32_t invokeMethod(uint8_t id, void* arguments) = 0;

    static constexpr FUID iid { 0x2E7C3C7C, 0x5DFA4340, 0xBD91244A, 0x51679FE7 };

protected:
    ~IScriptObject() = default;
};

// An id of the script layer that the program's own code never asks for.
inline constexpr FUID kScriptLayerId { 0xDEAA4017, 0xD2E54291, 0x859E2B71, 0x28C570B1 };

// What the engine hands to the error hook. The fields the program reads are
// named; the others are the engine's.
struct FScriptError
{
    int32_t engineData[2];
    int32_t code;
    const char* quoted;
    const char* source;
    int32_t line;
    int32_t engineData2;
    const char* message;
};

class IScriptErrorHook
{
public:
    virtual void onError(void* engineData, const FScriptError* error) = 0;

protected:
    ~IScriptErrorHook() = default;
};

// One context of a script engine: compiles and runs scripts by handle. The
// operations the program does not need from every engine answer "not handled"
// by default. Results are 0 (kResultOk) on success.
class IScriptEngineContext : public FUnknown
{
public:
    virtual int32_t setOwner(FUnknown* owner) = 0;
    // A global object of the object's class (its getClassInfo); the engine
    // keeps a reference until the context goes.
    virtual int32_t addGlobalObject(const char* name, IScriptObject* object)
    {
        (void)name;
        (void)object;
        return kResultFalse;
    }
    virtual int32_t setErrorHook(IScriptErrorHook* hook) = 0;
    // A class that scripts make with "new <name>(...)" through its creator.
    virtual int32_t registerClass(const FScriptClassInfo* info)
    {
        (void)info;
        return kResultFalse;
    }
    // A global function; data goes back to every call.
    virtual int32_t addNativeFunction(const char* name, FScriptNativeFunction function, void* data)
    {
        (void)name;
        (void)function;
        (void)data;
        return kResultFalse;
    }
    // Calls a function handle (from a kFunction value or findFunction).
    virtual int32_t callFunction(int32_t function, const FScriptValue* arguments, int32_t count,
                                 FScriptValue* result)
    {
        (void)function;
        (void)arguments;
        (void)count;
        (void)result;
        return kResultFalse;
    }
    // A handle of the global function of that name; the caller releases it
    // with releaseFunction.
    virtual int32_t findFunction(const char* name, int32_t* function)
    {
        (void)name;
        (void)function;
        return kResultFalse;
    }
    virtual int32_t releaseFunction(int32_t function)
    {
        (void)function;
        return kResultFalse;
    }
    // One more owner of a function handle (from a kFunction argument, which
    // lives only for its call otherwise); each owner releases it once.
    virtual int32_t retainFunction(int32_t function)
    {
        (void)function;
        return kResultFalse;
    }
    // 0 and a handle other than 0 on success. The argument is the source
    // name (a text) that errors name, or null.
    virtual int32_t compile(int32_t* handle, const char* text, int32_t length, int32_t flags, void* argument) = 0;
    // 0 on success; the result goes to the variant when one is given.
    virtual int32_t run(int32_t handle, FVariant* result) = 0;
    virtual int32_t releaseScript(int32_t handle) = 0;

protected:
    ~IScriptEngineContext() = default;
};

// What a component of category "ScriptEngine" answers.
class IScriptEngine : public FUnknown
{
public:
    // 0 on success.
    virtual int32_t initialize(FUnknown* context) = 0;
    virtual int32_t engineSlot2() { return kResultFalse; }
    // 0 and a new context (one reference for the caller).
    virtual int32_t createContext(IScriptEngineContext** context, int32_t flags) = 0;

    static constexpr FUID iid { 0xFA57B748, 0x74B14BD8, 0x9E19D58E, 0x8F047380 };

protected:
    ~IScriptEngine() = default;
};

// The base of every framework object that scripts can see. Properties live
// in an id-keyed table that subclasses create; without it every property
// access answers 1. Main thread.
class FScriptObject : public CmObject, public IScriptObject
{
    CM_DECLARE_IDENTITY(FScriptObject, CmObject)
public:
    FScriptObject() = default;
    // A copy of the property table.
    FScriptObject(const FScriptObject& other);
    FScriptObject& operator=(const FScriptObject&) = delete;
    ~FScriptObject() override;
    FScriptObject* clone() const override = 0;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }

    // Integer, double, text (copied) or object (kept in a delegating wrapper
    // with one more reference); 0, or 1 without a table.
    int32_t setProperty(uint8_t id, const FVariant& value) override;
    // 0 and the value (texts and objects not copied); 1 without a table or
    // without such a property.
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t invokeMethod(uint8_t id, void* arguments) override;

    bool hasProperties() const { return properties != nullptr; }

protected:
    // Makes the empty property table.
    void createProperties();

private:
    CmOrderedArray* properties = nullptr;
};

// One engine context and the console that its errors go to.
class FScriptContext : public CmObject, public IScriptErrorHook
{
    CM_DECLARE_CLASS_UNREGISTERED(FScriptContext, CmObject)
public:
    // Takes over the caller's reference; gives the engine context its error
    // hook, then makes this context its owner.
    explicit FScriptContext(IScriptEngineContext* engineContext = nullptr);
    // Its own references to the engine context and the console.
    FScriptContext(const FScriptContext& other);
    FScriptContext& operator=(const FScriptContext&) = delete;
    ~FScriptContext() override;

    void setConsole(FConsole* console);
    FConsole* getConsole() const { return console; }
    IScriptEngineContext* getEngineContext() const { return engineContext; }
    // The engine's handle, 0 when the text is empty or does not compile. A
    // negative length means the whole text.
    int32_t compile(const char* text, int32_t length = -1, void* argument = nullptr);

    // Writes "<source>(<line>): Error <code>: '<quoted>' <message>" to the console.
    void onError(void* engineData, const FScriptError* error) override;

    static constexpr const char* kErrorFormat = "%s(%d): Error %s: '%s' %s\n";

private:
    IScriptEngineContext* engineContext;
    FConsole* console = nullptr;
};

// One compiled script of a context. Copies share the compiled script; the
// last copy releases it.
class FScript : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(FScript, CmObject)
public:
    // Adds a reference to the context.
    FScript(int32_t handle = 0, FScriptContext* context = nullptr);
    FScript(const FScript& other);
    FScript& operator=(const FScript&) = delete;
    ~FScript() override;

    // True when the engine ran the script; the result goes to the receiver.
    bool run(CmVariant* receiver = nullptr);
    int32_t getHandle() const;
    FScriptContext* getContext() const { return context; }

private:
    struct Shared;
    Shared* shared = nullptr;
    FScriptContext* context;
};

// An engine that was initialised, with its component.
class FLoadedEngine : public CmObject
{
public:
    // Takes over one reference to each.
    FLoadedEngine(IScriptEngine* engine, CmObject* component);
    FLoadedEngine(const FLoadedEngine&) = delete;
    FLoadedEngine& operator=(const FLoadedEngine&) = delete;
    ~FLoadedEngine() override;
    // The record keeps the plain object's identity; a copy holds no engine.
    CmObject* clone() const override { return new CmObject; }

    IScriptEngine* engine;
    CmObject* component;
};

// The loaded engines. The first list made is the global one until it goes.
class FScriptEngineList : public CmLinkedList
{
public:
    FScriptEngineList();
    FScriptEngineList(const FScriptEngineList&) = delete;
    FScriptEngineList& operator=(const FScriptEngineList&) = delete;
    ~FScriptEngineList() override;

    static FScriptEngineList* getGlobal();
};

// The context handed to script engines when they start; the application
// shell names its plug-in context here.
void setScriptEngineHostContext(FUnknown* context);
// A new engine context (one reference for the caller) of the first engine of
// the list, loading the "ScriptEngine" component at position 0 first when the
// list is empty; null when there is no engine.
IScriptEngineContext* newScriptContext(FScriptEngineList& engines);
