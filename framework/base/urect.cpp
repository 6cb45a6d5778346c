/*
 * Implements the integer rectangle: placing, combining, cutting and line clipping, plus the
 * storage of URect. The edges are kept as four coordinates, and methods that must keep the size
 * read it before they move an edge. pointInside leaves out the right and bottom edges, while the
 * overlap tests, intersect and clipLine count touching edges as a hit. Nothing here sorts the
 * edges, so callers pass left and top as the smaller values.
 */
#include "framework/base/urect.h"

#include "framework/base/udrawarchive.h"
#include "framework/xml/fattributes.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(URect, CmObject)

namespace FTypes {

Rect& Rect::set(int32_t l, int32_t t, int32_t r, int32_t b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
    return *this;
}

Rect& Rect::set(const Point& topLeft, const Point& bottomRight)
{
    return set(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

Rect& Rect::set(const Point& topLeft, int32_t width, int32_t height)
{
    return set(topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height);
}

void Rect::offset(int32_t dx, int32_t dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void Rect::moveTo(const Point& topLeft)
{
    offset(topLeft.x - left, topLeft.y - top);
}

void Rect::inset(int32_t l, int32_t t, int32_t r, int32_t b)
{
    // Positive amounts shrink and negative ones grow. The edges may cross: 6 from both sides of a
    // width of 10 leaves right 2 below left.
    left += l;
    top += t;
    right -= r;
    bottom -= b;
}

bool Rect::pointInside(const Point& p) const
{
    // Half-open, so rectangles that share an edge never both contain a point: 0 to 10 holds 0 up
    // to 9.
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

bool Rect::rectInside(const Rect& inner) const
{
    return inner.left >= left && inner.top >= top && inner.right <= right && inner.bottom <= bottom;
}

bool Rect::rectOverlap(const Rect& other) const
{
    return overlapsHorizontally(other) && overlapsVertically(other);
}

bool Rect::overlapsHorizontally(const Rect& other) const
{
    // Touching is enough: for 0 to 10 and 10 to 20 this compares 10 >= 10.
    return std::min(right, other.right) >= std::max(left, other.left);
}

bool Rect::overlapsVertically(const Rect& other) const
{
    return std::min(bottom, other.bottom) >= std::max(top, other.top);
}

bool Rect::join(const Rect& other)
{
    // The result spans both rectangles, and one without area counts as well: 0,0,0,0 joined with
    // 5,5,10,10 gives 0,0,10,10.
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return !isEmpty();
}

bool Rect::bound(const Rect& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    // Without a common part the edges have crossed and are collapsed to zero size: 0 to 10 bound
    // by 20 to 30 gives left 20 and right 10, then right 20.
    if (bottom < top)
        bottom = top;
    if (right < left)
        right = left;
    return !isEmpty();
}

bool Rect::intersect(const Rect& other, Rect& out) const
{
    // All four values are computed before out is written, so out may be the same object as other.
    out.set(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom));
    if (out.right >= out.left && out.bottom >= out.top)
        return true;
    out.setEmpty();
    return false;
}

bool Rect::moveInside(const Rect& bounds)
{
    int32_t w = getWidth();
    int32_t h = getHeight();
    // Once the size fits, at most one of two opposite edges can stick out, which is why the
    // branches below are either-or. If it does not fit, nothing is changed.
    if (bounds.getWidth() < w || bounds.getHeight() < h)
        return false;
    if (left < bounds.left) {
        left = bounds.left;
        right = left + w;
    } else if (right > bounds.right) {
        right = bounds.right;
        left = right - w;
    }
    if (top < bounds.top) {
        top = bounds.top;
        bottom = top + h;
    } else if (bottom > bounds.bottom) {
        bottom = bounds.bottom;
        top = bottom - h;
    }
    return true;
}

void Rect::centerIn(const Rect& bounds)
{
    centerHorizontally(bounds);
    centerVertically(bounds);
}

void Rect::centerHorizontally(const Rect& bounds)
{
    int32_t w = getWidth();
    // A rectangle wider than the bounds sticks out on both sides: width 20 in 0 to 10 gives -10 /
    // 2, so left is -5 and right 15.
    left = bounds.left + (bounds.right - bounds.left - w) / 2;
    right = left + w;
}

void Rect::centerVertically(const Rect& bounds)
{
    int32_t h = getHeight();
    top = bounds.top + (bounds.bottom - bounds.top - h) / 2;
    bottom = top + h;
}

// The result has to stay one rectangle, so a part is cut off only where the other spans the full
// width or height; an overlap at a corner changes nothing.
void Rect::subtract(const Rect& other)
{
    if (other.left <= left && other.top <= top && right <= other.right && bottom <= other.bottom) {
        setEmpty();
        return;
    }
    int32_t il = std::max(left, other.left);
    int32_t it = std::max(top, other.top);
    int32_t ir = std::min(right, other.right);
    int32_t ib = std::min(bottom, other.bottom);
    if (ir <= il || ib <= it)
        return;
    if (ir - il >= getWidth()) {
        // The part above the cut wins: with top 0 and bottom 100, taking away 40 to 60 leaves 0 to
        // 40 and drops what lies below.
        if (top < it)
            bottom = it;
        else if (ib < bottom)
            top = ib;
    }
    // After a full-width cut il and ir equal left and right, so this block then changes nothing,
    // although the height may have shrunk.
    if (ib - it >= getHeight()) {
        if (left < il)
            right = il;
        else if (ir < right)
            left = ir;
    }
}

namespace {

// One bit per side the point lies beyond: 1 below, 2 above, 4 right, 8 left. Points on an edge get
// 0.
int32_t rectOutcode(const Rect& r, const Point& p)
{
    int32_t code = 0;
    if (p.y > r.bottom)
        code |= 1;
    else if (p.y < r.top)
        code |= 2;
    if (p.x > r.right)
        code |= 4;
    else if (p.x < r.left)
        code |= 8;
    return code;
}

} // namespace

bool Rect::clipLine(Point& p1, Point& p2) const
{
    int32_t c1 = rectOutcode(*this, p1);
    int32_t c2 = rectOutcode(*this, p2);
    if (c1 == 0 && c2 == 0)
        return true;
    // A shared bit means that both ends lie beyond the same side, so no part of the line can reach
    // the rectangle.
    if (c1 & c2)
        return false;
    // Straight lines have no finite slope to clip with: clamp them instead.
    if (p1.x == p2.x || p1.y == p2.y) {
        // The shared coordinate is within range, or both ends would have had a common bit, so
        // clamping only slides the ends along the line.
        p1.constrain(*this);
        p2.constrain(*this);
        return true;
    }
    // The ends differ in x and y here, so the slope is finite and not zero, and the divisions by m
    // below are defined.
    double m = (double(p2.y) - p1.y) / (double(p2.x) - p1.x);
    double c = p1.y - p1.x * m;
    // Each pass moves one end onto an edge; truncation could make the ends
    // trade places with an edge for ever, so the passes are counted.
    for (int32_t pass = 0; pass < 16; ++pass) {
        // Works on p1 until it is inside, then on p2. For edges 0 to 10 and a line from (-10,-5)
        // to (10,5), m is 0.5 and c is 0; p1 has code 10, moves to the top edge at (0,0), and one
        // pass is enough.
        bool first = c1 != 0;
        Point& p = first ? p1 : p2;
        int32_t code = first ? c1 : c2;
        if (code & 1) {
            p.y = bottom;
            p.x = int32_t((bottom - c) / m);
        } else if (code & 2) {
            p.y = top;
            p.x = int32_t((top - c) / m);
        } else {
            p.x = (code & 4) ? right : left;
            p.y = int32_t(p.x * m + c);
        }
        (first ? c1 : c2) = rectOutcode(*this, p);
        if (c1 == 0 && c2 == 0)
            return true;
        // A moved end can land beyond the same side as the other one: the line passes a corner
        // outside. The ends may have changed even though the result is false.
        if (c1 & c2)
            return false;
    }
    return false;
}

bool Rect::lineVisible(const Point& p1, const Point& p2) const
{
    // clipLine moves the points it is given, so it gets copies.
    Point a = p1;
    Point b = p2;
    return clipLine(a, b);
}

} // namespace FTypes

bool URect::load(FArchive& archive)
{
    FStream* s = archive.getStream();
    if (!s)
        return drawArchiveDone(archive, false);
    // The stream order is top, left, bottom, right, and store must write the same. Later fields
    // are read even after a failure, and ok remembers it.
    bool ok = s->readInt32(top);
    ok = s->readInt32(left) && ok;
    ok = s->readInt32(bottom) && ok;
    ok = s->readInt32(right) && ok;
    return drawArchiveDone(archive, ok);
}

bool URect::store(FArchive& archive) const
{
    FStream* s = archive.getStream();
    bool ok = s && s->writeInt32(top) && s->writeInt32(left) && s->writeInt32(bottom) && s->writeInt32(right);
    return drawArchiveDone(archive, ok);
}

bool URect::storeAttributes(FAttributes& list) const
{
    list.setIntAttribute("L", left);
    list.setIntAttribute("T", top);
    list.setIntAttribute("R", right);
    list.setIntAttribute("B", bottom);
    return true;
}

bool URect::loadAttributes(FAttributes& list)
{
    // The attribute form goes by key, so order does not matter here, and missing keys do not make
    // the load fail.
    list.getInt32("L", left);
    list.getInt32("T", top);
    list.getInt32("R", right);
    list.getInt32("B", bottom);
    return true;
}
