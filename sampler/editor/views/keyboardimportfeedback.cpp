/*
 * Turns the pointer's place over the keyboard into import options and draws the keys they will
 * fill. Each drawDecoration call runs chooseMapping, which writes the options, then drawShapes,
 * which reads them, and then has the tooltip displays ask the view for its text again. The
 * outlines come from KeyboardView's keyRangeOutline and keyRect, in the view's own coordinates.
 * What was drawn is remembered twice: as key ranges in marked, rebuilt at each drawing, and as
 * pixels in drawnArea, which is only extended here.
 */
#include "sampler/editor/views/keyboardimportfeedback.h"

#include "framework/gui/app/utooltips.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/views/udrawport.h"
#include "sampler/editor/views/keyboardview.h"

#include <algorithm>
#include <cmath>

namespace {

// Bounds of a polygon's points, grown by one pixel.
FTypes::Rect grownBounds(const std::vector<FTypes::Point>& points)
{
    if (points.empty())
        return FTypes::Rect();
    int32_t l = points[0].x, t = points[0].y, r = l, b = t;
    for (const FTypes::Point& p : points) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    // Right and bottom lie outside a rectangle but the points are pixels inside the shape, so two
    // is added there: points from x 10 to 20 give 9 to 22.
    return FTypes::Rect(l - 1, t - 1, r + 2, b + 2);
}

} // namespace

KeyboardImportFeedback::KeyboardImportFeedback(ImportItems* items, VstSampler* sampler)
    : KeyImportFeedback(items, sampler)
{
    brush = UBrush(1);
}

void KeyboardImportFeedback::chooseMapping(KeyboardView* keyboard, const FTypes::Point& where, int32_t modifiers)
{
    const UPoint p(where.x, where.y);
    int32_t k = keyboard->keyAtPoint(p);
    const int32_t n = items ? items->countItems() : 0;
    // On a keyboard 80 pixels high f reaches 0.75 at y 36. From there down, two or more items
    // become layers or a stack on one key; a single item falls through to the other mappings.
    const float f = float(where.y) / (float(keyboard->getSize().getHeight()) * 0.6f);
    const bool shift = (modifiers & 1) != 0;
    const bool command = (modifiers & 4) != 0;
    if (n >= 2 && f >= 0.75f) {
        options.mappingMode = command ? ImportOptions::kMapStack : ImportOptions::kMapVelocity;
        // Unlike keyAtPoint, xToKey is used here without the step down to a white key, so a black
        // key can be the target below the black keys too.
        k = keyboard->xToKey(where.x);
        options.keysPerSample = 1;
    } else if (command) {
        options.mappingMode = KeyPitch::isBlackKey(k) ? ImportOptions::kMapBlackKeys : ImportOptions::kMapWhiteKeys;
        options.keysPerSample = 1;
    } else {
        options.mappingMode = ImportOptions::kMapChroma;
        // The higher the pointer, the more keys a sample gets. At a height of 80, y 17 gives s = 9
        // and 10 keys, y 5 gives s = 15 and 48 keys; Shift turns that 15 into 10, thus 11 keys.
        // The clamp covers the top edge, where s would be 18, and a single item in the lower part,
        // where s would be negative.
        int32_t s = int32_t((0.75f - f) / 0.75f * 18.0f);
        if (shift && s > 2)
            s = int32_t(s / 1.5);
        s = std::clamp(s, 0, 17);
        options.keysPerSample = s <= 11 ? s + 1 : 12 * s - 132;
    }
    options.range = VstKeyRange { k, k, 0, 127 };
}

void KeyboardImportFeedback::drawDecoration(UDragPack* package, UView* view, const FTypes::Point& where)
{
    (void)package;
    auto* keyboard = dynamic_cast<KeyboardView*>(view);
    if (!keyboard)
        return;
    // The drag hands us the pointer as the view sees it.
    const FTypes::Point local = where;
    // The order matters: drawShapes draws from the options left by chooseMapping.
    chooseMapping(keyboard, local, heldModifiers());
    drawShapes(keyboard, view);
    gToolTipCollection.notifyDisplays(view);
}

void KeyboardImportFeedback::drawShapes(KeyboardView* keyboard, UView* view)
{
    marked.clear();
    UDrawPort port(view);
    const int32_t n = items ? items->countItems() : 0;
    // Frames one key range and hands its points back, so that the caller can work out the area
    // covered.
    auto outline = [&](int32_t low, int32_t high, int32_t inset, const UColor& color) {
        std::vector<FTypes::Point> points;
        keyboard->keyRangeOutline(low, high, points, inset);
        UPolygon polygon(int16_t(std::max<size_t>(points.size(), 4)));
        for (const FTypes::Point& p : points)
            polygon.addPoint(p);
        port.setPen(UPen(color));
        port.framePolygon(polygon);
        return points;
    };
    auto join = [&](const FTypes::Rect& r) {
        if (drawnArea.isEmpty())
            drawnArea = r;
        else
            drawnArea.join(r);
    };
    VstKeyRange range = options.range;
    switch (options.mappingMode) {
    case ImportOptions::kMapChroma:
        for (int32_t b = 0; b < n; ++b) {
            // With low key 60, 12 keys a sample and three items, the blocks are 60 to 71, 72 to 83
            // and 84 to 95. The second outline lies inside the first, so joining the first one's
            // bounds is enough.
            const int32_t low = range.keyLow + b * options.keysPerSample;
            const int32_t high = low + options.keysPerSample - 1;
            marked.emplace_back(low, high);
            const std::vector<FTypes::Point> first = outline(low, high, 1, drag1);
            outline(low, high, 2, drag2);
            join(grownBounds(first));
        }
        break;
    case ImportOptions::kMapWhiteKeys:
    case ImportOptions::kMapBlackKeys:
        for (int32_t b = 0; b < n; ++b) {
            marked.emplace_back(range.keyLow, range.keyLow);
            const std::vector<FTypes::Point> first = outline(range.keyLow, range.keyLow, 1, drag1);
            const FTypes::Rect bounds = grownBounds(first);
            // The bounds are two pixels wider than the outline; an outline of one or two pixels
            // has no room for a second one inside it.
            if (bounds.getWidth() - 2 > 2)
                outline(range.keyLow, range.keyLow, 2, drag2);
            join(bounds);
            // This moves the local copy of the range, so the options keep the first key for the
            // drop.
            VsMappingKeyRange::advance(range, 1, options.mappingMode == ImportOptions::kMapWhiteKeys ? 1 : 2);
        }
        break;
    case ImportOptions::kMapStack: {
        const URect r = keyboard->keyRect(range.keyLow);
        marked.emplace_back(range.keyLow, range.keyLow);
        join(r);
        port.setBrush(UBrush(drag1));
        port.fillRect(r);
        port.setPen(UPen(drag2));
        port.frameRect(r);
        if (r.getWidth() > 6)
            port.frameRect(FTypes::Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2));
        break;
    }
    case ImportOptions::kMapVelocity: {
        const URect r = keyboard->keyRect(range.keyLow);
        marked.emplace_back(range.keyLow, range.keyLow);
        const int32_t h = r.getHeight();
        // Each layer needs at least two pixels of height, so a low key shows fewer layers than
        // there are items. With 78 pixels and four items g is 19.5, and the layers start at 0, 19,
        // 39 and 58, the last ending at 78.
        const int32_t m = std::max(1, std::min(n, h / 2));
        const float g = float(h) / float(m);
        for (int32_t i = 0; i < m; ++i) {
            const int32_t top = int32_t(float(i) * g);
            const FTypes::Rect layer(r.left, r.top + top, r.right, r.top + int32_t(float(top) + g + 1.0f));
            port.setPen(UPen(drag1));
            port.frameRect(layer);
            port.setPen(UPen(drag2));
            port.frameRect(FTypes::Rect(layer.left + 1, layer.top + 1, layer.right - 1, layer.bottom - 1));
        }
        join(r);
        break;
    }
    default:
        break;
    }
}
