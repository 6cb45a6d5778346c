#pragma once
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ucolor.h"

#include <cstdint>

class IController;
class UColorValue;
class UDrawPort;

// Shows the colour of a colour value as a filled (or rounded) rectangle,
// optionally over a selection background, inside a sunken border or an
// outline; a click tells the value's target. Main thread.
class UColorCell : public UControl
{
public:
    enum : int32_t {
        kOffscreen = 0x1,
        kBorder = 0x2,
        kOutline = 0x4,
        kSelection = 0x8,
        kClick = 0x10,
        kDoubleClick = 0x20,
        kClickThrough = 0x40,
    };

    UColorCell() = default;
    // The control takes a reference on the value.
    UColorCell(const FTypes::Rect& frame, UColorValue* value, int32_t style, int32_t radius);
    // A colour value of its own holding the colour.
    UColorCell(const FTypes::Rect& frame, const UColor& color, int32_t style, int32_t radius);
    UColorCell(const UColorCell& other) = default;

    // The style bits of the skin's words, each standing alone.
    static int32_t styleFromWords(const char* words);
    // What a skin's "colorcell" node makes: with "schemelookup" in the style
    // a cell over the application scheme's colour of that name, else over
    // the controller's colour value of that name; null when there is none.
    // The skin builder registers it under "colorcell".
    static UColorCell* createFromSkin(const char* name, const char* style, int32_t radius, const FTypes::Rect& frame,
                                      IController* controller);
    // The dialog background of the "selection" style: black until the skin
    // gives "dialogback".
    static void setDialogBackground(const UColor& color);
    static const UColor& getDialogBackground();

    void setColor(const UColor& color);
    bool getColor(UColor& color) const;
    void setSelected(bool state);
    bool isSelected() const { return selected; }
    int32_t getStyle() const { return style; }
    int32_t getRadius() const { return radius; }

    bool isValueEditor() const override { return false; }
    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& where) override;
    int32_t receiveMessage(FMessage* message) override;

    CM_DECLARE_CLASS(UColorCell, UControl)

private:
    bool selected = false;
    int32_t style = 0;
    int32_t radius = 0;
};

// The 33 colours of the system palette as cells in two rows (16 and 17); a
// click sets the integer value to the palette index under it.
class UColorCellArray : public UControl
{
public:
    static constexpr int32_t kCellCount = 33;
    static constexpr int32_t kFirstRow = 16;

    UColorCellArray() = default;
    UColorCellArray(const FTypes::Rect& frame, UValue* value);
    UColorCellArray(const UColorCellArray& other) = default;

    int32_t getCellWidth() const { return cellWidth; }
    // The palette index under a point of the array, the click's choice; -1
    // right of a row's last cell.
    int32_t indexAt(const FTypes::Point& p) const;

    bool isValueEditor() const override { return false; }
    bool onMouseDown(const FTypes::Point& where) override;

    CM_DECLARE_CLASS(UColorCellArray, UControl)

private:
    int32_t cellWidth = 0;
};
