/*
 * Puts a toolkit view into a window that belongs to a component. attachToWindow() builds a child
 * window around the view; keys, focus and size changes then go to that child window and are
 * refused while there is none. This object holds one reference to the view and one to the plug
 * frame, and the child window is given a further reference to the view for as long as it is
 * attached.
 */
#include "sampler/pluginui/uhostplugview.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/uchildwindow.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"
#include "sampler/pluginui/uplugview.h"

#include <cstring>

CM_IMPLEMENT_CLASS_ABSTRACT(UHostPlugView, CmObject)

UHostPlugView::UHostPlugView(UView* view)
    : view(view)
{
}

UHostPlugView::~UHostPlugView()
{
    // Detaching comes first, while the view is still held, so the child window lets go of it
    // before the last reference here is dropped.
    if (childWindow)
        detachFromWindow();
    if (view)
        view->release();
    if (frame)
        frame->release();
}

int32_t UHostPlugView::queryInterface(const FUID& iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The same IPlugView2 pointer answers both ids.
    if (iid == IPlugView::iid || iid == IPlugView2::iid) {
        addRef();
        *obj = static_cast<IPlugView2*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32_t UHostPlugView::attachToWindow(void* window)
{
    // Attaching twice without a detach in between fails, and so does attaching after takeView()
    // has given the view away.
    if (childWindow || !view)
        return kResultFailed;
    const uint64_t host = platform::ui::backend().getNativeId(plugWindowId(window));
    view->setAttachment(int16_t(UView::kAttachMask));
    childWindow = new UChildWindow(host, view->getFrame(), 0, nullptr);
    // This reference is for the child window. detachFromWindow() drops it again once the window
    // has given the view back.
    view->addRef();
    childWindow->addView(view);
    childWindow->show();
    return kResultOk;
}

int32_t UHostPlugView::detachFromWindow()
{
    if (!childWindow)
        return kResultFailed;
    UChildWindow* window = childWindow;
    // Cleared before the window is taken apart, so a call that comes back in during the removal or
    // the close already finds the view detached.
    childWindow = nullptr;
    if (view && window->removeView(view))
        view->release();
    window->close();
    return kResultOk;
}

int32_t UHostPlugView::keyDown(int8_t character, uint8_t virtualKey, uint8_t modifiers)
{
    if (!childWindow)
        return kResultFalse;
    UKeyCode key;
    // Going through uint8_t keeps codes above 127 positive: -28 arrives as 228 and is not
    // sign-extended.
    key.character = uint8_t(character);
    key.virtualKey = virtualKey;
    key.modifiers = modifiers;
    return childWindow->onKeyDown(key) ? kResultOk : kResultFalse;
}

int32_t UHostPlugView::keyUp(int8_t character, uint8_t virtualKey, uint8_t modifiers)
{
    if (!childWindow)
        return kResultFalse;
    UKeyCode key;
    key.character = uint8_t(character);
    key.virtualKey = virtualKey;
    key.modifiers = modifiers;
    return childWindow->onKeyUp(key) ? kResultOk : kResultFalse;
}

int32_t UHostPlugView::sizeChanged(const ViewRect* rect)
{
    if (!childWindow)
        return kResultFailed;
    if (!rect)
        return kInvalidArgument;
    childWindow->setFrame(URect(rect->left, rect->top, rect->right, rect->bottom), true);
    return kResultOk;
}

int32_t UHostPlugView::focusChanged(bool state)
{
    if (!childWindow)
        return kResultFailed;
    if (state)
        childWindow->onFocus();
    else
        childWindow->onBlur();
    return kResultOk;
}

int32_t UHostPlugView::getSize(ViewRect* rect)
{
    // While attached, the child window's size counts, since sizeChanged() resizes that window;
    // otherwise it is the view's own. The answer starts at 0, 0 and carries just width and height.
    const UView* sized = childWindow ? static_cast<UView*>(childWindow) : view;
    if (!sized)
        return kResultFailed;
    if (!rect)
        return kInvalidArgument;
    *rect = ViewRect();
    rect->right = sized->getFrame().getWidth();
    rect->bottom = sized->getFrame().getHeight();
    return kResultOk;
}

int32_t UHostPlugView::setFrame(IPlugFrame* newFrame)
{
    // The new frame is referenced before the old one is released, so setting the same frame again
    // cannot destroy it in between.
    if (newFrame)
        newFrame->addRef();
    if (frame)
        frame->release();
    frame = newFrame;
    return kResultOk;
}

UView* UHostPlugView::takeView()
{
    // There is no release here: the reference passes to the caller, and the destructor then finds
    // a null view and leaves it alone.
    UView* taken = view;
    view = nullptr;
    return taken;
}
