#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"

#include <cstdint>

// Objects by 16-byte class id. Units queue their registrations while the
// module loads; the application object runs the queue once, after which every
// published id can be created. Registration happens on the loading thread and
// the main thread; lookups take no lock and read lists that no longer change.

using FHostClassFactory = FUnknown* (*)();
using FWrapperFactory = FUnknown* (*)(CmObject* object);
using FStartupRegistrationFunction = void (*)();

class FHostClassEntry : public CmObject
{
    CM_DECLARE_IDENTITY(FHostClassEntry, CmObject)
public:
    FHostClassEntry(const FUID& classId, FHostClassFactory factory);
    FHostClassEntry* clone() const override { return new FHostClassEntry(classId, factory); }
    // Equal to another entry with the same 16 id bytes.
    bool isEqual(const CmObject* other) const override;

    FUID classId;
    FHostClassFactory factory;
};

class FWrapperEntry : public CmObject
{
    CM_DECLARE_IDENTITY(FWrapperEntry, CmObject)
public:
    FWrapperEntry(const char* className, FWrapperFactory factory);
    FWrapperEntry* clone() const override { return new FWrapperEntry(className, factory); }

    const char* className; // a static literal
    FWrapperFactory factory;
};

class IHostClasses : public FUnknown
{
public:
    // Result 0 and the object when the id is published; 1 and null otherwise.
    virtual int32_t createInstance(const FUID& classId, FUnknown** object) = 0;

    static constexpr FUID iid { 0xEEC89683, 0x80DB4336, 0x9177273E, 0x138A763B };

protected:
    ~IHostClasses() = default;
};

// The registry of host classes. The class that derives from it supplies the
// FUnknown operations and answers IHostClasses' id with this face.
class FHostClasses : public IHostClasses
{
public:
    // Appends an entry; an id registered twice is found at its first entry.
    static void registerClass(const FUID& classId, FHostClassFactory factory);
    // The factory's answer for the first entry of that id (whether it adds a
    // reference is the factory's own rule); null when none matches.
    static FUnknown* createInstance(const FUID& classId);
    int32_t createInstance(const FUID& classId, FUnknown** object) override;

    static void registerWrapper(const char* className, FWrapperFactory factory);
    // The wrapper of the most derived class of the object that has one; null
    // when none has.
    static FUnknown* createWrapper(CmObject* object);

protected:
    ~FHostClasses() = default;
};

// Queues a registration function to run when the application object is built.
void addStartupRegistration(FStartupRegistrationFunction function);
// Calls every queued function once, in queue order, then forgets the queue.
void runStartupRegistrations();
// Forgets the queue without running it.
void discardStartupRegistrations();

// A unit's static registrar: queues its function when the module loads.
struct FStartupRegistration
{
    explicit FStartupRegistration(FStartupRegistrationFunction function) { addStartupRegistration(function); }
};
