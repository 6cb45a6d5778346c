#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/ischemecontrol.h"
#include "framework/gui/views/ischemesection.h"
#include "framework/gui/views/uskincolorentry.h"

#include <cstdint>
#include <vector>

class UBitmap;
class UDrawPort;
class UValue;
class UView;
struct UKeyCode;

// The look that views ask for instead of hard-coding it: 39 standard
// colours (each as a pen and a brush), 14 fonts, 16 metrics in pixels, the
// transparency key colour of bitmaps and a skin's named colours; it makes
// the standard controls and draws the standard elements. The colours, fonts
// and two metrics come from the platform theme when the application loads
// them. Indexes are trusted. Main thread only.
class UScheme : public CmObject
{
public:
    static constexpr int32_t kColorCount = 39;
    static constexpr int32_t kFontCount = 14;
    static constexpr int32_t kMetricCount = 16;

    // Menu item states of drawMenuItem.
    enum : int32_t {
        kItemTitleBold = 0x02,
        kItemNoHighlight = 0x04,
        kItemDimmed = 0x08,
        kItemUnderMouse = 0x10,
    };

    // What the scheme needs of a menu item; the menus live above the views.
    struct MenuItemInfo
    {
        const char* title = "";
        bool submenu = false;
        const UKeyCode* key = nullptr;
        UBitmap* icon = nullptr;
    };

    UScheme();
    UScheme(const UScheme& other);
    UScheme& operator=(const UScheme&) = delete;
    ~UScheme() override;

    virtual const UColor& getColor(int32_t index) const { return brushes[index].color; }
    virtual UBrush& getBrush(int32_t index) { return brushes[index]; }
    virtual UPen& getPen(int32_t index) { return pens[index]; }
    // Loads the pending system fonts first (the font table starts then).
    virtual UFont& getFont(int32_t index);
    // The named colour of that name; standard keys are not searched.
    virtual bool findColor(const char* name, UColor& out) const;
    // 0 text button, 1 help button, 2 check box, 3 radio button, 4 scroll
    // bar, 5 slider; null for another kind or a class not registered.
    virtual UView* createControl(int32_t kind, const FTypes::Rect& frame, int32_t style, UValue* value,
                                 const char* title);
    // -3 frame, -2 round fill, -1 fill with the port's pen and brush, 0 to 17
    // the standard elements; other kinds draw nothing. Always true.
    virtual bool drawElement(UDrawPort& port, const FTypes::Rect& r, int32_t kind, const char* title);
    virtual int32_t getMetric(int32_t index) const { return metrics[index]; }
    virtual void setMetric(int32_t index, int32_t value) { metrics[index] = value; }
    // Whether windows of the dialog kind erase to the theme's ground; a
    // scheme whose colours are made for a dialog ground of its own (brush
    // 17 of the dialog scheme) answers false.
    virtual bool usesThemeGround() const { return true; }

    virtual void drawFieldFrame(UDrawPort& port, const FTypes::Rect& r, bool flag);
    // A slider's sunken track.
    virtual void drawGroove(UDrawPort& port, const FTypes::Rect& r, bool raised);
    virtual void drawGroupBox(UDrawPort& port, const FTypes::Rect& r, const char* title);
    virtual void drawGroupBoxInset(UDrawPort& port, const FTypes::Rect& r, const char* title);
    virtual void drawButtonFace(UDrawPort& port, const FTypes::Rect& r);
    virtual void drawButtonFacePressed(UDrawPort& port, const FTypes::Rect& r);
    virtual void drawButtonFrame(UDrawPort& port, const FTypes::Rect& r, bool pressed);
    virtual void drawTextFieldFrame(UDrawPort& port, const FTypes::Rect& r);
    virtual void drawInactiveFieldFrame(UDrawPort& port, const FTypes::Rect& r);
    virtual void drawBevel(UDrawPort& port, const FTypes::Rect& r);
    virtual void drawBevelPressed(UDrawPort& port, const FTypes::Rect& r);
    virtual void drawTabPane(UDrawPort& port, const FTypes::Rect& r, bool top);
    virtual void drawTopTab(UDrawPort& port, const FTypes::Rect& r, bool front, int32_t reserved);
    virtual void drawBottomTab(UDrawPort& port, const FTypes::Rect& r, bool front, int32_t reserved);
    virtual void drawSeparator(UDrawPort& port, const FTypes::Rect& r);
    virtual void drawSeparatorBar(UDrawPort& port, const FTypes::Rect& r, bool vertical);
    virtual void drawValueBar(UDrawPort& port, const FTypes::Rect& r, float fraction, const char* text);
    virtual void drawBar(UDrawPort& port, const FTypes::Rect& r, float fraction, const char* text,
                         const UBrush& barBrush, const UFont& font);
    virtual void drawRaisedFrame(UDrawPort& port, const FTypes::Rect& r);
    virtual void drawText(UDrawPort& port, const FTypes::Rect& r, const char* text);
    virtual void drawSortMarker(UDrawPort& port, const FTypes::Point& origin, bool down);
    // Column headers: a raised cell, its title and the sort direction's triangle.
    virtual void drawHeaderCell(UDrawPort& port, const FTypes::Rect& r, int32_t state);
    virtual void drawHeaderText(UDrawPort& port, const FTypes::Rect& r, const char* text);
    virtual void drawSortIndicator(UDrawPort& port, const FTypes::Rect& r, bool descending);
    virtual void measureMenuItem(const MenuItemInfo& item, FTypes::Point& size);
    virtual void drawMenuItem(const MenuItemInfo& item, UDrawPort& port, const FTypes::Rect& r, int32_t state);
    virtual void drawFrame(UDrawPort& port, const FTypes::Rect& r, bool raised);
    virtual void drawCross(UDrawPort& port, const FTypes::Rect& r, const UColor& color);
    virtual void drawCheckBox(UDrawPort& port, const FTypes::Rect& r, bool checked, const UColor& color,
                              int32_t size);
    virtual void drawCheckMark(UDrawPort& port, const FTypes::Rect& r, const UColor& color);

    // The table defaults with the platform theme's entries over them; true.
    virtual bool loadSystemColors();
    // The fonts are looked up when a font is first asked for, so that a
    // process that shows no text never starts the system's font services;
    // the two metrics are taken now.
    virtual bool loadSystemFonts();

    // Sets pen and brush of a standard colour.
    void setColor(int32_t index, const UColor& color);
    // Forgets the named colours and loads colours and fonts again.
    bool reset();
    // Replaces or appends.
    void setNamedColor(const char* name, const UColor& color);
    // Sets the hue (0 to 255) of a named colour the scheme has; the colour after.
    UColor setNamedColorHue(const char* name, int32_t hue);
    int32_t getNamedColorCount() const { return int32_t(namedColors.size()); }
    // The standard colours, metrics or fonts as entries appended to a
    // description's scheme section in index order, named by their keys;
    // replace removes the section's entries of that kind first.
    void exportColors(ISchemeSection& section, bool replace) const;
    void exportMetrics(ISchemeSection& section, bool replace) const;
    void exportFonts(ISchemeSection& section, bool replace);

    static bool getColorOrDefault(const UScheme* scheme, const char* name, int32_t paletteIndex, UColor& out);
    static bool getColorOrRGB(const UScheme* scheme, const char* name, uint32_t packed, UColor& out);
    static bool getColorOrStandard(UScheme* scheme, const char* name, int32_t index, UColor& out);

    // The key colour that bitmaps without one of their own are drawn with.
    const UColor& getTransparentColor() const { return transparentColor; }
    void setTransparentColor(const UColor& color);

    static const char* getColorName(int32_t index);
    static const char* getFontName(int32_t index);
    static const char* getMetricName(int32_t index);
    static int32_t findColorIndex(const char* key);
    static int32_t findFontIndex(const char* key);
    static int32_t findMetricIndex(const char* key);

    // The current scheme, else the application scheme (a default one with
    // the theme's colours is made on first need).
    static UScheme* getCurrent();
    // Not counted; null falls back to the application scheme.
    static void setCurrent(UScheme* scheme);
    // Each holds one reference; null clears.
    static void setApplicationScheme(UScheme* scheme);
    static void setDialogScheme(UScheme* scheme);
    static void setAddedWindowScheme(UScheme* scheme);
    static UScheme* getApplicationScheme();
    static UScheme* getDialogScheme();
    static UScheme* getAddedWindowScheme();
    // Lets the three counted schemes go (the controller's end).
    static void releaseSchemes();

    CM_DECLARE_CLASS(UScheme, CmObject)

protected:
    // A theme element in the port's device coordinates.
    void drawThemeElement(UDrawPort& port, const FTypes::Rect& r, int32_t kind);
    void drawGroupBoxWith(UDrawPort& port, const FTypes::Rect& r, const char* title, bool inset);

private:
    void fillSystemFonts();

    UPen pens[kColorCount];
    UBrush brushes[kColorCount];
    UFont fonts[kFontCount];
    bool fontsPending = false;
    int32_t metrics[kMetricCount];
    UColor transparentColor;
    // Counted; insertion order, unique names.
    std::vector<USkinColorEntry*> namedColors;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/views/udelegatingscheme.h"
#include "framework/gui/views/ugrayscheme.h"
#include "framework/gui/views/usystemscheme.h"
