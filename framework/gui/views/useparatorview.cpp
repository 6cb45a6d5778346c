/*
 * Moves a bar between two groups of views and resizes both groups with it. Dragging, resetting,
 * loading a stored position and the corrections after a resize all go through moveBy, which shifts
 * the end of the first views, the start of the second views, the companions and the bar itself by
 * one amount. A chained horizontal bar also carries along the horizontal bars above it, which
 * collectChain finds anew for each use. The lists hold plain pointers without references, so a
 * listed view has to stay alive as long as the bar may use it.
 */
#include "framework/gui/views/useparatorview.h"

#include "framework/base/cmarray.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/usprite.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"

#include <algorithm>

namespace {

// Set while a chain moves, so the chained moves start no chains of their own.
bool separatorChainMoving = false;

// Translated the first time a separator shows it.
ULiteral separatorTooltipCell { "Reset Position with a Double Click" };

void separatorDrawGhost(UDrawPort* port, USprite* sprite)
{
    port->setBrush(UBrush(9));
    port->fillRect(sprite->getRect());
}

// An index outside the list, negative included, gives null, so asking for item 0 also tests for an
// empty list.
UView* separatorListItem(const std::vector<UView*>& list, int32_t i)
{
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : nullptr;
}

} // namespace

USeparatorView::USeparatorView()
{
    flags |= kStoredWithWindow;
}

// The copy lists the same views as the other, not clones of them. kDragging is dropped, because
// the drag loop that clears it runs on the other bar. The film strip gets a reference of its own,
// which the destructor releases.
USeparatorView::USeparatorView(const USeparatorView& other)
    : UView(other)
    , firstViews(other.firstViews)
    , secondViews(other.secondViews)
    , companions(other.companions)
    , style(other.style & ~kDragging)
    , minSize1(other.minSize1)
    , minSize2(other.minSize2)
    , homePosition(other.homePosition)
    , filmStrip(other.filmStrip)
    , drawRoutine(other.drawRoutine)
{
    if (filmStrip)
        filmStrip->incRef();
}

// Adjusts the gap between two views and takes that gap as the bar's frame. With either view
// missing, the layout is skipped and the bar keeps the frame it has.
USeparatorView::USeparatorView(UView* first, UView* second, int32_t s, UFilmStrip* strip)
    : style(s)
    , filmStrip(strip)
{
    flags |= kStoredWithWindow | kLayoutAlways;
    if (first)
        firstViews.push_back(first);
    if (second)
        secondViews.push_back(second);
    if (filmStrip)
        filmStrip->incRef();
    if (style & kTileStrip)
        drawRoutine = isHorizontal() ? DrawRoutine::tileHorizontally : DrawRoutine::tileVertically;
    if (style & kResetOnDoubleClick)
        setTooltip(translateLiteral(separatorTooltipCell));
    if (!first || !second)
        return;
    if (style & kFixedSecond)
        minSize2 = first->getFrame().getWidth();
    else if (style & kFixedFirst)
        minSize1 = second->getFrame().getWidth();

    // The bar is attached like the view that keeps its size, so the two stay together at one side
    // while the other view takes up the change. Under kStretchFirst it goes with the second view,
    // otherwise with the first.
    const bool horizontal = isHorizontal();
    int16_t startSide = horizontal ? int16_t(kAttachLeft | kAttachTop | kAttachRight)
                                   : int16_t(kAttachLeft | kAttachTop | kAttachBottom);
    int16_t endSide = horizontal ? int16_t(kAttachLeft | kAttachRight | kAttachBottom)
                                 : int16_t(kAttachTop | kAttachRight | kAttachBottom);
    UView* stretching = nullptr;
    if (style & kStretchFirst) {
        second->setAttachment(endSide);
        setAttachment(endSide);
        stretching = first;
    } else {
        first->setAttachment(startSide);
        setAttachment(startSide);
        stretching = second;
    }

    // Worked out in 64 bits: a skin's unbounded size ("*") puts an edge at
    // the end of the coordinate range, where a gap or the bar's thickness
    // added would wrap.
    FTypes::Rect r1 = first->getFrame(), r2 = second->getFrame();
    // These refer into r1 and r2, so the edges written back below also reach the rectangles
    // applied to the views and the bar's own frame.
    int32_t& firstEnd = horizontal ? r1.bottom : r1.right;
    int32_t& secondStart = horizontal ? r2.top : r2.left;
    int64_t end1 = firstEnd;
    int64_t start2 = secondStart;
    const int64_t t = (style & kThin) ? 3 : 5;
    int64_t g = start2 - end1;
    const int64_t stripSize = filmStrip ? (horizontal ? filmStrip->getHeight() : filmStrip->getWidth()) : 0;
    // Makes the gap exactly as large as the strip, also when the views overlap. Edges 100 and 104
    // with a strip of 7 give d = 3: the first view then ends at 99 and the second starts at 106.
    // Taking d - d / 2 for the second share keeps the odd pixel.
    if (filmStrip && stripSize != g) {
        const int64_t d = stripSize - g;
        if (style & kAdjustSecondOnly)
            start2 += d;
        else if (style & kAdjustFirstOnly)
            end1 -= d;
        else {
            end1 -= d / 2;
            start2 += d - d / 2;
        }
    } else {
        if (g < 0) {
            if (style & kAdjustSecondOnly)
                start2 += -g;
            else if (style & kAdjustFirstOnly)
                end1 -= -g;
            else {
                end1 -= -g / 2;
                start2 += -g / 2;
            }
            g = 0;
        }
        if (g < t) {
            if (style & kAdjustSecondOnly)
                start2 += t;
            else if (style & kAdjustFirstOnly)
                end1 -= t;
            else {
                const int64_t s2 = start2;
                end1 = s2 - g / 2 - t / 2;
                start2 = s2 - g / 2 + t / 2;
            }
        }
    }
    firstEnd = FTypes::clampCoordinate(end1);
    secondStart = FTypes::clampCoordinate(start2);
    if (!(style & kAdjustSecondOnly))
        applyFrame(first, r1, true);
    if (!(style & kAdjustFirstOnly))
        applyFrame(second, r2, true);
    stretching->setAttachment(int16_t(kAttachMask));

    // Along its length the bar covers only what both views share: views from 0 to 200 and from 20
    // to 220 give a bar from 20 to 200.
    FTypes::Rect bar;
    if (horizontal)
        bar.set(std::max(r1.left, r2.left), r1.bottom, std::min(r1.right, r2.right), r2.top);
    else
        bar.set(r1.right, std::max(r1.top, r2.top), r2.left, std::min(r1.bottom, r2.bottom));
    frame = bar;
    resetBounds();
}

// Just the film strip holds a reference to give back; the listed views are dropped without a
// release.
USeparatorView::~USeparatorView()
{
    if (filmStrip)
        filmStrip->release();
    firstViews.clear();
    secondViews.clear();
    companions.clear();
}

// Ignored under kFixedFirst, so a size taken in the constructor stays.
void USeparatorView::setMinSize1(int32_t size)
{
    if (!(style & kFixedFirst))
        minSize1 = size;
}

void USeparatorView::setMinSize2(int32_t size)
{
    if (!(style & kFixedSecond))
        minSize2 = size;
}

// With adjust, the view's end is first made level with that of the front view. moveBy shifts the
// ends by equal amounts, so they stay level, but a difference present at the start stays too.
void USeparatorView::addFirstView(UView* view, bool adjust)
{
    if (!view)
        return;
    if (adjust && !firstViews.empty()) {
        FTypes::Rect r = view->getFrame();
        (isHorizontal() ? r.bottom : r.right) = endOf(firstViews.front()->getFrame());
        applyFrame(view, r, true);
    }
    firstViews.push_back(view);
}

void USeparatorView::addSecondView(UView* view, bool adjust)
{
    if (!view)
        return;
    if (adjust && !secondViews.empty()) {
        FTypes::Rect r = view->getFrame();
        (isHorizontal() ? r.top : r.left) = startOf(secondViews.front()->getFrame());
        applyFrame(view, r, true);
    }
    secondViews.push_back(view);
}

void USeparatorView::addCompanion(UView* view)
{
    if (view)
        companions.push_back(view);
}

UView* USeparatorView::getFirstView(int32_t i) const
{
    return separatorListItem(firstViews, i);
}

UView* USeparatorView::getSecondView(int32_t i) const
{
    return separatorListItem(secondViews, i);
}

UView* USeparatorView::getCompanion(int32_t i) const
{
    return separatorListItem(companions, i);
}

// Also accepts a different object that isEqual takes for the same; holdsViewPointer compares
// addresses alone.
bool USeparatorView::holdsView(const UView* view) const
{
    for (const auto* list : { &firstViews, &secondViews, &companions })
        for (UView* v : *list)
            if (v == view || (v && view && v->isEqual(view)))
                return true;
    return false;
}

bool USeparatorView::holdsViewPointer(const UView* view) const
{
    for (const auto* list : { &firstViews, &secondViews, &companions })
        if (std::find(list->begin(), list->end(), view) != list->end())
            return true;
    return false;
}

int32_t USeparatorView::getPosition() const
{
    return startOf(frame);
}

void USeparatorView::applyFrame(UView* view, const FTypes::Rect& r, bool redraw)
{
    if (UView* p = view->getParent())
        p->setSubviewFrame(view, r, redraw);
    else
        view->setFrame(r, redraw);
}

// With delta 20, a first view ending at 100 ends at 120 and a second view starting at 105 starts
// at 125. Minimum sizes are not tested here: onMouseDown and onParentResized work out their limits
// before they call.
void USeparatorView::moveBy(int32_t delta, bool redraw)
{
    if (!delta)
        return;
    UWindow* w = getWindow();
    // Starts as true, so that without a window the closing block is skipped. With one, only the
    // call that began the deferral redraws; moves nested in a chain find it already set and leave
    // the redraw to the outer call.
    bool wasDeferred = true;
    if (w) {
        wasDeferred = w->isUpdateDeferred();
        w->setUpdateDeferred(true);
    }
    // Upwards the bars above go first and make room; downwards this bar goes first and they
    // follow. Where one bar's second view is the next bar's first, the view between them thus
    // grows before it shrinks back, and is not squeezed on the way.
    if ((style & kChained) && delta < 0)
        moveChain(delta);
    const bool horizontal = isHorizontal();
    for (UView* v : firstViews) {
        FTypes::Rect r = v->getFrame();
        (horizontal ? r.bottom : r.right) += delta;
        applyFrame(v, r, redraw);
    }
    for (UView* v : secondViews) {
        FTypes::Rect r = v->getFrame();
        (horizontal ? r.top : r.left) += delta;
        applyFrame(v, r, redraw);
    }
    for (UView* v : companions) {
        FTypes::Rect r = v->getFrame();
        r.offset(horizontal ? 0 : delta, horizontal ? delta : 0);
        applyFrame(v, r, redraw);
    }
    FTypes::Rect own = frame;
    own.offset(horizontal ? 0 : delta, horizontal ? delta : 0);
    applyFrame(this, own, redraw);
    if ((style & kChained) && delta > 0)
        moveChain(delta);
    if (w && !wasDeferred) {
        // Flushed while updates are still deferred, so that what the flush changes is drawn by the
        // one redraw below.
        if (gDependencies)
            gDependencies->flushDeferred(nullptr);
        w->setUpdateDeferred(false);
        w->redrawWindow(true);
    }
}

void USeparatorView::resetPosition()
{
    moveBy(homePosition - getPosition(), true);
}

// Sorted from top to bottom, so front() is the topmost bar, on which the limits in onMouseDown and
// onParentResized rely. A vertical bar, or one without a parent, has an empty chain.
std::vector<USeparatorView*> USeparatorView::collectChain() const
{
    std::vector<USeparatorView*> chain;
    if (!parent || !isHorizontal() || !parent->getSubviews())
        return chain;
    for (UView* v : *parent->getSubviews()) {
        auto* s = cmCast<USeparatorView>(v);
        if (s && s != this && s->isHorizontal() && s->frame.top < frame.top)
            chain.push_back(s);
    }
    std::sort(chain.begin(), chain.end(),
              [](const USeparatorView* a, const USeparatorView* b) { return a->frame.top < b->frame.top; });
    return chain;
}

// Keeps the order described in moveBy: the topmost first on the way up, the nearest first on the
// way down. Without the flag a chained bar would carry those above it again: with three chained
// bars, moving the lowest by 10 would shift the topmost by 20.
void USeparatorView::moveChain(int32_t delta)
{
    if (separatorChainMoving || !parent)
        return;
    std::vector<USeparatorView*> chain = collectChain();
    separatorChainMoving = true;
    if (delta < 0)
        for (USeparatorView* s : chain)
            s->moveBy(delta, true);
    else
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (*it)->moveBy(delta, true);
    separatorChainMoving = false;
}

bool USeparatorView::storeAttributes(FAttributes& list) const
{
    list.setIntAttribute("Position", getPosition());
    return true;
}

// Moves by the difference instead of setting the frame, so that the listed views come along: a
// stored 150 at position 120 becomes a move by 30. Without the attribute the bar stays where it
// is.
bool USeparatorView::loadAttributes(FAttributes& list)
{
    int32_t stored = 0;
    if (list.getInt("Position", stored) && stored != getPosition())
        moveBy(stored - getPosition(), true);
    return true;
}

bool USeparatorView::draw(const FTypes::Rect& update)
{
    if (style & kThin)
        return true;
    UDrawPort port(this);
    FTypes::Rect client = getClientRect();
    if (filmStrip) {
        URect area(client), clip(update);
        switch (drawRoutine) {
        case DrawRoutine::stretch:
            port.drawBitmapPart(filmStrip, FTypes::Rect(0, 0, filmStrip->getWidth(), filmStrip->getHeight()), client,
                                4);
            break;
        case DrawRoutine::tileHorizontally:
            UBitmap::drawTiledHorizontally(&port, filmStrip, area, clip);
            break;
        case DrawRoutine::tileVertically:
            UBitmap::drawTiledVertically(&port, filmStrip, area, clip);
            break;
        }
        return true;
    }
    if (UScheme* scheme = getScheme())
        scheme->drawSeparatorBar(port, client, !isHorizontal());
    return true;
}

bool USeparatorView::onMouseDown(const FTypes::Point& p)
{
    if (style & kDisabledBar)
        return false;
    UWindowServices& services = UWindowServices::get();
    // The parent is asked first and can carry out the reset itself by answering 1; any other
    // answer sends the bar to homePosition.
    if ((style & kResetOnDoubleClick) && services.isDoubleClick()) {
        FMessage reset("Reset Position");
        reset.setObject("Separator", this, 0);
        if (!parent || parent->receiveMessage(&reset) != 1)
            resetPosition();
        return true;
    }
    UWindow* w = getWindow();
    if (!w)
        return false;
    FMessage begin("Begin Manipulation");
    w->receiveMessage(&begin);
    // Stays set for the whole loop, so that onParentResized makes no corrections against the drag
    // and onMouseLeave keeps the cursor.
    style |= kDragging;
    const bool live = style & kLive;
    const bool horizontal = isHorizontal();

    // Limits and pointer are compared in window coordinates, since nothing requires the listed
    // views to share the bar's parent.
    auto windowStart = [&](UView* v) {
        FTypes::Point o;
        v->frameToWindow(o);
        return horizontal ? o.y : o.x;
    };
    int32_t lower = 0, upper = 0;
    if (UView* f = getFirstView(0))
        lower = windowStart(f) + minSize1;
    if ((style & kChained) && horizontal) {
        std::vector<USeparatorView*> chain = collectChain();
        if (!chain.empty() && !firstViews.empty()) {
            // In a chain the room upwards comes from the topmost first view. If this bar's first
            // view ends at 400 and the topmost view is 120 high with a minimum of 50, the bar can
            // rise by 70, to 330.
            USeparatorView* top = chain.front();
            if (UView* topFirst = top->getFirstView(0)) {
                int32_t firstEnd = windowStart(firstViews.front()) + sizeOf(firstViews.front()->getFrame());
                lower = firstEnd - (sizeOf(topFirst->getFrame()) - top->minSize1);
            }
        }
    }
    int32_t e = 0;
    if (UView* s = getSecondView(0))
        e = windowStart(s) + sizeOf(s->getFrame());
    upper = e - minSize2;
    if (style & kFixedSecond)
        upper = lower + minSize2;
    else if (style & kFixedFirst)
        lower = e - minSize2 - minSize1;

    FTypes::Rect barInWindow = getFrameExtent();
    {
        FTypes::Point o;
        frameToWindow(o);
        barInWindow.offset(o.x, o.y);
    }
    USprite* sprite = nullptr;
    // Without kLive the views stay put while a sprite shows the target; the summed distance is
    // applied in one moveBy after the loop.
    if (!live) {
        FTypes::Point start(barInWindow.left, barInWindow.top);
        sprite = new USprite(w, barInWindow, 0, separatorDrawGhost, start, this);
        sprite->moveTo(nullptr, start);
        sprite->show(nullptr, nullptr);
    }
    // The distance from the bar's edge to the pressed point, taken off the pointer so that the bar
    // does not jump: pressed 2 below the top, a pointer at 302 asks for 300.
    const int32_t clickOffset = horizontal ? p.y + bounds.top : p.x + bounds.left;
    const int32_t startPosition = horizontal ? barInWindow.top : barInWindow.left;
    int32_t last = startPosition;
    int32_t accumulated = 0;
    while (getMouseButtons() && services.trackIdle()) {
        FTypes::Point m;
        w->getMousePosition(m);
        int32_t wanted = (horizontal ? m.y : m.x) - clickOffset;
        if (wanted < lower)
            wanted = lower;
        else if (wanted > upper)
            wanted = upper;
        // Compared after clamping, so pointer movement beyond a limit causes no further moves.
        if (wanted == last)
            continue;
        int32_t change = wanted - last;
        last = wanted;
        accumulated += change;
        if (live)
            moveBy(change, true);
        else
            sprite->moveTo(nullptr, FTypes::Point(barInWindow.left + (horizontal ? 0 : accumulated),
                                                  barInWindow.top + (horizontal ? accumulated : 0)));
    }
    if (sprite) {
        sprite->hide(nullptr);
        sprite->release();
        if (accumulated)
            moveBy(accumulated, true);
    }
    style &= ~kDragging;
    FMessage end("End Manipulation");
    w->receiveMessage(&end);
    return true;
}

bool USeparatorView::onMouseEnter(const FTypes::Point&)
{
    if (style & kDisabledBar)
        return false;
    setCursor(isHorizontal() ? 9 : 8);
    return true;
}

// The cursor is given up only while this bar still owns it, so one set by another view is left
// alone.
bool USeparatorView::onMouseLeave(const FTypes::Point&)
{
    if (!(style & kDragging)) {
        UView* owner = nullptr;
        if (UWindowServices::get().getCursor(owner) >= 0 && owner == this)
            setCursor(-2);
    }
    return true;
}

// Restores a minimum size when the other view can spare the room. Minimums of 100 and 150 with
// sizes 80 and 200 give a = 20; the second view keeps 180, so the bar moves by 20.
bool USeparatorView::onParentResized(const FTypes::Rect& oldBounds)
{
    UView::onParentResized(oldBounds);
    if (style & kDragging)
        return true;
    UView* f = getFirstView(0);
    UView* s = getSecondView(0);
    if (f && s) {
        int32_t size1 = sizeOf(f->getFrame()), size2 = sizeOf(s->getFrame());
        int32_t a = 0;
        bool allowed = false;
        if (size1 < minSize1) {
            a = minSize1 - size1;
            allowed = size2 - a >= minSize2;
        }
        // Reached when the first view is not short or the second cannot spare the room. Moving
        // this bar down takes the chain along, so the topmost first view grows by its shortfall.
        if (!allowed && isHorizontal() && (style & kChained)) {
            std::vector<USeparatorView*> chain = collectChain();
            if (!chain.empty()) {
                USeparatorView* top = chain.front();
                if (UView* topFirst = top->getFirstView(0)) {
                    int32_t shortfall = top->minSize1 - top->sizeOf(topFirst->getFrame());
                    if (shortfall > 0) {
                        a = shortfall;
                        allowed = size2 - a >= minSize2;
                    }
                }
            }
        }
        if (!allowed)
            a = 0;
        // Tested last and overrides the result above: a short second view asks for a negative
        // move. When both views are too short, the first cannot give way and the bar stays.
        if (size2 < minSize2) {
            a = size2 - minSize2;
            allowed = size1 + a >= minSize1;
        }
        if (a != 0 && allowed)
            moveBy(a, true);
    }
    if (FTypes::Rect(bounds) == oldBounds && !(style & kThin))
        invalidate();
    return true;
}

bool USeparatorView::onAttach(UView* p)
{
    // -1 stands for a home position not taken yet. The first attachment records it, and later ones
    // leave it for resetPosition.
    if (homePosition == -1)
        homePosition = getPosition();
    return UView::onAttach(p);
}
