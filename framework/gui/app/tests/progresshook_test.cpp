/*
 * Pins down the contract of the progress hooks, from the bare base hook up to the dialog-backed
 * ones. The first tests need no window: they report through a hook and read the result back from
 * its values, from an outer hook or from the caller's cancel flag. The TotalProgress tests drive a
 * calculator that turns a step number and the position within that step into one overall value.
 * The DialogHooks tests use real dialogs and check when these appear and close, which hook writes
 * to which text or bar, and how a cancel travels back to the task.
 */
#include "progress_test_support.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/app/udialoghook.h"
#include "framework/gui/app/umultistepdialoghook.h"
#include "framework/gui/app/uprogresshook.h"
#include "framework/gui/app/ustepprogresshook.h"
#include "framework/gui/app/utotalprogresscalculator.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A hook that reports to values of its own, as the shell's hooks do.
class ValueHook : public UProgressHook
{
public:
    // The base class reports through these two pointers, so a hook becomes readable as soon as
    // they are set. The range of 0 to 1000 is only a start; the tests narrow it with setMin and
    // setMax.
    ValueHook()
    {
        progressValue = new UIntValue(0, 1000);
        textValue = new UStringValue;
    }
    ~ValueHook() override
    {
        // The constructor created both values, so this class gives back its own references here.
        progressValue->release();
        textValue->release();
    }

    std::string text() const
    {
        FTypes::String t;
        textValue->toString(t);
        return t.text();
    }
};

// Every report must be harmless on a hook without values: reading then gives 0 whatever was set.
// The divisor is kept in the hook itself, so it still changes from 1 to 4096.
TEST(ProgressHook, WithoutValuesReportingDoesNothing)
{
    UProgressHook hook;
    EXPECT_FALSE(hook.isActive());
    hook.setMin(5);
    hook.setMax(10);
    hook.setValue(7);
    hook.addValue(3);
    hook.setText("ignored");
    EXPECT_EQ(hook.getValue(), 0);
    EXPECT_EQ(hook.getProgressValue(), nullptr);
    EXPECT_EQ(hook.getDivisor(), 1);
    hook.setDivisor(4096);
    EXPECT_EQ(hook.getDivisor(), 4096);
}

// Brackets are counted: after two begins the first end leaves the hook active and the second one
// ends it.
TEST(ProgressHook, NestingCancelFlagAndAbortedState)
{
    UProgressHook hook;
    hook.begin();
    hook.begin();
    EXPECT_TRUE(hook.isActive());
    hook.end();
    EXPECT_TRUE(hook.isActive());
    hook.end();
    EXPECT_FALSE(hook.isActive());

    EXPECT_FALSE(hook.isCanceled()) << "no flag, no cancelling";
    bool cancel = false;
    // The hook keeps the address and reads the flag afresh at each question, so a later change of
    // the caller's variable shows without another call. The variable must therefore outlive its
    // use by the hook.
    hook.setCancelFlag(&cancel);
    EXPECT_EQ(hook.getCancelFlag(), &cancel);
    EXPECT_FALSE(hook.isCanceled());
    cancel = true;
    EXPECT_TRUE(hook.isCanceled());
    hook.setCancelFlag(nullptr);
    EXPECT_FALSE(hook.isCanceled());

    // The aborted state is a value of its own, apart from the flag.
    EXPECT_FALSE(hook.isAborted());
    hook.setAborted(true);
    EXPECT_TRUE(hook.isAborted());
    EXPECT_FALSE(hook.isCanceled());
    hook.setAborted(false);
    EXPECT_FALSE(hook.isAborted());
}

TEST(ProgressHook, ValuesTakeRangeValueAndText)
{
    ValueHook hook;
    hook.setMin(10);
    hook.setMax(20);
    hook.setValue(15);
    EXPECT_EQ(hook.getValue(), 15);
    hook.addValue(3);
    EXPECT_EQ(hook.getValue(), 18);
    // 18 + 100 would be 118, which is held at the maximum of 20; below, -4 is lifted to the
    // minimum of 10.
    hook.addValue(100);
    EXPECT_EQ(hook.getValue(), 20) << "the progress value keeps its range";
    hook.setValue(-4);
    EXPECT_EQ(hook.getValue(), 10);
    hook.setText("Copying");
    EXPECT_EQ(hook.text(), "Copying");
    // A null text is allowed and reads back as an empty one.
    hook.setText(nullptr);
    EXPECT_EQ(hook.text(), "");
}

// Each call goes in at one end and is checked at the other, so a method that kept its state in the
// proxy would show up here.
TEST(ProgressHook, ProxyForwardsEverything)
{
    ValueHook outer;
    UProgressProxyHook proxy(&outer);
    bool cancel = false;
    proxy.setCancelFlag(&cancel);
    EXPECT_EQ(outer.getCancelFlag(), &cancel);
    proxy.begin();
    EXPECT_TRUE(outer.isActive());
    EXPECT_TRUE(proxy.isActive());
    proxy.setMax(500);
    proxy.setValue(200);
    proxy.addValue(50);
    EXPECT_EQ(outer.getValue(), 250);
    EXPECT_EQ(proxy.getValue(), 250);
    proxy.setText("step");
    EXPECT_EQ(outer.text(), "step");
    proxy.setAborted(true);
    EXPECT_TRUE(outer.isAborted());
    // Set on the outer hook and read through the proxy, as the proxy must not hold a divisor of
    // its own.
    outer.setDivisor(8);
    EXPECT_EQ(proxy.getDivisor(), 8);
    cancel = true;
    EXPECT_TRUE(proxy.isCanceled());
    proxy.end();
    EXPECT_FALSE(outer.isActive());
}

TEST(ProgressHook, LocalHookCountsFromItsBase)
{
    ValueHook outer;
    outer.setMax(1000);
    outer.setText("Extracting");
    outer.setValue(300);
    // The base is the outer position at which this file starts, so the local value is the outer
    // value less 300 and begins at 0.
    UFileArchiveLocalHook local(&outer, 300);
    EXPECT_EQ(local.getValue(), 0);

    // What one file's copy does to its hook.
    local.begin();
    // The local range must stop here. Passed on, a maximum of 120 would hold the outer value at
    // 120 and lose the 300 already done.
    local.setMin(0);
    local.setMax(120);
    local.setText("Copying File: a.wav");
    local.setValue(0);
    // Local 100 is outer 400, and the 20 added below bring it to 420, which reads locally as 120.
    local.setValue(100);
    local.addValue(20);
    local.end();

    EXPECT_EQ(outer.getValue(), 420) << "the file's bytes extend the whole job";
    EXPECT_EQ(local.getValue(), 120);
    EXPECT_EQ(outer.text(), "Extracting") << "the file's text is not shown";
    EXPECT_EQ(outer.getProgressValue()->getMax(), 1000) << "nor its range";
    EXPECT_FALSE(outer.isActive());

    bool cancel = true;
    outer.setCancelFlag(&cancel);
    EXPECT_TRUE(local.isCanceled());
}

// In these cases the scale is the smallest power of ten that brings the total down to 2147483647
// or less. 30000000000 / 10 is 3000000000 and still too large, so its scale is 100.
TEST(ProgressHook, ScaleBringsLargeTotalsIntoThirtyOneBits)
{
    struct Case
    {
        int64_t total;
        int32_t scale;
    } cases[] = {
        { 0, 1 }, { 2147483647, 1 }, { 2147483648LL, 10 }, { 5000000000LL, 10 }, { 30000000000LL, 100 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UProgressHook::scaleFor(c.total), c.scale) << c.total;
    ValueHook hook;
    hook.setScale(UProgressHook::scaleFor(5000000000LL));
    // The division is done in 64 bits and only the quotient is narrowed. Casting the total first
    // would lose its upper bits.
    hook.setMaximum(int32_t(5000000000LL / hook.getScale()));
    EXPECT_EQ(hook.getProgressValue()->getMax(), 500000000);
}

TEST(ProgressHook, IndeterminateStateAndCancelSetTheSharedFlag)
{
    UProgressHook hook;
    EXPECT_FALSE(hook.isIndeterminate());
    hook.setIndeterminate(true);
    EXPECT_TRUE(hook.isIndeterminate());
    hook.cancel(); // no flag: nothing to set
    bool flag = false;
    hook.setCancelFlag(&flag);
    // Cancelling writes to the caller's flag, so the task that owns the flag and the hook that
    // reads it agree.
    hook.cancel();
    EXPECT_TRUE(flag);
    EXPECT_TRUE(hook.isCanceled());
}

// Each test gets fresh values. The calculator is a local of the test body and so is gone before
// TearDown releases the values it works on.
class TotalProgress : public ::testing::Test
{
protected:
    void TearDown() override
    {
        step->release();
        total->release();
    }
    UIntValue* step = new UIntValue(0, 100);
    UIntValue* total = new UIntValue(0, 1);
};

// Each step is worth 10000 units of the total, so four steps make 40000. Step 2 at half way gives
// 2 * 10000 + 5000 = 25000, and 25000 / 40000 is 0.625.
TEST_F(TotalProgress, StepAndItsPositionMakeTheTotal)
{
    UTotalProgressCalculator calc(step, total);
    calc.setStepCount(4);
    EXPECT_EQ(total->getMax(), 40000);
    calc.setStep(2);
    step->setValue(50);
    // The change of the step value reaches the calculator as a deferred update, so the total is
    // read only after the flush.
    gDependencies->flushDeferred(nullptr);
    EXPECT_FLOAT_EQ(total->getNormalized(), 0.625f);
    // Steps count from 0, so the last of four is 3. Both a direct set and nextStep stop there.
    calc.setStep(9);
    EXPECT_EQ(calc.getCurrentStep(), 3) << "capped at the last step";
    calc.nextStep();
    EXPECT_EQ(calc.getCurrentStep(), 3);
    // A count of 0 is raised to 1, which keeps the total's range from being empty, and the current
    // step falls back to the only one left, 0.
    calc.setStepCount(0);
    EXPECT_EQ(calc.getStepCount(), 1);
    EXPECT_EQ(total->getMax(), 10000);
    EXPECT_EQ(calc.getCurrentStep(), 0);
}

// The counter's maximum gives the number of steps and its value the current step, so one value of
// 3 in 0 to 5 sets both.
TEST_F(TotalProgress, StepCounterGivesStepsAndTheCurrentStep)
{
    UTotalProgressCalculator calc(step, total);
    auto* counter = new UIntValue(0, 5);
    counter->setValue(3);
    calc.setStepCounter(counter);
    EXPECT_EQ(calc.getStepCount(), 5);
    EXPECT_EQ(calc.getCurrentStep(), 3);
    EXPECT_EQ(total->getMax(), 50000);
    counter->setValue(4);
    // Later moves of the counter arrive deferred as well; only the attaching above takes effect at
    // once.
    gDependencies->flushDeferred(nullptr);
    EXPECT_EQ(calc.getCurrentStep(), 4);
    step->setValue(0);
    step->setValue(100);
    // The last step at its end is 4 * 10000 + 10000 = 50000, the whole of the total.
    gDependencies->flushDeferred(nullptr);
    EXPECT_FLOAT_EQ(total->getNormalized(), 1.0f);
    counter->release();
}

using DialogHooks = ProgressFixture;

// The outermost bracket owns the dialog: the first begin shows it, the inner pair leaves it alone,
// and the last end closes it. After that the hook answers null, and a dialog pointer fetched
// earlier must not be used any more.
TEST_F(DialogHooks, NestedBracketsShowOnceAndCloseOnce)
{
    UDialogHook hook("Scanning", "Starting", 0);
    UProgressDialog* dialog = hook.getDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible()) << "made at once, shown by the first begin";
    EXPECT_EQ(textOf(dialog, "info"), "Starting");
    hook.begin();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(gController->getModalProgressWindow(), dialog);
    hook.begin();
    hook.setMaximum(10);
    hook.setProgress(4);
    hook.advance(2);
    EXPECT_EQ(hook.getProgress(), 6);
    hook.end();
    EXPECT_TRUE(hook.isActive());
    EXPECT_EQ(hook.getDialog(), dialog);
    hook.end();
    EXPECT_FALSE(hook.isActive());
    EXPECT_EQ(hook.getDialog(), nullptr);
    EXPECT_EQ(gController->getModalProgressWindow(), nullptr);
    EXPECT_EQ(hook.getProgress(), 0) << "the target went with the dialog";

    // A later bracket opens a new dialog.
    hook.begin();
    ASSERT_NE(hook.getDialog(), nullptr);
    EXPECT_TRUE(hook.getDialog()->isVisible());
    hook.end();
}

// The stray end takes the count to -1, so the following begin only reaches 0. The dialog is shown
// by the begin that brings the count to 1.
TEST_F(DialogHooks, EndWithoutBeginClosesNothing)
{
    UDialogHook hook("Scanning", nullptr, 0);
    hook.end();
    EXPECT_FALSE(hook.isActive());
    ASSERT_NE(hook.getDialog(), nullptr);
    hook.begin();
    EXPECT_FALSE(hook.getDialog()->isVisible()) << "the count only came back to 0";
}

TEST_F(DialogHooks, CancelledDuringTheBracketIsReportedAtTheEnd)
{
    UDialogHook hook("Copying", nullptr, 0);
    bool cancel = false;
    hook.setCancelFlag(&cancel);
    hook.begin();
    UProgressDialog* dialog = hook.getDialog();
    hook.setMaximum(1000);
    // Escape arrives while the worker runs.
    platform::ui::Event key;
    key.type = platform::ui::EventType::keyDown;
    // The key is addressed to the dialog's own window, as Escape has to reach that dialog to
    // cancel it.
    key.window = dialog->getPlatformWindow();
    key.keysym = platform::ui::keysymFromName("Escape");
    ui->inject(key);
    int32_t done = 0;
    // The bound of 1000 ends the loop even when the cancel is never noticed, so a failure shows as
    // a wrong count and not as a hang.
    while (!hook.isCanceled() && done < 1000) {
        ui->advance(1);
        hook.setProgress(++done);
    }
    EXPECT_TRUE(cancel);
    EXPECT_GT(done, 0);
    EXPECT_LT(done, 300) << "noticed at the first event turn";
    hook.end();
    // The answer has to outlast the dialog, which is already closed by this point.
    EXPECT_TRUE(hook.wasCanceledAtEnd());
    EXPECT_EQ(hook.getDialog(), nullptr);
}

// The state shows as bit 0x4 of the main bar's style, and it must be cleared again as well as set.
TEST_F(DialogHooks, IndeterminateReachesTheMainBar)
{
    UDialogHook hook("Busy", nullptr, 0);
    hook.setIndeterminate(true);
    EXPECT_TRUE(hook.isIndeterminate());
    EXPECT_EQ(hook.getDialog()->getMainBar()->getStyle() & 0x4, 0x4);
    hook.setIndeterminate(false);
    EXPECT_EQ(hook.getDialog()->getMainBar()->getStyle() & 0x4, 0);
}

TEST_F(DialogHooks, LocalHookReportsAtItsOffsetAndDropsItsTexts)
{
    UDialogHook outer("Export", "Exporting", 0);
    outer.begin();
    outer.setMaximum(1000);
    outer.setProgress(500);
    // The outer position of 500 is the base, so a local 20 lands at 520. The local maximum of 40
    // and the text stay behind.
    UFileArchiveLocalHook local(&outer, outer.getProgress());
    local.setText("Copying File: a.wav");
    local.setMax(40);
    local.setValue(20);
    EXPECT_EQ(outer.getProgress(), 520);
    EXPECT_EQ(local.getValue(), 20);
    EXPECT_EQ(textOf(outer.getDialog(), "info"), "Exporting");
    EXPECT_EQ(outer.getDialog()->getMainBar()->getValue()->getMax(), 1000);
    outer.end();
}

// Two levels share one dialog. The outer hook writes the "step" text and the step count; the step
// hook made for each item writes the "info" text and the main bar, which runs from 0 to 10 for
// every item.
TEST_F(DialogHooks, MultiStepHookDrivesStepsAndStepHookTheItem)
{
    UMultiStepDialogHook steps("Import", "Preparing", 0);
    auto* dialog = steps.getMultiStepDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(textOf(dialog, "step"), "Preparing");
    bool cancel = false;
    steps.setCancelFlag(&cancel);
    steps.setMaximum(3);
    steps.begin();
    for (int32_t item = 0; item < 3; item++) {
        // The string is a temporary that dies with this statement, yet the text is read after the
        // loop, so the hook must not hold on to the pointer.
        steps.setText(("Program " + std::to_string(item)).c_str());
        UStepProgressHook one(&steps);
        EXPECT_EQ(one.getCancelFlag(), &cancel);
        one.begin();
        one.setMaximum(10);
        one.setText("Reading");
        one.setProgress(10);
        one.end();
        EXPECT_TRUE(dialog->isVisible()) << "a step hook neither shows nor closes";
        steps.advance(1);
    }
    EXPECT_EQ(steps.getProgress(), 3);
    EXPECT_EQ(dialog->getStepProgress(), 3);
    EXPECT_EQ(textOf(dialog, "step"), "Program 2");
    EXPECT_EQ(textOf(dialog, "info"), "Reading");
    EXPECT_EQ(dialog->getMainBar()->getValue()->getValue(), 10);
    steps.end();
    EXPECT_EQ(steps.getDialog(), nullptr);
}

// The dialog and the task have separate flags here. The step hook carries a cancel from the one to
// the other, but only while it handles a report, so a task that stops reporting does not learn of
// it.
TEST_F(DialogHooks, AStepHookCopiesThePressedCancelIntoItsTasksFlagAtTheNextReport)
{
    UMultiStepDialogHook steps("Import", "Preparing", 0);
    bool dialogFlag = false;
    steps.setCancelFlag(&dialogFlag);
    steps.begin();
    UStepProgressHook step(&steps);
    bool taskFlag = false;
    step.setCancelFlag(&taskFlag);
    step.setMaximum(10);
    step.setProgress(1);
    EXPECT_FALSE(taskFlag);
    UValue* abort = steps.getMultiStepDialog()->valueNamed("abort");
    ASSERT_NE(abort, nullptr);
    // Setting the value and notifying its target stands in for a press of the cancel button.
    abort->setValue(1);
    abort->notifyTarget();
    EXPECT_FALSE(taskFlag) << "the task learns it only when it reports";
    step.setProgress(2);
    EXPECT_TRUE(taskFlag);
    steps.end();
}

} // namespace
