// The whole stack on a real X server: input sent with xdotool, the loop's
// wake and timers on the real clock, child windows in another client's
// window. Skips without DISPLAY; ctest runs it under xvfb-run.
#include "platform/sys/tests/childwait.h"
#include "driver_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/views/uchildwindow.h"
#include "framework/gui/views/upopupwindow.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/app/udesktop.h"
#include "platform/ui/x11.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

bool driverX11LiveHasDisplay()
{
    // An unset DISPLAY and an empty one both count as no display; the null test must come first,
    // since the second reads the text.
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

bool driverX11LiveHasTool(const char* tool)
{
    // The shell's "command -v" ends with 0 when it finds the tool. Its output is thrown away so
    // that the test log stays readable.
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return childwait::shell(command) == 0;
}

std::string driverX11LiveOutput(const std::string& command)
{
    return childwait::shellOutput(command);
}

std::string driverX11LiveHex(uint64_t id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
}

// Whether the server shows the window. Only then has it sent the program the
// map on which a pop-up takes the pointer; the program's own expose can come
// sooner on a loaded machine.
bool driverX11LiveViewable(uint64_t window)
{
    // Callers pass the toolkit's window id, while xwininfo knows the window by the server's
    // number.
    const std::string id = driverX11LiveHex(platform::ui::backend().getNativeId(window));
    // If xwininfo fails, its complaint is dropped and the search finds nothing. The answer is then
    // false, and a caller that polls simply asks again.
    return driverX11LiveOutput("xwininfo -id " + id + " 2>/dev/null").find("Map State: IsViewable") != std::string::npos;
}

// Reads what the server told the program so far (a round trip) and takes it:
// a grab asked for at the map is in place afterwards.
void driverX11LiveCatchUp()
{
    int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
    platform::ui::backend().getPointer(x, y, buttons, modifiers);
    gController->processPendingEvents();
}

// Counts what reaches it from the main loop.
class DriverX11LiveTarget : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        // Messages with other names are not counted, but they too are answered with 1.
        if (message->isName("Timer"))
            ++timers;
        else if (message->isName("FromWorker"))
            ++posted;
        return 1;
    }
    std::atomic<int32_t> timers { 0 };
    std::atomic<int32_t> posted { 0 };
};

// Tests that call startApplication leave their clean-up to TearDown. The others install a backend
// themselves, keep app null and release what they made; TearDown then takes away just the receiver
// and the backend.
class DriverX11Live : public DriverRun
{
protected:
    void SetUp() override
    {
        if (!driverX11LiveHasDisplay()) GTEST_SKIP() << "no DISPLAY";
        DriverRun::SetUp();
    }
    void TearDown() override
    {
        if (app) {
            gEventHandler->stopIdleTimer();
            // The handlers were installed with a pointer to this window, so they come off before
            // it is released. The application goes last, after everything set up under it.
            gEventHandler->removeWindowHandlers(window);
            window->release();
            app->release();
            app = nullptr;
        }
        // The controller was given a bare pointer to the receiver, which the fixture owns. It is
        // withdrawn here, before the fixture's members are destroyed.
        UController::setEventReceiver(nullptr);
        platform::ui::setBackend(nullptr);
        if (!folder.empty()) DriverRun::TearDown();
    }

    // The application of an event script with its logging window, on X11.
    bool startApplication()
    {
        auto x11 = platform::ui::createX11Backend(nullptr);
        if (!x11) return false;
        platform::ui::setBackend(std::move(x11));
        receiver = UDriverEvents::makeLogReceiver(log);
        UController::setEventReceiver(receiver.get());
        app = new UApplication(1, "guidriver");
        platform::ui::WindowSpec desc;
        desc.frame = { 0, 0, 320, 240 };
        desc.title = "guidriver";
        // The window is made straight on the backend, and the logging window is then tied to its
        // id. That way the log records what the backend delivers.
        windowId = platform::ui::backend().createWindow(desc);
        window = UDriverEvents::makeLogWindow(log);
        gEventHandler->installWindowHandlers(window, windowId);
        gEventHandler->startIdleTimer();
        // Showing comes after the handlers are installed, so the first draw is logged; the key
        // test waits for that line to know that the window is up.
        platform::ui::backend().showWindow(windowId, true);
        return windowId != 0;
    }

    // Runs the loop until the condition holds or the time is up.
    bool pumpUntil(const std::function<bool()>& done, uint32_t ms)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The condition is tested first, so a condition that already holds needs no step of the
        // loop. Time is checked between steps, which makes the limit approximate.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            gController->processEvents();
        }
        return true;
    }

    size_t countLines(const char* prefix)
    {
        size_t n = 0;
        // Searching backwards from position 0 can match only at the start of the line, and each
        // match adds 1.
        for (const std::string& l : log.getLines())
            n += l.rfind(prefix, 0) == 0;
        return n;
    }

    // Keys, clicks and wheels: what both backends must agree on.
    static std::vector<std::string> records(const std::vector<std::string>& lines)
    {
        // The order of the lines is kept, so comparing two results also checks the sequence.
        // Draws, activations and pointer moves drop out, since a real server may send them at
        // other times or in other numbers.
        std::vector<std::string> kept;
        for (const std::string& l : lines)
            if (l.rfind("key ", 0) == 0 || l.rfind("mouse down", 0) == 0 || l.rfind("mouse up", 0) == 0
                || l.rfind("wheel ", 0) == 0)
                kept.push_back(l);
        return kept;
    }

    // Plays a script through the driver's own events scene and returns its log filtered in the
    // same way as the live one. The picture is a by-product, hence the tiny size.
    std::vector<std::string> headlessRecords(const std::string& script)
    {
        std::string path = folder + "/script.txt";
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before the driver reads it.
        std::ofstream(path) << script;
        std::string png = folder + "/out.png", logPath = folder + "/out.log";
        // A fatal ASSERT needs a function returning void. A failed run is noted here and goes on
        // to return whatever lines the log holds.
        EXPECT_EQ(runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", logPath, "--script", path }),
            UDriver::kOk)
            << errors;
        std::ifstream in(logPath);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return records(lines);
    }

    UDriverLog log;
    std::unique_ptr<UEventReceiver> receiver;
    UApplication* app = nullptr;
    UWindow* window = nullptr;
    uint64_t windowId = 0;
};

TEST_F(DriverX11Live, KeysAndClicksFromXdotoolReachTheToolkitAsTheScriptsDo)
{
    if (!driverX11LiveHasTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    // The expected lines come from the headless run rather than from a fixed list. It finishes
    // before startApplication puts its own backend, receiver and application in place.
    std::vector<std::string> want = headlessRecords("app 1\n"
                                                    "key F1\nkeyup F1\n"
                                                    // xdotool lets go of Ctrl first.
                                                    "key Control_L Ctrl\nkey a Ctrl\nkeyup Control_L\nkeyup a\n"
                                                    "down 10 20 3\nup 10 20 3\n"
                                                    "wheel 10 20 1 1\n");
    // These four lines check the yardstick itself: without them, two logs that were both empty
    // would compare equal and the test would pass.
    ASSERT_TRUE(std::find(want.begin(), want.end(), "key down {0,40,0}") != want.end());
    ASSERT_TRUE(std::find(want.begin(), want.end(), "key down {97,145,4}") != want.end());
    ASSERT_TRUE(std::find(want.begin(), want.end(), "mouse down 10,20 buttons 4 modifiers 0") != want.end());
    ASSERT_TRUE(std::find(want.begin(), want.end(), "wheel distance 1 axis 1") != want.end());

    ASSERT_TRUE(startApplication());
    ASSERT_TRUE(pumpUntil([&] { return countLines("window draw") > 0; }, 5000)) << "the window never showed";
    // Without a window argument, "xdotool key" types into whatever has the focus, so this window
    // must have it first. The wait for the activation is not checked; missing keys would fail the
    // test below.
    platform::ui::backend().setKeyboardFocus(windowId);
    pumpUntil([&] { return countLines("window activate") > 0; }, 2000);

    std::string xid = driverX11LiveHex(platform::ui::backend().getNativeId(windowId));
    ASSERT_EQ(childwait::shell("xdotool key F1 ctrl+a"), 0);
    // Six records are expected from the keys: F1 down and up, then Control and a down, and Control
    // and a up. Waiting for all of them keeps the click from mixing with the keys.
    ASSERT_TRUE(pumpUntil([&] { return records(log.getLines()).size() >= 6; }, 5000));
    // X reports a wheel step up as button 4. The second click must therefore show up as a wheel
    // line, not as another pair of mouse lines.
    ASSERT_EQ(childwait::shell("xdotool mousemove --window " + xid + " 10 20 click 3 click 4"), 0);
    EXPECT_TRUE(pumpUntil([&] { return countLines("wheel ") > 0; }, 5000));
    EXPECT_EQ(records(log.getLines()), want);
}

TEST_F(DriverX11Live, AWorkersPostedMessageWakesTheLoopAndIsDeliveredInTheNextStep)
{
    ASSERT_TRUE(startApplication());
    // The idle timer would end the wait by itself.
    gEventHandler->stopIdleTimer();
    gEventHandler->stopIdleTimer();
    // Events left from showing the window are taken first, so that the wait below starts with a
    // quiet queue.
    pumpUntil([] { return !gController->hasPendingEvents(); }, 2000);
    DriverX11LiveTarget target;
    auto began = std::chrono::steady_clock::now();
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // The message is posted before the wake, so it is already queued when the main thread
        // comes out of its wait.
        gMessenger->post(&target, new FMessage("FromWorker"));
        platform::ui::backend().wake();
    });
    platform::ui::Event event;
    bool woke = false;
    // Other events may still arrive and end a single wait, so the loop goes on until it sees the
    // wake. One wait may last 5 seconds, far longer than the worker's 150 ms.
    while (!woke && std::chrono::steady_clock::now() - began < std::chrono::seconds(5))
        woke = platform::ui::backend().nextEvent(event, 5000) && event.type == platform::ui::EventType::wake;
    auto waited = std::chrono::steady_clock::now() - began;
    // The worker uses target by reference and must end before the counters are judged and the
    // locals go away.
    worker.join();
    EXPECT_TRUE(woke);
    // Two seconds lies well above the 150 ms delay and well below the 5 second timeout, so passing
    // shows that the wake ended the wait.
    EXPECT_LT(waited, std::chrono::seconds(2));
    EXPECT_EQ(target.posted.load(), 0) << "nothing is delivered by the wait itself";
    gController->processEvents();
    EXPECT_EQ(target.posted.load(), 1);
    gEventHandler->startIdleTimer();
}

TEST_F(DriverX11Live, ATimerOfAHundredMillisecondsFiresAboutTenTimesASecond)
{
    ASSERT_TRUE(startApplication());
    DriverX11LiveTarget target;
    UTimer* timer = gController->createTimer(&target, 0, 100);
    auto began = std::chrono::steady_clock::now();
    // The condition is the elapsed second itself, so this just runs the loop for that long; the
    // 3000 ms limit is not expected to matter.
    pumpUntil([&] { return std::chrono::steady_clock::now() - began >= std::chrono::seconds(1); }, 3000);
    // The timer sends to target, a local, and so is destroyed before this function ends.
    gController->destroyTimer(timer);
    // Ten is the ideal count. Eight leaves room for late steps on a loaded machine, and 11 allows
    // one extra at the edge of the second.
    EXPECT_GE(target.timers.load(), 8);
    EXPECT_LE(target.timers.load(), 11);
}

// A plain window of another client, as a host gives one.
class DriverX11LiveHost
{
public:
    bool open()
    {
        // This is a second connection to the server, apart from the installed backend, so the
        // toolkit meets the window as a foreign one.
        connection = platform::ui::createX11Backend(nullptr);
        if (!connection) return false;
        platform::ui::WindowSpec desc;
        desc.frame = { 40, 30, 400, 300 };
        desc.flags = platform::ui::kResizable;
        desc.title = "host";
        window = connection->createWindow(desc);
        connection->showWindow(window, true);
        nativeId = connection->getNativeId(window);
        return nativeId != 0;
    }
    // The tree is asked of the server anew at every call. Errors are merged into the output, so a
    // failed comparison prints them too.
    std::string tree() { return driverX11LiveOutput("xwininfo -tree -id " + driverX11LiveHex(nativeId) + " 2>&1"); }

    // The host's window belongs to this connection and goes when it closes, so the object must
    // outlive the child placed in it.
    std::unique_ptr<platform::ui::Backend> connection;
    uint64_t window = 0;
    uint64_t nativeId = 0;
};

TEST_F(DriverX11Live, AChildWindowLivesInTheHostsWindowUntilItGoes)
{
    if (!driverX11LiveHasTool("xwininfo")) GTEST_SKIP() << "x11-utils is not installed";
    DriverX11LiveHost host;
    ASSERT_TRUE(host.open());
    auto x11 = platform::ui::createX11Backend(nullptr);
    ASSERT_TRUE(x11);
    platform::ui::setBackend(std::move(x11));
    platform::ui::Backend& b = platform::ui::backend();

    // The rectangle gives edges, not a size: 210 - 10 by 120 - 20 makes the 200x100+10+20 that
    // xwininfo should print.
    auto* child = new UChildWindow(host.nativeId, FTypes::Rect(10, 20, 210, 120), 0, "child");
    ASSERT_NE(child->getPlatformWindow(), 0u);
    EXPECT_TRUE(child->show());
    std::string childId = driverX11LiveHex(child->getEmbeddedView());
    std::string tree = host.tree();
    EXPECT_NE(tree.find("1 child:"), std::string::npos) << tree;
    EXPECT_NE(tree.find(childId + " \"child\": ()  200x100+10+20"), std::string::npos) << tree;

    // The size asked for is the one it already has. The call must still succeed, and the server
    // must still report 200 by 100.
    EXPECT_TRUE(child->resizeContent(200, 100));
    platform::ui::Rect server;
    ASSERT_TRUE(b.getForeignWindowFrame(child->getEmbeddedView(), server));
    EXPECT_EQ(server.width, 200);
    EXPECT_EQ(server.height, 100);
    // On the screen, like every window's frame: the host's origin plus the place in it.
    platform::ui::Rect hostFrame;
    ASSERT_TRUE(b.getForeignWindowFrame(host.nativeId, hostFrame));
    // With the host at 40,30, for instance, the child's frame would be 50,50 to 250,150. The
    // host's real place is asked for, since a window manager may have moved it.
    EXPECT_EQ(child->getFrame(), FTypes::Rect(hostFrame.x + 10, hostFrame.y + 20, hostFrame.x + 210, hostFrame.y + 120));

    // Whatever was queued before; then the whole window to draw.
    platform::ui::Event event;
    // Takes events until 200 ms pass without one, so the expose checked below cannot be left over
    // from showing the window.
    while (b.nextEvent(event, 200))
        ;
    auto* m = new FMessage("WindowInvalidation");
    EXPECT_EQ(child->receiveMessage(m), 1);
    m->release();
    ASSERT_TRUE(b.nextEvent(event, 1000));
    EXPECT_EQ(event.type, platform::ui::EventType::expose);
    EXPECT_EQ(event.rect.width, 200);
    EXPECT_EQ(event.rect.height, 100);

    child->release();
    tree = host.tree();
    // The release must remove the window on the server as well, not just the object here.
    EXPECT_EQ(tree.find(childId), std::string::npos) << tree;
    EXPECT_NE(tree.find("0 children."), std::string::npos) << tree;
}

TEST_F(DriverX11Live, AnOverlayAndItsHostGrowAndShrinkTogether)
{
    DriverX11LiveHost host;
    ASSERT_TRUE(host.open());
    auto x11 = platform::ui::createX11Backend(nullptr);
    ASSERT_TRUE(x11);
    platform::ui::setBackend(std::move(x11));
    platform::ui::Backend& b = platform::ui::backend();

    auto* overlay = new UChildWindow(host.nativeId, FTypes::Rect(10, 20, 210, 120), UChildWindow::kOverlay, "overlay");
    ASSERT_NE(overlay->getPlatformWindow(), 0u);
    overlay->show();
    // Both frames are measured before the change and compared by difference, so the test does not
    // depend on where the host was placed.
    platform::ui::Rect hostBefore, overlayBefore;
    ASSERT_TRUE(b.getForeignWindowFrame(host.nativeId, hostBefore));
    ASSERT_TRUE(b.getForeignWindowFrame(overlay->getEmbeddedView(), overlayBefore));
    EXPECT_EQ(overlayBefore.x, hostBefore.x + 10) << "over the host's content";
    EXPECT_EQ(overlayBefore.y, hostBefore.y + 20);

    // The overlay goes from 200x100 to 210x95, so both windows must change by +10 and -5; a host
    // of 400x300 would become 410x295.
    EXPECT_TRUE(overlay->resizeContent(210, 95));
    platform::ui::Rect hostAfter, overlayAfter;
    ASSERT_TRUE(b.getForeignWindowFrame(host.nativeId, hostAfter));
    ASSERT_TRUE(b.getForeignWindowFrame(overlay->getEmbeddedView(), overlayAfter));
    EXPECT_EQ(overlayAfter.width - overlayBefore.width, 10);
    EXPECT_EQ(overlayAfter.height - overlayBefore.height, -5);
    EXPECT_EQ(hostAfter.width - hostBefore.width, 10);
    EXPECT_EQ(hostAfter.height - hostBefore.height, -5);
    overlay->release();
}

// The pop-up holds the pointer: a click on the bare screen reaches it, and
// the shell closes it.
TEST_F(DriverX11Live, AClickOutsideAnOpenPopupClosesIt)
{
    if (!driverX11LiveHasTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    auto x11 = platform::ui::createX11Backend(nullptr);
    ASSERT_TRUE(x11);
    platform::ui::setBackend(std::move(x11));
    // This is a local, not the fixture's app, so TearDown leaves it alone and the test releases it
    // at its end.
    auto* application = new UApplication(1, "guidriver");
    application->prepareSchemes();
    auto* popup = new UPopupWindow(FTypes::Rect(40, 40, 160, 100), 0, "pop");
    popup->setCloseOnDeactivate(true);
    popup->show();
    // The id is copied now because the pop-up may no longer exist when the failure message needs
    // it.
    uint64_t id = popup->getPlatformWindow();
    // Until the server shows it; it takes the pointer then.
    ASSERT_TRUE(pumpUntil([&] { return (popup->getState() & UWindow::kDrawn) && driverX11LiveViewable(id); }, 30000));
    driverX11LiveCatchUp();
    // The pop-up covers 40,40 to 160,100, so a click at 700,600 is well outside it.
    ASSERT_EQ(childwait::shell("xdotool mousemove 700 600 click 1"), 0);
    // The desktop's list is asked instead of the pop-up, whose pointer may be stale once it has
    // closed.
    bool closed = pumpUntil([&] { return gDesktop->getPopupPlane()->getWindows().empty(); }, 5000);
    EXPECT_TRUE(closed) << "window " << id;
    for (UWindow* w : gDesktop->getAllWindows())
        w->close();
    application->release();
}

// The open menu holds the pointer: a click where no window of ours is still
// reaches the program, and cancels the menu.
TEST_F(DriverX11Live, AClickOutsideAnOpenMenuCancelsIt)
{
    if (!driverX11LiveHasTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    auto x11 = platform::ui::createX11Backend(nullptr);
    ASSERT_TRUE(x11);
    platform::ui::setBackend(std::move(x11));
    auto* application = new UApplication(1, "guidriver");
    application->prepareSchemes();
    auto* menu = new UMenu("Menu");
    menu->addItem("First");
    menu->addItem("Second");
    bool clicked = false;
    bool gaveUp = false;
    // A bound on a loaded machine, not a measure: the server may be slow.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The menu's popup call below returns only when the menu is done, so the click has to be made
    // from inside its loop. Each call of this runner is one step; false tells the menu to give up.
    UMenuWindow::setStepRunner([&] {
        UMenuWindow* open = UMenuWindow::getOpen();
        // Once the server shows the menu and the menu took the pointer, click far from it.
        if (!clicked && open && (open->getState() & UWindow::kDrawn) && !gController->hasPendingEvents()
            && driverX11LiveViewable(open->getPlatformWindow())) {
            driverX11LiveCatchUp();
            // The flag is set only if xdotool succeeded, so a failed attempt is tried again in a
            // later step.
            clicked = childwait::shell("xdotool mousemove 700 600 click 1") == 0;
        }
        // With nothing queued a short sleep keeps the loop from spinning and leaves the server
        // time to work.
        if (!gController->hasPendingEvents())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        gController->processEvents();
        gaveUp = std::chrono::steady_clock::now() > deadline;
        return !gaveUp;
    });
    // An arbitrary mark: a cancelled menu must leave the caller's tag as it was, and the check
    // below looks for the same value.
    int32_t tag = -7;
    int32_t answer = menu->popup(FTypes::Point(40, 40), -1, &tag);
    // The runner refers to locals of this test by reference, so it is taken out before they go.
    UMenuWindow::setStepRunner(nullptr);
    EXPECT_TRUE(clicked);
    // An answer of -1 alone does not prove the click worked, so giving up at the deadline is ruled
    // out separately.
    EXPECT_FALSE(gaveUp) << "the click did not reach the menu";
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(tag, -7);
    EXPECT_EQ(UMenuWindow::getOpen(), nullptr);
    menu->release();
    for (UWindow* w : gDesktop->getAllWindows())
        w->close();
    application->release();
}

} // namespace
