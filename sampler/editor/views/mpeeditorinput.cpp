/*
 * Turns mouse, drag and key input into in-place edits of the envelope. A press is first offered to
 * the loop markers when the loop is on, then tested against the handles, which must be laid out
 * afresh beforehand; the result is a removal, an insertion, a point drag, a curvature drag or a
 * zoom drag. Each drag runs its own loop here until the button is up or a tracking step reports
 * false, writing to the envelope and notifying as it goes. Times are sums of segment durations, so
 * moving a point means changing the duration stored in the point before it. The change kind is set
 * just around a notification or for one drag, and goes back to zero afterwards.
 */
#include "sampler/editor/views/mpeeditor.h"

#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using editorviews::clampTo;
namespace mouse = editorviews::mouse;

namespace {

// Left and top edges count as inside, right and bottom do not, so two rectangles that share an
// edge never both claim a pixel.
bool mpeContains(const CRect& r, const UPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

// Works on a copy of the whole point and writes it back, so level and curve pass through
// unchanged. It does no clamping: callers bring the duration into range first.
void MPEEditor::setDuration(int32_t index, double duration)
{
    MpePoint p = envelope->getPoint(index);
    p.duration = duration;
    envelope->setPoint(index, &p);
}

void MPEEditor::clearFlagsKeepSelected()
{
    std::fill(std::begin(selectionFlags), std::end(selectionFlags), uint8_t(0));
    // The range test guards the array index; with a selected point outside 0 to 31 no flag is left
    // set.
    if (selectedPoint >= 0 && selectedPoint < kMaxPoints)
        selectionFlags[selectedPoint] = 1;
}

// The kind can be read only while the notification runs, so a listener has to query it inside the
// call.
void MPEEditor::tellChange(int32_t kind)
{
    changeKind = kind;
    editorviews::tell(this);
    changeKind = 0;
}

void MPEEditor::endGesture()
{
    // Unlike the change kind, this flag is not reset after the notification; it stays set until
    // clearGestureEnd is called.
    gestureEnd = 1;
    editorviews::tell(this);
}

bool MPEEditor::onMouseMove(const FTypes::Point& p)
{
    if (!envelope)
        return false;
    layoutHandles();
    // The incoming position is not relative to the view, whereas the handle rectangles are, so the
    // view's origin is subtracted.
    const UPoint where(p.x - getBounds().left, p.y - getBounds().top);
    int32_t cursor = mouse::kCursorArrow;
    const int32_t count = std::min(getPointCount(), int32_t(kMaxPoints));
    for (int32_t i = 0; i < count && cursor == mouse::kCursorArrow; ++i) {
        // The space between two neighbouring handles shows the up-down cursor because a drag there
        // bends the segment. On a handle the cursor shows what can move: point 0 has a fixed time,
        // and the last point has a fixed level because dragPoint holds it at zero.
        if (i > 0 && where.x > handles[i - 1].right && where.x < handles[i].left)
            cursor = mouse::kCursorUpDown;
        else if (mpeContains(handles[i], where))
            cursor = i == 0 ? mouse::kCursorUpDown : (i == count - 1 ? mouse::kCursorLeftRight : mouse::kCursorMove);
    }
    editorviews::setFrameCursor(this, cursor);
    return true;
}

bool MPEEditor::onMouseLeave(const FTypes::Point&)
{
    editorviews::setFrameCursor(this, mouse::kCursorArrow);
    return true;
}

void MPEEditor::getTooltip(FTypes::String& out, const FTypes::Point&)
{
    tooltipText = "";
    const int32_t shown = hoverPoint >= 0 ? hoverPoint : selectedPoint;
    if (envelope && shown >= 0 && shown < getPointCount()) {
        char text[160];
        const MpePoint& p = envelope->getPoint(shown);
        int32_t n = std::snprintf(text, sizeof text, "Point %d selected\n", int(selectedPoint + 1));
        // Level zero has no logarithm and gets the minus infinity text instead. A level of 0.5
        // reads -6.021 dB.
        if (p.level > 0)
            n += std::snprintf(text + n, sizeof text - size_t(n), "%2.3f dB", 20 * std::log10(p.level));
        else
            n += std::snprintf(text + n, sizeof text - size_t(n), "%s dB", kMinusInfinity);
        if (shown > 0) {
            // The time shown is the length of the segment leading to the point, not its absolute
            // position; a stored duration of 0.25 reads 2.500 sec. Point 0 has no such segment and
            // is skipped.
            n += std::snprintf(text + n, sizeof text - size_t(n), "\n%2.3f sec",
                               envelope->getPoint(shown - 1).duration * 10);
            const double c = p.curve * 100;
            // Rounds half away from zero for both signs, then prints tenths: a curve of 0.256
            // becomes 26 and reads 2.6. Values that round to zero add no text.
            const int32_t v = int32_t(c < 0 ? -std::floor(-c + 0.5) : std::floor(c + 0.5));
            if (v != 0)
                std::snprintf(text + n, sizeof text - size_t(n), ", curve %.1f", v / 10.0);
        }
        tooltipText = text;
    }
    out = tooltipText;
}

void MPEEditor::mouse(CDrawContext* context, const UPoint& where)
{
    if (!envelope)
        return;
    // The tracking code below reads points by index, so an empty envelope is asked to take a point
    // first.
    if (envelope->getCount() == 0)
        envelope->insertPoint(-1);
    const UPoint local = editorviews::toLocal(this, where);
    if ((envelope->getMode() & MultiPointEnvelope::kLoop) && trackLoopMarkers(context, local))
        return;
    trackMouse(context, local);
}

// Returns true when the press is used up here, which keeps it from reaching the handles and the
// curve.
bool MPEEditor::trackLoopMarkers(CDrawContext* context, const UPoint& where)
{
    layoutLoopMarkers();
    CRect start = loopMarkers[0];
    CRect end = loopMarkers[1];
    // Only these copies grow, by five pixels on each side, to make the markers easier to grab.
    // Where both grown areas overlap, the start marker wins.
    start.inset(-5, -5);
    end.inset(-5, -5);
    const bool onStart = mpeContains(start, where);
    const bool onEnd = !onStart && mpeContains(end, where);
    if (!onStart && !onEnd) {
        const bool tall = (options & kOptionRuler) || (envelope->getMode() & MultiPointEnvelope::kSync);
        // A press beside the markers but in the strip at the bottom is swallowed too, so it cannot
        // insert a point or bend a segment. With height 200 and margin 8 the strip starts at y 190
        // in the tall case and at 198 otherwise.
        return where.y >= size.getHeight() - (tall ? 18 : 10) + margin;
    }
    editorviews::setFrameCursor(this, mouse::kCursorLeftRight);
    const int32_t L = getLeftMargin();
    // Only a move changes the loop: a press a little off the marker keeps it.
    int32_t previousX = where.x;
    while (context->getMouseButtons() & kButtonPrimary) {
        const UPoint p = editorviews::pointerIn(this, context);
        if (p.x != previousX) {
            previousX = p.x;
            const double P = getPixelsPerUnit();
            const double t = std::max(0.0, scroll + double(p.x - L) / P);
            const int32_t count = envelope->getCount();
            const int32_t sustain = envelope->getSustainPoint();
            int32_t i = 1;
            // Finds the first point at or after the pointer's time: with points at 0, 0.2 and 0.5,
            // a time of 0.3 gives point 2. The result is then held at or before the sustain point,
            // which is why no sustain gap has to be subtracted from the time.
            while (i < count - 1 && pointTime(i) < t)
                ++i;
            i = std::min(i, sustain);
            bool changed = false;
            if (onStart) {
                // The start is kept at least one point before the end, and the other branch keeps
                // the end at least one point after the start, so a drag cannot make the two meet
                // or cross.
                i = std::min(i, envelope->getLoopEnd() - 1);
                if (i != envelope->getLoopStart()) {
                    changeKind = kChangeLoopStart;
                    envelope->setLoopStart(int16_t(i));
                    changed = true;
                }
            } else {
                i = std::max(i, envelope->getLoopStart() + 1);
                if (i != envelope->getLoopEnd()) {
                    changeKind = kChangeLoopEnd;
                    envelope->setLoopEnd(int16_t(i));
                    changed = true;
                }
            }
            // Moving the pointer without reaching another point sends no notification and no
            // repaint.
            if (changed) {
                editorviews::tell(this);
                changeKind = 0;
                editorviews::markDirty(this);
            }
        }
        if (!editorviews::trackStep(this))
            break;
    }
    editorviews::setFrameCursor(this, mouse::kCursorArrow);
    return true;
}

double MPEEditor::timeAt(int32_t x, int32_t index)
{
    const double P = getPixelsPerUnit();
    const int32_t xc = clampTo(x, getLeftMargin(), size.getWidth() - margin);
    double t = double(xc - getLeftMargin()) / P + scroll;
    if (index > envelope->getSustainPoint())
        t -= sustainGap / P;
    return t;
}

int32_t MPEEditor::trackMouse(CDrawContext* context, const UPoint& where)
{
    layoutHandles();
    const int32_t buttons = context->getClickButtons();
    const uint32_t now = getTicks();
    bool doubleClick = false;
    if (buttons == kButtonPrimary) {
        // Presses up to 299 ms apart make a pair. The unsigned subtraction stays correct when the
        // tick counter wraps, and zero means that no first click is pending, so a third quick
        // click starts a new pair.
        doubleClick = lastClickTime != 0 && now - lastClickTime <= uint32_t(kDoubleClickMs - 1);
        // A click at time 0 of the clock still starts a double click.
        lastClickTime = doubleClick ? 0 : std::max<uint32_t>(now, 1);
    } else {
        // A click with a modifier never starts a double click.
        lastClickTime = 0;
    }
    const int32_t count = envelope->getCount();
    const int32_t sustain = envelope->getSustainPoint();
    int32_t hit = -1;
    // Searched from the last point down, so where handles overlap the one with the higher index is
    // taken.
    for (int32_t i = std::min(count, int32_t(kMaxPoints)) - 1; i >= 0 && hit < 0; --i) {
        CRect r = handles[i];
        if (i == sustain)
            r.right -= 2 * margin;
        if (mpeContains(r, where))
            hit = i;
    }

    if (doubleClick && hit >= 0) {
        // The first and last points stay, at least three points remain, and point 1 stays while it
        // is the sustain point. A double click on a protected handle is still used up and does not
        // insert.
        if (hit > 0 && hit < count - 1 && count >= 4 && !(hit == 1 && sustain == 1)) {
            // The scale is read before the removal and put back after it, so the remaining curve
            // keeps its horizontal size on screen.
            const double P = getPixelsPerUnit();
            envelope->removePoint(hit);
            setPixelsPerUnit(P);
            selectedPoint = std::min(selectedPoint, envelope->getCount() - 1);
            editorviews::tell(this);
            editorviews::markDirty(this);
        }
        return 1;
    }
    if (doubleClick) {
        // A full envelope is left as it is, because the handle and flag arrays hold 32 entries.
        if (count <= kMaxPoints - 1) {
            insertAt(where);
            endGesture();
        }
        return 1;
    }
    if (hit < 0) {
        if (options & kOptionMultiSelect)
            clearFlagsKeepSelected();
        if (buttons & (kButtonMiddle | kButtonOption)) {
            if (!zoomControl)
                return 1;
            dragZoom(context, where);
        } else {
            dragCurvature(context, where, buttons);
        }
        endGesture();
        return 1;
    }

    selectedPoint = hit;
    if (!(options & kOptionMultiSelect)) {
        dragPoint(context, hit, where, buttons);
        return 1;
    }
    // A plain press on a handle that is already flagged keeps the group, since it may be the start
    // of a group drag. Reducing the selection to this one point waits until the button is released
    // without a drag.
    if (!(buttons & kButtonShift) && !selectionFlags[hit]) {
        std::fill(std::begin(selectionFlags), std::end(selectionFlags), uint8_t(0));
        selectionFlags[hit] = 1;
    }
    hoverPoint = hit;
    editorviews::markDirty(this);
    // Wait for a drag: four pixels with the button held start one.
    bool dragging = false;
    while (context->getMouseButtons() & kButtonPrimary) {
        const UPoint p = editorviews::pointerIn(this, context);
        if (std::abs(p.x - where.x) >= 4 || std::abs(p.y - where.y) >= 4) {
            dragging = true;
            break;
        }
        if (!editorviews::trackStep(this))
            break;
    }
    if (!dragging) {
        if (buttons & kButtonShift) {
            // Shift toggles the point, and the selected point then moves to the lowest flag left:
            // with 1 and 3 flagged, a Shift click on 1 leaves 3 selected. If the last flag was
            // cleared it is set again, so the selection never becomes empty this way.
            selectionFlags[hit] = selectionFlags[hit] ? 0 : 1;
            int32_t lowest = -1;
            for (int32_t k = 0; k < kMaxPoints && lowest < 0; ++k)
                if (selectionFlags[k])
                    lowest = k;
            if (lowest < 0)
                selectionFlags[selectedPoint] = 1;
            else
                selectedPoint = lowest;
        } else {
            std::fill(std::begin(selectionFlags), std::end(selectionFlags), uint8_t(0));
            selectionFlags[hit] = 1;
        }
        hoverPoint = -1;
        editorviews::markDirty(this);
        endGesture();
        return 1;
    }
    // A Shift press on an unflagged handle reaches this line without its flag, and the drag must
    // include it.
    selectionFlags[hit] = 1;
    dragPoint(context, hit, where, buttons);
    return 1;
}

void MPEEditor::insertAt(const UPoint& where)
{
    const int32_t count = envelope->getCount();
    int32_t index = count;
    // The new index is that of the first handle whose centre lies right of the click; a click
    // beyond them all appends.
    for (int32_t i = 0; i < count; ++i)
        if ((handles[i].left + handles[i].right) / 2 > where.x) {
            index = i;
            break;
        }
    if (index == 0)
        index = 1;
    // With the sustain point at 0, a click in the first segment asks for index 0, and the
    // splitting of durations below is then skipped.
    if (envelope->getSustainPoint() == 0 && index == 1)
        index = 0;
    // The time under the click before the new point changes the scale.
    const double P = getPixelsPerUnit();
    const double level = levelAt(where.y);
    const double t = timeAt(where.x, index);
    envelope->insertPoint(index);
    // An unchanged count means that nothing was inserted, so there is no new point to fill in and
    // nothing to announce.
    if (envelope->getCount() == count)
        return;
    const bool sync = envelope->getMode() & MultiPointEnvelope::kSync;
    MpePoint p = envelope->getPoint(index);
    p.level = level;
    envelope->setPoint(index, &p);
    if (index > 0) {
        const double d0 = envelope->getPoint(index - 1).duration;
        // Splits the old segment so that later points keep their times. With the previous point at
        // 0.2, duration 0.5 and a click at 0.4, the first part is 0.5 + 0.4 - 0.7 = 0.2 and the
        // new point gets the other 0.3.
        const double first = clampTo(d0 + t - pointTime(index), 0.0, 1.0);
        setDuration(index - 1, first);
        if (sync)
            snapToGrid(index - 1);
        // Read back rather than reused, because snapping may have changed it and the remainder has
        // to match.
        const double taken = envelope->getPoint(index - 1).duration;
        setDuration(index, clampTo(d0 - taken, 0.0, 1.0));
        if (sync)
            snapToGrid(index);
    }
    setPixelsPerUnit(P);
    editorviews::tell(this);
    editorviews::markDirty(this);
}

// Needs a zoom control; the caller checks for one. Both values are computed from the press
// position, so returning the pointer there restores them. In a view 400 wide, 100 pixels to the
// right lower the offset by 0.25, and moving up raises the zoom.
void MPEEditor::dragZoom(CDrawContext* context, const UPoint& where)
{
    editorviews::setFrameCursor(this, mouse::kCursorMove);
    const float O = zoomControl->getOffset();
    const float Z = zoomControl->getZoom();
    UPoint previous = where;
    for (;;) {
        const int32_t b = context->getMouseButtons();
        if (!((b & kButtonMiddle) || ((b & kButtonOption) && (b & kButtonPrimary))))
            break;
        const UPoint p = editorviews::pointerIn(this, context);
        if (p.x != previous.x || p.y != previous.y) {
            previous = p;
            const float offset = clampTo(O - float(p.x - where.x) / float(size.getWidth()), 0.0f, 1.0f);
            const float z = clampTo(Z - float(p.y - where.y) / float(size.getHeight()), 0.0f, 1.0f);
            zoomControl->setOffset(offset, context);
            zoomControl->setZoom(z, context);
        }
        if (!editorviews::trackStep(this))
            break;
    }
    editorviews::setFrameCursor(this, mouse::kCursorArrow);
}

void MPEEditor::dragCurvature(CDrawContext* context, const UPoint& where, int32_t buttons)
{
    const int32_t count = envelope->getCount();
    int32_t j = -1;
    // The segment under the press ends at the first handle whose centre is further right, and its
    // curve is stored in the point before, j - 1. A press beyond the last handle changes nothing.
    for (int32_t i = 1; i < std::min(count, int32_t(kMaxPoints)) && j < 0; ++i)
        if ((handles[i].left + handles[i].right) / 2 > where.x)
            j = i;
    if (j < 0)
        return;
    // Stays set for the whole drag, so each way out from here on has to reset it.
    changeKind = kChangeCurve;
    // Half the segment's width in pixels equals a curve change of 1; Shift doubles the distance
    // needed for finer control.
    double scale = (handles[j].right - handles[j - 1].left) / 2.0;
    if (buttons & kButtonShift)
        scale *= 2;
    if (scale <= 0)
        scale = 1;
    if (buttons & kButtonCommand) {
        envelope->setCurve(j - 1, 0.0);
        editorviews::tell(this);
        editorviews::markDirty(this);
        changeKind = 0;
        return;
    }
    const double S = envelope->getPoint(j - 1).curve;
    const bool falling = handles[j].top > handles[j - 1].top;
    editorviews::setFrameCursor(this, mouse::kCursorUpDown);
    UPoint previous = where;
    while (context->getMouseButtons() & kButtonPrimary) {
        const UPoint p = editorviews::pointerIn(this, context);
        if (p.x != previous.x || p.y != previous.y) {
            previous = p;
            const int32_t dx = p.x - where.x;
            const int32_t dy = falling ? where.y - p.y : p.y - where.y;
            // The two pointer directions are averaged and added to the curve at the press. For a
            // rising segment 100 pixels wide, 10 right and 10 down give 10 / 50, a change of 0.2.
            const double curve = clampTo(double((dx + dy) >> 1) / scale + S, -1.0, 1.0);
            envelope->setCurve(j - 1, curve);
            editorviews::tell(this);
            editorviews::markDirty(this);
        }
        if (!editorviews::trackStep(this))
            break;
    }
    editorviews::setFrameCursor(this, mouse::kCursorArrow);
    changeKind = 0;
}

void MPEEditor::dragPoint(CDrawContext* context, int32_t i, const UPoint& where, int32_t buttons)
{
    hoverPoint = -1;
    tellChange(kChangeDragBegins);
    const UPoint centre(handles[i].left + margin, handles[i].top + margin);
    // The distance between press and handle centre is kept through the drag, so the point does not
    // jump to the pointer.
    const UPoint grab(where.x - centre.x, where.y - centre.y);
    editorviews::HandleDrag drag(centre);
    // Where the pointer is now: a wait for the drag may have moved it.
    UPoint pointer = editorviews::pointerIn(this, context);
    int32_t held = buttons;
    bool first = true;
    double previousT = 0.0;
    double stepRef = 0.0;
    bool groupStarted = false;
    const int32_t H = plotHeight();
    for (;;) {
        const UPoint p(pointer.x - grab.x, pointer.y - grab.y);
        int32_t cursor = mouse::kCursorArrow;
        UPoint next = drag.follow(p, held, &cursor);
        editorviews::setFrameCursor(this, cursor);
        next.x = std::max(next.x, margin);
        next.y = clampTo(next.y, margin, margin + H);
        if (first) {
            hoverPoint = i;
            editorviews::markDirty(this);
        }
        const int32_t count = envelope->getCount();
        // Point 0 has no segment before it, so its time cannot be dragged.
        if (next.x != drag.position.x && i > 0) {
            const double t = timeAt(next.x, i);
            const bool sync = envelope->getMode() & MultiPointEnvelope::kSync;
            int32_t flagged = 0;
            for (uint8_t f : selectionFlags)
                flagged += f ? 1 : 0;
            if ((options & kOptionMultiSelect) && (held & kButtonCommand) && flagged >= 2) {
                // The first group pass only records the reference time, which makes its movement
                // zero.
                if (!groupStarted) {
                    previousT = t;
                    stepRef = t;
                    groupStarted = true;
                }
                double d = t - previousT;
                if (sync) {
                    const double step = 1.0 / grid.stepsPerUnit;
                    if (std::fabs(t - stepRef) < step)
                        d = 0;
                    else {
                        // On the grid the group advances one step per pass once the pointer is at
                        // least a step from the reference, even if it has jumped further.
                        d = t - stepRef > 0 ? step : -step;
                        stepRef = t;
                    }
                }
                previousT = t;
                if (d != 0)
                    for (int32_t k = 1; k < std::min(count, int32_t(kMaxPoints)); ++k)
                        if (selectionFlags[k])
                            moveSegmentEnd(k - 1, k >= i ? d : -d);
            } else if (timeEditMode == 0) {
                // Mode 0 changes just the segment before the point, so all later points shift
                // along with it. The other modes let the following segment absorb the change.
                setDuration(i - 1, clampTo(envelope->getPoint(i - 1).duration + t - pointTime(i), 0.0, 1.0));
                if (sync)
                    snapToGrid(i - 1);
            } else {
                moveSegmentEnd(i - 1, t - pointTime(i));
            }
            changeKind = i == 1 ? kChangeTime1 : (i == 2 ? kChangeTime2 : (i == count - 1 ? kChangeTimeLast : 0));
            editorviews::tell(this);
            changeKind = 0;
            hoverPoint = i;
            editorviews::markDirty(this);
        }
        if (next.y != drag.position.y) {
            double u = H > 0 ? clampTo(double(margin + H - next.y) / H, 0.0, 1.0) : 0.0;
            if (i == count - 1)
                u = 0;
            if (options & kOptionMultiSelect) {
                // Read before the loop, which overwrites this very point. The shift is applied to
                // cube roots, so flagged points move equally far on screen: if the dragged point
                // goes from 0.5 to 0.6, another at 0.3 (level 0.027) goes to 0.4 (level 0.064).
                const double vi = std::cbrt(envelope->getPoint(i).level);
                for (int32_t k = 0; k < std::min(count, int32_t(kMaxPoints)); ++k)
                    if (selectionFlags[k] || k == i) {
                        MpePoint q = envelope->getPoint(k);
                        const double moved = std::cbrt(q.level) + u - vi;
                        q.level = clampTo(moved * moved * moved, 0.0, 1.0);
                        envelope->setPoint(k, &q);
                    }
            } else {
                MpePoint q = envelope->getPoint(i);
                q.level = u * u * u;
                envelope->setPoint(i, &q);
            }
            changeKind = i == envelope->getSustainPoint() ? kChangeSustainLevel : 0;
            editorviews::tell(this);
            hoverPoint = i;
            changeKind = 0;
            editorviews::markDirty(this);
        }
        drag.position = next;
        first = false;
        if (!editorviews::nextPass(this, context, held))
            break;
        if (!(held & kButtonPrimary))
            break;
        pointer = editorviews::pointerIn(this, context);
    }
    editorviews::setFrameCursor(this, mouse::kCursorArrow);
    // The value boxes stay while the secondary button or Control is held.
    editorviews::waitWhileHeld(this, context, kButtonSecondary | kButtonControl);
    hoverPoint = -1;
    editorviews::markDirty(this);
}

void MPEEditor::snapToGrid(int32_t a)
{
    if (!envelope || a < 0 || a >= envelope->getCount())
        return;
    const int32_t sustain = envelope->getSustainPoint();
    // The end of segment a is what gets aligned. From the sustain point on, time is counted from
    // that point, so the release part has its own grid origin.
    double e = pointTime(a + 1);
    if (a >= sustain)
        e -= pointTime(sustain);
    const double step = 1.0 / grid.stepsPerUnit;
    // With 20 steps per unit, an end at 0.37 is 7.4 steps and rounds to 7, or 0.35; the excess of
    // 0.02 is then taken off the duration.
    const double off = e - step * int32_t(e / step + 0.5);
    setDuration(a, std::max(0.0, envelope->getPoint(a).duration - off));
}

// Moves point a + 1 by d and takes the same amount from the following segment, so the points after
// that stay put. If point a + 1 is the last one, nothing has to compensate.
void MPEEditor::moveSegmentEnd(int32_t a, double d)
{
    const int32_t count = envelope->getCount();
    if (a < 0 || a + 1 >= count)
        return;
    const bool sync = envelope->getMode() & MultiPointEnvelope::kSync;
    if (sync) {
        const int32_t sustain = envelope->getSustainPoint();
        double e = pointTime(a + 1);
        if (a >= sustain)
            e -= pointTime(sustain);
        const double step = 1.0 / grid.stepsPerUnit;
        const double target = e + d;
        d = step * int32_t(target / step + 0.5) - e;
    }
    const bool hasNext = a + 1 < count - 1;
    double limit = d;
    if (hasNext) {
        double nd = envelope->getPoint(a + 1).duration;
        if (nd < 0.001)
            nd = 0;
        // To the right there is only as much room as the next segment is long; to the left, only
        // until that segment reaches its maximum of 1.
        limit = d > 0 ? nd : -(1 - nd);
    }
    if (std::fabs(d) > std::fabs(limit))
        d = sync ? 0 : limit;
    const double old = envelope->getPoint(a).duration;
    const double now = clampTo(old + d, 0.0, 1.0);
    setDuration(a, now);
    // The change actually made, after clamping, is what the next segment gives up. Durations 0.3
    // and 0.1 with d = 0.25 become 0.4 and 0.
    const double made = envelope->getPoint(a).duration - old;
    if (hasNext)
        setDuration(a + 1, clampTo(envelope->getPoint(a + 1).duration - made, 0.0, 1.0));
}

// Returns 1 for a key used here and -1 for one left to others.
int32_t MPEEditor::onKeyDown(VstKeyCode& key)
{
    if (!envelope)
        return -1;
    const int32_t count = envelope->getCount();
    switch (key.virt) {
    case 1:
    case 3:
    case 22: {
        const double P = getPixelsPerUnit();
        bool removed = false;
        // Goes from the last point down, so a removal does not shift the indices still to be
        // visited. First, last and sustain points are skipped, and the loop stops at three points.
        for (int32_t i = envelope->getCount() - 1; i >= 0; --i) {
            if (!isPointSelected(i) || i == 0 || i == envelope->getCount() - 1 || i == envelope->getSustainPoint())
                continue;
            if (envelope->getCount() <= 3)
                break;
            envelope->removePoint(i);
            removed = true;
        }
        if (removed) {
            setPixelsPerUnit(P);
            selectedPoint = std::min(selectedPoint, envelope->getCount() - 1);
            // The flags are kept by index and would mark the wrong points after a removal.
            if (options & kOptionMultiSelect)
                clearFlagsKeepSelected();
            editorviews::tell(this);
            editorviews::markDirty(this);
            editorviews::refreshTooltip(this);
        }
        return 1;
    }
    case 11:
    case 13: {
        const bool left = key.virt == 11;
        if (left ? selectedPoint > 0 : selectedPoint < count - 1) {
            selectedPoint += left ? -1 : 1;
            if (options & kOptionMultiSelect) {
                // With modifier bit 1 the earlier flags stay, so stepping extends the selection.
                if (!(key.modifier & 1))
                    std::fill(std::begin(selectionFlags), std::end(selectionFlags), uint8_t(0));
                selectionFlags[selectedPoint] = 1;
            }
            editorviews::markDirty(this);
            editorviews::refreshTooltip(this);
        }
        return 1;
    }
    default:
        break;
    }
    const int32_t ch = key.character;
    if (ch == 'a' && key.modifier == 8) {
        if (!(options & kOptionMultiSelect))
            return -1;
        // Sets all 32 flags, including those beyond the current point count.
        std::fill(std::begin(selectionFlags), std::end(selectionFlags), uint8_t(1));
        editorviews::markDirty(this);
        editorviews::refreshTooltip(this);
        return 1;
    }
    if ((ch == 'a' || ch == 'A') && key.modifier == 9) {
        selectedPoint = 0;
        std::fill(std::begin(selectionFlags), std::end(selectionFlags), uint8_t(0));
        editorviews::markDirty(this);
        editorviews::refreshTooltip(this);
        return 1;
    }
    if (ch == 'g' || ch == 'h') {
        if (!zoomControl)
            return -1;
        // One press moves a twentieth of the full 0 to 1 range: the offset when the modifier is
        // exactly 1, otherwise the zoom.
        const float delta = ch == 'g' ? -0.05f : 0.05f;
        if (key.modifier == 1)
            zoomControl->setOffset(clampTo(zoomControl->getOffset() + delta, 0.0f, 1.0f), nullptr);
        else
            zoomControl->setZoom(clampTo(zoomControl->getZoom() + delta, 0.0f, 1.0f), nullptr);
        return 1;
    }
    return -1;
}
