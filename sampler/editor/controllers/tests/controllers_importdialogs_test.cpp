/*
 * Runs the import, mapping and progress dialogs as a user would and checks both their own state
 * and what the import or export makes of it. A modal loop runner takes the place of waiting for
 * the user: it receives the window, acts on controls found by name and ends the loop. Other tests
 * build a dialog without running it and change its values directly. For cancelled exports the
 * editor hands out a scripted progress that cancels at a given status text, and the files written
 * are then inspected.
 */
#include "controllers_full_support.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/editor/controllers/vstimportdialogs.h"
#include "sampler/editor/controllers/vstprogressdialog.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace controllerstest {

namespace {

// True for folders as well as files; any failure of stat counts as missing.
bool dialogsTestExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A progress that records what it was told and cancels when the status line
// shows a text with the given part for the given time.
class ScriptedProgress : public IProgressVST
{
public:
    // Flag and log belong to the caller and must outlive this object. cancelAt counts matching
    // texts from one: 1 cancels at the first match, 2 at the second.
    ScriptedProgress(bool* flag, std::vector<std::string>* log, std::string cancelOn, int32_t cancelAt)
        : flag(flag)
        , log(log)
        , cancelOn(std::move(cancelOn))
        , cancelAt(cancelAt)
    {
    }
    // Range and position are ignored, because cancelling depends on the status text alone.
    void setMin(int32_t) override {}
    void setMax(int32_t) override {}
    void setValue(int32_t) override {}
    int32_t getStep() override { return 0; }
    void setStatusText(const char* text) override
    {
        log->push_back(text ? text : "");
        // The counter goes down just for texts that contain the part, as the tests before it stop
        // the evaluation otherwise. After reaching zero it moves on into negatives, while
        // cancelled stays set.
        if (!cancelOn.empty() && log->back().find(cancelOn) != std::string::npos && --cancelAt == 0)
            cancelled = true;
    }
    bool isCancelled() override
    {
        // The caller's flag is raised when the work asks, not when the text arrives. It may be
        // null, and it is not set back to false here.
        if (cancelled && flag)
            *flag = true;
        return cancelled;
    }

private:
    bool* flag;
    std::vector<std::string>* log;
    std::string cancelOn;
    int32_t cancelAt;
    bool cancelled = false;
};

class DialogsTestEditor : public ContentInfoTestEditor
{
public:
    using ContentInfoTestEditor::ContentInfoTestEditor;
    static VstSamplerEditor* make(VstSampler* instrument) { return new DialogsTestEditor(instrument); }

    // Empty: the real progress window.
    std::string cancelProgressOn;
    int32_t cancelProgressAt = 1;
    // Kept in the editor, so it can still be read when the progress object is gone.
    std::vector<std::string> progressLog;

    IProgressVST* makeProgress(const char* title, bool* cancelFlag, int32_t style, bool multiStep) override
    {
        if (cancelProgressOn.empty())
            return BriselEditor::makeProgress(title, cancelFlag, style, multiStep);
        return new ScriptedProgress(cancelFlag, &progressLog, cancelProgressOn, cancelProgressAt);
    }
};

class ImportDialogs : public FullEditorFixture
{
protected:
    ImportDialogs() { setPluginEditorFactory(&DialogsTestEditor::make); }
    // A runner may hold references to a test's locals. Clearing it here keeps one from reaching
    // the next test when an assertion ends a test early.
    ~ImportDialogs() override { UController::setModalLoopRunner(nullptr); }

    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
        p = sampler->getProgramSlot(0);
        sampler->setFocusPatch(p);
    }

    DialogsTestEditor* ed() { return static_cast<DialogsTestEditor*>(full()); }

    VstSamplerPatch* slot(int32_t s)
    {
        VstSamplerPatch* patch = sampler->getProgramSlot(s);
        return patch ? patch : sampler->insertProgramSlot(s);
    }

    // While the next modal dialog runs, the step acts in it as a user would.
    void whenDialog(std::function<void(UWindow*)> step)
    {
        // Works for one dialog: the runner takes itself out after the step, so a second dialog
        // needs another call. From then on it uses just the window and the global controller, not
        // its captures.
        UController::setModalLoopRunner([this, step](UWindow* w) {
            ++dialogs;
            step(w);
            UController::setModalLoopRunner(nullptr);
            if (gController)
                gController->endModal(w);
        });
    }

    // The control the skin built for the named value of the dialog's controller.
    static UControl* controlFor(UWindow* w, const char* name)
    {
        // Looks up the value by name first, then the control showing it. A missing controller,
        // value or control gives null.
        auto* controller = w->getController();
        CmObject* value = controller ? controller->findValue(name) : nullptr;
        return value ? controlShowing(w, value) : nullptr;
    }

    static void press(UWindow* w, const char* name)
    {
        UControl* control = controlFor(w, name);
        ASSERT_NE(control, nullptr) << name;
        // Setting the maximum with a notification works for buttons and check boxes alike. It can
        // only switch on; steps that switch off set 0 themselves.
        control->getValue()->setValueNotify(control->getValue()->getMax());
    }

    // A click in the middle of the named value's control, as the user gives
    // it to the dialog's window: both halves queued, then handled.
    static void click(UWindow* w, const char* name)
    {
        UControl* control = controlFor(w, name);
        ASSERT_NE(control, nullptr) << name;
        FTypes::Point centre;
        // Gives the control's corner in global coordinates; half the width and height then lead to
        // its middle.
        control->frameToGlobal(centre);
        centre.x += control->getFrame().getWidth() / 2;
        centre.y += control->getFrame().getHeight() / 2;
        const platform::ui::Rect frame = pluginUIHeadless().getWindowFrame(w->getPlatformWindow());
        for (auto type : { platform::ui::EventType::mouseDown, platform::ui::EventType::mouseUp }) {
            platform::ui::Event e;
            e.type = type;
            e.window = w->getPlatformWindow();
            e.globalX = centre.x;
            e.globalY = centre.y;
            // The event carries the position twice, globally and relative to the window. With the
            // window at 100, 50 and the middle at 140, 80 the local position is 40, 30.
            e.x = centre.x - frame.x;
            e.y = centre.y - frame.y;
            e.button = 1;
            // The pressed-button state is 1 while the mouse goes down and 0 once it is up.
            e.buttons = type == platform::ui::EventType::mouseDown ? 1 : 0;
            e.clickCount = 1;
            pluginUIHeadless().inject(e);
        }
        // Pumping after both halves are queued lets the window see a complete click.
        pluginUIPump();
    }

    static std::vector<int32_t> keysOf(VstSamplerPatch* patch)
    {
        std::vector<int32_t> keys;
        for (int32_t i = 0; i < patch->getSampleCount(); ++i)
            keys.push_back(patch->getSample(i)->keyLow);
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    VstSamplerPatch* p = nullptr;
    // Counts the dialogs that ran, so a test can tell one that was refused from one that was not
    // opened.
    int32_t dialogs = 0;
};

} // namespace

// ---- the import dialog

TEST_F(ImportDialogs, MergeInsertAndEmptyProgramsAreAGroupOfAtMostOne)
{
    struct Case
    {
        std::vector<std::pair<int32_t, int32_t>> edits; // tag, value
        int32_t merge, insert, empty, mode;
    };
    using D = VstImportDialog;
    // Merge is on at the start, and switching on one of the three switches the others off.
    // Switching the active one off leaves none: useEmpty on and off again does not bring merge
    // back, which gives mode 0. Modes 1, 2 and 3 stand for merge, insert and empty.
    const Case cases[] = {
        { {}, 1, 0, 0, 1 },
        { { { D::kUseEmpty, 1 } }, 0, 0, 1, 3 },
        { { { D::kUseEmpty, 1 }, { D::kMerge, 1 } }, 1, 0, 0, 1 },
        { { { D::kInsertAtTarget, 1 } }, 0, 1, 0, 2 },
        { { { D::kMerge, 0 } }, 0, 0, 0, 0 },
        { { { D::kUseEmpty, 1 }, { D::kUseEmpty, 0 } }, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        auto* dialog = new VstImportDialog(sampler, "simpleImportDialog");
        for (const auto& [tag, value] : c.edits)
            dialog->getValues().setValueNotifyOf(tag, value);
        EXPECT_EQ(dialog->getValues().getValueOf(D::kMerge), c.merge);
        EXPECT_EQ(dialog->getValues().getValueOf(D::kInsertAtTarget), c.insert);
        EXPECT_EQ(dialog->getValues().getValueOf(D::kUseEmpty), c.empty);
        EXPECT_EQ(dialog->getImportMode(), c.mode);
        dialog->release();
    }
}

TEST_F(ImportDialogs, TheTargetListNamesEveryProgramAndStartsOnTheFocusProgram)
{
    slot(2)->setName("Strings");
    // The focus has to move before the dialog is built, since its starting choice is taken from
    // there.
    sampler->setFocusPatch(slot(2));
    auto* dialog = new VstImportDialog(sampler, "simpleImportDialog");
    auto* target = cmCast<UStringListValue>(dialog->findValue("target"));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getMax() - target->getMin() + 1, 128);
    FTypes::String entry;
    target->toString(entry);
    // Entries count from one and slots from zero, so slot 2 reads "03.".
    EXPECT_STREQ(entry.text(), "03. Strings");
    dialog->selectTarget(slot(5));
    EXPECT_EQ(dialog->getTargetSlot(), 5);
    // A folder is no program: the choice stays.
    dialog->selectTarget(slot(5)->newFolder());
    EXPECT_EQ(dialog->getTargetSlot(), 5);
    dialog->release();
}

TEST_F(ImportDialogs, TheCheckBoxesAreRememberedOnlyWhenTheDialogWasConfirmed)
{
    // Switches folders on and sharing off, then confirms, so both directions of change have to be
    // remembered.
    whenDialog([](UWindow* w) {
        press(w, "createFolders");
        controlFor(w, "shareSamples")->getValue()->setValueNotify(0);
        press(w, "ok");
    });
    auto* first = new VstImportDialog(sampler, "simpleImportDialog2");
    EXPECT_TRUE(first->run("Import"));
    first->release();

    // Changed, then left with the close box: nothing of it stays.
    whenDialog([](UWindow* w) {
        controlFor(w, "createFolders")->getValue()->setValueNotify(0);
        press(w, "useEmpty");
    });
    auto* second = new VstImportDialog(sampler, "simpleImportDialog2");
    EXPECT_FALSE(second->run("Import"));
    second->release();
    EXPECT_EQ(dialogs, 2);

    // This dialog is built but not run, so its state comes from what was stored. Folders on and
    // sharing off are from the confirmed dialog; createFXP was touched by neither, and merge mode
    // shows that useEmpty was dropped.
    auto* third = new VstImportDialog(sampler, "simpleImportDialog2");
    EXPECT_TRUE(third->isOn(VstImportDialog::kCreateFolders));
    EXPECT_FALSE(third->isOn(VstImportDialog::kShareSamples));
    EXPECT_TRUE(third->isOn(VstImportDialog::kCreateFXP));
    EXPECT_EQ(third->getImportMode(), 1);
    third->release();
}

TEST_F(ImportDialogs, LoadingAProgramIntoAFilledOneAsksWhereAndTakesTheChosenProgram)
{
    // The file holds a zone on key 20 and the filled program one on key 1, so the keys show which
    // program took the import.
    VstSamplerPatch* source = slot(10);
    addZone(64, 20, 20, source);
    const std::string fxp = folder.file("one.fxp");
    ASSERT_TRUE(sampler->saveProgramFile(VstPath(fxp.c_str()), source));
    addZone(64, 1, 1, p);
    platform::dialogs::script::answerFiles({ fxp });
    std::string title;
    whenDialog([&](UWindow* w) {
        title = w->getName() ? w->getName() : "";
        // Chooses slot 4 and turns merge off, so the file must replace nothing in p and arrive in
        // slot 4 alone.
        controlFor(w, "target")->getValue()->setValueNotify(4);
        controlFor(w, "merge")->getValue()->setValueNotify(0);
        press(w, "ok");
    });
    EXPECT_TRUE(ed()->loadProgramFilesAsked(p, false));
    EXPECT_EQ(title, "Import");
    EXPECT_EQ(keysOf(p), (std::vector<int32_t> { 1 }));
    EXPECT_EQ(keysOf(slot(4)), (std::vector<int32_t> { 20 }));
}

// ---- the mapping dialog

TEST_F(ImportDialogs, TheMappingDialogKeepsTheRangeOnKeysOfTheChosenKind)
{
    struct Case
    {
        int32_t mode, low, high;
        int32_t wantLow, wantHigh;
    };
    // White keys are sought downwards, 61 to 60, and black ones upwards: from 64 the search passes
    // 65 and stops at 66. Above 126 there is no black key left, so 127 goes down instead. An end
    // below the start is raised to it, as 50, 40 becomes 50, 50.
    const Case cases[] = {
        { 3, 61, 61, 60, 60 },   // white keys from C#3: C3
        { 4, 64, 64, 66, 66 },   // black keys from E3: F#3
        { 4, 60, 60, 61, 61 },   // black keys from C3: C#3
        { 4, 71, 71, 73, 73 },   // from B3: C#4
        { 0, -1, -1, 36, 36 },   // no key known: C1
        { 0, 50, 40, 50, 50 },   // the end follows the start
        { 5, 40, 44, 40, 44 },   // a stacked range stays
        { 4, 127, 127, 126, 126 } // no black key above the top
    };
    for (const Case& c : cases) {
        VstZoneRanges range;
        range.keyLow = c.low;
        range.keyHigh = c.high;
        range.velocityLow = 10;
        range.velocityHigh = 20;
        // The range is adjusted on construction, so the dialog need not run. The velocities must
        // come through untouched.
        auto* dialog = new VstMappingDialog(range, c.mode, true);
        const VstZoneRanges out = dialog->getKeyRange();
        EXPECT_EQ(out.keyLow, c.wantLow) << "mode " << c.mode << " from " << c.low;
        EXPECT_EQ(out.keyHigh, c.wantHigh) << "mode " << c.mode << " from " << c.low;
        EXPECT_EQ(out.velocityLow, 10);
        EXPECT_EQ(dialog->getMappingMode(), c.mode);
        dialog->release();
    }
}

TEST_F(ImportDialogs, OneMappingModeIsAlwaysOnAndOnlyRangesOfLayersHaveAnEnd)
{
    VstZoneRanges range;
    // Starting on 61, a black key, makes the later switch to white keys visible in the range.
    range.keyLow = range.keyHigh = 61;
    auto* dialog = new VstMappingDialog(range, 0, false);
    UValueContainer& v = dialog->getValues();
    EXPECT_FALSE(cmCast<UValue>(v.findValue("noteEnd"))->isEnabled());
    // Switching the active mode off has no effect, as with radio buttons; it goes off when another
    // mode is chosen.
    v.setValueNotifyOf("chroma", 0);
    EXPECT_EQ(v.getValueOf("chroma"), 1) << "the chosen mode stays chosen";
    v.setValueNotifyOf("whiteKeys", 1);
    EXPECT_EQ(v.getValueOf("chroma"), 0);
    EXPECT_EQ(dialog->getMappingMode(), 3);
    EXPECT_EQ(dialog->getKeyRange().keyLow, 60) << "choosing white keys moves C#3 to C3";
    v.setValueNotifyOf("velocity", 1);
    EXPECT_TRUE(cmCast<UValue>(v.findValue("octaveEnd"))->isEnabled());
    // Octave and note are set apart: the end was on 60, which is 5 * 12 + 0, and octave 6 with the
    // same note gives 72.
    v.setValueNotifyOf("octaveEnd", 6);
    EXPECT_EQ(dialog->getKeyRange().keyHigh, 72);
    dialog->release();
}

TEST_F(ImportDialogs, TheProgramMenuImportMapsWithTheChoicesMadeInTheMappingDialog)
{
    std::vector<std::string> files;
    for (int32_t i = 0; i < 3; ++i)
        files.push_back(wave(("map" + std::to_string(i) + ".wav").c_str(), 64));
    platform::dialogs::script::answerFiles(files);
    // Stores mode 0 beforehand, so the 3 found afterwards must come from the dialog.
    VstSettingsGroup("import").setInt("LastMappingMode", 0);
    std::string title;
    whenDialog([&](UWindow* w) {
        title = w->getName() ? w->getName() : "";
        press(w, "whiteKeys");
        // Turned off so that the chosen keys decide the mapping, and so that its stored value can
        // be checked too.
        controlFor(w, "useRootKey")->getValue()->setValueNotify(0);
        press(w, "ok");
    });
    VstZoneRanges range;
    range.keyLow = range.keyHigh = 61;
    EXPECT_TRUE(ed()->importSamples(p, range, false));
    EXPECT_EQ(title, "Mapping");
    // The start moves from 61 down to 60, and the next white keys are 62 and 64.
    EXPECT_EQ(keysOf(p), (std::vector<int32_t> { 60, 62, 64 }));
    int32_t stored = -1;
    VstSettingsGroup("import").getInt("LastMappingMode", stored);
    EXPECT_EQ(stored, 3);
    // The variable still holds 3 from the read before, so 0 proves that this setting was found and
    // stored.
    VstSettingsGroup("import").getInt("LastUseKeyRoot", stored);
    EXPECT_EQ(stored, 0);
}

TEST_F(ImportDialogs, TheMappingDialogTakesTheUsersClicks)
{
    std::vector<std::string> files;
    for (int32_t i = 0; i < 2; ++i)
        files.push_back(wave(("click" + std::to_string(i) + ".wav").c_str(), 64));
    platform::dialogs::script::answerFiles(files);
    bool ended = false;
    // Sets its own runner instead of using whenDialog, because it must ask whether the OK click
    // ended the loop before anything else ends it.
    UController::setModalLoopRunner([&](UWindow* w) {
        ++dialogs;
        click(w, "blackKeys");
        click(w, "ok");
        ended = gController->isModalLoopEnded(w);
        // If the click did not end the loop it is ended here, so the test fails on its check
        // instead of hanging.
        if (!ended)
            gController->endModal(w);
    });
    VstZoneRanges range;
    range.keyLow = range.keyHigh = 64;
    EXPECT_TRUE(ed()->importSamples(p, range, false));
    // The runner refers to locals of this test, so it is removed before they go out of scope.
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(ended) << "the OK button closes the dialog";
    // Black keys from E3: F#3, then G#3.
    EXPECT_EQ(keysOf(p), (std::vector<int32_t> { 66, 68 }));
}

TEST_F(ImportDialogs, AMappingDialogLeftWithoutOkImportsNothing)
{
    platform::dialogs::script::answerFiles({ wave("gone.wav", 64) });
    // The first dialog is left by its cancel button, the second without any button. Both must stop
    // the import after the files were already chosen.
    whenDialog([](UWindow* w) { press(w, "cancel"); });
    VstZoneRanges range;
    range.keyLow = range.keyHigh = 48;
    EXPECT_FALSE(ed()->importSamples(p, range, false));
    platform::dialogs::script::answerFiles({ wave("gone2.wav", 64) });
    // Escape or the close box: the loop ends without either button.
    whenDialog([](UWindow*) {});
    EXPECT_FALSE(ed()->importSamples(p, range, false));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(p->getSampleCount(), 0);
}

// ---- progress

TEST_F(ImportDialogs, TheProgressDialogShowsBarsAndLinesAndItsAbortCancels)
{
    // Declared outside the block, so the flag outlives the dialog that holds its address.
    bool cancel = false;
    {
        VstProgressDialog progress("Work", &cancel, 1, true);
        UProgressDialog* dialog = progress.getDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isKindOf("UMultiStepProgressDialog"));
        // Overall progress and step are separate: 4 of 10 on one bar, 2 of 3 on the other, each
        // with its own text line.
        progress.setMax(10);
        progress.setValue(4);
        progress.setStatusText("copying");
        progress.setStepMax(3);
        progress.setStep(2);
        progress.setStepText("second");
        EXPECT_EQ(dialog->valueNamed("progress")->getValue(), 4);
        EXPECT_EQ(dialog->valueNamed("progressstepbar")->getValue(), 2);
        FTypes::String text;
        dialog->valueNamed("info")->toString(text);
        EXPECT_STREQ(text.text(), "copying");
        dialog->valueNamed("step")->toString(text);
        EXPECT_STREQ(text.text(), "second");
        EXPECT_EQ(progress.getStep(), 2);
        EXPECT_FALSE(progress.isCancelled());
        // Plays a press of the abort button; the notification is what carries it to the progress
        // object.
        dialog->valueNamed("abort")->setValueNotify(1);
        EXPECT_TRUE(progress.isCancelled());
        EXPECT_TRUE(cancel) << "the caller's flag is set too";
    }
    // Without a flag or several steps, the dialog is of the plain kind, yet the step number can
    // still be read back.
    VstProgressDialog single("One", nullptr, 0, false);
    single.setStep(3);
    EXPECT_EQ(single.getStep(), 3) << "remembered on a single dialog as well";
    EXPECT_FALSE(single.getDialog()->isKindOf("UMultiStepProgressDialog"));
}

TEST_F(ImportDialogs, CancelWhileSamplesAreCopiedKeepsWhatWasWrittenAndWritesNoBank)
{
    addZone(64, 10, 20);
    p->setName("First");
    addZone(64, 30, 40, slot(2));
    slot(2)->setName("Second");
    // The second program's first sample cancels.
    ed()->cancelProgressOn = "(z1.wav)";
    const std::string out = folder.file("Out");
    platform::dialogs::script::answerFiles({ out });
    full()->interpretCommand("Global", "Save All Programs with Samples");
    // The first program was finished before the cancel and stays on disk. The second gets no
    // program file, and the bank, which comes after the programs, is not begun.
    EXPECT_TRUE(dialogsTestExists(out + "/First.fxp"));
    EXPECT_TRUE(dialogsTestExists(out + "/First/z0.wav"));
    EXPECT_FALSE(dialogsTestExists(out + "/Second.fxp"));
    EXPECT_FALSE(dialogsTestExists(out + "/Out.fxb"));
    EXPECT_EQ(countAlerts(), 0) << "a cancelled export says nothing of \"Nothing to archive.\"";
    EXPECT_EQ(std::count(ed()->progressLog.begin(), ed()->progressLog.end(), "Exporting bank... please wait"), 0);
}

TEST_F(ImportDialogs, ACancelledCopySavesTheProgramWithItsOwnSamples)
{
    VstSample* zone = addZone(64, 10, 20);
    // Copied into a string, because removing the zones below ends the use of this one.
    const std::string original = zone->getSamplePath()->getCString();
    p->setName("Grand");
    // Matches the status line shown while a sample is copied, so the cancel comes at the first
    // one.
    ed()->cancelProgressOn = "Current Sample";
    const std::string file = folder.file("Grand.fxp");
    platform::dialogs::script::answerFiles({ file });
    ASSERT_TRUE(ed()->saveProgram(p, true, true));
    // The program is emptied first, so the zone and path checked below can come only from the
    // saved file.
    p->removeAll(true);
    ASSERT_TRUE(sampler->loadProgramFile(VstPath(file.c_str()), p, false));
    ASSERT_EQ(p->getSampleCount(), 1);
    EXPECT_EQ(std::string(p->getSample(0)->getSamplePath()->getCString()), original);
}

} // namespace controllerstest
