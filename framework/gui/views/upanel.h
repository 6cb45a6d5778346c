#pragma once
#include "framework/gui/views/uwindow.h"

// A floating utility window: above document windows in the desktop's panel
// plane, hidden with the application, collapsible; titled "Panel" when
// nameless. Main thread.
class UPanel : public UWindow
{
public:
    UPanel() = default;
    // Makes the platform window and joins the panel plane, which holds it.
    UPanel(const FTypes::Rect& frame, uint32_t style, const char* name);

    bool createPlatformWindow() override;
    // Brought to the front of the panel plane with the keyboard focus unless
    // it is the front panel already; told it is active either way.
    bool activateWindow() override;
    // While the application stays active the panel only stops being the
    // active window: it floats beside the window that took the focus and
    // keeps its controls' active look.
    bool deactivateWindow() override;
    // The controls drawn active or inactive, as the application is.
    void showApplicationActive(bool state);

    CM_DECLARE_CLASS(UPanel, UWindow)
};
