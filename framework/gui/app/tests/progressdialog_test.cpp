/*
 * Drives progress dialogs, the controller's busy dialog and the component service on a virtual
 * clock, so every time limit is hit by moving the clock and not by waiting. Most tests build a
 * dialog, change its values or hand it keys, then read back the texts, counters and flags that
 * result. The clock and the redraw and event-turn counters are shared across dialogs, which is why
 * tests set or reset them just before measuring. The service tests reach the same dialogs through
 * calls that return a status, 0 meaning success.
 */
#include "progress_test_support.h"

#include "framework/core/fdependencies.h"
#include "framework/core/fhostclasses.h"
#include "framework/gui/app/uplugprogress.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/utextview.h"

#include <vector>

#include <cmath>
#include <string>

namespace {

class ProgressDialogs : public ProgressFixture
{
protected:
    // Moves the clock so that an estimate of fraction f reads s seconds.
    void estimateAt(UProgressDialog* dialog, uint32_t seconds, float f, uint32_t startTicks)
    {
        // The estimate is elapsed * (1 - f) / f, solved here for elapsed. 42 s at 0.5 needs 42 s
        // elapsed; 437 s at 0.02 needs about 8.9 s. f must lie strictly between 0 and 1, and
        // startTicks must be the time at which the dialog was built.
        double elapsed = double(seconds) * f / (1.0 - f);
        ui->setTime(startTicks + uint32_t(std::lround(elapsed * 1000.0)));
        dialog->updateTimeEstimate(f);
    }
};

TEST_F(ProgressDialogs, EventTurnsAreRateLimited)
{
    auto* dialog = new UProgressDialog("Work", nullptr, 0);
    dialog->show();
    // Showing the dialog may already count redraws or event turns, so the counters restart here,
    // after show().
    UProgressDialog::resetKeepAlive();
    UValue* progress = dialog->valueNamed("progress");
    progress->setMax(100000);
    // One change per millisecond for a second: 1000 / 250 gives at most 4 event turns and 1000 /
    // 30 at most 33 redraws. The lower bounds leave slack for where the intervals happen to fall,
    // yet still fail if updates stop.
    for (int32_t ms = 1; ms <= 1000; ms++) {
        ui->advance(1);
        progress->setValue(ms);
    }
    EXPECT_GE(UProgressDialog::getEventTurnCount(), 3);
    EXPECT_LE(UProgressDialog::getEventTurnCount(), 4) << "at most every 250 ms";
    EXPECT_GE(UProgressDialog::getRedrawCount(), 20);
    EXPECT_LE(UProgressDialog::getRedrawCount(), 33) << "at most every 30 ms";

    // A held mouse button: every change pumps.
    platform::ui::Event down;
    down.type = platform::ui::EventType::mouseDown;
    down.window = dialog->getPlatformWindow();
    down.button = 1;
    down.buttons = 1;
    ui->inject(down);
    UProgressDialog::resetKeepAlive();
    // The clock stands still in this loop, so the 250 ms limit alone could not allow 20 turns; the
    // held button has to lift it.
    for (int32_t i = 0; i < 20; i++)
        progress->setValue(2000 + i);
    EXPECT_EQ(UProgressDialog::getEventTurnCount(), 20);
    dialog->close();
}

TEST_F(ProgressDialogs, TwoValuesWithinThirtyMillisecondsOfARedrawRedrawOnce)
{
    auto* dialog = new UProgressDialog("Work", nullptr, 0);
    dialog->show();
    UValue* progress = dialog->getMainBar()->getValue();
    ASSERT_TRUE(progress->isKindOf("UProgressIntValue"));
    progress->setMax(1000);
    UProgressDialog::resetKeepAlive();
    const int32_t before = UProgressDialog::getRedrawCount();
    // The changes come 31, 41, 51 and 66 ms after the reset. The first redraws; the next two are
    // 10 and 20 ms behind it and do not; the last is 35 ms behind it and does. The interval is
    // measured from the last redraw, not from the last change.
    ui->advance(31);
    progress->setValue(1);
    EXPECT_EQ(UProgressDialog::getRedrawCount(), before + 1) << "past 30 ms: a redraw step";
    ui->advance(10);
    progress->setValue(2);
    ui->advance(10);
    progress->setValue(3);
    EXPECT_EQ(UProgressDialog::getRedrawCount(), before + 1) << "both within 30 ms of that step";
    ui->advance(15);
    progress->setValue(4);
    EXPECT_EQ(UProgressDialog::getRedrawCount(), before + 2);
    dialog->close();
}

TEST_F(ProgressDialogs, KeysCancelOnlyWithAFlagAndAreAllSwallowed)
{
    struct Case
    {
        UKeyCode key;
        bool withFlag;
        bool cancels;
    } cases[] = {
        { UKeyCode(0, 6, 0), true, true },
        { UKeyCode('.', 0, UKeyCode::kCommand), true, true },
        { UKeyCode('.', 0, UKeyCode::kCommand | UKeyCode::kOption), true, false },
        { UKeyCode('.', 0, 0), true, false },
        { UKeyCode('a', 0, 0), true, false },
        { UKeyCode(0, 6, 0), false, false },
        { UKeyCode('.', 0, UKeyCode::kCommand), false, false },
    };
    for (const auto& c : cases) {
        // Each case gets its own flag and dialog, so a cancel in one row cannot make a later row
        // pass. The key goes straight to onKeyDown, which returns true even for keys that cancel
        // nothing; without a flag, isCanceled() stays false as well.
        bool flag = false;
        auto* dialog = new UProgressDialog("Keys", c.withFlag ? &flag : nullptr, 0);
        EXPECT_TRUE(dialog->onKeyDown(c.key));
        EXPECT_EQ(flag, c.cancels);
        EXPECT_EQ(dialog->isCanceled(), c.cancels);
        dialog->close();
    }
}

TEST_F(ProgressDialogs, AbortButtonAppearsWithTheFlagAndCancels)
{
    auto* dialog = new UProgressDialog("Work", nullptr, 0);
    int32_t before = dialog->getSubviewCount();
    EXPECT_FALSE(dialog->checkCondition("canCancel"));
    bool flag = true;
    dialog->setCancelFlag(&flag);
    EXPECT_EQ(dialog->getSubviewCount(), before + 1) << "the Abort button";
    EXPECT_TRUE(dialog->checkCondition("canCancel"));
    EXPECT_FALSE(dialog->checkCondition("other"));
    dialog->setCancelFlag(&flag);
    EXPECT_EQ(dialog->getSubviewCount(), before + 1) << "only the first flag adds it";
    // Cleared first, so that the true checked below can come from the abort value alone.
    flag = false;
    UValue* abort = dialog->valueNamed("abort");
    // Setting the value and then notifying its target plays the part of a press on the button,
    // without needing its position or a mouse event.
    abort->setValue(1);
    abort->notifyTarget();
    EXPECT_TRUE(flag);
    EXPECT_TRUE(dialog->isCanceled());
    dialog->close();
}

TEST_F(ProgressDialogs, TemplateViewsAreRecognisedByNameAndClass)
{
    auto* dialog = new UProgressDialog("Skin", nullptr, UProgressDialog::kIndeterminate);
    auto* other = new UView(FTypes::Rect(0, 0, 10, 10), "x");
    dialog->addView(other);
    UProgressBar* builtIn = dialog->getMainBar();
    // The name matches but the class does not: the view is handed back unchanged and the built-in
    // bar stays the main one. Both name and class must fit before a template view takes over a
    // role.
    EXPECT_EQ(dialog->onViewCreated(other, "progress"), other);
    EXPECT_EQ(dialog->getMainBar(), builtIn) << "not a progress bar";
    auto* bar = new UProgressBar(FTypes::Rect(0, 0, 100, 20), 0);
    dialog->addView(bar);
    dialog->onViewCreated(bar, "progress");
    EXPECT_EQ(dialog->getMainBar(), bar);
    // The bar was built with style 0, so the dialog must have passed its own style on when
    // adopting it.
    EXPECT_EQ(bar->getStyle(), UProgressDialog::kIndeterminate);

    auto* abort = new UTextButton(FTypes::Rect(0, 30, 80, 50), 0, dialog->valueNamed("abort"), "Abort");
    dialog->addView(abort);
    dialog->onViewCreated(abort, "abort");
    EXPECT_EQ(dialog->getAbortControl(), abort);
    // No cancel flag is set yet, so the adopted control is hidden until setCancelFlag() gives it
    // something to do.
    EXPECT_FALSE(abort->getFlags() & UView::kVisible);
    // Counted after the template's control was added, so an unchanged count means the dialog
    // reused it.
    int32_t count = dialog->getSubviewCount();
    bool flag = false;
    dialog->setCancelFlag(&flag);
    EXPECT_EQ(dialog->getSubviewCount(), count) << "the template's control is shown, no button added";
    EXPECT_TRUE(abort->getFlags() & UView::kVisible);
    dialog->close();
}

TEST_F(ProgressDialogs, OnlyTheOwnerClosesAndTheControllerKnowsIt)
{
    bool flag = false;
    auto* dialog = new UProgressDialog(nullptr, &flag, 0);
    // A null title falls back to "Progress", both as the window name and in the title value.
    EXPECT_STREQ(dialog->getName(), "Progress");
    EXPECT_EQ(textOf(dialog, "title"), "Progress");
    EXPECT_TRUE(dialog->show());
    EXPECT_EQ(gController->getModalProgressWindow(), dialog);
    // A request to close is refused and leaves the window visible; close(), called by the code
    // that owns the dialog, does end it and also clears the controller's modal progress window.
    EXPECT_FALSE(dialog->requestClose());
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
    EXPECT_EQ(gController->getModalProgressWindow(), nullptr);
}

TEST_F(ProgressDialogs, TheBuiltInLinesAreTextViewsFollowingTheirValues)
{
    struct Case
    {
        bool multiStep;
        int32_t flags;
        size_t lines;
    };
    // The status line is there in every row, kShowTime adds one line, and the multi-step dialog
    // adds another: 1, 1 + 1, 1 + 1 + 1. The status line comes first among the subviews and the
    // step line last, which the checks on lines[0] and lines.back() rely on.
    for (const Case& c : { Case { false, 0, 1 }, Case { false, UProgressDialog::kShowTime, 2 },
                           Case { true, UProgressDialog::kShowTime, 3 } }) {
        UProgressDialog* dialog = c.multiStep ? new UMultiStepProgressDialog("Steps", nullptr, c.flags)
                                              : new UProgressDialog("Work", nullptr, c.flags);
        EXPECT_TRUE(dialog->isKindOf("UModalDialog"));
        std::vector<UTextView*> lines;
        for (UView* v : *dialog->getSubviews())
            if (auto* line = cmCast<UTextView>(v))
                lines.push_back(line);
        ASSERT_EQ(lines.size(), c.lines) << c.multiStep << " " << c.flags;
        EXPECT_EQ(lines[0]->getTextFlags(), 0x2001) << "the status line shortens in the middle";
        dialog->setStatusText("Scanning Drums");
        // Lines follow their values with the deferred notices a redraw delivers.
        gDependencies->flushDeferred(nullptr);
        EXPECT_STREQ(lines[0]->getName(), "Scanning Drums");
        if (c.multiStep) {
            // The downcast is valid only because multiStep also chose the class built above.
            static_cast<UMultiStepProgressDialog*>(dialog)->setStepText("Step 2");
            gDependencies->flushDeferred(nullptr);
            EXPECT_STREQ(lines.back()->getName(), "Step 2");
            EXPECT_EQ(lines.back()->getTextFlags(), 1);
        }
        dialog->release();
    }
}

TEST_F(ProgressDialogs, UserCanceledTakesOnlyAWaitingCancelKey)
{
    struct Case
    {
        const char* key;
        int32_t modifiers;
        bool cancels;
    };
    const Case cases[] = {
        { "Escape", 0, true },
        { "Escape", platform::ui::kShift, true },
        { "period", platform::ui::kCommand, true },
        { "period", 0, false },
        { "period", platform::ui::kCommand | platform::ui::kOption, false },
        { "a", platform::ui::kCommand, false },
    };
    for (const Case& c : cases) {
        // The click is queued ahead of the key, so userCanceled() has to look past it. A cancel
        // key is taken out, leaving 1 event; with another key both remain, leaving 2.
        platform::ui::Event other;
        other.type = platform::ui::EventType::mouseDown;
        other.button = 1;
        ui->inject(other);
        platform::ui::Event key;
        key.type = platform::ui::EventType::keyDown;
        key.keysym = platform::ui::keysymFromName(c.key);
        key.modifiers = c.modifiers;
        ui->inject(key);
        EXPECT_EQ(gController->userCanceled(), c.cancels) << c.key << " " << c.modifiers;
        EXPECT_FALSE(gController->userCanceled()) << "a cancel key counts once";
        EXPECT_EQ(ui->pendingEvents(), c.cancels ? 1u : 2u) << "the click stays queued";
        platform::ui::Event drained;
        // Empties the queue so that the next row's count starts from nothing.
        while (ui->nextEvent(drained, 0)) {
        }
    }
}

TEST_F(ProgressDialogs, AFlushOfUpdatesDrawsAtMostOneWindowAndLeavesInputQueued)
{
    auto* dialog = new UProgressDialog("Work", nullptr, 0);
    dialog->show();
    platform::ui::Event drained;
    // Showing the window can queue events of its own; they are drained so that the counts below
    // cover just the key and the draw event.
    while (ui->nextEvent(drained, 0)) {
    }
    platform::ui::Event key;
    key.type = platform::ui::EventType::keyDown;
    key.keysym = 'a';
    ui->inject(key);
    // Queues a draw event behind the key. The flush must reach it without consuming or reordering
    // the input in front, or keystrokes would be lost during long work.
    ui->invalidate(dialog->getPlatformWindow(), { 0, 0, 10, 10 });
    ASSERT_EQ(ui->pendingEvents(), 2u);
    gController->flushUpdates();
    ASSERT_EQ(ui->pendingEvents(), 1u);
    ASSERT_TRUE(ui->nextEvent(drained, 0));
    EXPECT_EQ(drained.type, platform::ui::EventType::keyDown) << "only the draw event went";
    dialog->close();
}

TEST_F(ProgressDialogs, EstimateTexts)
{
    struct Case
    {
        uint32_t seconds;
        float fraction;
        const char* text;
    } cases[] = {
        { 3725, 0.5f, "Estimated Time Remaining: 1hour 02minutes" },
        { 75, 0.5f, "Estimated Time Remaining: 1minutes 15sec" },
        { 42, 0.5f, "Estimated Time Remaining: 42sec" },
        { 437, 0.005f, "Estimated Time Remaining: 7minutes 10sec" },
        { 437, 0.02f, "Estimated Time Remaining: 7minutes 15sec" },
    };
    for (const auto& c : cases) {
        // Set before the dialog is built, because its clock starts then and estimateAt() counts
        // from the same 100000.
        ui->setTime(100000);
        auto* dialog = new UProgressDialog("Time", nullptr, UProgressDialog::kShowTime);
        estimateAt(dialog, c.seconds, c.fraction, 100000);
        EXPECT_EQ(textOf(dialog, "time"), c.text) << c.seconds;
        dialog->close();
    }
}

TEST_F(ProgressDialogs, EstimateIgnoresSmallRisesAndTheFirstHalfSecond)
{
    ui->setTime(100000);
    auto* dialog = new UProgressDialog("Time", nullptr, UProgressDialog::kShowTime);
    ui->setTime(100400);
    dialog->updateTimeEstimate(0.5f);
    EXPECT_EQ(textOf(dialog, "time"), "") << "under half a second";
    EXPECT_EQ(dialog->getLastEstimate(), UProgressDialog::kNoEstimate);

    // At 600 s elapsed, fractions that read 600, 605, 607 and 590 s.
    ui->setTime(100000 + 600000);
    // With 600 s elapsed, s = 600 gives a fraction of 0.5, and a larger s gives a smaller fraction
    // and so a longer estimate.
    auto at = [&](uint32_t s) { dialog->updateTimeEstimate(float(600.0 / (double(s) + 600.0))); };
    at(600);
    EXPECT_EQ(dialog->getLastEstimate(), 600u);
    at(605);
    EXPECT_EQ(dialog->getLastEstimate(), 600u) << "a small rise is not shown";
    // Compared with the 600 still on show, not with the ignored 605: a rise of 7 gets through
    // where one of 5 did not. Measured from 605 it would be just 2.
    at(607);
    EXPECT_EQ(dialog->getLastEstimate(), 607u);
    at(590);
    EXPECT_EQ(dialog->getLastEstimate(), 590u) << "a fall always is";

    // A fraction of 0 restarts the clock.
    dialog->updateTimeEstimate(0.0f);
    ui->advance(300);
    // Only 300 ms after the restart, so the half-second rule applies again and the earlier 590
    // stays.
    dialog->updateTimeEstimate(0.5f);
    EXPECT_EQ(dialog->getLastEstimate(), 590u);
    dialog->close();
}

TEST_F(ProgressDialogs, MultiStepWithoutStepsEstimatesWithOne)
{
    ui->setTime(100000);
    auto* dialog = new UMultiStepProgressDialog(nullptr, nullptr, UProgressDialog::kShowTime);
    EXPECT_STREQ(dialog->getName(), "Progress");
    ASSERT_NE(dialog->getStepBar(), nullptr);
    // A maximum of zero steps must not spoil the overall fraction: it counts as one step, so 50 of
    // 100 is 0.5, and 42 s elapsed leaves 42 s.
    dialog->setStepMaximum(0);
    // The clock moves before setProgress(), since that call works out the estimate from the time
    // it finds.
    ui->setTime(100000 + 42000);
    dialog->setProgressMaximum(100);
    dialog->setProgress(50);
    EXPECT_EQ(textOf(dialog, "time"), "Estimated Time Remaining: 42sec");
    dialog->setStepMaximum(4);
    dialog->setStepProgress(2);
    EXPECT_EQ(dialog->getStepProgress(), 2);
    dialog->close();
}

TEST_F(ProgressDialogs, ControllerBusyDialogEndsWhenCancelled)
{
    ASSERT_EQ(gController->beginProgress("Loading"), 0);
    auto* dialog = cmCast<UProgressDialog>(gController->getModalProgressWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(textOf(dialog, "info"), "Loading");
    EXPECT_EQ(dialog->getStyleFlags(), UProgressDialog::kIndeterminate);
    EXPECT_TRUE(gController->isModal());
    EXPECT_EQ(gController->beginProgress("Again"), 4);
    // The key merely marks the dialog as cancelled. The controller takes it down in its next idle
    // pass, after which endProgress() finds nothing to end and returns 4, the same code a second
    // beginProgress() gets.
    EXPECT_TRUE(dialog->onKeyDown(UKeyCode(0, 6, 0)));
    ui->advance(20);
    gController->onIdle();
    EXPECT_EQ(gController->getModalProgressWindow(), nullptr) << "the idle pass ended it";
    EXPECT_EQ(gController->endProgress(), 4);

    // A null text is allowed and shows "Application Disabled". The dialog is fetched anew, as the
    // earlier pointer belongs to a run that has ended.
    ASSERT_EQ(gController->beginProgress(nullptr), 0);
    dialog = cmCast<UProgressDialog>(gController->getModalProgressWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(textOf(dialog, "info"), "Application Disabled");
    EXPECT_EQ(gController->endProgress(), 0);
    EXPECT_FALSE(gController->isModal());
}

// ---- The service for components ----

class PlugProgress : public ProgressFixture
{
protected:
    void TearDown() override
    {
        // Runs before the base TearDown, so a dialog left open by a test is finished while the
        // application still exists. With no dialog open, finish() just returns 5.
        if (service) {
            service->finish();
            service->release();
        }
        ProgressFixture::TearDown();
    }
    // Created along with the fixture object, before SetUp() has built the application, so
    // constructing the service must not depend on one.
    UPlugProgress* service = new UPlugProgress;
};

TEST_F(PlugProgress, EveryCallNeedsAStartedDialog)
{
    auto all = [&]() {
        // A braced list is evaluated left to right, so finish() runs last and the other calls see
        // the state as it was. Without a dialog all nine return 5.
        return std::vector<int32_t> { service->setMinimum(0),      service->setMaximum(5),      service->setValue(1),
                                      service->setText("a"),       service->setItemMaximum(3),  service->advanceItem(1),
                                      service->setItemText("b"),   service->show(),             service->finish() };
    };
    EXPECT_EQ(all(), std::vector<int32_t>(9, 5));
    EXPECT_EQ(service->start(1, "Work", nullptr), 0);
    EXPECT_EQ(service->finish(), 0);
    EXPECT_EQ(all(), std::vector<int32_t>(9, 5)) << "after finish";
}

TEST_F(PlugProgress, KindsAndASecondStart)
{
    // Kinds 1 to 3 are accepted; 0 and 4, just outside, return 1 and create no dialog.
    EXPECT_EQ(service->start(0, "x", nullptr), 1);
    EXPECT_EQ(service->start(4, "x", nullptr), 1);
    EXPECT_EQ(service->getDialog(), nullptr);
    EXPECT_EQ(service->start(3, "Busy", nullptr), 0);
    UProgressDialog* first = service->getDialog();
    EXPECT_EQ(first->getStyleFlags(), UProgressDialog::kIndeterminate);
    EXPECT_EQ(service->start(1, "Again", nullptr), 4);
    EXPECT_EQ(service->getDialog(), first);
    // With a single bar, an item maximum or item text has no place to go and returns 1.
    // advanceItem() is still accepted and moves the main bar, here from 0 to 3.
    EXPECT_EQ(service->setItemMaximum(10), 1);
    EXPECT_EQ(service->setItemText("x"), 1);
    EXPECT_EQ(service->setMaximum(10), 0);
    EXPECT_EQ(service->advanceItem(3), 0);
    EXPECT_EQ(first->getMainBar()->getValue()->getValue(), 3) << "advancing the only bar";
    EXPECT_EQ(service->finish(), 0);
}

TEST_F(PlugProgress, MultiStepRunThenSingleRun)
{
    bool cancel = false;
    ASSERT_EQ(service->start(2, "Import", &cancel), 0);
    auto* multi = static_cast<UMultiStepProgressDialog*>(service->getDialog());
    EXPECT_TRUE(service->isMultiStep());
    EXPECT_EQ(service->show(), 0);
    EXPECT_EQ(gController->getModalProgressWindow(), multi);
    // In a multi-step run the plain calls drive the step bar and step line, and the item calls
    // drive the main bar and status line. In the single run below, the same plain calls reach the
    // main bar and status line instead.
    service->setMaximum(4);
    service->setValue(2);
    service->setText("Program 3");
    service->setItemMaximum(100);
    service->advanceItem(40);
    service->setItemText("Reading");
    EXPECT_EQ(multi->getStepProgress(), 2);
    EXPECT_EQ(textOf(multi, "step"), "Program 3");
    EXPECT_EQ(textOf(multi, "info"), "Reading");
    EXPECT_EQ(multi->valueNamed("progress")->getValue(), 40);
    // The dialog was given the address of the local cancel, so it has to end before this test
    // returns.
    EXPECT_EQ(service->finish(), 0);
    EXPECT_EQ(gController->getModalProgressWindow(), nullptr);

    ASSERT_EQ(service->start(1, "Copy", nullptr), 0);
    EXPECT_FALSE(service->isMultiStep());
    service->setMaximum(10);
    service->setValue(7);
    service->setText("a.wav");
    EXPECT_EQ(service->getDialog()->valueNamed("progress")->getValue(), 7);
    // This run is left open on purpose of the fixture's TearDown(), which finishes it; it holds no
    // pointer to a local flag.
    EXPECT_EQ(textOf(service->getDialog(), "info"), "a.wav");
}

TEST_F(PlugProgress, QueryAndHostClassCreation)
{
    int32_t count = service->getRefCount();
    void* face = nullptr;
    ASSERT_EQ(service->queryInterface(IProgress::iid, &face), 0);
    // The pointer travels as void*, so it must be exactly the IProgress part of the object; the
    // cast back below would otherwise use a wrong address.
    EXPECT_EQ(face, static_cast<IProgress*>(service));
    EXPECT_EQ(service->getRefCount(), count + 1);
    // queryInterface() added a reference for the caller, which is given back here.
    static_cast<IProgress*>(face)->release();
    static const uint8_t kBytes[16] = { 0xEC, 0x01, 0xE5, 0x81, 0xCC, 0x4E, 0x4A, 0x06,
                                        0xAF, 0xD4, 0xAD, 0x62, 0xBD, 0xBD, 0xBE, 0x15 };
    // Pins the interface id byte for byte, since components find the service by it and a changed
    // byte would break the lookup.
    EXPECT_TRUE(FUID(kBytes) == IProgress::iid);

    FUnknown* made = FHostClasses::createInstance(IProgress::iid);
    ASSERT_NE(made, nullptr);
    // The factory returns the base interface for the requested id. The caller owns that reference
    // and releases it after finishing the run.
    auto* progress = static_cast<IProgress*>(made);
    EXPECT_EQ(progress->start(1, "Plug", nullptr), 0);
    EXPECT_EQ(progress->finish(), 0);
    progress->release();
}

} // namespace
