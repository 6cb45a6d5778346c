/*
 * Declares a bitmap that holds no pixels of its own but answers with the size of its section and
 * sends drawing on to its delegate.
 */
#pragma once
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udelegatedbitmap.h"

#include <cstdint>

// A rectangular part of the delegate, in the delegate's pixels; drawing into
// the section draws into that part.
class UBitmapSection : public UDelegatedBitmap
{
public:
    UBitmapSection(UBitmap* delegate, const URect& section);
    UBitmapSection(const UBitmapSection& other) = default;

    const URect& getSection() const { return section; }

    // Starts at 0, 0 whatever the section's place in the delegate, to match the coordinates that
    // the copy and draw methods expect.
    URect& getRect(URect& out) override;
    int32_t getWidth() override { return section.getWidth(); }
    int32_t getHeight() override { return section.getHeight(); }
    bool copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    bool copyFromDevice(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;

    CM_DECLARE_CLASS_UNREGISTERED(UBitmapSection, UDelegatedBitmap)

    URect section;
};
