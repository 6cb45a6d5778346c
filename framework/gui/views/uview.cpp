/*
 * Implements the tree of rectangles that views form: owning subviews, drawing, marking areas,
 * converting coordinates, layout, searching and stored states. A frame lies in the parent's
 * content coordinates, bounds is the content area within that frame, and content points count from
 * the corner of bounds. Drawing goes down the tree, clipped at each step, while marking and
 * questions about device, scheme or window go up. A resize runs from setFrame() through
 * onParentResized() to the subviews. Drawing, attaching and layout walk a copy of the subview
 * list, since the views they call may change it.
 */
#include "framework/gui/views/uview.h"

#include "framework/base/cmarray.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <deque>
#include <iterator>

CM_IMPLEMENT_CLASS(UView, CmObject)
CM_IMPLEMENT_CLASS(USubView, CmObject)

namespace {

UView::DrawObserver gViewDrawObserver = nullptr;
void* gViewDrawObserverContext = nullptr;

constexpr int32_t kViewFitLimit = 30000;

} // namespace

UView::UView()
{
}

UView::UView(const FTypes::Rect& r, const char* text)
    : bounds(0, 0, r.getWidth(), r.getHeight())
    , frame(r)
    , name(text ? text : "")
{
}

// The parent, the subviews and the draw device are not taken over from the original.
UView::UView(const UView& other)
    : CmObject(other)
    , flags(other.flags)
    , bounds(other.bounds)
    , frame(other.frame)
    , name(other.name)
    , tooltip(other.tooltip)
{
}

UView::~UView()
{
    if (subviews) {
        // The parent link is cleared before the release, because a subview with another reference
        // lives on and must not point to a destroyed parent.
        for (UView* v : *subviews) {
            v->parent = nullptr;
            v->release();
        }
        subviews.reset();
    }
    if (drawDevice)
        drawDevice->release();
    drawDevice = nullptr;
    UWindowServices::get().viewDestroyed(this);
    // By now the subviews and the device are gone, so a dependent can recognise the sender but
    // finds no content in it.
    changed(kDestroyed);
    // Dependents that were told but never unregistered must not reach a
    // later object that gets this address.
    removeDependent(nullptr);
}

// One observer serves all views. drawRect() calls it before each view's background, and null
// switches it off.
void UView::setDrawObserver(DrawObserver observer, void* context)
{
    gViewDrawObserver = observer;
    gViewDrawObserverContext = context;
}

bool UView::draw(const FTypes::Rect& update)
{
    if (!subviews || subviews->empty())
        return false;
    UDrawPort port(this);
    // A copy: drawing may not change the list, but a view must not crash when it does.
    std::vector<UView*> list(*subviews);
    for (UView* v : list) {
        if (!(v->flags & kVisible))
            continue;
        // The area is cut to the subview's frame and moved into frame coordinates: an update of
        // (0, 0, 50, 50) over a frame of (40, 40, 80, 80) becomes (40, 40, 50, 50) and then (0, 0,
        // 10, 10).
        FTypes::Rect s = update;
        if (!s.bound(v->frame) || s.isEmpty())
            continue;
        s.offset(-v->frame.left, -v->frame.top);
        drawRect(v, s);
    }
    return true;
}

// Takes the area in frame coordinates, which the background also gets, while draw() receives it
// cut to bounds and counted from the corner of bounds.
bool UView::drawRect(UView* view, const FTypes::Rect& updateInFrame)
{
    if (gViewDrawObserver)
        gViewDrawObserver(view, updateInFrame, gViewDrawObserverContext);
    view->drawBackground(updateInFrame);
    FTypes::Rect r = updateInFrame;
    r.bound(view->bounds);
    r.offset(-view->bounds.left, -view->bounds.top);
    view->draw(r);
    // Comes last so that the content does not cover the focus frame.
    if (view->isFocusable())
        view->drawFocusFrame(view->hasFocus());
    return true;
}

bool UView::drawBackground(const FTypes::Rect&)
{
    return true;
}

bool UView::setHilite(bool state)
{
    if (state != bool(flags & kHilited)) {
        setFlag(kHilited, state);
        invalidate();
    }
    return state;
}

bool UView::setHover(bool state)
{
    if (state != bool(flags & kHover)) {
        setFlag(kHover, state);
        if (parent)
            parent->invalidRect(frame);
    }
    return state;
}

void UView::setEnabled(bool state)
{
    if (state != isEnabled() && parent)
        parent->invalidRect(frame);
    setFlag(kDisabled, !state);
}

// Outside a window there is nothing to mark: windows end the chain with
// their own answer, and so does a root view that draws on a device of its own.
bool UView::invalidRect(const FTypes::Rect& r)
{
    // The area is cut to what the ancestors let through, moved into the root's coordinates and
    // handed to the root's own override. A hidden view marks nothing.
    if (!isVisible())
        return false;
    FTypes::Rect v;
    getVisibleRect(v);
    FTypes::Rect w = r;
    w.bound(v);
    FTypes::Point o = getWindowOffset();
    w.offset(o);
    UView* root = this;
    while (root->parent)
        root = root->parent;
    return root != this ? root->invalidRect(w) : false;
}

// The counterpart of invalidRect(), but without its clipping and its visibility test.
bool UView::validRect(const FTypes::Rect& r)
{
    UView* root = this;
    while (root->parent)
        root = root->parent;
    if (root == this)
        return false;
    FTypes::Rect w = r;
    w.offset(getWindowOffset());
    return root->validRect(w);
}

bool UView::invalidate()
{
    return invalidRect(FTypes::Rect(0, 0, getWidth(), getHeight()));
}

bool UView::invalidateFrame()
{
    return parent ? parent->invalidRect(frame) : false;
}

// Draws at once only when updates are not deferred; otherwise marking the area is enough. A hidden
// view counts as done.
bool UView::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return true;
    if (isUpdateDeferred()) {
        invalidRect(r);
        return true;
    }
    UDrawPort port(this);
    port.eraseRect(r);
    draw(r);
    return true;
}

bool UView::redraw()
{
    FTypes::Rect r;
    if (!getVisibleRect(r))
        return true;
    return redrawRect(r);
}

// The question goes up to the root; a plain view without a parent answers true.
bool UView::isUpdateDeferred() const
{
    return parent ? parent->isUpdateDeferred() : true;
}

// Needs the flag on the whole chain of parents. A plain view without a parent is not visible even
// with kVisible set.
bool UView::isVisible() const
{
    return (flags & kVisible) && parent && parent->isVisible();
}

bool UView::show()
{
    if (flags & kVisible)
        return true;
    // The flag has to be set before onAttach(), which tells only subviews whose isVisible() holds,
    // and that depends on this flag.
    flags |= kVisible;
    if (isAttached())
        onAttach(parent);
    if (parent)
        parent->invalidRect(frame);
    return true;
}

bool UView::hide()
{
    if (!(flags & kVisible))
        return true;
    UWindowServices::get().forgetTooltip(this);
    // Detaching comes before the flag is cleared; afterwards no subview would count as visible and
    // none would be told.
    if (isAttached())
        onDetach(parent);
    flags &= ~kVisible;
    if (parent)
        parent->invalidRect(frame);
    return true;
}

bool UView::onAttach(UView*)
{
    // False says that there is no subview list, not that attaching failed.
    if (!subviews)
        return false;
    std::vector<UView*> list(*subviews);
    for (UView* v : list)
        if (v->isVisible())
            v->onAttach(this);
    return true;
}

bool UView::onDetach(UView*)
{
    if (hasTooltip())
        UWindowServices::get().forgetTooltip(this);
    if (!subviews)
        return false;
    std::vector<UView*> list(*subviews);
    for (UView* v : list)
        if (v->isVisible())
            v->onDetach(this);
    return true;
}

UScheme* UView::getScheme() const
{
    return parent ? parent->getScheme() : UScheme::getCurrent();
}

UBrush* UView::getBackground() const
{
    return parent ? parent->getBackground() : &getScheme()->getBrush(17);
}

void UView::setDrawDevice(UDrawDevice* device)
{
    // The new device is referenced first, so that setting the current device again cannot drop its
    // last reference.
    if (device)
        device->addRef();
    if (drawDevice)
        drawDevice->release();
    drawDevice = device;
}

// Climbs to the nearest view with a device of its own and adds up the content offsets on the way,
// without that of the device's owner. The offset is only added to, so the caller sets its start
// value. The returned device carries a reference that the caller must release.
UDrawDevice* UView::getDrawDevice(FTypes::Point& offset)
{
    if (drawDevice) {
        drawDevice->addRef();
        return drawDevice;
    }
    if (!parent)
        return nullptr;
    offset.x += frame.left + bounds.left;
    offset.y += frame.top + bounds.top;
    return parent->getDrawDevice(offset);
}

void UView::update(CmObject* sender, int32_t message)
{
    // The offscreen is going away: its reference is not ours to release any more.
    if (message == UOffscreen::kOwnerForgetDevice && sender && sender == drawDevice)
        drawDevice = nullptr;
}

bool UView::addView(UView* view)
{
    return insertView(getSubviewCount(), view);
}

// Takes over the caller's reference: none is added here, yet the destructor and removeAllViews()
// release one. The index is clamped, so among three subviews -1 puts the view at the bottom and 99
// on top.
bool UView::insertView(int32_t index, UView* view)
{
    if (!view)
        return false;
    if (!subviews)
        subviews = std::make_unique<std::vector<UView*>>();
    index = std::clamp(index, 0, int32_t(subviews->size()));
    subviews->insert(subviews->begin() + index, view);
    // The parent link must stand before onAttach() and invalidRect(), which ask up the chain.
    view->parent = this;
    view->resetBounds();
    if (isVisible()) {
        view->onAttach(this);
        invalidRect(view->frame);
    }
    return true;
}

// Gives the reference back to the caller, who must release the view or insert it elsewhere.
bool UView::removeView(UView* view)
{
    if (!subviews)
        return false;
    // Searched from the top: the views added last are the ones taken out
    // first, so emptying a view of many subviews stays linear.
    auto found = std::find(subviews->rbegin(), subviews->rend(), view);
    if (found == subviews->rend())
        return false;
    if (isVisible()) {
        // The view is told while it is still linked, so it can reach its parent and window.
        view->onDetach(this);
        invalidRect(view->frame);
    }
    // The notices may have changed the list.
    found = std::find(subviews->rbegin(), subviews->rend(), view);
    // next(found).base() is the forward iterator to the element that the reverse iterator refers
    // to, which erase() needs.
    if (found != subviews->rend())
        subviews->erase(std::next(found).base());
    view->parent = nullptr;
    return true;
}

void UView::removeAllViews()
{
    if (!subviews)
        return;
    // Works on a copy, from the top down. Only a view that removeView() really took out is
    // released, so one that went during another's notice is not released a second time.
    std::vector<UView*> list(*subviews);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (removeView(*it))
            (*it)->release();
}

bool UView::isAncestorOf(const UView* view) const
{
    if (!subviews)
        return false;
    for (UView* v : *subviews)
        if (v == view || v->isAncestorOf(view))
            return true;
    return false;
}

// Later subviews are drawn over earlier ones, so the end of the list is the top. Only the order
// changes: nothing is marked for redraw, and an unknown view still gives true.
bool UView::moveToTop(UView* subview)
{
    if (!subviews)
        return false;
    auto it = std::find(subviews->begin(), subviews->end(), subview);
    if (it != subviews->end()) {
        subviews->erase(it);
        subviews->push_back(subview);
    }
    return true;
}

bool UView::moveToBottom(UView* subview)
{
    if (!subviews)
        return false;
    auto it = std::find(subviews->begin(), subviews->end(), subview);
    if (it != subviews->end()) {
        subviews->erase(it);
        subviews->insert(subviews->begin(), subview);
    }
    return true;
}

void UView::setName(const char* text)
{
    name = text ? text : "";
}

UView* UView::getFirstSubview() const
{
    return subviews && !subviews->empty() ? subviews->front() : nullptr;
}

UView* UView::getLastSubview() const
{
    return subviews && !subviews->empty() ? subviews->back() : nullptr;
}

UView* UView::getNextSubview(const UView* subview) const
{
    // For a view that is no subview the index is -1, and the result is null as it is at the end of
    // the list.
    int32_t i = getSubviewIndex(subview);
    return i >= 0 && i + 1 < getSubviewCount() ? (*subviews)[size_t(i) + 1] : nullptr;
}

UView* UView::getPreviousSubview(const UView* subview) const
{
    int32_t i = getSubviewIndex(subview);
    return i > 0 ? (*subviews)[size_t(i) - 1] : nullptr;
}

int32_t UView::getSubviewIndex(const UView* view) const
{
    if (!view || !subviews)
        return -1;
    auto it = std::find(subviews->begin(), subviews->end(), view);
    return it == subviews->end() ? -1 : int32_t(it - subviews->begin());
}

bool UView::isDescendantOf(const UView* view) const
{
    for (const UView* p = parent; p; p = p->parent)
        if (p == view)
            return true;
    return false;
}

int32_t UView::getDepth() const
{
    int32_t depth = 0;
    for (const UView* p = parent; p; p = p->parent)
        depth++;
    return depth;
}

UView* UView::findParentOfKind(const char* className) const
{
    for (UView* p = parent; p; p = p->parent)
        if (p->isTypeOf(className))
            return p;
    return nullptr;
}

// Looks at three levels at most: the parent, its parent and the one above that.
UView* UView::findScrollView() const
{
    UView* p = parent;
    for (int32_t level = 0; p && level < 3; level++, p = p->parent)
        if (p->isKindOf("UScrollView"))
            return p;
    return nullptr;
}

UWindow* UView::getWindow() const
{
    return parent ? parent->getWindow() : nullptr;
}

bool UView::isAttached() const
{
    return parent ? parent->isAttached() : false;
}

// The point is in this view's content coordinates. The search runs from the top, and the first
// subview hit is final: siblings below it are not tried, even if nothing inside it is hit. Without
// a hit the view itself is the answer.
UView* UView::findViewAt(const FTypes::Point& p, bool deep)
{
    if (subviews)
        for (auto it = subviews->rbegin(); it != subviews->rend(); ++it) {
            UView* v = *it;
            if (!v->isVisible() || !v->frame.pointInside(p))
                continue;
            if (!deep)
                return v;
            FTypes::Point q = p;
            v->parentToLocal(q);
            return v->findViewAt(q, true);
        }
    return this;
}

// Gathers the views under the point instead of choosing one: this view first, then its subviews
// from the bottom up. A deep search converts the point for each subview, which then adds itself.
void UView::collectViewsAt(const FTypes::Point& p, CmArray* array, bool deep)
{
    if (!array)
        return;
    array->add(this);
    if (!subviews)
        return;
    for (UView* v : *subviews) {
        if (!v->isVisible() || !v->frame.pointInside(p))
            continue;
        if (deep) {
            FTypes::Point q = p;
            v->parentToLocal(q);
            v->collectViewsAt(q, array, true);
        } else {
            array->add(v);
        }
    }
}

bool UView::matchesKind(const void* className) const
{
    return isKindOf(static_cast<const char*>(className));
}

// Serves two uses. Without an array the first match ends the search and is returned; with one,
// matches are added and the result stays null. A view is tested before its subviews.
UView* UView::collectMatching(UView* view, UViewPredicate predicate, const void* argument, CmArray* array,
                              bool deep)
{
    if ((view->*predicate)(argument)) {
        if (!array)
            return view;
        array->add(view);
    }
    if (deep && view->subviews)
        for (UView* v : *view->subviews) {
            UView* found = collectMatching(v, predicate, argument, array, true);
            if (found && !array)
                return found;
        }
    return nullptr;
}

void UView::collectViewsOfKind(const char* className, CmArray* array, bool deep)
{
    if (!subviews)
        return;
    for (UView* v : *subviews)
        collectMatching(v, &UView::matchesKind, className, array, deep);
}

UView* UView::findSubview(UViewPredicate predicate, const void* argument, bool deep) const
{
    if (!subviews)
        return nullptr;
    for (UView* v : *subviews)
        if (UView* found = collectMatching(v, predicate, argument, nullptr, deep))
            return found;
    return nullptr;
}

UView* UView::findFirstSubviewIf(UViewPredicate predicate, const void* argument) const
{
    if (subviews)
        for (UView* v : *subviews)
            if ((v->*predicate)(argument))
                return v;
    return nullptr;
}

UView* UView::findLastSubviewIf(UViewPredicate predicate, const void* argument) const
{
    if (subviews)
        for (auto it = subviews->rbegin(); it != subviews->rend(); ++it)
            if (((*it)->*predicate)(argument))
                return *it;
    return nullptr;
}

UView* UView::findNextSubviewIf(const UView* after, UViewPredicate predicate, const void* argument) const
{
    int32_t i = getSubviewIndex(after);
    if (i < 0)
        return nullptr;
    for (size_t k = size_t(i) + 1; k < subviews->size(); k++)
        if (((*subviews)[k]->*predicate)(argument))
            return (*subviews)[k];
    return nullptr;
}

UView* UView::findPreviousSubviewIf(const UView* before, UViewPredicate predicate, const void* argument) const
{
    // An unknown view has index -1, so k starts at -2 and the loop does not run.
    int32_t i = getSubviewIndex(before);
    for (int32_t k = i - 1; k >= 0; k--)
        if (((*subviews)[size_t(k)]->*predicate)(argument))
            return (*subviews)[size_t(k)];
    return nullptr;
}

namespace {

// Depth first, each subview's subtree before the subview itself. With a
// start view, only views met after it count (its own subtree comes before it).
UView* viewDeepSearch(const UView* root, bool forward, const UView* start, bool& started, UViewPredicate predicate,
                      const void* argument)
{
    const std::vector<UView*>* list = root->getSubviews();
    if (!list)
        return nullptr;
    size_t n = list->size();
    for (size_t k = 0; k < n; k++) {
        // With subviews A, which holds A1, and B, the forward order is A1, A, B and the backward
        // order B, A1, A: the direction turns the siblings around, but a subtree still comes
        // before its view.
        UView* v = (*list)[forward ? k : n - 1 - k];
        if (UView* found = viewDeepSearch(v, forward, start, started, predicate, argument))
            return found;
        // started is shared by all levels of the recursion, so meeting the start view deep in one
        // branch opens the search for whatever is visited later. The start view itself is not
        // tested.
        if (v == start) {
            started = true;
            continue;
        }
        if (started && (v->*predicate)(argument))
            return v;
    }
    return nullptr;
}

} // namespace

UView* UView::findFirstDeepIf(UViewPredicate predicate, const void* argument) const
{
    // Without a start view the search must count as started from the outset, or nothing would be
    // tested.
    bool started = true;
    return viewDeepSearch(this, true, nullptr, started, predicate, argument);
}

UView* UView::findLastDeepIf(UViewPredicate predicate, const void* argument) const
{
    bool started = true;
    return viewDeepSearch(this, false, nullptr, started, predicate, argument);
}

UView* UView::findNextDeepIf(const UView* after, UViewPredicate predicate, const void* argument) const
{
    // Stays false if the given view is not in the tree, and then nothing is found.
    bool started = false;
    return viewDeepSearch(this, true, after, started, predicate, argument);
}

UView* UView::findPreviousDeepIf(const UView* before, UViewPredicate predicate, const void* argument) const
{
    bool started = false;
    return viewDeepSearch(this, false, before, started, predicate, argument);
}

bool UView::containsPoint(const FTypes::Point& p) const
{
    return FTypes::Rect(0, 0, getWidth(), getHeight()).pointInside(p);
}

// Adds the frame and bounds corners of this view and its ancestors. A frame at (10, 20) with
// bounds starting at (2, 2), in a parent at (5, 5) without a border, adds (17, 27).
bool UView::addWindowOffset(FTypes::Point& p) const
{
    if (parent)
        parent->addWindowOffset(p);
    p.x += frame.left + bounds.left;
    p.y += frame.top + bounds.top;
    return true;
}

FTypes::Point UView::getWindowOffset() const
{
    FTypes::Point p;
    addWindowOffset(p);
    return p;
}

void UView::parentToLocal(FTypes::Point& p) const
{
    p.x -= frame.left + bounds.left;
    p.y -= frame.top + bounds.top;
}

void UView::localToParent(FTypes::Point& p) const
{
    p.x += frame.left + bounds.left;
    p.y += frame.top + bounds.top;
}

// Frame coordinates count from the corner of the frame, content coordinates from the corner of
// bounds, so this conversion leaves bounds out where parentToLocal() includes it.
void UView::parentToFrame(FTypes::Point& p) const
{
    p.x -= frame.left;
    p.y -= frame.top;
}

void UView::frameToParent(FTypes::Point& p) const
{
    p.x += frame.left;
    p.y += frame.top;
}

void UView::localToWindow(FTypes::Point& p) const
{
    FTypes::Point o = getWindowOffset();
    p.x += o.x;
    p.y += o.y;
}

void UView::windowToLocal(FTypes::Point& p) const
{
    FTypes::Point o = getWindowOffset();
    p.x -= o.x;
    p.y -= o.y;
}

void UView::frameToWindow(FTypes::Point& p) const
{
    FTypes::Point o = getWindowOffset();
    // The window offset includes the corner of bounds, which a frame point does not have, so that
    // part is taken off again.
    p.x += o.x - bounds.left;
    p.y += o.y - bounds.top;
}

void UView::windowToFrame(FTypes::Point& p) const
{
    FTypes::Point o = getWindowOffset();
    p.x -= o.x - bounds.left;
    p.y -= o.y - bounds.top;
}

void UView::localToGlobal(FTypes::Point& p) const
{
    localToWindow(p);
    // A window's frame is in global coordinates; a bare root has none.
    if (const UView* w = getWindow()) {
        p.x += w->getFrame().left;
        p.y += w->getFrame().top;
    }
}

void UView::globalToLocal(FTypes::Point& p) const
{
    // The mapping is a plain shift, so subtracting the mapped origin reverses it.
    FTypes::Point origin;
    localToGlobal(origin);
    p.x -= origin.x;
    p.y -= origin.y;
}

void UView::frameToGlobal(FTypes::Point& p) const
{
    localToGlobal(p);
    p.x -= bounds.left;
    p.y -= bounds.top;
}

void UView::globalToFrame(FTypes::Point& p) const
{
    FTypes::Point origin;
    frameToGlobal(origin);
    p.x -= origin.x;
    p.y -= origin.y;
}

namespace {

// Clips r (in the parent's content coordinates of `view`) by every ancestor;
// sums the offsets that were applied.
void viewClipByAncestors(const UView* view, FTypes::Rect& r, FTypes::Point& s)
{
    for (const UView* a = view->getParent(); a; a = a->getParent()) {
        const URect& b = a->getBounds();
        const URect& f = a->getFrame();
        // The rectangle arrives in the ancestor's content coordinates, is moved into its frame
        // coordinates, cut to its bounds and moved on into the next parent's content coordinates.
        // s sums these shifts so that the caller can undo them.
        r.offset(b.left, b.top);
        r.bound(b);
        r.offset(f.left, f.top);
        s.x += b.left + f.left;
        s.y += b.top + f.top;
    }
}

} // namespace

// The result is in content coordinates. Content 100 wide in a frame at left 10, inside a parent at
// 5 whose bounds are 80 wide, runs from 10 to 110, is cut to 80 and shifted by 5; taking off 15
// leaves 0 to 70.
bool UView::getVisibleRect(FTypes::Rect& out) const
{
    FTypes::Rect r = bounds;
    r.offset(frame.left, frame.top);
    FTypes::Point s(frame.left, frame.top);
    viewClipByAncestors(this, r, s);
    r.offset(-s.x - bounds.left, -s.y - bounds.top);
    out = r;
    return !r.isEmpty();
}

// Like getVisibleRect(), but for the whole frame including a border, and counted from the corner
// of the frame.
bool UView::getVisibleFrameRect(FTypes::Rect& out) const
{
    FTypes::Rect r = frame;
    FTypes::Point s;
    viewClipByAncestors(this, r, s);
    r.offset(-s.x - frame.left, -s.y - frame.top);
    out = r;
    return !r.isEmpty();
}

// Replaces the attachment bits and keeps the other flags. The value is not masked, so it must hold
// bits of kAttachMask only.
void UView::setAttachment(int16_t attachment)
{
    flags = (flags & ~uint32_t(kAttachMask)) | uint32_t(int32_t(attachment));
}

// The content fills the frame from its corner; a view with a border or a shifted content needs its
// own version.
void UView::resetBounds()
{
    bounds.set(0, 0, frame.getWidth(), frame.getHeight());
}

// The areas are marked while the old frame is still set. Then the frame changes, the bounds are
// rebuilt from it, and the subviews are laid out from the difference to the old bounds. With
// redraw false nothing is marked here.
bool UView::setFrame(const FTypes::Rect& n, bool redraw)
{
    URect o(frame);
    if (n == o)
        return true;
    URect oldBounds(bounds);
    bool moved = n.left != o.left || n.top != o.top;
    if (parent && redraw) {
        if (moved) {
            parent->invalidRect(o);
            parent->invalidRect(n);
        } else {
            // With the corner in place only the strips between the old and new right and bottom
            // edges are marked. A frame growing from 100 to 120 wide, whose old bounds ended at
            // 98, marks 97 to 120: the strip from 100, moved back by 100 - 98 + 1 = 3.
            FTypes::Rect a(std::min(o.right, n.right), o.top, std::max(o.right, n.right),
                           (o.getWidth() >= n.getWidth() ? o : n).bottom);
            FTypes::Rect b(o.left, std::min(o.bottom, n.bottom), std::min(o.right, n.right),
                           std::max(o.bottom, n.bottom));
            if (!a.isEmpty()) {
                // The old right border and one more pixel are drawn again.
                a.left -= o.getWidth() - oldBounds.right + 1;
                parent->invalidRect(a);
            }
            if (!b.isEmpty()) {
                b.top -= o.getHeight() - oldBounds.bottom + 1;
                parent->invalidRect(b);
            }
        }
    }
    frame = n;
    resetBounds();
    onParentResized(oldBounds);
    if (moved)
        syncNativeFrames();
    return true;
}

// A plain view has nothing to adjust and only passes the call down the tree.
bool UView::syncNativeFrames()
{
    if (subviews) {
        std::vector<UView*> list(*subviews);
        for (UView* v : list)
            v->syncNativeFrames();
    }
    return true;
}

bool UView::setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw)
{
    if (subview)
        subview->setFrame(r, redraw);
    return true;
}

// Runs on the view whose own bounds have changed; ob is what they were. Subviews move or stretch
// by the growth according to their attachment flags, and setFrame() carries this on to the levels
// below.
bool UView::onParentResized(const FTypes::Rect& ob)
{
    if (!subviews || subviews->empty() || (flags & kNoChildLayout)) {
        changed(kLayoutChanged);
        return true;
    }
    // Worked out in 64 bits, since the difference of two 32-bit edges may not fit into 32.
    const int64_t dw = (int64_t(bounds.right) - bounds.left) - (int64_t(ob.right) - ob.left);
    const int64_t dh = (int64_t(bounds.bottom) - bounds.top) - (int64_t(ob.bottom) - ob.top);
    std::vector<UView*> list(*subviews);
    for (UView* s : list) {
        if (!(s->flags & (kAttachMask | kLayoutAlways)))
            continue;
        FTypes::Rect r = s->frame;
        // If the view grew by 20, a subview from 10 to 50 becomes 30 to 70 when attached at the
        // right alone and 10 to 70 when attached at both sides. Without kAttachRight it stays.
        if (s->flags & kAttachRight) {
            r.right = FTypes::coordinateSum(r.right, dw);
            if (!(s->flags & kAttachLeft))
                r.left = FTypes::coordinateSum(r.left, dw);
        }
        if (s->flags & kAttachBottom) {
            r.bottom = FTypes::coordinateSum(r.bottom, dh);
            if (!(s->flags & kAttachTop))
                r.top = FTypes::coordinateSum(r.top, dh);
        }
        // A frame that did not change ends the layout of that branch unless kLayoutAlways is set;
        // then the current bounds are passed as the old ones, which makes the growth zero.
        if (r != s->frame)
            s->setFrame(r, s->flags & kVisible);
        else if (s->flags & kLayoutAlways)
            s->onParentResized(s->bounds);
    }
    // Sent after the subviews have their places, so dependents see the finished layout.
    changed(kLayoutChanged);
    return true;
}

// Moves the right and bottom edges only, and a negative margin leaves its direction as it is. With
// a frame from 10 to 60, bounds 46 wide, a rightmost subview edge of 70 and a margin of 5, the
// right edge becomes 10 + 70 + 5 + 4 = 89.
void UView::sizeToFit(int32_t marginRight, int32_t marginBottom)
{
    if (!subviews || subviews->empty())
        return;
    // Starts inside out, so that the first subview replaces the edges.
    FTypes::Rect u(kViewFitLimit, kViewFitLimit, -kViewFitLimit, -kViewFitLimit);
    for (UView* v : *subviews) {
        u.left = std::min(u.left, v->frame.left);
        u.top = std::min(u.top, v->frame.top);
        u.right = std::max(u.right, v->frame.right);
        u.bottom = std::max(u.bottom, v->frame.bottom);
    }
    // A frame wider than its bounds keeps the difference (a border).
    FTypes::Rect n = frame;
    if (marginBottom >= 0)
        n.bottom = FTypes::coordinateSum(frame.top, int64_t(u.bottom) + marginBottom,
                                         (int64_t(frame.bottom) - frame.top) - (int64_t(bounds.bottom) - bounds.top));
    if (marginRight >= 0)
        n.right = FTypes::coordinateSum(frame.left, int64_t(u.right) + marginRight,
                                        (int64_t(frame.right) - frame.left) - (int64_t(bounds.right) - bounds.left));
    if (n == frame)
        return;
    if (parent)
        parent->setSubviewFrame(this, n, isVisible());
    else
        setFrame(n, false);
}

namespace {

// Bit 0 of a direction selects the vertical axis and bit 1 the way towards larger coordinates. The
// kPush values must keep to these bits, because the code mixes these tests with switches over the
// names.
bool viewPushVertical(int32_t direction) { return direction & 1; }
bool viewPushForward(int32_t direction) { return direction & 2; }

// The sort key of a sibling: nearest first.
int32_t viewPushKey(const FTypes::Rect& r, int32_t direction)
{
    // Negating the far edge lets one ascending order serve all directions: pushing up, bottoms of
    // 80 and 30 give keys of -80 and -30, so the sibling at 80 comes first.
    if (viewPushVertical(direction))
        return viewPushForward(direction) ? r.top : -r.bottom;
    return viewPushForward(direction) ? r.left : -r.right;
}

bool viewAttachedBothEnds(const UView* v, int32_t direction)
{
    // A sibling attached at both ends changes its size instead of moving, and so absorbs the push.
    uint32_t both = viewPushVertical(direction) ? (UView::kAttachTop | UView::kAttachBottom)
                                                : (UView::kAttachLeft | UView::kAttachRight);
    return (v->getFlags() & both) == both;
}

// Drops from the list every sibling wholly beyond r in the direction.
void viewDropBeyond(std::vector<UView*>& list, size_t from, const FTypes::Rect& r, int32_t direction)
{
    // Pushing down with r ending at 100, a sibling with top 100 is dropped and one with top 99
    // stays. Entries before `from` are not touched.
    auto beyond = [&](UView* v) {
        const URect& f = v->getFrame();
        switch (direction) {
        case UView::kPushDown:
            return f.top >= r.bottom;
        case UView::kPushUp:
            return f.bottom <= r.top;
        case UView::kPushRight:
            return f.left >= r.right;
        default:
            return f.right <= r.left;
        }
    };
    list.erase(std::remove_if(list.begin() + long(from), list.end(), beyond), list.end());
}

} // namespace

// Fills out with the siblings that share the view's strip and do not start before it in the
// direction, nearest first. The result answers another question: whether any sibling, in the strip
// or not, overlaps the view.
bool UView::collectSiblingsInDirection(const std::vector<UView*>* siblings, const UView* view,
                                       std::vector<UView*>& out, int32_t direction)
{
    bool overlaps = false;
    if (!siblings || !view)
        return false;
    const URect& v = view->frame;
    for (UView* s : *siblings) {
        if (s == view)
            continue;
        const URect& r = s->frame;
        FTypes::Rect both;
        if (FTypes::Rect(r).intersect(v, both) && !both.isEmpty())
            overlaps = true;
        if (viewPushVertical(direction)) {
            // Touching is enough: a sibling that ends at 50 shares the strip of a view that starts
            // at 50.
            if (!(r.left <= v.right && r.right >= v.left))
                continue;
        } else if (!(r.top <= v.bottom && r.bottom >= v.top)) {
            continue;
        }
        bool take = false;
        switch (direction) {
        case kPushDown:
            take = r.top >= v.top;
            break;
        case kPushUp:
            take = r.bottom <= v.bottom;
            break;
        case kPushRight:
            take = r.left >= v.left;
            break;
        default:
            take = r.right <= v.right;
            break;
        }
        if (!take)
            continue;
        int32_t key = viewPushKey(r, direction);
        // upper_bound() inserts behind equal keys, so siblings at the same distance keep their
        // list order.
        auto at = std::upper_bound(out.begin(), out.end(), key, [direction](int32_t k, UView* e) {
            return k < viewPushKey(e->frame, direction);
        });
        out.insert(at, s);
    }
    return overlaps;
}

bool UView::addViewPushing(UView* view, int32_t gap, int32_t direction)
{
    if (!view)
        return false;
    std::vector<UView*> list;
    // Without an overlap there is room already, and the view is added with nothing moved and the
    // gap unused.
    if (!subviews || subviews->empty() || !collectSiblingsInDirection(subviews.get(), view, list, direction))
        return addView(view);
    FTypes::Rect r = view->frame;
    switch (direction) {
    case kPushDown:
        r.bottom += gap;
        break;
    case kPushUp:
        r.top -= gap;
        break;
    case kPushRight:
        r.right += gap;
        break;
    default:
        r.left -= gap;
        break;
    }
    // The push is the size of the view plus the gap: 20 high with a gap of 5 moves the siblings by
    // 25.
    int32_t h = r.getHeight(), w = r.getWidth();
    for (size_t i = 0; i < list.size(); i++) {
        UView* s = list[i];
        FTypes::Rect f = s->frame;
        // Attached at both ends, the sibling gives way at its near edge only: pushed down by 25, 0
        // to 100 becomes 25 to 100. Its far edge stays, so those wholly beyond it need not move
        // and leave the list.
        if (viewAttachedBothEnds(s, direction)) {
            switch (direction) {
            case kPushDown:
                f.top += h;
                break;
            case kPushUp:
                f.bottom -= h;
                break;
            case kPushRight:
                f.left += w;
                break;
            default:
                f.right -= w;
                break;
            }
            viewDropBeyond(list, i + 1, s->frame, direction);
        } else if (viewPushVertical(direction)) {
            f.offset(0, viewPushForward(direction) ? h : -h);
        } else {
            f.offset(viewPushForward(direction) ? w : -w, 0);
        }
        if (f != s->frame)
            setSubviewFrame(s, f, true);
    }
    // Added last, when the space is clear; the siblings were collected and moved without the view
    // among them.
    addView(view);
    return true;
}

bool UView::removeViewClosingGap(UView* view, int32_t, int32_t direction)
{
    std::vector<UView*> list;
    if (subviews)
        collectSiblingsInDirection(subviews.get(), view, list, direction);
    if (list.empty())
        return removeView(view);
    const URect& v = view->frame;
    const URect& first = list.front()->frame;
    // The distance between the near edges of the view and its nearest sibling, so the space
    // between them closes too: a view from 0 to 20 followed by a sibling at 25 gives 25, and the
    // sibling ends up at 0. It is fixed before the loop, which changes the frame that `first`
    // refers to.
    int32_t d = 0;
    switch (direction) {
    case kPushDown:
        d = first.top - v.top;
        break;
    case kPushUp:
        d = v.bottom - first.bottom;
        break;
    case kPushRight:
        d = first.left - v.left;
        break;
    default:
        d = v.right - first.right;
        break;
    }
    for (size_t i = 0; i < list.size(); i++) {
        UView* s = list[i];
        FTypes::Rect f = s->frame;
        // The reverse of the push: the near edge moves back by d while the far edge stays, so the
        // siblings beyond it keep their places.
        if (viewAttachedBothEnds(s, direction)) {
            switch (direction) {
            case kPushDown:
                f.top -= d;
                break;
            case kPushUp:
                f.bottom += d;
                break;
            case kPushRight:
                f.left -= d;
                break;
            default:
                f.right += d;
                break;
            }
            viewDropBeyond(list, i + 1, s->frame, direction);
        } else if (viewPushVertical(direction)) {
            f.offset(0, viewPushForward(direction) ? -d : d);
        } else {
            f.offset(viewPushForward(direction) ? -d : d, 0);
        }
        if (f != s->frame)
            setSubviewFrame(s, f, true);
    }
    return removeView(view);
}

// Releases the held views that are not subviews now. For one that is in the list the reference
// belongs to the tree, so it is only struck from the held ones.
void UView::releaseHeldViews(std::vector<UView*>& held)
{
    if (subviews)
        for (UView* v : *subviews) {
            auto it = std::find(held.begin(), held.end(), v);
            if (it != held.end())
                held.erase(it);
        }
    for (UView* v : held)
        v->release();
    held.clear();
}

// Goes level by level, so flagged views near the top come first. Storing and restoring both rely
// on this order to pair entries with views. The queue points to the live lists, which must not
// change during the walk.
void UView::collectFlaggedBreadthFirst(std::vector<UView*>& out) const
{
    std::deque<const std::vector<UView*>*> queue;
    if (subviews)
        queue.push_back(subviews.get());
    while (!queue.empty()) {
        const std::vector<UView*>* list = queue.front();
        queue.pop_front();
        for (UView* v : *list) {
            if (v->flags & kStoredWithWindow)
                out.push_back(v);
            if (v->subviews)
                queue.push_back(v->subviews.get());
        }
    }
}

bool UView::storeSubviewStates(FAttributes& list)
{
    if (!subviews)
        return true;
    // The frame is stored along with the subviews because their stored states belong to this size.
    list.storeObject("FrameRect", &frame);
    std::vector<UView*> noted;
    collectFlaggedBreadthFirst(noted);
    for (UView* v : noted) {
        auto* entry = new FAttributes;
        v->storeAttributes(*entry);
        // The depth lets restoring notice that an entry meets a view on another level.
        entry->setIntAttribute("View Depth", v->getDepth());
        // The list takes over the reference.
        list.appendSubAttributes("SubViews", entry);
    }
    return true;
}

bool UView::restoreSubviewStates(FAttributes& list)
{
    if (!subviews)
        return true;
    URect stored;
    // Without a stored frame the states have no size to refer to, so nothing is changed.
    if (!list.contains("FrameRect") || !list.loadObject("FrameRect", &stored))
        return false;
    URect kept(frame);
    bool moved = stored != frame;
    // The subviews load their states at the size at which these were stored. Setting the kept
    // frame again at the end lets the attachments fit them to the present size.
    if (moved)
        setFrame(stored, false);
    std::vector<UView*> noted;
    collectFlaggedBreadthFirst(noted);
    // Entries and views are paired by position alone, so a different count skips them all. A
    // different depth, say 3 stored against 2 now, stops at that view, and the later ones keep
    // their state.
    if (list.getListCount("SubViews") == int32_t(noted.size())) {
        list.resetList("SubViews");
        for (UView* v : noted) {
            FAttributes* entry = list.getNextSubAttributes("SubViews");
            if (!entry)
                break;
            int32_t depth = 0;
            bool stop = entry->getInt("View Depth", depth) && depth != v->getDepth();
            if (!stop)
                v->loadAttributes(*entry);
            // Released before the loop can end, so a mismatch does not leave the entry behind.
            entry->release();
            if (stop)
                break;
        }
    }
    if (moved)
        setFrame(kept, false);
    return true;
}
