/*
 * Drives document windows, pop-ups, panels and scroll controls through the headless backend and
 * checks their frames, planes, focus and closing. A test injects platform events with coordinates
 * local to a window, and draining the controller's queue carries them to the views and to the
 * window mover. Timed behaviour follows the backend's clock, which the tests move on by hand
 * before they pump or call an idle pass. Desktop, controller and mover are reached through
 * globals, so the fixture makes a new environment and application for each test and takes them
 * down in a fixed order.
 */
#include "app_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/uscrollbar.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/views/upopupwindow.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowmover.h"
#include "framework/gui/views/uwindowservices.h"

#include <string>
#include <vector>

namespace {

// Logs the clicks it gets and takes them.
class WinLogView : public UView
{
public:
    WinLogView(const FTypes::Rect& r, std::vector<std::string>& log)
        : UView(r, "logger")
        , log(log)
    {
    }
    bool onMouseDown(const FTypes::Point& p) override
    {
        log.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
    // The vector belongs to the test body, so no click may be sent to the view once that body has
    // returned.
    std::vector<std::string>& log;
};

class AppWindows : public ::testing::Test
{
protected:
    // The environment comes first because the backend pointer is taken from it. The idle time is
    // set through a static call, outside the objects made here, so it goes back to 0 for each
    // test. The mover is made by the application and therefore after it.
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        ui = environment->ui;
        UController::setNextIdleTime(0);
        app = new UApplication(1, "WindowsTest");
        app->prepareSchemes();
        UWindowMover::set(app->createWindowMover());
    }
    // Windows close while the controller, the application and the backend still exist. The
    // controller then lets go of the application, which one test hands to it, before that is
    // released; the environment goes last because the others run on it.
    void TearDown() override
    {
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                w->close();
        if (gController)
            gController->setApplication(nullptr);
        if (app)
            app->release();
        environment.reset();
    }
    // Asks again after each pass, so events that a handler adds are processed too and a check that
    // follows sees the settled state.
    void pump()
    {
        while (gController->hasPendingEvents())
            gController->processEvents();
    }
    // Sends one event and drains the queue before it returns. The held-button state in "buttons"
    // is not filled in, so a test that needs it, or needs the event to stay queued, builds the
    // event itself.
    void mouse(platform::ui::EventType type, UWindow* w, int32_t x, int32_t y)
    {
        platform::ui::Event e;
        e.type = type;
        e.window = w->getPlatformWindow();
        e.x = x;
        e.y = y;
        e.button = 1;
        ui->inject(e);
        pump();
    }
    void click(UWindow* w, int32_t x, int32_t y)
    {
        mouse(platform::ui::EventType::mouseDown, w, x, y);
        mouse(platform::ui::EventType::mouseUp, w, x, y);
    }
    // Returns the window shown and with its events processed. The desktop keeps track of it, and
    // TearDown closes it if the test has not.
    UDocWindow* document(const FTypes::Rect& r, uint32_t style)
    {
        auto* w = new UDocWindow(r, style, "doc");
        w->show();
        pump();
        return w;
    }
    std::unique_ptr<AppTestEnvironment> environment;
    platform::ui::HeadlessBackend* ui = nullptr;
    UApplication* app = nullptr;
};

TEST_F(AppWindows, SchemesAreOneObjectInEveryRole)
{
    UScheme* scheme = UScheme::getApplicationScheme();
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(UScheme::getDialogScheme(), scheme);
    EXPECT_EQ(UScheme::getAddedWindowScheme(), scheme);
    EXPECT_EQ(UScheme::getCurrent(), scheme);
    EXPECT_EQ(scheme->getMetric(6), 15);
    EXPECT_TRUE(scheme->getColor(35).isEqual(UColor("blue", 0))) << "the colours are loaded";
}

TEST_F(AppWindows, PopupWithAnEmptyFrameOpensAtTheDefaultPlaceAndHoldsThePointer)
{
    // Left and right are both 10, so the width is 0 although the height is 30; one empty dimension
    // is enough to get the default frame.
    auto* popup = new UPopupWindow(FTypes::Rect(10, 10, 10, 40), 0, "pop");
    EXPECT_EQ(popup->getFrame(), FTypes::Rect(50, 50, 100, 100));
    EXPECT_EQ(gDesktop->findPlaneOf(popup), UDesktop::kPopupPlane);
    // The platform window and its kind are there before show(); only the pointer grab waits for
    // it.
    platform::ui::HeadlessBackend::WindowRecord record;
    ASSERT_TRUE(ui->getWindowRecord(popup->getPlatformWindow(), record));
    EXPECT_EQ(record.desc.kind, platform::ui::WindowKind::popup);
    popup->show();
    EXPECT_EQ(ui->getPointerGrab(), popup->getPlatformWindow());
    popup->close();
    // 0 means that no window holds the pointer. A grab left behind would keep the mouse from the
    // other windows.
    EXPECT_EQ(ui->getPointerGrab(), 0u);
}

TEST_F(AppWindows, ClickElsewhereClosesThePopupAndDoesNothingElse)
{
    std::vector<std::string> log;
    UDocWindow* doc = document(FTypes::Rect(300, 300, 500, 450), UWindow::kWindowStyle);
    doc->addView(new WinLogView(FTypes::Rect(0, 0, 200, 150), log));
    auto* popup = new UPopupWindow(FTypes::Rect(20, 20, 120, 80), 0, "pop");
    popup->setCloseOnDeactivate(true);
    popup->show();
    pump();
    // Local 10,10 is 30,30 on screen, inside the pop-up's 20..120 by 20..80.
    click(popup, 10, 10);
    EXPECT_EQ(gDesktop->findPlaneOf(popup), UDesktop::kPopupPlane) << "a click inside keeps it";
    // Local 20,20 is 320,320 on screen, over the logging view but outside the pop-up. This press
    // is used up by closing the pop-up, so the log is still empty afterwards; the same click sent
    // again finds no pop-up and is logged once, as only presses are logged.
    click(doc, 20, 20);
    EXPECT_TRUE(gDesktop->getPopupPlane()->getWindows().empty()) << "closed";
    EXPECT_TRUE(log.empty()) << "the click reached nothing else";
    click(doc, 20, 20);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(AppWindows, ModalRunEndsWhenAClickElsewhereClosesThePopup)
{
    UDocWindow* doc = document(FTypes::Rect(300, 300, 500, 450), UWindow::kWindowStyle);
    auto* popup = new UPopupWindow(FTypes::Rect(20, 20, 120, 80), 0, "pop");
    popup->show();
    pump();
    platform::ui::Event e;
    e.type = platform::ui::EventType::mouseDown;
    e.window = doc->getPlatformWindow();
    e.x = e.y = 10;
    e.button = 1;
    // Left in the queue on purpose: runModal() has to find the press itself, and a pump here would
    // handle it before the modal loop began. If the press did not end the loop, the call below
    // would not return.
    ui->inject(e);
    popup->runModal();
    EXPECT_EQ(UPopupWindow::getCurrent(), nullptr);
    EXPECT_TRUE(gDesktop->getPopupPlane()->getWindows().empty());
    // Besides the pop-up itself, its hold on the mouse must be gone, or later presses would still
    // be directed to it.
    EXPECT_EQ(gController->getCaptureWindow(), nullptr);
}

TEST_F(AppWindows, PopupsGiveWayWhenTheApplicationLosesTheFocus)
{
    UDocWindow* doc = document(FTypes::Rect(300, 300, 500, 450), UWindow::kWindowStyle);
    auto* closing = new UPopupWindow(FTypes::Rect(20, 20, 120, 80), 0, "closing");
    closing->setCloseOnDeactivate(true);
    closing->show();
    auto* staying = new UPopupWindow(FTypes::Rect(20, 100, 120, 160), 0, "staying");
    // Keeps the default for closing on deactivation, which is what sets it apart from the first
    // pop-up when the focus goes.
    staying->show();
    pump();
    platform::ui::Event e;
    e.type = platform::ui::EventType::focusOut;
    e.window = doc->getPlatformWindow();
    ui->inject(e);
    pump();
    EXPECT_EQ(gDesktop->getPopupPlane()->getWindows(), std::vector<UWindow*> { staying })
        << "the one that closes on deactivation closed; the other is only inactive";
}

TEST_F(AppWindows, PopupsGiveWayWhenAnotherWindowBecomesActive)
{
    UDocWindow* first = document(FTypes::Rect(300, 300, 500, 450), UWindow::kWindowStyle);
    auto* popup = new UPopupWindow(FTypes::Rect(20, 20, 120, 80), 0, "pop");
    popup->setCloseOnDeactivate(true);
    popup->show();
    pump();
    // The document is already the active window, so this call changes nothing and the pop-up
    // stays. Only the second document, made active as it is shown, closes it.
    first->activateWindow();
    EXPECT_EQ(gDesktop->getPopupPlane()->countWindows(), 1) << "the active window did not change";
    document(FTypes::Rect(600, 300, 800, 450), UWindow::kWindowStyle);
    EXPECT_EQ(gDesktop->getPopupPlane()->countWindows(), 0);
}

TEST_F(AppWindows, FocusMovedByTheKeyboardScrollsTheNewFocusViewIntoSight)
{
    UDocWindow* doc = document(FTypes::Rect(100, 100, 300, 250), UWindow::kWindowStyle);
    auto* client = new UView(FTypes::Rect(0, 0, 185, 400), "fields");
    auto* scroll = new UScrollView(FTypes::Rect(0, 0, 200, 100), UScrollView::kVerticalBar, client);
    doc->addView(scroll);
    // Only views that show at least partly take the focus.
    auto* top = new UView(FTypes::Rect(10, 20, 100, 50), "top");
    // Starts at 90 in a visible height of 100, so its top 10 pixels show and it can take the focus
    // before any scrolling.
    auto* bottom = new UView(FTypes::Rect(10, 90, 100, 130), "bottom");
    for (UView* field : { top, bottom }) {
        field->setFocusable(true);
        client->addView(field);
    }
    gController->setFocus(top);
    ASSERT_EQ(gController->getFocusView(), top);
    // The visible part covers 0..100 and the field ends at 130, so the view scrolls by 130 - 100 =
    // 30, just enough to show all of it.
    ASSERT_TRUE(gController->moveFocus(true, false));
    EXPECT_EQ(gController->getFocusView(), bottom);
    EXPECT_EQ(scroll->getVScrollPosition(), 30) << "its bottom at the visible bottom";
    // The visible part now covers 30..130 and the upper field starts at 20, so the position goes
    // back to 20 and not to 0: again the shortest way.
    ASSERT_TRUE(gController->moveFocus(false, false));
    EXPECT_EQ(scroll->getVScrollPosition(), 20) << "its top at the visible top";
}

// A vertical bar 15 x 100 over 0..100: its down arrow is the bottom 15 pixels.
TEST_F(AppWindows, HeldArrowRepeatsOnTheVirtualClockWhileTheMouseStaysOnIt)
{
    UDocWindow* doc = document(FTypes::Rect(100, 100, 300, 250), UWindow::kWindowStyle);
    auto* bar = new UScrollBar(FTypes::Rect(10, 10, 25, 110), UScrollBar::kVertical, nullptr);
    auto* value = cmCast<UScrollValue>(bar->getValue());
    ASSERT_NE(value, nullptr);
    value->setMax(100);
    value->setViewSize(10);
    value->setLineStep(1);
    doc->addView(bar);
    // The bar starts at 10 in the window, so 105 is 95 down the bar, inside the arrow's 85..100.
    mouse(platform::ui::EventType::mouseDown, doc, 17, 105);
    EXPECT_EQ(value->getValue(), 1) << "the press steps at once";
    EXPECT_TRUE(bar->isRepeating());
    // Stops one interval short of the first repeat; the next advance reaches kRepeatDelay exactly
    // and gives the second step.
    ui->advance(UScrollBar::kRepeatDelay - UScrollBar::kRepeatInterval);
    pump();
    EXPECT_EQ(value->getValue(), 1) << "a pause before the repeat";
    ui->advance(UScrollBar::kRepeatInterval);
    pump();
    EXPECT_EQ(value->getValue(), 2);
    // One jump of the clock over two intervals counts for two steps, from 2 to 4.
    ui->advance(2 * UScrollBar::kRepeatInterval);
    pump();
    EXPECT_EQ(value->getValue(), 4);
    // Held off the arrow the bar waits; back on it, it steps on.
    platform::ui::Event away;
    // Built by hand because the move has to say that the button is still down. At 60 the pointer
    // is 50 down the bar, on the track and off the arrow, so four intervals pass without a step.
    away.type = platform::ui::EventType::mouseMove;
    away.window = doc->getPlatformWindow();
    away.x = 17;
    away.y = 60;
    away.buttons = 1;
    ui->inject(away);
    pump();
    ui->advance(4 * UScrollBar::kRepeatInterval);
    pump();
    EXPECT_EQ(value->getValue(), 4);
    mouse(platform::ui::EventType::mouseUp, doc, 17, 105);
    EXPECT_FALSE(bar->isRepeating());
    // Ten intervals would show a repeat that had outlived the release.
    ui->advance(10 * UScrollBar::kRepeatInterval);
    pump();
    EXPECT_EQ(value->getValue(), 4) << "released";
}

TEST_F(AppWindows, HeldTrackPagesUntilTheThumbReachesTheMouseAndAReleaseElsewhereEndsIt)
{
    UDocWindow* doc = document(FTypes::Rect(100, 100, 300, 250), UWindow::kWindowStyle);
    auto* bar = new UScrollBar(FTypes::Rect(10, 10, 25, 110), UScrollBar::kVertical, nullptr);
    auto* value = cmCast<UScrollValue>(bar->getValue());
    ASSERT_NE(value, nullptr);
    // Range and view size are both 100, so the thumb takes 100 / (100 + 100) of the 70 pixel
    // track, which is 35, and the other 35 pixels stand for the values 0..100.
    value->setMax(100);
    value->setViewSize(100);
    value->setPageStep(10);
    doc->addView(bar);
    // The thumb is 35 long in a track of 70 from 15; the press (55 down the
    // bar) lies below it.
    mouse(platform::ui::EventType::mouseDown, doc, 17, 65);
    EXPECT_EQ(value->getValue(), 10);
    // Far more time than one page needs. At 10 the thumb has moved 3.5 pixels and ends near 53,
    // still above the press at 55. At 20 it has moved 7 and covers 22..57, so paging stops there
    // although the button is still held and the maximum is 100.
    ui->advance(20 * UScrollBar::kRepeatInterval);
    pump();
    EXPECT_EQ(value->getValue(), 20) << "the thumb now covers the mouse";
    // Let go outside the bar: only the button state tells.
    mouse(platform::ui::EventType::mouseUp, doc, 150, 100);
    // The bar gets no release at this place, so it is the next repeat step that sees the button
    // up. Without this advance the bar would still count as repeating.
    ui->advance(UScrollBar::kRepeatInterval);
    pump();
    EXPECT_FALSE(bar->isRepeating());
}

TEST_F(AppWindows, NoticeClosesAtTheFirstIdlePassAfterItsTime)
{
    ui->setTime(5000);
    UPopupWindow* first = UPopupWindow::showMessage("Saved", 1400);
    ASSERT_NE(first, nullptr);
    // The new notice takes the first one out of the plane, so the first pointer must not be used
    // from here on.
    UPopupWindow* notice = UPopupWindow::showMessage("Saved again", 1400);
    EXPECT_EQ(gDesktop->getPopupPlane()->getWindows(), std::vector<UWindow*> { notice }) << "one notice at a time";
    EXPECT_TRUE(notice->closesOnDeactivate());
    // Idle passes come every 10 ms at most.
    ui->advance(1390);
    // Called directly, since pump() only handles queued events. The notice began at 5000 and is
    // due at 6400; this pass runs at 6390 and leaves it open.
    gController->onIdle();
    EXPECT_EQ(gDesktop->getPopupPlane()->countWindows(), 1);
    ui->advance(10);
    // At 6400 exactly the notice is due, so the limit itself counts as over. The 10 ms since the
    // last pass are also just enough for another one to run.
    gController->onIdle();
    EXPECT_EQ(gDesktop->getPopupPlane()->countWindows(), 0);
}

TEST_F(AppWindows, NamelessPanelIsTitledPanelAndFloatsInThePanelPlane)
{
    // The panel is never shown: its name, style, plane and platform record are all settled by the
    // constructor. The empty name is replaced before the platform window gets its title, so both
    // read "Panel".
    auto* panel = new UPanel(FTypes::Rect(10, 10, 110, 60), UWindow::kPanelStyle, "");
    EXPECT_STREQ(panel->getName(), "Panel");
    EXPECT_TRUE(panel->getStyle() & UWindow::kMinimize);
    EXPECT_EQ(gDesktop->findPlaneOf(panel), UDesktop::kPanelPlane);
    platform::ui::HeadlessBackend::WindowRecord record;
    ASSERT_TRUE(ui->getWindowRecord(panel->getPlatformWindow(), record));
    EXPECT_EQ(record.desc.kind, platform::ui::WindowKind::panel);
    EXPECT_EQ(record.title, "Panel");
}

// A panel floats beside the window that takes the focus from it: it stops
// being the active window but keeps its buttons' active look until the
// application itself goes to the background, and has it back with it.
TEST_F(AppWindows, APanelKeepsItsActiveLookUntilTheApplicationIsDeactivated)
{
    UDocWindow* doc = document(FTypes::Rect(300, 300, 500, 450), UWindow::kWindowStyle);
    auto* panel = new UPanel(FTypes::Rect(10, 10, 210, 110), UWindow::kPanelStyle, "Quick");
    auto* button = new UTextButton(FTypes::Rect(10, 10, 90, 30), 0, nullptr, "Edit...");
    panel->addView(button);
    panel->show();
    pump();
    gController->setApplication(app); // as the running loop does
    // Only queues the event and leaves the pump to the caller, so that a change of focus can be
    // sent as a pair.
    auto focus = [&](platform::ui::EventType type, UWindow* w) {
        platform::ui::Event e;
        e.type = type;
        e.window = w->getPlatformWindow();
        ui->inject(e);
    };
    focus(platform::ui::EventType::focusIn, panel);
    pump();
    ASSERT_EQ(UWindowServices::get().getActiveWindow(), panel);
    ASSERT_TRUE(button->isActive());

    // Both events are queued before the pump, as one move of the focus within the application. A
    // focusOut processed alone, as further down, puts the whole application in the background and
    // would take the button's active look with it.
    focus(platform::ui::EventType::focusOut, panel);
    focus(platform::ui::EventType::focusIn, doc);
    pump();
    EXPECT_EQ(UWindowServices::get().getActiveWindow(), doc);
    EXPECT_TRUE(button->isActive()) << "the focus went to another window of the application";

    focus(platform::ui::EventType::focusOut, doc);
    pump();
    ASSERT_FALSE(gController->isApplicationActive());
    EXPECT_FALSE(button->isActive()) << "the application went to the background";

    // The focus returns to the document, yet the panel's button must light up too: its look
    // follows the application and not the active window.
    focus(platform::ui::EventType::focusIn, doc);
    pump();
    ASSERT_TRUE(gController->isApplicationActive());
    EXPECT_TRUE(button->isActive()) << "the application came back, the focus not to the panel";
}

TEST_F(AppWindows, PressNearTheCornerOfAFramelessSizableWindowResizesBothWays)
{
    UDocWindow* w = document(FTypes::Rect(100, 100, 300, 250), UWindow::kSizable | UWindow::kNoFrame);
    // The window is 200 by 150, so the press lies 3 pixels from the right and the bottom edge and
    // takes hold of both. The move by 20,20 turns 300,250 into 320,270.
    mouse(platform::ui::EventType::mouseDown, w, 197, 147);
    mouse(platform::ui::EventType::mouseMove, w, 217, 167);
    mouse(platform::ui::EventType::mouseUp, w, 217, 167);
    EXPECT_EQ(w->getFrame(), FTypes::Rect(100, 100, 320, 270));
    // The platform window has to follow as well; checking only the framework's frame would miss
    // one that did not.
    EXPECT_EQ(ui->getWindowFrame(w->getPlatformWindow()).width, 220);
    // A move after the release must not go on resizing from the old press.
    mouse(platform::ui::EventType::mouseMove, w, 10, 10);
    EXPECT_EQ(w->getFrame(), FTypes::Rect(100, 100, 320, 270)) << "the resize ended with the release";
}

TEST_F(AppWindows, EscapePutsTheOldFrameBack)
{
    UDocWindow* w = document(FTypes::Rect(100, 100, 300, 250), UWindow::kSizable | UWindow::kNoFrame);
    mouse(platform::ui::EventType::mouseDown, w, 197, 147);
    mouse(platform::ui::EventType::mouseMove, w, 240, 190);
    // 197 to 240 is 43 pixels, so the right edge goes from 300 to 343. The check proves that a
    // resize is under way, without which Escape would have nothing to undo.
    EXPECT_EQ(w->getFrame().right, 343);
    platform::ui::Event e;
    e.type = platform::ui::EventType::keyDown;
    e.window = w->getPlatformWindow();
    e.keysym = platform::ui::keysymFromName("Escape");
    ui->inject(e);
    pump();
    EXPECT_EQ(w->getFrame(), FTypes::Rect(100, 100, 300, 250));
}

TEST_F(AppWindows, LeftEdgeStopsAtTheMinimumWidth)
{
    UDocWindow* w = document(FTypes::Rect(100, 100, 300, 250), UWindow::kSizable | UWindow::kNoFrame);
    FTypes::Rect limits;
    w->getSizeLimits(limits);
    // 2 pixels from the left edge and about halfway down, so only the left edge is taken and the
    // height stays.
    mouse(platform::ui::EventType::mouseDown, w, 2, 70);
    mouse(platform::ui::EventType::mouseMove, w, 170, 70);
    EXPECT_EQ(w->getFrame().right, 300) << "the right edge stays";
    // The drag of 168 pixels would put the left edge at 268 and leave a width of 32. The edge
    // stops where the width equals limits.left, the minimum width, and the window is not pushed to
    // the right.
    EXPECT_EQ(w->getFrame().left, 300 - limits.left);
    mouse(platform::ui::EventType::mouseUp, w, 170, 70);
}

TEST_F(AppWindows, AWindowWithoutTheStylesIsNeitherResizedNorMoved)
{
    UDocWindow* w = document(FTypes::Rect(100, 100, 300, 250), UWindow::kSizable);
    // The same drag as in the resize test above; only kNoFrame is missing from the style, and the
    // frame stays as it was.
    mouse(platform::ui::EventType::mouseDown, w, 197, 147);
    mouse(platform::ui::EventType::mouseMove, w, 217, 167);
    mouse(platform::ui::EventType::mouseUp, w, 217, 167);
    EXPECT_EQ(w->getFrame(), FTypes::Rect(100, 100, 300, 250));
    UDocWindow* movable = document(FTypes::Rect(400, 100, 500, 200), UWindow::kClientMovable);
    mouse(platform::ui::EventType::mouseDown, movable, 50, 50);
    // The pointer moves by 10,-5 and the whole frame moves with it, from 400,100 to 410,95, with
    // its size kept.
    mouse(platform::ui::EventType::mouseMove, movable, 60, 45);
    EXPECT_EQ(movable->getFrame(), FTypes::Rect(410, 95, 510, 195)) << "dragged by its content";
    // Where the mouse now is in the moved window.
    mouse(platform::ui::EventType::mouseUp, movable, 50, 50);
    EXPECT_EQ(movable->getFrame(), FTypes::Rect(410, 95, 510, 195));
}

TEST_F(AppWindows, EqualSizeLimitsClearTheResizableFlag)
{
    UDocWindow* w = document(FTypes::Rect(100, 100, 300, 250), UWindow::kSizable);
    platform::ui::HeadlessBackend::WindowRecord record;
    ASSERT_TRUE(ui->getWindowRecord(w->getPlatformWindow(), record));
    EXPECT_TRUE(record.desc.flags & platform::ui::kResizable);
    // Minimum and maximum are both 200 by 150, which leaves no room to resize. The window already
    // has that size, so only the flag changes.
    w->setSizeLimits(FTypes::Rect(200, 150, 200, 150));
    // The record is filled at the time of the call, so it is fetched again after each change of
    // the limits.
    ASSERT_TRUE(ui->getWindowRecord(w->getPlatformWindow(), record));
    EXPECT_FALSE(record.desc.flags & platform::ui::kResizable);
    w->setSizeLimits(FTypes::Rect(100, 100, 400, 400));
    ASSERT_TRUE(ui->getWindowRecord(w->getPlatformWindow(), record));
    EXPECT_TRUE(record.desc.flags & platform::ui::kResizable);
}

// Does without the fixture, whose SetUp makes a mover of its own. The global is cleared first, so
// the mover found after the run can only come from run().
TEST(AppWindowMover, RunMakesTheMoverAndTheApplicationDeletesIt)
{
    AppTestEnvironment environment;
    UWindowMover::set(nullptr);
    auto* app = new UApplication(1, "MoverTest");
    gMessenger->post(app, new FMessage("MenuSelect"));
    auto* quit = new FMessage("MenuSelect");
    quit->setInt("Tag", 7);
    // In the queue before the run, so the loop ends by itself. The mover outlives run() and goes
    // with the application's release, which also clears the global.
    gMessenger->post(app, quit);
    app->run();
    EXPECT_NE(UWindowMover::get(), nullptr);
    EXPECT_TRUE(UWindowMover::get()->getFlags() & UWindowMover::kEnabled);
    app->release();
    EXPECT_EQ(UWindowMover::get(), nullptr);
}

TEST_F(AppWindows, OnlyPopupsCloseWhileAModalLoopRunsUnlessClosingIsAllowed)
{
    UDocWindow* doc = document(FTypes::Rect(300, 300, 500, 450), UWindow::kWindowStyle);
    UDocWindow* dialog = document(FTypes::Rect(100, 100, 250, 200), UWindow::kWindowStyle);
    auto* popup = new UPopupWindow(FTypes::Rect(20, 20, 120, 80), 0, "pop");
    popup->show();
    // Shows that the document may close before the loop starts, so the refusal below comes from
    // the loop.
    EXPECT_TRUE(doc->mayClose());
    bool docRefused = false, popupClosed = false, docClosedWhenAllowed = false;
    // Stands in for the modal loop: runModalLoop() calls it with the dialog, and endModal() ends
    // the run. The document is tried first, while closing is still forbidden, and is looked up in
    // the planes to show that the refused request left it there.
    UController::setModalLoopRunner([&](UWindow* w) {
        docRefused = !doc->mayClose() && !doc->requestClose();
        docRefused = docRefused && gDesktop->findPlaneOf(doc) >= 0;
        popupClosed = popup->mayClose() && popup->requestClose();
        popupClosed = popupClosed && gDesktop->getPopupPlane()->getWindows().empty();
        UWindow::setCloseWhileModal(true);
        docClosedWhenAllowed = doc->requestClose();
        // The permission is static, so it is taken back at once; otherwise it would hold for later
        // modal loops too.
        UWindow::setCloseWhileModal(false);
        gController->endModal(w);
    });
    gController->runModalLoop(dialog);
    // The runner refers to locals of this test and must not stay installed after it.
    UController::setModalLoopRunner(nullptr);
    EXPECT_TRUE(docRefused) << "a document window stays while the loop runs";
    EXPECT_TRUE(popupClosed) << "a pop-up closes all the same";
    EXPECT_TRUE(docClosedWhenAllowed);
    EXPECT_FALSE(gController->isModalLoop());
}

} // namespace
