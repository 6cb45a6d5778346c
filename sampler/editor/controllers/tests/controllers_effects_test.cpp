/*
 * Exercises the effect pages of the open editor (program, insert and send effects) through the
 * names of their values, as the controls would. A choice in a slot's menu is followed into the
 * slot's effect, its parameter controller, the parameter view, the preset menus and the Quick
 * panel. One test also plays a note before, during and after an effect and compares the samples.
 * The fixture needs its zone added before the channel is bound and the editor opened after that.
 * Tests that store presets remove them again, because the lists are reached by effect name rather
 * than owned by a page.
 */
#include "controllers_test_support.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/uscrollview.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/vseffectpreset.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace controllerstest {

namespace {

// Opens the editor on one long zone, so that each test starts with empty effect slots and a note
// that can be played. The helpers find pages by controller name and render short notes for
// comparison.
class EffectsPage : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The channel takes its key map when bound: the zone comes first.
        zone = addZone(20000);
        bind(0, 0);
        sampler->changeCurrentSample(zone);
        openEditor();
        // The zone was made current before the editor was opened, so the editor is told about it
        // explicitly.
        editor()->notify(IVsEditor::kNotifySampleChanged);
    }
    VsEffectsController* page(const char* name = "programFx")
    {
        // The cast is unchecked at run time; it relies on the class name passed to the search.
        return static_cast<VsEffectsController*>(editor()->findControllerObject(name, "VsEffectsController"));
    }
    static int32_t effectIndex(const char* name)
    {
        const VsEffectRegistry& r = VsEffectRegistry::global();
        for (int32_t e = 0; e < r.getCount(); ++e)
            if (!std::strcmp(r.getEffectName(e), name))
                return e;
        // No effect has this index. Callers that use the index in a calculation or a menu choice
        // check it with ASSERT_GE first, so that a renamed effect fails there and not later.
        return -1;
    }
    std::string text(VsEffectsController* p, const char* name)
    {
        FTypes::String t;
        p->toStringOf(name, t);
        return t.text();
    }
    // Key 60 played for a few blocks from the start of a block (the voices
    // read the effect routing when the block begins), both channels of the
    // first pair kept; then the voices are stopped and the tails run out.
    std::vector<float> playNote()
    {
        std::vector<float> out;
        voices->beginBlock();
        voices->noteOn(0, 60, 100, 0, -1);
        // The result holds 4 blocks of 2 channels, 8 * kBlock samples, ordered block by block with
        // the first channel before the second. Two results can therefore be compared index by
        // index.
        for (int32_t b = 0; b < 4; ++b) {
            render();
            for (int32_t c = 0; c < 2; ++c)
                out.insert(out.end(), buffers[size_t(c)].begin(), buffers[size_t(c)].begin() + kBlock);
        }
        // Anything still ringing would be mixed into the next note and make two equal renderings
        // differ, so four blocks are rendered and dropped.
        voices->killAllVoices();
        for (int32_t b = 0; b < 4; ++b)
            render();
        return out;
    }
    // This is a sum, not an average, so two results compare fairly when they have the same length.
    static double loudness(const std::vector<float>& a)
    {
        double sum = 0.0;
        for (float x : a)
            sum += std::fabs(x);
        return sum;
    }
    // Counts samples across both channels: a moment that differs left and right counts twice.
    // Differences up to 1e-5 pass as rounding, and a longer vector is compared up to the end of
    // the shorter one.
    static int32_t differingFrames(const std::vector<float>& a, const std::vector<float>& b)
    {
        int32_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 1e-5f)
                ++n;
        return n;
    }
    VstSample* zone = nullptr;
};

} // namespace

TEST_F(EffectsPage, ABuiltInEffectFillsTheSlotAndNoEffectEmptiesIt)
{
    ASSERT_NE(page(), nullptr);
    const int32_t chorus = effectIndex("Chorus");
    ASSERT_GE(chorus, 0);
    EXPECT_FALSE(sampler->areProgramEffectsInUse());

    // Value names count slots from 1 while getEffect and getParamController count from 0:
    // "fxMenu1" fills index 0, "fxMenu2" index 1.
    page()->setValueNotifyOf("fxMenu1", chorus);
    VsEffect* effect = page()->getSlots()->getEffect(0);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isActive());
    EXPECT_EQ(text(page(), "fxName1"), "Chorus");
    // Filling a slot also selects it; the test has not written to this value.
    EXPECT_EQ(page()->getValueOf("fxSelect1"), 1);
    EXPECT_FLOAT_EQ(zone->getParameter(5), 0.0f) << "slot 1 routes the program to its effects";
    EXPECT_TRUE(sampler->areProgramEffectsInUse());

    page()->setValueNotifyOf("fxMenu1", VsEffectsController::kNoEffect);
    EXPECT_EQ(page()->getSlots()->getEffect(0), nullptr);
    EXPECT_EQ(text(page(), "fxName1"), "No Effect");
    EXPECT_FALSE(page()->findValueByTag(VsEffectsController::kTagActive)->isEnabled());
    // The parameter controller goes with its effect, so a pointer to it must not be kept across a
    // change of the slot.
    EXPECT_EQ(page()->getParamController(0), nullptr);
    EXPECT_FALSE(sampler->areProgramEffectsInUse());
}

// The Quick panel's "Effects On" follows the program's insert slots the
// moment the insert page changes them: an effect put in, switched off and
// taken out again.
TEST_F(EffectsPage, TheQuickPanelsEffectsOnFollowsTheInsertSlotsAtOnce)
{
    VsEffectsController* inserts = page("insertFx");
    ASSERT_NE(inserts, nullptr);
    auto* quick = static_cast<VsQuickControlsEditor*>(editor()->findControllerObject("quickControls", "VsQuickControlsEditor"));
    ASSERT_NE(quick, nullptr);
    // This value belongs to the Quick controller and not to the panel built below, which is why it
    // can still be read after the panel is released.
    auto* effectsOn = static_cast<UValue*>(quick->findValue("bypassFX"));
    ASSERT_NE(effectsOn, nullptr);
    UView* panel = UIWizard::getInstance()->createView("quickControlsPanel", editor()->findController("quickControls"),
                                                       nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(controlShowing(panel, effectsOn), nullptr) << "the panel shows the value";
    panel->release();
    // With no insert effect there is nothing to switch, so the control starts disabled; otherwise
    // the next checks would prove nothing.
    ASSERT_FALSE(effectsOn->isEnabled());

    inserts->setValueNotifyOf("fxMenu1", effectIndex("Delay"));
    EXPECT_TRUE(effectsOn->isEnabled()) << "an effect put in";
    EXPECT_EQ(effectsOn->getValue(), 1);
    // Off and empty both read 0, and the enabled state tells them apart: a switched-off effect can
    // be turned on again from the panel, an empty slot cannot.
    inserts->setValueNotifyOf("fxActive1", 0);
    EXPECT_TRUE(effectsOn->isEnabled()) << "an effect switched off";
    EXPECT_EQ(effectsOn->getValue(), 0);
    // Turning the effect on again makes the value 1, so the 0 after the removal must come from the
    // removal itself.
    inserts->setValueNotifyOf("fxActive1", 1);
    EXPECT_EQ(effectsOn->getValue(), 1);
    inserts->setValueNotifyOf("fxMenu1", VsEffectsController::kNoEffect);
    EXPECT_FALSE(effectsOn->isEnabled()) << "the effect taken out";
    EXPECT_EQ(effectsOn->getValue(), 0);
}

TEST_F(EffectsPage, AnEffectInTheSlotChangesTheRenderedNoteAndNoEffectRestoresIt)
{
    // How the zone reaches each bank: program effects by the automatic
    // route of slot 1, inserts by the zone's output, send effects by its
    // send (a send effect plays into the output the page gives it).
    struct Case
    {
        const char* page;
        int32_t zoneOutput;
        float send;
    };
    // Output -1 is the tag the output menu gives to "Ins.1 FX"; output 0 is the first stereo
    // output. The send case keeps output 0 and adds a full send, so its dry path stays audible
    // beside the effect.
    for (const Case& c : { Case { "programFx", 0, 0.0f }, Case { "insertFx", -1, 0.0f },
             Case { "sendFx", 0, 1.0f } }) {
        if (c.send > 0.0f)
            page(c.page)->setValueNotifyOf("fxOutput1", 0);
        SCOPED_TRACE(c.page);
        // The zone's fields are written directly, without the editor, so the states derived from
        // them (modulation, kernel group, global effect flag) are brought up to date by hand
        // before anything is played.
        zone->output = c.zoneOutput;
        zone->setSend(0, c.send);
        zone->updateModulationState();
        zone->chooseKernelGroup();
        sampler->updateGlobalEffectFlag();
        // The dry note already uses the final route, with the slot still empty, so the effect is
        // the one thing that changes between the two renderings.
        const std::vector<float> dry = playNote();
        ASSERT_GT(loudness(dry), 1.0) << "the note sounds";

        page(c.page)->setValueNotifyOf("fxMenu1", effectIndex("Chorus"));
        ASSERT_NE(page(c.page)->getSlots()->getEffect(0), nullptr);
        const std::vector<float> wet = playNote();
        ASSERT_EQ(wet.size(), dry.size());
        // More than half of the samples must differ. A few differing ones could come from the
        // start of the note alone and would not show that the effect processes it throughout.
        EXPECT_GT(differingFrames(dry, wet), int32_t(dry.size()) / 2);
        EXPECT_GT(loudness(wet), loudness(dry) / 2) << "the note sounds through the effect";

        page(c.page)->setValueNotifyOf("fxMenu1", VsEffectsController::kNoEffect);
        // Zero differences also requires that nothing of the wet note is left ringing, which the
        // silent blocks at the end of playNote take care of.
        EXPECT_EQ(differingFrames(dry, playNote()), 0) << "the dry note again, whatever the zone's route";
        zone->output = 0;
    }
}

TEST_F(EffectsPage, TypedParameterTextsClampToTheRange)
{
    ASSERT_NE(page("insertFx"), nullptr);
    const int32_t chorus = effectIndex("Chorus");
    ASSERT_GE(chorus, 0);
    page("insertFx")->setValueNotifyOf("fxMenu2", chorus);
    VsEffectParamController* params = page("insertFx")->getParamController(1);
    ASSERT_NE(params, nullptr);
    auto* value = dynamic_cast<VsEffectValue*>(params->findValueByTag(VsEffectParamController::kFirstParamTag));
    ASSERT_NE(value, nullptr);
    struct Case
    {
        const char* text;
        float value;
    };
    // The text is a percentage of a range from 0 to 32767: "50" gives 0.5 * 32767 = 16383.5, "150"
    // stops at 32767 and "-5" at 0. The effect itself receives the value divided by 32767, so 0.5
    // for "50".
    for (const Case& c : { Case { "150", 32767.0f }, Case { "-5", 0.0f }, Case { "50", 16383.5f } }) {
        value->fromString(c.text);
        EXPECT_FLOAT_EQ(value->getValueFloat(), c.value) << c.text;
        EXPECT_NEAR(page("insertFx")->getSlots()->getEffect(1)->getParameter(0), c.value / 32767.0f, 1e-4);
    }
}

TEST_F(EffectsPage, OutputConditionsFollowTheKind)
{
    struct Case
    {
        const char* page;
        const char* term;
        bool holds;
    };
    // The third output exists for send effects but not for program or insert effects. The
    // "hasOutput1" row shows that a program page does have outputs, so its false for "hasOutput3"
    // depends on the number.
    for (const Case& c : { Case { "sendFx", "hasOutput3", true }, Case { "programFx", "hasOutput3", false },
             Case { "insertFx", "hasOutput3", false }, Case { "programFx", "hasOutput1", true },
             Case { "sendFx", "isSendFx", true }, Case { "insertFx", "isInsertFx", true } })
        EXPECT_EQ(page(c.page)->checkCondition(c.term), c.holds) << c.page << " " << c.term;
}

TEST_F(EffectsPage, AStoredPresetIsListedUnderItsEffectAndCounted)
{
    ASSERT_NE(page(), nullptr);
    const int32_t chorus = effectIndex("Chorus");
    ASSERT_GE(chorus, 0);
    page()->setValueNotifyOf("fxMenu2", chorus);
    VsEffectParamController* params = page()->getParamController(1);
    ASSERT_NE(params, nullptr);
    VsEffectPresetList list("Chorus");
    // The list may already hold presets for this effect, so counts and positions are taken
    // relative to this number; the new preset lands at index before.
    const int32_t before = list.getCount();
    // Storing through the effect's preset panel.
    CPresetItem* item = list.appendPreset("Wide", nullptr);
    ASSERT_NE(item, nullptr);
    // Appending makes the entry, and this call has the controller store its effect's current state
    // in it.
    ASSERT_TRUE(params->handlePreset(IPresetTarget::kStorePreset, item, 0));
    EXPECT_EQ(list.getCount(), before + 1);
    EXPECT_EQ(list.findPreset("Wide"), before);

    UMenu* chorusMenu = nullptr;
    // The menu is fetched after storing, so it has to show the new preset. The sub-menu is found
    // by title because the order of the effects is not fixed by this test.
    UMenu* menu = VsEffectsController::getEffectsMenu();
    for (int32_t i = 0; i < menu->countItems(); ++i)
        if (!std::strcmp(menu->getItem(i)->getTitle(), "Chorus"))
            chorusMenu = menu->getItem(i)->getSubMenu();
    ASSERT_NE(chorusMenu, nullptr);
    ASSERT_EQ(chorusMenu->countItems(), before + 1);
    EXPECT_STREQ(chorusMenu->getItem(before)->getTitle(), "Wide");
    // The tag packs both choices into one number, the preset in the upper part and the effect in
    // the lower 16 bits: preset 2 of effect 5 would be 2 * 65536 + 5 = 131077.
    EXPECT_EQ(chorusMenu->getItem(before)->getTag(), before * 65536 + chorus);

    // The preset is taken out again so that later tests find the list as it was.
    list.removePreset(before);
    EXPECT_EQ(list.getCount(), before);
}

TEST_F(EffectsPage, TheParameterViewShowsTheSelectedSlotsEffect)
{
    ASSERT_NE(page(), nullptr);
    UView* view = UIWizard::getInstance()->createView("effectsEditor", editor(), nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(page()->getParamView(), nullptr);
    EXPECT_EQ(page()->getParamView()->getFirstSubview(), nullptr) << "no effect, no parameters";

    page()->setValueNotifyOf("fxMenu1", effectIndex("Chorus"));
    page()->setValueNotifyOf("fxMenu2", effectIndex("Delay"));
    ASSERT_EQ(page()->getShownEffect(), page()->getSlots()->getEffect(1)) << "the newest choice is shown";
    VsEffectParamController* second = page()->getParamController(1);
    // Being the shown effect is not enough: a control for its first parameter must really sit in
    // the view.
    EXPECT_NE(controlShowing(page()->getParamView(), second->findValueByTag(VsEffectParamController::kFirstParamTag)),
        nullptr);
    // The inner view scrolls exactly when it is taller than its place.
    UView* inner = UIWizard::getInstance()->createView("effectParameterViewInner", second, nullptr);
    ASSERT_NE(inner, nullptr);
    const int32_t innerHeight = inner->getHeight();
    // The view was built just to learn its height; it is released here and the number kept.
    inner->release();
    // The two heights lie on either side of the limit. If the inner view were 200 high, a place of
    // 199 would need a scroll view and one of 200 would not.
    for (const int32_t placeHeight : { innerHeight - 1, innerHeight }) {
        FViewNode place;
        place.setName("paramContainer");
        place.width = 300;
        place.height = placeHeight;
        UView* made = second->createControl(&place, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(dynamic_cast<UScrollView*>(made) != nullptr, placeHeight < innerHeight) << placeHeight;
        made->release();
    }

    // Selecting a slot changes what is shown and leaves both effects in place.
    page()->setValueNotifyOf("fxSelect1", 1);
    EXPECT_EQ(page()->getShownEffect(), page()->getSlots()->getEffect(0));
    EXPECT_NE(controlShowing(page()->getParamView(),
                  page()->getParamController(0)->findValueByTag(VsEffectParamController::kFirstParamTag)),
        nullptr);
    // Replacing the shown effect moves the view away first, then to the new one.
    page()->setValueNotifyOf("fxMenu1", effectIndex("Flanger"));
    EXPECT_EQ(page()->getShownEffect(), page()->getSlots()->getEffect(0));
    EXPECT_STREQ(page()->getShownEffect()->getName(), "Flanger");
    // The second slot still holds its effect after this line, so the view is checked for being
    // empty after both slots are cleared.
    page()->setValueNotifyOf("fxMenu1", VsEffectsController::kNoEffect);
    page()->setValueNotifyOf("fxMenu2", VsEffectsController::kNoEffect);
    EXPECT_EQ(page()->getParamView()->getFirstSubview(), nullptr);
    // The page outlives its view and has to forget it when it goes, or the next slot change would
    // work on a destroyed view.
    view->release();
    EXPECT_EQ(page()->getParamView(), nullptr);
}

TEST_F(EffectsPage, ThePresetChoiceOfASlotAppliesAStoredPreset)
{
    ASSERT_NE(page(), nullptr);
    page()->setValueNotifyOf("fxMenu2", effectIndex("Chorus"));
    VsEffect* effect = page()->getSlots()->getEffect(1);
    ASSERT_NE(effect, nullptr);
    VsEffectPresetList list("Chorus");
    const int32_t before = list.getCount();
    // 0.9 is set before storing and 0.1 before choosing, so a reading of 0.9 at the end can come
    // from the preset alone.
    effect->setParameter(0, 0.9f);
    CPresetItem* item = list.appendPreset("Bright", nullptr);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(page()->getParamController(1)->handlePreset(IPresetTarget::kStorePreset, item, 0));

    // The alias stays the same object while its target changes with the slot: an occupied slot
    // points it at a preset menu, an empty one at nothing. Code holding the alias must therefore
    // ask for the target anew after a change.
    auto* alias = dynamic_cast<UAliasValue*>(page()->findValue("fxPreset2"));
    ASSERT_NE(alias, nullptr);
    auto* chooser = dynamic_cast<UMenuValue*>(alias->getProxiedValue());
    ASSERT_NE(chooser, nullptr) << "an occupied slot offers its effect's presets";
    auto* menu = dynamic_cast<UMenu*>(chooser->getMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->countItems(), before + 1) << "refilled when the preset was stored";
    EXPECT_STREQ(menu->getItem(before)->getTitle(), "Bright");

    effect->setParameter(0, 0.1f);
    // The plain position in the effect's own list is the value here, without the effect index that
    // the effect menu packs into its tags.
    alias->setValueNotify(before);
    EXPECT_NEAR(effect->getParameter(0), 0.9f, 1e-4);
    // The effect was changed from the list, not from a control, so the controller has to read the
    // parameters back for its values to agree.
    EXPECT_NEAR(page()->getParamController(1)->findValueByTag(VsEffectParamController::kFirstParamTag)->getNormalized(),
        0.9f, 1e-4) << "the parameter values follow";

    page()->setValueNotifyOf("fxMenu2", VsEffectsController::kNoEffect);
    EXPECT_EQ(alias->getProxiedValue(), nullptr);
    list.removePreset(before);
}

} // namespace controllerstest
