/*
 * Keeps which dependents listen to which object and delivers update messages to them, at once or
 * from a queue of deferred ones. An object is reduced to one identity pointer, which picks a
 * bucket and is the sort key inside it. triggerUpdates and deferUpdates hand framework objects
 * over to their own changed and deferChanged, so the queue here holds only other identities. One
 * lock guards buckets, queue and the chain of running notifications, and it is let go before a
 * dependent is called. Registration counts neither the identity nor the dependent, so whoever
 * registers must also remove.
 */
#include "framework/core/fplugdependencies.h"

#include "framework/base/cmtlinkedlist.h"
#include "framework/base/cmtorderedarray.h"
#include "framework/core/fdependenciesshared.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fstartup.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Sorted by identity alone, so the dependents of one object lie side by side: plugFirstIndex finds
// the first and a forward walk finds the rest.
struct FPlugDependencies::FPlugDependency
{
    FUnknown* identity = nullptr;
    IDependent* dependent = nullptr;

    bool operator<(const FPlugDependency& o) const { return uintptr_t(identity) < uintptr_t(o.identity); }
    bool operator==(const FPlugDependency& o) const { return identity == o.identity; }
};

// Holds one reference on the identity until it is delivered or dropped.
struct FPlugDependencies::FPlugDefered
{
    FUnknown* identity = nullptr;
    int32_t message = 0;

    bool operator==(const FPlugDefered& o) const { return identity == o.identity && message == o.message; }
};

// Lives on the stack of notify while it delivers, linked into the notifying chain so that
// removeDependent can reach its list.
struct FPlugDependencies::Notification
{
    FUnknown* identity;
    IDependent** list;
    int32_t count;
    Notification* next;
};

namespace {

std::atomic<FPlugDependencies*> gPlugDependencies { nullptr };

// Guards creation and deletion of the instance; the instance's own lock cannot do that, as it
// comes and goes with the instance.
FLock& plugCreationLock()
{
    static FLock l("FLock");
    return l;
}

// Binary search for the first entry of the identity; -1 when there is none or no bucket. With keys
// 10, 20, 20, 30 and 20 wanted, mid goes 2, 1, 0 and lo ends at 1, the first of the pair. Callers
// hold the registry's lock.
int32_t plugFirstIndex(CmTOrderedArray<FPlugDependencies::FPlugDependency>* bucket, FUnknown* identity)
{
    if (!bucket)
        return -1;
    int32_t lo = 0, hi = bucket->getCount();
    const uintptr_t key = uintptr_t(identity);
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (uintptr_t(bucket->at(mid).identity) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < bucket->getCount() && bucket->at(lo).identity == identity ? lo : -1;
}

FUnknown* plugDependenciesFactory()
{
    return getPlugDependencies();
}

bool plugDependenciesInit()
{
    FHostClasses::registerClass(IUpdateHandler::iid, &plugDependenciesFactory);
    return true;
}

bool plugDependenciesTerm()
{
    FGuard hold(plugCreationLock());
    delete gPlugDependencies.exchange(nullptr);
    return true;
}

FInitializer gPlugDependenciesInit(&plugDependenciesInit, "FPlugDependencies");
FTerminator gPlugDependenciesTerm(&plugDependenciesTerm, "FPlugDependencies");

} // namespace

FPlugDependencies* getPlugDependencies()
{
    FPlugDependencies* p = gPlugDependencies.load();
    if (p)
        return p;
    FGuard hold(plugCreationLock());
    // Read again under the lock: another thread may have created the instance since the first
    // load, and a second one would split the registrations.
    p = gPlugDependencies.load();
    if (!p) {
        p = new FPlugDependencies();
        gPlugDependencies.store(p);
    }
    return p;
}

FPlugDependencies* findPlugDependencies()
{
    return gPlugDependencies.load();
}

FPlugDependencies::FPlugDependencies()
    : deferred(new CmTLinkedList<FPlugDefered>())
{
}

FPlugDependencies::~FPlugDependencies()
{
    for (auto*& b : buckets) {
        delete b;
        b = nullptr;
    }
    // Each undelivered entry still holds a reference on its identity, which is given back without
    // the update being sent.
    while (!deferred->isEmpty())
        deferred->removeFirst().identity->release();
    delete deferred;
}

int32_t FPlugDependencies::queryInterface(const FUID& id, void** obj)
{
    if (id == IUpdateHandler::iid || id == FUnknown::iid) {
        *obj = static_cast<IUpdateHandler*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Interface pointers of one object can differ, so a framework object is keyed by its CmObject and
// anything else by its answer for FUnknown. The reference from the query is given back at once:
// the result is borrowed and good only while the object lives.
FUnknown* FPlugDependencies::identityOf(FUnknown* object)
{
    if (!object)
        return nullptr;
    if (CmObject* o = cmCast<CmObject>(object))
        return static_cast<FUnknown*>(o);
    void* p = nullptr;
    if (object->queryInterface(FUnknown::iid, &p) != kResultOk || !p)
        return nullptr;
    FUnknown* unknown = static_cast<FUnknown*>(p);
    unknown->release();
    return unknown;
}

CmTOrderedArray<FPlugDependencies::FPlugDependency>* FPlugDependencies::bucketOf(FUnknown* identity, bool create)
{
    // Different identities can share a bucket, so finding one does not prove that the identity has
    // an entry. Binding by reference stores a new bucket straight into its slot.
    CmTOrderedArray<FPlugDependency>*& b = buckets[dependencies::bucketIndex(identity, 8, kBucketCount - 1)];
    if (!b && create)
        b = new CmTOrderedArray<FPlugDependency>(0, dependencies::kBucketGrowth);
    return b;
}

// Expects a key as identityOf returns it, not just any interface pointer of the object.
bool FPlugDependencies::hasDependents(FUnknown* identity)
{
    FGuard hold(lock);
    return plugFirstIndex(bucketOf(identity, false), identity) >= 0;
}

int32_t FPlugDependencies::addDependent(FUnknown* object, IDependent* dependent)
{
    FUnknown* identity = identityOf(object);
    if (!identity || !dependent)
        return kResultFalse;
    FGuard hold(lock);
    CmTOrderedArray<FPlugDependency>* bucket = bucketOf(identity, true);
    return bucket && bucket->add(FPlugDependency { identity, dependent }) ? kResultOk : kResultFalse;
}

int32_t FPlugDependencies::removeDependent(FUnknown* object, IDependent* dependent)
{
    FUnknown* identity = identityOf(object);
    if (!identity)
        return kResultFalse;
    CmTLinkedList<FUnknown*> toRelease;
    {
        FGuard hold(lock);
        // A delivery under way works from its own copy of the dependents, so the dependent is
        // blanked there too; otherwise notify would still call it later. Several deliveries for
        // one identity can run at once, so the whole chain is walked.
        for (Notification* n = notifying; n; n = n->next) {
            if (n->identity != identity)
                continue;
            for (int32_t i = 0; i < n->count; ++i)
                if (n->list[i] == dependent)
                    n->list[i] = nullptr;
        }
        CmTOrderedArray<FPlugDependency>* bucket = bucketOf(identity, false);
        int32_t first = plugFirstIndex(bucket, identity);
        if (first >= 0) {
            for (int32_t i = first; i < bucket->getCount() && bucket->at(i).identity == identity; ++i) {
                if (bucket->at(i).dependent == dependent) {
                    bucket->removeAt(i);
                    break;
                }
            }
        }
        // With the last dependent gone, nobody is left to hear the deferred updates, so they are
        // dropped. The walk runs backwards because removal moves later entries down: taking out
        // index 1 of 3 puts old entry 2 at 1, and that one was already looked at.
        if (plugFirstIndex(bucket, identity) < 0) {
            for (int32_t i = deferred->getCount() - 1; i >= 0; --i) {
                if (deferred->at(i).identity == identity) {
                    toRelease.append(identity);
                    deferred->removeAt(i);
                }
            }
        }
    }
    // Released outside the lock: the last release may destroy the object.
    while (!toRelease.isEmpty())
        toRelease.removeFirst()->release();
    return kResultOk;
}

// Copies the dependents under the lock and calls them without it, so the registry stays usable
// during an update. A dependent added meanwhile is not in the copy and is first told by the next
// notification.
bool FPlugDependencies::notify(FUnknown* identity, int32_t message)
{
    if (!identity)
        return false;
    Notification data { identity, nullptr, 0, nullptr };
    std::unique_ptr<IDependent*[]> list;
    {
        FGuard hold(lock);
        CmTOrderedArray<FPlugDependency>* bucket = bucketOf(identity, false);
        int32_t first = plugFirstIndex(bucket, identity);
        if (first < 0)
            return false;
        int32_t end = first;
        while (end < bucket->getCount() && bucket->at(end).identity == identity)
            ++end;
        data.count = end - first;
        list.reset(new IDependent*[size_t(data.count)]);
        for (int32_t i = 0; i < data.count; ++i)
            list[i] = bucket->at(first + i).dependent;
        data.list = list.get();
        data.next = notifying;
        notifying = &data;
    }
    bool told = false;
    for (int32_t i = 0; i < data.count; ++i) {
        IDependent* d;
        {
            // Each slot is read under the lock just before its call, since removeDependent may
            // have nulled it after the copy was made.
            FGuard hold(lock);
            d = data.list[i];
        }
        if (d) {
            d->update(identity, message);
            told = true;
        }
    }
    FGuard hold(lock);
    // The entry need not be the head any more, as another notification may have been put in front,
    // so it is searched for. It has to leave the chain before the return because it lies in this
    // stack frame.
    for (Notification** p = &notifying; *p; p = &(*p)->next) {
        if (*p == &data) {
            *p = data.next;
            break;
        }
    }
    return told;
}

int32_t FPlugDependencies::triggerUpdates(FUnknown* object, int32_t message)
{
    if (CmObject* o = cmCast<CmObject>(object)) {
        o->changed(message);
        return kResultOk;
    }
    FUnknown* identity = identityOf(object);
    if (!identity)
        return kResultFalse;
    notify(identity, message);
    return kResultOk;
}

int32_t FPlugDependencies::deferUpdates(FUnknown* object, int32_t message)
{
    if (CmObject* o = cmCast<CmObject>(object)) {
        o->deferChanged(message);
        return kResultOk;
    }
    FUnknown* identity = identityOf(object);
    if (!identity)
        return kResultFalse;
    FGuard hold(lock);
    // Without dependents nothing is queued and the call still succeeds; a dependent added later
    // does not hear of this change.
    if (plugFirstIndex(bucketOf(identity, false), identity) < 0)
        return kResultOk;
    // The same identity and message wait only once: deferring message 1 twice and message 2 once
    // leaves two entries. The reference added for a new entry keeps the identity alive until the
    // entry is delivered or dropped.
    FPlugDefered change { identity, message };
    if (deferred->contains(change))
        return kResultOk;
    identity->addRef();
    deferred->append(change);
    return kResultOk;
}

// Moves the oldest entry out together with its reference, which the caller then has to release.
bool FPlugDependencies::takeDeferred(FPlugDefered& out)
{
    FGuard hold(lock);
    if (deferred->isEmpty())
        return false;
    out = deferred->removeFirst();
    return true;
}

void FPlugDependencies::flushUpdates()
{
    FPlugDefered change;
    // Entries are taken singly, so updates deferred during a delivery join the end of the queue
    // and go out in this same loop. The release comes last because triggerUpdates still uses the
    // identity.
    while (takeDeferred(change)) {
        triggerUpdates(change.identity, change.message);
        change.identity->release();
    }
}
