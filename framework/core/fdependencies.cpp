/*
 * Keeps the table of which objects watch which and passes change notices along it, at once or at a
 * later flush. Records lie in buckets chosen by the watched object's address and sorted by it, so
 * one object's dependents form a run that a binary search finds. changed copies that run, links
 * the copy into updateStack and calls the dependents with the lock released, so removeDependent
 * can still strike out entries not yet reached. deferChanged queues notices for watched objects,
 * and flushDeferred sends them through changed. One lock guards buckets, queue and updateStack.
 */
#include "framework/core/fdependencies.h"

#include "framework/base/cmtlinkedlist.h"
#include "framework/base/cmtorderedarray.h"
#include "framework/core/fdependenciesshared.h"

#include <cstdint>
#include <memory>

// Ordered and matched by the watched object's address alone, so the records
// of one object lie together in the order they were added.
struct FDependencies::Dependency
{
    CmObject* object = nullptr;
    CmObject* dependent = nullptr;

    bool operator<(const Dependency& o) const { return uintptr_t(object) < uintptr_t(o.object); }
    bool operator==(const Dependency& o) const { return object == o.object; }
};

struct FDependencies::DeferedChange
{
    CmObject* object = nullptr;
    int32_t message = 0;

    bool operator==(const DeferedChange& o) const { return object == o.object && message == o.message; }
};

// One notification in progress: the dependents being told, copied out of the
// bucket. removeDependent clears entries here, under the lock, and the
// notifying thread reads each entry under the lock.
struct FDependencies::FUpdateData
{
    CmObject* object;
    CmObject** list;
    int32_t count;
    FUpdateData* next;
};

CM_IMPLEMENT_CLASS(FDependencies, CmObject)

FDependencies* gDependencies = nullptr;

namespace {
// Defined ahead of the flag below: statics of one source file are initialised in order of
// definition, so the pointer is set to a finished object.
FDependencies gTheDependencies;
[[maybe_unused]] const bool gDependenciesSet = (gDependencies = &gTheDependencies, true);
} // namespace

FDependencies::FDependencies()
    : deferred(new CmTLinkedList<DeferedChange>())
{
}

FDependencies::FDependencies(const FDependencies& other)
    : CmObject(other)
    , deferred(new CmTLinkedList<DeferedChange>())
{
}

FDependencies::~FDependencies()
{
    // A copy that is destroyed must leave the pointer to the global registry alone.
    if (gDependencies == this)
        gDependencies = nullptr;
    for (auto*& b : buckets) {
        delete b;
        b = nullptr;
    }
    delete deferred;
}

CmTOrderedArray<FDependencies::Dependency>* FDependencies::bucketOf(CmObject* object, bool create)
{
    // Objects within the same 4096-byte stretch share a bucket: 0x12345678 shifted by 12 is
    // 0x12345, whose low eight bits select bucket 0x45.
    CmTOrderedArray<Dependency>*& b = buckets[dependencies::bucketIndex(object, 12, kBucketCount - 1)];
    if (!b && create)
        b = new CmTOrderedArray<Dependency>(0, dependencies::kBucketGrowth);
    return b;
}

// Narrows to the first record whose address is not below the key, then checks that it really is
// the object. With addresses 0x1010, 0x1040, 0x1040, 0x1080 and key 0x1040, hi goes 4, 2, 1, then
// lo becomes 1, the start of the run. The caller holds the lock.
int32_t FDependencies::firstIndex(CmTOrderedArray<Dependency>* bucket, CmObject* object)
{
    if (!bucket)
        return -1;
    int32_t lo = 0, hi = bucket->getCount();
    const uintptr_t key = uintptr_t(object);
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (uintptr_t(bucket->at(mid).object) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < bucket->getCount() && bucket->at(lo).object == object ? lo : -1;
}

bool FDependencies::hasDependents(CmObject* object)
{
    FGuard hold(lock);
    return firstIndex(bucketOf(object, false), object) >= 0;
}

bool FDependencies::addDependent(CmObject* object, CmObject* dependent)
{
    if (!object || !dependent)
        return false;
    FGuard hold(lock);
    CmTOrderedArray<Dependency>* bucket = bucketOf(object, true);
    return bucket && bucket->add(Dependency { object, dependent });
}

bool FDependencies::removeDependent(CmObject* object, CmObject* dependent)
{
    if (!object && !dependent)
        return false;
    FGuard hold(lock);
    // Notices in progress must not call the dependent after its removal.
    if (dependent) {
        for (FUpdateData* u = updateStack; u; u = u->next) {
            if (object && u->object != object)
                continue;
            for (int32_t i = 0; i < u->count; ++i)
                if (u->list[i] == dependent)
                    u->list[i] = nullptr;
        }
    }
    if (!object) {
        for (auto* bucket : buckets) {
            if (!bucket)
                continue;
            // Runs backwards so that a removal shifts only records already checked.
            for (int32_t i = bucket->getCount() - 1; i >= 0; --i)
                if (bucket->at(i).dependent == dependent)
                    bucket->removeAt(i);
        }
        return true;
    }
    CmTOrderedArray<Dependency>* bucket = bucketOf(object, false);
    int32_t first = firstIndex(bucket, object);
    if (first >= 0) {
        int32_t i = first;
        while (i < bucket->getCount() && bucket->at(i).object == object) {
            // After a removal the next record slides into i, so the index advances only past a
            // record that is kept. Duplicate pairs therefore all go in one call.
            if (!dependent || bucket->at(i).dependent == dependent)
                bucket->removeAt(i);
            else
                ++i;
        }
    }
    // Queued notices survive as long as one other dependent of the object remains.
    if (firstIndex(bucket, object) < 0)
        removeDeferred(object);
    return true;
}

bool FDependencies::changed(CmObject* object, int32_t message)
{
    if (!object)
        return false;
    bool told = false;
    // Lives in this stack frame while other calls can reach it through updateStack, so it has to
    // be unlinked before the return.
    FUpdateData data { object, nullptr, 0, nullptr };
    std::unique_ptr<CmObject*[]> list;
    {
        FGuard hold(lock);
        CmTOrderedArray<Dependency>* bucket = bucketOf(object, false);
        int32_t first = firstIndex(bucket, object);
        if (first >= 0) {
            int32_t end = first;
            while (end < bucket->getCount() && bucket->at(end).object == object)
                ++end;
            // Every dependent is told, however many there are.
            data.count = end - first;
            list.reset(new CmObject*[size_t(data.count)]);
            for (int32_t i = 0; i < data.count; ++i)
                list[i] = bucket->at(first + i).dependent;
            data.list = list.get();
            data.next = updateStack;
            updateStack = &data;
        }
    }
    if (data.count > 0) {
        for (int32_t i = 0; i < data.count; ++i) {
            CmObject* d;
            {
                FGuard hold(lock);
                // Read afresh for each entry: an earlier update, or another thread, may have
                // removed this dependent and cleared its slot.
                d = data.list[i];
            }
            if (d) {
                d->update(object, message);
                told = true;
            }
        }
        FGuard hold(lock);
        // Searched for instead of popped, because another thread may have put its own notification
        // on top in the meantime.
        for (FUpdateData** p = &updateStack; *p; p = &(*p)->next) {
            if (*p == &data) {
                *p = data.next;
                break;
            }
        }
    }
    // The call stands left of the || so that interface dependents are notified even when told is
    // already true.
    if (FPlugDependencies* plug = findPlugDependencies())
        told = plug->notify(static_cast<FUnknown*>(object), message) || told;
    return told;
}

void FDependencies::deferChanged(CmObject* object, int32_t message)
{
    if (!object)
        return;
    {
        FGuard hold(lock);
        bool watched = firstIndex(bucketOf(object, false), object) >= 0;
        if (!watched) {
            FPlugDependencies* plug = findPlugDependencies();
            watched = plug && plug->hasDependents(static_cast<FUnknown*>(object));
        }
        if (watched) {
            // One entry per (object, message): a different message is queued
            // beside it, so "destroyed" after "changed" still gets through.
            DeferedChange change { object, message };
            if (!deferred->contains(change))
                deferred->append(change);
            return;
        }
    }
    // Reached only for an unwatched object, after the lock has been released, so onChanged may
    // call back into the registry.
    object->onChanged(message);
}

void FDependencies::removeDeferred(CmObject* object)
{
    // The caller holds the lock. Both cancelDeferred and removeDependent come through here.
    for (int32_t i = deferred->getCount() - 1; i >= 0; --i)
        if (deferred->at(i).object == object)
            deferred->removeAt(i);
}

void FDependencies::cancelDeferred(CmObject* object)
{
    if (!object)
        return;
    FGuard hold(lock);
    removeDeferred(object);
}

int32_t FDependencies::countDeferred()
{
    FGuard hold(lock);
    return deferred->getCount();
}

bool FDependencies::isBeingNotified(CmObject* object)
{
    for (FUpdateData* u = updateStack; u; u = u->next)
        if (u->object == object)
            return true;
    return false;
}

// Takes the oldest matching notice out of the queue, or the oldest of all for a null object. The
// caller holds the lock.
bool FDependencies::takeDeferred(CmObject* object, DeferedChange& out)
{
    if (!object) {
        if (deferred->isEmpty())
            return false;
        out = deferred->removeFirst();
        return true;
    }
    int32_t n = deferred->getCount();
    for (int32_t i = 0; i < n; ++i) {
        if (deferred->at(i).object == object) {
            out = deferred->at(i);
            deferred->removeAt(i);
            return true;
        }
    }
    return false;
}

void FDependencies::flushDeferred(CmObject* object)
{
    // Notices of busy objects are parked here. Put straight back into the queue, they would be
    // taken again at once and the loop might not end.
    CmTLinkedList<DeferedChange> aside;
    for (;;) {
        DeferedChange change;
        bool busy;
        {
            FGuard hold(lock);
            if (!takeDeferred(object, change))
                break;
            busy = isBeingNotified(change.object);
        }
        if (busy) {
            aside.append(change);
            continue;
        }
        // Runs unlocked, so dependents may queue more notices; those that match the object asked
        // for are delivered by this same loop.
        if (changed(change.object, change.message))
            change.object->onChanged(change.message);
    }
    // A flush for a single object leaves the interface registry's own updates waiting.
    if (!object) {
        if (FPlugDependencies* plug = findPlugDependencies())
            plug->flushUpdates();
    }
    if (!aside.isEmpty()) {
        FGuard hold(lock);
        while (!aside.isEmpty()) {
            DeferedChange change = aside.removeFirst();
            // An equal notice may have been queued during the flush; one entry then stands for
            // both.
            if (!deferred->contains(change))
                deferred->append(change);
        }
    }
}
