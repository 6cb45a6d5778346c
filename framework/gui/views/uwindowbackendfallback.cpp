/*
 * Holds the one process-wide backend in a slot that starts empty and is filled with an inert
 * backend the first time backend() is asked for one. Callers therefore get a usable reference even
 * when setBackend was never called. The inert backend's queries answer with zeros, empty values or
 * false, and its commands do nothing.
 */
#include "platform/ui/ui.h"

// Weak stand-ins for the windowing layer's backend choice, so that the view
// layer links while no backend is built into the program; the layer's own
// definitions replace them wherever they are linked.
namespace {

// A function-local static is built on the first call, so static initializers elsewhere can ask for
// the backend in any order.
std::unique_ptr<platform::ui::Backend>& uiFallbackBackendSlot()
{
    static std::unique_ptr<platform::ui::Backend> slot;
    return slot;
}

// Makes no windows and reports no displays.
class UiFallbackBackend final : public platform::ui::Backend
{
public:
    const char* getName() const override { return "none"; }
    std::vector<platform::ui::Display> getDisplays() override { return {}; }
    // The window code tests its platform window id against 0 to mean that there is none.
    uint64_t createWindow(const platform::ui::WindowSpec&) override { return 0; }
    void destroyWindow(uint64_t) override {}
    void showWindow(uint64_t, bool) override {}
    bool isWindowShown(uint64_t) override { return false; }
    void setWindowFrame(uint64_t, const platform::ui::Rect&) override {}
    platform::ui::Rect getWindowFrame(uint64_t) override { return {}; }
    void setWindowTitle(uint64_t, const std::string&) override {}
    void setWindowOpacity(uint64_t, float) override {}
    void setWindowState(uint64_t, platform::ui::WindowState) override {}
    platform::ui::WindowState getWindowState(uint64_t) override { return platform::ui::WindowState::normal; }
    void raiseWindow(uint64_t) override {}
    void lowerWindow(uint64_t) override {}
    uint64_t getNativeId(uint64_t) override { return 0; }
    void setKeyboardFocus(uint64_t) override {}
    platform::ui::Surface getSurface(uint64_t) override { return {}; }
    void present(uint64_t, const platform::ui::Rect&) override {}
    void invalidate(uint64_t, const platform::ui::Rect&) override {}
    void setCursor(uint64_t, platform::ui::Cursor) override {}
    void getPointer(int32_t& x, int32_t& y, int32_t& buttons, int32_t& modifiers) override
    {
        x = y = buttons = modifiers = 0;
    }
    void setClipboardText(const std::string&) override {}
    std::string getClipboardText() override { return {}; }
    // Returns at once instead of waiting, whatever the second argument says.
    bool nextEvent(platform::ui::Event&, int32_t) override { return false; }
    bool hasPendingEvents() override { return false; }
    void wake() override {}
    uint32_t startTimer(uint32_t) override { return 0; }
    void stopTimer(uint32_t) override {}
    uint32_t getTicks() override { return 0; }
};

} // namespace

namespace platform::ui {

// The reference holds only until setBackend replaces the object, so fetch it anew rather than
// storing it. After setBackend(nullptr) the next call builds a fresh fallback.
__attribute__((weak)) Backend& backend()
{
    auto& slot = uiFallbackBackendSlot();
    if (!slot)
        slot = std::make_unique<UiFallbackBackend>();
    return *slot;
}

// Takes ownership. The assignment destroys the previous backend.
__attribute__((weak)) void setBackend(std::unique_ptr<Backend> b)
{
    uiFallbackBackendSlot() = std::move(b);
}

} // namespace platform::ui
