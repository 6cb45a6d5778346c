/*
 * Runs pop-up windows that hold the pointer while visible and close on deactivation, on a timeout
 * or by a direct call. A modal run marks its window as the current one and processes events until
 * that mark changes; closing or destroying the window clears it, which is how the loop learns that
 * it is over. The timeout is checked from idle calls, so arming it also switches idle handling on.
 * Notices are built from the same parts but return to the caller at once.
 */
#include "framework/gui/views/upopupwindow.h"

#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

CM_IMPLEMENT_CLASS(UPopupWindow, UWindow)

namespace {

// Holds no reference, so both close and the destructor must clear it.
UPopupWindow* gPopupCurrent = nullptr;

// The text of a notice, in its own font.
class UPopupLabel : public UView
{
public:
    UPopupLabel(const FTypes::Rect& frame, const char* text, const UFont& font)
        : UView(frame, "label")
        , text(text ? text : "")
        , font(font)
    {
    }
    bool draw(const FTypes::Rect& update) override
    {
        UDrawPort port(this);
        port.setFont(font);
        port.drawStringInRect(text.text(), getClientRect(), 0, 0);
        return UView::draw(update);
    }
    FTypes::String text;
    UFont font;
};

} // namespace

UPopupWindow::UPopupWindow(const FTypes::Rect& given, uint32_t style, const char* name)
    : UWindow(given.isEmpty() ? FTypes::Rect(50, 50, 100, 100) : given, name, style)
{
    createPlatformWindow();
    updateFrameFromPlatform();
    resetBounds();
    attachToDesktop();
    UScheme* app = UScheme::getApplicationScheme();
    setBackground((app ? app : UScheme::getCurrent())->getBrush(19));
}

UPopupWindow::~UPopupWindow()
{
    if (gPopupCurrent == this)
        gPopupCurrent = nullptr;
    if (platformWindow && (flags & kVisible))
        platform::ui::backend().releasePointer();
}

bool UPopupWindow::createPlatformWindow()
{
    return UWindow::createPlatformWindow();
}

bool UPopupWindow::show()
{
    // Read before the base call, which may change the flag: showing a visible pop-up again must
    // not grab the pointer twice.
    bool wasShown = flags & kVisible;
    if (!UWindow::show())
        return false;
    // Clicks elsewhere on the screen come to us, so that they can close the pop-up.
    if (!wasShown)
        platform::ui::backend().grabPointer(platformWindow);
    return true;
}

bool UPopupWindow::hide()
{
    if (platformWindow && (flags & kVisible))
        platform::ui::backend().releasePointer();
    return UWindow::hide();
}

void UPopupWindow::onIdle(int64_t now)
{
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // elapsed.
    if ((state & kAutoCloseArmed) && uint32_t(now) - startTime >= uint32_t(timeout))
        close();
}

void UPopupWindow::close()
{
    // Done ahead of the closed check, so that a modal loop ends even if the window was closed
    // already.
    if (gPopupCurrent == this)
        gPopupCurrent = nullptr;
    if (state & kClosed)
        return;
    setIdleEnabled(false);
    if (platformWindow && (flags & kVisible))
        platform::ui::backend().releasePointer();
    UWindow::close();
}

bool UPopupWindow::deactivateWindow()
{
    if (state & kCloseOnDeactivate) {
        // Cleared first, so a deactivation arriving during close takes the plain branch below and
        // does not close again.
        setStateBit(kCloseOnDeactivate, false);
        close();
        return true;
    }
    activate(false);
    return true;
}

void UPopupWindow::setAutoClose(int32_t ms)
{
    if (ms <= 0) {
        setStateBit(kAutoCloseArmed, false);
        setIdleEnabled(false);
        return;
    }
    setIdleEnabled(true);
    setStateBit(kAutoCloseArmed, true);
    timeout = ms;
    startTime = platform::ui::backend().getTicks();
}

void UPopupWindow::runModal()
{
    gPopupCurrent = this;
    setStateBit(kCloseOnDeactivate, true);
    UWindowServices& services = UWindowServices::get();
    bool wasTracking = services.setMouseTracking(false);
    services.setCaptureWindow(this);
    // Closing may drop the last other reference while the loop still runs; this one keeps the
    // object alive until the capture is undone.
    incRef();
    // Also ends when processEvents returns false. A second pop-up run from inside this loop
    // replaces the mark and leaves it null when it closes, so the outer loop ends as well.
    while (gPopupCurrent == this)
        if (!services.processEvents())
            break;
    services.setCaptureWindow(nullptr);
    // Tracking is switched back on only if it was on before, so a caller that had it off finds it
    // off.
    if (wasTracking)
        services.setMouseTracking(true);
    decRef();
}

UPopupWindow* UPopupWindow::getCurrent()
{
    return gPopupCurrent;
}

UPopupWindow* UPopupWindow::showMessage(const char* text, int32_t ms)
{
    UWindowServices& services = UWindowServices::get();
    // Comes before the new pop-up exists, which would otherwise be of the kind being closed.
    services.closeWindowsOfKind("UPopupWindow");
    UScheme* app = UScheme::getApplicationScheme();
    UScheme* scheme = app ? app : UScheme::getCurrent();
    UFont font(scheme->getFont(6));
    font.setColor(scheme->getColor(13));
    FTypes::Rect extent;
    font.getStringExtent(text ? text : "", extent);
    // Ten units wider than the text: a width of 80 makes a box of 90.
    FTypes::Rect r(0, 0, extent.getWidth() + 10, extent.getHeight());
    auto* label = new UPopupLabel(r, text, font);
    FTypes::Rect f = r;
    f.centerIn(services.getCenteringArea());
    auto* popup = new UPopupWindow(f, 0x80, "");
    popup->setBackground(scheme->getBrush(12));
    popup->addView(label);
    popup->show();
    popup->setStateBit(kCloseOnDeactivate, true);
    // Without a positive time the notice stays until it is deactivated or closed by a call.
    if (ms > 0)
        popup->setAutoClose(ms);
    return popup;
}
