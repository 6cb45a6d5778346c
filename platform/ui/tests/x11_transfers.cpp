// Transfers to and from other programs: clipboard values larger than one X
// request, both ways, and drags of ours dropped on another program's window.
// The other program is a second X client of our own (plain Xlib on a
// connection and thread of its own), or xclip. Every test skips without DISPLAY; ctest runs them under
// xvfb-run.
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "platform/ui/x11.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::ui {
namespace {

int64_t transferNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits for the peer's next event, at most `ms`.
bool transferNextEvent(::Display* d, XEvent& e, int ms)
{
    int64_t deadline = transferNowMs() + ms;
    while (!XPending(d)) {
        int64_t left = deadline - transferNowMs();
        if (left <= 0) return false;
        pollfd fd { ConnectionNumber(d), POLLIN, 0 };
        poll(&fd, 1, int(left));
    }
    XNextEvent(d, &e);
    return true;
}

// A text of `size` bytes that shows where a piece went missing or doubled.
std::string transferText(size_t size)
{
    std::string text;
    text.reserve(size + 16);
    for (size_t line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line) + " \xC3\xA4\xE2\x9C\x93 of a long clipboard text\n";
    text.resize(size);
    return text;
}

// What the peer saw of one transfer.
struct TransferSeen
{
    bool incr = false;
    int pieces = 0;
    std::string value;
};

// The second client: owns CLIPBOARD with one target, or reads it from us.
class TransferPeer
{
public:
    TransferPeer()
    {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        targets = XInternAtom(display, "TARGETS", False);
        incr = XInternAtom(display, "INCR", False);
        property = XInternAtom(display, "TRANSFER_PEER", False);
        XSync(display, False);
    }
    ~TransferPeer()
    {
        if (display) XCloseDisplay(display);
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    bool own()
    {
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        XSync(display, False);
        return XGetSelectionOwner(display, clipboard) == window;
    }

    // Serves requests for the target with the value, in INCR pieces of
    // `piece` bytes, until `stop`; other targets are refused.
    void serve(Atom target, const std::string& value, size_t piece, std::atomic<bool>& stop, TransferSeen& seen)
    {
        ::Window requestor = 0;
        Atom requestorProperty = None;
        size_t sent = 0;
        bool ending = false;
        while (!stop) {
            XEvent e {};
            if (!transferNextEvent(display, e, 20)) continue;
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XSelectionEvent reply {};
                reply.type = SelectionNotify;
                reply.requestor = r.requestor;
                reply.selection = r.selection;
                reply.target = r.target;
                reply.time = r.time;
                reply.property = None;
                if (r.target == targets) {
                    Atom list[] = { targets, target };
                    XChangeProperty(display, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list), 2);
                    reply.property = r.property;
                } else if (r.target == target) {
                    XSelectInput(display, r.requestor, PropertyChangeMask);
                    long size = long(value.size());
                    XChangeProperty(display, r.requestor, r.property, incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
                    requestor = r.requestor;
                    requestorProperty = r.property;
                    sent = 0;
                    ending = false;
                    seen.incr = true;
                    reply.property = r.property;
                }
                XEvent out {};
                out.xselection = reply;
                XSendEvent(display, r.requestor, False, NoEventMask, &out);
                XFlush(display);
            } else if (e.type == PropertyNotify && e.xproperty.window == requestor
                && e.xproperty.atom == requestorProperty && e.xproperty.state == PropertyDelete) {
                if (ending) {
                    requestor = 0;
                    continue;
                }
                size_t n = std::min(piece, value.size() - sent);
                XChangeProperty(display, requestor, requestorProperty, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data() + sent), int(n));
                XFlush(display);
                sent += n;
                if (n) ++seen.pieces;
                ending = n == 0;
            }
        }
    }

    // Reads CLIPBOARD as the target, taking INCR pieces as they come.
    bool read(Atom target, TransferSeen& seen)
    {
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        XEvent e {};
        for (;;) {
            if (!transferNextEvent(display, e, 5000)) return false;
            if (e.type == SelectionNotify) break;
        }
        if (e.xselection.property == None) return false;
        auto take = [&](Atom& type, std::string& bytes) {
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            bytes.clear();
            bool ok = XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &type,
                          &format, &count, &after, &data)
                    == Success
                && after == 0;
            if (ok && data && format == 8) bytes.assign(reinterpret_cast<char*>(data), count);
            if (data) XFree(data);
            return ok;
        };
        Atom type = None;
        std::string bytes;
        if (!take(type, bytes)) return false;
        if (type != incr) {
            seen.value = bytes;
            return true;
        }
        seen.incr = true;
        for (;;) {
            if (!transferNextEvent(display, e, 5000)) return false;
            if (e.type != PropertyNotify || e.xproperty.atom != property || e.xproperty.state != PropertyNewValue)
                continue;
            if (!take(type, bytes)) return false;
            if (bytes.empty()) return true;
            ++seen.pieces;
            seen.value += bytes;
        }
    }

    ::Display* display = nullptr;
    ::Window window = 0;
    Atom clipboard = None;
    Atom targets = None;
    Atom incr = None;
    Atom property = None;
};

// Another program's window that takes drops (XDND version 5): it answers
// each position, reads the data at the drop (INCR pieces too) and records
// what it got.
class DropPeer
{
public:
    struct Seen
    {
        std::vector<std::string> types;
        int enters = 0;
        int positions = 0;
        int leaves = 0;
        int drops = 0;
        int lastX = -1;
        int lastY = -1;
        std::string data;
        bool readOk = false;
    };

    DropPeer(const Rect& frame, bool accepts, long version = 5)
        : accepts(accepts)
    {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        XSetWindowAttributes attributes {};
        attributes.event_mask = PropertyChangeMask | StructureNotifyMask;
        window = XCreateWindow(display, DefaultRootWindow(display), frame.x, frame.y, unsigned(frame.width),
            unsigned(frame.height), 0, CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
        XChangeProperty(display, window, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&version), 1);
        XMapWindow(display, window);
        XEvent e {};
        while (transferNextEvent(display, e, 3000) && e.type != MapNotify) {
        }
        XSync(display, False);
    }
    ~DropPeer()
    {
        if (display) XCloseDisplay(display);
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    std::string atomName(Atom a)
    {
        char* name = a ? XGetAtomName(display, a) : nullptr;
        std::string text = name ? name : "";
        if (name) XFree(name);
        return text;
    }

    void send(::Window to, const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = to;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(display, to, False, NoEventMask, &e);
        XFlush(display);
    }

    // Reads the drag's data as the type, in INCR pieces when so sent.
    bool readData(Atom type, Time time, std::string& data)
    {
        Atom property = atom("DROP_PEER");
        XConvertSelection(display, atom("XdndSelection"), type, property, window, time);
        XFlush(display);
        XEvent e {};
        do {
            if (!transferNextEvent(display, e, 5000)) return false;
        } while (e.type != SelectionNotify);
        if (e.xselection.property == None) return false;
        auto take = [&](Atom& got, std::string& bytes) {
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* raw = nullptr;
            bytes.clear();
            bool ok = XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &got,
                          &format, &count, &after, &raw)
                    == Success
                && after == 0;
            if (ok && raw && format == 8) bytes.assign(reinterpret_cast<char*>(raw), count);
            if (raw) XFree(raw);
            return ok;
        };
        Atom got = None;
        std::string bytes;
        if (!take(got, bytes)) return false;
        if (got != atom("INCR")) {
            data = bytes;
            return true;
        }
        data.clear();
        for (;;) {
            if (!transferNextEvent(display, e, 5000)) return false;
            if (e.type != PropertyNotify || e.xproperty.atom != property || e.xproperty.state != PropertyNewValue)
                continue;
            if (!take(got, bytes)) return false;
            if (bytes.empty()) return true;
            data += bytes;
        }
    }

    void run(std::atomic<bool>& stop, Seen& seen)
    {
        ::Window source = 0;
        while (!stop) {
            XEvent e {};
            if (!transferNextEvent(display, e, 20) || e.type != ClientMessage) continue;
            const XClientMessageEvent& cm = e.xclient;
            const std::string type = atomName(cm.message_type);
            if (type == "XdndEnter") {
                ++seen.enters;
                source = ::Window(cm.data.l[0]);
                seen.types.clear();
                if (cm.data.l[1] & 1) {
                    Atom got = None;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* raw = nullptr;
                    if (XGetWindowProperty(display, source, atom("XdndTypeList"), 0, 64, False, XA_ATOM, &got,
                            &format, &count, &after, &raw)
                            == Success
                        && raw && format == 32)
                        for (unsigned long i = 0; i < count; ++i)
                            seen.types.push_back(atomName(Atom(reinterpret_cast<long*>(raw)[i])));
                    if (raw) XFree(raw);
                } else {
                    for (int i = 2; i <= 4; ++i)
                        if (cm.data.l[i]) seen.types.push_back(atomName(Atom(cm.data.l[i])));
                }
            } else if (type == "XdndPosition") {
                ++seen.positions;
                seen.lastX = int((cm.data.l[2] >> 16) & 0xffff);
                seen.lastY = int(cm.data.l[2] & 0xffff);
                send(source, "XdndStatus", accepts ? 3 : 2, 0, 0, accepts ? long(atom("XdndActionCopy")) : 0);
            } else if (type == "XdndLeave") {
                ++seen.leaves;
            } else if (type == "XdndDrop") {
                ++seen.drops;
                seen.readOk = readData(atom("text/uri-list"), Time(cm.data.l[2]), seen.data);
                send(source, "XdndFinished", seen.readOk ? 1 : 0, seen.readOk ? long(atom("XdndActionCopy")) : 0, 0,
                    0);
            }
        }
    }

    ::Display* display = nullptr;
    ::Window window = 0;
    bool accepts = true;
};

class X11Transfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no DISPLAY";
        for (int attempt = 0; attempt < 20 && !ui; ++attempt) {
            ui = createX11Backend(nullptr);
            if (!ui) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(ui);
        ::Display* probe = XOpenDisplay(nullptr);
        ASSERT_TRUE(probe);
        maxRequestBytes = size_t(XMaxRequestSize(probe)) * 4;
        XCloseDisplay(probe);
    }

    // Runs `work` on a thread of its own while our backend takes its events.
    void whilePumping(const std::function<void()>& work)
    {
        std::atomic<bool> done { false };
        std::thread worker([&] {
            work();
            done = true;
        });
        int64_t deadline = transferNowMs() + 20000;
        while (!done && transferNowMs() < deadline) {
            Event e;
            ui->nextEvent(e, 20);
        }
        worker.join();
    }

    static bool hasXclip() { return std::system("command -v xclip >/dev/null 2>&1") == 0; }

    std::unique_ptr<Backend> ui;
    size_t maxRequestBytes = 0;
};

// Another program's text or file list larger than one request comes in INCR
// pieces; file lists are pasted as their paths, one a line.
TEST_F(X11Transfer, ALargeTextOrFileListOfAnotherProgramIsPastedWhole)
{
    std::string files;
    std::string paths;
    for (int i = 0; files.size() < maxRequestBytes + 50000; ++i) {
        // Within the bounds of a list: entries of about 100 bytes.
        std::string name = "/home/user/Music/Samples/Acoustic Drum Kits/kit " + std::to_string(i)
            + "/snare take, dry.wav";
        files += "file:///home/user/Music/Samples/Acoustic%20Drum%20Kits/kit%20" + std::to_string(i)
            + "/snare%20take,%20dry.wav\r\n";
        paths += name + "\n";
    }
    struct Case
    {
        const char* target;
        std::string value;
        std::string pasted;
    };
    const std::string text = transferText(maxRequestBytes * 3 + 123);
    const Case cases[] = {
        { "UTF8_STRING", text, text },
        { "text/uri-list", files, paths },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        TransferPeer peer;
        ASSERT_TRUE(peer.display);
        ASSERT_TRUE(peer.own());
        std::atomic<bool> stop { false };
        TransferSeen seen;
        Atom target = peer.atom(c.target);
        std::thread server([&] { peer.serve(target, c.value, maxRequestBytes / 4, stop, seen); });
        std::string pasted = ui->getClipboardText();
        stop = true;
        server.join();
        EXPECT_TRUE(seen.incr);
        EXPECT_GT(seen.pieces, 3);
        EXPECT_EQ(pasted.size(), c.pasted.size());
        EXPECT_TRUE(pasted == c.pasted);
    }
}

// Our copy larger than one request reaches a peer that reads it in pieces;
// a short one still goes in one property.
TEST_F(X11Transfer, OurLargeCopyReachesAnotherProgramInPieces)
{
    TransferPeer peer;
    ASSERT_TRUE(peer.display);
    const std::string large = transferText(maxRequestBytes * 2 + 777);
    for (const std::string& text : { large, std::string("short \xE2\x9C\x93") }) {
        ui->setClipboardText(text);
        TransferSeen seen;
        bool read = false;
        whilePumping([&] { read = peer.read(peer.atom("UTF8_STRING"), seen); });
        ASSERT_TRUE(read);
        EXPECT_EQ(seen.incr, text.size() > maxRequestBytes);
        if (seen.incr) {
            EXPECT_GE(seen.pieces, 2);
        }
        EXPECT_EQ(seen.value.size(), text.size());
        EXPECT_TRUE(seen.value == text);
    }
}

// A peer that offers more than we take is cut off, and the paste is empty
// rather than a part of it.
TEST_F(X11Transfer, ATransferBeyondTheBoundGivesNothing)
{
    TransferPeer peer;
    ASSERT_TRUE(peer.display);
    ASSERT_TRUE(peer.own());
    std::atomic<bool> stop { false };
    TransferSeen seen;
    const std::string huge(kMaxDragTextBytes + 4096, 'x');
    Atom target = peer.atom("UTF8_STRING");
    std::thread server([&] { peer.serve(target, huge, 1 << 20, stop, seen); });
    std::string pasted = ui->getClipboardText();
    stop = true;
    server.join();
    EXPECT_TRUE(seen.incr);
    EXPECT_TRUE(pasted.empty()) << pasted.size();
}

// xclip, as Debian ships it: a text of 3 MB goes both ways.
TEST_F(X11Transfer, XclipPastesOurLargeCopyAndWeItsLargeText)
{
    if (!hasXclip()) GTEST_SKIP() << "no xclip";
    char folder[] = "/tmp/brisel-x11-transfer-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string in = std::string(folder) + "/in.txt";
    const std::string out = std::string(folder) + "/out.txt";
    const std::string text = transferText(3 * 1024 * 1024 + 5);
    {
        std::ofstream file(in, std::ios::binary);
        file << text;
    }

    ui->setClipboardText(text);
    int rc = -1;
    whilePumping([&] { rc = std::system(("xclip -o -selection clipboard > '" + out + "'").c_str()); });
    ASSERT_EQ(rc, 0);
    {
        std::ifstream file(out, std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got.size(), text.size());
        EXPECT_TRUE(got == text);
    }

    // xclip serves in the background once it owns the selection; it leaves
    // after one request.
    ui->setClipboardText("ours");
    ASSERT_EQ(std::system(("xclip -l 1 -selection clipboard -i '" + in + "'").c_str()), 0);
    std::string pasted = "ours";
    for (int attempt = 0; attempt < 50 && (pasted.empty() || pasted == "ours"); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pasted = ui->getClipboardText();
    }
    EXPECT_EQ(pasted.size(), text.size());
    EXPECT_TRUE(pasted == text);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

// A drag of ours over another program's window: entered with our kinds,
// told each position, dropped where it would be taken, its file list (larger
// than one request too) read by the receiver; a receiver that would not take
// it only sees the drag leave.
TEST_F(X11Transfer, ADragOfOursIsDroppedOnAnotherProgramsWindowWithItsFileList)
{
    std::string small = "file:///tmp/kit/snare%20one.wav\r\nfile:///tmp/kit/kick.wav\r\n";
    std::string large;
    while (large.size() < maxRequestBytes + 1000)
        large += "file:///home/user/Music/Samples/Acoustic%20Drum%20Kits/kit/snare%20take%20"
            + std::to_string(large.size()) + ".wav\r\n";
    struct Case
    {
        const char* name;
        bool accepts;
        const std::string* list;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        { "taken", true, &small, { "text/uri-list" } },
        { "taken in pieces", true, &large, { "text/uri-list", "text/plain", "TEXT", "text/x-moz-url" } },
        { "refused", false, &small, { "text/uri-list" } },
    };
    WindowSpec spec;
    spec.frame = { 20, 20, 100, 100 };
    spec.title = "source";
    uint64_t source = ui->createWindow(spec);
    ui->showWindow(source, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropPeer peer({ 400, 300, 200, 150 }, c.accepts);
        ASSERT_TRUE(peer.display);
        std::atomic<bool> stop { false };
        DropPeer::Seen seen;
        std::thread receiver([&] { peer.run(stop, seen); });
        int asked = 0;
        DragOffer offer;
        offer.types = c.types;
        offer.provide = [&](const std::string& type, std::string& bytes) {
            ++asked;
            if (type != "text/uri-list") return false;
            bytes = *c.list;
            return true;
        };
        ASSERT_TRUE(ui->beginDragOut(source, offer));
        EXPECT_EQ(ui->moveDragOut(900, 700, 0), DragOutState::none); // the bare root takes nothing
        DragOutState state = DragOutState::none;
        for (int step = 0; step < 100 && state != (c.accepts ? DragOutState::accepted : DragOutState::refused);
             ++step) {
            state = ui->moveDragOut(450 + step % 7, 350, 0);
            Event e;
            ui->nextEvent(e, 20);
        }
        EXPECT_EQ(state, c.accepts ? DragOutState::accepted : DragOutState::refused);
        state = ui->moveDragOut(480, 360, 0);
        EXPECT_EQ(ui->dropDragOut(5000), c.accepts);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
        receiver.join();
        EXPECT_EQ(seen.enters, 1);
        EXPECT_EQ(seen.types, c.types);
        EXPECT_GE(seen.positions, 2);
        EXPECT_EQ(seen.lastX, 480);
        EXPECT_EQ(seen.lastY, 360);
        EXPECT_EQ(seen.drops, c.accepts ? 1 : 0);
        EXPECT_EQ(seen.leaves, c.accepts ? 0 : 1);
        EXPECT_EQ(asked, c.accepts ? 1 : 0);
        EXPECT_EQ(seen.readOk, c.accepts);
        EXPECT_EQ(seen.data.size(), c.accepts ? c.list->size() : 0u);
        EXPECT_TRUE(!c.accepts || seen.data == *c.list);
    }
}

// Leaving the other program's window, for the bare screen or a window of
// ours, tells it; ending the drag there drops nothing.
TEST_F(X11Transfer, ADragThatLeavesTheOtherWindowDropsNothingThere)
{
    DropPeer peer({ 400, 300, 200, 150 }, true);
    ASSERT_TRUE(peer.display);
    std::atomic<bool> stop { false };
    DropPeer::Seen seen;
    std::thread receiver([&] { peer.run(stop, seen); });
    DragOffer offer;
    offer.types = { "text/uri-list" };
    offer.provide = [](const std::string&, std::string& bytes) {
        bytes = "file:///tmp/a.wav\r\n";
        return true;
    };
    ASSERT_TRUE(ui->beginDragOut(0, offer));
    for (int step = 0; step < 50 && ui->moveDragOut(450, 350, 0) != DragOutState::accepted; ++step) {
        Event e;
        ui->nextEvent(e, 20);
    }
    EXPECT_EQ(ui->moveDragOut(900, 700, 0), DragOutState::none);
    ui->leaveDragOut();
    EXPECT_FALSE(ui->dropDragOut(1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    receiver.join();
    EXPECT_EQ(seen.enters, 1);
    EXPECT_EQ(seen.leaves, 1);
    EXPECT_EQ(seen.drops, 0);
}

} // namespace
} // namespace platform::ui
