#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/core/fvariant.h"

#include <cstdint>

class CmOrderedArray;
class CmVariant;
class FConsole;
class IScriptEngineContext;

// A framework object as scripts see it: properties and methods by 8-bit ids.
class IScriptObject : public FUnknown
{
public:
    // The script class description of the object (the script classes' own).
    virtual const void* getClassInfo() = 0;
    virtual int32_t setProperty(uint8_t id, const FVariant& value) = 0;
    virtual int32_t getProperty(uint8_t id, FVariant& value) = 0;
    // 1 when the method is not handled.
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

// One context of a script engine: compiles and runs scripts by handle. Only
// the operations the program calls are fixed; the slots between them belong
// to the engine and default to "not handled".
class IScriptEngineContext : public FUnknown
{
public:
    virtual int32_t setOwner(FUnknown* owner) = 0;
    virtual int32_t engineSlot2() { return kResultFalse; }
    virtual int32_t setErrorHook(IScriptErrorHook* hook) = 0;
    virtual int32_t engineSlot4() { return kResultFalse; }
    virtual int32_t engineSlot5() { return kResultFalse; }
    virtual int32_t engineSlot6() { return kResultFalse; }
    virtual int32_t engineSlot7() { return kResultFalse; }
    virtual int32_t engineSlot8() { return kResultFalse; }
    virtual int32_t engineSlot9() { return kResultFalse; }
    // 0 and a handle other than 0 on success.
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
    CmObject* clone() const override { return nullptr; }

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
