/*
 * Runs window moves and edge resizes, one at a time. A press starts one through beginMove or
 * trackResize, which store the tracked window and the starting values; trackMouse then applies new
 * mouse positions until trackEnd or cancelResize finishes. The kMoving flag tells which of the two
 * is under way. USizeHandle starts the same resize from a grip inside the window.
 */
#include "framework/gui/views/uwindowmover.h"

#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(USizeHandle, UView)

namespace {

UWindowMover* gWindowMover = nullptr;

} // namespace

UWindowMover::UWindowMover() = default;

// Clears the pointer only while it still names this mover, so deleting an old one leaves its
// successor in place.
UWindowMover::~UWindowMover()
{
    if (gWindowMover == this)
        gWindowMover = nullptr;
}

UWindowMover* UWindowMover::get()
{
    return gWindowMover;
}

void UWindowMover::set(UWindowMover* mover)
{
    gWindowMover = mover;
}

// The point is not looked at: this says whether the window has draggable edges at all, and
// onMouseDown finds out which edge was hit.
bool UWindowMover::canResizeFromEdges(UWindow* window, const FTypes::Point&)
{
    uint32_t style = window ? window->getStyle() : 0;
    return window && (style & UWindow::kSizable) && (style & UWindow::kNoFrame) && !window->isMaximized();
}

bool UWindowMover::onMouseDown(UWindow* window)
{
    // The test is for equality, so a press with a second button held is refused too.
    if (!window || UInputState::getEventMouseButtons() != UInputState::kPrimaryButton)
        return false;
    FTypes::Point p;
    UWindowServices::get().getMousePosition(p);
    if (canResizeFromEdges(window, p)) {
        window->globalToLocal(p);
        int32_t w = window->getFrame().getWidth(), hgt = window->getFrame().getHeight();
        // With an edge of 5 and a window 300 wide, x 4 gives -1, x 296 gives 1, and 5 to 295 give
        // 0. Both directions set means a corner. Both 0 makes trackResize refuse, and the press
        // may become a move.
        int32_t h = p.x < edge.x ? -1 : p.x > w - edge.x ? 1 : 0;
        int32_t v = p.y < edge.y ? -1 : p.y > hgt - edge.y ? 1 : 0;
        if (trackResize(window, h, v))
            return true;
    }
    if (window->getStyle() & UWindow::kClientMovable) {
        beginMove(window);
        return true;
    }
    return false;
}

void UWindowMover::beginMove(UWindow* window)
{
    if (!(flags & kEnabled) || !window)
        return;
    FTypes::Point mouse, position;
    UWindowServices::get().getMousePosition(mouse);
    window->getPosition(position);
    flags |= kMoving;
    tracked = window;
    horizontal = vertical = 0;
    // Keeps the grabbed point under the mouse: a window at 100, 100 grabbed at 130, 110 has the
    // offset -30, -10, so a mouse at 200, 150 puts it at 170, 140.
    offset = FTypes::Point(position.x - mouse.x, position.y - mouse.y);
    moveTo(window, mouse);
}

void UWindowMover::moveTo(UWindow* window, const FTypes::Point& mouse)
{
    if (!(flags & kMoving) || !window)
        return;
    FTypes::Rect d = UWindowServices::get().getDesktopBounds();
    // It is the mouse that is held to the desktop, not the window, which may hang over any side.
    FTypes::Point p(std::clamp(mouse.x, d.left, std::max(d.left, d.right)),
                    std::clamp(mouse.y, d.top, std::max(d.top, d.bottom)));
    p.x += offset.x;
    p.y += offset.y;
    // The window follows the mouse exactly instead of fitting itself on the screens.
    UWindow::setFollowingMouse(true);
    window->setPosition(p);
    UWindow::setFollowingMouse(false);
}

void UWindowMover::endMove(UWindow* window)
{
    if (!(flags & kMoving))
        return;
    flags &= ~kMoving;
    if (tracked == window)
        tracked = nullptr;
}

bool UWindowMover::trackResize(UWindow* window, int32_t h, int32_t v)
{
    if (!window || (h == 0 && v == 0))
        return false;
    tracked = window;
    horizontal = h;
    vertical = v;
    startFrame = window->getFrame();
    window->getSizeLimits(limits);
    UWindowServices::get().getMousePosition(startMouse);
    lastMouse = startMouse;
    window->onResizeStart();
    return true;
}

void UWindowMover::resizeTo(UWindow* window, const FTypes::Point& m)
{
    if (m == lastMouse)
        return;
    // Starts from the frame at the press, not from the last step, so an edge that stopped at a
    // limit lines up with the mouse again when it returns.
    FTypes::Rect f = startFrame;
    int32_t dx = m.x - startMouse.x, dy = m.y - startMouse.y;
    if (horizontal < 0)
        f.left = startFrame.left + dx;
    else if (horizontal > 0)
        f.right = startFrame.right + dx;
    if (vertical < 0)
        f.top = startFrame.top + dy;
    else if (vertical > 0)
        f.bottom = startFrame.bottom + dy;
    // The moving edge stops at the limits; the other stays.
    int32_t width = f.getWidth(), height = f.getHeight();
    // With a frame from 100 to 400 and a minimum of 200, dragging the left edge by 150 gives a
    // width of 150. That is raised to 200 and the left edge is set to 200, with the right one
    // still at 400.
    int32_t t = width < limits.left ? limits.left : width > limits.right ? limits.right : width;
    if (t != width) {
        if (horizontal < 0)
            f.left = f.right - t;
        else
            f.right = f.left + t;
    }
    t = height < limits.top ? limits.top : height > limits.bottom ? limits.bottom : height;
    if (t != height) {
        if (vertical < 0)
            f.top = f.bottom - t;
        else
            f.bottom = f.top + t;
    }
    window->setFrame(f, true);
    lastMouse = m;
}

void UWindowMover::finishResize(UWindow* window)
{
    // Tracking ends before onResizeEnd, so isTracking is already false for code called from there.
    tracked = nullptr;
    horizontal = vertical = 0;
    window->onResizeEnd();
    window->setCursor(-2);
}

void UWindowMover::trackMouse(UWindow* window, const FTypes::Point& mouse)
{
    if (!isTracking(window))
        return;
    if (flags & kMoving)
        moveTo(window, mouse);
    else
        resizeTo(window, mouse);
}

void UWindowMover::trackEnd(UWindow* window)
{
    if (!isTracking(window))
        return;
    if (flags & kMoving)
        endMove(window);
    else
        finishResize(window);
}

// Applies to resizes only; a move carries on. The old frame is back before onResizeEnd runs.
void UWindowMover::cancelResize(UWindow* window)
{
    if (!isTracking(window) || (flags & kMoving))
        return;
    window->setFrame(startFrame, true);
    finishResize(window);
}

// Returns the earlier setting so that a caller can restore it. This stops new moves from starting,
// while one under way goes on.
bool UWindowMover::disable()
{
    bool was = flags & kEnabled;
    flags &= ~kEnabled;
    return was;
}

bool UWindowMover::enable()
{
    bool was = flags & kEnabled;
    flags |= kEnabled;
    return was;
}

USizeHandle::USizeHandle(const FTypes::Rect& frame, int32_t horizontal, int32_t vertical)
    : UView(frame)
    , horizontal(horizontal)
    , vertical(vertical)
{
}

// Takes the press even when there is no mover or window to act on it.
bool USizeHandle::onMouseDown(const FTypes::Point&)
{
    if (UWindowMover* mover = UWindowMover::get())
        if (UWindow* window = getWindow())
            mover->trackResize(window, horizontal, vertical);
    return true;
}

bool USizeHandle::onMouseEnter(const FTypes::Point&)
{
    return UWindowMover::get() != nullptr;
}
