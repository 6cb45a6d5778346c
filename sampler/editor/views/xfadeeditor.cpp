/*
 * Shows a four-point cross-fade curve and lets the mouse change it. layout turns the curve's
 * points into handle rectangles, which both the drawing and the hit test use, so it runs before
 * either. mouse passes a press on a handle to dragPoint and one between the points of a sloping
 * part to dragCurve; both loop until the button is released, writing to the curve and telling the
 * listener as they go. hoverPoint and curveHandle are set during a drag and choose what the value
 * box shows.
 */
#include "sampler/editor/views/xfadeeditor.h"

#include "framework/gui/draw/udrawdevice.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using editorviews::clampTo;
namespace mouse = editorviews::mouse;

// The curve is kept as a plain pointer and not deleted by the view; null is allowed and leaves
// just the background. labelRow is the height of the text row under the plot, 0 when that row is
// not drawn, and has to agree with the test for the labels in drawInto.
XFadeEditor::XFadeEditor(const URect& size, CControlListener* listener, int32_t tag, XFadeEnvelope* curve,
                         CBitmap* background, int32_t options)
    : CControl(size, listener, tag, background)
    , curve(curve)
    , options(options)
    , labelRow((options & (kReadOnly | kNoLabels)) ? 0 : 13)
{
}

XFadeEditor::~XFadeEditor() { delete offscreen; }

bool XFadeEditor::attached(CView* parent) { return CControl::attached(parent); }

bool XFadeEditor::removed(CView* parent)
{
    delete offscreen;
    offscreen = nullptr;
    return CControl::removed(parent);
}

// A curvature of 0.25 reads "2.5"; the limits are written without a decimal.
std::string XFadeEditor::formatCurve(float curvature)
{
    const float v = curvature * 10.0f;
    if (v >= 10.0f)
        return "10";
    if (v <= -10.0f)
        return "-10";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", double(v));
    return text;
}

std::string XFadeEditor::valueText() const
{
    if (!curve)
        return "";
    // A bend being dragged takes precedence over a point. Handle 0 stands for the rising bend, the
    // other one for the falling bend.
    if (curveHandle >= 0)
        return formatCurve(curveHandle == 0 ? curve->getCurveIn() : curve->getCurveOut());
    if (hoverPoint < 0)
        return "";
    char text[32];
    // Dividing by 512 brings the level from 0..65535 to 0..127, the same scale as the position.
    std::snprintf(text, sizeof text, "%d - %d", int(curve->getX(hoverPoint)), int(curve->getY(hoverPoint) / 512));
    return text;
}

void XFadeEditor::layout()
{
    if (!curve)
        return;
    const int32_t pw = size.getWidth() - 2 * margin;
    const int32_t ph = size.getHeight() - 2 * margin - labelRow;
    for (int32_t i = 0; i < 4; ++i) {
        // No margin is added because a handle is 2 * margin wide: its left edge lies one margin
        // before its centre. In a view 264 wide with margin 5, pw is 254, so position 64 gives
        // left 128 and centre 133, which is 5 + 128.
        const int32_t left = int32_t(curve->getX(i) / 127.0 * pw + 0.5);
        const int32_t top = int32_t((1.0 - curve->getY(i) / 65535.0) * ph + 0.5);
        handles[i] = CRect(left, top, left + 2 * margin, top + 2 * margin);
    }
}

void XFadeEditor::draw(CDrawContext* given)
{
    // Drawn in the view's own coordinates and copied over in one step.
    COffscreenContext picture(this, size.getWidth(), size.getHeight(), backgroundColor);
    drawInto(&picture);
    picture.copyFrom(given, size);
    setDirty(false);
}

void XFadeEditor::drawInto(CDrawContext* c)
{
    const int32_t w = size.getWidth();
    const int32_t h = size.getHeight();
    if (background)
        background->draw(c, URect(0, 0, w, h), UPoint(size.left, size.top));
    else {
        c->setFillColor(backgroundColor);
        c->fillRect(URect(0, 0, w, h));
    }
    if (!curve)
        return;
    // The curve may have changed since the last drawing, so the handles are worked out again
    // before their centres are used.
    layout();
    const bool editable = !(options & kReadOnly);
    const int32_t left = margin, top = margin, right = w - margin, bottom = h - margin - labelRow;
    const int32_t pw = right - left, ph = bottom - top;
    c->setLineWidth(1);
    c->setFrameColor(gridColor);
    c->drawRect(URect(left, top, right, bottom));
    const float dy = float(ph) * 0.25f, dx = float(pw) * 0.25f;
    for (int32_t k = 1; k <= 3; ++k) {
        const int32_t y = bottom - int32_t(float(k) * dy);
        c->drawLine(left, y, right - 1, y);
        const int32_t x = right - int32_t(float(k) * dx);
        c->drawLine(x, top, x, bottom - 1);
    }
    c->drawLine(left, bottom, right, top);

    UDrawDevice* device = c->device;
    UPen saved;
    if (device) {
        // The whole pen is saved, so the antialiasing, colour and width set for the curve are
        // undone together before the handles are drawn.
        saved = device->getPen();
        device->getPen().antialias = true;
    }
    c->setFrameColor(lineColor);
    c->setLineWidth(2);
    if (device)
        device->getPen().antialias = true;
    auto centre = [&](int32_t i) { return UPoint(handles[i].left + margin, handles[i].top + margin); };
    // Before point 0 the curve is shown flat at that point's level, and after point 3 likewise.
    c->drawLine(margin, centre(0).y, centre(0).x, centre(0).y);
    for (int32_t i = 1; i < 4; ++i) {
        const UPoint a = centre(i - 1), b = centre(i);
        if (a.x < 0 && b.x < 0)
            continue;
        const float bend = i == 1 ? curve->getCurveIn() : (i == 3 ? curve->getCurveOut() : 0.0f);
        // A bend is traced pixel by pixel where it can show; the plateau, a zero bend and parts of
        // 3 pixels or less in either direction become straight lines.
        if (i != 2 && bend != 0.0f && std::abs(b.x - a.x) > 3 && std::abs(b.y - a.y) > 3) {
            const int32_t span = b.x - a.x;
            c->moveTo(a);
            for (int32_t j = 0; j < span; ++j) {
                // Runs from 0 on the first pixel to exactly 1 on the last: with a span of 101, j =
                // 50 gives 0.5. The height below uses the same rounding as layout plus the margin,
                // so the curve meets the handle centres.
                const float u = span > 1 ? float(j) / float(span - 1) : 0.0f;
                const int32_t level = curve->evaluate(i == 1, u);
                const int32_t y = int32_t((1.0 - level / 65535.0) * ph + 0.5) + margin;
                c->lineTo(UPoint(a.x + j, y));
            }
            c->lineTo(b);
        } else {
            c->drawLine(a.x, a.y, b.x, b.y);
        }
    }
    c->drawLine(centre(3).x, centre(3).y, right, centre(3).y);
    if (device)
        device->setPen(saved);
    c->setLineWidth(1);

    // Drawn after the curve so that their fill covers the line. Read-only handles are a pixel
    // smaller on each side.
    for (int32_t i = 0; i < 4; ++i) {
        CRect r = handles[i];
        r.inset(editable ? 1 : 2);
        c->setFrameColor(editable && i == selectedPoint ? selectedFrame : lineColor);
        c->setFillColor(backgroundColor);
        c->fillRect(r);
        c->drawRect(r);
    }
    if (editable && (hoverPoint >= 0 || curveHandle >= 0)) {
        c->setFont(font);
        c->setFontColor(lineColor);
        c->setFrameColor(lineColor);
        // The index cannot be negative: curveHandle is -1, 0 or 2, and when it is -1 the test
        // above has made sure that hoverPoint is set.
        const CRect& r = handles[curveHandle == 0 ? 0 : (curveHandle == 2 ? 2 : hoverPoint)];
        const int32_t bw = curveHandle >= 0 ? 23 : 56;
        CRect box(r.right, r.top, r.right + bw, r.bottom);
        // Moves the box to the handle's other side. With w = 264 and a handle from 254 to 264, the
        // box from 264 to 320 shifts by -66 and ends at 254.
        if (box.right > w)
            box.offset(r.left - box.right, 0);
        if (box.bottom >= h)
            box.offset(0, -1);
        CColor fill = backgroundColor;
        fill.alpha = 180;
        c->setFillColor(fill);
        c->fillRect(box);
        c->drawRect(box);
        c->drawString(valueText().c_str(), box, 0, 0);
    }
    if (editable && !(options & kNoLabels)) {
        c->setFont(font);
        c->setFontColor(lineColor);
        const int32_t cell = w / 4;
        char text[32];
        for (int32_t i = 0; i < 4; ++i) {
            // Points 0 and 2 start the two bent parts, so their labels also carry the bend.
            if (i == 0 || i == 2)
                std::snprintf(text, sizeof text, "%d (%.1f)", int(curve->getX(i)),
                              double((i == 0 ? curve->getCurveIn() : curve->getCurveOut()) * 10.0f));
            else
                std::snprintf(text, sizeof text, "%d", int(curve->getX(i)));
            c->drawString(text, URect(i * cell, h - 13, (i + 1) * cell, h), 0, 0);
        }
    }
}

void XFadeEditor::mouse(CDrawContext* context, const UPoint& where)
{
    if (!getMouseEnabled() || (options & kReadOnly) || !curve)
        return;
    const UPoint p = editorviews::toLocal(this, where);
    layout();
    const int32_t buttons = context->getMouseButtons();
    // Searched from the last point down, the reverse of the drawing order, so that of overlapping
    // handles the one on top is taken.
    for (int32_t i = 3; i >= 0; --i) {
        const CRect& r = handles[i];
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
            dragPoint(context, i, p, buttons);
            return;
        }
    }
    // Here just the horizontal position counts, at any height. A press over the plateau or outside
    // the points does nothing.
    if (handles[0].left < p.x && p.x < handles[1].left)
        dragCurve(context, p, buttons, 0);
    else if (handles[2].left < p.x && p.x < handles[3].left)
        dragCurve(context, p, buttons, 2);
}

void XFadeEditor::dragCurve(CDrawContext* context, const UPoint& where, int32_t buttons, int32_t part)
{
    curveHandle = part;
    // The curve takes both bends at once, so the one not being dragged is passed back unchanged.
    auto setBend = [&](float v) {
        if (part == 0)
            curve->setCurves(v, curve->getCurveOut());
        else
            curve->setCurves(curve->getCurveIn(), v);
    };
    if (buttons & kButtonCommand) {
        setBend(0.0f);
        editorviews::tell(this);
        editorviews::markDirty(this);
    }
    // Read after the reset above, so a drag that follows a command-click starts from the reset
    // bend and does not bring back the old one.
    const float S = part == 0 ? curve->getCurveIn() : curve->getCurveOut();
    double divisor = size.getHeight() / 2.0;
    if (buttons & kButtonShift)
        divisor *= 2;
    // Decides which vertical direction raises the bend: upwards when the part's first point is
    // higher on screen, else downwards.
    const bool firstAbove = handles[part].top < handles[part + 1].top;
    UPoint previous = where;
    while (context->getMouseButtons() & kButtonPrimary) {
        const UPoint p = editorviews::pointerIn(this, context);
        if (p.x != previous.x || p.y != previous.y) {
            previous = p;
            // Measured from the press and added to the starting bend, so rounding does not build
            // up over the moves. In a view 100 high, 20 pixels right and 10 in the raising
            // direction give 30 >> 1 = 15, and 15 / 50 adds 0.3; with shift held at the press it
            // is 0.15.
            const int32_t u = (p.x - where.x) + (firstAbove ? where.y - p.y : p.y - where.y);
            setBend(float(clampTo(double(u >> 1) / divisor + S, -1.0, 1.0)));
            editorviews::tell(this);
            editorviews::markDirty(this);
        }
        if (!editorviews::trackStep(this))
            break;
    }
    // Takes the value box away again, whichever way the loop ended.
    curveHandle = -1;
    editorviews::markDirty(this);
}

void XFadeEditor::dragPoint(CDrawContext* context, int32_t i, const UPoint& where, int32_t buttons)
{
    selectedPoint = i;
    hoverPoint = -1;
    const UPoint centre(handles[i].left + margin, handles[i].top + margin);
    // The distance between the pointer and the handle's centre, taken off each pointer position so
    // that the handle does not jump when it is grabbed off centre.
    const UPoint grab(where.x - centre.x, where.y - centre.y);
    const int32_t left = margin, top = margin;
    const int32_t pw = size.getWidth() - 2 * margin;
    const int32_t ph = size.getHeight() - 2 * margin - labelRow;
    editorviews::HandleDrag drag(centre);
    UPoint pointer = where;
    int32_t held = buttons;
    bool first = true;
    for (;;) {
        const UPoint p(pointer.x - grab.x, pointer.y - grab.y);
        UPoint next = drag.follow(p, held);
        // On the right x is limited further down, not here, so drag.position can run past the plot
        // while the point stays at its end.
        next.x = std::max(next.x, margin);
        next.y = clampTo(next.y, margin, margin + ph);
        // Shows the value box on the first pass, before the pointer has moved.
        if (first) {
            hoverPoint = i;
            editorviews::markDirty(this);
        }
        if (next.x != drag.position.x || next.y != drag.position.y) {
            const int32_t x = clampTo(next.x, left, left + pw);
            const int32_t y = clampTo(next.y, top, top + ph);
            // The top of the plot gives 65535 and the bottom 0; halfway down a height of 100 gives
            // 32767. The tests for ph and pw avoid a division by zero in a very small view.
            const int32_t level = ph > 0 ? int32_t((1.0 - double(y - top) / ph) * 65535) : 0;
            int32_t xv = pw > 0 ? int32_t(double(x - left) / pw * 127) : 0;
            // The end points keep their position but can still change level.
            if ((options & kFixedEnds) && (i == 0 || i == 3))
                xv = curve->getX(i);
            curve->setPoint(uint32_t(i), xv, level, true);
            editorviews::tell(this);
            hoverPoint = i;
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
    // hoverPoint is cleared after this wait, so the value box stays up until it returns.
    editorviews::waitWhileHeld(this, context, kButtonSecondary | kButtonControl);
    hoverPoint = -1;
    editorviews::markDirty(this);
}
