// Drops from another program under a real X server: a small XDND source of
// our own, on its own connection and thread, drops files and text on the
// program's window; the clipboard's text is read back with xclip. Skips
// without DISPLAY; ctest runs it under xvfb-run.
#include "platform/sys/tests/childwait.h"
#include "driver_test_support.h"

#include "framework/base/cmstring.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/uclipboard.h"
#include "framework/gui/app/uconverter.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/x11.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool driverX11DropHasDisplay()
{
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Logs what a drop hands it, one line per item.
class DriverX11DropView : public UView
{
public:
    DriverX11DropView(const FTypes::Rect& frame, std::vector<std::string>& lines)
        : UView(frame, "drop")
        , lines(lines)
    {
    }
    // Accepts each drag, so that a refusal seen by the source does not come from this view.
    bool onDragOver(const FTypes::Point&, CmObject*) override { return true; }
    // Returns 0 and logs nothing for an object that is not a drag package. Otherwise it logs the
    // received flag and then the items in their order; an item that is neither a path nor a text
    // leaves no line.
    int32_t onDrop(const FTypes::Point&, CmObject* drag) override
    {
        auto* package = cmCast<UDragPack>(drag);
        if (!package)
            return 0;
        lines.push_back(std::string("received ") + (package->isReceived() ? "1" : "0"));
        for (int32_t i = 0; i < package->getCount(); ++i) {
            CmObject* item = package->getItem(i, nullptr);
            if (auto* path = cmCast<FNPath>(item))
                lines.push_back(std::string("path ") + path->getNativePath().text());
            else if (auto* text = cmCast<CmString>(item))
                lines.push_back(std::string("text ") + text->text());
        }
        ++drops;
        return true;
    }
    // Refers to the fixture's list, which therefore has to outlive the view.
    std::vector<std::string>& lines;
    std::atomic<int32_t> drops { 0 };
};

// What the source saw of the drop.
struct DriverX11DropSeen
{
    // The only atomic field, since the test polls it while the source thread runs. The thread sets
    // it last, and the test reads the other fields after joining the thread.
    std::atomic<bool> done { false };
    bool status = false;
    bool finished = false;
    bool accepted = false;
    std::string error;
};

// An XDND source of one item: enters, moves to the point, drops when the
// target answers, serves the data and waits for the end.
void driverX11DropSource(unsigned long target, int x, int y, const std::string& typeName, const std::string& data,
                         DriverX11DropSeen& seen)
{
    ::Display* d = XOpenDisplay(nullptr);
    if (!d) {
        seen.error = "no display";
        // Set on failure too; otherwise the test would pump for its full 15 seconds before joining
        // the thread.
        seen.done = true;
        return;
    }
    ::Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // With False as the last argument the atom is created if the server does not know the name, so
    // even an invented type gets one.
    auto atom = [&](const char* name) { return XInternAtom(d, name, False); };
    Atom selection = atom("XdndSelection"), type = atom(typeName.c_str()), copy = atom("XdndActionCopy");
    Atom status = atom("XdndStatus"), finished = atom("XdndFinished");
    // The source owns the selection before it sends its first message, because the target asks the
    // selection's owner for the data.
    XSetSelectionOwner(d, selection, source, CurrentTime);
    // Sends one client message with the source's window in the first slot, which tells the target
    // whom to answer. Xlib takes data of format 32 as longs, even where a long has 64 bits.
    auto send = [&](const char* name, long l1, long l2, long l3, long l4) {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom(name);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(d, target, False, NoEventMask, &e);
        XFlush(d);
    };
    // The top byte carries the protocol version, 5. The lowest bit stays 0 because the types fit
    // into the message itself, where only the first of the three slots is used.
    send("XdndEnter", 5L << 24, long(type), 0, 0);
    // The point is packed with x in the upper 16 bits and y in the lower: 50,50 becomes 0x320032.
    // XDND takes it as root coordinates, and the window is asked for at 0,0.
    send("XdndPosition", 0, (long(x) << 16) | long(y), CurrentTime, long(copy));
    bool dropped = false;
    // Shorter than the 15 seconds for which the test pumps, so that without an answer the source
    // gives up first.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!seen.finished && std::chrono::steady_clock::now() < until) {
        // XNextEvent blocks on an empty queue, so it is called only with an event pending.
        // Otherwise poll waits up to 50 ms on the connection, and the loop looks at the deadline
        // again.
        if (!XPending(d)) {
            pollfd fd { ConnectionNumber(d), POLLIN, 0 };
            poll(&fd, 1, 50);
            continue;
        }
        XEvent e {};
        XNextEvent(d, &e);
        if (e.type == SelectionRequest) {
            XSelectionRequestEvent& r = e.xselectionrequest;
            XSelectionEvent reply {};
            reply.type = SelectionNotify;
            reply.requestor = r.requestor;
            reply.selection = r.selection;
            reply.target = r.target;
            reply.time = r.time;
            // A reply with no property means refusal. It stays that way unless the requestor asks
            // for exactly the type on offer.
            reply.property = None;
            if (r.target == type) {
                // A requestor may leave the property out; by convention the target's atom then
                // names it.
                Atom property = r.property != None ? r.property : r.target;
                // The data is stored on the requestor's window before the notification goes out,
                // since the requestor reads it as soon as it is told. Format 8 makes the length a
                // count of bytes.
                XChangeProperty(d, r.requestor, property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
                reply.property = property;
            }
            XEvent out {};
            out.xselection = reply;
            XSendEvent(d, r.requestor, False, NoEventMask, &out);
            XFlush(d);
        } else if (e.type == ClientMessage && e.xclient.message_type == status) {
            seen.status = true;
            // The target may send more than one status, but the drop must go out once. It goes out
            // whatever the status says about acceptance, so a refusal shows in the finishing
            // message instead.
            if (!dropped) {
                dropped = true;
                send("XdndDrop", 0, CurrentTime, 0, 0);
            }
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            seen.finished = true;
            // The lowest bit of the second slot tells whether the target took the drop.
            seen.accepted = e.xclient.data.l[1] & 1;
        }
    }
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    seen.done = true;
}

class DriverX11Drop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!driverX11DropHasDisplay())
            GTEST_SKIP() << "no DISPLAY";
        auto x11 = platform::ui::createX11Backend(nullptr);
        if (!x11)
            GTEST_SKIP() << "no X server";
        platform::ui::setBackend(std::move(x11));
        receiver = UDriverEvents::makeLogReceiver(log);
        UController::setEventReceiver(receiver.get());
        app = new UApplication(1, "guidriver");
        converter = std::make_unique<UConverter>();
        converter->addFileFilter(new UTextFilter);
        platform::ui::WindowSpec desc;
        desc.frame = { 0, 0, 320, 240 };
        desc.title = "guidriver";
        windowId = platform::ui::backend().createWindow(desc);
        window = UDriverEvents::makeLogWindow(log);
        view = new DriverX11DropView(FTypes::Rect(10, 10, 200, 200), lines);
        window->addView(view);
        // Joins the window object to the platform window by its id. This comes before the window
        // is shown, so that the first draw event finds its handlers.
        gEventHandler->installWindowHandlers(window, windowId);
        gEventHandler->startIdleTimer();
        platform::ui::backend().showWindow(windowId, true);
        // The log line of a draw proves that the window is up; a drop sent earlier might find
        // nothing to land on.
        ASSERT_TRUE(pumpUntil([&] { return countLines("window draw") > 0; }, 5000)) << "the window never showed";
    }
    void TearDown() override
    {
        // After a skip there is no application, and only the receiver and the backend are reset.
        if (app) {
            gEventHandler->stopIdleTimer();
            // The handlers are taken off while the window still exists; the converter goes before
            // the application, and the backend goes last.
            gEventHandler->removeWindowHandlers(window);
            window->release();
            converter.reset();
            app->release();
        }
        // The receiver belongs to the fixture and is destroyed after this method, so the
        // controller has to let go of it here.
        UController::setEventReceiver(nullptr);
        platform::ui::setBackend(nullptr);
    }
    // Runs the event loop until done holds; returns false once ms milliseconds have passed without
    // it.
    bool pumpUntil(const std::function<bool()>& done, uint32_t ms)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            gController->processEvents();
        }
        return true;
    }
    size_t countLines(const char* prefix)
    {
        size_t n = 0;
        for (const std::string& l : log.getLines())
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
    // Drops the data on the window at (50, 50) and waits for the source.
    void dropFromSource(const std::string& type, const std::string& data, DriverX11DropSeen& seen)
    {
        // The source has its own connection and knows the window only by the server's id, not by
        // the backend's.
        unsigned long xid = platform::ui::backend().getNativeId(windowId);
        // The source waits for answers that this process gives from its event loop, so it runs on
        // a thread while the loop is pumped here. Joining at once would leave it unanswered until
        // its 10 seconds are over.
        std::thread source([&] { driverX11DropSource(xid, 50, 50, type, data, seen); });
        pumpUntil([&] { return seen.done.load(); }, 15000);
        source.join();
        EXPECT_EQ(seen.error, "");
    }

    // Declared before the receiver, which writes to it, and therefore destroyed after it.
    UDriverLog log;
    std::unique_ptr<UEventReceiver> receiver;
    std::unique_ptr<UConverter> converter;
    UApplication* app = nullptr;
    UWindow* window = nullptr;
    DriverX11DropView* view = nullptr;
    uint64_t windowId = 0;
    std::vector<std::string> lines;
};

TEST_F(DriverX11Drop, TwoFilesDroppedByAnotherProgramArriveAsTwoPaths)
{
    DriverX11DropSeen seen;
    // The entries end in a carriage return and a line feed, the last one too, and that must not
    // yield a third, empty path. The scheme is dropped and %20 becomes a space.
    dropFromSource("text/uri-list", "file:///tmp/one.wav\r\nfile:///tmp/two%20b.wav\r\n", seen);
    EXPECT_TRUE(seen.status);
    EXPECT_TRUE(seen.finished);
    EXPECT_TRUE(seen.accepted);
    EXPECT_EQ(lines, (std::vector<std::string> { "received 1", "path /tmp/one.wav", "path /tmp/two b.wav" }));
    // The package of the drop must not stay the current one after the drop has ended.
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
}

TEST_F(DriverX11Drop, TextDroppedByAnotherProgramArrivesAsOneText)
{
    DriverX11DropSeen seen;
    dropFromSource("UTF8_STRING", "dropped text", seen);
    EXPECT_TRUE(seen.finished);
    EXPECT_TRUE(seen.accepted);
    EXPECT_EQ(lines, (std::vector<std::string> { "received 1", "text dropped text" }));
}

TEST_F(DriverX11Drop, ADropOfAKindWithoutCounterpartIsRefused)
{
    DriverX11DropSeen seen;
    // The source must still get its finishing message, with the accepted bit clear, instead of
    // waiting out its time. The empty list shows that the view logged nothing.
    dropFromSource("application/x-unknown", "data", seen);
    EXPECT_TRUE(seen.finished);
    EXPECT_FALSE(seen.accepted);
    EXPECT_TRUE(lines.empty());
}

TEST_F(DriverX11Drop, TheSecondOfTwoCopiedTextsIsOnTheSystemClipboard)
{
    if (childwait::shell("command -v xclip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xclip is not installed";
    gClipboard->removeAll();
    auto* one = new CmString("first");
    auto* two = new CmString("second");
    gClipboard->add(one);
    gClipboard->add(two);
    // The test gives up its own references here, yet the clipboard still counts both texts and
    // serves the second one later, so it has to hold references of its own.
    one->release();
    two->release();
    EXPECT_EQ(gClipboard->getCount(), 2);
    // xclip asks this process for the text: the loop serves it meanwhile.
    std::string text;
    std::atomic<bool> done { false };
    // The reader writes text before it sets done, and the test compares text only after the join.
    // The command has a limit of 30 seconds of its own, so the join ends even when the loop has
    // stopped serving after 10.
    std::thread reader([&] {
        text = childwait::shellOutput("xclip -o -selection clipboard 2>/dev/null", nullptr, std::chrono::seconds(30));
        done = true;
    });
    pumpUntil([&] { return done.load(); }, 10000);
    reader.join();
    EXPECT_EQ(text, "second");
    gClipboard->removeAll();
}

} // namespace
