/*
 * Checks that pens, brushes and shadows survive being stored and loaded. Objects are written to
 * archive bytes and read back as a list that the test must release; brushes and shadows also go
 * through attribute lists. Other tests pin down the defaults, what equality takes into account,
 * how a brush holds its bitmap, and how an older brush record is read.
 */
#include "framework/gui/draw/tests/draw_test_support.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/ushadow.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

namespace {

TEST(Pen, RoundTripsThroughAnArchive)
{
    UPen pen(UColor(12));
    pen.mode = 1;
    pen.style = UPen::kStyleFocus;
    pen.width = 3;
    pen.alpha = 0.25f;
    pen.antialias = true;
    auto objects = drawReadObjects(drawArchiveBytes({ &pen }), 1);
    auto* back = drawAs<UPen>(objects[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->color.isEqual(UColor(12)));
    EXPECT_EQ(back->style, UPen::kStyleFocus);
    EXPECT_EQ(back->width, 3);
    // 0.25 has an exact binary form, so the value can be compared without a tolerance.
    EXPECT_EQ(back->alpha, 0.25f);
    EXPECT_TRUE(back->antialias);
    // The checks on back come first, because it points into the list that is released here.
    drawRelease(objects);
    EXPECT_TRUE(UPen().color.isEqual(UColor(0)));
    EXPECT_EQ(UPen().width, 1);
}

TEST(Brush, RoundTripsThroughArchivesAndAttributes)
{
    UBrush brush(UColor(27));
    brush.mode = 1;
    brush.pattern = 5;
    brush.alpha = 0.5f;
    brush.antialias = true;
    UBrush copy(brush);
    EXPECT_EQ(copy.alpha, 0.5f);
    EXPECT_TRUE(copy.antialias);

    auto objects = drawReadObjects(drawArchiveBytes({ &brush }), 1);
    auto* back = drawAs<UBrush>(objects[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(*back == brush);
    // The pattern needs its own check, since the equality above leaves it out.
    EXPECT_EQ(back->pattern, 5);
    drawRelease(objects);

    FAttributes list;
    EXPECT_TRUE(brush.storeAttributes(list));
    ASSERT_NE(list.getAttributes("Color"), nullptr);
    EXPECT_EQ(list.getAttributes("Color")->getInt64("Red"), 0xFF00);
    UBrush loaded;
    EXPECT_TRUE(loaded.loadAttributes(list));
    EXPECT_TRUE(loaded == brush);
    EXPECT_EQ(loaded.pattern, 5);

    // A missing attribute leaves the field as it was, so 0.75 set beforehand must survive the
    // load.
    list.remove("Alpha");
    UBrush keeps;
    keeps.alpha = 0.75f;
    keeps.loadAttributes(list);
    EXPECT_EQ(keeps.alpha, 0.75f);
}

TEST(Brush, ComparesWithoutPatternAndHoldsItsBitmap)
{
    UBrush a, b;
    b.pattern = 9;
    EXPECT_TRUE(a == b);
    b.antialias = true;
    EXPECT_TRUE(a != b);

    // The creator holds 1 reference, the brush makes it 2 and its copy 3. Assigning a brush
    // without a bitmap gives the copy's reference back, and the end of the scope the other,
    // leaving 1 for the final release.
    auto* bitmap = new CmObject;
    {
        UBrush withBitmap(bitmap);
        EXPECT_TRUE(withBitmap.color.isEqual(UColor(0)));
        EXPECT_EQ(bitmap->getRefCount(), 2);
        UBrush copy(withBitmap);
        EXPECT_EQ(bitmap->getRefCount(), 3);
        copy = a;
        EXPECT_EQ(bitmap->getRefCount(), 2);
    }
    EXPECT_EQ(bitmap->getRefCount(), 1);
    bitmap->release();
}

TEST(Brush, VersionOneBrushesHaveNoAntialias)
{
    UBrush brush(UColor(12));
    brush.antialias = true;
    // The point behind the brush shows whether reading stops at the right byte: if the brush took
    // two bytes too many or too few, the coordinates would be wrong.
    UPoint after(31, 41);
    DrawBytes bytes = drawArchiveBytes({ &brush, &after });
    // Rewrite the record as version 1 wrote it: version 1, no antialias value.
    int64_t name = drawFind(bytes, "UBrush");
    ASSERT_GE(name, 0);
    // The version follows the six letters of the name and one more byte. It is two bytes, low byte
    // first, with the four-byte object size behind it.
    size_t version = size_t(name) + 7;
    bytes[version] = 1;
    bytes[version + 1] = 0;
    size_t sizeField = version + 2;
    int32_t objectSize;
    memcpy(&objectSize, bytes.data() + sizeField, 4);
    ASSERT_EQ(objectSize, 16);
    // The antialias value is the last 2 of the 16 bytes, at offsets 14 and 15. The size must
    // shrink to 14 together with the data, or the record would claim bytes of the next object.
    objectSize -= 2;
    memcpy(bytes.data() + sizeField, &objectSize, 4);
    bytes.erase(bytes.begin() + int64_t(sizeField + 4 + 14), bytes.begin() + int64_t(sizeField + 4 + 16));

    // Starting at -1 shows that the reader really reported 0.
    int32_t error = -1;
    auto objects = drawReadObjects(bytes, 2, &error);
    EXPECT_EQ(error, 0);
    auto* back = drawAs<UBrush>(objects[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->antialias);
    EXPECT_TRUE(back->color.isEqual(UColor(12)));
    auto* point = drawAs<UPoint>(objects[1]);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->x, 31);
    EXPECT_EQ(point->y, 41);
    drawRelease(objects);
}

TEST(Shadow, DefaultsAndEquality)
{
    UShadow s;
    EXPECT_EQ(s.getOffset().x, 1);
    EXPECT_EQ(s.getOffset().y, 1);
    EXPECT_TRUE(s.getColor().isEqual(UColor(0)));
    EXPECT_FLOAT_EQ(s.getAlpha(), 0.333f);
    EXPECT_EQ(s.getBlurFactor(), 0.0f);
    EXPECT_FLOAT_EQ(float(s.getDrawingColor().alpha), 0.333f);

    UShadow t(s);
    EXPECT_TRUE(t == s);
    t.setBlurFactor(2);
    EXPECT_TRUE(t != s);
}

TEST(Shadow, RoundTripsAndRebuildsItsDrawingColour)
{
    UShadow s(FTypes::Point(3, -2), UColor(12), 4.0f, 0.5f);
    auto objects = drawReadObjects(drawArchiveBytes({ &s }), 1);
    auto* back = drawAs<UShadow>(objects[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(*back == s);
    // The drawing colour is derived from the stored colour: 0xFF00 is 65280, and divided by 65536
    // it gives 0.99609375.
    EXPECT_NEAR(back->getDrawingColor().red, 0xFF00 / 65536.0, 1e-9);
    drawRelease(objects);

    FAttributes list;
    s.storeAttributes(list);
    UShadow loaded;
    EXPECT_TRUE(loaded.loadAttributes(list));
    EXPECT_TRUE(loaded == s);
    // Loading changes what is drawn, not only the fields.
    EXPECT_NEAR(loaded.getDrawingColor().red, 0xFF00 / 65536.0, 1e-9);
    EXPECT_DOUBLE_EQ(loaded.getDrawingColor().alpha, 0.5);
}

} // namespace
