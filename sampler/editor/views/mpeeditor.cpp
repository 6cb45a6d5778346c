/*
 * Draws a multi-point envelope as numbered handles joined by curved segments, over a beat grid in
 * sync mode or else an optional time ruler and phase lines. Zoom and scroll become pixels per time
 * unit and an origin, from which handles and loop markers are laid out again before they are
 * drawn. Time runs left to right with a fixed gap opened at the sustain point, and height follows
 * the cube root of the level. Painting goes into an offscreen context that is then copied to the
 * screen.
 */
#include "sampler/editor/views/mpeeditor.h"

#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/upen.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using editorviews::clampTo;

namespace {

// The limit comes before the cast, since a double outside the integer range has no defined
// conversion. It also leaves room for adding margins and gaps to the coordinates of points far
// outside the view.
int32_t mpeClampCoordinate(double v) { return int32_t(clampTo(v, -32000.0, 32000.0)); }

// Rounded half away from zero.
int32_t mpeRoundAway(double v) { return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

CColor mpeDarker(const CColor& c)
{
    return CColor { uint8_t(c.red * 0.75), uint8_t(c.green * 0.75), uint8_t(c.blue * 0.75), c.alpha };
}

// A label centred on x with its top at y, 8 pixels high.
void mpeCentredLabel(CDrawContext* c, const char* text, int32_t x, int32_t y)
{
    // Without a device the text width counts as 0. The box gets one spare pixel on each side: a
    // text 21 wide runs from x - 11 to x + 12.
    const int32_t w = c->device ? c->device->getStringWidth(text) : 0;
    c->drawString(text, URect(x - w / 2 - 1, y, x - w / 2 + w + 1, y + 8), 0, 0);
}

} // namespace

// Tries the divisions from fine to coarse and keeps the first whose lines are at least minSpacing
// pixels apart, after rounding. With 300 pixels per unit and 40 steps the spacing is 7.5, which
// counts as 8.
void EnvelopeGrid::fit(double pixelsPerUnit)
{
    for (int32_t d = 256; d >= 2; d /= 2) {
        const int32_t steps = stepsOf(d);
        if (int32_t(pixelsPerUnit / steps + 0.5) >= minSpacing) {
            division = d;
            stepsPerUnit = steps;
            labelScale = 1.0;
            return;
        }
    }
    // Even halves are too dense here, so the step count is halved until the lines are far enough
    // apart. The guard ends the loop when the scale is zero and no spacing could ever suffice.
    division = 1;
    double s = stepsOf(2);
    for (int32_t guard = 0; guard < 64 && minSpacing > pixelsPerUnit / s; ++guard)
        s /= 2;
    stepsPerUnit = int32_t(s + 0.5);
    if (stepsPerUnit <= 0)
        stepsPerUnit = 1;
    labelScale = double(stepsOf(2)) / stepsPerUnit;
}

// The sustain gap is 15 percent of the width given here, so a view 400 wide gets 60 pixels. The
// envelope is only pointed to; the destructor deletes nothing but the offscreen.
MPEEditor::MPEEditor(const URect& size, CControlListener* listener, int32_t tag, MultiPointEnvelope* envelope,
                     CBitmap* background, int32_t options)
    : CControl(size, listener, tag, background)
    , options(options)
    , sustainGap(int32_t(size.getWidth() * 0.15))
    , envelope(envelope)
{
    setFocusable(true);
    // Always a tooltip: the text is built on each request.
    setTooltip(" ");
}

MPEEditor::~MPEEditor()
{
    delete offscreen;
}

bool MPEEditor::attached(CView* parent)
{
    // An offscreen that already exists is kept, so attaching twice does not leak one.
    if (!offscreen)
        offscreen = new COffscreenContext(this, size.getWidth(), size.getHeight(), envelopeBackground());
    return CControl::attached(parent);
}

bool MPEEditor::removed(CView* parent)
{
    delete offscreen;
    // The pointer must be cleared: draw tests it to decide whether to make a temporary context,
    // and the destructor deletes it again.
    offscreen = nullptr;
    return CControl::removed(parent);
}

// The index is ignored, as this editor shows a single envelope.
void MPEEditor::setEnvelopeAt(int32_t, MultiPointEnvelope* e) { setEnvelope(e); }

void MPEEditor::setZoom(double z)
{
    zoom = z;
    editorviews::markDirty(this);
}

void MPEEditor::setScroll(double s)
{
    scroll = s;
    editorviews::markDirty(this);
}

int32_t MPEEditor::getPointCount() { return envelope ? envelope->getCount() : 0; }

// Gives the factor from usable width to pixels per unit. In between, s is the number of time units
// in view: 0.01 at zoom 0, and one for each segment at zoom 1. The cube makes low zoom values
// finer. With 5 points and zoom 0.5, s is 0.01 + 0.125 * 3.99, about 0.51, and the result about
// 1.97.
double MPEEditor::getScale()
{
    if (!envelope)
        return 100.0;
    const double n = getPointCount() - 1;
    const double s = 0.01 + zoom * zoom * zoom * (n - 0.01);
    if (s < 0.01)
        return 100.0;
    if (s > n)
        return 1.0 / n;
    return 1.0 / s;
}

double MPEEditor::getPixelsPerUnit()
{
    return (size.getWidth() - getLeftMargin() - margin - sustainGap) * getScale();
}

// Solves the formula of getScale for the zoom. With 300 usable pixels, 600 asked for and 5 points,
// half a unit is in view and the zoom becomes the cube root of 0.49 / 3.99, about 0.497. A scale
// outside the zoom range is limited, so the grid is fitted to the scale reached, not the one asked
// for. A scale of zero or less, or a single point, leaves the zoom alone.
void MPEEditor::setPixelsPerUnit(double p)
{
    const double usable = size.getWidth() - getLeftMargin() - margin - sustainGap;
    const double n = getPointCount() - 1;
    if (p > 0 && n > 0.01)
        zoom = clampTo(std::cbrt((usable / p - 0.01) / (n - 0.01)), 0.0, 1.0);
    grid.fit(getPixelsPerUnit());
    editorviews::markDirty(this);
}

// The x of time 0, held at the view's left edge once scrolling has carried it out.
int32_t MPEEditor::getOriginX()
{
    return std::max(0, getLeftMargin() - int32_t(scroll * getPixelsPerUnit() + 0.5));
}

// Looping reserves 10 more pixels for the loop bar. plotHeight subtracts the same 10, and the two
// must change together.
int32_t MPEEditor::getBottomMargin() const
{
    return margin + (envelope && (envelope->getMode() & MultiPointEnvelope::kLoop) ? 10 : 0);
}

int32_t MPEEditor::plotHeight() const
{
    return size.getHeight() - 2 * margin - (envelope && (envelope->getMode() & MultiPointEnvelope::kLoop) ? 10 : 0);
}

double MPEEditor::pointTime(int32_t i) const { return envelope ? envelope->getDuration(0, i) : 0.0; }

double MPEEditor::levelAt(int32_t y) const
{
    const int32_t h = plotHeight();
    const double u = h > 0 ? clampTo(double(margin + h - y) / h, 0.0, 1.0) : 0.0;
    return u * u * u;
}

// Changes the zoom rather than the division itself: it asks for a scale at which the lines of this
// division are just minSpacing apart. With base 5, division 4 and triplets that is 30 lines a
// unit, or 240 pixels at a spacing of 8. The limits on zoom can still leave the fit at another
// division.
void MPEEditor::setGridDivision(int32_t division)
{
    if (division == grid.division)
        return;
    int32_t steps = grid.base * division;
    if (grid.triplet)
        steps = int32_t(steps * 1.5 + 0.5);
    setPixelsPerUnit(double(steps) * grid.minSpacing);
}

void MPEEditor::refreshGrid()
{
    grid.triplet = envelope && (envelope->getMode() & MultiPointEnvelope::kTriplet) ? 1 : 0;
    const int32_t before = grid.division;
    grid.fit(getPixelsPerUnit());
    // Drawing the beat grid comes through here each time, so the parent is told only when this fit
    // changes the division.
    if (grid.division != before)
        if (CView* parent = getParentView())
            parent->notify(this, "Grid Changed");
}

// Segment i ends at point i. With the sustain at point 3, segment 1 is attack, 2 and 3 are decay
// and 4 onward is release; with the sustain at point 1 there is no decay.
CColor MPEEditor::getSegmentColor(int32_t i)
{
    EnvelopeStyle* s = getStyle();
    if (!s->phaseColors)
        return s->curve;
    if (i <= 1)
        return s->attack;
    if (envelope && i <= envelope->getSustainPoint())
        return s->decay;
    return s->release;
}

bool MPEEditor::isPointSelected(int32_t index)
{
    if (index == selectedPoint)
        return true;
    // The range is checked before the flag array is read. The flags count only with multiple
    // selection enabled, while the single selected point counts in either case.
    return (options & kOptionMultiSelect) && index >= 0 && index < kMaxPoints && selectionFlags[index];
}

void MPEEditor::setSkinColors(const CColor& tools, const CColor& toolsBack, const CColor& hilite)
{
    style.phaseColors = true;
    style.attack = toolsBack;
    style.release = toolsBack;
    style.decay = hilite;
    style.loopBar = hilite;
    style.handleText = tools;
    style.handleFill = toolsBack;
    style.shadow = false;
    editorviews::markDirty(this);
}

// Places the square of each handle so that its centre, margin pixels in from left and top, lies on
// the point. Hence a left margin of 30, a margin of 8, 100 pixels per unit and time 0.5 give a
// left edge of 72 and a centre of 80. Points beyond kMaxPoints get no handle.
void MPEEditor::layoutHandles()
{
    if (!envelope)
        return;
    const int32_t L = getLeftMargin();
    const double P = getPixelsPerUnit();
    const int32_t H = plotHeight();
    const int32_t count = std::min(envelope->getCount(), int32_t(kMaxPoints));
    const int32_t sustain = envelope->getSustainPoint();
    double t = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const MpePoint& p = envelope->getPoint(i);
        double left = L - margin + (t - scroll) * P;
        if (i > sustain)
            left += sustainGap;
        const int32_t x = mpeClampCoordinate(left);
        // The cube root spreads out the quiet levels: 0.125 lies halfway up instead of near the
        // bottom.
        const int32_t y = mpeClampCoordinate(H * (1.0 - std::cbrt(p.level)));
        handles[i] = CRect(x, y, x + 2 * margin, y + 2 * margin);
        // The sustain handle is widened across the gap, and the points after it are shifted by the
        // same amount, so the held level shows as one wide handle.
        if (i == sustain)
            handles[i].right += sustainGap;
        // A point stores the time to the next point, so it is added only after its own handle is
        // placed.
        t += p.duration;
    }
}

// Centres squares of 6 pixels on the loop's start and end times, near the bottom edge in the strip
// that getBottomMargin reserves.
void MPEEditor::layoutLoopMarkers()
{
    if (!envelope)
        return;
    const int32_t L = getLeftMargin();
    const double P = getPixelsPerUnit();
    const int32_t h = size.getHeight();
    const int32_t xs = L + int32_t((pointTime(envelope->getLoopStart()) - scroll) * P + 0.5);
    const int32_t xe = L + int32_t((pointTime(envelope->getLoopEnd()) - scroll) * P + 0.5);
    loopMarkers[0] = CRect(xs - 3, h - 8, xs + 3, h - 2);
    loopMarkers[1] = CRect(xe - 3, h - 8, xe + 3, h - 2);
}

void MPEEditor::drawTo(CDrawContext* target)
{
    const int32_t w = size.getWidth();
    const int32_t h = size.getHeight();
    if (background)
        background->draw(target, URect(0, 0, w, h), UPoint(size.left, size.top));
    else {
        target->setFillColor(envelopeBackground());
        target->fillRect(URect(0, 0, w, h));
    }
    // The order sets what covers what: the loop region lies under the grid, the curve over both,
    // and the values of the hovered point come last.
    if (envelope && envelope->getCount() > 0) {
        const int32_t mode = envelope->getMode();
        if (mode & MultiPointEnvelope::kLoop)
            drawLoopRegion(target);
        if (mode & MultiPointEnvelope::kSync)
            drawBeatGrid(target);
        else {
            if (options & kOptionRuler)
                drawTimeRuler(target);
            if (options & kOptionPhaseLines)
                drawPhaseLines(target);
        }
        drawCurve(target, true);
        if (mode & MultiPointEnvelope::kLoop)
            drawLoopMarkers(target);
        if (hoverPoint >= 0)
            drawPointInfo(target);
    }
}

void MPEEditor::draw(CDrawContext* given)
{
    // Everything goes through an offscreen and reaches the screen in one copy.
    if (offscreen && given == offscreen) {
        // When the caller passes the offscreen itself, drawing goes straight into it and the copy
        // onto itself is left out.
        drawTo(offscreen);
        setDirty(false);
        return;
    }
    COffscreenContext* own = nullptr;
    COffscreenContext* target = offscreen;
    // A view that is not attached has no offscreen, so one is made for this call and deleted after
    // the copy.
    if (!target) {
        own = new COffscreenContext(this, size.getWidth(), size.getHeight(), envelopeBackground());
        target = own;
    }
    drawTo(target);
    target->copyFrom(given, size);
    delete own;
    setDirty(false);
}

void MPEEditor::drawCurve(CDrawContext* c, bool drawHandles)
{
    if (!envelope || !c->device)
        return;
    layoutHandles();
    EnvelopeStyle* s = getStyle();
    UDrawDevice* device = c->device;
    // The segments change the device's pen directly, so it is saved here and put back before the
    // handles are drawn.
    const UPen savedPen = device->getPen();
    const int32_t count = std::min(envelope->getCount(), int32_t(kMaxPoints));
    const int32_t sustain = envelope->getSustainPoint();
    const int32_t width = size.getWidth();
    const int32_t W = std::max(1, s->lineWidth);
    c->setFillColor(s->handleFill);
    c->setLineWidth(W);
    device->getPen().antialias = true;

    // One segment in a colour, moved by the offset (the shadow).
    auto segment = [&](int32_t i, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CColor& colour) {
        c->setFrameColor(colour);
        device->getPen().antialias = true;
        // A segment this narrow or flat shows no visible curve. The test also keeps dx from being
        // zero in the division below.
        if (std::abs(x1 - x0) <= 3 || std::abs(y1 - y0) <= 3) {
            c->drawLine(x0, y0, x1, y1);
            return;
        }
        // The curve of a segment is stored in the point it starts from.
        const double curve = envelope->getPoint(i - 1).curve;
        const double a = std::fabs(curve);
        const float* table = MultiPointEnvelope::getCurveTable(curve);
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        ULineBatch batch(device, 512);
        batch.setPen(device->getPen());
        // Steps left of the view are skipped at once: a segment starting at -500 begins with step
        // 500. The right side is handled by the break in the loop.
        int32_t start = x0 < 0 ? -x0 : 0;
        int32_t px = 0, py = 0;
        bool open = false;
        for (int32_t step = start; step < int32_t(dx); ++step) {
            const int32_t x = x0 + step;
            if (x > width)
                break;
            const double u = step / dx;
            const int32_t k = std::min(int32_t(4096 * u), MultiPointEnvelope::kTableSize - 1);
            // Blends a straight line with the table by the size of the curve; 0 is straight and 1
            // is the table alone. With a curve of 0.5, halfway along and a table value of 0.25,
            // the share is 0.25 + 0.125, so a height of 80 moves y by 30.
            const int32_t y = y0 + int32_t(((1 - a) * u + a * table[k]) * dy);
            if (open)
                batch.addLine(px, py, x, y);
            px = x;
            py = y;
            open = true;
        }
        // The steps stop short of the end, so a last piece joins them to the exact end point.
        if (open)
            batch.addLine(px, py, x1, y1);
        batch.flush();
    };

    for (int32_t i = 1; i < count; ++i) {
        int32_t x0 = handles[i - 1].left + margin;
        const int32_t y0 = handles[i - 1].top + margin;
        const int32_t x1 = handles[i].left + margin;
        const int32_t y1 = handles[i].top + margin;
        const CColor colour = getSegmentColor(i);
        // The segment after the sustain point starts behind the gap. The held level is drawn as W
        // stacked thin lines only when no handles appear, since otherwise the widened sustain
        // handle fills the gap.
        if (i == sustain + 1 && sustainGap > 0) {
            if (!drawHandles || s->handleStyle == 0) {
                c->setLineWidth(1);
                c->setLineStyle(1);
                c->setFrameColor(colour);
                for (int32_t k = 0; k < W; ++k)
                    c->drawLine(x0, y0 + k, x0 + sustainGap, y0 + k);
                c->setLineStyle(0);
                c->setLineWidth(W);
            }
            x0 += sustainGap;
        }
        if (x0 < 0 && x1 < 0)
            continue;
        // The shadow goes first so that the segment covers it.
        if (s->shadow)
            segment(i, x0 + W, y0 + W, x1 + W, y1 + W, s->shadowColor);
        segment(i, x0, y0, x1, y1, colour);
    }

    device->setPen(savedPen);
    c->setLineWidth(1);
    if (!drawHandles || s->handleStyle == 0)
        return;
    c->setFont(12);
    c->setFontColor(s->handleText);
    char text[32];
    for (int32_t d = 0; d < count; ++d) {
        CRect r = handles[d];
        r.inset(s->handleStyle == 3 ? 4 : 1);
        c->setFrameColor(isPointSelected(d) ? s->selectedFrame : s->handleFrame);
        c->setFillColor(s->handleFill);
        // The sustain handle is a rectangle in each style that shows handles, because it spans the
        // gap. Labels count from 1, so index 2 reads "3 (Sustain)".
        if (d == sustain) {
            c->fillRect(r);
            c->drawRect(r);
            if (s->handleStyle != 3) {
                std::snprintf(text, sizeof text, "%d (Sustain)", int(d + 1));
                c->drawString(text, r, 0, 0);
            }
        } else {
            if (s->handleStyle == 1 || s->handleStyle == 3) {
                c->fillRect(r);
                c->drawRect(r);
            } else {
                c->fillEllipse(r);
                c->drawEllipse(r);
            }
            if (s->handleStyle != 3) {
                std::snprintf(text, sizeof text, "%1d", int(d + 1));
                CRect moved = r;
                moved.offset(1, 0);
                c->drawString(text, moved, 0, 0);
            }
        }
        // The last point starts no segment and has no curve to show. Rounding away from zero
        // treats both directions alike: 0.25 shows as 3 and -0.25 as -3. A value that rounds to 0
        // is not drawn.
        if (d < count - 1) {
            const int32_t v = mpeRoundAway(envelope->getPoint(d).curve * 10);
            if (v != 0) {
                std::snprintf(text, sizeof text, "%d", int(v));
                const CRect& h = handles[d];
                c->drawString(text, URect(h.right, h.top + 9, h.right + 12, std::min(h.top + 19, size.getHeight())),
                              0, 0);
            }
        }
    }
}

void MPEEditor::drawBeatGrid(CDrawContext* c)
{
    // The grid has to be fitted first, since the step below is taken from it.
    refreshGrid();
    EnvelopeStyle* s = getStyle();
    c->setFrameColor(s->grid);
    c->setFontColor(s->grid);
    c->setLineWidth(1);
    c->setFont(12);
    if (options & kOptionLevelScale)
        drawLevelScale(c);
    const bool loop = envelope->getMode() & MultiPointEnvelope::kLoop;
    const int32_t h = size.getHeight();
    const int32_t baseline = loop ? h - 19 : h - 9;
    c->drawLine(getOriginX(), baseline, size.getWidth(), baseline);
    const int32_t L = getLeftMargin();
    const double P = getPixelsPerUnit();
    const double step = 1.0 / grid.stepsPerUnit;
    const double Ts = pointTime(envelope->getSustainPoint());
    const double n = getPointCount() - 1;
    const int32_t attackLines = int32_t(Ts / step + 0.5);
    for (int32_t k = 0; k <= attackLines; ++k)
        drawGridLine(c, L + int32_t((k * step - scroll) * P + 0.5), k);
    const int32_t releaseStart = L + int32_t(P * Ts + 0.5) + sustainGap;
    const int32_t releaseLines = int32_t((n + step) / step + 0.5);
    for (int32_t k = 0; k < releaseLines; ++k)
        drawGridLine(c, releaseStart + int32_t((k * step - scroll) * P + 0.5), k);
    c->setLineStyle(0);
}

void MPEEditor::drawGridLine(CDrawContext* c, int32_t x, int32_t k)
{
    const int32_t width = size.getWidth();
    if (x < 0 || x > width)
        return;
    // Converts the line's index into the number its label shows. The scale counts half steps,
    // hence the division by 2 when whole units are the finest division.
    const int32_t v = int32_t(k * grid.labelScale / (grid.division == 1 ? 2 : 1) + 0.5);
    const bool major = grid.division <= 2 ? v % grid.base == 0 : (grid.triplet ? v % 6 == 0 : v % 4 == 0);
    c->setLineStyle(major ? 0 : 1);
    const bool loop = envelope && (envelope->getMode() & MultiPointEnvelope::kLoop);
    const int32_t bottom = size.getHeight() - (loop ? 18 : 8);
    c->drawLine(x, 2, x, bottom);
    if (!major)
        return;
    char text[32];
    if (k == 0)
        std::snprintf(text, sizeof text, "0");
    else if (grid.division == 1)
        std::snprintf(text, sizeof text, "%d", int(v));
    else
        std::snprintf(text, sizeof text, "%d/%d", int(v), int(grid.division));
    if (k != 0 && envelope && (envelope->getMode() & MultiPointEnvelope::kTriplet))
        std::strncat(text, "T", sizeof text - std::strlen(text) - 1);
    mpeCentredLabel(c, text, x, bottom + 1);
}

void MPEEditor::drawTimeRuler(CDrawContext* c)
{
    EnvelopeStyle* s = getStyle();
    c->setFrameColor(s->grid);
    c->setFontColor(s->grid);
    c->setLineWidth(1);
    c->setFont(12);
    if (options & kOptionLevelScale)
        drawLevelScale(c);
    const bool loop = envelope->getMode() & MultiPointEnvelope::kLoop;
    const int32_t h = size.getHeight();
    const int32_t width = size.getWidth();
    const int32_t baseline = loop ? h - 19 : h - 9;
    c->drawLine(getOriginX(), baseline, width, baseline);
    const int32_t L = getLeftMargin();
    const double P = getPixelsPerUnit();
    double D = 1;
    // Picks the finest decade of ticks per unit that leaves about 5 pixels between them. At 600
    // pixels per unit, 1000 ticks are too dense and 100 give 6 pixels each. If none fits, one tick
    // per unit remains.
    for (double candidate : { 10000.0, 1000.0, 100.0, 10.0, 1.0 })
        if (int32_t(P / candidate + 0.5) > 4) {
            D = candidate;
            break;
        }
    int32_t every = 1;
    // Labels need 30 pixels, so ticks of 6 pixels are labelled at each 5th. The upper limit ends
    // the loop if the scale is zero.
    while (every * P / D < 30 && every < 1000000)
        ++every;
    const char* format = D > 999 ? "%.3lf" : (D > 99 ? "%.1lf" : "%.0lf");
    const double Ts = pointTime(envelope->getSustainPoint());
    const double n = getPointCount() - 1;
    char text[32];
    auto ticks = [&](int32_t origin, double scrollBy, double end) {
        ULineBatch batch(c->device, 512);
        if (c->device)
            batch.setPen(c->device->getPen());
        for (int32_t j = 0;; ++j) {
            const double t = j / D;
            // The small allowance keeps the last tick when the division lands just past the end.
            if (t > end + 1e-9)
                break;
            const int32_t x = origin + int32_t((t - scrollBy) * P + 0.5);
            if (x > width)
                break;
            if (x < 0)
                continue;
            const bool labelled = j % every == 0;
            batch.addLine(x, baseline - (labelled ? 4 : 2), x, baseline);
            if (labelled) {
                // Labels are in seconds, ten to a time unit: tick 5 of 100 is 0.05 units and reads
                // "0.5".
                std::snprintf(text, sizeof text, format, t * 10);
                mpeCentredLabel(c, text, x, baseline + 2);
            }
        }
        batch.flush();
    };
    ticks(L, scroll, Ts);
    ticks(L + int32_t(P * Ts + 0.5) + sustainGap, scroll, n + 1 / D);
}

void MPEEditor::drawLevelScale(CDrawContext* c)
{
    const int32_t x0 = getOriginX();
    // Once scrolling has moved time 0 to the left edge there is no room for the axis, and it is
    // left out.
    if (x0 <= 0)
        return;
    const bool loop = envelope && (envelope->getMode() & MultiPointEnvelope::kLoop);
    const int32_t baseline = size.getHeight() - (loop ? 19 : 9);
    c->drawLine(x0, 2, x0, baseline);
    struct Mark
    {
        double u;
        const char* label;
    };
    static const Mark marks[] = { { 1.0, "0" },   { 0.78, "-5" }, { 0.65, "-10" },
                                  { 0.45, "-20" }, { 0.15, "-50" }, { 0.0, kMinusInfinity } };
    const int32_t L = getLeftMargin();
    for (const Mark& m : marks) {
        // u is the share of the axis above the baseline. With the baseline at 191, 0.45 gives 85
        // pixels, so y is 106. The top mark is pushed down because its label reaches 4 pixels
        // above it.
        int32_t y = baseline - int32_t((baseline - 2) * m.u);
        if (y <= 3)
            y += 4;
        c->drawLine(x0 - 2, y, x0 + 3, y);
        c->drawString(m.label, URect(x0 - 3 - L, y - 4, x0 - 3, y + 4), 0, UDrawDevice::kAlignRight);
    }
}

void MPEEditor::drawPhaseLines(CDrawContext* c)
{
    EnvelopeStyle* s = getStyle();
    c->setLineWidth(1);
    const int32_t L = getLeftMargin();
    const double P = getPixelsPerUnit();
    const int32_t width = size.getWidth();
    const int32_t h = size.getHeight();
    const int32_t sustain = envelope->getSustainPoint();
    // Marks the end of the first segment and both sides of the sustain gap. Lines on or outside
    // the view's edges are skipped.
    const int32_t xs[3] = { L + int32_t((pointTime(1) - scroll) * P + 0.5),
                            L + int32_t((pointTime(sustain) - scroll) * P + 0.5),
                            L + int32_t((pointTime(sustain) - scroll) * P + 0.5) + sustainGap };
    const CColor colours[3] = { mpeDarker(s->attack), mpeDarker(s->decay), mpeDarker(s->release) };
    for (int32_t k = 0; k < 3; ++k)
        if (xs[k] > 0 && xs[k] < width) {
            c->setFrameColor(colours[k]);
            c->drawLine(xs[k], margin, xs[k], h);
        }
}

void MPEEditor::drawLoopRegion(CDrawContext* c)
{
    layoutLoopMarkers();
    const int32_t width = size.getWidth();
    const int32_t h = size.getHeight();
    const bool tall = (options & kOptionRuler) || (envelope->getMode() & MultiPointEnvelope::kSync);
    const int32_t bottom = tall ? h - 18 : h - 10;
    // The region is cut to the view, and a loop wholly to the left or right of it draws nothing.
    // The bottom stays above the labels when a ruler or beat grid needs their space.
    const int32_t left = std::max(loopMarkers[0].left, 0);
    const int32_t right = std::min(loopMarkers[1].right, width);
    if (left <= width && left < right) {
        c->setFillColor(getStyle()->loopRegion);
        c->fillRect(URect(left, 2, right, bottom));
    }
}

void MPEEditor::drawLoopMarkers(CDrawContext* c)
{
    layoutLoopMarkers();
    EnvelopeStyle* s = getStyle();
    const int32_t width = size.getWidth();
    c->setLineWidth(2);
    c->setFrameColor(s->loopBar);
    const int32_t y = (loopMarkers[0].top + loopMarkers[0].bottom) / 2;
    // The bar joins the inner edges of the two markers, overlapping the first by a pixel, and is
    // cut to the view. Each marker is drawn only while part of it is in view.
    const int32_t from = std::max(loopMarkers[0].right - 1, 0);
    const int32_t to = std::min(loopMarkers[1].left, width);
    if (from < to && from <= width)
        c->drawLine(from, y, to, y);
    c->setLineWidth(1);
    c->setFillColor(s->handleFill);
    c->setFrameColor(s->selectedFrame);
    if (loopMarkers[0].right > 0) {
        c->fillRect(loopMarkers[0]);
        c->drawRect(loopMarkers[0]);
    }
    if (loopMarkers[1].left < width) {
        c->fillRect(loopMarkers[1]);
        c->drawRect(loopMarkers[1]);
    }
}

void MPEEditor::drawPointInfo(CDrawContext* c)
{
    const int32_t count = getPointCount();
    const int32_t h = hoverPoint;
    // The hovered index is checked against the current count, since the envelope may have fewer
    // points than when it was set.
    if (!envelope || h < 0 || h >= count)
        return;
    layoutHandles();
    const CRect r = handles[h];
    const int32_t width = size.getWidth();
    const int32_t height = size.getHeight();
    const bool loop = envelope->getMode() & MultiPointEnvelope::kLoop;
    const bool sync = envelope->getMode() & MultiPointEnvelope::kSync;
    const int32_t sustain = envelope->getSustainPoint();
    if ((options & kOptionRuler) && h > 0 && h < count - 1) {
        c->setFrameColor(getStyle()->grid);
        c->setLineWidth(1);
        c->setLineStyle(1);
        // The sustain handle is wider than the others, so its time lies margin pixels from its
        // left edge and not at its middle.
        const int32_t cx = h == sustain ? r.left + margin : (r.left + r.right) / 2;
        const int32_t cy = (r.top + r.bottom) / 2 - 1;
        if (!sync)
            c->drawLine(cx, r.bottom, cx, height - (loop ? 18 : 8));
        c->drawLine(getOriginX(), cy, r.left, cy);
        c->setLineStyle(0);
    }
    c->setFont(10);
    c->setFontColor(colorWhite);
    c->setFillColor(colorBlack);
    c->setFrameColor(colorWhite);
    const int32_t rw = r.getWidth();
    CRect box(r.left + rw, r.top, r.left + rw + 70, r.bottom);
    // The box moves to the handle's other side when it would pass the right edge. For a handle
    // from 380 to 396 in a view of 400, it goes from 396..466 to 310..380.
    if (box.right > width)
        box.offset(-(70 + rw), 0);
    // Inner points show level and time in two stacked boxes, which are raised together when the
    // lower one would pass the bottom. The first point shows only its level and the last only its
    // time.
    if (h > 0 && h < count - 1) {
        const int32_t excess = 2 * box.bottom - box.top - 2 - height;
        if (excess > 0)
            box.offset(0, -excess);
    }
    box.inset(1, 1);
    char text[48];
    const MpePoint& p = envelope->getPoint(h);
    if (h < count - 1) {
        // A level of 0 has no finite logarithm and gets its own text; 0.5 reads "-6.021 dB".
        if (p.level > 0)
            std::snprintf(text, sizeof text, "%2.3f dB", 20 * std::log10(p.level));
        else
            std::snprintf(text, sizeof text, "%s dB", kMinusInfinity);
        c->fillRect(box);
        c->drawRect(box);
        c->drawString(text, box, 0, 0);
    }
    if (h > 0) {
        CRect timeBox = box;
        if (h < count - 1)
            timeBox.offset(0, box.getHeight() + 2);
        // The time shown is that of the segment leading to this point, which the previous point
        // stores.
        const double duration = envelope->getPoint(h - 1).duration;
        if (sync) {
            const double step = 1.0 / grid.stepsPerUnit;
            // Rounds to whole grid steps, then numbers them as drawGridLine does. At 40 steps a
            // unit in eighths, 0.075 is 3 steps and reads "3/8".
            const int32_t v = int32_t(int32_t(duration / step + 0.5) * grid.labelScale
                                          / (grid.division == 1 ? 2 : 1)
                                      + 0.5);
            std::snprintf(text, sizeof text, "%d/%d%s", int(v), int(grid.division),
                          (envelope->getMode() & MultiPointEnvelope::kTriplet) ? "T" : "");
        } else {
            std::snprintf(text, sizeof text, "%2.3f sec", duration * 10);
        }
        c->fillRect(timeBox);
        c->drawRect(timeBox);
        c->drawString(text, timeBox, 0, 0);
    }
}

void MPEEditor::insertPoints(int32_t n)
{
    if (!envelope)
        return;
    const int32_t count = envelope->getCount();
    // New points go in at the selected index, or at 1 when none or the first is selected, and stay
    // in front of the last point. With 5 points and the last selected, the index is 3.
    int32_t b = selectedPoint <= 0 ? 1 : selectedPoint;
    b = std::min(b, count - 2);
    if (b < 1)
        b = 1;
    const bool sync = envelope->getMode() & MultiPointEnvelope::kSync;
    const double level = b < count ? envelope->getPoint(b).level : 1.0;
    const double previous = envelope->getPoint(b - 1).duration;
    // In sync mode a new point lasts one grid step. Otherwise it repeats the previous duration, or
    // takes 0.5 if that is below 0.001.
    const double duration = sync ? 1.0 / grid.stepsPerUnit : (previous >= 0.001 ? previous : 0.5);
    // More points change what a given zoom means in getScale, so the scale is noted here and
    // restored after the insertion to keep the picture from shrinking.
    const double P = getPixelsPerUnit();
    if (sync)
        snapToGrid(b - 1);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t before = envelope->getCount();
        envelope->insertPoint(b);
        // An unchanged count means the envelope took no point. Going on would overwrite the
        // existing point at this index.
        if (envelope->getCount() == before)
            break;
        MpePoint p = envelope->getPoint(b);
        p.duration = duration;
        p.level = level;
        envelope->setPoint(b, &p);
    }
    setPixelsPerUnit(P);
    editorviews::markDirty(this);
}
