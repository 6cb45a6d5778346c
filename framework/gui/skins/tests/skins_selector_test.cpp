/*
 * Tests the colour selector through its own dialog and through the system picker. whenModal()
 * installs a step that plays the user inside choose(): it types colours, moves the brightness or
 * presses buttons, and checks the four displayed numbers. Colours are held with 16 bits per
 * channel and shown with 8, and brightness changes scale a reference colour the dialog keeps.
 * Apply and OK write to the selector, which tells its dependents with message 1.
 */
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/controls/ucolorcell.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/skins/ucolorselector.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uspecialvalues.h"

#include <functional>

namespace {

class SelectorTest : public AppFixture
{
protected:
    void SetUp() override { startApp(1); }
    void TearDown() override
    {
        UController::setModalLoopRunner(nullptr);
        AppFixture::TearDown();
    }

    void whenModal(std::function<void(UColorSelectorDialog*)> step)
    {
        UController::setModalLoopRunner([this, step](UWindow* w) {
            // Counted before the type check, so a window of the wrong kind still counts as a run
            // although the step is skipped.
            runs++;
            auto* dialog = cmCast<UColorSelectorDialog>(static_cast<CmObject*>(w));
            ASSERT_NE(dialog, nullptr);
            step(dialog);
        });
    }

    static std::vector<int32_t> shown(UColorSelectorDialog* d)
    {
        // Red, green, blue, brightness, in the order in which the tests list their expected
        // numbers.
        return { d->getRedValue()->getValue(), d->getGreenValue()->getValue(), d->getBlueValue()->getValue(),
                 d->getBrightnessValue()->getValue() };
    }

    // Presses the dialog's button of the tag.
    static void pressTag(UColorSelectorDialog* d, int32_t tag)
    {
        UControl* button = nullptr;
        for (UView* v : *d->getSubviews())
            if (v->isKindOf("UTextButton") && static_cast<UControl*>(v)->getValue()->getTag() == tag)
                button = static_cast<UControl*>(v);
        // A failed assertion leaves just this helper; the calling step goes on.
        ASSERT_NE(button, nullptr) << tag;
        button->getValue()->setValueNotify(button->getValue()->getMax());
    }

    int32_t runs = 0;
};

// Hears the selector's colours.
class ColorListener : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        // The cast relies on the listener being registered with colour selectors alone.
        if (message == 1)
            colors.push_back(static_cast<UColorSelector*>(sender)->getColor());
    }
    std::vector<UColor> colors;
};

TEST_F(SelectorTest, OpensOnTheSelectorColourInEightBitsWithItsBrightness)
{
    UColorSelector selector(UColor(0x8000, 0x4000, 0), 0);
    whenModal([](UColorSelectorDialog* d) {
        // 0x8000 is shown as 128 and 0x4000 as 64; the brightness is that of the strongest
        // channel, 128.
        EXPECT_EQ(shown(d), (std::vector<int32_t> { 128, 64, 0, 128 }));
        UColor preview;
        ASSERT_TRUE(d->getPreview()->getColor(preview));
        EXPECT_EQ(preview.getRGB(), 0x804000u);
        d->close();
    });
    // True although the step closed the dialog without choosing a colour: with this style the
    // result does not tell whether a colour was taken.
    EXPECT_TRUE(selector.choose());
    EXPECT_EQ(runs, 1);
}

TEST_F(SelectorTest, TypedColourBecomesTheReferenceThatBrightnessScales)
{
    UColorSelector selector(UColor(), 0);
    whenModal([](UColorSelectorDialog* d) {
        d->getColorValue()->fromString("#FF8000");
        EXPECT_EQ(shown(d), (std::vector<int32_t> { 255, 128, 0, 255 }));
        // Scales the reference 255, 128, 0 by 128/255: 255 becomes 128, 128 becomes 64 (64.25
        // before rounding) and 0 stays 0.
        d->getBrightnessValue()->setValueNotify(128);
        EXPECT_EQ(shown(d), (std::vector<int32_t> { 128, 64, 0, 128 }));
        EXPECT_EQ(d->getBrightnessSlider()->getValue()->getValue(), 128);
        d->close();
    });
    selector.choose();
}

TEST_F(SelectorTest, BlackAndTheStartingReferenceGiveGreys)
{
    UColorSelector selector(UColor(0x8000, 0x4000, 0), 0);
    whenModal([](UColorSelectorDialog* d) {
        // Right after opening the reference is white.
        d->getBrightnessSlider()->getValue()->setValueNotify(100);
        EXPECT_EQ(shown(d), (std::vector<int32_t> { 100, 100, 100, 100 }));
        // Black has no channel that could be scaled up, so a later brightness of 200 yields the
        // grey 200, 200, 200 instead of staying black.
        d->getColorValue()->fromString("#000000");
        d->getBrightnessValue()->setValueNotify(200);
        EXPECT_EQ(shown(d), (std::vector<int32_t> { 200, 200, 200, 200 }));
        d->close();
    });
    selector.choose();
}

TEST_F(SelectorTest, StandardColourAndChannelEdits)
{
    UColorSelector selector(UColor(), 0);
    whenModal([](UColorSelectorDialog* d) {
        d->getPaletteValue()->setValueNotify(12);
        UColor red(int32_t(12));
        // The expected numbers are computed from the palette colour itself, so the test does not
        // depend on its actual channel values.
        EXPECT_EQ(shown(d), (std::vector<int32_t> { UColorSelectorDialog::to8(red.red), UColorSelectorDialog::to8(red.green),
                                                    UColorSelectorDialog::to8(red.blue),
                                                    UColorSelectorDialog::brightnessOf(red, false) }));
        // A channel edit recomputes the brightness from the new colour.
        d->getRedValue()->setValueNotify(10);
        d->getGreenValue()->setValueNotify(40);
        EXPECT_EQ(d->getBrightnessValue()->getValue(), 40);
        // Green sits in bits 8 to 15 of the value; the mask leaves red and blue out of the
        // comparison.
        EXPECT_EQ(d->getColorValue()->getValue() & 0xFF00, 40 << 8);
        d->close();
    });
    selector.choose();
}

TEST_F(SelectorTest, ApplyWritesAndStaysOpenAndALaterCancelKeepsIt)
{
    UColorSelector selector(UColor(0x8000, 0x4000, 0), 0);
    ColorListener listener;
    selector.addDependent(&listener);
    whenModal([](UColorSelectorDialog* d) {
        d->getColorValue()->fromString("#204060");
        pressTag(d, UColorSelectorDialog::kTagApply);
        EXPECT_FALSE(gController->isModalLoopEnded(d));
        // White is typed but never applied, so neither the selector nor the listener may see it.
        d->getColorValue()->fromString("#FFFFFF");
        pressTag(d, UColorSelectorDialog::kTagCancel);
        EXPECT_TRUE(gController->isModalLoopEnded(d));
    });
    EXPECT_TRUE(selector.choose());
    // The selector outlives the listener, which is declared later and so destroyed first; it must
    // not keep a pointer to it.
    selector.removeDependent(&listener);
    // One notification, from Apply: typing a colour and cancelling send none.
    ASSERT_EQ(listener.colors.size(), 1u);
    EXPECT_EQ(selector.getColor().getRGB(), 0x204060u);
}

TEST_F(SelectorTest, OkWritesAndCloses)
{
    UColorSelector selector(UColor(), 0);
    whenModal([](UColorSelectorDialog* d) {
        d->getColorValue()->fromString("#336699");
        pressTag(d, UColorSelectorDialog::kTagOK);
        // OK ends the modal loop by itself, so the step does not call close().
        EXPECT_TRUE(gController->isModalLoopEnded(d));
    });
    selector.choose();
    EXPECT_EQ(selector.getColor().getRGB(), 0x336699u);
}

TEST_F(SelectorTest, SystemPickerTakesTheScriptedColourOrLeavesItOnCancel)
{
    // Style 1 sends choose() to the system picker, so the answers come from the platform script
    // and not from whenModal(). Here the result does tell: false on cancel, true when a colour was
    // taken.
    UColorSelector selector(UColor(int32_t(12)), 1);
    ColorListener listener;
    selector.addDependent(&listener);
    platform::dialogs::script::answerCancel();
    EXPECT_FALSE(selector.choose());
    EXPECT_TRUE(listener.colors.empty());
    platform::dialogs::script::answerColor(0x1100, 0x2200, 0x3300);
    EXPECT_TRUE(selector.choose());
    selector.removeDependent(&listener);
    // The script answers with 16-bit channels; 0x1100 becomes 0x11, and so on.
    EXPECT_EQ(selector.getColor().getRGB(), 0x112233u);
    ASSERT_EQ(listener.colors.size(), 1u);
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 2u);
    // The first request carries the selector's initial colour, so the picker opens on it.
    EXPECT_EQ(asked[0].color.red, UColor(int32_t(12)).red);
}

} // namespace
