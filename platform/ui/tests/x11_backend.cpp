// The X11 backend against a real server (Xvfb in CI, under a reparenting
// window manager where one is installed). Every test skips without DISPLAY;
// ctest runs them under xvfb-run.
#include <gtest/gtest.h>

#include "platform/sys/tests/childwait.h"
#include "platform/ui/headless.h"
#include "platform/ui/tests/x11_peers.h"
#include "platform/ui/ui.h"
#include "platform/ui/x11.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace platform::ui {
namespace {

// A variable that is set but empty counts as no display, and the null test comes first because
// getenv returns null for an unset name.
bool x11TestHasDisplay()
{
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// `command -v` exits with zero when the shell finds the program on its path. Its output is thrown
// away, so the exit status alone is the answer.
bool x11TestHasXdotool()
{
    return childwait::shell("command -v xdotool >/dev/null 2>&1") == 0;
}

// The steady clock does not move when the wall clock is set, so deadlines built from it hold. Its
// starting point is arbitrary: use the result in differences, not as a time of day.
int64_t x11TestNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Holds two connections to one server: `ui` is the backend under test, and `peer` is a plain Xlib
// client that plays the other program, inspecting windows, sending events and opening windows of
// its own. The server keeps no order between requests of different connections, so a test calls
// syncBoth() before one side looks at what the other did. Events taken through waitFor() pile up
// in `seen` until a test clears it.
class X11Backend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here returns from SetUp and the test body is not run, but TearDown still is, with
        // `ui` and `peer` both null.
        if (!x11TestHasDisplay()) GTEST_SKIP() << "no DISPLAY";
        // A server that resets when its last client leaves refuses for a moment.
        for (int attempt = 0; attempt < 20 && !ui; ++attempt) {
            // Up to 20 attempts with 100 ms between them give a server about two seconds to come
            // back. The loop ends at the first backend made.
            ui = createX11Backend(nullptr);
            if (!ui) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Fatal on purpose: after a failure in SetUp the body does not run, so tests can use `ui`
        // and `peer` without testing them.
        ASSERT_TRUE(ui);
        peer = XOpenDisplay(nullptr);
        ASSERT_TRUE(peer);
    }

    void TearDown() override
    {
        // Resetting an empty pointer does nothing, but XCloseDisplay needs a real connection. That
        // is why only `peer` is tested, for the skipped case and for a failed open.
        ui.reset();
        if (peer) XCloseDisplay(peer);
    }

    // Takes events until one satisfies `want` or `ms` pass; all taken are kept in `seen`.
    // On a loaded machine a window manager may hold a click it grabbed for
    // seconds before it lets it through.
    bool waitFor(const std::function<bool(const Event&)>& want, int ms = 10000)
    {
        // The deadline is set once and the time left is worked out again for each event. A stream
        // of unrelated events therefore cannot stretch the wait beyond `ms`.
        int64_t deadline = x11TestNowMs() + ms;
        for (;;) {
            int64_t left = deadline - x11TestNowMs();
            if (left <= 0) return false;
            Event e;
            // A false return means that no event came in the time left, so the wait is over.
            if (!ui->nextEvent(e, int32_t(left))) return false;
            // Stored before the test, so the predicate can already count the current event through
            // eventsOf(). After a success `seen.back()` is the event that matched, which many
            // tests rely on.
            seen.push_back(e);
            if (want(e)) return true;
        }
    }

    // Events of other types and other windows that come first are taken from the backend's queue
    // too. They can be found afterwards only in `seen`.
    bool waitForType(EventType type, uint64_t window, int ms = 10000)
    {
        return waitFor([&](const Event& e) { return e.type == type && e.window == window; }, ms);
    }

    // A shown window that has been drawn once (mapped, exposed).
    uint64_t shownWindow(const Rect& frame, WindowKind kind = WindowKind::document, uint32_t flags = 0)
    {
        // Returns a value, so it uses EXPECT instead of ASSERT, which can only be used in
        // functions returning void. After a failure the id is still returned and the test goes on.
        WindowSpec desc;
        desc.kind = kind;
        desc.flags = flags;
        desc.frame = frame;
        desc.title = "test";
        uint64_t id = ui->createWindow(desc);
        EXPECT_NE(id, 0u);
        ui->showWindow(id, true);
        // The server sends an expose only for a window that is viewable, so waiting for it also
        // proves that the map went through. Reading pixels or setting the focus before that could
        // fail.
        EXPECT_TRUE(waitForType(EventType::expose, id));
        return id;
    }

    // A window that has the keyboard and the pointer, for xdotool.
    uint64_t inputWindow()
    {
        // The content starts at (30, 40) on the screen and the pointer ends at (20, 30) inside it,
        // which is (50, 70) on the screen. The click test checks those very numbers, so change
        // them together.
        uint64_t id = shownWindow({ 30, 40, 200, 150 });
        ui->setKeyboardFocus(id);
        // Keys made by xdotool go to the window with the focus, so no test may type before this
        // event has come.
        EXPECT_TRUE(waitForType(EventType::focusIn, id));
        // From outside, so the pointer surely moves and we see it arrive.
        EXPECT_EQ(childwait::shell("xdotool mousemove 900 700"), 0);
        // xdotool knows windows by their X id, not by the backend's own id.
        std::string move = "xdotool mousemove --window " + std::to_string(ui->getNativeId(id)) + " 20 30";
        EXPECT_EQ(childwait::shell(move), 0);
        // Coming from outside, the pointer may be reported as an enter or as a move at the same
        // place, so either is accepted. The coordinates are compared to pass over earlier
        // positions.
        EXPECT_TRUE(waitFor([&](const Event& e) {
            return (e.type == EventType::mouseMove || e.type == EventType::enter) && e.window == id && e.x == 20
                && e.y == 30;
        }));
        // The tests that follow count events, so those of the setup must not be among them.
        seen.clear();
        return id;
    }

    // A key pressed in a window of ours, as another program sends it.
    void sendKeyPress(::Window xid, KeySym keysym, unsigned state)
    {
        // The event is zeroed first, so fields not set here, such as the time and the coordinates,
        // are 0.
        XEvent e {};
        e.xkey.type = KeyPress;
        e.xkey.display = peer;
        e.xkey.window = xid;
        e.xkey.root = DefaultRootWindow(peer);
        // An X key event carries a keycode, not a keysym. The peer's keyboard mapping gives the
        // code, and the receiver turns it back into a keysym.
        e.xkey.keycode = XKeysymToKeycode(peer, keysym);
        // The modifiers are only claimed in the event: no modifier key is pressed on the server,
        // so none has to be released afterwards.
        e.xkey.state = state;
        e.xkey.same_screen = True;
        // Sent to the window itself without propagation. The request may stay in the peer's output
        // buffer, so callers follow it with syncBoth().
        XSendEvent(peer, xid, False, KeyPressMask, &e);
    }

    // The backend's requests reach the server before the peer's next ones:
    // a round trip on its connection (the pointer query) makes sure.
    void syncBoth()
    {
        // The four values are thrown away. The query is made because it needs an answer, and the
        // server answers only after handling what this connection sent before.
        int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
        ui->getPointer(x, y, buttons, modifiers);
        // The same for the peer's side. False keeps the events already queued on the peer, which
        // the key tests read after this call.
        XSync(peer, False);
    }

    // Whether `holds` comes true within 5 s, asked every 20 ms.
    bool waitUntilTrue(const std::function<bool()>& holds)
    {
        // The deadline is fixed before the first try, and each try starts with a round trip on
        // both connections, so the condition sees what the server holds now.
        for (int64_t deadline = x11TestNowMs() + 5000; x11TestNowMs() < deadline;) {
            syncBoth();
            if (holds())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // One last look after the deadline: the condition may have come true during the final
        // sleep.
        return holds();
    }

    // What came, for failure messages.
    std::string seenText() const
    {
        // One line for each event in `seen`, in the order taken. snprintf cuts a line at the size
        // of the buffer, so a long text is shortened instead of overrunning it.
        std::string out;
        for (const Event& e : seen) {
            char line[160];
            snprintf(line, sizeof line, "\n  type %d keysym 0x%x mods %d button %d text '%s'", int(e.type), e.keysym,
                e.modifiers, e.button, e.text.c_str());
            out += line;
        }
        return out;
    }

    // Returns copies in the order they came. They stay valid when the test clears `seen` or waits
    // for more events.
    std::vector<Event> eventsOf(EventType type)
    {
        std::vector<Event> out;
        for (const Event& e : seen)
            if (e.type == type) out.push_back(e);
        return out;
    }

    // A window manager runs: it names its check window on the root.
    bool managed()
    {
        // Reads the property by which a window manager following the EWMH announces itself. One
        // item of type WINDOW is the sign; without the property the call succeeds with no items,
        // hence the test of `count`.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(peer, DefaultRootWindow(peer),
                               XInternAtom(peer, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data)
                == Success
            && data && count == 1;
        // Xlib allocates the buffer even for a property with no items, so it is freed whether or
        // not the answer is yes.
        if (data) XFree(data);
        return found;
    }

    // Under a window manager a window's changes come when it grants them:
    // the condition is asked again, after a round trip, for up to `ms`.
    bool settles(const std::function<bool()>& done, int ms = 3000)
    {
        // The condition is tried before the clock is looked at, so it is asked at least once even
        // with `ms` 0. A false result means the last try after the deadline failed as well.
        const int64_t deadline = x11TestNowMs() + ms;
        for (;;) {
            syncBoth();
            if (done()) return true;
            if (x11TestNowMs() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Compares the position and the size exactly; a rectangle off by one pixel is another one.
    static bool sameRect(const Rect& a, const Rect& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }

    // Where the window's content is on the screen, and its size.
    Rect onScreen(::Window w)
    {
        // A window that cannot be queried gives a rectangle of zeros, which sameRect() tells apart
        // from a real placement with a size.
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(peer, w, &attributes)) return {};
        int gx = 0, gy = 0;
        ::Window child = 0;
        // The position in the attributes is relative to the parent, which under a reparenting
        // window manager is the frame. Translating the window's own origin to the root gives the
        // screen position in both cases.
        XTranslateCoordinates(peer, w, DefaultRootWindow(peer), 0, 0, &gx, &gy, &child);
        return { gx, gy, attributes.width, attributes.height };
    }

    // The root's child that holds the window: under a window manager, its
    // frame. 0 when the window is gone.
    ::Window rootChild(::Window w)
    {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // Climbs from parent to parent until the parent is the root. A window no one has
        // reparented is returned after one query. The root itself has parent 0, so the climb ends
        // with 0. Sixteen levels bound the loop.
        for (int depth = 0; depth < 16 && w; ++depth) {
            if (!XQueryTree(peer, w, &rootReturn, &parent, &children, &count)) return 0;
            // XQueryTree hands out a new list at each level, and the climb needs only the parent,
            // so the list is freed at once.
            if (children) XFree(children);
            if (parent == rootReturn) break;
            w = parent;
        }
        return w;
    }

    // The window's place among the root's children, bottom first: under a
    // window manager, its frame's. -1 when it is not there.
    int stackIndex(::Window w)
    {
        // The root lists only its direct children. A managed window is not among them, so its
        // frame has to be looked up first.
        w = rootChild(w);
        if (!w) return -1;
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        int index = -1;
        // The server lists children from bottom to top, so of two windows the one with the larger
        // index is above the other. Indices shift as windows come and go: compare two taken at the
        // same moment.
        if (XQueryTree(peer, DefaultRootWindow(peer), &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                if (children[i] == w) index = int(i);
            if (children) XFree(children);
        }
        return index;
    }

    // Another program's shown window at the place asked, which a window
    // manager keeps (a user's position); once it manages it, when one runs.
    ::Window peerWindow(::Window parent, const Rect& frame)
    {
        ::Window w = XCreateSimpleWindow(peer, parent, frame.x, frame.y, unsigned(frame.width),
            unsigned(frame.height), 0, 0, 0);
        // The place must be asked for before the map, because a window manager decides on the
        // placement when the window asks to be shown.
        x11peers::askUserPlace(peer, w, frame);
        XMapWindow(peer, w);
        const Atom wmState = XInternAtom(peer, "WM_STATE", False);
        // The result is not used: if the window has not settled after three seconds it is returned
        // as it is, and the caller's own checks fail.
        settles([&] {
            XWindowAttributes attributes {};
            // IsViewable needs all ancestors mapped as well, so a window inside another gets there
            // only when its parent is shown.
            if (!XGetWindowAttributes(peer, w, &attributes) || attributes.map_state != IsViewable) return false;
            // A window inside another is not managed, and without a window manager no WM_STATE
            // will come. In both cases being viewable is enough.
            if (parent != DefaultRootWindow(peer) || !managed()) return true;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(peer, w, wmState, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
            if (data) XFree(data);
            // A window manager puts WM_STATE on the windows it manages. The type stays None while
            // the property does not exist, and its contents do not matter here.
            return type != None;
        });
        return w;
    }

    // Returns the raw bytes of a property of 8-bit items, and an empty string when it does not
    // exist or has another format. The length 4096 counts 32-bit units, so up to 16384 bytes are
    // read.
    std::string utf8Property(::Window window, const char* name)
    {
        Atom property = XInternAtom(peer, name, False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        if (XGetWindowProperty(
                peer, window, property, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after, &data)
                == Success
            && data && format == 8)
            value.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        return value;
    }

    // The backend under test. TearDown destroys it before the peer's connection is closed.
    std::unique_ptr<Backend> ui;
    ::Display* peer = nullptr;
    // Each event waitFor() has taken since the last clear, oldest first. Events a test takes
    // directly with nextEvent() are not added.
    std::vector<Event> seen;
};

// Follows one window from creation to hiding, and at each step compares what the backend says with
// what the peer reads from the server.
TEST_F(X11Backend, WindowMapsWithTheTitleAndGeometryAsked)
{
    WindowSpec desc;
    desc.frame = { 40, 50, 220, 130 };
    // Holds bytes outside ASCII, so the later comparison of the property shows that the UTF-8 text
    // reaches the server unchanged.
    desc.title = "Brisel \xE2\x80\x93 Fenster \xC3\xA4";
    uint64_t id = ui->createWindow(desc);
    ASSERT_NE(id, 0u);
    // Creating a window does not show it; only showWindow() does.
    EXPECT_FALSE(ui->isWindowShown(id));
    ui->showWindow(id, true);
    ASSERT_TRUE(waitForType(EventType::expose, id));
    EXPECT_TRUE(ui->isWindowShown(id));

    auto xid = ::Window(ui->getNativeId(id));
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(peer, xid, &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    // The result is dropped on purpose. If the geometry does not arrive in time, the four
    // comparisons below say which value is wrong.
    settles([&] { return sameRect(onScreen(xid), { 40, 50, 220, 130 }); });
    Rect placed = onScreen(xid);
    EXPECT_EQ(placed.width, 220);
    EXPECT_EQ(placed.height, 130);
    EXPECT_EQ(placed.x, 40);
    EXPECT_EQ(placed.y, 50);
    EXPECT_EQ(utf8Property(xid, "_NET_WM_NAME"), desc.title);

    ui->setWindowTitle(id, "Zweiter Titel");
    syncBoth();
    EXPECT_EQ(utf8Property(xid, "_NET_WM_NAME"), "Zweiter Titel");

    ui->setWindowFrame(id, { 70, 80, 160, 90 });
    // Asked without waiting: the backend must answer with the new frame at once, and the surface
    // must already have the new size, so a caller can draw right after resizing.
    Rect frame = ui->getWindowFrame(id);
    EXPECT_EQ(frame.width, 160);
    Surface s = ui->getSurface(id);
    EXPECT_EQ(s.width, 160);
    EXPECT_EQ(s.height, 90);
    settles([&] { return sameRect(onScreen(xid), { 70, 80, 160, 90 }); });
    placed = onScreen(xid);
    EXPECT_EQ(placed.width, 160);
    EXPECT_EQ(placed.height, 90);
    EXPECT_EQ(placed.x, 70);
    EXPECT_EQ(placed.y, 80);

    ui->showWindow(id, false);
    EXPECT_FALSE(ui->isWindowShown(id));
    syncBoth();
    ASSERT_TRUE(XGetWindowAttributes(peer, xid, &attributes));
    // Unmapped is expected, not merely unviewable: the window itself was taken down, not a parent
    // of it.
    EXPECT_EQ(attributes.map_state, IsUnmapped);
}

// Windows say which process shows them, and a window of another process is
// found by its process and raised with the focus (no window manager here).
TEST_F(X11Backend, AWindowOfAProcessIsFoundByItsIdAndRaisedWithTheFocus)
{
    const uint64_t ours = shownWindow({ 20, 20, 120, 90 });
    syncBoth();
    Atom pidAtom = XInternAtom(peer, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The item has 32 bits, but Xlib hands items of format 32 to the client as C longs. That is
    // why the data is read through an unsigned long pointer below.
    ASSERT_EQ(XGetWindowProperty(peer, ::Window(ui->getNativeId(ours)), pidAtom, 0, 1, False, XA_CARDINAL, &type,
                  &format, &count, &after, &data),
        Success);
    ASSERT_TRUE(data);
    EXPECT_EQ(int64_t(*reinterpret_cast<unsigned long*>(data)), int64_t(getpid()));
    XFree(data);

    // Another program's window, over ours.
    const int64_t otherProcess = int64_t(getpid()) + 100000;
    ::Window other = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 40, 40, 100, 80, 0, 0, 0);
    // XChangeProperty also expects longs for format 32, so the id is stored in one, whatever the
    // width of a long.
    long pid = long(otherProcess);
    XChangeProperty(peer, other, pidAtom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    XMapRaised(peer, other);
    XSync(peer, False);
    const auto ownWindow = ::Window(ui->getNativeId(ours));
    // The server refuses the focus to a window that is not viewable. The other window must also be
    // above ours, or the last step of this test would find our window on top without any raise.
    settles([&] {
        XWindowAttributes a {};
        return XGetWindowAttributes(peer, other, &a) && a.map_state == IsViewable
            && stackIndex(other) > stackIndex(ownWindow);
    });
    // No window carries this id, so the call must report failure and leave the focus alone.
    EXPECT_FALSE(ui->raiseProcessWindow(otherProcess + 1)) << "a process without a window";
    ASSERT_TRUE(ui->raiseProcessWindow(otherProcess));
    auto focused = [&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(peer, &focus, &revert);
        return focus;
    };
    // The focus is read from the server through the peer, and asked again until it has moved, as a
    // window manager may grant it later.
    EXPECT_TRUE(settles([&] { return focused() == other; })) << "the focus is on " << focused();
    // Ours comes back over it.
    ASSERT_TRUE(ui->raiseProcessWindow(getpid()));
    EXPECT_TRUE(settles([&] { return stackIndex(ownWindow) > stackIndex(other); }));
    XDestroyWindow(peer, other);
    XSync(peer, False);
}

// Walks through the window kinds and compares what each sets on the server: override redirect, the
// transient hint and the input hint.
TEST_F(X11Backend, KindsSetRedirectTransientParentAndFocusHint)
{
    WindowSpec main;
    main.frame = { 0, 0, 100, 100 };
    uint64_t parent = ui->createWindow(main);
    ASSERT_NE(parent, 0u);
    // The first two fields are what is asked for, the other three what the peer must find. The
    // `input` of the override-redirect rows is not compared, see the test of the hints below.
    struct Case
    {
        WindowKind kind;
        uint32_t flags;
        bool overrideRedirect;
        bool transient;
        bool input;
    };
    const Case cases[] = {
        { WindowKind::document, 0, false, false, true },
        { WindowKind::dialog, 0, false, true, true },
        { WindowKind::panel, kNoFocus, false, true, false },
        { WindowKind::popup, 0, true, true, false },
        { WindowKind::overlay, kTransparent, true, true, true },
    };
    // Without a compositing manager an overlay over our own window is a layer, not an X window.
    std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(peer));
    // A compositing manager owns a selection named after its screen, _NET_WM_CM_S0 for screen 0.
    // No owner means that no one composites.
    const bool composited = XGetSelectionOwner(peer, XInternAtom(peer, selection.c_str(), False)) != None;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        if (c.kind == WindowKind::overlay && !composited)
            continue;
        WindowSpec desc;
        desc.kind = c.kind;
        desc.flags = c.flags;
        desc.frame = { 10, 10, 50, 40 };
        // A document window stands on its own; the other kinds get the parent, which their
        // transient hint must name.
        desc.parent = c.kind == WindowKind::document ? 0 : parent;
        uint64_t id = ui->createWindow(desc);
        ASSERT_NE(id, 0u);
        auto xid = ::Window(ui->getNativeId(id));
        // The hints go out after the window: the peer reads them only once they are in.
        syncBoth();
        XWindowAttributes attributes {};
        ASSERT_TRUE(XGetWindowAttributes(peer, xid, &attributes));
        EXPECT_EQ(bool(attributes.override_redirect), c.overrideRedirect);
        ::Window transientFor = 0;
        // The call gives zero when the property does not exist. The window is tested too, because
        // a hint naming window 0 belongs to nothing.
        bool hasTransient = XGetTransientForHint(peer, xid, &transientFor) && transientFor;
        EXPECT_EQ(hasTransient, c.transient);
        if (hasTransient) {
            EXPECT_EQ(transientFor, ::Window(ui->getNativeId(parent)));
        }
        // A window manager leaves override-redirect windows alone, so its input hint is checked
        // only for the windows it would handle.
        if (!c.overrideRedirect) {
            XWMHints* hints = XGetWMHints(peer, xid);
            ASSERT_TRUE(hints);
            EXPECT_EQ(bool(hints->input), c.input);
            XFree(hints);
        }
        ui->destroyWindow(id);
    }
}

// The layer of a server without a compositor: an overlay over one of our
// windows has no X window; its pixels are blended over its parent's when
// either is presented, and the parent shows as it was once the layer is clear.
TEST_F(X11Backend, OverlayWithoutACompositorIsALayerOverItsParent)
{
    std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(peer));
    if (XGetSelectionOwner(peer, XInternAtom(peer, selection.c_str(), False)) != None)
        GTEST_SKIP() << "a compositing manager runs";
    // The parent covers x 20 to 83 and y 30 to 77 on the screen. The layer's frame below is in
    // screen coordinates too, so its place in the parent is the difference: (30 - 20, 40 - 30) =
    // (10, 10).
    uint64_t parent = shownWindow({ 20, 30, 64, 48 });
    Surface ps = ui->getSurface(parent);
    for (int y = 0; y < ps.height; ++y)
        for (int x = 0; x < ps.width; ++x)
            *reinterpret_cast<uint32_t*>(ps.pixels + y * ps.stride + x * 4) = 0xff0000ffu;
    ui->present(parent, { 0, 0, 64, 48 });
    WindowSpec desc;
    desc.kind = WindowKind::overlay;
    desc.flags = kTransparent | kNoFocus | kNoFrame;
    desc.frame = { 30, 40, 20, 10 };
    desc.parent = parent;
    uint64_t layer = ui->createWindow(desc);
    ASSERT_NE(layer, 0u);
    // Id 0 is how a caller can tell that there is no X window behind the layer.
    EXPECT_EQ(ui->getNativeId(layer), 0u);
    Surface ls = ui->getSurface(layer);
    ASSERT_EQ(ls.width, 20);
    // The left ten columns become opaque red and the right ten fully clear, so one layer tests
    // both covering and letting through.
    for (int y = 0; y < ls.height; ++y)
        for (int x = 0; x < ls.width; ++x)
            *reinterpret_cast<uint32_t*>(ls.pixels + y * ls.stride + x * 4) = x < 10 ? 0xffff0000u : 0u;
    // Presented while still hidden: nothing may show yet, but the pixels must be kept, because no
    // further present comes before the layer is checked on screen.
    ui->present(layer, { 0, 0, 20, 10 });
    std::vector<uint32_t> back;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ui->readWindowPixels(parent, back, width, height));
    // The read-back is packed, 64 words to a row, so this is the pixel (15, 15). In the layer that
    // is (5, 5), in its red half.
    EXPECT_EQ(back[size_t(15 * 64 + 15)], 0xff0000ffu) << "a hidden layer shows nothing";
    ui->showWindow(layer, true);
    EXPECT_TRUE(ui->isWindowShown(layer));
    ASSERT_TRUE(ui->readWindowPixels(parent, back, width, height));
    // The layer lies at (10, 10) in its parent.
    EXPECT_EQ(back[size_t(15 * 64 + 15)], 0xffff0000u);
    // The pixel (25, 15) is (15, 5) in the layer, in the clear half.
    EXPECT_EQ(back[size_t(15 * 64 + 25)], 0xff0000ffu) << "the transparent half lets the parent through";
    // The blending must not write into the parent's surface. Otherwise the red would stay there
    // after the layer is cleared, and the last check would fail.
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(ps.pixels + 15 * ps.stride + 15 * 4), 0xff0000ffu)
        << "the parent's own pixels stay its own";
    for (int y = 0; y < ls.height; ++y)
        for (int x = 0; x < ls.width; ++x)
            *reinterpret_cast<uint32_t*>(ls.pixels + y * ls.stride + x * 4) = 0u;
    // Presenting the cleared layer must be enough to bring the parent back; the parent itself is
    // not presented again.
    ui->present(layer, { 0, 0, 20, 10 });
    ASSERT_TRUE(ui->readWindowPixels(parent, back, width, height));
    EXPECT_EQ(back[size_t(15 * 64 + 15)], 0xff0000ffu);
    // The layer goes before the window it lies over.
    ui->destroyWindow(layer);
    ui->destroyWindow(parent);
}

// Checks the path from the surface to the server with a different colour almost everywhere, so a
// wrong stride, an offset or swapped channels would show up as wrong pixels.
TEST_F(X11Backend, PresentedPixelsReadBackAsTheSurfaceHolds)
{
    uint64_t id = shownWindow({ 0, 0, 64, 48 });
    Surface s = ui->getSurface(id);
    ASSERT_EQ(s.width, 64);
    ASSERT_EQ(s.height, 48);
    // Gives a reference into the surface, for reading and writing. The offset is in bytes:
    // `stride` for each row and 4 for each pixel.
    auto pixel
        = [&](int x, int y) -> uint32_t& { return *reinterpret_cast<uint32_t*>(s.pixels + y * s.stride + x * 4); };
    // The shifts bind tighter than the ors. No channel can spill into the next: in a window of 64
    // by 48, red reaches 252, green 235 and blue 110.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            pixel(x, y) = 0xff000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x + y) & 0xff);
    ui->present(id, { 0, 0, 64, 48 });
    // A second drawing shown only in part: outside the area the first stays.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            pixel(x, y) = 0xff102030u;
    // The whole surface now has one colour, but just these 16 by 10 pixels may reach the window.
    ui->present(id, { 8, 4, 16, 10 });
    syncBoth();

    auto xid = ::Window(ui->getNativeId(id));
    // Read through the peer's connection, so the check uses what the server holds and not the
    // backend's memory.
    XImage* image = XGetImage(peer, xid, 0, 0, 64, 48, AllPlanes, ZPixmap);
    ASSERT_TRUE(image);
    int wrong = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The presented area is half open: x runs from 8 to 23 and y from 4 to 13.
            bool inside = x >= 8 && x < 24 && y >= 4 && y < 14;
            uint32_t want
                = inside ? 0x102030u : uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x + y) & 0xff);
            // The top byte is masked away, because a window without an alpha channel says nothing
            // reliable there.
            uint32_t got = uint32_t(XGetPixel(image, x, y)) & 0xffffffu;
            // Counts each wrong pixel but describes only the first five, so a complete mismatch
            // does not flood the log with 3072 messages. `wrong` is raised only when the colours
            // differ.
            if (got != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " want " << want;
        }
    }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0);

    // The backend's own read-back: opaque words as the surface held them.
    std::vector<uint32_t> back;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ui->readWindowPixels(id, back, width, height));
    ASSERT_EQ(width, 64);
    // The pixel (30, 20) is outside the second area and keeps the first pattern: red 30 * 4 = 120,
    // green 20 * 5 = 100, blue 30 + 20 = 50.
    EXPECT_EQ(back[size_t(20 * 64 + 30)], 0xff000000u | 120u << 16 | 100u << 8 | 50u);
    // The pixel (9, 5) is inside the second area and has its colour. The alpha is back at 0xff in
    // both words.
    EXPECT_EQ(back[size_t(5 * 64 + 9)], 0xff102030u);
}

TEST_F(X11Backend, TransparentWindowKeepsTheSurfaceAlpha)
{
    // Alpha can be kept only in a window with a 32-bit visual, so a server without one has nothing
    // to test.
    XVisualInfo info {};
    if (!XMatchVisualInfo(peer, DefaultScreen(peer), 32, TrueColor, &info))
        GTEST_SKIP() << "the server has no 32-bit visual";
    uint64_t id = shownWindow({ 0, 0, 16, 16 }, WindowKind::document, kTransparent);
    auto xid = ::Window(ui->getNativeId(id));
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(peer, xid, &attributes));
    EXPECT_EQ(attributes.depth, 32);
    Surface s = ui->getSurface(id);
    // No channel is larger than the alpha of 0x80, so this is a valid premultiplied colour and
    // must come through without any scaling.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            *reinterpret_cast<uint32_t*>(s.pixels + y * s.stride + x * 4) = 0x80402010u;
    ui->present(id, { 0, 0, 16, 16 });
    syncBoth();
    XImage* image = XGetImage(peer, xid, 0, 0, 16, 16, AllPlanes, ZPixmap);
    ASSERT_TRUE(image);
    // Compared without a mask, unlike in the opaque test: the top byte is what this test is about.
    EXPECT_EQ(uint32_t(XGetPixel(image, 5, 7)), 0x80402010u);
    XDestroyImage(image);

    std::vector<uint32_t> back;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ui->readWindowPixels(id, back, width, height));
    ASSERT_EQ(width, 16);
    ASSERT_EQ(height, 16);
    // Row 7, column 5 of a packed image 16 wide: word 117, the same pixel as read by the peer
    // above.
    EXPECT_EQ(back[7 * 16 + 5], 0x80402010u);
}

// One key combination and what the key-down event must say about it.
struct X11KeyCase
{
    const char* keys; // as xdotool names them
    // The keysym with Shift already applied: 'A' for shift+a, but a plain 'a' for ctrl+a.
    uint32_t keysym;
    int32_t modifiers;
    // The text the key types. Under Control it is still the letter and not a control character.
    const char* text;
};

// Also pins how X modifiers are named here: Control arrives as kCommand, Alt as kOption and Super
// as kControl.
TEST_F(X11Backend, XdotoolKeysArriveWithKeysymModifiersAndText)
{
    if (!x11TestHasXdotool()) GTEST_SKIP() << "no xdotool";
    uint64_t id = inputWindow();
    const X11KeyCase cases[] = {
        { "F1", XK_F1, 0, "" },
        { "ctrl+a", 'a', kCommand, "a" },
        { "shift+a", 'A', kShift, "A" }, // xdotool lets Shift go before the a
        { "alt+x", 'x', kOption, "x" },
        { "super+x", 'x', kControl, "x" },
        { "Return", XK_Return, 0, "\r" },
        { "7", '7', 0, "7" },
    };
    for (const X11KeyCase& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case must look only at its own keys; an earlier press with the same keysym could be
        // taken for this one.
        seen.clear();
        std::string command = std::string("xdotool key ") + c.keys;
        ASSERT_EQ(childwait::shell(command), 0);
        // Waits for the release of the key itself, passing over events of the modifier keys. For
        // shift+a the release comes when Shift is already up, and it must still carry the 'A' of
        // its press.
        ASSERT_TRUE(waitFor([&](const Event& e) { return e.type == EventType::keyUp && e.keysym == c.keysym; }))
            << seenText();
        auto downs = eventsOf(EventType::keyDown);
        // The presses of the modifier keys are in `downs` too, so the right one is found by its
        // keysym. The pointer goes into `downs`, which must not change while it is in use.
        const Event* down = nullptr;
        for (const Event& e : downs)
            if (e.keysym == c.keysym) down = &e;
        ASSERT_TRUE(down);
        EXPECT_EQ(down->window, id);
        EXPECT_EQ(down->modifiers, c.modifiers);
        EXPECT_EQ(down->text, c.text);
        EXPECT_FALSE(down->repeat);
    }
}

// peekEvent() looks into the queue for one key: given an event to fill it takes the key out, given
// null it only reports it. The argument -1 matches any modifiers.
TEST_F(X11Backend, AnEscapeKeyIsTakenOutOfTheQueueAndTheOthersStayInOrder)
{
    if (!x11TestHasXdotool()) GTEST_SKIP() << "no xdotool";
    inputWindow();
    ASSERT_EQ(childwait::shell("xdotool key a Escape b"), 0);
    // Bounded: the keys reach the server through another client.
    bool pending = false;
    // About three seconds at most, in steps of 10 ms. Escape is looked for first, and the release
    // of b only after Escape was seen. That release is the last of the six key events, so then the
    // whole sequence is queued.
    for (int i = 0; i < 300 && !(pending && ui->peekEvent(EventType::keyUp, 'b', -1, nullptr)); ++i) {
        pending = ui->peekEvent(EventType::keyDown, XK_Escape, -1, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(pending);
    EXPECT_FALSE(ui->peekEvent(EventType::keyDown, XK_Escape, kCommand, nullptr)) << "the modifiers must match";
    Event taken;
    // Modifiers 0 match the Escape typed without any. The event is filled in and leaves the queue,
    // which the next peek confirms.
    ASSERT_TRUE(ui->peekEvent(EventType::keyDown, XK_Escape, 0, &taken));
    EXPECT_EQ(taken.keysym, uint32_t(XK_Escape));
    EXPECT_FALSE(ui->peekEvent(EventType::keyDown, XK_Escape, -1, nullptr));
    std::vector<uint32_t> downs;
    Event e;
    // A timeout of 0 takes what is queued without waiting. The release of Escape is still among
    // the events, but only presses are collected.
    while (ui->nextEvent(e, 0))
        if (e.type == EventType::keyDown) downs.push_back(e.keysym);
    EXPECT_EQ(downs, (std::vector<uint32_t> { 'a', 'b' }));
}

// The hint shares the WM_HINTS property with the input hint, so setting it must keep the rest of
// the property.
TEST_F(X11Backend, AnAttentionRequestSetsAndClearsTheUrgencyHint)
{
    uint64_t id = shownWindow({ 30, 40, 100, 80 });
    auto xid = ::Window(ui->getNativeId(id));
    auto urgent = [&] {
        syncBoth();
        XWMHints* hints = XGetWMHints(peer, xid);
        // XGetWMHints gives null when the property does not exist; both tests start with that. The
        // input value counts only when its flag says it was set.
        bool set = hints && (hints->flags & XUrgencyHint);
        bool input = hints && (hints->flags & InputHint) && hints->input;
        if (hints) XFree(hints);
        // Checked in each of the three calls: before the request, while it stands and after it is
        // cleared.
        EXPECT_TRUE(input) << "the other hints stay";
        return set;
    };
    EXPECT_FALSE(urgent());
    ui->requestAttention(id, true);
    EXPECT_TRUE(urgent());
    ui->requestAttention(id, false);
    EXPECT_FALSE(urgent());
}

// An X key event carries the modifiers as they were before it. The press of Shift says none and
// its release says Shift, so the backend must add the key's own effect to get the values expected
// here.
TEST_F(X11Backend, ModifierKeyAloneSetsItsBitOnPressAndClearsItOnRelease)
{
    if (!x11TestHasXdotool()) GTEST_SKIP() << "no xdotool";
    inputWindow();
    ASSERT_EQ(childwait::shell("xdotool key shift"), 0);
    ASSERT_TRUE(waitFor([](const Event& e) { return e.type == EventType::keyUp; }));
    auto downs = eventsOf(EventType::keyDown);
    auto ups = eventsOf(EventType::keyUp);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].keysym, uint32_t(XK_Shift_L));
    EXPECT_EQ(downs[0].modifiers, kShift);
    // A modifier key alone types nothing.
    EXPECT_EQ(downs[0].text, "");
    EXPECT_EQ(ups[0].modifiers, 0);
}

TEST_F(X11Backend, HeldKeyRepeatsAsPressesAndIsReleasedOnce)
{
    if (!x11TestHasXdotool()) GTEST_SKIP() << "no xdotool";
    inputWindow();
    // The key is held for 1.2 seconds so that the server's key repeat can set in. The command
    // returns after the release, so the events are all on their way before the first is read.
    ASSERT_EQ(childwait::shell("xdotool keydown b sleep 1.2 keyup b"), 0);
    ASSERT_TRUE(waitFor([](const Event& e) { return e.type == EventType::keyUp; })) << seenText();
    auto downs = eventsOf(EventType::keyDown);
    auto ups = eventsOf(EventType::keyUp);
    ASSERT_EQ(ups.size(), 1u) << seenText();
    // With one press there was no repeat, and the flags below would have nothing to show.
    if (downs.size() < 2) GTEST_SKIP() << "the server does not repeat keys";
    // The first press is the real one; only those after it are marked as repeats, and each of them
    // types its text again.
    EXPECT_FALSE(downs[0].repeat);
    for (size_t i = 1; i < downs.size(); ++i) {
        EXPECT_TRUE(downs[i].repeat);
        EXPECT_EQ(downs[i].keysym, uint32_t('b'));
        EXPECT_EQ(downs[i].text, "b");
    }
}

// Three parts: one click with its position and button masks, the wheel, which X reports as buttons
// 4 to 7, and the counting of double clicks.
TEST_F(X11Backend, XdotoolClicksArriveAsButtonsAndWheelSteps)
{
    if (!x11TestHasXdotool()) GTEST_SKIP() << "no xdotool";
    uint64_t id = inputWindow();

    ASSERT_EQ(childwait::shell("xdotool click 3"), 0);
    ASSERT_TRUE(waitForType(EventType::mouseUp, id));
    auto downs = eventsOf(EventType::mouseDown);
    auto ups = eventsOf(EventType::mouseUp);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].button, 3);
    // `buttons` is a mask with bit n - 1 for button n, so button 3 gives 4. On a press it already
    // includes the button, and on the release it no longer does.
    EXPECT_EQ(downs[0].buttons, 4);
    EXPECT_EQ(downs[0].x, 20);
    EXPECT_EQ(downs[0].y, 30);
    // The window's content starts at (30, 40), so (20, 30) inside it is (50, 70) on the screen.
    EXPECT_EQ(downs[0].globalX, 50);
    EXPECT_EQ(downs[0].globalY, 70);
    EXPECT_EQ(downs[0].clickCount, 1);
    EXPECT_EQ(ups[0].button, 3);
    EXPECT_EQ(ups[0].buttons, 0);

    // Which axis and direction each X wheel button stands for: 4 and 5 move along axis 1, 6 and 7
    // along axis 2, the first of each pair by +1 and the second by -1.
    struct WheelCase
    {
        int button;
        int32_t axis;
        int32_t distance;
    };
    const WheelCase wheels[] = { { 4, 1, 1 }, { 5, 1, -1 }, { 6, 2, 1 }, { 7, 2, -1 } };
    for (const WheelCase& c : wheels) {
        SCOPED_TRACE(c.button);
        seen.clear();
        ASSERT_EQ(childwait::shell("xdotool click " + std::to_string(c.button)), 0);
        ASSERT_TRUE(waitForType(EventType::wheel, id));
        // The wait ended on the wheel event, so it is the last one in `seen`.
        EXPECT_EQ(seen.back().axis, c.axis);
        EXPECT_EQ(seen.back().distance, c.distance);
        EXPECT_EQ(seen.back().x, 20);
        // The release of a wheel button is no event of its own.
        EXPECT_FALSE(waitFor([](const Event& e) { return e.type != EventType::mouseMove; }, 150));
    }

    seen.clear();
    // In one go: a sleep between them could outlast the double-click time on a loaded machine.
    ASSERT_EQ(childwait::shell("xdotool mousedown 1 mouseup 1 mousedown 1 mouseup 1"), 0);
    // The release carries the click count as well. Waiting for the one with 2 makes sure both
    // presses have been taken.
    ASSERT_TRUE(waitFor([&](const Event& e) { return e.type == EventType::mouseUp && e.clickCount == 2; }));
    downs = eventsOf(EventType::mouseDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].clickCount, 1);
    EXPECT_EQ(downs[1].clickCount, 2);
    EXPECT_EQ(downs[1].button, 1);
    // The button 1 has bit 0 in the mask, and nothing else is held.
    EXPECT_EQ(downs[1].buttons, 1);

    // Too slow for a double click, even when both are taken from the queue at once.
    seen.clear();
    // The command returns after both clicks, so they may be read together. The count must come
    // from the times the server gave the events, not from when they are read.
    ASSERT_EQ(childwait::shell("xdotool click 1 sleep 0.7 click 1"), 0);
    // The current event is already in `seen` when the predicate runs, so the count reaches 2 on
    // the second release itself.
    ASSERT_TRUE(waitFor(
        [&](const Event& e) { return e.type == EventType::mouseUp && eventsOf(EventType::mouseUp).size() == 2; }));
    downs = eventsOf(EventType::mouseDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[1].clickCount, 1);
}

TEST_F(X11Backend, FocusAndPointerCrossingArriveForTheWindowsConcerned)
{
    if (!x11TestHasXdotool()) GTEST_SKIP() << "no xdotool";
    // Leaves the keyboard and the pointer in the first window. That is what makes the focus-out
    // and the leave below certain to name it.
    uint64_t first = inputWindow();
    // Far enough from the first window, which ends at (230, 190), that the two do not overlap and
    // the pointer leaves one to enter the other.
    uint64_t second = shownWindow({ 400, 300, 100, 100 });
    seen.clear();
    ui->setKeyboardFocus(second);
    ASSERT_TRUE(waitForType(EventType::focusIn, second)) << seenText();
    auto outs = eventsOf(EventType::focusOut);
    // Exactly one: the focus-out of the first window must have come before the focus-in that ended
    // the wait.
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].window, first);

    seen.clear();
    std::string move = "xdotool mousemove --window " + std::to_string(ui->getNativeId(second)) + " 10 10";
    ASSERT_EQ(childwait::shell(move), 0);
    ASSERT_TRUE(waitForType(EventType::enter, second)) << seenText();
    auto leaves = eventsOf(EventType::leave);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].window, first);
    // The enter event ended the wait and carries the position: 10 inside the window, 400 + 10 =
    // 410 on the screen.
    EXPECT_EQ(seen.back().x, 10);
    EXPECT_EQ(seen.back().globalX, 410);
}

// Needs no window: the position and the buttons are asked of the server, not gathered from events.
TEST_F(X11Backend, PointerReportsItsGlobalPositionAndHeldButtons)
{
    if (!x11TestHasXdotool()) GTEST_SKIP() << "no xdotool";
    ASSERT_EQ(childwait::shell("xdotool mousemove 123 234 mousedown 1"), 0);
    // The modifiers start at -1, so the 0 expected below shows that the call has written them.
    int32_t x = 0, y = 0, buttons = 0, modifiers = -1;
    ui->getPointer(x, y, buttons, modifiers);
    // The button is released before the comparisons, so a failed one does not leave it held for
    // later tests.
    ASSERT_EQ(childwait::shell("xdotool mouseup 1"), 0);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 234);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(modifiers, 0);
}

// The window covers x 40 to 239 and y 50 to 169, and the pop-up the part from x 140 on. So (60,
// 70) is in the window alone, (180, 100) in both and (400, 400) in neither.
TEST_F(X11Backend, PointerIsOverAWindowOnlyWhereNoOtherWindowCoversIt)
{
    uint64_t id = shownWindow({ 40, 50, 200, 120 });
    // Another program's pop-up over the right half, as a host's menu over an editor.
    XSetWindowAttributes attributes {};
    // Takes effect through CWOverrideRedirect in the mask below. A window manager then leaves the
    // pop-up where it is put.
    attributes.override_redirect = True;
    ::Window menu = XCreateWindow(peer, DefaultRootWindow(peer), 140, 50, 100, 120, 0, CopyFromParent, InputOutput,
        CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(peer, menu);
    XSync(peer, False);
    struct Case
    {
        int32_t x, y;
        bool over;
        const char* where;
    };
    for (const Case& c : { Case { 60, 70, true, "the window's own half" }, Case { 180, 100, false, "under the pop-up" },
             Case { 400, 400, false, "outside both" } }) {
        // Moves the pointer through the backend, so this test does not need xdotool.
        ui->warpPointer(c.x, c.y);
        syncBoth();
        EXPECT_EQ(ui->pointerOver(id), c.over) << c.where;
    }
    XDestroyWindow(peer, menu);
    XSync(peer, False);
    // The same point that was covered before must now count as the window's, with nothing changed
    // in the window itself.
    ui->warpPointer(180, 100);
    syncBoth();
    EXPECT_TRUE(ui->pointerOver(id)) << "the pop-up closed";
    ui->destroyWindow(id);
}

TEST_F(X11Backend, WakeFromAnotherThreadEndsAWaitingNextEvent)
{
    int64_t start = x11TestNowMs();
    // Calls wake() from a second thread while the main thread waits in nextEvent(). The delay
    // makes it likely that the wait has already begun.
    std::thread waker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ui->wake();
    });
    Event e;
    bool got = ui->nextEvent(e, 10000);
    int64_t elapsed = x11TestNowMs() - start;
    // Joined before the first ASSERT: a failed one returns from the test, and destroying a thread
    // that was not joined ends the process.
    waker.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(e.type, EventType::wake);
    // A wake belongs to no window.
    EXPECT_EQ(e.window, 0u);
    // 90 instead of 100 leaves room for rounding to milliseconds. The upper limit, half the
    // timeout, shows that the wake ended the wait and not the clock.
    EXPECT_GE(elapsed, 90);
    EXPECT_LT(elapsed, 5000);
    // One wake, one event.
    EXPECT_FALSE(ui->nextEvent(e, 50));
}

TEST_F(X11Backend, TimerOf100MsFiresAboutTenTimesASecondAndStopsWhenStopped)
{
    uint32_t timer = ui->startTimer(100);
    EXPECT_NE(timer, 0u);
    int fired = 0;
    // The end is fixed, and each wait gets only the time left, so the loop lasts one second
    // however many events arrive.
    int64_t end = x11TestNowMs() + 1000;
    for (int64_t left = 1000; left > 0; left = end - x11TestNowMs()) {
        Event e;
        if (ui->nextEvent(e, int32_t(left)) && e.type == EventType::timer) {
            EXPECT_EQ(e.timerId, timer);
            ++fired;
        }
    }
    // Ten ticks are expected in a second. The range from 7 to 11 allows for a slow machine and for
    // a tick right at the end.
    EXPECT_GE(fired, 7);
    EXPECT_LE(fired, 11);
    ui->stopTimer(timer);
    // In these 300 ms a timer still running would have fired about three times. A tick left in the
    // queue would be caught as well.
    EXPECT_FALSE(waitFor([](const Event& e) { return e.type == EventType::timer; }, 300));
}

TEST_F(X11Backend, ChildWindowLivesInTheForeignHostUntilDestroyed)
{
    ::Window host = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(peer, host);
    // The host must exist on the server before the backend, on its own connection, names it as a
    // parent.
    syncBoth();

    WindowSpec desc;
    desc.kind = WindowKind::child;
    desc.foreignParent = host;
    desc.frame = { 10, 20, 120, 60 };
    uint64_t id = ui->createWindow(desc);
    ASSERT_NE(id, 0u);
    ui->showWindow(id, true);
    ASSERT_TRUE(waitForType(EventType::expose, id));
    auto xid = ::Window(ui->getNativeId(id));

    // Asks the server for the host's direct children. The list is null when there are none, and
    // the result is then empty.
    auto childrenOfHost = [&] {
        ::Window rootReturn = 0, parentReturn = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        std::vector<::Window> out;
        syncBoth();
        if (XQueryTree(peer, host, &rootReturn, &parentReturn, &children, &count)) {
            out.assign(children, children + count);
            if (children) XFree(children);
        }
        return out;
    };
    // Exactly our window: neither a wrapper around it nor a helper beside it.
    EXPECT_EQ(childrenOfHost(), std::vector<::Window> { xid });
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(peer, xid, &attributes));
    // The attributes give the position relative to the parent, so the frame asked for a child
    // counts from the host's corner.
    EXPECT_EQ(attributes.x, 10);
    EXPECT_EQ(attributes.y, 20);
    EXPECT_EQ(attributes.width, 120);

    // The tree as xwininfo shows it.
    std::string command = "xwininfo -children -id " + std::to_string(host) + " | grep -q " + "'0x" + [&] {
        char hex[32];
        snprintf(hex, sizeof hex, "%lx", xid);
        return std::string(hex);
    }() + "'";
    EXPECT_EQ(childwait::shell(command), 0);

    ui->destroyWindow(id);
    // Only our window went; the host belongs to the peer and is destroyed by it.
    EXPECT_TRUE(childrenOfHost().empty());
    XDestroyWindow(peer, host);
    syncBoth();
}

// An embedded window tells when its host shows a modal dialog over it: a
// shown window of the host's, marked modal and kept over the host's window
// (or over a window of the host's kept over it). Our own dialog carries the
// mark while it is set.
TEST_F(X11Backend, AChildTellsWhenItsHostShowsAModalDialogOverIt)
{
    // Both the host and a second, unrelated window belong to the peer. The second is there to show
    // that a modal dialog over some other window does not count.
    const ::Window rootWindow = DefaultRootWindow(peer);
    ::Window host = XCreateSimpleWindow(peer, rootWindow, 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(peer, host);
    ::Window other = XCreateSimpleWindow(peer, rootWindow, 400, 0, 100, 100, 0, 0, 0);
    XMapWindow(peer, other);
    syncBoth();
    WindowSpec desc;
    desc.kind = WindowKind::child;
    desc.foreignParent = host;
    desc.frame = { 10, 20, 120, 60 };
    const uint64_t id = ui->createWindow(desc);
    ASSERT_NE(id, 0u);
    ui->showWindow(id, true);
    ASSERT_TRUE(waitForType(EventType::expose, id));
    // With no dialog at all the answer is no, so a later yes must come from the dialog.
    EXPECT_FALSE(ui->hostModalShown(id));

    const Atom state = XInternAtom(peer, "_NET_WM_STATE", False);
    const Atom modal = XInternAtom(peer, "_NET_WM_STATE_MODAL", False);
    // A dialog of the host's over `owner`, modal or not, shown or not.
    auto dialog = [&](::Window owner, bool isModal, bool shown) {
        ::Window d = XCreateSimpleWindow(peer, rootWindow, 50, 50, 100, 80, 0, 0, 0);
        // The owner and the modal mark are set before the map, so a window manager finds them when
        // it starts to handle the window.
        XSetTransientForHint(peer, d, owner);
        if (isModal)
            XChangeProperty(peer, d, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&modal), 1);
        if (shown)
            XMapWindow(peer, d);
        syncBoth();
        return d;
    };
    // `blocks` is the expected answer. It is true only where the other three are true, and each of
    // the following rows turns off just one of them.
    struct Case
    {
        const char* what;
        bool overHost, isModal, shown, blocks;
    };
    for (const Case& c : { Case { "a modal dialog over the host", true, true, true, true },
                           Case { "the same, not shown", true, true, false, false },
                           Case { "a dialog that is not modal", true, false, true, false },
                           Case { "a modal dialog over another window", false, true, true, false } }) {
        const ::Window d = dialog(c.overHost ? host : other, c.isModal, c.shown);
        // The map reaches the server before the backend looks.
        EXPECT_TRUE(waitUntilTrue([&] { return ui->hostModalShown(id) == c.blocks; })) << c.what;
        // A modal dialog over the host is in front of it; without one, where
        // the window manager puts the keyboard focus decides.
        if (c.blocks) {
            EXPECT_TRUE(ui->hostWindowInFront(id)) << c.what;
        }
        // Taken away after each row, so the next starts without a dialog.
        XDestroyWindow(peer, d);
        syncBoth();
    }
    // Over a window of the host's that is kept over the host's window.
    ::Window panel = dialog(host, false, true);
    ::Window d = dialog(panel, true, true);
    // The dialog belongs to the panel and the panel to the host, so the backend must follow the
    // owners from one window to the next. The panel itself is not modal and blocks nothing.
    EXPECT_TRUE(waitUntilTrue([&] { return ui->hostModalShown(id); })) << "a modal dialog over the host's panel";
    XDestroyWindow(peer, d);
    XDestroyWindow(peer, panel);
    syncBoth();
    EXPECT_FALSE(ui->hostModalShown(id));

    // Our own dialog, marked before it shows and unmarked after.
    WindowSpec ours;
    ours.kind = WindowKind::dialog;
    ours.frame = { 60, 60, 120, 80 };
    ours.title = "ours";
    const uint64_t mine = ui->createWindow(ours);
    ASSERT_NE(mine, 0u);
    // Looks for the modal atom among up to 32 states, because a window manager may put states of
    // its own into the same property.
    auto marked = [&] {
        syncBoth();
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(peer, ::Window(ui->getNativeId(mine)), state, 0, 32, False, XA_ATOM, &type, &format,
                               &count, &after, &data)
                == Success
            && data) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            found = std::find(atoms, atoms + count, modal) != atoms + count;
        }
        if (data)
            XFree(data);
        return found;
    };
    // The order matters here: the mark goes in before the window is shown, so it is there from the
    // start.
    ui->setWindowModal(mine, true);
    ui->showWindow(mine, true);
    ASSERT_TRUE(waitForType(EventType::expose, mine));
    EXPECT_TRUE(marked());
    EXPECT_FALSE(ui->hostModalShown(id)) << "our own dialog is ours to block with";
    ui->setWindowModal(mine, false);
    // Asked repeatedly, because the state of a shown window is changed by a window manager on
    // request, and the mark may stay for a moment.
    EXPECT_TRUE(waitUntilTrue([&] { return !marked(); }));
    ui->destroyWindow(mine);
    ui->destroyWindow(id);
    XDestroyWindow(peer, other);
    XDestroyWindow(peer, host);
    syncBoth();
}

// Keys typed into an embedded window that its program does not take go on
// to the host's window, each as it was typed, whatever came in after it.
TEST_F(X11Backend, AChildPassesTheKeysItLeavesToItsHost)
{
    ::Window host = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 300, 200, 0, 0, 0);
    // The peer must select key events on the host, or the server would not deliver to it the keys
    // passed on.
    XSelectInput(peer, host, KeyPressMask | KeyReleaseMask);
    XMapWindow(peer, host);
    syncBoth();
    WindowSpec desc;
    desc.kind = WindowKind::child;
    desc.foreignParent = host;
    desc.frame = { 10, 20, 120, 60 };
    uint64_t id = ui->createWindow(desc);
    ASSERT_NE(id, 0u);
    ui->showWindow(id, true);
    ASSERT_TRUE(waitForType(EventType::expose, id));
    auto xid = ::Window(ui->getNativeId(id));

    // Two different keys, one with Control and one without, so that a mix-up of the two would show
    // in the key or in the modifiers.
    sendKeyPress(xid, XK_q, ControlMask);
    sendKeyPress(xid, XK_w, 0);
    syncBoth();
    std::vector<Event> keys;
    // Collects both presses before either is passed on, so that the backend must keep the first
    // one while the second is read.
    ASSERT_TRUE(waitFor([&](const Event& e) {
        if (e.type == EventType::keyDown && e.window == id) keys.push_back(e);
        return keys.size() == 2;
    }));
    // This number ties the event to the original key press. An event without one, as made below,
    // cannot be passed on.
    EXPECT_NE(keys[0].nativeKey, 0u);

    // Both were read before either is handled: the first still goes on as the first.
    EXPECT_TRUE(ui->passKeyToHost(keys[0]));
    // A key goes to the host one time only; a second try with the same event is refused, so the
    // host cannot see it twice.
    EXPECT_FALSE(ui->passKeyToHost(keys[0])) << "once only";
    EXPECT_TRUE(ui->passKeyToHost(keys[1]));
    Event plain = keys[1];
    // A copy of a real key with the number cleared stands for an event that came from no key
    // press.
    plain.nativeKey = 0;
    EXPECT_FALSE(ui->passKeyToHost(plain));
    syncBoth();
    std::vector<XKeyEvent> arrived;
    // Takes the presses already received without waiting. That is enough, because syncBoth() has
    // brought in what the server had for the peer.
    for (XEvent e; XCheckWindowEvent(peer, host, KeyPressMask, &e);)
        arrived.push_back(e.xkey);
    // The refused calls must not have sent anything either, so there are exactly two.
    ASSERT_EQ(arrived.size(), 2u);
    // Index 0 gives the key's unshifted keysym, whatever the modifiers say. The state is checked
    // separately.
    EXPECT_EQ(XLookupKeysym(&arrived[0], 0), KeySym(XK_q));
    EXPECT_TRUE(arrived[0].state & ControlMask);
    EXPECT_EQ(XLookupKeysym(&arrived[1], 0), KeySym(XK_w));
    ui->destroyWindow(id);
    XDestroyWindow(peer, host);
    syncBoth();
}

// A floating panel of an embedded program (a plug-in's) leaves its keys to
// the host of the embedded window too; a panel of a program that lives in
// no other has no host to leave them to.
TEST_F(X11Backend, APanelPassesTheKeysItLeavesToTheHostOfTheEmbeddedWindow)
{
    // The panel gets neither a parent nor a foreign host. Its link to a host can come only from an
    // embedded window elsewhere in the program.
    WindowSpec panelSpec;
    panelSpec.kind = WindowKind::panel;
    panelSpec.frame = { 400, 20, 160, 80 };
    panelSpec.title = "Panel";
    uint64_t panel = ui->createWindow(panelSpec);
    ASSERT_NE(panel, 0u);
    ui->showWindow(panel, true);
    ASSERT_TRUE(waitForType(EventType::expose, panel));
    auto panelXid = ::Window(ui->getNativeId(panel));
    // Takes events until a key press for `window` comes and returns it. If none comes, the
    // expectation fails and an empty event is returned.
    auto nextKey = [&](uint64_t window) {
        syncBoth();
        Event key;
        EXPECT_TRUE(waitFor([&](const Event& e) {
            if (e.type != EventType::keyDown || e.window != window) return false;
            key = e;
            return true;
        }));
        return key;
    };
    sendKeyPress(panelXid, XK_q, ControlMask);
    Event alone = nextKey(panel);
    EXPECT_FALSE(ui->passKeyToHost(alone)) << "no embedded window, no host";

    ::Window host = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 300, 200, 0, 0, 0);
    XSelectInput(peer, host, KeyPressMask | KeyReleaseMask);
    XMapWindow(peer, host);
    syncBoth();
    WindowSpec childSpec;
    childSpec.kind = WindowKind::child;
    childSpec.foreignParent = host;
    childSpec.frame = { 10, 20, 120, 60 };
    uint64_t child = ui->createWindow(childSpec);
    ASSERT_NE(child, 0u);
    ui->showWindow(child, true);
    ASSERT_TRUE(waitForType(EventType::expose, child));

    // The panel was made before the embedded window, and it must still find the host now. The host
    // is therefore looked up when the key is passed on, not when the panel is made.
    sendKeyPress(panelXid, XK_q, ControlMask);
    Event key = nextKey(panel);
    EXPECT_NE(key.nativeKey, 0u);
    EXPECT_TRUE(ui->passKeyToHost(key));
    EXPECT_FALSE(ui->passKeyToHost(key)) << "once only";
    syncBoth();
    std::vector<XKeyEvent> arrived;
    for (XEvent e; XCheckWindowEvent(peer, host, KeyPressMask, &e);)
        arrived.push_back(e.xkey);
    // Just the second key. The first was refused when there was no host and must not be sent
    // later.
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(XLookupKeysym(&arrived[0], 0), KeySym(XK_q));
    EXPECT_TRUE(arrived[0].state & ControlMask);
    ui->destroyWindow(child);
    ui->destroyWindow(panel);
    XDestroyWindow(peer, host);
    syncBoth();
}

// Windows of a program that lives in another's (a plug-in's dialogs) belong
// to that program's top-level window, so a window manager keeps them above it.
TEST_F(X11Backend, TopLevelWindowsOfAnEmbeddedProgramBelongToItsHostsWindow)
{
    // Returns the window that the backend's window is transient for, or 0 when the hint is not
    // set.
    auto transientFor = [&](uint64_t id) {
        syncBoth();
        ::Window owner = 0;
        return XGetTransientForHint(peer, ::Window(ui->getNativeId(id)), &owner) ? owner : ::Window(0);
    };
    WindowSpec dialog;
    dialog.kind = WindowKind::dialog;
    dialog.frame = { 50, 50, 200, 100 };
    // Made before any embedded window exists, so it has nothing to be tied to.
    const uint64_t alone = ui->createWindow(dialog);
    EXPECT_EQ(transientFor(alone), 0u) << "nothing to belong to yet";

    // The host's top-level window holds a pane, and the pane our child.
    ::Window top = peerWindow(DefaultRootWindow(peer), { 0, 0, 300, 220 });
    ::Window pane = peerWindow(top, { 0, 20, 300, 200 });
    // The child goes into the pane, not directly into the top-level window, so the two can be told
    // apart in the checks that follow.
    WindowSpec desc;
    desc.kind = WindowKind::child;
    desc.foreignParent = pane;
    desc.frame = { 0, 0, 300, 200 };
    const uint64_t child = ui->createWindow(desc);
    ASSERT_NE(child, 0u);
    // No parent is given, and the dialog must still belong to the host. The window expected is the
    // top-level one found above the pane, as a window manager knows only that one.
    const uint64_t question = ui->createWindow(dialog);
    EXPECT_EQ(transientFor(question), top);
    dialog.parent = child;
    // With the child named as the parent the result is the same: the hint must not name the
    // child's own X window.
    const uint64_t fromTheChild = ui->createWindow(dialog);
    EXPECT_EQ(transientFor(fromTheChild), top) << "a child is no window to belong to";
    for (uint64_t id : { alone, question, fromTheChild, child })
        ui->destroyWindow(id);
    // Destroying a window destroys those inside it, so the pane needs no call of its own.
    XDestroyWindow(peer, top);
    syncBoth();
}

TEST_F(X11Backend, ChildWindowOfAGoneHostIsNotMade)
{
    ::Window host = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 30, 20, 0, 0, 0);
    // The id was valid a moment ago and now names nothing. The round trip makes sure the server
    // has destroyed the window before the backend tries to use it.
    XDestroyWindow(peer, host);
    syncBoth();
    WindowSpec desc;
    desc.kind = WindowKind::child;
    desc.foreignParent = host;
    desc.frame = { 0, 0, 10, 10 };
    EXPECT_EQ(ui->createWindow(desc), 0u);
    // No host given at all must be refused in the same way, with id 0 and no window.
    desc.foreignParent = 0;
    EXPECT_EQ(ui->createWindow(desc), 0u);
}

TEST_F(X11Backend, ChildOutlivingItsHostIsHarmless)
{
    ::Window host = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 100, 100, 0, 0, 0);
    syncBoth();
    WindowSpec desc;
    desc.kind = WindowKind::child;
    desc.foreignParent = host;
    desc.frame = { 0, 0, 50, 50 };
    uint64_t id = ui->createWindow(desc);
    ASSERT_NE(id, 0u);
    // The server destroys the windows inside the host with it, so our child's X window disappears
    // without the backend having asked for it.
    XDestroyWindow(peer, host);
    syncBoth();
    // The predicate accepts nothing, so this just takes events for 200 ms and gives the backend
    // the time to learn of the loss.
    waitFor([](const Event&) { return false; }, 200);
    // Calls on it do nothing now, and do not end the process.
    ui->showWindow(id, true);
    ui->present(id, { 0, 0, 50, 50 });
    ui->setWindowTitle(id, "x");
    // The backend's own id lives until destroyWindow(), but there is no X window behind it any
    // more.
    EXPECT_EQ(ui->getNativeId(id), 0u);
    ui->destroyWindow(id);
}

TEST_F(X11Backend, ForeignWindowIsMeasuredAndResizedByItsId)
{
    ::Window host = peerWindow(DefaultRootWindow(peer), { 70, 50, 300, 200 });
    // Under a window manager the content lies inside its frame at the place asked.
    const Rect placed = onScreen(host);
    Rect frame;
    // Compared with what the peer measures, not with (70, 50), because a window manager may have
    // moved the window.
    ASSERT_TRUE(ui->getForeignWindowFrame(host, frame));
    EXPECT_EQ(frame.x, placed.x);
    EXPECT_EQ(frame.y, placed.y);
    EXPECT_EQ(frame.width, 300);
    EXPECT_EQ(frame.height, 200);
    EXPECT_TRUE(ui->setForeignWindowSize(host, 310, 195));
    EXPECT_TRUE(settles([&] { return sameRect(onScreen(host), { placed.x, placed.y, 310, 195 }); }))
        << "the origin stays, the size is the new one";
    // X does not allow a width or height of 0, so such a size must be refused before it is sent.
    EXPECT_FALSE(ui->setForeignWindowSize(host, 0, 10));

    XDestroyWindow(peer, host);
    syncBoth();
    // Both calls must report failure for a window that is gone, and the id 0 is no window either.
    EXPECT_FALSE(ui->getForeignWindowFrame(host, frame));
    EXPECT_FALSE(ui->setForeignWindowSize(host, 10, 10));
    EXPECT_FALSE(ui->getForeignWindowFrame(0, frame));
}

TEST_F(X11Backend, OverlayOverAForeignHostIsTransientForIt)
{
    ::Window host = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(peer, host);
    syncBoth();
    // Over a foreign host the overlay is an X window of its own, even where an overlay over one of
    // our windows would be a layer. The hint is read through its native id.
    WindowSpec desc;
    desc.kind = WindowKind::overlay;
    desc.foreignParent = host;
    desc.frame = { 10, 10, 100, 50 };
    uint64_t id = ui->createWindow(desc);
    ASSERT_NE(id, 0u);
    ::Window transientFor = 0;
    syncBoth();
    ASSERT_TRUE(XGetTransientForHint(peer, ::Window(ui->getNativeId(id)), &transientFor));
    EXPECT_EQ(transientFor, host);
    ui->destroyWindow(id);

    XDestroyWindow(peer, host);
    syncBoth();
    // The same request as before; only the host has gone since.
    EXPECT_EQ(ui->createWindow(desc), 0u) << "no overlay over a host that is gone";
}

TEST_F(X11Backend, CloseRequestAndPeerResizeArriveAsEvents)
{
    // Resizable: a window manager holds a fixed-size window to its size.
    uint64_t id = shownWindow({ 10, 10, 100, 80 }, WindowKind::document, kResizable);
    auto xid = ::Window(ui->getNativeId(id));

    // The message a window manager sends when the user closes a window: type WM_PROTOCOLS, 32-bit
    // items, the first naming WM_DELETE_WINDOW.
    XEvent close {};
    close.xclient.type = ClientMessage;
    close.xclient.window = xid;
    close.xclient.message_type = XInternAtom(peer, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(peer, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server delivers the message to the client that created the
    // window, which is the backend.
    XSendEvent(peer, xid, False, NoEventMask, &close);
    syncBoth();
    // It is a request only: the window stays open, and the next steps go on using it.
    EXPECT_TRUE(waitForType(EventType::closeRequest, id));

    XMoveResizeWindow(peer, xid, 30, 40, 150, 60);
    syncBoth();
    // Under a window manager, moves and sizes may come in more than one step.
    ASSERT_TRUE(waitFor([&](const Event& e) {
        return e.type == EventType::configure && e.window == id && sameRect(e.rect, { 30, 40, 150, 60 });
    })) << "last reported " << (eventsOf(EventType::configure).empty() ? std::string("nothing") : std::to_string(eventsOf(EventType::configure).back().rect.width));
    Rect r = seen.back().rect;
    EXPECT_EQ(r.x, 30);
    EXPECT_EQ(r.y, 40);
    EXPECT_EQ(r.width, 150);
    EXPECT_EQ(r.height, 60);
    // The surface must have the new size once the event has been taken, so the receiver can draw
    // at once. The stride is 150 pixels of 4 bytes, 600.
    Surface s = ui->getSurface(id);
    EXPECT_EQ(s.width, 150);
    EXPECT_EQ(s.height, 60);
    EXPECT_EQ(s.stride, 600);
}

TEST_F(X11Backend, OwnFramesAreNotReportedButOthersAre)
{
    // Resizable: a window manager holds a fixed-size window to its size.
    uint64_t id = shownWindow({ 10, 10, 100, 80 }, WindowKind::document, kResizable);
    auto xid = ::Window(ui->getNativeId(id));
    // The server reports each change back to the backend, which must recognise these reports as
    // the answer to its own calls. Two calls in a row test that the first answer is not mistaken
    // for a foreign change.
    ui->setWindowFrame(id, { 40, 50, 120, 90 });
    ui->setWindowFrame(id, { 60, 70, 130, 95 });
    syncBoth();
    EXPECT_FALSE(waitForType(EventType::configure, id, 300)) << "both our own";
    EXPECT_EQ(ui->getWindowFrame(id).width, 130);
    // The same kind of report, but caused by another client, so this one must come through.
    XMoveResizeWindow(peer, xid, 30, 40, 150, 60);
    syncBoth();
    ASSERT_TRUE(waitForType(EventType::configure, id));
    EXPECT_EQ(seen.back().rect.width, 150);
}

// A window's _MOTIF_WM_HINTS words (flags, functions, decorations, ...);
// empty without them.
std::vector<long> x11MotifHintsOf(::Display* display, ::Window window)
{
    // Asks for at most five items. Xlib stores items of format 32 as longs, so `count` is a number
    // of longs, not of bytes.
    Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> words;
    if (XGetWindowProperty(display, window, motif, 0, 5, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && data)
        words.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
    if (data)
        XFree(data);
    return words;
}

TEST_F(X11Backend, ResizableFlagChangesTheSizeHints)
{
    uint64_t id = shownWindow({ 10, 10, 100, 80 }, WindowKind::document, kResizable);
    auto xid = ::Window(ui->getNativeId(id));
    auto fixed = [&] {
        // Fixed means that both limits are given and the widths agree. Without the property the
        // hints stay zeroed and the answer is no.
        syncBoth();
        XSizeHints hints {};
        long supplied = 0;
        XGetWMNormalHints(peer, xid, &hints, &supplied);
        return (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width;
    };
    // The functions a window manager offers (Motif hints): resize 0x02 and maximize 0x10 withheld.
    auto offersResizeOrMaximize = [&] {
        syncBoth();
        const std::vector<long> words = x11MotifHintsOf(peer, xid);
        // Bit 0 of the first word says that the second word, the functions, is valid; if not,
        // everything is offered. In that word 0x01 stands for all functions. For example, the
        // words 1 and 0x2c give 0x2c & 0x13 = 0: neither resizing nor maximizing is offered.
        return words.size() < 2 || !(words[0] & 1) || (words[1] & (0x01 | 0x02 | 0x10));
    };
    // Checked before any change, so that the later answers are known to come from
    // setWindowResizable().
    EXPECT_FALSE(fixed());
    EXPECT_TRUE(offersResizeOrMaximize());
    ui->setWindowResizable(id, false);
    EXPECT_TRUE(fixed());
    EXPECT_FALSE(offersResizeOrMaximize());
    ui->setWindowResizable(id, true);
    EXPECT_FALSE(fixed());
    EXPECT_TRUE(offersResizeOrMaximize());

    uint64_t fixedFromTheStart = shownWindow({ 10, 10, 100, 80 }, WindowKind::document, 0);
    // The lambdas hold `xid` by reference, so from here on they examine the second window.
    xid = ::Window(ui->getNativeId(fixedFromTheStart));
    EXPECT_TRUE(fixed());
    EXPECT_FALSE(offersResizeOrMaximize());
}

// A window of one size, fixed or resizable within limits that hold it to
// one size, asks its frame for no maximize button and no resize handle; a
// window that may grow keeps both.
TEST_F(X11Backend, AWindowOfOneSizeAsksForNoMaximizeButton)
{
    // The Motif decorations asked for: all (-1) when the hints give none.
    auto decorations = [&](uint64_t id) -> long {
        syncBoth();
        // Bit 1 of the first word says that the third word, the decorations, is valid, and 0x01 in
        // that word stands for all of them. In either case with no list of its own the result is
        // -1.
        const std::vector<long> words = x11MotifHintsOf(peer, ::Window(ui->getNativeId(id)));
        return words.size() >= 3 && (words[0] & 2) && !(words[2] & 0x01) ? words[2] : -1;
    };
    // The decoration bits have other values than the function bits of the previous test: maximize
    // is 0x40 here and 0x10 there.
    constexpr long kResizeHandle = 0x04, kMaximize = 0x40, kTitle = 0x08, kMinimize = 0x20;
    const uint64_t fixed = shownWindow({ 10, 10, 100, 80 }, WindowKind::document, 0);
    const uint64_t held = shownWindow({ 30, 30, 100, 80 }, WindowKind::document, kResizable);
    // The smallest and the largest size are the same, so the window cannot change although its
    // resizable flag is set.
    ui->setWindowSizeLimits(held, { 100, 80, 100, 80 });
    const uint64_t open = shownWindow({ 50, 50, 100, 80 }, WindowKind::document, kResizable);
    ui->setWindowSizeLimits(open, { 100, 80, 400, 300 });
    for (uint64_t id : { fixed, held }) {
        const long asked = decorations(id);
        // Tested first and fatally: -1 has all bits set, so the masks below would only give
        // confusing messages.
        ASSERT_NE(asked, -1) << (id == fixed ? "fixed" : "held") << ": every decoration asked for";
        EXPECT_EQ(asked & (kResizeHandle | kMaximize), 0) << (id == fixed ? "fixed" : "held");
        // Just the two useless parts go; the title and the minimize button must still be asked
        // for.
        EXPECT_EQ(asked & (kTitle | kMinimize), kTitle | kMinimize) << (id == fixed ? "fixed" : "held");
    }
    EXPECT_EQ(decorations(open), -1);
    // Let go of the one size: the button comes back.
    ui->setWindowSizeLimits(held, { 100, 80, 400, 300 });
    EXPECT_EQ(decorations(held), -1);
}

// While a pop-up holds the pointer, a click elsewhere on the screen comes to it.
TEST_F(X11Backend, GrabbedPointerSendsClicksOutsideToTheGrabbingWindow)
{
    if (!x11TestHasXdotool()) GTEST_SKIP() << "xdotool missing";
    WindowSpec desc;
    desc.kind = WindowKind::popup;
    desc.frame = { 100, 100, 80, 60 };
    uint64_t popup = ui->createWindow(desc);
    ui->showWindow(popup, true);
    // The server refuses a grab for a window that is not viewable yet. The call comes right after
    // the show, so the backend has to wait for the window itself.
    EXPECT_TRUE(ui->grabPointer(popup)) << "taken once the server shows the window";
    ASSERT_TRUE(waitForType(EventType::expose, popup));
    seen.clear();
    // The pop-up covers x 100 to 179 and y 100 to 159, so (600, 500) is well outside it.
    EXPECT_EQ(childwait::shell("xdotool mousemove 600 500 click 1"), 0);
    ASSERT_TRUE(waitForType(EventType::mouseDown, popup)) << seenText();
    EXPECT_EQ(seen.back().globalX, 600);
    // Coordinates stay relative to the grabbing window even outside it: 600 - 100 = 500, beyond
    // its width of 80.
    EXPECT_EQ(seen.back().x, 500);
    // Otherwise the pop-up would go on receiving the clicks meant for other windows.
    ui->releasePointer();
}

// A tracking loop's wait: the pointer's motion does not end it (the loop
// reads the pointer itself), the drawing it waits for does, and every event
// stays queued.
TEST_F(X11Backend, AWaitForTypesSleepsThroughInputAndEndsOnThoseTypes)
{
    uint64_t id = shownWindow({ 0, 0, 100, 100 });
    // Accepts nothing and so drains what still comes from showing the window. A late expose would
    // end the first wait below too early.
    waitFor([](const Event&) { return false; }, 100);
    seen.clear();
    // One bit for each event type; the wait ends when an event of either type is queued.
    const uint32_t drawing = eventBit(EventType::expose) | eventBit(EventType::timer);
    ui->warpPointer(20, 20);
    ui->warpPointer(30, 30);
    syncBoth();
    int64_t start = x11TestNowMs();
    // The time is given in microseconds: 200000 is 200 ms. The check below asks for at least 150
    // ms, which leaves some slack.
    EXPECT_FALSE(ui->waitForEvents(drawing, 200000));
    EXPECT_GE(x11TestNowMs() - start, 150) << "it slept out its time";
    Event e;
    ASSERT_TRUE(ui->nextEvent(e, 0)) << "the motion stayed queued";
    EXPECT_TRUE(e.type == EventType::mouseMove || e.type == EventType::enter) << int(e.type);
    // Empties the queue without waiting, so the next steps start with nothing in it.
    while (ui->nextEvent(e, 0)) {
    }

    uint32_t timer = ui->startTimer(30);
    // The limit is five seconds and the timer ticks after 30 ms, so success means that the tick
    // ended the wait.
    EXPECT_TRUE(ui->waitForEvents(drawing, 5000000)) << "a timer's tick";
    ui->stopTimer(timer);
    ui->invalidate(id, { 0, 0, 5, 5 });
    // With a time of 0 the answer can come only from the queue.
    EXPECT_TRUE(ui->waitForEvents(eventBit(EventType::expose), 0)) << "queued already: no wait";
    std::thread waker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ui->wake();
    });
    // The expose from before is still queued, but its type is not asked for, so the wait must
    // sleep until the wake comes.
    EXPECT_TRUE(ui->waitForEvents(eventBit(EventType::wake), 5000000));
    waker.join();
    // The waits have left the queue as it was. The expose comes out ahead of the wake, and no tick
    // of the stopped timer may be in front of it.
    ASSERT_TRUE(ui->nextEvent(e, 0));
    EXPECT_EQ(e.type, EventType::expose) << "the expose is still first";
}

// The override-redirect windows the peer sees on the root, mapped, of the size.
std::vector<::Window> x11TestRedirectWindows(::Display* peer, int32_t width, int32_t height)
{
    // Looks only at direct children of the root, which is where windows no window manager handles
    // are found. The exact size picks out the one meant.
    std::vector<::Window> found;
    ::Window rootReturn = 0, parentReturn = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(peer, DefaultRootWindow(peer), &rootReturn, &parentReturn, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a {};
        if (XGetWindowAttributes(peer, children[i], &a) && a.override_redirect && a.map_state == IsViewable
            && a.width == width && a.height == height)
            found.push_back(children[i]);
    }
    // The windows found were copied into the result, so the server's list can go.
    if (children) XFree(children);
    return found;
}

// The drag's picture follows the pointer over everything without taking it:
// the pointer, its queries and the drop lookups find the window below, and
// that window shows through the picture's clear pixels.
TEST_F(X11Backend, ADragImageShowsOverTheWindowsWithoutTakingThePointer)
{
    // Covers x 40 to 239 and y 50 to 169. The picture, shown at (100, 80) with 60 by 40 pixels,
    // lies completely inside it.
    uint64_t id = shownWindow({ 40, 50, 200, 120 });
    Surface s = ui->getSurface(id);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            *reinterpret_cast<uint32_t*>(s.pixels + y * s.stride + x * 4) = 0xff0000ffu;
    ui->present(id, { 0, 0, 200, 120 });
    DragImage image;
    image.width = 60;
    image.height = 40;
    image.pixels.assign(60 * 40, 0x80800000u); // red at half alpha, premultiplied
    // The hole spans x 20 to 39 and y 10 to 29 of the picture.
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            image.pixels[size_t(y * 60 + x)] = 0; // a clear hole
    ASSERT_TRUE(ui->showDragImage(image, 100, 80));
    syncBoth();
    std::vector<::Window> shown = x11TestRedirectWindows(peer, 60, 40);
    ASSERT_EQ(shown.size(), 1u) << "one unmanaged window of the picture's size";
    ::Window picture = shown[0];
    ::Window child = 0;
    int wx = 0, wy = 0;
    // Translates the root's corner into the picture's coordinates, which gives the picture's
    // position with the sign turned: -100 for a window at 100.
    ASSERT_TRUE(XTranslateCoordinates(peer, DefaultRootWindow(peer), picture, 0, 0, &wx, &wy, &child));
    EXPECT_EQ(-wx, 100);
    EXPECT_EQ(-wy, 80);

    // This is (5, 5) in the picture, a coloured pixel and not the hole. The pointer must pass
    // through the drawn part as well.
    ui->warpPointer(105, 85);
    syncBoth();
    EXPECT_TRUE(ui->pointerOver(id)) << "the pointer passes through the picture";
    // Translating from the root to the root makes the server name the root's child at that point,
    // which is how a drag source finds its target. Under a window manager that is the frame, hence
    // rootChild() below.
    ASSERT_TRUE(XTranslateCoordinates(peer, DefaultRootWindow(peer), DefaultRootWindow(peer), 105, 85, &wx, &wy,
        &child));
    EXPECT_EQ(child, rootChild(::Window(ui->getNativeId(id)))) << "a drop lookup finds the window below";
    // Reads the screen itself and not one window, so the picture and what shows through it are
    // both in the image, whose corner is the picture's.
    XImage* screen = XGetImage(peer, DefaultRootWindow(peer), 100, 80, 60, 40, AllPlanes, ZPixmap);
    ASSERT_TRUE(screen);
    // The word 0x80800000 is red at half strength. The expected 0xff0000 is the colour with the
    // alpha divided out, not a blend with the blue below.
    EXPECT_EQ(uint32_t(XGetPixel(screen, 2, 2)) & 0xffffffu, 0xff0000u) << "the picture's colour, shown whole";
    // The point (30, 20) lies in the hole, so the window's blue must be there.
    EXPECT_EQ(uint32_t(XGetPixel(screen, 30, 20)) & 0xffffffu, 0x0000ffu) << "the window below, through the hole";
    XDestroyImage(screen);

    ui->moveDragImage(300, 200);
    syncBoth();
    // Asks for the window found earlier: the picture is moved, not made again.
    ASSERT_TRUE(XTranslateCoordinates(peer, DefaultRootWindow(peer), picture, 0, 0, &wx, &wy, &child));
    EXPECT_EQ(-wx, 300);
    EXPECT_EQ(-wy, 200);
    ui->hideDragImage();
    syncBoth();
    EXPECT_TRUE(x11TestRedirectWindows(peer, 60, 40).empty()) << "gone once hidden";
    ui->destroyWindow(id);
}

TEST_F(X11Backend, InvalidateQueuesOneExposeOfTheUnitedAreas)
{
    uint64_t id = shownWindow({ 0, 0, 100, 100 });
    // Drains the exposes that belong to showing the window, so that only those from invalidate()
    // are counted.
    waitFor([](const Event&) { return false; }, 100);
    seen.clear();
    ui->invalidate(id, { 10, 10, 5, 5 });
    ui->invalidate(id, { 50, 60, 100, 100 });
    // The expose is queued by the calls themselves and needs no answer from the server.
    EXPECT_TRUE(ui->hasPendingEvents());
    Event e;
    ASSERT_TRUE(ui->nextEvent(e, 0));
    EXPECT_EQ(e.type, EventType::expose);
    EXPECT_EQ(e.rect.x, 10);
    EXPECT_EQ(e.rect.y, 10);
    // Together the areas run from (10, 10) to (150, 160). The window ends at 100, so 100 - 10 = 90
    // is left in each direction.
    EXPECT_EQ(e.rect.width, 90); // clipped to the window
    EXPECT_EQ(e.rect.height, 90);
    // The two calls gave one expose, so nothing is left.
    EXPECT_FALSE(ui->nextEvent(e, 0));
}

TEST_F(X11Backend, ValidatingTheDrawnAreaDropsTheExposeWithinIt)
{
    uint64_t id = shownWindow({ 0, 0, 100, 100 });
    waitFor([](const Event&) { return false; }, 100);
    seen.clear();
    ui->invalidate(id, { 10, 10, 5, 5 });
    // The expose covers x 10 to 14, and this area ends at x 12, so part of it is still undrawn and
    // the expose must stay.
    ui->validate(id, { 0, 0, 12, 100 });
    EXPECT_TRUE(ui->hasPendingEvents()) << "an area that covers only part of the expose keeps it";
    ui->validate(id, { 0, 0, 100, 100 });
    Event e;
    // Other events may still come; only an expose would be wrong.
    EXPECT_FALSE(ui->nextEvent(e, 0) && e.type == EventType::expose);
}

TEST_F(X11Backend, ClipboardTextRoundTripsWithinAndAcrossConnections)
{
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x9C\x93 clipboard";
    ui->setClipboardText(text);
    // Asked on the connection that has just set the text, with no event taken in between.
    EXPECT_EQ(ui->getClipboardText(), text);

    // A second connection asks the server; this one must answer meanwhile.
    std::string got;
    std::atomic<bool> done { false };
    // A backend of its own in a second thread, so its blocking request and the main thread's event
    // loop can run at the same time.
    std::thread reader([&] {
        auto other = createX11Backend(nullptr);
        if (other) got = other->getClipboardText();
        // Set even when no backend could be made. The main loop then ends early and the comparison
        // fails.
        done = true;
    });
    int64_t deadline = x11TestNowMs() + 5000;
    // The clipboard's owner must answer requests for it, and it does so while it takes events.
    // Without this loop the reader would wait in vain.
    while (!done && x11TestNowMs() < deadline) {
        Event e;
        ui->nextEvent(e, 20);
    }
    // The join comes before `got` is read, so the plain string needs no lock.
    reader.join();
    EXPECT_EQ(got, text);
}

TEST_F(X11Backend, DisplaysReportTheScreenAndItsWorkArea)
{
    // The screen's size as the peer knows it, for comparison with the backend's first display.
    int width = DisplayWidth(peer, DefaultScreen(peer));
    int height = DisplayHeight(peer, DefaultScreen(peer));
    std::vector<Display> displays = ui->getDisplays();
    ASSERT_GE(displays.size(), 1u);
    EXPECT_EQ(displays[0].bounds.width, width);
    EXPECT_EQ(displays[0].bounds.height, height);

    Atom workArea = XInternAtom(peer, "_NET_WORKAREA", False);
    // Position and size of the area left for windows: 24 pixels are kept free at the top. It is an
    // array of longs because the property has format 32.
    long area[4] = { 0, 24, width, height - 24 };
    XChangeProperty(peer, DefaultRootWindow(peer), workArea, XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(area), 4);
    syncBoth();
    displays = ui->getDisplays();
    // Removed before the checks, so a failure does not leave the property on the root for later
    // tests.
    XDeleteProperty(peer, DefaultRootWindow(peer), workArea);
    syncBoth();
    ASSERT_GE(displays.size(), 1u);
    EXPECT_EQ(displays[0].workArea.y, 24);
    EXPECT_EQ(displays[0].workArea.height, height - 24);
    EXPECT_EQ(displays[0].workArea.width, width);

    // Without the property the work area is the whole screen again. The backend must therefore
    // read the property anew at each call.
    displays = ui->getDisplays();
    EXPECT_EQ(displays[0].workArea.height, height);
}

TEST_F(X11Backend, OpacityIsAPropertyAndFullOpacityRemovesIt)
{
    WindowSpec desc;
    desc.frame = { 0, 0, 20, 20 };
    uint64_t id = ui->createWindow(desc);
    auto xid = ::Window(ui->getNativeId(id));
    Atom opacity = XInternAtom(peer, "_NET_WM_WINDOW_OPACITY", False);
    // Gives -1 when the property does not exist, which is how the test sees its removal.
    auto read = [&]() -> long {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long value = -1;
        syncBoth();
        if (XGetWindowProperty(peer, xid, opacity, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
                == Success
            && data && count == 1)
            value = reinterpret_cast<long*>(data)[0];
        if (data) XFree(data);
        return value;
    };
    ui->setWindowOpacity(id, 0.5f);
    // Half of the full 32-bit range: 0.5 * 4294967295 is about 2147483647. The margin of 256
    // covers the rounding of a float, whose neighbouring values near there are 128 or 256 apart.
    EXPECT_NEAR(double(read()), 2147483647.0, 256.0);
    ui->setWindowOpacity(id, 1.0f);
    // Full opacity is the same as no property, so the property must be deleted, not set to the
    // largest value.
    EXPECT_EQ(read(), -1);
}

TEST_F(X11Backend, TheIconIsAPropertyOfSizeAndPixelsAndAnEmptyOneRemovesIt)
{
    WindowSpec desc;
    desc.frame = { 0, 0, 20, 20 };
    uint64_t id = ui->createWindow(desc);
    auto xid = ::Window(ui->getNativeId(id));
    Atom icon = XInternAtom(peer, "_NET_WM_ICON", False);
    // Reads the whole property as longs; an empty result stands for no icon. Up to 64 items are
    // asked for, far more than the 8 written here.
    auto read = [&]() -> std::vector<long> {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> words;
        syncBoth();
        if (XGetWindowProperty(peer, xid, icon, 0, 64, False, XA_CARDINAL, &type, &format, &count, &after, &data)
                == Success
            && data && format == 32)
            words.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data) XFree(data);
        return words;
    };
    IconImage image;
    image.width = 2;
    image.height = 3;
    image.pixels = { 0xFF102030u, 0x80FFFFFFu, 0u, 1u, 2u, 0xFFFFFFFFu };
    ui->setWindowIcon(id, image);
    std::vector<long> words = read();
    // Width, height and 2 * 3 pixels make 8 items.
    ASSERT_EQ(words.size(), 8u);
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[1], 3);
    // Each pixel is 32 bits stored in a long. The cast compares just those bits, whatever the
    // wider half of the long holds.
    EXPECT_EQ(uint32_t(words[2]), 0xFF102030u);
    EXPECT_EQ(uint32_t(words[7]), 0xFFFFFFFFu);
    ui->setWindowIcon(id, IconImage {});
    EXPECT_TRUE(read().empty());
}

TEST_F(X11Backend, RaiseAndLowerChangeTheStackingOrder)
{
    uint64_t a = shownWindow({ 0, 0, 40, 40 });
    uint64_t b = shownWindow({ 20, 20, 40, 40 });
    auto xa = ::Window(ui->getNativeId(a));
    auto xb = ::Window(ui->getNativeId(b));
    // Bottom to top, as the server keeps them.
    auto aAboveB = [&] {
        // The places are looked up through the frames, so the comparison holds under a window
        // manager as well. The checks for 0 catch a window that was not found: its -1 would
        // otherwise pass as the lowest place.
        const int ia = stackIndex(xa), ib = stackIndex(xb);
        EXPECT_GE(ia, 0);
        EXPECT_GE(ib, 0);
        return ia > ib;
    };
    // The window shown last starts on top. Waiting for that first makes sure the raise has
    // something to change.
    EXPECT_TRUE(settles([&] { return !aAboveB(); }));
    ui->raiseWindow(a);
    EXPECT_TRUE(settles(aAboveB));
    ui->lowerWindow(a);
    EXPECT_TRUE(settles([&] { return !aAboveB(); }));
}

TEST_F(X11Backend, MaximizingAWindowNotShownYetWritesItsStateProperty)
{
    WindowSpec desc;
    desc.frame = { 0, 0, 40, 40 };
    uint64_t id = ui->createWindow(desc);
    auto xid = ::Window(ui->getNativeId(id));
    auto states = [&] {
        syncBoth();
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<std::string> names;
        if (XGetWindowProperty(peer, xid, XInternAtom(peer, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                &format, &count, &after, &data)
                == Success
            && data) {
            for (unsigned long i = 0; i < count; ++i) {
                // The name is allocated by Xlib. It is copied into the list and then freed.
                char* name = XGetAtomName(peer, reinterpret_cast<Atom*>(data)[i]);
                names.push_back(name);
                XFree(name);
            }
        }
        if (data) XFree(data);
        return names;
    };
    // The window has not been shown, so no window manager handles it yet and the backend writes
    // the property itself. The names are therefore compared exactly, order included.
    ui->setWindowState(id, WindowState::maximized);
    EXPECT_EQ(ui->getWindowState(id), WindowState::maximized);
    EXPECT_EQ(states(), (std::vector<std::string> { "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ" }));
    ui->setWindowState(id, WindowState::normal);
    EXPECT_EQ(ui->getWindowState(id), WindowState::normal);
    // Going back to normal must take out both states.
    EXPECT_TRUE(states().empty());
}

TEST_F(X11Backend, PixelCursorsAreMadeReplacedAndFreedWithoutErrors)
{
    WindowSpec desc;
    desc.frame = { 10, 10, 60, 40 };
    uint64_t id = ui->createWindow(desc);
    ASSERT_NE(id, 0u);
    ui->showWindow(id, true);
    ASSERT_TRUE(waitForType(EventType::expose, id));
    CursorImage image;
    image.width = image.height = 16;
    image.hotX = 20; // outside: clamped into the image
    // 16 * 16 opaque black pixels, and then one white at index 17, which is row 1, column 1.
    image.pixels.assign(256, 0xFF000000u);
    image.pixels[17] = 0xFFFFFFFFu;
    ui->setCursorImage(id, image);
    // Setting the same image again goes through the replacing of a cursor that the window is
    // using.
    ui->setCursorImage(id, image);
    // From a pixel cursor to a stock one and, through an empty image, back to pixels, so each kind
    // of change is made once.
    ui->setCursor(id, Cursor::ibeam);
    ui->setCursorImage(id, CursorImage()); // empty: the arrow
    ui->setCursorImage(id, image);
    // The server has handled the requests up to here before this returns, so an X error caused by
    // one of them arrives within this test.
    syncBoth();
    ui->destroyWindow(id);
    syncBoth();
}

// A plug-in's host sets no variable of ours: once the module prefers the
// display, the process's backend is X11 unless BRISEL_UI says otherwise
// (set but empty it says nothing).
TEST(X11BackendChoice, APreferredDisplayWinsOnlyWhileTheVariableIsUnset)
{
    // A plain test without the fixture: it makes its backends through backend() and has to check
    // for the display itself.
    if (!x11TestHasDisplay()) GTEST_SKIP() << "no DISPLAY";
    const char* was = std::getenv("BRISEL_UI");
    // Copied, because the changes to the environment below may invalidate the pointer. After that
    // `was` only says whether the variable was set at all.
    const std::string saved = was ? was : "";
    struct Case
    {
        const char* variable; // null: unset
        bool prefer;
        bool headless;
    };
    // The preference stays once given, so the cases without it come first.
    const Case cases[] = {
        { nullptr, false, true },
        { "", false, true },
        { "x11", false, false },
        { nullptr, true, false },
        { "", true, false },
        { "headless", true, true },
        { "x11", true, false },
    };
    for (const Case& c : cases) {
        if (c.variable) setenv("BRISEL_UI", c.variable, 1);
        else unsetenv("BRISEL_UI");
        if (c.prefer) preferDisplayBackend();
        // Drops the backend of the previous case, so that the next call of backend() chooses anew
        // from the variable and the preference.
        setBackend(nullptr);
        // The type of the backend tells which choice was made, since both are reached through the
        // same interface.
        const bool headless = dynamic_cast<HeadlessBackend*>(&backend()) != nullptr;
        EXPECT_EQ(headless, c.headless) << "BRISEL_UI " << (c.variable ? c.variable : "unset") << ", preferred "
                                        << c.prefer;
    }
    // The last backend goes before the variable is restored, so a later user chooses by the
    // original setting. A variable that was set but empty is put back as empty, not removed.
    setBackend(nullptr);
    if (was) setenv("BRISEL_UI", saved.c_str(), 1);
    else unsetenv("BRISEL_UI");
}

} // namespace
} // namespace platform::ui
