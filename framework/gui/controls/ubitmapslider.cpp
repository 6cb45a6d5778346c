#include "framework/gui/controls/ubitmapslider.h"

#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <cmath>

CM_IMPLEMENT_CLASS(UBitmapSlider, USlider)
CM_IMPLEMENT_CLASS(URibbonSlider, USlider)

namespace {

// A span between two positions, either order.
FTypes::Rect bitmapSliderSpan(int32_t a, int32_t b, bool vertical, int32_t across)
{
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    return vertical ? FTypes::Rect(0, lo, across, hi) : FTypes::Rect(lo, 0, hi, across);
}

} // namespace

UBitmapSlider::UBitmapSlider(const FTypes::Rect& frame, int32_t style, UValue* v, UFilmStrip* handle,
                             UFilmStrip* back, const FTypes::Point& offset)
    : USlider(frame, style, v)
    , backStrip(back)
    , backOffset(offset)
    , handleStrip(handle)
{
    initBitmaps();
}

UBitmapSlider::UBitmapSlider(const FTypes::Rect& frame, int32_t style, int32_t v, int32_t minimum, int32_t maximum,
                             UFilmStrip* handle, UFilmStrip* back, const FTypes::Point& offset)
    : USlider(frame, style, v, minimum, maximum)
    , backStrip(back)
    , backOffset(offset)
    , handleStrip(handle)
{
    initBitmaps();
}

UBitmapSlider::UBitmapSlider(const UBitmapSlider& other)
    : USlider(other)
    , backStrip(other.backStrip)
    , backOffset(other.backOffset)
    , handleStrip(other.handleStrip)
    , stripColor(other.stripColor)
{
    if (backStrip)
        backStrip->incRef();
    if (handleStrip)
        handleStrip->incRef();
}

UBitmapSlider::~UBitmapSlider()
{
    if (backStrip)
        backStrip->decRef();
    if (handleStrip)
        handleStrip->decRef();
}

void UBitmapSlider::initBitmaps()
{
    if (backStrip)
        backStrip->incRef();
    if (handleStrip)
        handleStrip->incRef();
    if (!handleStrip)
        thumbSize = 1;
    else
        thumbSize = isVertical() ? handleStrip->getHeight() : handleStrip->getWidth();
    UScheme* scheme = getScheme();
    if ((style & kHorizontal) && (style & kShowValue) && value && scheme) {
        const UFont& font = scheme->getFont(5);
        FTypes::String low;
        FTypes::String high;
        value->toStringFor(value->getMin(), low);
        value->toStringFor(value->getMax(), high);
        const int32_t d = 12 + std::max(font.getStringWidth(low.text()), font.getStringWidth(high.text()));
        thumbSize = d + d % 8;
    }
    UScheme::getColorOrDefault(scheme, "lightstrip", 15, stripColor);
}

void UBitmapSlider::drawPart(UDrawPort& port, const FTypes::Rect& source, const FTypes::Rect& dest)
{
    if (source.isEmpty() || dest.isEmpty())
        return;
    port.drawBitmapPart(backStrip, source, dest, 4);
}

void UBitmapSlider::drawTrack(UDrawPort& port, const FTypes::Rect& r, bool)
{
    if (!backStrip)
        return;
    const int32_t W = backStrip->getWidth();
    const int32_t H = backStrip->getHeight();
    const float v = value ? value->getNormalized() : 0.0f;
    const bool vertical = isVertical();
    if (style & kScale) {
        drawPart(port, FTypes::Rect(0, 0, W, H), bounds);
        return;
    }
    if (style & kTiled) {
        // Without a handle strip there are no end caps: the middle is the whole picture.
        if (vertical) {
            const int32_t c = handleStrip ? handleStrip->getHeight() / 2 : 0;
            const int32_t h = getHeight();
            const int32_t piece = H - 2 * c;
            drawPart(port, FTypes::Rect(0, 0, W, c), FTypes::Rect(0, 0, W, c));
            for (int32_t y = c; piece > 0 && y < h - c; y += piece) {
                const int32_t bottom = std::min(y + piece, h - c);
                drawPart(port, FTypes::Rect(0, c, W, c + bottom - y), FTypes::Rect(0, y, W, bottom));
            }
            drawPart(port, FTypes::Rect(0, H - c, W, H), FTypes::Rect(0, h - c, W, h));
        } else {
            const int32_t c = handleStrip ? handleStrip->getWidth() / 2 : 0;
            const int32_t w = getWidth();
            const int32_t piece = W - 2 * c;
            drawPart(port, FTypes::Rect(0, 0, c, H), FTypes::Rect(0, 0, c, H));
            for (int32_t x = c; piece > 0 && x < w - c; x += piece) {
                const int32_t right = std::min(x + piece, w - c);
                drawPart(port, FTypes::Rect(c, 0, c + right - x, H), FTypes::Rect(x, 0, right, H));
            }
            drawPart(port, FTypes::Rect(W - c, 0, W, H), FTypes::Rect(w - c, 0, w, H));
        }
        return;
    }
    if (style & kSplit) {
        if (!vertical) {
            const int32_t h = H / 2;
            const int32_t hw = handleStrip ? handleStrip->getWidth() : 0;
            int32_t p = int32_t(float(W - hw) * v + float(hw / 2));
            if (style & kHorizontalSmallReversed)
                p = W - p;
            if (style & kSplitCentered) {
                FTypes::Rect s = bitmapSliderSpan(p, W / 2, false, h);
                s.left -= 3;
                s.right += 3;
                drawPart(port, FTypes::Rect(0, 0, s.left, h), FTypes::Rect(0, 0, s.left, h));
                drawPart(port, FTypes::Rect(s.right, 0, W, h), FTypes::Rect(s.right, 0, W, h));
                drawPart(port, FTypes::Rect(s.left, h, s.right, 2 * h), FTypes::Rect(s.left, 0, s.right, h));
            } else if (style & kSplitReversed) {
                drawPart(port, FTypes::Rect(0, 0, p, h), FTypes::Rect(0, 0, p, h));
                drawPart(port, FTypes::Rect(p, h, W, 2 * h), FTypes::Rect(p, 0, W, h));
            } else {
                drawPart(port, FTypes::Rect(0, h, p, 2 * h), FTypes::Rect(0, 0, p, h));
                drawPart(port, FTypes::Rect(p, 0, W, h), FTypes::Rect(p, 0, W, h));
            }
        } else {
            const int32_t w = W / 2;
            const int32_t hh = handleStrip ? handleStrip->getHeight() : 0;
            const int32_t p = int32_t(float(H - hh) - v * float(H - hh) + float(hh / 2));
            if (style & kSplitCentered) {
                FTypes::Rect s = bitmapSliderSpan(p, H / 2, true, w);
                s.top -= 2;
                s.bottom += 2;
                drawPart(port, FTypes::Rect(0, 0, w, s.top), FTypes::Rect(0, 0, w, s.top));
                drawPart(port, FTypes::Rect(0, s.bottom, w, H), FTypes::Rect(0, s.bottom, w, H));
                drawPart(port, FTypes::Rect(w, s.top, 2 * w, s.bottom), FTypes::Rect(0, s.top, w, s.bottom));
            } else if (style & kSplitReversed) {
                // Lit above the handle, unlit below: the horizontal reversed split turned upright.
                drawPart(port, FTypes::Rect(w, 0, 2 * w, p), FTypes::Rect(0, 0, w, p));
                drawPart(port, FTypes::Rect(0, p, w, H), FTypes::Rect(0, p, w, H));
            } else {
                drawPart(port, FTypes::Rect(0, 0, w, p), FTypes::Rect(0, 0, w, p));
                drawPart(port, FTypes::Rect(w, p, 2 * w, H), FTypes::Rect(0, p, w, H));
            }
        }
        return;
    }
    if (style & kSegments) {
        if (!vertical) {
            const int32_t h = H / 2;
            const int32_t lit = int32_t(float(W) * v);
            drawPart(port, FTypes::Rect(0, h, lit, 2 * h), FTypes::Rect(0, 0, lit, h));
            drawPart(port, FTypes::Rect(lit, 0, getWidth(), h), FTypes::Rect(lit, 0, getWidth(), h));
        } else {
            // Upright segments use the halves as a vertical split does: lit
            // from the bottom up to the value, unlit above.
            const int32_t w = W / 2;
            const int32_t top = H - int32_t(float(H) * v);
            drawPart(port, FTypes::Rect(w, top, 2 * w, H), FTypes::Rect(0, top, w, H));
            drawPart(port, FTypes::Rect(0, 0, w, top), FTypes::Rect(0, 0, w, top));
        }
        return;
    }
    FTypes::Rect src = r;
    src.offset(backOffset.x, backOffset.y);
    drawPart(port, src, r);
}

FTypes::Rect UBitmapSlider::getLightStripRect(const FTypes::Rect& handle) const
{
    FTypes::Rect r = bounds;
    const int32_t handleWidth = handleStrip ? handleStrip->getWidth() : 10;
    const int32_t handleHeight = handleStrip ? handleStrip->getHeight() : 10;
    if (style & (kHorizontal | kHorizontalSmall | kHorizontalSmallReversed)) {
        if (style & kLightStripLinear) {
            r.right = handle.left;
        } else if (style & kLightStripLinearMax) {
            r.left = handle.right;
        } else if (style & kLightStripBilinear) {
            const int32_t m = bounds.left + (bounds.right - bounds.left) / 2;
            if (handle.left < m) {
                r.left = handle.left + handleWidth;
                r.right = m;
            } else {
                r.left = m;
                r.right = handle.left;
            }
        }
        r.top += 2;
        r.bottom -= 2;
        if (r.bottom - r.top < 2)
            r.bottom = r.top + 2;
    } else if (isVertical()) {
        if (style & kLightStripLinear) {
            r.top = handle.top + handleWidth;
        } else if (style & kLightStripLinearMax) {
            r.bottom = handle.top;
        } else if (style & kLightStripBilinear) {
            const int32_t m = bounds.top + (bounds.bottom - bounds.top) / 2;
            if (handle.top < m) {
                r.top = handle.top + handleHeight;
                r.bottom = m;
            } else {
                r.top = m;
                r.bottom = handle.top;
            }
        }
        r.left += 2;
        r.right -= 2;
    }
    return r;
}

void UBitmapSlider::drawHandle(UDrawPort& port, const FTypes::Rect& handle, bool)
{
    if (style & (kLightStripLinear | kLightStripLinearMax | kLightStripBilinear)) {
        port.setBrush(UBrush(stripColor));
        port.fillRect(getLightStripRect(handle));
    }
    if (!handleStrip)
        return;
    const FTypes::Point at(handle.left, handle.top);
    if ((style & kShowValue) && value && (style & kHorizontal || isVertical())) {
        FTypes::String text;
        value->toString(text);
        if (UScheme* scheme = getScheme()) {
            UFont font = scheme->getFont(5);
            font.setColor(stripColor);
            port.setFont(font);
        }
        if (style & kHorizontal) {
            const int32_t hw = handleStrip->getWidth();
            const int32_t hh = handleStrip->getHeight();
            const int32_t c = (handle.right - handle.left) / 2;
            port.drawBitmapPart(handleStrip, FTypes::Rect(0, 0, c, hh),
                                FTypes::Rect(handle.left, handle.top, handle.left + c, handle.top + hh), 4);
            port.drawBitmapPart(handleStrip, FTypes::Rect(hw - c, 0, hw, hh),
                                FTypes::Rect(handle.left + c, handle.top, handle.left + 2 * c, handle.top + hh), 4);
            port.drawStringInRect(text.text(), FTypes::Rect(handle.left, handle.top, handle.right, handle.top + hh),
                                  0, 0);
        } else {
            port.drawBitmap(handleStrip, at, 4);
            const int32_t across = backStrip ? backStrip->getWidth() : handle.right - handle.left;
            port.drawStringInRect(text.text(),
                                  FTypes::Rect(handle.left, handle.top, handle.left + across, handle.bottom), 0, 0);
        }
        return;
    }
    port.drawBitmap(handleStrip, at, 4);
}

bool UBitmapSlider::redrawRect(const FTypes::Rect& r)
{
    const bool seeThrough = !backStrip || backStrip->hasTransparentColor()
                            || (handleStrip && handleStrip->hasTransparentColor());
    UWindow* window = getWindow();
    if (seeThrough && isAttached() && window) {
        // What lies behind shows through: the parent draws first.
        const bool deferred = window->isUpdateDeferred();
        window->setUpdateDeferred(true);
        USlider::redrawRect(r);
        window->setUpdateDeferred(deferred);
        invalidRect(r);
        window->redrawWindow(false);
        return true;
    }
    return USlider::redrawRect(r);
}

bool UBitmapSlider::onParentResized(const FTypes::Rect&)
{
    invalidate();
    return true;
}

URibbonSlider::URibbonSlider(const FTypes::Rect& frame, int32_t style, UValue* v, UFilmStrip* back,
                             int32_t repeatCount, UFilmStrip* handle)
    : USlider(frame, style & 0xFFFF, v)
    , backStrip(back)
    , handleStrip(handle)
    , repeatCount(repeatCount)
{
    if (handleStrip)
        handleStrip->incRef();
    if (backStrip)
        backStrip->incRef();
}

URibbonSlider::URibbonSlider(const URibbonSlider& other)
    : USlider(other)
    , backStrip(other.backStrip)
    , handleStrip(other.handleStrip)
    , repeatCount(other.repeatCount)
{
    if (handleStrip)
        handleStrip->incRef();
    if (backStrip)
        backStrip->incRef();
}

URibbonSlider::~URibbonSlider()
{
    if (backStrip)
        backStrip->decRef();
    if (handleStrip)
        handleStrip->decRef();
}

float URibbonSlider::ribbonPosition(float position) const
{
    double x = position;
    if (repeatCount > 0) {
        x *= repeatCount;
        x -= std::floor(x);
    }
    return float(x);
}

int32_t URibbonSlider::getFrameFor(float position) const
{
    return UFilmStrip::frameForValue(backStrip ? backStrip->getFrameCount() : 1, ribbonPosition(position));
}

void URibbonSlider::drawTrack(UDrawPort& port, const FTypes::Rect&, bool)
{
    if (backStrip)
        UFilmStrip::drawFrameForValue(backStrip, &port, UPoint(0, 0), ribbonPosition(value->getNormalized()), 4);
}

void URibbonSlider::drawHandle(UDrawPort& port, const FTypes::Rect& handle, bool)
{
    if (handleStrip)
        port.drawBitmap(handleStrip, FTypes::Point(handle.left, handle.top), 4);
}
