#pragma once
#include "platform/ui/ui.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class UDrawDevice;
class UWindow;

// A windowing layer for scenes that show windows: one display of the
// scene's size, windows kept in memory, and the pixels of the first window
// made being the scene's own offscreen, so that the PNG shows that window.
// Installed for one scene and removed after it.
class UDriverWindowBackend : public platform::ui::Backend
{
public:
    UDriverWindowBackend(uint8_t* scenePixels, int32_t width, int32_t height, int32_t stride);

    const char* getName() const override { return "driver"; }
    std::vector<platform::ui::Display> getDisplays() override;
    uint64_t createWindow(const platform::ui::WindowSpec& desc) override;
    void destroyWindow(uint64_t window) override;
    void showWindow(uint64_t window, bool show) override;
    bool isWindowShown(uint64_t window) override;
    void setWindowFrame(uint64_t window, const platform::ui::Rect& frame) override;
    platform::ui::Rect getWindowFrame(uint64_t window) override;
    void setWindowTitle(uint64_t window, const std::string& title) override;
    void setWindowOpacity(uint64_t, float) override {}
    void setWindowState(uint64_t window, platform::ui::WindowState state) override;
    platform::ui::WindowState getWindowState(uint64_t window) override;
    void raiseWindow(uint64_t) override {}
    void lowerWindow(uint64_t) override {}
    uint64_t getNativeId(uint64_t window) override { return window; }
    void setKeyboardFocus(uint64_t) override {}
    platform::ui::Surface getSurface(uint64_t window) override;
    void present(uint64_t, const platform::ui::Rect&) override { ++presents; }
    void invalidate(uint64_t, const platform::ui::Rect&) override {}
    void setCursor(uint64_t, platform::ui::Cursor) override {}
    void getPointer(int32_t& x, int32_t& y, int32_t& buttons, int32_t& modifiers) override;
    void setClipboardText(const std::string&) override {}
    std::string getClipboardText() override { return {}; }
    bool nextEvent(platform::ui::Event&, int32_t) override { return false; }
    bool hasPendingEvents() override { return false; }
    void wake() override {}
    uint32_t startTimer(uint32_t) override { return 0; }
    void stopTimer(uint32_t) override {}
    uint32_t getTicks() override { return 0; }

    int32_t getPresents() const { return presents; }

private:
    struct Window
    {
        platform::ui::Rect frame;
        bool shown = false;
        platform::ui::WindowState state = platform::ui::WindowState::normal;
        std::string title;
        // The surface of every window but the first (overlays over it, others shown elsewhere).
        std::vector<uint32_t> pixels;
    };
    uint8_t* scenePixels;
    int32_t sceneWidth;
    int32_t sceneHeight;
    int32_t sceneStride;
    uint64_t nextId = 1;
    std::map<uint64_t, Window> windows;
    int32_t presents = 0;
};

// Installs the scene's window backend for its lifetime; the backend before
// it is not kept (scenes run one at a time in the driver program). While the
// X11 capture is on, the scene's windows are real X11 windows instead, and
// `capture` reads the window back from the server into the scene.
class UDriverWindowScope
{
public:
    UDriverWindowScope(UDrawDevice& device, int32_t width, int32_t height);
    ~UDriverWindowScope();
    UDriverWindowScope(const UDriverWindowScope&) = delete;
    UDriverWindowScope& operator=(const UDriverWindowScope&) = delete;

    // The scene's backend; null while the X11 capture is on.
    UDriverWindowBackend* getBackend() const { return backend; }
    int32_t getPresents() const;
    // Under X11: waits until the window is on screen and copies what the
    // server shows of it into the scene. False when that failed.
    bool capture(UWindow* window);

    // The driver's --capture x11 for the scenes that run next; failed tells
    // whether a scene could not show or read back its window.
    static void setX11(bool on);
    static bool x11Failed();

private:
    UDriverWindowBackend* backend = nullptr;
    class UDriverPresentCounter* counter = nullptr;
    uint8_t* scenePixels = nullptr;
    int32_t sceneWidth = 0;
    int32_t sceneHeight = 0;
    int32_t sceneStride = 0;
};
