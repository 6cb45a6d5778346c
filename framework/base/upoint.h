#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

namespace FTypes {

struct Rect;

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

    // Clamps into the rectangle, right and bottom edges included.
    bool constrain(const Rect& rect);
    bool isInside(const Rect& rect) const;
    double distance(const Point& other) const;
    // Radians of the line to the other point.
    double angle(const Point& other) const;
    double length() const;
    // Onto the line through the origin and the direction, truncated.
    Point project(const Point& direction) const;
};

} // namespace FTypes

// A point as a reference-counted object; compared by identity, stored as
// x, y ("H", "V" as attributes).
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
    UPoint& operator=(const UPoint& other)
    {
        x = other.x;
        y = other.y;
        return *this;
    }
    UPoint& operator=(const FTypes::Point& other)
    {
        x = other.x;
        y = other.y;
        return *this;
    }

    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    CM_DECLARE_CLASS(UPoint, CmObject)
};
