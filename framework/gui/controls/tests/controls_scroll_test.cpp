#include "framework/gui/views/tests/views_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/uscrollbar.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "platform/ui/headless.h"

#include <memory>

namespace {

// The virtual clock of the throttle.
class ScrollClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        ui = owned.get();
        platform::ui::setBackend(std::move(owned));
    }
    void TearDown() override
    {
        platform::ui::setBackend(nullptr);
        UInputState::setKeyModifiers(0);
    }
    platform::ui::HeadlessBackend* ui = nullptr;
};

TEST(ScrollValue, StartsUnknownAndNeverStoresStepsBelowOne)
{
    UScrollValue v;
    EXPECT_EQ(v.getViewSize(), -1);
    EXPECT_EQ(v.getLineStep(), 0);
    EXPECT_EQ(v.getPageStep(), 0);
    EXPECT_EQ(v.getMax(), 0);
    v.setLineStep(0);
    v.setPageStep(-3);
    EXPECT_EQ(v.getLineStep(), 1);
    EXPECT_EQ(v.getPageStep(), 1);
    UScrollValue* copy = v.clone();
    EXPECT_EQ(copy->getPageStep(), 1);
    copy->release();
}

// Rows of ten: the mapper snaps positions and measures the line.
struct ScrollRows : IScrollPositionMapper
{
    int32_t mapPosition(int32_t p, int32_t mode) override
    {
        return mode == 2 ? (p / 10 + 1) * 10 : p / 10 * 10;
    }
};

TEST(ScrollValue, AMapperSnapsPositionsAndGivesTheLineStep)
{
    ScrollRows rows;
    UScrollValue v;
    v.setMax(100);
    v.setPositionMapper(&rows);
    v.setValue(37);
    EXPECT_EQ(v.getValue(), 30);
    EXPECT_EQ(v.getLineStep(), 10);
}

TEST_F(ScrollClock, ThrottleAtHalfSpeedWaitsMoreThan275Milliseconds)
{
    UScrollValue v;
    ui->setTime(1000);
    EXPECT_TRUE(v.checkRepeat(0.5));
    EXPECT_FALSE(v.checkRepeat(0.5));
    ui->advance(275);
    EXPECT_FALSE(v.checkRepeat(0.5));
    ui->advance(1);
    EXPECT_TRUE(v.checkRepeat(0.5));
}

FMessage* scrollWheel(int32_t distance, int32_t axis)
{
    auto* m = new FMessage("Wheel");
    m->setInt("Distance", distance);
    m->setInt("Axis", axis);
    return m;
}

TEST(ScrollBar, WheelStepsSmallRangesAndMovesLargeOnesByFractions)
{
    struct Case
    {
        int32_t maximum;
        int32_t start;
        int32_t axis;
        int32_t after;
    };
    const Case cases[] = {
        { 100, 50, 1, 49 },    // one step down, however far the wheel went
        { 1000, 500, 1, 470 }, // -0.03 of the range
        { 1000, 500, 2, 500 }, // a vertical bar ignores the horizontal wheel
        { 1000, 500, 0, 470 },
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, c.maximum);
        value->setValue(c.start);
        auto* bar = new UScrollBar(FTypes::Rect(0, 0, 15, 100), UScrollBar::kVertical, value);
        FMessage* m = scrollWheel(3, c.axis);
        EXPECT_EQ(bar->receiveMessage(m), 1);
        m->release();
        EXPECT_EQ(value->getValue(), c.after) << c.maximum << " axis " << c.axis;
        bar->release();
        value->release();
    }
    auto* horizontal = new UScrollBar(FTypes::Rect(0, 0, 100, 15), UScrollBar::kHorizontal, nullptr);
    horizontal->getValue()->setMax(100);
    FMessage* m = scrollWheel(3, 1);
    horizontal->receiveMessage(m);
    m->release();
    EXPECT_EQ(horizontal->getValue()->getValue(), 0) << "a horizontal bar ignores the vertical wheel";
    horizontal->release();
}

TEST(ScrollBar, TheSchemeMakesItAsKindFourAtTheSchemesThickness)
{
    UScheme* scheme = UScheme::getCurrent();
    auto* value = new UScrollValue;
    UView* made = scheme->createControl(4, FTypes::Rect(0, 0, 40, 200), UScrollBar::kVertical, value, nullptr);
    auto* bar = cmCast<UScrollBar>(made);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getValue(), value);
    EXPECT_EQ(bar->getFrame(), FTypes::Rect(0, 0, 15, 200));
    EXPECT_FALSE(bar->isSmall());
    UKeyCode key;
    key.character = 'a';
    EXPECT_TRUE(bar->onKeyDown(key)) << "keys are swallowed";
    EXPECT_EQ(bar->getPageStep(), 0);
    bar->release();
    value->release();
    auto* plain = new UScrollBar(FTypes::Rect(0, 0, 100, 11), UScrollBar::kHorizontal, new UIntValue(0, 10));
    plain->getValue()->release();
    EXPECT_EQ(plain->getPageStep(), 5) << "a plain value pages by 5";
    EXPECT_EQ(plain->getViewSize(), 1);
    plain->release();
}

// A scroll view in a root standing for a window.
struct ScrollViewFixture : ScrollClock
{
    void make(uint64_t style, int32_t width, int32_t height, const FTypes::Rect& clientFrame)
    {
        root = new ViewsRoot(FTypes::Rect(0, 0, 600, 600));
        client = new UView(clientFrame, "client");
        scroll = new UScrollView(FTypes::Rect(0, 0, width, height), style, client);
        root->addView(scroll);
    }
    void TearDown() override
    {
        if (root)
            root->release();
        ScrollClock::TearDown();
    }
    UScrollValue* h() { return cmCast<UScrollValue>(scroll->getHScrollValue()); }
    UScrollValue* v() { return cmCast<UScrollValue>(scroll->getVScrollValue()); }
    ViewsRoot* root = nullptr;
    UView* client = nullptr;
    UScrollView* scroll = nullptr;
};

TEST_F(ScrollViewFixture, AutomaticBarComesBeyondSixteenPixelsAndGoesWhenTheClientFits)
{
    make(UScrollView::kAutoHorizontalBar, 290, 100, FTypes::Rect(0, 0, 300, 50));
    EXPECT_EQ(scroll->getHBar(), nullptr) << "within the hysteresis";
    scroll->getClipView()->setSubviewFrame(client, FTypes::Rect(0, 0, 307, 50), false);
    ASSERT_NE(scroll->getHBar(), nullptr);
    EXPECT_EQ(scroll->getClipHeight(), 85) << "the bar takes the bottom";
    EXPECT_EQ(h()->getMax(), 17);
    scroll->setHScrollPosition(10);
    EXPECT_EQ(client->getFrame().left, -10);
    scroll->getClipView()->setSubviewFrame(client, FTypes::Rect(-10, 0, 280, 50), false);
    EXPECT_EQ(scroll->getHBar(), nullptr);
    EXPECT_EQ(client->getFrame().left, 0);
    EXPECT_EQ(client->getFrame().getWidth(), 290) << "widened to the clip";
    EXPECT_EQ(scroll->getClipHeight(), 100);
}

TEST_F(ScrollViewFixture, RangesInStepsAndInPixels)
{
    make(0, 200, 100, FTypes::Rect(0, 0, 200, 410));
    EXPECT_EQ(v()->getViewSize(), 100);
    EXPECT_EQ(v()->getMax(), 310);
    EXPECT_EQ(v()->getPageStep(), 90);
    EXPECT_EQ(v()->getLineStep(), 20);
    scroll->setStepSize(-1, 20);
    EXPECT_EQ(v()->getViewSize(), 5);
    EXPECT_EQ(v()->getMax(), 16);
    EXPECT_EQ(v()->getPageStep(), 5);
    EXPECT_EQ(v()->getLineStep(), 1);
    scroll->setVScrollPosition(2);
    EXPECT_EQ(client->getFrame().top, -40) << "two steps of 20";
}

TEST_F(ScrollViewFixture, WheelNotchScrollsAFifthOfTheClipAndShiftTurnsItSideways)
{
    make(UScrollView::kVerticalBar | UScrollView::kHorizontalBar, 300, 115, FTypes::Rect(0, 0, 600, 500));
    ASSERT_EQ(scroll->getClipHeight(), 100);
    FMessage* m = scrollWheel(-1, 1);
    EXPECT_EQ(scroll->receiveMessage(m), 1);
    EXPECT_EQ(v()->getValue(), 20);
    EXPECT_EQ(client->getFrame().top, -20);
    UInputState::setKeyModifiers(UInputState::kShift);
    scroll->receiveMessage(m);
    m->release();
    EXPECT_EQ(v()->getValue(), 20);
    EXPECT_EQ(h()->getValue(), scroll->getClipWidth() / 5);
}

TEST_F(ScrollViewFixture, MakeRectVisibleScrollsByWhatSticksOutInSteps)
{
    make(UScrollView::kVerticalBar, 200, 100, FTypes::Rect(0, 0, 185, 400));
    scroll->setStepSize(-1, 10);
    auto* row = new UView(FTypes::Rect(0, 0, 185, 400), "rows");
    client->addView(row);
    EXPECT_FALSE(row->makeRectVisible(FTypes::Rect(0, 10, 50, 90))) << "already visible";
    EXPECT_EQ(v()->getValue(), 0);
    EXPECT_TRUE(row->makeRectVisible(FTypes::Rect(0, 50, 50, 130)));
    EXPECT_EQ(v()->getValue(), 3) << "30 pixels in steps of 10";
    EXPECT_FALSE(row->makeRectVisible(FTypes::Rect(0, 20, 50, 140))) << "covers the visible height from above";
    EXPECT_TRUE(row->makeRectVisible(FTypes::Rect(0, 0, 50, 10)));
    EXPECT_EQ(v()->getValue(), 0);
}

TEST_F(ScrollViewFixture, PageDownPagesTheEnclosingScrollView)
{
    make(UScrollView::kVerticalBar, 200, 100, FTypes::Rect(0, 0, 185, 400));
    auto* row = new UView(FTypes::Rect(0, 0, 185, 400), "rows");
    client->addView(row);
    UKeyCode pageDown;
    pageDown.virtualKey = 16;
    EXPECT_TRUE(row->onKeyDown(pageDown));
    EXPECT_EQ(v()->getValue(), 90);
    pageDown.modifiers = UKeyCode::kShift;
    EXPECT_FALSE(row->onKeyDown(pageDown));
    UKeyCode pageUp;
    pageUp.virtualKey = 15;
    EXPECT_TRUE(row->onKeyDown(pageUp));
    EXPECT_EQ(v()->getValue(), 0);
    UView lonely(FTypes::Rect(0, 0, 10, 10));
    pageUp.virtualKey = 16;
    EXPECT_FALSE(lonely.onKeyDown(pageUp)) << "no scroll view around";
}

} // namespace
