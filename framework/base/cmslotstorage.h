#pragma once
#include "framework/base/cmcontainer.h"

#include <cstdint>

// The slot block that CmArray and CmOrderedArray share: the two have the same
// layout, and no common base among the registered classes. The capacity stays the owner's CmContainer size,
// so the calls that change it take that field; the owner's mode decides what
// the elements' counts do. Elements fill slots 0 .. count - 1 without gaps,
// and a vacated slot is cleared.
struct CmSlotStorage
{
    CmSlotStorage() = default;
    // The block has one owner.
    CmSlotStorage(const CmSlotStorage&) = delete;
    CmSlotStorage& operator=(const CmSlotStorage&) = delete;

    CmObject** slots = nullptr;
    int32_t count = 0;

    // n empty slots; the capacity is 0 when n is not above 0 or allocation fails.
    void allocate(int32_t n, int32_t& capacity);
    void free(int32_t& capacity);
    // Empties the owner through its removeAll, then allocates n empty slots.
    void reset(CmContainer& owner, int32_t& capacity, int32_t n);
    // 0 empties the owner through its removeAll and frees the slots; a smaller
    // capacity releases the elements beyond it; false, nothing changed, when
    // the new capacity is negative or cannot be allocated.
    bool resize(CmContainer& owner, int32_t& capacity, int32_t newCapacity);
    // Grows by the delta when full; a delta of 0 or less fixes the size. A
    // delta above kMaxPlainGrowStep grows the slots by at most their number
    // (and at least kMaxPlainGrowStep) at a time, up to the delta.
    bool makeRoom(CmContainer& owner, int32_t& capacity, int32_t growDelta);
    static constexpr int32_t kMaxPlainGrowStep = 65536;

    // Position 0 .. count, with a free slot: moves the rest up and retains.
    void insertAt(const CmContainer& owner, int32_t position, CmObject* element);
    bool removeAt(const CmContainer& owner, int32_t position);
    // Releases in order, clearing each slot; the capacity stays.
    void releaseAll(const CmContainer& owner);

    bool inRange(int32_t index) const { return index >= 0 && index < count; }
    CmObject* at(int32_t index) const { return inRange(index) ? slots[index] : nullptr; }
    // The element at the index, then the index moved by the step; null, the
    // index kept, outside the elements. The array iterators walk with it.
    CmObject* step(int32_t& index, int32_t by) const
    {
        if (!inRange(index))
            return nullptr;
        CmObject* e = slots[index];
        index += by;
        return e;
    }

    // First position from `from` holding the very object; -1 for null or none.
    int32_t indexOfPointer(const CmObject* object, int32_t from = 0) const;
    // First position from `from` whose element's isEqual with the object answers true.
    int32_t indexOfEqual(const CmObject* object, int32_t from = 0) const;
    int32_t countOf(const CmObject* object) const;
    // From `from` (0 when below), the first position whose element the object
    // compares below: the sorted insertions go after their equals.
    int32_t afterEquals(const CmObject* object, int32_t from) const;
};

// Walks a slot block by index; the count is read at every call, so elements
// may be removed during a walk.
class CmSlotIterator : public CmIterator
{
public:
    CmSlotIterator(const CmContainer& owner, const CmSlotStorage& storage)
        : CmIterator(&owner)
        , storage(storage)
    {
    }

    bool isDone() const override { return !storage.inRange(index); }
    CmObject* next() override { return storage.step(index, 1); }
    CmObject* previous() override { return storage.step(index, -1); }
    CmObject* current() const override { return storage.at(index); }
    void first() override { index = 0; }
    void last() override { index = storage.count - 1; }

private:
    const CmSlotStorage& storage;
    int32_t index = 0;
};

// The lifetime, growth and removals by position that CmArray and
// CmOrderedArray share over their slot block; not a registered class of its
// own. A copy takes the other's grow delta and capacity, a copy of any
// container is fixed (delta 0) and exactly as large; the elements come
// through the owner's copyFrom.
class CmSlotContainer : public CmContainer
{
public:
    ~CmSlotContainer() override;

    int32_t getCount() const override { return storage.count; }
    bool isEmpty() const override { return storage.count == 0; }
    // The slot that holds the iterator's current element.
    bool removeCurrent(CmIterator& iterator) override;
    bool removeAt(int32_t position) override;
    void removeAll() override;
    CmObject* at(int32_t position) const override;
    // Over every element, by its isEqual.
    int32_t countOf(const CmObject* object) const override;
    // The first slot holding the very object the iterator stands on.
    int32_t getIndex(const CmIterator& iterator) const;
    // Elements beyond a smaller capacity are released by the mode; 0 frees the slots.
    bool resize(int32_t newCapacity) { return storage.resize(*this, size, newCapacity); }
    int32_t getGrowDelta() const { return growDelta; }

protected:
    CmSlotContainer(int32_t initialSize, int32_t delta);
    CmSlotContainer(const CmSlotContainer& other);
    explicit CmSlotContainer(const CmContainer& other);
    // Empties this one, then takes the other's capacity, delta and elements.
    void assignFrom(const CmSlotContainer& other);

    int32_t growDelta = 10;
    CmSlotStorage storage;
};
