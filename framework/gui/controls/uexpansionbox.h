#pragma once
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/draw/ucolor.h"

#include <cstdint>

class FViewNode;
class IController;
class UValue;

// The small plus/minus box that usually drives an expand view's value.
class UExpansionBox : public USwitchBase
{
public:
    enum : int32_t {
        kFramed = 0x1,
        kTransparent = 0x4,
        kMinus = 0x8,
        kPlus = 0x10,
    };

    UExpansionBox() = default;
    // A null value gets a new two-state one.
    UExpansionBox(const FTypes::Rect& frame, UValue* value, int32_t boxStyle, int32_t switchMode);
    UExpansionBox(const UExpansionBox& other) = default;

    int32_t getBoxStyle() const { return boxStyle; }
    void setBackColor(const UColor& c) { backColor = c; }
    void setPenColor(const UColor& c) { penColor = c; }
    const UColor& getBackColor() const { return backColor; }
    const UColor& getPenColor() const { return penColor; }
    // The 9 x 9 box in the client rect and whether it shows plus.
    FTypes::Rect getBoxRect() const;
    bool showsPlus() const;

    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;

    // The custom control class "ExpansionBox" of skins.
    static UView* createFromNode(FViewNode* node, IController* controller);
    static bool registerControlClass();

    CM_DECLARE_CLASS(UExpansionBox, USwitchBase)

private:
    int32_t boxStyle = 0;
    UColor backColor { 1 };
    UColor penColor { 0 };
};
