/*
 * Places a window inside a host window known by its native id, or over it in overlay mode. The
 * constructor creates and registers that window through attachToHost(); later moves and resizes go
 * to the backend, and moves read the frame back. An embedded window's platform frame is relative
 * to the host while the stored frame is global, so updateFrameFromPlatform() adds the host's
 * origin. If no window could be made, platformWindow stays 0 and a move just changes the stored
 * frame.
 */
#include "framework/gui/views/uchildwindow.h"

#include "framework/core/fmessage.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UChildWindow, UWindow)

UChildWindow::UChildWindow() = default;

UChildWindow::UChildWindow(uint64_t host, const FTypes::Rect& r, uint32_t windowStyle, const char* name)
    : UWindow(r, name, windowStyle)
    , hostWindow(host)
{
    // The content is part of a window that is already up.
    flags |= kVisible;
    size = FTypes::Point(r.getWidth(), r.getHeight());
    attachToHost();
    UWindowServices::get().openChildWindow(this);
}

UChildWindow::UChildWindow(const UChildWindow& other)
    : UWindow(other)
    , size(other.size)
    , hostWindow(other.hostWindow)
    , hostWindowClass(other.hostWindowClass)
    , hostWindowAttributes(other.hostWindowAttributes)
    , overlayHost(other.overlayHost)
{
}

UChildWindow::~UChildWindow()
{
    // Called while the object is still a UChildWindow; from a base destructor the overrides of
    // this class would no longer be reached.
    onDetach(nullptr);
    // The window layer's window leaves the host with the UWindow part.
    embeddedView = 0;
}

void UChildWindow::updateFrameFromPlatform()
{
    UWindow::updateFrameFromPlatform();
    platform::ui::Rect host;
    // An embedded window at 10,20 in a host at 300,200 gets a frame starting at 310,220. An
    // overlay's frame is global already, so adding the origin would count it twice.
    if (!(style & kOverlay) && platformWindow && hostWindow
        && platform::ui::backend().getForeignWindowFrame(hostWindow, host))
        frame.offset(host.x, host.y);
}

void UChildWindow::followHostOrigin(const FTypes::Point& global)
{
    // Changes the stored frame only and keeps its size; the backend is not asked to move anything.
    if (!(style & kOverlay) && platformWindow)
        frame.moveTo(global);
}

void UChildWindow::attachToHost()
{
    platform::ui::Backend& b = platform::ui::backend();
    platform::ui::WindowSpec desc;
    desc.title = getName();
    desc.foreignParent = hostWindow;
    desc.frame = { frame.left, frame.top, std::max(0, frame.getWidth()), std::max(0, frame.getHeight()) };
    if (style & kOverlay) {
        platform::ui::Rect hostFrame;
        // An overlay is placed in global coordinates, so without the host's frame its position
        // cannot be worked out and no window is made.
        if (!hostWindow || !b.getForeignWindowFrame(hostWindow, hostFrame)) return;
        overlayHost = hostWindow;
        hostWindowClass = kOverlayClass;
        hostWindowAttributes = kOverlayAttributes;
        desc.kind = platform::ui::WindowKind::overlay;
        desc.flags = platform::ui::kNoFrame;
        desc.frame.x += hostFrame.x;
        desc.frame.y += hostFrame.y;
    } else {
        hostWindowAttributes = kCompositingAttribute;
        desc.kind = platform::ui::WindowKind::child;
    }
    if (!hostWindow) return;
    uint64_t id = b.createWindow(desc);
    if (!id) return;
    // Has to be set before updateFrameFromPlatform(), which adds the host's origin only when there
    // is a platform window.
    platformWindow = id;
    registerPlatformWindow();
    embeddedView = b.getNativeId(id);
    if (!(hostWindowAttributes & kCompositingAttribute)) style |= kNonCompositing;
    resetBounds();
    updateFrameFromPlatform();
    resetBounds();
}

bool UChildWindow::show()
{
    // The base result is returned unchanged, even when the window is mapped by the code below.
    bool shown = UWindow::show();
    // The content is marked visible from the start, so the window layer's
    // window is mapped here, whatever UWindow::show found.
    if (platformWindow && !platform::ui::backend().isWindowShown(platformWindow)) {
        platform::ui::backend().showWindow(platformWindow, true);
        invalidate();
    }
    UWindowServices::get().startIdleTimer();
    return shown;
}

int32_t UChildWindow::receiveMessage(FMessage* m)
{
    if (m && m->isName("WindowInvalidation")) {
        invalidate();
        return 1;
    }
    return UWindow::receiveMessage(m);
}

void UChildWindow::setPosition(const FTypes::Point& p)
{
    if (!platformWindow) {
        frame.moveTo(p);
        return;
    }
    platform::ui::Backend& b = platform::ui::backend();
    platform::ui::Rect r = b.getWindowFrame(platformWindow);
    // Compares with the platform's frame, since the stored one is global for an embedded window
    // and would differ from p even when nothing has to move.
    if (r.x == p.x && r.y == p.y) return;
    r.x = p.x;
    r.y = p.y;
    b.setWindowFrame(platformWindow, r);
    updateFrameFromPlatform();
    syncNativeFrames();
}

bool UChildWindow::resizeContent(int32_t width, int32_t height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == size.x && height == size.y) return true;
    // The differences need the old size, which is why size is stored last. Going from 400x300 to
    // 500x250 gives 100 and -50, so an overlay of 420x340 becomes 520x290 and keeps its extra
    // space, while an embedded window takes 500x250 exactly.
    const int32_t dx = width - size.x;
    const int32_t dy = height - size.y;
    platform::ui::Backend& b = platform::ui::backend();
    if (platformWindow) {
        platform::ui::Rect r = b.getWindowFrame(platformWindow);
        if (style & kOverlay) {
            // The overlay grows or shrinks by the change.
            r.width = std::max(0, r.width + dx);
            r.height = std::max(0, r.height + dy);
        } else {
            r.width = width;
            r.height = height;
        }
        b.setWindowFrame(platformWindow, r);
    }
    platform::ui::Rect host;
    // The host's frame is read just to see that the host can be reached; the host then gets the
    // content's size, not a difference.
    if ((style & kCallerPlaces) && !(style & kOverlay) && b.getForeignWindowFrame(hostWindow, host))
        b.setForeignWindowSize(hostWindow, width, height);
    if (platformWindow) {
        applyPlatformResize();
        invalidate();
    }
    // The host follows the overlay, so the two stay in step.
    if (overlayHost && b.getForeignWindowFrame(overlayHost, host))
        b.setForeignWindowSize(overlayHost, std::max(1, host.width + dx), std::max(1, host.height + dy));
    size = FTypes::Point(width, height);
    return true;
}
