/*
 * Runs a scrolling text display on a headless backend, with its ticks, mouse and value changes all
 * under the test's control. The fixture installs the backend, timer service and window services
 * before make() builds a display in the root, and takes them out afterwards. Text measures 10
 * pixels a character, so frames, loop lengths and positions can be checked as exact numbers.
 * timers.advance() produces the ticks; a mode or text changed after construction reaches the
 * display once deliverChanges() has run.
 */
#include "framework/gui/views/tests/headlesstimers.h"
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/gui/controls/uscrolldisplay.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A copy of the text whose width is the text's length times 10 pixels.
class TickerTextView : public UView
{
public:
    TickerTextView(const FTypes::Rect& r, UValue* text)
        : UView(r)
        , text(text)
    {
    }
    int32_t measure() const
    {
        // The text is read from the value at each call, so a measurement after a text change gives
        // the new width: 20 characters give 200, 30 give 300.
        FTypes::String s;
        text->toString(s);
        return int32_t(s.length()) * 10;
    }
    // A plain pointer without a reference of its own; the value has to outlive the view.
    UValue* text;
};

// Supplies the display with text views of a predictable width, so that no font metrics enter the
// expected numbers.
class TickerDef : public UScrollDisplayDef
{
public:
    UView* createTextDisplay(const FTypes::Rect& r, UValue* text) override { return new TickerTextView(r, text); }
    int32_t measureText(UView* view) override
    {
        // The cast gives null for a null view or one of another class, and both then measure 0.
        auto* v = dynamic_cast<TickerTextView*>(view);
        return v ? v->measure() : 0;
    }
};


// Plays a drag: the press starts one, then each step reads the next position.
class TickerServices : public UWindowServices
{
public:
    bool dragging = false;
    // Positions in global coordinates. A drag needs at least one, because getMousePosition()
    // indexes the path without checking that it is empty.
    std::vector<FTypes::Point> path;
    size_t step = 0;
    bool checkDragStart() override { return dragging; }
    // The button counts as held while steps remain, so the length of the path decides when the
    // drag ends.
    int32_t getMouseButtons() override { return step < path.size() ? 1 : 0; }
    void getMousePosition(FTypes::Point& global) override { global = path[step < path.size() ? step : 0]; }
    bool trackIdle() override
    {
        ++step;
        return true;
    }
};

class ScrollDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        // Borrowed: the backend is owned by the platform layer after setBackend(), and the pointer
        // is dead once TearDown() has replaced it.
        ui = owned.get();
        platform::ui::setBackend(std::move(owned));
        UTimerService::set(&timers);
        UWindowServices::set(&services);
    }
    void TearDown() override
    {
        UWindowServices::set(nullptr);
        UTimerService::set(nullptr);
        platform::ui::setBackend(nullptr);
    }
    // A display 150 x 20 in a root, showing `characters` x 10 pixels of text.
    UScrollDisplay* make(size_t characters, UValue* mode = nullptr)
    {
        text = new UStringValue(std::string(characters, 'x').c_str());
        auto* def = new TickerDef;
        auto* d = new UScrollDisplay(FTypes::Rect(0, 0, 150, 20), text, 0, def, mode, "ticker");
        // The display holds its own references to the definition and the text, so the test gives
        // up the ones it got from new. The text member stays usable for as long as a display keeps
        // the value.
        def->release();
        text->release();
        root.addView(d);
        return d;
    }

    // Value changes reach their dependents after the event, as the main loop delivers them.
    static void deliverChanges()
    {
        if (gDependencies)
            gDependencies->flushDeferred(nullptr);
    }

    platform::ui::HeadlessBackend* ui = nullptr;
    HeadlessTimerService timers;
    TickerServices services;
    // Declared after the timers and services and therefore destroyed before them, so views still
    // in the root go while those objects exist.
    ViewsRoot root { FTypes::Rect(0, 0, 300, 100) };
    UStringValue* text = nullptr;
};

TEST_F(ScrollDisplayTest, CopiesSitOneTextAndGapApartAndLoopEvery150Ms)
{
    UScrollDisplay* d = make(20);
    // 20 characters make 200 pixels; with the gap of 10 the second copy starts at 210 and the
    // content ends at 410.
    EXPECT_TRUE(viewsRectIs(d->getFirstDisplay()->getFrame(), 0, 0, 200, 20));
    EXPECT_TRUE(viewsRectIs(d->getSecondDisplay()->getFrame(), 210, 0, 410, 20));
    EXPECT_EQ(d->getContentView()->getFrame().getWidth(), 410);
    EXPECT_EQ(d->getPositionValue()->getMax(), 410);
    ASSERT_TRUE(d->isRunning());
    EXPECT_EQ(d->getTimer()->getInterval(), 150u);
    // One millisecond short of the interval must not move the text; the next one completes the
    // first tick.
    timers.advance(*ui, 149);
    EXPECT_EQ(d->getPosition(), 0);
    timers.advance(*ui, 1);
    EXPECT_EQ(d->getPosition(), 1);
    EXPECT_EQ(d->getScrollView()->getHScrollPosition(), 1) << "the scroll view follows the position";
    // Position 1 plus 208 ticks is 209, the last position of the loop. One more would be 210,
    // where the second copy looks just like the first at 0.
    timers.advance(*ui, 150 * 208);
    EXPECT_EQ(d->getPosition(), 209);
    timers.advance(*ui, 150);
    EXPECT_EQ(d->getPosition(), 0) << "back to the start on reaching the second copy";
    EXPECT_TRUE(d->isRunning());
}

TEST_F(ScrollDisplayTest, ANewMotionPlacesTheCopiesAgainAndTicksAtItsRate)
{
    UScrollDisplay* d = make(20);
    timers.advance(*ui, 300);
    ASSERT_EQ(d->getPosition(), 2);
    // Step 3, gap 40, interval 20. The second copy moves to 200 + 40 = 240, and the position of 2
    // is kept, so ten ticks lead to 2 + 30 = 32.
    d->setMotion(3, 40, 20);
    EXPECT_TRUE(viewsRectIs(d->getSecondDisplay()->getFrame(), 240, 0, 440, 20));
    ASSERT_TRUE(d->isRunning());
    EXPECT_EQ(d->getTimer()->getInterval(), 20u);
    timers.advance(*ui, 20 * 10);
    EXPECT_EQ(d->getPosition(), 32);
    d->setRunning(false);
    d->setMotion(1, 10, 150);
    EXPECT_FALSE(d->isRunning()) << "a stopped ticker stays stopped";
}

TEST_F(ScrollDisplayTest, ShortTextLeavesTheDisplayBeforeItComesBack)
{
    // Text and gap take 50 + 10 = 60 pixels, less than the display's 150, so the second copy is
    // placed at the display's width instead.
    UScrollDisplay* d = make(5);
    EXPECT_TRUE(viewsRectIs(d->getSecondDisplay()->getFrame(), 150, 0, 200, 20));
}

TEST_F(ScrollDisplayTest, FastPassStartsNearTheEndAndStopsAtTheWrap)
{
    UScrollDisplay* d = make(20);
    d->setMode(1);
    deliverChanges();
    // The pass begins one display width before the wrap: 210 - 150 = 60.
    EXPECT_EQ(d->getPosition(), 60);
    ASSERT_NE(d->getTimer(), nullptr);
    EXPECT_EQ(d->getTimer()->getInterval(), 15u);
    timers.advance(*ui, 15);
    EXPECT_EQ(d->getPosition(), 63);
    // 48 ticks of 3 pixels lead from 63 to 207. The next one reaches 210, which wraps to 0 and
    // ends the pass, and the timer is given up.
    timers.advance(*ui, 15 * 48);
    EXPECT_EQ(d->getPosition(), 207);
    timers.advance(*ui, 15);
    EXPECT_EQ(d->getPosition(), 0);
    EXPECT_FALSE(d->isRunning());
    EXPECT_EQ(d->getTimer(), nullptr);
}

TEST_F(ScrollDisplayTest, GivenModeValueStartsTheFastPassAtOnce)
{
    auto* mode = new UIntValue(0, 1);
    // Set before the display exists, so the constructor itself has to act on it; no
    // deliverChanges() is needed here.
    mode->setValue(1);
    UScrollDisplay* d = make(20, mode);
    mode->release();
    EXPECT_EQ(d->getPosition(), 60);
    EXPECT_EQ(d->getCurrentInterval(), 15u);
}

TEST_F(ScrollDisplayTest, ClickWithoutDragStartsAndStops)
{
    UScrollDisplay* d = make(20);
    // checkDragStart() answers false by default, so the press counts as a click and toggles the
    // ticker.
    EXPECT_TRUE(d->onMouseDown(FTypes::Point(10, 10)));
    EXPECT_FALSE(d->isRunning());
    d->onMouseDown(FTypes::Point(10, 10));
    EXPECT_TRUE(d->isRunning());
}

TEST_F(ScrollDisplayTest, DraggingScrubsTheTextAroundTheLoop)
{
    UScrollDisplay* d = make(20);
    // A start close to 0 makes the drag to the right run past the beginning of the loop.
    d->getPositionValue()->setValue(5);
    services.dragging = true;
    // The root is the screen: local and global coordinates agree.
    services.path = { FTypes::Point(60, 10), FTypes::Point(70, 10), FTypes::Point(70, 10) };
    d->onMouseDown(FTypes::Point(40, 10));
    // The pointer goes from 40 to 70, and text dragged right means a lower position: 5 - 30 = -25,
    // plus the loop of 210 is 185.
    EXPECT_EQ(d->getPosition(), 185) << "5 - 30 wrapped into 0..209";
    EXPECT_TRUE(d->isRunning()) << "running again as before";
}

TEST_F(ScrollDisplayTest, NewTextRestartsFromTheStart)
{
    UScrollDisplay* d = make(20);
    timers.advance(*ui, 1500);
    EXPECT_EQ(d->getPosition(), 10);
    d->setRunning(false);
    // 30 characters make 300 pixels, which puts the second copy at 310. The ticker was stopped
    // just before, so running again shows that new text starts it.
    text->fromString("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    deliverChanges();
    EXPECT_EQ(d->getPosition(), 0);
    EXPECT_TRUE(d->isRunning());
    EXPECT_TRUE(viewsRectIs(d->getSecondDisplay()->getFrame(), 310, 0, 610, 20));
}

TEST(ScrollDisplayDefinition, UnknownViewsMeasureZero)
{
    UScrollDisplayDef plain;
    EXPECT_EQ(plain.measureText(nullptr), 0);
    // A real view that the definition did not make has to measure 0 just like a null one.
    UView other(FTypes::Rect(0, 0, 10, 10));
    EXPECT_EQ(plain.measureText(&other), 0);
    UBitmapScrollDisplayDef bitmap(nullptr);
    EXPECT_EQ(bitmap.getFont(), nullptr);
}

TEST_F(ScrollDisplayTest, CopyHasItsOwnTextCopiesAndStandsStill)
{
    UScrollDisplay* d = make(20);
    timers.advance(*ui, 1500);
    ASSERT_EQ(d->getPosition(), 10);
    UScrollDisplay* copy = d->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isTypeOf("UScrollDisplay"));
    EXPECT_EQ(copy->getValue(), d->getValue());
    EXPECT_NE(copy->getFirstDisplay(), nullptr);
    EXPECT_NE(copy->getFirstDisplay(), d->getFirstDisplay());
    EXPECT_NE(copy->getSecondDisplay(), d->getSecondDisplay());
    EXPECT_NE(copy->getPositionValue(), d->getPositionValue());
    EXPECT_NE(copy->getScrollView(), d->getScrollView());
    EXPECT_EQ(copy->getScrollView()->getParent(), copy);
    EXPECT_TRUE(viewsRectIs(copy->getSecondDisplay()->getFrame(), 210, 0, 410, 20));
    EXPECT_EQ(copy->getPosition(), 10);
    // The position is copied but the motion is not: the clone has no timer until it is started.
    EXPECT_FALSE(copy->isRunning());
    EXPECT_EQ(copy->getTimer(), nullptr);

    timers.advance(*ui, 150);
    EXPECT_EQ(d->getPosition(), 11);
    EXPECT_EQ(copy->getPosition(), 10) << "the source's ticks do not move the copy";

    copy->setRunning(true);
    ASSERT_NE(copy->getTimer(), nullptr);
    EXPECT_NE(copy->getTimer(), d->getTimer());
    // With the source stopped at 11, the next tick can move just the copy, from 10 to 11.
    d->setRunning(false);
    timers.advance(*ui, 150);
    EXPECT_EQ(copy->getPosition(), 11);
    EXPECT_EQ(d->getPosition(), 11);

    // The copy keeps the shared text and definition after the source goes.
    root.removeView(d);
    // The view is out of the root, so this drops the test's hold on the source before the copy is
    // used again.
    d->release();
    copy->setRunning(false);
    EXPECT_EQ(copy->getMode(), 0);
    copy->release();
}

} // namespace
