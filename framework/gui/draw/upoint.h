/*
 * Defines a pixel position in two forms: a plain value for geometry, and an object that inherits
 * both that value and CmObject, so a UPoint can be passed wherever a plain point is read.
 */
#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

namespace FTypes {

// A point of 32-bit pixel coordinates, y growing downwards.
struct Point
{
    int32_t x = 0;
    int32_t y = 0;

    constexpr Point() = default;
    constexpr Point(int32_t x, int32_t y)
        : x(x)
        , y(y)
    {
    }
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point& other) const { return !(*this == other); }
};

} // namespace FTypes

// A point as a reference-counted object.
class UPoint : public CmObject, public FTypes::Point
{
public:
    UPoint() = default;
    UPoint(int32_t x, int32_t y)
        : FTypes::Point(x, y)
    {
    }
    explicit UPoint(const FTypes::Point& p)
        : FTypes::Point(p)
    {
    }
    UPoint(const UPoint& other)
        : CmObject(other)
        , FTypes::Point(other)
    {
    }
    // The CmObject part takes no part in the assignment; just the coordinates are copied.
    UPoint& operator=(const UPoint& other)
    {
        x = other.x;
        y = other.y;
        return *this;
    }

    CM_DECLARE_CLASS(UPoint, CmObject)
};
