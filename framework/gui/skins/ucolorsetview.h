#pragma once
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/views/uview.h"

class UColorSet;
class UWindowShape;

// The row of swatches a colour-set pop-up opens: the default colour, then
// each colour of the set, with the name under the pointer below the row.
class UColorSetView : public UView, public UPopupSelector
{
public:
    UColorSetView(int32_t swatchWidth, int32_t swatchHeight, UColorSet* set, const UColor& defaultColor, bool withText);
    UColorSetView(const UColorSetView& other) = delete;
    ~UColorSetView() override;

    void setHighlight(int32_t index);
    int32_t getHighlight() const { return highlight; }
    const URect& getSwatchRect() const { return swatchRect; }
    const URect& getTextRect() const { return textRect; }

    bool draw(const FTypes::Rect& update) override;
    bool hitTest(const FTypes::Point& p, int32_t& row, int32_t& column) override;
    bool setHighlight(int32_t row, int32_t column, bool on) override;
    bool getSelection(int32_t& row, int32_t& column) override;
    IWindowShape* getWindowShape() override;

    // Entry numbering: 0 the default, k the set's colour k-1; the out index
    // is the chosen entry minus 1.
    static bool choose(UColorSet* set, int32_t& index, const FTypes::Point& anchor, const UColor& defaultColor,
                       int32_t swatchWidth, int32_t swatchHeight);
    static int32_t chooseIndex(UColorSet* set, int32_t index, const FTypes::Point& anchor,
                               const UColor& defaultColor, int32_t swatchWidth, int32_t swatchHeight);
    URect measureTexts() const;

    CM_DECLARE_IDENTITY(UColorSetView, UView)
    UView* clone() const override { return nullptr; }

private:
    int32_t entryCount() const;

    UColorSet* set = nullptr;
    UColor defaultColor;
    int32_t highlight = -1;
    URect swatchRect;
    URect textRect;
    UWindowShape* shape = nullptr;
};
