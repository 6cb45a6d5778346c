#pragma once
#include "framework/base/cmcontainer.h"
#include "framework/base/cmslotstorage.h"

#include <cstdint>

class CmOrderedArray;

// Walks an ordered array by index, as CmArrayIterator walks an array.
class CmOrderedArrayIterator : public CmSlotIterator
{
public:
    explicit CmOrderedArrayIterator(const CmOrderedArray& array);
};

// An array kept in ascending order of compare, searched by bisection. A new
// element goes after its equals. Same layout as CmArray, but not one.
// One thread at a time.
class CmOrderedArray : public CmSlotContainer
{
    CM_DECLARE_CLASS(CmOrderedArray, CmContainer)
public:
    explicit CmOrderedArray(int32_t initialSize = 0, int32_t growDelta = 10);
    CmOrderedArray(const CmOrderedArray& other);
    // A fixed array (delta 0) holding the other's elements, sorted.
    explicit CmOrderedArray(const CmContainer& other);
    CmOrderedArray& operator=(const CmOrderedArray& other);

    bool add(CmObject* element) override;
    // The first element from getIndex on that is equal to the object.
    bool remove(CmObject* element) override;
    CmObject* lookup(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    // The first slot from getIndex on that holds the very object.
    bool removePointer(CmObject* object);
    // The first of the run of elements equal to the object, or -1. Below three
    // elements it asks isEqual instead of compare.
    int32_t getIndex(const CmObject* object) const;
    using CmSlotContainer::getIndex;
    // After every element equal to the object; -1 for null or a full array.
    int32_t findInsertPosition(const CmObject* object) const;

private:
    friend class CmOrderedArrayIterator;
};
