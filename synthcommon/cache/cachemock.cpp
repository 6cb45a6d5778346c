/*
 * Maps keys to entries that sit in a cached or a locked list, with position remembering the list
 * node so that moves need no search. Lists, map and counts change under the instance mutex, while
 * the array of running lookups is shared by the instances and has its own guard. The order is
 * mutex first, then guard. Ending a lookup takes the guard alone, so an insert that waits with the
 * mutex held can still go on.
 */
#include "synthcommon/cache/cachemock.h"

#include <atomic>
#include <thread>

namespace synthcommon::Cache {

namespace {

// The keys of the lookups running in the process. A slot is claimed by a
// compare-and-swap; the flag keeps a key alive while a waiter compares it.
std::atomic<IKey*> gMockLookups[CacheMock::kLookupSlots];
std::atomic_flag gMockLookupGuard = ATOMIC_FLAG_INIT;

void lockLookupGuard()
{
    while (gMockLookupGuard.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

void unlockLookupGuard()
{
    gMockLookupGuard.clear(std::memory_order_release);
}

std::atomic<IKey*>& registerLookup(IKey* key)
{
    for (;;) {
        for (std::atomic<IKey*>& slot : gMockLookups) {
            // Reset for each slot, because a failed exchange writes the slot's key into it.
            IKey* empty = nullptr;
            if (slot.compare_exchange_strong(empty, key))
                return slot;
        }
        std::this_thread::yield();
    }
}

void unregisterLookup(std::atomic<IKey*>& slot)
{
    // The slot holds no reference to the key. Clearing it under the guard lets a waiter in the
    // middle of compare finish before the lookup returns and its caller may release the key.
    lockLookupGuard();
    slot.store(nullptr);
    unlockLookupGuard();
}

} // namespace

CacheMock::CacheMock(uint32_t count)
    : entryCount(count)
{
    // The lists and the map point into entries, so the vector must not move them; insert stays
    // within this reserve.
    entries.reserve(count);
}

CacheMock::~CacheMock()
{
    for (Entry& e : entries) {
        if (e.key)
            e.key->release();
        if (e.data)
            e.data->release();
    }
}

void CacheMock::waitForLookups(IKey* key)
{
    for (;;) {
        bool busy = false;
        lockLookupGuard();
        for (std::atomic<IKey*>& slot : gMockLookups) {
            IKey* other = slot.load();
            // Compares by value, since a running lookup may use a different key object that is
            // equal.
            if (other && other->compare(key) == 0) {
                busy = true;
                break;
            }
        }
        unlockLookupGuard();
        if (!busy)
            return;
        std::this_thread::yield();
    }
}

CacheMock::Entry* CacheMock::find(IKey* key)
{
    if (!key)
        return nullptr;
    auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : it->second;
}

void CacheMock::touch(Entry* e)
{
    // splice moves the node and leaves position valid.
    if (!e->locked && e->position != cached.begin())
        cached.splice(cached.begin(), cached, e->position);
}

bool CacheMock::insert(IKey* key, IData* data, bool intoCachePart)
{
    if (!key)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    if (Entry* e = find(key)) {
        IData* old = e->data;
        // The new data is shared before the old is released, so inserting the same object again
        // cannot drop its last reference.
        e->data = data ? data->share() : nullptr;
        if (old)
            old->release();
        e->useCount += intoCachePart ? -1 : 1;
        return true;
    }
    Entry* e = nullptr;
    if (entries.size() < entryCount) {
        entries.emplace_back();
        e = &entries.back();
    } else {
        // With every entry locked, or an entry count of 0, there is nothing to reuse.
        if (cached.empty())
            return false;
        e = cached.back();
        cached.pop_back();
        waitForLookups(e->key);
        // The map compares key objects, so the entry leaves it before its key is released.
        byKey.erase(e->key);
        e->key->release();
        if (e->data)
            e->data->release();
        e->key = nullptr;
        e->data = nullptr;
    }
    e->key = key->share();
    e->data = data ? data->share() : nullptr;
    e->useCount = intoCachePart ? 0 : 1;
    e->locked = !intoCachePart;
    std::list<Entry*>& into = e->locked ? lockedList : cached;
    e->position = into.insert(into.begin(), e);
    byKey[e->key] = e;
    return true;
}

bool CacheMock::lookup(IKey* key, IData* destination)
{
    IData* data = nullptr;
    std::atomic<IKey*>* slot = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        Entry* e = find(key);
        if (!e)
            return false;
        touch(e);
        // The extra reference keeps the data alive if an insert replaces it while receive runs
        // outside the mutex.
        data = e->data ? e->data->share() : nullptr;
        slot = &registerLookup(key);
    }
    if (destination && data)
        destination->receive(data);
    unregisterLookup(*slot);
    if (data)
        data->release();
    return true;
}

bool CacheMock::contains(IKey* key)
{
    std::lock_guard<std::mutex> guard(lock);
    Entry* e = find(key);
    if (!e)
        return false;
    touch(e);
    return true;
}

bool CacheMock::adjustUse(IKey* key, bool release)
{
    std::lock_guard<std::mutex> guard(lock);
    Entry* e = find(key);
    if (!e)
        return false;
    e->useCount += release ? -1 : 1;
    // An entry changes lists when its count rises from 0 to 1 or falls from 1 to 0. Going from 2
    // down to 1 finds it locked already and leaves it there.
    if (e->useCount == 1 && !e->locked) {
        cached.erase(e->position);
        e->position = lockedList.insert(lockedList.begin(), e);
        e->locked = true;
    } else if (e->useCount == 0 && e->locked) {
        lockedList.erase(e->position);
        e->position = cached.insert(cached.begin(), e);
        e->locked = false;
    }
    return true;
}

uint32_t CacheMock::getUsedPages()
{
    std::lock_guard<std::mutex> guard(lock);
    return uint32_t(entries.size());
}

uint32_t CacheMock::getCachePages()
{
    std::lock_guard<std::mutex> guard(lock);
    return uint32_t(cached.size());
}

uint32_t CacheMock::getLockedPages()
{
    std::lock_guard<std::mutex> guard(lock);
    return uint32_t(entries.size() - cached.size());
}

} // namespace synthcommon::Cache
