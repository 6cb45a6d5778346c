#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/flock.h"
#include "framework/core/fplugdependencies.h"
#include "framework/core/funknown.h"
#include "framework/core/idependent.h"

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
