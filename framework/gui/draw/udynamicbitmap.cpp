/*
 * Draws a bitmap as nine slices cut by the centre rectangle. drawTo works out where the slices
 * land and goes through the top, middle and bottom rows; corners keep their size, and the other
 * slices are stretched by the device or passed to drawTiles. drawTiles splits an area into tiles
 * with delegatedTile, once for each axis that repeats. Unscaled pieces go through the delegate's
 * own drawTo, scaled ones through the device's drawBitmapPart.
 */
#include "framework/gui/draw/udynamicbitmap.h"

#include "framework/gui/draw/udelegatedbitmap.h"
#include "framework/gui/draw/udrawdevice.h"

#include <algorithm>
#include <functional>

namespace {

// Rectangles that do not meet give a right below the left or a bottom below the top in value, so
// callers test the result before drawing.
URect delegatedIntersection(const URect& a, const URect& b)
{
    URect out(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom));
    return out;
}

// Repeats a piece of `length` along one axis over [start, end): a first
// partial tile from the phase, whole tiles, and a last one cut at the end.
void delegatedTile(int32_t start, int32_t end, int32_t length, int32_t phase,
                   const std::function<void(int32_t from, int32_t size, int32_t at)>& draw)
{
    // A length of 0 would keep the loop below from ever advancing.
    if (length <= 0)
        return;
    // With start 0, end 25, length 10 and phase 4 the draws are 6 from offset 4 at 0, 10 at 6, and
    // 9 at 16.
    int32_t at = start;
    if (phase > 0) {
        int32_t rest = std::min(length - phase, end - at);
        if (rest > 0)
            draw(phase, rest, at);
        at += length - phase;
    }
    for (; at + length <= end; at += length)
        draw(0, length, at);
    if (at < end)
        draw(0, end - at, at);
}

int32_t delegatedPhase(int32_t visibleStart, int32_t pieceStart, int32_t length)
{
    // The remainder takes the sign of the difference, so length is added and the remainder taken
    // again to stay within 0 to length - 1. A visible start of 14 in a piece from 10 with length
    // 10 gives phase 4.
    return length > 0 ? ((visibleStart - pieceStart) % length + length) % length : 0;
}

} // namespace

// The delegate is used at once and must not be null. Its size is read here, and drawTo measures
// the right and bottom slices with it. The flags are turned into the two booleans that drawing
// tests.
UDynamicBitmap::UDynamicBitmap(UBitmap* delegate, uint32_t flags, const URect& centre)
    : UDelegatedBitmap(delegate)
    , centre(centre)
    , flags(flags)
    , tileVertically((flags & kRepeatVertically) != 0)
    , tileHorizontally((flags & kRepeatHorizontally) != 0)
{
    size = UPoint(delegate->getWidth(), delegate->getHeight());
}

// Tiles of the whole piece over the area, phased by the visible part: across,
// down, or both (a downward run for each column).
void UDynamicBitmap::drawTiles(UDrawDevice* device, const URect& piece, const URect& visible, const URect& area,
                               bool across, bool down, int16_t mode)
{
    int32_t pw = piece.getWidth(), ph = piece.getHeight();
    // Draws one vertical strip of the piece, srcLeft and width in the source, x in the
    // destination. Without down it fills the area's height in one draw, stretched unless the
    // heights agree.
    auto column = [&](int32_t srcLeft, int32_t width, int32_t x) {
        if (!down) {
            URect src(srcLeft, piece.top, srcLeft + width, piece.bottom);
            URect dst(x, area.top, x + width, area.bottom);
            if (across && dst.getHeight() == src.getHeight())
                delegate->drawTo(device, src, dst, mode);
            else
                device->drawBitmapPart(delegate, src, dst, mode);
            return;
        }
        delegatedTile(area.top, area.bottom, ph, delegatedPhase(visible.top, piece.top, ph),
                      [&](int32_t from, int32_t height, int32_t y) {
                          URect src(srcLeft, piece.top + from, srcLeft + width, piece.top + from + height);
                          // When only the downward axis repeats, the single strip is stretched to
                          // the area's full width.
                          URect dst(x, y, across ? x + width : area.right, y + height);
                          if (across)
                              delegate->drawTo(device, src, dst, mode);
                          else
                              device->drawBitmapPart(delegate, src, dst, mode);
                      });
    };
    // With both axes repeating, a 10 by 10 piece over an 80 by 30 area takes 8 strips of 3 tiles,
    // 24 draws.
    if (across)
        delegatedTile(area.left, area.right, pw, delegatedPhase(visible.left, piece.left, pw),
                      [&](int32_t from, int32_t width, int32_t x) { column(piece.left + from, width, x); });
    else
        column(piece.left, pw, area.left);
}

bool UDynamicBitmap::drawTo(UDrawDevice* device, const URect& S, const URect& D, int16_t mode)
{
    const int32_t W = size.x, H = size.y;
    const int32_t cl = centre.left, ct = centre.top, cr = centre.right, cb = centre.bottom;
    // x1, y1, x2 and y2 bound the centre in the destination. For a whole 30 by 30 picture with its
    // centre from 10 to 20, drawn to 100 by 50 at the origin, they are 10, 10, 90 and 40.
    const int32_t x1 = D.left + std::max(S.left, cl), x2 = D.right + std::min(cr, S.right) - W;
    const int32_t y1 = D.top + std::max(S.top, ct), y2 = D.bottom + std::min(cb, S.bottom) - H;
    // The height left for the middle row when the whole picture is drawn. In that example it is
    // 30; a destination 15 high gives y2 = 5 and g = -5.
    const int32_t g = y2 - D.top - ct;
    auto natural = [&](const URect& piece, int32_t x, int32_t y) {
        URect i = delegatedIntersection(piece, S);
        if (!i.isEmpty())
            delegate->drawTo(device, i, URect(x, y, x + i.getWidth(), y + i.getHeight()), mode);
    };
    if (ct >= S.top) {
        // With g = -5 and ct = 10 the top corners are cut to 5 rows, so they end where the bottom
        // row starts.
        int32_t bottom = g < 0 ? ct + g : ct;
        natural(URect(0, 0, cl, bottom), D.left, D.top);
        URect piece(cl, 0, cr, bottom);
        URect i = delegatedIntersection(piece, S);
        if (i.getWidth() > 0 && i.getHeight() > 0) {
            if (tileHorizontally)
                drawTiles(device, piece, i, URect(x1, D.top, x2, D.top + i.getHeight()), true, false, mode);
            else
                device->drawBitmapPart(delegate, piece, URect(x1, D.top, x2, y1), mode);
        }
        natural(URect(cr, 0, W, bottom), x2, D.top);
    }
    // Without height left between the rows (g of 0 or less) the sides and the centre are left out.
    if (cb >= S.top && S.bottom >= ct && g > 0) {
        URect left(0, ct, cl, cb), middle(cl, ct, cr, cb), right(cr, ct, W, cb);
        URect i = delegatedIntersection(left, S);
        if (i.getHeight() > 0 && i.getWidth() > 0) {
            if (tileVertically)
                drawTiles(device, left, i, URect(D.left, y1, D.left + i.getWidth(), y2), false, true, mode);
            else
                device->drawBitmapPart(delegate, left, URect(D.left, y1, x1, y2), mode);
        }
        i = delegatedIntersection(middle, S);
        if (!i.isEmpty()) {
            URect area(x1, y1, x2, y2);
            // One flag is enough to tile the centre; along the other axis it is then stretched.
            if (tileVertically || tileHorizontally)
                drawTiles(device, middle, i, area, tileHorizontally, tileVertically, mode);
            else
                device->drawBitmapPart(delegate, middle, area, mode);
        }
        i = delegatedIntersection(right, S);
        if (i.getHeight() >= 1 && i.getWidth() > 0) {
            if (tileVertically)
                drawTiles(device, right, i, URect(x2, y1, x2 + i.getWidth(), y2), false, true, mode);
            else
                device->drawBitmapPart(delegate, right, URect(x2, y1, D.right, y2), mode);
        }
    }
    // Starting at y2 puts the lower edge of a whole picture on D.bottom; this row is not shortened
    // when space is short, as the top row is.
    if (S.bottom >= cb) {
        natural(URect(0, cb, cl, H), D.left, y2);
        URect piece(cl, cb, cr, H);
        URect i = delegatedIntersection(piece, S);
        if (i.getWidth() > 0 && i.getHeight() > 0) {
            if (tileHorizontally)
                drawTiles(device, piece, i, URect(x1, y2, x2, y2 + i.getHeight()), true, false, mode);
            else
                device->drawBitmapPart(delegate, piece, URect(x1, y2, x2, D.bottom), mode);
        }
        natural(URect(cr, cb, W, H), x2, y2);
    }
    return true;
}
