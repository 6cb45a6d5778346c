#include "framework/gui/draw/uformatbitmapfont.h"

#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"

#include <cmath>
#include <cstring>
#include <string>

UFormatBitmapFont::UFormatBitmapFont(const char* text, const FTypes::Rect& rect, const UFont& font,
                                     UBitmapFont* bitmapFont)
    : UFormatString(text, rect, font)
    , bitmapFont(bitmapFont)
{
}

void UFormatBitmapFont::getStringExtent(const char* text, FTypes::Rect& out)
{
    out.set(0, 0, bitmapFont->getStringWidth(text), bitmapFont->getHeight());
}

void UFormatBitmapFont::drawLine(UDrawDevice* port, const char* text, const FTypes::Rect& r, int32_t alignment,
                                 int32_t option)
{
    bitmapFont->drawString(text, port, URect(r), alignment, option, UBitmap::kModeCopy);
}
