#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

// An address as an object, ordered by the address, so that it can key a
// sorted container. The object it points to is neither counted nor deleted.
// Equality stays identity.
class FPointer : public CmObject
{
public:
    explicit FPointer(const void* pointer = nullptr)
        : pointer(pointer)
    {
    }
    FPointer(const FPointer& other) = default;

    // By the address: 0 equal, 1 when this address is greater, -1 when smaller.
    int32_t compare(const CmObject* other) const override;

    const void* getPointer() const { return pointer; }
    void setPointer(const void* p) { pointer = p; }

    CM_DECLARE_CLASS(FPointer, CmObject)

    const void* pointer;
};

// A 32-bit number as an object; equality, order and hash stay those of CmObject.
class FIndex : public CmObject
{
public:
    explicit FIndex(int32_t index = 0)
        : index(index)
    {
    }
    FIndex(const FIndex& other) = default;

    int32_t getIndex() const { return index; }
    void setIndex(int32_t i) { index = i; }

    CM_DECLARE_CLASS(FIndex, CmObject)

    int32_t index;
};
