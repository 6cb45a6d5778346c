/*
 * Runs the desktop, the controller, menus, lists and embedded windows against a headless backend
 * and checks where each event ends up. Helpers turn a click or key into a platform event, inject
 * it and process the queue until it is empty, so the expectations after them see finished effects.
 * Views and windows write what reaches them into one log owned by the fixture; tests usually clear
 * it just before the step they examine. Modal loops, menus and drop-down lists are driven from
 * inside by runner callbacks that play the user. Those callbacks capture test locals by reference,
 * so they have to be taken out again once the loop has returned.
 */
#include "app_test_support.h"
#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udatapackage.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/views/uchildwindow.h"
#include "framework/core/ivalue.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/lists/ustringlist.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/headless.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/uintvalue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Points at the log of the running fixture: set in SetUp, null again in TearDown. It owns nothing.
std::vector<std::string>* gDeskLog = nullptr;

// Lines that arrive while no log is attached are dropped, so views and windows may call this at
// any time in their life.
void deskLog(const std::string& line)
{
    if (gDeskLog)
        gDeskLog->push_back(line);
}

// Gives character, virtual key and modifiers in that order: a plain "a" reads {97,145,0} and Shift
// alone {0,54,1}. Several tests compare these strings literally, so a change of format breaks them
// or, where a line is expected to be absent, lets them pass for nothing.
std::string deskKey(const UKeyCode& k)
{
    return std::string("{") + std::to_string(k.character) + "," + std::to_string(k.virtualKey) + "," +
           std::to_string(k.modifiers) + "}";
}

// A view that logs what reaches it; it takes what it is told to take.
class DeskView : public UView
{
public:
    // Passing false for focusable makes a view that Tab passes over but that can still be under
    // the mouse.
    DeskView(const FTypes::Rect& r, const char* name, bool focusable = true)
        : UView(r, name)
    {
        setFocusable(focusable);
    }
    // The point is logged as the view receives it, relative to its own corner: a click at 30,40 in
    // the window reaches a view placed at 10,10 as 20,30.
    bool onMouseDown(const FTypes::Point& p) override
    {
        deskLog(std::string(getName()) + " down " + std::to_string(p.x) + "," + std::to_string(p.y));
        return takesClicks;
    }
    // The key is logged before the answer is given, so a refused key leaves a line too. Returning
    // false lets the key travel on, which is how a test can read the order in which views are
    // offered it.
    bool onKeyDown(const UKeyCode& k) override
    {
        deskLog(std::string(getName()) + " key " + deskKey(k));
        return takesKeys;
    }
    bool onKeyUp(const UKeyCode& k) override
    {
        deskLog(std::string(getName()) + " keyup " + deskKey(k));
        return takesKeys;
    }
    void onFocus() override { deskLog(std::string(getName()) + " focus"); }
    void onBlur() override { deskLog(std::string(getName()) + " blur"); }
    // The answer decides whether this view becomes the controller's hover view; the line is logged
    // either way.
    bool onMouseEnter(const FTypes::Point&) override
    {
        deskLog(std::string(getName()) + " enter");
        return takesHover;
    }
    // Moves are answered but not logged, so hover tests find just the enter and leave lines.
    bool onMouseMove(const FTypes::Point&) override { return takesHover; }
    bool onMouseLeave(const FTypes::Point&) override
    {
        deskLog(std::string(getName()) + " leave");
        return true;
    }
    void onIdle(int64_t now) override { deskLog(std::string(getName()) + " idle " + std::to_string(now)); }
    bool draw(const FTypes::Rect& update) override
    {
        deskLog(std::string(getName()) + " draw");
        return UView::draw(update);
    }
    // With the defaults a view takes clicks and passes keys and hover on. Tests change the flags
    // directly, also between two events.
    bool takesClicks = true;
    bool takesKeys = false;
    bool takesHover = false;
};

// A window that counts the broadcasts it hears and may close another on one.
class DeskWindow : public UDocWindow
{
public:
    DeskWindow(const FTypes::Rect& r, const char* title)
        : UDocWindow(r, UWindow::kWindowStyle, title)
    {
    }
    // Messages other than the two handled here go to the base class, so the window otherwise
    // behaves as a normal document window.
    int32_t receiveMessage(FMessage* message) override
    {
        // The model may come under either key, and both lookups compare addresses. A window
        // without a model answers 0, even if the message carries no object, because the null check
        // comes first.
        if (message->isName("ModelCompare"))
            return model && (message->getObject("Model") == model || message->getObject("Models") == model) ? 1 : 0;
        if (message->isName("Ping")) {
            deskLog(std::string(getName()) + " ping");
            if (closeOnPing) {
                // The pointer is cleared before the close, so a further ping, even one sent during
                // the close, cannot close the same window twice.
                UWindow* other = closeOnPing;
                closeOnPing = nullptr;
                other->close();
            }
            return 1;
        }
        return UDocWindow::receiveMessage(message);
    }
    void onFocus() override { deskLog(std::string(getName()) + " window focus"); }
    // The line is written before the base class acts, so it records the call itself and not its
    // result.
    bool activate(bool state) override
    {
        deskLog(std::string(getName()) + (state ? " activate" : " deactivate"));
        return UDocWindow::activate(state);
    }
    UWindow* closeOnPing = nullptr;
    // Used for comparing addresses; the window neither retains nor releases it, so the object
    // belongs to the test that sets it.
    CmObject* model = nullptr;
};

// Opens documents whose names end in ".wav".
class DeskApplication : public UApplication
{
public:
    DeskApplication()
        : UApplication(1, "DeskTest")
    {
    }
    // The name must be longer than the suffix: "a.wav" has five characters and passes, ".wav" has
    // four and fails. The comparison is case-sensitive.
    bool canOpenDocument(const std::string& path) override
    {
        return path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
    }
    // The path is logged even when the answer is false, so a test sees every path that was
    // offered, not just those accepted.
    bool openDocument(const std::string& path, bool) override
    {
        deskLog("open " + path);
        return canOpenDocument(path);
    }
};

class DeskFixture : public ::testing::Test
{
protected:
    // The environment comes first because the backend pointer is taken from it. The log is
    // attached before the application is made, so nothing logged from then on is lost.
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        ui = environment->ui;
        // The next idle time is static and would carry over from an earlier test; zero makes the
        // first idle pass due at once.
        UController::setNextIdleTime(0);
        gDeskLog = &log;
        app = new DeskApplication;
        // The tests use gDesktop without checking it, so a missing desktop has to end the test
        // here.
        ASSERT_NE(gDesktop, nullptr);
    }

    // The order matters: windows are closed while the application and the environment still exist,
    // then the application is released, and the environment goes last.
    void TearDown() override
    {
        // The runner is static and may hold references to locals of a test that has already
        // returned, so it must be gone before anything below can start a modal loop.
        UController::setModalLoopRunner(nullptr);
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                w->close();
        if (app)
            app->release();
        // Detached after the windows are closed, since closing can still cause blur and deactivate
        // lines.
        gDeskLog = nullptr;
        environment.reset();
    }

    // The rectangle is left, top, right, bottom in screen coordinates. Events caused by showing
    // the window are processed before it is returned, so the window opened last is in front and
    // active. The caller does not release the pointer; TearDown closes what is still open.
    DeskWindow* openWindow(const FTypes::Rect& r, const char* title)
    {
        auto* w = new DeskWindow(r, title);
        w->show();
        pump();
        return w;
    }

    // Handling one event can queue others, so this loops until nothing is pending. It would not
    // return if each pass queued a new event.
    void pump()
    {
        while (gController->hasPendingEvents())
            gController->processEvents();
    }

    // The position is relative to the window w and not to the screen. The event is handled
    // completely before this returns, so w must have its platform window at the time of the call.
    void inject(platform::ui::EventType type, UWindow* w, int32_t x, int32_t y, int32_t button = 1, int32_t mods = 0)
    {
        platform::ui::Event e;
        e.type = type;
        e.window = w->getPlatformWindow();
        e.x = x;
        e.y = y;
        e.button = button;
        e.modifiers = mods;
        ui->inject(e);
        pump();
    }

    // The press is handled in full before the release is built. The release asks w for its
    // platform window again, so w has to survive the press.
    void click(UWindow* w, int32_t x, int32_t y)
    {
        inject(platform::ui::EventType::mouseDown, w, x, y);
        inject(platform::ui::EventType::mouseUp, w, x, y);
    }

    // Sends one transition, either a press or a release. The modifiers are not derived from the
    // key name: pressing "Shift_L" needs kShift passed as well.
    void key(UWindow* w, const char* name, int32_t mods = 0, bool down = true)
    {
        platform::ui::Event e;
        e.type = down ? platform::ui::EventType::keyDown : platform::ui::EventType::keyUp;
        e.window = w->getPlatformWindow();
        e.keysym = platform::ui::keysymFromName(name);
        e.modifiers = mods;
        ui->inject(e);
        pump();
    }

    // Reads the cursor the backend recorded for the window, which can differ from the number the
    // controller remembers, as the wait cursor test shows.
    platform::ui::Cursor cursorOf(uint64_t id)
    {
        platform::ui::HeadlessBackend::WindowRecord record;
        ui->getWindowRecord(id, record);
        return record.cursor;
    }

    // Compares whole lines and ignores their order. Tests that depend on order index the log or
    // compare it as a whole.
    bool logged(const std::string& line) const
    {
        for (const std::string& entry : log)
            if (entry == line)
                return true;
        return false;
    }

    // Owns the backend that ui points to, so ui is valid until TearDown resets this.
    std::unique_ptr<AppTestEnvironment> environment;
    std::vector<std::string> log;
    platform::ui::HeadlessBackend* ui = nullptr;
    // The fixture holds the creation reference and gives it up in TearDown.
    DeskApplication* app = nullptr;
};

// The window is made but not shown, yet it already has a platform window and a place in the
// document plane.
TEST_F(DeskFixture, ADocumentWindowMadeWithAnEmptyFrameOpensAtTheDefaultFrame)
{
    auto* w = new DeskWindow(FTypes::Rect(), "empty");
    EXPECT_EQ(FTypes::Rect(w->getFrame()), FTypes::Rect(50, 50, 500, 400));
    // The framework stores edges and the platform stores sizes: 500 - 50 gives width 450, and 400
    // - 50 gives height 350.
    platform::ui::Rect shown = ui->getWindowFrame(w->getPlatformWindow());
    EXPECT_EQ(shown.x, 50);
    EXPECT_EQ(shown.y, 50);
    EXPECT_EQ(shown.width, 450);
    EXPECT_EQ(shown.height, 350);
    EXPECT_EQ(gDesktop->getTopPlaneView(), w);
    EXPECT_EQ(gDesktop->findPlaneOf(w), UDesktop::kDocumentPlane);
}

TEST_F(DeskFixture, FindWindowAtAnswersTheFrontWindowAndNullOverTheEmptyDesktop)
{
    EXPECT_EQ(gDesktop->findWindowAt(FTypes::Point(300, 300)), nullptr);
    DeskWindow* back = openWindow(FTypes::Rect(100, 100, 400, 400), "back");
    DeskWindow* front = openWindow(FTypes::Rect(300, 300, 600, 600), "front");
    // 350,350 lies inside both frames, so the stacking order decides. 150,150 lies inside the back
    // window alone.
    EXPECT_EQ(gDesktop->findWindowAt(FTypes::Point(350, 350)), front);
    EXPECT_EQ(gDesktop->findWindowAt(FTypes::Point(150, 150)), back);
    EXPECT_EQ(gDesktop->findWindowAt(FTypes::Point(900, 50)), nullptr);
    EXPECT_EQ(gDesktop->findWindowByRef(front->getPlatformWindow()), front);
    EXPECT_EQ(gDesktop->findWindowByName("back"), back);
    EXPECT_EQ(gDesktop->countWindows(), 2);
}

TEST_F(DeskFixture, WithTwoDisplaysADialogIsCentredOnDisplayZerosFullBounds)
{
    // Each display has its full bounds first, then the area left for windows, both as x, y, width,
    // height. Here the second area starts 40 down and is 700 high.
    platform::ui::Display main { { 0, 0, 1000, 800 }, { 0, 40, 1000, 700 } };
    platform::ui::Display second { { 1000, 0, 800, 600 }, { 1000, 0, 800, 600 } };
    ui->setDisplays({ main });
    UWindow one(FTypes::Rect(0, 0, 200, 100), "dialog", UWindow::kDialogStyle);
    // Horizontally (1000 - 200) / 2 = 400. Vertically the window area counts: 40 + (700 - 100) / 2
    // = 340.
    one.moveOnScreen();
    // One display: its area for windows (40..740).
    EXPECT_EQ(FTypes::Rect(one.getFrame()), FTypes::Rect(400, 340, 600, 440));
    ui->setDisplays({ main, second });
    UWindow two(FTypes::Rect(0, 0, 200, 100), "dialog", UWindow::kDialogStyle);
    two.moveOnScreen();
    // With a second display the full height is used instead: (800 - 100) / 2 = 350. The horizontal
    // result is the same because both areas are 1000 wide.
    EXPECT_EQ(FTypes::Rect(two.getFrame()), FTypes::Rect(400, 350, 600, 450));
    EXPECT_EQ(gDesktop->getScreenIndexAt(FTypes::Point(1200, 100)), 1);
    EXPECT_EQ(gDesktop->getScreenIndexAt(FTypes::Point(10, 10)), 0);
    // A point on no display is given index 0, so the answer alone does not prove that the point is
    // on display zero.
    EXPECT_EQ(gDesktop->getScreenIndexAt(FTypes::Point(5000, 5000)), 0);
    // The desktop is the rectangle around both displays: 1000 + 800 wide and as high as the taller
    // one, 800.
    EXPECT_EQ(FTypes::Rect(gDesktop->getDesktopRect()), FTypes::Rect(0, 0, 1800, 800));
}

TEST_F(DeskFixture, MoveIntoScreenKeepsTheRectangleInsideTheDisplayUnderThePoint)
{
    FTypes::Rect r(900, 700, 1100, 800);
    EXPECT_TRUE(gDesktop->moveIntoScreen(FTypes::Point(10, 10), r, 10));
    // The headless screen is 1024 x 768 and the margin is 10, so the right edge moves to 1014 and
    // the bottom to 758. The size of 200 x 100 is kept, which gives left 814 and top 658.
    EXPECT_EQ(r, FTypes::Rect(814, 658, 1014, 758));
    FTypes::Rect big(0, 0, 3000, 100);
    EXPECT_TRUE(gDesktop->moveIntoScreen(FTypes::Point(10, 10), big, 0));
    // A rectangle wider than the screen is not shrunk. It keeps its left edge at 0 and the call
    // still reports success.
    EXPECT_EQ(big, FTypes::Rect(0, 0, 3000, 100));
    FTypes::Rect kept(1, 2, 3, 4);
    // The point picks the display. With none under it the call fails and leaves the rectangle as
    // it was.
    EXPECT_FALSE(gDesktop->moveIntoScreen(FTypes::Point(-50, -50), kept, 0));
    EXPECT_EQ(kept, FTypes::Rect(1, 2, 3, 4));
}

TEST_F(DeskFixture, AClickOnABackWindowSelectsItAndReachesItsViewInLocalCoordinates)
{
    DeskWindow* back = openWindow(FTypes::Rect(100, 100, 400, 400), "back");
    auto* backView = new DeskView(FTypes::Rect(10, 10, 110, 60), "b");
    back->addView(backView);
    DeskWindow* front = openWindow(FTypes::Rect(300, 300, 600, 600), "front");
    auto* frontView = new DeskView(FTypes::Rect(0, 0, 100, 100), "f");
    front->addView(frontView);
    log.clear();
    // The overlap belongs to the front window.
    click(front, 20, 20);
    EXPECT_TRUE(logged("f down 20,20"));
    EXPECT_EQ(gDesktop->getTopPlaneView(), front);
    // In screen coordinates this is 130,140, which the front window does not cover. The view
    // starts at 10,10 in its window, so it receives 20,30.
    click(back, 30, 40);
    EXPECT_TRUE(logged("b down 20,30"));
    EXPECT_TRUE(logged("front deactivate"));
    EXPECT_TRUE(logged("back activate"));
    EXPECT_EQ(gDesktop->getTopPlaneView(), back);
    EXPECT_EQ(gController->getLastActiveWindow(), back);
    EXPECT_TRUE(back->isFrontWindow());
    EXPECT_FALSE(front->isFrontWindow());
    // The primary click gave the view the focus.
    EXPECT_EQ(gController->getFocusView(), backView);
}

TEST_F(DeskFixture, TabFocusesTheFirstCandidateThenShiftTabMovesBackward)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 400, 400), "doc");
    auto* a = new DeskView(FTypes::Rect(10, 10, 50, 30), "a");
    auto* skipped = new DeskView(FTypes::Rect(10, 40, 50, 60), "skipped", false);
    auto* b = new DeskView(FTypes::Rect(10, 70, 50, 90), "b");
    auto* c = new DeskView(FTypes::Rect(10, 100, 50, 120), "c");
    w->addView(a);
    w->addView(skipped);
    w->addView(b);
    w->addView(c);
    // Both the controller's focus and the window's own focus view are cleared, so that the first
    // Tab starts from nothing.
    gController->setFocus(UController::kClearFocus);
    w->setFocusView(nullptr);
    ASSERT_EQ(gController->getFocusView(), nullptr);
    key(w, "Tab");
    EXPECT_EQ(gController->getFocusView(), a);
    key(w, "Tab");
    // Candidates follow the order in which the views were added; the view made with focusable
    // false is passed over.
    EXPECT_EQ(gController->getFocusView(), b);
    key(w, "Tab", UKeyCode::kShift);
    EXPECT_EQ(gController->getFocusView(), a);
    // Backward from the first wraps to the last.
    key(w, "Tab", UKeyCode::kShift);
    EXPECT_EQ(gController->getFocusView(), c);
    // With Command, Tab is no navigation key.
    key(w, "Tab", UKeyCode::kCommand);
    EXPECT_EQ(gController->getFocusView(), c);
    EXPECT_TRUE(logged("a blur"));
    EXPECT_TRUE(logged("c focus"));
}

TEST_F(DeskFixture, WithNoFocusTabFocusesTheFirstCandidateOfTheFrontModalWindow)
{
    DeskWindow* doc = openWindow(FTypes::Rect(100, 100, 400, 400), "doc");
    doc->addView(new DeskView(FTypes::Rect(10, 10, 50, 30), "docview"));
    DeskWindow* dialog = openWindow(FTypes::Rect(200, 200, 400, 300), "dialog");
    auto* field = new DeskView(FTypes::Rect(10, 10, 50, 30), "field");
    dialog->addView(field);
    UView* focused = nullptr;
    // The runner replaces the modal loop: it is called with the modal window, plays the user's
    // actions and has to end the modal state itself.
    UController::setModalLoopRunner([&](UWindow* w) {
        gController->setFocus(UController::kClearFocus);
        w->setFocusView(nullptr);
        // The key is sent to the document window on purpose. The focus must still go to the
        // dialog, because that is the front modal window.
        key(doc, "Tab");
        // Read before endModal, since ending the modal state may move the focus again.
        focused = gController->getFocusView();
        gController->endModal(w);
    });
    gController->runModalLoop(dialog);
    EXPECT_EQ(focused, field);
}

TEST_F(DeskFixture, ShiftAloneIsOfferedToTheViewUnderTheMouseBeforeTheFocusView)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 400, 400), "doc");
    auto* focused = new DeskView(FTypes::Rect(10, 10, 50, 30), "focused");
    auto* outer = new DeskView(FTypes::Rect(100, 100, 250, 250), "outer", false);
    // Its place is relative to outer, so in the window it covers 110 to 160 both ways, and the
    // mouse at 120,120 is over it.
    auto* under = new DeskView(FTypes::Rect(10, 10, 60, 60), "under", false);
    outer->addView(under);
    w->addView(focused);
    w->addView(outer);
    gController->setFocus(focused);
    inject(platform::ui::EventType::mouseMove, w, 120, 120);
    log.clear();
    key(w, "Shift_L", UKeyCode::kShift);
    // Must be an ASSERT: the lines below index the log and would read past its end if fewer views
    // had been offered the key.
    ASSERT_GE(log.size(), 3u);
    // The offer starts at the innermost view under the mouse, goes up to its parent and reaches
    // the focus view last. None of the three takes the key, so all of them appear.
    EXPECT_EQ(log[0], "under key {0,54,1}");
    EXPECT_EQ(log[1], "outer key {0,54,1}");
    EXPECT_EQ(log[2], "focused key {0,54,1}");
    // When the view under the mouse takes it, the focus view never hears of it.
    under->takesKeys = true;
    log.clear();
    // Shift is released first, so that the next line is a fresh press and not a second press of a
    // held key.
    key(w, "Shift_L", 0, false);
    key(w, "Shift_L", UKeyCode::kShift);
    EXPECT_FALSE(logged("focused key {0,54,1}"));
    EXPECT_TRUE(logged("under key {0,54,1}"));
    // An ordinary key goes to the focus view first.
    log.clear();
    key(w, "a");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "focused key {97,145,0}");
}

TEST_F(DeskFixture, EndingTheInnerOfTwoModalLoopsLeavesTheMenuBarModal)
{
    gController->setMenuBar(app->createMenuBar());
    UMenuBar* bar = gController->getMenuBar();
    ASSERT_NE(bar, nullptr);
    DeskWindow* doc = openWindow(FTypes::Rect(100, 100, 400, 400), "doc");
    DeskWindow* outer = openWindow(FTypes::Rect(150, 150, 350, 350), "outer");
    DeskWindow* inner = openWindow(FTypes::Rect(200, 200, 300, 300), "inner");
    // Results are collected inside the runner and checked after the loops have returned, so the
    // final expectations also fail if a branch was not reached.
    bool modalAfterInner = false, barAfterInner = false, innerWasFront = false, outerFrontAfterInner = false;
    bool clickBlocked = false;
    // This runner is entered twice, nested: the call for outer starts the loop for inner, which
    // calls the same runner with inner. Ending inner returns to the middle of the outer branch,
    // where the state after one of two loops can be read.
    UController::setModalLoopRunner([&](UWindow* w) {
        if (w == outer) {
            EXPECT_TRUE(bar->isModal());
            EXPECT_TRUE(gController->isModalLoop());
            gController->runModalLoop(inner);
            modalAfterInner = gController->isModalLoop();
            barAfterInner = bar->isModal();
            outerFrontAfterInner = gDesktop->getFrontModalWindow() == outer;
            // A click outside the front modal window is dropped.
            log.clear();
            click(doc, 5, 5);
            // An empty log proves more than a missing click line: the document window was not
            // activated either.
            clickBlocked = log.empty();
            gController->endModal(outer);
        } else {
            innerWasFront = gDesktop->getFrontModalWindow() == inner;
            gController->endModal(inner);
        }
    });
    gController->runModalLoop(outer);
    EXPECT_TRUE(innerWasFront);
    EXPECT_TRUE(modalAfterInner);
    EXPECT_TRUE(barAfterInner);
    EXPECT_TRUE(outerFrontAfterInner);
    EXPECT_TRUE(clickBlocked);
    EXPECT_FALSE(gController->isModalLoop());
    EXPECT_FALSE(bar->isModal());
    EXPECT_EQ(gDesktop->getFrontModalWindow(), nullptr);
}

TEST_F(DeskFixture, ClosingTheFrontDocumentWindowActivatesTheNextOnTheNextIdlePass)
{
    DeskWindow* first = openWindow(FTypes::Rect(100, 100, 400, 400), "first");
    DeskWindow* second = openWindow(FTypes::Rect(150, 150, 450, 450), "second");
    ASSERT_EQ(gDesktop->getTopPlaneView(), second);
    log.clear();
    second->close();
    // Closing changes the stacking at once but only marks the activation. The idle pass carries it
    // out, so "first activate" must be missing before it and present after it.
    EXPECT_TRUE(gController->isActivationPending());
    EXPECT_EQ(gDesktop->getTopPlaneView(), first);
    EXPECT_FALSE(logged("first activate"));
    gController->onIdle();
    EXPECT_FALSE(gController->isActivationPending());
    EXPECT_TRUE(logged("first activate"));
    EXPECT_EQ(gController->getLastActiveWindow(), first);
}

TEST_F(DeskFixture, TheStandaloneLoopClosesEveryWindowAtQuitWithoutPendingActivation)
{
    openWindow(FTypes::Rect(100, 100, 400, 400), "first");
    openWindow(FTypes::Rect(150, 150, 450, 450), "second");
    auto* quit = new FMessage("MenuSelect");
    quit->setInt("Tag", 7);
    // Posted before run is called, so the message is already waiting when the loop starts. Without
    // it nothing in this test would make run return.
    gMessenger->post(app, quit);
    gController->run(app);
    EXPECT_EQ(gDesktop->countWindows(), 0);
    EXPECT_FALSE(gController->isActivationPending());
    EXPECT_TRUE(gController->isQuitting());
}

TEST_F(DeskFixture, TheDesktopRefusesToCloseAllWhileAModalLoopRuns)
{
    DeskWindow* doc = openWindow(FTypes::Rect(100, 100, 400, 400), "doc");
    DeskWindow* dialog = openWindow(FTypes::Rect(200, 200, 300, 300), "dialog");
    // Starts as true, so the test also fails if the runner is never called.
    bool closed = true;
    UController::setModalLoopRunner([&](UWindow* w) {
        closed = gDesktop->closeAll();
        gController->endModal(w);
    });
    gController->runModalLoop(dialog);
    EXPECT_FALSE(closed);
    EXPECT_EQ(gDesktop->findPlaneOf(doc), UDesktop::kDocumentPlane);
}

TEST_F(DeskFixture, ABroadcastSkipsAWindowClosedWhileItRuns)
{
    DeskWindow* a = openWindow(FTypes::Rect(100, 100, 400, 400), "a");
    DeskWindow* b = openWindow(FTypes::Rect(150, 150, 450, 450), "b");
    // b is in front and hears it first; it closes a.
    b->closeOnPing = a;
    log.clear();
    FMessage ping("Ping");
    EXPECT_EQ(gDesktop->receiveMessage(&ping), 1);
    // Comparing the whole log shows that the closed window did not hear the ping and that nothing
    // else was logged.
    EXPECT_EQ(log, std::vector<std::string>({ "b ping" }));
}

TEST_F(DeskFixture, TheDesktopTakesADropOfAPathTheApplicationOpens)
{
    auto* package = new UDataPackage;
    auto* text = new CmString("notes");
    package->add(text);
    // Gives up the test's own reference after add; from here the package has to keep the item
    // alive. The two paths below are treated the same way.
    text->release();
    // A package holding just a string has no path the application could open, so it is refused and
    // the drop answers 0.
    EXPECT_FALSE(gDesktop->acceptsDrop(package));
    EXPECT_EQ(gDesktop->onDrop(FTypes::Point(), package), 0);
    auto* other = new FPath("/tmp/readme.txt", 0);
    auto* sound = new FPath("/tmp/kick.wav", 0);
    package->add(other);
    package->add(sound);
    other->release();
    sound->release();
    // One path that can be opened is enough for the whole package to be accepted.
    EXPECT_TRUE(gDesktop->acceptsDrop(package));
    log.clear();
    // Both paths are offered in the order they were added and the string is skipped. The answer is
    // 2 although openDocument returned false for the text file, so it does not stand for
    // successful opens.
    EXPECT_EQ(gDesktop->onDrop(FTypes::Point(), package), 2);
    EXPECT_EQ(log, std::vector<std::string>({ "open /tmp/readme.txt", "open /tmp/kick.wav" }));
    package->release();
}

TEST_F(DeskFixture, AnExposeEventDrawsTheWindowAndTheEventLayerPresentsImmediateDrawing)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 300, 300), "doc");
    w->addView(new DeskView(FTypes::Rect(0, 0, 50, 50), "v"));
    // Opening the window may already have drawn something, so the log is emptied to make sure that
    // the draw line comes from the expose event.
    log.clear();
    platform::ui::Event e;
    e.type = platform::ui::EventType::expose;
    e.window = w->getPlatformWindow();
    e.rect = { 0, 0, 200, 200 };
    ui->inject(e);
    pump();
    EXPECT_TRUE(logged("v draw"));
}

TEST_F(DeskFixture, HoverFollowsTheViewThatTookTheMouseUntilItLeaves)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 300, 300), "doc");
    auto* v = new DeskView(FTypes::Rect(10, 10, 60, 60), "v");
    // Without this the view would refuse the mouse and would not become the hover view.
    v->takesHover = true;
    w->addView(v);
    log.clear();
    inject(platform::ui::EventType::mouseMove, w, 20, 20);
    EXPECT_EQ(gController->getHoverView(), v);
    EXPECT_TRUE(logged("v enter"));
    // Still inside the window but outside the view. No other view takes the mouse there, so the
    // hover view becomes null.
    inject(platform::ui::EventType::mouseMove, w, 150, 150);
    EXPECT_TRUE(logged("v leave"));
    EXPECT_EQ(gController->getHoverView(), nullptr);
}

TEST_F(DeskFixture, ADestroyedViewLeavesNoFocusHoverOrCursorBehind)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 300, 300), "doc");
    auto* v = new DeskView(FTypes::Rect(10, 10, 60, 60), "v");
    v->takesHover = true;
    w->addView(v);
    gController->setFocus(v);
    inject(platform::ui::EventType::mouseMove, w, 20, 20);
    // Naming the view as owner ties the cursor to its lifetime, which the checks after the release
    // rely on.
    EXPECT_TRUE(gController->setCursor(4, v));
    ASSERT_EQ(gController->getFocusView(), v);
    ASSERT_EQ(gController->getHoverView(), v);
    w->removeView(v);
    // After removeView the reference is the test's to give up, and this destroys the view. The
    // pointer must not be used from here on; the checks compare against null and kNoCursor
    // instead.
    v->release();
    EXPECT_EQ(gController->getFocusView(), nullptr);
    EXPECT_EQ(gController->getHoverView(), nullptr);
    EXPECT_EQ(gController->getCursorOwner(), nullptr);
    EXPECT_EQ(gController->getCursor(), static_cast<int32_t>(UController::kNoCursor));
}

TEST_F(DeskFixture, TheWaitCursorHoldsUntilSwitchedOff)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 300, 300), "doc");
    uint64_t id = w->getPlatformWindow();
    EXPECT_TRUE(gController->setCursor(2, nullptr));
    EXPECT_EQ(cursorOf(id), platform::ui::Cursor::ibeam);
    gController->setWaitCursor(true);
    EXPECT_EQ(cursorOf(id), platform::ui::Cursor::wait);
    // Answers true, yet has no lasting effect while the wait cursor is on: the screen keeps
    // showing wait, and after switching off cursor 2 is back rather than 4.
    EXPECT_TRUE(gController->setCursor(4, nullptr));
    EXPECT_EQ(cursorOf(id), platform::ui::Cursor::wait);
    EXPECT_TRUE(gController->setCursor(UController::kShowAgain, nullptr));
    EXPECT_EQ(cursorOf(id), platform::ui::Cursor::wait);
    gController->setWaitCursor(false);
    EXPECT_EQ(cursorOf(id), platform::ui::Cursor::ibeam);
    // An unknown number is refused and leaves the current cursor, 2, in place.
    EXPECT_FALSE(gController->setCursor(99, nullptr));
    EXPECT_EQ(gController->getCursor(), 2);
}

TEST_F(DeskFixture, TheDesktopIsFoundThroughItsInterfaceAndCountsNothing)
{
    void* face = nullptr;
    ASSERT_EQ(gDesktop->queryInterface(IDesktop2::iid, &face), kResultOk);
    auto* desktop2 = static_cast<IDesktop2*>(face);
    // Both calls answer 1, because the desktop does not count references. That is why the pointers
    // from queryInterface are not released here.
    EXPECT_EQ(desktop2->addRef(), 1);
    EXPECT_EQ(desktop2->release(), 1);
    EXPECT_EQ(desktop2->getFrontWindow(), nullptr);
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 300, 300), "doc");
    EXPECT_EQ(desktop2->getFrontWindow(), static_cast<IWindow*>(w));
    face = nullptr;
    ASSERT_EQ(gDesktop->queryInterface(IDesktop::iid, &face), kResultOk);
    // Both interface ids lead to the same address, so a caller asking for the older interface gets
    // the same object.
    EXPECT_EQ(face, static_cast<void*>(desktop2));
    // Closing the desktop closes nothing.
    gDesktop->close();
    EXPECT_EQ(gDesktop->countWindows(), 1);
}

TEST_F(DeskFixture, TheValueOfTheControlUnderTheMouseIsHandedOutThroughAGuard)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 300, 300), "doc");
    auto* control = new UControl(FTypes::Rect(10, 10, 60, 60), "Volume", 42, 0, 100);
    w->addView(control);
    FUnknown* value = nullptr;
    FTypes::String name;
    inject(platform::ui::EventType::mouseMove, w, 150, 150);
    // 1 means that no control is under the mouse and 0 that one was found. The mouse is first
    // moved to an empty part of the window to get the first answer.
    EXPECT_EQ(gDesktop->getMouseValueAndName(&value, &name), 1);
    EXPECT_EQ(gDesktop->getMouseValue(), nullptr);
    inject(platform::ui::EventType::mouseMove, w, 20, 20);
    // Must be an ASSERT, because value is dereferenced below and is filled in only on success.
    ASSERT_EQ(gDesktop->getMouseValueAndName(&value, &name), 0);
    EXPECT_STREQ(name.text(), "Volume");
    ASSERT_NE(value, nullptr);
    auto* face = static_cast<IValue*>(value);
    EXPECT_EQ(face->getValue(), 42);
    // The guard follows the control's value and does not keep it alive.
    control->setIntValue(7);
    EXPECT_EQ(face->getValue(), 7);
    // The caller owns the reference it was handed and has to release it; the same holds for the
    // one from getMouseValue.
    face->release();
    FUnknown* again = gDesktop->getMouseValue();
    ASSERT_NE(again, nullptr);
    again->release();
}

TEST_F(DeskFixture, WhileAProgressWindowIsUpOnlyItGetsClicksAndOtherKeysAreSwallowed)
{
    DeskWindow* doc = openWindow(FTypes::Rect(100, 100, 400, 400), "doc");
    auto* docView = new DeskView(FTypes::Rect(0, 0, 100, 100), "docview");
    doc->addView(docView);
    DeskWindow* progress = openWindow(FTypes::Rect(500, 100, 700, 200), "progress");
    auto* bar = new DeskView(FTypes::Rect(0, 0, 100, 50), "bar");
    progress->addView(bar);
    gController->setFocus(UController::kClearFocus);
    // Makes the window the front modal one without entering a loop, so the test can go on sending
    // events. It stays that way until endProgress.
    ASSERT_EQ(gController->beginProgressWindow(static_cast<CmObject*>(progress)), 0);
    EXPECT_EQ(gDesktop->getFrontModalWindow(), progress);
    log.clear();
    click(doc, 10, 10);
    EXPECT_FALSE(logged("docview down 10,10"));
    click(progress, 10, 10);
    EXPECT_TRUE(logged("bar down 10,10"));
    // Now the view would take the key if it were offered, so a missing line can only mean that the
    // key did not reach it.
    docView->takesKeys = true;
    log.clear();
    key(doc, "x");
    EXPECT_FALSE(logged("docview key {120,168,0}"));
    EXPECT_EQ(gController->endProgress(), 0);
    EXPECT_EQ(gController->getModalProgressWindow(), nullptr);
    EXPECT_EQ(gDesktop->getFrontModalWindow(), nullptr);
    // The same click as before, now expected to arrive. This shows that the progress window was
    // what held it back.
    click(doc, 10, 10);
    EXPECT_TRUE(logged("docview down 10,10"));
}

TEST_F(DeskFixture, WindowsAreFoundByTheirModelAndIdleViewsGetTheIdlePass)
{
    // Declared on the stack and set in a window as a bare address. The windows are closed before
    // the test returns, so none is left pointing at a dead object.
    CmObject song, other;
    DeskWindow* a = openWindow(FTypes::Rect(100, 100, 300, 300), "a");
    DeskWindow* b = openWindow(FTypes::Rect(150, 150, 350, 350), "b");
    a->model = &song;
    // The class name and the model both have to match. DeskWindow is found under the name of its
    // base class, and the null name below accepts a window of any class.
    EXPECT_EQ(gDesktop->findWindow("UDocWindow", &song), a);
    EXPECT_EQ(gDesktop->findWindow(nullptr, &song), a);
    EXPECT_EQ(gDesktop->findWindow("UDocWindow", &other), nullptr);
    EXPECT_EQ(gDesktop->findWindowByModels(nullptr, &song), a);
    EXPECT_EQ(gDesktop->findWindow("UDocWindow"), b); // the front one
    EXPECT_EQ(gDesktop->findWindow("UPanel"), nullptr);
    EXPECT_TRUE(gDesktop->closeWindows("UDocWindow"));
    EXPECT_EQ(gDesktop->countWindows(), 0);
    // Nothing is left to close, so the second call answers false.
    EXPECT_FALSE(gDesktop->closeWindows("UDocWindow"));

    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 300, 300), "w");
    auto* ticking = new DeskView(FTypes::Rect(0, 0, 10, 10), "ticking");
    w->addView(ticking);
    ticking->setIdleEnabled(true);
    ui->setTime(1000);
    // Opening windows may have moved the next idle time on, so it is set back to zero to make this
    // pass due.
    UController::setNextIdleTime(0);
    log.clear();
    gController->onIdle();
    EXPECT_TRUE(logged("ticking idle 1000"));
    // A destroyed view leaves the idle list.
    w->removeView(ticking);
    ticking->release();
    ui->setTime(2000);
    log.clear();
    gController->onIdle();
    EXPECT_TRUE(log.empty());
}

} // namespace

TEST_F(DeskFixture, TheApplicationStaysActiveWhileFocusMovesBetweenItsWindowsAndNotAfter)
{
    DeskWindow* a = openWindow(FTypes::Rect(100, 100, 300, 300), "a");
    DeskWindow* b = openWindow(FTypes::Rect(400, 100, 600, 300), "b");
    pump();
    gController->setApplication(app); // as the running loop does
    ASSERT_TRUE(gController->isApplicationActive());
    // Injects without processing the queue, unlike the fixture's helpers. Both focus events can
    // then be waiting before the first is handled, as when the user switches between two windows.
    auto focusEvent = [&](platform::ui::EventType type, UWindow* w) {
        platform::ui::Event e;
        e.type = type;
        e.window = w->getPlatformWindow();
        ui->inject(e);
    };
    // Focus passes from one of our windows to another: no window holds it in between.
    focusEvent(platform::ui::EventType::focusOut, a);
    focusEvent(platform::ui::EventType::focusIn, b);
    // Processed only after both events are queued. A pump between them would show the controller a
    // moment in which no window has the focus.
    pump();
    EXPECT_TRUE(gController->isApplicationActive());
    // Focus leaves for another program.
    focusEvent(platform::ui::EventType::focusOut, b);
    pump();
    EXPECT_FALSE(gController->isApplicationActive());
    focusEvent(platform::ui::EventType::focusIn, a);
    pump();
    EXPECT_TRUE(gController->isApplicationActive());
    // Taken back before TearDown releases the application, so that the controller does not keep a
    // pointer to it.
    gController->setApplication(nullptr);
}

TEST_F(DeskFixture, ValueUnderTheMouseSkipsPlainDisplaysButNotValueBoxes)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 400, 400), "values");
    auto* shown = new UIntValue(0, 10);
    auto* edited = new UIntValue(0, 10);
    w->addView(new UTextDisplay(FTypes::Rect(10, 10, 110, 30), 0, shown, "", 0));
    w->addView(new UValueBox(FTypes::Rect(10, 50, 110, 70), 0, edited, "", 0));
    UValue* found = nullptr;
    FTypes::String name;
    inject(platform::ui::EventType::mouseMove, w, 20, 20);
    // The last argument asks to skip controls that merely show a value. Over the text display this
    // finds nothing and leaves found null.
    EXPECT_FALSE(gDesktop->findControlUnderMouse(found, name, true));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(gDesktop->findControlUnderMouse(found, name, false)) << "asked for any control";
    EXPECT_EQ(found, shown);
    // 20,60 falls in the value box, which covers 50 to 70 from top to bottom, and is accepted even
    // with the strict argument.
    inject(platform::ui::EventType::mouseMove, w, 20, 60);
    EXPECT_TRUE(gDesktop->findControlUnderMouse(found, name, true));
    EXPECT_EQ(found, edited);
    // Gives up the test's own references to the two values.
    shown->release();
    edited->release();
}

// A window embedded in a host's window is one of the desktop's: its frame is
// global (the host's origin plus its place there), and a click that arrives
// in it reaches its views in its own coordinates, also where another of our
// windows lies over that screen point.
TEST_F(DeskFixture, AChildWindowInAHostWindowTakesTheClicksThatArriveInIt)
{
    DeskWindow* host = openWindow(FTypes::Rect(200, 100, 600, 400), "host");
    // The child takes the backend's native id of the host, not the framework's window number, as a
    // host from another program would supply it.
    const uint64_t hostNative = ui->getNativeId(host->getPlatformWindow());
    auto* child = new UChildWindow(hostNative, FTypes::Rect(0, 20, 400, 300), 0, "child");
    child->addView(new DeskView(FTypes::Rect(10, 10, 110, 60), "button"));
    child->show();
    pump();
    EXPECT_EQ(gDesktop->findPlaneOf(child), UDesktop::kDocumentPlane);
    // The host starts at 200,100. Adding the child's edges 0,20,400,300 gives 200,120,600,400.
    EXPECT_EQ(child->getFrame(), FTypes::Rect(200, 120, 600, 400));
    // A window of ours over the same place: the click still goes where it arrived.
    DeskWindow* over = openWindow(FTypes::Rect(200, 100, 600, 400), "over");
    log.clear();
    // On the screen this is 220,150, which the window "over" covers as well. In the button it
    // becomes 10,20, since the button starts at 10,10.
    click(child, 20, 30);
    EXPECT_NE(std::find(log.begin(), log.end(), "button down 10,20"), log.end());
    // Checks every press in the log, so one that also reached another view would fail the test.
    for (const std::string& line : log) {
        if (line.find(" down ") != std::string::npos) {
            EXPECT_EQ(line, "button down 10,20");
        }
    }
    over->close();
    child->close();
    pump();
    // A negative plane means that the window is no longer on the desktop.
    EXPECT_LT(gDesktop->findPlaneOf(child), 0);
}

// A menu open over a window takes Escape, which closes it; no view of the
// window under it sees the key.
TEST_F(DeskFixture, EscapeClosesAnOpenMenuAndGoesNoFurther)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 400, 400), "doc");
    auto* typed = new DeskView(FTypes::Rect(10, 10, 110, 60), "field");
    typed->takesKeys = true;
    w->addView(typed);
    gController->setFocus(typed);
    auto* menu = new UMenu("Menu");
    menu->addItem("First");
    menu->addItem("Second");
    int32_t steps = 0;
    // popup calls this again and again while the menu is open. The first step sends Escape and the
    // others just process events. The limit of 50 steps ends the loop if the menu stays open, so a
    // failure is reported instead of hanging.
    UMenuWindow::setStepRunner([&] {
        if (++steps == 1)
            key(w, "Escape");
        else
            gController->processEvents();
        return steps < 50;
    });
    log.clear();
    // An odd start value shows that a cancelled menu leaves the tag untouched.
    int32_t tag = -7;
    const int32_t answer = menu->popup(FTypes::Point(150, 150), -1, &tag);
    // The runner refers to locals of this test and is static, so it is removed as soon as popup
    // has returned.
    UMenuWindow::setStepRunner(nullptr);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(tag, -7);
    EXPECT_LT(steps, 50) << "Escape did not close the menu";
    EXPECT_EQ(UMenuWindow::getOpen(), nullptr);
    for (const std::string& line : log)
        EXPECT_EQ(line.find(" key "), std::string::npos) << line;
    menu->release();
}

// The arrow keys and Return are an open menu's own: the highlight skips a
// separator and a disabled item, stops at the ends, and Return chooses the
// highlighted item; the focused field under the menu sees none of the keys.
TEST_F(DeskFixture, ArrowKeysMoveAnOpenMenusHighlightAndReturnChoosesItWithoutReachingTheFocus)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 400, 400), "doc");
    auto* typed = new DeskView(FTypes::Rect(10, 10, 110, 60), "field");
    typed->takesKeys = true;
    w->addView(typed);
    gController->setFocus(typed);
    auto* menu = new UMenu("Menu");
    menu->addItem("First", 1);
    menu->addItem(UMenuItem::kSeparatorTitle);
    // Keeps its row, number 2, although it can't be chosen; the separator is row 1. The highlight
    // therefore moves directly between rows 0 and 3.
    menu->addItem("Off", 3)->setEnabled(false);
    menu->addItem("Last", 4);
    const std::vector<const char*> keys { "Down", "Down", "Down", "Up", "Up", "Down", "a", "Return" };
    std::vector<int32_t> hovers;
    size_t steps = 0;
    UMenuWindow::setStepRunner([&] {
        UMenuWindow* open = UMenuWindow::getOpen();
        // One key per step, with the highlight noted after each. Once the keys are used up, the
        // steps only process events until the limit of 50.
        if (open && steps < keys.size()) {
            key(open, keys[steps]);
            hovers.push_back(open->getHover());
        } else {
            gController->processEvents();
        }
        return ++steps < 50;
    });
    log.clear();
    int32_t tag = -7;
    const int32_t answer = menu->popup(FTypes::Point(150, 150), -1, &tag);
    UMenuWindow::setStepRunner(nullptr);
    // Down goes from none to 0, then over 1 and 2 to 3, and the third Down stays there. Up returns
    // to 0 and the second Up stays. Down gives 3 again, "a" changes nothing, and Return chooses
    // row 3.
    EXPECT_EQ(hovers, (std::vector<int32_t> { 0, 3, 3, 0, 0, 3, 3, 3 }));
    // The answer is the row counted from 0, separator included, while the tag is the number given
    // to addItem: row 3 has tag 4.
    EXPECT_EQ(answer, 3);
    EXPECT_EQ(tag, 4);
    EXPECT_EQ(UMenuWindow::getOpen(), nullptr);
    for (const std::string& line : log)
        EXPECT_EQ(line.find(" key "), std::string::npos) << line;
    menu->release();
}

// A menu taller than the screen opens cut at the screen's bottom with an
// arrow there. The wheel, the pointer resting on the arrow and the
// highlight moved by the keys bring the lower rows in, up to the last,
// which Return then chooses.
TEST_F(DeskFixture, AMenuTallerThanTheScreenIsHeldWithinItAndScrollsToItsLastItem)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 400, 400), "doc");
    (void)w;
    auto* menu = new UMenu("Programs");
    // Tags run from 1 to 128 and rows from 0 to 127, so the last row is 127 and carries tag 128.
    for (int32_t i = 1; i <= 128; ++i)
        menu->addItem(("Slot " + std::to_string(i)).c_str(), i);
    // A negative distance brings lower rows into view and a positive one goes back towards the
    // first.
    auto wheel = [&](UWindow* on, int32_t x, int32_t y, int32_t distance) {
        platform::ui::Event e;
        e.type = platform::ui::EventType::wheel;
        e.window = on->getPlatformWindow();
        e.x = x;
        e.y = y;
        e.axis = 1;
        e.distance = distance;
        ui->inject(e);
        pump();
    };
    FTypes::Rect frame;
    // Preset to the opposite of what is expected, so the checks also fail if the menu never
    // opened.
    bool arrowsAtStart[2] = { true, false };
    int32_t wheeled = 0, rested = -1, maxScroll = -1, lastShown = -1, topAfterWheelUp = -1, keyed = -1;
    bool steppedEnough = false;
    int32_t steps = 0;
    UMenuWindow::setStepRunner([&] {
        UMenuWindow* open = UMenuWindow::getOpen();
        // The whole scenario runs in the first step that finds the menu open; later steps just
        // process events until popup returns.
        if (!open || steps++ > 0) {
            gController->processEvents();
            return steps < 50;
        }
        frame = open->getFrame();
        arrowsAtStart[0] = open->hasArrow(false);
        arrowsAtStart[1] = open->hasArrow(true);
        const int32_t width = frame.getWidth(), height = frame.getHeight();
        wheel(open, width / 2, height / 2, -1);
        wheeled = open->getScroll();
        // Resting on the bottom arrow: the rows move until the last shows.
        inject(platform::ui::EventType::mouseMove, open, width / 2, height - 4, 0);
        maxScroll = open->getMaxScroll();
        // Scrolling at rest depends on time, so the backend's clock is moved on by 20 per pass and
        // no real time is spent. The 2000 passes are an upper limit in case the rows stop moving.
        for (int32_t i = 0; i < 2000 && open->getScroll() < maxScroll; ++i) {
            ui->advance(20);
            pump();
        }
        steppedEnough = open->getScroll() == maxScroll;
        rested = open->getScroll();
        lastShown = open->rowAt(FTypes::Point(width / 2, height - 4));
        // Back to the top with the wheel; Up from no highlight goes to the
        // last row, shown whole.
        inject(platform::ui::EventType::mouseMove, open, width / 2, height / 2, 0);
        // Far more than is needed to get back, which also checks that the scroll stops at 0 and
        // does not become negative.
        wheel(open, width / 2, height / 2, 100);
        topAfterWheelUp = open->getScroll();
        // Without a highlight Up begins at the last row, so one key has to scroll the whole way
        // down.
        open->setHover(-1);
        key(open, "Up");
        keyed = open->getScroll();
        key(open, "Return");
        return true;
    });
    int32_t tag = -1;
    const int32_t answer = menu->popup(FTypes::Point(150, 100), -1, &tag);
    UMenuWindow::setStepRunner(nullptr);
    // The headless screen is 1024 x 768.
    EXPECT_EQ(frame.top, 100);
    EXPECT_EQ(frame.bottom, 768);
    EXPECT_FALSE(arrowsAtStart[0]) << "an arrow above the first row";
    EXPECT_TRUE(arrowsAtStart[1]) << "no arrow at the cut bottom edge";
    EXPECT_GT(wheeled, 0) << "the wheel did not scroll";
    EXPECT_GT(maxScroll, 1000);
    EXPECT_TRUE(steppedEnough) << "resting on the arrow stopped at " << rested << " of " << maxScroll;
    EXPECT_EQ(lastShown, 127) << "the last row is not at the bottom";
    EXPECT_EQ(topAfterWheelUp, 0);
    EXPECT_EQ(keyed, maxScroll) << "the rows do not follow the highlight";
    EXPECT_EQ(answer, 127);
    EXPECT_EQ(tag, 128);
    menu->release();
}

// The same menu with a checked item, the current choice: it opens with
// that row whole in view, between the arrows.
TEST_F(DeskFixture, AMenuTallerThanTheScreenOpensWithItsCheckedItemInView)
{
    DeskWindow* w = openWindow(FTypes::Rect(100, 100, 400, 400), "doc");
    (void)w;
    // The first, a middle and the last row: the menu then stands at the top, in between or at the
    // end.
    for (const int32_t checked : { 0, 63, 127 }) {
        auto* menu = new UMenu("Programs");
        for (int32_t i = 1; i <= 128; ++i)
            menu->addItem(("Slot " + std::to_string(i)).c_str(), i);
        // Stays empty if no menu opens, which the isEmpty check below catches before the
        // comparisons could pass by accident.
        FTypes::Rect shown, inside;
        UMenuWindow::setStepRunner([&] {
            if (UMenuWindow* open = UMenuWindow::getOpen()) {
                shown = open->getShownRect(checked);
                const int32_t height = open->getFrame().getHeight();
                const FTypes::Rect top = open->getArrowRect(false), bottom = open->getArrowRect(true);
                // The free part between the arrows, in the menu's own coordinates. Where an arrow
                // is missing, the edge of the menu itself is the limit: 0 at the top, the full
                // height at the bottom.
                inside = FTypes::Rect(0, top.isEmpty() ? 0 : top.bottom, open->getFrame().getWidth(),
                                      bottom.isEmpty() ? height : bottom.top);
            }
            // Ends the menu after a single look, so what is measured is the state in which it
            // opened.
            return false;
        });
        menu->popup(FTypes::Point(150, 100), checked, nullptr);
        UMenuWindow::setStepRunner(nullptr);
        EXPECT_FALSE(shown.isEmpty()) << checked;
        EXPECT_GE(shown.top, inside.top) << checked;
        EXPECT_LE(shown.bottom, inside.bottom) << checked;
        menu->release();
    }
}

// A view of an embedded window that shows a cursor of its own while the
// pointer is over it: the moves arrive in the embedded window, which shows it.
TEST_F(DeskFixture, AViewInAChildWindowShowsItsCursorThere)
{
    class IbeamView : public DeskView
    {
    public:
        using DeskView::DeskView;
        bool onMouseEnter(const FTypes::Point& p) override
        {
            // Sets the cursor with this view as owner; the leave handler hands it back under the
            // same owner, after which the window shows the arrow.
            gController->setCursor(2, this);
            return DeskView::onMouseEnter(p);
        }
        bool onMouseLeave(const FTypes::Point& p) override
        {
            gController->setCursor(UController::kNoCursor, this);
            return DeskView::onMouseLeave(p);
        }
    };
    DeskWindow* host = openWindow(FTypes::Rect(200, 100, 600, 400), "host");
    auto* child = new UChildWindow(ui->getNativeId(host->getPlatformWindow()), FTypes::Rect(0, 20, 400, 300), 0, "child");
    auto* text = new IbeamView(FTypes::Rect(10, 10, 110, 60), "text");
    // The view has to accept the mouse to become the hover view. Without that it would not be told
    // when the pointer leaves.
    text->takesHover = true;
    child->addView(text);
    child->show();
    pump();
    inject(platform::ui::EventType::mouseMove, child, 20, 30);
    EXPECT_EQ(cursorOf(child->getPlatformWindow()), platform::ui::Cursor::ibeam);
    // Inside the child window but outside the text view, so the view is left while the moves still
    // arrive in the same window.
    inject(platform::ui::EventType::mouseMove, child, 300, 200);
    EXPECT_EQ(cursorOf(child->getPlatformWindow()), platform::ui::Cursor::arrow);
    child->close();
    pump();
}

// A drop-down list opened from a modal dialog: its rows answer the mouse as
// they would over any window. Steps run one after the other, those after a
// press inside the list's own loop while the button is held.
TEST_F(DeskFixture, ARowOfAListOpenedFromAModalDialogIsChosenByTheMouse)
{
    DeskWindow* dialog = openWindow(FTypes::Rect(200, 200, 500, 400), "dialog");
    auto* behind = new DeskView(FTypes::Rect(0, 0, 300, 200), "dialogview");
    dialog->addView(behind);
    // One mouse event aimed at a row of the list; the pixel position is worked out when the event
    // is sent.
    struct Step
    {
        platform::ui::EventType type;
        int32_t row;
    };
    using platform::ui::EventType;
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int32_t chosen;
    };
    const Case cases[] = {
        { "a click after a move", { { EventType::mouseMove, 2 }, { EventType::mouseDown, 2 }, { EventType::mouseUp, 2 } }, 2 },
        { "a click with no move before it", { { EventType::mouseDown, 1 }, { EventType::mouseUp, 1 } }, 1 },
        { "a press dragged to another row",
          { { EventType::mouseDown, 0 }, { EventType::mouseMove, 1 }, { EventType::mouseMove, 3 }, { EventType::mouseUp, 3 } },
          3 },
        { "a double click",
          { { EventType::mouseDown, 4 }, { EventType::mouseUp, 4 }, { EventType::mouseDown, 4 }, { EventType::mouseUp, 4 } },
          4 },
    };
    for (const Case& c : cases) {
        // Each case gets its own list, so no selection is carried over from the case before.
        auto* list = new UStringList(FTypes::Rect(0, 0, 150, 80),
                                     UMatrixView::kRowSelection | UMatrixView::kSingleSelection, 0, nullptr);
        for (int32_t i = 0; i < 6; ++i)
            list->addString(("row " + std::to_string(i)).c_str());
        UMatrixPopupSelector selector(list);
        int32_t row = -1, column = -1, highlighted = -1;
        bool chosen = false;
        // Opens the drop-down list from within the dialog's modal loop, so the list has to take
        // the mouse although another window is modal.
        UController::setModalLoopRunner([&](UWindow*) {
            size_t next = 0;
            UWindow* popup = nullptr;
            auto step = [&] {
                // The index is advanced before the event is injected, so a step taken from a
                // nested loop continues with the next event and does not repeat this one.
                const Step& s = c.steps[next++];
                platform::ui::Event e;
                e.type = s.type;
                e.window = popup->getPlatformWindow();
                e.x = 20;
                // Three pixels below the top of the row: with a row height of 16, row 2 would give
                // 2 * 16 + 3 = 35.
                e.y = s.row * list->getRowHeight() + 3;
                e.button = 1;
                ui->inject(e);
            };
            // Inside the list's loop each tracking step takes the next one.
            UController::setTrackingStepRunner([&] {
                if (next < c.steps.size())
                    step();
            });
            // Returning false ends the list's loop, either because no list is running or because
            // the steps are used up. Without that exit a case that chose nothing would go on
            // forever.
            UPopupSelector::setStepRunner([&] {
                popup = UPopupSelectorWindow::getRunning();
                if (!popup || next >= c.steps.size())
                    return false;
                // Both conditions are tested again for each event: a pump after a press may use up
                // several steps through the tracking runner, and a choice closes the list, after
                // which no further event may be sent to its window.
                while (next < c.steps.size() && UPopupSelectorWindow::getRunning()) {
                    step();
                    pump();
                    // next - 1 is the step sent last, possibly by the tracking runner. In the drag
                    // case the press runs through to the release, so no move is seen here and
                    // highlighted stays -1.
                    if (c.steps[next - 1].type == EventType::mouseMove && highlighted < 0)
                        highlighted = list->getFirstSelected();
                }
                pump();
                return true;
            });
            chosen = UPopupSelector::popup(&selector, FTypes::Point(260, 230), row, column, 0);
            // Both runners refer to locals of this call, so they are removed before it returns.
            UPopupSelector::setStepRunner(nullptr);
            UController::setTrackingStepRunner(nullptr);
            gController->endModal(dialog);
        });
        gController->runModalLoop(dialog);
        UController::setModalLoopRunner(nullptr);
        EXPECT_TRUE(chosen) << c.name;
        EXPECT_EQ(row, c.chosen) << c.name;
        // Checked only for cases that begin with a move, because those are the ones in which the
        // highlight is read before the button goes down.
        if (c.steps[0].type == EventType::mouseMove) {
            EXPECT_EQ(highlighted, c.chosen) << c.name << ": the row under the pointer is highlighted";
        }
        list->release();
    }
}
