#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"

#include <cstdint>

class UDrawPort;
class UColor;

// Shows the text form of its value in a value rectangle of its own, with the
// view's name as title beside it and an optional unit behind the text. The
// base of the edit fields, value boxes and option menus, which add editing.
// Main thread.
class UTextDisplay : public UControl
{
public:
    // Style bits shared by every text display kind.
    enum : int32_t {
        kBorder = 0x1,
        kNoTitle = 0x2,
        kTitleRight = 0x4,
        kHideInactive = 0x8,
        kSizeDisplay = 0x10,
        kLed = 0x20,
        kLedMixMap = 0x40,
        kFitString = 0x80,
        kNoNavigation = 0x100,
        kTransparent = 0x200,
        kShowDefault = 0x400,
        kDoubleClick = 0x800,
        kAutoTooltip = 0x1000,
        kNoDraw = 0x2000,
        kAcceptsDrop = 0x4000,
    };
    // Justification bits, as drawStringInRect takes them.
    enum : int32_t {
        kJustLeft = 0x1,
        kJustRight = 0x2,
        kJustTop = 0x10,
        kJustBottom = 0x20,
        kJustWordWrap = 0x40,
    };
    // Own-look bits.
    enum : uint8_t {
        kOwnBrush = 0x1,
        kOwnFont = 0x2,
    };

    // A null value becomes an empty string value the display alone holds. A
    // negative value width is worked out from the title.
    UTextDisplay(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title, int32_t valueWidth);
    UTextDisplay();
    UTextDisplay(const UTextDisplay& other);
    ~UTextDisplay() override;

    // The style words of a skin node, whole words only.
    static int32_t parseStyleWords(const char* text);
    // The word stands in the text whole: no letter, digit or '-' touches it.
    static bool hasStyleWord(const char* text, const char* word);
    static int32_t parseJustificationWords(const char* text);

    // Wheel steps do not change a plain display.
    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool redrawRect(const FTypes::Rect& r) override;
    UBrush* getBackground() const override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override;
    void setEnabled(bool state) override;
    void drawFocusFrame(bool) override {}
    bool onDragOver(const FTypes::Point& p, CmObject* drag) override;
    bool onDragLeave(const FTypes::Point& p, CmObject* drag) override;
    bool acceptsDrop(const FTypes::Point& p, CmObject* drag) override;
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override;
    void setName(const char* text) override;
    bool setFrame(const FTypes::Rect& r, bool redraw) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override;
    void resetBounds() override;
    // A plain display shows a value; it does not offer one to edit.
    bool isValueEditor() const override { return false; }
    bool offersValue() const override { return false; }

    virtual void setFont(const UFont& font);
    virtual void setJustification(int32_t bits) { justification = int8_t(bits); }
    virtual void setBrush(const UBrush& brush);
    virtual void setStyle(int32_t bits) { style = bits; }
    virtual int32_t getStyle() const { return style; }
    virtual void setValueWidth(int32_t width);
    virtual void getText(FTypes::String& out);
    virtual void setText(const char* text);
    virtual void setUnit(const char* text) { unit = text ? text : ""; }
    // Valid until the next call of any display.
    virtual UFont* getFont();
    virtual void drawText(UDrawPort& port, const FTypes::Rect& r);

    int32_t getJustification() const { return justification; }
    int32_t getValueWidth() const { return valueWidth; }
    const char* getUnit() const { return unit.text(); }
    uint8_t getOwnLook() const { return ownLook; }
    const UFont& getOwnFont() const { return font; }

    // The text drawn into a rectangle of that width: the value's text, the
    // unit, shortened with "fit-string".
    void composeText(FTypes::String& out, const UFont& font, int32_t width);
    int32_t getTextMargin() const;
    const UBrush& getCurrentBrush() const;
    void applyBrush(UDrawPort& port) const;
    void applyFont(UDrawPort& port);
    void drawTitle(const FTypes::Rect& valueRect);
    void initLook();
    static const UColor& getLedGadgetColor();
    static const UColor& getDefaultValueColor();
    // The width of a text in the title's font.
    int32_t getTitleWidth() const;
    // The text shortened in the middle with "..." to fit the width; texts
    // under 8 characters stay whole.
    static void truncateMiddle(FTypes::String& text, const UFont& font, int32_t width);

    CM_DECLARE_CLASS(UTextDisplay, UControl)

protected:
    UScheme* scheme() const;
    // The extra width around the value rectangle that the border asks.
    int32_t borderAllowance() const;

    UFont font;
    UBrush brush;
    int8_t justification = 0;
    uint8_t ownLook = 0;
    int32_t style = 0;
    int32_t valueWidth = 0;
    FString unit;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/lists/ufulltextdisplay.h"
