// Transfers to and from other programs: clipboard values larger than one X
// request, both ways, and drags of ours dropped on another program's window.
// The other program is a second X client of our own (plain Xlib on a
// connection and thread of its own), or xclip. Every test skips without DISPLAY; ctest runs them under
// xvfb-run.
#include <gtest/gtest.h>

#include "platform/sys/tests/childwait.h"
#include "platform/ui/ui.h"
#include "platform/ui/x11.h"
#include "platform/ui/tests/x11_peers.h"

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

using x11peers::DropPeer;
using x11peers::TransferPeer;
using x11peers::TransferSeen;
using x11peers::transferNowMs;
using x11peers::transferText;

// Until the other program took the end of the drag (its leave or its drop),
// within a bound for a loaded machine.
void x11TransferAwaitEnd(const x11peers::DropPeer::Seen& seen)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (seen.ended.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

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

    static bool hasXclip() { return childwait::shell("command -v xclip >/dev/null 2>&1") == 0; }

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
    whilePumping([&] { rc = childwait::shell("xclip -o -selection clipboard > '" + out + "'"); });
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
    ASSERT_EQ(childwait::shell("xclip -l 1 -selection clipboard -i '" + in + "'"), 0);
    std::string pasted = "ours";
    // Until xclip owns the selection: a bound for a loaded machine.
    for (int attempt = 0; attempt < 600 && (pasted.empty() || pasted == "ours"); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pasted = ui->getClipboardText();
    }
    EXPECT_EQ(pasted.size(), text.size());
    EXPECT_TRUE(pasted == text);
    childwait::shell("rm -rf '" + std::string(folder) + "'");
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
    WindowSpec window;
    window.frame = { 20, 20, 100, 100 };
    window.title = "source";
    uint64_t source = ui->createWindow(window);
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
        for (int step = 0; step < 1500 && state != (c.accepts ? DragOutState::accepted : DragOutState::refused);
             ++step) {
            state = ui->moveDragOut(450 + step % 7, 350, 0);
            Event e;
            ui->nextEvent(e, 20);
        }
        EXPECT_EQ(state, c.accepts ? DragOutState::accepted : DragOutState::refused);
        state = ui->moveDragOut(480, 360, 0);
        EXPECT_EQ(ui->dropDragOut(5000), c.accepts);
        x11TransferAwaitEnd(seen);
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
    for (int step = 0; step < 1500 && ui->moveDragOut(450, 350, 0) != DragOutState::accepted; ++step) {
        Event e;
        ui->nextEvent(e, 20);
    }
    EXPECT_EQ(ui->moveDragOut(900, 700, 0), DragOutState::none);
    ui->leaveDragOut();
    EXPECT_FALSE(ui->dropDragOut(1000));
    x11TransferAwaitEnd(seen);
    stop = true;
    receiver.join();
    EXPECT_EQ(seen.enters, 1);
    EXPECT_EQ(seen.leaves, 1);
    EXPECT_EQ(seen.drops, 0);
}

} // namespace
} // namespace platform::ui
