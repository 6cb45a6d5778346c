/*
 * Arranges a view's children in a row, a column, wrapped lines, equal shares or a table. layout()
 * picks the arrangement from the style bits and sets the children's frames; a plain row or column
 * then clips its children or fits the container around them. onResized() works out how much of
 * this a new container size calls for. URowColumn ties the rules to a view by laying itself out
 * after changes to its children, their frames or its metrics.
 */
#include "framework/gui/views/urowcolumn.h"


#include <algorithm>

CM_IMPLEMENT_CLASS(URowColumn, UView)

UViewLayouter::UViewLayouter(int32_t s)
    : style(s)
{
}

void UViewLayouter::setSpacing(int32_t x, int32_t y)
{
    marginX = spacingX = x;
    marginY = spacingY = y;
}

void UViewLayouter::setMetrics(int32_t mx, int32_t my, int32_t sx, int32_t sy)
{
    marginX = mx;
    marginY = my;
    spacingX = sx;
    spacingY = sy;
}

namespace {

// A copy: placing a subview may reorder nothing, but layouts must survive it.
std::vector<UView*> layouterSubviews(const UView* view)
{
    // A view without a list yields an empty one, so callers need no null test.
    const std::vector<UView*>* list = view->getSubviews();
    return list ? *list : std::vector<UView*>();
}

// Sets a view's own frame, through its parent when it has one.
void layouterFitView(UView* view, const FTypes::Rect& n, bool redraw)
{
    // A parent that is itself a row or column lays out again on this call, so nested containers
    // adapt to the new size.
    if (UView* parent = view->getParent())
        parent->setSubviewFrame(view, n, redraw);
    else
        view->setFrame(n, redraw);
}

} // namespace

void UViewLayouter::layout(UView* v)
{
    std::vector<UView*> list = layouterSubviews(v);
    if (list.empty() || suspended)
        return;
    bool row = style & kHorizontal;
    // Wrapping takes precedence over distributing, and distributing over the table. These three
    // return early and so never reach the fitting of the container at the end.
    if (style & kWordWrap) {
        layoutWrapped(v);
        if (style & kClip)
            clipSubviews(v);
        return;
    }
    if (style & kDistribute) {
        FTypes::Rect inner(0, 0, v->getWidth(), v->getHeight());
        inner.inset(marginX, marginY);
        // The share stays fractional and only the edges are truncated, so neighbours meet without
        // gaps: three children in 100 with no margin get edges at 0, 33, 66 and 100.
        double part = double(row ? inner.getWidth() : inner.getHeight()) / double(list.size());
        double margin = row ? marginX : marginY;
        for (size_t i = 1; i <= list.size(); i++) {
            FTypes::Rect r = inner;
            int32_t a = int32_t(margin + double(i - 1) * part), b = int32_t(margin + double(i) * part);
            if (row) {
                r.left = a;
                r.right = b;
            } else {
                r.top = a;
                r.bottom = b;
            }
            list[i - 1]->setFrame(r, true);
        }
        return;
    }
    if (style & kTable) {
        alignTable(v);
        return;
    }
    int32_t pos = row ? marginX : marginY;
    int32_t maxRight = 0, maxBottom = 0;
    for (UView* s : list) {
        FTypes::Rect r = s->getFrame();
        // A child with an empty frame is left where it is and uses up no spacing.
        if (r.isEmpty())
            continue;
        r.moveTo(row ? FTypes::Point(pos, marginY) : FTypes::Point(marginX, pos));
        int32_t start = row ? r.left : r.top, end = row ? r.right : r.bottom;
        int32_t spacing = row ? spacingX : spacingY;
        // A step of 0 or more sets the distance between starts whatever the child's size: start
        // 10, step 20 and spacing 5 put the next child at 35. A negative step continues from the
        // child's end instead.
        pos = step >= 0 ? step + start + spacing : end + spacing;
        maxRight = std::max(maxRight, r.right);
        maxBottom = std::max(maxBottom, r.bottom);
        s->setFrame(r, true);
    }
    // Needs a second pass, as the furthest edge is known only after the first. Sharing that edge
    // makes the placed children equal in size because they all start at the same margin.
    if (style & kEqualSize)
        for (UView* s : list) {
            FTypes::Rect r = s->getFrame();
            if (row)
                r.bottom = maxBottom;
            else
                r.right = maxRight;
            s->setFrame(r, true);
        }
    if (style & kClip) {
        clipSubviews(v);
        return;
    }
    FTypes::Rect n = v->getFrame();
    n.right = FTypes::coordinateSum(n.left, maxRight, marginX);
    n.bottom = FTypes::coordinateSum(n.top, maxBottom, marginY);
    bool noAuto = style & kNoAutoSize;
    // The flag's earlier state is restored after the fitting, so a view that already had it raised
    // keeps it.
    bool hadFlag = v->getFlags() & UView::kNoChildLayout;
    if (noAuto)
        v->setNoChildLayout(true);
    layouterFitView(v, n, true);
    if (noAuto)
        v->setNoChildLayout(hadFlag);
}

void UViewLayouter::clipSubviews(UView* v)
{
    std::vector<UView*> list = layouterSubviews(v);
    if (list.empty() || suspended)
        return;
    bool row = style & kHorizontal;
    // With width 200 and marginX 10 the limit of a row is 190: without a step, a child ending at
    // 190 stays and one ending at 191 is hidden.
    int32_t limit = row ? v->getWidth() - marginX : v->getHeight() - marginY;
    int32_t first = row ? list.front()->getFrame().left : list.front()->getFrame().top;
    for (UView* s : list) {
        const URect& r = s->getFrame();
        int32_t start = row ? r.left : r.top, end = row ? r.right : r.bottom;
        // The first child, and one starting no further along, is spared unless kClipFirst is set,
        // so a container too small for it still shows it.
        bool tested = start > first || (style & kClipFirst);
        bool overflows = tested && (step >= 0 ? start + step > limit : end > limit);
        // Without kClip nothing is hidden, and the loop only brings hidden children back.
        if (overflows && (style & kClip))
            s->hide();
        else if (!(s->getFlags() & UView::kVisible))
            s->show();
    }
}

void UViewLayouter::layoutWrapped(UView* v)
{
    std::vector<UView*> list = layouterSubviews(v);
    int32_t aw = v->getWidth() - 2 * marginX, ah = v->getHeight() - 2 * marginY;
    // With kHorizontal the children run downwards and wrap into columns to the right; without it
    // they run across and wrap into rows below. A step of -1 takes the thickness of all lines from
    // the first child, and later, larger children do not widen it.
    int32_t line = step;
    int32_t x = marginX, y = marginY;
    bool horizontal = style & kHorizontal;
    for (UView* s : list) {
        FTypes::Rect r = s->getFrame();
        int32_t w = r.getWidth(), h = r.getHeight();
        if (horizontal) {
            if (line == -1)
                line = w;
            // A child at the top of a column is never wrapped, so one taller than the view still
            // gets a place instead of leaving an empty column behind.
            if (y != marginY && y + h > ah) {
                x += line + spacingX;
                y = marginY;
            }
            r.moveTo(FTypes::Point(x, y));
            y += h + spacingY;
        } else {
            if (line == -1)
                line = h;
            if (x != marginX && x + w > aw) {
                y += line + spacingY;
                x = marginX;
            }
            r.moveTo(FTypes::Point(x, y));
            x += w + spacingX;
        }
        s->setFrame(r, true);
    }
}

// Works in two passes: the first finds the largest extent of the nth item over all lines, the
// second gives it to each nth item. Lines with items of 30, 50 and 40, 20 both end up with 40, 50.
// Children that are not a URowColumn are passed over, and lines may differ in length.
void UViewLayouter::alignTable(UView* v)
{
    std::vector<UView*> lines = layouterSubviews(v);
    std::vector<int32_t> sizes;
    for (UView* lineView : lines) {
        auto* line = cmCast<URowColumn>(lineView);
        if (!line)
            continue;
        bool row = line->getStyle() & kHorizontal;
        std::vector<UView*> items = layouterSubviews(line);
        for (size_t n = 0; n < items.size(); n++) {
            const URect& f = items[n]->getFrame();
            int32_t extent = row ? f.getWidth() : f.getHeight();
            // n rises by one at a time, so a missing entry is always the next one and push_back()
            // lands at index n.
            if (sizes.size() <= n)
                sizes.push_back(extent);
            else
                sizes[n] = std::max(sizes[n], extent);
        }
    }
    for (UView* lineView : lines) {
        auto* line = cmCast<URowColumn>(lineView);
        if (!line)
            continue;
        bool row = line->getStyle() & kHorizontal;
        std::vector<UView*> items = layouterSubviews(line);
        for (size_t n = 0; n < items.size(); n++) {
            FTypes::Rect f = items[n]->getFrame();
            if (row)
                f.right = FTypes::coordinateSum(f.left, sizes[n]);
            else
                f.bottom = FTypes::coordinateSum(f.top, sizes[n]);
            items[n]->setFrame(f, true);
        }
    }
}

void UViewLayouter::onResized(UView* v, const FTypes::Rect& ob)
{
    // The shares are fractions of the container, so they are divided anew at any call, without
    // comparing sizes.
    if (style & kDistribute) {
        layout(v);
        return;
    }
    bool widthChanged = v->getWidth() != ob.getWidth(), heightChanged = v->getHeight() != ob.getHeight();
    bool row = style & kHorizontal;
    bool alongCross = row ? heightChanged : widthChanged;
    bool alongMain = row ? widthChanged : heightChanged;
    // Wrapped lines break at the height with kHorizontal and at the width without it, so only that
    // extent calls for a new layout. Clipping depends on the other one, along which a plain row or
    // column runs.
    if (alongCross && (style & kWordWrap))
        layout(v);
    else if (alongMain && (style & kClip))
        clipSubviews(v);
}

void UViewLayouter::sizeToFit(UView* v, int32_t marginRight, int32_t marginBottom)
{
    // The qualified call avoids virtual dispatch: URowColumn::sizeToFit() forwards to this method
    // and would otherwise call itself without end.
    if (style & kWordWrap)
        sizeToFitWrapped(v);
    else
        v->UView::sizeToFit(FTypes::coordinateSum(marginRight, marginX), FTypes::coordinateSum(marginBottom, marginY));
}

void UViewLayouter::sizeToFitWrapped(UView* v)
{
    std::vector<UView*> list = layouterSubviews(v);
    if (list.empty() || suspended)
        return;
    bool horizontal = style & kHorizontal;
    int32_t m = 0;
    for (UView* s : list) {
        // Clipped children are shown again and measured, so the fitted size has room for them.
        if (!(s->getFlags() & UView::kVisible))
            s->show();
        m = std::max(m, horizontal ? s->getFrame().right : s->getFrame().bottom);
    }
    // Only the direction in which the lines pile up is fitted. The other extent decided where they
    // break and stays as it is.
    FTypes::Rect n = v->getFrame();
    if (horizontal)
        n.right = FTypes::coordinateSum(n.left, m, marginX);
    else
        n.bottom = FTypes::coordinateSum(n.top, m, marginY);
    v->setNoChildLayout(true);
    layouterFitView(v, n, true);
    v->setNoChildLayout(false);
}

URowColumn::URowColumn() = default;

URowColumn::URowColumn(const FTypes::Rect& r, int32_t s)
    : UView(r)
    , UViewLayouter(s)
{
}

bool URowColumn::addView(UView* view)
{
    UView::addView(view);
    layout(this);
    return true;
}

bool URowColumn::removeView(UView* view)
{
    if (!UView::removeView(view))
        return false;
    layout(this);
    return true;
}

bool URowColumn::setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw)
{
    if (!UView::setSubviewFrame(subview, r, redraw))
        return false;
    // One child's new frame can shift its neighbours. layout() sets frames on the children
    // themselves, not through this method, which would start another layout.
    layout(this);
    return true;
}

bool URowColumn::onParentResized(const FTypes::Rect& oldBounds)
{
    UView::onParentResized(oldBounds);
    onResized(this, oldBounds);
    return true;
}

void URowColumn::sizeToFit(int32_t marginRight, int32_t marginBottom)
{
    UViewLayouter::sizeToFit(this, marginRight, marginBottom);
}

bool URowColumn::onAttach(UView* p)
{
    layout(this);
    return UView::onAttach(p);
}

bool URowColumn::addViewBefore(UView* view, UView* other)
{
    if (!UView::addView(view))
        return false;
    if (other) {
        auto& list = *subviews;
        auto at = std::find(list.begin(), list.end(), other);
        if (at != list.end()) {
            // Relies on the base class having appended the new view. The second search matters
            // when both arguments are the same view: its iterator dies with pop_back(), the search
            // then gives end(), and the view goes back on top.
            list.pop_back();
            at = std::find(list.begin(), list.end(), other);
            list.insert(at, view);
        }
    }
    layout(this);
    return true;
}

bool URowColumn::insertViewAt(UView* view, int32_t index)
{
    if (!UView::addView(view))
        return false;
    auto& list = *subviews;
    // The size already counts the new view, hence the minus one: with three earlier children,
    // indices 0 to 2 move it, and any other leaves it last.
    if (index >= 0 && index < int32_t(list.size()) - 1) {
        list.pop_back();
        list.insert(list.begin() + index, view);
    }
    layout(this);
    return true;
}

void URowColumn::setSpacing(int32_t x, int32_t y)
{
    // The base method is not virtual, so a call through UViewLayouter stores the numbers without a
    // new layout.
    UViewLayouter::setSpacing(x, y);
    layout(this);
}

void URowColumn::setMetrics(int32_t mx, int32_t my, int32_t sx, int32_t sy)
{
    UViewLayouter::setMetrics(mx, my, sx, sy);
    layout(this);
}
