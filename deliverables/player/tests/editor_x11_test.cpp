#include "platform/launch/launch.h"
#include "platform/fonts/tests/testfonts.h"
#include "platform/image/png.h"
#include "platform/image/tests/goldenpicture.h"
#include "platform/sys/tests/childwait.h"
#include "x11_watch.h"

#ifdef BRISEL_HAVE_JACK
#include "platform/sys/tests/jacktestserver.h"

#include <jack/midiport.h>
#endif

#include <gtest/gtest.h>
// After the test framework: Xlib's macros would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// The sampler's editor on the real X11 backend, in the built player and in
// our own X11 test host, each a process of its own: found in the display's
// window tree, looked at and clicked and typed into through the server as a
// user would (xdotool), under the virtual server of the `_xvfb` ctest entry.

namespace fs = std::filesystem;

namespace {

constexpr int32_t kEditorWidth = 800;
constexpr int32_t kEditorHeight = 580;
constexpr int32_t kMacroHeight = 400;
constexpr int32_t kStripHeight = 20;
// The options page's count of the most voices at once, in the editor.
constexpr int32_t kPeakVoicesLeft = 335;
constexpr int32_t kPeakVoicesTop = 330;
constexpr int32_t kPeakVoicesWidth = 45;

bool waitUntil(const std::function<bool()>& done, int32_t ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// What a check waits for shows within this long on a loaded machine; a
// check that something does not show looks for it as long.
constexpr int32_t kShownWithin = 10000;

// True when `shown` stays false the whole time a check waits for a thing to show.
bool staysUnshown(const std::function<bool()>& shown, int32_t ms = kShownWithin)
{
    return !waitUntil(shown, ms);
}

// A picture once the program has drawn what it will: two takes a little
// apart alike and `ready` true of it, within the deadline; a check that
// compares what is drawn waits for this, never a fixed sleep. On a busy
// machine the program draws late, not differently.
std::vector<uint32_t> settledPicture(const std::function<std::vector<uint32_t>()>& take,
                                     const std::function<bool(const std::vector<uint32_t>&)>& ready, int32_t ms = 10000)
{
    std::vector<uint32_t> picture;
    waitUntil(
        [&] {
            const std::vector<uint32_t> first = take();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            picture = take();
            return !picture.empty() && picture == first && ready(picture);
        },
        ms);
    return picture;
}


// Runs xdotool with the arguments to its end; true on exit 0.
bool xdotool(const std::vector<std::string>& args)
{
    std::vector<char*> argv { const_cast<char*>("xdotool") };
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return childwait::waitFor(pid, status, "xdotool " + (args.empty() ? std::string() : args[0]),
                              std::chrono::seconds(60))
           && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Area
{
    Window window = 0;
    int32_t x = 0; // on the screen
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A process of its own, with the environment of a user's session plus ours.
struct Child
{
    pid_t pid = -1;
    std::string program;

    bool start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        // "NAME=" alone takes the variable out.
        for (const std::string& e : extraEnv) {
            const std::string key = e.substr(0, e.find('=') + 1);
            std::erase_if(env, [&](const std::string& have) { return have.rfind(key, 0) == 0; });
            if (e.size() > key.size())
                env.push_back(e);
        }
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        program = args.empty() ? std::string() : args[0];
        return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0;
    }

    // The exit status once it ended within the time; -1 when it did not (its
    // stacks are then printed, it is killed and the test fails).
    int32_t wait(int32_t ms)
    {
        int status = 0;
        const bool ended = childwait::waitFor(pid, status, program, std::chrono::milliseconds(ms));
        pid = -1;
        return ended ? childwait::exitCode(status) : -1;
    }

    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

class EditorX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (the _xvfb ctest entry runs these)";
        if (platform::launch::findOnPath("xdotool").empty())
            GTEST_SKIP() << "xdotool is not installed";
        if (!testfonts::available())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        display = x11watch::open();
        ASSERT_NE(display, nullptr);
        char pattern[] = "/tmp/editor-x11-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "home");
    }

    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }

    std::vector<std::string> sessionEnv() const
    {
        const std::string home = (root / "home").string();
        // A user's session and a real host set no variable of ours.
        return { "BRISEL_UI=", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                 "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
                 "XDG_RUNTIME_DIR=" + (root / "home").string() };
    }

    Area areaOf(Window w)
    {
        Area a;
        a.window = w;
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(display, w, &attributes))
            return {};
        Window ignored = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &a.x, &a.y, &ignored);
        a.width = attributes.width;
        a.height = attributes.height;
        return a;
    }

    std::vector<Window> childrenOf(Window w)
    {
        Window rootReturn = 0, parent = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> result;
        if (XQueryTree(display, w, &rootReturn, &parent, &list, &count) && list) {
            result.assign(list, list + count);
            XFree(list);
        }
        return result;
    }

    bool viewable(Window w)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable;
    }

    // The editor: the deepest shown window below a shown top-level window
    // that is at least as wide as the editor. Also gives that top-level window.
    bool findEditor(Area& top, Area& editor)
    {
        for (Window t : x11watch::topLevels(display)) {
            Window deepest = 0;
            std::function<void(Window, int)> walk = [&](Window w, int depth) {
                for (Window c : childrenOf(w)) {
                    if (!viewable(c) || areaOf(c).width < kEditorWidth)
                        continue;
                    if (depth >= 1)
                        deepest = c;
                    walk(c, depth + 1);
                }
            };
            walk(t, 1);
            if (deepest) {
                top = areaOf(t);
                editor = areaOf(deepest);
                return true;
            }
        }
        return false;
    }

    // The window's pixels as the screen shows them.
    bool grab(const Area& a, std::vector<uint32_t>& pixels)
    {
        XImage* image = XGetImage(display, a.window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        pixels.resize(size_t(a.width) * size_t(a.height));
        for (int32_t y = 0; y < a.height; ++y)
            for (int32_t x = 0; x < a.width; ++x)
                pixels[size_t(y) * size_t(a.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
        XDestroyImage(image);
        return true;
    }

    bool oneColour(const std::vector<uint32_t>& pixels)
    {
        return x11watch::coloursUpTo(pixels, 2) <= 1;
    }

    // The editor as drawn: its window found and more than one colour in it.
    bool waitForDrawnEditor(Area& top, Area& editor, int32_t width, int32_t height)
    {
        return waitUntil(
            [&] {
                std::vector<uint32_t> pixels;
                return findEditor(top, editor) && editor.width == width && editor.height == height
                    && grab(editor, pixels) && !oneColour(pixels);
            },
            90000);
    }

    void click(const Area& editor, int32_t x, int32_t y)
    {
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + x), std::to_string(editor.y + y) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool({ "click", "1" }));
    }

    // The import page's list opened on the folder writeDragSample made, by a
    // double click on its row at (x, y) on the screen, where its sample's row
    // then lies.
    void openDragSampleFolder(const Area& editor, int32_t x, int32_t y)
    {
        click(editor, 312, 18); // "Import"
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        click(editor, 65, 218); // the home folder in the tree
        auto rowShown = [&] {
            const std::vector<uint32_t> row = pixelsIn(editor, 320, 179, 120, 10);
            return !row.empty() && !oneColour(row);
        };
        ASSERT_TRUE(waitUntil(rowShown, 60000)) << "the list shows no row";
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(x), std::to_string(y) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool({ "click", "--repeat", "2", "--delay", "80", "1" })); // into "0drag"
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_TRUE(waitUntil(rowShown, 60000)) << "the folder shows no sample";
    }

    void expectMatchesGolden(const Area& editor, const char* name)
    {
        const std::string golden = std::string(BRISEL_SOURCE_DIR) + "/deliverables/player/tests/golden/" + name;
        // Shapes match; glyph edges may move by a shade between library versions.
        const int32_t allowed = editor.width * editor.height / 100;
        std::vector<uint32_t> pixels;
        std::string error;
        int32_t off = -1;
        // A page just shown may take a few idle passes to draw whole on a
        // loaded machine (the macro page's zones follow the keyboard's scroll
        // once it is laid out): the picture is taken again until it settles.
        waitUntil(
            [&] {
                if (!grab(editor, pixels))
                    return false;
                off = countPixelsOffGolden(pixels, editor.width, editor.height, golden, 24, error);
                return off >= 0 && off <= allowed;
            },
            10000);
        ASSERT_FALSE(pixels.empty()) << "no picture of the editor";
        EXPECT_FALSE(oneColour(pixels));
        ASSERT_GE(off, 0) << error;
        EXPECT_LE(off, allowed) << off << " pixels differ from " << name;
    }

    // The checks both hosts pass: the main page drawn as its golden shows
    // it, a click on the macro page's button and its key switch pages and
    // the host's window follows the page's size, there and back.
    void pageChecks(int32_t extraHeight)
    {
        Area top, editor;
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "no drawn editor window";
        EXPECT_EQ(top.height, kEditorHeight + extraHeight);
        expectMatchesGolden(editor, "editor-x11-global.png");

        click(editor, 440, 20); // "Macro"
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kMacroHeight)) << "no macro page after the click";
        EXPECT_TRUE(waitUntil([&] { return areaOf(top.window).height == kMacroHeight + extraHeight; }, 10000));
        expectMatchesGolden(editor, "editor-x11-macro.png");

        click(editor, 40, 20); // "Global"
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "no global page after the click";
        EXPECT_TRUE(waitUntil([&] { return areaOf(top.window).height == kEditorHeight + extraHeight; }, 10000));

        // The page keys: F12 the macro page, F6 the global one.
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 400), std::to_string(editor.y + 300) }));
        ASSERT_TRUE(xdotool({ "key", "F12" }));
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kMacroHeight)) << "F12 did not show the macro page";
        ASSERT_TRUE(xdotool({ "key", "F6" }));
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "F6 did not show the global page";
        // The host's window grows back too: a click below the macro page's height lands in it only then.
        EXPECT_TRUE(waitUntil([&] { return areaOf(top.window).height == kEditorHeight + extraHeight; }, 10000));
    }

    void sendDelete(Window w)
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

    // The process a window says it belongs to (_NET_WM_PID), 0 when it says none.
    long processOf(Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = 0;
        if (XGetWindowProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data)
                == Success
            && data && count == 1)
            pid = long(*reinterpret_cast<const unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    // What a failure shows of a window: its title, process and owner.
    std::string describe(Window w)
    {
        std::string text = "window " + std::to_string(w);
        char* name = nullptr;
        if (XFetchName(display, w, &name) && name) {
            text += " \"" + std::string(name) + "\"";
            XFree(name);
        }
        text += " process " + std::to_string(processOf(w)) + " owner " + std::to_string(transientFor(w));
        return text;
    }

    // Every window shown, described, for a failure's message.
    std::string describeShown()
    {
        std::string text;
        for (Window t : x11watch::topLevels(display))
            text += "\n  " + describe(t) + (isDialog(t) ? " dialog" : "");
        return text;
    }

    // The window calls itself a dialog (a tool tip or a menu does not).
    bool isDialog(Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool dialog = false;
        if (XGetWindowProperty(display, w, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0, 8, False, XA_ATOM,
                               &type, &format, &count, &after, &data)
                == Success
            && data && format == 32) {
            const Atom wanted = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
            const Atom* types = reinterpret_cast<const Atom*>(data);
            dialog = std::find(types, types + count, wanted) != types + count;
        }
        if (data)
            XFree(data);
        return dialog;
    }

    // Another window of the program beside the editor's shown (a question, a menu).
    bool otherWindowShown(const Area& top, Area* other = nullptr)
    {
        for (Window t : x11watch::topLevels(display))
            if (t != top.window) {
                if (other)
                    *other = areaOf(t);
                return true;
            }
        return false;
    }

    // What the window tells a window manager: a fixed size (least and most
    // the same) and no resize or maximize among its functions (Motif hints).
    bool keepsItsSize(Window w)
    {
        XSizeHints hints {};
        long supplied = 0;
        if (!XGetWMNormalHints(display, w, &hints, &supplied) || !(hints.flags & PMinSize) || !(hints.flags & PMaxSize)
            || hints.min_width != hints.max_width || hints.min_height != hints.max_height)
            return false;
        Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, w, motif, 0, 5, False, AnyPropertyType, &type, &format, &count, &after, &data)
                != Success
            || !data)
            return false;
        const long* words = reinterpret_cast<const long*>(data);
        // Functions given; neither all (1), resize (2) nor maximize (16).
        const bool fixed = count >= 2 && (words[0] & 1) && !(words[1] & (0x01 | 0x02 | 0x10));
        XFree(data);
        return fixed;
    }

    // The window is stacked above the other (root's children run bottom to
    // top; under a window manager, their frames).
    bool stackedAbove(Window upper, Window lower)
    {
        const std::vector<Window> order = childrenOf(DefaultRootWindow(display));
        const auto u = std::find(order.begin(), order.end(), x11watch::frameOf(display, upper));
        const auto l = std::find(order.begin(), order.end(), x11watch::frameOf(display, lower));
        return u != order.end() && l != order.end() && u > l;
    }

    Window transientFor(Window w)
    {
        Window owner = 0;
        return XGetTransientForHint(display, w, &owner) ? owner : 0;
    }

    // The editor's pixels in a rectangle of its own coordinates.
    std::vector<uint32_t> pixelsIn(const Area& editor, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        std::vector<uint32_t> all;
        if (!grab(editor, all))
            return {};
        std::vector<uint32_t> part;
        for (int32_t row = y; row < y + height && row < editor.height; ++row)
            for (int32_t column = x; column < x + width && column < editor.width; ++column)
                part.push_back(all[size_t(row) * size_t(editor.width) + size_t(column)]);
        return part;
    }

    bool windowManagerRuns() { return x11watch::windowManagerCheck(display) != 0; }

    // Where no window manager runs, the test does to the window what a
    // reparenting one would: a frame window of its own around it, and
    // WM_STATE on it (the window stays where it was on the screen).
    void frameLikeAWindowManager(const Area& top)
    {
        if (windowManagerRuns() || x11watch::clientIn(display, top.window))
            return;
        constexpr int32_t kTitle = 20;
        const Window frame = XCreateSimpleWindow(display, DefaultRootWindow(display), top.x - 1, top.y - kTitle,
                                                 unsigned(top.width + 2), unsigned(top.height + kTitle + 1), 0, 0,
                                                 0x4070A0);
        // The window outlives the frame when this connection closes.
        XAddToSaveSet(display, top.window);
        XReparentWindow(display, top.window, frame, 1, kTitle);
        const Atom wmState = XInternAtom(display, "WM_STATE", False);
        const long state[2] = { 1 /* NormalState */, 0 };
        XChangeProperty(display, top.window, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state), 2);
        XMapWindow(display, frame);
        XSync(display, False);
    }

    // The focus a window manager gives a new window and a clicked one; where
    // none runs, the test gives it.
    // The tags on the screen: shown windows named as our tooltip windows are.
    int32_t tooltipTags()
    {
        int32_t n = 0;
        const Atom wmName = XInternAtom(display, "WM_NAME", False);
        for (Window t : x11watch::topLevels(display)) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (viewable(t)
                && XGetWindowProperty(display, t, wmName, 0, 64, False, AnyPropertyType, &type, &format, &count, &after,
                                      &data)
                       == Success
                && data)
                n += std::string(reinterpret_cast<const char*>(data), count) == "ToolTip" ? 1 : 0;
            if (data)
                XFree(data);
        }
        return n;
    }

    void focusAsAWindowManagerWould(Window w)
    {
        if (windowManagerRuns())
            return;
        XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }

    Display* display = nullptr;
    fs::path root;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

float statusPeak(const fs::path& status)
{
    std::istringstream in(readFile(status));
    for (std::string word; in >> word;)
        if (word == "peak") {
            float value = 0;
            in >> value;
            return value;
        }
    return -1;
}

// A folder that the import page's list shows first in the home folder, with
// one empty sample in it.
void writeDragSample(const fs::path& root)
{
    const fs::path folder = root / "home" / "0drag";
    fs::create_directories(folder);
    const std::vector<char> wave = { 'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0,
                                     0, 0, 1, 0, 1, 0, 0x44, char(0xAC), 0, 0, char(0x88), 0x58, 1, 0, 2, 0, 16, 0,
                                     'd', 'a', 't', 'a', 0, 0, 0, 0 };
    std::ofstream(folder / "kick.wav", std::ios::binary).write(wave.data(), std::streamsize(wave.size()));
}

} // namespace

TEST_F(EditorX11, ThePlayerShowsTheEditorBelowItsMenusAnswersClicksAndKeysAndQuits)
{
    const std::string program = std::string(brisel_binary_dir()) + "/Quendrix/Contents/Linux/quendrix";
    ASSERT_TRUE(fs::exists(program));
    // The first start asks for the preferences once; a termination request ends it.
    {
        Child first;
        ASSERT_TRUE(first.start({ program }, sessionEnv()));
        Area top, editor;
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight));
        kill(first.pid, SIGTERM);
        EXPECT_EQ(first.wait(60000), 0);
    }
    // The second start, over the same settings: pages, keys, a voice, the
    // menu and quit through the menu's key typed into the editor.
    {
        Child second;
        ASSERT_TRUE(second.start({ program }, sessionEnv()));
        pageChecks(kStripHeight);
        Area top, editor;
        ASSERT_TRUE(findEditor(top, editor));
        EXPECT_TRUE(keepsItsSize(top.window)) << "the player's window can be resized or maximized";

        // The options page counts the most voices that played at once.
        click(editor, 389, 20); // "Options"
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const auto count = [&] { return pixelsIn(editor, kPeakVoicesLeft, kPeakVoicesTop, kPeakVoicesWidth, 18); };
        const std::vector<uint32_t> none = settledPicture(count, [](const auto&) { return true; });
        ASSERT_FALSE(none.empty());
        EXPECT_TRUE(staysUnshown([&] { return count() != none; }, 3000)) << "the count changes by itself";
        click(editor, 205, 565); // a key of the on-screen keyboard
        EXPECT_TRUE(waitUntil(
            [&] { return pixelsIn(editor, kPeakVoicesLeft, kPeakVoicesTop, kPeakVoicesWidth, 18) != none; }, 20000))
            << "the click played no voice";

        // The menu strip above the editor: a click on its first title opens its menu.
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(top.x + 15), std::to_string(top.y + 10) }));
        ASSERT_TRUE(xdotool({ "click", "1" }));
        EXPECT_TRUE(waitUntil([&] { return otherWindowShown(top); }, 20000)) << "the menu did not open";
        ASSERT_TRUE(xdotool({ "key", "Escape" }));
        EXPECT_TRUE(waitUntil([&] { return !otherWindowShown(top); }, 20000)) << "Escape left the menu open";
        // The key goes to the editor under the pointer, which leaves it to the player.
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 400), std::to_string(editor.y + 300) }));
        ASSERT_TRUE(xdotool({ "key", "ctrl+q" }));
        ASSERT_TRUE(waitUntil([&] { return otherWindowShown(top); }, 20000)) << "no quit question";
        ASSERT_TRUE(xdotool({ "key", "Return" }));
        EXPECT_EQ(second.wait(60000), 0);
    }
    // A third start: "Quit" chosen in the menu asks, and quits.
    {
        Child third;
        ASSERT_TRUE(third.start({ program }, sessionEnv()));
        Area top, editor;
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight));
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(top.x + 15), std::to_string(top.y + 10) }));
        ASSERT_TRUE(xdotool({ "click", "1" }));
        Area menu;
        ASSERT_TRUE(waitUntil([&] { return otherWindowShown(top, &menu); }, 20000)) << "the menu did not open";
        // "Quit" is the menu's last row.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(menu.x + 30), std::to_string(menu.y + menu.height - 8) }));
        ASSERT_TRUE(xdotool({ "click", "1" }));
        Area question;
        ASSERT_TRUE(waitUntil([&] { return otherWindowShown(top, &question) && question.window != menu.window; }, 20000))
            << "no quit question";
        ASSERT_TRUE(xdotool({ "key", "Return" }));
        EXPECT_EQ(third.wait(60000), 0);
    }
    // A fourth start: closing the window asks, and quits.
    {
        Child fourth;
        ASSERT_TRUE(fourth.start({ program }, sessionEnv()));
        Area top, editor;
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight));
        sendDelete(top.window);
        ASSERT_TRUE(waitUntil([&] { return otherWindowShown(top); }, 20000)) << "no quit question";
        ASSERT_TRUE(xdotool({ "key", "Return" }));
        EXPECT_EQ(fourth.wait(60000), 0);
    }
}

// A session's end or `kill` while the editor's context menu holds the
// program in the menu's own loop: the menu goes and the player quits as
// Quit does, and starts again over the settings it kept.
TEST_F(EditorX11, ATerminationRequestWhileTheEditorsContextMenuIsOpenQuits)
{
    const std::string program = std::string(brisel_binary_dir()) + "/Quendrix/Contents/Linux/quendrix";
    ASSERT_TRUE(fs::exists(program));
    {
        Child first; // answers the first start's preferences question
        ASSERT_TRUE(first.start({ program }, sessionEnv()));
        Area top, editor;
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight));
        // The question comes after the editor; ended before it shows, the
        // first start has not asked yet and the next one would.
        EXPECT_TRUE(waitUntil([&] { return otherWindowShown(top); }, 30000)) << "no first start's question";
        kill(first.pid, SIGTERM);
        ASSERT_EQ(first.wait(60000), 0);
    }
    for (int run = 0; run < 2; ++run) {
        Child player;
        ASSERT_TRUE(player.start({ program }, sessionEnv()));
        Area top, editor;
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "run " << run;
        // The start-up screen goes once the plug-in has loaded. (Whether the
        // first start's question comes again depends on how far the first
        // start got before its end; the start-twice tests check the settings.)
        waitUntil([&] { return !otherWindowShown(top); }, 10000);
        // An empty spot of the global page, right of its button rows.
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 650), std::to_string(editor.y + 128) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool({ "click", "3" }));
        ASSERT_TRUE(waitUntil([&] { return otherWindowShown(top); }, 20000)) << "no context menu";
        kill(player.pid, SIGTERM);
        EXPECT_EQ(player.wait(60000), 0) << "run " << run;
    }
}

// The quick controls' panel opened from the header and its first
// assignment menu: the groups of the parameter file the bundle ships, as a
// menu window tall enough for them; its picture goes into the build folder.
TEST_F(EditorX11, TheQuickControlsAssignmentMenuListsTheShippedParameterGroups)
{
    const std::string program = std::string(brisel_binary_dir()) + "/Quendrix/Contents/Linux/quendrix";
    ASSERT_TRUE(fs::exists(program));
    {
        Child first; // answers the first start's preferences question
        ASSERT_TRUE(first.start({ program }, sessionEnv()));
        Area top, editor;
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight));
        EXPECT_TRUE(waitUntil([&] { return otherWindowShown(top); }, 30000)) << "no first start's question";
        kill(first.pid, SIGTERM);
        ASSERT_EQ(first.wait(60000), 0);
    }
    Child player;
    ASSERT_TRUE(player.start({ program }, sessionEnv()));
    Area top, editor;
    ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight));
    waitUntil([&] { return !otherWindowShown(top); }, 10000);
    // The shown top-level windows other than the player's and those given.
    auto newWindow = [&](const std::vector<Window>& known, Area& found) {
        for (Window t : x11watch::topLevels(display))
            if (t != top.window && std::find(known.begin(), known.end(), t) == known.end()) {
                found = areaOf(t);
                return true;
            }
        return false;
    };
    click(editor, 40, 44); // "Quick"
    Area panel;
    ASSERT_TRUE(waitUntil([&] { return newWindow({}, panel) && panel.width == 520; }, 20000)) << "no quick panel";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click(panel, 173, 30); // the first quick control's assignment
    Area menu;
    ASSERT_TRUE(waitUntil([&] { return newWindow({ panel.window }, menu); }, 20000)) << "no assignment menu";
    waitUntil([&] { return areaOf(menu.window).height >= 17 * 14; }, kShownWithin);
    menu = areaOf(menu.window);
    // "Not assigned", a separator and sixteen groups.
    EXPECT_GE(menu.height, 17 * 14) << "the menu is " << menu.width << " x " << menu.height;
    std::vector<uint32_t> pixels;
    if (grab(menu, pixels)) {
        const std::string shots = std::string(brisel_binary_dir()) + "/editor-x11";
        fs::create_directories(shots);
        const platform::image::Pixels got = opaquePixels(pixels, menu.width, menu.height);
        std::string error;
        EXPECT_TRUE(platform::image::writePngFile(shots + "/assignment-menu.png", got.bytes.data(), menu.width,
                                                  menu.height, got.stride, error))
            << error;
    }
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    kill(player.pid, SIGTERM);
    EXPECT_EQ(player.wait(60000), 0);
}

#ifdef BRISEL_HAVE_JACK
namespace {

// A MIDI source on the test's JACK server: one port that sends one message
// as soon as something listens to it. Closing it ends the source with
// nothing more sent, as a sender that dies does.
class JackMidiSender
{
public:
    JackMidiSender()
    {
        jack_status_t status {};
        client = jack_client_open("brisel-sender", JackNoStartServer, &status);
        if (!client)
            return;
        port = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, &JackMidiSender::process, this);
        jack_activate(client);
    }
    ~JackMidiSender() { close(); }
    JackMidiSender(const JackMidiSender&) = delete;
    JackMidiSender& operator=(const JackMidiSender&) = delete;

    bool ok() const { return client && port; }
    void send(uint8_t status, uint8_t data1, uint8_t data2)
    {
        message[0] = status;
        message[1] = data1;
        message[2] = data2;
        pending.store(true);
    }
    bool sent() const { return !pending.load(); }
    void close()
    {
        if (client)
            jack_client_close(client);
        client = nullptr;
    }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto* s = static_cast<JackMidiSender*>(self);
        void* out = jack_port_get_buffer(s->port, frames);
        jack_midi_clear_buffer(out);
        if (s->pending.load() && jack_port_connected(s->port) > 0) {
            jack_midi_event_write(out, 0, s->message, 3);
            s->pending.store(false);
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    uint8_t message[3] = {};
    std::atomic<bool> pending { false };
};

} // namespace

// A sender on JACK plays a note and goes away before its note-off. "Reset
// MIDI" chosen in the player's File menu ends the note: the header's
// "Voices" shows 0 again and the key is drawn up.
TEST_F(EditorX11, ResetMidiInTheMenuEndsTheNoteOfASenderThatWentAway)
{
    if (!JackTestServer::installed())
        GTEST_SKIP() << "jackd is not installed";
    const std::string program = std::string(brisel_binary_dir()) + "/Quendrix/Contents/Linux/quendrix";
    ASSERT_TRUE(fs::exists(program));
    JackTestServer server;
    ASSERT_TRUE(server.start()) << "jackd -d dummy did not start";
    // A user who chose the JACK device and every MIDI input, past the first start.
    const fs::path settings = root / "home" / "config" / "Quendrix Standalone" / "Defaults.xml";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << "<Defaults><list name=\"Entries\" type=\"list\">"
                               "<item><string name=\"Group\" value=\"Quendrix\"/><member name=\"Values\">"
                               "<int name=\"First Start\" value=\"1\"/></member></item>"
                               "<item><string name=\"Group\" value=\"QuendrixAudio\"/><member name=\"Values\">"
                               "<string name=\"ASIO Driver\" value=\"JACK\"/></member></item>"
                               "<item><string name=\"Group\" value=\"QuendrixMidi\"/><member name=\"Values\">"
                               "<string name=\"MIDI Port\" value=\"All MIDI Inputs\"/></member></item>"
                               "</list></Defaults>";
    Child player;
    ASSERT_TRUE(player.start({ program }, sessionEnv()));
    Area top, editor;
    ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight));
    waitUntil([&] { return !otherWindowShown(top); }, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // The header's voice count and the keyboard's lower half, as nothing plays.
    const std::vector<uint32_t> voices = pixelsIn(editor, 138, 34, 44, 20);
    const std::vector<uint32_t> keys = pixelsIn(editor, 0, 555, kEditorWidth, 20);
    ASSERT_FALSE(voices.empty());
    ASSERT_FALSE(keys.empty());

    JackMidiSender sender;
    ASSERT_TRUE(sender.ok());
    sender.send(0x90, 48, 100);
    ASSERT_TRUE(waitUntil([&] { return sender.sent(); }, 60000)) << "the player took no MIDI from the sender";
    // On a loaded machine the first note can come before the player plays:
    // it is sent again until a voice counts it ("Reset MIDI" ends them all).
    bool counted = false;
    for (int i = 0; i < 10 && !counted; ++i) {
        counted = waitUntil([&] { return pixelsIn(editor, 138, 34, 44, 20) != voices; }, 2000);
        if (!counted) {
            sender.send(0x90, 48, 100);
            waitUntil([&] { return sender.sent(); }, 5000);
        }
    }
    EXPECT_TRUE(counted) << "\"Voices\" does not count the note";
    EXPECT_TRUE(waitUntil([&] { return pixelsIn(editor, 0, 555, kEditorWidth, 20) != keys; }, 20000))
        << "the key is not drawn down";
    sender.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // "File" beside the application's menu in the strip; "Reset MIDI" is its last row.
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(top.x + 150), std::to_string(top.y + 10) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(xdotool({ "click", "1" }));
    Area menu;
    ASSERT_TRUE(waitUntil([&] { return otherWindowShown(top, &menu); }, 20000)) << "the File menu did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click(menu, 30, menu.height - 8);
    EXPECT_TRUE(waitUntil([&] { return !otherWindowShown(top); }, 20000)) << "the menu stays open";
    EXPECT_TRUE(waitUntil([&] { return pixelsIn(editor, 138, 34, 44, 20) == voices; }, 20000))
        << "\"Voices\" does not go back to 0";
    EXPECT_TRUE(waitUntil([&] { return pixelsIn(editor, 0, 555, kEditorWidth, 20) == keys; }, 20000))
        << "the key stays drawn down";

    kill(player.pid, SIGTERM);
    EXPECT_EQ(player.wait(60000), 0);
}
#endif

// A host that gives the editor a window of its own, as qtractor does: it
// hides that window with the editor open, and it closes the editor (the
// window hidden first) and opens it again in a new window. No tooltip tag
// stays on the screen without its window, and the envelope editor, whose
// text is made on request, shows no empty tag.
TEST_F(EditorX11, NoTooltipTagOutlivesItsWindowInAHostThatHidesAndReopensTheEditor)
{
    const std::string host = std::string(brisel_binary_dir()) + "/deliverables/player/vst2_x11_testhost";
    const std::string module = std::string(brisel_binary_dir()) + "/Quendrix/Contents/plugin.vst/Contents/Linux/plugin.so";
    ASSERT_TRUE(fs::exists(host));
    ASSERT_TRUE(fs::exists(module));
    Child child;
    ASSERT_TRUE(child.start({ host, module, (root / "status").string() }, sessionEnv()));
    Area top, editor;
    ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "no drawn editor window";
    auto tags = [&] { return tooltipTags(); };
    auto rest = [&](int32_t x, int32_t y) {
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + x - 2), std::to_string(editor.y + y) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + x), std::to_string(editor.y + y) }));
    };
    // As long as a tag takes to show where one does.
    auto noTagShows = [&] { return staysUnshown([&] { return tags() != 0; }); };

    rest(32, 44); // "Quick"
    ASSERT_TRUE(waitUntil([&] { return tags() == 1; }, 10000)) << "no tag over \"Quick\"";
    kill(child.pid, SIGUSR2);
    ASSERT_TRUE(waitUntil([&] { return !viewable(top.window); }, 10000)) << "the host did not hide its window";
    EXPECT_TRUE(waitUntil([&] { return tags() == 0; }, 10000)) << "the tag stays up without its window";
    kill(child.pid, SIGUSR2);
    ASSERT_TRUE(waitUntil([&] { return viewable(top.window); }, 10000)) << "the host did not show its window again";

    // The sound page's envelope editor.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    click(editor, 244, 18);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    rest(200, 400);
    EXPECT_TRUE(noTagShows()) << "a tag over the envelope editor";

    rest(32, 44);
    ASSERT_TRUE(waitUntil([&] { return tags() == 1; }, 10000)) << "no tag over \"Quick\" on the sound page";
    kill(child.pid, SIGUSR1);
    EXPECT_TRUE(waitUntil([&] { return !findEditor(top, editor) && tags() == 0; }, 10000))
        << "the tag stays up after the editor closed";
    kill(child.pid, SIGUSR1);
    ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "the editor did not open again";
    // It opens on the page it showed, the pointer over its envelope editor.
    rest(200, 400);
    EXPECT_TRUE(noTagShows()) << "a tag over the reopened envelope editor";
    sendDelete(top.window);
    EXPECT_EQ(child.wait(60000), 0);
}

// How the host behaves: idle calls or none; at quit its window destroyed
// before effEditClose or after.
struct HostWay
{
    const char* name;
    bool idle;
    bool parentGoesFirst;
};

class EditorX11Host : public EditorX11, public ::testing::WithParamInterface<HostWay>
{
};

TEST_P(EditorX11Host, OurTestHostEmbedsTheEditorClicksAVoiceAndCloses)
{
    const bool idle = GetParam().idle;
    const std::string host = std::string(brisel_binary_dir()) + "/deliverables/player/vst2_x11_testhost";
    const std::string module = std::string(brisel_binary_dir()) + "/Quendrix/Contents/plugin.vst/Contents/Linux/plugin.so";
    ASSERT_TRUE(fs::exists(host));
    ASSERT_TRUE(fs::exists(module));
    const fs::path status = root / "status";
    Child child;
    std::vector<std::string> args { host, module, status.string() };
    if (!idle)
        args.push_back("--no-idle");
    if (GetParam().parentGoesFirst)
        args.push_back("--parent-goes-first");
    ASSERT_TRUE(child.start(args, sessionEnv()));
    pageChecks(0);

    Area top, editor;
    ASSERT_TRUE(findEditor(top, editor));
    EXPECT_TRUE(waitUntil([&] { return statusPeak(status) == 0.0f; }, 10000)) << "silent before the click";
    // A key of the on-screen keyboard plays a note: the host hears it.
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 205), std::to_string(editor.y + 565) }));
    ASSERT_TRUE(xdotool({ "mousedown", "1" }));
    const bool sounded = waitUntil([&] { return statusPeak(status) > 0.001f; }, 20000);
    ASSERT_TRUE(xdotool({ "mouseup", "1" }));
    EXPECT_TRUE(sounded) << "no voice after the click (peak " << statusPeak(status) << ")";

    // The editor's context menu opens at the pointer, above the host's window,
    // also once the host's window moved; its last item, the about box, opens
    // a dialog that belongs to that window.
    XMoveWindow(display, top.window, 200, 150);
    XSync(display, False);
    ASSERT_TRUE(waitUntil([&] { return findEditor(top, editor) && editor.x >= 200 && editor.y >= 150; }, 10000));
    // An empty spot of the global page, right of its button rows.
    const int32_t menuX = editor.x + 650, menuY = editor.y + 128;
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(menuX), std::to_string(menuY) }));
    ASSERT_TRUE(xdotool({ "click", "3" }));
    // The host's own windows: a window of another program on the display
    // (another check's) is neither the menu nor the about box.
    const long hostProcess = long(child.pid);
    auto hostWindow = [&](Area& found, const std::vector<Window>& known, bool dialog) {
        for (Window t : x11watch::topLevels(display))
            if (std::find(known.begin(), known.end(), t) == known.end() && processOf(t) == hostProcess
                && (!dialog || isDialog(t))) {
                found = areaOf(t);
                return true;
            }
        return false;
    };
    Area menu;
    ASSERT_TRUE(waitUntil([&] { return hostWindow(menu, { top.window }, false); }, 20000))
        << "no context menu of the host, process " << hostProcess << "; shown:" << describeShown();
    EXPECT_LE(std::abs(menu.x - menuX), 2);
    EXPECT_LE(std::abs(menu.y - menuY), 2);
    EXPECT_TRUE(stackedAbove(menu.window, top.window));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(menu.x + 30), std::to_string(menu.y + menu.height - 8) }));
    ASSERT_TRUE(xdotool({ "click", "1" }));
    // The about box, not a tool tip that the pointer resting over the editor
    // may show meanwhile.
    Area about;
    ASSERT_TRUE(waitUntil([&] { return hostWindow(about, { top.window, menu.window }, true); }, 20000))
        << "no about box of the host, process " << hostProcess << "; shown:" << describeShown();
    EXPECT_EQ(transientFor(about.window), top.window)
        << "the dialog does not belong to the host's window: " << describe(about.window);
    EXPECT_TRUE(stackedAbove(about.window, top.window));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click(about, about.width / 2, about.height / 2);
    EXPECT_TRUE(waitUntil([&] { return !viewable(about.window); }, 20000)) << "the about box stays";

    sendDelete(top.window);
    EXPECT_EQ(child.wait(60000), 0);

    // Once more over the settings the first run saved at its unload.
    Child again;
    ASSERT_TRUE(again.start(args, sessionEnv()));
    ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "no drawn editor the second time";
    sendDelete(top.window);
    EXPECT_EQ(again.wait(60000), 0);
}

INSTANTIATE_TEST_SUITE_P(IdleOrNone, EditorX11Host,
                         ::testing::Values(HostWay { "Idle", true, false }, HostWay { "NoIdle", false, false },
                                           HostWay { "IdleParentGoesFirst", true, true },
                                           HostWay { "NoIdleParentGoesFirst", false, true }),
                         [](const ::testing::TestParamInfo<HostWay>& info) { return std::string(info.param.name); });

// What the editor draws while a button is held, in the player and in our
// test host: a key of the on-screen keyboard drawn down and "Voices" counting
// it, an envelope point drawn where it is dragged, each before the release.
struct ControlsHost
{
    const char* name;
    bool player;
};

class EditorX11Controls : public EditorX11, public ::testing::WithParamInterface<ControlsHost>
{
protected:
    // The editor in the player (started twice: the first start asks for the
    // preferences) or in our test host, drawn and alone on the screen.
    void startEditor(Child& child, Area& top, Area& editor)
    {
        const std::string program = std::string(brisel_binary_dir()) + "/Quendrix/Contents/Linux/quendrix";
        const std::string host = std::string(brisel_binary_dir()) + "/deliverables/player/vst2_x11_testhost";
        const std::string module =
            std::string(brisel_binary_dir()) + "/Quendrix/Contents/plugin.vst/Contents/Linux/plugin.so";
        std::vector<std::string> args { program };
        if (GetParam().player) {
            ASSERT_TRUE(fs::exists(program));
            Child first;
            ASSERT_TRUE(first.start(args, sessionEnv()));
            ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight));
            EXPECT_TRUE(waitUntil([&] { return otherWindowShown(top); }, 30000)) << "no first start's question";
            kill(first.pid, SIGTERM);
            ASSERT_EQ(first.wait(60000), 0);
        } else {
            ASSERT_TRUE(fs::exists(host));
            args = { host, module, (root / "status").string() };
        }
        ASSERT_TRUE(child.start(args, sessionEnv()));
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "no drawn editor window";
        waitUntil([&] { return !otherWindowShown(top); }, 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }

    void closeEditor(Child& child, const Area& top)
    {
        sendDelete(top.window);
        if (GetParam().player) {
            Area question;
            ASSERT_TRUE(waitUntil([&] { return otherWindowShown(top, &question); }, 20000)) << "no quit question";
            // Without a window manager the keys go where the pointer is: onto
            // the question, not the editor, whose focused view may take them.
            ASSERT_TRUE(xdotool({ "mousemove", std::to_string(question.x + question.width / 2),
                                  std::to_string(question.y + 10) }));
            ASSERT_TRUE(xdotool({ "key", "Return" }));
        }
        EXPECT_EQ(child.wait(60000), 0);
    }

    // How many shown windows besides the host's there are (menus).
    int32_t otherWindows(const Area& top)
    {
        int32_t n = 0;
        for (Window t : x11watch::topLevels(display))
            n += t != top.window ? 1 : 0;
        return n;
    }

    // How many pixels of a row differ from the same columns of another row.
    int32_t rowsDiffer(const Area& editor, int32_t y, int32_t other, int32_t x, int32_t width)
    {
        const std::vector<uint32_t> a = pixelsIn(editor, x, y, width, 1);
        const std::vector<uint32_t> b = pixelsIn(editor, x, other, width, 1);
        int32_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    }

    // The part's pixels change from what they were while the button is held.
    bool changesWhileHeld(const Area& editor, int32_t x, int32_t y, int32_t width, int32_t height,
                          const std::vector<uint32_t>& before)
    {
        return waitUntil([&] { return pixelsIn(editor, x, y, width, height) != before; }, 20000);
    }
};

TEST_P(EditorX11Controls, AHeldKeyAndADraggedEnvelopePointAreDrawnBeforeTheRelease)
{
    Child child;
    Area top, editor;
    startEditor(child, top, editor);
    if (HasFatalFailure())
        return;

    // The second white key and the header's voice count.
    const std::vector<uint32_t> key = pixelsIn(editor, 23, 552, 14, 12);
    const std::vector<uint32_t> voices = pixelsIn(editor, 138, 34, 44, 20);
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 30), std::to_string(editor.y + 570) }));
    ASSERT_TRUE(xdotool({ "mousedown", "1" }));
    const bool keyDown = changesWhileHeld(editor, 23, 552, 14, 12, key);
    const bool counted = changesWhileHeld(editor, 138, 34, 44, 20, voices);
    ASSERT_TRUE(xdotool({ "mouseup", "1" }));
    EXPECT_TRUE(keyDown) << "the held key is not drawn down";
    EXPECT_TRUE(counted) << "\"Voices\" does not count the held key";

    // The sound page's envelopes: the amplifier's first point (time 0, level
    // -inf in every program), dragged up.
    click(editor, 244, 18);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    click(editor, 45, 119);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<uint32_t> target = pixelsIn(editor, 13, 294, 12, 12);
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 19), std::to_string(editor.y + 446) }));
    ASSERT_TRUE(xdotool({ "mousedown", "1" }));
    for (const int32_t y : { 420, 380, 340, 300 }) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 19), std::to_string(editor.y + y) }));
    }
    const bool moved = changesWhileHeld(editor, 13, 294, 12, 12, target);
    ASSERT_TRUE(xdotool({ "mouseup", "1" }));
    EXPECT_TRUE(moved) << "the point is not drawn where it is dragged";

    closeEditor(child, top);
}

// The controls as they draw on a real window: each slider with its groove,
// each button over its whole frame, the macro page's zones over their keys.
TEST_P(EditorX11Controls, TheControlsDrawWhole)
{
    Child child;
    Area top, editor;
    startEditor(child, top, editor);
    if (HasFatalFailure())
        return;
    // The key-zone page's "Zoom" slider: its groove on rows 488 and 489,
    // right of the handle; row 484 is the page's background.
    click(editor, 108, 18);
    EXPECT_TRUE(waitUntil([&] { return rowsDiffer(editor, 488, 484, 120, 30) > 25; }, kShownWithin)) << "no groove";
    EXPECT_GT(rowsDiffer(editor, 489, 484, 120, 30), 25) << "no groove";
    // The options page's "Key Commands..." (0,440 to 120,458): its face from
    // the row below its outline to the row above it, left of the title.
    click(editor, 380, 18);
    std::vector<uint32_t> edge;
    waitUntil(
        [&] {
            edge = pixelsIn(editor, 2, 441, 1, 16);
            return edge.size() == 16u && std::all_of(edge.begin(), edge.end(), [](uint32_t p) { return p == 0xF4F4F4u; });
        },
        kShownWithin);
    ASSERT_EQ(edge.size(), 16u);
    for (size_t i = 0; i < edge.size(); ++i)
        EXPECT_EQ(edge[i], 0xF4F4F4u) << "row " << i + 1 << " of the button";
    // The macro page's key-zone view spans the keys of the keyboard below
    // it: the first program's zones reach its right end as they do there.
    click(editor, 440, 20);
    ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kMacroHeight)) << "no macro page";
    click(editor, 146, 115);
    waitUntil(
        [&] {
            for (const int32_t x : { 20, 400, 780 }) {
                const std::vector<uint32_t> at = pixelsIn(editor, x, 250, 1, 1);
                if (at.size() != 1u || at[0] == 0u)
                    return false;
            }
            return true;
        },
        kShownWithin);
    for (const int32_t x : { 20, 400, 780 }) {
        const std::vector<uint32_t> at = pixelsIn(editor, x, 250, 1, 1);
        ASSERT_EQ(at.size(), 1u);
        EXPECT_NE(at[0], 0u) << "no zone above the keys at " << x;
    }
    closeEditor(child, top);
}

// The sound page's first insert slot: its menu opens below it, "Stereo
// Delay" has its presets beside it; one click on "(Default)" chooses the
// effect and closes both menus.
TEST_P(EditorX11Controls, OneClickOnAnEffectsPresetChoosesIt)
{
    Child child;
    Area top, editor;
    startEditor(child, top, editor);
    if (HasFatalFailure())
        return;
    click(editor, 244, 18);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    click(editor, 233, 119);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    click(editor, 45, 143);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // The slot's "Name" field shows "No Effect".
    const std::vector<uint32_t> name = pixelsIn(editor, 346, 174, 130, 18);
    click(editor, 140, 182);
    ASSERT_TRUE(waitUntil([&] { return otherWindowShown(top); }, 20000)) << "no menu";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    click(editor, 140, 291);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    click(editor, 240, 292);
    EXPECT_TRUE(waitUntil([&] { return !otherWindowShown(top); }, 20000)) << "a menu stays on screen";
    EXPECT_TRUE(waitUntil([&] { return pixelsIn(editor, 346, 174, 130, 18) != name; }, 20000))
        << "the effect was not chosen";
    closeEditor(child, top);
}

// The editor's context menu on the global page's background: the row
// under the pointer is marked, "Archive" opens its sub-menu under the
// pointer, and Escape closes the menus also when the window manager has
// given the keyboard focus to the host's window.
TEST_P(EditorX11Controls, TheContextMenuMarksItsRowsOpensArchiveAndClosesOnEscape)
{
    Child child;
    Area top, editor;
    startEditor(child, top, editor);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 650), std::to_string(editor.y + 128) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(xdotool({ "click", "3" }));
    Area menu;
    ASSERT_TRUE(waitUntil([&] { return otherWindowShown(top, &menu); }, 20000)) << "no context menu";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Rows of 16 pixels below a one-pixel frame: "Clear Current Program..."
    // second, "Archive" third.
    const std::vector<uint32_t> second = pixelsIn(menu, 4, 19, menu.width - 8, 12);
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(menu.x + 30), std::to_string(menu.y + 25) }));
    EXPECT_TRUE(waitUntil([&] { return pixelsIn(menu, 4, 19, menu.width - 8, 12) != second; }, 10000))
        << "the row under the pointer is not marked";
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(menu.x + 30), std::to_string(menu.y + 41) }));
    EXPECT_TRUE(waitUntil([&] { return otherWindows(top) == 2; }, 10000)) << "\"Archive\" did not open";
    XSetInputFocus(display, top.window, RevertToParent, CurrentTime);
    XSync(display, False);
    // One Escape closes the sub-menu and the menu it opened from.
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    EXPECT_TRUE(waitUntil([&] { return otherWindows(top) == 0; }, 10000)) << "Escape left a menu open";
    closeEditor(child, top);
}

// The windows a window manager frames have a title: the quick-control
// panel, the question Learn asks and, in the player, the quit question.
TEST_P(EditorX11Controls, TheQuickPanelAndTheQuitQuestionHaveTitles)
{
    Child child;
    Area top, editor;
    startEditor(child, top, editor);
    if (HasFatalFailure())
        return;
    frameLikeAWindowManager(top);
    auto titleOf = [&](Window w) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string name;
        if (XGetWindowProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &data)
                == Success
            && data)
            name.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        return name;
    };
    click(editor, 40, 44); // "Quick"
    Area panel;
    ASSERT_TRUE(waitUntil([&] { return otherWindowShown(top, &panel); }, 20000)) << "no quick-control panel";
    EXPECT_FALSE(titleOf(panel.window).empty()) << "the panel has no title";
    // "Learn" on and off again asks whether to unload the samples not played.
    click(editor, 344, 92);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    click(editor, 344, 92);
    Area learn;
    ASSERT_TRUE(waitUntil([&] {
        for (Window t : x11watch::topLevels(display))
            if (t != top.window && t != panel.window) {
                learn = areaOf(t);
                return true;
            }
        return false;
    }, 20000)) << "no question from Learn";
    EXPECT_FALSE(titleOf(learn.window).empty()) << "the question Learn asks has no title";
    focusAsAWindowManagerWould(learn.window);
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(learn.x + learn.width / 2), std::to_string(learn.y + 10) }));
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    ASSERT_TRUE(waitUntil([&] { return !viewable(learn.window); }, 10000)) << "the question stays";
    if (GetParam().player) {
        sendDelete(top.window);
        Area question;
        ASSERT_TRUE(waitUntil([&] {
            for (Window t : x11watch::topLevels(display))
                if (t != top.window && t != panel.window) {
                    question = areaOf(t);
                    return true;
                }
            return false;
        }, 20000)) << "no quit question";
        EXPECT_FALSE(titleOf(question.window).empty()) << "the quit question has no title";
        focusAsAWindowManagerWould(question.window);
        ASSERT_TRUE(xdotool({ "key", "Return" }));
        EXPECT_EQ(child.wait(60000), 0);
    } else {
        closeEditor(child, top);
    }
}

// A tooltip shows over "Quick" while the pointer rests there and goes when
// the pointer leaves for the bare screen.
TEST_P(EditorX11Controls, ATooltipGoesWhenThePointerLeavesTheWindow)
{
    Child child;
    Area top, editor;
    startEditor(child, top, editor);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 30), std::to_string(editor.y + 44) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 32), std::to_string(editor.y + 44) }));
    ASSERT_TRUE(waitUntil([&] { return otherWindows(top) > 0; }, 10000)) << "no tooltip";
    ASSERT_TRUE(xdotool({ "mousemove", "1580", "980" }));
    EXPECT_TRUE(waitUntil([&] { return otherWindows(top) == 0; }, 10000)) << "the tooltip stays up";
    // Without a window manager the keys go where the pointer is: back over
    // the editor for the quit question's Return.
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 400), std::to_string(editor.y + 300) }));
    closeEditor(child, top);
}

// A sample dragged from the import page's list over the on-screen keyboard:
// its key is outlined while the drag rests over it and after a further move,
// the outline goes when the drag is back over the list and after the drop.
TEST_P(EditorX11Controls, ASampleDraggedOverTheKeyboardOutlinesItsKeyWhileTheDragIsOverIt)
{
    writeDragSample(root);
    Child child;
    Area top, editor;
    startEditor(child, top, editor);
    if (HasFatalFailure())
        return;
    const int32_t x = editor.x + 344;
    const int32_t y = editor.y + 184;
    openDragSampleFolder(editor, x, y);
    if (HasFatalFailure())
        return;
    // The keys around C0, below their top bar.
    auto keys = [&] { return pixelsIn(editor, 250, 504, 100, 76); };
    const std::vector<uint32_t> before = keys();
    const int32_t kx = editor.x + 300;
    const int32_t ky = editor.y + 560;
    ASSERT_TRUE(xdotool({ "mousedown", "1" }));
    for (int32_t step = 1; step <= 4; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(x + step * 4), std::to_string(y) }));
    }
    for (int32_t step = 1; step <= 8; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(x + (kx - 2 - x) * step / 8),
                              std::to_string(y + (ky - 1 - y) * step / 8) }));
    }
    // Resting over the key, then a little further over it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(kx), std::to_string(ky) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const bool outlined = waitUntil([&] { return keys() != before; }, 10000);
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(x), std::to_string(y) }));
    const bool goneOverTheList = waitUntil([&] { return keys() == before; }, 10000);
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(kx - 2), std::to_string(ky) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(kx), std::to_string(ky) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const bool outlinedAgain = waitUntil([&] { return keys() != before; }, 10000);
    ASSERT_TRUE(xdotool({ "mouseup", "1" }));
    const bool goneAfterTheDrop = waitUntil([&] { return keys() == before; }, 10000);
    EXPECT_TRUE(outlined) << "no outline while the drag is over the keyboard";
    EXPECT_TRUE(goneOverTheList) << "the outline stays after the drag left the keyboard";
    EXPECT_TRUE(outlinedAgain) << "no outline when the drag came back";
    EXPECT_TRUE(goneAfterTheDrop) << "the outline stays after the drop";
    closeEditor(child, top);
}

INSTANTIATE_TEST_SUITE_P(PlayerOrHost, EditorX11Controls,
                         ::testing::Values(ControlsHost { "Player", true }, ControlsHost { "OurHost", false }),
                         [](const ::testing::TestParamInfo<ControlsHost>& info) { return std::string(info.param.name); });

// The player under a reparenting window manager, as on a desktop (the
// ctest entries start one): frames around the windows, the focus given to
// each new window and to a clicked one, sizes and stacking the manager's.
// Where none runs, the tests frame the player's window and move the focus
// themselves as a manager would.
class EditorX11WindowManager : public EditorX11
{
protected:
    // The player past its first start's question, drawn, framed.
    void startPlayer(Child& player, Area& top, Area& editor, bool framed = true)
    {
        const std::string program = std::string(brisel_binary_dir()) + "/Quendrix/Contents/Linux/quendrix";
        ASSERT_TRUE(fs::exists(program));
        {
            Child first;
            ASSERT_TRUE(first.start({ program }, sessionEnv()));
            ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight));
            EXPECT_TRUE(waitUntil([&] { return otherWindowShown(top); }, 30000)) << "no first start's question";
            kill(first.pid, SIGTERM);
            ASSERT_EQ(first.wait(60000), 0);
        }
        ASSERT_TRUE(player.start({ program }, sessionEnv()));
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "no drawn editor window";
        waitUntil([&] { return !otherWindowShown(top); }, 10000);
        if (framed)
            frameLikeAWindowManager(top);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(findEditor(top, editor));
    }

    void quitPlayer(Child& player, const Area& top)
    {
        const std::vector<Window> before = x11watch::topLevels(display);
        sendDelete(top.window);
        Area question;
        ASSERT_TRUE(waitUntil([&] { return newWindow(before, question); }, 20000)) << "no quit question";
        answerQuitQuestion(player, question);
    }

    // Return in the quit question, the pointer over it, quits the player.
    void answerQuitQuestion(Child& player, const Area& question)
    {
        focusAsAWindowManagerWould(question.window);
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(question.x + question.width / 2),
                              std::to_string(question.y + 10) }));
        ASSERT_TRUE(xdotool({ "key", "Return" }));
        EXPECT_EQ(player.wait(60000), 0);
    }

    // A window shown that is none of those given.
    bool newWindow(const std::vector<Window>& known, Area& found)
    {
        for (Window t : x11watch::topLevels(display))
            if (std::find(known.begin(), known.end(), t) == known.end()) {
                found = areaOf(t);
                return true;
            }
        return false;
    }

    // The page below the header changes after a click on its tab; the
    // click in the editor takes the focus to the player's window.
    bool tabSwitchesThePage(const Area& top, const Area& editor, int32_t x)
    {
        const std::vector<uint32_t> before = pixelsIn(editor, 0, 160, kEditorWidth, 240);
        focusAsAWindowManagerWould(top.window);
        click(editor, x, 18);
        return waitUntil([&] { return pixelsIn(editor, 0, 160, kEditorWidth, 240) != before; }, 5000);
    }

    void openQuickPanel(const Area& top, const Area& editor, Area& panel)
    {
        click(editor, 40, 44); // "Quick"
        ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window }, panel) && panel.width == 520; }, 20000))
            << "no quick panel";
        focusAsAWindowManagerWould(panel.window);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // Ctrl+Q typed into the focused Quick panel: the quit question it brings.
    void askToQuitFromThePanel(const Area& top, const Area& panel, Area& question)
    {
        XSetInputFocus(display, panel.window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(xdotool({ "key", "ctrl+q" }));
        ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window, panel.window }, question); }, 20000))
            << "Ctrl+Q in the panel brought no quit question";
    }

    // Right-click on the global page's background › "Color Theme" › "Edit Theme...".
    void openColorThemePanel(const Area& top, const Area& editor, Area& panel)
    {
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 650), std::to_string(editor.y + 115) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool({ "click", "3" }));
        Area menu;
        ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window }, menu); }, 20000)) << "no context menu";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // "Color Theme", the menu's sixth row: its own menu opens beside it.
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(menu.x + 52), std::to_string(menu.y + 78) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(menu.x + 60), std::to_string(menu.y + 78) }));
        Area themes;
        ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window, menu.window }, themes); }, 20000))
            << "no \"Color Theme\" menu";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(themes.x + 20), std::to_string(themes.y + 9) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(themes.x + 40), std::to_string(themes.y + 9) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool({ "click", "1" })); // "Edit Theme..."
        ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window }, panel) && panel.width == 400; }, 20000))
            << "no Color Theme panel";
        focusAsAWindowManagerWould(panel.window);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // A dialog opened from the panel: it belongs to the panel and, under a
    // window manager, stands above it.
    void expectDialogOfPanel(const Area& top, const Area& panel, Area& dialog, const char* name)
    {
        ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window, panel.window }, dialog); }, 20000))
            << "no " << name << " dialog";
        EXPECT_TRUE(waitUntil([&] { return transientFor(dialog.window) == panel.window; }, kShownWithin))
            << "the " << name << " dialog does not belong to the panel";
        if (windowManagerRuns()) {
            EXPECT_TRUE(stackedAbove(dialog.window, panel.window)) << "the " << name << " dialog is under the panel";
        }
    }

    // The input focus is in the window or one of its windows.
    bool focusIsIn(Window w)
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        for (int depth = 0; focus && focus != PointerRoot && depth < 16; ++depth) {
            if (focus == w)
                return true;
            Window rootWindow = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, focus, &rootWindow, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            if (parent == rootWindow)
                return false;
            focus = parent;
        }
        return false;
    }
};

// A panel of the editor took the focus (a new window's); a click in the
// editor then gives the focus to the player's window, which holds the
// editor: the editor answers that click and every one after it.
TEST_F(EditorX11WindowManager, TheEditorAnswersClicksAfterItsQuickPanelHadTheFocus)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    Area panel;
    openQuickPanel(top, editor, panel);
    if (HasFatalFailure())
        return;
    const std::pair<const char*, int32_t> tabs[] = { { "Zones", 107 }, { "Loop", 175 }, { "Global", 40 },
                                                     { "Sound", 244 } };
    for (const auto& [name, x] : tabs)
        EXPECT_TRUE(tabSwitchesThePage(top, editor, x)) << "a click on \"" << name << "\" was ignored";
    quitPlayer(player, top);
}

// The same with the Color Theme panel, whose own Close button also answers
// after clicks in the editor.
TEST_F(EditorX11WindowManager, TheEditorAndTheColorThemePanelAnswerClicksAfterThePanelHadTheFocus)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    Area panel;
    openColorThemePanel(top, editor, panel);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(tabSwitchesThePage(top, editor, 107)) << "a click on \"Zones\" was ignored";
    EXPECT_TRUE(tabSwitchesThePage(top, editor, 40)) << "a click on \"Global\" was ignored";
    focusAsAWindowManagerWould(panel.window);
    click(panel, 350, 279); // "Close"
    EXPECT_TRUE(waitUntil([&] { return !viewable(panel.window); }, 10000)) << "the panel's Close was ignored";
    quitPlayer(player, top);
}

// Eight page switches, Macro and Global by turns: each time the player's
// window is the editor's new size and its strip, where it was. (A frame of
// the test's own would not hold the window's moves as a window manager does.)
TEST_F(EditorX11WindowManager, ThePlayersWindowTakesTheSizeOfEachPage)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor, false);
    if (HasFatalFailure())
        return;
    const Area start = areaOf(top.window);
    std::vector<int32_t> heights, expected;
    bool stayed = true;
    for (int32_t i = 0; i < 8; ++i) {
        const bool macro = i % 2 == 0;
        const int32_t page = macro ? kMacroHeight : kEditorHeight;
        click(editor, macro ? 440 : 40, 20);
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, page)) << "switch " << i << " showed no page";
        waitUntil([&] { return areaOf(top.window).height == page + kStripHeight; }, 5000);
        // Settled: a window manager's late change would come meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Area now = areaOf(top.window);
        heights.push_back(now.height);
        expected.push_back(page + kStripHeight);
        stayed = stayed && now.x == start.x && now.y == start.y;
    }
    EXPECT_EQ(heights, expected) << "the window's heights after each switch";
    EXPECT_TRUE(stayed) << "the window moved";
    quitPlayer(player, top);
}

// The dialogs opened from a panel: the quick panel's "Edit..." (Quick
// Control), the Color Theme panel's "<Add Item...>" and colour swatch. Each
// belongs to its panel and stands above it; the panels belong to the
// player's own window, not to a frame around it.
TEST_F(EditorX11WindowManager, DialogsOpenedFromAPanelBelongToItAndStandAboveIt)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    Area panel, dialog;
    openQuickPanel(top, editor, panel);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(transientFor(panel.window), top.window) << "the quick panel does not belong to the player's window";
    click(panel, 415, 30); // the first control's "Edit..."
    expectDialogOfPanel(top, panel, dialog, "Quick Control");
    if (HasFatalFailure())
        return;
    focusAsAWindowManagerWould(dialog.window);
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    ASSERT_TRUE(waitUntil([&] { return !viewable(dialog.window); }, 10000)) << "the Quick Control dialog stays";
    click(editor, 40, 44); // "Quick" again closes its panel
    ASSERT_TRUE(waitUntil([&] { return !viewable(panel.window); }, 10000)) << "the quick panel stays";

    openColorThemePanel(top, editor, panel);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(transientFor(panel.window), top.window) << "the Color Theme panel does not belong to the player's window";
    click(panel, 69, 31); // "<Add Item...>"
    expectDialogOfPanel(top, panel, dialog, "Add Item");
    if (HasFatalFailure())
        return;
    // An item chosen from the dialog's list, which gives the panel a swatch.
    focusAsAWindowManagerWould(dialog.window);
    click(dialog, 335, 27);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(xdotool({ "key", "Down" }));
    ASSERT_TRUE(xdotool({ "key", "Return" }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    click(dialog, 292, 69); // "OK"
    ASSERT_TRUE(waitUntil([&] { return !viewable(dialog.window); }, 10000)) << "the Add Item dialog stays";
    focusAsAWindowManagerWould(panel.window);
    click(panel, 18, 32); // the new item's swatch
    expectDialogOfPanel(top, panel, dialog, "Color Selector");
    if (HasFatalFailure())
        return;
    focusAsAWindowManagerWould(dialog.window);
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    ASSERT_TRUE(waitUntil([&] { return !viewable(dialog.window); }, 10000)) << "the Color Selector stays";
    quitPlayer(player, top);
}

namespace {

// What a window tells a window manager of the sizes it takes; 0 where it
// gives no limit.
struct SizeHints
{
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

SizeHints sizeHintsOf(Display* display, Window w)
{
    SizeHints h;
    XSizeHints hints {};
    long supplied = 0;
    if (!XGetWMNormalHints(display, w, &hints, &supplied))
        return h;
    if (hints.flags & PMinSize) {
        h.minWidth = hints.min_width;
        h.minHeight = hints.min_height;
    }
    if (hints.flags & PMaxSize) {
        h.maxWidth = hints.max_width;
        h.maxHeight = hints.max_height;
    }
    return h;
}

// The window's title as the program set it (UTF-8, which XFetchName does not give).
std::string titleOf(Display* display, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, w, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data)
            == Success
        && data && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return title;
}

} // namespace

// Preferences, Key Commands and Auto Browse, which the user may resize: each
// tells the window manager the least and the most it takes (WM_NORMAL_HINTS),
// and a size given from outside (xdotool, as a manager's resize) is held to
// them; Preferences pulled wider opens again no wider than its limit.
TEST_F(EditorX11WindowManager, ResizableDialogsTellTheirSizeLimitsAndKeepToThem)
{
    const std::string program = std::string(brisel_binary_dir()) + "/Quendrix/Contents/Linux/quendrix";
    ASSERT_TRUE(fs::exists(program));
    Child player; // a first start: Preferences opens by itself
    ASSERT_TRUE(player.start({ program }, sessionEnv()));
    Area top, editor;
    ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "no drawn editor window";
    auto named = [&](const char* title, Area& found) {
        for (Window t : x11watch::topLevels(display))
            if (titleOf(display, t) == title) {
                found = areaOf(t);
                return true;
            }
        return false;
    };
    auto sizeTo = [&](const Area& dialog, int32_t width, int32_t height) {
        ASSERT_TRUE(xdotool({ "windowsize", std::to_string(dialog.window), std::to_string(width),
                              std::to_string(height) }));
    };
    auto sizeIs = [&](Window w, int32_t width, int32_t height) {
        return waitUntil(
            [&] {
                const Area now = areaOf(w);
                return now.width == width && now.height == height;
            },
            5000);
    };
    auto closeDialog = [&](const char* title, const Area& dialog) {
        sendDelete(dialog.window);
        Area still;
        ASSERT_TRUE(waitUntil([&] { return !named(title, still); }, 10000)) << title << " stays open";
    };
    const int32_t screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int32_t screenHeight = DisplayHeight(display, DefaultScreen(display));

    Area preferences;
    ASSERT_TRUE(waitUntil([&] { return named("Preferences", preferences); }, 60000)) << "no Preferences"
                                                                                         << describeShown();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    preferences = areaOf(preferences.window);
    const SizeHints p = sizeHintsOf(display, preferences.window);
    EXPECT_EQ(p.minWidth, preferences.width) << "Preferences: its own size is the least";
    EXPECT_EQ(p.minHeight, preferences.height);
    EXPECT_EQ(p.maxWidth, p.minWidth + 50) << "and 50 pixels wider the most";
    EXPECT_EQ(p.maxHeight, p.minHeight + 150) << "and 150 pixels higher";
    sizeTo(preferences, 80, 20);
    EXPECT_TRUE(sizeIs(preferences.window, p.minWidth, p.minHeight))
        << "Preferences shrunk to " << areaOf(preferences.window).width << "x" << areaOf(preferences.window).height;
    sizeTo(preferences, p.minWidth + 114, p.minHeight);
    EXPECT_TRUE(sizeIs(preferences.window, p.minWidth + 50, p.minHeight))
        << "Preferences pulled to " << areaOf(preferences.window).width;
    closeDialog("Preferences", preferences);
    if (HasFatalFailure())
        return;
    // Opened again (Ctrl+F1 in the player's window): no wider than the limit.
    focusAsAWindowManagerWould(top.window);
    click(editor, 40, 18); // "Global": the player's window has the keys
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(xdotool({ "key", "ctrl+F1" }));
    ASSERT_TRUE(waitUntil([&] { return named("Preferences", preferences); }, 20000)) << "Preferences did not open again";
    waitUntil([&] { return viewable(preferences.window) && areaOf(preferences.window).width > 0; }, kShownWithin);
    preferences = areaOf(preferences.window);
    EXPECT_LE(preferences.width, p.minWidth + 50);
    EXPECT_LE(preferences.height, p.minHeight + 150);
    closeDialog("Preferences", preferences);
    if (HasFatalFailure())
        return;

    // Where a row of the dialog shows the progress bar's frame last, from its left.
    auto barEnd = [&](const Area& dialog, int32_t row) {
        const std::vector<uint32_t> line = pixelsIn(dialog, 0, row, dialog.width, 1);
        int32_t end = -1;
        for (int32_t x = 0; x < int32_t(line.size()); ++x)
            if ((line[size_t(x)] & 0xFFFFFF) == 0x9A9A9A)
                end = x;
        return end;
    };
    struct Case
    {
        const char* title;
        std::function<void()> open;
        int32_t minWidth, minHeight, maxWidth, maxHeight;
        int32_t barRow; // a row through its progress bar, or -1
    };
    const Case cases[] = {
        { "Key Commands",
          [&] {
              click(editor, 380, 18); // "Options"
              std::this_thread::sleep_for(std::chrono::milliseconds(1000));
              click(editor, 60, 449); // "Key Commands..."
          },
          540, 330, std::min(10000, screenWidth), std::min(10000, screenHeight), -1 },
        { "Auto Browse",
          [&] {
              click(editor, 312, 18); // "Import"
              std::this_thread::sleep_for(std::chrono::milliseconds(1000));
              click(editor, 289, 119); // "Scan"
          },
          // The skin's template: no smaller than that.
          460, 190, std::min(10000, screenWidth), std::min(10000, screenHeight), 139 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        focusAsAWindowManagerWould(top.window);
        c.open();
        Area dialog;
        ASSERT_TRUE(waitUntil([&] { return named(c.title, dialog); }, 20000)) << "no " << c.title << describeShown();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const SizeHints h = sizeHintsOf(display, dialog.window);
        // Where the bar ends as opened: it keeps its distance to the right edge, whatever the width.
        const Area opened = areaOf(dialog.window);
        const int32_t openedEnd = c.barRow < 0 ? -1 : barEnd(opened, c.barRow);
        if (c.barRow >= 0) {
            EXPECT_GT(openedEnd, opened.width / 2) << "no bar drawn";
        }
        EXPECT_EQ(h.minWidth, c.minWidth);
        EXPECT_EQ(h.minHeight, c.minHeight);
        EXPECT_EQ(h.maxWidth, c.maxWidth);
        EXPECT_EQ(h.maxHeight, c.maxHeight);
        sizeTo(dialog, 80, 20);
        EXPECT_TRUE(sizeIs(dialog.window, c.minWidth, c.minHeight))
            << "shrunk to " << areaOf(dialog.window).width << "x" << areaOf(dialog.window).height;
        for (const int32_t width : { 640, screenWidth - 40, c.minWidth }) {
            if (c.barRow < 0)
                break;
            sizeTo(dialog, width, 300);
            EXPECT_TRUE(sizeIs(dialog.window, width, 300)) << "not sized to " << width;
            const int32_t wanted = openedEnd + width - opened.width;
            waitUntil([&] { return barEnd(areaOf(dialog.window), c.barRow) == wanted; }, kShownWithin);
            EXPECT_EQ(barEnd(areaOf(dialog.window), c.barRow), wanted) << "at " << width << " wide";
        }
        closeDialog(c.title, dialog);
        if (HasFatalFailure())
            return;
    }
    quitPlayer(player, top);
}

// While the player's Preferences dialog stands in front, the editor in the
// player's window is in the background: a pointer resting on its "Select"
// brings no tag. Once the dialog is closed it does.
TEST_F(EditorX11WindowManager, TheEditorShowsNoTagWhileAPlayersDialogIsInFront)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    auto rest = [&](int32_t x, int32_t y) {
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + x - 2), std::to_string(editor.y + y) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + x), std::to_string(editor.y + y) }));
    };
    focusAsAWindowManagerWould(top.window);
    click(editor, 40, 18); // "Global": the player's window has the keys
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(xdotool({ "key", "ctrl+F1" }));
    Area preferences;
    ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window }, preferences); }, 20000)) << "no Preferences";
    focusAsAWindowManagerWould(preferences.window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Area dialog = areaOf(preferences.window);
    // "Select", right of the dialog.
    ASSERT_GT(editor.x + 570, dialog.x + dialog.width) << "the dialog covers \"Select\"";
    rest(570, 93);
    // As long as the tag takes to show once the dialog is gone, below.
    EXPECT_TRUE(staysUnshown([&] { return tooltipTags() != 0; })) << "a tag over the editor while Preferences is in front";
    sendDelete(preferences.window);
    ASSERT_TRUE(waitUntil([&] { return !viewable(preferences.window); }, 10000)) << "Preferences stays";
    focusAsAWindowManagerWould(top.window);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    rest(572, 93);
    EXPECT_TRUE(waitUntil([&] { return tooltipTags() == 1; }, kShownWithin))
        << "no tag over \"Select\" once the dialog is gone";
    quitPlayer(player, top);
}

// While the player's quit question, a modal dialog, is up, the editor in the
// player's window takes no click and no wheel turn, as the player's own menus
// take none; once the question is answered with Cancel it takes them again.
TEST_F(EditorX11WindowManager, TheEditorTakesNoInputWhileAPlayersModalDialogIsUp)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(tabSwitchesThePage(top, editor, 107)) << "no Zones page";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto page = [&] { return pixelsIn(editor, 0, 160, kEditorWidth, 240); };
    const std::vector<Window> before = x11watch::topLevels(display);
    sendDelete(top.window);
    Area question;
    ASSERT_TRUE(waitUntil([&] { return newWindow(before, question); }, 20000)) << "no quit question";
    // Beside the editor, where it hides none of it.
    ASSERT_TRUE(xdotool({ "windowmove", std::to_string(question.window), std::to_string(editor.x + kEditorWidth + 40),
                          std::to_string(editor.y) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::vector<uint32_t> zones = settledPicture(page, [](const auto&) { return true; });
    click(editor, 448, 18); // "Macro"
    EXPECT_TRUE(staysUnshown([&] { return page() != zones; })) << "a click switched the page under the question";
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 300), std::to_string(editor.y + 300) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(xdotool({ "click", "5" }));
    EXPECT_TRUE(staysUnshown([&] { return page() != zones; })) << "the wheel scrolled the zones under the question";
    question = areaOf(question.window);
    focusAsAWindowManagerWould(question.window);
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    ASSERT_TRUE(waitUntil([&] { return !viewable(question.window); }, 10000)) << "the question stays";
    EXPECT_TRUE(tabSwitchesThePage(top, editor, 40)) << "no click reaches the editor once the question is gone";
    quitPlayer(player, top);
}

// A selection box drawn over the key-zone page shows where the pointer drew
// it, and so it does again after the player's window moved on the screen.
TEST_F(EditorX11WindowManager, TheKeyZoneSelectionBoxIsDrawnWhereThePointerDrawsIt)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    click(editor, 108, 18); // "Zones"
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // From a press on the page's background, left of the first program's zones, to where the pointer rests.
    constexpr int32_t kFromX = 30, kFromY = 150, kToX = 160, kToY = 260;
    struct Box
    {
        int32_t left = -1, top = -1, right = -1, bottom = -1;
    };
    // The rows from the band's top down: the header's meters above the pages change on their own.
    constexpr int32_t kPageTop = 110;
    auto drawnBox = [&](Box& box, bool reachesThePointer) {
        editor = areaOf(editor.window);
        const auto page = [&] { return pixelsIn(editor, 0, kPageTop, editor.width, editor.height - kPageTop); };
        const auto lowestChange = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
            for (size_t i = std::min(a.size(), b.size()); i-- > 0;)
                if (a[i] != b[i])
                    return kPageTop + int32_t(i / size_t(editor.width));
            return -1;
        };
        const std::vector<uint32_t> before = settledPicture(page, [](const auto&) { return true; });
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + kFromX), std::to_string(editor.y + kFromY) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool({ "mousedown", "1" }));
        for (int32_t step = 1; step <= 6; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + kFromX + (kToX - kFromX) * step / 6),
                                  std::to_string(editor.y + kFromY + (kToY - kFromY) * step / 6) }));
        }
        // The band drawn down to where the pointer rests; a view that
        // dropped the last motion never gets there.
        const std::vector<uint32_t> held = settledPicture(page, [&](const std::vector<uint32_t>& now) {
            return !reachesThePointer || lowestChange(before, now) >= kToY - 8;
        });
        ASSERT_TRUE(xdotool({ "mouseup", "1" }));
        const std::vector<uint32_t> after
            = settledPicture(page, [&](const std::vector<uint32_t>& now) { return now != held; });
        ASSERT_EQ(held.size(), after.size());
        // The band is what goes with the release: the selection it made stays.
        for (size_t i = 0; i < held.size(); ++i) {
            if (held[i] == after[i])
                continue;
            const int32_t x = int32_t(i % size_t(editor.width)), y = kPageTop + int32_t(i / size_t(editor.width));
            box.left = box.left < 0 ? x : std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = box.top < 0 ? y : std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    };
    // The press point lies on the first program's first zone (keys 0-29, every
    // velocity): the first drag moves that zone away, as a press on a zone
    // does, and the drags looked at start on the background it leaves.
    Box first;
    drawnBox(first, false);
    if (HasFatalFailure())
        return;
    for (int32_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "where the window opened" : "after the window moved");
        if (pass == 1) {
            const Area before = areaOf(editor.window);
            ASSERT_TRUE(xdotool({ "windowmove", std::to_string(top.window), std::to_string(top.x + 100),
                                  std::to_string(top.y + 50) }));
            ASSERT_TRUE(waitUntil([&] { return areaOf(editor.window).x != before.x; }, 5000)) << "the window did not move";
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
        Box box;
        drawnBox(box, true);
        if (HasFatalFailure())
            return;
        // Its outline sits on the key lanes and velocity rows around the pointer's rectangle.
        EXPECT_NEAR(box.left, kFromX, 30) << box.left << "," << box.top << " to " << box.right << "," << box.bottom;
        EXPECT_NEAR(box.right, kToX, 30);
        EXPECT_NEAR(box.top, kFromY, 8);
        EXPECT_NEAR(box.bottom, kToY, 8);
    }
    quitPlayer(player, top);
}

// The Add Item dialog's drop-down list, opened from the Color Theme panel
// over the dialog's own loop: a click on a row, a double click and a press
// dragged over the rows each choose the row let go on and close the list.
// The field shows the choice: the same row gives the same picture there.
TEST_F(EditorX11WindowManager, TheAddItemDialogsDropDownTakesClicksOnItsRows)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    Area panel, dialog;
    openColorThemePanel(top, editor, panel);
    if (HasFatalFailure())
        return;
    click(panel, 69, 31); // "<Add Item...>"
    expectDialogOfPanel(top, panel, dialog, "Add Item");
    if (HasFatalFailure())
        return;
    focusAsAWindowManagerWould(dialog.window);
    // The field's text, left of its arrow.
    auto field = [&] { return pixelsIn(dialog, 4, 20, 300, 14); };
    Area list;
    auto openList = [&] {
        click(dialog, 335, 27);
        ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window, panel.window, dialog.window }, list); }, 20000))
            << "no drop-down list";
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        list = areaOf(list.window);
    };
    constexpr int32_t kRow = 14;
    auto rowY = [&](int32_t row) { return std::to_string(list.y + 2 + row * kRow + kRow / 2); };
    const std::vector<uint32_t> first = field();

    openList();
    if (HasFatalFailure())
        return;
    const std::string rowX = std::to_string(list.x + 60);
    ASSERT_TRUE(xdotool({ "mousemove", rowX, rowY(2) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(xdotool({ "click", "1" }));
    ASSERT_TRUE(waitUntil([&] { return !viewable(list.window); }, 5000)) << "the list stays after a click on a row";
    const std::vector<uint32_t> second
        = settledPicture(field, [&](const std::vector<uint32_t>& now) { return now != first; });
    EXPECT_NE(second, first) << "the field does not show the clicked row";

    // Row 4 lies below the dialog: the double click's second click meets no button of it.
    openList();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(xdotool({ "mousemove", rowX, rowY(4) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(xdotool({ "click", "--repeat", "2", "--delay", "80", "1" }));
    ASSERT_TRUE(waitUntil([&] { return !viewable(list.window); }, 5000)) << "the list stays after a double click";
    const std::vector<uint32_t> fourth
        = settledPicture(field, [&](const std::vector<uint32_t>& now) { return now != second; });
    ASSERT_TRUE(viewable(dialog.window)) << "the double click's second click closed the dialog";
    EXPECT_NE(fourth, second) << "the field does not show the double-clicked row";

    openList();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(xdotool({ "mousemove", rowX, rowY(0) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(xdotool({ "mousedown", "1" }));
    for (int32_t row : { 1, 2 }) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool({ "mousemove", rowX, rowY(row) }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(xdotool({ "mouseup", "1" }));
    ASSERT_TRUE(waitUntil([&] { return !viewable(list.window); }, 5000)) << "the list stays after a press let go on a row";
    EXPECT_EQ(settledPicture(field, [&](const std::vector<uint32_t>& now) { return now == second; }), second)
        << "the row let go on is not the one chosen";

    click(dialog, 292, 69); // "OK"
    ASSERT_TRUE(waitUntil([&] { return !viewable(dialog.window); }, 10000)) << "the Add Item dialog stays";
    quitPlayer(player, top);
}

// Clicks on the Zones page's list of 5 ms from press to release, quicker than
// the list's handling of the press: on a program's row (it becomes the
// current program), on its "+" box (its zones show) and with the right
// button (the program's menu).
TEST_F(EditorX11WindowManager, TheZonesListTakesAFiveMillisecondClick)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(tabSwitchesThePage(top, editor, 107)) << "no Zones page";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The list's rows, 12 pixels each from the first's middle.
    constexpr int32_t kNameX = 650, kBoxX = 595, kFirstRowY = 117, kRow = 12;
    auto quickClick = [&](int32_t x, int32_t y, const char* button) {
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + x), std::to_string(editor.y + y) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool({ "mousedown", button, "sleep", "0.005", "mouseup", button }));
    };
    auto programField = [&] { return pixelsIn(editor, 550, 8, 125, 20); };
    auto listRows = [&] { return pixelsIn(editor, 590, 110, 190, 360); };

    const std::vector<uint32_t> program = programField();
    quickClick(kNameX, kFirstRowY + 4 * kRow, "1");
    EXPECT_TRUE(waitUntil([&] { return programField() != program; }, 5000))
        << "a quick click on a program's row did not make it current";

    const std::vector<uint32_t> rows = listRows();
    quickClick(kBoxX, kFirstRowY, "1");
    EXPECT_TRUE(waitUntil([&] { return listRows() != rows; }, 5000)) << "a quick click on a \"+\" box did not open it";

    const std::vector<Window> before = x11watch::topLevels(display);
    quickClick(kNameX, kFirstRowY + 2 * kRow, "3");
    Area menu;
    EXPECT_TRUE(waitUntil([&] { return newWindow(before, menu); }, 5000)) << "a quick right click opened no menu";
    if (viewable(menu.window)) {
        ASSERT_TRUE(xdotool({ "key", "Escape" }));
        waitUntil([&] { return !viewable(menu.window); }, 5000);
    }
    quitPlayer(player, top);
}

// A right click of 5 ms on the Sound page's envelope curves, quicker than
// the editor's handling of the press, switches the envelope edited: the
// DCA and DCF selectors trade their lit look.
TEST_F(EditorX11WindowManager, TheEnvelopeCurvesTakeAFiveMillisecondRightClick)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(tabSwitchesThePage(top, editor, 244)) << "no Sound page";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    click(editor, 45, 119); // "Envelopes"
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Each selector's ground, left of its title.
    auto dca = [&] { return pixelsIn(editor, 5, 142, 4, 4); };
    auto dcf = [&] { return pixelsIn(editor, 69, 142, 4, 4); };
    const std::vector<uint32_t> dcaBefore = dca(), dcfBefore = dcf();
    ASSERT_FALSE(dcaBefore.empty());
    ASSERT_NE(dcaBefore, dcfBefore) << "neither envelope is lit";
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 300), std::to_string(editor.y + 300) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(xdotool({ "mousedown", "3", "sleep", "0.005", "mouseup", "3" }));
    EXPECT_TRUE(waitUntil([&] { return dca() == dcfBefore && dcf() == dcaBefore; }, 5000))
        << "a quick right click did not switch the envelope";
    quitPlayer(player, top);
}

// A press on a sample of the import page's list: a move of 1 pixel and then
// stillness starts its drag (its picture under the pointer) once the drag
// delay of 200 ms has passed; a move of 4 pixels within the delay starts it
// only then, not at once.
TEST_F(EditorX11WindowManager, AListDragStartsOnTheDragDelay)
{
    writeDragSample(root);
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    focusAsAWindowManagerWould(top.window);
    const int32_t x = editor.x + 344;
    const int32_t y = editor.y + 184;
    openDragSampleFolder(editor, x, y);
    if (HasFatalFailure())
        return;
    // Click the sample first: the press that follows is on a selected row.
    ASSERT_TRUE(xdotool({ "click", "1" }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    for (int32_t distance : { 1, 4 }) {
        const std::vector<Window> before = x11watch::topLevels(display);
        Area picture;
        const auto pressed = std::chrono::steady_clock::now();
        ASSERT_TRUE(xdotool(
            { "mousedown", "1", "sleep", "0.03", "mousemove", std::to_string(x + distance), std::to_string(y) }));
        // Watched closely: when it shows, not only whether.
        bool shown = false;
        int32_t after = -1;
        while (std::chrono::steady_clock::now() - pressed < std::chrono::milliseconds(2500)) {
            if (newWindow(before, picture)) {
                shown = true;
                after = int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - pressed)
                                    .count());
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(shown) << "a press moved " << distance << " px and held still started no drag in 2.5 s";
        if (shown) {
            EXPECT_GE(after, 200) << "a press moved " << distance << " px started its drag before the delay";
        }
        // Let go over the list it came from, where the drop takes nothing.
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(x), std::to_string(y), "mouseup", "1" }));
        waitUntil([&] { return !shown || !viewable(picture.window); }, 5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    quitPlayer(player, top);
}

// A question from the player's own window while the quick panel floats
// above it (Ctrl+Q, the close box): the question blocks the panel too and
// stands above it, where the user sees it.
TEST_F(EditorX11WindowManager, TheQuitQuestionStandsAboveAnOpenPanel)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    Area panel;
    openQuickPanel(top, editor, panel);
    if (HasFatalFailure())
        return;
    focusAsAWindowManagerWould(top.window);
    sendDelete(top.window);
    Area question;
    ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window, panel.window }, question); }, 20000))
        << "no quit question";
    if (windowManagerRuns()) {
        EXPECT_TRUE(waitUntil([&] { return stackedAbove(question.window, panel.window); }, kShownWithin))
            << "the quit question is under the panel";
    }
    answerQuitQuestion(player, question);
}

// The player's menu keys reach it from the editor's Quick panel too, as
// from its own window: Ctrl+Q typed into the focused panel asks to quit.
TEST_F(EditorX11WindowManager, CtrlQInTheQuickPanelBringsTheQuitQuestion)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    Area panel;
    openQuickPanel(top, editor, panel);
    if (HasFatalFailure())
        return;
    Area question;
    askToQuitFromThePanel(top, panel, question);
    if (HasFatalFailure())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    answerQuitQuestion(player, question);
}

// "Expand" on the import page over a folder that holds links to itself and
// to its parent ends, and the player answers a page key after it; over the
// whole disk the walk shows its progress, Escape stops it and the player
// answers again, and a termination request ends the player during it.
TEST_F(EditorX11WindowManager, ExpandOnTheImportPageEndsAndEscapeStopsALongWalk)
{
    const fs::path loop = root / "home" / "0loop";
    fs::create_directories(loop / "inner");
    fs::create_directory_symlink(".", loop / "self");
    fs::create_directory_symlink("..", loop / "up");
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    // "Expand" with the tree's row at y (in the editor) selected.
    auto expandFrom = [&](int32_t y) {
        focusAsAWindowManagerWould(top.window);
        click(editor, 312, 18); // "Import"
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        click(editor, 45, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        click(editor, 484, 140); // "Expand"
    };
    constexpr int32_t kRoot = 202, kHome = 218;
    expandFrom(kHome);
    ASSERT_TRUE(waitUntil([&] { return !otherWindowShown(top); }, 60000)) << "the expansion of home does not end";
    EXPECT_TRUE(tabSwitchesThePage(top, editor, 106)) << "no answer to a page key after Expand";

    expandFrom(kRoot);
    Area progress;
    ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window }, progress); }, 20000)) << "no progress of the walk";
    focusAsAWindowManagerWould(progress.window);
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    ASSERT_TRUE(waitUntil([&] { return !viewable(progress.window); }, 30000)) << "Escape did not stop the walk";
    EXPECT_TRUE(tabSwitchesThePage(top, editor, 106)) << "no answer to a page key after the walk stopped";

    // A termination request ends the player in the middle of a walk.
    expandFrom(kRoot);
    ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window }, progress); }, 20000)) << "no progress of the walk";
    kill(player.pid, SIGTERM);
    EXPECT_EQ(player.wait(60000), 0) << "the walk held the player past its termination";
}

// The quit question asked with the Quick panel in front is titled by the
// player, not by the panel it stands over.
TEST_F(EditorX11WindowManager, TheQuitQuestionIsTitledByThePlayerNotByThePanelInFront)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    Area panel;
    openQuickPanel(top, editor, panel);
    if (HasFatalFailure())
        return;
    const std::string panelTitle = titleOf(display, panel.window);
    Area question;
    askToQuitFromThePanel(top, panel, question);
    if (HasFatalFailure())
        return;
    const std::string asked = titleOf(display, question.window);
    EXPECT_NE(asked, panelTitle);
    EXPECT_NE(asked.find("Quendrix"), std::string::npos) << "the quit question is titled \"" << asked << "\"";
    answerQuitQuestion(player, question);
}

// The Quick panel is the active program's while the editor has the focus:
// its buttons are drawn as when the panel has it, not greyed.
TEST_F(EditorX11WindowManager, TheQuickPanelKeepsItsLookWhileTheEditorHasTheFocus)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    Area panel;
    openQuickPanel(top, editor, panel);
    if (HasFatalFailure())
        return;
    auto settled = [&] {
        std::vector<uint32_t> last = pixelsIn(panel, 0, 0, panel.width, panel.height);
        waitUntil([&] {
            std::vector<uint32_t> now = pixelsIn(panel, 0, 0, panel.width, panel.height);
            const bool same = now == last;
            last = std::move(now);
            return same;
        }, 5000);
        return last;
    };
    auto save = [&](const std::vector<uint32_t>& pixels, const char* name) {
        const std::string shots = std::string(brisel_binary_dir()) + "/editor-x11";
        fs::create_directories(shots);
        const platform::image::Pixels got = opaquePixels(pixels, panel.width, panel.height);
        std::string error;
        platform::image::writePngFile(shots + "/" + name, got.bytes.data(), panel.width, panel.height, got.stride,
                                      error);
    };
    XSetInputFocus(display, panel.window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<uint32_t> focused = settled();
    save(focused, "quick-panel-focused.png");
    XSetInputFocus(display, top.window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<uint32_t> behind = settled();
    save(behind, "quick-panel-editor-focused.png");
    ASSERT_EQ(focused.size(), behind.size());
    int32_t differ = 0;
    for (size_t i = 0; i < focused.size(); ++i)
        differ += focused[i] != behind[i];
    EXPECT_EQ(differ, 0) << "pixels of the panel changed when the editor took the focus";
    kill(player.pid, SIGTERM);
    EXPECT_EQ(player.wait(60000), 0);
}

// The Color Theme panel under its Add Item dialog and after an item was
// added with it: none of its pixels turn the dialog's ground (the skin's
// "dialogback") while the dialog is up, and none after it went.
TEST_F(EditorX11WindowManager, TheColorThemePanelKeepsItsGroundUnderAndAfterADialog)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    Area panel, dialog;
    openColorThemePanel(top, editor, panel);
    if (HasFatalFailure())
        return;
    constexpr uint32_t kDialogGround = 0x3A404A;
    std::vector<uint32_t> before;
    ASSERT_TRUE(grab(panel, before));
    // Pixels of the panel in the dialog's ground that were not so before,
    // outside the dialog (the screen shows the dialog over the panel).
    Area over;
    auto turned = [&] {
        std::vector<uint32_t> now;
        if (!grab(panel, now))
            return -1;
        int32_t n = 0;
        for (int32_t y = 0; y < panel.height; ++y)
            for (int32_t x = 0; x < panel.width; ++x) {
                const int32_t sx = panel.x + x, sy = panel.y + y;
                if (over.window && sx >= over.x - 8 && sx < over.x + over.width + 8 && sy >= over.y - 30
                    && sy < over.y + over.height + 8)
                    continue;
                const size_t i = size_t(y) * size_t(panel.width) + size_t(x);
                n += now[i] == kDialogGround && before[i] != kDialogGround ? 1 : 0;
            }
        return n;
    };
    click(panel, 69, 31); // "<Add Item...>"
    expectDialogOfPanel(top, panel, dialog, "Add Item");
    if (HasFatalFailure())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const Area shown = areaOf(dialog.window);
    over = shown;
    waitUntil([&] { return turned() == 0; }, kShownWithin);
    EXPECT_EQ(turned(), 0) << "the panel shows the dialog's ground while the dialog is up";
    over = Area();
    // An item chosen from the dialog's list and added: the table grows.
    focusAsAWindowManagerWould(dialog.window);
    click(dialog, 335, 27);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(xdotool({ "key", "Down" }));
    ASSERT_TRUE(xdotool({ "key", "Return" }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    click(dialog, 292, 69); // "OK"
    ASSERT_TRUE(waitUntil([&] { return !viewable(dialog.window); }, 10000)) << "the Add Item dialog stays";
    waitUntil([&] { return turned() == 0; }, kShownWithin);
    EXPECT_EQ(turned(), 0) << "the panel shows the dialog's ground where the dialog was at " << shown.x << ","
                           << shown.y;
    quitPlayer(player, top);
}

// Zones page, the first program's row clicked (all its zones selected), its
// zone "Piano D1" dragged past the right edge and held once the group has
// reached key 127, then pressed again and held 100 pixels to the right
// inside the view: the player's main thread waits for the next pass, as it
// does for a single zone held against key 127 the same way. A spinning pass
// takes the whole core. Each phase is measured over 600 ms once the zones'
// picture stands still. The group may take 10 % of the main thread, or twice
// what the single zone takes in the same run where that is more: under the
// sanitizers the single zone's passes alone take 5-11 % (2 % in a release
// build), and on a loaded machine the loop makes fewer passes.
TEST_F(EditorX11WindowManager, AGroupOfZonesHeldAgainstTheTopKeyLeavesTheMainThreadIdle)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    // The main thread's time on a CPU so far (its thread id is the process's).
    auto cpuMs = [&] {
        std::ifstream in("/proc/" + std::to_string(player.pid) + "/task/" + std::to_string(player.pid) + "/schedstat");
        double ns = -1;
        in >> ns;
        return ns / 1e6;
    };
    auto zones = [&] { return pixelsIn(editor, 0, 112, 570, 350); };
    // The zones' picture left still for a while: the zones went as far as they go.
    auto settle = [&] {
        std::vector<uint32_t> last = zones();
        return waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                std::vector<uint32_t> now = zones();
                const bool same = now == last;
                last = std::move(now);
                return same;
            },
            60000);
    };
    constexpr double kWindowMs = 600;
    auto heldCpu = [&] {
        const double from = cpuMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(int(kWindowMs)));
        return cpuMs() - from;
    };
    const int32_t y = editor.y + 300;
    // A press at x, moves right by `step` pixels to `to`, and the time held there.
    auto hold = [&](int32_t x, int32_t to, int32_t step) {
        EXPECT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + x), std::to_string(y) }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_TRUE(xdotool({ "mousedown", "1" }));
        for (int32_t at = x + step; at < to; at += step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            EXPECT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + at), std::to_string(y) }));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + to), std::to_string(y) }));
        EXPECT_TRUE(settle()) << "the zones still move";
        const double ms = heldCpu();
        EXPECT_TRUE(xdotool({ "mouseup", "1" }));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return ms;
    };
    ASSERT_TRUE(tabSwitchesThePage(top, editor, 107)) << "no Zones page";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    click(editor, 650, 117); // "01. Piano 1"
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const double past = hold(175, kEditorWidth + 60, 60); // "Piano D1"
    const double inside = hold(300, 400, 100);
    // Select None; then the zone at the same place alone, against key 127.
    ASSERT_TRUE(xdotool({ "key", "ctrl+shift+a" }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double single = hold(300, kEditorWidth + 60, 60);
    EXPECT_GE(single, 0.0) << "no schedstat";
    EXPECT_LT(single, 0.3 * kWindowMs) << "ms of 600 with a single zone held past the edge";
    const double bound = std::max(0.1 * kWindowMs, 2 * single);
    EXPECT_LT(past, bound) << "ms of 600 held past the edge; a single zone: " << single;
    EXPECT_LT(inside, bound) << "ms of 600 held inside the view; a single zone: " << single;
    quitPlayer(player, top);
}

// The Global page's Clear All asks its question first: Cancel leaves every
// program (the current sample and the zones' bars on the keyboard stay) and
// the button dark; the question's "Clear all" then clears them.
TEST_F(EditorX11WindowManager, ClearAllAsksItsQuestionAndCancelLeavesEveryProgram)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    auto button = [&] { return pixelsIn(editor, 4, 110, 90, 18); };
    auto sample = [&] { return pixelsIn(editor, 550, 34, 126, 20); };
    auto bars = [&] { return pixelsIn(editor, 0, 500, kEditorWidth, 4); };
    const std::vector<uint32_t> dark = button(), current = sample(), zones = bars();
    ASSERT_FALSE(dark.empty());
    // The question's buttons lie at its bottom right: Cancel, then "Clear all".
    auto ask = [&](int32_t fromRight) {
        const std::vector<Window> before = x11watch::topLevels(display);
        focusAsAWindowManagerWould(top.window);
        click(editor, 48, 119); // "Clear All"
        Area question;
        ASSERT_TRUE(waitUntil([&] { return newWindow(before, question); }, 20000)) << "no question";
        ASSERT_TRUE(waitUntil(
            [&] { return x11watch::coloursUpTo(pixelsIn(question, 0, 0, question.width, question.height), 3) > 2; },
            10000))
            << "the question is not drawn";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        question = areaOf(question.window);
        focusAsAWindowManagerWould(question.window);
        click(question, question.width - fromRight, question.height - 28);
        ASSERT_TRUE(waitUntil([&] { return !viewable(question.window); }, 10000)) << "the question stays";
    };
    ask(157); // "Cancel"
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitUntil([&] { return button() == dark; }, 5000)) << "Clear All stays lit after Cancel";
    // Once what the question covered is drawn again, and for as long as
    // clearing takes to show, below.
    EXPECT_EQ(settledPicture(sample, [&](const std::vector<uint32_t>& now) { return now == current; }), current)
        << "Cancel changed the current sample";
    EXPECT_TRUE(staysUnshown([&] { return sample() != current || bars() != zones; }))
        << "Cancel changed the current sample or the zones";
    ask(70); // "Clear all"
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitUntil([&] { return sample() != current && bars() != zones; }, 10000)) << "nothing cleared";
    EXPECT_TRUE(waitUntil([&] { return button() == dark; }, 5000)) << "Clear All stays lit after clearing";
    quitPlayer(player, top);
}

// A question of the editor (the RAMSave question: Learn, then Learn again)
// stands on the skin's dark dialog ground, the player's quit question on the
// theme's light one: the text of each reads at 4.5:1 at least.
TEST_F(EditorX11WindowManager, TheEditorsQuestionAndThePlayersQuitQuestionReadOnTheirGrounds)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    // The message: right of the alert's icon, above its buttons.
    auto messageContrast = [&](const Area& question) {
        return textContrastOf(pixelsIn(question, 80, 8, question.width - 90, question.height - 60));
    };
    auto drawn = [&](const Area& question) {
        return waitUntil(
            [&] { return x11watch::coloursUpTo(pixelsIn(question, 0, 0, question.width, question.height), 3) > 2; },
            10000);
    };
    click(editor, 346, 93); // "Learn"
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    click(editor, 346, 93);
    Area question;
    ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window }, question); }, 20000)) << "no RAMSave question";
    ASSERT_TRUE(drawn(question)) << "the RAMSave question is not drawn";
    waitUntil([&] { return messageContrast(question) >= 4.5; }, kShownWithin);
    EXPECT_GE(messageContrast(question), 4.5) << "the RAMSave question";
    focusAsAWindowManagerWould(question.window);
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    ASSERT_TRUE(waitUntil([&] { return !viewable(question.window); }, 10000)) << "the RAMSave question stays";

    focusAsAWindowManagerWould(top.window);
    sendDelete(top.window);
    ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window }, question); }, 20000)) << "no quit question";
    ASSERT_TRUE(drawn(question)) << "the quit question is not drawn";
    waitUntil([&] { return messageContrast(question) >= 4.5; }, kShownWithin);
    EXPECT_GE(messageContrast(question), 4.5) << "the quit question";
    answerQuitQuestion(player, question);
}

// The player's menus as a user meets them: the header's list of the 128
// program slots, taller than the screen; the keys while a menu is open; a
// program saved and loaded again through the File menu's dialogs.
class EditorX11Menus : public EditorX11
{
protected:
    // The player past its first start, its editor drawn and alone.
    void startPlayer(Child& player, Area& top, Area& editor)
    {
        const std::string program = std::string(brisel_binary_dir()) + "/Quendrix/Contents/Linux/quendrix";
        ASSERT_TRUE(fs::exists(program));
        const fs::path settings = root / "home" / "config" / "Quendrix Standalone" / "Defaults.xml";
        fs::create_directories(settings.parent_path());
        std::ofstream(settings) << "<Defaults><list name=\"Entries\" type=\"list\">"
                                   "<item><string name=\"Group\" value=\"Quendrix\"/><member name=\"Values\">"
                                   "<int name=\"First Start\" value=\"1\"/></member></item>"
                                   "</list></Defaults>";
        ASSERT_TRUE(player.start({ program }, sessionEnv()));
        ASSERT_TRUE(waitForDrawnEditor(top, editor, kEditorWidth, kEditorHeight)) << "no drawn editor window";
        waitUntil([&] { return !otherWindowShown(top); }, 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }

    void quit(Child& player)
    {
        kill(player.pid, SIGTERM);
        EXPECT_EQ(player.wait(60000), 0);
    }

    // The shown window that a window manager would title so, framed or not.
    bool windowNamed(const std::string& title, Area& found)
    {
        XSync(display, False);
        const Atom wmName = XInternAtom(display, "WM_NAME", False);
        std::function<bool(Window, int)> walk = [&](Window w, int depth) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const bool same = XGetWindowProperty(display, w, wmName, 0, 256, False, AnyPropertyType, &type, &format,
                                                 &count, &after, &data)
                                  == Success
                              && data && std::string(reinterpret_cast<const char*>(data), count) == title;
            if (data)
                XFree(data);
            if (same && viewable(w)) {
                found = areaOf(w);
                return true;
            }
            if (depth < 3)
                for (Window c : childrenOf(w))
                    if (walk(c, depth + 1))
                        return true;
            return false;
        };
        for (Window t : childrenOf(DefaultRootWindow(display)))
            if (walk(t, 0))
                return true;
        return false;
    }

    // A menu of ours open on the screen (a window manager has windows of its own).
    bool menuShown(const Area&, Area& menu) { return windowNamed("Menu", menu); }

    // "File" in the strip above the editor; its rows are 16 pixels high below a one-pixel frame.
    void chooseFileMenuRow(const Area& top, const Area& editor, int32_t row)
    {
        click(editor, 150, -kStripHeight / 2);
        Area menu;
        ASSERT_TRUE(waitUntil([&] { return menuShown(top, menu); }, 20000)) << "the File menu did not open";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        click(menu, 40, 1 + 16 * row + 8);
    }

    // A path typed into the file dialog's folder field and gone to with Return.
    void goToFolder(const Area& dialog, const fs::path& folder)
    {
        click(dialog, 150, 17);
        ASSERT_TRUE(xdotool({ "key", "ctrl+a" }));
        ASSERT_TRUE(xdotool({ "type", "--delay", "20", folder.string() }));
        ASSERT_TRUE(xdotool({ "key", "Return" }));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }

    // File > Save Program... into the folder under the name, as a user does
    // it: OK clicked, or Return in the name field.
    void saveProgram(const Area& top, const Area& editor, const fs::path& folder, const std::string& name,
                     bool withReturn = false)
    {
        chooseFileMenuRow(top, editor, 0);
        Area dialog;
        ASSERT_TRUE(waitUntil([&] { return windowNamed("Save plugin Program", dialog); }, 20000)) << "no save dialog";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        goToFolder(dialog, folder);
        click(dialog, 220, dialog.height - 68); // the name
        ASSERT_TRUE(xdotool({ "type", "--delay", "20", name }));
        if (withReturn)
            ASSERT_TRUE(xdotool({ "key", "Return" }));
        else
            click(dialog, dialog.width - 58, dialog.height - 21); // "OK"
        ASSERT_TRUE(waitUntil([&] { return fs::exists(folder / name); }, 20000)) << "nothing saved";
        EXPECT_TRUE(waitUntil([&] { return !windowNamed("Save plugin Program", dialog); }, 20000));
    }

    // File > Load Program... of the folder's only file.
    void loadProgram(const Area& top, const Area& editor, const fs::path& folder)
    {
        chooseFileMenuRow(top, editor, 1);
        Area dialog;
        ASSERT_TRUE(waitUntil([&] { return windowNamed("Open Effect Program", dialog); }, 20000)) << "no open dialog";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        goToFolder(dialog, folder);
        click(dialog, 40, 45); // the list's first row
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        click(dialog, dialog.width - 58, dialog.height - 21); // "OK"
        EXPECT_TRUE(waitUntil([&] { return !windowNamed("Open Effect Program", dialog); }, 20000));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }

    // The screen's pixels in a rectangle of the screen (a menu may reach past its edge).
    std::vector<uint32_t> screenPixels(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        if (!image)
            return {};
        std::vector<uint32_t> pixels;
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
                pixels.push_back(uint32_t(XGetPixel(image, column, row)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixels;
    }

    // Whether the window's pixels are those of the last look (which they become).
    bool settled(const Area& a, std::vector<uint32_t>& last)
    {
        std::vector<uint32_t> now;
        if (!grab(a, now))
            return false;
        const bool same = now == last;
        last = now;
        return same;
    }
};

// The list of the 128 program slots is taller than the screen: it opens
// held within the screen, and the pointer resting on its bottom edge brings
// the lower slots in up to the last, which a click chooses; the program then
// saved is that slot's.
TEST_F(EditorX11Menus, TheProgramListTallerThanTheScreenReachesItsLastSlot)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    click(editor, 690, 18); // the program list's "..."
    Area menu;
    ASSERT_TRUE(waitUntil([&] { return menuShown(top, menu); }, 20000)) << "no program list";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    menu = areaOf(menu.window);
    const int32_t screenHeight = DisplayHeight(display, DefaultScreen(display));
    EXPECT_LE(menu.y + menu.height, screenHeight) << "the menu runs off the screen";
    // Resting on the bottom edge until the rows stop moving.
    const int32_t x = menu.x + menu.width / 2;
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(x), std::to_string(menu.y + menu.height - 4) }));
    std::vector<uint32_t> last;
    grab(menu, last);
    EXPECT_TRUE(waitUntil([&] { return !settled(menu, last); }, kShownWithin))
        << "the rows do not move while the pointer rests on the edge";
    ASSERT_TRUE(waitUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return settled(menu, last);
    }, 60000)) << "the rows never stop";
    ASSERT_TRUE(xdotool({ "click", "1" }));
    EXPECT_TRUE(waitUntil([&] { return !menuShown(top, menu); }, 20000)) << "the menu stays open";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const fs::path folder = root / "programs";
    fs::create_directories(folder);
    saveProgram(top, editor, folder, "last.fxp");
    if (HasFatalFailure())
        return;
    const std::string saved = readFile(folder / "last.fxp");
    EXPECT_NE(saved.find("Gun Shot"), std::string::npos) << "the program chosen is not slot 128's";
    quit(player);
}

// While a menu is open its keys are its own: Down in the program list and
// in the File menu moves their highlight, not the editor's focus channel
// behind them, and Escape closes them with nothing chosen.
TEST_F(EditorX11Menus, DownInAnOpenMenuLeavesTheFocusChannelBehindIt)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    click(editor, 69, 93); // "Focus" 2
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    auto focusLamps = [&] { return pixelsIn(editor, 44, 84, 272, 18); };
    auto programField = [&] { return pixelsIn(editor, 550, 8, 126, 20); };
    const std::vector<uint32_t> lamps = focusLamps();
    const std::vector<uint32_t> field = programField();
    ASSERT_FALSE(lamps.empty());

    click(editor, 690, 18); // the program list's "..."
    Area menu;
    ASSERT_TRUE(waitUntil([&] { return menuShown(top, menu); }, 20000)) << "no program list";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Away from the rows, so that only the keys move the highlight.
    ASSERT_TRUE(xdotool({ "mousemove", std::to_string(menu.x - 40), std::to_string(menu.y + 200) }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The menu's first rows as the screen shows them.
    auto firstRows = [&] { return screenPixels(menu.x, menu.y, menu.width, 60); };
    const std::vector<uint32_t> rows = firstRows();
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(xdotool({ "key", "Down" }));
    EXPECT_TRUE(waitUntil([&] { return firstRows() != rows; }, 10000)) << "Down does not move the menu's highlight";
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    EXPECT_TRUE(waitUntil([&] { return !menuShown(top, menu); }, 20000)) << "Escape left the menu open";
    // Once what the menu covered is drawn again.
    EXPECT_EQ(settledPicture(focusLamps, [&](const std::vector<uint32_t>& now) { return now == lamps; }), lamps)
        << "Down in the program list moved the focus channel";
    EXPECT_EQ(programField(), field) << "the program field changed";

    click(editor, 150, -kStripHeight / 2); // "File"
    ASSERT_TRUE(waitUntil([&] { return menuShown(top, menu); }, 20000)) << "the File menu did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(xdotool({ "key", "Down" }));
    ASSERT_TRUE(xdotool({ "key", "Down" }));
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    EXPECT_TRUE(waitUntil([&] { return !menuShown(top, menu); }, 20000)) << "Escape left the File menu open";
    EXPECT_EQ(settledPicture(focusLamps, [&](const std::vector<uint32_t>& now) { return now == lamps; }), lamps)
        << "Down in the File menu moved the focus channel";
    quit(player);
}

// Return in Save Program's name field saves as OK does: the file is
// written under the typed name and the dialog goes.
TEST_F(EditorX11Menus, ReturnInTheSaveProgramDialogsNameFieldWritesTheFile)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    const fs::path folder = root / "programs";
    fs::create_directories(folder);
    saveProgram(top, editor, folder, "tour2.fxp", true);
    if (HasFatalFailure())
        return;
    EXPECT_NE(readFile(folder / "tour2.fxp").find("Piano 1"), std::string::npos) << "not the current program";
    quit(player);
}

// File > Load Program of a program just saved from focus channel 3: the
// header's Sample field shows the program's current sample, as it did
// before, and the Output field beside it stays in use.
TEST_F(EditorX11Menus, LoadProgramShowsTheProgramsCurrentSample)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    click(editor, 86, 93); // "Focus" 3
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    auto sampleField = [&] { return pixelsIn(editor, 550, 34, 126, 20); };
    auto outputField = [&] { return pixelsIn(editor, 550, 60, 154, 18); };
    const std::vector<uint32_t> sample = sampleField();
    const std::vector<uint32_t> output = outputField();
    ASSERT_FALSE(sample.empty());

    const fs::path folder = root / "programs";
    fs::create_directories(folder);
    saveProgram(top, editor, folder, "p1.fxp");
    if (HasFatalFailure())
        return;
    loadProgram(top, editor, folder);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitUntil([&] { return sampleField() == sample; }, 10000))
        << "the Sample field does not show the program's sample after the load";
    EXPECT_EQ(outputField(), output) << "the Output field changed with the load";
    quit(player);
}

// A click on a neutral spot of a panel (the Quick panel, the Color Theme
// panel), then one on the header's Output field: the press opens its menu
// and makes the player's window the active one, and the menu stays open.
TEST_F(EditorX11WindowManager, APopUpFieldOpensOnTheFirstClickAfterAPanelClick)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    struct Case
    {
        const char* panel;
        int32_t x, y; // the neutral spot in the panel
    };
    for (const Case& c : { Case { "Quick", 12, 10 }, Case { "Color Theme", 200, 8 } }) {
        SCOPED_TRACE(c.panel);
        Area panel;
        if (std::string(c.panel) == "Quick")
            openQuickPanel(top, editor, panel);
        else
            openColorThemePanel(top, editor, panel);
        if (HasFatalFailure())
            return;
        for (int32_t attempt = 0; attempt < 3; ++attempt) {
            SCOPED_TRACE("click " + std::to_string(attempt + 1));
            focusAsAWindowManagerWould(panel.window);
            click(panel, c.x, c.y);
            ASSERT_TRUE(waitUntil([&] { return focusIsIn(panel.window); }, 10000))
                << "the panel did not take the focus";
            // The press, the focus moving to the player's window as a
            // window manager moves it on a press, then the release.
            ASSERT_TRUE(xdotool({ "mousemove", std::to_string(editor.x + 620), std::to_string(editor.y + 69) }));
            ASSERT_TRUE(xdotool({ "mousedown", "1" }));
            focusAsAWindowManagerWould(top.window);
            ASSERT_TRUE(xdotool({ "mouseup", "1" }));
            Area menu;
            ASSERT_TRUE(waitUntil([&] { return newWindow({ top.window, panel.window }, menu); }, 10000))
                << "the Output field opened no menu";
            // Open it stays, until Escape closes it.
            EXPECT_FALSE(waitUntil([&] { return !viewable(menu.window); }, 1500)) << "the menu closed by itself";
            ASSERT_TRUE(xdotool({ "key", "Escape" }));
            ASSERT_TRUE(waitUntil([&] { return !viewable(menu.window); }, 10000)) << "Escape left the menu";
        }
        sendDelete(panel.window);
        ASSERT_TRUE(waitUntil([&] { return !viewable(panel.window); }, 10000)) << "the panel stayed";
    }
    quitPlayer(player, top);
}

// With Preferences open, Ctrl+S brings the Save dialog, a modal one: a
// click on Preferences leaves the keys with the dialog, and the wheel over
// its Tempo field changes nothing; once the dialog is cancelled, the wheel
// changes it again.
TEST_F(EditorX11WindowManager, APanelOfThePlayersTakesNoInputUnderItsModalDialog)
{
    Child player;
    Area top, editor;
    startPlayer(player, top, editor);
    if (HasFatalFailure())
        return;
    auto named = [&](const char* title, Area& found) {
        for (Window t : x11watch::topLevels(display))
            if (titleOf(display, t) == title) {
                found = areaOf(t);
                return true;
            }
        return false;
    };
    focusAsAWindowManagerWould(top.window);
    click(editor, 40, 18); // "Global": the player's window has the keys
    ASSERT_TRUE(xdotool({ "key", "ctrl+F1" }));
    Area preferences;
    ASSERT_TRUE(waitUntil([&] { return named("Preferences", preferences); }, 20000)) << "no Preferences";
    focusAsAWindowManagerWould(preferences.window);
    // The Tempo field, drawn once its window settled.
    auto tempo = [&] { return pixelsIn(preferences, 62, 370, 42, 24); };
    std::vector<uint32_t> shown;
    ASSERT_TRUE(waitUntil([&] {
        preferences = areaOf(preferences.window);
        std::vector<uint32_t> now = tempo();
        const bool settled = !now.empty() && now == shown;
        shown = std::move(now);
        return settled;
    }, 10000));
    // The pointer over the field, which it draws as it draws it there,
    // then a turn of the wheel.
    auto wheelOverTempo = [&] {
        ASSERT_TRUE(xdotool({ "mousemove", std::to_string(preferences.x + 82), std::to_string(preferences.y + 382) }));
        std::vector<uint32_t> last;
        ASSERT_TRUE(waitUntil([&] {
            std::vector<uint32_t> now = tempo();
            const bool settled = now == last;
            last = std::move(now);
            return settled;
        }, 10000));
        shown = last;
        ASSERT_TRUE(xdotool({ "click", "4" }));
    };
    ASSERT_TRUE(xdotool({ "key", "ctrl+s" }));
    Area dialog;
    ASSERT_TRUE(waitUntil([&] { return named("Save plugin Program", dialog); }, 20000)) << "no save dialog";
    // Beside Preferences, where it hides none of it.
    ASSERT_TRUE(xdotool({ "windowmove", std::to_string(dialog.window), std::to_string(preferences.x + preferences.width + 60),
                          std::to_string(preferences.y) }));
    ASSERT_TRUE(waitUntil([&] { return areaOf(dialog.window).x > preferences.x + preferences.width; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return focusIsIn(dialog.window); }, 10000)) << "the Save dialog has no keys";
    click(preferences, 30, 380); // the "Tempo" label
    EXPECT_TRUE(waitUntil([&] { return focusIsIn(dialog.window); }, 10000))
        << "a click on Preferences kept the keys from the Save dialog";
    wheelOverTempo();
    EXPECT_FALSE(waitUntil([&] { return tempo() != shown; }, 2000)) << "the wheel changed the tempo under the dialog";
    // Cancelled, the dialog lets Preferences take the wheel again.
    focusAsAWindowManagerWould(dialog.window);
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    ASSERT_TRUE(waitUntil([&] { return !named("Save plugin Program", dialog); }, 10000)) << "the dialog stays";
    wheelOverTempo();
    EXPECT_TRUE(waitUntil([&] { return tempo() != shown; }, 10000)) << "the wheel over Tempo changes nothing";
    sendDelete(preferences.window);
    ASSERT_TRUE(waitUntil([&] { return !named("Preferences", preferences); }, 10000)) << "Preferences stays";
    quitPlayer(player, top);
}

// A folder's test files are also built as one unit: Xlib's type macros end here.
#undef Bool
#undef Status
