/*
 * Drives the editor through program changes, sample changes and zone notices, mostly with its
 * window closed, and checks what its pages then report. The fixture gives two programs different
 * zones and effects, so a page left on the wrong program shows a wrong name, length or pointer.
 * Tests switch channel 0 through the sampler, look a page up by name and compare it with the
 * program or zone that should be current. Memory figures are judged by the difference between two
 * readings of one running counter.
 */
#include "controllers_test_support.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/lists/umenu.h"
#include "sampler/editor/controllers/systemmemoryinfo.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/vseffectregistry.h"
#include "sampler/voicedata/vseffectslots.h"
#include "sampler/voicedata/vsuserparamset.h"

#include <string>

namespace controllerstest {

namespace {

// Programs 0 and 1 with a zone each and a different program effect each;
// channel 0 (the focus channel) plays program 0. The editor's window stays
// closed unless a test opens it.
class HiddenPages : public EditorFixture
{
protected:
    // The base fixture has to run first, because sampler and program come from it. Binding comes
    // last, when both programs already hold their zones and effects.
    void SetUp() override
    {
        EditorFixture::SetUp();
        second = sampler->getProgramSlot(1);
        ASSERT_NE(second, nullptr);
        zones[0] = addZone(2000);
        zones[1] = addZone(3000, 0, 127, second);
        const VsEffectRegistry& registry = VsEffectRegistry::global();
        ASSERT_GE(registry.getCount(), 2);
        // Program 0 gets the registry's effect 0 and program 1 its effect 1, both in effect slot
        // 0. The names are kept for comparison with the page's text.
        for (int32_t p = 0; p < 2; ++p) {
            VsEffect* effect = registry.createEffectAt(p);
            ASSERT_NE(effect, nullptr);
            effectNames[p] = effect->getName();
            VsEffectSlots* slots = (p ? second : program)->getProgramEffects(true);
            slots->setEffect(0, effect);
            ASSERT_EQ(slots->getEffect(0), effect);
        }
        // With equal names the effects test could not tell which program the page shows.
        ASSERT_NE(effectNames[0], effectNames[1]);
        bind(0, 0);
    }
    // Gives null both for an unknown name and for a page of another type, so a test asserts the
    // pointer before relying on it.
    template <class Page> Page* page(const char* name)
    {
        return dynamic_cast<Page*>(editor()->findControllerObject(name));
    }
    // The focus channel plays program slot `slot`, as a song's program change does.
    void change(int32_t slot) { sampler->setChannelProgram(0, slot, true, false); }
    std::string text(UValueContainer* values, const char* name)
    {
        FTypes::String t;
        values->toStringOf(name, t);
        return t.text();
    }

    VstSamplerPatch* second = nullptr;
    VstSample* zones[2] = {};
    std::string effectNames[2];
};

} // namespace

TEST_F(HiddenPages, ProgramChangesWithTheWindowClosedDoNotReadTheMemoryFigures)
{
    ASSERT_NE(editor(), nullptr);
    ASSERT_EQ(editor()->getEditorWindow(), nullptr);
    // The counter runs on across tests, so only its growth counts. Channel 0 starts on program 0,
    // so the first of the 40 calls changes nothing and the other 39 alternate between the
    // programs.
    const int64_t before = SystemMemoryInfo::updateCount();
    for (int32_t n = 0; n < 40; ++n)
        change(n % 2);
    EXPECT_EQ(SystemMemoryInfo::updateCount() - before, 0);
}

TEST_F(HiddenPages, WithTheWindowOpenTheMemoryFiguresAreReadAtMostOncePerInterval)
{
    openEditor();
    // Waiting one interval and a little more lets a reading that was due on opening happen before
    // the count is taken.
    pluginUIAdvance(VsOptionsEditorController::kMemoryRefreshMs + 10);
    const int64_t before = SystemMemoryInfo::updateCount();
    for (int32_t n = 0; n < 40; ++n)
        change(n % 2);
    // One reading is allowed, since an interval may run out during the loop.
    EXPECT_LE(SystemMemoryInfo::updateCount() - before, 1);
    // The idle passes still follow the machine.
    const int64_t settled = SystemMemoryInfo::updateCount();
    pluginUIAdvance(VsOptionsEditorController::kMemoryRefreshMs + 10);
    EXPECT_GE(SystemMemoryInfo::updateCount() - settled, 1);
    EXPECT_FALSE(text(page<VsOptionsEditorController>("options"), "totalMemoryFree").empty());
}

TEST_F(HiddenPages, TheEffectsPageShowsTheCurrentProgramsEffectWhenAskedOrShown)
{
    struct Case
    {
        int32_t slot;
        bool openFirst;
    };
    // The case with the window open comes last, because nothing in the loop closes it again.
    for (const Case c : { Case{ 1, false }, Case{ 0, false }, Case{ 1, true } }) {
        SCOPED_TRACE(c.slot);
        // Several changes in a row, the last one counts.
        change(1 - c.slot);
        change(c.slot);
        if (c.openFirst)
            openEditor();
        auto* fx = page<VsEffectsController>("programFx");
        ASSERT_NE(fx, nullptr);
        VstSamplerPatch* shown = c.slot ? second : program;
        // Compares pointers: the page must work on the program's own slots, not on equal ones
        // elsewhere.
        EXPECT_EQ(fx->getSlots(), shown->getProgramEffects(false));
        EXPECT_EQ(text(fx, "fxName1"), effectNames[c.slot]);
        ASSERT_NE(fx->getParamController(0), nullptr);
        EXPECT_EQ(fx->getValueOf(VsEffectsController::kTagActive), shown->getProgramEffects(false)->getEffect(0)->isActive() ? 1 : 0);
    }
}

TEST_F(HiddenPages, TheWavePageAndTheGlobalPageCatchUpWhenAsked)
{
    sampler->setProgramSlotName(1, "Second");
    change(1);
    // Changing the sampler's current sample is followed by a separate notice that tells the editor
    // about it.
    sampler->changeCurrentSample(zones[1]);
    editor()->notify(IVsEditor::kNotifySampleChanged);
    auto* wave = page<VsWaveLoopEditorController>("waveLoop");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getWaveSource(), zones[1]);
    // The zones were made with 2000 and 3000 frames, so the length alone tells them apart.
    EXPECT_EQ(wave->getFrames(), 3000);
    auto* global = page<VsGlobalEditorController>("global");
    ASSERT_NE(global, nullptr);
    UMenu* programs = global->getProgramMenu();
    ASSERT_NE(programs, nullptr);
    ASSERT_GE(programs->countItems(), 2);
    // Menu titles count from one with two digits, while the item index and the program value count
    // from zero: slot 1 reads "02.".
    EXPECT_EQ(std::string(programs->getItem(1)->getTitle()), "02. Second");
    EXPECT_EQ(global->getValueOf(VsGlobalEditorController::kTagProgram), 1);
}

// The editor passes a zone notice on only to a page that holds something of
// the zone: the wave page lets go of the zone it shows when that zone's audio
// changes or every zone's does, and keeps it through another zone's notices.
TEST_F(HiddenPages, TheWavePageLetsGoOfItsZoneOnlyForThatZonesNotices)
{
    change(1);
    sampler->changeCurrentSample(zones[1]);
    editor()->notify(IVsEditor::kNotifySampleChanged);
    auto* wave = page<VsWaveLoopEditorController>("waveLoop");
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->getWaveSource(), zones[1]);
    struct Case
    {
        int32_t notice;
        int zone; // index into zones, -1 for none
        bool letsGo;
    };
    const Case cases[] = {
        { IVstSamplerHost::kNoticeBeforeAudioChange, 0, false },
        { IVstSamplerHost::kNoticeZoneRemoved, 0, false },
        { IVstSamplerHost::kNoticeRefreshSampleFiles, 1, false },
        { IVstSamplerHost::kNoticeRefreshSampleFiles, -1, false },
        { IVstSamplerHost::kNoticeBeforeAudioChange, 1, true },
        { IVstSamplerHost::kNoticeZoneRemoved, 1, true },
        { IVstSamplerHost::kNoticeBeforeAudioChange, -1, true },
    };
    for (const Case& c : cases) {
        // An earlier case may have emptied the page, so each one first puts zone 1 back and checks
        // that it is there.
        sampler->changeCurrentSample(zones[1]);
        editor()->notify(IVsEditor::kNotifySampleChanged);
        ASSERT_EQ(wave->getWaveSource(), zones[1]);
        // Index -1 becomes a null zone, a notice for all zones. With it the audio change empties
        // the page, but the refresh of sample files does not.
        editor()->zoneNotice(c.notice, c.zone < 0 ? nullptr : zones[c.zone]);
        EXPECT_EQ(wave->getWaveSource(), c.letsGo ? nullptr : zones[1]) << c.notice << " zone " << c.zone;
    }
}

TEST_F(HiddenPages, TheQuickControlsFollowTheProgramWhenAsked)
{
    // Just program 1 gets quick controls. Program 0's are reset if it has a set at all, so a
    // non-null parameter identifies program 1.
    second->getQuickControls(true)->setDefaults();
    if (VsUserParamSet* none = program->getQuickControls(false))
        none->resetAll();
    auto* quick = page<VsQuickControlsEditor>("quickControls");
    ASSERT_NE(quick, nullptr);
    // The page was fetched before these changes, so its answers must follow by themselves. The
    // order 1, 0, 1 covers filling, emptying and filling again.
    for (const int32_t slot : { 1, 0, 1 }) {
        SCOPED_TRACE(slot);
        change(slot);
        for (int32_t q = 0; q < VsQuickControlsEditor::kControls; ++q)
            EXPECT_EQ(quick->getParamValue(q) != nullptr, slot == 1) << q;
    }
}

} // namespace controllerstest
