/*
 * Produces a tinted copy of a grey bitmap and repaints it when the theme colour it is named after
 * changes. The untinted source is kept beside the 32-bit target that the delegated bitmap
 * presents, so each tint starts from the source and repeated changes do not add up. Construction
 * registers the bitmap with the theme manager and tints it once; later notices lead to the same
 * tinting loop.
 */
#include "framework/gui/skins/ucolorthemebitmap.h"

#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/skins/ucolortheme.h"

#include <algorithm>

namespace {

UDIBitmap* newTintTarget(UDIBitmap* source)
{
    // Without a source a bitmap of 1 by 1 is made, so the delegated part still gets a target.
    UPoint size(source ? source->getWidth() : 1, source ? source->getHeight() : 1);
    return new UDIBitmap(size, 32);
}

// The grey source at 32 bits per pixel, with a reference for the caller.
UDIBitmap* thirtyTwoBitSource(UDIBitmap* source)
{
    // A source of 32 bits or more is shared with an added reference, while a shallower one is
    // converted into a new bitmap. Either way the caller has exactly one reference to release;
    // null stays null.
    if (!source || source->getDepth() >= 32) {
        if (source)
            source->incRef();
        return source;
    }
    auto* converted = new UDIBitmap(UPoint(source->getWidth(), source->getHeight()), 32);
    URect all(0, 0, source->getWidth(), source->getHeight());
    converted->copyFromBitmap(source, all, all, 0);
    return converted;
}

uint32_t tintChannel(float v)
{
    if (v < 0)
        return 0;
    if (v > 1)
        return 255;
    // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127. The checks above keep the
    // result within 8 bits.
    return uint32_t(v * 255.0f);
}

UBitmap* makeThemeBitmapOf(UBitmap* source, const char* itemName)
{
    auto* grey = cmCast<UDIBitmap>(static_cast<CmObject*>(source));
    return grey ? new UColorThemeBitmap(grey, itemName) : nullptr;
}

[[maybe_unused]] const bool gThemeBitmapMakerSet = (UIDescription::setThemeBitmapMaker(&makeThemeBitmapOf), true);

} // namespace

UColorThemeBitmap::UColorThemeBitmap(UDIBitmap* sourceBitmap, const char* name)
    : UDelegatedBitmap(newTintTarget(sourceBitmap))
    , source(thirtyTwoBitSource(sourceBitmap))
    , itemName(name)
{
    // The delegated part took its own reference to the new target.
    delegate->release();
    // Target and source are already in place here, as a notice from the manager leads straight to
    // colorize.
    gColorThemeManager.addThemeDependent(this, 0);
    registered = true;
    // Asking with create set adds the item to the current theme if it is missing, so the name
    // becomes part of that theme.
    colorize(gColorThemeManager.getCurrentTheme()->findItem(itemName.text(), true));
}

UColorThemeBitmap::UColorThemeBitmap(const UColorThemeBitmap& other)
    : UDelegatedBitmap(other)
    , IColorThemeDependent()
    , source(other.source)
    , itemName(other.itemName)
{
    // The source is shared, so the copy takes its own reference. This constructor does not
    // register the copy with the manager.
    if (source)
        source->incRef();
}

UColorThemeBitmap::~UColorThemeBitmap()
{
    // The manager holds a pointer to this object, so it has to be removed before the object goes
    // away.
    if (registered)
        gColorThemeManager.removeThemeDependent(this);
    if (source)
        source->release();
}

UDIBitmap* UColorThemeBitmap::getTinted() const
{
    return static_cast<UDIBitmap*>(delegate);
}

void UColorThemeBitmap::colorize(const UColorThemeItem* item)
{
    UDIBitmap* target = getTinted();
    if (!item || !source || !target || !source->getPixels() || !target->getPixels())
        return;
    // The loop stays within the smaller of both sizes, so neither bitmap is read or written past
    // its rows.
    int32_t width = std::min(target->getWidth(), source->getWidth());
    int32_t height = std::min(target->getHeight(), source->getHeight());
    for (int32_t y = 0; y < height; y++) {
        const uint32_t* s = source->row(y);
        uint32_t* d = target->row(y);
        for (int32_t x = 0; x < width; x++) {
            uint32_t p = s[x];
            // The three channels are averaged to 0 to 1, as 765 is 3 * 255. A white pixel gives
            // 1.0, and with an item red of 0.5 the target's red becomes 127. The top byte is
            // carried over from the source unchanged.
            float grey = float(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 765.0f;
            d[x] = (p & 0xFF000000u) | tintChannel(grey * item->red) << 16 | tintChannel(grey * item->green) << 8
                | tintChannel(grey * item->blue);
        }
    }
    target->markChanged(0);
}

void UColorThemeBitmap::colorThemeChanged(CmObject* theme, CmObject* item)
{
    if (auto* changedItem = cmCast<UColorThemeItem>(item)) {
        if (changedItem->name.compare(itemName.text(), 0) == 0)
            colorize(changedItem);
        // A change to one item ends here even if the name differs, so bitmaps of other items are
        // not tinted again. Without an item the whole theme counts as changed.
        return;
    }
    if (auto* whole = cmCast<UColorTheme>(theme))
        colorize(whole->findItem(itemName.text(), true));
}
