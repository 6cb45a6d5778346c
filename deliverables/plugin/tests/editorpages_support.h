#pragma once
// The full editor of the plug-in as a user meets it: the default bank loaded,
// the views and the browser installed, its window open in a host window of
// the headless backend. Event scripts drive it on the virtual clock; its
// pictures are compared with the PNGs in tests/golden and written into the
// build folder ("editorpages/") for a look.
#include "framework/base/cmarray.h"
#include "framework/core/fdefaults.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/values/upatternvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "platform/fonts/tests/testfonts.h"
#include "platform/image/png.h"
#include "platform/image/tests/goldenpicture.h"
#include "platform/sys/tests/childwait.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/browsetree.h"
#include "sampler/browser/favorites.h"
#include "sampler/browser/importcontroller.h"
#include "sampler/editor/controllers/tests/controllers_full_support.h"
#include "sampler/editor/views/editorviewmakers.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace editorpagestest {

using pluginuitest::pluginUIAdvance;
using pluginuitest::pluginUIHeadless;
using pluginuitest::pluginUIPump;

// The browser's volumes, one folder of the test.
inline std::vector<std::string>& editorPagesVolumes()
{
    static std::vector<std::string> volumes;
    return volumes;
}
inline std::vector<std::string> editorPagesVolumeList() { return editorPagesVolumes(); }

// The bank tool's one-tone bank (and its sample beside it) at the path; the
// tool's exit status.
inline int editorPagesMakeToneBank(const std::string& bank)
{
    const std::string tool = std::string(brisel_binary_dir()) + "/deliverables/plugin/brisel-bank";
    std::vector<char*> argv { const_cast<char*>("brisel-bank"), const_cast<char*>("-o"),
                              const_cast<char*>(bank.c_str()), nullptr };
    pid_t child = 0;
    if (posix_spawn(&child, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (!childwait::waitFor(child, status, "brisel-bank -o " + bank))
        return -1;
    return childwait::exitCode(status);
}

// The window's pixels inside a rectangle.
inline std::vector<uint32_t> pixelsIn(const std::vector<uint32_t>& all, int32_t width, const FTypes::Rect& r)
{
    std::vector<uint32_t> out;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            out.push_back(all[size_t(y * width + x)]);
    return out;
}

// How many of the pixels differ by more than a shade.
inline int32_t countDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int32_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += pixelsNear(a[i], b[i], 24) ? 0 : 1;
    return n;
}

// A rectangle in window coordinates and what it shows.
struct PlacedView
{
    UView* view;
    FTypes::Rect rect;
};

class EditorPages : public controllerstest::FullEditorFixture
{
protected:
    void SetUp() override
    {
        installEditorViews();
        ImportController::install();
        // The pictures show the one-tone bank, whichever SoundFont the build had.
        ASSERT_EQ(editorPagesMakeToneBank(bundle.bundle + "/Contents/" + VstSampler::kDefaultBankName), 0);
        // The browser lists a home and a volume of the test, whoever runs it.
        const char* home = std::getenv("HOME");
        oldHome = home ? home : "";
        std::filesystem::create_directories(folder.file("home"));
        std::filesystem::create_directories(folder.file("vol"));
        setenv("HOME", folder.file("home").c_str(), 1);
        editorPagesVolumes() = { folder.file("vol") };
        BrowseTree::setVolumeLister(&editorPagesVolumeList);
        FullEditorFixture::SetUp();
        AutoBrowseDB::setInstance(new AutoBrowseDB(folder.file("autobrowse2.db")));
        for (const char* pageName : { "import", "importPanel" })
            for (int32_t i = -1; i < ImportController::kTreeCount; ++i) {
                const std::string group = i < 0 ? std::string(pageName) : std::string(pageName) + " " + std::to_string(i);
                gDefaultPool->removeDefaults(group.c_str(), 0);
            }
        openEditor();
        window = full()->getEditorWindow();
        ASSERT_NE(window, nullptr);
        // A page stored by an earlier editor of the process would be
        // restored; every test starts where a new editor starts.
        full()->selectPage(BriselEditor::kPageMacro);
        window = full()->getEditorWindow();
        settle();
    }
    void TearDown() override
    {
        UController::setTrackingStepRunner(nullptr);
        UMenuWindow::setStepRunner(nullptr);
        UController::setModalLoopRunner(nullptr);
        if (gController)
            gController->setKeyModifiers(0);
        host.closeView();
        BrowseTree::setVolumeLister(nullptr);
        setenv("HOME", oldHome.c_str(), 1);
        FullEditorFixture::TearDown();
    }
    ~EditorPages() override
    {
        forgetFavorites();
        setBriselControllerMaker(nullptr);
        AutoBrowseDB::setInstance(nullptr);
    }

    // Idle passes over the given time, ten milliseconds at a time, so that
    // posted messages, the editor's idle work and animations run as they
    // would.
    void settle(int32_t ms = 200)
    {
        for (int32_t t = 0; t < ms; t += 10)
            pluginUIAdvance(10);
    }

    // Runs an event script in the editor's window, the virtual clock moving
    // only where the script says so. Lines (X and Y in window coordinates,
    // MODS as "Shift+Command"):
    //   down X Y [BUTTON] [MODS]   press (1 primary, 2 middle, 3 secondary)
    //   up X Y [BUTTON] [MODS]     release
    //   click X Y [BUTTON] [MODS]  press and release
    //   move X Y [MODS]            the pointer moves, with the buttons held
    //   key NAME [MODS]            a key by its keysym name, pressed and let go
    //   advance MS                 moves the clock in idle passes
    //   render BLOCKS              the host renders, so that the engine plays
    //                              what the editor queued
    //   focus                      the host hands the editor the keyboard focus:
    //                              the first view of its window that takes it
    //   call                       runs the test's callback (onCall), also
    //                              inside a loop
    // Once a press starts a view's own mouse loop, each step of that loop
    // runs the next line while a button is held; when a menu opens, each
    // step of its loop runs the next line, the pointer's lines going to the
    // menu window under the point. A script that ends with a button
    // held lets it go, one that ends with a menu open cancels it.
    // Every press, release and key is followed by 50 ms of idle passes.
    void run(const std::string& text)
    {
        std::vector<std::vector<std::string>> lines;
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) {
            std::istringstream words(raw);
            std::vector<std::string> line;
            std::string w;
            while (words >> w)
                line.push_back(w);
            if (line.empty())
                continue;
            // A click is a press and a release: the release may be the first
            // step of a loop the press starts.
            if (line[0] == "click") {
                line[0] = "down";
                lines.push_back(line);
                line[0] = "up";
            }
            lines.push_back(line);
        }
        size_t next = 0;
        platform::ui::HeadlessBackend& ui = pluginUIHeadless();
        const uint64_t id = window->getPlatformWindow();
        // The pointer and keys of a script reach a loop as the state it
        // polls: their events leave the queue; timer ticks and window
        // updates stay for the loop's tracking step.
        auto drain = [&] {
            using platform::ui::EventType;
            platform::ui::Event drained;
            for (const EventType type : { EventType::mouseDown, EventType::mouseUp, EventType::mouseMove,
                                          EventType::keyDown, EventType::keyUp, EventType::wheel })
                while (ui.peekEvent(type, 0, -1, &drained)) {
                }
        };
        auto number = [](const std::vector<std::string>& l, size_t i, int32_t fallback) {
            return l.size() > i ? std::atoi(l[i].c_str()) : fallback;
        };
        auto modsAt = [](const std::vector<std::string>& l, size_t i) {
            return l.size() > i ? UController::parseKeyModifiers(l[i].c_str()) : 0;
        };
        std::function<void(const std::vector<std::string>&, bool)> exec;
        exec = [&](const std::vector<std::string>& l, bool inLoop) {
            const std::string& c = l[0];
            if (c == "advance") {
                if (inLoop)
                    ui.advance(uint32_t(number(l, 1, 0)));
                else
                    settle(number(l, 1, 0));
                return;
            }
            if (c == "focus") {
                if (UView* first = window->findFirstFocusable())
                    gController->setFocus(first);
                return;
            }
            if (c == "call") {
                if (onCall)
                    onCall();
                return;
            }
            if (c == "render") {
                for (int32_t i = 0; i < number(l, 1, 1); ++i)
                    host.render(kBlock);
                return;
            }
            platform::ui::Event e;
            e.window = id;
            if (c == "key") {
                e.type = platform::ui::EventType::keyDown;
                e.keysym = platform::ui::keysymFromName(l[1]);
                ASSERT_NE(e.keysym, 0u) << l[1];
                e.modifiers = modsAt(l, 2);
                if (e.keysym >= 0x20 && e.keysym <= 0x7e)
                    e.text = std::string(1, char(e.keysym));
                if (gController)
                    gController->setKeyModifiers(e.modifiers);
                ui.inject(e);
                e.type = platform::ui::EventType::keyUp;
                ui.inject(e);
                if (inLoop)
                    return;
                pluginUIPump();
                if (gController)
                    gController->setKeyModifiers(0);
                settle(50);
                return;
            }
            e.x = number(l, 1, 0);
            e.y = number(l, 2, 0);
            if (c == "move") {
                e.type = platform::ui::EventType::mouseMove;
                e.modifiers = modsAt(l, 3);
            } else {
                e.type = c == "down" ? platform::ui::EventType::mouseDown : platform::ui::EventType::mouseUp;
                e.button = number(l, 3, 1);
                e.modifiers = modsAt(l, 4);
            }
            ui.inject(e);
            if (inLoop) {
                drain();
                return;
            }
            if (c != "down") {
                pluginUIPump();
                if (c == "up") {
                    if (gController)
                        gController->setKeyModifiers(0);
                    settle(50);
                }
                return;
            }
            // The press goes to the window as the host hands it on; a loop
            // it starts runs on the injected state.
            drain();
            const int32_t button = number(l, 3, 1);
            int32_t bit = button == 2 ? 2 : (button == 3 ? 4 : 1);
            if (bit == 1 && (e.modifiers & UKeyCode::kControl))
                bit = 4;
            UInputState::setEventMouseButtons(bit);
            if (gController)
                gController->setKeyModifiers(e.modifiers);
            window->onMouseDown(FTypes::Point(e.x, e.y));
            pluginUIPump();
            settle(50);
        };
        UController::setTrackingStepRunner([&] {
            // Lines go to a loop only while it tracks a held button: the
            // loop of a click that was let go ends without taking the next.
            int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
            ui.getPointer(x, y, buttons, modifiers);
            if (!buttons)
                return;
            if (next < lines.size()) {
                exec(lines[next++], true);
                return;
            }
            for (int32_t b = 1; b <= 3; ++b)
                if (buttons & (b == 3 ? 4 : b)) {
                    platform::ui::Event up;
                    up.type = platform::ui::EventType::mouseUp;
                    up.window = id;
                    up.button = b;
                    ui.inject(up);
                }
            drain();
        });
        // Inside a menu's loop the pointer's lines go to the shown menu
        // window under the point (window coordinates of the editor), the
        // front one first, and are handled at once.
        auto execInMenu = [&](const std::vector<std::string>& l) {
            FTypes::Point global(number(l, 1, 0), number(l, 2, 0));
            window->localToGlobal(global);
            std::vector<UWindow*> menus;
            if (gDesktop)
                for (UWindow* w : gDesktop->getPopupPlane()->getWindows())
                    if (w->isVisible() && w->isKindOf("UMenuWindow"))
                        menus.push_back(w);
            UWindow* target = nullptr;
            for (UWindow* w : menus)
                if (w->getFrame().pointInside(global)) {
                    target = w;
                    break;
                }
            platform::ui::Event e;
            e.window = target ? target->getPlatformWindow() : id;
            const FTypes::Rect frame = target ? target->getFrame() : window->getFrame();
            e.x = global.x - frame.left;
            e.y = global.y - frame.top;
            e.globalX = global.x;
            e.globalY = global.y;
            if (l[0] == "move") {
                e.type = platform::ui::EventType::mouseMove;
            } else {
                e.type = l[0] == "down" ? platform::ui::EventType::mouseDown : platform::ui::EventType::mouseUp;
                e.button = number(l, 3, 1);
            }
            ui.inject(e);
            pluginUIPump();
        };
        UMenuWindow::setStepRunner([&] {
            if (next >= lines.size())
                return false;
            const std::vector<std::string>& l = lines[next++];
            if (l[0] == "down" || l[0] == "up" || l[0] == "move") {
                execInMenu(l);
            } else {
                exec(l, true);
                // A key reaches the open menu at once.
                if (l[0] == "key")
                    pluginUIPump();
            }
            return true;
        });
        while (next < lines.size())
            exec(lines[next++], false);
        UController::setTrackingStepRunner(nullptr);
        UMenuWindow::setStepRunner(nullptr);
        settle(50);
    }

    // The window's pixels as drawn now, 0xAARRGGBB.
    static std::vector<uint32_t> pixelsOf(UWindow* w, int32_t& width, int32_t& height)
    {
        w->redrawWindow(true);
        UWindow::presentAllImmediateDrawing();
        std::vector<uint32_t> pixels;
        width = height = 0;
        EXPECT_TRUE(pluginUIHeadless().readWindowPixels(w->getPlatformWindow(), pixels, width, height));
        return pixels;
    }

    // Compares the window's picture with the golden PNG of that name; the
    // picture is written into the build folder too. Rectangles listed in
    // masks show what the machine decides (free memory and the like) and
    // are painted over first.
    void expectPicture(const std::string& name, UWindow* w = nullptr,
                       const std::vector<FTypes::Rect>& masks = {}, int32_t allowed = 800)
    {
        if (!testfonts::available())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        if (!w)
            w = window;
        int32_t width = 0, height = 0;
        std::vector<uint32_t> pixels = pixelsOf(w, width, height);
        expectPixels(name, pixels, width, height, masks, allowed);
    }

    // The window's pixels as its last drawing left them: nothing is drawn
    // for the look, so they show what the editor drew by itself.
    static std::vector<uint32_t> shownPixelsOf(UWindow* w, int32_t& width, int32_t& height)
    {
        std::vector<uint32_t> pixels;
        width = height = 0;
        EXPECT_TRUE(pluginUIHeadless().readWindowPixels(w->getPlatformWindow(), pixels, width, height));
        return pixels;
    }

    // Compares pixels of a window with the golden PNG of that name, as
    // expectPicture does.
    void expectPixels(const std::string& name, std::vector<uint32_t> pixels, int32_t width, int32_t height,
                      const std::vector<FTypes::Rect>& masks = {}, int32_t allowed = 800)
    {
        if (!testfonts::available())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        ASSERT_GT(width, 0);
        for (const FTypes::Rect& m : masks)
            for (int32_t y = std::max(0, m.top); y < std::min(height, m.bottom); ++y)
                for (int32_t x = std::max(0, m.left); x < std::min(width, m.right); ++x)
                    pixels[size_t(y * width + x)] = 0xFF808080u;
        const std::string shots = std::string(brisel_binary_dir()) + "/editorpages";
        std::filesystem::create_directories(shots);
        const platform::image::Pixels got = opaquePixels(pixels, width, height);
        std::string error;
        EXPECT_TRUE(platform::image::writePngFile(shots + "/" + name + ".png", got.bytes.data(), width, height,
                                                  got.stride, error))
            << error;
        const std::string golden = std::string(BRISEL_SOURCE_DIR) + "/deliverables/plugin/tests/golden/" + name + ".png";
        // Shapes match exactly; glyph edges may move by a shade between font library versions.
        const int32_t off = countPixelsOffGolden(pixels, width, height, golden, 24, error);
        ASSERT_GE(off, 0) << name << ": " << error;
        EXPECT_LE(off, allowed) << off << " pixels of " << name << " differ from the golden picture";
    }

    // Where the view shows on its window, clipped by its ancestors; empty
    // when nothing of it shows.
    static FTypes::Rect shownRect(UView* v)
    {
        FTypes::Rect r;
        if (!v->isVisible() || !v->getVisibleFrameRect(r))
            return FTypes::Rect();
        FTypes::Point p(r.left, r.top);
        v->frameToWindow(p);
        return FTypes::Rect(p.x, p.y, p.x + r.getWidth(), p.y + r.getHeight());
    }

    // The shown controls, labels and widget views under a view, each taken
    // whole: containers (templates, row columns, scroll views, alternative
    // views) are looked into, backgrounds (decor frames) left out.
    static void collectShown(UView* view, std::vector<PlacedView>& out)
    {
        for (UView* sub = view->getFirstSubview(); sub; sub = view->getNextSubview(sub)) {
            if (!sub->isVisible())
                continue;
            if (sub->isKindOf("UFrame") && !sub->isKindOf("CView"))
                continue;
            const bool whole = (sub->isKindOf("UControl") && !sub->isKindOf("UAlternateView"))
                || sub->isKindOf("ULabel") || sub->isKindOf("CView") || sub->isKindOf("UMatrixView");
            if (whole) {
                const FTypes::Rect r = shownRect(sub);
                if (!r.isEmpty())
                    out.push_back({ sub, r });
                continue;
            }
            collectShown(sub, out);
        }
    }

    static std::string describe(UView* v)
    {
        std::string text = v->getClassName();
        if (v->getName() && *v->getName())
            text += std::string(" \"") + v->getName() + "\"";
        if (v->isKindOf("UControl"))
            if (UValue* value = static_cast<UControl*>(v)->getValue()) {
                FTypes::String shown;
                value->toString(shown);
                text += std::string(" showing \"") + shown.text() + "\"";
            }
        const FTypes::Rect r = shownRect(v);
        text += " at " + std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + ","
            + std::to_string(r.bottom);
        return text;
    }

    static bool overlaps(const FTypes::Rect& a, const FTypes::Rect& b)
    {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }

    // A control that shows a value a user reads or edits: a text display,
    // value box, edit field or option menu, a knob or a slider. A pattern
    // text names its value in its own text.
    static bool showsValue(UView* v)
    {
        if (v->isKindOf("UTextDisplay")) {
            UValue* value = static_cast<UControl*>(v)->getValue();
            return !(value && value->isKindOf("UPatternValue"));
        }
        return v->isKindOf("UKnob") || v->isKindOf("USlider");
    }

    // The problems of a page as shown: pairs of controls that overlap, and
    // value controls without a label at their left or a heading above their
    // column (one heading may stand over a column of equal controls).
    static std::vector<std::string> layoutProblems(UView* root)
    {
        std::vector<PlacedView> shown;
        collectShown(root, shown);
        std::vector<std::string> problems;
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (overlaps(shown[i].rect, shown[j].rect))
                    problems.push_back("overlap: " + describe(shown[i].view) + " and " + describe(shown[j].view));
        for (const PlacedView& c : shown) {
            if (!showsValue(c.view))
                continue;
            const FTypes::Rect& r = c.rect;
            bool named = false;
            for (const PlacedView& l : shown) {
                if (!l.view->isKindOf("ULabel"))
                    continue;
                const FTypes::Rect& t = l.rect;
                const int32_t vertical = std::min(t.bottom, r.bottom) - std::max(t.top, r.top);
                const int32_t horizontal = std::min(t.right, r.right) - std::max(t.left, r.left);
                if (t.right <= r.left + 2 && r.left - t.right <= 16 && vertical * 2 >= std::min(t.getHeight(), r.getHeight())) {
                    named = true;
                    break;
                }
                if (t.bottom > r.top + 2 || horizontal * 2 < std::min(t.getWidth(), r.getWidth()))
                    continue;
                // Nothing but equal controls of the same column between the heading and this one.
                bool clear = true;
                for (const PlacedView& w : shown) {
                    if (w.view == c.view || w.view == l.view)
                        continue;
                    const FTypes::Rect& q = w.rect;
                    const bool between = q.top >= t.bottom - 2 && q.bottom <= r.top + 2
                        && std::min(q.right, r.right) > std::max(q.left, r.left);
                    if (between && !(q.left == r.left && q.right == r.right))
                        clear = false;
                }
                if (clear) {
                    named = true;
                    break;
                }
            }
            if (!named)
                problems.push_back("no label: " + describe(c.view));
        }
        return problems;
    }

    // The open top-level window of the given size other than the editor's.
    static UWindow* windowOfSize(int32_t width, int32_t height)
    {
        for (uint64_t w : pluginUIHeadless().getStacking()) {
            platform::ui::HeadlessBackend::WindowRecord r;
            if (pluginUIHeadless().getWindowRecord(w, r) && r.shown && r.frame.width == width
                && r.frame.height == height)
                if (UWindow* found = UWindow::findByPlatformWindow(w))
                    return found;
        }
        return nullptr;
    }

    // Brings the page up by its page button, through the key-zone page from
    // the macro page, whose buttons reach only the global and key-zone pages.
    void showPage(int32_t page)
    {
        static const char* const clicks[] = { "click 40 18",  "click 108 18", "click 176 18", "click 244 18",
                                               "click 312 18", "click 380 18", "click 448 18" };
        if (full()->getPage() == page)
            return;
        if (full()->getPage() == BriselEditor::kPageMacro && page != BriselEditor::kPageGlobal
            && page != BriselEditor::kPageKeyZones)
            run(clicks[BriselEditor::kPageKeyZones]);
        run(page == BriselEditor::kPageMacro && full()->getPage() == BriselEditor::kPageMacro ? "" : clicks[page]);
        ASSERT_EQ(full()->getPage(), page);
    }

    int32_t countShown()
    {
        std::vector<PlacedView> shown;
        collectShown(window, shown);
        return int32_t(shown.size());
    }

    // The page controller registered under the name.
    template <class T> T* pageOf(const char* name) { return dynamic_cast<T*>(full()->findControllerObject(name)); }

    // A value of a page controller (or of the editor) by name.
    UValue* valueOf(const char* page, const char* name)
    {
        CmObject* found = nullptr;
        if (!page)
            found = full()->findValue(name);
        else if (auto* c = dynamic_cast<IController*>(full()->findControllerObject(page)))
            found = c->findValue(name);
        return found && found->isKindOf("UValue") ? static_cast<UValue*>(found) : nullptr;
    }

    // The first control under the window that shows the value and shows.
    UControl* shownControlOf(const CmObject* value)
    {
        std::vector<PlacedView> shown;
        collectShown(window, shown);
        for (const PlacedView& p : shown)
            if (p.view->isKindOf("UControl") && static_cast<UControl*>(p.view)->getValue() == value)
                return static_cast<UControl*>(p.view);
        return nullptr;
    }

    UWindow* window = nullptr;
    std::function<void()> onCall;
    std::string oldHome;
};

} // namespace editorpagestest
