/*
 * Keeps a window's frame (screen coordinates), its bounds (content, starting at 0, 0) and its
 * minimized and maximized bits in step with the platform window. Changes go out through the
 * backend and are then read back, so the frame holds what the platform granted rather than what
 * was asked. setFrame splits into setPosition and setSize, and the other placing methods end in
 * one of these two. Three flags shared by all windows alter how moving, sizing and minimizing
 * behave.
 */
#include "framework/core/fmessage.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/utransparentwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace {

// Set while setSize applies a size to the platform window.
bool gWindowGeometrySizing = false;
// When set, child windows are minimized and restored along with their owner. When clear,
// setMinimizedState only restores children without kMinimize.
bool gWindowGeometryMinimizeChildren = false;
// Makes setPosition skip its fitting to the screens. It applies to every window, so it has to be
// cleared right after the move it was set for.
bool gWindowGeometryFollowingMouse = false;

// FTypes::Rect stores edges and the platform stores origin plus size: left 10 and right 110 become
// x 10 and width 100.
platform::ui::Rect windowGeometryUiRect(const FTypes::Rect& r)
{
    return platform::ui::Rect { r.left, r.top, r.getWidth(), r.getHeight() };
}

} // namespace

// A minimized window, or one reported with no height, leaves the last usable frame in place, so
// there is still a position and size to work from.
void UWindow::updateFrameFromPlatform()
{
    if (!platformWindow)
        return;
    platform::ui::Backend& b = platform::ui::backend();
    if (b.getWindowState(platformWindow) == platform::ui::WindowState::minimized)
        return;
    platform::ui::Rect r = b.getWindowFrame(platformWindow);
    if (r.height <= 0)
        return;
    frame.set(r.x, r.y, r.x + r.width, r.y + r.height);
}

void UWindow::resetBounds()
{
    bounds.set(0, 0, frame.getWidth(), frame.getHeight());
}

// The window's own frame is refreshed first, so that the base class runs with the current one.
bool UWindow::syncNativeFrames()
{
    updateFrameFromPlatform();
    return UView::syncNativeFrames();
}

// Moves before it sizes, and skips either half when nothing changes there. The flag argument is
// ignored and the result is true in all cases.
bool UWindow::setFrame(const FTypes::Rect& r, bool)
{
    if (r == FTypes::Rect(frame))
        return true;
    if (r.left != frame.left || r.top != frame.top)
        setPosition(r.getTopLeft());
    // setSize takes a content size, so the difference between bounds and frame is added: with a
    // frame 300 wide and bounds 290 wide, a wanted frame width of 320 asks for 310.
    FTypes::Point size(r.getWidth() + bounds.getWidth() - frame.getWidth(),
                       r.getHeight() + bounds.getHeight() - frame.getHeight());
    if (size.x != bounds.getWidth() || size.y != bounds.getHeight())
        setSize(size);
    return true;
}

void UWindow::getPosition(FTypes::Point& p) const
{
    p = frame.getTopLeft();
}

void UWindow::getSize(FTypes::Point& s) const
{
    s = FTypes::Point(bounds.getWidth(), bounds.getHeight());
}

// Without a platform window only the stored frame moves. Otherwise the point is fitted to the
// desktop, sent to the platform, and the granted frame is read back.
void UWindow::setPosition(const FTypes::Point& where)
{
    FTypes::Point p = where;
    if (!platformWindow) {
        frame.moveTo(p);
        return;
    }
    FTypes::Rect d = UWindowServices::get().getDesktopBounds();
    FTypes::Rect f(p, frame.getWidth(), frame.getHeight());
    int32_t w = frame.getWidth();
    int32_t h = frame.getHeight();
    // During a drag the mover has already held the mouse to the desktop, so the position goes out
    // unchanged.
    if (gWindowGeometryFollowingMouse) {
        platform::ui::backend().setWindowFrame(platformWindow, windowGeometryUiRect(f));
        updateFrameFromPlatform();
        syncNativeFrames();
        return;
    }
    if (!(state & kMinimized)) {
        // At least a strip of the window stays on the screens.
        FTypes::Rect a = d;
        a.inset(50);
        // Merely touching the inset area counts as being outside it. Growing the area by the
        // window's size then lets the window hang off by all but 50 pixels: on a desktop 1920
        // wide, a window 400 wide asked to x 2500 gets the area -350 to 2270 and ends at x 1870.
        if (!f.rectOverlap(a) || f.right == a.left || f.bottom == a.top || f.left == a.right || f.top == a.bottom) {
            a.inset(-w, -h);
            f.moveInside(a);
            p = f.getTopLeft();
        }
    } else if (!d.pointInside(p)) {
        FTypes::Rect a = d;
        a.inset(-w, -h);
        f.moveInside(a);
        p = f.getTopLeft();
    }
    // The top left corner is held on the desktop, so a window can hang off the right and bottom
    // but not the left and top: x -200 becomes 0 on a desktop that starts at 0.
    p.x = std::max(p.x, d.left);
    p.y = std::max(p.y, d.top);
    platform::ui::backend().setWindowFrame(platformWindow, windowGeometryUiRect(FTypes::Rect(p, w, h)));
    // No menu bar sits over the displays here, so nothing pushes the title bar down.
    updateFrameFromPlatform();
    syncNativeFrames();
}

// Takes a content size and holds it first to the window's limits, then to the desktop.
void UWindow::setSize(const FTypes::Point& wanted)
{
    if (!platformWindow)
        return;
    // std::clamp needs its upper bound to be no less than the lower one. Raising the upper bound
    // makes the minimum win when the limits cross: 200 to 0 gives 200.
    int32_t w = std::clamp(wanted.x, sizeLimits.left, std::max(sizeLimits.left, sizeLimits.right));
    int32_t h = std::clamp(wanted.y, sizeLimits.top, std::max(sizeLimits.top, sizeLimits.bottom));
    if (w == bounds.getWidth() && h == bounds.getHeight())
        return;
    FTypes::Rect d = UWindowServices::get().getDesktopBounds();
    if (!d.isEmpty()) {
        w = std::min(w, d.getWidth());
        h = std::min(h, d.getHeight());
    }
    // Laying out the content below can lead back into setSize. Such a nested call is dropped here,
    // which stops the two from driving each other on.
    if (gWindowGeometrySizing)
        return;
    if (isMinimized()) {
        onParentResized(bounds);
        return;
    }
    platform::ui::Backend& b = platform::ui::backend();
    // Only the size is replaced. The origin comes from the platform, so a resize does not move the
    // window.
    platform::ui::Rect r = b.getWindowFrame(platformWindow);
    r.width = w;
    r.height = h;
    gWindowGeometrySizing = true;
    b.setWindowFrame(platformWindow, r);
    // The layout follows at once; the configure event that comes later finds nothing changed.
    applyPlatformResize();
    gWindowGeometrySizing = false;
}

// Entries of 0 or less leave the limit they stand for as it was, so a rect of 200, 0, 0, 0 changes
// the minimum width alone.
void UWindow::setSizeLimits(const FTypes::Rect& r)
{
    if (r.left > 0)
        sizeLimits.left = r.left;
    if (r.top > 0)
        sizeLimits.top = r.top;
    if (r.right > 0)
        sizeLimits.right = r.right;
    if (r.bottom > 0)
        sizeLimits.bottom = r.bottom;
    // Equal limits leave nothing for the user to resize.
    if (platformWindow && (style & kSizable)) {
        platform::ui::backend().setWindowResizable(
            platformWindow, sizeLimits.left != sizeLimits.right || sizeLimits.top != sizeLimits.bottom);
        platform::ui::backend().setWindowSizeLimits(platformWindow, platformSizeLimits());
    }
    FTypes::Point s(bounds.getWidth(), bounds.getHeight());
    // Pulls the current size into the new limits. The minimum is applied last and so wins over a
    // smaller maximum.
    FTypes::Point c(std::max(sizeLimits.left, std::min(sizeLimits.right, s.x)),
                    std::max(sizeLimits.top, std::min(sizeLimits.bottom, s.y)));
    if (c != s)
        setSize(c);
}

void UWindow::setFollowingMouse(bool state)
{
    gWindowGeometryFollowingMouse = state;
}

void UWindow::getSizeLimits(FTypes::Rect& r) const
{
    r = sizeLimits;
}

// The maximum is filled in only when the right limit is above 0. holdOutsideSize reads a maximum
// width of 0 or less as no maximum.
platform::ui::SizeLimits UWindow::platformSizeLimits() const
{
    platform::ui::SizeLimits l;
    l.minWidth = std::max(10, sizeLimits.left);
    l.minHeight = std::max(10, sizeLimits.top);
    if (sizeLimits.right > 0) {
        // No larger than the screens hold: some windows give INT_MAX for "any".
        l.maxWidth = sizeLimits.right;
        l.maxHeight = std::max(1, sizeLimits.bottom);
        const FTypes::Rect d = UWindowServices::get().getDesktopBounds();
        if (!d.isEmpty()) {
            l.maxWidth = std::min(l.maxWidth, d.getWidth());
            l.maxHeight = std::min(l.maxHeight, d.getHeight());
        }
        // The screens may be smaller than the minimum: with a minimum width of 1000 on a desktop
        // 800 wide, the maximum is first cut to 800 and then raised to 1000.
        l.maxWidth = std::max(l.maxWidth, l.minWidth);
        l.maxHeight = std::max(l.maxHeight, l.minHeight);
    }
    return l;
}

// Corrects a size that breaks the limits and lays the window out again, returning true. False
// means that the given size stands. With a minimum width of 200, a given width of 50 is sent back
// as 200.
bool UWindow::holdOutsideSize(const platform::ui::Rect& given)
{
    if (!platformWindow || !(style & kSizable) || isMinimized())
        return false;
    const platform::ui::SizeLimits l = platformSizeLimits();
    platform::ui::Rect held = given;
    held.width = std::max(held.width, l.minWidth);
    held.height = std::max(held.height, l.minHeight);
    if (l.maxWidth > 0) {
        held.width = std::min(held.width, l.maxWidth);
        held.height = std::min(held.height, l.maxHeight);
    }
    // A size already within the limits is not sent again, which ends the exchange with the
    // platform after one correction.
    if (held.width == given.width && held.height == given.height)
        return false;
    platform::ui::backend().setWindowFrame(platformWindow, held);
    applyPlatformResize();
    return true;
}

// The rect is stored even without a platform window, but only an existing one is told of it.
void UWindow::setUserState(const FTypes::Rect& r)
{
    userState.set(r);
    if (platformWindow)
        platform::ui::backend().setWindowUserFrame(
            platformWindow, platform::ui::Rect { r.left, r.top, r.getWidth(), r.getHeight() });
}

void UWindow::getUserState(FTypes::Rect& r) const
{
    r = userState;
}

// For a desktop of 1920 by 1080 and a title bar of 20, the result runs from 2, 22 to 1917, 1077.
void UWindow::setUserStateToScreen()
{
    FTypes::Rect d = UWindowServices::get().getDesktopBounds();
    d.inset(2);
    d.top += getTitleBarHeight();
    d.right -= 1;
    d.bottom -= 1;
    setUserState(d);
}

// Goes through setPosition, so the centered place is still subject to its fitting.
void UWindow::moveOnScreen()
{
    FTypes::Rect f = frame;
    f.centerIn(UWindowServices::get().getCenteringArea());
    setPosition(f.getTopLeft());
}

// Places windows from the end of the list to its start, each 12 right of and 24 below the one
// before, beginning from this window's own position. With this window at 100, 100 the first goes
// to 112, 124 and the second to 124, 148. Null and excluded entries use up no step. A null list
// means the child windows.
void UWindow::cascadeWindows(const std::vector<UWindow*>* list, const std::vector<UWindow*>* exclude)
{
    const std::vector<UWindow*>& l = list ? *list : childWindows;
    if (l.empty())
        return;
    FTypes::Rect d = UWindowServices::get().getDesktopBounds();
    FTypes::Rect area(0, 0, d.getWidth() - 100, d.getHeight() - 100);
    FTypes::Point running;
    getPosition(running);
    // A copy: moving a window may change the list.
    std::vector<UWindow*> windows(l);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        UWindow* w = *it;
        if (!w || (exclude && std::find(exclude->begin(), exclude->end(), w) != exclude->end()))
            continue;
        FTypes::Point next(running.x + 12, running.y + 24);
        // Each axis wraps on its own. On a desktop 1920 wide the area ends at 1820, so a window
        // 600 wide that would start at 1230 starts at 24 instead, while its y carries on.
        if (area.right < next.x + w->frame.getWidth())
            next.x = area.left + 24;
        if (area.bottom < next.y + w->frame.getHeight())
            next.y = area.top + 24;
        w->setPosition(next);
        running = next;
    }
}

// With kMinimize the platform does the minimizing and is asked for the answer. Other windows are
// merely hidden, so the state bit is all that tells.
bool UWindow::isMinimized() const
{
    if ((style & kMinimize) && platformWindow)
        return platform::ui::backend().getWindowState(platformWindow) == platform::ui::WindowState::minimized;
    return state & kMinimized;
}

void UWindow::setMaximizable(bool s)
{
    style = s ? (style | kMaximize) : (style & ~kMaximize);
}

void UWindow::setMinimized(bool b)
{
    if (!platformWindow || isMinimized() == b)
        return;
    if (style & kMinimize) {
        if (isVisible())
            platform::ui::backend().setWindowState(platformWindow, b ? platform::ui::WindowState::minimized
                                                                      : platform::ui::WindowState::normal);
    } else if (b) {
        hide();
    } else {
        // The bit goes before show(), so that code run while showing already sees the window as
        // restored.
        state &= ~kMinimized;
        show();
    }
    setMinimizedState(b);
}

// Records the new state and passes it to child and transparent windows. It does not itself
// minimize this window on the platform.
bool UWindow::setMinimizedState(bool b)
{
    UWindowServices& services = UWindowServices::get();
    if (b) {
        state |= kMinimized;
        if (services.isFrontDocumentWindow(this))
            services.moveToBottomOfPlane(this);
        state &= ~kMaximized;
    } else {
        state &= ~kMinimized;
        // The frame was not followed while minimized, so it is read again. The maximized bit was
        // cleared on minimizing and is taken back from the platform.
        updateFrameFromPlatform();
        resetBounds();
        setStateBit(kMaximized, platformWindow && platform::ui::backend().getWindowState(platformWindow)
                                                     == platform::ui::WindowState::maximized);
    }
    if (isVisible()) {
        // Works on a copy, since minimizing or showing a child can change the list.
        std::vector<UWindow*> children(childWindows);
        for (UWindow* c : children)
            if (gWindowGeometryMinimizeChildren || (!b && !(c->style & kMinimize)))
                c->setMinimized(b);
    }
    UTransparentWindow::followOwnerMinimized(this, b);
    return true;
}

// A hidden window only has its bit changed. For a visible one the controller hears of the change
// before the platform makes it, and again from setMaximizedState afterwards, ahead of the new
// layout.
void UWindow::setMaximized(bool b)
{
    if (!platformWindow || bool(state & kMaximized) == b)
        return;
    if (!isVisible()) {
        setStateBit(kMaximized, b);
        return;
    }
    if (!b && isMinimized())
        return;
    sendToController("MsgWindowWillMaximize");
    platform::ui::backend().setWindowState(platformWindow,
                                           b ? platform::ui::WindowState::maximized : platform::ui::WindowState::normal);
    setMaximizedState(b);
    applyPlatformResize();
}

// Maximized and minimized exclude each other, so setting one bit clears the other.
bool UWindow::setMaximizedState(bool b)
{
    if (b) {
        state |= kMaximized;
        state &= ~kMinimized;
    } else {
        state &= ~kMaximized;
    }
    if (controller) {
        auto* m = new FMessage("MsgWindowMaximized");
        m->setObject("Window", this, 0);
        m->setInt("state", b ? 1 : 0);
        notifyController(m);
        // Gives up the reference held since the message was created.
        m->release();
    }
    return true;
}

void UWindow::setMinimizeChildren(bool s)
{
    gWindowGeometryMinimizeChildren = s;
}

bool UWindow::getMinimizeChildren()
{
    return gWindowGeometryMinimizeChildren;
}

// Takes 1 for minimized, 2 for maximized and 0 for normal. Other values change nothing, and the
// argument is returned whatever came of the request.
int32_t UWindow::setState(int32_t s)
{
    switch (s) {
    case 1:
        setMinimized(true);
        break;
    case 2:
        setMaximized(true);
        break;
    case 0:
        if (isMaximized())
            setMaximized(false);
        if (state & kMinimized)
            setMinimized(false);
        break;
    default:
        break;
    }
    return s;
}
