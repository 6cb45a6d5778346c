#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"

#include <cstdint>

class UBitmap;

// A copy of a source bitmap at a size; the source itself at its own size.
class UScaledBitmap : public CmObject
{
public:
    UScaledBitmap(UBitmap* source, const UPoint& size);
    UScaledBitmap(const UScaledBitmap&) = delete;
    ~UScaledBitmap() override;

    void setSize(const UPoint& size);
    void setSource(UBitmap* bitmap);
    UBitmap* getSource() const { return source; }
    UBitmap* getScaled() const { return scaled; }
    const UPoint& getSize() const { return size; }

    CM_DECLARE_IDENTITY(UScaledBitmap, CmObject)

private:
    UBitmap* source;
    UBitmap* scaled = nullptr;
    UPoint size;
};
