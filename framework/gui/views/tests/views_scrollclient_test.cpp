/*
 * Checks what the clip view of a scroll view paints under each style, and that a cloned scroll
 * view shares nothing with its source. The paint tests run without a window: the root view draws
 * through an offscreen device into a bitmap, and the pixels are read back from there. The clip's
 * draw() is called directly, so the result shows its own painting. The copy test needs no bitmap
 * and compares the two view trees and their scroll values.
 */
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uscrollview.h"

namespace {

// A scroll view over a client in a root that draws into a 60 x 60 bitmap.
struct ScrollClientPaint : ::testing::Test
{
    void SetUp() override
    {
        // Built from the inside out: the offscreen draws into the bitmap, and the root draws
        // through the offscreen. TearDown() releases them in the reverse order, so that no user
        // outlives what it draws on.
        bitmap = new UDIBitmap(UPoint(60, 60), 32);
        offscreen = new UOffscreen(bitmap);
        root = new ViewsRoot(FTypes::Rect(0, 0, 60, 60));
        root->setDrawDevice(offscreen);
    }
    void TearDown() override
    {
        root->release();
        offscreen->release();
        bitmap->release();
    }
    // Any value other than 0 counts as painted, so a test that draws twice has to clear the bitmap
    // in between.
    bool painted(int32_t x, int32_t y) const { return bitmap->getPixel(x, y) != 0; }

    UDIBitmap* bitmap = nullptr;
    UOffscreen* offscreen = nullptr;
    ViewsRoot* root = nullptr;
};

TEST_F(ScrollClientPaint, AroundClientPaintsOnlyTheUncoveredBands)
{
    auto* content = new UView(FTypes::Rect(0, 0, 20, 20));
    auto* scroll = new UScrollView(FTypes::Rect(0, 0, 60, 60), UScrollView::kPaintAroundClient, content);
    root->addView(scroll);
    UScrollClient* clip = scroll->getClipView();
    ASSERT_NE(clip, nullptr);
    clip->setBackground(UBrush(UColor(0xFFFF, 0, 0)));
    const URect c = content->getFrame();
    // Without free room to the right of the content there would be no band there, and the check at
    // beside would mean nothing.
    ASSERT_LT(c.right, clip->getWidth());
    clip->draw(clip->getClientRect());
    // The points are in the clip's coordinates and are converted below, as the bitmap uses those
    // of the root. For a content frame of (0, 0, 20, 20) they are (5, 5), (23, 5) and (5, 23).
    FTypes::Point inside(c.left + 5, c.top + 5), beside(c.right + 3, c.top + 5), below(c.left + 5, c.bottom + 3);
    clip->localToWindow(inside);
    clip->localToWindow(beside);
    clip->localToWindow(below);
    EXPECT_FALSE(painted(inside.x, inside.y)) << "the content's area is left to the content";
    EXPECT_TRUE(painted(beside.x, beside.y));
    EXPECT_TRUE(painted(below.x, below.y));
}

TEST_F(ScrollClientPaint, PlainClientFillsTheUpdateAndTransparentNothing)
{
    // Both rounds share one bitmap, so the paint of the first would pass for paint of the second
    // if it were not cleared.
    for (uint64_t style : { uint64_t(0), uint64_t(UScrollView::kTransparent) }) {
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 60; ++x)
                bitmap->setPixel(x, y, 0);
        auto* content = new UView(FTypes::Rect(0, 0, 20, 20));
        auto* scroll = new UScrollView(FTypes::Rect(0, 0, 60, 60), style, content);
        root->addView(scroll);
        UScrollClient* clip = scroll->getClipView();
        clip->setBackground(UBrush(UColor(0xFFFF, 0, 0)));
        clip->draw(clip->getClientRect());
        // This point lies under the 20 x 20 content. The plain style fills there too, unlike the
        // style that paints around the client.
        FTypes::Point inside(5, 5);
        clip->localToWindow(inside);
        EXPECT_EQ(painted(inside.x, inside.y), style == 0) << style;
        // The scroll view of this round leaves the root before the next one is added.
        root->removeView(scroll);
        scroll->release();
    }
}

TEST_F(ScrollClientPaint, HiddenClientIgnoresRedraws)
{
    auto* content = new UView(FTypes::Rect(0, 0, 20, 20));
    auto* scroll = new UScrollView(FTypes::Rect(0, 0, 60, 60), 0, content);
    root->addView(scroll);
    UScrollClient* clip = scroll->getClipView();
    clip->hide();
    // The false result says that the redraw was refused because the clip is hidden.
    EXPECT_FALSE(clip->redrawRect(clip->getClientRect()));
}

} // namespace

namespace {

TEST(ScrollViewCopy, ACopyMakesItsOwnClipBarsValuesAndClient)
{
    auto* content = new UView(FTypes::Rect(0, 0, 400, 300), "content");
    auto* scroll = new UScrollView(FTypes::Rect(0, 0, 100, 80),
                                   UScrollView::kHorizontalBar | UScrollView::kVerticalBar, content);
    scroll->setName("list");
    // The vertical step of 10 matters for the frames checked below, as scroll positions count
    // steps and not pixels.
    scroll->setStepSize(-1, 10);
    scroll->setHScrollPosition(40);
    scroll->setVScrollPosition(3);
    scroll->getClipView()->setBackground(UBrush(UColor(0, 0xFFFF, 0)));

    UScrollView* copy = scroll->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getClassName(), "UScrollView");
    EXPECT_STREQ(copy->getName(), "list");
    EXPECT_EQ(copy->getStyle(), scroll->getStyle());
    EXPECT_EQ(copy->getVStepSize(), 10);
    ASSERT_NE(copy->getClipView(), nullptr);
    EXPECT_NE(copy->getClipView(), scroll->getClipView());
    EXPECT_EQ(copy->getClipView()->getParent(), copy);
    EXPECT_TRUE(copy->getClipView()->getBackground()->getColor().isEqual(UColor(0, 0xFFFF, 0)));
    // The scroll values must be separate objects. If they were shared, scrolling one view would
    // move the other.
    EXPECT_NE(copy->getHScrollValue(), scroll->getHScrollValue());
    EXPECT_NE(copy->getVScrollValue(), scroll->getVScrollValue());
    // Whether a bar exists is only compared between the two. Its identity and parent are checked
    // when there is one.
    EXPECT_EQ(copy->getHBar() != nullptr, scroll->getHBar() != nullptr);
    if (copy->getHBar()) {
        EXPECT_NE(copy->getHBar(), scroll->getHBar());
        EXPECT_EQ(copy->getHBar()->getParent(), copy);
    }
    UView* copiedClient = copy->getClientView();
    ASSERT_NE(copiedClient, nullptr);
    EXPECT_NE(copiedClient, content);
    EXPECT_EQ(copiedClient->getParent(), copy->getClipView());
    EXPECT_EQ(copiedClient->getFrame().getWidth(), 400);
    EXPECT_EQ(copy->getHScrollPosition(), 40);
    EXPECT_EQ(copy->getVScrollPosition(), 3);
    EXPECT_EQ(copiedClient->getFrame().left, -40);
    // Position 3 at 10 pixels a step puts the client's top at -30, while position 40 puts its left
    // at -40.
    EXPECT_EQ(copiedClient->getFrame().top, -30);

    // The source goes first on purpose: whatever the copy still borrowed from it would fail in the
    // calls that follow.
    scroll->release();
    // The copy lives on by itself.
    copy->setVScrollPosition(0);
    EXPECT_EQ(copiedClient->getFrame().top, 0);
    // A line down is possible, since the client is 300 high in a view of 80 and now stands at the
    // top.
    EXPECT_TRUE(copy->scrollByLine(1));
    copy->release();
}

} // namespace
