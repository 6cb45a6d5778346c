/*
 * Keeps polygon vertices in one flat array of alternating x and y values, and maps points and
 * rectangles through an integer scale and translation. Counts and capacities are in values, two
 * per vertex, so count has to stay even. Adding a vertex grows the array when needed and widens
 * the bounds; loading fills the same array after checking the stored count.
 */
#include "framework/gui/draw/upolygon.h"

#include "framework/base/udrawarchive.h"

#include <algorithm>
#include <cstring>
#include <new>

CM_IMPLEMENT_CLASS(UPolygon, CmObject)

UPolygon::UPolygon(int16_t cap)
    : bounds(32000, 32000, -32000, -32000)
{
    // Zero or less allocates nothing; the array then comes with the first point added.
    capacity = cap > 0 ? cap : 0;
    if (capacity)
        coordinates = new int32_t[size_t(capacity)];
}

UPolygon::UPolygon(const UPolygon& other)
    : CmObject(other)
    , count(other.count)
    , capacity(other.capacity)
    , bounds(other.bounds)
{
    if (capacity) {
        coordinates = new int32_t[size_t(capacity)];
        std::copy(other.coordinates, other.coordinates + count, coordinates);
    }
}

UPolygon::~UPolygon()
{
    delete[] coordinates;
}

bool UPolygon::growTo(int32_t values)
{
    if (values <= capacity)
        return true;
    int32_t newCapacity = capacity;
    // Grows in steps of 512: from 48, a request for 50 values gives 560.
    while (newCapacity < values)
        newCapacity += kGrowth;
    auto* grown = new (std::nothrow) int32_t[size_t(newCapacity)];
    // On failure the old array and its values are still intact, and addPoint then drops the new
    // point.
    if (!grown)
        return false;
    if (count)
        std::copy(coordinates, coordinates + count, grown);
    delete[] coordinates;
    coordinates = grown;
    capacity = newCapacity;
    return true;
}

void UPolygon::grow()
{
    growTo(capacity + kGrowth);
}

void UPolygon::include(const FTypes::Point& p)
{
    // The bounds start inverted, so a first point (5, 7) sets both sides: left and right 5, top
    // and bottom 7.
    bounds.left = std::min(bounds.left, p.x);
    bounds.right = std::max(bounds.right, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.bottom = std::max(bounds.bottom, p.y);
}

void UPolygon::moveTo(const FTypes::Point& p)
{
    // Restarts the list but not the bounds, which may then be larger than the current vertices.
    count = 0;
    addPoint(p);
}

void UPolygon::addPoint(const FTypes::Point& p)
{
    // Room is made for the whole pair before either value is written, so no half vertex is left
    // behind.
    if (count + 2 > capacity && !growTo(count + 2))
        return;
    coordinates[count++] = p.x;
    coordinates[count++] = p.y;
    include(p);
}

void UPolygon::setRect(const FTypes::Rect& r)
{
    moveTo(FTypes::Point(r.left, r.top));
    addPoint(FTypes::Point(r.right, r.top));
    addPoint(FTypes::Point(r.right, r.bottom));
    addPoint(FTypes::Point(r.left, r.bottom));
}

void UPolygon::offset(int32_t dx, int32_t dy)
{
    for (int32_t i = 0; i + 1 < count; i += 2) {
        coordinates[i] += dx;
        coordinates[i + 1] += dy;
    }
}

bool UPolygon::store(FArchive& archive) const
{
    FStream* s = archive.getStream();
    bool ok = s && s->writeInt32(count) && s->writeInt32Array(coordinates, count);
    return drawArchiveDone(archive, ok);
}

bool UPolygon::load(FArchive& archive)
{
    FStream* s = archive.getStream();
    int32_t n = 0;
    if (!s || !s->readInt32(n))
        return drawArchiveDone(archive, false);
    // A count that is negative, odd or beyond any drawing is damage, not a
    // reason to allocate.
    if (n < 0 || (n & 1) || n > kMaxStoredValues)
        return drawArchiveDone(archive, false);
    // Where the stream can tell its length, the count is held against the bytes left before memory
    // is taken: 1000 values need 4000 bytes. Up to this check a failure leaves the old vertices as
    // they were.
    int64_t at = s->tell();
    int64_t end = at >= 0 ? s->seek(0, kSeekEnd) : -1;
    if (end >= 0 && s->seek(at, kSeekSet) != at)
        return drawArchiveDone(archive, false);
    if ((end >= 0 && int64_t(n) * 4 > end - at) || !growTo(n))
        return drawArchiveDone(archive, false);
    for (int32_t i = 0; i < n; ++i) {
        if (!s->readInt32(coordinates[i])) {
            // Rounds down to whole vertices: a failure at value 5 keeps 4 values, two vertices.
            count = i & ~1;
            return drawArchiveDone(archive, false);
        }
    }
    count = n;
    return drawArchiveDone(archive, true);
}

void UTransform2D::map(FTypes::Point& p) const
{
    p.x = p.x * sx + tx;
    p.y = p.y * sy + ty;
}

void UTransform2D::map(FTypes::Rect& r) const
{
    r.left = r.left * sx + tx;
    r.top = r.top * sy + ty;
    r.right = r.right * sx + tx;
    r.bottom = r.bottom * sy + ty;
}

void UTransform2D::reverseMap(FTypes::Point& p) const
{
    // Undoes map in reverse order, translation first. With scale 2 and translation 3, 10 maps to
    // 23 and comes back as 10; 24 also gives 10, since 21 / 2 truncates.
    p.x -= tx;
    p.y -= ty;
    // A scale of 0 would divide by nothing: it is taken as no scale.
    if (sx != 1 && sx != 0)
        p.x /= sx;
    if (sy != 1 && sy != 0)
        p.y /= sy;
}

void UTransform2D::reverseMap(FTypes::Rect& r) const
{
    FTypes::Point a(r.left, r.top);
    FTypes::Point b(r.right, r.bottom);
    reverseMap(a);
    reverseMap(b);
    r.set(a, b);
}
