// A component module for the module tests: a factory with four classes (three
// services and one persistent component), entry points that note each call
// in the file named by BRISEL_TEST_MODULE_LOG, and a count of live instances.
// Built several times with different flags (see CMakeLists.txt).
#include "framework/core/fvariant.h"
#include "framework/core/icomponentfactory.h"
#include "framework/core/ipersistent.h"
#include "framework/core/iservice.h"
#include "framework/xml/iattributes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Changed by the Counted constructor and destructor with no lock. Factory objects do not derive
// from Counted and so are left out of the number.
int32_t liveInstances = 0;

// Opens in append mode and closes again on each call, so lines from several loads and several
// builds gather in one file in call order. Without the variable, or with an empty one, nothing is
// written.
void note(const char* what)
{
    const char* path = getenv("BRISEL_TEST_MODULE_LOG");
    if (!path || !*path)
        return;
    if (FILE* f = fopen(path, "a")) {
        fprintf(f, "%s %s\n", what, TEST_MODULE_NAME);
        fclose(f);
    }
}

// The order matters: a kind is at once the class index of the factory, the index into both tables
// below and byte 5 of the class id.
enum ClassKind { kTestService, kFailingService, kStubbornService, kPersistentThing, kClassKinds };

const char* const kNames[kClassKinds] = { "Test Service", "Failing Service", "Stubborn Service", "Persistent Thing" };
const char* const kCategories[kClassKinds] = { "Service", "Service", "Service", "Test Component" };

// Writes 16 bytes that differ between builds in byte 4 and between classes in byte 5. Variant 1
// with kind 3 gives B115E100 0103 followed by the fixed tail.
void classId(int32_t kind, uint8_t* bytes)
{
    const uint8_t id[16] = { 0xB1, 0x15, 0xE1, 0x00, uint8_t(TEST_MODULE_VARIANT), uint8_t(kind), 0x4D, 0x4F,
                             0x44, 0x55, 0x4C, 0x45, 0x54, 0x45, 0x53, 0x54 };
    memcpy(bytes, id, 16);
}

template <class I>
class Counted : public FUnknownImplementation<I>
{
public:
    Counted() { ++liveInstances; }
    ~Counted() override { --liveInstances; }
};

class Service : public Counted<IService>
{
public:
    explicit Service(int32_t kind)
        : kind(kind)
    {
    }
    // The kind alone decides the answer: kFailingService refuses to start and kStubbornService
    // refuses to stop, while the other service does both.
    int32_t initialize(FUnknown* /*context*/) override { return kind == kFailingService ? kResultFalse : kResultOk; }
    int32_t terminate() override { return kind == kStubbornService ? kResultFalse : kResultOk; }

private:
    int32_t kind;
};

class Persistent : public Counted<IPersistent>
{
public:
    int32_t getClassId(uint8_t* bytes) override
    {
        classId(kPersistentThing, bytes);
        return kResultOk;
    }
    int32_t saveAttributes(IAttributes* list) override
    {
        FVariant v { int64_t(value) };
        // A null list and a list that refuses the value give the same kResultFalse.
        return list && list->setValue("Value", v) == kResultOk ? kResultOk : kResultFalse;
    }
    int32_t loadAttributes(IAttributes* list) override
    {
        FVariant v;
        // All checks come before the assignment, so a failed load leaves the old value in place.
        if (!list || list->getValue("Value", v) != kResultOk || v.type != FVariant::kInteger)
            return kResultFalse;
        value = v.intValue;
        return kResultOk;
    }

private:
    int64_t value = 0;
};

#if TEST_MODULE_EXTENDED
using FactoryInterface = IModuleFactory2;
#else
using FactoryInterface = IModuleFactory;
#endif

class Factory : public FUnknownImplementation<FactoryInterface>
{
public:
    int32_t getFactoryInfo(ModuleFactoryDescription* info) override
    {
        memset(info, 0, sizeof(*info));
        strcpy(info->vendor, "Test Vendor");
        strcpy(info->url, "http://www.example.com");
        strcpy(info->email, "mailto:test@example.com");
        info->flags = TEST_MODULE_FLAGS;
        return kResultOk;
    }
    // Also the upper bound for getClassInfo and createInstance, so a build with a smaller number
    // neither lists nor makes the later kinds.
    int32_t countClasses() override { return TEST_MODULE_CLASSES; }
    int32_t getClassInfo(int32_t index, ModuleClassDescription* info) override
    {
        if (index < 0 || index >= TEST_MODULE_CLASSES)
            return kInvalidArgument;
        // Clears the basic part alone; fields behind it stay as the caller had them.
        memset(info, 0, ModuleClassDescription::kBasicSize);
        classId(index, info->classId);
        info->cardinality = index == kTestService ? 1 : 0;
        strcpy(info->category, kCategories[index]);
        strcpy(info->name, kNames[index]);
        return kResultOk;
    }
#if TEST_MODULE_EXTENDED
    int32_t getClassInfo2(int32_t index, ModuleClassDescription* info) override
    {
        // The whole struct has to be cleared before the extended fields are filled, because
        // getClassInfo clears no more than the basic part.
        memset(info, 0, sizeof(*info));
        if (getClassInfo(index, info) != kResultOk)
            return kInvalidArgument;
        // Gives each class different flags: index 0 has 0x10 and index 3 has 0x13.
        info->classFlags = 0x10u + uint32_t(index);
        strcpy(info->subCategories, "Sub|Categories");
        // Just the persistent class names a vendor of its own; the services leave the field empty.
        strcpy(info->vendor, index == kPersistentThing ? "Class Vendor" : "");
        snprintf(info->version, sizeof(info->version), "1.0.%d", int(index));
        strcpy(info->sdkVersion, "SDK 2");
        return kResultOk;
    }
#endif
    int32_t createInstance(const uint8_t* cid, const uint8_t* iid, void** object) override
    {
        *object = nullptr;
        for (int32_t kind = 0; kind < TEST_MODULE_CLASSES; ++kind) {
            uint8_t id[16];
            classId(kind, id);
            if (memcmp(id, cid, 16) != 0)
                continue;
            FUnknown* made = kind == kPersistentThing ? static_cast<FUnknown*>(new Persistent)
                                                      : static_cast<FUnknown*>(new Service(kind));
            // On success the query adds the caller's reference, and the release drops the one from
            // new. If the interface is not supported, the release destroys the object and the live
            // count falls back.
            int32_t r = made->queryInterface(FUID(iid), object);
            made->release();
            return r;
        }
        return kInvalidArgument;
    }
};

} // namespace

#if TEST_MODULE_ENTRY
MODULE_EXPORT bool bundleEntry(void* /*bundle*/)
{
    note("entry");
    return true;
}
#endif

MODULE_EXPORT bool bundleExit()
{
    note("exit");
    return true;
}

MODULE_EXPORT IModuleFactory* GetPluginFactory()
{
    // Each call makes a new factory, and its first reference belongs to the caller.
    return new Factory;
}

MODULE_EXPORT int32_t testModuleLiveInstances()
{
    return liveInstances;
}
