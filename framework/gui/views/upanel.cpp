/*
 * Implements a window that joins the desktop as soon as it is constructed and treats losing the
 * focus differently from the application going inactive. Activation goes through the window
 * services, which decide whether it must first be selected.
 */
#include "framework/gui/views/upanel.h"

#include "framework/gui/views/uwindowservices.h"

CM_IMPLEMENT_CLASS(UPanel, UWindow)

UPanel::UPanel(const FTypes::Rect& frame, uint32_t style, const char* name)
    : UWindow(frame, name, style)
{
    setUserStateToScreen();
    if (!name || !name[0])
        setName("Panel");
    // Runs this class's own override, so the minimize style is set before the platform window is
    // made.
    createPlatformWindow();
    attachToDesktop();
    updateFrameFromPlatform();
    resetBounds();
}

bool UPanel::createPlatformWindow()
{
    style |= kMinimize;
    if (!UWindow::createPlatformWindow())
        return false;
    updateFrameFromPlatform();
    return true;
}

bool UPanel::activateWindow()
{
    UWindowServices& services = UWindowServices::get();
    if (!services.isFrontWindow(this))
        services.selectWindow(this);
    activate(true);
    return true;
}

bool UPanel::deactivateWindow()
{
    // With the application active, only the change is announced; the full deactivation is kept for
    // when the application itself is inactive.
    if (UWindowServices::get().isApplicationActive()) {
        announceActivation(false);
        return true;
    }
    activate(false);
    return true;
}

void UPanel::showApplicationActive(bool state)
{
    // Calls the view's version directly, passing over the window's own activation.
    UView::activate(state);
}
