/*
 * Turns the pointer's place over the key-zone view into an import mapping and paints the key
 * ranges that mapping would give. Each drawing of the drag first writes the choice into the
 * inherited options, then paints from those same options, then has the tooltips refreshed. The
 * picture, the tip and the later drop therefore agree as long as that order is kept.
 */
#include "sampler/editor/views/keyzonesdragfeedback.h"

#include "framework/gui/app/utooltips.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "sampler/editor/views/keyzonesview.h"

#include <algorithm>
#include <cmath>

void KeyZonesDragFeedback::chooseMapping(KeyZonesView* view, const FTypes::Point& where, int32_t modifiers)
{
    const int32_t key = std::clamp(view->xToLane(where.x), 0, 127);
    const int32_t n = items ? items->countItems() : 0;
    const double height = std::max(1, view->getSize().getHeight());
    const double f = double(where.y) / height;
    const bool command = (modifiers & 4) != 0;
    options.keysPerSample = 1;
    // The bottom quarter puts the items on one key, which takes at least two of them; a single
    // item dragged there falls through to the Command or chromatic mapping below.
    if (n > 1 && f >= 0.75) {
        options.mappingMode = command ? ImportOptions::kMapStack : ImportOptions::kMapVelocity;
    } else if (command) {
        options.mappingMode = KeyPitch::isBlackKey(key) ? ImportOptions::kMapBlackKeys : ImportOptions::kMapWhiteKeys;
    } else {
        // The blocks widen with height: f = 0.25 gives 0.25 * 2 * 12 + 1 = 7 keys a sample, and
        // from the middle down it stays at 1.
        options.mappingMode = ImportOptions::kMapChroma;
        // One key at the middle, 13 at the top.
        if (f < 0.5)
            options.keysPerSample = int32_t((0.5 - f) * 2.0 * 12.0 + 1.0);
    }
    options.range = VstKeyRange { key, key, 0, 127 };
    view->setTipMode(KeyZonesView::kTipMove);
}

void KeyZonesDragFeedback::drawDecoration(UDragPack* package, UView* view, const FTypes::Point& where)
{
    (void)package;
    auto* zones = dynamic_cast<KeyZonesView*>(view);
    if (!zones)
        return;
    // The point is the view's own: the drag hands us the pointer as the view sees it.
    chooseMapping(zones, where, heldModifiers());
    drawShapes(zones);
    gToolTipCollection.notifyDisplays(view);
}

void KeyZonesDragFeedback::drawShapes(KeyZonesView* view)
{
    marked.clear();
    UDrawPort port(view);
    const int32_t n = items ? items->countItems() : 0;
    auto join = [&](const FTypes::Rect& r) {
        marked.push_back(r);
        FTypes::Rect grown(r.left - 1, r.top - 1, r.right + 2, r.bottom + 2);
        if (drawnArea.isEmpty())
            drawnArea = grown;
        else
            drawnArea.join(grown);
    };
    auto frame = [&](const FTypes::Rect& r, const UColor& color) {
        port.setPen(UPen(color));
        port.frameRect(r);
    };
    auto shrunk = [](const FTypes::Rect& r, int32_t by) {
        return FTypes::Rect(r.left + by, r.top + by, r.right - by, r.bottom - by);
    };
    VstKeyRange range = options.range;
    switch (options.mappingMode) {
    case ImportOptions::kMapChroma:
    case ImportOptions::kMapWhiteKeys:
    case ImportOptions::kMapBlackKeys: {
        const int32_t mode = options.mappingMode == ImportOptions::kMapChroma      ? VsMappingKeyRange::kChromatic
                             : options.mappingMode == ImportOptions::kMapWhiteKeys ? VsMappingKeyRange::kWhiteKeys
                                                                                   : VsMappingKeyRange::kBlackKeys;
        for (int32_t i = 0; i < n && range.keyLow <= 127; ++i) {
            // A block that would run off the keyboard is cut: 13 keys from key 120 would reach 132
            // and end at 127 instead.
            range.keyHigh = std::min(127, range.keyLow + options.keysPerSample - 1);
            CRect r;
            view->rangeRect(range, r);
            const FTypes::Rect block(r.left - 1, r.top, r.right, r.bottom);
            frame(block, UColor::fromRGB(0xFF9C13));
            frame(shrunk(block, 1), drag2);
            join(block);
            // A chromatic step past the top stays at 127; stop there.
            const int32_t before = range.keyLow;
            VsMappingKeyRange::advance(range, options.keysPerSample, mode);
            if (range.keyLow == before)
                break;
        }
        break;
    }
    case ImportOptions::kMapStack: {
        CRect r;
        view->rangeRect(range, r);
        const FTypes::Rect block(r.left, r.top, r.right, r.bottom);
        port.setBrush(UBrush(drag1));
        port.fillRect(block);
        frame(block, drag2);
        // Below 7 pixels the inner frame would have fewer than 3 pixels of width left.
        if (block.getWidth() >= 7)
            frame(shrunk(block, 2), drag2);
        join(block);
        break;
    }
    case ImportOptions::kMapVelocity: {
        CRect r;
        view->rangeRect(range, r);
        const int32_t h = r.getHeight();
        // No more layers than leave two pixels of height each, and at least one, so the division
        // below has a divisor.
        const int32_t m = std::max(1, std::min(n, h / 2));
        const double g = double(h) / double(m);
        for (int32_t i = 0; i < m; ++i) {
            // The step stays fractional so that rounding does not add up: 100 pixels for 8 layers
            // give 12.5, with tops at 0, 12, 25 and 37. The first layer ends at 13, one pixel into
            // the second.
            const int32_t top = r.top + int32_t(i * g);
            const FTypes::Rect layer(r.left, top, r.right, int32_t(top + g + 1));
            frame(layer, drag1);
            frame(shrunk(layer, 1), drag2);
            join(layer);
        }
        break;
    }
    default:
        break;
    }
}
