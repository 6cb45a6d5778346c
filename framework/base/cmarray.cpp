/*
 * Keeps an ordered, growable array of object pointers on top of a slot storage that the base class
 * provides. Adding and inserting first make room and then leave the slot work to the storage,
 * while replacing and merging write the slots directly and so count references themselves. The
 * sorted operations share one binary search and need an array already in the order of the
 * elements' compare. Lookups come in two kinds, by equality and by pointer. Storing puts the grow
 * step ahead of the container's data, and loading reads it back first.
 */
#include "framework/base/cmarray.h"

#include "framework/files/farchive.h"
#include "framework/files/fstream.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

CM_IMPLEMENT_CLASS(CmArray, CmContainer)

CmArrayIterator::CmArrayIterator(const CmArray& array)
    : CmSlotIterator(array, array.storage)
{
}

CmArray::CmArray(int32_t initialSize, int32_t delta)
    : CmSlotContainer(initialSize, delta)
{
}

CmArray::CmArray(const CmArray& other)
    : CmSlotContainer(other)
{
    copyFrom(other);
}

CmArray::CmArray(const CmContainer& other)
    : CmSlotContainer(other)
{
    copyFrom(other);
}

CmArray& CmArray::operator=(const CmArray& other)
{
    assignFrom(other);
    return *this;
}

// False for null, or when the storage is full and cannot grow.
bool CmArray::add(CmObject* element)
{
    if (!element || !storage.makeRoom(*this, size, growDelta))
        return false;
    storage.insertAt(*this, storage.count, element);
    return true;
}

// A position equal to the count appends: with three elements 0 to 3 are accepted and 4 is refused.
// The position is tested before makeRoom, so a bad one never makes the array grow.
bool CmArray::insertAt(int32_t position, CmObject* element)
{
    if (!element || position < 0 || position > storage.count || !storage.makeRoom(*this, size, growDelta))
        return false;
    storage.insertAt(*this, position, element);
    return true;
}

bool CmArray::replaceAt(int32_t position, CmObject* element)
{
    if (!element || !storage.inRange(position))
        return false;
    CmObject* old = storage.slots[position];
    storage.slots[position] = element;
    // Retained before the old one is released, since both may be the same object and this slot may
    // hold its last reference.
    retainElement(element);
    releaseElement(old);
    return true;
}

// The array must already be sorted. The bounds 0 and -1 ask for a search of the whole array.
bool CmArray::addSorted(CmObject* element)
{
    if (!element)
        return false;
    if (storage.count == 0)
        return add(element);
    return insertAt(findInsertPosition(element, 0, -1), element);
}

int32_t CmArray::findInsertPosition(const CmObject* object, int32_t low, int32_t high) const
{
    CmObject* const* slots = storage.slots;
    const int32_t count = storage.count;
    if (!object)
        return -1;
    if (count == 0)
        return 0;
    int32_t lastIndex = count - 1;
    // A high of 0 or less, or at or past the last index, means up to the end. Only then is the
    // last element compared first, so an object equal to it goes behind it.
    if (high <= 0 || high >= count || high == lastIndex) {
        if (object->compare(slots[lastIndex]) >= 0)
            return count;
        high = lastIndex;
    }
    // An object equal to the first element, but below the last, goes in front of it.
    if (low == 0 && object->compare(slots[0]) <= 0)
        return 0;
    if (low < 0)
        low = 0;
    if (low > lastIndex)
        low = lastIndex;
    int32_t mid = (low + high) / 2;
    while (high >= low) {
        int32_t c = object->compare(slots[mid]);
        if (c == 0)
            break;
        if (c > 0)
            low = mid + 1;
        else
            high = mid - 1;
        mid = (low + high) / 2;
    }
    // Without a match, mid is left on the last smaller element: 6 in 2, 5, 9 ends with mid 1.
    // afterEquals turns that into the position to insert at.
    return storage.afterEquals(object, mid);
}

// Both sides must be sorted by the same compare. Nulls in the other container are skipped, and an
// empty one counts as success.
bool CmArray::mergeSorted(const CmContainer& other)
{
    // Taken first, so that merging an array into itself reads what it held.
    std::vector<CmObject*> incoming;
    int32_t available = other.getCount();
    incoming.reserve(size_t(available > 0 ? available : 0));
    for (int32_t i = 0; i < available; ++i)
        if (CmObject* e = other.at(i))
            incoming.push_back(e);
    int32_t n = int32_t(incoming.size());
    if (n == 0)
        return true;
    int32_t& count = storage.count;
    // Added in 64 bits, so the sum cannot overflow before it is tested.
    int64_t total = int64_t(count) + n;
    if (total > INT32_MAX)
        return false;
    if (total > size && !resize(int32_t(total)))
        return false;
    // Read only after the resize, which may move the slots.
    CmObject** slots = storage.slots;

    // Two short cuts come first: everything belongs behind the last element, or everything before
    // the first. The second one needs memmove, as the array's own slots overlap when shifted.
    if (count == 0 || incoming.front()->compare(slots[count - 1]) >= 0) {
        memcpy(slots + count, incoming.data(), size_t(n) * sizeof(CmObject*));
    } else if (incoming.back()->compare(slots[0]) <= 0) {
        memmove(slots + n, slots, size_t(count) * sizeof(CmObject*));
        memcpy(slots, incoming.data(), size_t(n) * sizeof(CmObject*));
    } else {
        // Each position is searched in the array as it stood before the merge,
        // never below the one before it, so the rebuild below stays in bounds
        // whatever compare answers.
        std::vector<int32_t> positions(static_cast<size_t>(n));
        int32_t previous = 0;
        for (int32_t k = 0; k < n; ++k) {
            int32_t p = findInsertPosition(incoming[size_t(k)], previous, -1);
            if (p < previous)
                p = previous;
            if (p > count)
                p = count;
            positions[size_t(k)] = previous = p;
        }
        // Fills from the back, so no slot is overwritten before it has moved. Merging 2, 5 into 1,
        // 4, 9 with positions 1 and 2 moves 9 to slot 4, puts 5 in slot 3, moves 4 to slot 2 and
        // puts 2 in slot 1.
        int32_t j = count - 1;
        for (int32_t k = n - 1; k >= 0; --k) {
            int32_t p = positions[size_t(k)];
            for (; j >= p; --j)
                slots[j + k + 1] = slots[j];
            slots[p + k] = incoming[size_t(k)];
        }
    }
    count += n;
    // Nothing can fail any more at this point, so each reference taken belongs to an element in
    // the array.
    for (CmObject* e : incoming)
        retainElement(e);
    return true;
}

// Sorts in place and in ascending order. Equal elements may change their order among themselves.
void CmArray::sort()
{
    // Heap sort: every index comes from the heap's shape, never from compare,
    // so a compare that is not a strict weak order cannot lead out of bounds.
    CmObject** slots = storage.slots;
    const int32_t count = storage.count;
    auto below = [slots](int32_t a, int32_t b) { return slots[a]->compare(slots[b]) < 0; };
    auto siftDown = [&](int32_t root, int32_t end) {
        for (;;) {
            int32_t child = 2 * root + 1;
            if (child >= end)
                return;
            if (child + 1 < end && below(child, child + 1))
                ++child;
            if (!below(root, child))
                return;
            std::swap(slots[root], slots[child]);
            root = child;
        }
    };
    // Starts at the last element that has a child: index 1 for five elements. With none or one the
    // start is -1 and nothing runs.
    for (int32_t i = count / 2 - 1; i >= 0; --i)
        siftDown(i, count);
    // The largest element moves behind the shrinking heap, and the new root sinks to its place.
    for (int32_t end = count - 1; end > 0; --end) {
        std::swap(slots[0], slots[end]);
        siftDown(0, end);
    }
}

bool CmArray::swap(int32_t a, int32_t b)
{
    if (!storage.inRange(a) || !storage.inRange(b))
        return false;
    if (a != b)
        std::swap(storage.slots[a], storage.slots[b]);
    return true;
}

// Searches by pointer, so an equal but different object is not removed in its place.
bool CmArray::remove(CmObject* element)
{
    if (!element || storage.count == 0)
        return false;
    int32_t i = getIndexOfPointer(element);
    return i >= 0 && removeAt(i);
}

int32_t CmArray::getIndex(const CmObject* object) const
{
    return storage.indexOfEqual(object);
}

int32_t CmArray::getIndexOfPointer(const CmObject* object) const
{
    return storage.indexOfPointer(object);
}

// When nothing is equal, the negative index goes straight to storage.at, which has to cope with
// it.
CmObject* CmArray::lookup(const CmObject* object) const
{
    return storage.at(getIndex(object));
}

bool CmArray::contains(const CmObject* object) const
{
    return getIndex(object) >= 0;
}

bool CmArray::containsPointer(const CmObject* object) const
{
    return getIndexOfPointer(object) >= 0;
}

// The iterator is newly allocated at each call, and the caller takes it over.
CmIterator* CmArray::newIterator() const
{
    return new CmArrayIterator(*this);
}

// The grow step must stay ahead of the container's data, because load reads it first to decide how
// to grow.
bool CmArray::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeInt32(growDelta);
    return CmContainer::store(archive);
}

bool CmArray::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32_t delta = 0;
    stream->readInt32(delta);
    if (delta > 0) {
        growDelta = delta;
        return CmContainer::load(archive);
    }
    // A fixed array: the form carries no capacity, so grow while reading and
    // end exactly filled, as it was stored.
    growDelta = kLoadGrowDelta;
    bool ok = CmContainer::load(archive);
    // Runs after a failed load too, so the spare room goes and the stored grow step comes back in
    // either case.
    if (storage.count < size)
        resize(storage.count);
    growDelta = delta;
    return ok;
}
