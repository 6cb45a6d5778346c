#include "framework/gui/views/uscheme.h"

#include <cstring>

CM_IMPLEMENT_CLASS(UScheme, CmObject)

namespace {

struct USchemeColorRow
{
    const char* key;
    const char* palette;
};

const USchemeColorRow kSchemeColors[UScheme::kColorCount] = {
    { "buttonface", "gray20" }, { "buttonhilight", "white" }, { "buttontop", "white" },
    { "buttonbottom", "gray60" }, { "buttontop2", "white" }, { "buttonbottom2", "gray80" },
    { "frame", "black" }, { "frametop", "white" }, { "framebottom", "gray50" },
    { "frame2", "black" }, { "frametop2", "white" }, { "framebottom2", "gray50" },
    { "datafieldback", "white" }, { "datafieldfore", "black" }, { "datafieldforeinactive", "gray50" },
    { "datafieldtop", "gray80" }, { "datafieldbottom", "white" }, { "windowback", "gray20" },
    { "dialogback", "gray20" }, { "panelback", "gray20" }, { "labelcolor", "black" },
    { "labelcolorinactive", "gray50" }, { "workarea", "gray10" }, { "multipane", "gray10" },
    { "focus", "gray70" }, { "select", "red" }, { "text", "black" },
    { "textselect", "black" }, { "listback", "white" }, { "listfore", "black" },
    { "listselect", "gray30" }, { "listselecttext", "black" }, { "tooltipback", "lightyellow" },
    { "tooltipfore", "black" }, { "menuback", "gray20" }, { "hyperlink", "blue" },
    { "preferenceheader", "gray70" }, { "sortmarker", "gray50" }, { "datafieldledback", "black" },
};

struct USchemeFontRow
{
    int32_t size;
    int16_t style;
};

// The face of every row but the monospaced ones is the theme's UI font.
const USchemeFontRow kSchemeFonts[UScheme::kFontCount] = {
    { 13, 0 }, { 11, 0 }, { 10, 0 }, { 9, 0 }, { 11, 0 }, { 10, 0 }, { 14, 1 },
    { 12, 0 }, { 9, 0 }, { 11, 0 }, { 12, 0 }, { 11, 0 }, { 12, 0 }, { 10, 0 },
};

const int32_t kSchemeMetrics[UScheme::kMetricCount] = { 8, 26, 82, 20, 80, 2, 15, 14, 18, 18, 2, 2, 23, 50, 3, 16 };

UScheme* gSchemeApplication = nullptr;
UScheme* gSchemeCurrent = nullptr;

// Lets the application scheme go at unload.
struct USchemeGlobals
{
    ~USchemeGlobals()
    {
        if (gSchemeApplication)
            gSchemeApplication->release();
        gSchemeApplication = nullptr;
    }
};

USchemeGlobals gSchemeGlobals;

} // namespace

UScheme::UScheme()
{
    std::memcpy(metrics, kSchemeMetrics, sizeof(metrics));
    loadSystemColors();
    loadSystemFonts();
}

UScheme::UScheme(const UScheme& other)
    : CmObject(other)
{
    for (int32_t i = 0; i < kColorCount; i++) {
        pens[i] = other.pens[i];
        brushes[i] = other.brushes[i];
    }
    for (int32_t i = 0; i < kFontCount; i++)
        fonts[i] = other.fonts[i];
    std::memcpy(metrics, other.metrics, sizeof(metrics));
}

void UScheme::setColor(int32_t index, const UColor& color)
{
    pens[index].color = color;
    brushes[index].color = color;
}

bool UScheme::loadSystemColors()
{
    for (int32_t i = 0; i < kColorCount; i++)
        setColor(i, UColor(kSchemeColors[i].palette, 0));
    return true;
}

bool UScheme::loadSystemFonts()
{
    for (int32_t i = 0; i < kFontCount; i++) {
        fonts[i] = UFont();
        fonts[i].setSize(kSchemeFonts[i].size);
        fonts[i].setStyle(kSchemeFonts[i].style);
    }
    return true;
}

const char* UScheme::getColorName(int32_t index)
{
    return index >= 0 && index < kColorCount ? kSchemeColors[index].key : "";
}

int32_t UScheme::findColorIndex(const char* key)
{
    for (int32_t i = 0; key && i < kColorCount; i++)
        if (std::strcmp(kSchemeColors[i].key, key) == 0)
            return i;
    return -1;
}

UScheme* UScheme::getCurrent()
{
    if (gSchemeCurrent)
        return gSchemeCurrent;
    if (!gSchemeApplication)
        gSchemeApplication = new UScheme;
    return gSchemeApplication;
}

void UScheme::setCurrent(UScheme* scheme)
{
    gSchemeCurrent = scheme;
}

void UScheme::setApplicationScheme(UScheme* scheme)
{
    if (scheme)
        scheme->addRef();
    if (gSchemeApplication)
        gSchemeApplication->release();
    gSchemeApplication = scheme;
}
