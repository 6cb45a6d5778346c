/*
 * Pins down the integer geometry of points, rectangles, polygons and the scaling transform, above
 * all at edges, with empty shapes and in rounding. Most rectangle operations change the object in
 * place and report success through their result, so the tests check both. The archive tests write
 * objects to bytes and read them back through the shared helpers, or feed hand-made streams that
 * are too short, to show which values a failed load leaves behind.
 */
#include "framework/gui/draw/tests/draw_test_support.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/base/urect.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using FTypes::Point;
using FTypes::Rect;

// A failure in here is reported at the line of this helper and not at the caller's, so the printed
// coordinates help to tell which check it was.
void expectRect(const Rect& r, int32_t l, int32_t t, int32_t rr, int32_t b)
{
    EXPECT_EQ(r, Rect(l, t, rr, b)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

TEST(Geometry, HitTestsAreHalfOpenAndOverlapTestsClosed)
{
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.pointInside(Point(0, 0)));
    EXPECT_FALSE(r.pointInside(Point(10, 5)));
    EXPECT_FALSE(r.pointInside(Point(5, 10)));
    EXPECT_TRUE(r.rectOverlap(Rect(10, 0, 20, 10))); // sharing an edge
    EXPECT_FALSE(r.rectOverlap(Rect(11, 0, 20, 10)));
    EXPECT_TRUE(r.rectInside(Rect(0, 0, 10, 10)));
    Point p(15, 15);
    r.constrain(p);
    EXPECT_EQ(p, Point(10, 10)); // the right and bottom edge count
    EXPECT_TRUE(Rect(5, 5, 5, 9).isEmpty());
    EXPECT_TRUE(Rect(9, 0, 5, 9).isEmpty()); // inverted stays inverted
}

TEST(Geometry, JoinBoundAndIntersect)
{
    Rect j(10, 10, 20, 20);
    EXPECT_TRUE(j.join(Rect()));
    expectRect(j, 0, 0, 20, 20); // an empty rectangle still pulls to the origin

    Rect b(0, 0, 10, 10);
    // Nothing overlaps, so the result is false and the rectangle collapses onto the nearest corner
    // of the bounds, (20, 20). intersect() below differs: without overlap it sets the output to
    // zeros.
    EXPECT_FALSE(b.bound(Rect(20, 20, 30, 30)));
    expectRect(b, 20, 20, 20, 20); // zero size, not all zero

    Rect out(1, 1, 1, 1);
    EXPECT_FALSE(Rect(0, 0, 10, 10).intersect(Rect(20, 20, 30, 30), out));
    expectRect(out, 0, 0, 0, 0);
    // Sharing the edge x = 10 is enough for a result, which has no width but keeps its height.
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersect(Rect(10, 0, 20, 10), out));
    expectRect(out, 10, 0, 10, 10);
}

TEST(Geometry, CentreMoveInsideAndSubtract)
{
    Rect c(0, 0, 3, 3);
    // The spare room is 10 - 3 = 7, and half of it, 3.5, is cut to 3, so the odd pixel ends up on
    // the right and at the bottom.
    c.centerIn(Rect(0, 0, 10, 10));
    expectRect(c, 3, 3, 6, 6);

    Rect m(-5, 8, 5, 18);
    // The height is 10 and the bounds offer 8, so the call refuses and leaves the horizontal
    // position alone too, although that part would fit.
    EXPECT_FALSE(m.moveInside(Rect(0, 0, 100, 8))); // taller than the bounds
    expectRect(m, -5, 8, 5, 18);
    EXPECT_TRUE(m.moveInside(Rect(0, 0, 100, 100)));
    expectRect(m, 0, 8, 10, 18);

    // The result must be a single rectangle, so a cut takes something away just where it spans the
    // full width or height. Where two pieces would remain, one is kept.
    struct
    {
        Rect cut;
        Rect expected;
    } cases[] = {
        { Rect(-5, 40, 105, 60), Rect(0, 0, 100, 40) },   // a band across the middle keeps the top
        { Rect(-5, -5, 105, 30), Rect(0, 30, 100, 100) }, // a band over the top keeps the bottom
        { Rect(40, 40, 60, 60), Rect(0, 0, 100, 100) },   // a hole changes nothing
        { Rect(70, -1, 101, 101), Rect(0, 0, 70, 100) },  // the right part goes
        { Rect(-1, -1, 101, 101), Rect() },               // all of it
    };
    for (auto& c2 : cases) {
        Rect r(0, 0, 100, 100);
        r.subtract(c2.cut);
        EXPECT_EQ(r, c2.expected) << c2.cut.left << "," << c2.cut.top;
    }
}

TEST(Geometry, LinesAreClippedToTheClosedRectangle)
{
    Rect r(0, 0, 100, 100);
    Point a(-50, -50), b(150, 150);
    // Both end points are moved in place. The line runs through two opposite corners, and the
    // closed rectangle keeps both of them.
    ASSERT_TRUE(r.clipLine(a, b));
    EXPECT_EQ(a, Point(0, 0));
    EXPECT_EQ(b, Point(100, 100));
    EXPECT_FALSE(r.lineVisible(Point(-10, 200), Point(-5, 300)));
    EXPECT_FALSE(r.lineVisible(Point(150, -10), Point(250, 50)));
    // Straight lines have no slope to divide by: they are clamped.
    Point v1(50, -20), v2(50, 300);
    EXPECT_TRUE(r.clipLine(v1, v2));
    EXPECT_EQ(v1, Point(50, 0));
    EXPECT_EQ(v2, Point(50, 100));
}

TEST(Geometry, PointMeasures)
{
    EXPECT_DOUBLE_EQ(Point(0, 0).distance(Point(3, 4)), 5.0);
    EXPECT_DOUBLE_EQ(Point(3, 4).length(), 5.0);
    // Angles are in radians from the positive x axis, so a point straight along y lies at a
    // quarter turn.
    EXPECT_DOUBLE_EQ(Point(0, 0).angle(Point(0, 5)), M_PI / 2);
    EXPECT_EQ(Point(3, 7).project(Point(1, 0)), Point(3, 0));
    // A zero vector has no direction and no length to divide by, so the projection is the origin.
    EXPECT_EQ(Point(3, 7).project(Point(0, 0)), Point(0, 0));
}

TEST(Geometry, RectangleArchiveHoldsTopLeftBottomRight)
{
    URect r(1, 2, 3, 4);
    DrawBytes fields = drawFieldBytes(r);
    // Four 32-bit numbers and nothing else. The assertion also protects the copy of 16 bytes
    // below.
    ASSERT_EQ(fields.size(), 16u);
    int32_t v[4];
    memcpy(v, fields.data(), 16);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 1);
    EXPECT_EQ(v[2], 4);
    EXPECT_EQ(v[3], 3);

    UPoint p(-7, 9);
    auto objects = drawReadObjects(drawArchiveBytes({ &r, &p }), 2);
    ASSERT_NE(drawAs<URect>(objects[0]), nullptr);
    EXPECT_EQ(*static_cast<Rect*>(drawAs<URect>(objects[0])), Rect(1, 2, 3, 4));
    ASSERT_NE(drawAs<UPoint>(objects[1]), nullptr);
    EXPECT_EQ(*static_cast<Point*>(drawAs<UPoint>(objects[1])), Point(-7, 9));
    drawRelease(objects);
}

TEST(Geometry, AShortStreamFailsTheLoad)
{
    FMemoryStream stream;
    // The stream holds one number, which goes to top because top is stored first. The other fields
    // lose their old 9 instead of keeping it, so a caller must look at the result or the archive's
    // error.
    stream.writeInt32(5);
    stream.rewind();
    FNewArchive archive(&stream, false);
    URect r(9, 9, 9, 9);
    EXPECT_FALSE(r.load(archive));
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.left, 0); // what could not be read is 0
    EXPECT_NE(archive.getError(), 0);
}

TEST(Geometry, AttributesLeaveMissingMembersAlone)
{
    FAttributes list;
    URect(1, 2, 3, 4).storeAttributes(list);
    EXPECT_EQ(list.getInt64("L"), 1);
    EXPECT_EQ(list.getInt64("B"), 4);
    URect back;
    back.loadAttributes(list);
    EXPECT_EQ(back, Rect(1, 2, 3, 4));

    FAttributes onlyH;
    onlyH.setIntAttribute("H", 12);
    UPoint p(1, 2);
    // One attribute is enough for success: x takes 12 and y keeps its 2.
    EXPECT_TRUE(p.loadAttributes(onlyH));
    EXPECT_EQ(p, Point(12, 2));
}

TEST(Polygon, GrowsBy512AndKeepsItsVertices)
{
    // Capacity counts coordinates, not points: 4 holds two points, and the third makes it grow to
    // 4 + 512 = 516.
    UPolygon poly(4);
    poly.moveTo(Point(1, 2));
    poly.addPoint(Point(3, 4));
    EXPECT_EQ(poly.getCapacity(), 4);
    poly.addPoint(Point(5, 6));
    EXPECT_EQ(poly.getCapacity(), 516);
    ASSERT_EQ(poly.getCount(), 6);
    const int32_t expected[] = { 1, 2, 3, 4, 5, 6 };
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(poly.getCoordinates()[i], expected[i]);
}

TEST(Polygon, BoundsOnlyGrow)
{
    UPolygon poly;
    poly.moveTo(Point(0, 0));
    poly.addPoint(Point(100, 0));
    poly.addPoint(Point(50, 80));
    // Clearing drops the vertices but not the bounds. The second triangle lies inside the old
    // bounds, and offset() does not move them either, so the first triangle's extent remains.
    poly.clear();
    poly.moveTo(Point(10, 10));
    poly.addPoint(Point(20, 10));
    poly.addPoint(Point(15, 20));
    poly.offset(1000, 1000);
    EXPECT_EQ(poly.getBounds(), Rect(0, 0, 100, 80));

    UPolygon box;
    box.setRect(Rect(10, 20, 30, 40));
    // Four corners as x, y pairs: left top, right top, right bottom, left bottom.
    const int32_t expected[] = { 10, 20, 30, 20, 30, 40, 10, 40 };
    ASSERT_EQ(box.getCount(), 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(box.getCoordinates()[i], expected[i]);
    EXPECT_EQ(box.getBounds(), Rect(10, 20, 30, 40));
}

TEST(Polygon, StoredVerticesGrowTheReader)
{
    UPolygon big(48);
    for (int32_t i = 0; i < 300; ++i)
        big.addPoint(Point(i, -i));
    auto objects = drawReadObjects(drawArchiveBytes({ &big }), 1);
    auto* back = drawAs<UPolygon>(objects[0]);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getCount(), 600);
    EXPECT_GE(back->getCapacity(), 600);
    // Point 299 is the last of 300, so its pair sits at 598 and 599. The 600 numbers exceed the 48
    // the polygon started with.
    EXPECT_EQ(back->getCoordinates()[598], 299);
    EXPECT_EQ(back->getCoordinates()[599], -299);
    drawRelease(objects);
}

TEST(Polygon, ACountBeyondTheStreamIsRefused)
{
    // Each count disagrees with the single number that follows it: far too large, negative, or
    // just more than is there. The capacity check makes sure that memory is not reserved on the
    // strength of the count, allowing one growth step from 4 to 516.
    for (int32_t count : { 0x7FFFFFF0, -4, 3, 1000 }) {
        FMemoryStream stream;
        stream.writeInt32(count);
        stream.writeInt32(1);
        stream.rewind();
        FNewArchive archive(&stream, false);
        UPolygon poly(4);
        EXPECT_FALSE(poly.load(archive)) << count;
        EXPECT_LE(poly.getCapacity(), 516) << count;
    }
}

TEST(Transform, MapsForwardAndBack)
{
    UTransform2D t(Point(10, 10));
    t.setScale(2, 2);
    Point p(5, 5);
    // The scale comes first and the origin is added afterwards: 5 * 2 + 10 = 20. The reverse
    // subtracts first: (20 - 10) / 2 = 5.
    t.map(p);
    EXPECT_EQ(p, Point(20, 20));
    t.reverseMap(p);
    EXPECT_EQ(p, Point(5, 5));

    UTransform2D half;
    half.setScale(2, 2);
    Point neg(-3, 0);
    // -3 / 2 is -1.5 and becomes -1; rounding down would give -2.
    half.reverseMap(neg);
    EXPECT_EQ(neg.x, -1); // toward zero

    Rect r(20, 20, 40, 40);
    t.reverseMap(r);
    EXPECT_EQ(r, Rect(5, 5, 15, 15));
    EXPECT_STREQ(t.getClass()->getName(), "CmObject"); // no descriptor of its own
}

} // namespace
