#pragma once
#include "framework/gui/draw/ubitmap.h"

#include <cstdint>

// A picture standing for a file or a kind of item, drawn centred in the
// destination at the source rectangle's size (smaller when the destination
// is). Without an icon it draws as a plain bitmap of its size.
class UIconBitmap : public UBitmap
{
public:
    // The icon is held with a reference; 128 x 128 unless a size is given.
    explicit UIconBitmap(UBitmap* icon);
    UIconBitmap(const UPoint& size, UBitmap* icon);
    UIconBitmap(const UIconBitmap& other);
    ~UIconBitmap() override;

    UBitmap* getIcon() const { return icon; }

    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    // Where the icon is drawn for that source in that destination.
    static URect iconRect(const URect& sourceRect, const URect& destRect);

    CM_DECLARE_CLASS_UNREGISTERED(UIconBitmap, UBitmap)

    UBitmap* icon;
};
