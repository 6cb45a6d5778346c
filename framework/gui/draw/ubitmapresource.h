#pragma once
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/uresource.h"

#include <cstdint>
#include <string>
#include <vector>

class FPath;

// A bitmap loaded on first use from a numbered bundle image "bmp%05d" (the
// number with at least five digits) of type bmp, png, jpg or pict, tried in
// that order. The load is tried once; a bitmap that did not load stays 0 x 0.
class UBitmapResource : public UBitmap, public UResource
{
public:
    explicit UBitmapResource(int32_t number, const FPath* module = nullptr);
    UBitmapResource(const UBitmapResource& other);

    void* getNative() override;
    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;

    bool wasLoadTried() const { return loadTried; }
    // "bmp" and the number, at least five digits.
    static std::string imageName(int32_t number);

    CM_DECLARE_CLASS_UNREGISTERED(UBitmapResource, UBitmap)

    bool loadTried = false;
};
