/*
 * Sets values of the sound page as a user's clicks would and checks the zones, the automation that
 * the host hears, the menu marks and the rendered audio. The fixture makes two zones with zoneA
 * current; the selection edit mode decides whether an envelope or send edit stays with the
 * selected zones or spreads through the program. Where a test writes to a zone directly, it calls
 * refresh() or sends the sample notification before it reads the page. Automation is compared as
 * text, so the log and automation() have to format alike.
 */
#include "controllers_test_support.h"

#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/voicegroup.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace controllerstest {

namespace {

// The host's automation record: "id value" per value change of our unit.
class SoundAutomationLog
{
public:
    explicit SoundAutomationLog(aukit::MusicDevice* unit)
        : unit(unit)
    {
        // Registered under this object's address until the destructor removes it, so each log
        // hears only what happens during its own scope.
        aukit::addParameterListener(&SoundAutomationLog::hear, this);
    }
    ~SoundAutomationLog() { aukit::removeParameterListener(&SoundAutomationLog::hear, this); }
    SoundAutomationLog(const SoundAutomationLog&) = delete;
    SoundAutomationLog& operator=(const SoundAutomationLog&) = delete;

    static void hear(void* self, const aukit::ParameterEvent& e)
    {
        auto* log = static_cast<SoundAutomationLog*>(self);
        // The listener hears all units and kinds of event; only value changes of this unit become
        // lines.
        if (e.unit != log->unit || e.kind != aukit::kParameterEventValueChange)
            return;
        char line[48];
        // The same format as in automation(): %g keeps six significant digits, so a third reads
        // 0.333333 on both sides and the strings can be compared exactly.
        std::snprintf(line, sizeof line, "%u %g", unsigned(e.id), double(e.value));
        log->lines.push_back(line);
    }

    aukit::MusicDevice* unit;
    std::vector<std::string> lines;
};

class SoundPage : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        bind(0, 0);
        zoneA = addZone(1000);
        zoneB = addZone(1000);
        // The current zone is set before the editor opens, and the notification below makes the
        // open editor take it over.
        sampler->changeCurrentSample(zoneA);
        openEditor();
        editor()->notify(IVsEditor::kNotifySampleChanged);
    }
    // The cast is unchecked and the lookup may give null, so each test asserts on the page first.
    VsSoundEditorController* page()
    {
        return static_cast<VsSoundEditorController*>(editor()->findControllerObject("sound", "VsSoundEditorController"));
    }
    // The line expected for a zone parameter. The host numbers these after the global ones, so p
    // is shifted by kGlobalParameters.
    static std::string automation(int32_t p, double v)
    {
        char line[48];
        std::snprintf(line, sizeof line, "%u %g", unsigned(VstSampler::kGlobalParameters + p), v);
        return line;
    }

    VstSample* zoneA = nullptr;
    VstSample* zoneB = nullptr;
};

// A global slot that passes what is sent to it on to its outputs.
class SoundPassEffect : public VsEffect
{
public:
    // The effect works in place, so leaving the buffers untouched passes the sound through
    // unchanged.
    void process(float*[2], int32_t, double, double) override { }
};

} // namespace

TEST_F(SoundPage, StartsWithTheDefaultViewsSwitchedOn)
{
    ASSERT_NE(page(), nullptr);
    for (const char* name : { "showModulation", "showEnvelope", "showDCXEnvelope", "showProgramFX", "vcaSelect" })
        EXPECT_EQ(page()->getValueOf(name), 1) << name;
    for (const char* name : { "showPlexor", "showAlternate", "showModulationFrame", "showFX", "showStepEnvelope",
             "showInsertFX", "showSendFX", "vcfSelect" })
        EXPECT_EQ(page()->getValueOf(name), 0) << name;
    EXPECT_EQ(page()->getPresets()->getList()->getCategory(), CPresetStore::kEnvelopes);
    // The skin reaches the selectors by their group names.
    EXPECT_NE(page()->findValue("selectSoundView"), nullptr);
}

TEST_F(SoundPage, FilterChoicesWriteTypeSlopeAndVendorAsAutomation)
{
    ASSERT_NE(page(), nullptr);
    struct Case
    {
        int32_t tag;
        float type, db, vendor;
    };
    // Each tag stands for a type, a slope and a vendor flag, written to parameters 11, 12 and 211.
    // Tag 8, for example, means a third, 1 and 0.5.
    for (const Case& c : { Case { 8, 1.0f / 3, 1, 0.5f }, Case { 1, 0, 1, 0 }, Case { 10, 1, 0, 0.5f },
             Case { 3, 2.0f / 3, 0, 0 } }) {
        SoundAutomationLog log(sampler);
        page()->setValueNotifyOf("filterType", c.tag);
        // Exactly three events in this order, even for a parameter that keeps its value: going
        // from tag 8 to tag 1 leaves the slope at 1 and still reports it.
        EXPECT_EQ(log.lines, (std::vector<std::string> { automation(11, c.type), automation(12, c.db),
                                 automation(211, c.vendor) }))
            << c.tag;
        EXPECT_FLOAT_EQ(zoneA->getParameter(211), c.vendor);
    }
}

TEST_F(SoundPage, TheFilterItemComesFromTheZone)
{
    ASSERT_NE(page(), nullptr);
    // Type 1 with 24 dB but no vendor filter is plain "HighPass".
    zoneA->setParameter(11, 1.0f / 3);
    zoneA->setParameter(12, 1.0f);
    zoneA->setParameter(211, 0.0f);
    // The parameters were written past the page, so it has to read the zone again.
    page()->refresh();
    EXPECT_EQ(page()->getValueOf("filterType"), 2);
    // Only the vendor flag changes here, and that alone moves the choice from 2 to 8.
    zoneA->setParameter(211, 0.5f);
    page()->refresh();
    EXPECT_EQ(page()->getValueOf("filterType"), 8);
}

TEST_F(SoundPage, EnvelopeEditsFollowTheSelectionRule)
{
    ASSERT_NE(page(), nullptr);
    zoneA->setSelected(true);
    zoneB->setSelected(false);
    // Loop needs a sustain point beyond the second.
    zoneA->getAmpEnvelope()->setSustainPoint(3);
    // Edit mode 1 limits edits to the selected zones, so zoneB stays as it was; mode 0 below
    // reaches it although it is not selected.
    editor()->getEditorValues().setValueNotifyOf(BriselEditor::kTagSelectEditMode, 1);
    page()->setValueNotifyOf("mpeSync", 1);
    EXPECT_TRUE(zoneA->getAmpEnvelope()->getMode() & MultiPointEnvelope::kSync);
    EXPECT_FALSE(zoneB->getAmpEnvelope()->getMode() & MultiPointEnvelope::kSync);

    editor()->getEditorValues().setValueNotifyOf(BriselEditor::kTagSelectEditMode, 0);
    page()->setValueNotifyOf("mpeTriplet", 1);
    // The mask 3 covers the sync and triplet bits. For zoneB both come from the triplet edit, as
    // sync never reached it before.
    for (VstSample* zone : { zoneA, zoneB })
        EXPECT_EQ(zone->getAmpEnvelope()->getMode() & 3, 3) << "triplet implies sync";
}

TEST_F(SoundPage, StepSettingsReachTheStepEnvelope)
{
    ASSERT_NE(page(), nullptr);
    page()->setValueNotifyOf("stepDenom", 8);
    // The page's value is the exponent: 8 stands for 2 to the power of 8, which is 256.
    EXPECT_EQ(zoneA->getStepEnvelope()->getDenominator(), 256);
    zoneA->getStepEnvelope()->setDenominator(3);
    page()->refresh();
    // 3 is no power of two and is shown as 2, the choice for 4.
    EXPECT_EQ(page()->getValueOf("stepDenom"), 2);
    zoneA->getStepEnvelope()->setMode(0);
    page()->setValueNotifyOf("stepTriplet", 1);
    // Switching triplet on from mode 0 brings sync along; switching it off below leaves sync on.
    EXPECT_EQ(zoneA->getStepEnvelope()->getMode(), StepEnvelope::kSync | StepEnvelope::kTriplet);
    page()->setValueNotifyOf("stepTriplet", 0);
    EXPECT_EQ(zoneA->getStepEnvelope()->getMode(), StepEnvelope::kSync);
}

TEST_F(SoundPage, LoopIsRefusedWithoutRoomAfterTheSustainPoint)
{
    ASSERT_NE(page(), nullptr);
    zoneA->getAmpEnvelope()->setSustainPoint(1);
    zoneA->getAmpEnvelope()->setMode(0);
    page()->setValueNotifyOf("mpeLoop", 1);
    // The refused switch falls back to 0, so the page does not show a loop that the envelope
    // lacks.
    EXPECT_EQ(page()->getValueOf("mpeLoop"), 0);
    EXPECT_EQ(zoneA->getAmpEnvelope()->getMode() & MultiPointEnvelope::kLoop, 0);
}

TEST_F(SoundPage, PlayModesAndTheirMarks)
{
    ASSERT_NE(page(), nullptr);
    page()->setValueNotifyOf("playMode", 2);
    EXPECT_FLOAT_EQ(zoneA->getParameter(23), 1.0f);
    EXPECT_TRUE(zoneA->isOneShot());
    EXPECT_TRUE(page()->getPlayModeMenu()->getItem(2)->isChecked());
    EXPECT_EQ(page()->getValueOf("playMode"), 2);

    const float before = zoneA->getParameter(233);
    // Choice 3 flips parameter 233 and is no playing mode, so sending it twice restores the
    // parameter and leaves choice 2 showing.
    page()->setValueNotifyOf("playMode", 3);
    page()->setValueNotifyOf("playMode", 3);
    EXPECT_FLOAT_EQ(zoneA->getParameter(233), before);
    EXPECT_EQ(page()->getValueOf("playMode"), 2) << "the value shows the playing mode, not the toggle";

    page()->setValueNotifyOf("playMode", 0);
    EXPECT_FALSE(zoneA->isOneShot());
    EXPECT_FLOAT_EQ(zoneA->getParameter(23), 0.0f);
}

TEST_F(SoundPage, LegatoFromRangeStartOnlyWhileLegatoIsOn)
{
    ASSERT_NE(page(), nullptr);
    // Choice 6 swaps legato modes 1 and 2 and does nothing in mode 0. The mode runs 0, then 1 once
    // legato is on, then 2, then back to 1.
    page()->setValueNotifyOf("playMode", 6);
    EXPECT_EQ(zoneA->getLegatoMode(), 0);
    page()->setValueNotifyOf("legato", 1);
    EXPECT_EQ(zoneA->getLegatoMode(), 1);
    page()->setValueNotifyOf("playMode", 6);
    EXPECT_EQ(zoneA->getLegatoMode(), 2);
    // The menu item's index differs from the value that chooses it: choice 6 is item 9.
    EXPECT_TRUE(page()->getPlayModeMenu()->getItem(9)->isChecked());
    page()->setValueNotifyOf("playMode", 6);
    EXPECT_EQ(zoneA->getLegatoMode(), 1);
}

TEST_F(SoundPage, RadioSwitchesStayLit)
{
    ASSERT_NE(page(), nullptr);
    page()->setValueNotifyOf("vcfSelect", 1);
    EXPECT_EQ(page()->getValueOf("vcaSelect"), 0);
    page()->setValueNotifyOf("vcfSelect", 0);
    // A lit radio switch cannot be put out by writing 0 to it; it goes dark when another one of
    // its group is chosen.
    EXPECT_EQ(page()->getValueOf("vcfSelect"), 1);
    page()->setValueNotifyOf("showStepEnvelope", 1);
    // The preset list follows the envelope being shown.
    EXPECT_EQ(page()->getPresets()->getList()->getCategory(), CPresetStore::kStepEnvelopes);
}

TEST_F(SoundPage, TheStealingItemsSetTheZonesVoiceGroup)
{
    ASSERT_NE(page(), nullptr);
    VoiceGroup* group = zoneA->getVoiceGroupRecord();
    ASSERT_NE(group, nullptr);
    struct Case
    {
        int32_t tag;
        int32_t mode;
        int32_t marked;
        int32_t unmarked;
    };
    // Tag 5 marks item 7 and tag 4 marks item 6. The second case also shows that the mark moves
    // and does not pile up.
    for (const Case& c : { Case { 5, VoiceGroup::kLowestAmplitude, 7, 6 }, Case { 4, VoiceGroup::kFirstInFirstOut, 6, 7 } }) {
        page()->setValueNotifyOf("playMode", c.tag);
        EXPECT_EQ(group->getMode(), c.mode) << c.tag;
        EXPECT_TRUE(page()->getPlayModeMenu()->getItem(c.marked)->isChecked()) << c.tag;
        EXPECT_FALSE(page()->getPlayModeMenu()->getItem(c.unmarked)->isChecked()) << c.tag;
        EXPECT_EQ(page()->getValueOf("playMode"), 0) << "the value keeps showing the playing mode";
    }
}

TEST_F(SoundPage, AnEnvelopeEditReportsOnlyWhatItMoved)
{
    ASSERT_NE(page(), nullptr);
    // Mode 0 spreads edits to all zones, which is why zoneB is expected to follow without being
    // selected.
    editor()->getEditorValues().setValueNotifyOf(BriselEditor::kTagSelectEditMode, 0);
    struct Case
    {
        int32_t envelope;
        int32_t kind;
        int32_t parameter;
    };
    // Envelope 1 is the amplitude envelope. Envelope and kind together pick one parameter: a
    // release edit gives 240 for envelope 1 and 242 for envelope 0.
    for (const Case& c : { Case { 1, VsSoundEditorController::kEnvelopeRelease, 240 },
             Case { 0, VsSoundEditorController::kEnvelopeRelease, 242 },
             Case { 1, VsSoundEditorController::kEnvelopeSustain, 239 },
             Case { 0, VsSoundEditorController::kEnvelopeAttack, 138 },
             Case { 1, VsSoundEditorController::kEnvelopeDecay, 155 } }) {
        // The editor moved the point: the zone holds the new value.
        zoneA->setParameter(c.parameter, zoneA->getParameter(c.parameter) < 0.5f ? 0.75f : 0.25f);
        // Starts after the zone was written, so it holds only what envelopeEdited reports.
        SoundAutomationLog log(sampler);
        page()->envelopeEdited(c.envelope, c.kind);
        EXPECT_FLOAT_EQ(zoneB->getParameter(c.parameter), zoneA->getParameter(c.parameter)) << c.parameter;
        // Sustain and release points are no host parameters: applied, not reported.
        if (c.parameter < VstSampler::kZoneParameters) {
            // An assert and not an expectation, because the next line reads the first entry.
            ASSERT_EQ(log.lines.size(), 1u) << c.parameter;
            EXPECT_EQ(log.lines[0], automation(c.parameter, zoneA->getParameter(c.parameter))) << c.parameter;
        } else {
            EXPECT_TRUE(log.lines.empty()) << c.parameter;
        }
    }

    // A whole edit spreads the envelope and reports its points.
    MpePoint point;
    point.duration = 0.025;
    point.level = 0.5;
    zoneA->getAmpEnvelope()->setPoint(2, &point);
    zoneA->getAmpEnvelope()->setSustainPoint(3);
    // Differs from the 3 set on zoneA, so the check below can only pass if the envelope was
    // spread.
    zoneB->getAmpEnvelope()->setSustainPoint(1);
    SoundAutomationLog log(sampler);
    page()->envelopeEdited(1, VsSoundEditorController::kEnvelopeEdited);
    EXPECT_EQ(zoneB->getAmpEnvelope()->getSustainPoint(), 3);
    EXPECT_GE(log.lines.size(), 16u);
}

TEST_F(SoundPage, EnvelopePresetsAreCapturedAndAppliedToTheProgram)
{
    ASSERT_NE(page(), nullptr);
    editor()->getEditorValues().setValueNotifyOf(BriselEditor::kTagSelectEditMode, 0);
    zoneA->getAmpEnvelope()->setSustainPoint(3);
    CPresetItem item("Pad", nullptr, 0);
    ASSERT_TRUE(page()->handlePreset(IPresetTarget::kStorePreset, &item, 0));
    // Storing puts an object into the item, and its type shows which envelope was captured.
    auto* stored = dynamic_cast<MultiPointEnvelope*>(item.getObject());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getSustainPoint(), 3);

    // Both zones are moved off the stored 3, so each has to be set again by the preset.
    zoneA->getAmpEnvelope()->setSustainPoint(1);
    zoneB->getAmpEnvelope()->setSustainPoint(1);
    ASSERT_TRUE(page()->handlePreset(IPresetTarget::kApplyPreset, &item, 0));
    EXPECT_EQ(zoneA->getAmpEnvelope()->getSustainPoint(), 3);
    EXPECT_EQ(zoneB->getAmpEnvelope()->getSustainPoint(), 3) << "spread to the program's zones";

    // The step envelope while it is shown.
    page()->setValueNotifyOf("showStepEnvelope", 1);
    EXPECT_EQ(page()->getValueOf("showDCXEnvelope"), 0) << "the radio group";
    zoneA->getStepEnvelope()->setStepCount(12);
    CPresetItem steps("Steps", nullptr, 0);
    ASSERT_TRUE(page()->handlePreset(IPresetTarget::kStorePreset, &steps, 0));
    auto* storedSteps = dynamic_cast<StepEnvelope*>(steps.getObject());
    ASSERT_NE(storedSteps, nullptr);
    EXPECT_EQ(storedSteps->getCount(), 12);
    zoneA->getStepEnvelope()->setStepCount(4);
    ASSERT_TRUE(page()->handlePreset(IPresetTarget::kApplyPreset, &steps, 0));
    EXPECT_EQ(zoneA->getStepEnvelope()->getCount(), 12);
    EXPECT_EQ(zoneB->getStepEnvelope()->getCount(), 12);

    // Without a current zone there is nothing to apply the preset to, and the page says so by
    // returning false.
    sampler->changeCurrentSample(nullptr);
    EXPECT_FALSE(page()->handlePreset(IPresetTarget::kApplyPreset, &item, 0)) << "no zone, no preset";
}

// As in the default bank: the program's zones lie in a folder, the current
// one among them.
TEST_F(SoundPage, ASendEditReachesTheCurrentZoneInAFolderPlaysAndComesBack)
{
    ASSERT_NE(page(), nullptr);
    // The send is heard on channels 2 and 3, so the unit needs at least four.
    ASSERT_GE(outputCount, 4);
    VstSamplerPatch* folderPatch = program->newFolder();
    VstSample* inFolder = addZone(4000, 0, 127, folderPatch);
    VstSample* otherInFolder = addZone(4000, 0, 127, folderPatch);
    for (VstSample* zone : { zoneA, zoneB, otherInFolder })
        zone->setSelected(false);
    inFolder->setSelected(true);
    zoneA->keyHigh = zoneB->keyHigh = otherInFolder->keyHigh = 10; // key 60 plays inFolder alone
    // Zones were added and key ranges changed after the voices were bound, so they have to be
    // bound again before a note is played.
    voices->rebindProgram(program);
    sampler->changeCurrentSample(inFolder);
    editor()->notify(IVsEditor::kNotifySampleChanged);
    editor()->getEditorValues().setValueNotifyOf(BriselEditor::kTagSelectEditMode, 1);
    // Send 1 goes through an empty global slot to outputs 3 and 4.
    VsEffectSlots* global = sampler->getGlobalEffects();
    global->setEffect(0, new SoundPassEffect); // the slots take our reference
    global->setSlotActive(0, true);
    // Outputs count from 0 here: 2 is the third channel, read as buffers[2] below.
    global->setOutput(0, 2);
    pressPage(BriselEditor::kPageSound);

    page()->setValueNotifyOf("sendLevel1", 10);
    // The page's value is in hundredths, so 10 becomes a send of 0.1.
    EXPECT_FLOAT_EQ(inFolder->getSend(0), 0.1f);
    for (VstSample* zone : { zoneA, zoneB, otherInFolder })
        EXPECT_EQ(zone->getSend(0), 0.0f) << "not selected";
    for (int32_t n = 1; n < 4; ++n)
        EXPECT_EQ(inFolder->getSend(n), 0.0f) << n;
    EXPECT_TRUE(sampler->areGlobalEffectsInUse());

    voices->noteOn(0, 60, 100, 0, -1);
    render();
    // Sums of squares over one block, so the root of their ratio is the ratio of the levels: 0.1
    // for a send of 10.
    double dry = 0, sent = 0;
    for (int32_t f = 0; f < kBlock; ++f) {
        dry += double(buffers[0][size_t(f)]) * buffers[0][size_t(f)];
        sent += double(buffers[2][size_t(f)]) * buffers[2][size_t(f)];
    }
    // A silent dry signal would make the division below meaningless.
    ASSERT_GT(dry, 0.0);
    EXPECT_NEAR(std::sqrt(sent / dry), 0.1, 1e-4) << "the send plays at its level";
    voices->allNotesOff();

    pressPage(BriselEditor::kPageGlobal);
    pressPage(BriselEditor::kPageSound);
    // Leaving the page and coming back makes it show the level held by the zone.
    EXPECT_EQ(page()->getValueOf("sendLevel1"), 10);

    // Saved with the host's song, then changed, then the song opened again.
    aukit::SavedState state;
    ASSERT_EQ(host.saveState(state), 0);
    // Changed after saving, so finding 0.1 again proves that it came from the saved state.
    page()->setValueNotifyOf("sendLevel1", 0);
    ASSERT_EQ(inFolder->getSend(0), 0.0f);
    ASSERT_EQ(host.restoreState(state), 0);
    pluginUIPump();
    // Program, folder and zone are fetched again after the restore; the pointers taken before it
    // are not used any more.
    VstSamplerPatch* reloaded = sampler->getProgramSlot(0);
    ASSERT_NE(reloaded, nullptr);
    ASSERT_EQ(reloaded->getChildCount(), 1);
    // The folder is the program's only child, and the zone with the send was the first one added
    // to it.
    VstSample* again = reloaded->getChild(0)->getSample(0);
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->getSend(0), 0.1f);
    // The restored zone has to be made current and announced before the page can show its send
    // level.
    sampler->changeCurrentSample(again);
    editor()->notify(IVsEditor::kNotifySampleChanged);
    EXPECT_EQ(page()->getValueOf("sendLevel1"), 10);
}

} // namespace controllerstest
