/*
 * Checks the modulation page and its adjust panel against the parameters of one zone. The tests
 * set named values on the controllers with notification, as a control would, and read the zone's
 * normalized parameters back, or write the zone and let the page refresh. A row keeps its source,
 * amount and destination as menu codes divided by 34, 34 and 21. Choosing a source also decides
 * what the adjust panel edits. Modifier keys and the curve dialog runner are shared by the
 * process, so a test that sets them puts them back.
 */
#include "controllers_test_support.h"

#include "framework/gui/description/uiwizard.h"

#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vsmodulationpreset.h"
#include "sampler/model/vstsample.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cmath>
#include <string>
#include <vector>

namespace controllerstest {

namespace {

// Opens an editor on a single zone, which the tests reach as zone.
class ModulationPage : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        bind(0, 0);
        zone = addZone(1000);
        // The zone is made current before the editor opens, and the notification then has the page
        // take it up.
        sampler->changeCurrentSample(zone);
        openEditor();
        editor()->notify(IVsEditor::kNotifySampleChanged);
    }
    VsModulationController* page()
    {
        // The cast does not check the type, and a controller that is not found stays null. The
        // tests therefore assert page() before they use it.
        return static_cast<VsModulationController*>(
            editor()->findControllerObject("modulation", "VsModulationController"));
    }
    std::string title()
    {
        FTypes::String t;
        page()->toStringOf("adjustTitle", t);
        return t.text();
    }
    // Turns a normalized parameter back into its menu code: 8 is stored as 8/34, about 0.2353, and
    // times 34 gives 8 again. Rounding matters, as a product just below 8 would be cut to 7.
    int32_t code(int32_t p, int32_t range) { return int32_t(std::lround(zone->getParameter(p) * float(range))); }
    // Rows count from 0 here but from 1 in the value names: r = 2 writes parameters 80, 92 and
    // 104, which belong to Source3, Amount3 and Destination3. Only the zone is written, so the
    // page needs a refresh() afterwards.
    void setRow(int32_t r, int32_t source, int32_t amount, int32_t destination)
    {
        zone->setParameter(78 + r, float(source) / 34);
        zone->setParameter(90 + r, float(amount) / 34);
        zone->setParameter(102 + r, float(destination) / 21);
    }

    VstSample* zone = nullptr;
};

} // namespace

// Moves one row from a MIDI controller to an LFO and follows the title of the adjust panel and the
// row's edit button, which is enabled only for the first of the two.
TEST_F(ModulationPage, AMidiControllerSourceWritesItsCodeAndTitlesTheAdjustPanel)
{
    ASSERT_NE(page(), nullptr);
    page()->setValueNotifyOf("Source3", 8);
    EXPECT_FLOAT_EQ(zone->getParameter(80), 8.0f / 34);
    EXPECT_EQ(title(), "Midi Contr. 2");
    EXPECT_EQ(page()->getAdjust()->getRecord().controller, 69);
    EXPECT_TRUE(page()->getAdjust()->checkCondition("midiCC"));
    EXPECT_EQ(page()->getValueOf("editSource3"), 0);
    // Tags count rows from 0, so + 2 is the button of editSource3.
    EXPECT_TRUE(page()->findValueByTag(VsModulationController::kTagEditSource + 2)->isEnabled());

    page()->setValueNotifyOf("Source3", 1);
    EXPECT_EQ(title(), "LFO 1");
    EXPECT_FALSE(page()->findValueByTag(VsModulationController::kTagEditSource + 2)->isEnabled());
}

// Source 5 alone leaves modWheelUsed at 0; the flag comes up once the row has a destination as
// well.
TEST_F(ModulationPage, DestinationsWriteTwentyFirstsAndWheelFlagsNeedADestination)
{
    ASSERT_NE(page(), nullptr);
    page()->setValueNotifyOf("Source1", 5);
    EXPECT_EQ(page()->getValueOf("modWheelUsed"), 0);
    page()->setValueNotifyOf("Destination1", 5);
    EXPECT_FLOAT_EQ(zone->getParameter(102), 5.0f / 21);
    EXPECT_EQ(page()->getValueOf("modWheelUsed"), 1);
    EXPECT_EQ(page()->getValueOf("pitchWheelUsed"), 0);
}

// Merges a preset into a zone that already uses modulation value 1. Value n is source code 21 + n
// and destination code 5 + n, so value 1 is read as 22 and written as 6. The preset's values 1 and
// 2 must move on to 2 and 3, wherever its rows read or write them.
TEST_F(ModulationPage, IncrementalLoadMovesPresetValuesPastTheZonesOwn)
{
    ASSERT_NE(page(), nullptr);
    for (int32_t r = 0; r < 12; ++r)
        setRow(r, 0, 0, 0);
    // The zone writes modulation value 1 from LFO 1.
    setRow(0, 1, 0, 6);
    // setRow went past the page, which has to see row 1 as taken before the preset is merged.
    page()->refresh();

    auto* preset = new VsModulationPreset;
    preset->entries[0] = { 2, 0.0f, 0, 0.0f, 6, 0.1f, 0.9f };   // LFO 2 -> Amount 1
    preset->entries[1] = { 22, 0.0f, 0, 0.0f, 7, 0.2f, 0.8f };  // Amount 1 -> Amount 2
    preset->entries[2] = { 23, 0.0f, 22, 0.0f, 1, 0.0f, 1.0f }; // Amount 2 by Amount 1 -> Cutoff
    CPresetItem item("merge", preset, 0);
    // Shift held during the call selects the merge. It is cleared right after, since the
    // controller is shared and later loads would merge too.
    gController->setKeyModifiers(UKeyCode::kShift);
    EXPECT_TRUE(page()->handlePreset(0, &item, 0));
    gController->setKeyModifiers(0);

    // The zone's row stays; the preset's rows fill rows 2..4 with 1->2, 2->3.
    EXPECT_EQ(code(78, 34), 1);
    EXPECT_EQ(code(102, 21), 6);
    // The first preset row wrote value 1, code 6. That one is taken, so it now writes value 2,
    // code 7.
    EXPECT_EQ(code(103, 21), 7);
    EXPECT_EQ(code(79, 34), 2);
    EXPECT_EQ(code(80, 34), 23);
    EXPECT_EQ(code(104, 21), 8);
    // Third preset row: source 23 became 24, amount 22 became 23, while the cutoff destination 1
    // is no modulation value and stays.
    EXPECT_EQ(code(81, 34), 24);
    EXPECT_EQ(code(93, 34), 23);
    EXPECT_EQ(code(105, 21), 1);
    // Value 2 (from preset value 1) took entry 1's offset and range.
    EXPECT_FLOAT_EQ(zone->getParameter(45), 0.1f);
    EXPECT_FLOAT_EQ(zone->getParameter(57), 0.9f);
    // The page shows the merged rows without a further refresh.
    EXPECT_EQ(page()->getValueOf("Destination2"), 7);
}

// In handlePreset the first argument 1 stores the zone into the preset and 0 applies the preset to
// the zone.
TEST_F(ModulationPage, CaptureAndApplyGiveEveryValueItsOffsetAndRangeBack)
{
    ASSERT_NE(page(), nullptr);
    // Every value gets its own pair, so a mix-up of indexes would show: n = 3 has offset 0.15 and
    // range 0.85.
    for (int32_t n = 0; n < 12; ++n) {
        zone->setParameter(44 + n, 0.05f * float(n));
        zone->setParameter(56 + n, 1.0f - 0.05f * float(n));
    }
    CPresetItem item("kept", new VsModulationPreset, 0);
    ASSERT_TRUE(page()->handlePreset(1, &item, 0));
    // Levels all the pairs, so that the numbers checked below can only come from the preset.
    for (int32_t n = 0; n < 12; ++n) {
        zone->setParameter(44 + n, 0.5f);
        zone->setParameter(56 + n, 0.5f);
    }
    ASSERT_TRUE(page()->handlePreset(0, &item, 0));
    for (int32_t n = 0; n < 12; ++n) {
        EXPECT_NEAR(zone->getParameter(44 + n), 0.05f * float(n), 1e-6) << n;
        EXPECT_NEAR(zone->getParameter(56 + n), 1.0f - 0.05f * float(n), 1e-6) << n;
    }
}

TEST_F(ModulationPage, WithoutAZoneThePresetIsRefused)
{
    ASSERT_NE(page(), nullptr);
    sampler->changeCurrentSample(nullptr);
    // The page learns of the missing zone through this notification; changing the current sample
    // is followed by it in SetUp too.
    editor()->notify(IVsEditor::kNotifySampleChanged);
    CPresetItem item("none", new VsModulationPreset, 0);
    EXPECT_FALSE(page()->handlePreset(0, &item, 0));
    EXPECT_FALSE(page()->findValueByTag(VsModulationController::kTagSource)->isEnabled());
}

TEST_F(ModulationPage, AdjustOffsetEndsWriteZeroAndOne)
{
    ASSERT_NE(page(), nullptr);
    page()->setValueNotifyOf("Source1", 14); // NoteOn (1): offset 170
    VsModAdjustController* adjust = page()->getAdjust();
    ASSERT_EQ(adjust->getRecord().offset, 170);
    EXPECT_FALSE(adjust->checkCondition("midiCC"));
    // The control runs from -100 to 100 and the parameter from 0 to 1, so the two ends must land
    // exactly on 0 and 1.
    adjust->setValueNotifyOf("amountOffset", -100);
    EXPECT_FLOAT_EQ(zone->getParameter(170), 0.0f);
    adjust->setValueNotifyOf("amountOffset", 100);
    EXPECT_FLOAT_EQ(zone->getParameter(170), 1.0f);
}

// Follows curve slot 0 through the function menu, then stores the curve in a preset and loads it
// back.
TEST_F(ModulationPage, AdjustFunctionAndCurvePresets)
{
    ASSERT_NE(page(), nullptr);
    page()->setValueNotifyOf("Source1", 7); // Midi Contr. 1: curve slot 0, function 245
    VsModAdjustController* adjust = page()->getAdjust();
    adjust->setValueNotifyOf("function", VsModAdjustController::kUserCurve);
    EXPECT_TRUE(zone->modCurveTableExists(0));
    EXPECT_EQ(adjust->getValueOf("xfadeEnabled"), 1);
    // Leaving the user curve drops the slot's table, and the function is stored as code 3 divided
    // by 9.
    adjust->setValueNotifyOf("function", 3);
    EXPECT_FALSE(zone->modCurveTableExists(0));
    EXPECT_FLOAT_EQ(zone->getParameter(245), 3.0f / 9);

    // Option stores the zone's curve into preset 3 and leaves the zone alone.
    zone->getModCurve(0, true)->setPoint(1, 30, 40000, true);
    gController->setKeyModifiers(UKeyCode::kOption);
    adjust->setValueNotifyOf("xfadePreset3", 1);
    gController->setKeyModifiers(0);
    EXPECT_TRUE(adjust->getCurvePreset(2)->equals(*zone->getModCurve(0, false)));
    EXPECT_FALSE(zone->modCurveTableExists(0));
    // Puts the button back to 0, so that setting it to 1 below is a new press.
    adjust->setValueOf("xfadePreset3", 0);
    // Overwrites the zone's curve first; the comparison at the end then proves that the load
    // without Option brought the stored one back.
    zone->getModCurve(0, true)->assign(XFadeEnvelope(4));
    adjust->setValueNotifyOf("xfadePreset3", 1);
    EXPECT_TRUE(zone->modCurveTableExists(0));
    EXPECT_TRUE(adjust->getCurvePreset(2)->equals(*zone->getModCurve(0, false)));
}

TEST_F(ModulationPage, TheCurveButtonRunsTheCurveDialogOverThePageAndSpringsBack)
{
    ASSERT_NE(page(), nullptr);
    page()->setValueNotifyOf("Source1", 7); // Midi Contr. 1: curve slot 0
    VsModAdjustController* adjust = page()->getAdjust();
    adjust->setValueNotifyOf("function", VsModAdjustController::kUserCurve);
    // The runner captures nothing, so what it records must be static. A static vector keeps its
    // content when the test is repeated, hence the clear().
    static std::vector<VsModAdjustController*> shown;
    shown.clear();
    VsModAdjustController::setCurveDialogRunner([](VsModAdjustController* over) {
        shown.push_back(over);
        return true;
    });
    adjust->setValueNotifyOf("xfadeEdit", 1);
    // The button must be back at 0 after the dialog, or the second press would not change its
    // value.
    EXPECT_EQ(adjust->getValueOf("xfadeEdit"), 0);
    adjust->setValueNotifyOf("xfadeEdit", 1);
    // The runner belongs to the class and would otherwise be called from later tests too.
    VsModAdjustController::setCurveDialogRunner(nullptr);
    EXPECT_EQ(shown, (std::vector<VsModAdjustController*> { adjust, adjust }));
}

// Builds the page from the skin, then switches the source of row 3 and checks that the adjust
// panel is exchanged with it.
TEST_F(ModulationPage, TheSkinBuildsTwelveRowsAndTheAdjustPanelOfTheChosenSource)
{
    ASSERT_NE(page(), nullptr);
    UView* view = UIWizard::getInstance()->createView("modulationEditor", editor(), nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(page()->getSlotsView(), nullptr);
    ASSERT_NE(page()->getAdjustView(), nullptr);
    // Every row's menus are bound to that row's values.
    for (const char* name : { "Source1", "Amount7", "Destination12", "editSource3" })
        EXPECT_NE(controlShowing(page()->getSlotsView(), page()->findValue(name)), nullptr) << name;

    struct Case
    {
        int32_t code;
        const char* shown; // a value of the panel, or none for an empty panel
        bool fromAdjust;
    };
    // One code for each kind of panel: a MIDI controller, a source with an amount offset, LFO 1
    // with no panel, and modulation value 2, whose control sits on a parameter of the editor and
    // not of the adjust controller.
    for (const Case& c : { Case { 8, "midiCC", true }, Case { 14, "amountOffset", true }, Case { 1, nullptr, false },
             Case { 23, "param:Mod Value2", false } }) {
        page()->setValueNotifyOf("Source3", c.code);
        UView* adjustView = page()->getAdjustView();
        if (!c.shown) {
            EXPECT_EQ(adjustView->getFirstSubview(), nullptr) << c.code << ": no panel";
            continue;
        }
        CmObject* value = c.fromAdjust ? page()->getAdjust()->findValue(c.shown) : editor()->findValue(c.shown);
        ASSERT_NE(value, nullptr) << c.shown;
        EXPECT_NE(controlShowing(adjustView, value), nullptr) << c.code << " shows " << c.shown;
    }
    // The loop ended on code 23, so nothing of the MIDI panel from its first pass may be left.
    EXPECT_EQ(controlShowing(page()->getAdjustView(), page()->getAdjust()->findValue("midiCC")), nullptr)
        << "the old panel is gone";
    // A second request for the rows makes nothing; the end of the views is heard.
    view->release();
    // The page drops its pointers when the views end, so it does not hold on to deleted ones.
    EXPECT_EQ(page()->getSlotsView(), nullptr);
    EXPECT_EQ(page()->getAdjustView(), nullptr);
}

} // namespace controllerstest
