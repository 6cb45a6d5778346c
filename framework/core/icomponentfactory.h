#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

// The binary interfaces between the program and its component modules: what
// a module's "GetPluginFactory" answers, the records it fills, and the
// program's component factory that modules may call back. Kept free of the
// framework's classes so that a module needs nothing but these declarations.

// Texts are zero-terminated within their fields.
struct ModuleFactoryDescription
{
    enum : int32_t {
        kClassesNotCached = 1 << 0, // ask the module for its classes at every start
        kKeepLoaded = 1 << 3,       // never unload the module once loaded
    };

    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};
static_assert(sizeof(ModuleFactoryDescription) == 452);

// The basic form is the first kBasicSize bytes; the extended form all of it.
struct ModuleClassDescription
{
    static constexpr int32_t kBasicSize = 116;

    uint8_t classId[16];
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};
static_assert(sizeof(ModuleClassDescription) == 440);

// A module's class factory.
class IModuleFactory : public FUnknown
{
public:
    virtual int32_t getFactoryInfo(ModuleFactoryDescription* info) = 0;
    virtual int32_t countClasses() = 0;
    // Fills the first ModuleClassDescription::kBasicSize bytes.
    virtual int32_t getClassInfo(int32_t index, ModuleClassDescription* info) = 0;
    // 0 and the new object (one reference for the caller) on success.
    virtual int32_t createInstance(const uint8_t* classId16, const uint8_t* interfaceId16, void** object) = 0;

protected:
    ~IModuleFactory() = default;
};

// The extended factory, found by a query for its id.
class IModuleFactory2 : public IModuleFactory
{
public:
    // Fills the whole record.
    virtual int32_t getClassInfo2(int32_t index, ModuleClassDescription* info) = 0;

    static constexpr FUID iid { 0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB };

protected:
    ~IModuleFactory2() = default;
};

// Where the classes of a factory registered by registerFactory come from; asked
// of the context given with the factory. The two texts answer 0 when they
// filled the buffer.
class IComponentLocation : public FUnknown
{
public:
    virtual int32_t reserved1() { return kResultFalse; }
    virtual int32_t reserved2() { return kResultFalse; }
    virtual int32_t getModulePath(const ModuleClassDescription* info, char* buffer, int32_t size) = 0;
    virtual int32_t getSubPath(const ModuleClassDescription* info, char* buffer, int32_t size) = 0;

    static constexpr FUID iid { 0x7EFBD19A, 0xFA594BE2, 0xABB4325E, 0x694E2F63 };

protected:
    ~IComponentLocation() = default;
};

// The program's component registry as modules and other code see it. Main
// thread.
class IComponentFactory : public FUnknown
{
public:
    // Scans the component modules first (once per run).
    virtual int32_t countClasses(const char* category) = 0;
    // "" for a nameless class, null when there is none at the index.
    virtual const char* getClassName(const char* category, int32_t index) = 0;
    // A new instance (one reference for the caller) of a module class, unwrapped; null otherwise.
    virtual FUnknown* createInstance(const char* category, const char* name) = 0;
    virtual int32_t releaseInstance(FUnknown* object) = 0;
    // 0, or 2 when no loaded module has that factory.
    virtual int32_t registerFactory(IModuleFactory* factory, FUnknown* context) = 0;

    static constexpr FUID iid { 0x7EA3DDA1, 0x07904977, 0x97A48588, 0xC1B71185 };

protected:
    ~IComponentFactory() = default;
};

// The functions a module exports.
extern "C" {
using ModuleEntryFunction = bool (*)(void* bundle);
using ModuleExitFunction = bool (*)();
using GetPluginFactoryFunction = IModuleFactory* (*)();
}
