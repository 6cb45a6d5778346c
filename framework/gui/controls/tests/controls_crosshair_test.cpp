/*
 * Checks the cross-hair cursor at three levels: the stripe rectangles it computes, the regions it
 * invalidates when shown, moved or hidden, and the pixels it leaves in a window. The first tests
 * drive a UCrossHairCursor directly on a ViewsRoot, whose invalid list collects the invalidated
 * rectangles and is cleared between steps. Later ones go through UCrossHairView, which turns mouse
 * enter, move and leave into showing, moving and hiding its cursor. The last covers the text form
 * of the mask width.
 */
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/commands/gaction.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/controls/ucrosshaircursor.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/headless.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class CrossHairTest : public ::testing::Test
{
protected:
    // The settings are static and so shared by all cursors in the process. Resetting them on both
    // sides keeps a changed line style from reaching the next test, or one from another fixture.
    void SetUp() override { UCrossHairCursor::resetSettings(); }
    void TearDown() override { UCrossHairCursor::resetSettings(); }
};

TEST_F(CrossHairTest, StripesSpanTheMaskAroundTheLine)
{
    ViewsRoot root(FTypes::Rect(0, 0, 200, 100));
    UCrossHairCursor cursor(&root, 0);
    cursor.applySettings();
    EXPECT_EQ(cursor.getCursorMaskWidth(), 2);
    cursor.moveTo(FTypes::Point(50, 40));
    FTypes::Rect vertical, horizontal;
    cursor.getStripeRects(vertical, horizontal);
    EXPECT_TRUE(viewsRectIs(vertical, 48, 0, 54, 100)) << "x - 2 to x + 4";
    EXPECT_TRUE(viewsRectIs(horizontal, 0, 38, 200, 44));
    UCrossHairCursor vertical1(&root, UCrossHairCursor::kVerticalOnly);
    vertical1.applySettings();
    // The horizontal rectangle still holds the first cursor's stripe here, so finding it empty
    // proves that the call overwrites both outputs even for a style with one stripe.
    vertical1.getStripeRects(vertical, horizontal);
    EXPECT_TRUE(horizontal.isEmpty());
}

TEST_F(CrossHairTest, ShowingAndMovingInvalidateOnlyTheStripesThatMove)
{
    ViewsRoot root(FTypes::Rect(0, 0, 200, 100));
    UCrossHairCursor cursor(&root, 0);
    cursor.applySettings();
    cursor.moveTo(FTypes::Point(50, 40));
    EXPECT_TRUE(root.invalid.empty()) << "a hidden cursor invalidates nothing";
    cursor.show();
    ASSERT_EQ(root.invalid.size(), 2u);
    root.invalid.clear();
    cursor.moveTo(FTypes::Point(60, 40));
    // A move along one axis gives the stripe's old place and then its new one: 48 to 54 for x =
    // 50, 58 to 64 for x = 60. A move along both axes therefore gives four.
    ASSERT_EQ(root.invalid.size(), 2u) << "only the vertical stripe moves";
    EXPECT_TRUE(viewsRectIs(root.invalid[0], 48, 0, 54, 100));
    EXPECT_TRUE(viewsRectIs(root.invalid[1], 58, 0, 64, 100));
    root.invalid.clear();
    cursor.moveTo(FTypes::Point(60, 40));
    EXPECT_TRUE(root.invalid.empty()) << "the same point does nothing";
    cursor.moveTo(FTypes::Point(61, 41));
    EXPECT_EQ(root.invalid.size(), 4u);
    root.invalid.clear();
    cursor.hide();
    EXPECT_EQ(root.invalid.size(), 2u);
    EXPECT_FALSE(cursor.isShown());
}

TEST_F(CrossHairTest, VerticalOnlyCursorNeverInvalidatesAHorizontalStripe)
{
    ViewsRoot root(FTypes::Rect(0, 0, 200, 100));
    UCrossHairCursor cursor(&root, UCrossHairCursor::kVerticalOnly);
    cursor.applySettings();
    cursor.show();
    cursor.moveTo(FTypes::Point(10, 70));
    for (const FTypes::Rect& r : root.invalid)
        EXPECT_EQ(r.getHeight(), 100) << "vertical stripes only";
    // One stripe from show, then the old and the new place from moveTo.
    EXPECT_EQ(root.invalid.size(), 3u);
}

// A shown cross-hair view in a window: a 3-pixel white band around a black line.
TEST_F(CrossHairTest, DrawnCursorIsALineInAMaskBand)
{
    auto owned = std::make_unique<platform::ui::HeadlessBackend>();
    // setBackend takes over the ownership, so a plain pointer is kept to read the window record
    // later.
    platform::ui::HeadlessBackend* ui = owned.get();
    platform::ui::setBackend(std::move(owned));
    UCrossHairCursor::setLineStyle(0);
    auto* w = new UWindow(FTypes::Rect(0, 0, 200, 100), "w", 0);
    w->createPlatformWindow();
    auto* view = new UCrossHairView(FTypes::Rect(0, 0, 200, 100));
    w->addView(view);
    view->getCrossHair()->applySettings();
    view->onMouseEnter(FTypes::Point(50, 40));
    w->show();
    w->drawEvent(FTypes::Rect(0, 0, 200, 100));
    w->presentImmediateDrawing();
    platform::ui::HeadlessBackend::WindowRecord r;
    ASSERT_TRUE(ui->getWindowRecord(w->getPlatformWindow(), r));
    // The window is 200 pixels wide, so (50, 10) is entry 10 * 200 + 50 = 2050. The mask drops the
    // top byte and leaves the colour.
    auto at = [&](int32_t x, int32_t y) { return r.pixels[size_t(y) * 200 + size_t(x)] & 0xFFFFFF; };
    const uint32_t ground = at(10, 10);
    EXPECT_EQ(at(50, 10), 0x000000u) << "the line";
    EXPECT_EQ(at(49, 10), 0xFFFFFFu);
    EXPECT_EQ(at(51, 10), 0xFFFFFFu);
    // The stripe rectangle for x = 50 starts at 48, yet the band painted covers only 49 to 51: the
    // invalidated area is wider than the drawing.
    EXPECT_EQ(at(48, 10), ground);
    EXPECT_EQ(at(52, 10), ground);
    EXPECT_EQ(at(150, 40), 0x000000u) << "the horizontal line";
    EXPECT_EQ(at(150, 39), 0xFFFFFFu);
    EXPECT_EQ(at(150, 42), ground);
    w->release();
    platform::ui::setBackend(nullptr);
}

TEST_F(CrossHairTest, ViewForwardsTheMouseToItsCursor)
{
    auto* view = new UCrossHairView(FTypes::Rect(0, 0, 100, 100));
    UCrossHairCursor* cursor = view->getCrossHair();
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(view->onMouseEnter(FTypes::Point(5, 6)));
    EXPECT_TRUE(cursor->isShown());
    EXPECT_EQ(FTypes::Point(cursor->getPosition()), FTypes::Point(5, 6));
    view->onMouseMove(FTypes::Point(7, 8));
    EXPECT_EQ(FTypes::Point(cursor->getPosition()), FTypes::Point(7, 8));
    view->onMouseLeave(FTypes::Point());
    EXPECT_FALSE(cursor->isShown());
    view->release();
}

TEST_F(CrossHairTest, MaskWidthValueShowsBandPixels)
{
    CCursorWidthValue value;
    // The text is the full band, 2 * width - 1, since the line's own pixel is counted once: width
    // 3 reads as 5.
    const struct
    {
        int32_t width;
        const char* text;
    } shown[] = { { 1, "1" }, { 2, "3" }, { 3, "5" } };
    for (const auto& c : shown) {
        value.setValue(c.width);
        FTypes::String text;
        value.toString(text);
        EXPECT_STREQ(text.text(), c.text);
    }
    // An even band has no exact width. Here 4 lies between 3 (width 2) and 5 (width 3) and takes
    // the lower.
    value.fromString("4");
    EXPECT_EQ(value.getValue(), 2);
    value.fromString("5");
    EXPECT_EQ(value.getValue(), 3);
}

} // namespace
