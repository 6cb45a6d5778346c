#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

namespace FTypes {

// A rectangle of 32-bit pixel coordinates; right and bottom are exclusive.
struct Rect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left(left)
        , top(top)
        , right(right)
        , bottom(bottom)
    {
    }
    int32_t getWidth() const { return right - left; }
    int32_t getHeight() const { return bottom - top; }
    bool isEmpty() const { return !(left < right && top < bottom); }
    bool operator==(const Rect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

} // namespace FTypes

// A rectangle as a reference-counted object.
class URect : public CmObject, public FTypes::Rect
{
public:
    URect() = default;
    URect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : FTypes::Rect(left, top, right, bottom)
    {
    }
    explicit URect(const FTypes::Rect& r)
        : FTypes::Rect(r)
    {
    }
    URect(const URect& other)
        : CmObject(other)
        , FTypes::Rect(other)
    {
    }
    URect& operator=(const URect& other)
    {
        FTypes::Rect::operator=(other);
        return *this;
    }

    CM_DECLARE_CLASS(URect, CmObject)
};
