/*
 * Draws and measures text with glyphs cut from a grid in one bitmap. The constructor turns the
 * character string into a byte-to-cell map and derives the cell size from the bitmap, and the
 * setters then change display size and advances. drawString is the entry point that picks between
 * glyphs and the fallback font; the glyph path places a row in the rectangle and copies it cell by
 * cell. The bitmap is shared by reference count, while the fallback font belongs to one object
 * alone.
 */
#include "framework/gui/draw/ubitmapfont.h"

#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

const std::string& bitmapFontStandard()
{
    // Built on first use and kept until exit, so the pointers handed out by standardCharacters
    // stay valid. The range gives 95 characters.
    static const std::string text = [] {
        std::string s;
        for (int c = 0x20; c <= 0x7E; c++)
            s += char(c);
        return s;
    }();
    return text;
}

// These bytes follow the 95 standard characters, so their place in the table fixes their cell: the
// first one is cell 95. The set is passed on as a C string, so a zero byte here would cut it
// short.
constexpr uint8_t kBitmapFontExtendedTail[121] = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0x3F, 0xA1, 0xA2, 0xA3, 0xA4, 0xB4, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xD0, 0xAE, 0xAF,
    0xA1, 0xB1, 0x3F, 0x3F, 0xB4, 0xB5, 0xA6, 0xE1, 0xFC, 0x3F, 0xBC, 0xBB, 0xBC, 0x3F, 0xBE, 0xBF,
    0xC0, 0xC1, 0xC2, 0xCC, 0x80, 0x81, 0xAE, 0xC7, 0xC8, 0x83, 0xCB, 0xCC, 0xCD, 0xEB, 0x2D, 0xEC,
    0x2D, 0x22, 0x27, 0xD6, 0x3F, 0xD8, 0xF4, 0xF2, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xE1, 0x89,
    0x8B, 0x8A, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xE8, 0xED, 0xEE, 0xEF, 0x3F, 0xF1, 0xF2,
    0xF3, 0xF4, 0x9B, 0x9A, 0xD6, 0xF8, 0x9D, 0x9C, 0x9E,
};

const std::string& bitmapFontExtended()
{
    static const std::string text = bitmapFontStandard()
                                    + std::string(reinterpret_cast<const char*>(kBitmapFontExtendedTail),
                                                  sizeof kBitmapFontExtendedTail);
    return text;
}

// Whether the system language is double-byte, taken once at the first font.
bool bitmapFontDoubleByte()
{
    static const bool doubleByte = LanguageSupport::isDoubleByteScript(LanguageSupport::getSystemLanguage());
    return doubleByte;
}

} // namespace

const char* UBitmapFont::standardCharacters()
{
    return bitmapFontStandard().c_str();
}

const char* UBitmapFont::capitalCharacters()
{
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
}

const char* UBitmapFont::extendedCharacters()
{
    return bitmapFontExtended().c_str();
}

UBitmapFont* UBitmapFont::create(UBitmap* bitmap, const char* characters, int32_t columns, int32_t fixedWidth)
{
    // Null counts as an empty string, which gives a font without glyphs. Text that is not exactly
    // a set name is itself taken as the glyph order.
    const char* set = characters ? characters : "";
    if (std::strcmp(set, "standard") == 0)
        set = standardCharacters();
    else if (std::strcmp(set, "extended") == 0)
        set = extendedCharacters();
    else if (std::strcmp(set, "capitals") == 0)
        set = capitalCharacters();
    return new UBitmapFont(bitmap, set, int16_t(columns), int16_t(fixedWidth));
}

UBitmapFont::UBitmapFont(UBitmap* bitmap, const char* characters, int32_t columnCount, int32_t fixedWidth)
    : bitmap(bitmap)
    , columns(int16_t(columnCount < 1 ? 1 : columnCount))
{
    // Called for its side effect: it fixes the cached language answer that drawString uses later.
    bitmapFontDoubleByte();
    if (bitmap)
        bitmap->incRef();
    // Cell 0 is a real glyph, so -1 marks the bytes that have none.
    for (int16_t& g : glyphMap)
        g = -1;
    size_t length = characters ? std::strlen(characters) : 0;
    // The byte is taken unsigned so that characters from 0x80 up index the map correctly. If a
    // character occurs twice, the later cell wins: in "ABA", A maps to cell 2.
    for (size_t i = 0; i < length; i++)
        glyphMap[uint8_t(characters[i])] = int16_t(i);
    // A partly filled last row counts as a whole one. With 95 characters in 16 columns there are 6
    // rows, so a bitmap of 128 by 96 has cells of 8 by 16.
    int32_t rows = int32_t(std::ceil(float(length) / float(columns)));
    cellWidth = bitmap ? bitmap->getWidth() / columns : 0;
    cellHeight = rows > 0 && bitmap ? bitmap->getHeight() / rows : 0;
    for (int16_t& a : advance)
        a = int16_t(fixedWidth <= 0 ? cellWidth : fixedWidth);
    displayHeight = cellHeight;
    displayWidth = cellWidth;
}

// The fallback font is not carried over, so a copy draws with glyphs until setFont is called on
// it.
UBitmapFont::UBitmapFont(const UBitmapFont& other)
    : CmObject(other)
    , cellWidth(other.cellWidth)
    , cellHeight(other.cellHeight)
    , displayWidth(other.displayWidth)
    , displayHeight(other.displayHeight)
    , bitmap(other.bitmap)
    , columns(other.columns)
{
    if (bitmap)
        bitmap->incRef();
    std::memcpy(glyphMap, other.glyphMap, sizeof glyphMap);
    std::memcpy(advance, other.advance, sizeof advance);
}

UBitmapFont::~UBitmapFont()
{
    if (bitmap)
        bitmap->release();
    delete fallback;
}

void UBitmapFont::setHeight(int32_t height)
{
    displayHeight = height;
    // Keeps the cell's proportions, rounding down: cells of 8 by 16 at height 24 are shown 12
    // wide. The advances stay in bitmap pixels and are scaled when used.
    displayWidth = cellHeight > 0 ? int32_t(float(height) * float(cellWidth) / float(cellHeight)) : 0;
}

void UBitmapFont::setCharWidth(uint8_t byte, int32_t width)
{
    advance[byte] = int16_t(width);
}

void UBitmapFont::setCharWidthFactor(uint8_t byte, float factor)
{
    // The fraction is cut off: a cell width of 8 with factor 0.6 gives 4.
    advance[byte] = int16_t(float(cellWidth) * factor);
}

void UBitmapFont::setFont(const UFont& font)
{
    delete fallback;
    fallback = new UFont(font);
}

bool UBitmapFont::hasLeadBytes(const char* text)
{
    int32_t language = LanguageSupport::getSystemLanguage();
    for (const char* p = text; p && *p; p++)
        if (LanguageSupport::isLeadByte(language, uint8_t(*p)))
            return true;
    return false;
}

int32_t UBitmapFont::getStringWidth(const char* text)
{
    int32_t sum = 0;
    for (const char* p = text; p && *p; p++)
        sum += advance[uint8_t(*p)];
    // The sum is scaled once at the end, while drawGlyphsAt rounds each glyph down. Two advances
    // of 3, with cell width 8 and display width 12, measure 6 * 12 / 8 = 9 but are drawn as 4 + 4.
    return cellWidth > 0 ? sum * displayWidth / cellWidth : 0;
}

void UBitmapFont::drawGlyphsAt(const char* text, UDrawDevice* port, const UPoint& position, int16_t mode)
{
    // A cell width of 0 must stop here, as it is a divisor below.
    if (!port || !bitmap || cellWidth <= 0)
        return;
    FTypes::Rect clip;
    port->getClipRect(clip);
    int32_t x = position.x, y = position.y;
    for (const char* p = text; p && *p; p++) {
        uint8_t byte = uint8_t(*p);
        int32_t glyph = glyphMap[byte];
        // A byte without a glyph leaves a gap of one full display cell, whatever its advance.
        if (glyph < 0) {
            x += displayWidth;
            continue;
        }
        int32_t w = advance[byte] * displayWidth / cellWidth;
        // With 16 columns and cells of 8 by 16, glyph 18 is in column 2 of row 1, so its corner is
        // at 16, 16.
        int32_t left = glyph % columns * cellWidth, top = glyph / columns * cellHeight;
        FTypes::Rect source(left, top, left + advance[byte], top + cellHeight);
        FTypes::Rect dest(x, y, x + w, y + displayHeight);
        // Touching edges count as overlapping.
        if (dest.left <= clip.right && dest.right >= clip.left && dest.top <= clip.bottom && dest.bottom >= clip.top)
            port->drawBitmapPart(bitmap, source, dest, mode);
        // The position moves on even for a glyph outside the clip, so later ones still land in the
        // right place.
        x += w;
    }
}

UPoint UBitmapFont::placeRow(const URect& r, int32_t width, int32_t height, int32_t flags, int32_t offset)
{
    // kMultiLine lies within the 0xF0 mask and is removed, or it would hide the vertical
    // alignment. With neither or both bits of an axis set, the row is centred: a width of 40 in 0
    // to 100 starts at 30, and the offset is ignored.
    int32_t h = flags & 0x0F, v = flags & 0xF0 & ~kMultiLine;
    int32_t x = h == kAlignLeft ? r.left + offset : h == kAlignRight ? r.right - width - offset
                                                                     : r.left + (r.right - r.left - width) / 2;
    int32_t y = v == kAlignTop ? r.top : v == kAlignBottom ? r.bottom - height : r.top + (r.bottom - r.top - height) / 2;
    return UPoint(x, y);
}

void UBitmapFont::drawGlyphsInRect(const char* text, UDrawDevice* port, const URect& r, int32_t flags,
                                   int32_t offset, int16_t mode)
{
    if (flags & kMultiLine) {
        // The layout works out its own lines with this font; offset and mode do not reach it.
        UFormatBitmapFont layout(text, r, UFont(0, 12, 0, 0), this);
        layout.draw(port, flags);
        return;
    }
    drawGlyphsAt(text, port, placeRow(r, getStringWidth(text), displayHeight, flags, offset), mode);
}

void UBitmapFont::drawWithFont(const char* text, UDrawDevice* port, const URect& r, int32_t flags, int32_t offset,
                               int16_t)
{
    if (!port || !fallback)
        return;
    // The port keeps this font after the call.
    port->setFont(*fallback);
    if (flags & kMultiLine) {
        UFormatString layout(text, r, *fallback);
        layout.draw(port, 0x11);
        return;
    }
    port->drawStringInRect(text, r, flags, offset);
}

void UBitmapFont::drawString(const char* text, UDrawDevice* port, const URect& r, int32_t flags, int32_t offset,
                             int16_t mode)
{
    // The cheap tests come first, so the text is scanned only with a double-byte system language
    // and a fallback font set.
    if (bitmapFontDoubleByte() && fallback && hasLeadBytes(text))
        drawWithFont(text, port, r, flags, offset, mode);
    else
        drawGlyphsInRect(text, port, r, flags, offset, mode);
}
