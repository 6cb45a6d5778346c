#pragma once
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/uiconbitmap.h"

#include <cstdint>

// A bitmap that owns no pixels and shows its delegate (held with a
// reference for its whole life); the kinds below show it in their own way.
// A change in the delegate's pixels shows in them at once. Main thread only.
class UDelegatedBitmap : public UBitmap
{
public:
    explicit UDelegatedBitmap(UBitmap* delegate);
    UDelegatedBitmap(const UDelegatedBitmap& other);
    ~UDelegatedBitmap() override;

    UBitmap* getDelegate() const { return delegate; }

    void* getNative() override { return delegate->getNative(); }
    URect& getRect(URect& out) override { return delegate->getRect(out); }
    int32_t getWidth() override { return delegate->getWidth(); }
    int32_t getHeight() override { return delegate->getHeight(); }
    int32_t getDepth() override { return delegate->getDepth(); }
    void setTransparentColor(const UColor& color) override { delegate->setTransparentColor(color); }
    void clearTransparentColor() override { delegate->clearTransparentColor(); }
    bool hasTransparentColor() const override { return delegate->hasTransparentColor(); }
    UColor* getTransparentColor() const override { return delegate->getTransparentColor(); }
    bool allocate() override { return true; }
    bool copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    bool copyFromDevice(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    UBitmap* createSection(const URect& area) override { return delegate->createSection(area); }
    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    bool markChangedAt(const UPoint&) override { return false; }

    CM_DECLARE_CLASS_UNREGISTERED(UDelegatedBitmap, UBitmap)

protected:
    UBitmap* delegate;
};

// The delegate as a nine-slice picture: the frame outside the centre stays
// unscaled at the destination's edges; edges and centre stretch, or with
// flags 1 tile downwards (left, right, centre) and with flags 2 across (top,
// bottom, centre). A destination smaller than the frame cuts the top row at
// the bottom row's start and leaves out the middle row.
class UDynamicBitmap : public UDelegatedBitmap
{
public:
    enum : uint32_t {
        kRepeatVertically = 1,   // "hrepeat" of the skins
        kRepeatHorizontally = 2, // "vrepeat"
    };

    UDynamicBitmap(UBitmap* delegate, uint32_t flags, const URect& centre);
    UDynamicBitmap(const UDynamicBitmap& other) = default;

    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;

    CM_DECLARE_CLASS_UNREGISTERED(UDynamicBitmap, UDelegatedBitmap)

    void drawTiles(UDrawDevice* device, const URect& piece, const URect& visible, const URect& area, bool across,
                   bool down, int16_t mode);

    URect centre;
    uint32_t flags;
    bool tileVertically;
    bool tileHorizontally;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/draw/ubitmapsection.h"
