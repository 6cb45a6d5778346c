#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"

#include <cstdint>

// The look that views ask for: the standard colours (each as a pen and a
// brush), fonts and metrics, with their defaults. Schemes from skins and the
// platform theme come later; this form holds the defaults only.
class UScheme : public CmObject
{
public:
    static constexpr int32_t kColorCount = 39;
    static constexpr int32_t kFontCount = 14;
    static constexpr int32_t kMetricCount = 16;

    UScheme();
    UScheme(const UScheme& other);

    virtual const UColor& getColor(int32_t index) const { return brushes[index].color; }
    virtual UBrush& getBrush(int32_t index) { return brushes[index]; }
    virtual UPen& getPen(int32_t index) { return pens[index]; }
    virtual UFont& getFont(int32_t index) { return fonts[index]; }
    virtual int32_t getMetric(int32_t index) const { return metrics[index]; }
    virtual void setMetric(int32_t index, int32_t value) { metrics[index] = value; }
    // Sets pen and brush of a standard colour.
    void setColor(int32_t index, const UColor& color);
    // The defaults of the tables; always true.
    virtual bool loadSystemColors();
    virtual bool loadSystemFonts();

    static const char* getColorName(int32_t index);
    static int32_t findColorIndex(const char* key);

    // The current scheme, else the application scheme (a default one is made on first need).
    static UScheme* getCurrent();
    // Not counted; null falls back to the application scheme.
    static void setCurrent(UScheme* scheme);
    // Holds one reference.
    static void setApplicationScheme(UScheme* scheme);

    CM_DECLARE_CLASS(UScheme, CmObject)

private:
    UPen pens[kColorCount];
    UBrush brushes[kColorCount];
    UFont fonts[kFontCount];
    int32_t metrics[kMetricCount];
};
