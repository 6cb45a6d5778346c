#pragma once
#include "framework/gui/views/uimage.h"

#include <cstdint>

class UScaledBitmap;

// A picture the user may replace by an image file; flags bit 0 scales it to the view.
class UCustomImage : public UImage
{
public:
    UCustomImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t flags, const char* defaultsKey);
    // The same picture and chosen path, with a scaled copy of its own.
    UCustomImage(const UCustomImage& other);
    ~UCustomImage() override;

    // False, changing nothing, when the file does not read as an image.
    bool setCustomImage(FPath* path);
    virtual void skinChanged() {}
    // Forgets the chosen picture and shows the skin's again.
    virtual void resetToSkin();
    FPath* getCustomPath() const { return customPath; }
    UScaledBitmap* getScaledBitmap() const { return scaled; }

    bool drawBackground(const FTypes::Rect& updateInFrame) override;

    CM_DECLARE_IDENTITY(UCustomImage, UImage)
    UCustomImage* clone() const override { return new UCustomImage(*this); }

private:
    FTypes::String defaultsKey;
    int32_t flags;
    FPath* customPath = nullptr;
    UScaledBitmap* scaled;
};
