#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"

#include <cstdint>

namespace FTypes {

// A coordinate worked out in 64 bits (a position plus sizes and margins),
// held to the 32-bit range: a skin's unbounded size ("*") is 2147483647, and
// adding anything to it must not wrap.
constexpr int32_t clampCoordinate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// A position moved by sizes, held as above.
constexpr int32_t coordinateSum(int64_t position, int64_t size, int64_t more = 0)
{
    return clampCoordinate(position + size + more);
}

// A rectangle of 32-bit pixel coordinates; right and bottom are exclusive.
// Nothing normalises it: an inverted rectangle stays inverted and is empty.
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
    constexpr Rect(int32_t width, int32_t height)
        : right(width)
        , bottom(height)
    {
    }
    constexpr Rect(const Point& topLeft, const Point& bottomRight)
        : left(topLeft.x)
        , top(topLeft.y)
        , right(bottomRight.x)
        , bottom(bottomRight.y)
    {
    }
    constexpr Rect(const Point& topLeft, int32_t width, int32_t height)
        : left(topLeft.x)
        , top(topLeft.y)
        , right(topLeft.x + width)
        , bottom(topLeft.y + height)
    {
    }

    Rect& set(int32_t l, int32_t t, int32_t r, int32_t b);
    Rect& set(int32_t width, int32_t height) { return set(0, 0, width, height); }
    Rect& set(const Point& topLeft, const Point& bottomRight);
    Rect& set(const Point& topLeft, int32_t width, int32_t height);
    Rect& set(const Rect& other) { return *this = other; }
    void setEmpty() { left = top = right = bottom = 0; }

    int32_t getWidth() const { return right - left; }
    int32_t getHeight() const { return bottom - top; }
    Point getTopLeft() const { return Point(left, top); }
    Point getBottomRight() const { return Point(right, bottom); }

    void offset(int32_t dx, int32_t dy);
    void offset(const Point& d) { offset(d.x, d.y); }
    void moveTo(const Point& topLeft);
    void inset(int32_t d) { inset(d, d, d, d); }
    void inset(int32_t dx, int32_t dy) { inset(dx, dy, dx, dy); }
    void inset(int32_t l, int32_t t, int32_t r, int32_t b);

    bool isEmpty() const { return !(left < right && top < bottom); }
    // Half-open: right and bottom edges are outside.
    bool pointInside(const Point& p) const;
    bool lineInside(const Point& p1, const Point& p2) const { return pointInside(p1) && pointInside(p2); }
    // Touching edges count as inside.
    bool rectInside(const Rect& inner) const;
    // Touching edges count as overlapping.
    bool rectOverlap(const Rect& other) const;
    bool overlapsHorizontally(const Rect& other) const;
    bool overlapsVertically(const Rect& other) const;

    // Union; an empty other rectangle is not skipped. True unless the result is empty.
    bool join(const Rect& other);
    // Intersection in place; a disjoint pair leaves a zero-size rectangle.
    bool bound(const Rect& other);
    // A zero-size intersection counts as one; otherwise out is all zero.
    bool intersect(const Rect& other, Rect& out) const;
    bool constrain(Point& p) const { return p.constrain(*this); }
    // Shifts inside without resizing; false, unchanged, when it does not fit.
    bool moveInside(const Rect& bounds);
    void centerIn(const Rect& bounds);
    void centerHorizontally(const Rect& bounds);
    void centerVertically(const Rect& bounds);
    // Removes the covered part where what remains is still a rectangle.
    void subtract(const Rect& other);
    // Clips a segment whose ends differ in both x and y to the closed rectangle.
    bool clipLine(Point& p1, Point& p2) const;
    bool lineVisible(const Point& p1, const Point& p2) const;

    void copyTo(Rect& out) const { out = *this; }
    bool operator==(const Rect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

} // namespace FTypes

// A rectangle as a reference-counted object; compared by identity, stored as
// top, left, bottom, right ("L", "T", "R", "B" as attributes).
class URect : public CmObject, public FTypes::Rect
{
public:
    URect() = default;
    URect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : FTypes::Rect(left, top, right, bottom)
    {
    }
    URect(int32_t width, int32_t height)
        : FTypes::Rect(width, height)
    {
    }
    explicit URect(const FTypes::Rect& r)
        : FTypes::Rect(r)
    {
    }
    URect(const FTypes::Point& topLeft, const FTypes::Point& bottomRight)
        : FTypes::Rect(topLeft, bottomRight)
    {
    }
    URect(const FTypes::Point& topLeft, int32_t width, int32_t height)
        : FTypes::Rect(topLeft, width, height)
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
    URect& operator=(const FTypes::Rect& other)
    {
        FTypes::Rect::operator=(other);
        return *this;
    }

    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    CM_DECLARE_CLASS(URect, CmObject)
};
