#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/uformatstring.h"

#include <cstdint>

class UBitmap;
class UDrawDevice;
class UFont;

// Lines laid out by a system font's line breaking, measured and drawn with a
// bitmap font (not held: it outlives the layout).
class UFormatBitmapFont : public UFormatString
{
public:
    UFormatBitmapFont(const char* text, const FTypes::Rect& rect, const UFont& font, UBitmapFont* bitmapFont);

    void getStringExtent(const char* text, FTypes::Rect& out) override;
    void drawLine(UDrawDevice* port, const char* text, const FTypes::Rect& r, int32_t alignment,
                  int32_t option) override;

private:
    UBitmapFont* bitmapFont;
};
