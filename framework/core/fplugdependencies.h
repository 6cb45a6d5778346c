#pragma once
#include "framework/core/flock.h"
#include "framework/core/idependent.h"

#include <cstdint>

template <class T>
class CmTOrderedArray;
template <class T>
class CmTLinkedList;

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
