/*
 * Implements colours of three 16-bit channels, their conversions to packed, HSV, HLS and text
 * forms, their storage, and the record of the screen's colour format. Values of 8 bits are kept in
 * the high byte of a channel, and the conversions read only that byte back. A negative index marks
 * a colour given by its channels; setRGB sets it so, and the palette setter goes through setRGB
 * too. UColorSpace owns a palette, passes colour reservations on to it and registers itself as the
 * shared instance.
 */
#include "framework/gui/draw/ucolor.h"

#include "framework/core/utranslator.h"
#include "framework/base/udrawarchive.h"
#include "framework/files/fstream.h"
#include "framework/gui/draw/upalette.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

CM_IMPLEMENT_CLASS(UColor, CmObject)

namespace {

// The built-in system palette as packed 0xRRGGBB values.
constexpr uint32_t kSystemPalette[UColor::kPaletteSize] = {
    0x000000, 0xFFFFFF, 0xEBEBEB, 0xEBEBEB, 0xDEDEDE, 0xC8C8C8, 0xB4B4B4, 0xA0A0A0, 0x8C8C8C,
    0x787878, 0x6E6E6E, 0x505050, 0xFF0000, 0xFF7D7D, 0x5A0000, 0x00FF00, 0x8CFF8C, 0x005A00,
    0x0000FF, 0x99C1FF, 0x00005A, 0xFF00FF, 0xFFA3FF, 0x700070, 0xFFFF00, 0xFFFFC8, 0x646400,
    0xFFA500, 0xFFD564, 0x9F6700, 0xFFCC66, 0x323232, 0x464646,
};

// The position in this table is the palette index, so it must keep the order of kSystemPalette and
// of the labels below. These names are also the text form that toString writes and fromString
// looks up.
const char* const kColorPaletteNames[UColor::kPaletteSize] = {
    "black", "white", "gray5", "gray10", "gray20", "gray30", "gray40", "gray50", "gray60", "gray70", "gray80",
    "gray90", "red", "lightred", "darkred", "green", "lightgreen", "darkgreen", "blue", "lightblue", "darkblue",
    "magenta", "lightmagenta", "darkmagenta", "yellow", "lightyellow", "darkyellow", "orange", "lightorange",
    "darkorange", "gold", "black50", "black70",
};

const char* const kColorPaletteLabels[UColor::kPaletteSize] = {
    "Black", "White", "Gray 5", "Gray 10", "Gray 20", "Gray 30", "Gray 40", "Gray 50", "Gray 60", "Gray 70",
    "Gray 80", "Gray 90", "Red", "Light Red", "Dark Red", "Green", "Light Green", "Dark Green", "Blue",
    "Light Blue", "Dark Blue", "Magenta", "Light Magenta", "Dark Magenta", "Yellow", "Light Yellow",
    "Dark Yellow", "Orange", "Light Orange", "Dark Orange", "Gold", "Black 50", "Black 70",
};

inline int32_t colorHigh(uint16_t channel)
{
    return channel >> 8;
}

// 0x12 becomes 0x1200, so a full channel is 0xFF00 and not 0xFFFF. The mask lets callers pass a
// shifted value with higher bits still in it.
inline uint16_t colorWiden(int32_t value)
{
    return uint16_t((value & 0xFF) << 8);
}

// A factor outside 0 to 1 goes past the ends: the channel stays in range.
uint16_t colorBlend(uint16_t a, uint16_t b, float f)
{
    double v = a + (double(b) - a) * f;
    return uint16_t(std::clamp(v, 0.0, 65535.0));
}

// One hue sector of the HLS conversion.
double colorHlsValue(double m1, double m2, double x)
{
    // One correction is enough, since setHLS passes a hue of 0 to 360 moved by at most 120 either
    // way.
    if (x < 0)
        x += 360;
    else if (x >= 360)
        x -= 360;
    // The channel climbs from m1 to m2 over 0 to 60, stays at m2 up to 180, falls back until 240
    // and rests at m1 for the remainder of the circle.
    if (x < 60)
        return m1 + (m2 - m1) * x / 60;
    if (x < 180)
        return m2;
    if (x < 240)
        return m1 + (m2 - m1) * (240 - x) / 60;
    return m1;
}

} // namespace

UColor::UColor()
{
    setFromPalette(0);
}

UColor::UColor(int32_t paletteIndex)
{
    setFromPalette(paletteIndex);
}

UColor UColor::fromRGB(uint32_t packed)
{
    UColor c;
    c.setRGB(packed);
    return c;
}

UColor::UColor(const UColor& a, const UColor& b, float f)
    : red(colorBlend(a.red, b.red, f))
    , green(colorBlend(a.green, b.green, f))
    , blue(colorBlend(a.blue, b.blue, f))
{
}

UColor::UColor(const char* name, int32_t paletteIndex)
{
    // fromString leaves the colour alone when it fails, so the palette entry is the fallback for
    // an empty or unknown name.
    if (!fromString(name, *this))
        setFromPalette(paletteIndex);
}

void UColor::setFromPalette(int32_t paletteIndex)
{
    // An index outside the table gives black rather than reading past it.
    setRGB(paletteIndex >= 0 && paletteIndex < kPaletteSize ? kSystemPalette[paletteIndex] : 0);
}

void UColor::setRGB(uint32_t rgb)
{
    index = -1;
    red = colorWiden(int32_t(rgb >> 16));
    green = colorWiden(int32_t(rgb >> 8));
    blue = colorWiden(int32_t(rgb));
}

// Two colours with the same non-negative index are equal without a look at the channels. An index
// colour never equals a channel colour, even if their channels agree.
bool UColor::isEqual(const UColor& other) const
{
    if (index != other.index)
        return false;
    return index >= 0 || (red == other.red && green == other.green && blue == other.blue);
}

uint32_t UColor::getRGB() const
{
    return uint32_t(colorHigh(red)) << 16 | uint32_t(colorHigh(green)) << 8 | uint32_t(colorHigh(blue));
}

// The colour 0x123456 gives 0xFF563412: opaque alpha on top and red in the lowest byte.
uint32_t UColor::getPackedABGR() const
{
    return 0xFF000000u | uint32_t(colorHigh(blue)) << 16 | uint32_t(colorHigh(green)) << 8 | uint32_t(colorHigh(red));
}

void UColor::getRGBColor(RGBColor& out) const
{
    // No platform colour table here: an index colour answers its channels.
    out.red = red;
    out.green = green;
    out.blue = blue;
}

// Needs three readable bytes, in the order red, green, blue.
void UColor::fromBytes(const uint8_t* rgb)
{
    set(colorWiden(rgb[0]), colorWiden(rgb[1]), colorWiden(rgb[2]));
}

UColor::DeviceColor UColor::createCGColor(float alpha) const
{
    // Dividing the high byte by 255 makes a channel of 0xFF00 exactly 1.0. Alpha is passed on as
    // given.
    return DeviceColor { colorHigh(red) / 255.0, colorHigh(green) / 255.0, colorHigh(blue) / 255.0, alpha };
}

void UColor::invert()
{
    // An index colour is left as it is.
    if (index >= 0)
        return;
    // 0xFF00 is the full value that colorWiden makes, so black and white swap exactly and 0x1200
    // becomes 0xED00.
    red = uint16_t(0xFF00 - red);
    green = uint16_t(0xFF00 - green);
    blue = uint16_t(0xFF00 - blue);
}

void UColor::setHSV(int32_t h, int32_t s, int32_t v)
{
    int32_t r = 0, g = 0, b = 0;
    if (s == 0) {
        r = g = b = v;
    } else {
        // Dividing by 256 keeps a hue of up to 255 inside sectors 0 to 5. A hue of 128 gives d
        // 3.0, so sector 3 with f 0; with s and v at 255, p is 0 and q 255, which is cyan. A hue
        // of 256 or more matches no case and gives black, unless s is 0.
        double d = h * 6 / 256.0;
        int32_t i = int32_t(d);
        double f = d - i;
        int32_t p = int32_t(v * (1 - s / 255.0));
        int32_t q = int32_t(v * (1 - f * s / 255.0));
        int32_t t = int32_t(v * (1 - (1 - f) * s / 255.0));
        switch (i) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        case 5: r = v, g = p, b = q; break;
        default: break;
        }
    }
    red = colorWiden(r);
    green = colorWiden(g);
    blue = colorWiden(b);
}

void UColor::getHSV(int32_t& h, int32_t& s, int32_t& v) const
{
    int32_t r = colorHigh(red), g = colorHigh(green), b = colorHigh(blue);
    int32_t max = std::max({ r, g, b });
    int32_t min = std::min({ r, g, b });
    v = max;
    h = s = 0;
    if (max == 0)
        return;
    s = int32_t((max - min) * 255.0 / max);
    // A grey leaves here with hue 0, which also keeps m from being zero in the divisions below.
    if (s == 0)
        return;
    double m = max - min;
    // The largest channel picks the third of the colour circle, counted in sixths. When red leads
    // and blue exceeds green, x is negative and is moved up by 6: 0xFF00FF gives -1, then 5, and a
    // hue of 212.
    double x = max == r ? (g - b) / m : max == g ? 2 + (b - r) / m : 4 + (r - g) / m;
    if (x < 0)
        x += 6;
    h = int32_t(x / 6 * 255);
}

void UColor::setHLS(int32_t h, int32_t l, int32_t s)
{
    double L = l / 255.0;
    double S = s / 255.0;
    // m2 and m1 are the highest and lowest channel values for this lightness and saturation, and
    // they average to L.
    double m2 = L < 0.5 ? L * (1 + S) : L + S - L * S;
    double m1 = 2 * L - m2;
    double r = L, g = L, b = L;
    if (S != 0) {
        double H = h / 255.0 * 360;
        // The three channels read the same curve a third of the circle apart. At hue 0, red reads
        // it at 120 and gets m2, while green at 0 and blue at 240 both get m1.
        r = colorHlsValue(m1, m2, H + 120);
        g = colorHlsValue(m1, m2, H);
        b = colorHlsValue(m1, m2, H - 120);
    }
    red = colorWiden(int32_t(r * 255));
    green = colorWiden(int32_t(g * 255));
    blue = colorWiden(int32_t(b * 255));
}

void UColor::getHLS(int32_t& h, int32_t& l, int32_t& s) const
{
    double r = colorHigh(red) / 255.0, g = colorHigh(green) / 255.0, b = colorHigh(blue) / 255.0;
    double max = std::max({ r, g, b });
    double min = std::min({ r, g, b });
    double L = (max + min) / 2;
    double H = 0, S = 0;
    // Equal channels would divide by zero below, so a grey keeps hue and saturation 0. For
    // 0xFF0000, L is 0.5 and S is 1, which come out as h 0, l 127 and s 255.
    if (max != min) {
        S = L <= 0.5 ? (max - min) / (max + min) : (max - min) / (2 - max - min);
        double m = max - min;
        double x = max == r ? (g - b) / m : max == g ? 2 + (b - r) / m : 4 + (r - g) / m;
        H = x / 6;
        if (H < 0)
            H += 1;
    }
    h = int32_t(H * 255);
    l = int32_t(L * 255);
    s = int32_t(S * 255);
}

void UColor::setHue(int32_t h)
{
    int32_t oldHue, s, v;
    getHSV(oldHue, s, v);
    if (s == 0)
        return; // a grey has no hue to change
    setHSV(h, s, v);
}

void UColor::brighten(float factor)
{
    int32_t h, l, s;
    getHLS(h, l, s);
    // Black would stay black under multiplication, so its lightness comes from the factor's excess
    // over 1: 1.5 gives 127. Other colours scale, so 100 becomes 150, and the clamp below holds
    // the result at 255.
    int32_t lightness = l == 0 && factor > 1 ? int32_t((factor - 1) * 255) : int32_t(l * factor);
    setHLS(h, std::clamp(lightness, 0, 255), s);
}

bool UColor::fromString(const char* text, UColor& color)
{
    if (!text || !text[0])
        return false;
    if (text[0] == '#' && strlen(text) == 7) {
        char hash = 0;
        // The parts start at 0 because sscanf stops at the first one that is not hex and leaves
        // the rest unset.
        unsigned r = 0, g = 0, b = 0;
        sscanf(text, "%c%2x%2x%2x", &hash, &r, &g, &b);
        color.setRGB(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
        return true;
    }
    for (int32_t i = 0; i < kPaletteSize; ++i) {
        // The comparison is exact: "red" is found, "Red" is not.
        if (strcmp(text, kColorPaletteNames[i]) == 0) {
            color.setFromPalette(i);
            return true;
        }
    }
    return false;
}

// Prefers a palette name, which needs all 16 bits of each channel to match. The first match wins,
// so 0xEBEBEB is written as "gray5", not "gray10". White with channels of 0xFFFF differs from the
// table's 0xFF00 and is written as "#FFFFFF". An index colour goes straight to the hex form.
void UColor::toString(const UColor& color, FTypes::String& text)
{
    if (color.index < 0) {
        for (int32_t i = 0; i < kPaletteSize; ++i) {
            UColor entry(i);
            if (entry.red == color.red && entry.green == color.green && entry.blue == color.blue) {
                text.assign(kColorPaletteNames[i]);
                return;
            }
        }
    }
    text.printf("#%02X%02X%02X", unsigned(colorHigh(color.red)), unsigned(colorHigh(color.green)),
                unsigned(colorHigh(color.blue)));
}

const uint32_t* UColor::getSystemPalette()
{
    return kSystemPalette;
}

const char* UColor::getPaletteName(int32_t paletteIndex)
{
    return paletteIndex >= 0 && paletteIndex < kPaletteSize ? kColorPaletteNames[paletteIndex] : "";
}

const char* UColor::getPaletteLabel(int32_t paletteIndex)
{
    static const char* translated[kPaletteSize];
    static std::once_flag once;
    // The labels are translated together on the first call, and call_once makes threads that
    // arrive meanwhile wait. Later calls return the same pointers.
    std::call_once(once, [] {
        for (int32_t i = 0; i < kPaletteSize; ++i)
            translated[i] = translateLiteral(kColorPaletteLabels[i]);
    });
    if (paletteIndex < 0 || paletteIndex >= kPaletteSize)
        return "Unknown Color";
    return translated[paletteIndex];
}

bool UColor::load(FArchive& archive)
{
    FStream* s = archive.getStream();
    if (!s)
        return drawArchiveDone(archive, false);
    index = -1;
    // The archive order is red, blue, green, matching store but not streamReadColor. Putting the
    // read before "&& ok" makes each read happen even after one has failed.
    bool ok = s->readInt16u(red);
    ok = s->readInt16u(blue) && ok;
    ok = s->readInt16u(green) && ok;
    return drawArchiveDone(archive, ok);
}

bool UColor::store(FArchive& archive) const
{
    FStream* s = archive.getStream();
    bool ok = s && s->writeInt16u(red) && s->writeInt16u(blue) && s->writeInt16u(green);
    return drawArchiveDone(archive, ok);
}

// The channels are stored by name with all 16 bits, so their order has no meaning here.
bool UColor::storeAttributes(FAttributes& list) const
{
    list.setIntAttribute("Red", red);
    list.setIntAttribute("Green", green);
    list.setIntAttribute("Blue", blue);
    return true;
}

bool UColor::loadAttributes(FAttributes& list)
{
    list.getUInt16("Red", red);
    list.getUInt16("Green", green);
    list.getUInt16("Blue", blue);
    return true;
}

UColorSpace* UColorSpace::instance = nullptr;

UColorSpace::UColorSpace(int32_t screenDepth)
{
    // The latest object made becomes the shared instance.
    instance = this;
    surveyScreens(screenDepth);
    palette = new UPalette(256);
}

UColorSpace::~UColorSpace()
{
    if (palette)
        palette->release();
    // Only the object still registered clears the pointer, so destroying an older one does not
    // unhook its successor.
    if (instance == this)
        instance = nullptr;
}

// A depth of 8 or less gives one 8-bit component and 256 colours. Above that there are three
// components, of 5 bits each at 16 and 8 bits each from 24 up.
void UColorSpace::surveyScreens(int32_t screenDepth)
{
    depth = 8;
    pixelSize = 8;
    pixelType = 0;
    componentCount = 1;
    componentSize = 8;
    // One direct-colour screen of the given depth.
    if (screenDepth > depth) {
        depth = screenDepth;
        pixelSize = int16_t(screenDepth);
        pixelType = 16;
        componentCount = 3;
        componentSize = int16_t(screenDepth >= 24 ? 8 : 5);
    }
    // At 32 the shift would not fit an int, so -1 stands for the count; a depth of 16 gives 65536.
    colorCount = depth < 32 ? 1 << depth : -1;
}

void UColorSpace::getPixelFormat(int16_t& size, int16_t& type, int16_t& components, int16_t& compSize) const
{
    size = pixelSize;
    type = pixelType;
    components = componentCount;
    compSize = componentSize;
}

int32_t UColorSpace::reserveColor(uint32_t packed)
{
    return palette->reserveColor(packed);
}

int32_t UColorSpace::releaseColor(uint32_t packed)
{
    return palette->releaseColor(packed);
}

// The order in a plain stream is red, green, blue, unlike the archive form, so data from one
// cannot be read by the other.
bool streamReadColor(FStream& stream, UColor& color)
{
    stream.readInt16u(color.red);
    stream.readInt16u(color.green);
    stream.readInt16u(color.blue);
    return true;
}

// Must keep the channel order of streamReadColor.
bool streamWriteColor(FStream& stream, const UColor& color)
{
    stream.writeInt16u(color.red);
    stream.writeInt16u(color.green);
    stream.writeInt16u(color.blue);
    return true;
}
