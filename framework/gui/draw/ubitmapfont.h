#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/gui/draw/uformatstring.h"

#include <cstdint>

class UBitmap;
class UDrawDevice;
class UFont;

// Text drawn with glyphs cut from one bitmap of equal cells, one glyph a
// cell in the order of a character string ("standard", "capitals" and
// "extended" name built-in sets). Advance widths are in bitmap pixels and
// scale with the display size that setHeight sets. With a double-byte system
// language and a fallback font, texts with lead bytes go to that font.
// Main thread only.
class UBitmapFont : public CmObject
{
public:
    // Flags of the drawing operations.
    enum : int32_t {
        kAlignLeft = 0x01,
        kAlignRight = 0x02,
        kAlignTop = 0x10,
        kAlignBottom = 0x20,
        kMultiLine = 0x40,
    };

    UBitmapFont() = default;
    // Columns at least 1 and at most the bitmap's width.
    UBitmapFont(UBitmap* bitmap, const char* characters, int32_t columns, int32_t fixedWidth);
    UBitmapFont(const UBitmapFont& other);
    UBitmapFont& operator=(const UBitmapFont&) = delete;
    ~UBitmapFont() override;

    // The built-in set when the characters are exactly one of its names.
    static UBitmapFont* create(UBitmap* bitmap, const char* characters, int32_t columns, int32_t fixedWidth);
    // The characters of the built-in sets.
    static const char* standardCharacters();
    static const char* capitalCharacters();
    static const char* extendedCharacters();

    virtual int32_t getStringWidth(const char* text);
    virtual int32_t getHeight() { return displayHeight; }
    virtual void drawString(const char* text, UDrawDevice* port, const URect& r, int32_t flags, int32_t offset,
                            int16_t mode);
    virtual void drawGlyphsAt(const char* text, UDrawDevice* port, const UPoint& position, int16_t mode);
    virtual void drawGlyphsInRect(const char* text, UDrawDevice* port, const URect& r, int32_t flags,
                                  int32_t offset, int16_t mode);
    virtual void drawWithFont(const char* text, UDrawDevice* port, const URect& r, int32_t flags, int32_t offset,
                              int16_t mode);

    void setHeight(int32_t height);
    void setCharWidth(uint8_t byte, int32_t width);
    void setCharWidthFactor(uint8_t byte, float factor);
    void setFont(const UFont& font);
    static bool hasLeadBytes(const char* text);

    int32_t getCellWidth() const { return cellWidth; }
    int32_t getCellHeight() const { return cellHeight; }
    int32_t getDisplayWidth() const { return displayWidth; }
    int32_t getColumns() const { return columns; }
    int32_t getGlyph(uint8_t byte) const { return glyphMap[byte]; }
    int32_t getAdvance(uint8_t byte) const { return advance[byte]; }
    UBitmap* getBitmap() const { return bitmap; }
    UFont* getFallbackFont() const { return fallback; }
    // Where the top-left corner of a row of that width and height goes in the rectangle.
    static UPoint placeRow(const URect& r, int32_t width, int32_t height, int32_t flags, int32_t offset);

    CM_DECLARE_CLASS_UNREGISTERED(UBitmapFont, CmObject)

    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    UBitmap* bitmap = nullptr;
    int16_t columns = 0;
    int16_t glyphMap[256] = {};
    int16_t advance[256] = {};
    UFont* fallback = nullptr;
};

// The standard character set, no fixed width.
class UBitmapStandardFont : public UBitmapFont
{
public:
    UBitmapStandardFont(UBitmap* bitmap, int32_t columns)
        : UBitmapFont(bitmap, standardCharacters(), columns, 0)
    {
    }
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/draw/uformatbitmapfont.h"
