// The built player with the sampler, on the real X11 backend under the
// virtual server of the `_xvfb` ctest entry, as it meets the rest of the
// desktop: its start-up screen and about box, a file dragged out of the
// editor's browser onto another program's window, and a large text pasted
// from another program into the editor and copied back out. The other
// programs are X clients of our own and xclip; the pointer and the keys go
// through the server (xdotool).
#include "quendrix_program_support.h"
#include "x11_watch.h"

#include "platform/fonts/tests/testfonts.h"
#include "platform/launch/launch.h"

#include <gtest/gtest.h>
// After the test framework: Xlib's macros would clash with its names.
#include "platform/ui/tests/x11_peers.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::ui::x11peers::DropPeer;

// The sampler's editor window: its title, and where its pages sit below the
// player's menu strip.
constexpr const char* kDesktopEditorTitle = "Brisel 3";
constexpr int32_t kDesktopStripHeight = 20;

struct DesktopArea
{
    Window window = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class QuendrixEditorX11Desktop : public quendrixtest::QuendrixProgram
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the _xvfb ctest entry runs these)";
        if (platform::launch::findOnPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        if (!testfonts::available()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        QuendrixProgram::SetUp();
        display = x11watch::open();
        ASSERT_NE(display, nullptr);
    }

    void TearDown() override
    {
        if (display) XCloseDisplay(display);
        QuendrixProgram::TearDown();
    }

    static bool waitFor(const std::function<bool()>& done, int32_t ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }

    static bool tool(const char* program, const std::vector<std::string>& args)
    {
        std::vector<char*> argv { const_cast<char*>(program) };
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ) != 0) return false;
        int status = 0;
        return childwait::waitFor(pid, status, program, std::chrono::seconds(60)) && WIFEXITED(status)
               && WEXITSTATUS(status) == 0;
    }

    static bool pointerTo(int32_t x, int32_t y)
    {
        return tool("xdotool", { "mousemove", std::to_string(x), std::to_string(y) });
    }

    DesktopArea areaOf(Window w)
    {
        DesktopArea a;
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(display, w, &attributes)) return a;
        Window ignored = 0;
        a.window = w;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &a.x, &a.y, &ignored);
        a.width = attributes.width;
        a.height = attributes.height;
        return a;
    }

    // The window's name as UTF-8: ours are UTF8_STRING, which XFetchName
    // does not give.
    std::string titleOf(Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(
                display, w, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data)
                == Success
            && data && format == 8)
            title.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        return title;
    }

    // The shown top-level windows, bottom first, with their names (under a
    // window manager, the windows in its frames).
    std::vector<std::pair<DesktopArea, std::string>> topLevels()
    {
        std::vector<std::pair<DesktopArea, std::string>> found;
        for (Window w : x11watch::topLevels(display))
            found.emplace_back(areaOf(w), titleOf(w));
        return found;
    }

    bool findWindow(const std::string& title, DesktopArea& area, int32_t width = 0)
    {
        for (const auto& [a, name] : topLevels())
            if (name == title && (!width || a.width == width)) {
                area = a;
                return true;
            }
        return false;
    }

    // The screen's pixels in the area, 0xRRGGBB.
    std::vector<uint32_t> pixels(const DesktopArea& a, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        std::vector<uint32_t> out;
        XImage* image = XGetImage(display, DefaultRootWindow(display), a.x + x, a.y + y, unsigned(width),
            unsigned(height), AllPlanes, ZPixmap);
        if (!image) return out;
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
                out.push_back(uint32_t(XGetPixel(image, column, row)) & 0xFFFFFFu);
        XDestroyImage(image);
        return out;
    }

    static int32_t countBright(const std::vector<uint32_t>& pixels)
    {
        int32_t n = 0;
        for (uint32_t p : pixels)
            n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
        return n;
    }

    void closeWindow(Window w)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, w, False, NoEventMask, &e);
        XFlush(display);
    }

    // The editor drawn; at a first start, once its preferences dialog (which
    // would cover the browser) has come and been closed.
    bool waitForEditor(DesktopArea& editor, bool firstStart)
    {
        if (!waitFor([&] { return findWindow(kDesktopEditorTitle, editor); }, 120000)) return false;
        DesktopArea preferences;
        if (firstStart) {
            if (!waitFor([&] { return findWindow("Preferences", preferences); }, 60000)) return false;
            closeWindow(preferences.window);
            if (!waitFor([&] { return !findWindow("Preferences", preferences); }, 10000)) return false;
        }
        // Drawn: more than one colour in its pages.
        return waitFor(
            [&] {
                const std::vector<uint32_t> p = pixels(editor, 0, kDesktopStripHeight, 400, 100);
                return !p.empty() && std::count(p.begin(), p.end(), p.front()) < int32_t(p.size());
            },
            60000);
    }

    // Clicks a place of the editor's pages (below the strip).
    static void clickPage(const DesktopArea& editor, int32_t x, int32_t y)
    {
        ASSERT_TRUE(pointerTo(editor.x + x, editor.y + kDesktopStripHeight + y));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(tool("xdotool", { "click", "1" }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // The program's own errors in what it wrote to stderr: a sanitizer's
    // report of a memory fault.
    static bool hasMemoryFault(const std::string& errors)
    {
        return errors.find("ERROR: AddressSanitizer") != std::string::npos
            || errors.find("runtime error:") != std::string::npos;
    }

    quendrixtest::RunOptions onDisplay()
    {
        quendrixtest::RunOptions options;
        options.ui = quendrixtest::RunOptions::Ui::Display;
        options.display = std::getenv("DISPLAY");
        options.timeoutSeconds = 240;
        return options;
    }

    Display* display = nullptr;
};

} // namespace

// The start-up screen, the bundle's picture without a name, comes before the
// editor and goes once the plug-in has loaded; at the second start over the
// same settings the strip's first menu opens the about box, which now names
// the plug-in at its foot and goes with a click.
TEST_F(QuendrixEditorX11Desktop, TheStartUpScreenComesFirstAndTheAboutBoxNamesThePlugIn)
{
    for (int32_t start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        quendrixtest::RunOptions options = onDisplay();
        bool screenFirst = false;
        int32_t screenNameBright = -1;
        bool screenGone = false;
        bool aboutShown = false;
        int32_t aboutNameBright = -1;
        bool aboutGone = false;
        options.whileRunning = [&](pid_t child) {
            // In a lambda of its own: a failed assertion still ends the child.
            [&] {
                DesktopArea screen, editor;
                ASSERT_TRUE(waitFor(
                    [&] {
                        return findWindow("Quendrix Standalone", screen, 400)
                            || findWindow(kDesktopEditorTitle, editor);
                    },
                    120000));
                screenFirst = screen.window && !findWindow(kDesktopEditorTitle, editor);
                if (screenFirst) {
                    EXPECT_EQ(screen.height, 240);
                    screenNameBright = countBright(pixels(screen, 0, 215, 400, 25));
                }
                ASSERT_TRUE(waitForEditor(editor, start == 1));
                screenGone = !findWindow("Quendrix Standalone", screen, 400);
                if (start == 2) {
                    // The strip's first menu opened, then its first item clicked.
                    ASSERT_TRUE(pointerTo(editor.x + 40, editor.y + kDesktopStripHeight / 2));
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    ASSERT_TRUE(tool("xdotool", { "mousedown", "1" }));
                    DesktopArea menu;
                    const bool opened = waitFor([&] { return findWindow("Menu", menu); }, 10000);
                    ASSERT_TRUE(tool("xdotool", { "mouseup", "1" }));
                    ASSERT_TRUE(opened) << "the strip's first menu opened";
                    ASSERT_TRUE(pointerTo(menu.x + 40, menu.y + 8));
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    ASSERT_TRUE(tool("xdotool", { "click", "1" }));
                    DesktopArea about;
                    aboutShown = waitFor([&] { return findWindow("Quendrix Standalone", about, 400); }, 10000);
                    if (aboutShown) {
                        waitFor(
                            [&] {
                                aboutNameBright = countBright(pixels(about, 0, 215, 400, 25));
                                return aboutNameBright > 20;
                            },
                            10000);
                        ASSERT_TRUE(pointerTo(about.x + 200, about.y + 100));
                        ASSERT_TRUE(tool("xdotool", { "click", "1" }));
                        aboutGone = waitFor([&] { return !findWindow("Quendrix Standalone", about, 400); }, 10000);
                    }
                }
            }();
            kill(child, SIGTERM);
        };
        const quendrixtest::QuendrixRun run = QuendrixProgram::run(quendrixtest::builtProgram(), options);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(screenFirst) << "the start-up screen came before the editor";
        EXPECT_EQ(screenNameBright, 0) << "no plug-in's name on the start-up screen";
        EXPECT_TRUE(screenGone);
        if (start == 2) {
            EXPECT_TRUE(aboutShown);
            EXPECT_GT(aboutNameBright, 20) << "the plug-in's name in white at the foot";
            EXPECT_TRUE(aboutGone);
        }
    }
}

// Two files in the home folder; the browser (the Import page) shows the
// home folder's files, and one of them dragged out of the editor onto
// another program's window arrives there as its file URL.
TEST_F(QuendrixEditorX11Desktop, AFileDraggedOutOfTheBrowserReachesAnotherProgram)
{
    const fs::path home = root / "home";
    const std::vector<uint8_t> wave = { 'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0,
        0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0 };
    quendrixtest::writeBytes(home / "kick.wav", wave);
    quendrixtest::writeBytes(home / "snare 1.wav", wave);
    quendrixtest::RunOptions options = onDisplay();
    // The settings live beside the home folder, so that it holds the two files only.
    const std::string xdg = (root / "xdg").string();
    options.environment = { { "XDG_CONFIG_HOME", xdg + "/config" },
                            { "XDG_DATA_HOME", xdg + "/data" },
                            { "XDG_CACHE_HOME", xdg + "/cache" } };
    DropPeer peer({ 1000, 300, 300, 200 }, true);
    ASSERT_NE(peer.display, nullptr);
    std::atomic<bool> stop { false };
    DropPeer::Seen seen;
    // The receiver's thread starts once the program is forked: a child forked
    // beside a running thread can find the allocator's lock held forever.
    std::thread receiver;
    options.whileRunning = [&](pid_t child) {
        receiver = std::thread([&] { peer.run(stop, seen); });
        // In a lambda of its own: a failed assertion still ends the child.
        [&] {
            DesktopArea editor;
            ASSERT_TRUE(waitForEditor(editor, true));
            clickPage(editor, 311, 17); // the "Import" page
            clickPage(editor, 65, 218); // the home folder in the tree: the list shows its files
            // The second row of the list, "snare 1.wav", carried out to the other program, once
            // it is drawn: the list fills after the folder's scan, late on a loaded machine.
            ASSERT_TRUE(waitFor(
                [&] {
                    const std::vector<uint32_t> row = pixels(editor, 320, kDesktopStripHeight + 197, 120, 10);
                    return !row.empty() && std::count(row.begin(), row.end(), row.front()) < int32_t(row.size());
                },
                60000))
                << "the list shows no second row";
            const int32_t x = editor.x + 344;
            const int32_t y = editor.y + kDesktopStripHeight + 202;
            ASSERT_TRUE(pointerTo(x, y));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ASSERT_TRUE(tool("xdotool", { "mousedown", "1" }));
            for (int32_t step = 1; step <= 6; ++step) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ASSERT_TRUE(pointerTo(x + step * 4, y));
            }
            for (int32_t step = 1; step <= 10; ++step) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ASSERT_TRUE(pointerTo(x + (1100 - x) * step / 10, y + (380 - y) * step / 10));
            }
            // The receiver answers on its own thread, late on a loaded machine:
            // the drop waits until it has answered a position over its window,
            // then one more after a last small move.
            const bool reached = waitFor([&] { return seen.answered.load() > 0; }, 30000);
            if (reached) {
                const int answered = seen.answered.load();
                pointerTo(1101, 381);
                waitFor([&] { return seen.answered.load() > answered; }, 10000);
            }
            ASSERT_TRUE(tool("xdotool", { "mouseup", "1" }));
            ASSERT_TRUE(reached) << "the drag never reached the other program";
            // Until the other program took the drop (or the drag ended there).
            waitFor([&] { return seen.ended.load() > 0; }, 30000);
        }();
        kill(child, SIGTERM);
    };
    const quendrixtest::QuendrixRun run = QuendrixProgram::run(quendrixtest::builtProgram(), options);
    stop = true;
    if (receiver.joinable())
        receiver.join();
    EXPECT_FALSE(hasMemoryFault(run.errors)) << run.errors;
    EXPECT_GE(seen.enters, 1) << run.errors;
    EXPECT_EQ(seen.types, std::vector<std::string> { "text/uri-list" });
    EXPECT_EQ(seen.drops, 1);
    EXPECT_TRUE(seen.readOk);
    EXPECT_EQ(seen.data, "file://" + home.string() + "/snare%201.wav\r\n");
}

// The unmanaged windows shown that hold the point (global; anywhere for a
// negative x), of one list row's height: the drag's picture of a browser entry.
std::vector<DesktopArea> desktopRowPicturesAt(Display* display, int32_t x, int32_t y)
{
    constexpr int32_t kRowHeight = 16;
    std::vector<DesktopArea> found;
    XSync(display, False);
    Window rootReturn = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &list, &count) || !list) return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a {};
        if (!XGetWindowAttributes(display, list[i], &a) || a.map_state != IsViewable || !a.override_redirect
            || a.height != kRowHeight)
            continue;
        if (x < 0 || (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height))
            found.push_back({ list[i], a.x, a.y, a.width, a.height });
    }
    XFree(list);
    return found;
}

// A browser entry dragged: its picture (the entry as the list draws it, a
// row high) comes in a window of its own under the pointer, keeps its place
// under it over the editor and beyond it, and goes at the drop, here where
// no program takes it.
TEST_F(QuendrixEditorX11Desktop, ADraggedBrowserEntryShowsItsPictureUnderThePointerUntilTheDrop)
{
    const fs::path home = root / "home";
    const std::vector<uint8_t> wave = { 'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0,
        0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0 };
    quendrixtest::writeBytes(home / "kick.wav", wave);
    quendrixtest::writeBytes(home / "snare 1.wav", wave);
    quendrixtest::RunOptions options = onDisplay();
    const std::string xdg = (root / "xdg").string();
    options.environment = { { "XDG_CONFIG_HOME", xdg + "/config" },
                            { "XDG_DATA_HOME", xdg + "/data" },
                            { "XDG_CACHE_HOME", xdg + "/cache" } };
    struct Seen
    {
        int32_t x, y;
        std::vector<DesktopArea> pictures;
    };
    std::vector<Seen> during;
    std::vector<DesktopArea> before, after;
    options.whileRunning = [&](pid_t child) {
        // In a lambda of its own: a failed assertion still ends the child.
        [&] {
            DesktopArea editor;
            ASSERT_TRUE(waitForEditor(editor, true));
            clickPage(editor, 311, 17); // the "Import" page
            clickPage(editor, 65, 218); // the home folder in the tree: the list shows its files
            ASSERT_TRUE(waitFor(
                [&] {
                    const std::vector<uint32_t> row = pixels(editor, 320, kDesktopStripHeight + 197, 120, 10);
                    return !row.empty() && std::count(row.begin(), row.end(), row.front()) < int32_t(row.size());
                },
                60000))
                << "the list shows no second row";
            const int32_t x = editor.x + 344;
            const int32_t y = editor.y + kDesktopStripHeight + 202;
            ASSERT_TRUE(pointerTo(x, y));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            before = desktopRowPicturesAt(display, x, y);
            ASSERT_TRUE(tool("xdotool", { "mousedown", "1" }));
            for (int32_t step = 1; step <= 6; ++step) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ASSERT_TRUE(pointerTo(x + step * 4, y));
            }
            // Over the editor, then out of it to where no window is.
            const std::vector<std::pair<int32_t, int32_t>> places { { x + 60, y + 30 }, { x + 140, y + 90 },
                { 1450, 880 }, { 1500, 900 } };
            for (const auto& place : places) {
                const int32_t px = place.first, py = place.second;
                ASSERT_TRUE(pointerTo(px, py));
                Seen seen { px, py, {} };
                // Until the picture has followed, late on a loaded machine.
                waitFor(
                    [&] {
                        seen.pictures = desktopRowPicturesAt(display, px, py);
                        return !seen.pictures.empty();
                    },
                    5000);
                during.push_back(seen);
            }
            ASSERT_TRUE(tool("xdotool", { "mouseup", "1" }));
            waitFor([&] { return desktopRowPicturesAt(display, -1, 0).empty(); }, 5000);
            after = desktopRowPicturesAt(display, -1, 0);
        }();
        kill(child, SIGTERM);
    };
    const quendrixtest::QuendrixRun run = QuendrixProgram::run(quendrixtest::builtProgram(), options);
    EXPECT_FALSE(hasMemoryFault(run.errors)) << run.errors;
    EXPECT_TRUE(before.empty()) << "no picture before the drag";
    ASSERT_EQ(during.size(), 4u) << run.errors;
    int32_t grabX = 0, grabY = 0;
    for (size_t i = 0; i < during.size(); ++i) {
        SCOPED_TRACE("at " + std::to_string(during[i].x) + "," + std::to_string(during[i].y));
        ASSERT_EQ(during[i].pictures.size(), 1u) << "one window of the picture's size under the pointer";
        const DesktopArea& picture = during[i].pictures[0];
        EXPECT_GT(picture.width, 40) << "the entry's row";
        // The pointer stays where it took the entry.
        if (i == 0) {
            grabX = during[i].x - picture.x;
            grabY = during[i].y - picture.y;
        } else {
            EXPECT_EQ(during[i].x - picture.x, grabX);
            EXPECT_EQ(during[i].y - picture.y, grabY);
        }
    }
    EXPECT_TRUE(after.empty()) << "gone after the drop";
}

// A text of 1.5 MB on one line, copied in xclip (which gives it in INCR
// pieces), pasted into the browser's filter field, and copied from there
// back out to xclip (which takes ours in pieces too): whole both ways.
TEST_F(QuendrixEditorX11Desktop, ALargeTextPastesIntoTheEditorAndCopiesBackOutWhole)
{
    if (platform::launch::findOnPath("xclip").empty()) GTEST_SKIP() << "xclip is not installed";
    std::string text;
    while (text.size() < 1536 * 1024)
        text += "pad " + std::to_string(text.size()) + " \xC3\xA4 ";
    const fs::path in = root / "in.txt";
    const fs::path out = root / "out.txt";
    std::ofstream(in, std::ios::binary) << text;
    quendrixtest::RunOptions options = onDisplay();
    bool copied = false;
    options.whileRunning = [&](pid_t child) {
        // In a lambda of its own: a failed assertion still ends the child.
        [&] {
            DesktopArea editor;
            ASSERT_TRUE(waitForEditor(editor, true));
            clickPage(editor, 311, 17); // the "Import" page
            clickPage(editor, 412, 118); // its filter field
            ASSERT_TRUE(tool("xclip", { "-l", "1", "-selection", "clipboard", "-i", in.string() }));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ASSERT_TRUE(tool("xdotool", { "key", "ctrl+v" }));
            // A mark typed after the pasted text shows that what comes back
            // is our copy, not xclip's value.
            ASSERT_TRUE(tool("xdotool", { "key", "End", "type", "Z" }));
            ASSERT_TRUE(tool("xdotool", { "key", "ctrl+a", "ctrl+c" }));
            // The keys are taken in turn, slowly with a text this long: until
            // then nobody owns the clipboard (xclip went after one request).
            const std::string read = "timeout 20 xclip -o -selection clipboard > '" + out.string() + "'";
            copied = waitFor([&] { return childwait::shell(read, std::chrono::seconds(30)) == 0; }, 60000);
        }();
        kill(child, SIGTERM);
    };
    const quendrixtest::QuendrixRun run = QuendrixProgram::run(quendrixtest::builtProgram(), options);
    EXPECT_FALSE(hasMemoryFault(run.errors)) << run.errors;
    ASSERT_TRUE(copied);
    const std::string back = quendrixtest::readText(out);
    EXPECT_EQ(back.size(), text.size() + 1);
    EXPECT_TRUE(back == text + "Z");
}

// The first start's Preferences: the output table shows the first of the
// sampler's outputs with a scroll bar beside them; a click on the bar's
// down arrow moves the rows up by one whole row.
TEST_F(QuendrixEditorX11Desktop, ThePreferencesOutputTableScrollsByWholeRows)
{
    quendrixtest::RunOptions options = onDisplay();
    int32_t shift = -1;
    bool barMoved = false;
    options.whileRunning = [&](pid_t child) {
        [&] {
            DesktopArea preferences;
            ASSERT_TRUE(waitFor([&] { return findWindow("Preferences", preferences); }, 120000));
            // The rows' columns left of the bar, and the bar, in the dialog.
            auto rows = [&] { return pixels(preferences, 20, 80, 280, 80); };
            auto bar = [&] { return pixels(preferences, 303, 80, 12, 80); };
            std::vector<uint32_t> before;
            ASSERT_TRUE(waitFor(
                [&] {
                    before = rows();
                    return !before.empty() && std::count(before.begin(), before.end(), before.front())
                        < int32_t(before.size());
                },
                60000))
                << "the table shows no rows";
            // The rows once they are drawn whole: two takes alike.
            waitFor(
                [&] {
                    const std::vector<uint32_t> first = rows();
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    before = rows();
                    return before == first;
                },
                10000);
            const std::vector<uint32_t> barBefore = bar();
            ASSERT_TRUE(pointerTo(preferences.x + 309, preferences.y + 153));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            ASSERT_TRUE(tool("xdotool", { "click", "1" }));
            // The rows after the step are those before, moved up by the shift.
            waitFor(
                [&] {
                    const std::vector<uint32_t> after = rows();
                    if (after.size() != before.size() || after == before)
                        return false;
                    for (int32_t h = 1; h < 40; ++h) {
                        bool same = true;
                        for (int32_t line = 0; line + h < 80 && same; ++line)
                            same = std::equal(after.begin() + line * 280, after.begin() + line * 280 + 280,
                                              before.begin() + (line + h) * 280);
                        if (same) {
                            shift = h;
                            return true;
                        }
                    }
                    return false;
                },
                10000);
            barMoved = bar() != barBefore;
            closeWindow(preferences.window);
        }();
        kill(child, SIGTERM);
    };
    const quendrixtest::QuendrixRun run = QuendrixProgram::run(quendrixtest::builtProgram(), options);
    EXPECT_FALSE(hasMemoryFault(run.errors)) << run.errors;
    // A row of the table's font: more than a few pixels, less than two rows.
    EXPECT_GE(shift, 12) << "the rows moved by part of a row";
    EXPECT_LE(shift, 20);
    EXPECT_TRUE(barMoved) << "the bar's thumb stays where it was";
}
