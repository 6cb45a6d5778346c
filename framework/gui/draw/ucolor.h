#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"

#include <cstdint>

class UPalette;

// A colour: a direct colour (index -1) of three 16-bit channels, 8-bit values
// held in the high byte, or an entry of the platform's colour table (which
// nothing here creates; such colours are carried and compared by index).
// Compared by identity as an object; by value through isEqual.
class UColor : public CmObject
{
public:
    static constexpr int32_t kPaletteSize = 33;

    // The platform's colour record: three 16-bit channels.
    struct RGBColor
    {
        uint16_t red = 0;
        uint16_t green = 0;
        uint16_t blue = 0;
    };
    // A colour for the drawing canvas: components 0 to 1 and an alpha.
    struct DeviceColor
    {
        double red = 0;
        double green = 0;
        double blue = 0;
        double alpha = 1;
    };

    // Palette entry 0 (black).
    UColor();
    // The system palette entry (0 to 32), as a direct colour.
    explicit UColor(int32_t paletteIndex);
    // Packed 0xRRGGBB.
    static UColor fromRGB(uint32_t packed);
    UColor(uint16_t red, uint16_t green, uint16_t blue)
        : red(red)
        , green(green)
        , blue(blue)
    {
    }
    // a + (b - a) * f per channel, truncated.
    UColor(const UColor& a, const UColor& b, float f);
    // A colour text, else the palette entry.
    UColor(const char* name, int32_t paletteIndex);
    UColor(const UColor& other) = default;
    UColor& operator=(const UColor& other) = default;

    // Same index, and for direct colours the same channels.
    bool isEqual(const UColor& other) const;
    using CmObject::isEqual;
    bool operator!=(const UColor& other) const { return !isEqual(other); }

    uint32_t getRGB() const;
    // 0xFFBBGGRR.
    uint32_t getPackedABGR() const;
    void setRGB(uint32_t packed);
    void set(uint16_t r, uint16_t g, uint16_t b)
    {
        index = -1;
        red = r;
        green = g;
        blue = b;
    }
    void setFromPalette(int32_t paletteIndex);
    void setRGBColor(const RGBColor& c) { set(c.red, c.green, c.blue); }
    void getRGBColor(RGBColor& out) const;
    // Three bytes red, green, blue.
    void fromBytes(const uint8_t* rgb);
    DeviceColor createCGColor(float alpha) const;
    void invert();

    // Hue, saturation, value and hue, lightness, saturation, each 0 to 255.
    void setHSV(int32_t h, int32_t s, int32_t v);
    void getHSV(int32_t& h, int32_t& s, int32_t& v) const;
    void setHLS(int32_t h, int32_t l, int32_t s);
    void getHLS(int32_t& h, int32_t& l, int32_t& s) const;
    void setHue(int32_t h);
    void brighten(float factor);

    // "#RRGGBB" or a palette name (case-sensitive); false, unchanged, otherwise.
    static bool fromString(const char* text, UColor& color);
    // A palette name when the colour is exactly one, else "#RRGGBB".
    static void toString(const UColor& color, FTypes::String& text);
    // The 33 packed 0xRRGGBB entries.
    static const uint32_t* getSystemPalette();
    static const char* getPaletteName(int32_t paletteIndex);
    // Translated once; "Unknown Color" outside 0 to 32.
    static const char* getPaletteLabel(int32_t paletteIndex);

    // Binary form: red, blue, green; attributes "Red", "Green", "Blue".
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    int16_t index = -1;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;

    CM_DECLARE_CLASS(UColor, CmObject)
};

// The screens' pixel format and the palette of indexed colour; one instance,
// made by the platform controller.
class UColorSpace : public CmObject
{
public:
    // Bits per pixel of our screens until the display layer tells.
    static constexpr int32_t kDefaultDepth = 32;

    explicit UColorSpace(int32_t screenDepth = kDefaultDepth);
    UColorSpace(const UColorSpace&) = delete;
    UColorSpace& operator=(const UColorSpace&) = delete;
    ~UColorSpace() override;

    static UColorSpace* get() { return instance; }

    // 1 << depth, or -1 (all) from 32 bits on.
    int32_t getColorCount() const { return colorCount; }
    int32_t getDepth() const { return depth; }
    UPalette* getPalette() const { return palette; }
    void getPixelFormat(int16_t& size, int16_t& type, int16_t& components, int16_t& componentSize) const;
    int32_t reserveColor(uint32_t packed);
    int32_t releaseColor(uint32_t packed);

    CM_DECLARE_IDENTITY(UColorSpace, CmObject)

private:
    void surveyScreens(int32_t screenDepth);

    static UColorSpace* instance;
    UPalette* palette = nullptr;
    int32_t colorCount = 256;
    int32_t depth = 8;
    int16_t pixelSize = 8;
    int16_t pixelType = 0;
    int16_t componentCount = 1;
    int16_t componentSize = 8;
};

// Told when a colour of the colour theme changed (item null: the whole theme).
class IColorThemeDependent
{
public:
    virtual ~IColorThemeDependent() = default;
    virtual void colorThemeChanged(CmObject* theme, CmObject* item) = 0;
};

class FStream;

// A colour on a stream: red, green, blue as unsigned 16-bit numbers; the
// palette index is not stored.
bool streamReadColor(FStream& stream, UColor& color);
bool streamWriteColor(FStream& stream, const UColor& color);
