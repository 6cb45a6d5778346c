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

// The classes made on this one, for the callers of this header.
#include "framework/gui/draw/ubitmapsection.h"
#include "framework/gui/draw/udynamicbitmap.h"
