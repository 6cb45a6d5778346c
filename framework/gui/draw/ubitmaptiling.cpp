/*
 * Fills areas by repeating a bitmap, scales one to fit, and draws stretchable frames from a
 * picture with margins. The plain tilers draw whole tiles and then one cut piece for the rest, and
 * drawTiled builds its rows from the horizontal one. The frame functions share tilingFrame, which
 * splits the picture into three rows and has each laid out from margins and repeated pieces.
 * Nothing is kept between calls.
 */
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udrawdevice.h"

#include <algorithm>

namespace {

constexpr int16_t kTilingCopy = 4;
constexpr int16_t kTilingKeyed = 3;

void tilingPart(UDrawDevice* device, UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest,
                int16_t mode)
{
    // Empty parts are dropped here, so callers need no special case for a margin of zero.
    if (source.isEmpty() || dest.isEmpty())
        return;
    device->drawBitmapPart(bitmap, URect(source), URect(dest), mode);
}

// Source columns [sx0, sx1) repeated from x to limit, the last piece cut; answers where the run ended.
int32_t tilingRun(UDrawDevice* device, UBitmap* bitmap, int32_t sx0, int32_t sx1, int32_t sy0, int32_t x,
                  int32_t limit, int32_t y, int32_t height)
{
    // A picture with no middle columns would never advance x, so it ends the run at once.
    // Otherwise a step of 10 from 5 to 28 draws pieces of 10, 10 and 3 and answers 28.
    int32_t step = sx1 - sx0;
    if (step <= 0)
        return x;
    while (x < limit) {
        int32_t piece = std::min(step, limit - x);
        tilingPart(device, bitmap, FTypes::Rect(sx0, sy0, sx0 + piece, sy0 + height),
                   FTypes::Rect(x, y, x + piece, y + height), kTilingKeyed);
        x += piece;
    }
    return x;
}

// One row of a frame picture: left margin, repeated middle, right margin,
// all from source rows [sy0, sy0 + height).
void tilingFrameRow(UDrawDevice* device, UBitmap* bitmap, const FTypes::Rect& a, const FTypes::Rect& m, int32_t w,
                    int32_t sy0, int32_t y, int32_t height)
{
    tilingPart(device, bitmap, FTypes::Rect(0, sy0, m.left, sy0 + height),
               FTypes::Rect(a.left, y, a.left + m.left, y + height), kTilingKeyed);
    int32_t x = tilingRun(device, bitmap, m.left, w - m.right, sy0, a.left + m.left, a.right - m.right, y, height);
    // The right margin is set where the run ended, so it joins the left margin directly when the
    // picture has no middle to repeat.
    tilingPart(device, bitmap, FTypes::Rect(w - m.right, sy0, w, sy0 + height),
               FTypes::Rect(x, y, x + m.right, y + height), kTilingKeyed);
}

// The fields of m are the four margin widths, not the corners of a rectangle. With centre false,
// the middle rows get only their left and right margins and the inside is left untouched; the top
// and bottom rows are drawn in full either way.
void tilingFrame(UDrawDevice* device, const URect& a, UBitmap* bitmap, const URect& m, bool centre)
{
    if (!device || !bitmap)
        return;
    int32_t w = bitmap->getWidth(), h = bitmap->getHeight();
    int32_t mh = h - m.top - m.bottom;
    tilingFrameRow(device, bitmap, a, m, w, 0, a.top, m.top);
    // y grows by mh, so the loop must not run without a positive middle height. A picture 30 high
    // with margins of 8 has mh 14; in an area 50 high the 34 rows between the margins are drawn as
    // bands of 14, 14 and 6.
    if (mh > 0)
        for (int32_t y = a.top + m.top; y < a.bottom - m.bottom; y += mh) {
            int32_t band = std::min(mh, a.bottom - m.bottom - y);
            if (centre) {
                tilingFrameRow(device, bitmap, a, m, w, m.top, y, band);
            } else {
                tilingPart(device, bitmap, FTypes::Rect(0, m.top, m.left, m.top + band),
                           FTypes::Rect(a.left, y, a.left + m.left, y + band), kTilingKeyed);
                tilingPart(device, bitmap, FTypes::Rect(w - m.right, m.top, w, m.top + band),
                           FTypes::Rect(a.right - m.right, y, a.right, y + band), kTilingKeyed);
            }
        }
    tilingFrameRow(device, bitmap, a, m, w, h - m.bottom, a.bottom - m.bottom, m.bottom);
}

} // namespace

// The clip only decides which tiles are worth drawing: one that touches it is drawn whole. For a
// width of 10 and an area from 0 to 25, tiles go to 0 and 10, and the rest from 20 to 25 takes
// source columns 0 to 5.
void UBitmap::drawTiledHorizontally(UDrawDevice* device, UBitmap* bitmap, const URect& a, const URect& clip)
{
    if (!device || !bitmap)
        return;
    int32_t w = bitmap->getWidth();
    // A width of zero would keep x in place and the loop below would not end.
    if (w <= 0)
        return;
    int32_t x = a.left;
    for (; x + w <= a.right; x += w)
        if (x <= clip.right && x + w >= clip.left)
            device->drawBitmap(bitmap, FTypes::Point(x, a.top), kTilingCopy);
    if (x < a.right && x <= clip.right)
        tilingPart(device, bitmap, FTypes::Rect(0, 0, a.right - x, a.getHeight()),
                   FTypes::Rect(x, a.top, a.right, a.bottom), kTilingCopy);
}

void UBitmap::drawTiledVertically(UDrawDevice* device, UBitmap* bitmap, const URect& a, const URect& clip)
{
    if (!device || !bitmap)
        return;
    int32_t h = bitmap->getHeight();
    if (h <= 0)
        return;
    int32_t y = a.top;
    for (; y + h <= a.bottom; y += h)
        if (y <= clip.bottom && y + h >= clip.top)
            device->drawBitmap(bitmap, FTypes::Point(a.left, y), kTilingCopy);
    if (y < a.bottom && y <= clip.bottom)
        tilingPart(device, bitmap, FTypes::Rect(0, 0, a.getWidth(), a.bottom - y),
                   FTypes::Rect(a.left, y, a.right, a.bottom), kTilingCopy);
}

void UBitmap::drawTiled(UDrawDevice* device, UBitmap* bitmap, const URect& a, const URect& clip)
{
    if (!device || !bitmap)
        return;
    int32_t w = bitmap->getWidth(), h = bitmap->getHeight();
    if (w <= 0 || h <= 0)
        return;
    int32_t y = a.top;
    // Each full row is passed on as a strip exactly h high, so the cut piece at its right end
    // shows the full tile height.
    for (; y + h <= a.bottom; y += h)
        if (y <= clip.bottom && y + h >= clip.top)
            drawTiledHorizontally(device, bitmap, URect(a.left, y, a.right, y + h), clip);
    if (y < a.bottom && y <= clip.bottom)
        drawTiledHorizontally(device, bitmap, URect(a.left, y, a.right, a.bottom), clip);
}

void UBitmap::drawFitted(UDrawDevice* device, UBitmap* bitmap, const URect& a, bool alwaysScale)
{
    if (!device || !bitmap)
        return;
    int32_t w = bitmap->getWidth(), h = bitmap->getHeight();
    int32_t aw = a.getWidth(), ah = a.getHeight();
    if (alwaysScale || w > aw || h > ah) {
        if (w <= 0 || h <= 0)
            return;
        // g is the height the picture would have at the full width of the area; 64 bits keep the
        // product from overflowing. A 200 x 100 picture in a 100 x 100 area gives g 50 and is
        // centred with 25 rows free above. A 100 x 200 one gives g 200, too high, so the height
        // decides: dw is 50, with 25 columns free at the left.
        int32_t g = int32_t(int64_t(aw) * h / w);
        FTypes::Rect d;
        if (ah < g) {
            int32_t dw = int32_t(int64_t(w) * ah / h);
            d = FTypes::Rect(a.left + (aw - dw) / 2, a.top, a.left + (aw - dw) / 2 + dw, a.bottom);
        } else {
            d = FTypes::Rect(a.left, a.top + (ah - g) / 2, a.right, a.top + (ah - g) / 2 + g);
        }
        tilingPart(device, bitmap, FTypes::Rect(0, 0, w, h), d, kTilingCopy);
        return;
    }
    // A picture that already fits keeps its size and is centred.
    FTypes::Rect r(0, 0, w, h);
    r.centerIn(a);
    device->drawBitmap(bitmap, r.getTopLeft(), kTilingKeyed);
}

void UBitmap::drawTiledMargins(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& margins)
{
    tilingFrame(device, area, bitmap, margins, true);
}

void UBitmap::drawTiledBorder(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& margins)
{
    tilingFrame(device, area, bitmap, margins, false);
}
