/*
 * Drives the wave, list, alternate and macro page controllers by setting named values with
 * notification or by sending menu commands, then checks the outcome. Edits are checked in the
 * model as well as in the page's own values, because a page may correct what was entered and must
 * then show the corrected number. Numbered value names count from 1 where the model counts from 0,
 * so "startLoop1" edits loop 0 and "stepName1" names step 0. Tests that write to a zone directly
 * call makeCurrent afterwards, and key modifiers stay set until a test puts them back to 0.
 */
#include "controllers_full_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ufloatvalue.h"
#include "sampler/editor/controllers/vsalternatecontroller.h"
#include "sampler/editor/controllers/vslisteditorcontroller.h"
#include "sampler/editor/controllers/vsmacrocontroller.h"
#include "sampler/editor/controllers/vswaveloopeditorcontroller.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/cview.h"
#include "sampler/voicedata/alternate.h"

namespace controllerstest {

namespace {

// Gives each test two zones of 20000 frames in one program. The first is current and has a sustain
// loop from 5000 to 6000 without a fade; the expected numbers in the tests build on these, so
// changing them here breaks the tests.
class WavePage : public FullEditorFixture
{
protected:
    // The loop is written straight to the zone, so makeCurrent has to come last for the page to
    // show the finished loop.
    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
        zone = addZone(20000);
        other = addZone(20000);
        zone->setLoopMode(0, 1);
        zone->setLoopStart(0, 5000);
        zone->setLoopEnd(0, 6000);
        zone->setLoopFade(0, 0);
        makeCurrent(zone);
    }
    VsWaveLoopEditorController* wave()
    {
        return page<VsWaveLoopEditorController>("waveLoop", "VsWaveLoopEditorController");
    }
    // Loop 1 is the release loop; any other number gives the sustain loop.
    const VstSampleLoop& loop(int32_t n) { return zone->activeLoop(n == 1); }
    // Writes to the zone directly and so bypasses the corrections the page makes to an edit, such
    // as moving the end or cutting the fade. That lets a test start from a loop of its choice,
    // even one of no length. The final makeCurrent shows the new loop on the page.
    void setLoop(int32_t n, int32_t start, int32_t end, int32_t fade)
    {
        zone->setLoopMode(n, 1);
        zone->setLoopStart(n, start);
        zone->setLoopEnd(n, end);
        zone->setLoopFade(n, fade);
        makeCurrent(zone);
    }
    void setVisible(int32_t left, int32_t right)
    {
        wave()->setValueNotifyOf("waveVisibleRight", right);
        wave()->setValueNotifyOf("waveVisibleLeft", left);
    }

    // The current zone after SetUp. The second zone is there for commands that may act on more
    // than the current one.
    VstSample* zone = nullptr;
    VstSample* other = nullptr;
};

} // namespace

TEST_F(WavePage, ShowsTheCurrentZone)
{
    ASSERT_NE(wave(), nullptr);
    EXPECT_EQ(wave()->getFrames(), 20000);
    EXPECT_EQ(wave()->getValueOf("startLoop1"), 5000);
    EXPECT_EQ(wave()->getValueOf("endLoop1"), 6000);
    EXPECT_EQ(wave()->getValueOf("modeLoop1"), 1);
    EXPECT_EQ(wave()->getValueOf("endOffset"), int32_t(zone->sampleEnd));
    // Without a zone its values are disabled.
    makeCurrent(nullptr);
    EXPECT_FALSE(static_cast<UValue*>(wave()->findValue("startLoop1"))->isEnabled());
}

// The corrections happen while the edit is handled, so the zone and the value shown must agree
// straight afterwards.
TEST_F(WavePage, AStartBeyondTheEndMovesTheEndAndALongFadeIsCut)
{
    // 7000 is past the loop end of 6000 but within the 20000 frames, so it is accepted and the end
    // follows, leaving a loop of no length.
    wave()->setValueNotifyOf("startLoop1", 7000);
    EXPECT_EQ(loop(0).start, 7000);
    EXPECT_EQ(loop(0).end, 7000);
    EXPECT_EQ(wave()->getValueOf("endLoop1"), 7000);
    setLoop(0, 5000, 5200, 0);
    // The loop is 5200 - 5000 = 200 frames long, so a fade of 500 is cut to 200.
    wave()->setValueNotifyOf("fadeLoop1", 500);
    EXPECT_EQ(loop(0).fade, 200);
    EXPECT_EQ(wave()->getValueOf("fadeLoop1"), 200);
    // A start closer to 0 than half the fade moves to half the fade.
    setLoop(0, 30, 1000, 0);
    // Half of 100 is 50 and the loop starts at 30, so the start is raised to 50 and the fade fits
    // in front of it.
    wave()->setValueNotifyOf("fadeLoop1", 100);
    EXPECT_EQ(loop(0).start, 50);
    // Out of range starts are ignored.
    wave()->setValueNotifyOf("startLoop1", 25000);
    // 25000 is beyond the 20000 frames. The start keeps the 50 from the step before and is not
    // clamped to the last frame.
    EXPECT_EQ(loop(0).start, 50);
}

TEST_F(WavePage, PlayUntilEndDisablesTheLoopControls)
{
    // Mode 3 disables the controls of this loop only; the start offset belongs to the whole zone
    // and stays editable.
    wave()->setValueNotifyOf("modeLoop1", 3);
    EXPECT_EQ(loop(0).mode, 3);
    for (const char* name : { "startLoop1", "endLoop1", "fadeLoop1", "tuneLoop1", "playLoop1" })
        EXPECT_FALSE(static_cast<UValue*>(wave()->findValue(name))->isEnabled()) << name;
    EXPECT_TRUE(static_cast<UValue*>(wave()->findValue("startOffset"))->isEnabled());
}

TEST_F(WavePage, ZoomToLoopShowsTheLoopWithItsFadeAndAMargin)
{
    setLoop(0, 5000, 6000, 100);
    EXPECT_TRUE(full()->interpretCommand("Loop", "Zoom to Loop"));
    // The view reaches 500 frames past the loop on both sides, 5000 - 500 and 6000 + 500, which
    // also takes in the fade of 100.
    EXPECT_EQ(wave()->getValueOf("waveVisibleLeft"), 4500);
    EXPECT_EQ(wave()->getValueOf("waveVisibleRight"), 6500);
    // Near the start the left edge stays at 0.
    setLoop(0, 200, 1200, 100);
    EXPECT_TRUE(full()->interpretCommand("Loop", "Zoom to Loop"));
    // 200 - 500 would be -300, so the left edge is clamped to 0. The right edge stays at 1200 +
    // 500 = 1700: the view gets narrower and is not shifted to keep its width.
    EXPECT_EQ(wave()->getValueOf("waveVisibleLeft"), 0);
    EXPECT_EQ(wave()->getValueOf("waveVisibleRight"), 1700);
}

TEST_F(WavePage, LeftCentresTheViewOnTheStartOffset)
{
    full()->selectPage(BriselEditor::kPageLoop);
    zone->setStartOffset(8000);
    makeCurrent(zone);
    // Sets a view 2000 frames wide. Both commands below keep that width and only move the view.
    setVisible(0, 2000);
    EXPECT_TRUE(full()->interpretCommand("Navigate", "Left"));
    // Centred on the start offset, the view runs from 8000 - 1000 to 8000 + 1000.
    EXPECT_EQ(wave()->getValueOf("waveVisibleLeft"), 7000);
    EXPECT_EQ(wave()->getValueOf("waveVisibleRight"), 9000);
    // Page Down locates the end of the loop.
    EXPECT_TRUE(full()->interpretCommand("Loop", "Locate End Loop"));
    // The loop still ends at 6000 from SetUp, so the centred view is 5000 to 7000.
    EXPECT_EQ(wave()->getValueOf("waveVisibleLeft"), 5000);
    EXPECT_EQ(wave()->getValueOf("waveVisibleRight"), 7000);
    // An "Edit" command the page does not know is not handled.
    EXPECT_FALSE(full()->doWaveCommand(zone, "Edit", "Cut"));
}

TEST_F(WavePage, WideningPastTheLimitPullsTheOtherEdge)
{
    bind(0, 0);
    VstSample* big = addZone(300000);
    makeCurrent(big);
    // The sample has to be longer than the edges set below, or those would be out of range and the
    // span limit would not be what is tested.
    ASSERT_EQ(wave()->getFrames(), 300000);
    wave()->setValueNotifyOf("waveVisibleLeft", 1000);
    wave()->setValueNotifyOf("waveVisibleRight", 290000);
    // The edges ask for 290000 - 1000 = 289000 frames. Only the resulting width is checked, not
    // the position of either edge.
    EXPECT_EQ(wave()->getValueOf("waveVisibleRight") - wave()->getValueOf("waveVisibleLeft"),
              VsWaveLoopEditorController::kMaxVisibleSpan);
}

TEST_F(WavePage, CommandClickOnTheReleaseLoopClearsIt)
{
    setLoop(1, 100, 900, 50);
    // The controller reads the modifiers while it handles the click, so they are set just before
    // it and cleared right after; left set, they would change what later clicks do.
    gController->setKeyModifiers(UKeyCode::kCommand);
    wave()->setValueNotifyOf("selectLoop2", 1);
    gController->setKeyModifiers(0);
    EXPECT_EQ(loop(1).start, 0);
    EXPECT_EQ(loop(1).end, 0);
    EXPECT_EQ(loop(1).fade, 0);
    // Clearing does not replace the normal effect of the click: the release loop is also selected,
    // and the patch remembers it as the loop being edited.
    EXPECT_EQ(wave()->getValueOf("selectLoop2"), 1);
    EXPECT_EQ(WavePage::zone->getPatch()->editedLoopKind, 1);
    // The sustain loop is untouched.
    EXPECT_EQ(loop(0).start, 5000);
}

TEST_F(WavePage, SelectAllGoesToTheWavePageWhileItIsShown)
{
    full()->selectPage(BriselEditor::kPageLoop);
    // Deselected first, so that this zone's state tells which of the two meanings of "Select All"
    // was carried out.
    other->setSelected(false);
    EXPECT_TRUE(full()->interpretCommand("Edit", "Select All"));
    EXPECT_FALSE(other->isSelected());
    EXPECT_EQ(zone->sampleStart, 0);
    // The last frame of 20000 is number 19999. Both the sample range and the sustain loop are
    // widened to the whole sample.
    EXPECT_EQ(int32_t(zone->sampleEnd), 19999);
    EXPECT_EQ(loop(0).start, 0);
    EXPECT_EQ(int32_t(loop(0).end), 19999);
    // Elsewhere it selects the program's zones.
    full()->selectPage(BriselEditor::kPageKeyZones);
    EXPECT_TRUE(full()->interpretCommand("Edit", "Select All"));
    EXPECT_TRUE(other->isSelected());
}

TEST_F(WavePage, PlayLoopAuditionsTheLoopAndStopsAgain)
{
    wave()->setValueNotifyOf("playLoop1", 1);
    EXPECT_TRUE(sampler->isAuditionPlaying());
    // The audition covers just the loop, 6000 - 5000 = 1000 frames.
    EXPECT_EQ(sampler->getAuditionLength(), 1000);
    EXPECT_EQ(sampler->getAuditionChannels(), 1);
    EXPECT_EQ(wave()->getValueOf("playLoop1"), 1);
    // The menu command toggles the audition that the button started, and the button must go off
    // with it.
    EXPECT_TRUE(full()->interpretCommand("Loop", "Play Loop"));
    EXPECT_FALSE(sampler->isAuditionPlaying());
    EXPECT_EQ(wave()->getValueOf("playLoop1"), 0);
    // A loop of no length plays nothing.
    setLoop(0, 3000, 3000, 0);
    // The command still counts as handled although nothing plays, and the button must not stay
    // lit.
    EXPECT_TRUE(full()->interpretCommand("Loop", "Play Loop"));
    EXPECT_FALSE(sampler->isAuditionPlaying());
    EXPECT_EQ(wave()->getValueOf("playLoop1"), 0);
}

TEST_F(WavePage, TheSelectedLoopSetStaysOn)
{
    wave()->setValueNotifyOf("selectedLoopB", 1);
    EXPECT_EQ(zone->loopSet, 1);
    // The button behaves like a radio button: switching off the chosen set is refused, and the
    // value shown returns to 1.
    wave()->setValueNotifyOf("selectedLoopB", 0);
    EXPECT_EQ(wave()->getValueOf("selectedLoopB"), 1);
    EXPECT_EQ(zone->loopSet, 1);
}

TEST_F(WavePage, CopyLoopToReleaseLoopWithCommandCopiesEverySelectedZone)
{
    other->setLoopMode(0, 1);
    other->setLoopStart(0, 1000);
    other->setLoopEnd(0, 2000);
    // The selection and the current zone are made to differ on purpose, so the test can tell which
    // one the command follows.
    other->setSelected(true);
    zone->setSelected(false);
    gController->setKeyModifiers(UKeyCode::kCommand);
    EXPECT_TRUE(full()->interpretCommand("Loop", "Copy Loop to Release Loop"));
    gController->setKeyModifiers(0);
    EXPECT_EQ(other->activeLoop(true).start, 1000);
    // The current zone is not selected, so with Command held its release loop stays empty.
    EXPECT_EQ(zone->activeLoop(true).end, 0);
    // Without Command the selection no longer counts: the current zone is copied although it is
    // not selected.
    EXPECT_TRUE(full()->interpretCommand("Loop", "Copy Loop to Release Loop"));
    EXPECT_EQ(zone->activeLoop(true).end, 6000);
}

// ---- list, alternate and macro pages ----

TEST_F(FullEditorFixture, TheListPageOffersItsNavigation)
{
    auto* list = page<VsListEditorController>("list", "VsListEditorController");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getController("navigation"), list->getNavigation());
    // A name the page does not know gives null, not the navigation as a fallback.
    EXPECT_EQ(list->getController("other"), nullptr);
    EXPECT_DOUBLE_EQ(list->getNavigation()->zoomStepY, 0.25);
    // Without a list view the codes change nothing.
    full()->notify(IVsEditor::kNotifyProgramChanged);
    EXPECT_EQ(list->getRedrawCount(), 0);
}

TEST_F(FullEditorFixture, AddingToAnEmptyAlternationGivesDefault1OnKey0)
{
    bind(0, 0);
    auto* alternate = page<VsAlternateController>("alternate", "VsAlternateController");
    ASSERT_NE(alternate, nullptr);
    VstSamplerPatch* p = sampler->getFocusPatch();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(static_cast<UValue*>(alternate->findValue("remove"))->isEnabled());
    alternate->setValueNotifyOf("add", 1);
    Alternate* model = p->getAlternate(false);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getCount(), 1);
    // Names count from 1 and keys from 0: the first step is "Default_1" on key 0, the second
    // "Default_2" on key 1.
    EXPECT_EQ(model->getStep(0)->name, "Default_1");
    EXPECT_EQ(model->getStep(0)->value, 0);
    alternate->setValueNotifyOf("add", 1);
    ASSERT_EQ(model->getCount(), 2);
    EXPECT_EQ(model->getStep(1)->name, "Default_2");
    EXPECT_EQ(model->getStep(1)->value, 1);
    // A newly added step becomes the selected one, so the move below acts on the last step.
    EXPECT_EQ(alternate->getSelectedStep(), 1);
    // Moving the last step down does nothing; a direction button stays on.
    alternate->setValueNotifyOf("moveDown", 1);
    EXPECT_EQ(model->getStep(1)->name, "Default_2");
    alternate->setValueNotifyOf("upMode", 1);
    EXPECT_EQ(model->getMode(), 1);
    alternate->setValueNotifyOf("upMode", 0);
    EXPECT_EQ(alternate->getValueOf("upMode"), 1);
}

TEST_F(FullEditorFixture, AutomaticAddTakesTheKeySwitchZonesOfTheFolders)
{
    // Two zones share one folder but have different keys, 24 and 25. Each key becomes a step: the
    // first is named after the folder, the second after its zone.
    bind(0, 0);
    VstSamplerPatch* p = sampler->getProgramSlot(0);
    VstSamplerPatch* folder = p->newFolder();
    folder->setName("Legato");
    VstSample* a = addZone(100, 0, 127, folder);
    VstSample* b = addZone(100, 0, 127, folder);
    a->setName("first");
    b->setName("second");
    // Only the first entry spells out its type; the element type of the list is deduced from it,
    // and the second entry converts. Parameters take normalized values, so the integers are
    // converted from their ranges first.
    for (auto [zone, key] : { std::pair<VstSample*, int32_t> { a, 24 }, { b, 25 } }) {
        zone->setParameter(218, normalizeFromInt(122, 0, 123));
        zone->setParameter(212, normalizeFromInt(key, 0, 127));
    }
    auto* alternate = page<VsAlternateController>("alternate", "VsAlternateController");
    alternate->setValueNotifyOf("addAutomatic", 1);
    Alternate* model = p->getAlternate(false);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getCount(), 2);
    EXPECT_EQ(model->getStep(0)->name, "Legato");
    EXPECT_EQ(model->getStep(0)->value, 24);
    EXPECT_EQ(model->getStep(1)->name, "second");
    EXPECT_TRUE(model->isEnabled());
    // Again: nothing added, and no alert.
    alternate->setValueNotifyOf("addAutomatic", 1);
    // The keys 24 and 25 already have steps, so a second run must not add them twice.
    EXPECT_EQ(model->getCount(), 2);
    EXPECT_EQ(countAlerts(), 0);
}

TEST_F(FullEditorFixture, TheMacroMenuChecksTheQualityAndSetsThePreload)
{
    bind(0, 0);
    auto* macro = page<VsMacroController>("macro", "VsMacroController");
    ASSERT_NE(macro, nullptr);
    // The quality is set on the sampler behind the menu's back; the ticks are brought up to date
    // by the "updateOptions" message.
    sampler->setRenderQuality(0.75f);
    FMessage update("updateOptions");
    macro->notify(&update);
    UMenu* menu = macro->getOptionsMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->findItemByTitle("Mid Quality")->isChecked());
    EXPECT_FALSE(menu->findItemByTitle("High Quality")->isChecked());
    EXPECT_EQ(macro->getValueOf("options"), VsMacroController::kItemMidQuality);
    sampler->setRenderQuality(0.25f);
    macro->notify(&update);
    EXPECT_TRUE(menu->findItemByTitle("Low Quality")->isChecked());
    sampler->setRenderQuality(0.75f);
    macro->notify(&update);
    // Quality and streaming items share this one menu value. Picking a streaming item must reach
    // the preload setting in the options controller, yet leave the quality and its tick as they
    // were.
    macro->setValueNotifyOf("options", VsMacroController::kItemVeryVeryLowStreaming);
    IController* options = full()->findController("options");
    auto* preload = static_cast<UFloatValue*>(options->findValue("ramPreload"));
    ASSERT_NE(preload, nullptr);
    EXPECT_FLOAT_EQ(preload->getFloatValue(), 10.0f);
    EXPECT_TRUE(menu->findItemByTitle("Mid Quality")->isChecked());
    EXPECT_FLOAT_EQ(sampler->getRenderQuality(), 0.75f);
}

TEST_F(FullEditorFixture, TheMacroKnobsWriteOnlyChangedValues)
{
    bind(0, 0);
    VstSample* zone = addZone(200);
    makeCurrent(zone);
    auto* macro = page<VsMacroController>("macro", "VsMacroController");
    UValue* sustain = static_cast<UValue*>(macro->findValue("DCAEnv3"));
    ASSERT_TRUE(sustain->isEnabled());
    EXPECT_FLOAT_EQ(sustain->getNormalized(), zone->getParameter(239));
    sustain->setNormalized(0.5f);
    // An edit from a knob takes two steps: the value is set, then notifyTarget hands it to the
    // controller, which writes the zone's parameter.
    sustain->notifyTarget();
    EXPECT_NEAR(zone->getParameter(239), 0.5f, 0.01f);
    makeCurrent(nullptr);
    EXPECT_FALSE(sustain->isEnabled());
}

} // namespace controllerstest

namespace controllerstest {

TEST_F(FullEditorFixture, TheAlternatePanelBuildsOneRowPerStep)
{
    bind(0, 0);
    openEditor();
    auto* alternate = page<VsAlternateController>("alternate", "VsAlternateController");
    // The two steps are added before the panel is created, so its rows have to be built from steps
    // that already exist.
    alternate->setValueNotifyOf("add", 1);
    alternate->setValueNotifyOf("add", 1);
    UView* panel = UIWizard::getInstance()->createView("alternatePanel", full(), nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(alternate->countRows(), 2);
    EXPECT_NE(alternate->getRowValues().findValue("stepName2"), nullptr);
    auto* name = static_cast<UValue*>(alternate->getRowValues().findValue("stepName1"));
    ASSERT_NE(name, nullptr);
    FTypes::String text;
    name->toString(text);
    EXPECT_STREQ(text.text(), "Default_1");
    // Renaming in the row renames the step and selects it.
    name->fromString("Soft");
    // The second step was selected by the add, so a selection of 0 afterwards shows that the
    // rename moved it.
    name->notifyTarget();
    Alternate* model = sampler->getFocusPatch()->getAlternate(false);
    EXPECT_EQ(model->getStep(0)->name, "Soft");
    EXPECT_EQ(alternate->getSelectedStep(), 0);
    // Clicking the selected step's select button off leaves it selected.
    alternate->getRowValues().setValueNotifyOf("stepSelect1", 0);
    EXPECT_EQ(alternate->getSelectedStep(), 0);
    // Two places may show the list, not three.
    UView* second = UIWizard::getInstance()->createView("alternatePanel", full(), nullptr);
    UView* third = UIWizard::getInstance()->createView("alternatePanel", full(), nullptr);
    // The view itself is still created; it is just not counted as a further list, so callers need
    // not expect null.
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(alternate->countLists(), 2);
    // The test releases the views it created. The controller must drop each list as its view goes,
    // and the row values go with the last one.
    third->release();
    second->release();
    panel->release();
    // The lists that went are forgotten.
    EXPECT_EQ(alternate->countLists(), 0);
    EXPECT_EQ(alternate->getRowValues().getCount(), 0);
}

} // namespace controllerstest

namespace controllerstest {

TEST_F(FullEditorFixture, AlternateStepsMoveAndTheTestButtonSteps)
{
    bind(0, 0);
    auto* alternate = page<VsAlternateController>("alternate", "VsAlternateController");
    // The last step added is selected, so the move below starts from "Default_3" at index 2.
    for (int32_t i = 0; i < 3; ++i)
        alternate->setValueNotifyOf("add", 1);
    Alternate* model = sampler->getFocusPatch()->getAlternate(false);
    ASSERT_EQ(model->getCount(), 3);
    // The last step to the top with Command.
    gController->setKeyModifiers(UKeyCode::kCommand);
    alternate->setValueNotifyOf("moveUp", 1);
    gController->setKeyModifiers(0);
    EXPECT_EQ(model->getStep(0)->name, "Default_3");
    // The selection travels with the moved step from index 2 to 0 and does not stay on the old
    // position.
    EXPECT_EQ(alternate->getSelectedStep(), 0);
    // "moveUp" on the first step does nothing.
    alternate->setValueNotifyOf("moveUp", 1);
    EXPECT_EQ(model->getStep(0)->name, "Default_3");
    // The test button steps forward once and switches itself off.
    alternate->setValueNotifyOf("test", 1);
    EXPECT_EQ(alternate->getValueOf("test"), 0);
    // The test button moves the model's current step, and the selection on the page must follow
    // it.
    EXPECT_EQ(alternate->getSelectedStep(), model->getCurrent());
    // Remove with Command empties the list.
    gController->setKeyModifiers(UKeyCode::kCommand);
    alternate->setValueNotifyOf("remove", 1);
    gController->setKeyModifiers(0);
    EXPECT_EQ(model->getCount(), 0);
    // With no step left there is nothing to remove, so that button is disabled while adding stays
    // possible.
    EXPECT_FALSE(static_cast<UValue*>(alternate->findValue("remove"))->isEnabled());
    EXPECT_TRUE(static_cast<UValue*>(alternate->findValue("add"))->isEnabled());
}

} // namespace controllerstest
