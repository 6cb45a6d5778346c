#pragma once
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/lists/usubrects.h"
#include "framework/gui/skins/ucolorsetview.h"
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
