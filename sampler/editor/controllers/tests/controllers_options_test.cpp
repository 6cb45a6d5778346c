/*
 * Edits the options page of an open editor by control name and checks where the value lands: in
 * the sampler, its voices or sample pool, in process-wide control modes, or in the stored defaults
 * behind gDefaultPool. Several tests also go the other way, changing the engine directly and
 * calling refresh() to see the page follow. Some edits take effect later, so render() stands for
 * the next audio block and an "Idle" message or pluginUIAdvance() for the next idle pass. The
 * defaults, the control modes and the controller map are shared by the whole process, so tests
 * that change them mostly put them back before they end.
 */
#include "controllers_test_support.h"

#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/utooltips.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/ufloatvalue.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/streaming/sampleaudiofilenewds.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplespool.h"

#include <string>

namespace controllerstest {

namespace {

// Binds and opens the editor before each test, so a test starts with a built options page. The
// base fixture supplies sampler, voices, program, host and gController.
class OptionsPage : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        bind(0, 0);
        openEditor();
    }
    // Looks the page up anew on each call and keeps no pointer. A failed lookup passes through the
    // static_cast as null, which is why the tests assert on page() before using it. The cast is
    // unchecked and relies on the class name given in the lookup.
    VsOptionsEditorController* page()
    {
        return static_cast<VsOptionsEditorController*>(
            editor()->findControllerObject("options", "VsOptionsEditorController"));
    }
    static int32_t setting(const char* group, const char* key)
    {
        // An improbable start value: if the key is not stored and v stays untouched, the
        // comparison in the test fails instead of passing by chance on 0.
        int32_t v = -12345;
        gDefaultPool->getInt(group, key, v);
        return v;
    }
    // The control of the built page that shows the value.
    static UControl* controlOf(UView* view, UValue* value)
    {
        // Searches depth first: a direct child is tested before its own subviews, and those before
        // its next sibling. The match is by identity of the value object, not by what it holds,
        // and a null view simply yields null.
        for (UView* sub = view ? view->getFirstSubview() : nullptr; sub; sub = view->getNextSubview(sub)) {
            if (auto* control = dynamic_cast<UControl*>(sub); control && control->getValue() == value)
                return control;
            if (UControl* deeper = controlOf(sub, value))
                return deeper;
        }
        return nullptr;
    }
};

} // namespace

// The argument of getOutputCount is the channel width: 1 for mono, 2 for stereo, 6 for surround.
TEST_F(OptionsPage, OutputsResetConfiguresFourMonoFourStereoAndOneSurround)
{
    ASSERT_NE(page(), nullptr);
    // Starts from a single stereo output so that the reset has to change the mono, stereo and
    // surround counts alike.
    sampler->setOutputCounts(0, 1, 0);
    page()->refresh();
    // The button reports both edges. Value 0 is the release and must leave the counts alone; value
    // 1 is the press that configures them.
    page()->setValueNotifyOf("outputsReset", 0);
    EXPECT_EQ(sampler->getOutputCount(1), 0) << "releasing the button does nothing";
    page()->setValueNotifyOf("outputsReset", 1);
    EXPECT_EQ(sampler->getOutputCount(1), 4);
    EXPECT_EQ(sampler->getOutputCount(2), 4);
    EXPECT_EQ(sampler->getOutputCount(6), 1);
    // The reset also brings the page's own stereo count up to date, without a refresh() from the
    // test.
    EXPECT_EQ(page()->getValueOf("outputsStereo"), 4);
}

TEST_F(OptionsPage, QualityAndMixdownReachTheEngine)
{
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getValueOf("quality"), 100);
    // The page works in percent and the engine in a fraction, so 50 becomes 0.5.
    page()->setValueNotifyOf("quality", 50);
    EXPECT_DOUBLE_EQ(sampler->getVoices()->getRequestedQuality(), 0.5);
    page()->setValueNotifyOf("resamplingQuality", 2);
    EXPECT_EQ(sampler->getResamplingQuality(), 2);
    page()->setValueNotifyOf("Mixdown", 1);
    EXPECT_EQ(sampler->getCurrentProcessLevel(), 4);
    page()->setValueNotifyOf("Mixdown", 0);
    EXPECT_EQ(sampler->getCurrentProcessLevel(), 0);
}

// The options whose state lives in the engine: an edit reaches it, and a
// new read of the page shows what the engine holds.
TEST_F(OptionsPage, EngineOptionsReachTheEngineAndAreReadBack)
{
    ASSERT_NE(page(), nullptr);
    VoiceGroupPool* groups = sampler->getVoiceNodePool();
    ASSERT_NE(groups, nullptr);
    // These are the values the page shows before an edit; they pin the defaults that the later
    // edits move away from.
    EXPECT_EQ(page()->getValueOf("smoothVolume"), 50);
    EXPECT_EQ(page()->getValueOf("stealModeKeySplit"), 60);
    EXPECT_EQ(page()->getValueOf("stealModeKeyCount"), 3);

    // The page value is in thousandths of the engine's unit: 120 arrives as 0.12. The sampler
    // holds it at once, while the voices still need a rendered block.
    page()->setValueNotifyOf("smoothVolume", 120);
    EXPECT_FLOAT_EQ(sampler->getSmoothingTime(), 0.12f);
    render();
    EXPECT_FLOAT_EQ(voices->gainSmoothingTime, 0.12f) << "the engine takes it at its next block";
    page()->setValueNotifyOf("resetKeySwitchKey", 36);
    EXPECT_EQ(voices->getResetKeySwitchKey(), 36);
    page()->setValueNotifyOf("stealModeKeySplit", 48);
    page()->setValueNotifyOf("stealModeKeyCount", 5);
    EXPECT_EQ(groups->getSplitKey(), 48);
    EXPECT_EQ(groups->getKeepCount(), 5);

    // The engine changed behind the page's back (a loaded bank, another view).
    sampler->setSmoothingTime(0.2f);
    voices->setResetKeySwitchKey(24);
    sampler->setStealSplitKey(30);
    sampler->setStealKeepCount(1);
    // The setters above bypass the page, so its values are stale until it reads them again. The
    // scale now runs backwards: 0.2 in the engine shows as 200.
    page()->refresh();
    EXPECT_EQ(page()->getValueOf("smoothVolume"), 200);
    EXPECT_EQ(page()->getValueOf("resetKeySwitchKey"), 24);
    EXPECT_EQ(page()->getValueOf("stealModeKeySplit"), 30);
    EXPECT_EQ(page()->getValueOf("stealModeKeyCount"), 1);
}

// A reset key set on the page clears a slot's key switch when played.
TEST_F(OptionsPage, TheResetKeySwitchKeyClearsTheSlotsAlternation)
{
    ASSERT_NE(page(), nullptr);
    ASSERT_NE(program, nullptr);
    page()->setValueNotifyOf("resetKeySwitchKey", 36);
    // The slot must start at 0, otherwise the -1 checked at the end would not prove that the reset
    // key caused it.
    ASSERT_EQ(voices->getAlternationValue(0), 0);
    voices->noteOn(0, 37, 100, 0, 0);
    EXPECT_EQ(voices->getAlternationValue(0), 0) << "another key leaves it";
    voices->noteOn(0, 36, 100, 0, 0);
    EXPECT_EQ(voices->getAlternationValue(0), -1);
}

TEST_F(OptionsPage, ApplyWithCommandStoresThePreloadTime)
{
    ASSERT_NE(page(), nullptr);
    DiskStreamingOptionsController* streaming = page()->getDiskStreaming();
    // The page's "presets" controller must be a different object from its disk streaming one. The
    // cast makes both sides the same pointer type before they are compared.
    ASSERT_NE(static_cast<IController*>(streaming), page()->getController("presets"));
    auto* preload = dynamic_cast<UFloatValue*>(streaming->findValueByTag(DiskStreamingOptionsController::kTagPreload));
    ASSERT_NE(preload, nullptr);
    preload->setValueFloat(2.5f, true);
    // The edit alone enables Apply; nothing has reached the pool or the stored settings yet.
    EXPECT_TRUE(streaming->findValueByTag(DiskStreamingOptionsController::kTagApply)->isEnabled());
    // The modifier state belongs to gController and not to the click, so it has to be set before
    // "apply" is sent and cleared straight afterwards, or later clicks would count as command
    // clicks too.
    gController->setKeyModifiers(UKeyCode::kCommand);
    streaming->setValueNotifyOf("apply", 1);
    gController->setKeyModifiers(0);
    int32_t ms = 0;
    ASSERT_TRUE(gDefaultPool->getInt("DiskStreaming", "PreloadIntoRamMs", ms));
    // The page holds seconds and the setting milliseconds: 2.5 is stored as 2500.
    EXPECT_EQ(ms, 2500);
    // Apply goes grey as soon as it is pressed, although the pool takes the new time later.
    EXPECT_FALSE(streaming->findValueByTag(DiskStreamingOptionsController::kTagApply)->isEnabled());
    // The edit lands on the next idle pass.
    EXPECT_TRUE(streaming->isApplyRequested());
    FMessage idle("Idle");
    streaming->receiveMessage(&idle);
    EXPECT_FALSE(streaming->isApplyRequested());
    EXPECT_NEAR(sampler->getSamplePool()->getPreloadTime(), 2.5, 1e-6);
    // Sets the pool to a short preload again so that the 2.5 seconds do not stay in it.
    sampler->getSamplePool()->setPreloadTime(0.7, false);
}

TEST_F(OptionsPage, CancelRestoresThePoolsCacheSize)
{
    ASSERT_NE(page(), nullptr);
    DiskStreamingOptionsController* streaming = page()->getDiskStreaming();
    // The expected size is read from the pool instead of being written down, and adding 50 makes
    // sure that the edit differs from it.
    const int32_t cache = sampler->getSamplePool()->getCacheSizeMb();
    streaming->setValueNotifyOf("cacheSize", cache + 50);
    EXPECT_TRUE(streaming->findValueByTag(DiskStreamingOptionsController::kTagCancel)->isEnabled());
    // An edited value is not overwritten by the idle refresh.
    FMessage idle("Idle");
    streaming->receiveMessage(&idle);
    EXPECT_EQ(streaming->getValueOf("cacheSize"), cache + 50);
    streaming->setValueNotifyOf("cancel", 1);
    EXPECT_EQ(streaming->getValueOf("cacheSize"), cache);
    // With the edit dropped nothing is pending, so both buttons are disabled again.
    EXPECT_FALSE(streaming->findValueByTag(DiskStreamingOptionsController::kTagApply)->isEnabled());
    EXPECT_FALSE(streaming->findValueByTag(DiskStreamingOptionsController::kTagCancel)->isEnabled());
}

TEST_F(OptionsPage, AssigningAControllerFreesTheOldOne)
{
    ASSERT_NE(page(), nullptr);
    VsMidiControllerMap& map = VsMidiControllerMap::shared();
    VsMidiControllerDef* table = page()->getControllerTable();
    ASSERT_GT(table->getRowCount(), 1);
    VsMidiControllerReceiver receiver(sampler);
    const int32_t target = receiver.getTarget(0);
    const int32_t other = receiver.getTarget(1);
    // The map is shared by the process, so it is emptied to give a known start. Controller 7 then
    // drives the first row's target and controller 1 the second row's.
    map.clear();
    map.assign(target, 7);
    map.assign(other, 1);
    char text[64];
    // The second argument is a menu choice, where 0 means no controller and n + 1 means controller
    // n. Choosing 2 moves controller 1 to the first row: controller 7 becomes free, and the second
    // row loses controller 1 because a controller has one target.
    ASSERT_TRUE(table->assignRow(0, 1 + 1));
    EXPECT_EQ(map.getTarget(7), -1);
    EXPECT_EQ(map.getTarget(1), target);
    // The arguments of cellText are column, then row. Column 1 holds the assigned controller as
    // text, or "-" if there is none.
    ASSERT_TRUE(table->cellText(1, 0, text, sizeof text));
    EXPECT_STREQ(text, "1. Modulation");
    ASSERT_TRUE(table->cellText(1, 1, text, sizeof text));
    EXPECT_STREQ(text, "-") << "the other target lost controller 1";
    ASSERT_TRUE(table->assignRow(0, 0));
    ASSERT_TRUE(table->cellText(1, 0, text, sizeof text));
    EXPECT_STREQ(text, "-");
    // Rows count from 0, so the row count itself is the first index outside the table, and the
    // call must refuse it.
    EXPECT_FALSE(table->cellText(1, table->getRowCount(), text, sizeof text));
    map.setDefaults();
}

TEST_F(OptionsPage, TwoStateOptionsWriteTheInstrumentsFlags)
{
    ASSERT_NE(page(), nullptr);
    // inverted marks an option whose flag means the opposite of its check box: receiving program
    // changes is stored as a flag to ignore them.
    struct Case
    {
        const char* name;
        uint32_t flag;
        bool inverted;
    };
    for (const Case& c : { Case { "keyActivatesSample", VstSampler::kOptionKeyActivatesSample, false },
             Case { "moveOnlyWithShift", VstSampler::kOptionMoveOnlyWithShift, false },
             Case { "receiveMidiController", VstSampler::kOptionReceiveMidiController, false },
             Case { "noteOffVeloToNoteOne", VstSampler::kOptionNoteOffVeloToNoteOne, false },
             Case { "fullQualityExport", VstSampler::kOptionFullQualityExport, false },
             Case { "receiveMidiProgramChange", VstSampler::kOptionIgnoreProgramChange, true } }) {
        const uint32_t before = sampler->getOptionFlags();
        // Going 1, 0, 1 switches the option both on and off, whatever state it started in.
        for (int32_t v : { 1, 0, 1 }) {
            page()->setValueNotifyOf(c.name, v);
            // Comparing with != flips the expectation for inverted options. For the program change
            // option, v = 1 gives true != true, so the flag must be clear.
            EXPECT_EQ((sampler->getOptionFlags() & c.flag) != 0, (v != 0) != c.inverted) << c.name << " " << v;
            EXPECT_EQ(sampler->getOptionFlags() & ~c.flag, before & ~c.flag) << c.name << ": the other flags stay";
        }
        // The page reads the flag back.
        sampler->setOptionFlags(before);
        // The flags are put back behind the page, so the value checked next has to come from the
        // sampler and cannot be left over from the last edit.
        page()->refresh();
        EXPECT_EQ(page()->getValueOf(c.name), ((before & c.flag) != 0) != c.inverted ? 1 : 0) << c.name;
    }
    // The stored setting is inverted like the flag: switching reception off writes 1, switching it
    // on writes 0.
    page()->setValueNotifyOf("receiveMidiProgramChange", 0);
    EXPECT_EQ(setting("General", "Ignore Midi Program Change"), 1);
    page()->setValueNotifyOf("receiveMidiProgramChange", 1);
    EXPECT_EQ(setting("General", "Ignore Midi Program Change"), 0);
    // The condition follows the receiveMidiController option, so it turns false when that option
    // is switched off.
    EXPECT_TRUE(page()->checkCondition("IsReceiveMidiCC"));
    page()->setValueNotifyOf("receiveMidiController", 0);
    EXPECT_FALSE(page()->checkCondition("IsReceiveMidiCC"));
    page()->setValueNotifyOf("receiveMidiController", 1);
}

// The key-zone view fills its zones unless told otherwise; the page shows
// the same default.
TEST_F(OptionsPage, PatternFillIsOnWithoutAStoredSettingAndTheEditWritesIt)
{
    ASSERT_NE(page(), nullptr);
    // Removes the key itself, since a stored 0 or 1 would hide the default. If the group does not
    // exist there is nothing to remove.
    const auto forget = [] {
        if (FDefaults* group = gDefaultPool->getDefaults("keyzone", 0, false))
            group->remove("PatternFill");
    };
    forget();
    page()->refresh();
    EXPECT_EQ(page()->getValueOf("keyzonePatternFill"), 1) << "no stored setting";
    page()->setValueNotifyOf("keyzonePatternFill", 0);
    EXPECT_EQ(setting("keyzone", "PatternFill"), 0);
    // The second read shows that the stored 0 wins over the default of 1.
    page()->refresh();
    EXPECT_EQ(page()->getValueOf("keyzonePatternFill"), 0) << "the stored setting";
    page()->setValueNotifyOf("keyzonePatternFill", 1);
    EXPECT_EQ(setting("keyzone", "PatternFill"), 1);
    // Leaves no stored setting behind, so that later readers get the default again.
    forget();
}

TEST_F(OptionsPage, ControlModesAndSettingsFollowTheValues)
{
    ASSERT_NE(page(), nullptr);
    // These modes are globals that outlive the fixture. They are saved here and written back at
    // the end, or the settings tried below would change how controls behave in later tests.
    const int16_t knob = gKnobMode;
    const int16_t slider = gSliderMode;
    const int32_t box = UValueBox::getMouseMode();
    const int32_t tips = gToolTipCollection.getFlags();

    page()->setValueNotifyOf("knobMode", 2);
    EXPECT_EQ(gKnobMode, 2);
    EXPECT_EQ(setting("General", "Knob Mode"), 2);
    page()->setValueNotifyOf("sliderMode", 3);
    EXPECT_EQ(gSliderMode, 3);
    EXPECT_EQ(setting("General", "Slider Mode"), 3);
    page()->setValueNotifyOf("valueboxMode", 1);
    EXPECT_EQ(UValueBox::getMouseMode(), 1);
    EXPECT_EQ(setting("General", "ValueBox Mode"), 1);
    page()->setValueNotifyOf("showToolTips", 0);
    // The tooltip switch is bit 0 of the flags, so the other bits are masked out of the
    // comparison.
    EXPECT_EQ(gToolTipCollection.getFlags() & 1, 0);
    EXPECT_EQ(setting("General", "ShowToolTips"), 0);
    page()->setValueNotifyOf("showToolTips", 1);
    EXPECT_EQ(gToolTipCollection.getFlags() & 1, 1);
    // The stored curve number is not the menu index: index 0 is stored as 1 and index 1 as 3.
    page()->setValueNotifyOf("midiVolumeCurve", 0);
    EXPECT_EQ(setting("General", "Midi Volume Curve"), 1);
    page()->setValueNotifyOf("midiVolumeCurve", 1);
    EXPECT_EQ(setting("General", "Midi Volume Curve"), 3);
    page()->setValueNotifyOf("midiLearn", 1);
    EXPECT_TRUE(sampler->isMidiLearn());
    EXPECT_EQ(setting("Midi", "midiLearn"), 1);
    page()->setValueNotifyOf("midiLearn", 0);
    EXPECT_FALSE(sampler->isMidiLearn());

    auto* tempo = dynamic_cast<UFloatValue*>(page()->findValueByTag(VsOptionsEditorController::kTagGlobalTempo));
    ASSERT_NE(tempo, nullptr);
    // The tempo is set while the global tempo is still off; switching it on then makes the sampler
    // report 97.5.
    tempo->setFloatValueNotify(97.5f);
    page()->setValueNotifyOf("useGlobalTempo", 1);
    // The call needs somewhere to write the position; the tempo it returns is what counts here.
    double position = 0;
    EXPECT_FLOAT_EQ(sampler->getTempoAndPosition(position), 97.5f);
    page()->setValueNotifyOf("useGlobalTempo", 0);

    gKnobMode = knob;
    gSliderMode = slider;
    UValueBox::setMouseMode(box);
    gToolTipCollection.setFlags(tips);
    // The edits above also wrote the defaults, so restoring the globals alone would leave the
    // tried modes stored.
    gDefaultPool->setInt("General", "Knob Mode", knob);
    gDefaultPool->setInt("General", "Slider Mode", slider);
    gDefaultPool->setInt("General", "ValueBox Mode", box);
}

TEST_F(OptionsPage, WithoutAutomaticRoutingTheFirstProgramEffectLeavesTheZonesOutputs)
{
    ASSERT_NE(page(), nullptr);
    VstSample* zone = addZone(2000);
    // The effects controller should work on the new zone, so it is made current first and the
    // editor is told afterwards.
    sampler->changeCurrentSample(zone);
    editor()->notify(IVsEditor::kNotifySampleChanged);
    auto* effects = static_cast<VsEffectsController*>(editor()->findControllerObject("programFx", "VsEffectsController"));
    ASSERT_NE(effects, nullptr);
    page()->setValueNotifyOf("routeAutomaticallyToProgFX", 0);
    EXPECT_EQ(setting("General", "Route automatically to Prog-FX"), 0);
    effects->setValueNotifyOf("fxMenu1", 0);
    ASSERT_NE(effects->getSlots()->getEffect(0), nullptr);
    // With routing off, loading an effect leaves the zone on output 0.
    EXPECT_EQ(zone->output, 0);
    // The slot is emptied before routing is switched on, so the next load is again that of the
    // first program effect. A negative output then means the zone goes to the program's effects.
    effects->setValueNotifyOf("fxMenu1", VsEffectsController::kNoEffect);
    page()->setValueNotifyOf("routeAutomaticallyToProgFX", 1);
    effects->setValueNotifyOf("fxMenu1", 0);
    EXPECT_LT(zone->output, 0) << "routed to the program's effects";
    effects->setValueNotifyOf("fxMenu1", VsEffectsController::kNoEffect);
}

TEST_F(OptionsPage, ACaughtControllerGoesToTheFocusedRowWhileTheWindowIsOpen)
{
    ASSERT_NE(page(), nullptr);
    // Shows the options page first, because the matrix view fetched next must exist.
    pressPage(BriselEditor::kPageOptions);
    UMatrixView* table = page()->getMatrixView();
    ASSERT_NE(table, nullptr) << "the page built its controller table";
    EXPECT_EQ(table->getRowCount(), page()->getControllerTable()->getRowCount());
    VsMidiControllerMap& map = VsMidiControllerMap::shared();
    map.setDefaults();
    // The third row's target is looked up through the table, so the test does not depend on a
    // fixed target number.
    const int32_t target = page()->getControllerTable()->getRowTarget(2);
    ASSERT_GE(target, 0);

    // No row has the focus: the controller is dropped.
    table->setFocusRow(-1);
    editor()->learnController(0, 21, 1.0f);
    // A learned controller waits in the editor until an idle pass takes it. Without a focused row
    // it is still taken, but assigned to nothing, so -1 is left.
    pluginUIAdvance(50);
    EXPECT_NE(map.findController(target), 21);
    EXPECT_EQ(editor()->takeLearnedController(), -1) << "taken on the idle pass";

    table->setFocusRow(2);
    editor()->learnController(0, 21, 1.0f);
    pluginUIAdvance(50);
    EXPECT_EQ(map.findController(target), 21);
    EXPECT_FALSE(page()->assignLearnedController(21)) << "already assigned: nothing changes";

    // With the window closed nothing takes it.
    ASSERT_EQ(host.closeView(), 0);
    editor()->learnController(0, 22, 1.0f);
    pluginUIAdvance(50);
    EXPECT_EQ(editor()->takeLearnedController(), 22);
    map.setDefaults();
}

TEST_F(OptionsPage, AStreamingOverloadAlertsOnceAndItsCheckBoxIsKept)
{
    ASSERT_NE(page(), nullptr);
    DiskStreamingOptionsController* streaming = page()->getDiskStreaming();
    SampleAudioFileNewDs::Manager& manager = SampleAudioFileNewDs::Manager::instance();
    streaming->checkMemoryAlert(); // what earlier tests left
    namespace script = platform::dialogs::script;
    // Clears the scripted answers and the list of alerts asked, so the counts below start at 0.
    script::reset();
    gDefaultPool->setInt("DiskStreaming", "DontWarnForMemoryOverload", 0);
    EXPECT_FALSE(streaming->checkMemoryAlert()) << "no overload, no alert";

    manager.handleOverload(1); // the cache ran full and the limit was raised
    // The answer must be queued before the check, which opens the alert and reads its result in
    // the same call. The true ticks the alert's check box, which ends up stored as
    // DontWarnForMemoryOverload = 1.
    script::answerButton(0, true);
    ASSERT_TRUE(streaming->checkMemoryAlert());
    ASSERT_EQ(script::asked().size(), 1u);
    const platform::dialogs::AlertRequest alert = script::asked()[0].alert;
    EXPECT_NE(alert.message.find("Brisel 3 has raised this limit"), std::string::npos) << alert.message;
    EXPECT_FALSE(alert.option.empty()) << "the alert offers its check box";
    EXPECT_EQ(setting("DiskStreaming", "DontWarnForMemoryOverload"), 1);
    EXPECT_FALSE(streaming->checkMemoryAlert()) << "the overloads were taken";

    // Told not to warn: no alert, but the count is taken all the same.
    manager.handleOverload(1);
    // The result tells that an overload was found, not that an alert was shown. The number of
    // alerts asked stays at 1 because the stored setting suppresses the second.
    EXPECT_TRUE(streaming->checkMemoryAlert());
    EXPECT_EQ(script::asked().size(), 1u);
    EXPECT_FALSE(streaming->checkMemoryAlert());
    script::reset();
    // The setting is shared, so a 1 left here would silence the alert for later users.
    gDefaultPool->setInt("DiskStreaming", "DontWarnForMemoryOverload", 0);
}

TEST_F(OptionsPage, ThePreloadTooltipGivesTheMemoryOfTheChosenPages)
{
    ASSERT_NE(page(), nullptr);
    pressPage(BriselEditor::kPageOptions);
    DiskStreamingOptionsController* streaming = page()->getDiskStreaming();
    auto* preload = dynamic_cast<UFloatValue*>(streaming->findValueByTag(DiskStreamingOptionsController::kTagPreload));
    ASSERT_NE(preload, nullptr);
    preload->setFloatValue(0.7f);
    // The value is a menu index, not a size. At 0.7 seconds the preload takes 6 pages of 24 kB,
    // which gives the 144 checked next.
    streaming->setValueOf("pageSize", 1); // 24 kB pages: 6 pages
    EXPECT_EQ(streaming->preloadKilobytes(), 144);

    UControl* control = controlOf(editor()->getEditorWindow(), preload);
    ASSERT_NE(control, nullptr) << "the page shows the preload time";
    // Message and result are reference counted and created on the heap, so the test drops its own
    // references with decRef() instead of deleting them.
    auto* message = new FMessage("GetToolTip");
    auto* result = new CmString;
    message->setObject("control", control, 0);
    message->setObject("result", result, 0);
    // A return of 1 means the question was answered, with the text written into the "result"
    // object.
    EXPECT_EQ(streaming->receiveMessage(message), 1);
    EXPECT_STREQ(result->text(), "Preload needs 144 KB per stereo file");
    // Another control gets the default answer.
    message->setObject("control", controlOf(editor()->getEditorWindow(),
                                      streaming->findValueByTag(DiskStreamingOptionsController::kTagCache)), 0);
    // The same message is asked again with the cache size control in place of the preload one; the
    // streaming controller has no text for it and must not claim it.
    EXPECT_NE(streaming->receiveMessage(message), 1);
    message->decRef();
    result->decRef();

    // The way a hovering pointer asks: the window's controller, the editor,
    // hands the question on.
    FTypes::String shown;
    control->getTooltip(shown, FTypes::Point(2, 2));
    EXPECT_STREQ(shown.text(), "Preload needs 144 KB per stereo file");
    // Half the preload time needs fewer pages, so the text has to differ from the first one.
    preload->setFloatValue(0.35f);
    control->getTooltip(shown, FTypes::Point(2, 2));
    EXPECT_STRNE(shown.text(), "Preload needs 144 KB per stereo file") << "computed each time";
    UControl* cache = controlOf(editor()->getEditorWindow(),
                                static_cast<UValue*>(streaming->findValueByTag(DiskStreamingOptionsController::kTagCache)));
    ASSERT_NE(cache, nullptr);
    cache->getTooltip(shown, FTypes::Point(2, 2));
    // The qualified call skips the control's override and yields the view's own text, which is
    // what the hover must fall back to.
    EXPECT_STREQ(shown.text(), cache->UView::getTooltip()) << "its own tooltip";
    streaming->setValueNotifyOf("cancel", 1);
}

TEST_F(OptionsPage, StatisticsShowTheOpenFilesAndThePeakVoiceCount)
{
    ASSERT_NE(page(), nullptr);
    addZone(3000);
    bind(0, 0);
    DiskStreamingOptionsController* streaming = page()->getDiskStreaming();
    streaming->refreshStatistics();
    EXPECT_EQ(streaming->getValueOf("audioFileCount"), SampleAudioFileNewDs::Manager::instance().getOpenFileCount());
    // Compared with a lower bound because the file manager is shared and may hold files besides
    // the one of the zone added here.
    EXPECT_GE(streaming->getValueOf("audioFileCount"), 1);

    voices->beginBlock();
    voices->noteOn(0, 60, 100, 0, -1);
    voices->noteOn(0, 62, 100, 0, -1);
    render();
    FMessage idle("Idle");
    // The page picks up the peak count on its idle message, so the two notes must be rendered
    // before it is sent.
    page()->receiveMessage(&idle);
    EXPECT_EQ(page()->getValueOf("VoicesAllocatedMax"), 2);
    // Both voices are ended and a block is rendered before the reset, so that no sounding voice
    // can count towards the new peak.
    voices->killAllVoices();
    render();
    page()->setValueNotifyOf("VoicesAllocatedMaxReset", 1);
    EXPECT_EQ(page()->getValueOf("VoicesAllocatedMax"), 0);
}

} // namespace controllerstest
