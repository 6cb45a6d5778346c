#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"

#include <cstdint>

// A growable list of vertices for the polygon drawing operations, with the
// union box of every vertex it was given (which only grows).
class UPolygon : public CmObject
{
public:
    static constexpr int32_t kGrowth = 512;
    // Values of int32 a stored polygon may hold: more is refused as damage.
    static constexpr int32_t kMaxStoredValues = 1 << 22;

    // capacity: int32 values, two per vertex.
    explicit UPolygon(int16_t capacity = 48);
    UPolygon(const UPolygon& other);
    UPolygon& operator=(const UPolygon&) = delete;
    ~UPolygon() override;

    void moveTo(const FTypes::Point& p);
    void addPoint(const FTypes::Point& p);
    void setRect(const FTypes::Rect& r);
    void clear() { count = 0; }
    void offset(int32_t dx, int32_t dy);
    void offset(const FTypes::Point& d) { offset(d.x, d.y); }
    const URect& getBounds() const { return bounds; }
    void setBounds(const FTypes::Rect& r) { bounds = r; }
    void include(const FTypes::Point& p);
    void grow();

    const int32_t* getCoordinates() const { return coordinates; }
    int32_t getCount() const { return count; }
    int32_t getCapacity() const { return capacity; }
    int32_t getPointCount() const { return count / 2; }

    // count, then the values; the bounds are not stored.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;

private:
    bool growTo(int32_t values);

    int32_t* coordinates = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    URect bounds;

    CM_DECLARE_CLASS(UPolygon, CmObject)
};

// The integer translation and scale a draw port applies on the way to its
// device: x' = x * scale + translation, back with truncating division.
class UTransform2D : public CmObject
{
public:
    UTransform2D() = default;
    explicit UTransform2D(const FTypes::Point& translation)
        : tx(translation.x)
        , ty(translation.y)
    {
    }
    UTransform2D(const UTransform2D& other)
        : CmObject(other)
        , tx(other.tx)
        , ty(other.ty)
        , sx(other.sx)
        , sy(other.sy)
    {
    }

    void reset()
    {
        tx = ty = 0;
        sx = sy = 1;
    }
    void translate(const FTypes::Point& p)
    {
        tx += p.x;
        ty += p.y;
    }
    void setScale(int32_t x, int32_t y)
    {
        sx = x;
        sy = y;
    }
    void map(FTypes::Point& p) const;
    void map(FTypes::Rect& r) const;
    void reverseMap(FTypes::Point& p) const;
    void reverseMap(FTypes::Rect& r) const;

    int32_t tx = 0;
    int32_t ty = 0;
    int32_t sx = 1;
    int32_t sy = 1;

    CM_DECLARE_CLASS_UNREGISTERED(UTransform2D, CmObject)
};
