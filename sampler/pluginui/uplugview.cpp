/*
 * Hosts a component's plug view inside the toolkit's view tree. Attaching to a window connects the
 * frame, the native window and the idle handler once, and detaching undoes this; plugAttached
 * records which state holds. In between, messages, keys, focus and size changes are passed on,
 * while resizeView carries the plug view's own wishes the other way. Calls that exist only on the
 * extended interface query it each time and release it after use.
 */
#include "sampler/pluginui/uplugview.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/uchildwindow.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

#include <cstring>

CM_IMPLEMENT_CLASS_ABSTRACT(UPlugView, UView)

void* plugWindowHandle(uint64_t platformWindow)
{
    void* handle = nullptr;
    static_assert(sizeof handle <= sizeof platformWindow);
    // Copies the bytes instead of converting the number; the assertion guarantees that the id has
    // enough bytes to fill a pointer.
    std::memcpy(&handle, &platformWindow, sizeof handle);
    return handle;
}

uint64_t plugWindowId(void* handle)
{
    uint64_t id = 0;
    std::memcpy(&id, &handle, sizeof handle);
    return id;
}

namespace {

ViewRect plugViewRectOf(const FTypes::Rect& r)
{
    ViewRect v;
    v.left = r.left;
    v.top = r.top;
    v.right = r.right;
    v.bottom = r.bottom;
    return v;
}

} // namespace

UPlugView::UPlugView(const FTypes::Rect& frame, const char* name, IPlugView* plugView)
    : UView(frame, name)
    , plugView(plugView)
{
    setFocusable(true);
}

UPlugView::~UPlugView()
{
    // Still attached here means that onDetach did not run, so the controller must be told to drop
    // this view before it goes.
    if (plugAttached && gController)
        gController->removeIdleHandler(this);
    if (plugView)
        plugView->release();
}

int32_t UPlugView::queryInterface(const FUID& iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iid == IPlugFrame::iid) {
        addRef();
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

IPlugView2* UPlugView::queryPlugView2() const
{
    void* face = nullptr;
    if (!plugView || plugView->queryInterface(IPlugView2::iid, &face) != kResultOk)
        return nullptr;
    return static_cast<IPlugView2*>(face);
}

int32_t UPlugView::receiveMessage(FMessage* message)
{
    if (!message || !plugView)
        return 0;
    if (message->isName("Idle")) {
        plugView->idle();
        return 1;
    }
    // The answer 1 ends the search for a taker in UPluginEditor::onWheel, while 0 sends the wheel
    // on to the parent. "WantsWheel" falls through to 0 below, which does not count as a refusal.
    if (message->isName("Wheel"))
        return plugView->wheel(float(message->getInt("Distance"))) == kResultOk ? 1 : 0;
    return 0;
}

bool UPlugView::onKeyDown(const UKeyCode& key)
{
    return plugView && plugView->keyDown(int8_t(key.character), key.virtualKey, key.modifiers) == kResultOk;
}

bool UPlugView::onKeyUp(const UKeyCode& key)
{
    // Key releases exist only on the extended interface, unlike key presses; a plug view without
    // it leaves them unused.
    IPlugView2* second = queryPlugView2();
    if (!second)
        return false;
    const bool used = second->keyUp(int8_t(key.character), key.virtualKey, key.modifiers) == kResultOk;
    second->release();
    return used;
}

void UPlugView::onFocus()
{
    if (IPlugView2* second = queryPlugView2()) {
        second->focusChanged(true);
        second->release();
    }
}

void UPlugView::onBlur()
{
    if (IPlugView2* second = queryPlugView2()) {
        second->focusChanged(false);
        second->release();
    }
}

bool UPlugView::onAttach(UView* parentView)
{
    UWindow* window = getWindow();
    // Shown again in the same window: the plug view stays where it is.
    if (plugView && window && !plugAttached) {
        // The flag is set before any call out, so a nested attach does not connect twice. The
        // frame comes before attachToWindow, so that the plug view can already ask for a size
        // while it attaches.
        plugAttached = true;
        IPlugView2* second = queryPlugView2();
        if (second)
            second->setFrame(static_cast<IPlugFrame*>(this));
        if (!window->getFocusView() && canTakeFocus())
            window->setFocusView(this);
        plugView->attachToWindow(plugWindowHandle(window->getPlatformWindow()));
        if (second)
            second->release();
        if (gController)
            gController->addIdleHandler(this);
    }
    return UView::onAttach(parentView);
}

bool UPlugView::onDetach(UView* parentView)
{
    if (plugAttached) {
        plugAttached = false;
        if (gController)
            gController->removeIdleHandler(this);
        if (plugView) {
            // The plug view leaves the window while it still has its frame, and only then is the
            // frame taken away.
            plugView->detachFromWindow();
            if (IPlugView2* second = queryPlugView2()) {
                second->setFrame(nullptr);
                second->release();
            }
        }
    }
    return UView::onDetach(parentView);
}

bool UPlugView::onParentResized(const FTypes::Rect& oldBounds)
{
    UView::onParentResized(oldBounds);
    if (plugView) {
        // Taken after the base class has handled the resize, so that the bounds are the new ones.
        const ViewRect r = plugViewRectOf(getBounds());
        plugView->sizeChanged(&r);
    }
    return true;
}

int32_t UPlugView::resizeView(IPlugView* view, const ViewRect* rect)
{
    if (!view || view != plugView || !rect)
        return kResultFalse;
    const URect old = getFrame();
    // Only the size of the request counts. With the frame at 10, 20, 210, 120, a rect of 0, 0,
    // 300, 150 gives 10, 20, 310, 170, and each ancestor then grows by 100 and 50. A request for
    // the present size ends here without touching any frame.
    const URect wanted(old.left, old.top, old.left + (rect->right - rect->left), old.top + (rect->bottom - rect->top));
    if (wanted == old)
        return kResultOk;
    const int32_t dW = wanted.getWidth() - old.getWidth();
    const int32_t dH = wanted.getHeight() - old.getHeight();
    setFrame(wanted, true);
    for (UView* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        // Layout is held off while the ancestor grows, else it could move its children and change
        // this view a second time. The earlier flag is put back, as the ancestor may have had it
        // set already.
        const bool before = ancestor->getFlags() & kNoChildLayout;
        ancestor->setNoChildLayout(true);
        URect f = ancestor->getFrame();
        f.right += dW;
        f.bottom += dH;
        ancestor->setFrame(f, true);
        ancestor->setNoChildLayout(before);
    }
    return kResultOk;
}

UView* wrapPlugView(IPlugView* plugView)
{
    if (!plugView)
        return nullptr;
    if (auto* lent = cmCast<UHostPlugView>(plugView)) {
        // The toolkit view is taken out before the wrapper's reference is released.
        UView* view = lent->takeView();
        plugView->release();
        return view;
    }
    ViewRect size;
    void* face = nullptr;
    if (plugView->queryInterface(IPlugView2::iid, &face) == kResultOk && face) {
        static_cast<IPlugView2*>(face)->getSize(&size);
        static_cast<IPlugView2*>(face)->release();
    }
    return new UPlugView(URect(0, 0, size.right - size.left, size.bottom - size.top), "", plugView);
}
