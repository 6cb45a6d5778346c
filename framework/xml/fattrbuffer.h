#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

// Binary data that the caller keeps: neither copied nor freed; a clone points
// at the same bytes.
class FAttrBuffer : public CmObject
{
public:
    FAttrBuffer(const void* data = nullptr, int32_t size = 0)
        : data(data)
        , size(size)
    {
    }

    const void* getData() const { return data; }
    int32_t getSize() const { return size; }

    CM_DECLARE_CLASS(FAttrBuffer, CmObject)

    const void* data;
    int32_t size;
};
