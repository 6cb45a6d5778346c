#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/flock.h"
#include "framework/core/funknown.h"

#include <atomic>
#include <cstdint>

template <class T>
class CmTOrderedArray;
template <class T>
class CmTLinkedList;

// The registry of CmObject dependents: which objects watch which, and the
// deferred change notices that the main loop flushes. Objects carry no list
// of their own; CmObject's dependents operations forward here.
// Any thread may add, remove and queue; dependents are called with no lock
// held, on the thread that notifies or flushes (the main thread for the main
// loop's flushes).
class FDependencies : public CmObject
{
    CM_DECLARE_CLASS(FDependencies, CmObject)
public:
    FDependencies();
    // A copy starts empty: it shares nothing with the original.
    FDependencies(const FDependencies&);
    // Clears the global pointer when it points here.
    ~FDependencies() override;

    // False when either is null. A duplicate pair stays and is told twice.
    virtual bool addDependent(CmObject* object, CmObject* dependent);
    // Both: removes the pairs; null dependent: every pair of the object; null
    // object: the dependent everywhere. Notices in progress forget the
    // dependent, and an object left without dependents loses its queued notices.
    virtual bool removeDependent(CmObject* object, CmObject* dependent);
    // Tells every dependent now, in the order they were added, then the
    // interface dependents; answers whether anybody was told.
    virtual bool changed(CmObject* object, int32_t message);
    // Queues (object, message) once for the next flush, or calls the object's
    // onChanged at once when nobody depends on it.
    virtual void deferChanged(CmObject* object, int32_t message);
    // The registry's own notices go nowhere.
    void deferChanged(int32_t) override {}
    using CmObject::addDependent;
    using CmObject::removeDependent;
    using CmObject::changed;

    // Drops every queued notice of the object.
    void cancelDeferred(CmObject* object);
    // Delivers the queued notices of one object, or of all when null. A notice
    // whose object is in the middle of its own notification waits for the
    // next flush.
    void flushDeferred(CmObject* object = nullptr);

    bool hasDependents(CmObject* object);
    int32_t countDeferred();

    struct Dependency;
    struct DeferedChange;
    struct FUpdateData;

private:
    static constexpr int32_t kBucketCount = 256;

    CmTOrderedArray<Dependency>* bucketOf(CmObject* object, bool create);
    // Position of the object's first record in its bucket, or -1.
    static int32_t firstIndex(CmTOrderedArray<Dependency>* bucket, CmObject* object);
    bool isBeingNotified(CmObject* object);
    void removeDeferred(CmObject* object);
    bool takeDeferred(CmObject* object, DeferedChange& out);

    FLock lock;
    CmTOrderedArray<Dependency>* buckets[kBucketCount] = {};
    CmTLinkedList<DeferedChange>* deferred;
    FUpdateData* updateStack = nullptr; // innermost first
};

// Null before the registry is created and after it is destroyed; callers test it.
extern FDependencies* gDependencies;

// The interface form, for code that knows its objects only as FUnknown and
// whose dependents implement IDependent.
class IDependent : public FUnknown
{
public:
    virtual void update(FUnknown* changedUnknown, int32_t message) = 0;

    static constexpr FUID iid { 0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E };

protected:
    ~IDependent() = default;
};

// Results follow the interface convention: 0 done, 1 nothing done.
class IUpdateHandler : public FUnknown
{
public:
    virtual int32_t addDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual int32_t removeDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual int32_t triggerUpdates(FUnknown* object, int32_t message) = 0;
    virtual int32_t deferUpdates(FUnknown* object, int32_t message) = 0;

    static constexpr FUID iid { 0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37 };

protected:
    ~IUpdateHandler() = default;
};

// The registry of interface dependents, keyed by an object's identity: the
// CmObject behind it, or else its FUnknown face. Not counted; created on first
// use and deleted by its terminator hook. Any thread; its lock is taken after
// FDependencies' when both are held.
class FPlugDependencies final : public IUpdateHandler
{
public:
    FPlugDependencies();
    ~FPlugDependencies();
    FPlugDependencies(const FPlugDependencies&) = delete;
    FPlugDependencies& operator=(const FPlugDependencies&) = delete;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }

    int32_t addDependent(FUnknown* object, IDependent* dependent) override;
    int32_t removeDependent(FUnknown* object, IDependent* dependent) override;
    int32_t triggerUpdates(FUnknown* object, int32_t message) override;
    int32_t deferUpdates(FUnknown* object, int32_t message) override;

    // Delivers every deferred update and releases the reference each held.
    void flushUpdates();
    bool hasDependents(FUnknown* identity);
    // Tells the identity's dependents now; whether anybody was told.
    bool notify(FUnknown* identity, int32_t message);

    // The key of an object: null when it answers neither query.
    static FUnknown* identityOf(FUnknown* object);

    struct FPlugDependency;
    struct FPlugDefered;
    struct Notification;

private:
    static constexpr int32_t kBucketCount = 16;

    CmTOrderedArray<FPlugDependency>* bucketOf(FUnknown* identity, bool create);
    bool takeDeferred(FPlugDefered& out);

    FLock lock;
    CmTOrderedArray<FPlugDependency>* buckets[kBucketCount] = {};
    CmTLinkedList<FPlugDefered>* deferred;
    Notification* notifying = nullptr;
};

// The instance, created on first use.
FPlugDependencies* getPlugDependencies();
// The instance when it exists, else null; creates nothing.
FPlugDependencies* findPlugDependencies();
