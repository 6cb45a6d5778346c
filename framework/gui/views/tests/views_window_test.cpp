/*
 * Tests windows against a fake windowing backend. Calls on a window end in the fake's record for
 * its platform id, where frames, limits, pixels and presents are read back; the other way, the
 * tests build platform events and pass them to handlePlatformEvent. Controllers, paint views,
 * services and menu bars append to one shared log, so a test can compare the order of messages and
 * drawing across them. A window needs createPlatformWindow before it can be shown, and closing it
 * gives up a reference, so a test that looks at it afterwards takes one more first.
 */
#include "framework/core/fcontroller.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/xml/fattributes.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/umenubarbase.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"
#include "views_fake_backend.h"
#include "views_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One list for all writers, since the order between them matters. SetUp empties it, and tests
// clear it again where the setup itself has logged something.
std::vector<std::string> gWindowLog;

// Logs each message by name and can refuse to let its window close. It has no values to offer.
class WindowController : public IController
{
public:
    int32_t notify(FMessage* m) override
    {
        std::string line = m->getName();
        // A message that carries a rectangle under this key gets its width and height appended, as
        // in "MsgWindowSized 200x200"; others are logged as the bare name.
        if (auto* r = cmCast<URect>(m->getObject("OldSize"))) {
            line += ' ';
            line += std::to_string(r->getWidth());
            line += 'x';
            line += std::to_string(r->getHeight());
        }
        gWindowLog.push_back(line);
        // The line is already logged at this point, so a refused request shows up too. -1 refuses
        // the close, 0 lets it go on.
        if (refuseClose && m->isName("MsgCloseRequest"))
            return -1;
        return 0;
    }
    CmObject* findValue(const char*) override { return nullptr; }
    bool refuseClose = false;
};

// Logs what it is asked to draw, and fills its frame with one colour.
class WindowPaintView : public UView
{
public:
    WindowPaintView(const FTypes::Rect& frame, const char* name)
        : UView(frame, name)
    {
    }
    // The update rectangle arrives in the view's own coordinates: a 50 by 50 view drawn whole logs
    // "0 0 50 50" wherever it lies in the window.
    bool draw(const FTypes::Rect& update) override
    {
        gWindowLog.push_back(std::string("draw ") + getName() + " " + std::to_string(update.left) + " " +
                             std::to_string(update.top) + " " + std::to_string(update.right) + " " +
                             std::to_string(update.bottom));
        UDrawPort port(this);
        port.setBrush(UBrush(UColor(0xFFFF, 0, 0)));
        // The whole client area is filled whatever the update was; pixels are then compared with
        // 0xFFFF0000.
        port.fillRect(getClientRect());
        return true;
    }
    bool onMouseDown(const FTypes::Point&) override
    {
        gWindowLog.push_back(std::string("click ") + getName());
        return true;
    }
    // With this flag set, a secondary click reaches onMouseDown like an ordinary one instead of
    // opening the context menu.
    void takeSecondaryClicks() { setFlag(kSecondaryClicks, true); }
};

// A window with its own section in the defaults.
class NamedWindow : public UWindow
{
public:
    NamedWindow(const FTypes::Rect& frame, uint32_t style, const char* section)
        : UWindow(frame, nullptr, style)
    {
        // The section name has to be in place before the first show, which reads the stored size
        // and position from it.
        defaultsName = section;
        createPlatformWindow();
    }
};

// Gives each test a fresh fake backend and an empty log, and takes the backend away afterwards.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fake = viewsInstallFakeBackend();
        gWindowLog.clear();
    }
    void TearDown() override { platform::ui::setBackend(nullptr); }
    // Builds the window in its two steps; the constructor alone makes no platform window. The
    // caller gets the reference and gives it up with release or by closing.
    UWindow* make(const FTypes::Rect& r, uint32_t style = 0, const char* name = nullptr)
    {
        auto* w = new UWindow(r, name, style);
        w->createPlatformWindow();
        return w;
    }

    ViewsFakeBackend* fake = nullptr;
};

// Without limits of its own a sizable window stays between 80 by 20 and the desktop, 1024 by 768
// in the fake. The corrected size must also reach the platform window.
TEST_F(WindowTest, SizeStaysWithinTheLimits)
{
    UWindow* w = make(FTypes::Rect(100, 100, 300, 300), UWindow::kSizable);
    w->setSize(FTypes::Point(10, 10));
    FTypes::Point s;
    w->getSize(s);
    EXPECT_EQ(s, FTypes::Point(80, 20));
    EXPECT_EQ(fake->windows[w->getPlatformWindow()].frame.width, 80);

    // Larger than the desktop: capped at it.
    w->setSize(FTypes::Point(5000, 5000));
    w->getSize(s);
    EXPECT_EQ(s, FTypes::Point(1024, 768));

    // The rectangle holds the smallest width and height, then the largest, so this allows a single
    // size. The window takes it at once, with no setSize call.
    w->setSizeLimits(FTypes::Rect(150, 120, 150, 120));
    w->getSize(s);
    EXPECT_EQ(s, FTypes::Point(150, 120));
    FTypes::Rect limits;
    w->getSizeLimits(limits);
    EXPECT_TRUE(viewsRectIs(limits, 150, 120, 150, 120));
    // Limits of zero are ignored and the earlier ones stay in force.
    w->setSizeLimits(FTypes::Rect(0, 0, 0, 0));
    w->getSizeLimits(limits);
    EXPECT_TRUE(viewsRectIs(limits, 150, 120, 150, 120));
    w->release();
}

// A resizable window tells the windowing layer its limits, at least 10
// pixels and no more than the desktop; a size from outside them (a window
// manager's, the user's) is asked back inside them and laid out there.
TEST_F(WindowTest, TheLimitsAreToldToThePlatformAndHoldASizeFromOutside)
{
    UWindow* w = make(FTypes::Rect(100, 100, 700, 500), UWindow::kSizable);
    const uint64_t id = w->getPlatformWindow();
    EXPECT_EQ(fake->windows[id].limits, (platform::ui::SizeLimits { 80, 20, 1024, 768 }))
        << "the defaults at creation, cut to the desktop";
    // The minimum passes unchanged, while the maximum of 10000 is cut to the desktop before the
    // platform hears of it.
    w->setSizeLimits(FTypes::Rect(540, 330, 10000, 10000));
    EXPECT_EQ(fake->windows[id].limits, (platform::ui::SizeLimits { 540, 330, 1024, 768 }));
    auto* child = new UView(FTypes::Rect(0, 0, 600, 400));
    // Attached on all four sides, the child always has the window's size, so its frame shows
    // whether the layout ran with the corrected numbers.
    child->setAttachment(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight | UView::kAttachBottom);
    w->addView(child);
    w->show();
    struct Case
    {
        const char* what;
        platform::ui::Rect given;
        int32_t width, height;
    };
    // Width and height are corrected separately: 300 by 450 becomes 540 by 450, because the height
    // was already allowed.
    const Case cases[] = {
        { "shrunk to nothing", { 120, 90, 80, 20 }, 540, 330 },
        { "too narrow only", { 100, 100, 300, 450 }, 540, 450 },
        { "too large", { 0, 0, 3000, 2000 }, 1024, 768 },
        { "within them", { 100, 100, 620, 410 }, 620, 410 },
    };
    for (const Case& c : cases) {
        platform::ui::Event e;
        e.type = platform::ui::EventType::configure;
        e.window = id;
        e.rect = c.given;
        // The fake takes the given frame first, as if the platform had already resized the window.
        // Finding the corrected size there afterwards proves that the window asked for it.
        fake->windows[id].frame = c.given;
        EXPECT_TRUE(w->handlePlatformEvent(e)) << c.what;
        EXPECT_EQ(fake->windows[id].frame.width, c.width) << c.what << ": the platform window asked back";
        EXPECT_EQ(fake->windows[id].frame.height, c.height) << c.what;
        EXPECT_EQ(w->getWidth(), c.width) << c.what;
        EXPECT_EQ(w->getHeight(), c.height) << c.what;
        EXPECT_TRUE(viewsRectIs(child->getFrame(), 0, 0, c.width, c.height)) << c.what << ": the content follows";
    }
    // A window of one size: the user cannot resize it, whatever it says.
    UWindow* fixed = make(FTypes::Rect(0, 0, 200, 100));
    platform::ui::Event e;
    e.type = platform::ui::EventType::configure;
    e.window = fixed->getPlatformWindow();
    e.rect = { 0, 0, 50, 40 };
    fake->windows[e.window].frame = e.rect;
    fixed->handlePlatformEvent(e);
    // Without the sizable style no limits are applied, so even 50, below the usual minimum of 80,
    // is accepted.
    EXPECT_EQ(fixed->getWidth(), 50) << "a fixed window takes what its platform says";
    fixed->release();
    w->release();
}

// Asking for the size the window already has sends no message. A real change reports the old size,
// 200x200, and not the new one.
TEST_F(WindowTest, SameSizeDoesNothingNotEvenALayout)
{
    WindowController c;
    UWindow* w = make(FTypes::Rect(100, 100, 300, 300));
    w->setController(&c);
    w->setSize(FTypes::Point(200, 200));
    EXPECT_TRUE(gWindowLog.empty());
    w->setSize(FTypes::Point(250, 200));
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "MsgWindowSized 200x200" }));
    // The controller lives in this function, so the window is cut loose from it before being
    // released.
    w->setController(nullptr);
    w->release();
}

// Windows are placed from the end of the list, each 12 to the right of and 24 below the one
// before, starting from the base window at (100, 100): (112, 124), (124, 148), (136, 172).
TEST_F(WindowTest, CascadeStaggersLastEntryFirst)
{
    UWindow* base = make(FTypes::Rect(100, 100, 300, 300));
    std::vector<UWindow*> list;
    for (int i = 0; i < 3; ++i)
        list.push_back(make(FTypes::Rect(0, 0, 200, 200)));
    base->cascadeWindows(&list, nullptr);
    FTypes::Point p;
    list[2]->getPosition(p);
    EXPECT_EQ(p, FTypes::Point(112, 124));
    list[1]->getPosition(p);
    EXPECT_EQ(p, FTypes::Point(124, 148));
    list[0]->getPosition(p);
    EXPECT_EQ(p, FTypes::Point(136, 172));

    // An excluded window stays; a window too wide for the rest wraps to the left.
    std::vector<UWindow*> exclude { list[1] };
    // Both go back to the corner, so that a window which stays there can be told from one that was
    // moved.
    list[0]->setPosition(FTypes::Point(0, 0));
    list[1]->setPosition(FTypes::Point(0, 0));
    base->setPosition(FTypes::Point(800, 100));
    base->cascadeWindows(&list, &exclude);
    list[1]->getPosition(p);
    EXPECT_EQ(p, FTypes::Point(0, 0));
    list[2]->getPosition(p);
    // Across, the row starts again at the left; downwards it is still one step of 24 below the
    // base window's 100.
    EXPECT_EQ(p, FTypes::Point(24, 124));
    for (UWindow* w : list)
        w->release();
    base->release();
}

// Right and bottom keep a strip of 50: 1024 - 50 = 974 and 768 - 50 = 718. Beyond the left or top
// the window comes back to 0 and is wholly on the screen. An axis that was in range keeps its
// value, as 300 does in the third case.
TEST_F(WindowTest, PositionOffEveryScreenLeavesAStripOnIt)
{
    struct Case
    {
        FTypes::Point wanted;
        FTypes::Point expected;
    };
    // 200 x 100 window on 1024 x 768: a 50-pixel strip stays inside.
    for (const Case& c : { Case { { 5000, 5000 }, { 974, 718 } }, Case { { -5000, -5000 }, { 0, 0 } },
                           Case { { 5000, 300 }, { 974, 300 } }, Case { { 300, 300 }, { 300, 300 } } }) {
        // A new window for each case, so that no result depends on where the case before left it.
        UWindow* w = make(FTypes::Rect(0, 0, 200, 100));
        w->setPosition(c.wanted);
        FTypes::Point p;
        w->getPosition(p);
        EXPECT_EQ(p, c.expected) << c.wanted.x << ", " << c.wanted.y;
        w->release();
    }
    // Without a platform window only the frame moves.
    UWindow bare(FTypes::Rect(0, 0, 200, 100), nullptr, 0);
    // There is no screen to keep it on, so the wanted position is taken as it is.
    bare.setPosition(FTypes::Point(5000, 5000));
    EXPECT_TRUE(viewsRectIs(bare.getFrame(), 5000, 5000, 5200, 5100));
}

// Both windows share a section name, which is what ties them together. The second is made with
// another frame on purpose, so the checked numbers can only come from the stored entry.
TEST_F(WindowTest, ClosingStoresSizeAndPlaceForTheNextWindow)
{
    const uint32_t style = UWindow::kRememberSize | UWindow::kRememberPos | UWindow::kSizable;
    auto* first = new NamedWindow(FTypes::Rect(100, 100, 300, 300), style, "WindowTestRemember");
    // Shown before it is moved and sized: the first show may read stored values, and closing a
    // window that was never shown stores nothing.
    first->show();
    first->setSize(FTypes::Point(321, 234));
    first->setPosition(FTypes::Point(222, 111));
    first->close();

    auto* next = new NamedWindow(FTypes::Rect(0, 0, 100, 100), style, "WindowTestRemember");
    next->show();
    FTypes::Point p;
    next->getPosition(p);
    EXPECT_EQ(p, FTypes::Point(222, 111));
    next->getSize(p);
    EXPECT_EQ(p, FTypes::Point(321, 234));

    // A second show reads nothing again but says "Before Open" again.
    WindowController c;
    // Attached after the first show, so the log starts with what follows. The resize reports the
    // restored 321x234 as its old size, which confirms the restore once more.
    next->setController(&c);
    next->hide();
    next->setSize(FTypes::Point(150, 150));
    next->show();
    next->getSize(p);
    EXPECT_EQ(p, FTypes::Point(150, 150));
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "MsgWindowSized 321x234", "Before Open" }));
    next->setController(nullptr);
    next->close();
}

// The controller hears nothing either: closing a window that was never shown sends no closing
// message.
TEST_F(WindowTest, ClosingANeverShownWindowStoresNothing)
{
    WindowController c;
    auto* w = new NamedWindow(FTypes::Rect(100, 100, 300, 300), UWindow::kRememberPos, "WindowTestNeverShown");
    w->setController(&c);
    w->close();
    EXPECT_TRUE(gWindowLog.empty());
    ASSERT_NE(gDefaultPool, nullptr);
    FDefaults* d = gDefaultPool->getDefaults("WindowTestNeverShown", 0, false);
    // No section passes, and so does a section without the entry.
    EXPECT_TRUE(!d || !d->getObject("Location"));
}

// Updates are deferred from the first show until the platform sends its first draw event. Until
// then invalidate and redraw just collect areas.
TEST_F(WindowTest, InvalidationsWhileDeferredAreDrawnByTheNextDrawEvent)
{
    UWindow* w = make(FTypes::Rect(0, 0, 200, 100));
    w->addView(new WindowPaintView(FTypes::Rect(10, 10, 60, 60), "box"));
    w->show();
    ASSERT_TRUE(w->isUpdateDeferred());
    w->getFirstSubview()->invalidate();
    w->redrawWindow(true);
    EXPECT_TRUE(gWindowLog.empty());

    // The event asks for a corner only; the area invalidated before is drawn with it.
    w->drawEvent(FTypes::Rect(0, 0, 5, 5));
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "draw box 0 0 50 50" }));
    // The first draw event ends the deferral and sets the drawn state; later redraws go out at
    // once.
    EXPECT_FALSE(w->isUpdateDeferred());
    EXPECT_TRUE(w->getState() & UWindow::kDrawn);
    EXPECT_EQ(fake->pixel(w->getPlatformWindow(), 20, 20), 0xFFFF0000u);
    EXPECT_GE(fake->windows[w->getPlatformWindow()].presents, 1);
    w->release();
}

// A deferral scope redraws at its end only if the window was not deferred when it began. Before
// the first draw event the window defers by itself, so the scope ends without drawing.
TEST_F(WindowTest, DeferredUpdateRedrawsOnceOnlyWhenNotDeferredBefore)
{
    UWindow* w = make(FTypes::Rect(0, 0, 200, 100));
    w->addView(new WindowPaintView(FTypes::Rect(10, 10, 60, 60), "box"));
    w->show();
    {
        UDeferredUpdate outer(w);
    }
    EXPECT_TRUE(gWindowLog.empty());

    w->drawEvent(FTypes::Rect(0, 0, 200, 100));
    gWindowLog.clear();
    {
        // Begun on a subview, yet it holds back the whole window. The inner scope finds the window
        // deferred and ends silently; the outer one then draws the collected area a single time.
        UDeferredUpdate outer(w->getFirstSubview());
        {
            UDeferredUpdate inner(w);
            w->redrawWindow(true);
        }
        EXPECT_TRUE(gWindowLog.empty());
    }
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "draw box 0 0 50 50" }));
    w->release();
}

// It takes both styles together to make a window transparent; either one alone still gives an
// opaque background.
TEST_F(WindowTest, NoFrameNoEraseLeavesTheBackgroundTransparent)
{
    struct Case
    {
        uint32_t style;
        bool seeThrough;
    };
    for (const Case& c : { Case { UWindow::kNoFrame | UWindow::kNoErase, true }, Case { UWindow::kNoFrame, false },
                           Case { UWindow::kNoErase, false } }) {
        UWindow* w = make(FTypes::Rect(0, 0, 100, 100), c.style);
        w->addView(new WindowPaintView(FTypes::Rect(10, 10, 30, 30), "box"));
        w->show();
        w->drawEvent(FTypes::Rect(0, 0, 100, 100));
        uint64_t id = w->getPlatformWindow();
        EXPECT_EQ(fake->pixel(id, 20, 20), 0xFFFF0000u) << c.style;
        // A point well outside the box, which ends at 30. In the transparent case the whole pixel
        // must be 0; otherwise only the upper byte is checked, since the background colour itself
        // comes from the scheme.
        uint32_t outside = fake->pixel(id, 70, 70);
        if (c.seeThrough)
            EXPECT_EQ(outside, 0u) << c.style;
        else
            EXPECT_EQ(outside >> 24, 0xFFu) << c.style;
        // Transparency also has to be asked for when the platform window is created, so its
        // description must agree with the pixels.
        EXPECT_EQ(bool(fake->windows[id].desc.flags & platform::ui::kTransparent), c.seeThrough);
        w->release();
    }
}

// The message names the size before the change, 200x150, while the content is laid out in the new
// one.
TEST_F(WindowTest, ResizeFromThePlatformReportsTheOldBounds)
{
    WindowController c;
    UWindow* w = make(FTypes::Rect(100, 100, 300, 250));
    auto* child = new UView(FTypes::Rect(0, 0, 200, 150));
    child->setAttachment(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight | UView::kAttachBottom);
    w->addView(child);
    w->setController(&c);
    w->show();
    // Showing has logged messages of its own.
    gWindowLog.clear();

    platform::ui::Event e;
    e.type = platform::ui::EventType::configure;
    e.window = w->getPlatformWindow();
    // Platform rectangles are x, y, width and height, unlike FTypes::Rect with its four edges. The
    // later {40, 30, 260, 190} therefore reads back as (40, 30, 300, 220).
    e.rect = { 100, 100, 260, 190 };
    fake->windows[e.window].frame = e.rect;
    EXPECT_TRUE(w->handlePlatformEvent(e));
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "MsgWindowSized 200x150" }));
    EXPECT_TRUE(viewsRectIs(child->getFrame(), 0, 0, 260, 190));

    // A move only: no size message.
    gWindowLog.clear();
    e.rect = { 40, 30, 260, 190 };
    fake->windows[e.window].frame = e.rect;
    w->handlePlatformEvent(e);
    EXPECT_TRUE(gWindowLog.empty());
    EXPECT_TRUE(viewsRectIs(w->getFrame(), 40, 30, 300, 220));
    w->setController(nullptr);
    w->release();
}

// The parent asks its children before it closes. Those that agree are closed and leave the list
// even if a later one refuses, and the refusal keeps the parent open.
TEST_F(WindowTest, ChildThatRefusesKeepsItsParentOpen)
{
    WindowController refusing;
    refusing.refuseClose = true;
    UWindow* parent = make(FTypes::Rect(0, 0, 100, 100));
    UWindow* polite = make(FTypes::Rect(0, 0, 100, 100));
    UWindow* stubborn = make(FTypes::Rect(0, 0, 100, 100));
    parent->addChildWindow(polite);
    parent->addChildWindow(stubborn);
    stubborn->setController(&refusing);
    // Closing gives up a reference, so one more is taken to be able to look at the window
    // afterwards. The parent gets the same further down.
    polite->incRef();

    EXPECT_FALSE(parent->requestClose());
    EXPECT_EQ(parent->getChildWindows(), (std::vector<UWindow*> { stubborn }));
    EXPECT_TRUE(polite->getState() & UWindow::kClosed);
    EXPECT_EQ(polite->getParentWindow(), nullptr);
    EXPECT_FALSE(parent->getState() & UWindow::kClosed);

    refusing.refuseClose = false;
    parent->incRef();
    // The remaining child agrees this time and closes before the parent. The test holds no extra
    // reference to it and does not touch it again.
    EXPECT_TRUE(parent->requestClose());
    EXPECT_TRUE(parent->getChildWindows().empty());
    EXPECT_TRUE(parent->getState() & UWindow::kClosed);
    // A second close gives up nothing more.
    parent->close();
    EXPECT_EQ(parent->getRefCount(), 1);
    parent->release();
    polite->release();
}

// A window has one parent at a time. Adding it again to the same parent changes nothing, and
// adding it to another takes it off the first one's list, so the first can no longer remove it.
TEST_F(WindowTest, ChildWindowsMoveBetweenParentsAndAreListedOnce)
{
    UWindow* a = make(FTypes::Rect(0, 0, 100, 100));
    UWindow* b = make(FTypes::Rect(0, 0, 100, 100));
    UWindow* c = make(FTypes::Rect(0, 0, 100, 100));
    a->addChildWindow(c);
    a->addChildWindow(c);
    EXPECT_EQ(a->getChildWindows().size(), 1u);
    b->addChildWindow(c);
    EXPECT_TRUE(a->getChildWindows().empty());
    EXPECT_EQ(c->getParentWindow(), b);
    EXPECT_FALSE(a->removeChildWindow(c));
    // A parent that goes first leaves no dangling parent behind.
    b->release();
    EXPECT_EQ(c->getParentWindow(), nullptr);
    c->release();
    a->release();
}

// The states are 0 for normal, 1 for minimized and 2 for maximized. The style offers maximize but
// no minimize, so minimizing is done by hiding the window.
TEST_F(WindowTest, StateChangesMinimizeByEmulationAndRestoreBoth)
{
    WindowController c;
    UWindow* w = make(FTypes::Rect(100, 100, 300, 300), UWindow::kMaximize);
    w->setController(&c);
    w->show();
    w->setState(2);
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(viewsRectIs(w->getFrame(), 0, 0, 1024, 768));
    w->setState(0);
    EXPECT_FALSE(w->isMaximized());

    // Minimized by hiding, then maximized while hidden: both bits are set.
    w->setState(1);
    EXPECT_TRUE(w->isMinimized());
    EXPECT_FALSE(w->isVisible());
    // Maximizing does not undo the minimize; the two are kept apart, and state 0 later clears both
    // and shows the window again.
    w->setState(2);
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(w->isMinimized());
    // Asking for state 3 does not restore the window, which stays minimized.
    EXPECT_EQ(w->setState(3), 3);
    EXPECT_TRUE(w->isMinimized());
    w->setState(0);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_FALSE(w->isMaximized());
    EXPECT_TRUE(w->isVisible());
    // One for each setState(2); minimizing and restoring add none.
    EXPECT_EQ(std::count(gWindowLog.begin(), gWindowLog.end(), "MsgWindowMaximized"), 2);
    w->setController(nullptr);
    w->release();
}

// The menu is asked for on the deepest view under the pointer, and the position is in screen
// coordinates: window origin 100 plus 20 gives 120.
TEST_F(WindowTest, SecondaryClickGoesToTheContextMenuOfTheDeepestView)
{
    struct Services : UWindowServices
    {
        bool popupContextMenu(UWindow*, UView* view, const FTypes::Point& where) override
        {
            gWindowLog.push_back(std::string("popup ") + view->getName() + " " + std::to_string(where.x));
            return true;
        }
    } services;
    UWindowServices::set(&services);
    UWindow* w = make(FTypes::Rect(100, 0, 300, 200));
    auto* outer = new UView(FTypes::Rect(0, 0, 100, 100), "outer");
    w->addView(outer);
    outer->addView(new UView(FTypes::Rect(10, 10, 50, 50), "inner"));
    w->show();
    // Marks the current mouse event as a secondary click. The value is shared state, like the
    // services, and both are put back at the end of the test; the services object would otherwise
    // be gone while still set.
    UInputState::setEventMouseButtons(4);
    EXPECT_TRUE(w->onMouseDown(FTypes::Point(20, 20)));
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "popup inner 120" }));

    // A view that takes secondary clicks as ordinary ones gets the click.
    gWindowLog.clear();
    auto* taker = new WindowPaintView(FTypes::Rect(150, 150, 190, 190), "taker");
    // The flag decides, not the position: the same kind of click now ends in the view's
    // onMouseDown and no menu is asked for.
    taker->takeSecondaryClicks();
    w->addView(taker);
    EXPECT_TRUE(w->onMouseDown(FTypes::Point(160, 160)));
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "click taker" }));
    UInputState::setEventMouseButtons(0);
    UWindowServices::set(nullptr);
    w->release();
}

// The controller hears of the click before the menu opens. Only the answer 1 takes it; 0 and 2
// both let the menu open.
TEST_F(WindowTest, SecondaryClickTheControllerDeclinesStillOpensTheContextMenu)
{
    struct Services : UWindowServices
    {
        bool popupContextMenu(UWindow*, UView* view, const FTypes::Point&) override
        {
            gWindowLog.push_back(std::string("popup ") + view->getName());
            return true;
        }
    } services;
    struct Taking : WindowController
    {
        int32_t notify(FMessage* m) override
        {
            // Called for its logging; the answer comes from the line below.
            WindowController::notify(m);
            return m->isName("RightMouseClick") ? answer : 0;
        }
        int32_t answer = 0;
    } controller;
    UWindowServices::set(&services);
    UWindow* w = make(FTypes::Rect(0, 0, 200, 200));
    w->addView(new UView(FTypes::Rect(0, 0, 100, 100), "inner"));
    w->show();
    w->setController(&controller);
    UInputState::setEventMouseButtons(4);
    for (int32_t answer : { 0, 2, 1 }) {
        gWindowLog.clear();
        controller.answer = answer;
        // True in all three cases: the click counts as handled whether the controller or the menu
        // took it.
        EXPECT_TRUE(w->onMouseDown(FTypes::Point(20, 20)));
        std::vector<std::string> want { "RightMouseClick" };
        if (answer != 1)
            want.push_back("popup inner");
        EXPECT_EQ(gWindowLog, want) << "controller answers " << answer;
    }
    UInputState::setEventMouseButtons(0);
    w->setController(nullptr);
    UWindowServices::set(nullptr);
    w->release();
}

// Without a topic the key is not handled. With one it works with the modifier values 0 and 7, but
// not with shift alone, which also adds nothing to the log.
TEST_F(WindowTest, HelpKeyNeedsItsModifiersAndATopic)
{
    struct Services : UWindowServices
    {
        bool showHelpTopic(const char* topic) override
        {
            gWindowLog.push_back(std::string("help ") + topic);
            return true;
        }
    } services;
    UWindowServices::set(&services);
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    EXPECT_FALSE(w->onKeyDown(UKeyCode(0, 40, 0)));
    w->setHelpTopic("windows");
    EXPECT_TRUE(w->onKeyDown(UKeyCode(0, 40, 7)));
    EXPECT_TRUE(w->onKeyDown(UKeyCode(0, 40, 0)));
    EXPECT_FALSE(w->onKeyDown(UKeyCode(0, 40, UKeyCode::kShift)));
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "help windows", "help windows" }));
    UWindowServices::set(nullptr);
    w->release();
}

// The view is still alive after its removal, so the window has to notice that it is no longer
// inside, not merely that it is gone.
TEST_F(WindowTest, FocusViewThatLeftTheWindowIsForgotten)
{
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    auto* v = new UView(FTypes::Rect(0, 0, 10, 10));
    w->addView(v);
    w->setFocusView(v);
    EXPECT_EQ(w->getFocusView(), v);
    w->removeView(v);
    EXPECT_EQ(w->getFocusView(), nullptr);
    EXPECT_FALSE(w->isFocusView(v));
    v->release();
    w->release();
}

// A bare object is no menu item the window can act on, so the message is answered with -1. The
// item is released apart from the message because the test still holds the reference it was
// created with.
TEST_F(WindowTest, MenuSelectOfAnOrdinaryItemIsRefused)
{
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    auto* m = new FMessage("MenuSelect");
    auto* item = new CmObject;
    m->setObject("MenuItem", item, 0);
    EXPECT_EQ(w->receiveMessage(m), -1);
    m->release();
    item->release();
    w->release();
}

// ---- The window interface ----

class WindowListener : public IWindowListener
{
public:
    void onWindowClosed(IWindow* window) override
    {
        ++calls;
        last = window;
    }
    int calls = 0;
    IWindow* last = nullptr;
};

// The answered pointer is the IWindow side of the object, which need not have the same address as
// the UWindow. That is why the way back goes through cmCast and not through a plain comparison.
TEST_F(WindowTest, InterfaceQueryAddsOneReferenceAndAnswersTheFace)
{
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    int32_t before = w->getRefCount();
    void* face = nullptr;
    ASSERT_EQ(w->queryInterface(IWindow::iid, &face), kResultOk);
    EXPECT_EQ(w->getRefCount(), before + 1);
    auto* iw = static_cast<IWindow*>(face);
    EXPECT_EQ(cmCast<UWindow>(static_cast<FUnknown*>(iw)), w);
    // A window made without a name has an empty title rather than a null one.
    EXPECT_STREQ(iw->getWindowTitle(), "");
    iw->setWindowTitle("Title");
    EXPECT_STREQ(w->getName(), "Title");
    EXPECT_EQ(fake->windows[w->getPlatformWindow()].desc.title, "Title");
    // Pairs with the reference that queryInterface added; any release through the interface counts
    // on the same window.
    iw->release();
    EXPECT_EQ(w->getRefCount(), before);
    EXPECT_TRUE(w->isKindOf("UView"));
    EXPECT_STREQ(w->getClassName(), "UWindow");
    w->release();
}

// Each registration is an entry of its own: the listener added twice is told twice. Removing one
// that is no longer listed does nothing.
TEST_F(WindowTest, ListenersAreToldInOrderOnceEachEntry)
{
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    // Keeps the window alive past closeWindow, which gives up a reference.
    w->incRef();
    WindowListener twice, removed;
    IWindow* iw = w;
    iw->addWindowListener(&twice);
    iw->addWindowListener(&removed);
    iw->addWindowListener(&twice);
    iw->removeWindowListener(&removed);
    iw->removeWindowListener(&removed);
    EXPECT_TRUE(iw->closeWindow());
    EXPECT_EQ(twice.calls, 2);
    EXPECT_EQ(twice.last, iw);
    EXPECT_EQ(removed.calls, 0);
    w->release();
}

TEST_F(WindowTest, InterfaceParentAndStateIgnoreWhatTheyCannotUse)
{
    UWindow* parent = make(FTypes::Rect(0, 0, 100, 100));
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    IWindow* iw = w;
    auto* plain = new CmObject;
    int32_t count = plain->getRefCount();
    // An object that is not a window is ignored, and its reference count shows that nothing was
    // kept.
    iw->setParentWindow(plain);
    EXPECT_EQ(w->getParentWindow(), nullptr);
    EXPECT_EQ(plain->getRefCount(), count);
    iw->setParentWindow(static_cast<IWindow*>(parent));
    EXPECT_EQ(w->getParentWindow(), parent);

    // State 0 on a window that is neither minimized nor maximized leaves it so.
    iw->setWindowState(0);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_FALSE(w->isMaximized());
    EXPECT_TRUE(iw->showWindow(true));
    EXPECT_TRUE(fake->windows[w->getPlatformWindow()].shown);
    EXPECT_TRUE(iw->showWindow(false));
    EXPECT_FALSE(fake->windows[w->getPlatformWindow()].shown);
    plain->release();
    w->release();
    parent->release();
}

// All these calls answer false instead of failing. setSize leaves the frame alone in this
// condition, unlike setPosition, which moves it.
TEST_F(WindowTest, WithoutAPlatformWindowNothingIsShownOrMarked)
{
    UWindow w(FTypes::Rect(0, 0, 100, 100), "bare", 0);
    EXPECT_FALSE(w.show());
    EXPECT_FALSE(w.hide());
    EXPECT_FALSE(w.invalidRect(FTypes::Rect(0, 0, 10, 10)));
    EXPECT_FALSE(w.drawBackground(FTypes::Rect(0, 0, 10, 10)));
    EXPECT_FALSE(w.isAttached());
    w.setSize(FTypes::Point(10, 10));
    EXPECT_EQ(w.getWidth(), 100);
}

} // namespace

namespace {

// Showing a window activates it and brings up the children with the following style; deactivating
// hides them again. Other children have to be shown by themselves. Both directions send the same
// message, hence the count of 2.
TEST_F(WindowTest, ActivationTellsTheControllerAndShowsChildrenThatFollowIt)
{
    WindowController c;
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    UWindow* follower = make(FTypes::Rect(0, 0, 50, 50), UWindow::kShowWithParent);
    UWindow* plain = make(FTypes::Rect(0, 0, 50, 50));
    w->addChildWindow(follower);
    w->addChildWindow(plain);
    w->setController(&c);
    w->show();
    EXPECT_TRUE(follower->isVisible());
    EXPECT_FALSE(plain->isVisible());
    EXPECT_TRUE(w->deactivateWindow());
    EXPECT_FALSE(follower->isVisible());
    EXPECT_EQ(std::count(gWindowLog.begin(), gWindowLog.end(), "MsgWindowOnActivate"), 2);
    w->setController(nullptr);
    follower->release();
    plain->release();
    w->release();
}

// Logs being attached and detached; the other overrides are there because the class needs them and
// do nothing of note.
class WindowMenuBar : public UMenuBarBase
{
public:
    void install(UWindow*) override { gWindowLog.push_back("attach"); }
    void detachPlatformMenu() override { gWindowLog.push_back("detach"); }
    int32_t update() override { return 1; }
    bool handleKey(const UKeyCode&) override { return false; }
    void setModal(bool) override {}
    void addWindowEntry(UWindow*) override {}
    void removeWindowEntry(UWindow*) override {}
    void updateWindowEntry(UWindow*) override {}
    bool isWindowEntryFor(CmObject*, const UWindow*) const override { return false; }
};

// The window holds a reference of its own, so the count is 2 while installed and 1 after
// replacement. The old bar is detached before the new one is attached.
TEST_F(WindowTest, MenuBarIsCountedAndDetachedWhenReplaced)
{
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    auto* first = new WindowMenuBar;
    auto* second = new WindowMenuBar;
    EXPECT_TRUE(w->setMenuBar(first));
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_TRUE(w->setMenuBar(second));
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(w->getMenuBar(), second);
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "attach", "detach", "attach" }));
    first->release();
    second->release();
    // The window held the last reference to the second bar and detaches it while going away.
    w->release();
    EXPECT_EQ(gWindowLog.back(), "detach");
}

TEST_F(WindowTest, IdentityHelpersAnswerForTheWindowAndItsFirstView)
{
    UWindow* w = make(FTypes::Rect(100, 100, 200, 200), 0, "Named");
    w->addView(new WindowPaintView(FTypes::Rect(0, 0, 10, 10), "first"));
    EXPECT_TRUE(w->hasName("Named"));
    // Names are compared with regard to case, and a null name matches nothing.
    EXPECT_FALSE(w->hasName("named"));
    EXPECT_FALSE(w->hasName(nullptr));
    EXPECT_TRUE(w->hasKind("UWindow"));
    EXPECT_TRUE(w->hasKind("UView"));
    EXPECT_FALSE(w->hasKind("UDialog"));
    // A window that is not shown cannot be hit. Once shown, the frame from 100 to 200 takes points
    // up to 199; 200 is already outside.
    EXPECT_FALSE(w->hitTest(FTypes::Point(150, 150)));
    w->show();
    EXPECT_TRUE(w->hitTest(FTypes::Point(150, 150)));
    EXPECT_FALSE(w->hitTest(FTypes::Point(200, 150)));
    EXPECT_EQ(UWindow::findByPlatformWindow(w->getPlatformWindow()), w);
    // Kept in a variable because the window cannot be asked after its release. By then the lookup
    // must no longer find it and the platform window must be destroyed.
    uint64_t id = w->getPlatformWindow();
    w->release();
    EXPECT_EQ(UWindow::findByPlatformWindow(id), nullptr);
    EXPECT_TRUE(fake->windows[id].destroyed);
}

// After the first draw event a redraw paints at once, but the result stays unseen until it is
// presented. The second request finds nothing new and presents nothing.
TEST_F(WindowTest, ImmediateDrawingIsPresentedOnRequest)
{
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    auto* box = new WindowPaintView(FTypes::Rect(10, 10, 30, 30), "box");
    w->addView(box);
    w->show();
    w->drawEvent(FTypes::Rect(0, 0, 100, 100));
    int32_t presents = fake->windows[w->getPlatformWindow()].presents;
    box->redraw();
    EXPECT_EQ(gWindowLog.back(), "draw box 0 0 20 20");
    EXPECT_EQ(fake->windows[w->getPlatformWindow()].presents, presents);
    w->presentImmediateDrawing();
    EXPECT_EQ(fake->windows[w->getPlatformWindow()].presents, presents + 1);
    w->presentImmediateDrawing();
    EXPECT_EQ(fake->windows[w->getPlatformWindow()].presents, presents + 1);
    w->release();
}

// A close event goes through the same question as requestClose: refused, the window stays open and
// shown; agreed, it closes and its platform window is hidden.
TEST_F(WindowTest, CloseRequestFromThePlatformCanBeRefused)
{
    WindowController c;
    c.refuseClose = true;
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    w->setController(&c);
    w->show();
    platform::ui::Event e;
    e.type = platform::ui::EventType::closeRequest;
    e.window = w->getPlatformWindow();
    w->handlePlatformEvent(e);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->getState() & UWindow::kClosed);

    c.refuseClose = false;
    w->incRef();
    w->handlePlatformEvent(e);
    EXPECT_TRUE(w->getState() & UWindow::kClosed);
    EXPECT_FALSE(fake->windows[e.window].shown);
    // Both requests are logged, but "Before Close" appears once, after the one that was not
    // refused.
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "Before Open", "MsgWindowOnActivate", "MsgCloseRequest",
                                                       "MsgCloseRequest", "Before Close" }));
    w->setController(nullptr);
    w->release();
}

} // namespace

namespace {

TEST_F(WindowTest, CentringUsesTheWorkAreaOfOneDisplayOrTheBoundsOfTheFirstOfTwo)
{
    // Each display has its bounds and then its work area, here 40 less in height at the top.
    fake->displays = { { { 0, 0, 1024, 768 }, { 0, 40, 1024, 728 } } };
    UWindow* w = make(FTypes::Rect(0, 0, 200, 100));
    w->moveOnScreen();
    FTypes::Point p;
    w->getPosition(p);
    // Centred in the work area: (1024 - 200) / 2 = 412 across and 40 + (728 - 100) / 2 = 354 down.
    EXPECT_EQ(p, FTypes::Point(412, 354));

    fake->displays.push_back({ { 1024, 0, 800, 600 }, { 1024, 0, 800, 600 } });
    w->moveOnScreen();
    w->getPosition(p);
    // With two displays the full bounds of the first are used, so the 40 at the top no longer
    // counts: (768 - 100) / 2 = 334.
    EXPECT_EQ(p, FTypes::Point(412, 334));

    w->setUserStateToScreen();
    FTypes::Rect r;
    w->getUserState(r);
    // The user state spans both displays, 1824 by 768 together, less 2 at the left, 22 at the top
    // and 3 at the right and bottom.
    EXPECT_TRUE(viewsRectIs(r, 2, 22, 1821, 765));
    w->release();
}

// A second window with another frame loads the list, so its values must come from there. The
// opacity has to reach the platform window as well as the window's own field.
TEST_F(WindowTest, LayoutAttributesRoundTrip)
{
    const uint32_t style = UWindow::kSizable | UWindow::kTransparent | UWindow::kMenu;
    UWindow* w = make(FTypes::Rect(100, 100, 300, 300), style);
    w->setOpacity(0.5f);
    FAttributes list;
    EXPECT_TRUE(w->storeAttributes(list));
    // A window that is not minimized writes no such entry.
    EXPECT_FALSE(list.takeObject("Minimized"));

    UWindow* other = make(FTypes::Rect(0, 0, 100, 100), style);
    EXPECT_TRUE(other->loadAttributes(list));
    FTypes::Point p;
    other->getPosition(p);
    EXPECT_EQ(p, FTypes::Point(100, 100));
    other->getSize(p);
    EXPECT_EQ(p, FTypes::Point(200, 200));
    EXPECT_FLOAT_EQ(other->getOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(fake->windows[other->getPlatformWindow()].opacity, 0.5f);

    // Missing values leave the window as it is.
    FAttributes empty;
    other->loadAttributes(empty);
    other->getPosition(p);
    EXPECT_EQ(p, FTypes::Point(100, 100));
    EXPECT_FLOAT_EQ(other->getOpacity(), 0.5f);
    other->release();
    w->release();
}

// With the minimize style the platform does the work: the window still counts as visible, unlike
// with the emulation by hiding.
TEST_F(WindowTest, MinimizeThroughThePlatformWhenTheStyleHasIt)
{
    UWindow* w = make(FTypes::Rect(100, 100, 300, 300), UWindow::kMinimize);
    w->show();
    w->setMinimized(true);
    EXPECT_TRUE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(fake->windows[w->getPlatformWindow()].state, platform::ui::WindowState::minimized);

    // The platform restores it: the window follows.
    fake->windows[w->getPlatformWindow()].state = platform::ui::WindowState::normal;
    platform::ui::Event e;
    e.type = platform::ui::EventType::stateChanged;
    e.window = w->getPlatformWindow();
    e.state = platform::ui::WindowState::normal;
    // The state changes from outside here, so both isMinimized and the stored bit have to follow
    // the event.
    w->handlePlatformEvent(e);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_FALSE(w->getState() & UWindow::kMinimized);
    w->release();
}

// The pointer is in screen coordinates; window and view origins come off in turn: 130 - 100 - 10 =
// 20 and 90 - 50 - 20 = 20.
TEST_F(WindowTest, ViewMousePositionIsInItsContentCoordinates)
{
    UWindow* w = make(FTypes::Rect(100, 50, 300, 300));
    auto* v = new UView(FTypes::Rect(10, 20, 60, 80));
    w->addView(v);
    fake->pointerX = 130;
    fake->pointerY = 90;
    FTypes::Point p;
    v->getMousePosition(p);
    EXPECT_EQ(p, FTypes::Point(20, 20));
    w->release();
}

// Posting just queues the close, and the window stays open until the messenger delivers. The extra
// reference lets the test look at it after that.
TEST_F(WindowTest, PostedCloseRunsWhenDelivered)
{
    ASSERT_NE(gMessenger, nullptr);
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    w->show();
    w->incRef();
    EXPECT_TRUE(w->postClose());
    EXPECT_FALSE(w->getState() & UWindow::kClosed);
    gMessenger->deliverPosted();
    EXPECT_TRUE(w->getState() & UWindow::kClosed);
    w->release();
}

// The copy gets style and help topic, but has no platform window, no children, and starts with
// updates deferred like a new window. The child still belongs to the original.
TEST_F(WindowTest, CopyTakesSettingsButNoPlatformWindowOrRelations)
{
    UWindow* w = make(FTypes::Rect(10, 10, 110, 110), UWindow::kSizable, "Original");
    UWindow* child = make(FTypes::Rect(0, 0, 10, 10));
    w->addChildWindow(child);
    w->setHelpTopic("topic");
    auto* copy = new UWindow(*w);
    EXPECT_EQ(copy->getPlatformWindow(), 0u);
    EXPECT_TRUE(copy->getChildWindows().empty());
    EXPECT_STREQ(copy->getHelpTopic(), "topic");
    EXPECT_EQ(copy->getStyle(), w->getStyle());
    EXPECT_TRUE(copy->isUpdateDeferred());
    copy->release();
    EXPECT_EQ(child->getParentWindow(), w);
    child->release();
    w->release();
}

} // namespace

#include "framework/gui/values/uintvalue.h"

namespace {

// Marks its log lines with a tag, so two controllers on one window can be told apart, and gives
// one fixed answer to every message.
class WindowValueController : public IController
{
public:
    WindowValueController(const char* tag, int32_t answer)
        : tag(tag)
        , answer(answer)
    {
    }
    int32_t notify(FMessage* m) override
    {
        gWindowLog.push_back(std::string(tag) + " " + m->getName());
        return answer;
    }
    // The value is a member of the controller, so the pointer is good just as long as the
    // controller is, and references taken on it have to be given back.
    CmObject* findValue(const char* name) override { return std::string(name) == "level" ? &value : nullptr; }
    const char* tag;
    int32_t answer;
    UIntValue value { 0, 10 };
};

// The name is passed on to the controller: with none attached, or for a name it does not know, the
// answer is null. A found value comes with one reference for the caller to release.
TEST_F(WindowTest, FindValueAnswersTheValueInterfaceWithAReference)
{
    WindowValueController c("c", 0);
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    IWindow* iw = w;
    EXPECT_EQ(iw->findValue("level"), nullptr);
    w->setController(&c);
    int32_t before = c.value.getRefCount();
    FUnknown* found = iw->findValue("level");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(c.value.getRefCount(), before + 1);
    EXPECT_EQ(cmCast<UIntValue>(found), &c.value);
    found->release();
    EXPECT_EQ(iw->findValue("other"), nullptr);
    w->setController(nullptr);
    w->release();
}

// An answer of 0 from the focus controller means not handled, and the window's controller decides
// with 5. Any other answer, here 3, ends the matter and the second one hears nothing.
TEST_F(WindowTest, MessagesGoToTheFocusControllerFirstThenTheController)
{
    WindowValueController own("own", 5), focus("focus", 0);
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    w->setController(&own);
    w->setFocusController(&focus);
    gWindowLog.clear();
    auto* m = new FMessage("Custom");
    EXPECT_EQ(w->receiveMessage(m), 5);
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "focus Custom", "own Custom" }));
    focus.answer = 3;
    gWindowLog.clear();
    EXPECT_EQ(w->receiveMessage(m), 3);
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "focus Custom" }));
    m->release();

    gWindowLog.clear();
    w->setName("Renamed");
    // A title change is told to the window's own controller and not to the one with the focus.
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "own MsgWindowTitle" }));
    EXPECT_EQ(fake->windows[w->getPlatformWindow()].desc.title, "Renamed");
    w->setController(nullptr);
    w->release();
}

// Stands for a window kind that the application shell defines.
class WindowKindProbe : public UWindow
{
public:
    WindowKindProbe(const char* kind, uint32_t style)
        : UWindow(FTypes::Rect(0, 0, 100, 100), nullptr, style)
        , kind(kind)
    {
        // Called here rather than from the UWindow constructor: during that one isKindOf would
        // still be the base version and kind would not be initialized, so the platform window
        // would be made for the wrong kind.
        createPlatformWindow();
    }
    bool isKindOf(const char* name) const override { return kind == name || UWindow::isKindOf(name); }
    std::string kind;
};

// The kind name selects the platform kind and the style the flags. The skin style sets two flags
// at once, no frame and transparent.
TEST_F(WindowTest, PlatformWindowFollowsKindAndStyle)
{
    struct Case
    {
        const char* kind;
        uint32_t style;
        platform::ui::WindowKind expected;
        uint32_t flags;
    };
    for (const Case& c : {
             Case { "UDocWindow", UWindow::kSizable, platform::ui::WindowKind::document, platform::ui::kResizable },
             Case { "UDialog", UWindow::kNoFrame, platform::ui::WindowKind::dialog, platform::ui::kNoFrame },
             Case { "UModalDialog", 0, platform::ui::WindowKind::dialog, 0 },
             Case { "UPanel", UWindow::kSkinStyle, platform::ui::WindowKind::panel,
                    platform::ui::kNoFrame | platform::ui::kTransparent },
         }) {
        auto* w = new WindowKindProbe(c.kind, c.style);
        const ViewsFakeBackend::Window& made = fake->windows[w->getPlatformWindow()];
        EXPECT_EQ(made.desc.kind, c.expected) << c.kind;
        EXPECT_EQ(made.desc.flags, c.flags) << c.kind;
        w->release();
    }
    // Sizable windows get the size grip.
    UWindow sizable(FTypes::Rect(0, 0, 10, 10), nullptr, UWindow::kSizable);
    EXPECT_EQ(sizable.getStyle(), uint32_t(UWindow::kSizable | UWindow::kSizeGrip));
}

// Focus events from the platform set and clear the active window. Both send the same message, so
// the log holds it twice.
TEST_F(WindowTest, PlatformFocusActivatesAndDeactivates)
{
    WindowValueController c("c", 0);
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    w->setController(&c);
    platform::ui::Event e;
    e.window = w->getPlatformWindow();
    e.type = platform::ui::EventType::focusIn;
    w->handlePlatformEvent(e);
    EXPECT_EQ(UWindowServices::get().getActiveWindow(), w);
    e.type = platform::ui::EventType::focusOut;
    w->handlePlatformEvent(e);
    EXPECT_EQ(UWindowServices::get().getActiveWindow(), nullptr);
    EXPECT_EQ(gWindowLog, (std::vector<std::string> { "c MsgWindowOnActivate", "c MsgWindowOnActivate" }));

    // A view outside any window defers nothing.
    UView loose(FTypes::Rect(0, 0, 10, 10));
    {
        // The scope must cope with finding no window, both when it begins and when it ends.
        UDeferredUpdate none(&loose);
    }
    w->setController(nullptr);
    w->release();
}

} // namespace

namespace {

TEST_F(WindowTest, ChildrenFollowAMinimizeOnlyWhileTheSwitchIsOn)
{
    UWindow* w = make(FTypes::Rect(0, 0, 100, 100));
    UWindow* child = make(FTypes::Rect(0, 0, 50, 50));
    w->addChildWindow(child);
    w->show();
    child->show();
    w->setMinimizedState(true);
    // With the switch off, which is the state at the start, a child keeps its own state when its
    // parent is minimized.
    EXPECT_FALSE(child->isMinimized());
    w->setMinimizedState(false);

    UWindow::setMinimizeChildren(true);
    w->setMinimizedState(true);
    // The switch is static and shared by all windows, so it goes off right after use. The restore
    // below still brings the child back without it.
    UWindow::setMinimizeChildren(false);
    EXPECT_TRUE(child->isMinimized());
    EXPECT_FALSE(child->isVisible());
    // Restoring brings back a child whose style has no minimize of its own.
    w->setMinimizedState(false);
    EXPECT_FALSE(child->isMinimized());
    EXPECT_TRUE(child->isVisible());
    child->release();
    w->release();
}

// Compare the window with a remember style, which stores its place on closing: here neither show
// nor close may create the section, even though the window has a name for it.
TEST_F(WindowTest, AWindowThatRemembersNothingMakesNoDefaultsSection)
{
    ASSERT_NE(gDefaultPool, nullptr);
    auto* w = new NamedWindow(FTypes::Rect(0, 0, 100, 100), 0, "WindowTestForgetful");
    w->show();
    w->close();
    EXPECT_EQ(gDefaultPool->getDefaults("WindowTestForgetful", 0, false), nullptr);
}

} // namespace
