#include "controllers_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/editor/controllers/vstopeditor.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "framework/base/cmarray.h"
#include "framework/base/cmref.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/utextdisplay.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vsvoicemodmatrix.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/pluginui/vstparameterproxy.h"

#include <cmath>

namespace controllerstest {

namespace {

using EditorMain = EditorFixture;

bool editorAnyNonSilent(const std::vector<float>& samples)
{
    for (float s : samples)
        if (std::fabs(s) > 1e-4f)
            return true;
    return false;
}

// The first frame where the test file's saw-tooth falls back: 2000 frames
// at the file's own pitch, earlier when bent up, later when bent down.
int32_t editorFirstFall(const std::vector<float>& samples)
{
    float top = 0;
    for (float s : samples)
        top = std::max(top, s);
    for (size_t f = 1; f < samples.size(); ++f)
        if (samples[f] < samples[f - 1] - top / 2)
            return int32_t(f);
    return -1;
}

} // namespace

TEST_F(EditorMain, ANewEditorOpensOnTheMacroPageAtItsSmallSize)
{
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->isInitialized());
    openEditor();
    EXPECT_EQ(editor()->getPage(), BriselEditor::kPageMacro);
    EXPECT_EQ(record().frame.width, 800);
    EXPECT_EQ(record().frame.height, 400);
    // The macro template has no page container; the track ball is there.
    EXPECT_EQ(editor()->getPageContainer(), nullptr);
    EXPECT_NE(editor()->getTrackBall(), nullptr);
    EXPECT_EQ(editor()->getEditorValues().getValueOf("macroEditor"), 1);
}

// A host that never shows the editor (a render) never pays for its pages:
// they are made when the window opens, or when something outside asks for
// a value or a controller, and show the instrument as it is then.
TEST_F(EditorMain, ThePagesAreMadeAtTheirFirstUseAndShowTheInstrumentAsItIsThen)
{
    ASSERT_TRUE(editor()->isInitialized());
    EXPECT_FALSE(editor()->isBuilt());
    sampler->setPatchName(sampler->getFocusPatch(), "Made Late");
    for (int32_t code : { IVsEditor::kNotifyProgramChanged, IVsEditor::kNotifySampleChanged,
                          IVsEditor::kNotifyFocusChanged, IVsEditor::kNotifySuspended })
        editor()->notify(code);
    EXPECT_FALSE(editor()->isBuilt()) << "the engine's notices make no pages";
    openEditor();
    EXPECT_TRUE(editor()->isBuilt());
    auto* name = static_cast<UStringValue*>(editor()->findEditorValue("currentProgramName"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->getString().text(), "Made Late");
    EXPECT_NE(editor()->findController("keyzones"), nullptr);
}

TEST_F(EditorMain, ALookUpFromOutsideMakesThePagesWithoutAWindow)
{
    EXPECT_FALSE(editor()->isBuilt());
    EXPECT_NE(editor()->findController("topEditor"), nullptr);
    EXPECT_TRUE(editor()->isBuilt());
    EXPECT_EQ(editor()->getEditorWindow(), nullptr);
    EXPECT_EQ(editor()->getPage(), BriselEditor::kPageMacro);
}

TEST_F(EditorMain, UnderGarageBandTheMacroPageOpensAtTheFullSize)
{
    aukit::TestHost::setIdentity(CPlugIn::kGarageBandIdentifier, "10.0", "Apple");
    openEditor();
    EXPECT_FALSE(editor()->canHostResize());
    EXPECT_TRUE(editor()->checkCondition("isNoResize"));
    EXPECT_EQ(record().frame.height, 580);
}

TEST_F(EditorMain, APageButtonRebuildsTheWindowFromTheFullTemplate)
{
    openEditor();
    const int32_t builds = editor()->getContentBuildCount();
    pressPage(BriselEditor::kPageKeyZones);
    EXPECT_EQ(editor()->getPage(), BriselEditor::kPageKeyZones);
    EXPECT_EQ(editor()->getContentBuildCount(), builds + 1);
    ASSERT_NE(editor()->getPageContainer(), nullptr);
    EXPECT_EQ(record().frame.width, 800);
    EXPECT_EQ(record().frame.height, 580);
    // The buttons behave as a radio group.
    for (int32_t p = 0; p < BriselEditor::kPageCount; ++p)
        EXPECT_EQ(editor()->getEditorValues().getValueOf(BriselEditor::kTagPageFirst + p),
                  p == BriselEditor::kPageKeyZones ? 1 : 0)
            << p;
}

TEST_F(EditorMain, SwitchingBetweenTwoFullPagesReplacesOnlyThePageContainer)
{
    openEditor();
    pressPage(BriselEditor::kPageKeyZones);
    UWindow* window = editor()->getEditorWindow();
    ASSERT_NE(window, nullptr);
    UView* root = window->getFirstSubview();
    UView* container = editor()->getPageContainer();
    ASSERT_NE(container, nullptr);
    // Held, so that the next page cannot take the old one's address.
    const CmRef<UView> before = CmRef<UView>::retain(container->getFirstSubview());
    const int32_t builds = editor()->getContentBuildCount();
    pluginUIPump();
    const int32_t presents = record().presents;

    pressPage(BriselEditor::kPageLoop);
    EXPECT_EQ(editor()->getPage(), BriselEditor::kPageLoop);
    EXPECT_EQ(editor()->getContentBuildCount(), builds) << "the window is not rebuilt";
    EXPECT_EQ(window->getFirstSubview(), root);
    EXPECT_EQ(editor()->getPageContainer(), container);
    ASSERT_EQ(container->getSubviewCount(), 1);
    EXPECT_NE(container->getFirstSubview(), before.get());
    EXPECT_EQ(editor()->getPreviousPage(), BriselEditor::kPageKeyZones);
    // What went out to the screen lies inside the page container.
    pluginUIPump();
    const auto r = record();
    EXPECT_GT(r.presents, presents);
    const URect& frame = container->getFrame();
    EXPECT_GE(r.lastPresented.y, frame.top);
    EXPECT_LE(r.lastPresented.y + r.lastPresented.height, frame.bottom);
}

TEST_F(EditorMain, AParameterNameAskedTwiceAnswersTheSameValue)
{
    openEditor();
    CmObject* first = editor()->findValue("param:Pan");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isKindOf("VstSamplerParameter"));
    EXPECT_EQ(editor()->findValue("param:Pan"), first);
    EXPECT_EQ(editor()->findValue("param:No Such Parameter"), nullptr);
    EXPECT_EQ(editor()->findValue(""), nullptr);
    EXPECT_EQ(editor()->findValue("Pan"), nullptr) << "only with the prefix";
    // Closing lets the parameter values go; the next open makes them anew.
    ASSERT_EQ(host.closeView(), 0);
    EXPECT_EQ(editor()->countParameterValues(), 0);
}

TEST_F(EditorMain, ChangeCodesReachEveryPageButTriggerRulesStayWithTheEditor)
{
    auto* a = new LoggingPage(editor());
    auto* b = new LoggingPage(editor());
    editor()->registerController("logA", a);
    editor()->registerController("logB", b);
    for (int32_t code : { 1000, 1001, 1002, 1003, 1004, 1005, 1234 })
        editor()->notify(code);
    const std::vector<int32_t> expected { 1000, 1001, 1002, 1004, 1005, 1234 };
    EXPECT_EQ(a->codes, expected);
    EXPECT_EQ(b->codes, expected);
}

TEST_F(EditorMain, ZoneNoticesOfTheModelReachThePagesWithTheirZones)
{
    auto* page = new LoggingPage(editor());
    editor()->registerController("log", page);
    VstSample* kept = addZone(1000);
    VstSample* gone = addZone(1000);

    sampler->setSampleSelected(gone, true, false);
    program->deleteSelectedSamples(true, true);
    ASSERT_FALSE(page->notices.empty());
    EXPECT_EQ(page->notices.back().first, IVstSamplerHost::kNoticeZoneRemoved);
    EXPECT_EQ(page->notices.back().second, gone);

    page->notices.clear();
    program->refreshSamples(false, false);
    bool refreshed = false;
    for (const auto& n : page->notices)
        refreshed |= n.first == IVstSamplerHost::kNoticeRefreshSampleFiles;
    EXPECT_TRUE(refreshed);

    page->notices.clear();
    program->unloadAllSamples(true, false);
    ASSERT_EQ(page->notices.size(), 1u);
    EXPECT_EQ(page->notices[0].first, IVstSamplerHost::kNoticeBeforeAudioChange);
    EXPECT_EQ(page->notices[0].second, kept);

    // A sample that moved is linked again by the pool's search.
    page->notices.clear();
    char name[VstPath::kMaxText] = {};
    kept->getSamplePath()->getFileName(name);
    const std::string moved = folder.file("gone") + "/" + name;
    VstPath away(moved.c_str());
    kept->setSamplePath(&away);
    const std::string here = folder.path + "/";
    EXPECT_TRUE(sampler->getSamplePool()->searchInFolder(VstPath(here.c_str()), 0, true, nullptr));
    ASSERT_FALSE(page->notices.empty());
    EXPECT_EQ(page->notices[0].first, IVstSamplerHost::kNoticeBeforeAudioChange);
    EXPECT_EQ(page->notices[0].second, kept);
}

// A zone notice sent as a plain message, its integers under their names,
// reaches the pages as the editor's own does.
TEST_F(EditorMain, AZoneNoticeAsAPlainMessageReachesThePagesToo)
{
    auto* page = new LoggingPage(editor());
    editor()->registerController("log", page);
    VstSample* zone = addZone(1000);
    FMessage plain(VsEditorController::kZoneNoticeMessage);
    plain.setInt("notice", IVstSamplerHost::kNoticeZoneRemoved);
    plain.setInt("zone", int64_t(reinterpret_cast<intptr_t>(zone)));
    EXPECT_EQ(page->notify(&plain), 2);
    ASSERT_EQ(page->notices.size(), 1u);
    EXPECT_EQ(page->notices[0], std::make_pair(int32_t(IVstSamplerHost::kNoticeZoneRemoved), zone));
}

TEST_F(EditorMain, MetersArePolledOnEvery32ndIdlePass)
{
    openEditor();
    FMessage idle("Idle");
    BriselEditor::reportDiskReadError();
    // The first update comes once more than 30 passes were counted.
    for (int32_t i = 0; i < 31; ++i)
        editor()->receiveMessage(&idle);
    EXPECT_EQ(editor()->getEditorValues().getValueOf("diskStatus"), 0) << "not polled yet";
    std::vector<int32_t> lamps;
    for (int32_t update = 0; update < 5; ++update) {
        for (int32_t i = 0; i < 32; ++i)
            editor()->receiveMessage(&idle);
        lamps.push_back(editor()->getEditorValues().getValueOf("diskStatus"));
    }
    EXPECT_EQ(lamps, (std::vector<int32_t> { 4, 4, 4, 1, 1 })) << "a fresh error for three updates, then a past one";
    editor()->getEditorValues().setValueNotifyOf("diskStatusReset", 1);
    EXPECT_EQ(editor()->getEditorValues().getValueOf("diskStatusReset"), 0);
    for (int32_t i = 0; i < 32; ++i)
        editor()->receiveMessage(&idle);
    EXPECT_EQ(editor()->getEditorValues().getValueOf("diskStatus"), 0);
}

// Counts the idle passes of the application's controller.
class IdlePassCounter : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (message && message->isName("Idle"))
            ++passes;
        return 0;
    }
    int32_t passes = 0;
};

TEST_F(EditorMain, OnTheVirtualClockTheMetersFollowEvery32ndIdlePass)
{
    openEditor();
    IdlePassCounter counter;
    gController->addIdleHandler(&counter);
    // Wait for an update: the voices meter shows a value only the update writes.
    UValueContainer& values = editor()->getEditorValues();
    values.setValueOf("VoicesAllocated", 999);
    int32_t guard = 0;
    while (values.getValueOf("VoicesAllocated") == 999 && guard++ < 200)
        pluginUIAdvance(40);
    ASSERT_LT(guard, 200) << "the meters never updated";
    const int32_t first = counter.passes;
    values.setValueOf("VoicesAllocated", 999);
    while (values.getValueOf("VoicesAllocated") == 999 && guard++ < 400)
        pluginUIAdvance(40);
    ASSERT_LT(guard, 400);
    EXPECT_EQ(counter.passes - first, 32);
    gController->removeIdleHandler(&counter);
}

TEST_F(EditorMain, TheTrackBallSpiralsOnceAfterTheFirstPageSwitch)
{
    openEditor();
    pressPage(BriselEditor::kPageGlobal);
    auto* ball = dynamic_cast<VsTrackBall*>(editor()->getTrackBall());
    ASSERT_NE(ball, nullptr);
    ball->setPosition(0.3f, 0.7f);
    // The idle passes of the switch itself may have begun it; it restores
    // the position it found, so start from a known one.
    FMessage idle("Idle");
    bool moved = false;
    for (int32_t step = 0; step < 60; ++step) {
        editor()->receiveMessage(&idle);
        moved |= ball->getX() != 0.3f && ball->getX() != 0.5f;
    }
    EXPECT_TRUE(moved);
    const float x = ball->getX();
    const float y = ball->getY();
    // Two turns in 40 steps, then the saved position; never again.
    pressPage(BriselEditor::kPageLoop);
    for (int32_t step = 0; step < 60; ++step)
        editor()->receiveMessage(&idle);
    EXPECT_EQ(ball->getX(), x);
    EXPECT_EQ(ball->getY(), y);
}

TEST_F(EditorMain, ConditionsAndPagesOutsideTheRange)
{
    EXPECT_TRUE(editor()->checkCondition("isMacroEditor"));
    EXPECT_FALSE(editor()->checkCondition("isGlobalEditor"));
    EXPECT_TRUE(editor()->checkCondition("RAMSaveOption"));
    EXPECT_FALSE(editor()->checkCondition("Nothing"));
    EXPECT_TRUE(UIWizard::getInstance()->isDefined("AudioUnit"));
    EXPECT_TRUE(UIWizard::getInstance()->isDefined("MacOS"));
    editor()->selectPage(9);
    EXPECT_EQ(editor()->getPage(), BriselEditor::kPageMacro);
    editor()->selectPage(BriselEditor::kPageSound);
    EXPECT_TRUE(editor()->checkCondition("isSoundEditor"));
    EXPECT_EQ(editor()->getEditorValues().getValueOf("soundEditor"), 1);
}

TEST_F(EditorMain, AProgramLoadInsideTheUpdateLockDrawsOnceWhenItEnds)
{
    addZone(1000);
    const std::string path = folder.file("one.fxp");
    ASSERT_TRUE(sampler->saveProgramFile(VstPath(path.c_str()), program));
    openEditor();
    pressPage(BriselEditor::kPageGlobal);
    pluginUIPump();
    const int32_t before = record().presents;
    {
        VsEditorUpdateLock lock(editor());
        ASSERT_TRUE(sampler->loadProgramFile(VstPath(path.c_str()), program, false));
        editor()->notify(IVsEditor::kNotifyProgramChanged);
        EXPECT_EQ(record().presents, before) << "nothing is drawn inside the lock";
    }
    EXPECT_EQ(record().presents, before + 1);
    EXPECT_FALSE(editor()->updatesSuspended());
}

TEST_F(EditorMain, AKeyboardNoteIsQueuedForTheFocusChannelAndSounds)
{
    addZone(20000);
    bind(0, 0);
    editor()->playNote(60, 120, true);
    bool sounded = false;
    for (int32_t b = 0; b < 8 && !sounded; ++b) {
        ASSERT_EQ(host.render(256), 0);
        sounded = editorAnyNonSilent(host.output(0, 0));
    }
    EXPECT_TRUE(sounded);
}

TEST_F(EditorMain, TheTrackBallSendsBendAndModulationForItsPosition)
{
    struct Case
    {
        float x, y;
        int32_t bend, modulation;
    };
    for (const Case& c : { Case { 0.5f, 0.5f, 8192, 63 }, Case { 1.0f, 0.0f, 16384, 127 }, Case { 0.0f, 1.0f, 0, 0 } }) {
        editor()->trackBallMoved(c.x, c.y);
        EXPECT_EQ(editor()->bendMsb * 128 + editor()->bendLsb, c.bend) << c.x;
        EXPECT_EQ(editor()->modulation, c.modulation) << c.y;
    }
    openEditor();
    auto* ball = dynamic_cast<VsTrackBall*>(editor()->getTrackBall());
    ASSERT_NE(ball, nullptr);
    ball->moveTo(0.5f, 0.25f);
    EXPECT_EQ(editor()->bendMsb * 128 + editor()->bendLsb, 8192);
    EXPECT_EQ(editor()->modulation, 95);
}

TEST_F(EditorMain, TheTrackBallBendsTheNotesOfTheFocusChannelAndItsCentreLeavesThemAlone)
{
    VstSample* zone = addZone(20000);
    // The wheel moves the pitch through the zone's first modulation row.
    zone->setModRow(0, VsVoiceModMatrix::kSourcePitchWheel, 0.0f, VsVoiceModMatrix::kSourceAmount1, 1.0f,
        VsVoiceModMatrix::kTargetPitch);
    zone->chooseKernelGroup();
    bind(0, 0);
    // A fresh note of 20 blocks, after the track ball moved to x (none: not moved).
    auto play = [&](float x) {
        voices->killAllVoices();
        if (x >= 0)
            editor()->trackBallMoved(x, 1.0f);
        editor()->playNote(60, 120, true);
        std::vector<float> out;
        for (int32_t b = 0; b < 20; ++b) {
            EXPECT_EQ(host.render(256), 0);
            const std::vector<float>& block = host.output(0, 0);
            out.insert(out.end(), block.begin(), block.begin() + 256);
        }
        editor()->playNote(60, 0, false);
        return out;
    };
    const std::vector<float> plain = play(-1);
    const int32_t plainFall = editorFirstFall(plain);
    ASSERT_GT(plainFall, 1900);
    EXPECT_EQ(play(0.5f), plain); // 8192: the centre
    // With the row's full amount the wheel spans an octave each way, so the
    // bend a moves the fall to plainFall / 2^((a - 8192) / 8192); the far
    // right is the top bend 16383.
    struct Case
    {
        float x;
        int32_t bend;
    };
    for (const Case& c : { Case { 0.5f + 256.0f / 16384.0f, 8192 + 256 }, Case { 0.5f - 256.0f / 16384.0f, 8192 - 256 },
                           Case { 1.0f, 16383 }, Case { 0.25f, 4096 } }) {
        const int32_t fall = editorFirstFall(play(c.x));
        const double want = plainFall / std::exp2((c.bend - 8192) / 8192.0);
        EXPECT_NEAR(fall, want, 1.5) << c.x;
    }
    // Back at the centre the pitch is the plain one again.
    EXPECT_EQ(editorFirstFall(play(0.5f)), plainFall);
}

TEST_F(EditorMain, AMidiSelectedLampWithoutAListeningSlotStaysOffAndALitOneStaysLit)
{
    UValueContainer& values = editor()->getEditorValues();
    // Every slot listens on MIDI channel 1; none on channel 5.
    for (int32_t slot = 0; slot < 16; ++slot)
        sampler->getVoices()->setSlotMidiChannel(slot, 0);
    values.setValueNotifyOf("midiSelected5", 1);
    EXPECT_EQ(values.getValueOf("midiSelected5"), 0);
    editor()->notify(IVsEditor::kNotifyFocusChanged);
    ASSERT_EQ(values.getValueOf("midiSelected1"), 1);
    values.setValueNotifyOf("midiSelected1", 0);
    EXPECT_EQ(values.getValueOf("midiSelected1"), 1);
}

TEST_F(EditorMain, APlayedKeyWithTheRootKeyFocusedSetsTheRootKeyAndSelectsNoZone)
{
    bind(0, 0);
    VstSample* zone = addZone(1000, 0, 127);
    sampler->changeCurrentSample(zone);
    sampler->setOptionFlags(sampler->getOptionFlags() | VstSampler::kOptionKeyActivatesSample);
    openEditor();
    auto* top = static_cast<VsTopEditor*>(editor()->findControllerObject("topEditor", "VsTopEditor"));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->getFocusView(VsTopEditor::kRootKey), nullptr);
    FMessage focus("Focus");
    focus.setString("name", "Focus RootKey");
    EXPECT_EQ(top->notify(&focus), 1);
    EXPECT_EQ(gController->getFocusView(), top->getFocusView(VsTopEditor::kRootKey));
    focus.setString("name", "Focus Nothing");
    EXPECT_EQ(top->notify(&focus), 1) << "taken, nothing done";

    editor()->notePlayed(sampler->getFocusChannel(), 64, 100, true);
    FMessage idle("Idle");
    editor()->receiveMessage(&idle);
    EXPECT_EQ(zone->rootKey, 64);
    EXPECT_NE(gController->getFocusView(), top->getFocusView(VsTopEditor::kRootKey)) << "the control gives up the focus";
}

TEST_F(EditorMain, WithKeyActivatesSampleAPlayedKeySelectsItsZones)
{
    bind(0, 0);
    VstSample* low = addZone(1000, 0, 59);
    VstSample* high = addZone(1000, 60, 127);
    VstSample* muted = addZone(1000, 60, 127);
    muted->muteWord |= VstSample::kMuteMuted;
    sampler->changeCurrentSample(low);
    openEditor();
    FMessage idle("Idle");
    editor()->notePlayed(sampler->getFocusChannel(), 70, 100, true);
    editor()->receiveMessage(&idle);
    EXPECT_EQ(sampler->getCurrentSample(), low) << "the option is off";

    sampler->setOptionFlags(sampler->getOptionFlags() | VstSampler::kOptionKeyActivatesSample);
    editor()->notePlayed(sampler->getFocusChannel(), 70, 100, true);
    editor()->receiveMessage(&idle);
    EXPECT_EQ(sampler->getCurrentSample(), high);
    EXPECT_TRUE(high->isSelected());
    EXPECT_FALSE(muted->isSelected());
    EXPECT_FALSE(editor()->updatesSuspended());
}

TEST_F(EditorMain, TheTooltipOfAValuedControlCarriesItsText)
{
    FTypes::String text;
    EXPECT_FALSE(VsToolTipDisplay::composeText(nullptr, text));
    auto* pan = new VsPanValue;
    pan->setNormalized(0.0f);
    auto* control = new UTextDisplay(FTypes::Rect(0, 0, 40, 16), 0, pan, nullptr, 0);
    control->setTooltip("Pan");
    ASSERT_TRUE(VsToolTipDisplay::composeText(control, text));
    EXPECT_STREQ(text.text(), "Pan [L64]");
    control->release();
    pan->release();

    auto* plain = new UValue;
    auto* button = new UTextDisplay(FTypes::Rect(0, 0, 40, 16), 0, plain, nullptr, 0);
    EXPECT_FALSE(VsToolTipDisplay::composeText(button, text)) << "a plain value adds nothing";
    button->release();
    plain->release();
}

TEST_F(EditorMain, APatternTextShowsTheEditorsValuesInItsText)
{
    sampler->setPatchName(sampler->getFocusPatch(), "Strings");
    editor()->notify(IVsEditor::kNotifyProgramChanged);
    openEditor();
    CmArray displays;
    editor()->getEditorWindow()->collectViewsOfKind("UTextDisplay", &displays, true);
    bool found = false;
    for (int32_t i = 0; i < displays.getCount(); ++i) {
        UValue* v = static_cast<UControl*>(displays.at(i))->getValue();
        if (v && v->isKindOf("UPatternValue")) {
            FTypes::String t;
            v->toString(t);
            EXPECT_STREQ(t.text(), "Program: Strings");
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

} // namespace controllerstest
