#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/draw/ucolor.h"

#include <cstdint>

// What lines and frames are drawn with.
class UPen : public CmObject
{
public:
    enum : int16_t {
        kModeNone = 2, // draws nothing
    };
    enum : int16_t {
        kStyleSolid = 0,
        kStyleFocus = 10, // any style but solid draws dotted
    };

    UPen() = default;
    explicit UPen(int32_t paletteIndex)
        : color(paletteIndex)
    {
    }
    explicit UPen(const UColor& c)
        : color(c)
    {
    }
    UPen(const UPen& other) = default;
    UPen& operator=(const UPen& other) = default;

    // colour (red, blue, green), mode, style, width, alpha, antialias.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;

    int16_t mode = 0;
    int16_t style = kStyleSolid;
    int32_t width = 1;
    UColor color { 0 };
    float alpha = 1.0f;
    bool antialias = false;

    CM_DECLARE_CLASS(UPen, CmObject)
};

// What areas are filled with. The pattern and its bitmap are carried for
// pattern fills; nothing compares or draws them.
class UBrush : public CmObject
{
public:
    enum : int16_t {
        kModeNone = 2, // fills nothing
    };

    UBrush() = default;
    explicit UBrush(int32_t paletteIndex)
        : color(paletteIndex)
    {
    }
    explicit UBrush(const UColor& c)
        : color(c)
    {
    }
    // Black, with one reference to the bitmap.
    explicit UBrush(CmObject* patternBitmap);
    UBrush(const UBrush& other);
    UBrush& operator=(const UBrush& other);
    ~UBrush() override;

    // Same colour, mode, alpha and antialias.
    bool operator==(const UBrush& other) const;
    bool operator!=(const UBrush& other) const { return !(*this == other); }

    const UColor& getColor() const { return color; }
    void setPatternBitmap(CmObject* bitmap);
    CmObject* getPatternBitmap() const { return patternBitmap; }

    // colour (red, blue, green), mode, pattern, alpha, then antialias from
    // class version 2 on.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    // "Color" (nested), "Mode", "Pattern", "Alpha", "Antialias".
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    int16_t mode = 0;
    int16_t pattern = 1;
    UColor color { 1 };
    float alpha = 1.0f;
    bool antialias = false;

private:
    CmObject* patternBitmap = nullptr;

    CM_DECLARE_CLASS(UBrush, CmObject)
};
