/*
 * Builds the colour dialog and keeps its controls in agreement. The controls work on shared value
 * objects that report to update, where the tag decides which other values are brought into line.
 * The channel values hold the 8-bit result that OK and Apply write to the selector. Brightness is
 * applied by scaling a separate 16-bit reference colour, so moving it down and up again does not
 * wear away the proportions of the channels. The code sets values quietly with setValue and uses
 * setValueNotify where a further step should follow, so the order of these calls matters.
 */
#include "framework/gui/skins/ucolorselectordialog.h"

#include "framework/base/upoint.h"
#include "framework/core/utranslator.h"
#include "framework/gui/controls/ucolorcell.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/skins/ucolorselector.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/views/uscheme.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UColorSelectorDialog, UModalDialog)

namespace {

// The brightness step sets the channels, whose notice must not start it again.
bool gBrightnessStepRunning = false;

// This is exactly 256, so full intensity is 0xFF00 and not 0xFFFF.
constexpr float kChannelScale = 65280.0f / 255.0f;

} // namespace

// For example 128 becomes 0x8000 and 255 becomes 0xFF00. The clamp catches input outside 8 bits:
// 256 would give 65536, which does not fit into 16 bits.
uint16_t UColorSelectorDialog::to16(int32_t c8)
{
    return uint16_t(std::clamp(int32_t(float(c8) * kChannelScale + 0.5f), 0, 0xFFFF));
}

// Rounds to the nearest step. The limit is needed at the top, where 0xFFFF would otherwise round
// to 256.
int32_t UColorSelectorDialog::to8(uint16_t c16)
{
    return std::min(int32_t(float(c16) / kChannelScale + 0.5f), 255);
}

// Brightness is the largest of the three channels. For 0x7F80, which is 127.5 steps, the result is
// 127 without rounding and 128 with it.
int32_t UColorSelectorDialog::brightnessOf(const UColor& c, bool rounded)
{
    uint16_t top = std::max({ c.red, c.green, c.blue });
    return std::min(int32_t(float(top) / kChannelScale + (rounded ? 0.5f : 0.0f)), 255);
}

UColorSelectorDialog::UColorSelectorDialog()
    : UModalDialog()
{
}

UColorSelectorDialog::UColorSelectorDialog(const FTypes::Rect& frame, UColorSelector* selector)
    : UModalDialog(frame, 0xD2, translateLiteral("Color Selector"))
    , selector(selector)
{
    // Without a selector the dialog starts from a default colour, and OK and Apply have nowhere to
    // write.
    build(selector ? selector->getColor() : UColor());
}

UColorSelectorDialog::UColorSelectorDialog(const UColorSelectorDialog& other)
    : UModalDialog(other)
    , selector(other.selector)
    , reference(other.reference)
    , brightnessSlider(other.brightnessSlider)
    , brightnessBox(other.brightnessBox)
    , brightness(other.brightness)
    , red(other.red)
    , green(other.green)
    , blue(other.blue)
    , palette(other.palette)
    , colorValue(other.colorValue)
    , standardColors(other.standardColors)
    , preview(other.preview)
{
    // Both dialogs release these six values in their destructors, so the copy needs its own
    // references. The views are copied as plain pointers and are not counted, matching the
    // destructor.
    for (CmObject* v : { static_cast<CmObject*>(brightness), static_cast<CmObject*>(red),
                         static_cast<CmObject*>(green), static_cast<CmObject*>(blue),
                         static_cast<CmObject*>(palette), static_cast<CmObject*>(colorValue) })
        if (v)
            v->incRef();
}

UColorSelectorDialog::~UColorSelectorDialog()
{
    // The null check covers a dialog made by the default constructor, which never ran build.
    for (CmObject* v : { static_cast<CmObject*>(brightness), static_cast<CmObject*>(red),
                         static_cast<CmObject*>(green), static_cast<CmObject*>(blue),
                         static_cast<CmObject*>(palette), static_cast<CmObject*>(colorValue) })
        if (v)
            v->release();
}

// Values receive their starting number before setTarget connects them to the dialog. A notice
// during construction would reach update while the preview and other members are still null.
void UColorSelectorDialog::build(const UColor& start)
{
    UScheme* scheme = getScheme();
    const int32_t m = scheme->getMetric(0);
    const int32_t bh = scheme->getMetric(1);
    const int32_t bw = scheme->getMetric(2);
    const int32_t dh = scheme->getMetric(3);
    const int32_t W = getWidth();
    const int32_t H = getHeight();
    const int32_t gw = W - 2 * m;
    const int32_t gh = H - bh - 3 * m;
    reference = UColor(int32_t(1));

    auto* group = new UFrame(FTypes::Rect(m, m, W - m, H - bh - 2 * m), UFrame::kGroupFrame, nullptr);
    addView(group);

    group->addView(new ULabel(FTypes::Rect(m, m, W - 3 * m, dh), translateLiteral("Standard Colors"), 1, 1));
    // The range 0 to 32 gives 33 palette positions, which update turns into colours by index.
    palette = new UIntValue(0, 32);
    standardColors = new UColorCellArray(FTypes::Rect(m, m + dh, W - 3 * m, m + 3 * dh), palette);
    palette->setTarget(this, kTagPalette);
    group->addView(standardColors);

    brightness = new UIntValue(0, 255);
    brightness->setValue(brightnessOf(start, false));
    group->addView(new ULabel(FTypes::Rect(m, 3 * m + 3 * dh, W - 3 * m, 3 * m + 4 * dh), translateLiteral("Value"), 1, 1));
    brightnessBox = new UValueBox(FTypes::Rect(55, 2 * m + 3 * dh + 6, 110, 2 * m + 4 * dh + 6), 1, brightness, "", -1);
    brightness->setTarget(this, kTagBrightness);
    group->addView(brightnessBox);
    // This slider is given a number and so has a value of its own, unlike the channel sliders
    // below, which share one value with their box. That is why it has a separate tag and why
    // update copies between the two.
    brightnessSlider = new USlider(FTypes::Rect(110, 2 * m + 3 * dh + 6, W - 3 * m, 2 * m + 4 * dh + 6), 0x400,
                                   brightness->getValue(), 0, 255, 255);
    brightnessSlider->setAttachment(UView::kAttachRight);
    brightnessSlider->setTarget(this, kTagBrightnessSlider);
    group->addView(brightnessSlider);

    const char* names[3] = { "Red", "Green", "Blue" };
    const uint16_t channels[3] = { start.red, start.green, start.blue };
    // Pointers to the members let one loop create all three channels and still store each value in
    // its own field.
    UIntValue** values[3] = { &red, &green, &blue };
    for (int32_t k = 1; k <= 3; k++) {
        UIntValue* v = new UIntValue(0, 255);
        *values[k - 1] = v;
        v->setValue(to8(channels[k - 1]));
        group->addView(new ULabel(FTypes::Rect(m, (3 + k) * m + (3 + k) * dh, m + 50, (3 + k) * m + (4 + k) * dh),
                                  translateLiteral(names[k - 1]), 1, 1));
        // The rows follow k: for k = 1 the box starts at 3m + 4dh + 6, and each further row lies m
        // + dh lower.
        int32_t top = (2 + k) * m + (3 + k) * dh + 6;
        int32_t bottom = (2 + k) * m + (4 + k) * dh + 6;
        group->addView(new UValueBox(FTypes::Rect(55, top, 110, bottom), 1, v, "", -1));
        auto* slider = new USlider(FTypes::Rect(110, top, W - 3 * m, bottom), 0x400, v);
        slider->setAttachment(UView::kAttachRight);
        group->addView(slider);
        v->setTarget(this, kTagChannel);
    }

    int32_t px = m + (gw - 100) / 2;
    int32_t py = 7 * m + 7 * dh;
    auto* previewFrame = new UFrame(FTypes::Rect(px, py, px + 100, py + 50), UFrame::kGroupFrame, nullptr);
    group->addView(previewFrame);
    preview = new UColorCell(FTypes::Rect(0, 0, 94, 44), start, 0, 0);
    previewFrame->addView(preview);

    colorValue = new UColorValue;
    colorValue->setColor(start);
    addView(new UTextEdit(FTypes::Rect(gw - m - bw, gh - m - bh, gw - m, gh - m), 3, colorValue, nullptr, -1));
    colorValue->setTarget(this, kTagColor);

    struct Button
    {
        const char* title;
        int32_t style;
        int32_t tag;
    };
    const Button buttons[3] = { { "OK", 1, kTagOK }, { "Apply", 0, kTagApply }, { "Cancel", 0, kTagCancel } };
    // Buttons are placed from the right edge inwards, so OK ends up rightmost. The position moves
    // on before the null check, so a control the scheme cannot make leaves a gap.
    int32_t right = W - m;
    for (const Button& b : buttons) {
        UView* view = scheme->createControl(0, FTypes::Rect(right - bw, H - m - bh, right, H - m), b.style, nullptr,
                                            translateLiteral(b.title));
        right -= bw + m;
        if (!view)
            continue;
        addView(view);
        auto* control = static_cast<UControl*>(view);
        control->setTarget(this, b.tag);
        if (b.tag == kTagOK)
            setDefaultControl(control);
    }
}

UColor UColorSelectorDialog::channelsColor() const
{
    return UColor(to16(red->getValue()), to16(green->getValue()), to16(blue->getValue()));
}

// Black cannot serve as a reference: its largest channel is zero, and scaling it would give black
// at any brightness. The colour of index 1 takes its place.
void UColorSelectorDialog::takeReference(const UColor& c)
{
    if (c.red == 0 && c.green == 0 && c.blue == 0)
        reference = UColor(int32_t(1));
    else
        reference = c;
}

// Scales the reference so that its largest channel equals the brightness. With reference FF00,
// 7F00, 0 and brightness 128, the factor is 128 / 65280 and the channels become 128, 64 and 0. The
// factor takes 16-bit input straight to 8-bit output.
void UColorSelectorDialog::brightnessStep()
{
    int32_t b = brightness->getValue();
    uint16_t top = std::max({ reference.red, reference.green, reference.blue });
    float s = top == 0 ? 0.0f : float(b) / float(top);
    auto channel = [s](uint16_t c16) { return int32_t(float(c16) * s + 0.5f); };
    // Only the last channel is set with a notice, so the preview and the text are updated once,
    // when all three are in place. The flag keeps that notice from replacing the reference with
    // the rounded result.
    gBrightnessStepRunning = true;
    red->setValue(channel(reference.red));
    green->setValue(channel(reference.green));
    blue->setValueNotify(channel(reference.blue));
    gBrightnessStepRunning = false;
}

void UColorSelectorDialog::update(CmObject* sender, int32_t message)
{
    // The cast below is valid only for values, so other senders are dropped here.
    if (!sender || !sender->isKindOf("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    int32_t tag = value->getTag();
    switch (tag) {
    case kTagOK:
    case kTagApply:
    case kTagCancel:
        // A button's value also reports its release.
        if (value->getValue() == 0)
            return;
        // Cancel merely skips the write. It does not take back a colour already written by Apply.
        if (tag != kTagCancel && selector)
            selector->setColor(channelsColor());
        if (tag != kTagApply)
            close();
        return;
    case kTagPalette: {
        UColor p(palette->getValue());
        // This notice runs the brightness step on the old reference, which moves the slider but
        // also fills the channels with the wrong hue. The palette colour therefore has to be
        // written afterwards, and the reference comes last.
        brightness->setValueNotify(brightnessOf(p, false));
        red->setValue(to8(p.red));
        green->setValue(to8(p.green));
        blue->setValue(to8(p.blue));
        preview->setColor(p);
        colorValue->setColor(p);
        takeReference(p);
        return;
    }
    case kTagBrightnessSlider:
        // The slider's number is copied over first, because the step reads brightness and not the
        // slider.
        if (UValue* own = brightnessSlider->getValue())
            brightness->setValue(own->getValue());
        brightnessStep();
        return;
    case kTagBrightness:
        if (UValue* own = brightnessSlider->getValue())
            own->setValue(brightness->getValue());
        brightnessStep();
        return;
    case kTagChannel: {
        UColor c = channelsColor();
        preview->setColor(c);
        colorValue->setColor(c);
        // A channel changed by the user defines a new reference, taken before brightness reports
        // back. Channels 200, 100 and 50 give brightness 200, and scaling the new reference
        // returns the same three numbers. The old reference would overwrite the user's entry.
        if (!gBrightnessStepRunning) {
            takeReference(c);
            brightness->setValueNotify(brightnessOf(c, true));
        }
        return;
    }
    case kTagColor: {
        UColor t;
        colorValue->getColor(t);
        // Set quietly, so no brightness step runs on the old reference. The slider has to be
        // brought along by hand for the same reason.
        brightness->setValue(brightnessOf(t, false));
        if (UValue* own = brightnessSlider->getValue())
            own->setValue(brightness->getValue());
        red->setValue(to8(t.red));
        green->setValue(to8(t.green));
        blue->setValue(to8(t.blue));
        preview->setColor(t);
        takeReference(t);
        return;
    }
    default:
        (void)message;
        return;
    }
}
