/*
 * Stacks the item views of a settings group in a row or column and fits the surrounding views and
 * window to them. insertItem and removeItem trade space with sizable items, resize the group, let
 * the views above the custom view follow and then renew the window's limits. When a nested group
 * changes size, setSubviewFrame refits each enclosing group in turn. Dragging between two children
 * goes from the mouse handlers through findSplitter to moveSplitter, within the same size limits.
 * Layout of children is switched off around many frame changes, so half-finished sizes are not
 * laid out.
 */
#include "framework/gui/skins/ucustomgroupview.h"

#include "framework/base/upoint.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <cstring>

namespace {

// Adds in 64 bits and clamps, so kUnbounded plus 12 is still kUnbounded instead of overflowing.
// updateSizeLimits relies on this when it adds offsets to open limits.
int32_t addClamped(int32_t a, int32_t b)
{
    int64_t sum = int64_t(a) + int64_t(b);
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, UCustomGroupView::kUnbounded));
}

// The first custom view at or above the view.
UCustomView* enclosingCustomView(UView* view)
{
    for (UView* v = view; v; v = v->getParent())
        if (auto* custom = dynamic_cast<UCustomView*>(v))
            return custom;
    return nullptr;
}

// The custom view fits its content by itself: the views above it and the
// window grow by what it grew.
void growAboveCustomView(UCustomView* custom, const URect& before)
{
    // Compares with the frame taken before the change, so the caller must save it before touching
    // any view.
    if (!custom || !custom->getParent())
        return;
    int32_t dx = custom->getWidth() - before.getWidth();
    int32_t dy = custom->getHeight() - before.getHeight();
    if (dx || dy)
        UCustomGroupView::growWithWindow(custom->getParent(), dx, dy);
}

// Grows a view by (dx, dy) at its top-left corner without laying out its children.
void growViewBy(UView* view, int32_t dx, int32_t dy)
{
    URect frame = view->getFrame();
    frame.right += dx;
    frame.bottom += dy;
    // The old flag is put back at the end, as a caller may already have switched layout off.
    bool hadFlag = view->getFlags() & UView::kNoChildLayout;
    view->setNoChildLayout(true);
    if (auto* window = dynamic_cast<UWindow*>(view)) {
        // Limits that fitted the old content could hold back the new size; updateSizeLimits sets
        // proper ones afterwards.
        window->setSizeLimits(URect(1, 1, UCustomGroupView::kUnbounded, UCustomGroupView::kUnbounded));
        // Once a platform window exists the size is set through the window; before that its frame
        // is enough.
        if (window->getPlatformWindow())
            window->setSize(FTypes::Point(frame.getWidth(), frame.getHeight()));
        else
            window->setFrame(frame, true);
    } else if (UView* parent = view->getParent()) {
        // Goes through the parent, so that a parent with its own setSubviewFrame can react.
        parent->setSubviewFrame(view, frame, true);
    } else {
        view->setFrame(frame, true);
    }
    view->setNoChildLayout(hadFlag);
}

// The declared size of the template that built an item's view.
FTemplateNode* itemTemplate(UExtCustomSettingsItem* item)
{
    // Without a wizard or a description there is no template, and callers fall back on the view's
    // present size.
    UIDescription* description = UIWizard::peekInstance() ? UIWizard::peekInstance()->peekDescription() : nullptr;
    if (!description)
        return nullptr;
    // The item's own name wins; the alternative is tried only when that name has no template.
    FTemplateNode* node = description->findTemplate(item->getName());
    if (!node && !item->alternative.isEmpty())
        node = description->findTemplate(item->alternative.text());
    return node;
}

} // namespace

// The axis is chosen from the parameter, as the group member is not set yet when the base is
// built; a null group gives a horizontal view.
UCustomGroupView::UCustomGroupView(UCustomSettingsGroup* g, bool withSeparators)
    : URowColumn(URect(),
                 kNoAutoSize | kEqualSize | (g && g->isVertical() ? kVertical : kHorizontal))
    , group(g)
    , separators(withSeparators)
{
    if (group) {
        group->incRef();
        // The group is retained, but its pointer back to this view is a plain one that the
        // destructor has to clear.
        group->groupView = this;
    }
}

UCustomGroupView::~UCustomGroupView()
{
    // Posted messages go first, so none can arrive at a destroyed view.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    for (UExtCustomSettingsItem* item : items)
        item->release();
    if (group) {
        // Another view of the same group may have taken over the pointer since; then it stays.
        if (group->groupView == this)
            group->groupView = nullptr;
        group->release();
    }
}

int32_t UCustomGroupView::receiveMessage(FMessage* message)
{
    // Lets the limits be renewed by message, after the sender has finished its own changes.
    if (message && message->isName("updateSizeLimits")) {
        updateSizeLimits(this);
        return 1;
    }
    return URowColumn::receiveMessage(message);
}

void UCustomGroupView::appendItem(UExtCustomSettingsItem* item)
{
    // Only records and retains the item: no view is inserted and nothing is resized, unlike in
    // insertItem. The reference is dropped in removeItem or the destructor.
    item->incRef();
    items.push_back(item);
}

// Measures along the axis on which the children are stacked, and crossExtentOf measures the other
// way, so most sizing code is written once for both directions.
int32_t UCustomGroupView::extentOf(const UView* v) const
{
    return isVertical() ? v->getHeight() : v->getWidth();
}

int32_t UCustomGroupView::crossExtentOf(const UView* v) const
{
    return isVertical() ? v->getWidth() : v->getHeight();
}

// Finds nothing for a nested group. The view must not be null, since hidden items have a null
// itemView and would match.
UExtCustomSettingsItem* UCustomGroupView::itemOfView(const UView* v) const
{
    for (UExtCustomSettingsItem* item : items)
        if (item->itemView == v)
            return item;
    return nullptr;
}

bool UCustomGroupView::minimumExtent(UExtCustomSettingsItem* item, bool vertical, int32_t& minimum)
{
    FTemplateNode* node = itemTemplate(item);
    if (!node)
        return false;
    // Left and top are tested as well because a limit that gives only a minimum, such as 100, 40,
    // 0, 0, may count as empty as a rectangle.
    if (!node->sizeLimit.isEmpty() || node->sizeLimit.left || node->sizeLimit.top) {
        minimum = vertical ? node->sizeLimit.top : node->sizeLimit.left;
        return true;
    }
    // Without a limit the template's declared size is the minimum.
    URect declared = node->getRect();
    minimum = vertical ? declared.getHeight() : declared.getWidth();
    return true;
}

// The result is not a position: left and top hold the smallest width and height, right and bottom
// the largest. A nested group answers from its children, and a view that is not sizable or has no
// template is fixed at its present size.
URect UCustomGroupView::getSizeLimits(UView* v)
{
    if (auto* nested = dynamic_cast<UCustomGroupView*>(v))
        return nested->getCombinedLimits();
    URect present(v->getWidth(), v->getHeight(), v->getWidth(), v->getHeight());
    auto* parentGroup = dynamic_cast<UCustomGroupView*>(v->getParent());
    UExtCustomSettingsItem* item = parentGroup ? parentGroup->itemOfView(v) : nullptr;
    FTemplateNode* node = item ? itemTemplate(item) : nullptr;
    if (!node || !item->isSizable())
        return present;
    const URect& declaredLimits = node->sizeLimit;
    if (declaredLimits.left || declaredLimits.top || declaredLimits.right || declaredLimits.bottom)
        return declaredLimits;
    // Without declared limits the view may shrink to its declared size and grow only where it is
    // attached right or bottom. A view of 200 by 30, declared 150 by 40 and attached right, gets a
    // minimum of 150 by 30, an open width and a height of at most 30.
    URect declared = node->getRect();
    URect limits = present;
    limits.left = std::min(present.left, declared.getWidth());
    limits.top = std::min(present.top, declared.getHeight());
    if (v->getAttachment() & UView::kAttachRight)
        limits.right = kUnbounded;
    if (v->getAttachment() & UView::kAttachBottom)
        limits.bottom = kUnbounded;
    return limits;
}

URect UCustomGroupView::getCombinedLimits()
{
    const std::vector<UView*>* subs = getSubviews();
    if (!subs || subs->empty())
        return URect();
    bool vertical = isVertical();
    // In crossMin kUnbounded means that no child has been counted yet; the first child's minimum
    // replaces it.
    int32_t alongMin = 0, alongMax = 0, crossMin = kUnbounded, crossMax = kUnbounded;
    for (UView* v : *subs) {
        URect l = getSizeLimits(v);
        // A child without any limits, such as an empty nested group, is passed over; its zero
        // would otherwise pull the largest cross extent down to 0.
        if (!l.left && !l.top && !l.right && !l.bottom)
            continue;
        int32_t childAlongMin = vertical ? l.top : l.left;
        int32_t childAlongMax = vertical ? l.bottom : l.right;
        int32_t childCrossMin = vertical ? l.left : l.top;
        int32_t childCrossMax = vertical ? l.right : l.bottom;
        // Along the axis the minimums add up, since the children stand one after the other.
        alongMin = addClamped(alongMin, childAlongMin);
        alongMax = std::max(alongMin, std::max(alongMax, childAlongMax));
        // Across, all children take one extent: at least the largest minimum.
        crossMin = crossMin == kUnbounded ? childCrossMin : std::max(crossMin, childCrossMin);
        crossMax = std::min(crossMax, childCrossMax);
    }
    // The children's ranges may not overlap: 100 to 120 and 150 to 200 give a minimum of 150 and a
    // maximum of 120, which is raised to 150.
    crossMax = std::max(crossMax, crossMin);
    return vertical ? URect(crossMin, alongMin, crossMax, alongMax) : URect(alongMin, crossMin, alongMax, crossMax);
}

void UCustomGroupView::updateSizeLimits(UView* v)
{
    auto* top = dynamic_cast<UCustomGroupView*>(v);
    if (!top)
        return;
    // The limits must cover the whole tree of groups, so the outermost one is measured whichever
    // group changed.
    while (auto* parent = dynamic_cast<UCustomGroupView*>(top->getParent()))
        top = parent;
    UWindow* window = top->getWindow();
    // A group that is not in a window yet has nothing to limit.
    if (!window || static_cast<UView*>(window) == top)
        return;
    URect limits = top->getCombinedLimits();
    // The group's limits become window limits by adding what lies left of and above it.
    FTypes::Point origin(0, 0);
    top->localToWindow(origin);
    limits.left = addClamped(limits.left, origin.x);
    limits.right = addClamped(limits.right, origin.x);
    limits.top = addClamped(limits.top, origin.y);
    limits.bottom = addClamped(limits.bottom, origin.y);
    bool unbounded = limits.right == kUnbounded && limits.bottom == kUnbounded;
    bool wasMaximized = window->isMaximized();
    // Bounded content cannot stay maximized. The old limits are opened first so that they do not
    // interfere with the restored size.
    if (!unbounded && wasMaximized) {
        UCustomView* custom = enclosingCustomView(top);
        // The custom view's frame is kept and put back, so leaving the maximized state does not
        // change the content's size.
        URect kept = custom ? custom->getFrame() : URect();
        window->setNoChildLayout(true);
        window->setSizeLimits(URect(1, 1, kUnbounded, kUnbounded));
        window->setMaximized(false);
        window->setNoChildLayout(false);
        if (custom && custom->getParent())
            custom->getParent()->setSubviewFrame(custom, kept, true);
    }
    // The window can be maximized only if both directions are open.
    window->setStyleBits(UWindow::kMaximize, unbounded);
    // The window's frame around the content grows the limits as well.
    int32_t extraX = window->getWidth() - (origin.x + top->getWidth());
    // Measured after any return from the maximized state, so it reflects the restored window.
    int32_t extraY = window->getHeight() - (origin.y + top->getHeight());
    // With the group at x 10, 380 wide in a window of 400, 10 remain on the right; a minimum width
    // of 200 becomes 220 for the window.
    limits.left = addClamped(limits.left, extraX);
    limits.right = addClamped(limits.right, extraX);
    limits.top = addClamped(limits.top, extraY);
    limits.bottom = addClamped(limits.bottom, extraY);
    // If the new limits resize the window, the children keep the sizes just worked out.
    window->setNoChildLayout(true);
    window->setSizeLimits(limits);
    window->setNoChildLayout(false);
    // A window that was maximized takes its smallest size where it is.
    if (wasMaximized)
        window->setSize(FTypes::Point(limits.left, limits.top));
}

// Sets the frame directly and not through setSubviewFrame, so the group does not refit itself in
// the middle of a change. The top-left corner stays put.
void UCustomGroupView::resizeAlong(UView* v, int32_t extent)
{
    URect frame = v->getFrame();
    if (isVertical())
        frame.bottom = frame.top + extent;
    else
        frame.right = frame.left + extent;
    v->setFrame(frame, true);
}

// A single item takes the whole delta or none does, so the result is either delta or 0. To take
// away 50 from items of 120 with minimum 100 and 200 with minimum 80, the first is passed over, as
// 70 is too small, and the second shrinks to 150.
int32_t UCustomGroupView::redistribute(int32_t delta)
{
    const std::vector<UView*>* subs = getSubviews();
    if (!subs)
        return 0;
    for (UView* v : *subs) {
        UExtCustomSettingsItem* item = itemOfView(v);
        // Nested groups have no item here and are left alone, as are items that are not sizable.
        if (!item || !item->isSizable())
            continue;
        if (delta >= 0) {
            resizeAlong(v, extentOf(v) + delta);
            return delta;
        }
        int32_t minimum = 0;
        // Without a template the present extent is the minimum, so the item cannot be shrunk.
        if (!minimumExtent(item, isVertical(), minimum))
            minimum = extentOf(v);
        if (extentOf(v) + delta >= minimum) {
            resizeAlong(v, extentOf(v) + delta);
            return delta;
        }
    }
    return 0;
}

// A negative delta shrinks the group. Going through the parent lets an enclosing group refit its
// own children and size.
void UCustomGroupView::growGroup(int32_t delta)
{
    URect frame = getFrame();
    if (isVertical())
        frame.bottom += delta;
    else
        frame.right += delta;
    bool hadFlag = getFlags() & kNoChildLayout;
    setNoChildLayout(true);
    if (UView* parent = getParent())
        parent->setSubviewFrame(this, frame, true);
    else
        setFrame(frame, true);
    setNoChildLayout(hadFlag);
}

void UCustomGroupView::insertItem(UExtCustomSettingsItem* item, int32_t position)
{
    // Any position is accepted: a negative one means the front, one past the end means the end.
    position = std::clamp<int32_t>(position, 0, int32_t(items.size()));
    item->incRef();
    items.insert(items.begin() + position, item);
    UView* v = item->itemView;
    // An item without a view is only recorded, so that it keeps its place in the order; sizes do
    // not change.
    if (!v)
        return;
    UCustomView* custom = enclosingCustomView(this);
    // Taken before anything is resized, for growAboveCustomView to compare with.
    URect before = custom ? custom->getFrame() : URect();
    int32_t needed = extentOf(v);
    int32_t used = 0;
    if (const std::vector<UView*>* subs = getSubviews())
        for (UView* s : *subs)
            used += extentOf(s);
    int32_t free = extentOf(this) - used;
    if (free < needed) {
        int32_t given = -redistribute(-needed);
        if (given < needed)
            free += given;
        if (free < 1)
            growGroup(needed - free);
        else if (item->isSizable())
            resizeAlong(v, free);
        else
            growGroup(needed - free);
    } else if (needed < free && item->isSizable()) {
        // A sizable view takes all the spare room: in a group of 300 with 200 in use, a view of 60
        // becomes 100.
        resizeAlong(v, free);
    }
    // A sizable view narrower than the group is stretched across it; a fixed one keeps its size.
    if (item->isSizable() && crossExtentOf(v) < crossExtentOf(this)) {
        URect frame = v->getFrame();
        if (isVertical())
            frame.right = frame.left + crossExtentOf(this);
        else
            frame.bottom = frame.top + crossExtentOf(this);
        v->setFrame(frame, true);
    }
    // Views before the position that are hidden have no subview: count the shown ones.
    int32_t index = 0;
    // With a shown, a hidden and a shown item, position 2 becomes view index 1.
    for (int32_t i = 0; i < position; i++)
        if (items[size_t(i)]->itemView)
            index++;
    insertViewAt(v, index);
    // The views above must have their final size before the limits, because updateSizeLimits
    // measures the window around the group.
    growAboveCustomView(custom, before);
    updateSizeLimits(this);
}

void UCustomGroupView::removeItem(UExtCustomSettingsItem* item)
{
    // The item may be missing from the list; its view is still removed, but no reference is
    // dropped for it.
    auto found = std::find(items.begin(), items.end(), item);
    if (UView* v = item->itemView) {
        UCustomView* custom = enclosingCustomView(this);
        URect before = custom ? custom->getFrame() : URect();
        int32_t freed = extentOf(v);
        removeView(v);
        v->release();
        // A null itemView marks the item as hidden, so later index counts and lookups pass over
        // it.
        item->itemView = nullptr;
        // The first sizable item takes over the freed room. If there is none, 0 is returned and a
        // removed view of 40 makes growGroup shrink the group by 40.
        int32_t taken = redistribute(freed);
        if (taken < freed)
            growGroup(taken - freed);
        layout(this);
        growAboveCustomView(custom, before);
        updateSizeLimits(this);
    }
    if (found != items.end()) {
        items.erase(found);
        // Comes last, as this may be the final reference to the item.
        item->release();
    }
}

bool UCustomGroupView::setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw)
{
    auto* nested = dynamic_cast<UCustomGroupView*>(subview);
    // Only nested groups make this group refit itself; other children are handled by the base
    // class.
    if (!nested)
        return URowColumn::setSubviewFrame(subview, r, redraw);
    URect rect(r.left, r.top, r.right, r.bottom);
    // A rectangle without area collapses to zero size at its corner, so negative sizes do not
    // enter the sums below.
    if (rect.isEmpty())
        rect = URect(rect.left, rect.top, rect.left, rect.top);
    // Calls UView's version and passes over URowColumn's; the layout follows at the end, when all
    // sizes are known.
    UView::setSubviewFrame(subview, rect, redraw);
    // Across the axis every child takes the widest content: a group that
    // lost items lets the others shrink back, one that was only stretched
    // keeps its stretch.
    int32_t chosen = 0, sum = 0;
    const std::vector<UView*>& subs = *getSubviews();
    for (UView* v : subs) {
        // The natural size ignores stretch. In a vertical group, children with natural widths of
        // 120 and 200 both become 200 wide, and heights of 40 and 60 make the group 100 high.
        FTypes::Point natural = naturalSize(v);
        chosen = std::max(chosen, isVertical() ? natural.x : natural.y);
    }
    for (UView* v : subs)
        if (crossExtentOf(v) != chosen) {
            URect f = v->getFrame();
            if (isVertical())
                f.right = f.left + chosen;
            else
                f.bottom = f.top + chosen;
            v->setFrame(f, redraw);
        }
    for (UView* v : subs)
        sum += extentOf(v);
    URect frame = getFrame();
    URect wanted = isVertical() ? URect(frame.left, frame.top, frame.left + chosen, frame.top + sum)
                                : URect(frame.left, frame.top, frame.left + sum, frame.top + chosen);
    // When the size is already right nothing is passed upwards, which ends the chain of refits.
    if (wanted != frame) {
        bool hadFlag = getFlags() & kNoChildLayout;
        setNoChildLayout(true);
        // The enclosing group runs this same method for its own children, so the change climbs
        // level by level. This group is laid out only after that, as the parent may have stretched
        // it.
        if (auto* parentGroup = dynamic_cast<UCustomGroupView*>(getParent())) {
            parentGroup->setSubviewFrame(this, wanted, redraw);
            setNoChildLayout(hadFlag);
            layout(this);
            return true;
        }
        // The custom view above fits itself; its owner grows the window.
        if (UView* parent = getParent())
            parent->setSubviewFrame(this, wanted, redraw);
        else
            setFrame(wanted, redraw);
        setNoChildLayout(hadFlag);
    }
    layout(this);
    return true;
}

bool UCustomGroupView::findSplitter(const FTypes::Point& p, UView*& first, UView*& second) const
{
    const std::vector<UView*>* subs = getSubviews();
    if (!subs)
        return false;
    // The pointer has a tolerance of 5 each way. With a border at 100, x 97 covers 92 to 102 and
    // meets both neighbours, while 94 covers 89 to 99 and meets only the first.
    URect square(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
    std::vector<UView*> met;
    for (UView* v : *subs) {
        URect f = v->getFrame();
        if (!f.isEmpty() && f.left < square.right && square.left < f.right && f.top < square.bottom
            && square.top < f.bottom)
            met.push_back(v);
    }
    // Exactly two children must be met; one means the pointer is inside a view, and more leave the
    // pair unclear.
    if (met.size() != 2)
        return false;
    bool vertical = isVertical();
    // The order must follow the position, because moveSplitter moves the far edge of the first
    // view and the near edge of the second.
    std::sort(met.begin(), met.end(), [vertical](UView* a, UView* b) {
        return vertical ? a->getFrame().top < b->getFrame().top : a->getFrame().left < b->getFrame().left;
    });
    // Both neighbours must be items of this group or nested groups; any other view rules out a
    // splitter.
    for (UView* v : met)
        if (!itemOfView(v) && !dynamic_cast<UCustomGroupView*>(v))
            return false;
    first = met[0];
    second = met[1];
    return true;
}

bool UCustomGroupView::moveSplitter(UView* first, UView* second, int32_t delta)
{
    bool vertical = isVertical();
    URect a = first->getFrame();
    URect b = second->getFrame();
    URect limitsA = getSizeLimits(first);
    URect limitsB = getSizeLimits(second);
    auto clampExtent = [](int32_t extent, int32_t minimum, int32_t maximum) {
        // The maximum is raised to the minimum if it is lower, since std::clamp requires an
        // ordered range.
        return std::clamp(extent, minimum, std::max(minimum, maximum));
    };
    if (vertical) {
        // The outer edges stay where they are; only the edges that face each other move.
        a.bottom = a.top + clampExtent(a.getHeight() + delta, limitsA.top, limitsA.bottom);
        b.top = b.bottom - clampExtent(b.getHeight() - delta, limitsB.top, limitsB.bottom);
    } else {
        a.right = a.left + clampExtent(a.getWidth() + delta, limitsA.left, limitsA.right);
        b.left = b.right - clampExtent(b.getWidth() - delta, limitsB.left, limitsB.right);
    }
    // False tells the caller that the limits left both frames as they were.
    if (a == first->getFrame() && b == second->getFrame())
        return false;
    // Lives until the method returns and so spans both frame changes.
    UDeferredUpdate deferred(this);
    first->setFrame(a, true);
    second->setFrame(b, true);
    return true;
}

void UCustomGroupView::showSplitterCursor(const FTypes::Point& p)
{
    // Without separators the cursor is never touched, so the children's own cursors are not
    // disturbed.
    if (!separators || !gController)
        return;
    UView* first = nullptr;
    UView* second = nullptr;
    if (findSplitter(p, first, second))
        gController->setCursor(isVertical() ? 7 : 6, this);
    else
        gController->setCursor(UController::kNoCursor, this);
}

bool UCustomGroupView::onMouseMove(const FTypes::Point& p)
{
    showSplitterCursor(p);
    return URowColumn::onMouseMove(p);
}

bool UCustomGroupView::onMouseEnter(const FTypes::Point& p)
{
    showSplitterCursor(p);
    return URowColumn::onMouseEnter(p);
}

bool UCustomGroupView::onMouseLeave(const FTypes::Point& p)
{
    // Needed because no further move arrives here to reset the cursor once the pointer has left.
    if (separators && gController)
        gController->setCursor(UController::kNoCursor, this);
    return URowColumn::onMouseLeave(p);
}

bool UCustomGroupView::onMouseDown(const FTypes::Point& p)
{
    // The base class and its children get the click first; a drag starts only if none of them used
    // it.
    if (URowColumn::onMouseDown(p))
        return true;
    UView* first = nullptr;
    UView* second = nullptr;
    if (!separators || !findSplitter(p, first, second))
        return false;
    UWindowServices& services = UWindowServices::get();
    FTypes::Point last = p;
    // The drag runs inside this call until the mouse buttons are up or trackIdle ends it.
    while (services.trackIdle() && getMouseButtons()) {
        FTypes::Point now;
        getMousePosition(now);
        // Each step is measured from the last handled position, not from the start, because
        // moveSplitter works on the frames as they now are.
        int32_t delta = isVertical() ? now.y - last.y : now.x - last.x;
        if (delta) {
            moveSplitter(first, second, delta);
            last = now;
        }
    }
    return true;
}

// Works out a group's size from its content, down through nested groups, and so leaves out any
// stretch; other views count with their present size. A horizontal group of 50 by 20 and 70 by 30
// gives 120 by 30.
FTypes::Point UCustomGroupView::naturalSize(UView* v)
{
    auto* g = dynamic_cast<UCustomGroupView*>(v);
    const std::vector<UView*>* subs = g ? g->getSubviews() : nullptr;
    if (!subs)
        return FTypes::Point(v->getWidth(), v->getHeight());
    int32_t along = 0, across = 0;
    for (UView* s : *subs) {
        FTypes::Point n = naturalSize(s);
        along += g->isVertical() ? n.y : n.x;
        across = std::max(across, g->isVertical() ? n.x : n.y);
    }
    return g->isVertical() ? FTypes::Point(across, along) : FTypes::Point(along, across);
}

// Gives every view from v up to and including the window the same growth, so the space around the
// content stays as it was. Outside a window it ends at the topmost view.
void UCustomGroupView::growWithWindow(UView* v, int32_t dx, int32_t dy)
{
    for (UView* at = v; at; at = at->getParent()) {
        growViewBy(at, dx, dy);
        if (dynamic_cast<UWindow*>(at))
            return;
    }
}
