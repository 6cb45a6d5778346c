/*
 * Checks how a separator bar between two panes makes room for itself, follows the mouse, and
 * stores, resets and copies its position. The fixture puts a parent view into a headless window,
 * and split() adds two stacked panes with a bar between them. Mouse drags run without real input:
 * the bar's tracking loop asks the window services, and the test's version plays back a prepared
 * path. Expected numbers build on each other, since a 2-pixel gap first grows to a bar of 4 and
 * later moves start from there.
 */
#include "framework/core/fmessage.h"
#include "framework/gui/views/useparatorview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"
#include "platform/ui/headless.h"
#include "views_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plays a mouse path while a view tracks: each tracking step reads the next
// global position; the button is up once the path is done.
class SeparatorTrackingServices : public UWindowServices
{
public:
    std::vector<FTypes::Point> path;
    // Counts the tracking steps over the object's whole life. A test that drags a second time must
    // set it back to 0, or the button reads as up from the start.
    size_t step = 0;
    bool doubleClick = false;
    // Runs inside trackIdle(), before the bar has handled the new position, so it sees the panes
    // as the previous step left them.
    std::function<void()> onStep;
    int32_t cursor = -2;

    // With two points the button is down at steps 0 and 1 and up at step 2, when the position is
    // still the second point.
    int32_t getMouseButtons() override { return step < path.size() ? 1 : 0; }
    void getMousePosition(FTypes::Point& global) override
    {
        // Step 0 and step 1 both give the first point. The index is not checked, so tracking must
        // stop once the button is up: a step beyond the path's length would read past its end.
        global = path.empty() ? FTypes::Point() : path[step ? step - 1 : 0];
    }
    bool trackIdle() override
    {
        ++step;
        if (onStep)
            onStep();
        return true;
    }
    bool isDoubleClick() override { return doubleClick; }
    void setCursor(UView*, int32_t c) override { cursor = c; }
};

// Answers "Reset Position" when told to, and logs the manipulation messages.
class SeparatorParent : public UView
{
public:
    explicit SeparatorParent(const FTypes::Rect& frame)
        : UView(frame, "parent")
    {
    }
    int32_t receiveMessage(FMessage* m) override
    {
        log.push_back(m->getName());
        // A result of 1 tells the bar that the parent has dealt with the reset, and 0 leaves it to
        // the bar.
        return m->isName("Reset Position") && takeReset ? 1 : 0;
    }
    bool takeReset = false;
    std::vector<std::string> log;
};

class SeparatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend and the services must be in place before the platform window is created and
        // drawn. TearDown() releases the window first, while both still exist.
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
        UWindowServices::set(&services);
        window = new UWindow(FTypes::Rect(0, 0, 200, 300), "w", 0);
        window->createPlatformWindow();
        parent = new SeparatorParent(FTypes::Rect(0, 0, 200, 300));
        window->addView(parent);
        window->show();
        window->drawEvent(FTypes::Rect(0, 0, 200, 300));
    }
    void TearDown() override
    {
        window->release();
        UWindowServices::set(nullptr);
        platform::ui::setBackend(nullptr);
    }
    // Two stacked panes: the first ends at `end1`, the second starts at `start2`.
    USeparatorView* split(int32_t end1, int32_t start2, int32_t style)
    {
        // Overwrites first and second, so a test that calls this again removes the earlier views
        // from the parent beforehand.
        first = new UView(FTypes::Rect(0, 0, 200, end1));
        second = new UView(FTypes::Rect(0, start2, 200, 300));
        parent->addView(first);
        parent->addView(second);
        auto* s = new USeparatorView(first, second, style | USeparatorView::kHorizontal);
        parent->addView(s);
        return s;
    }

    SeparatorTrackingServices services;
    UWindow* window = nullptr;
    SeparatorParent* parent = nullptr;
    UView* first = nullptr;
    UView* second = nullptr;
};

TEST_F(SeparatorTest, ConstructionMakesRoomForTheBar)
{
    // The 2-pixel gap grows by one on each side, from 100 and 102 to 99 and 103. In the overlaps
    // one pane stays fixed and the other makes room for 5 pixels: 106 leads to 111, and 100 leads
    // back to 95.
    struct Case
    {
        const char* name;
        int32_t end1, start2, style;
        int32_t wantEnd1, wantStart2;
    } cases[] = {
        { "a 2-pixel gap becomes a 4-pixel bar", 100, 102, 0, 99, 103 },
        { "thin keeps the 2-pixel gap", 100, 102, USeparatorView::kThin, 100, 102 },
        { "a wide gap is left alone", 100, 110, 0, 100, 110 },
        { "an overlap moves the second view only", 106, 100, USeparatorView::kAdjustSecondOnly, 106, 111 },
        { "an overlap shrinks the first view only", 106, 100, USeparatorView::kAdjustFirstOnly, 95, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent->removeAllViews();
        USeparatorView* s = split(c.end1, c.start2, c.style);
        EXPECT_EQ(first->getFrame().bottom, c.wantEnd1);
        EXPECT_EQ(second->getFrame().top, c.wantStart2);
        // The bar fills the space between the panes over the parent's full width of 200.
        EXPECT_TRUE(viewsRectIs(s->getFrame(), 0, c.wantEnd1, 200, c.wantStart2));
        EXPECT_TRUE(s->getFlags() & UView::kStoredWithWindow);
    }
}

TEST_F(SeparatorTest, AttachmentsLetTheSecondPaneStretchByDefault)
{
    USeparatorView* s = split(100, 102, 0);
    // Neither the first pane nor the bar is attached at the bottom, so extra height in the parent
    // goes to the second pane.
    EXPECT_EQ(first->getAttachment(), UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
    EXPECT_EQ(s->getAttachment(), UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
    EXPECT_EQ(second->getAttachment(), int32_t(UView::kAttachMask));
}

TEST_F(SeparatorTest, LiveDragStopsAtTheMinimumPaneSizes)
{
    USeparatorView* s = split(100, 102, USeparatorView::kLive);
    services.path = { FTypes::Point(10, 80), FTypes::Point(10, 10) };
    // Pressed 2 pixels into the bar.
    EXPECT_TRUE(s->onMouseDown(FTypes::Point(10, 2)));
    // The last point is 10, and less the 2 pixels of the grip the bar would go to 8. The minimum
    // of 35 stops it, and the second pane starts 4 pixels later at 39.
    EXPECT_EQ(first->getFrame().bottom, 35);
    EXPECT_EQ(s->getFrame().top, 35);
    EXPECT_EQ(second->getFrame().top, 39);

    services.path = { FTypes::Point(10, 299) };
    services.step = 0;
    s->onMouseDown(FTypes::Point(10, 2));
    // The pointer asks for 297 and the bar stops at 265. With its 4 pixels the second pane starts
    // at 269, which leaves 31 of the 300.
    EXPECT_EQ(s->getFrame().top, 300 - 35);
    EXPECT_EQ(second->getFrame().getHeight(), 31) << "the bar's far edge is what the limit holds";
    // The dragging mark lives in the style bits and has to be gone when the drag ends.
    EXPECT_FALSE(s->getStyle() & USeparatorView::kDragging);
}

TEST_F(SeparatorTest, GhostDragMovesThePanesOnlyOnRelease)
{
    USeparatorView* s = split(100, 102, 0);
    std::vector<int32_t> seen;
    services.onStep = [&] { seen.push_back(first->getFrame().bottom); };
    services.path = { FTypes::Point(10, 150), FTypes::Point(10, 160) };
    s->onMouseDown(FTypes::Point(10, 2));
    // Both steps still see the first pane at 99. Only after the button is up does it jump to 158,
    // which is 160 less the grip of 2.
    EXPECT_EQ(seen, std::vector<int32_t>({ 99, 99 }));
    EXPECT_EQ(first->getFrame().bottom, 158);
    EXPECT_EQ(s->getFrame().top, 158);
}

TEST_F(SeparatorTest, LiveDragMovesThePanesAtEachStep)
{
    USeparatorView* s = split(100, 102, USeparatorView::kLive);
    std::vector<int32_t> seen;
    services.onStep = [&] { seen.push_back(first->getFrame().bottom); };
    services.path = { FTypes::Point(10, 150), FTypes::Point(10, 160) };
    s->onMouseDown(FTypes::Point(10, 2));
    // The first step is seen before its move is applied, hence 99. The second sees the result of
    // the first, 150 - 2 = 148, and the final 158 comes after the last callback.
    EXPECT_EQ(seen, std::vector<int32_t>({ 99, 148 }));
    EXPECT_EQ(first->getFrame().bottom, 158);
}

TEST_F(SeparatorTest, DoubleClickResetsToTheFirstPlaceUnlessTheParentTakesIt)
{
    USeparatorView* s = split(100, 102, USeparatorView::kResetOnDoubleClick);
    EXPECT_STREQ(s->getTooltip(), "Reset Position with a Double Click");
    // Home is the place after the bar has made its room, 99, and not the pane's original end of
    // 100.
    EXPECT_EQ(s->getHomePosition(), 99);
    s->moveBy(40, true);
    EXPECT_EQ(s->getPosition(), 139);
    services.doubleClick = true;
    parent->takeReset = true;
    // The bar asks the parent first and stays where it is when the parent answers 1. The second
    // double click gets 0, and the bar goes home.
    EXPECT_TRUE(s->onMouseDown(FTypes::Point(0, 0)));
    EXPECT_EQ(s->getPosition(), 139) << "the parent took the reset";
    parent->takeReset = false;
    s->onMouseDown(FTypes::Point(0, 0));
    EXPECT_EQ(s->getPosition(), 99);
    EXPECT_EQ(first->getFrame().bottom, 99);
    EXPECT_EQ(second->getFrame().top, 103);
}

TEST_F(SeparatorTest, StoredPositionMovesTheBarByTheDifference)
{
    USeparatorView* s = split(100, 102, 0);
    // Moves the bar off its first place, so that loading has to work from the current position:
    // from 100 to 120 is a move of 20, and the first pane grows by as much.
    s->moveBy(1, true);
    ASSERT_EQ(s->getPosition(), 100);
    FAttributes stored;
    stored.setIntAttribute("Position", 120);
    EXPECT_TRUE(s->loadAttributes(stored));
    EXPECT_EQ(s->getPosition(), 120);
    EXPECT_EQ(first->getFrame().bottom, 120);
    FAttributes out;
    s->storeAttributes(out);
    int32_t position = 0;
    EXPECT_TRUE(out.getInt("Position", position));
    EXPECT_EQ(position, 120);
}

TEST_F(SeparatorTest, ShrinkingTheSecondPaneBelowItsMinimumMovesTheBarBack)
{
    USeparatorView* s = split(100, 102, 0);
    // The second pane is 20 pixels high now.
    second->setFrame(FTypes::Rect(0, 103, 200, 123), false);
    s->onParentResized(s->getBounds());
    EXPECT_EQ(s->getPosition(), 99 - 15);
    EXPECT_EQ(second->getFrame().getHeight(), 35);
}

TEST_F(SeparatorTest, CursorsAndDisabledBars)
{
    USeparatorView* s = split(100, 102, 0);
    EXPECT_TRUE(s->onMouseEnter(FTypes::Point()));
    EXPECT_EQ(services.cursor, 9);
    parent->removeAllViews();
    first = new UView(FTypes::Rect(0, 0, 100, 300));
    second = new UView(FTypes::Rect(102, 0, 200, 300));
    parent->addView(first);
    parent->addView(second);
    // Without kHorizontal the bar stands upright, and the gap from 100 to 102 widens in x to 99
    // and 103. The disabled bar still takes its room but handles neither the pointer nor a press.
    auto* vertical = new USeparatorView(first, second, USeparatorView::kDisabledBar);
    parent->addView(vertical);
    EXPECT_TRUE(viewsRectIs(vertical->getFrame(), 99, 0, 103, 300));
    EXPECT_FALSE(vertical->onMouseEnter(FTypes::Point()));
    EXPECT_FALSE(vertical->onMouseDown(FTypes::Point()));
}

TEST_F(SeparatorTest, ChainedSeparatorsMoveTogether)
{
    auto* a = new UView(FTypes::Rect(0, 0, 200, 100));
    auto* b = new UView(FTypes::Rect(0, 105, 200, 200));
    auto* c = new UView(FTypes::Rect(0, 205, 200, 300));
    parent->addView(a);
    parent->addView(b);
    parent->addView(c);
    // The view b belongs to both bars, as the second view of the upper and the first of the lower.
    // This shared view links the chain.
    auto* upper = new USeparatorView(a, b, USeparatorView::kHorizontal | USeparatorView::kChained);
    parent->addView(upper);
    auto* lower = new USeparatorView(b, c, USeparatorView::kHorizontal | USeparatorView::kChained);
    parent->addView(lower);
    lower->moveBy(-10, true);
    EXPECT_EQ(lower->getPosition(), 190);
    EXPECT_EQ(upper->getPosition(), 90);
    EXPECT_EQ(a->getFrame().bottom, 90);
    // The gaps of 5 pixels stay, so b now runs from 95 to 190 and keeps its height of 95 while a
    // gives up the 10 pixels.
    EXPECT_EQ(b->getFrame().getHeight(), 95);
}

TEST_F(SeparatorTest, CopyHasItsOwnListsAndPlace)
{
    USeparatorView* s = split(100, 102, USeparatorView::kResetOnDoubleClick);
    s->setMinSize1(20);
    auto* companion = new UView(FTypes::Rect(0, 99, 10, 103));
    parent->addView(companion);
    s->addCompanion(companion);
    USeparatorView* copy = s->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isTypeOf("USeparatorView"));
    // The copy points to the same panes and companion as its source, but it is not placed in any
    // parent.
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getStyle(), s->getStyle());
    EXPECT_EQ(copy->getMinSize1(), 20);
    EXPECT_EQ(copy->getHomePosition(), s->getHomePosition());
    EXPECT_EQ(copy->getPosition(), 99);
    EXPECT_EQ(copy->getFirstView(0), first);
    EXPECT_EQ(copy->getSecondView(0), second);
    EXPECT_EQ(copy->getCompanion(0), companion);

    auto* extra = new UView(FTypes::Rect(0, 0, 10, 10));
    // Only the copy's list gains this view. Were the lists shared, the source would hold it as
    // well.
    copy->addFirstView(extra, false);
    EXPECT_TRUE(copy->holdsView(extra));
    EXPECT_FALSE(s->holdsView(extra)) << "the lists are the copy's own";
    s->moveBy(10, false);
    EXPECT_EQ(s->getPosition(), 109);
    EXPECT_EQ(copy->getPosition(), 99) << "moving the source leaves the copy where it was";
    // The copy goes before extra, which its list still names. The view was never given to a
    // parent, so the test releases it itself.
    copy->release();
    extra->release();
    EXPECT_EQ(first->getFrame().bottom, 109) << "the panes outlive the copy";
}

} // namespace
