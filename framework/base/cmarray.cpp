#include "framework/base/cmarray.h"

#include "framework/files/farchive.h"
#include "framework/files/fstream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

CM_IMPLEMENT_CLASS(CmArray, CmContainer)

namespace {

CmObject** allocateSlots(int32_t n)
{
    if (n <= 0)
        return nullptr;
    return static_cast<CmObject**>(calloc(size_t(n), sizeof(CmObject*)));
}

} // namespace

CmArrayIterator::CmArrayIterator(const CmArray& array)
    : CmIterator(&array)
{
}

bool CmArrayIterator::isDone() const
{
    return index < 0 || index >= static_cast<const CmArray*>(container)->count;
}

CmObject* CmArrayIterator::next()
{
    if (isDone())
        return nullptr;
    return static_cast<const CmArray*>(container)->slots[index++];
}

CmObject* CmArrayIterator::previous()
{
    if (isDone())
        return nullptr;
    return static_cast<const CmArray*>(container)->slots[index--];
}

CmObject* CmArrayIterator::current() const
{
    return isDone() ? nullptr : static_cast<const CmArray*>(container)->slots[index];
}

void CmArrayIterator::last()
{
    index = static_cast<const CmArray*>(container)->count - 1;
}

CmArray::CmArray(int32_t initialSize, int32_t delta)
    : growDelta(delta)
{
    slots = allocateSlots(initialSize);
    size = slots ? initialSize : 0;
}

CmArray::CmArray(const CmArray& other)
    : CmContainer()
    , growDelta(other.growDelta)
{
    slots = allocateSlots(other.size);
    size = slots ? other.size : 0;
    copyFrom(other);
}

CmArray::CmArray(const CmContainer& other)
    : growDelta(0)
{
    int32_t n = other.getCount();
    slots = allocateSlots(n);
    size = slots ? n : 0;
    copyFrom(other);
}

CmArray& CmArray::operator=(const CmArray& other)
{
    if (&other == this)
        return *this;
    removeAll();
    freeSlots();
    growDelta = other.growDelta;
    slots = allocateSlots(other.size);
    size = slots ? other.size : 0;
    copyFrom(other);
    return *this;
}

CmArray::~CmArray()
{
    int32_t n = count;
    count = 0;
    for (int32_t i = 0; i < n; ++i) {
        CmObject* e = slots[i];
        slots[i] = nullptr;
        if (e)
            releaseElement(e);
    }
    freeSlots();
}

void CmArray::freeSlots()
{
    free(slots);
    slots = nullptr;
    size = 0;
}

bool CmArray::makeRoom()
{
    if (count < size)
        return true;
    // A delta of 0 or less fixes the size; a negative one must never shrink it.
    if (growDelta <= 0)
        return false;
    int64_t wanted = int64_t(size) + growDelta;
    if (wanted > INT32_MAX)
        return false;
    return resize(int32_t(wanted));
}

bool CmArray::resize(int32_t newCapacity)
{
    if (newCapacity < 0)
        return false;
    if (newCapacity == 0) {
        removeAll();
        freeSlots();
        return true;
    }
    CmObject** grown = allocateSlots(newCapacity);
    if (!grown)
        return false;
    if (newCapacity < count) {
        int32_t n = count;
        count = newCapacity;
        for (int32_t i = newCapacity; i < n; ++i) {
            CmObject* e = slots[i];
            slots[i] = nullptr;
            releaseElement(e);
        }
    }
    if (count > 0)
        memcpy(grown, slots, size_t(count) * sizeof(CmObject*));
    free(slots);
    slots = grown;
    size = newCapacity;
    return true;
}

bool CmArray::add(CmObject* element)
{
    if (!element || !makeRoom())
        return false;
    slots[count++] = element;
    retainElement(element);
    return true;
}

bool CmArray::insertAt(int32_t position, CmObject* element)
{
    if (!element || position < 0 || position > count || !makeRoom())
        return false;
    memmove(slots + position + 1, slots + position, size_t(count - position) * sizeof(CmObject*));
    slots[position] = element;
    ++count;
    retainElement(element);
    return true;
}

bool CmArray::replaceAt(int32_t position, CmObject* element)
{
    if (!element || position < 0 || position >= count)
        return false;
    CmObject* old = slots[position];
    slots[position] = element;
    retainElement(element);
    releaseElement(old);
    return true;
}

bool CmArray::addSorted(CmObject* element)
{
    if (!element)
        return false;
    if (count == 0)
        return add(element);
    return insertAt(findInsertPosition(element, 0, -1), element);
}

int32_t CmArray::findInsertPosition(const CmObject* object, int32_t low, int32_t high) const
{
    if (!object)
        return -1;
    if (count == 0)
        return 0;
    int32_t lastIndex = count - 1;
    if (high <= 0 || high >= count || high == lastIndex) {
        if (object->compare(slots[lastIndex]) >= 0)
            return count;
        high = lastIndex;
    }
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
    // The bounds hold whatever compare answered, so the walk starts in range.
    if (mid < 0)
        mid = 0;
    while (mid < count && object->compare(slots[mid]) >= 0)
        ++mid;
    return mid;
}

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
    int64_t total = int64_t(count) + n;
    if (total > INT32_MAX)
        return false;
    if (total > size && !resize(int32_t(total)))
        return false;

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
        int32_t j = count - 1;
        for (int32_t k = n - 1; k >= 0; --k) {
            int32_t p = positions[size_t(k)];
            for (; j >= p; --j)
                slots[j + k + 1] = slots[j];
            slots[p + k] = incoming[size_t(k)];
        }
    }
    count += n;
    for (CmObject* e : incoming)
        retainElement(e);
    return true;
}

void CmArray::sort()
{
    // Heap sort: every index comes from the heap's shape, never from compare,
    // so a compare that is not a strict weak order cannot lead out of bounds.
    auto below = [this](int32_t a, int32_t b) { return slots[a]->compare(slots[b]) < 0; };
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
    for (int32_t i = count / 2 - 1; i >= 0; --i)
        siftDown(i, count);
    for (int32_t end = count - 1; end > 0; --end) {
        std::swap(slots[0], slots[end]);
        siftDown(0, end);
    }
}

bool CmArray::swap(int32_t a, int32_t b)
{
    if (a < 0 || a >= count || b < 0 || b >= count)
        return false;
    if (a != b)
        std::swap(slots[a], slots[b]);
    return true;
}

bool CmArray::remove(CmObject* element)
{
    if (!element || count == 0)
        return false;
    int32_t i = getIndexOfPointer(element);
    return i >= 0 && removeAt(i);
}

bool CmArray::removeCurrent(CmIterator& iterator)
{
    if (count == 0)
        return false;
    CmObject* e = iterator.current();
    if (!e)
        return false;
    int32_t i = getIndexOfPointer(e);
    return i >= 0 && removeAt(i);
}

bool CmArray::removeAt(int32_t position)
{
    if (position < 0 || position >= count)
        return false;
    CmObject* e = slots[position];
    memmove(slots + position, slots + position + 1, size_t(count - position - 1) * sizeof(CmObject*));
    slots[--count] = nullptr;
    releaseElement(e);
    return true;
}

void CmArray::removeAll()
{
    int32_t n = count;
    count = 0;
    for (int32_t i = 0; i < n; ++i) {
        CmObject* e = slots[i];
        slots[i] = nullptr;
        if (e)
            releaseElement(e);
    }
}

CmObject* CmArray::at(int32_t position) const
{
    return position >= 0 && position < count ? slots[position] : nullptr;
}

int32_t CmArray::getIndex(const CmObject* object) const
{
    if (!object)
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i]->isEqual(object))
            return i;
    return -1;
}

int32_t CmArray::getIndex(const CmIterator& iterator) const
{
    if (count == 0)
        return -1;
    return getIndexOfPointer(iterator.current());
}

int32_t CmArray::getIndexOfPointer(const CmObject* object) const
{
    if (!object)
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i] == object)
            return i;
    return -1;
}

CmObject* CmArray::lookup(const CmObject* object) const
{
    int32_t i = getIndex(object);
    return i >= 0 ? slots[i] : nullptr;
}

bool CmArray::contains(const CmObject* object) const
{
    return getIndex(object) >= 0;
}

bool CmArray::containsPointer(const CmObject* object) const
{
    return getIndexOfPointer(object) >= 0;
}

int32_t CmArray::countOf(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i]->isEqual(object))
            ++n;
    return n;
}

CmIterator* CmArray::newIterator() const
{
    return new CmArrayIterator(*this);
}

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
    if (count < size)
        resize(count);
    growDelta = delta;
    return ok;
}
