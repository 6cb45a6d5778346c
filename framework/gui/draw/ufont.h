#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/base/urect.h"

#include <cstdint>

namespace platform::fonts {
class FontStyle;
}
struct UTextMetrics;
class UOffscreen;

// A font's horizontal metrics per em; the ones the platform does not tell are 0.
class UFontMetrics : public CmObject
{
public:
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    float averageAdvance = 0;
    float maxAdvance = 0;
    float minLeftSideBearing = 0;
    float minRightSideBearing = 0;
    float stemWidth = 0;
    float stemHeight = 0;
    float capHeight = 0;
    float xHeight = 0;
    float italicAngle = 0;
    float underlinePosition = 0;
    float underlineThickness = 0;

    CM_DECLARE_CLASS(UFontMetrics, CmObject)
};

// A text face and how it is drawn. Font ids number the font table's fonts for
// one run (0: none, the default font is used); names find fonts again across
// runs. Copies share one metrics object. No stored form of its own.
class UFont : public CmObject
{
public:
    enum : int16_t {
        kBold = 0x01,
        kItalic = 0x02,
        kUnderline = 0x04,
        kCondensed = 0x10,
        kExtended = 0x20,
    };
    // Standard kinds: system, Geneva, Helvetica, Courier, Times, Symbol.
    static constexpr int32_t kKindCount = 6;

    UFont() = default;
    UFont(uint32_t fontId, const char* name, int32_t size, int16_t style = 0, int16_t variant = 0);
    UFont(int32_t kind, int32_t size, int16_t style, int16_t variant);
    UFont(const UFont& font, int32_t size);
    UFont(const UFont& other);
    UFont& operator=(const UFont& other);
    ~UFont() override;

    int32_t getSize() const { return size; }
    void setSize(int32_t s) { size = s; }
    int16_t getStyle() const { return style; }
    void setStyle(int16_t s) { style = s; }
    void addStyle(int16_t bits) { style = int16_t(style | bits); }
    void removeStyle(int16_t bits) { style = int16_t(style & ~bits); }
    int16_t getVariant() const { return variant; }
    void setVariant(int16_t v) { variant = v; }
    const UColor& getColor() const { return color; }
    void setColor(const UColor& c) { color = c; }
    uint32_t getFontId() const { return fontId; }
    const char* getName() const { return name.text(); }

    void setFont(uint32_t id, const char* fontName);
    void setKind(int32_t kind);
    bool isSameFont(const UFont& other) const { return fontId == other.fontId; }
    // The family the platform draws this font with.
    void getFamilyName(FTypes::String& out) const;
    // Fetched on first use and kept.
    UFontMetrics* getMetrics() const;
    // The cached style for drawing text in this font; null only when none
    // could ever be made.
    const platform::fonts::FontStyle* getTextLayout() const;
    static int32_t getLayoutCacheSize();

    // Measured on the one shared measuring offscreen, so no window is needed;
    // only that offscreen's font changes. A null text measures 0.
    int32_t getStringWidth(const char* text) const;
    void getTextMetrics(UTextMetrics& out) const;
    void getStringExtent(const char* text, FTypes::Rect& out) const;
    // Made on first use (a 500 x 100 bitmap with an offscreen over it) and kept until exit.
    static UOffscreen* getMeasuringOffscreen();

    // The kind named ("System" ... "Symbol", ignoring case), else -1.
    static int32_t getKindByName(const char* text);
    static const char* getKindName(int32_t kind);
    // Finds the fonts of the kind tables in the font table.
    static void initKindTables();
    // The row of a kind: Japanese rows while the language is Japanese.
    static void getKindFont(int32_t kind, uint32_t& id, FTypes::String& name);

    bool load(FArchive&) override { return true; }
    bool store(FArchive&) const override { return true; }

protected:
    int32_t size = 12;
    int16_t style = 0;
    int16_t variant = 0;
    UColor color { 0 };
    mutable UFontMetrics* metrics = nullptr;
    uint32_t fontId = 0;
    FTypes::String name;

    void dropMetrics();

    CM_DECLARE_CLASS(UFont, CmObject)
};
