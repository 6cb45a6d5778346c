#pragma once
#include "framework/base/cmcontainer.h"
#include "framework/base/cmslotstorage.h"

#include <cstdint>

class CmArray;

// Walks an array by index.
class CmArrayIterator : public CmSlotIterator
{
public:
    explicit CmArrayIterator(const CmArray& array);
};

// A growable array of CmObject pointers in insertion order. The size of the
// container is the capacity; it grows by the grow delta when full (a delta of
// 0 fixes the size) and never shrinks by itself. One thread at a time.
class CmArray : public CmSlotContainer
{
    CM_DECLARE_CLASS(CmArray, CmContainer)
public:
    explicit CmArray(int32_t initialSize = 0, int32_t growDelta = 10);
    CmArray(const CmArray& other);
    // A fixed array (delta 0) exactly filled with the other's elements.
    explicit CmArray(const CmContainer& other);
    CmArray& operator=(const CmArray& other);

    // The grow delta, then the container form.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;

    bool add(CmObject* element) override;
    // By address: the first slot holding the very object.
    bool remove(CmObject* element) override;
    // These ask each element's isEqual with the object.
    CmObject* lookup(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    bool containsPointer(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    bool insertAt(int32_t position, CmObject* element);
    // Releases the old element by the mode and retains the new one.
    bool replaceAt(int32_t position, CmObject* element);
    // Goes after its equals, except that an element not above the first (and
    // below the last) goes to position 0.
    bool addSorted(CmObject* element);
    // Inserts every element of a container sorted by compare, in order.
    bool mergeSorted(const CmContainer& other);
    // Ascending by compare, not stable; safe with any compare.
    void sort();
    bool swap(int32_t a, int32_t b);

    int32_t getIndex(const CmObject* object) const;
    using CmSlotContainer::getIndex;
    int32_t getIndexOfPointer(const CmObject* object) const;
    // Where the sorted insertions put the object (see addSorted); -1 for null.
    int32_t findInsertPosition(const CmObject* object, int32_t low, int32_t high) const;

private:
    friend class CmArrayIterator;

    static constexpr int32_t kLoadGrowDelta = 10;
};
