/*
 * Shows or hides a content view below a title strip and resizes itself to match. Title clicks,
 * changes of the bound value and the start-expanded style all end in setExpanded, which does the
 * actual switching and writes the new state back to the value. The content has one owner at a
 * time: the subview list while it is shown, this object's own reference while it is not. Toggling
 * also looks for an aware ancestor to find the other sections to switch.
 */
#include "framework/gui/controls/uexpandview.h"

#include "framework/base/cmarray.h"
#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/ucontrolclasses.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <cstring>
#include <vector>

CM_IMPLEMENT_CLASS(UExpandView, UView)

namespace {

// The expand views that act together with this one: those below the nearest
// ancestor that knows of them. Empty without such an ancestor.
std::vector<UExpandView*> expandViewGroup(UExpandView* view)
{
    std::vector<UExpandView*> group;
    for (UView* a = view->getParent(); a; a = a->getParent()) {
        FMessage aware("UExpandViewAware");
        // An answer of 1 marks the ancestor as aware. The search stops at the first one, so nested
        // groups stay separate.
        if (a->receiveMessage(&aware) != 1)
            continue;
        CmArray found;
        a->collectViewsOfKind("UExpandView", &found, true);
        for (int32_t i = 0; i < found.getCount(); i++)
            if (auto* e = dynamic_cast<UExpandView*>(found.at(i)))
                group.push_back(e);
        break;
    }
    return group;
}

} // namespace

UExpandView::UExpandView() = default;

UExpandView::UExpandView(const FTypes::Rect& frame, int32_t style, const char* title, UValue* v)
    : UView(frame)
    , style(style)
    , collapsedHeight(frame.getHeight())
    , value(v)
{
    if (style & kTitle)
        addView(new ULabel(FTypes::Rect(5, 0, 40, 20), title, ULabel::kLeft, ULabel::kSizeToText));
    // The value's current number is not applied here; it takes effect with the next change
    // message.
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
}

UExpandView::UExpandView(const UExpandView& other)
    : UView(other)
    , URackMember(other)
    , style(other.style)
    , expanded(other.expanded)
    , collapsedHeight(other.collapsedHeight)
    , content(other.content)
    , controller(other.controller)
    , templateName(other.templateName)
    , id(other.id)
    , value(other.value)
{
    // The copy has no subviews, so it holds the content as a collapsed view does.
    if (content)
        content->addRef();
    if (controller)
        controller->attach();
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
}

UExpandView::~UExpandView()
{
    if (value) {
        value->removeDependent(this);
        value->release();
        value = nullptr;
    }
    // Shown content belongs to the subview list, so releasing it here as well would drop one
    // reference too many.
    if (content && !isContentShown())
        content->release();
    content = nullptr;
    if (controller)
        controller->detach();
}

// The parent is compared because a copy shares the content pointer: the content may be shown in
// the other view and not in this one.
bool UExpandView::isContentShown() const
{
    return content && content->getParent() == this && getSubviewIndex(content) >= 0;
}

const char* UExpandView::getStateName() const
{
    return id.length() > 0 ? id.text() : getName();
}

// The first call that sets a name or a controller wins, and later ones are ignored. With
// kStartExpand the content is built right away, so the controller must be ready to build it.
void UExpandView::setTemplate(const char* name, IController* c)
{
    if (templateName.length() > 0 || controller)
        return;
    templateName = name ? name : "";
    controller = c;
    if (controller)
        controller->attach();
    if (style & kStartExpand)
        setExpanded(true);
}

void UExpandView::setContentView(UView* view)
{
    // A call ignored here takes no reference; the view stays the caller's.
    if (content || !view)
        return;
    content = view;
    if (style & kStartExpand)
        setExpanded(true);
}

void UExpandView::placeSelf(const FTypes::Rect& r)
{
    // Going through the parent lets it react: an enclosing expand view grows or shrinks with this
    // one in its setSubviewFrame.
    if (parent)
        parent->setSubviewFrame(this, r, true);
    else
        setFrame(r, true);
}

bool UExpandView::setExpanded(bool state)
{
    if (state == expanded)
        return true;
    if (!state) {
        if (!content)
            return false;
        removeView(content);
        // Content that can be rebuilt is dropped after the controller has been told to reset, and
        // the next expansion builds it anew. With kStaticExpand or without a controller it is
        // kept, holding the reference that came back from the subview list.
        if (!(style & kStaticExpand) && controller) {
            FMessage reset("Reset State");
            reset.setObject("Parent", this, 0);
            controller->notify(&reset);
            content->release();
            content = nullptr;
        }
        FTypes::Rect r = frame;
        r.bottom = r.top + collapsedHeight;
        placeSelf(r);
    } else {
        if (!content) {
            if (!controller)
                return false;
            content = UViewTemplates::build(templateName.text(), controller, this);
            if (!content)
                return false;
        }
        FTypes::Rect r = content->getFrame();
        // Computed in 64 bits so that the difference cannot overflow. A 100 high content under a
        // 20 high strip is placed from 20 to 120.
        const int64_t height = int64_t(r.bottom) - r.top;
        r.set(0, collapsedHeight, getWidth(), FTypes::coordinateSum(collapsedHeight, height));
        content->setFrame(r, true);
        addView(content);
        setNoChildLayout(true);
        sizeToFit(0, 0);
        setNoChildLayout(false);
    }
    invalidate();
    // Set before the value is told: the change comes back through update, which finds the state
    // already equal and stops there.
    expanded = state;
    if (value)
        value->setValueNotify(state ? 1 : 0);
    return true;
}

// Command switches this view alone, and Option gives the whole group the same new state. A plain
// click that expands collapses the others in the group; a plain click that collapses leaves them
// as they are.
void UExpandView::toggle(int32_t modifiers)
{
    bool state = !expanded;
    if (modifiers & UInputState::kCommand) {
        setExpanded(state);
        return;
    }
    std::vector<UExpandView*> group = expandViewGroup(this);
    if (modifiers & UInputState::kOption) {
        if (group.empty())
            setExpanded(state);
        for (UExpandView* e : group)
            e->setExpanded(state);
        return;
    }
    if (state) {
        setExpanded(true);
        for (UExpandView* e : group)
            if (e != this)
                e->setExpanded(false);
        return;
    }
    setExpanded(false);
}

void UExpandView::update(CmObject* sender, int32_t message)
{
    if (!value || sender != value) {
        UView::update(sender, message);
        return;
    }
    if (message == kChanged) {
        bool state = value->getValue() != 0;
        if (state != expanded)
            setExpanded(state);
    } else if (message == kDestroyed) {
        UValue* old = value;
        // Cleared first, so that neither setExpanded nor the destructor touches the dying value.
        // Our reference is given back only while the count is at least 2, so the last one is never
        // dropped here.
        value = nullptr;
        old->removeDependent(this);
        if (old->getRefCount() >= 2)
            old->release();
    }
}

bool UExpandView::onMouseDown(const FTypes::Point& p)
{
    // Subviews get the click first. After that only the strip counts: with a collapsed height of
    // 20, y = 19 toggles and y = 20 does not.
    if (UView::onMouseDown(p))
        return true;
    if (UWindowServices::get().getTextInputView() || !(style & kTitleExpand) || p.y >= collapsedHeight)
        return false;
    toggle(UInputState::getKeyModifiers());
    return true;
}

bool UExpandView::isAncestorOf(const UView* view) const
{
    if (UView::isAncestorOf(view))
        return true;
    // Collapsed content is not in the subview list but still counts as lying below this view.
    return content && !isContentShown() && (view == content || content->isAncestorOf(view));
}

bool UExpandView::setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw)
{
    bool result = UView::setSubviewFrame(subview, r, redraw);
    // Content that changes its height while expanded takes this view along: a 20 high strip with
    // content now 150 high makes it 170. During setExpanded(true) the flag is still false, so this
    // step is skipped.
    if (result && subview == content && expanded) {
        FTypes::Rect own = frame;
        own.bottom = own.top + collapsedHeight + content->getFrame().getHeight();
        placeSelf(own);
    }
    return result;
}
