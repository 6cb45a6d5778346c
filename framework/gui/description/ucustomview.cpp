/*
 * Shows a settings object inside a view and lays its items out again as they come, go or change
 * size. Settings that implement ICustomViewContent are told when the view is made, attached and
 * removed, and get its messages and clicks first; with other settings the view behaves plainly.
 */
#include "framework/gui/description/ucustomview.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"

CM_IMPLEMENT_CLASS(UCustomView, UView)

UCustomView::UCustomView() = default;

UCustomView::UCustomView(CmObject* s, IController* c, const FTypes::Rect& frame)
    : UView(frame)
    , UViewLayouter(kHorizontal | kEqualSize)
    , settings(s)
    , controller(c)
{
    if (settings)
        settings->addRef();
    if (controller)
        controller->attach();
    // Null when the settings do not implement the interface, so every use of it is tested.
    content = dynamic_cast<ICustomViewContent*>(settings);
    if (content)
        content->customViewCreated(this, controller);
}

UCustomView::UCustomView(const UCustomView& other)
    : UView(other)
    , UViewLayouter(other)
    , settings(other.settings)
    , controller(other.controller)
{
    if (settings)
        settings->addRef();
    if (controller)
        controller->attach();
}

UCustomView::~UCustomView()
{
    // Only the view the settings were made for tells them; copies just share them.
    if (content)
        content->customViewRemoved(this);
    if (settings)
        settings->release();
    if (controller)
        controller->detach();
}

void UCustomView::setSettings(CmObject* s)
{
    if (s == settings)
        return;
    if (content)
        content->customViewRemoved(this);
    // The new settings are held before the old ones go, in case the old ones had the last
    // reference to them.
    if (s)
        s->addRef();
    if (settings)
        settings->release();
    settings = s;
    content = dynamic_cast<ICustomViewContent*>(settings);
    if (!content)
        return;
    content->customViewCreated(this, controller);
    // Outside a window the items wait for onAttach().
    pendingContent = getWindow() == nullptr;
    if (!pendingContent)
        content->customViewAttached(this);
}

int32_t UCustomView::receiveMessage(FMessage* message)
{
    if (message && message->isName("UExpandViewAware"))
        return 1;
    if (content)
        if (int32_t answer = content->customViewMessage(this, message))
            return answer;
    return UView::receiveMessage(message);
}

bool UCustomView::onMouseDown(const FTypes::Point& p)
{
    if (content && content->customViewMouseDown(this, p))
        return true;
    return UView::onMouseDown(p);
}

bool UCustomView::onAttach(UView* parent)
{
    bool attached = UView::onAttach(parent);
    if (pendingContent && content) {
        // Cleared before the call, so attaching the view again does not build the items twice.
        pendingContent = false;
        content->customViewAttached(this);
    }
    return attached;
}

bool UCustomView::addView(UView* view)
{
    bool result = UView::addView(view);
    layout(this);
    return result;
}

bool UCustomView::removeView(UView* view)
{
    if (!UView::removeView(view))
        return false;
    layout(this);
    return true;
}

bool UCustomView::setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw)
{
    // The old frame is taken before the base call; a call that leaves the frame unchanged causes
    // no new layout.
    URect before = subview ? subview->getFrame() : URect();
    bool result = UView::setSubviewFrame(subview, r, redraw);
    if (result && subview && subview->getFrame() != before)
        layout(this);
    return result;
}
