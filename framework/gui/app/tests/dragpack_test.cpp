/*
 * Runs drags against a headless window backend and checks what the targets, the feedbacks, the
 * backend and a simulated other program got. On the drop side a package is entered, moved within a
 * window, dropped and left, and the leave step clears the target and returns the reference taken
 * on entry. Targets and feedbacks write to one shared log, so a single comparison checks the order
 * of calls across objects. A drag started by the program runs inside track(), which does not
 * return until it ends; a step runner feeds it pointer events meanwhile and has to let the button
 * go. Where the runner is set, it is cleared straight after.
 */
#include "app_test_support.h"

#include "framework/base/cmstring.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/uconverter.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udragfeedback.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindowmover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A drop target that logs the drag's steps and keeps the package it got.
class DragTargetView : public UView
{
public:
    DragTargetView(const FTypes::Rect& frame, const char* name, std::vector<std::string>& log, bool takesPart = true)
        : UView(frame, name)
        , log(log)
        , takesPart(takesPart)
    {
    }
    // The point arrives in the view's own coordinates. Answering false keeps the view from
    // becoming the target, and the search goes on among its subviews.
    bool onDragOver(const FTypes::Point& p, CmObject*) override
    {
        log.push_back(std::string(getName()) + " over " + std::to_string(p.x) + "," + std::to_string(p.y));
        return takesPart;
    }
    bool onDragLeave(const FTypes::Point&, CmObject*) override
    {
        log.push_back(std::string(getName()) + " leave");
        return true;
    }
    bool acceptsDrop(const FTypes::Point& p, CmObject*) override
    {
        // Keeps the point as the package passed it on, so a test can see how an axis constraint
        // changed it.
        lastAccept = p;
        return accepts;
    }
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override
    {
        log.push_back(std::string(getName()) + " drop " + std::to_string(p.x) + "," + std::to_string(p.y));
        // An object of another class gives null here, and droppedItems then stays at -1. The count
        // is taken now because a received package may be gone once the drag has ended.
        dropped = cmCast<UDragPack>(drag);
        if (dropped)
            droppedItems = dropped->getCount();
        // The package hands this number back as the result of the drop.
        return answer;
    }
    // A reference to the test's log, which has to outlive the view.
    std::vector<std::string>& log;
    bool takesPart;
    bool accepts = true;
    int32_t answer = 1;
    FTypes::Point lastAccept;
    // Holds no reference, so after the drag it is good only for comparing addresses.
    UDragPack* dropped = nullptr;
    int32_t droppedItems = -1;
};

// Logs what the package tells it.
class DragLogFeedback : public IDragFeedback
{
public:
    DragLogFeedback(std::vector<std::string>& log, const char* name)
        : log(log)
        , name(name)
    {
    }
    // Logging the destructor lets a test see when the package deletes a feedback it was given.
    ~DragLogFeedback() override { log.push_back(name + " deleted"); }
    void show(UDragPack*, UView*) override { log.push_back(name + " show"); }
    void hide(UDragPack*, UView*) override { log.push_back(name + " hide"); }
    void move(UDragPack*, UView*, const FTypes::Point&) override { log.push_back(name + " move"); }
    std::vector<std::string>& log;
    std::string name;
};

// Sets up an application on the headless backend for each test. The windows, the application and
// the environment are taken down in that order, each before what it stands on.
class DragPack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        ui = environment->ui;
        // The idle time is static and would otherwise carry over from an earlier test.
        UController::setNextIdleTime(0);
        app = new UApplication(1, "DragTest");
        app->prepareSchemes();
        converter.addFileFilter(new UTextFilter);
    }
    void TearDown() override
    {
        // Windows a test left open are closed while the application still exists.
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                w->close();
        // A test that ends the application itself sets the pointer to null, so it is not released
        // a second time here.
        if (app)
            app->release();
        environment.reset();
    }
    void pump()
    {
        // Loops until the queue is empty, so events that are queued while others are handled get
        // their turn too.
        while (gController->hasPendingEvents())
            gController->processEvents();
    }
    UDocWindow* document(const FTypes::Rect& r)
    {
        auto* w = new UDocWindow(r, UWindow::kWindowStyle, "doc");
        w->show();
        // Handles what showing the window queued before the test adds events of its own.
        pump();
        return w;
    }
    // Where the pointer is, with what held (the controller reads both there).
    // The events stay queued: only the backend's pointer state matters.
    void pointer(UWindow* w, int32_t x, int32_t y, int32_t buttons, int32_t modifiers)
    {
        // The press is sent once, on the first call with a button; later calls only move the
        // pointer. Without the flag each move would begin with another press.
        if (buttons && !held) {
            held = true;
            platform::ui::Event down;
            down.type = platform::ui::EventType::mouseDown;
            down.window = w->getPlatformWindow();
            down.button = 1;
            ui->inject(down);
        }
        platform::ui::Event e;
        e.type = platform::ui::EventType::mouseMove;
        e.window = w->getPlatformWindow();
        e.x = x;
        e.y = y;
        e.buttons = buttons;
        e.modifiers = modifiers;
        ui->inject(e);
    }
    void dragEvent(platform::ui::EventType type, UWindow* w, int32_t x, int32_t y, uint64_t id)
    {
        platform::ui::Event e;
        e.type = type;
        e.window = w->getPlatformWindow();
        e.x = x;
        e.y = y;
        e.dragId = id;
        ui->inject(e);
        // Handled at once, unlike the pointer events above, so the caller can read the backend's
        // answer for this drag id on return.
        pump();
    }
    static FTypes::Point global(UView* view, int32_t x, int32_t y)
    {
        FTypes::Point p(x, y);
        // Converts the point in place.
        view->localToGlobal(p);
        return p;
    }

    std::unique_ptr<AppTestEnvironment> environment;
    platform::ui::HeadlessBackend* ui = nullptr;
    UApplication* app = nullptr;
    // As a member it is built before SetUp and destroyed after TearDown, so it is there for the
    // application's whole life.
    UConverter converter;
    std::vector<std::string> log;
    bool held = false;
};

TEST_F(DragPack, AnotherProgramsFilesAndTextBecomePathsAndATextItem)
{
    UDocWindow* w = document(FTypes::Rect(100, 100, 300, 250));
    auto* target = new DragTargetView(FTypes::Rect(10, 10, 110, 60), "target", log);
    w->addView(target);
    // The first two items cover the forms of a file URL: the host localhost is dropped and %20
    // becomes a space.
    ui->setForeignDrag(7, { { platform::ui::DragItemKind::fileUrl, "file:///tmp/one.wav" },
                            { platform::ui::DragItemKind::fileUrl, "file://localhost/tmp/two%20b.wav" },
                            { platform::ui::DragItemKind::text, "caf\xc3\xa9" } });
    dragEvent(platform::ui::EventType::dragEnter, w, 20, 20, 7);
    UDragPack* package = UDragPack::getCurrent();
    ASSERT_NE(package, nullptr);
    EXPECT_TRUE(package->isReceived());
    EXPECT_EQ(package->getFlags() & UDragPack::kReceived, UDragPack::kReceived);
    ASSERT_EQ(package->getCount(), 3);
    auto* first = cmCast<FNPath>(package->getItem(0, "FNPath"));
    auto* second = cmCast<FNPath>(package->getItem(1, "FNPath"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(first->getNativePath().text()), "/tmp/one.wav");
    EXPECT_EQ(std::string(second->getNativePath().text()), "/tmp/two b.wav");
    auto* text = cmCast<CmString>(package->getItem(2, "CmString"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->text(), "caf\x8e") << "the framework's own encoding";
    EXPECT_EQ(package->getTarget(), target);
    EXPECT_EQ(ui->getDragAnswer(7), 1);

    dragEvent(platform::ui::EventType::dragMove, w, 30, 25, 7);
    dragEvent(platform::ui::EventType::dragDrop, w, 30, 25, 7);
    EXPECT_EQ(target->droppedItems, 3);
    EXPECT_EQ(ui->getDragFinish(7), 1);
    EXPECT_EQ(UDragPack::getCurrent(), nullptr) << "the leave step released the package";
    // The move adds no second "over": a view is asked through onDragOver on becoming the target,
    // and further steps inside it do not repeat that. The window point 30,25 less the view's
    // corner at 10,10 gives the drop at 20,15.
    EXPECT_EQ(log, (std::vector<std::string> { "target over 10,10", "target drop 20,15", "target leave" }));
}

TEST_F(DragPack, ADropThatCannotBeReadIsRefusedWhole)
{
    UDocWindow* w = document(FTypes::Rect(100, 100, 300, 250));
    auto* target = new DragTargetView(FTypes::Rect(10, 10, 110, 60), "target", log);
    w->addView(target);
    // With the items marked unreadable no package is made, so the view is never asked and both the
    // enter and the drop are answered with 0.
    ui->setForeignDrag(8, {}, false);
    dragEvent(platform::ui::EventType::dragEnter, w, 20, 20, 8);
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
    EXPECT_EQ(ui->getDragAnswer(8), 0);
    dragEvent(platform::ui::EventType::dragDrop, w, 20, 20, 8);
    EXPECT_EQ(ui->getDragFinish(8), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(DragPack, ADragInsideTheProgramDropsTheSourcesOwnPackageOnAnotherWindow)
{
    UDocWindow* a = document(FTypes::Rect(0, 0, 200, 150));
    UDocWindow* b = document(FTypes::Rect(300, 0, 500, 150));
    auto* source = new DragTargetView(FTypes::Rect(10, 10, 60, 60), "source", log, false);
    auto* target = new DragTargetView(FTypes::Rect(10, 10, 110, 110), "target", log);
    // Differs from the default of 1, so the result can only have come from this target.
    target->answer = 2;
    a->addView(source);
    b->addView(target);
    auto* text = new CmString("moved");
    gController->setMousePosition(global(source, 5, 5));
    UDragPack package(text, source, 0);
    // The package holds its own reference, so the text lives on until the package is destroyed.
    text->release();
    EXPECT_EQ(UDragPack::getCurrent(), &package);

    // With drag id 0 the window is entered with the program's current package, and no copy is
    // made.
    UDragPack* entered = UDragPack::enterPlatformDrag(0, b);
    EXPECT_EQ(entered, &package);
    package.dragWithin(global(target, 40, 30));
    EXPECT_EQ(package.getTarget(), target);
    EXPECT_TRUE(package.isAccepted());
    EXPECT_EQ(package.drop(), 2) << "the target's answer: a copy";
    EXPECT_EQ(target->dropped, &package);
    EXPECT_EQ(target->droppedItems, 1);
    EXPECT_TRUE(package.isSource(source));
    EXPECT_FALSE(package.isSource(target));
    package.dragLeave(global(target, 40, 30));
    // The package lives on the stack, so its count has to be back at 1, the owner's own, before
    // the block ends.
    EXPECT_EQ(package.getRefCount(), 1) << "the leave step gave back the enter's reference";
    EXPECT_EQ(package.getDropResult(), 2);
}

// The drop side may enter the package while the source's own tracking holds
// it entered (a window's drag events during the drag): every enter's
// reference comes back, or the package and what it carries outlive the drag.
TEST_F(DragPack, ADropSideEnteringWhileTheSourceTracksGivesBackEveryReference)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 300, 200));
    auto* source = new DragTargetView(FTypes::Rect(10, 10, 60, 60), "source", log, false);
    auto* target = new DragTargetView(FTypes::Rect(100, 10, 250, 150), "target", log);
    w->addView(source);
    w->addView(target);
    auto* text = new CmString("moved");
    gController->setMousePosition(global(source, 5, 5));
    UDragPack package(text, source, 0);
    text->release();
    // Presses the button, so that track() starts with it held.
    pointer(w, 20, 20, 1, 0);
    int32_t steps = 0, dropped = -1;
    UController::setTrackingStepRunner([&] {
        // Acts only on the second pass, when the source's own tracking has already entered the
        // package. The enter below is therefore nested in that one, and its leave must give back
        // just its own reference.
        if (++steps != 2)
            return;
        UDragPack::enterPlatformDrag(0, w);
        package.dragWithin(global(target, 30, 30));
        dropped = package.isAccepted() ? package.drop() : 0;
        package.dragLeave(global(target, 30, 30));
        // Letting the button go ends the loop in track(); without this event the call would not
        // return.
        platform::ui::Event up;
        up.type = platform::ui::EventType::mouseUp;
        up.window = w->getPlatformWindow();
        up.button = 1;
        ui->inject(up);
    });
    package.track();
    // The runner is static and captures this test's locals by reference, so it must not stay set
    // after they are gone.
    UController::setTrackingStepRunner(nullptr);
    EXPECT_GE(steps, 2) << "the drag ran until the button was let go";
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(target->dropped, &package);
    EXPECT_EQ(package.getRefCount(), 1) << "only the owner's reference is left";
    EXPECT_EQ(package.getRootView(), nullptr) << "no window is left entered";
}

TEST_F(DragPack, ACommandHeldDragIsHeldToOneAxisOfTheStart)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 300, 200));
    auto* view = new DragTargetView(FTypes::Rect(10, 10, 210, 160), "view", log);
    w->addView(view);
    // All offsets below count from 50,50 in the view.
    gController->setMousePosition(global(view, 50, 50));
    UDragPack package(nullptr, view, 1 | 2 | 8);
    UDragPack::enterPlatformDrag(0, w);
    // The first step finds the target; the constraint starts with the next.
    package.dragWithin(global(view, 50, 50));
    struct Step
    {
        int32_t dx, dy, modifiers;
        uint32_t axis;
        int32_t acceptX, acceptY;
    };
    // At 30,10 the pointer has gone further across than down, so the vertical is held and the
    // target is asked about 80,50 instead of 80,60. The second step keeps that choice, letting the
    // key go gives the true point 90,80, and the tie at 10,10 keeps x at 50 and lets y go to 60.
    const Step steps[] = {
        { 30, 10, UKeyCode::kCommand, UDragPack::kHoldVertical, 80, 50 },
        { 40, 30, UKeyCode::kCommand, UDragPack::kHoldVertical, 90, 50 }, // the chosen axis stays
        { 40, 30, 0, 0, 90, 80 },                                          // let go: free again
        { 10, 10, UKeyCode::kCommand, UDragPack::kHoldHorizontal, 50, 60 }, // a tie holds the horizontal one
    };
    for (const Step& s : steps) {
        FTypes::Point at = global(view, 50 + s.dx, 50 + s.dy);
        // The step takes only a point and finds the modifier keys in the backend's pointer state,
        // so that state has to be set first.
        pointer(w, at.x, at.y, 1, s.modifiers);
        package.dragWithin(at);
        EXPECT_EQ(package.getFlags() & (UDragPack::kHoldHorizontal | UDragPack::kHoldVertical), s.axis) << s.dx;
        EXPECT_EQ(view->lastAccept.x, s.acceptX) << s.dx;
        EXPECT_EQ(view->lastAccept.y, s.acceptY) << s.dx;
    }
    package.dragLeave(global(view, 0, 0));
}

TEST_F(DragPack, OptionCopiesOnlyWhenCopyIsAllowed)
{
    // Flag 8 is what lets Option turn the drag into a copy; 1 and 2 alone do not. Command never
    // asks for a copy but holds the drag to an axis.
    UDragPack plain(nullptr, nullptr, 1 | 2);
    EXPECT_FALSE(plain.isCopy(UKeyCode::kOption));
    UDragPack copying(nullptr, nullptr, 8);
    EXPECT_TRUE(copying.isCopy(UKeyCode::kOption));
    EXPECT_FALSE(copying.isCopy(UKeyCode::kCommand));
    EXPECT_TRUE(copying.isConstrained(UKeyCode::kCommand));
}

TEST_F(DragPack, AViewThatDoesNotTakePartLetsItsSubviewsBeSearchedTopMostFirst)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 300, 200));
    auto* outer = new DragTargetView(FTypes::Rect(0, 0, 200, 150), "outer", log, false);
    auto* lower = new DragTargetView(FTypes::Rect(10, 10, 100, 100), "lower", log);
    auto* upper = new DragTargetView(FTypes::Rect(20, 20, 110, 110), "upper", log);
    auto* disabled = new DragTargetView(FTypes::Rect(150, 10, 190, 50), "disabled", log);
    disabled->setEnabled(false);
    w->addView(outer);
    outer->addView(lower);
    // Added after the lower view and so on top of it. The point 50,50 lies in both, and the upper
    // one is asked with 30,30 while the lower one is never asked.
    outer->addView(upper);
    outer->addView(disabled);
    UDragPack package(nullptr, nullptr, 0);
    UDragPack::enterPlatformDrag(0, w);
    package.dragWithin(global(outer, 50, 50));
    EXPECT_EQ(package.getTarget(), upper);
    package.dragWithin(global(outer, 160, 20));
    // The point lies inside the disabled view, which is passed over without being asked. The outer
    // view is asked again because it did not become the target.
    EXPECT_EQ(package.getTarget(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string> { "outer over 50,50", "upper over 30,30", "upper leave",
                                               "outer over 160,20" }));
    package.dragLeave(global(outer, 0, 0));
}

TEST_F(DragPack, ReplacingAVisibleFeedbackHidesAndDeletesTheOldOne)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 300, 200));
    auto* view = new DragTargetView(FTypes::Rect(10, 10, 110, 110), "view", log);
    w->addView(view);
    {
        // The block destroys the package before the log is compared, so any feedback it still
        // owned has been deleted by then.
        UDragPack package(nullptr, nullptr, 0);
        UDragPack::enterPlatformDrag(0, w);
        package.setFeedback(new DragLogFeedback(log, "one"));
        package.dragWithin(global(view, 5, 5));
        package.setFeedback(new DragLogFeedback(log, "two"));
        package.dragWithin(global(view, 6, 6));
        package.dragLeave(global(view, 6, 6));
    }
    // The first feedback is shown only after a step has found a target. Replacing it while visible
    // has to hide it before deleting it, and the view hears of the leave before the second one is
    // hidden.
    EXPECT_EQ(log, (std::vector<std::string> { "view over 5,5", "one show", "one hide", "one deleted", "two show",
                                               "two move", "view leave", "two hide", "two deleted" }));
}

TEST_F(DragPack, ATargetDestroyedDuringTheDragIsForgotten)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 300, 200));
    auto* view = new DragTargetView(FTypes::Rect(10, 10, 110, 110), "view", log);
    w->addView(view);
    UDragPack package(nullptr, nullptr, 0);
    UDragPack::enterPlatformDrag(0, w);
    package.dragWithin(global(view, 5, 5));
    // Taken while the view is still in the window, since it cannot be asked for coordinates once
    // it is gone.
    FTypes::Point at = global(view, 6, 6);
    ASSERT_EQ(package.getTarget(), view);
    w->removeView(view);
    // Drops the view's last reference in the middle of the drag. The package must have let go of
    // the target by then, as the next step and the leave still run.
    view->release();
    EXPECT_EQ(package.getTarget(), nullptr);
    package.dragWithin(at);
    package.dragLeave(at);
}

TEST_F(DragPack, ADragNearAScrollViewsEdgeScrollsIt)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 300, 300));
    auto* content = new DragTargetView(FTypes::Rect(0, 0, 600, 600), "content", log);
    auto* scroll = new UScrollView(FTypes::Rect(0, 0, 200, 200), UScrollView::kVerticalBar, content);
    w->addView(scroll);
    // Lets the scroll view settle before its content is asked for coordinates.
    pump();
    UDragPack package(nullptr, nullptr, 0);
    UDragPack::enterPlatformDrag(0, w);
    FTypes::Point at = global(content, 50, 50);
    pointer(w, at.x, at.y, 1, 0);
    package.dragWithin(at);
    ASSERT_EQ(package.getTarget(), content);
    EXPECT_EQ(scroll->getVScrollPosition(), 0) << "away from the edge nothing scrolls";
    // The scroll view is 200 high, so 195 is 5 from its lower edge, while 50 is well away from
    // every edge.
    FTypes::Point edge = global(content, 50, 195);
    pointer(w, edge.x, edge.y, 1, 0);
    package.dragWithin(edge);
    EXPECT_GT(scroll->getVScrollPosition(), 0);
    package.dragLeave(edge);
}

TEST_F(DragPack, TheLabelNearTheTopOfAViewIsClampedIntoIt)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 300, 200));
    auto* view = new DragTargetView(FTypes::Rect(10, 10, 210, 160), "view", log);
    w->addView(view);
    UStandardDragFeedback feedback;
    feedback.setText("one\ntwo\n\nthree");
    // The point is left of the view and close to its top, so the label would stick out on both
    // sides; it is moved in to 0,0.
    feedback.drawLabel(FTypes::Point(-20, 5), view);
    const FTypes::Rect& area = feedback.getDrawnArea();
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.left, 0);
    EXPECT_GT(area.getHeight(), 0);
    feedback.hide(nullptr, view);
    EXPECT_TRUE(feedback.getDrawnArea().isEmpty());
    feedback.drawLabel(FTypes::Point(30, 150), view);
    // The label stands right of and above the pointer by 2 each way: 30 + 2 = 32 for its left side
    // and 150 - 2 = 148 for its bottom.
    EXPECT_EQ(feedback.getDrawnArea().left, 32);
    EXPECT_EQ(feedback.getDrawnArea().bottom, 148) << "three lines end at the pointer minus the offset";
}

// Runs the package's drag from the pointer's place with the button held,
// through the steps (window coordinates of `w`, button held), and lets go
// at the last one.
int32_t dragPackTrackThrough(platform::ui::HeadlessBackend* ui, UWindow* w, UDragPack& package,
                             const std::vector<FTypes::Point>& steps)
{
    // Counts the steps already sent. Once it reaches the end, the runner releases the button at
    // the last point, so the list must not be empty.
    size_t next = 0;
    auto step = [&](int32_t x, int32_t y, int32_t buttons) {
        platform::ui::Event e;
        // No button held means the button was just let go, so the one helper serves both the moves
        // and the end.
        e.type = buttons ? platform::ui::EventType::mouseMove : platform::ui::EventType::mouseUp;
        e.window = w->getPlatformWindow();
        e.x = x;
        e.y = y;
        e.button = 1;
        e.buttons = buttons;
        ui->inject(e);
    };
    UController::setTrackingStepRunner([&] {
        if (next < steps.size()) {
            step(steps[next].x, steps[next].y, 1);
            ++next;
        } else {
            step(steps.back().x, steps.back().y, 0);
        }
    });
    // Blocks until the release has been handled; the runner above is called from within it.
    const int32_t result = package.track();
    UController::setTrackingStepRunner(nullptr);
    return result;
}

// A drag of files leaves the program's windows for another program's: that
// one is offered the file list and reads it at the drop; one that would not
// take it gets nothing, and a drag that comes back ends in the program.
TEST_F(DragPack, FilesDraggedOutOfTheProgramReachAnotherProgramAsAFileList)
{
    struct Case
    {
        const char* name;
        bool accepts;
        std::vector<FTypes::Point> steps; // in the source window's coordinates
        int32_t result;
        bool dropped;
        bool droppedInside;
    };
    // The window ends at 200,150 and the other program's area covers 400,300 to 600,450, so
    // 450,350 is over the other program and 60,60 is back in the source view, whose own answer of
    // 1 is then the result.
    const Case cases[] = {
        { "taken", true, { { 450, 350 }, { 460, 360 } }, UDragPack::kForeignDropResult, true, false },
        { "refused", false, { { 450, 350 }, { 460, 360 } }, 0, false, false },
        { "back inside", true, { { 450, 350 }, { 60, 60 } }, 1, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        UDocWindow* w = document(FTypes::Rect(0, 0, 200, 150));
        auto* source = new DragTargetView(FTypes::Rect(10, 10, 100, 100), "source", log);
        w->addView(source);
        platform::ui::HeadlessBackend::ForeignTarget other;
        other.area = { 400, 300, 200, 150 };
        other.accepts = c.accepts;
        ui->setForeignTarget(other);
        // Each case opens a new window, so the press has to be sent again for that one.
        held = false;
        pointer(w, 20, 20, 1, 0);
        pump();
        gController->setMousePosition(global(source, 10, 10));
        auto* snare = new FNPath("/tmp/kit/snare one.wav", FPath::kFile);
        auto* kick = new FNPath("/tmp/kit/kick.wav", FPath::kFile);
        {
            UDragPack package(snare, source, UDragPack::kAllowCopy);
            package.add(kick);
            EXPECT_EQ(dragPackTrackThrough(ui, w, package, c.steps), c.result);
            EXPECT_EQ(source->dropped != nullptr, c.droppedInside);
        }
        snare->release();
        kick->release();
        // The backend records into its own copy, so the result has to be fetched again.
        other = ui->getForeignTarget();
        EXPECT_GT(other.positions, 0);
        // The list of kinds is offered in every case, but the bytes are handed over only for a
        // drop that is taken.
        EXPECT_EQ(other.offered, std::vector<std::string> { "text/uri-list" });
        EXPECT_EQ(other.dropped, c.dropped);
        // Each file is one URL closed by a carriage return and a line feed, the last one included,
        // with the space written as %20.
        EXPECT_EQ(other.bytes, c.dropped ? "file:///tmp/kit/snare%20one.wav\r\nfile:///tmp/kit/kick.wav\r\n" : "");
        w->close();
        pump();
    }
}

// Any other object goes out in the kinds the converter writes it as, made
// when asked for: a text as UTF-8.
TEST_F(DragPack, ATextDraggedOutGoesAsUtf8TextWrittenWhenAsked)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 200, 150));
    auto* source = new DragTargetView(FTypes::Rect(10, 10, 100, 100), "source", log, false);
    w->addView(source);
    platform::ui::HeadlessBackend::ForeignTarget other;
    other.area = { 400, 300, 200, 150 };
    ui->setForeignTarget(other);
    pointer(w, 20, 20, 1, 0);
    pump();
    auto* text = new CmString("Gr\x9f\xa7" "e"); // "Grüße" in the framework's encoding
    {
        UDragPack package(text, source, 0);
        // The kind comes from the converter, where SetUp registered the text filter.
        EXPECT_EQ(package.getForeignTypes(), std::vector<std::string> { "text/plain;charset=utf-8" });
        EXPECT_EQ(dragPackTrackThrough(ui, w, package, { { 450, 350 } }), UDragPack::kForeignDropResult);
    }
    text->release();
    other = ui->getForeignTarget();
    EXPECT_TRUE(other.dropped);
    EXPECT_EQ(other.type, "text/plain;charset=utf-8");
    // The framework's bytes 9F and A7 become C3 BC and C3 9F, and no closing zero follows as it
    // does in a text file. The literal is split because the hex escape would otherwise take the e
    // as another digit.
    EXPECT_EQ(other.bytes, "Gr\xC3\xBC\xC3\x9F" "e");
}

// A target that shows a feedback over it, and notes whether the drag's
// picture was still up when the drop came.
class DragFeedbackTarget : public DragTargetView
{
public:
    DragFeedbackTarget(const FTypes::Rect& frame, std::vector<std::string>& log, platform::ui::HeadlessBackend* ui)
        : DragTargetView(frame, "target", log)
        , ui(ui)
    {
    }
    bool onDragOver(const FTypes::Point& p, CmObject* drag) override
    {
        if (withFeedback)
            if (auto* package = cmCast<UDragPack>(drag))
                package->setFeedback(new DragLogFeedback(log, "feedback"));
        return DragTargetView::onDragOver(p, drag);
    }
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override
    {
        // Read before the drop is passed on, so it tells the state at the moment the drop arrived.
        // Window 0 means that no picture is up.
        pictureAtDrop = ui->getDragImageWindow() != 0;
        return DragTargetView::onDrop(p, drag);
    }
    platform::ui::HeadlessBackend* ui;
    bool withFeedback = false;
    // Starts as true, so a drop that never arrives fails the check for false as well.
    bool pictureAtDrop = true;
};

// Where the drag's picture stood at each pass of the drag, with the
// pointer's place it was put for; the steps are the source window's
// points, the button let go after the last.
struct DragPictureStep
{
    FTypes::Point pointer;
    bool shown = false;
    // Filled only if the picture was shown.
    platform::ui::HeadlessBackend::WindowRecord record;
};

std::vector<DragPictureStep> dragPackPictureThrough(platform::ui::HeadlessBackend* ui, UWindow* w,
                                                    UDragPack& package, const std::vector<FTypes::Point>& steps)
{
    std::vector<DragPictureStep> seen;
    size_t next = 0;
    UController::setTrackingStepRunner([&] {
        // The sample is taken before the next event is sent, so entry i shows the result of step i
        // - 1 and entry 0 the state before any move.
        DragPictureStep step;
        int32_t buttons = 0, modifiers = 0;
        ui->getPointer(step.pointer.x, step.pointer.y, buttons, modifiers);
        step.shown = ui->getWindowRecord(ui->getDragImageWindow(), step.record);
        seen.push_back(step);
        platform::ui::Event e;
        e.type = next < steps.size() ? platform::ui::EventType::mouseMove : platform::ui::EventType::mouseUp;
        e.window = w->getPlatformWindow();
        // Past the end the index stays on the last step, so the button is let go there. An empty
        // list would make size() - 1 wrap round.
        e.x = steps[std::min(next, steps.size() - 1)].x;
        e.y = steps[std::min(next, steps.size() - 1)].y;
        e.button = 1;
        e.buttons = next < steps.size() ? 1 : 0;
        ui->inject(e);
        ++next;
    });
    package.track();
    UController::setTrackingStepRunner(nullptr);
    return seen;
}

// The drag image shows in a small window of its own under the pointer, at
// the pointer less the grab offset plus the image's offset, over the
// program's windows and outside them, and is gone before the drop is taken.
TEST_F(DragPack, TheDragImageFollowsThePointerInAWindowOfItsOwnAndGoesAtTheDrop)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 300, 200));
    auto* source = new DragTargetView(FTypes::Rect(10, 10, 100, 100), "source", log, false);
    auto* target = new DragFeedbackTarget(FTypes::Rect(150, 10, 290, 190), log, ui);
    w->addView(source);
    w->addView(target);
    pointer(w, 30, 40, 1, 0);
    pump();
    // The drag rectangle set below starts at 10,20, so a grab at 20,30 is 10,10 into it.
    gController->setMousePosition(global(source, 20, 30));
    auto* bitmap = new UBitmap(UPoint(8, 6));
    ASSERT_TRUE(bitmap->allocate());
    bitmap->fill(UColor::fromRGB(0x3366CC));
    auto* text = new CmString("moved");
    std::vector<DragPictureStep> seen;
    {
        UDragPack package(text, source, 0);
        package.setDragRect(FTypes::Rect(10, 20, 50, 40)); // grabbed 10, 10 from its corner
        package.setDragImage(bitmap, FTypes::Point(2, 3));
        // 600,500 is outside the 300 by 200 window; the last step comes back over the target, so
        // the drop lands there.
        seen = dragPackPictureThrough(ui, w, package, { { 40, 50 }, { 120, 80 }, { 200, 100 }, { 600, 500 },
                                                        { 200, 100 } });
        EXPECT_EQ(package.getDropResult(), 1);
    }
    text->release();
    ASSERT_GE(seen.size(), 6u);
    // Entry 0 was taken before the first move, so the checks begin with 1.
    for (size_t i = 1; i < seen.size(); ++i) {
        const DragPictureStep& step = seen[i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(step.shown) << "the picture is up for the whole drag";
        // For the pointer at 40,50 the picture's corner is 40 - 10 + 2 = 32 across and 50 - 10 + 3
        // = 43 down.
        EXPECT_EQ(step.record.frame.x, step.pointer.x - 10 + 2);
        EXPECT_EQ(step.record.frame.y, step.pointer.y - 10 + 3);
        EXPECT_EQ(step.record.frame.width, 8);
        EXPECT_EQ(step.record.frame.height, 6);
        ASSERT_EQ(step.record.pixels.size(), 48u);
        // With 8 pixels to a row, index 20 is row 2, column 4, inside the image. The fill colour
        // comes out fully opaque.
        EXPECT_EQ(step.record.pixels[20], 0xFF3366CCu);
        EXPECT_EQ(step.record.desc.kind, platform::ui::WindowKind::popup);
    }
    EXPECT_EQ(seen[4].pointer.x, 600) << "outside the program's windows too";
    EXPECT_FALSE(target->pictureAtDrop) << "gone before the target takes the drop";
    EXPECT_EQ(ui->getDragImageWindow(), 0u) << "and after it";
    // Counted after the block has destroyed the package, which leaves the test's own reference.
    EXPECT_EQ(bitmap->getRefCount(), 1) << "the package gave its reference back";
    bitmap->release();
}

// Without an image the drag rectangle's outline follows the pointer, except
// over a target whose feedback shows what the drop would do.
TEST_F(DragPack, WithoutAnImageTheOutlineFollowsThePointerWhereNoFeedbackShows)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 300, 200));
    auto* source = new DragTargetView(FTypes::Rect(10, 10, 100, 100), "source", log, false);
    auto* target = new DragFeedbackTarget(FTypes::Rect(150, 10, 290, 190), log, ui);
    // Makes the target set a feedback when the drag comes over it, which takes the outline's
    // place.
    target->withFeedback = true;
    w->addView(source);
    w->addView(target);
    pointer(w, 30, 40, 1, 0);
    pump();
    gController->setMousePosition(global(source, 20, 30));
    auto* text = new CmString("moved");
    std::vector<DragPictureStep> seen;
    {
        UDragPack package(text, source, 0);
        package.setDragRect(FTypes::Rect(10, 20, 50, 40));
        seen = dragPackPictureThrough(ui, w, package, { { 40, 50 }, { 200, 100 }, { 210, 110 }, { 220, 120 },
                                                        { 40, 60 }, { 50, 60 } });
    }
    text->release();
    // The picture at each pass: for the pointer of the step before.
    ASSERT_EQ(seen.size(), 7u);
    // Entries 2 to 4 belong to the three steps over the target, 200,100 to 220,120. The outline
    // has to come back with the step to 40,60.
    const bool outline[] = { true, true, false, false, false, true, true };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(seen[i].shown, outline[i]) << "over the target its feedback shows instead";
        if (!seen[i].shown)
            continue;
        const auto& r = seen[i].record;
        EXPECT_EQ(r.frame.x, seen[i].pointer.x - 10);
        EXPECT_EQ(r.frame.y, seen[i].pointer.y - 10);
        ASSERT_EQ(r.frame.width, 40);
        ASSERT_EQ(r.frame.height, 20);
        EXPECT_EQ(r.pixels[0], 0xFF000000u) << "a frame of palette colour 0 outside";
        // Pixels are found at row times 40 plus column: row 19 is the bottom edge, row 18 with
        // column 38 is the corner one pixel in, and row 10 with column 20 is the middle, where
        // zero alpha lets the screen show through.
        EXPECT_EQ(r.pixels[size_t(19 * 40 + 20)], 0xFF000000u);
        EXPECT_EQ(r.pixels[size_t(18 * 40 + 38)], 0xFFFFFFFFu) << "and colour 1 inside it";
        EXPECT_EQ(r.pixels[size_t(10 * 40 + 20)], 0u) << "clear within";
    }
    // Shows that the outline was missing because the feedback was up, not because the drag had
    // ended.
    EXPECT_NE(std::find(log.begin(), log.end(), "feedback show"), log.end());
    EXPECT_EQ(ui->getDragImageWindow(), 0u) << "gone after the drop";
}

TEST_F(DragPack, TheApplicationsEndReleasesTheDropSidesPackageOnce)
{
    UDocWindow* w = document(FTypes::Rect(0, 0, 300, 200));
    w->addView(new DragTargetView(FTypes::Rect(10, 10, 110, 110), "view", log));
    ui->setForeignDrag(9, { { platform::ui::DragItemKind::text, "held" } });
    // The drag enters but gets neither a drop nor a leave, so the package is still held when the
    // application ends.
    dragEvent(platform::ui::EventType::dragEnter, w, 20, 20, 9);
    UDragPack* package = UDragPack::getCurrent();
    ASSERT_NE(package, nullptr);
    CmObject* item = package->getItem(0, nullptr);
    ASSERT_NE(item, nullptr);
    // getItem lends the object, so an own reference is needed to look at the count after the
    // package is gone. It falls from 2 to 1; a second release would take the test's reference as
    // well.
    item->incRef();
    ASSERT_EQ(item->getRefCount(), 2);
    w->close();
    app->release();
    // Keeps TearDown from releasing the application again.
    app = nullptr;
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
    EXPECT_EQ(item->getRefCount(), 1) << "the package went, and only once";
    item->release();
}

} // namespace
