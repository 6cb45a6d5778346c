#pragma once
#include "framework/core/fclassregistry.h"
#include "framework/core/funknown.h"

#include <cstdint>

class FArchive;
class FAttributes;
class FMessage;

// Change-notice codes; other codes belong to the classes that send them.
enum : int32_t {
    kChanged = 1,
    kDestroyed = 2,
};

// The root of nearly every class: reference count, cast query, identity,
// dependents and change notices, and empty persistence and message hooks.
// Only the reference count is thread-safe; the rest belongs to one thread.
class CmObject : public FUnknown
{
public:
    CmObject() = default;
    CmObject(const CmObject&)
        : FUnknown()
    {
    }
    // Copies nothing: the target keeps its count.
    CmObject& operator=(const CmObject&) { return *this; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }

    virtual FClassRegistry::FClassWrapper* getClass() const;
    virtual const char* getClassName() const { return "CmObject"; }
    virtual bool isTypeOf(const char* name) const;
    virtual bool isKindOf(const char* name) const;
    virtual CmObject* clone() const { return new CmObject(*this); }
    virtual ~CmObject() = default;

    virtual bool isEqual(const CmObject* other) const { return other == this; }
    virtual int32_t compare(const CmObject* other) const;
    virtual uint32_t hash(uint32_t size) const;

    virtual int32_t incRef();
    virtual int32_t decRef();

    virtual bool addDependent(CmObject* dependent);
    virtual bool removeDependent(CmObject* dependent);
    virtual void changed(int32_t message = kChanged);
    virtual void deferChanged(int32_t message = kChanged);
    virtual void onChanged(int32_t /*message*/) {}
    virtual void update(CmObject* /*sender*/, int32_t /*message*/) {}

    virtual bool load(FArchive& /*archive*/) { return true; }
    virtual bool store(FArchive& /*archive*/) const { return true; }
    virtual bool storeAttributes(FAttributes& /*list*/) const { return false; }
    virtual bool loadAttributes(FAttributes& /*list*/) { return false; }

    virtual int32_t receiveMessage(FMessage* /*message*/) { return 0; }

    int32_t getRefCount() const { return atomicLoad(&refCount); }

    static constexpr const char* staticClassName() { return "CmObject"; }
    static FClassRegistry::FClassWrapper classInfo;

private:
    int32_t refCount = 1;
};

// Casts an interface to the object of class T behind it, or null: the cast
// query followed by the kind test.
template <class T>
T* cmCast(FUnknown* unknown)
{
    if (!unknown)
        return nullptr;
    void* obj = nullptr;
    if (unknown->queryInterface(kCastQueryId, &obj) != kResultOk || !obj)
        return nullptr;
    auto* o = static_cast<CmObject*>(obj);
    return o->isKindOf(T::staticClassName()) ? static_cast<T*>(o) : nullptr;
}

template <class T>
T* cmCast(CmObject* o)
{
    return o && o->isKindOf(T::staticClassName()) ? static_cast<T*>(o) : nullptr;
}

template <class T>
const T* cmCast(const CmObject* o)
{
    return o && o->isKindOf(T::staticClassName()) ? static_cast<const T*>(o) : nullptr;
}

// Identity operations of a class. CM_DECLARE_CLASS in the class body of every
// class with a descriptor of its own, plus CM_IMPLEMENT_CLASS in its unit, which
// registers it when the module loads.
#define CM_DECLARE_IDENTITY(Name, Base)                                                                              \
public:                                                                                                            \
    static constexpr const char* staticClassName() { return #Name; }                                               \
    const char* getClassName() const override { return #Name; }                                                    \
    bool isTypeOf(const char* name) const override { return cmNameEquals(name, #Name); }                           \
    bool isKindOf(const char* name) const override { return cmNameEquals(name, #Name) || Base::isKindOf(name); }

#define CM_DECLARE_CLASS(Name, Base)                                                                                 \
    CM_DECLARE_IDENTITY(Name, Base)                                                                                \
    FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }                                \
    Name* clone() const override { return new Name(*this); }                                                       \
    static FClassRegistry::FClassWrapper classInfo;                                                                \
                                                                                                                   \
private:

// A registered class without a factory.
#define CM_DECLARE_CLASS_ABSTRACT(Name, Base)                                                                        \
    CM_DECLARE_IDENTITY(Name, Base)                                                                                \
    FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }                                \
    static FClassRegistry::FClassWrapper classInfo;                                                                \
                                                                                                                   \
private:

// A declared class: its own name, tests and clone, but its base's descriptor,
// so archives store it as that base.
#define CM_DECLARE_CLASS_UNREGISTERED(Name, Base)                                                                    \
    CM_DECLARE_IDENTITY(Name, Base)                                                                                \
    Name* clone() const override { return new Name(*this); }                                                       \
                                                                                                                   \
private:

#define CM_IMPLEMENT_CLASS_VERSION(Name, Base, Version)                                                              \
    FClassRegistry::FClassWrapper Name::classInfo;                                                                 \
    namespace {                                                                                                    \
    [[maybe_unused]] const bool Name##_registered = (FClassRegistry::registerClass(                                \
                                                         &Name::classInfo, #Name, &Base::classInfo,                \
                                                         []() -> CmObject* { return new Name; }, sizeof(Name),     \
                                                         Version),                                                 \
                                                     true);                                                        \
    }

#define CM_IMPLEMENT_CLASS(Name, Base) CM_IMPLEMENT_CLASS_VERSION(Name, Base, 0)

#define CM_IMPLEMENT_CLASS_ABSTRACT(Name, Base)                                                                      \
    FClassRegistry::FClassWrapper Name::classInfo;                                                                 \
    namespace {                                                                                                    \
    [[maybe_unused]] const bool Name##_registered                                                                  \
        = (FClassRegistry::registerClass(&Name::classInfo, #Name, &Base::classInfo, nullptr, sizeof(Name), 0),     \
           true);                                                                                                  \
    }

bool cmNameEquals(const char* a, const char* b);
