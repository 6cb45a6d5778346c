/*
 * Checks the popup that picks a colour from a named set, its geometry and the link between its
 * entries and an integer value. Entry 0 stands for the default and is stored as -1; entry n stores
 * colour index n - 1. A step runner plays the user's part while showPopup() runs, and it records
 * the open view's state for the test to check afterwards.
 */
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/skins/ucolorset.h"
#include "framework/gui/skins/ucolorsetpopup.h"
#include "framework/gui/values/uintvalue.h"

namespace {

class ColorSetPopupTest : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "PopupTest");
        set = new UColorSet("Tracks");
        set->addColor("Bass", UColor::fromRGB(0xFF0000));
        set->addColor("Drums", UColor::fromRGB(0x00FF00));
        set->addColor("Lead", UColor::fromRGB(0x0000FF));
        // The range runs from -1 for the default to 2 for the third colour.
        value = new UIntValue(-1, 2);
        value->setValue(0);
        popup = new UColorSetPopup(set, FTypes::Rect(0, 0, 30, 18), 0, value);
        window->addView(popup);
    }
    void TearDown() override
    {
        // The step runner goes first because it refers to the fixture or to a test's locals. The
        // popup is released before the value and the set it was built on.
        UPopupSelector::setStepRunner(nullptr);
        window->removeView(popup);
        popup->release();
        value->release();
        set->release();
        AppFixture::TearDown();
    }
    // Opens the popup and picks the entry; records the open view's geometry.
    void pick(int32_t entry)
    {
        UPopupSelector::setStepRunner([this, entry]() {
            UPopupSelectorWindow* running = UPopupSelectorWindow::getRunning();
            // False reports that nothing was picked, as long as no popup window with a colour view
            // is running.
            if (!running)
                return false;
            auto* view = cmCast<UColorSetView>(running->getFirstSubview());
            if (!view)
                return false;
            swatches = view->getSwatchRect();
            text = view->getTextRect();
            opened = view->getHighlight();
            // One share more than there are colours, for the default entry. At a width of 92, for
            // example, ew is 23 and entry 1 is hit in its middle at x = 34.
            int32_t ew = view->getWidth() / (set->countColors() + 1);
            running->onMouseMove(FTypes::Point(ew * entry + ew / 2, 5));
            running->onKeyDown(UKeyCode(0, 4, 0));
            return true;
        });
        EXPECT_TRUE(popup->showPopup());
    }

    UColorSet* set = nullptr;
    UIntValue* value = nullptr;
    UColorSetPopup* popup = nullptr;
    URect swatches;
    URect text;
    // Not a possible entry, so a popup that never opened shows up in the check.
    int32_t opened = -2;
};

TEST_F(ColorSetPopupTest, ThreeColoursOpenARowOf88By18BelowWhichTheNamesSit)
{
    pick(1);
    EXPECT_EQ(swatches, URect(2, 2, 90, 20));
    EXPECT_EQ(text.top, swatches.bottom + 4);
    EXPECT_EQ(text.left, swatches.left);
    // The value starts at 0, the first colour, which is entry 1 behind the default.
    EXPECT_EQ(opened, 1);
}

TEST_F(ColorSetPopupTest, TheFirstSwatchChoosesTheDefaultAndTheFourthTheThirdColour)
{
    struct Case
    {
        int32_t entry;
        int32_t value;
    };
    // Each pick differs from the value left by the one before (0, -1, 2, 0), so a pick without
    // effect cannot pass.
    for (const Case& c : { Case { 0, -1 }, Case { 3, 2 }, Case { 1, 0 } }) {
        pick(c.entry);
        EXPECT_EQ(value->getValue(), c.value) << c.entry;
    }
}

TEST_F(ColorSetPopupTest, DefaultIndexAndOwnColour)
{
    popup->setDefaultIndex(2);
    EXPECT_EQ(popup->getCurrentColor().getRGB(), 0x0000FFu);
    popup->setDefaultColor(UColor::fromRGB(0x123456));
    EXPECT_EQ(popup->getCurrentColor().getRGB(), 0x123456u);
    // Index -1 also ends the use of the own colour 0x123456 set just before.
    popup->setDefaultIndex(-1);
    EXPECT_TRUE(popup->getCurrentColor().isEqual(UColor(int32_t(7))));
}

TEST_F(ColorSetPopupTest, ANoPopupStyleOpensNothing)
{
    auto* quiet = new UColorSetPopup(set, FTypes::Rect(0, 0, 30, 18), UColorSetPopup::kNoPopup, value);
    bool ran = false;
    UPopupSelector::setStepRunner([&]() {
        ran = true;
        return false;
    });
    EXPECT_FALSE(quiet->showPopup());
    EXPECT_FALSE(ran);
    quiet->release();
}

} // namespace
