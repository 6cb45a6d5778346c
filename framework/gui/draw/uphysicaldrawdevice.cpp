/*
 * Turns the device's drawing calls into canvas operations. A shape call first runs an apply step
 * (applyPen, applyBrush or applyOpaqueFill), which brings the canvas clip up to date through
 * applyClip and notes colour, alpha and shadow in the state record. It then sets the source
 * colour, builds a path and strokes or fills it, mostly inside a CentredShape. Setters such as
 * setPen or setClipRect change just the device's own members, which reach the canvas at the next
 * apply step. Copies of a device share one canvas and one record, so the record must stay in step
 * with that canvas.
 */
#include "framework/gui/draw/uphysicaldrawdevice.h"

#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ushadow.h"
#include "platform/gfx/canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Channels as 8-bit values: 8-bit colours sit in the high byte, so this keeps
// them exact where dividing by 65536 would lose one step.
void physSetColor(platform::gfx::Canvas* canvas, const UColor& color, float alpha)
{
    UColor::DeviceColor c = color.createCGColor(alpha);
    canvas->setColor(c.red, c.green, c.blue, c.alpha);
}

// The rectangle of ovals and rounded rectangles: half a pixel less high than
// the frame of a rectangle.
struct PhysShapeBox
{
    double x, y, w, h;
};

// The rectangle (10, 20, 30, 40) gives x 10, y 20, width 19, height 19.5; after CentredShape's
// half-pixel shift the shape spans 10.5 to 29.5 across and 20.5 to 40 down.
PhysShapeBox physShapeBox(const FTypes::Rect& r)
{
    return PhysShapeBox { double(r.left), double(r.top), double(r.right - r.left - 1),
                          double(r.bottom - r.top) - 0.5 };
}

} // namespace

void UDrawState::reset()
{
    fillColor = UColor();
    fillColor.index = -2;
    strokeColor = UColor();
    strokeColor.index = -2;
    // Width 0 differs from a pen of width 1, so applyPen sends the width again after a reset.
    lineWidth = 0;
    antialias = false;
    shadow = nullptr;
    alpha = 1.0f;
    // Wider than the device's own default of kNoClip, so even an unrestricted device clip differs
    // from the record and the next applyClip sends it to the canvas.
    clip.set(-299999, -299999, 299999, 299999);
}

UPhysicalDrawDevice::UPhysicalDrawDevice() = default;

// Canvas, owner and state record are shared with the other device, while the shadow is cloned,
// because each device releases its own shadow on destruction.
UPhysicalDrawDevice::UPhysicalDrawDevice(const UPhysicalDrawDevice& other)
    : UDrawDevice(other)
    , context(other.context)
    , owner(other.owner)
    , penPosition(other.penPosition)
    , clip(other.clip)
    , brush(other.brush)
    , pen(other.pen)
    , font(other.font)
    , shadow(other.shadow ? new UShadow(*other.shadow) : nullptr)
    , state(other.state)
    , fontChanged(other.fontChanged)
    , textLayout(other.textLayout)
{
}

UPhysicalDrawDevice::~UPhysicalDrawDevice()
{
    if (shadow)
        shadow->release();
}

bool UPhysicalDrawDevice::applyClip()
{
    if (!state)
        return false;
    // Popping to the base state drops the old clip, so the new one replaces it instead of being
    // cut by it, and the save at once puts the base state back for the next change. The pop also
    // undoes line width and antialiasing, hence the reset of the record.
    if (state->clip != clip && context) {
        state->reset();
        context->restore();
        context->save();
        // The subtraction is done in double, as the distance between two far-apart 32-bit edges
        // may not fit in 32 bits.
        context->clipRect(clip.left, clip.top, double(clip.right) - clip.left, double(clip.bottom) - clip.top);
        state->clip = clip;
    }
    // Without a canvas the recorded clip is left as it was and the answer can still be true, so
    // callers test the context themselves.
    return !state->clip.isEmpty();
}

// The canvas is told only when the setting changes.
void UPhysicalDrawDevice::useAntialias(bool on)
{
    // Reads state and context unchecked: call it after applyClip has succeeded and the context has
    // been tested, as the apply steps do.
    if (on != state->antialias) {
        context->setAntialias(on);
        state->antialias = on;
    }
}

bool UPhysicalDrawDevice::applyBrush()
{
    if (!applyClip())
        return false;
    if (!context)
        return true;
    // The colour is noted here but not sent; useFillColor does that just before painting.
    state->fillColor = brush.color;
    state->alpha = brush.alpha;
    useAntialias(brush.antialias);
    state->shadow = shadow;
    return true;
}

bool UPhysicalDrawDevice::applyPen()
{
    if (!applyClip())
        return false;
    if (!context)
        return true;
    state->strokeColor = pen.color;
    state->alpha = pen.alpha;
    useAntialias(pen.antialias);
    // A clip change inside applyClip resets the recorded width, so this comparison has to come
    // after it.
    if (pen.width != state->lineWidth) {
        context->setLineWidth(pen.width);
        state->lineWidth = pen.width;
    }
    // The record borrows the device's shadow without a reference. Since setShadow releases the old
    // object, the pointer has to be renewed before a drawing uses it.
    state->shadow = shadow;
    return true;
}

// The brush mode is not looked at, so eraseRect paints even with a brush whose mode is kModeNone.
bool UPhysicalDrawDevice::applyOpaqueFill()
{
    if (!applyClip())
        return false;
    if (!context)
        return true;
    state->fillColor = brush.color;
    state->alpha = 1.0f;
    useAntialias(false);
    state->shadow = nullptr;
    return true;
}

// Cairo has one source for fills and strokes: the colour the record holds for
// the kind of drawing is set just before it.
void UPhysicalDrawDevice::useFillColor() { physSetColor(context, state->fillColor, state->alpha); }
// The record has one alpha for both colours, so applyPen must be the last apply step before this;
// after applyBrush the stroke colour would go out with the brush's alpha.
void UPhysicalDrawDevice::useStrokeColor() { physSetColor(context, state->strokeColor, state->alpha); }

// The answer must be handed to endCast, so that a cast is ended exactly when one was begun.
bool UPhysicalDrawDevice::beginCast()
{
    if (!context || !state || !state->shadow)
        return false;
    context->beginShadow();
    return true;
}

void UPhysicalDrawDevice::endCast(bool cast)
{
    if (!cast)
        return;
    const UShadow* s = state->shadow;
    const UColor::DeviceColor& c = s->getDrawingColor();
    // Blur becomes a whole radius from 0 to 64: 2.5 rounds to 3, 100 is cut to 64, and zero or
    // less gives 0.
    int32_t radius = s->getBlurFactor() > 0 ? int32_t(std::lround(std::min(s->getBlurFactor(), 64.0f))) : 0;
    context->endShadow(s->getOffset().x, s->getOffset().y, radius, c.red, c.green, c.blue, c.alpha);
}

// A shape drawn on pixel centres inside the shadow's cast, for the lifetime of
// the scope: the context is saved, moved half a pixel, given the stroke or
// fill colour and a new path; at the end the path is stroked or filled, the
// context restored and the cast ended.
class UPhysicalDrawDevice::CentredShape
{
public:
    enum Paint { kStroke, kFill };
    // Needs a canvas and a finished apply step. The cast begins in the initialiser list, ahead of
    // the save, and ends after the restore, so the two nest properly.
    CentredShape(UPhysicalDrawDevice& drawing, Paint paint, bool dotted = false)
        : device(drawing)
        , stroke(paint == kStroke)
        , cast(drawing.beginCast())
    {
        device.context->save();
        // A one-pixel line along y = 5 is centred on 5.5 and covers 5 to 6, exactly one row;
        // unshifted it would straddle two.
        device.context->translate(0.5, 0.5);
        if (dotted) {
            // Half a unit on and one and a half off repeats every two pixels. The restore at the
            // end of the scope removes the dash again.
            static const double dots[2] = { 0.5, 1.5 };
            device.context->setDash(dots, 2, 0);
        }
        if (stroke)
            device.useStrokeColor();
        else
            device.useFillColor();
        device.context->newPath();
    }
    // Painting happens here, so the caller must have completed the path by the end of the scope,
    // and leaving early after construction still paints.
    ~CentredShape()
    {
        if (stroke)
            device.context->stroke();
        else
            device.context->fill();
        device.context->restore();
        device.endCast(cast);
    }
    // A copy would paint, restore and end the cast a second time.
    CentredShape(const CentredShape&) = delete;
    CentredShape& operator=(const CentredShape&) = delete;

private:
    UPhysicalDrawDevice& device;
    bool stroke;
    bool cast;
};

void UPhysicalDrawDevice::lineTo(const FTypes::Point& target)
{
    // The pen moves before any early return, so a line that is clipped away or drawn with an empty
    // pen still sets the start of the next one.
    FTypes::Point p1 = penPosition, p2 = target;
    penPosition = target;
    if (!applyPen())
        return;
    const int32_t m = getLineClampMin(), M = getLineClampMax();
    if (p1.x == p2.x) {
        // A vertical line wholly outside the range is dropped, otherwise its ends are pulled in:
        // with a range of -5 to 210, y from -1000 to 50 becomes -5 to 50. Horizontal lines are
        // handled alike.
        if (p1.x < m || p1.x > M || (p1.y < m && p2.y < m) || (p1.y > M && p2.y > M))
            return;
        p1.y = std::clamp(p1.y, m, M);
        p2.y = std::clamp(p2.y, m, M);
    } else if (p1.y == p2.y) {
        if (p1.y < m || p1.y > M || (p1.x < m && p2.x < m) || (p1.x > M && p2.x > M))
            return;
        p1.x = std::clamp(p1.x, m, M);
        p2.x = std::clamp(p2.x, m, M);
    } else {
        // Clamping each end by itself would change the slope of a slanted line, so it goes through
        // clipLine instead.
        if (!FTypes::Rect(0, 0, M, M).clipLine(p1, p2))
            return;
        // Ordered left to right, the line yields the same path whichever end it was drawn from.
        if (p1.x > p2.x)
            std::swap(p1, p2);
    }
    if (!context || pen.mode == UPen::kModeNone)
        return;
    CentredShape shape(*this, CentredShape::kStroke, pen.style != UPen::kStyleSolid);
    context->moveTo(p1.x, p1.y);
    context->lineTo(p2.x, p2.y);
}

void UPhysicalDrawDevice::drawLines(const int32_t* values, int32_t count)
{
    // The count is in values, four to a line (x, y, x, y). An incomplete group at the end is
    // ignored: 10 values draw two lines.
    if (!values || count < 4 || !applyPen() || !context || pen.mode == UPen::kModeNone)
        return;
    const int32_t M = getLineClampMax();
    CentredShape shape(*this, CentredShape::kStroke);
    for (int32_t i = 0; i + 4 <= count; i += 4) {
        context->moveTo(std::clamp(values[i], -M, M), std::clamp(values[i + 1], -M, M));
        context->lineTo(std::clamp(values[i + 2], -M, M), std::clamp(values[i + 3], -M, M));
    }
}

void UPhysicalDrawDevice::fillRect(const FTypes::Rect& r)
{
    if (r.isEmpty() || !applyBrush() || !context || brush.mode == UBrush::kModeNone)
        return;
    bool cast = beginCast();
    useFillColor();
    context->newPath();
    // No half-pixel shift here: edges at 10 and 20 already enclose pixels 10 to 19 exactly.
    context->rectangle(r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
    context->fill();
    endCast(cast);
}

// Covers the rectangle's own pixels, as fillRect does: half a pixel in, with
// antialiasing off, the edges would fall on pixel centres.
void UPhysicalDrawDevice::eraseRect(const FTypes::Rect& r)
{
    if (!applyOpaqueFill() || !context || r.isEmpty())
        return;
    useFillColor();
    context->newPath();
    context->rectangle(r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
    context->fill();
}

void UPhysicalDrawDevice::frameRect(const FTypes::Rect& rect)
{
    if (rect.isEmpty() || !applyPen() || !context || pen.mode == UPen::kModeNone)
        return;
    FTypes::Rect r = rect;
    // The range ends at least 5 pixels outside the clip, so a side trimmed to it still lies out of
    // view.
    r.left = std::max(r.left, getLineClampMin());
    r.right = std::min(r.right, getLineClampMax());
    CentredShape shape(*this, CentredShape::kStroke);
    // One less each way because the stroke is centred: left 10 and right 20 run from 10.5 to 19.5,
    // and a one-pixel pen covers pixels 10 to 19.
    context->rectangle(r.left, r.top, double(r.right) - r.left - 1, double(r.bottom) - r.top - 1);
}

void UPhysicalDrawDevice::fillRoundRect(const FTypes::Rect& r, int32_t radius)
{
    if (r.isEmpty() || !applyBrush() || !context || brush.mode == UBrush::kModeNone)
        return;
    PhysShapeBox b = physShapeBox(r);
    CentredShape shape(*this, CentredShape::kFill);
    context->roundedRectangle(b.x, b.y, b.w, b.h, radius, radius);
}

void UPhysicalDrawDevice::invertRect(const FTypes::Rect& r)
{
    UBrush kept(brush);
    brush.mode = UBrush::kModeNone;
    brush.color.setFromPalette(0);
    fillRect(r);
    brush = kept;
}

void UPhysicalDrawDevice::frameOval(const FTypes::Rect& r)
{
    if (r.isEmpty() || !applyPen() || !context || pen.mode == UPen::kModeNone)
        return;
    PhysShapeBox b = physShapeBox(r);
    CentredShape shape(*this, CentredShape::kStroke);
    context->ellipse(b.x, b.y, b.w, b.h);
}

void UPhysicalDrawDevice::fillOval(const FTypes::Rect& r)
{
    if (r.isEmpty() || !applyBrush() || !context || brush.mode == UBrush::kModeNone)
        return;
    PhysShapeBox b = physShapeBox(r);
    CentredShape shape(*this, CentredShape::kFill);
    context->ellipse(b.x, b.y, b.w, b.h);
}

namespace {

// Adds a polygon to the path the shape began.
void physPolygonPath(platform::gfx::Canvas* canvas, const UPolygon& polygon, bool backToFirst)
{
    // Needs at least one point, which the callers check; point i sits at v[2 * i] and v[2 * i +
    // 1].
    const int32_t* v = polygon.getCoordinates();
    int32_t n = polygon.getPointCount();
    canvas->moveTo(v[0], v[1]);
    for (int32_t i = 1; i < n; i++)
        canvas->lineTo(v[2 * i], v[2 * i + 1]);
    // Only framePolygon asks for this: a polyline stays open, and fillPolygon closes its path
    // itself.
    if (backToFirst) {
        canvas->lineTo(v[0], v[1]);
        canvas->closePath();
    }
}

} // namespace

void UPhysicalDrawDevice::framePolygon(const UPolygon& polygon)
{
    if (polygon.getPointCount() < 1 || !applyPen() || pen.mode == UPen::kModeNone || !context)
        return;
    CentredShape shape(*this, CentredShape::kStroke);
    physPolygonPath(context, polygon, true);
}

void UPhysicalDrawDevice::fillPolygon(const UPolygon& polygon)
{
    if (polygon.getPointCount() < 1 || !applyBrush() || !context || brush.mode == UBrush::kModeNone)
        return;
    CentredShape shape(*this, CentredShape::kFill);
    physPolygonPath(context, polygon, false);
    context->closePath();
}

void UPhysicalDrawDevice::drawPolyline(const UPolygon& polygon)
{
    if (polygon.getPointCount() < 1 || !applyPen() || pen.mode == UPen::kModeNone || !context)
        return;
    CentredShape shape(*this, CentredShape::kStroke);
    physPolygonPath(context, polygon, false);
}

void UPhysicalDrawDevice::setPen(const UPen& p)
{
    pen.mode = p.mode;
    pen.style = p.style;
    pen.width = p.width;
    pen.color = p.color;
    pen.alpha = p.alpha;
    pen.antialias = p.antialias;
}

// Alpha and antialias keep their values, so a half-transparent pen stays half transparent in the
// new colour.
void UPhysicalDrawDevice::setPenColor(int32_t paletteIndex)
{
    pen.color.setFromPalette(paletteIndex);
    pen.mode = 0;
    pen.style = UPen::kStyleSolid;
    pen.width = 1;
}

void UPhysicalDrawDevice::setBrush(const UBrush& b) { brush = b; }

void UPhysicalDrawDevice::setBrushColor(int32_t paletteIndex)
{
    brush.color.setFromPalette(paletteIndex);
    brush.mode = 0;
    brush.pattern = 1;
    // Gives up the bitmap of an earlier pattern brush; alpha and antialias are kept, as in
    // setPenColor.
    brush.setPatternBitmap(nullptr);
}

void UPhysicalDrawDevice::setFont(const UFont& f)
{
    font = f;
    fontChanged = true;
}

void UPhysicalDrawDevice::drawBitmap(UBitmap* bitmap, const FTypes::Point& p, int32_t mode)
{
    if (!bitmap)
        return;
    int32_t w = bitmap->getWidth(), h = bitmap->getHeight();
    // Source and destination have the same size, so nothing is scaled: a 16 by 8 bitmap at (10,
    // 20) fills (10, 20, 26, 28).
    drawBitmapPart(bitmap, FTypes::Rect(0, 0, w, h), FTypes::Rect(p.x, p.y, p.x + w, p.y + h), int16_t(mode));
}

void UPhysicalDrawDevice::drawBitmapPart(UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest,
                                         int16_t mode)
{
    // prepareBitmap stands first so that the clip is in place before the bitmap draws through this
    // device.
    if (prepareBitmap() && bitmap)
        bitmap->drawTo(this, URect(source), URect(dest), mode);
}

void UPhysicalDrawDevice::drawBitmapAlpha(UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest,
                                          uint8_t alpha, int32_t mode)
{
    if (prepareBitmap() && bitmap)
        UBitmap::drawImage(bitmap, this, URect(source), URect(dest), alpha, int16_t(mode));
}

// One hook shared by all devices; until it is installed, scrollRect does nothing.
UPhysicalDrawDevice::WindowScroller UPhysicalDrawDevice::windowScroller = nullptr;

void UPhysicalDrawDevice::scrollRect(const FTypes::Rect& r, const FTypes::Point& d)
{
    if (owner && windowScroller)
        windowScroller(owner, r, d);
}

// With build false, the path already on the canvas is stroked. Unlike the shape calls this adds no
// new path, half-pixel shift or shadow cast.
void UPhysicalDrawDevice::strokePath(UDrawOutline* outline, bool build)
{
    if (build && outline && context)
        outline->addOutline(this);
    if (applyPen() && context) {
        useStrokeColor();
        context->stroke();
    }
}

void UPhysicalDrawDevice::fillPath(UDrawOutline* outline, bool build)
{
    if (build && outline && context)
        outline->addOutline(this);
    if (applyBrush() && context) {
        useFillColor();
        context->fill();
    }
}

void UPhysicalDrawDevice::setShadow(const UShadow* s)
{
    // Cloned before the old shadow is released, so passing in the device's own shadow works. Null
    // removes the shadow.
    UShadow* made = s ? new UShadow(*s) : nullptr;
    if (shadow)
        shadow->release();
    shadow = made;
}

void UPhysicalDrawDevice::setClipRect(const FTypes::Rect& r)
{
    clip = r;
    // The left edge is pulled to the right one: (50, 0, 20, 10) becomes (20, 0, 20, 10), and
    // applyClip then answers false.
    if (clip.right < clip.left)
        clip.left = clip.right;
    if (clip.bottom < clip.top)
        clip.top = clip.bottom;
}

void UPhysicalDrawDevice::resetAttributes()
{
    brush.color.setFromPalette(1);
    brush.mode = 0;
    brush.pattern = 0;
    brush.setPatternBitmap(nullptr);
    pen.mode = 0;
    pen.style = UPen::kStyleSolid;
    pen.width = 1;
    pen.color.setFromPalette(0);
    clip.set(-kNoClip, -kNoClip, kNoClip, kNoClip);
    font.setFont(0, font.getName());
    fontChanged = true;
    // The reset record no longer matches the device clip, so the next applyClip pops the canvas to
    // its base state and both agree again. Alpha, antialias, shadow and pen position are not
    // touched by this method.
    if (state)
        state->reset();
}

void UPhysicalDrawDevice::saveState()
{
    if (context)
        context->save();
}

// Must pair with saveState: one restore too many would pop the base state that applyClip counts
// on.
void UPhysicalDrawDevice::restoreState()
{
    if (context) {
        context->restore();
        context->flush();
    }
}

// One range serves both axes: a clip of (0, 0, 200, 100) gives -5 here and 210 as the maximum.
int32_t UPhysicalDrawDevice::getLineClampMin() { return std::min(clip.left, clip.top) - 5; }
int32_t UPhysicalDrawDevice::getLineClampMax() { return std::max(clip.right, clip.bottom) + 10; }
