/*
 * Keeps a client view's frame in step with two scroll values and fits the clip, the bars and the
 * value ranges around it. Layout runs one way: a changed size reaches updateAutoBars, which adds
 * or removes bars; these refit the clip and end in updateScrollRanges, which gives the values
 * their steps and limits. Movement runs the other way: wheel, drag and step calls set a value, and
 * its notice arrives in update, which shifts the client's frame and the pixels. A scrolled client
 * thus stands at the negated offset, while hOffset and vOffset remember the last offset handled.
 * build has to run first, because the layout methods use the clip without a null test.
 */
#include "framework/gui/views/uscrollview.h"

#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

namespace {

// Control kind of a scroll bar in the scheme's factory; bar orientations.
constexpr int32_t kScrollBarKind = 4;
constexpr int32_t kScrollHorizontal = 0;
constexpr int32_t kScrollVertical = 1;
// A bar shorter than this gives up its inset strips.
constexpr int32_t kScrollAccessoryLength = 60;
// The automatic bars come only when the client is this much larger.
constexpr int32_t kScrollHysteresis = 16;
// The middle button's bit in a mouse event; the hand cursor while it drags
// the content; no cursor of the view's own.
constexpr int32_t kScrollMiddleButton = 2;
constexpr int32_t kScrollHandCursor = 5;
constexpr int32_t kScrollNoCursor = -2;

void scrollHandValue(UView* bar, UValue* value)
{
    if (auto* control = dynamic_cast<ISchemeControl*>(bar))
        control->setSchemeControlValue(value);
}

} // namespace

UScrollView::UScrollView()
    : UScrollView(FTypes::Rect(0, 0, 100, 100), 0)
{
}

UScrollView::UScrollView(const FTypes::Rect& frame, uint64_t style, UView* client, int32_t headerHeight)
    : UView(frame, "scroll")
    , style(style)
    , client(client)
    , headerHeight(headerHeight)
{
    // Without an application scheme the current one supplies the metric. The height has to be
    // settled before build, because getClipRect places the clip below the header.
    if (this->headerHeight == -1) {
        UScheme* app = UScheme::getApplicationScheme();
        this->headerHeight = (app ? app : UScheme::getCurrent())->getMetric(15);
    }
    build();
}

// The delegated constructor has already run build, so the ranges fit the cloned client when the
// positions are set at the end. A client whose clone is null leaves the copy without content.
UScrollView::UScrollView(const UScrollView& other)
    : UScrollView(other, other.client ? other.client->clone() : nullptr)
{
    if (other.header)
        if (UView* copy = other.header->clone())
            setHeaderView(copy);
    copyScrollPositions(other);
}

// Steps and insets are copied ahead of build, which already computes ranges and bar rectangles
// from them. The values and bars are not copied: build makes this view's own, so the two views
// scroll independently.
UScrollView::UScrollView(const UScrollView& other, UView* client)
    : UView(other)
    , style(other.style)
    , client(client)
    , headerHeight(other.headerHeight)
    , barInsets(other.barInsets)
    , hStep(other.hStep)
    , vStep(other.vStep)
    , hWheel(other.hWheel)
    , vWheel(other.vWheel)
{
    build();
    setSmallBars(other.smallBars);
    if (other.clip)
        clip->setBackground(*other.clip->getBackground());
}

void UScrollView::copyScrollPositions(const UScrollView& other)
{
    if (other.hValue)
        setHScrollPosition(other.getHScrollPosition());
    if (other.vValue)
        setVScrollPosition(other.getVScrollPosition());
}

// Makes the parts in the order they need each other: the bounds give the clip its rectangle, the
// bars are created on the values, and addBars resizes the clip. updateAutoBars comes last, since
// it compares the finished clip with the client.
void UScrollView::build()
{
    resetBounds();
    UScheme* scheme = getScheme();
    clip = new UScrollClient(getClipRect(), scheme->getBrush(22), style & kPaintAroundClient);
    clip->setAttachment(kAttachLeft | kAttachTop | kAttachRight | kAttachBottom);
    if (client)
        clip->addView(client);
    addView(clip);
    for (UValue** slot : { &hValue, &vValue }) {
        auto* value = new UScrollValue;
        // The view follows its values as they change, not at the next idle pass.
        value->setImmediateNotify(true);
        value->addDependent(this);
        *slot = value;
    }
    uint64_t bars = style & (kHorizontalBar | kVerticalBar);
    this->style &= ~bars;
    if (bars)
        addBars(bars);
    updateAutoBars();
}

UScrollView::~UScrollView()
{
    // The view leaves the dependents before its reference goes: a value that lives on with another
    // holder would otherwise still send notices to a destroyed view. A slot is null when update
    // has seen its value destroyed.
    for (UValue* value : { hValue, vValue })
        if (value) {
            value->removeDependent(this);
            value->release();
        }
    hValue = vValue = nullptr;
    // The client stays its owner's when it was replaced; the first one is ours.
}

// The small width is a cap: a scheme metric of 15 gives 11, while a metric of 9 stays 9.
int32_t UScrollView::barWidth() const
{
    const int32_t normal = getScheme()->getMetric(6);
    return smallBars ? std::min(normal, kSmallBarWidth) : normal;
}

void UScrollView::setSmallBars(bool small)
{
    if (small == smallBars)
        return;
    // Set before the layout, because the bar and clip rectangles both depend on barWidth. The clip
    // changes size with them, so the ranges are computed last.
    smallBars = small;
    layoutBars();
    clip->setFrame(getClipRect(), true);
    updateScrollRanges();
}

void UScrollView::resetBounds()
{
    // The bounds shrink by the frame's thickness: a view 100 wide with kSchemeFrame gets bounds
    // from 2 to 98. That style wins when both frame bits are set.
    int32_t inset = (style & kSchemeFrame) ? 2 : (style & kGroupFrame) ? 1 : 0;
    bounds.set(inset, inset, frame.getWidth() - inset, frame.getHeight() - inset);
}

// Finds whether the view ends in the bottom right corner of a window with a size grip, where the
// bars must stop short. With bars 15 wide in a 400 by 300 window, the view's corner has to lie
// beyond 385 and 285.
void UScrollView::updateCornerFlag()
{
    corner = false;
    UWindow* window = getWindow();
    if (!window || !(window->getStyle() & UWindow::kSizeGrip))
        return;
    FTypes::Point p(getWidth(), getHeight());
    localToWindow(p);
    int32_t s = barWidth();
    corner = p.x > window->getWidth() - s && p.y > window->getHeight() - s;
}

// Leaves room for bars that exist, not for bars the style merely asks for. Whoever creates or
// removes a bar must therefore set the clip's frame again: in a view 200 wide, a vertical bar of
// 15 ends the clip at 185.
FTypes::Rect UScrollView::getClipRect() const
{
    int32_t s = barWidth();
    return FTypes::Rect(0, (style & kHeader) ? headerHeight : 0, getWidth() - (vBar ? s : 0),
                        getHeight() - (hBar ? s : 0));
}

// The right end gives way once to the vertical bar or the window's corner, even when both apply.
// Insets of -1 and 0 alike leave no strip. Width 200, bars of 15, a vertical bar and insets 20 and
// 30 give a bar from 20 to 155.
FTypes::Rect UScrollView::getHBarRect()
{
    updateCornerFlag();
    int32_t s = barWidth();
    return FTypes::Rect(barInsets.left > 0 ? barInsets.left : 0, getHeight() - s,
                        getWidth() - ((vBar || corner) ? s : 0) - (barInsets.right > 0 ? barInsets.right : 0),
                        getHeight());
}

FTypes::Rect UScrollView::getVBarRect()
{
    updateCornerFlag();
    int32_t s = barWidth();
    return FTypes::Rect(getWidth() - s, ((style & kHeader) ? headerHeight : 0) + (barInsets.top > 0 ? barInsets.top : 0),
                        getWidth(),
                        getHeight() - ((hBar || corner) ? s : 0) - (barInsets.bottom > 0 ? barInsets.bottom : 0));
}

void UScrollView::layoutBars()
{
    for (int32_t axis = 0; axis < 2; axis++) {
        UView* bar = axis == 0 ? hBar : vBar;
        if (!bar)
            continue;
        FTypes::Rect r = axis == 0 ? getHBarRect() : getVBarRect();
        if (style & kBarAccessories) {
            // Views in the inset strips show while the bar is long enough.
            int32_t length = axis == 0 ? r.getWidth() : r.getHeight();
            bool show = length >= kScrollAccessoryLength;
            int32_t before = axis == 0 ? barInsets.left : barInsets.top;
            int32_t after = axis == 0 ? barInsets.right : barInsets.bottom;
            int32_t end = axis == 0 ? r.right : r.bottom;
            // A copy is walked, so that a change to the subviews during show or hide does not
            // disturb the loop.
            std::vector<UView*> list(*subviews);
            for (UView* v : list) {
                if (v == clip || v == hBar || v == vBar)
                    continue;
                int32_t at = axis == 0 ? v->getFrame().left : v->getFrame().top;
                bool inStrip = (before > 0 && at >= 0 && at < before) || (after > 0 && at >= end && at < end + after);
                if (inStrip && bool(v->getFlags() & kVisible) != show)
                    show ? v->show() : v->hide();
            }
            // With the strips hidden the bar takes back their length: a bar of 50 between insets
            // of 20 and 30 becomes 100 long. The threshold is tested on the length without the
            // strips, so the longer bar does not bring them back at the next layout.
            if (!show) {
                if (axis == 0) {
                    r.left = 0;
                    r.right = getWidth() - ((vBar || corner) ? barWidth() : 0);
                } else {
                    r.top = (style & kHeader) ? headerHeight : 0;
                    r.bottom = getHeight() - ((hBar || corner) ? barWidth() : 0);
                }
            }
        }
        bar->setFrame(r, true);
    }
}

// Returns whether a bar was made. The style bits stay set even when the scheme returns no control,
// so hBar and vBar, not the style, tell whether a bar is there.
bool UScrollView::addBars(uint64_t bits)
{
    style |= bits;
    bool added = false;
    UScheme* scheme = getScheme();
    if ((bits & kHorizontalBar) && !hBar) {
        // The control is created on a value whose maximum is at least 10. updateScrollRanges then
        // puts in the computed limit, unless there is no client or the axis keeps its own range.
        if (auto* v = cmCast<UScrollValue>(hValue))
            v->setMax(std::max(v->getMax(), 10));
        hBar = scheme->createControl(kScrollBarKind, getHBarRect(), kScrollHorizontal, hValue, nullptr);
        if (hBar) {
            hBar->setAttachment(kAttachLeft | kAttachRight | kAttachBottom);
            addView(hBar);
            added = true;
        }
    }
    if ((bits & kVerticalBar) && !vBar) {
        if (auto* v = cmCast<UScrollValue>(vValue))
            v->setMax(std::max(v->getMax(), 10));
        vBar = scheme->createControl(kScrollBarKind, getVBarRect(), kScrollVertical, vValue, nullptr);
        if (vBar) {
            vBar->setAttachment(kAttachTop | kAttachRight | kAttachBottom);
            addView(vBar);
            added = true;
        }
    }
    if (added) {
        // A horizontal bar made first got its rectangle while the vertical one was still missing,
        // so both are laid out again. Then the clip shrinks, and the ranges follow from its new
        // size.
        layoutBars();
        clip->setFrame(getClipRect(), true);
        updateScrollRanges();
    }
    if (bits == kBarAccessories)
        layoutBars();
    return added;
}

// Takes the axis back to its start before the bar goes, so no content stays scrolled away without
// a bar to reach it. Setting the value moves the client through update; setting the frame as well
// covers an axis without a value.
bool UScrollView::removeBars(uint64_t bits)
{
    style &= ~bits;
    bool removed = false;
    if ((bits & kHorizontalBar) && hBar) {
        if (hValue)
            hValue->setValue(0);
        if (client)
            client->setFrame(FTypes::Rect(0, client->getFrame().top, client->getFrame().getWidth(),
                                          client->getFrame().bottom),
                             false);
        removeView(hBar);
        hBar->release();
        hBar = nullptr;
        removed = true;
    }
    if ((bits & kVerticalBar) && vBar) {
        if (vValue)
            vValue->setValue(0);
        if (client)
            client->setFrame(FTypes::Rect(client->getFrame().left, 0, client->getFrame().right,
                                          client->getFrame().getHeight()),
                             false);
        removeView(vBar);
        vBar->release();
        vBar = nullptr;
        removed = true;
    }
    if (removed) {
        layoutBars();
        clip->setFrame(getClipRect(), true);
        // The clip has grown by the bar's width, so a smaller client is stretched to fill it: one
        // of 190 in a clip now 200 wide becomes 200. A larger client keeps its size.
        if (client) {
            FTypes::Rect c = client->getFrame();
            if (c.getWidth() < clip->getWidth())
                c.right = c.left + clip->getWidth();
            if (c.getHeight() < clip->getHeight())
                c.bottom = c.top + clip->getHeight();
            client->setFrame(c, false);
        }
        updateScrollRanges();
    }
    return removed;
}

// The two tests leave a dead zone between them, so that a client close to the clip's size does not
// make the bars come and go. With a clip 300 wide, a client up to 300 removes the bar, one from
// 317 adds it, and 301 to 316 changes nothing.
void UScrollView::updateAutoBars()
{
    if (!client || updatingBars)
        return;
    updatingBars = true;
    uint64_t add = 0, remove = 0;
    if (style & kAutoHorizontalBar) {
        if (clip->getWidth() >= client->getFrame().getWidth())
            remove |= hBar ? uint64_t(kHorizontalBar) : 0;
        else if (clip->getWidth() < client->getFrame().getWidth() - kScrollHysteresis && !hBar)
            add |= kHorizontalBar;
    }
    if (style & kAutoVerticalBar) {
        if (clip->getHeight() >= client->getFrame().getHeight())
            remove |= vBar ? uint64_t(kVerticalBar) : 0;
        else if (clip->getHeight() < client->getFrame().getHeight() - kScrollHysteresis && !vBar)
            add |= kVerticalBar;
    }
    bool changedBars = false;
    // One call either adds or removes: after an addition the clip is smaller, so a removal decided
    // from the old size may no longer hold. addBars and removeBars compute the ranges themselves
    // when they change a bar; otherwise that is done here.
    if (add)
        changedBars = addBars(add);
    if (!changedBars && remove)
        changedBars = removeBars(remove);
    if (!changedBars)
        updateScrollRanges();
    updatingBars = false;
}

// Derives steps, view size and maximum from the clip and client sizes. In pixels, a clip of 200
// over a client of 1000 gives a line of 40, a page of 180 and a maximum of 800.
void UScrollView::updateScrollRanges()
{
    if (!client)
        return;
    for (int32_t axis = 0; axis < 2; axis++) {
        UValue* value = axis == 0 ? hValue : vValue;
        if (!value || (style & (axis == 0 ? kOwnHorizontalRange : kOwnVerticalRange)))
            continue;
        int32_t visible = axis == 0 ? clip->getWidth() : clip->getHeight();
        int32_t content = axis == 0 ? client->getFrame().getWidth() : client->getFrame().getHeight();
        int32_t k = axis == 0 ? hStep : vStep;
        // With a step the axis counts units. Content rounds up, so that a partial last unit can be
        // reached, and the visible part rounds down: step 20, client 1005 and clip 210 give 51
        // units, 10 visible, a page of 9 and a maximum of 41.
        if (k > 0) {
            content = (content + k - 1) / k;
            visible = visible / k;
        }
        int32_t d = std::max(visible, 1), e = std::max(content, 1);
        if (auto* scroll = cmCast<UScrollValue>(value)) {
            scroll->setLineStep(k > 0 ? 1 : d / 5);
            scroll->setPageStep(d - d / 10);
            int32_t view = std::min(d, e);
            scroll->setViewSize(view);
            scroll->setMax(e - view);
        } else {
            value->setMax(d < e ? e - d : 0);
        }
    }
}

void UScrollView::update(CmObject* sender, int32_t message)
{
    // A value being destroyed is just forgotten; releasing it here would touch an object that is
    // already going away.
    if (sender && (sender == hValue || sender == vValue) && message == kDestroyed) {
        (sender == hValue ? hValue : vValue) = nullptr;
        return;
    }
    if (!sender || (sender != hValue && sender != vValue)) {
        UView::update(sender, message);
        return;
    }
    if (!client)
        return;
    // The shift comes from where the client really stands, not from the last offset. A client at
    // left -10 and a new offset of 30 give dx 20 and a new left of -30; a client already at -30
    // gives 0 and is not moved twice.
    int32_t dx = 0, dy = 0;
    if (hValue) {
        int32_t offset = hStep > 0 ? hValue->getValue() * hStep : hValue->getValue();
        if (offset != hOffset) {
            dx = offset + client->getFrame().left;
            hOffset = offset;
        }
    }
    if (vValue) {
        int32_t offset = vStep > 0 ? vValue->getValue() * vStep : vValue->getValue();
        if (offset != vOffset) {
            dy = offset + client->getFrame().top;
            vOffset = offset;
        }
    }
    UWindow* window = getWindow();
    bool shown = window && isVisible();
    if (dx == 0 && dy == 0) {
        if (shown)
            UWindowServices::get().triggerMouseMove();
        return;
    }
    // The header lies outside the clip and does not move with the client. With kHeaderFollows it
    // takes part in the horizontal shift, while vertical scrolling leaves it in place.
    if (dx && header && (style & kHeaderFollows)) {
        FTypes::Rect h = header->getFrame();
        h.left -= dx;
        header->setFrame(h, false);
        if (shown)
            header->invalidate();
    }
    if (UView* text = UWindowServices::get().getTextInputView())
        if (!(style & kKeepTextInput) && text->isDescendantOf(this))
            UWindowServices::get().endTextInput();
    FTypes::Rect c = client->getFrame();
    c.offset(-dx, -dy);
    client->setFrame(c, false);
    if (!shown)
        return;
    FTypes::Rect visible;
    // Moving pixels helps only while some of the old ones stay in view; a shift by the clip's
    // whole width or height leaves none. Deferred updates, kNoBitCopy and a clip without a visible
    // rectangle also lead to a full redraw.
    bool kept = std::abs(dx) < clip->getWidth() && std::abs(dy) < clip->getHeight();
    if (isUpdateDeferred() || (style & kNoBitCopy) || !kept || !clip->getVisibleRect(visible)) {
        clip->invalidate();
    } else {
        // The pixels still shown move; only what they uncover is drawn again.
        UDrawPort port(clip);
        port.scrollRect(visible, FTypes::Point(-dx, -dy));
    }
    // Other content lies under the pointer now.
    UWindowServices::get().triggerMouseMove();
}

int32_t UScrollView::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("ContextMenu"))
        return 0;
    if (!message->isName("Wheel"))
        return client ? client->receiveMessage(message) : 0;
    if (!client)
        return 0;
    int64_t distance = message->getInt("Distance");
    int64_t axis = message->getInt("Axis");
    int32_t modifiers = UInputState::getKeyModifiers();
    bool horizontal = (modifiers & (UInputState::kShift | UInputState::kCommand)) || (style & kWheelHorizontal)
                      || axis == 2 || !vValue;
    if (!horizontal) {
        // The amount starts in pixels and becomes units when the axis has a step. Without a set
        // amount a fifth of the clip is taken: height 300 at step 20 is 15 units, so a distance of
        // 1 moves by 3. A positive distance lowers the position.
        int32_t amount = vWheel > 0 ? vWheel : clip->getHeight();
        if (vStep > 0)
            amount /= vStep;
        if (vWheel <= 0)
            amount /= 5;
        vValue->setValueNotify(vValue->getValue() - int32_t(amount * distance));
    } else if (hValue) {
        int32_t amount = hWheel > 0 ? hWheel : clip->getWidth();
        if (hStep > 0)
            amount /= hStep;
        if (hWheel <= 0)
            amount /= 5;
        hValue->setValueNotify(hValue->getValue() - int32_t(amount * distance));
    }
    return 1;
}

bool UScrollView::drawBackground(const FTypes::Rect&)
{
    if (!(style & (kSchemeFrame | kGroupFrame)))
        return true;
    UDrawPort port(this);
    // The frame lies outside the bounds, so the port has to use the coordinates of the whole
    // frame.
    port.useFrameCoordinates();
    FTypes::Rect r = getFrameExtent();
    if (style & kSchemeFrame) {
        r.inset(-2);
        getScheme()->drawFieldFrame(port, r, corner || (hBar && vBar));
    } else {
        getScheme()->drawGroupBox(port, r, nullptr);
    }
    return true;
}

// The whole drag runs inside this call, until the buttons are up or trackIdle returns false.
// WillScroll and ScrollDone reach the window as a pair around it, so the loop must be left by
// break, not by return.
bool UScrollView::onMouseDown(const FTypes::Point& p)
{
    if (!(UInputState::getEventMouseButtons() & kScrollMiddleButton))
        return UView::onMouseDown(p);
    UWindow* window = getWindow();
    if (!window)
        return false;
    // The middle button drags the content like a sheet of paper.
    UWindowServices& services = UWindowServices::get();
    FMessage willScroll("WillScroll");
    window->receiveMessage(&willScroll);
    FTypes::Point start;
    services.getMousePosition(start);
    int32_t hStart = getHScrollPosition(), vStart = getVScrollPosition();
    UView* cursorOwner = nullptr;
    int32_t cursor = services.getCursor(cursorOwner);
    setCursor(kScrollHandCursor);
    FTypes::Point last = start;
    for (;;) {
        FTypes::Point now;
        services.getMousePosition(now);
        // Positions are counted from the start of the drag, so movement beyond the end of the
        // range does not add up. Starting at position 100 with the pointer at 200, a pointer at
        // 170 asks for 130, and back at 200 it asks for 100 again.
        if (now != last) {
            if (vValue)
                vValue->setValueNotify(vStart + start.y - now.y);
            if (hValue)
                hValue->setValueNotify(hStart + start.x - now.x);
            last = now;
        }
        if (!services.getMouseButtons() || !services.trackIdle())
            break;
    }
    if (cursor != kScrollNoCursor && cursorOwner)
        services.setCursor(cursorOwner, cursor);
    else
        setCursor(kScrollNoCursor);
    FMessage done("ScrollDone");
    window->receiveMessage(&done);
    return true;
}

// Bars are decided before they are laid out, with the window's updates held back meanwhile. The
// earlier deferral state is restored rather than cleared, since a caller may have set it.
bool UScrollView::onParentResized(const FTypes::Rect& oldBounds)
{
    UView::onParentResized(oldBounds);
    UWindow* window = getWindow();
    if (!window) {
        updateAutoBars();
        layoutBars();
        return true;
    }
    bool wasDeferred = window->isUpdateDeferred();
    window->setUpdateDeferred(true);
    updateAutoBars();
    layoutBars();
    if (hBar && vBar) {
        // The square between the bars belongs to neither: it is drawn anew.
        int32_t s = barWidth();
        FTypes::Rect corner(getWidth() - s, getHeight() - s, getWidth(), getHeight());
        if (style & kSchemeFrame) {
            corner.right += 2;
            corner.bottom += 2;
            // After growth the rectangle reaches back far enough to cover the old square too: 30
            // more in width moves its left edge 30 further left.
            corner.left -= std::max(0, getWidth() - oldBounds.getWidth());
            corner.top -= std::max(0, getHeight() - oldBounds.getHeight());
        }
        FTypes::Point origin(corner.left, corner.top);
        localToWindow(origin);
        corner.offset(origin.x - corner.left, origin.y - corner.top);
        window->invalidRect(corner);
    }
    window->setUpdateDeferred(wasDeferred);
    return true;
}

bool UScrollView::setContentView(UView* view)
{
    if (client)
        clip->removeView(client);
    client = view;
    if (view)
        clip->addView(view);
    // The new client is taken as unscrolled. With the old offsets left in place, update would take
    // an unchanged value for one it has already applied.
    hOffset = vOffset = 0;
    updateAutoBars();
    return true;
}

// Refused without kHeader, since the clip then leaves no room above it. A replaced header is
// released, unlike a replaced client, so the view takes over the caller's reference. Null removes
// the header.
bool UScrollView::setHeaderView(UView* view)
{
    if (!(style & kHeader))
        return false;
    if (header) {
        removeView(header);
        header->release();
    }
    header = view;
    if (view)
        addView(view);
    return true;
}

// The height moves the top of both the clip and the vertical bar. updateAutoBars follows the new
// clip frame, because a lower clip may now need a bar.
void UScrollView::setHeaderHeight(int32_t pixels)
{
    headerHeight = pixels;
    clip->setFrame(getClipRect(), true);
    layoutBars();
    updateAutoBars();
}

// The view takes its own reference, so the caller keeps its own. An existing bar is handed the new
// value before updateAutoBars, which may change that value's range. With null the axis reads as
// position 0.
void UScrollView::setAxisValue(UValue*& slot, UValue* value, UView* bar)
{
    if (value == slot)
        return;
    if (value)
        value->addRef();
    if (slot) {
        slot->removeDependent(this);
        slot->release();
    }
    slot = value;
    if (value)
        value->addDependent(this);
    if (bar)
        scrollHandValue(bar, value);
    updateAutoBars();
}

void UScrollView::setHScrollValue(UValue* value)
{
    setAxisValue(hValue, value, hBar);
}

void UScrollView::setVScrollValue(UValue* value)
{
    setAxisValue(vValue, value, vBar);
}

int32_t UScrollView::getHScrollPosition() const
{
    return hValue ? hValue->getValue() : 0;
}

int32_t UScrollView::getVScrollPosition() const
{
    return vValue ? vValue->getValue() : 0;
}

void UScrollView::setHScrollPosition(int32_t position)
{
    if (hValue)
        hValue->setValue(position);
}

void UScrollView::setVScrollPosition(int32_t position)
{
    if (vValue)
        vValue->setValue(position);
}

// A step above 0 makes a position count units of that many pixels: position 3 at step 20 is an
// offset of 60. With 0 or less, positions are pixels.
bool UScrollView::setStepSize(int32_t horizontal, int32_t vertical)
{
    hStep = horizontal;
    vStep = vertical;
    updateAutoBars();
    updateScrollRanges();
    return true;
}

void UScrollView::setWheelAmounts(int32_t horizontal, int32_t vertical)
{
    hWheel = horizontal;
    vWheel = vertical;
}

// A number below -1 leaves its side unchanged, so a caller can set one side alone.
void UScrollView::setHBarInsets(int32_t left, int32_t right)
{
    if (left >= -1)
        barInsets.left = left;
    if (right >= -1)
        barInsets.right = right;
    layoutBars();
    updateAutoBars();
}

void UScrollView::setVBarInsets(int32_t top, int32_t bottom)
{
    if (top >= -1)
        barInsets.top = top;
    if (bottom >= -1)
        barInsets.bottom = bottom;
    layoutBars();
    updateAutoBars();
}

// Needs a UScrollValue, because a plain UValue has no line or page step; for one of those the cast
// gives null and the call fails. Axis -2 with page set lowers the vertical position by the page
// step.
bool UScrollView::scrollBy(int32_t axis, bool page)
{
    auto* value = cmCast<UScrollValue>(std::abs(axis) == 1 ? hValue : vValue);
    if (!value)
        return false;
    int32_t step = page ? value->getPageStep() : value->getLineStep();
    value->setValue(value->getValue() + (axis < 0 ? -step : step));
    return true;
}

bool UScrollView::scrollByLine(int32_t axis)
{
    return scrollBy(axis, false);
}

bool UScrollView::scrollByPage(int32_t axis)
{
    return scrollBy(axis, true);
}

void UScrollView::setBackground(const UBrush& brush)
{
    if (clip)
        clip->setBackground(brush);
}

UBrush* UScrollView::getBackground() const
{
    return clip ? clip->getBackground() : UView::getBackground();
}

// Converts the point from this view into the clip and from there into the client, whose shifted
// frame accounts for the scrolling.
bool UScrollView::clientContainsPoint(const FTypes::Point& p) const
{
    if (!client)
        return false;
    FTypes::Point q = p;
    clip->parentToLocal(q);
    client->parentToLocal(q);
    return client->containsPoint(q);
}

int32_t UScrollView::getClipWidth() const
{
    return clip ? clip->getFrame().getWidth() : 0;
}

int32_t UScrollView::getClipHeight() const
{
    return clip ? clip->getFrame().getHeight() : 0;
}
