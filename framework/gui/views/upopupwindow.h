#pragma once
#include "framework/gui/views/uwindow.h"

#include <cstdint>

// A borderless window over everything, in the desktop's pop-up plane. It
// holds the pointer while it is shown, so that a click anywhere else reaches
// the shell, which deactivates it (and with "close on deactivate" closes
// it); it may also close by itself after a timeout. One pop-up at a time is
// current: the one whose own loop runs. Main thread.
class UPopupWindow : public UWindow
{
public:
    enum : uint32_t {
        kCloseOnDeactivate = 0x0200,
        kAutoCloseArmed = 0x0400,
    };

    UPopupWindow() = default;
    // An empty frame becomes (50, 50, 100, 100).
    UPopupWindow(const FTypes::Rect& frame, uint32_t style, const char* name);
    ~UPopupWindow() override;

    bool createPlatformWindow() override;
    bool show() override;
    bool hide() override;
    void onIdle(int64_t now) override;
    bool mayClose() override { return true; }
    void close() override;
    bool deactivateWindow() override;

    // Runs main-loop steps until the pop-up closes.
    void runModal();
    // Milliseconds; 0 or less disarms.
    void setAutoClose(int32_t ms);
    void setCloseOnDeactivate(bool state) { setStateBit(kCloseOnDeactivate, state); }
    bool closesOnDeactivate() const { return state & kCloseOnDeactivate; }

    static UPopupWindow* getCurrent();
    // A notice in the message font, centred on the screen, after every other
    // pop-up closed; it closes on a click elsewhere and after ms when ms > 0.
    static UPopupWindow* showMessage(const char* text, int32_t ms);

    CM_DECLARE_CLASS(UPopupWindow, UWindow)

private:
    int32_t timeout = 0;
    uint32_t startTime = 0;
};
