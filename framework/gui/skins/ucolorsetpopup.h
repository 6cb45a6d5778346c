#pragma once
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/lists/usubrects.h"
#include "framework/gui/views/uview.h"

class UColorSet;
class UWindowShape;

// A pop-up control whose value picks a colour of a colour set: -1 the
// default colour, 0 to count-1 the set's colours. A click opens a row of
// swatches beside it.
class UColorSetPopup : public UOptionPopup
{
public:
    // Bits of the style word besides those of the option menu.
    enum : int32_t {
        kHideDefault = 0x400000,
        kOnlyWhenEnabled = 0x800000,
        kNoPopup = 0x1000000,
        kTriangle = 0x2000000,
        kNoWheel = 0x8000000,
    };
    static constexpr int32_t kSwatchWidth = 22;

    UColorSetPopup(UColorSet* set, const FTypes::Rect& frame, int32_t style, UValue* value);
    UColorSetPopup(const UColorSetPopup& other);
    ~UColorSetPopup() override;
    UColorSetPopup* clone() const override { return new UColorSetPopup(*this); }

    void setDefaultIndex(int32_t index);
    void setDefaultColor(const UColor& color);
    UColor getCurrentColor() const;
    UColorSet* getColorSet() const { return set; }

    bool draw(const FTypes::Rect& update) override;
    int32_t receiveMessage(FMessage* message) override;
    bool openPopup() override { return showPopup(); }
    bool showPopup();

    CM_DECLARE_IDENTITY(UColorSetPopup, UOptionPopup)

private:
    UColorSet* set = nullptr;
    int32_t defaultIndex = -1;
    UColor ownColor { int32_t(7) };
};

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
