/*
 * Tests of the page that edits a zone's trigger rule: up to four terms joined by operators and a
 * bracketing, plus two conditions with low and high bounds. The tests set the page's named values
 * as controls would, then read the result in three places: the page's values, their texts and the
 * zone's normalised parameters. Rules also travel through a preset to a second zone. The
 * controller map and the preset list outlive a single test, so the tests that change them undo it.
 */
#include "controllers_test_support.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/ukeycode.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "framework/gui/lists/umenuvalue.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsample.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/pluginui/cview.h"

#include <string>

namespace controllerstest {

namespace {

// Two like zones in the first program, with zoneA current. Edits made on the page go to the
// current zone, so zoneB stays untouched until a test switches to it.
class TriggerRules : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        bind(0, 0);
        zoneA = addZone(1000);
        zoneB = addZone(1000);
        makeCurrent(zoneA);
    }

    VsPlexorController* page()
    {
        // Looked up anew on each call; the result is null when the editor has no such page.
        return static_cast<VsPlexorController*>(editor()->findControllerObject("plexor", "VsPlexorController"));
    }
    void makeCurrent(VstSample* zone)
    {
        // The sampler has to change first: the notice makes the page read the current zone again,
        // and before the change that would be the old one.
        sampler->changeCurrentSample(zone);
        editor()->notify(IVsEditor::kNotifySampleChanged);
    }
    std::string text(const char* name)
    {
        FTypes::String t;
        page()->toStringOf(name, t);
        return t.text();
    }
    static int32_t zoneInt(VstSample* zone, int32_t p, int32_t range)
    {
        // Parameters are stored as 0..1, and range is the top whole number, not the count. It has
        // to match the parameter: 50 stored as 50/127 reads 50 with a range of 127.
        return denormalizeToInt(zone->getParameter(p), 0, range);
    }
    // Terms: playif1..4 (item tags), operators A..C, bracketing.
    void setRule(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t logic)
    {
        page()->setValueNotifyOf("playif1", p1);
        page()->setValueNotifyOf("playif2", p2);
        page()->setValueNotifyOf("playif3", p3);
        page()->setValueNotifyOf("playif4", p4);
        // The operators are the same for all rules: 0 is AND, 1 is OR, 2 is AND NOT. The formulas
        // expected by the tests rest on this order.
        page()->setValueNotifyOf("bool1", 0);
        page()->setValueNotifyOf("bool2", 1);
        page()->setValueNotifyOf("bool3", 2);
        page()->setValueNotifyOf("logic", logic);
    }

    VstSample* zoneA = nullptr;
    VstSample* zoneB = nullptr;
};

} // namespace

TEST_F(TriggerRules, TheFormulaFollowsTheBracketingAndTheTermsInUse)
{
    ASSERT_NE(page(), nullptr);
    struct Case
    {
        int32_t p2, logic;
        const char* formula;
    };
    // Terms: Note On, (term 2), Pedal On, Note Off; operators AND, OR, AND NOT.
    for (const Case& c : {
             // A second term of 0 means none, and the operator before it goes with it. Three terms
             // leave two ways to bracket, four terms leave five.
             Case { 0, 124, "(Note On OR Pedal On) AND NOT Note Off" },
             Case { 0, 128, "Note On OR (Pedal On AND NOT Note Off)" },
             Case { 5, 124, "((Note On AND Condition 1) OR Pedal On) AND NOT Note Off" },
             Case { 5, 125, "(Note On AND (Condition 1 OR Pedal On)) AND NOT Note Off" },
             Case { 5, 126, "Note On AND ((Condition 1 OR Pedal On) AND NOT Note Off)" },
             Case { 5, 127, "Note On AND (Condition 1 OR (Pedal On AND NOT Note Off))" },
             Case { 5, 128, "(Note On AND Condition 1) OR (Pedal On AND NOT Note Off)" },
         }) {
        // With p2 = 5 the tags 0, 5, 3 and 2 give Note On, Condition 1, Pedal On and Note Off; the
        // bracketing 124 groups them from the left.
        setRule(0, c.p2, 3, 2, c.logic);
        EXPECT_EQ(text("plexorFormula"), c.formula) << c.p2 << " " << c.logic;
    }
    setRule(0, 5, 0, 0, 126);
    EXPECT_EQ(text("plexorFormula"), "Note On AND Condition 1 ") << "term 2 alone ends in a blank";
    // The edits reach the zone's parameters.
    EXPECT_EQ(zoneInt(zoneA, 222, 7), 5);
    // The bracketing's menu tags 124 to 128 are stored as 0 to 4, so 126 arrives as 2.
    EXPECT_EQ(zoneInt(zoneA, 255, 4), 126 - 124);
    // In term 1 the tag 0 is Note On, whereas 0 in the other terms means unused. Stored one up,
    // Note On becomes 1.
    EXPECT_EQ(zoneInt(zoneA, 221, 7), 1) << "term 1 is stored one up";
}

TEST_F(TriggerRules, AssignedControllersNameTheirTargetInTheConditionMenu)
{
    // The map is shared by the whole process, so its assignments and its changed flag are kept for
    // the end of the test.
    VsMidiControllerMap& map = VsMidiControllerMap::shared();
    VsMidiControllerPreset saved;
    map.copyToPreset(saved);
    const bool wasChanged = map.isChanged();
    map.clear();
    map.assign(7, 74);
    map.assign(VsMidiControllerReceiver::kFirstQuickControl + 2, 1);
    map.assign(0, 121); // beyond the menu's controllers
    auto* fresh = new VsPlexorController(editor());
    // The new page has read the assignments while it was built, so the map can go back before an
    // ASSERT might leave the test.
    map.copyFromPreset(saved);
    auto* condition = static_cast<UMenuValue*>(fresh->findValue("condition2"));
    ASSERT_NE(condition, nullptr);
    UMenu* menu = condition->getMenuObject();
    auto titleOf = [&](int32_t tag) -> std::string {
        for (int32_t i = 0; i < menu->countItems(); ++i)
            if (menu->getItem(i)->getTag() == tag)
                return menu->getItem(i)->getTitle();
        return "(none)";
    };
    struct Case
    {
        int32_t tag;
        const char* title;
    } cases[] = {
        { 74, "74. SoundCont 5 (Cutoff)" },
        { 1, "1. Modulation (Quick Control 3)" },
        { 2, "2. BreathCtrl" },
        { 120, "120. Contr. 120" },
        { 121, "Keyboard Range" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(titleOf(c.tag), c.title) << c.tag;
    // The controllers 0 to 120 make 121 items, and three further conditions follow; tag 121 is the
    // first of those, not a controller.
    EXPECT_EQ(menu->countItems(), 3 + 121);
    // Made once: a later assignment leaves the page's menu as it was.
    map.assign(7, 2);
    EXPECT_EQ(titleOf(2), "2. BreathCtrl");
    map.copyFromPreset(saved);
    // The flag is set last, after the calls that change the map, so that none of them can alter it
    // again.
    map.setChanged(wasChanged);
    fresh->release();
}

TEST_F(TriggerRules, KeySwitchBoundsShowAsNoteNames)
{
    // The bound is set while the condition isn't yet a key switch; the text is made from the
    // condition at the time of asking, so the order doesn't matter.
    page()->setValueNotifyOf("maxCond1", 72);
    page()->setValueNotifyOf("condition1", VsPlexorController::kKeySwitch);
    EXPECT_EQ(zoneInt(zoneA, 218, 123), VsPlexorController::kKeySwitch);
    // 72 is 6 octaves of 12 with nothing left over, and octaves count from -2, which gives C 4.
    EXPECT_EQ(text("maxCond1"), "C  4");
    page()->setValueNotifyOf("condition1", 1);
    EXPECT_EQ(text("maxCond1"), "72");
}

TEST_F(TriggerRules, ALowBoundDraggedPastTheHighStopsThereUnlessOptionIsHeld)
{
    page()->setValueNotifyOf("maxCond2", 50);
    page()->setValueNotifyOf("minCond2", 60);
    // 60 would pass the high bound of 50, so both the page and the zone get 50.
    EXPECT_EQ(page()->getValueOf("minCond2"), 50);
    EXPECT_EQ(zoneInt(zoneA, 213, 127), 50);
    // With the option key down the low bound wins and pushes the high one along, here from 50 to
    // 60.
    gController->setKeyModifiers(UKeyCode::kOption);
    page()->setValueNotifyOf("minCond2", 60);
    EXPECT_EQ(page()->getValueOf("minCond2"), 60);
    EXPECT_EQ(page()->getValueOf("maxCond2"), 60);
    EXPECT_EQ(zoneInt(zoneA, 216, 127), 60);
}

TEST_F(TriggerRules, AStoredRuleReloadsOntoAnotherZone)
{
    page()->setValueNotifyOf("condition1", VsPlexorController::kKeySwitch);
    // The high bound goes first, so that the low bound of 30 is sure to fit under it and isn't
    // stopped.
    page()->setValueNotifyOf("maxCond1", 40);
    page()->setValueNotifyOf("minCond1", 30);
    setRule(1, 6, 0, 4, 127);
    CPresetController* presets = page()->getPresets();
    ASSERT_EQ(presets->getList()->getCategory(), CPresetStore::kPlexor);
    presets->setPresetName("My Rule");
    presets->storePreset();
    const int32_t index = presets->getList()->findPreset("My Rule");
    ASSERT_GE(index, 0);

    makeCurrent(zoneB);
    // Makes sure the second zone doesn't have the rule yet; otherwise the checks after loading
    // would prove nothing.
    EXPECT_NE(zoneInt(zoneB, 218, 123), VsPlexorController::kKeySwitch);
    ASSERT_TRUE(presets->loadPreset(index));
    EXPECT_EQ(zoneInt(zoneB, 218, 123), VsPlexorController::kKeySwitch);
    EXPECT_EQ(zoneInt(zoneB, 212, 127), 30);
    EXPECT_EQ(zoneInt(zoneB, 215, 127), 40);
    EXPECT_EQ(zoneInt(zoneB, 222, 7), 6);
    EXPECT_EQ(zoneInt(zoneB, 224, 7), 4);
    EXPECT_EQ(zoneInt(zoneB, 255, 4), 3);
    EXPECT_EQ(page()->getValueOf("logic"), 127) << "the page reads the rule back";
    // 30 is 2 octaves and 6 semitones: F#, in octave 2 - 2 = 0.
    EXPECT_EQ(text("minCond1"), "F# 0") << "note names for a key switch";
    // Takes the rule out of the list again, so that it doesn't stay behind for other tests.
    presets->getList()->removePreset(index);
}

TEST_F(TriggerRules, NothingIsStoredWithoutACurrentZone)
{
    sampler->changeCurrentSample(nullptr);
    CPresetItem item("x", nullptr, 0);
    EXPECT_FALSE(page()->handlePreset(IPresetTarget::kStorePreset, &item, 0));
    // A refused store leaves the item as it was, without an object.
    EXPECT_EQ(item.getObject(), nullptr);
}

TEST(TriggerRuleNames, TheControllerNameTableHas128Entries)
{
    EXPECT_STREQ(vsMidiControllerName(0), "BankSel.MSB");
    EXPECT_STREQ(vsMidiControllerName(66), "Sostenuto ");
    EXPECT_STREQ(vsMidiControllerName(127), "PolyModeOn");
    // One past the last controller gives an empty text and not null.
    EXPECT_STREQ(vsMidiControllerName(128), "");
}

} // namespace controllerstest
