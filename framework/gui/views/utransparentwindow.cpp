/*
 * Keeps a transparent window above part of a view and can blend its pixels into those of the owner
 * window. The constructors enter the overlay in a list of living overlays and create the platform
 * window; show() then attaches it to the followed view's window, or has onIdle() retry until the
 * view has one. Attaching joins a counted group kept per owner window and makes the overlay a
 * dependent of the view and its scroll view. Their layout messages lead to updateFrame(); their
 * destruction, or the overlay's own, undoes the links.
 */
#include "framework/gui/views/utransparentwindow.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/utransparentwindowshared.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <map>

namespace {

constexpr const char* kSizeCheckMessage = "TransparentWindow needs size check";

struct TransparentGroup
{
    uint32_t id = 0;
    int32_t count = 0;
};

// The overlay group of each window that has overlays over its views.
std::map<const UWindow*, TransparentGroup>& transparentGroups()
{
    static std::map<const UWindow*, TransparentGroup> groups;
    return groups;
}

// 0 stands for "no group", so the ids start at 1.
uint32_t transparentNextGroupId = 1;

// Every overlay alive, in the order made: the compositing draws them in it.
std::vector<UTransparentWindow*>& transparentOverlays()
{
    static std::vector<UTransparentWindow*> list;
    return list;
}

platform::ui::Rect transparentUiRect(const FTypes::Rect& r)
{
    return { r.left, r.top, r.getWidth(), r.getHeight() };
}

} // namespace

namespace transparentwindow {

// Maps the corner and the size apart, each cut to whole pixels, so the mapped size does not depend
// on where the rectangle lies. With a scale of 1.5 and no shift, left 1 and width 3 give left 1,
// width 4 and right 5.
FTypes::Rect transparentMapped(UDrawPort* port, const FTypes::Rect& r)
{
    const UTransform2D& t = port->getTransform();
    FTypes::Rect m;
    m.left = int32_t(r.left * t.sx + t.tx);
    m.top = int32_t(r.top * t.sy + t.ty);
    m.right = m.left + int32_t(r.getWidth() * t.sx);
    m.bottom = m.top + int32_t(r.getHeight() * t.sy);
    return m;
}

} // namespace transparentwindow

UTransparentWindow::UTransparentWindow(const FTypes::Rect& globalFrame, uint32_t style, int32_t overlayFlag)
    : UWindow(globalFrame, nullptr, style)
    , overlay(overlayFlag)
{
    transparentOverlays().push_back(this);
    createPlatformWindow();
}

UTransparentWindow::UTransparentWindow(UView* view, uint32_t style)
    : UWindow(view ? FTypes::Rect(view->getBounds()) : FTypes::Rect(), nullptr, style)
    , followedView(view)
    , overlay(1)
{
    transparentOverlays().push_back(this);
    if (view) {
        FTypes::Point origin;
        if (!view->isKindOf("UWindow")) {
            FTypes::Rect visible;
            view->getVisibleRect(visible);
            origin = FTypes::Point(visible.left, visible.top);
        }
        view->localToGlobal(origin);
        FTypes::Rect r = frame;
        r.offset(origin.x, origin.y);
        FTypes::Rect visibleFrame;
        view->getVisibleFrameRect(visibleFrame);
        r.right = r.left + visibleFrame.getWidth();
        r.bottom = r.top + visibleFrame.getHeight();
        // The frame has to be final before createPlatformWindow(), which hands it to the windowing
        // layer.
        frame = r;
        resetBounds();
    }
    createPlatformWindow();
}

UTransparentWindow::~UTransparentWindow()
{
    // A size check still in the queue would otherwise reach a destroyed object.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    if (waitingForWindow)
        UWindowServices::get().setIdleView(this, false);
    // stopFollowing() reads group to learn whether the overlay was registered with the view, so it
    // must run before leaveGroup() sets it to 0.
    stopFollowing();
    leaveGroup();
    auto& list = transparentOverlays();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void UTransparentWindow::stopFollowing()
{
    if (followedScrollView) {
        followedScrollView->removeDependent(this);
        followedScrollView = nullptr;
    }
    if (followedView && group)
        followedView->removeDependent(this);
}

void UTransparentWindow::leaveGroup()
{
    if (!group || !groupWindow)
        return;
    auto& groups = transparentGroups();
    auto it = groups.find(groupWindow);
    // The last overlay to leave takes the entry with it; the next one on that window starts a
    // group with a new id.
    if (it != groups.end() && --it->second.count <= 0)
        groups.erase(it);
    group = 0;
    groupWindow = nullptr;
}

bool UTransparentWindow::createPlatformWindow()
{
    if (platformWindow)
        return true;
    platform::ui::WindowSpec desc;
    desc.frame = transparentUiRect(frame);
    if (overlay) {
        desc.kind = platform::ui::WindowKind::overlay;
        desc.flags = platform::ui::kNoFrame | platform::ui::kTransparent | platform::ui::kNoFocus;
        // The owner window becomes the platform parent; while the view is in no window the parent
        // stays unset.
        if (followedView)
            if (UWindow* w = followedView->getWindow(); w && w != this)
                desc.parent = w->getPlatformWindow();
    } else {
        desc.kind = platform::ui::WindowKind::popup;
        desc.flags = platform::ui::kNoFrame | platform::ui::kTransparent;
    }
    uint64_t id = platform::ui::backend().createWindow(desc);
    if (!id)
        return false;
    platformWindow = id;
    registerPlatformWindow();
    return true;
}

bool UTransparentWindow::show()
{
    if (!overlay || !platformWindow)
        return UWindow::show();
    // waitingForWindow keeps the idle registration to one, however often show() is called. The
    // overlay is shown even while it has no group.
    if (followedView && !attachToView() && !waitingForWindow) {
        waitingForWindow = true;
        UWindowServices::get().setIdleView(this, true);
    }
    state |= kOpened;
    flags |= kVisible;
    platform::ui::backend().showWindow(platformWindow, true);
    return true;
}

void UTransparentWindow::onIdle(int64_t)
{
    if (waitingForWindow && attachToView()) {
        waitingForWindow = false;
        UWindowServices::get().setIdleView(this, false);
    }
}

bool UTransparentWindow::attachToView()
{
    // Being in a group means that the dependents are registered, so a second call must neither
    // register nor count again.
    if (group)
        return true;
    UWindow* w = followedView ? followedView->getWindow() : nullptr;
    if (!w || w == this)
        return false;
    if (UView* scroll = followedView->findScrollView()) {
        followedScrollView = scroll;
        scroll->addDependent(this);
    }
    followedView->addDependent(this);
    // operator[] makes the entry for the window's first overlay, with id 0 as the sign that an id
    // is still to be given.
    TransparentGroup& g = transparentGroups()[w];
    if (!g.id)
        g.id = transparentNextGroupId++;
    ++g.count;
    group = g.id;
    groupWindow = w;
    return true;
}

uint32_t UTransparentWindow::getOverlayGroup(const UWindow* window)
{
    // Uses find(), since operator[] would leave an empty group behind for a window that was only
    // asked about.
    auto it = transparentGroups().find(window);
    return it == transparentGroups().end() ? 0 : it->second.id;
}

int32_t UTransparentWindow::getOverlayCount(const UWindow* window)
{
    auto it = transparentGroups().find(window);
    return it == transparentGroups().end() ? 0 : it->second.count;
}

void UTransparentWindow::followOwnerMinimized(const UWindow* window, bool minimized)
{
    // Only the platform window is hidden. kVisible stays set, which is why getOverlaysOf() still
    // finds the overlay when the owner is restored.
    for (UTransparentWindow* o : getOverlaysOf(window))
        platform::ui::backend().showWindow(o->platformWindow, !minimized);
}

std::vector<UTransparentWindow*> UTransparentWindow::getOverlaysOf(const UWindow* window)
{
    std::vector<UTransparentWindow*> out;
    // groupWindow is null until the overlay attaches, so one that still waits matches no real
    // window.
    for (UTransparentWindow* o : transparentOverlays())
        if (o->groupWindow == window && (o->flags & kVisible) && o->platformWindow)
            out.push_back(o);
    return out;
}

void UTransparentWindow::compositeOverlays(const UWindow* window, uint8_t* pixels, int32_t width, int32_t height,
                                           int32_t stride)
{
    if (!window || !pixels)
        return;
    FTypes::Point origin;
    window->getPosition(origin);
    for (UTransparentWindow* o : getOverlaysOf(window)) {
        o->presentImmediateDrawing();
        platform::ui::Surface s = platform::ui::backend().getSurface(o->platformWindow);
        if (!s.pixels)
            continue;
        uint32_t opacity = uint32_t(std::clamp(o->getOpacity(), 0.0f, 1.0f) * 255.0f + 0.5f);
        // The difference of the two positions places the overlay in the window: at left 130 over a
        // window at 100 it starts in column 30. Rows and columns outside the target are skipped
        // below.
        int32_t dx = o->frame.left - origin.x;
        int32_t dy = o->frame.top - origin.y;
        for (int32_t y = 0; y < s.height; ++y) {
            int32_t ty = y + dy;
            if (ty < 0 || ty >= height)
                continue;
            auto* from = reinterpret_cast<const uint32_t*>(s.pixels + size_t(y) * size_t(s.stride));
            auto* to = reinterpret_cast<uint32_t*>(pixels + size_t(ty) * size_t(stride));
            for (int32_t x = 0; x < s.width; ++x) {
                int32_t tx = x + dx;
                if (tx < 0 || tx >= width)
                    continue;
                uint32_t src = 0;
                // The opacity scales alpha and colours alike, which keeps the pixel premultiplied.
                // At opacity 0.5 the factor is 128, and a channel of 255 becomes 128.
                for (int32_t shift = 0; shift < 32; shift += 8)
                    src |= ((((from[x] >> shift) & 0xFF) * opacity + 127) / 255) << shift;
                uint32_t a = src >> 24;
                if (!a)
                    continue;
                uint32_t dst = to[tx];
                uint32_t out = 0;
                // Premultiplied "over": each channel is src + dst * (1 - src alpha).
                for (int32_t shift = 0; shift < 32; shift += 8) {
                    uint32_t c = ((src >> shift) & 0xFF) + (((dst >> shift) & 0xFF) * (255 - a) + 127) / 255;
                    // A sum above 255 would spill into the next channel of the word.
                    out |= std::min<uint32_t>(c, 255) << shift;
                }
                to[tx] = out;
            }
        }
    }
}

bool UTransparentWindow::drawBackground(const FTypes::Rect& r)
{
    if (!platformWindow)
        return false;
    UDrawPort port(this);
    clearRect(&port, r);
    return true;
}

void UTransparentWindow::clearRect(UDrawPort* port, const FTypes::Rect& r)
{
    if (!port)
        return;
    UPhysicalDrawDevice* device = port->getDevice();
    platform::gfx::Canvas* c = device ? device->getContext() : nullptr;
    if (!c)
        return;
    device->applyClip();
    FTypes::Rect m = transparentwindow::transparentMapped(port, r);
    c->save();
    c->clipRect(m.left, m.top, m.getWidth(), m.getHeight());
    // The clear operator empties the pixels instead of painting over them; save() and restore()
    // keep it and the clip from later drawing.
    c->setOperator(platform::gfx::Operator::clear);
    c->paint();
    c->restore();
    c->markDirty();
}

void UTransparentWindow::update(CmObject* sender, int32_t message)
{
    if (message == kDestroyed && sender && (sender == followedView || sender == followedScrollView)) {
        // The view (or its scroll view) goes first: nothing is followed any more.
        if (sender == followedScrollView) {
            // Only the link to the scroll view goes here; the view itself stays followed.
            followedScrollView = nullptr;
        } else {
            if (followedScrollView)
                followedScrollView->removeDependent(this);
            followedScrollView = nullptr;
            followedView = nullptr;
        }
        // A followed view that is itself a window is also the group window, and its address must
        // not stay behind as a key.
        if (sender == groupWindow)
            leaveGroup();
        return;
    }
    if (message == kLayoutChanged && followedView && (sender == followedView || sender == followedScrollView)) {
        if (gMessenger)
            gMessenger->post(static_cast<CmObject*>(this), new FMessage(kSizeCheckMessage), true);
        updateFrame(true);
        return;
    }
    UWindow::update(sender, message);
}

int32_t UTransparentWindow::receiveMessage(FMessage* message)
{
    if (message && message->isName(kSizeCheckMessage)) {
        updateFrame(true);
        return 1;
    }
    return UWindow::receiveMessage(message);
}

void UTransparentWindow::updateFrame(bool)
{
    if (!followedView)
        return;
    FTypes::Rect r;
    followedView->getVisibleFrameRect(r);
    FTypes::Point origin;
    followedView->frameToGlobal(origin);
    r.offset(origin.x, origin.y);
    // An unchanged frame ends here, so the second, posted check costs little.
    if (r == FTypes::Rect(frame))
        return;
    // The windowing layer moves an overlay alone; no group moves its owner along.
    URect oldBounds(bounds);
    // The platform window, the bounds and the canvas take the new frame first; the subviews are
    // then laid out from the difference to the old bounds.
    frame = r;
    if (platformWindow)
        platform::ui::backend().setWindowFrame(platformWindow, transparentUiRect(r));
    resetBounds();
    forgetCanvas();
    onParentResized(oldBounds);
}
