/*
 * Answers application-wide questions about focus, the active window, the pointer and the screens.
 * Focus is kept in two places: the window here, and the view inside that window. Windows and views
 * are held as plain pointers, so viewDestroyed and windowClosed have to be called as they go away.
 * Pointer and display values are asked of the backend on every call, not stored.
 */
#include "framework/gui/views/uwindowservices.h"

#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

// Button bits pass from the backend to callers unconverted, so both sets of values must agree.
static_assert(int32_t(UInputState::kPrimaryButton) == platform::ui::kPrimaryButton
              && int32_t(UInputState::kMiddleButton) == platform::ui::kMiddleButton
              && int32_t(UInputState::kSecondaryButton) == platform::ui::kSecondaryButton
              && int32_t(UInputState::kAnyButton) == platform::ui::kAnyButton);

namespace {

UWindowServices gWindowServicesDefault;
UWindowServices* gWindowServices = nullptr;

} // namespace

// The built-in default answers until set() installs another, and again after set(nullptr). The
// installed object is not owned.
UWindowServices& UWindowServices::get()
{
    return gWindowServices ? *gWindowServices : gWindowServicesDefault;
}

void UWindowServices::set(UWindowServices* services)
{
    gWindowServices = services;
}

UView* UWindowServices::getFocusView()
{
    return focusWindowRef ? focusWindowRef->getFocusView() : nullptr;
}

// A null view, or one outside a window, leaves the focus as it is; killFocus is the way to clear
// it.
void UWindowServices::setFocus(UView* view)
{
    UWindow* w = view ? view->getWindow() : nullptr;
    if (!w)
        return;
    UView* old = getFocusView();
    if (old == view && focusWindowRef == w)
        return;
    // The new focus is stored before onBlur and onFocus run, so handlers that call getFocusView
    // get the new view. The old view has to be read before this, as it is found through the old
    // window.
    focusWindowRef = w;
    w->setFocusView(view);
    if (old && old != view)
        old->onBlur();
    view->onFocus();
}

// Clears the view but keeps the focus window.
void UWindowServices::killFocus()
{
    if (UView* old = getFocusView()) {
        focusWindowRef->setFocusView(nullptr);
        old->onBlur();
    }
}

int32_t UWindowServices::getMouseButtons()
{
    int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
    platform::ui::backend().getPointer(x, y, buttons, modifiers);
    return buttons;
}

void UWindowServices::getMousePosition(FTypes::Point& global)
{
    int32_t buttons = 0, modifiers = 0;
    platform::ui::backend().getPointer(global.x, global.y, buttons, modifiers);
}

bool UWindowServices::setMouseTracking(bool state)
{
    bool old = tracking;
    tracking = state;
    return old;
}

// Only addresses are compared; nothing is called on the view.
void UWindowServices::viewDestroyed(UView* view)
{
    if (view && view == static_cast<UView*>(focusWindowRef))
        focusWindowRef = nullptr;
    if (view && view == static_cast<UView*>(activeWindow))
        activeWindow = nullptr;
    if (view && view == textInputView)
        textInputView = nullptr;
}

// Switching off a window that is not the active one does nothing. If B is activated before A is
// switched off, B therefore stays active.
void UWindowServices::setActiveWindow(UWindow* window, bool state)
{
    if (state)
        activeWindow = window;
    else if (activeWindow == window)
        activeWindow = nullptr;
}

void UWindowServices::focusWindow(UWindow* window)
{
    focusWindowRef = window;
}

void UWindowServices::selectWindow(UWindow* window)
{
    if (!window)
        return;
    if (window->getPlatformWindow())
        platform::ui::backend().raiseWindow(window->getPlatformWindow());
    window->activateWindow();
}

void UWindowServices::windowClosed(UWindow* window)
{
    if (focusWindowRef == window)
        focusWindowRef = nullptr;
    if (activeWindow == window)
        activeWindow = nullptr;
}

bool UWindowServices::isFrontWindow(const UWindow* window)
{
    return window && window == activeWindow;
}

FTypes::Rect UWindowServices::getDesktopBounds()
{
    FTypes::Rect u;
    bool first = true;
    for (const platform::ui::Display& d : platform::ui::backend().getDisplays()) {
        FTypes::Rect r(d.bounds.x, d.bounds.y, d.bounds.x + d.bounds.width, d.bounds.y + d.bounds.height);
        // The first display replaces the empty rect instead of joining it, so the result covers
        // displays only. Two displays of 1920 side by side give 0 to 3840. With no displays the
        // rect stays as constructed, and callers check isEmpty().
        if (first)
            u = r;
        else
            u.join(r);
        first = false;
    }
    return u;
}

void UWindowServices::setMousePosition(const FTypes::Point& global)
{
    platform::ui::backend().warpPointer(global.x, global.y);
}

FTypes::Rect UWindowServices::getMainScreenRect()
{
    std::vector<platform::ui::Display> displays = platform::ui::backend().getDisplays();
    if (displays.empty())
        return FTypes::Rect();
    const platform::ui::Rect& r = displays[0].workArea;
    return FTypes::Rect(r.x, r.y, r.x + r.width, r.y + r.height);
}

// With a single display this is its work area; with more it is the full bounds of the first.
FTypes::Rect UWindowServices::getCenteringArea()
{
    std::vector<platform::ui::Display> displays = platform::ui::backend().getDisplays();
    if (displays.empty())
        return FTypes::Rect();
    const platform::ui::Rect& r = displays.size() < 2 ? displays[0].workArea : displays[0].bounds;
    return FTypes::Rect(r.x, r.y, r.x + r.width, r.y + r.height);
}

void UWindowServices::endTextInput()
{
    if (UView* view = textInputView) {
        // Cleared before onBlur, so a handler that ends text input again finds nothing left to do.
        textInputView = nullptr;
        view->onBlur();
    }
}
