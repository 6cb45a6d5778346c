/*
 * Implements the windowing layer by keeping one record per window id in a map, which the setters
 * write and the getters read back. createWindow hands out the id that later calls use, and a new
 * frame goes through resize so that the pixel buffer matches it. Painting goes through getSurface,
 * and a test reads the result with pixel or straight from the public records.
 * viewsInstallFakeBackend hands the object over to the platform layer and gives the test a plain
 * pointer to it.
 */
#pragma once
#include "platform/ui/ui.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A windowing layer in memory for the window tests: windows keep their description,
// frame, state and ARGB pixels; nothing is queued but what the tests push.
class ViewsFakeBackend : public platform::ui::Backend
{
public:
    struct Window
    {
        platform::ui::WindowSpec desc;
        platform::ui::Rect frame;
        bool shown = false;
        platform::ui::WindowState state = platform::ui::WindowState::normal;
        float opacity = 1.0f;
        std::vector<uint32_t> pixels;
        int32_t presents = 0;
        std::vector<platform::ui::Rect> invalidated;
        // Set in place of erasing the entry, so a test can still look at a window after its
        // destruction.
        bool destroyed = false;
        platform::ui::SizeLimits limits;
    };

    std::vector<platform::ui::Display> displays { { { 0, 0, 1024, 768 }, { 0, 0, 1024, 768 } } };
    std::map<uint64_t, Window> windows;
    uint64_t nextId = 1;
    int32_t pointerX = 0, pointerY = 0, pointerButtons = 0;

    const char* getName() const override { return "fake"; }
    std::vector<platform::ui::Display> getDisplays() override { return displays; }
    uint64_t createWindow(const platform::ui::WindowSpec& desc) override
    {
        uint64_t id = nextId++;
        Window& w = windows[id];
        w.desc = desc;
        w.frame = desc.frame;
        resize(w);
        return id;
    }
    void destroyWindow(uint64_t id) override { windows[id].destroyed = true; }
    void showWindow(uint64_t id, bool show) override { windows[id].shown = show; }
    bool isWindowShown(uint64_t id) override { return windows[id].shown; }
    void setWindowFrame(uint64_t id, const platform::ui::Rect& f) override
    {
        windows[id].frame = f;
        resize(windows[id]);
    }
    platform::ui::Rect getWindowFrame(uint64_t id) override { return windows[id].frame; }
    void setWindowSizeLimits(uint64_t id, const platform::ui::SizeLimits& limits) override
    {
        windows[id].limits = limits;
    }
    void setWindowTitle(uint64_t id, const std::string& title) override { windows[id].desc.title = title; }
    void setWindowOpacity(uint64_t id, float opacity) override { windows[id].opacity = opacity; }
    void setWindowState(uint64_t id, platform::ui::WindowState state) override
    {
        Window& w = windows[id];
        // Only the change into maximized replaces the frame. Asking again while maximized keeps a
        // frame set since, and going back to normal leaves the work area's size in place. The list
        // of displays must not be empty here.
        if (state == platform::ui::WindowState::maximized && w.state != state) {
            // Fills the work area, as a window manager would.
            w.frame = displays[0].workArea;
            resize(w);
        }
        w.state = state;
    }
    platform::ui::WindowState getWindowState(uint64_t id) override { return windows[id].state; }
    void raiseWindow(uint64_t) override {}
    void lowerWindow(uint64_t) override {}
    uint64_t getNativeId(uint64_t id) override { return id; }
    void setKeyboardFocus(uint64_t) override {}
    platform::ui::Surface getSurface(uint64_t id) override
    {
        Window& w = windows[id];
        // A frame without area has no pixels, and the caller then gets an empty surface.
        if (w.pixels.empty())
            return {};
        return { reinterpret_cast<uint8_t*>(w.pixels.data()), w.frame.width, w.frame.height, w.frame.width * 4 };
    }
    void present(uint64_t id, const platform::ui::Rect&) override { ++windows[id].presents; }
    void invalidate(uint64_t id, const platform::ui::Rect& area) override { windows[id].invalidated.push_back(area); }
    void setCursor(uint64_t, platform::ui::Cursor) override {}
    void getPointer(int32_t& x, int32_t& y, int32_t& buttons, int32_t& modifiers) override
    {
        x = pointerX;
        y = pointerY;
        buttons = pointerButtons;
        modifiers = 0;
    }
    void setClipboardText(const std::string& text) override { clipboard = text; }
    std::string getClipboardText() override { return clipboard; }
    bool nextEvent(platform::ui::Event&, int32_t) override { return false; }
    bool hasPendingEvents() override { return false; }
    void wake() override {}
    // Timers share the id 1 and this class never fires one, so timed code has to be stepped by
    // hand.
    uint32_t startTimer(uint32_t) override { return 1; }
    void stopTimer(uint32_t) override {}
    uint32_t getTicks() override { return 0; }

    uint32_t pixel(uint64_t id, int32_t x, int32_t y)
    {
        Window& w = windows[id];
        // Rows are packed without padding, as in getSurface, so in a window 100 wide the point (3,
        // 2) is element 203. There is no range check: x and y must lie inside the frame.
        return w.pixels[size_t(y) * size_t(w.frame.width) + size_t(x)];
    }

private:
    static void resize(Window& w)
    {
        // A new surface of a new size; a grey the window must paint over.
        size_t n = size_t(std::max(0, w.frame.width)) * size_t(std::max(0, w.frame.height));
        // An unchanged pixel count keeps what was painted, so moving a window does not wipe it. A
        // new count refills the whole buffer and may move it in memory, which makes a surface
        // fetched earlier stale.
        if (w.pixels.size() != n)
            w.pixels.assign(n, 0xFF808080u);
    }
    std::string clipboard;
};

// Installs a fresh fake for one test and puts nothing back: the next test installs its own.
inline ViewsFakeBackend* viewsInstallFakeBackend()
{
    auto fake = std::make_unique<ViewsFakeBackend>();
    // Taken before the move, which leaves fake empty.
    ViewsFakeBackend* raw = fake.get();
    platform::ui::setBackend(std::move(fake));
    return raw;
}
