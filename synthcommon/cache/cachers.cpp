/*
 * Serves lookups without a lock, while inserts, removals and resizing run under one recursive
 * mutex. Readers walk a bucket chain and pin an entry through its readers count; writers unchain
 * the entry and wait for the pins to drain before releasing its key and data. Lookups do not
 * reorder the LRU list but push touched entries on a stack that writers drain later. Entries move
 * between the LRU list, the locked state, spares and retired ones, and once in use are freed in
 * the destructor alone, so a late reader can still reach their counters.
 */
#include "synthcommon/cache/cachers.h"

#include <new>
#include <thread>

namespace synthcommon::Cache {

struct CacheRS::Entry
{
    std::atomic<IKey*> key { nullptr };
    std::atomic<IData*> data { nullptr };
    int32_t useCount = 0; // under the lock
    std::atomic<int32_t> touched { 0 };
    std::atomic<int32_t> readers { 0 };
    std::atomic<Entry*> chainNext { nullptr };
    // kNoBucket while off the chains; readers check it after pinning to learn whether the entry
    // still counts.
    std::atomic<uint32_t> bucket { kNoBucket };
    std::atomic<Entry*> touchNext { nullptr };
    Entry* lruPrev = nullptr;
    Entry* lruNext = nullptr;
    // True while in the LRU list, which a locked entry is not.
    bool listed = false;
};

namespace {
// A lookup that keeps meeting entries moving between buckets gives up and
// reports the key missing rather than spin on the render thread.
constexpr int kCacheRSMaxRestarts = 8;
} // namespace

CacheRS::CacheRS(uint32_t cachePages, uint32_t capacity)
    : lockCapacity(capacity)
{
    table = new std::atomic<Entry*>[kBuckets]();
    try {
        all.reserve(cachePages);
        spares.reserve(cachePages);
        retired.reserve(cachePages);
    } catch (const std::bad_alloc&) {
        // The entries below then grow the lists as they come.
    }
    // The cache part's spares are made as they are first taken: a cache of
    // thousands of pages often holds a few hundred.
    unmade = cachePages;
    freeCount.store(spareCount(), std::memory_order_relaxed);
}

CacheRS::~CacheRS()
{
    // Pins are not waited for here, so lookups must be over and held entries let go before
    // destruction.
    for (Entry* e : all) {
        if (IKey* k = e->key.exchange(nullptr)) k->release();
        if (IData* d = e->data.exchange(nullptr)) d->release();
        delete e;
    }
    delete[] table;
}

CacheRS::Entry* CacheRS::newEntry()
{
    if (!retired.empty()) {
        Entry* e = retired.back();
        retired.pop_back();
        return e;
    }
    auto* e = new (std::nothrow) Entry;
    if (!e) return nullptr;
    try {
        // Room for every entry in the spare and retired lists, so that moving
        // entries there never allocates. They grow as all does, by doubling:
        // a step per entry would copy the lists once for every page.
        all.push_back(e);
        if (spares.capacity() < all.size()) spares.reserve(all.capacity());
        if (retired.capacity() < all.size()) retired.reserve(all.capacity());
    } catch (const std::bad_alloc&) {
        // The entry may already be in the list when a later reserve fails, so it is taken out
        // before it is deleted.
        if (!all.empty() && all.back() == e) all.pop_back();
        delete e;
        return nullptr;
    }
    return e;
}

// Retires the entry instead of freeing it: a reader that fetched the pointer earlier may still pin
// it, find kNoBucket and let go.
void CacheRS::destroy(Entry* e)
{
    clear(e);
    e->useCount = 0;
    retired.push_back(e);
}

inline void CacheRS::unpin(Entry* e)
{
    e->readers.fetch_sub(1, std::memory_order_seq_cst);
}

// Returns the entry pinned, so the caller owes one unpin.
inline CacheRS::Entry* CacheRS::find(IKey* key)
{
    if (!key) return nullptr;
    uint32_t b = key->hash() % kBuckets;
    for (int attempt = 0; attempt < kCacheRSMaxRestarts; ++attempt) {
        bool restart = false;
        for (Entry* e = table[b].load(std::memory_order_acquire); e;) {
            // Pins first, then checks the bucket; clear resets the bucket first, then checks the
            // pins. In sequentially consistent order at least one side sees the other, so either
            // this reader backs off or clear waits for it.
            e->readers.fetch_add(1, std::memory_order_seq_cst);
            if (e->bucket.load(std::memory_order_seq_cst) != b) {
                // Moved while walked: its links lead elsewhere.
                unpin(e);
                restart = true;
                break;
            }
            IKey* k = e->key.load(std::memory_order_acquire);
            if (k && k->compare(key) == 0) return e;
            // Read while still pinned, as the link can be rewritten once the entry is reused.
            Entry* next = e->chainNext.load(std::memory_order_acquire);
            unpin(e);
            e = next;
        }
        if (!restart) return nullptr;
    }
    return nullptr;
}

CacheRS::Entry* CacheRS::findLocked(IKey* key)
{
    Entry* e = find(key);
    // The pin can go at once, since entries are cleared under the lock the caller holds.
    if (e) unpin(e);
    return e;
}

inline void CacheRS::mark(Entry* e)
{
    // Most lookups find their entry touched already; a load spares them the
    // locked exchange, which would fail just the same.
    if (e->touched.load(std::memory_order_acquire)) return;
    // The winner of this exchange alone pushes the entry; a second push would overwrite touchNext
    // and break the stack.
    int32_t expected = 0;
    if (!e->touched.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) return;
    Entry* head = touchStack.load(std::memory_order_relaxed);
    do {
        e->touchNext.store(head, std::memory_order_relaxed);
    } while (!touchStack.compare_exchange_weak(head, e, std::memory_order_release, std::memory_order_relaxed));
}

void CacheRS::processTouches()
{
    // The one consumer takes the whole stack at once, so a reused head cannot confuse it.
    Entry* taken = touchStack.exchange(nullptr, std::memory_order_acquire);
    // Oldest touch first, so that the latest ends up in front.
    Entry* e = nullptr;
    // Touches of A, B and C come off as C, B, A. Reversed, then moved to the front in turn, they
    // leave C first, then B, then A.
    while (taken) {
        Entry* next = taken->touchNext.load(std::memory_order_relaxed);
        taken->touchNext.store(e, std::memory_order_relaxed);
        e = taken;
        taken = next;
    }
    while (e) {
        // Read before touched is cleared, because from then on a lookup can push the entry again
        // and overwrite the link.
        Entry* next = e->touchNext.load(std::memory_order_relaxed);
        e->touched.store(0, std::memory_order_release);
        // An entry locked or taken out since its touch is not listed and is passed over.
        if (e->listed && e->useCount == 0 && lruHead != e) {
            unlink(e);
            pushFront(e);
        }
        e = next;
    }
}

void CacheRS::pushFront(Entry* e)
{
    e->lruPrev = nullptr;
    e->lruNext = lruHead;
    if (lruHead) lruHead->lruPrev = e;
    lruHead = e;
    if (!lruTail) lruTail = e;
    e->listed = true;
    lruCount.fetch_add(1, std::memory_order_relaxed);
}

void CacheRS::unlink(Entry* e)
{
    if (!e->listed) return;
    if (e->lruPrev) e->lruPrev->lruNext = e->lruNext;
    else lruHead = e->lruNext;
    if (e->lruNext) e->lruNext->lruPrev = e->lruPrev;
    else lruTail = e->lruPrev;
    e->lruPrev = e->lruNext = nullptr;
    e->listed = false;
    lruCount.fetch_sub(1, std::memory_order_relaxed);
}

void CacheRS::chain(Entry* e, uint32_t b)
{
    // Link and bucket are set before the head is published, so a reader coming through the head
    // finds both in place.
    e->chainNext.store(table[b].load(std::memory_order_relaxed), std::memory_order_relaxed);
    e->bucket.store(b, std::memory_order_seq_cst);
    table[b].store(e, std::memory_order_release);
}

void CacheRS::unchain(Entry* e)
{
    uint32_t b = e->bucket.load(std::memory_order_relaxed);
    if (b == kNoBucket) return;
    Entry* prev = nullptr;
    for (Entry* c = table[b].load(std::memory_order_relaxed); c; c = c->chainNext.load(std::memory_order_relaxed)) {
        if (c == e) {
            // The entry's own chainNext is left alone, so a reader pinned on it can still walk on.
            Entry* next = e->chainNext.load(std::memory_order_relaxed);
            if (prev) prev->chainNext.store(next, std::memory_order_release);
            else table[b].store(next, std::memory_order_release);
            break;
        }
        prev = c;
    }
    e->bucket.store(kNoBucket, std::memory_order_seq_cst);
}

void CacheRS::clear(Entry* e)
{
    unchain(e);
    // The callers hold the lock here, so a pin kept for long holds up inserts and removals too.
    while (e->readers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    if (IKey* k = e->key.exchange(nullptr, std::memory_order_acq_rel)) k->release();
    if (IData* d = e->data.exchange(nullptr, std::memory_order_acq_rel)) d->release();
}

CacheRS::Entry* CacheRS::evict()
{
    for (;;) {
        Entry* tail = lruTail;
        if (!tail) return nullptr;
        // A pending touch counts as recent use, so it is processed before the tail is judged. A
        // lookup sets the flag before its push lands; until then this loop goes round.
        if (tail->touched.load(std::memory_order_acquire)) {
            processTouches();
            continue;
        }
        // Key and data stay in the entry; the caller clears or destroys it.
        unlink(tail);
        unchain(tail);
        return tail;
    }
}

bool CacheRS::takeSpare(Entry*& out)
{
    if (!spares.empty()) {
        out = spares.back();
        spares.pop_back();
    } else {
        if (unmade == 0) return false;
        out = newEntry();
        if (!out) return false;
        // Counted down after the allocation has worked, so a failure keeps the allowance.
        --unmade;
    }
    freeCount.store(spareCount(), std::memory_order_relaxed);
    return true;
}

bool CacheRS::dropSpare()
{
    if (!spares.empty()) {
        Entry* e = spares.back();
        spares.pop_back();
        destroy(e);
    } else if (unmade > 0) {
        --unmade;
    } else {
        return false;
    }
    freeCount.store(spareCount(), std::memory_order_relaxed);
    return true;
}

int32_t CacheRS::addUse(Entry* e)
{
    int32_t count = ++e->useCount;
    if (count != 1) return count;
    // At capacity the handler decides. With 16 of 16 pages locked, a yes raises the capacity to
    // 17; a no, or no handler, puts the use count back to 0. The recursive mutex lets the handler
    // call the cache from this thread.
    while (lockedCount.load(std::memory_order_relaxed) >= lockCapacity.load(std::memory_order_relaxed)) {
        if (!overloadHandler || !overloadHandler->handleOverload(1)) {
            --e->useCount;
            return e->useCount;
        }
        lockCapacity.store(lockedCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    unlink(e);
    lockedCount.fetch_add(1, std::memory_order_relaxed);
    // A page that adjustUse locks leaves the cache part, and a spare to be made later takes its
    // place: 10 listed pages and no spares become 9 and 1.
    ++unmade;
    freeCount.store(spareCount(), std::memory_order_relaxed);
    return count;
}

int32_t CacheRS::releaseUse(Entry* e)
{
    if (e->useCount <= 0) return 0;
    int32_t count = --e->useCount;
    if (count != 0) return count;
    lockedCount.fetch_sub(1, std::memory_order_relaxed);
    // Room is made before the entry joins the list, since with an empty list evict could otherwise
    // pick that same entry. A spare goes first, else the least recent page.
    if (!dropSpare())
        if (Entry* room = evict()) destroy(room);
    pushFront(e);
    return 0;
}

bool CacheRS::insert(IKey* key, IData* data, bool intoCachePart)
{
    if (!key) return false;
    std::lock_guard<std::recursive_mutex> guard(lock);
    processTouches();
    // A key already present keeps its data; the call counts as a touch or a further use.
    if (Entry* e = findLocked(key)) {
        if (intoCachePart) mark(e);
        else addUse(e);
        return true;
    }
    Entry* e = nullptr;
    if (intoCachePart) {
        if (!takeSpare(e)) e = evict();
        if (!e) return false;
    } else {
        while (lockedCount.load(std::memory_order_relaxed) >= lockCapacity.load(std::memory_order_relaxed)) {
            if (!overloadHandler || !overloadHandler->handleOverload(1)) return false;
            lockCapacity.store(lockedCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        }
        e = newEntry();
        if (!e) return false;
    }
    // An evicted entry still carries its old key and data and may be pinned; a spare is already
    // empty.
    clear(e);
    e->useCount = 0;
    e->key.store(key->share(), std::memory_order_release);
    e->data.store(data ? data->share() : nullptr, std::memory_order_release);
    pushFront(e);
    // Without room to lock after all, the page stays in the cache part.
    if (!intoCachePart) addUse(e);
    // Chained last, because lookups can find the entry from here on and need key and data in
    // place.
    chain(e, key->hash() % kBuckets);
    return true;
}

bool CacheRS::lookup(IKey* key, IData* destination)
{
    Entry* e = find(key);
    if (!e) return false;
    mark(e);
    if (destination) {
        // The pin keeps the data alive during receive. receive must not cause this entry to be
        // cleared, which would wait for the very pin held here.
        IData* d = e->data.load(std::memory_order_acquire);
        if (d) destination->receive(d);
    }
    unpin(e);
    return true;
}

// Returns the data without adding a reference. A non-null held needs one letGo, and the holding
// thread must give it before it makes the cache clear this entry.
IData* CacheRS::hold(IKey* key, void*& held)
{
    held = nullptr;
    Entry* e = find(key);
    if (!e) return nullptr;
    mark(e);
    IData* d = e->data.load(std::memory_order_acquire);
    if (!d) {
        unpin(e);
        return nullptr;
    }
    // The pin stays: clearing the entry waits for it.
    held = e;
    return d;
}

void CacheRS::letGo(void* held)
{
    if (held) unpin(static_cast<Entry*>(held));
}

// Tries the entry of an earlier hold first, which saves the hash and the chain walk on a repeat
// hit. last need not be pinned but has to come from this cache.
IData* CacheRS::holdAgain(IKey* key, void* last, void*& held)
{
    held = nullptr;
    if (auto* e = static_cast<Entry*>(last)) {
        // Entries outlive their keys, and one still chained once pinned keeps
        // its key and data until unpinned (clearing unchains, then waits).
        e->readers.fetch_add(1, std::memory_order_seq_cst);
        if (e->bucket.load(std::memory_order_seq_cst) != kNoBucket) {
            IKey* k = e->key.load(std::memory_order_acquire);
            IData* d = e->data.load(std::memory_order_acquire);
            if (k && d && k->compare(key) == 0) {
                mark(e);
                held = e;
                return d;
            }
        }
        unpin(e);
    }
    return hold(key, held);
}

bool CacheRS::contains(IKey* key)
{
    Entry* e = find(key);
    if (!e) return false;
    mark(e);
    unpin(e);
    return true;
}

bool CacheRS::remove(IKey* key)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    processTouches();
    Entry* e = findLocked(key);
    if (!e) return false;
    // A locked page is outside the LRU list and is retired; a cached one becomes a spare, so the
    // cache part keeps its size.
    if (e->useCount > 0) {
        lockedCount.fetch_sub(1, std::memory_order_relaxed);
        destroy(e);
    } else {
        unlink(e);
        clear(e);
        spares.push_back(e);
        freeCount.store(spareCount(), std::memory_order_relaxed);
    }
    return true;
}

bool CacheRS::adjustUse(IKey* key, bool release)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    Entry* e = findLocked(key);
    if (!e) return false;
    if (release) releaseUse(e);
    else addUse(e);
    return true;
}

int32_t CacheRS::getUseCount(IKey* key)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    Entry* e = findLocked(key);
    // -1 means absent, while 0 is a page present but not locked.
    return e ? e->useCount : -1;
}

uint32_t CacheRS::getUsedPages()
{
    // Read without the lock, so during a change the two counters may come from different moments.
    return lruCount.load(std::memory_order_relaxed) + lockedCount.load(std::memory_order_relaxed);
}

uint32_t CacheRS::getCachePages()
{
    return freeCount.load(std::memory_order_relaxed) + lruCount.load(std::memory_order_relaxed);
}

uint32_t CacheRS::getLockedPages() { return lockedCount.load(std::memory_order_relaxed); }

uint32_t CacheRS::getTotalPages() { return getCachePages() + lockCapacity.load(std::memory_order_relaxed); }

bool CacheRS::setCachePages(uint32_t count)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    processTouches();
    const uint64_t held = uint64_t(spareCount()) + lruCount.load(std::memory_order_relaxed);
    // Growing adds an allowance and no entries: from 100 pages to 300, unmade rises by 200.
    if (held < count) {
        unmade += uint32_t(count - held);
        freeCount.store(spareCount(), std::memory_order_relaxed);
    }
    while (uint64_t(spareCount()) + lruCount.load(std::memory_order_relaxed) > count) {
        // Spares go before cached pages. Cutting 250 spares and 50 listed pages to 20 drops the
        // spares and the 30 least recent pages.
        if (dropSpare()) continue;
        Entry* e = evict();
        if (!e) return false;
        destroy(e);
    }
    return true;
}

bool CacheRS::setLockCapacity(uint32_t count)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Locked pages are not pushed out, so a capacity below their number is refused.
    if (count < lockedCount.load(std::memory_order_relaxed)) return false;
    lockCapacity.store(count, std::memory_order_relaxed);
    return true;
}

void CacheRS::setOverloadHandler(ResourceOverloadHandler* handler)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The pointer is kept as given and called with the lock held, so the handler must stay valid
    // until it is replaced.
    overloadHandler = handler;
}

} // namespace synthcommon::Cache
