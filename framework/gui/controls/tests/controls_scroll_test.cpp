/*
 * Tests scrolling from the value up to the drag scroller: UScrollValue with its steps, mapper and
 * throttle, the scroll bar, the scroll view and UScroller. A headless backend supplies a clock
 * that the tests advance by hand. Scroll view tests use either a plain root view or a test window
 * with a scripted shell, which feeds mouse positions to the tracking loop and records cursors.
 * Most checks compare the scroll value with the client's frame, which moves the opposite way.
 * Backend, shell and input state are global, so the fixtures put them back after each test.
 */
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/uscrollbar.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/headless.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// The virtual clock of the throttle.
class ScrollClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        // The pointer is taken before the move, because platform::ui owns the backend from then
        // on. It must not be used after TearDown() has replaced the backend.
        ui = owned.get();
        platform::ui::setBackend(std::move(owned));
    }
    void TearDown() override
    {
        platform::ui::setBackend(nullptr);
        // Modifiers are global input state; a Shift left over from the wheel test would turn the
        // wheel sideways in a later one.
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
    // The 0 read above means that no step was set. Once one is set, 0 and -3 are both raised to 1.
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
    // Mode 2 gives the start of the next row and other modes the start of the row that holds p, so
    // 37 becomes 40 or 30.
    int32_t mapPosition(int32_t p, int32_t mode) override
    {
        return mode == 2 ? (p / 10 + 1) * 10 : p / 10 * 10;
    }
};

TEST(ScrollValue, AMapperSnapsPositionsAndGivesTheLineStep)
{
    // Declared before the value and so destroyed after it, because the value calls the mapper
    // through a plain pointer.
    ScrollRows rows;
    UScrollValue v;
    v.setMax(100);
    v.setPositionMapper(&rows);
    v.setValue(37);
    EXPECT_EQ(v.getValue(), 30);
    // This is the distance from the row at 30 to the next one at 40.
    EXPECT_EQ(v.getLineStep(), 10);
}

TEST_F(ScrollClock, ThrottleAtHalfSpeedWaitsMoreThan275Milliseconds)
{
    UScrollValue v;
    ui->setTime(1000);
    EXPECT_TRUE(v.checkRepeat(0.5));
    EXPECT_FALSE(v.checkRepeat(0.5));
    // A refused check does not restart the wait: the one after 275 ms fails, and the one 1 ms
    // later still passes.
    ui->advance(275);
    EXPECT_FALSE(v.checkRepeat(0.5));
    ui->advance(1);
    EXPECT_TRUE(v.checkRepeat(0.5));
}

// The caller releases the message. A positive distance scrolls towards the start and a negative
// one towards the end. Axis 1 is vertical and 2 horizontal; a vertical bar treats 0 like 1.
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
        // The ignored axis is reported as handled too, so the value alone tells whether the bar
        // moved.
        EXPECT_EQ(bar->receiveMessage(m), 1);
        m->release();
        EXPECT_EQ(value->getValue(), c.after) << c.maximum << " axis " << c.axis;
        bar->release();
        value->release();
    }
    // Given no value, the bar supplies one of its own, reached through getValue().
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
    // The rectangle is wider than a bar: the scheme cuts the width of 40 to its 15 and keeps the
    // length of 200.
    UView* made = scheme->createControl(4, FTypes::Rect(0, 0, 40, 200), UScrollBar::kVertical, value, nullptr);
    auto* bar = cmCast<UScrollBar>(made);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getValue(), value);
    EXPECT_EQ(bar->getFrame(), FTypes::Rect(0, 0, 15, 200));
    EXPECT_FALSE(bar->isSmall());
    UKeyCode key;
    key.character = 'a';
    EXPECT_TRUE(bar->onKeyDown(key)) << "keys are swallowed";
    // The bar passes on the 0 of a scroll value whose page step was not set. The 5 further down
    // applies to a plain integer value, which has no page step.
    EXPECT_EQ(bar->getPageStep(), 0);
    bar->release();
    value->release();
    auto* plain = new UScrollBar(FTypes::Rect(0, 0, 100, 11), UScrollBar::kHorizontal, new UIntValue(0, 10));
    // Drops the creator's reference; the one held by the bar keeps the value alive for the calls
    // below.
    plain->getValue()->release();
    EXPECT_EQ(plain->getPageStep(), 5) << "a plain value pages by 5";
    EXPECT_EQ(plain->getViewSize(), 1);
    plain->release();
}

// A scroll view in a root standing for a window.
struct ScrollViewFixture : ScrollClock
{
    // The root takes over the scroll view and its client, so releasing the root is enough. Call
    // this once per test, since a second call would replace the root without releasing the first.
    void make(uint64_t style, int32_t width, int32_t height, const FTypes::Rect& clientFrame)
    {
        root = new ViewsRoot(FTypes::Rect(0, 0, 600, 600));
        client = new UView(clientFrame, "client");
        scroll = new UScrollView(FTypes::Rect(0, 0, width, height), style, client);
        root->addView(scroll);
    }
    void TearDown() override
    {
        // The views are released before the base class takes the backend away.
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
    // The client sticks out by 300 - 290 = 10 pixels, which is not beyond 16. At 307 it is 17,
    // which brings the bar and is also the bar's range.
    make(UScrollView::kAutoHorizontalBar, 290, 100, FTypes::Rect(0, 0, 300, 50));
    EXPECT_EQ(scroll->getHBar(), nullptr) << "within the hysteresis";
    scroll->getClipView()->setSubviewFrame(client, FTypes::Rect(0, 0, 307, 50), false);
    ASSERT_NE(scroll->getHBar(), nullptr);
    EXPECT_EQ(scroll->getClipHeight(), 85) << "the bar takes the bottom";
    EXPECT_EQ(h()->getMax(), 17);
    scroll->setHScrollPosition(10);
    EXPECT_EQ(client->getFrame().left, -10);
    // The client is now 280 + 10 = 290 wide, exactly the clip's width. Nothing is left to scroll,
    // so the bar goes and the client returns from -10 to 0.
    scroll->getClipView()->setSubviewFrame(client, FTypes::Rect(-10, 0, 280, 50), false);
    EXPECT_EQ(scroll->getHBar(), nullptr);
    EXPECT_EQ(client->getFrame().left, 0);
    EXPECT_EQ(client->getFrame().getWidth(), 290) << "widened to the clip";
    EXPECT_EQ(scroll->getClipHeight(), 100);
}

TEST_F(ScrollViewFixture, RangesInStepsAndInPixels)
{
    // Style 0 gives no bars, yet the scroll values exist and carry the ranges. In pixels the range
    // is 410 - 100 = 310, a page is 90 of the 100 visible pixels and a line is a fifth of them.
    make(0, 200, 100, FTypes::Rect(0, 0, 200, 410));
    EXPECT_EQ(v()->getViewSize(), 100);
    EXPECT_EQ(v()->getMax(), 310);
    EXPECT_EQ(v()->getPageStep(), 90);
    EXPECT_EQ(v()->getLineStep(), 20);
    // The unit is now 20 pixels: 100 / 20 = 5 are visible, and 310 / 20 = 15.5 becomes 16, so that
    // the last half step can still be reached.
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
    // The height of 115 less the bar's 15 leaves a clip of 100, and one notch takes 100 / 5 = 20
    // of it.
    make(UScrollView::kVerticalBar | UScrollView::kHorizontalBar, 300, 115, FTypes::Rect(0, 0, 600, 500));
    ASSERT_EQ(scroll->getClipHeight(), 100);
    FMessage* m = scrollWheel(-1, 1);
    EXPECT_EQ(scroll->receiveMessage(m), 1);
    EXPECT_EQ(v()->getValue(), 20);
    EXPECT_EQ(client->getFrame().top, -20);
    // The same message is sent again unchanged, because Shift is read from the global input state
    // and not from the message.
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
    // The rectangle ends 130 - 100 = 30 pixels below the clip. After the scroll 30 to 130 is
    // visible, and the next rectangle, 20 to 140, covers all of that, so moving could not show
    // more of it.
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
    // Virtual key 16 pages down and 15 pages up. The key goes to a view nested in the client,
    // which has to find the scroll view around it. With Shift held, the key is left unhandled and
    // the position stays.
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

// The shell as the scroll view sees it: the pointer follows a path, one
// point per tracking step, and the button is let go at its end.
struct ScrollShell : UWindowServices
{
    void triggerMouseMove() override { triggers++; }
    void getMousePosition(FTypes::Point& global) override { global = mouse; }
    int32_t getMouseButtons() override { return buttons; }
    // One turn of the tracking loop. The button is let go on the turn after the last point, so a
    // path of three points takes four steps.
    bool trackIdle() override
    {
        steps++;
        if (path.empty())
            buttons = 0;
        else {
            mouse = path.front();
            path.pop_front();
        }
        return true;
    }
    // Keeps the history next to the current pair, so that a test can check the order in which
    // cursors were set.
    void setCursor(UView* owner, int32_t id) override
    {
        cursorOwner = owner;
        cursor = id;
        cursors.push_back(id);
    }
    int32_t getCursor(UView*& owner) override
    {
        owner = cursorOwner;
        return cursor;
    }

    int32_t triggers = 0;
    int32_t steps = 0;
    FTypes::Point mouse;
    int32_t buttons = 0;
    std::deque<FTypes::Point> path;
    int32_t cursor = -2;
    UView* cursorOwner = nullptr;
    std::vector<int32_t> cursors;
};

// A window without a platform window that counts as shown while it says so,
// and records what is invalidated on it and the messages it gets.
class ScrollTestWindow : public UWindow
{
public:
    ScrollTestWindow()
        : UWindow(FTypes::Rect(0, 0, 400, 300), "scrollwindow", 0)
    {
    }
    bool isVisible() const override { return shown; }
    bool invalidRect(const FTypes::Rect& r) override
    {
        invalid.emplace_back(r);
        return true;
    }
    // The name is noted before the base class handles the message, so the list keeps the order of
    // arrival even if handling sends further messages.
    int32_t receiveMessage(FMessage* message) override
    {
        if (message)
            messages.emplace_back(message->getName());
        return UWindow::receiveMessage(message);
    }
    bool shown = true;
    std::vector<FTypes::Rect> invalid;
    std::vector<std::string> messages;
};

struct ScrollWindowFixture : ScrollClock
{
    void SetUp() override
    {
        ScrollClock::SetUp();
        UWindowServices::set(&shell);
    }
    void TearDown() override
    {
        // The window goes first, while the shell can still answer calls made during its release.
        // The shell is a member of the fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        if (window)
            window->release();
        UWindowServices::set(nullptr);
        UInputState::setEventMouseButtons(0);
        ScrollClock::TearDown();
    }
    // To call this again within a test, release the window first, as the corner test does in its
    // loop.
    void make(uint64_t style, const FTypes::Rect& frame, const FTypes::Rect& clientFrame)
    {
        window = new ScrollTestWindow;
        client = new UView(clientFrame, "client");
        scroll = new UScrollView(frame, style, client);
        window->addView(scroll);
    }
    UValue* h() { return scroll->getHScrollValue(); }
    UValue* v() { return scroll->getVScrollValue(); }
    ScrollShell shell;
    ScrollTestWindow* window = nullptr;
    UView* client = nullptr;
    UScrollView* scroll = nullptr;
};

TEST_F(ScrollWindowFixture, ScrollingAShownViewAsksForAMouseMoveAndAHiddenOneDoesNot)
{
    make(UScrollView::kVerticalBar, FTypes::Rect(10, 10, 210, 110), FTypes::Rect(0, 0, 185, 400));
    // Drops any count from building the views, so the numbers below belong to the scrolling alone.
    shell.triggers = 0;
    scroll->setVScrollPosition(30);
    EXPECT_EQ(client->getFrame().top, -30);
    EXPECT_EQ(shell.triggers, 1);
    window->shown = false;
    scroll->setVScrollPosition(60);
    EXPECT_EQ(client->getFrame().top, -60) << "the client moves all the same";
    EXPECT_EQ(shell.triggers, 1);
}

TEST_F(ScrollWindowFixture, MiddleButtonDragsTheContentWithTheHandCursor)
{
    make(UScrollView::kVerticalBar | UScrollView::kHorizontalBar, FTypes::Rect(10, 10, 210, 110),
         FTypes::Rect(0, 0, 600, 600));
    auto* owner = new UView(FTypes::Rect(0, 0, 5, 5), "owner");
    window->addView(owner);
    // A known cursor and owner are set beforehand, so the test can tell that the drag puts both
    // back.
    shell.cursor = 3;
    shell.cursorOwner = owner;
    shell.cursors.clear();
    shell.mouse = FTypes::Point(100, 100);
    shell.buttons = 2;
    // From (100, 100) the pointer goes 10 up, then 10 more up and 10 left, and then rests: 20
    // units vertically and 10 horizontally.
    shell.path = { FTypes::Point(100, 90), FTypes::Point(90, 80), FTypes::Point(90, 80) };
    // onMouseDown() is not told the button, so it comes from the event state. shell.buttons is the
    // live state, which ends the tracking when it becomes 0.
    UInputState::setEventMouseButtons(2);
    EXPECT_TRUE(scroll->onMouseDown(FTypes::Point(50, 50)));
    EXPECT_EQ(v()->getValue(), 20) << "one unit per pixel, against the mouse";
    EXPECT_EQ(h()->getValue(), 10);
    EXPECT_EQ(client->getFrame().top, -20);
    EXPECT_EQ(shell.steps, 4) << "until the button was let go";
    EXPECT_EQ(shell.cursors, (std::vector<int32_t> { 5, 3 })) << "the hand, then the cursor from before";
    EXPECT_EQ(shell.cursorOwner, owner);
    EXPECT_EQ(window->messages, (std::vector<std::string> { "WillScroll", "ScrollDone" }));

    // Another button goes to the views below.
    shell.buttons = 1;
    // If this button dragged too, going from (90, 80) to (0, 0) would take the value from 20 to
    // 100.
    shell.path = { FTypes::Point(0, 0) };
    UInputState::setEventMouseButtons(1);
    scroll->onMouseDown(FTypes::Point(50, 50));
    EXPECT_EQ(v()->getValue(), 20);
}

TEST_F(ScrollWindowFixture, ResizingInvalidatesTheCornerBetweenTheBars)
{
    struct Case
    {
        uint64_t style;
        int32_t width;
        int32_t height;
    };
    // 15-pixel bars; with the scheme frame the square grows by 2 and by the growth.
    const Case cases[] = { { 0, 15, 15 }, { UScrollView::kSchemeFrame, 15 + 2 + 20, 15 + 2 + 30 } };
    for (const Case& c : cases) {
        make(c.style | UScrollView::kVerticalBar | UScrollView::kHorizontalBar, FTypes::Rect(10, 10, 210, 110),
             FTypes::Rect(0, 0, 600, 600));
        // Updates start out not deferred, so the check at the end shows that the resize leaves
        // them that way. Clearing the list drops the rectangles recorded while building.
        window->setUpdateDeferred(false);
        window->invalid.clear();
        scroll->setFrame(FTypes::Rect(10, 10, 230, 140), true);
        // The view grows by 20 x 30 to 220 x 130, which puts its far corner at (230, 140) in the
        // window. With the scheme frame the expected square is 37 x 47 and ends 2 pixels further
        // out, at (232, 142).
        FTypes::Point corner(scroll->getWidth(), scroll->getHeight());
        scroll->localToWindow(corner);
        bool found = false;
        for (const FTypes::Rect& r : window->invalid)
            found = found || (r.right == corner.x + (c.style ? 2 : 0) && r.bottom == corner.y + (c.style ? 2 : 0)
                              && r.getWidth() == c.width && r.getHeight() == c.height);
        EXPECT_TRUE(found) << "style " << c.style;
        EXPECT_FALSE(window->isUpdateDeferred()) << "the updates are let go again";
        window->release();
        // Each case builds a new window; the null keeps TearDown() from releasing this one a
        // second time.
        window = nullptr;
    }
}

// Views in the inset strips beside a bar show while the bar is long enough;
// a shorter bar hides them and takes their room.
TEST_F(ScrollViewFixture, AccessoryViewsInTheBarInsetsFollowTheBarsLength)
{
    make(UScrollView::kHorizontalBar | UScrollView::kVerticalBar | UScrollView::kBarAccessories, 200, 100,
         FTypes::Rect(0, 0, 600, 600));
    auto* left = new UView(FTypes::Rect(0, 85, 40, 100), "zoom");
    auto* top = new UView(FTypes::Rect(185, 0, 200, 20), "split");
    scroll->addView(left);
    scroll->addView(top);
    // The strips match the frames of the two views above. They leave bars of 185 - 40 = 145 and 85
    // - 20 = 65 pixels, both long enough to keep their strips.
    scroll->setHBarInsets(40, -1);
    scroll->setVBarInsets(20, -1);
    EXPECT_EQ(scroll->getHBar()->getFrame(), FTypes::Rect(40, 85, 185, 100));
    EXPECT_EQ(scroll->getVBar()->getFrame(), FTypes::Rect(185, 20, 200, 85));
    EXPECT_TRUE(left->getFlags() & UView::kVisible);
    // The bars now have 95 and 55 pixels of room. Less the strips, 55 and 35 would be left, so
    // both bars take the full room instead. The insets are remembered: growing back to 200 x 100
    // brings the strips and their views back without setting them again.
    scroll->setFrame(FTypes::Rect(0, 0, 110, 70), false);
    EXPECT_FALSE(left->getFlags() & UView::kVisible) << "a bar of 55 gives up its strip";
    EXPECT_EQ(scroll->getHBar()->getFrame(), FTypes::Rect(0, 55, 95, 70));
    EXPECT_FALSE(top->getFlags() & UView::kVisible) << "and so does a vertical one of 35";
    EXPECT_EQ(scroll->getVBar()->getFrame(), FTypes::Rect(95, 0, 110, 55));
    scroll->setFrame(FTypes::Rect(0, 0, 200, 100), false);
    EXPECT_TRUE(left->getFlags() & UView::kVisible);
    EXPECT_TRUE(top->getFlags() & UView::kVisible);
    EXPECT_EQ(scroll->getHBar()->getFrame().left, 40);
    scroll->setHBarInsets(-2, -2);
    EXPECT_EQ(scroll->getHBar()->getFrame().left, 40) << "-2 leaves the insets";
    scroll->setHBarInsets(-1, -1);
    EXPECT_EQ(scroll->getHBar()->getFrame().left, 0) << "-1 clears them";
}

// What a drag package does with its scroller: check and scroll on each move
// over the target, reset and stop when the drag ends.
struct ScrollFakeDrag
{
    explicit ScrollFakeDrag(UView* target)
        : target(target)
    {
    }
    // Returns whether a scroll was made. scroll() is called just after check() has agreed; check()
    // refuses when the pointer is far from the edges, when the range is used up and when the
    // throttle is not due.
    bool moveTo(ScrollShell& shell, const FTypes::Point& global)
    {
        shell.mouse = global;
        if (!scroller.check(target))
            return false;
        scroller.scroll();
        return true;
    }
    void end()
    {
        scroller.reset();
        scroller.stop();
    }
    UView* target;
    UScroller scroller { 16 };
};

TEST_F(ScrollWindowFixture, ScrollerScrollsByHowFarTheMarginSticksOut)
{
    // The window and the scroll view both start at (0, 0), so global points equal points in the
    // clip and the sums below need no offset.
    make(0, FTypes::Rect(0, 0, 200, 100), FTypes::Rect(0, 0, 400, 400));
    ScrollFakeDrag drag(client);
    EXPECT_FALSE(drag.moveTo(shell, FTypes::Point(100, 50))) << "far from the edges";
    EXPECT_FALSE(drag.moveTo(shell, FTypes::Point(100, 5))) << "at the top already";
    // The margin of 16 reaches down to 95 + 16 = 111, which is 11 beyond the clip's 100. In the
    // next move 190 + 16 = 206 is also 6 beyond the width of 200, so both directions scroll at
    // once.
    EXPECT_TRUE(drag.moveTo(shell, FTypes::Point(100, 95)));
    EXPECT_EQ(drag.scroller.getVDelta(), 11) << "the probe sticks out 11 pixels below";
    EXPECT_EQ(drag.scroller.getHDelta(), 0);
    EXPECT_EQ(v()->getValue(), 11);
    EXPECT_EQ(client->getFrame().top, -11);
    EXPECT_TRUE(drag.moveTo(shell, FTypes::Point(190, 95)));
    EXPECT_EQ(v()->getValue(), 22);
    EXPECT_EQ(h()->getValue(), 6);
    // 295 + 11 = 306 would pass the range of 400 - 100 = 300, so the move stops there. A further
    // move has nothing left to scroll and is refused.
    v()->setValue(295);
    EXPECT_TRUE(drag.moveTo(shell, FTypes::Point(100, 95)));
    EXPECT_EQ(v()->getValue(), 300) << "bounded by the range";
    EXPECT_FALSE(drag.moveTo(shell, FTypes::Point(100, 95)));
    drag.end();
    EXPECT_EQ(drag.scroller.getVDelta(), 0);

    // In steps of 10 the wanted position is rounded to a step.
    scroll->setStepSize(-1, 10);
    v()->setValue(0);
    ScrollFakeDrag stepped(client);
    EXPECT_TRUE(stepped.moveTo(shell, FTypes::Point(100, 95)));
    EXPECT_EQ(v()->getValue(), 1) << "(11 + 5) / 10";
}

TEST_F(ScrollWindowFixture, ScrollerWithAMapperWaitsForTheThrottle)
{
    make(0, FTypes::Rect(0, 0, 200, 100), FTypes::Rect(0, 0, 200, 400));
    ScrollRows rows;
    auto* value = cmCast<UScrollValue>(v());
    ASSERT_NE(value, nullptr);
    value->setPositionMapper(&rows);
    ui->setTime(1000);
    ScrollFakeDrag drag(client);
    // The wanted position 0 + 11 lies in the row at 10, and the mapper's mode 2 gives (11 / 10 +
    // 1) * 10 = 20. The last move does the same from 20: 31 becomes 40.
    EXPECT_TRUE(drag.moveTo(shell, FTypes::Point(100, 95)));
    EXPECT_EQ(value->getValue(), 20) << "snapped to the start of the next row";
    EXPECT_FALSE(drag.moveTo(shell, FTypes::Point(100, 95))) << "not due yet";
    EXPECT_EQ(value->getValue(), 20);
    // The clock moves by these calls alone, so the refusal above does not depend on how fast the
    // test runs.
    ui->advance(500);
    EXPECT_TRUE(drag.moveTo(shell, FTypes::Point(100, 95)));
    EXPECT_EQ(value->getValue(), 40);
    // rows is local, while the value lives on until TearDown() releases the window, so the value
    // must let go of the mapper here.
    value->setPositionMapper(nullptr);
}

TEST_F(ScrollClock, SmallBarIsThinnerThanTheThemesAndFollowsItsResize)
{
    auto* bar = new UScrollBar(FTypes::Rect(0, 0, 15, 100), UScrollBar::kVertical, nullptr);
    EXPECT_FALSE(bar->isSmall());
    // Smallness is worked out again when the frame changes, in both directions: a thickness of 11
    // is below the theme's 15, and going back to 15 clears it.
    bar->setFrame(FTypes::Rect(0, 0, 11, 100), false);
    EXPECT_TRUE(bar->isSmall());
    bar->setFrame(FTypes::Rect(0, 0, 15, 100), false);
    EXPECT_FALSE(bar->isSmall());
    bar->release();
}

} // namespace
