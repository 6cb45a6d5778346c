/*
 * Does the geometry of Point and the storage of UPoint. Distances and projections are computed in
 * double, so differences and squares of 32-bit coordinates do not overflow. The binary form
 * depends on its order, x before y, and ends in drawArchiveDone, which marks the archive after a
 * failure; the attribute form goes by key.
 */
#include "framework/base/upoint.h"

#include "framework/base/udrawarchive.h"
#include "framework/base/urect.h"
#include "framework/xml/fattributes.h"

#include <cmath>

CM_IMPLEMENT_CLASS(UPoint, CmObject)

namespace FTypes {

// Right and bottom edges are allowed here but lie outside for isInside: with edges 0 and 10, x =
// 15 becomes 10, which is not inside.
bool Point::constrain(const Rect& rect)
{
    if (x < rect.left)
        x = rect.left;
    else if (x > rect.right)
        x = rect.right;
    if (y < rect.top)
        y = rect.top;
    else if (y > rect.bottom)
        y = rect.bottom;
    return true;
}

bool Point::isInside(const Rect& rect) const
{
    return rect.pointInside(*this);
}

double Point::distance(const Point& other) const
{
    double dx = double(x) - other.x;
    double dy = double(y) - other.y;
    return std::sqrt(dx * dx + dy * dy);
}

double Point::angle(const Point& other) const
{
    // The arctangent of a slope cannot tell opposite directions apart: from the origin, (1,1) and
    // (-1,-1) both give a quarter of pi.
    return std::atan((double(other.y) - y) / (double(other.x) - x));
}

double Point::length() const
{
    return std::sqrt(double(x) * x + double(y) * y);
}

Point Point::project(const Point& direction) const
{
    double dx = direction.x;
    double dy = direction.y;
    double d = dx * dx + dy * dy;
    // A zero direction would divide by zero; with 1 the factor is 0 and the result is the origin.
    if (d == 0)
        d = 1;
    double f = (x * dx + y * dy) / d;
    return Point(int32_t(f * dx), int32_t(f * dy));
}

} // namespace FTypes

bool UPoint::load(FArchive& archive)
{
    FStream* s = archive.getStream();
    if (!s)
        return drawArchiveDone(archive, false);
    bool ok = s->readInt32(x);
    ok = s->readInt32(y) && ok;
    return drawArchiveDone(archive, ok);
}

bool UPoint::store(FArchive& archive) const
{
    FStream* s = archive.getStream();
    bool ok = s && s->writeInt32(x) && s->writeInt32(y);
    return drawArchiveDone(archive, ok);
}

bool UPoint::storeAttributes(FAttributes& list) const
{
    list.setIntAttribute("H", x);
    list.setIntAttribute("V", y);
    return true;
}

bool UPoint::loadAttributes(FAttributes& list)
{
    list.getInt32("H", x);
    // Whether the keys were found is not reported: the load returns true either way.
    list.getInt32("V", y);
    return true;
}
