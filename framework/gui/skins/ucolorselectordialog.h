#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/draw/ucolor.h"

#include <cstdint>

class UColorCell;
class UColorCellArray;
class UColorSelector;
class UColorValue;
class UIntValue;
class USlider;
class UValueBox;

// Our modal colour dialog: the 33 standard colours, brightness and the red,
// green and blue channels with sliders, a preview and the colour as text.
// OK and Apply write into the selector; OK and Cancel close.
class UColorSelectorDialog : public UModalDialog
{
public:
    // Tags of the values that report to the dialog.
    enum : int32_t {
        kTagOK = 0,
        kTagApply = 1,
        kTagCancel = 2,
        kTagPalette = 3,
        kTagBrightnessSlider = 4,
        kTagBrightness = 5,
        kTagChannel = 6,
        kTagColor = 7,
    };

    UColorSelectorDialog();
    UColorSelectorDialog(const FTypes::Rect& frame, UColorSelector* selector);
    UColorSelectorDialog(const UColorSelectorDialog& other);
    ~UColorSelectorDialog() override;

    void update(CmObject* sender, int32_t message) override;

    // 8 and 16 bits per channel, and a colour's brightness in 8 bits.
    static uint16_t to16(int32_t c8);
    static int32_t to8(uint16_t c16);
    static int32_t brightnessOf(const UColor& c, bool rounded);

    UIntValue* getBrightnessValue() const { return brightness; }
    UIntValue* getRedValue() const { return red; }
    UIntValue* getGreenValue() const { return green; }
    UIntValue* getBlueValue() const { return blue; }
    UIntValue* getPaletteValue() const { return palette; }
    UColorValue* getColorValue() const { return colorValue; }
    USlider* getBrightnessSlider() const { return brightnessSlider; }
    UColorCell* getPreview() const { return preview; }
    const UColor& getReferenceColor() const { return reference; }

    CM_DECLARE_CLASS(UColorSelectorDialog, UModalDialog)

    void build(const UColor& start);
    void brightnessStep();
    UColor channelsColor() const;
    void takeReference(const UColor& c);

    UColorSelector* selector = nullptr;
    UColor reference { int32_t(1) };
    USlider* brightnessSlider = nullptr;
    UValueBox* brightnessBox = nullptr;
    UIntValue* brightness = nullptr;
    UIntValue* red = nullptr;
    UIntValue* green = nullptr;
    UIntValue* blue = nullptr;
    UIntValue* palette = nullptr;
    UColorValue* colorValue = nullptr;
    UColorCellArray* standardColors = nullptr;
    UColorCell* preview = nullptr;
};
