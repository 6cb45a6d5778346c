#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/base/upoint.h"

// A drop shadow: offset (positive y falls down), colour, opacity and blur.
class UShadow : public CmObject
{
public:
    UShadow();
    explicit UShadow(const FTypes::Point& offset);
    UShadow(const FTypes::Point& offset, const UColor& color, float blurFactor, float alpha);
    UShadow(const UShadow& other);
    UShadow& operator=(const UShadow& other);

    const UPoint& getOffset() const { return offset; }
    void setOffset(const FTypes::Point& p) { offset = p; }
    const UColor& getColor() const { return color; }
    void setColor(const UColor& c);
    float getAlpha() const { return alpha; }
    void setAlpha(float a);
    float getBlurFactor() const { return blurFactor; }
    void setBlurFactor(float b) { blurFactor = b; }
    // The colour with the alpha, as the canvas takes it.
    const UColor::DeviceColor& getDrawingColor() const { return drawingColor; }

    bool operator==(const UShadow& other) const;
    bool operator!=(const UShadow& other) const { return !(*this == other); }

    // offset, colour, alpha, blur; attributes "Offset", "Color", "Alpha", "BlurFactor".
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    void rebuildDrawingColor();

    UPoint offset { 1, 1 };
    UColor color { 0 };
    float alpha = 0.333f;
    float blurFactor = 0;
    UColor::DeviceColor drawingColor;

    CM_DECLARE_CLASS(UShadow, CmObject)
};
