/*
 * Tests the toolkit's alerts, modal and modeless dialogs, window modes, edit history, image
 * options, prompts and template dialogs without a person at the screen. Most tests install a step
 * with whenModal(), then make a call that opens a dialog; the step inspects that dialog, presses
 * controls through their values and ends it, after which the test checks the answer. Steps write
 * what they saw into locals of the test, so the checks can follow once the call is back. Backends,
 * schemes, template builders and the modal loop runner are global state, and what a test changes
 * there has to be put back before the next one runs.
 */
#include "app_test_support.h"
#include "dialogfit.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/controls/uframe.h"
#include "framework/commands/gaction.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/gactionstackdialog.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/ugraphicsettingsdialog.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ugraphicfilehandler.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udialog.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/lists/ucombobox.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/uedittextcontrol.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/views/uscheme.h"

#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Key codes go in as the second argument of UKeyCode; the tests pair them with a zero character,
// so only the code can identify the key.
constexpr uint8_t kKeyReturn = 4;
constexpr uint8_t kKeyEscape = 6;

// The layout tests compute their expected sizes from this scheme's metrics and fonts. It falls
// back to the current scheme when no dialog scheme is set, so the pointer may be either of the two
// and must not be released here.
UScheme* dialogScheme()
{
    UScheme* s = UScheme::getDialogScheme();
    return s ? s : UScheme::getCurrent();
}

// Gives a test a running application and a place to hook its step into modal loops. Both toolkit
// hooks that the tests switch on are switched off again on the way out, so a test body may turn
// them on without cleaning up itself.
class DialogsFixture : public AppFixture
{
protected:
    void SetUp() override { startApp(1); }
    void TearDown() override
    {
        // The runner holds this fixture's pointer and a step that usually refers to locals of the
        // finished test. It has to go before the base class tears the application down, or a late
        // modal run would call into dead objects.
        UController::setModalLoopRunner(nullptr);
        UAlert::setToolkitBackend(false);
        AppFixture::TearDown();
    }

    // Every modal run calls the step with its dialog.
    void whenModal(std::function<void(UModalDialog*)> step)
    {
        // The step is captured by copy, so it outlives this call, but whatever the step itself
        // captured by reference must live until the last modal run. The cast is unchecked: a loop
        // run on a window that is no UModalDialog must not happen while a step is installed.
        UController::setModalLoopRunner([this, step](UWindow* w) {
            runs++;
            step(static_cast<UModalDialog*>(w));
        });
    }

    // Presses a button or ticks a box without mouse events: the control's value is set to its
    // maximum and its listeners are told, which is what makes a dialog react.
    static void press(UControl* control)
    {
        // A missing control ends only this helper, not the step or test that called it. The step
        // goes on with its next statement after the failure is recorded.
        ASSERT_NE(control, nullptr);
        control->getValue()->setValueNotify(control->getValue()->getMax());
    }

    // Searches depth first and returns the first match, or null when there is none; press() turns
    // that null into a test failure. The view passed in is not itself examined.
    static UControl* findCheckBox(UView* view)
    {
        if (const auto* list = view->getSubviews())
            for (UView* v : *list) {
                // The class test must come before the cast, since the cast checks nothing.
                if (v->isKindOf("UCheckBox"))
                    return static_cast<UControl*>(v);
                if (UControl* c = findCheckBox(v))
                    return c;
            }
        return nullptr;
    }

    // Counts at any depth below the view, because buttons may sit in a row view instead of
    // directly in the dialog. The view itself is not counted.
    static int32_t countButtons(UView* view)
    {
        int32_t n = 0;
        if (const auto* list = view->getSubviews())
            for (UView* v : *list)
                n += (v->isKindOf("UTextButton") ? 1 : 0) + countButtons(v);
        return n;
    }

    // Counts modal runs over the whole test. Installing another step does not reset it, so a test
    // with two steps and one dialog under each ends at 2.
    int32_t runs = 0;
};

// Answers "modal apply" as it is told and logs the messages it hears.
class DialogsController : public IController
{
public:
    CmObject* findValue(const char*) override { return nullptr; }
    int32_t notify(FMessage* message) override
    {
        heard.push_back(message->getName());
        // The answer to "modal apply" decides whether OK may close a standard dialog: the OK test
        // sets -1 to refuse and 0 to let it pass. Other messages are answered with 0.
        return message->isName("modal apply") ? applyAnswer : 0;
    }
    // Zero lets an apply through, so a controller that is not told otherwise does not hold the
    // dialog open.
    int32_t applyAnswer = 0;
    std::vector<std::string> heard;
};

// A window that logs what reaches it.
class DialogsOwner : public UWindow
{
public:
    using UWindow::UWindow;
    int32_t receiveMessage(FMessage* message) override
    {
        heard.push_back(message->getName());
        // An answer that a dialog would hardly give by itself: when 7 comes back from the dialog,
        // the message went through this window. The base class is not called, so nothing else acts
        // on the message.
        return 7;
    }
    std::vector<std::string> heard;
};

} // namespace

// ---- Alerts ----

TEST_F(DialogsFixture, AnAlertAnswersTheNumberOfThePressedButton)
{
    // Makes UAlert build its own dialog, which then runs through the installed step. Tests that
    // leave this off answer alerts through platform::dialogs::script instead.
    UAlert::setToolkitBackend(true);
    // Buttons carry their position as tag, counted from 1, so findControl(d, 2) is "Don't Save"
    // and the call has to answer 2. The step is installed anew in each round and reads the loop's
    // current button by reference.
    for (int32_t button = 1; button <= 3; button++) {
        whenModal([&](UModalDialog* d) {
            EXPECT_TRUE(d->isKindOf("UAlert"));
            EXPECT_EQ(countButtons(d), 3);
            press(UModalDialog::findControl(d, button));
        });
        EXPECT_EQ(UAlert::ask("Save the changes?", "Save", "Don't Save", "Cancel"), button) << button;
    }
    EXPECT_EQ(runs, 3);
}

// A question is titled by the application's name, which the window manager
// shows, not by whatever window it stands over; a custom alert too.
TEST_F(DialogsFixture, AQuestionIsTitledByTheApplicationsName)
{
    UAlert::setToolkitBackend(true);
    std::vector<std::string> titles;
    whenModal([&](UModalDialog* d) {
        // A std::string must not be built from a null pointer, so a dialog without a name is
        // recorded as an empty title and fails the comparison below.
        titles.push_back(d->getName() ? d->getName() : "");
        press(UModalDialog::findControl(d, 1));
    });
    UAlert::ask("Quit?", "Quit", "Cancel");
    UCustomAlert custom(new UView(FTypes::Rect(0, 0, 100, 20), "content"));
    custom.runAlert("Pick one", "First", "Second");
    EXPECT_EQ(titles, (std::vector<std::string> { "AppTest", "AppTest" }));
}

// An idle dialog wakes its loop no more than an idle program does: of its
// buttons only the default one keeps a timer (its pulse).
TEST_F(DialogsFixture, AnIdleDialogOfManyButtonsKeepsOneTimer)
{
    // The running application may have timers of its own, so the test compares against this count
    // and not against zero.
    const size_t before = ui->timerCount();
    auto* d = new UModalDialog(FTypes::Rect(0, 0, 420, 200), 0, "Buttons");
    std::vector<UTextButton*> buttons;
    for (int32_t i = 0; i < 8; ++i) {
        buttons.push_back(new UTextButton(FTypes::Rect(10 + i * 50, 150, 55 + i * 50, 176), 0, nullptr, "B"));
        d->addView(buttons.back());
    }
    // The last button is made the default first, so that moving the role to the first one below
    // really takes it from one button to another.
    d->setDefaultControl(buttons.back());
    d->show();
    EXPECT_EQ(ui->timerCount(), before + 1);
    d->setDefaultControl(buttons.front());
    // The old default must drop its timer as the new one starts its own. Were the old timer kept,
    // the count would be before + 2.
    EXPECT_EQ(ui->timerCount(), before + 1) << "the pulse goes with the default";
    EXPECT_TRUE(buttons.front()->hasPulseTimer());
    d->close();
    d->release();
}

// Keys go straight to the dialog's onKeyDown, so the test covers the mapping from key to button
// role and not the focus handling. The first step serves two alerts, and the same Escape answers 3
// in one and 2 in the other.
TEST_F(DialogsFixture, EscapeAnswersTheCancelButton)
{
    UAlert::setToolkitBackend(true);
    whenModal([&](UModalDialog* d) { d->onKeyDown(UKeyCode(0, kKeyEscape, 0)); });
    EXPECT_EQ(UAlert::ask("Save the changes?", "Save", "Don't Save", "Cancel"), 3);
    // Without "Cancel" third, the second button takes the cancel role.
    EXPECT_EQ(UAlert::ask("Replace it?", "Replace", "Keep"), 2);
    // Return presses the first, the default.
    whenModal([&](UModalDialog* d) { d->onKeyDown(UKeyCode(0, kKeyReturn, 0)); });
    EXPECT_EQ(UAlert::ask("Replace it?", "Replace", "Keep"), 1);
}

// Passing a flag pointer is what gives the alert its check box. The alert writes the flag in both
// directions, so a caller's earlier value does not survive the call.
TEST_F(DialogsFixture, TheCheckBoxSetsTheFlagAlongWithTheAnswer)
{
    UAlert::setToolkitBackend(true);
    whenModal([&](UModalDialog* d) {
        // The box is ticked before the button is pressed, since the button's press is what ends
        // the alert and fixes the answer.
        press(findCheckBox(d));
        press(UModalDialog::findControl(d, 2));
    });
    bool flag = false;
    EXPECT_EQ(UAlert::ask("Delete it?", "Delete", "Keep", nullptr, &flag), 2);
    EXPECT_TRUE(flag);
    // Unticked, the flag is cleared.
    whenModal([&](UModalDialog* d) { press(UModalDialog::findControl(d, 1)); });
    // The flag goes in as true from the run before and the step leaves the box alone. That it
    // comes out false shows that the box starts unticked whatever the flag held.
    EXPECT_EQ(UAlert::ask("Delete it?", "Delete", "Keep", nullptr, &flag), 1);
    EXPECT_FALSE(flag);
}

// An alert asked for on another thread is shown while the main thread processes events, and the
// asking thread waits inside ask(). The value -1 stands for "no answer yet", as the buttons count
// from 1.
TEST_F(DialogsFixture, AWorkerGetsItsAnswerOnlyAfterTheMainThreadClosedTheAlert)
{
    UAlert::setToolkitBackend(true);
    std::atomic<int32_t> answer { -1 };
    std::atomic<bool> closed { false };
    int32_t seenBeforeClose = 0;
    whenModal([&](UModalDialog* d) {
        // Read before anything is pressed: -1 here proves the worker is still waiting while its
        // alert is open.
        seenBeforeClose = answer.load();
        press(findCheckBox(d));
        press(UModalDialog::findControl(d, 2));
        closed = true;
    });
    bool flag = false;
    std::thread worker([&] { answer = UAlert::ask("Delete it?", "Delete", "Keep", nullptr, &flag); });
    // The main thread has to keep processing events, or the worker's alert would not get its turn.
    // The loop leaves as soon as the answer is in and gives up after 400 rounds.
    for (int32_t i = 0; i < 400 && answer.load() == -1; ++i)
        gController->processEvents();
    // The flag is a plain bool used by two threads. Joining first makes the worker's writes
    // visible here and rules out a read during a write.
    worker.join();
    EXPECT_EQ(seenBeforeClose, -1);
    EXPECT_TRUE(closed.load());
    EXPECT_EQ(answer.load(), 2);
    EXPECT_TRUE(flag);
}

// The text wants its widest line plus three margins: 420 + 3 * 8 = 444, and 700 + 24 = 724. A
// short text is raised to the button row, so 100 gives 350. In between, 500 would want 524 but is
// held at 450 and wrapped, and double-byte text of 700 is held at 450 as well.
TEST_F(DialogsFixture, TheTextBlockWidthFollowsTheWidestLine)
{
    struct Case
    {
        int32_t widest, rowWidth;
        bool doubleByte;
        int32_t expected;
    };
    for (const Case& c : { Case { 500, 350, false, 450 }, Case { 700, 350, false, 724 }, Case { 100, 350, false, 350 },
                           Case { 420, 350, false, 444 }, Case { 700, 350, true, 450 } })
        EXPECT_EQ(UAlert::getTextWidth(c.widest, 8, c.rowWidth, c.doubleByte), c.expected) << c.widest;
    // A short title keeps the minimum width given as the last argument, 82. A title of 90 no
    // longer fits that and gets a button 22 wider than itself, 112.
    EXPECT_EQ(UAlert::getButtonWidth(30, 8, 82), 82);
    EXPECT_EQ(UAlert::getButtonWidth(90, 8, 82), 112);
}

// Both alerts are built alike except for the flag pointer, so the height difference can come only
// from the check box. They are not run, and are released directly.
TEST_F(DialogsFixture, AnAlertWithACheckBoxIsTallerByTheBoxAndAMargin)
{
    UScheme* s = dialogScheme();
    int32_t m = s->getMetric(0);
    int32_t result = 0;
    bool flag = false;
    auto* plain = new UAlert(&result, "Hello", "OK", nullptr, nullptr, nullptr, 0);
    auto* boxed = new UAlert(&result, "Hello", "OK", nullptr, nullptr, &flag, 0);
    EXPECT_EQ(boxed->getHeight() - plain->getHeight(), m + s->getMetric(9));
    // The lower bound holds even for a message as short as "Hello": the text block does not shrink
    // below 350, and the other parts of the sum are fixed.
    EXPECT_GE(plain->getWidth(), 8 * m + 350 + 64);
    plain->release();
    boxed->release();
}

TEST_F(DialogsFixture, AnAlertsMessageBreaksAtLineFeedsAndWrapsBetweenWordsWithinItsBlock)
{
    UScheme* s = dialogScheme();
    const UFont& font = s->getFont(0);
    int32_t result = 0;
    const std::string message = "Some audio file(s) could not be found (1352 samples).\nDo you want to search for them "
                                "automatically? They may lie in a moved folder.";
    // A line this wide is wrapped at the block's usual width of 450.
    const int32_t second = font.getStringWidth(message.substr(message.find('\n') + 1).c_str());
    // These two limits guard the test's own premise. Only a wanted width between 450 and 600 is
    // wrapped at 450; with a font that makes the sentence narrower or wider, the line breaks
    // checked below would not be expected.
    ASSERT_GT(second + 3 * s->getMetric(0), 450);
    ASSERT_LT(second + 3 * s->getMetric(0), 600);
    auto* alert = new UAlert(&result, message.c_str(), "Automatically", "Manually", "Cancel", nullptr, 0);
    const std::vector<std::string>& lines = alert->getLines();
    // One line comes from before the line feed, and the wrapped sentence after it needs at least
    // two more.
    ASSERT_GE(lines.size(), 3u);
    UView* block = nullptr;
    // The text block is found by its view name among the direct children. Views without a name are
    // passed over before the comparison, which could not take a null pointer.
    for (UView* v : *alert->getSubviews())
        if (v->getName() && std::string(v->getName()) == "message")
            block = v;
    ASSERT_NE(block, nullptr);
    // Every line ends inside the dialog, left of its right margin.
    const int32_t room = alert->getWidth() - s->getMetric(0) - block->getFrame().left;
    EXPECT_EQ(lines[0], "Some audio file(s) could not be found (1352 samples).");
    EXPECT_EQ(lines[1].rfind("Do you want", 0), 0u);
    // The wrapped lines are put together again with one space between them. Equality with the
    // original sentence shows that a break swallows just the space it falls on and that no word is
    // lost, doubled or cut.
    std::string rest;
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find('\n'), std::string::npos) << lines[i];
        EXPECT_LE(font.getStringWidth(lines[i].c_str()), room) << lines[i];
        rest += (i > 1 ? " " : "") + lines[i];
    }
    EXPECT_EQ(rest, message.substr(message.find('\n') + 1));
    UTextMetrics metrics;
    font.getTextMetrics(metrics);
    // A lower bound only: the height must hold all lines, and buttons and margins come on top of
    // that.
    EXPECT_GE(alert->getHeight(), int32_t(lines.size()) * metrics.height);
    alert->release();
}

// Lays out text without a dialog, so the limit can be chosen to match the words exactly.
TEST_F(DialogsFixture, AWordWiderThanTheBlockIsCutIntoPiecesThatFit)
{
    const UFont& font = dialogScheme()->getFont(0);
    // The limit is measured from the text itself, so "aaa bbb" fits to the pixel with whatever
    // font the scheme has, and "ccc" has to move to the next line. Two line feeds in a row must
    // keep the blank line between them.
    const int32_t width = font.getStringWidth("aaa bbb");
    const struct
    {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        { "aaa bbb ccc", { "aaa bbb", "ccc" } },
        { "a\n\nb", { "a", "", "b" } },
        { "", { "" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UAlert::layOutLines(c.text, font, width), c.lines) << c.text;
    // Sixty wide letters cannot fit in the width of seven narrow characters, so the word has to be
    // cut. The "x" before it stays alone on its line: cutting starts on a fresh line and does not
    // fill up the current one.
    const std::string word(60, 'w');
    const std::vector<std::string> pieces = UAlert::layOutLines("x " + word, font, width);
    ASSERT_GE(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "x");
    std::string joined;
    // The pieces are joined without a separator, unlike words, because a cut inside a word drops
    // no character.
    for (size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_LE(font.getStringWidth(pieces[i].c_str()), width);
        joined += pieces[i];
    }
    EXPECT_EQ(joined, word);
}

// ---- Modal dialogs ----

TEST_F(DialogsFixture, ReturnPressesTheDefaultControlAndGoesNoFurther)
{
    auto* d = new UModalDialog(FTypes::Rect(0, 0, 300, 100), 0, "Test");
    // The arguments are the tags of OK and Cancel, by which findControl() finds the buttons later.
    d->addButtons(1, -1);
    int32_t okPresses = 0;
    whenModal([&](UModalDialog* dialog) {
        // The return value true says that the key was taken, so it is not passed on to anything
        // else.
        EXPECT_TRUE(dialog->onKeyDown(UKeyCode(0, kKeyReturn, 0)));
        // The button's value is read while the dialog is still open; after close() the control
        // should not be relied upon.
        okPresses = dialog->getDefaultControl()->getValue()->getValue();
        dialog->close();
    });
    d->runModal();
    EXPECT_GT(okPresses, 0);
    d->release();
}

// The modifiers have to equal Command exactly. Command with Shift does not close, and neither does
// a plain "w", which must remain available as an ordinary letter.
TEST_F(DialogsFixture, CommandDotAndCommandWCloseOnlyWithCommandAlone)
{
    struct Case
    {
        uint8_t character, modifiers;
        bool closes;
    };
    for (const Case& c : { Case { '.', UKeyCode::kCommand, true }, Case { 'w', UKeyCode::kCommand, true },
                           Case { '.', UKeyCode::kCommand | UKeyCode::kShift, false },
                           Case { 'w', UKeyCode::kCommand | UKeyCode::kShift, false }, Case { 'w', 0, false } }) {
        auto* d = new UModalDialog(FTypes::Rect(0, 0, 300, 100), 0, "Test");
        bool ended = false;
        whenModal([&](UModalDialog* dialog) {
            dialog->onKeyDown(UKeyCode(c.character, 0, c.modifiers));
            // Asked before close(), so that only the key can be the reason for an ended loop. The
            // close() after it ends the run for the keys that do nothing.
            ended = gController->isModalLoopEnded(dialog);
            dialog->close();
        });
        d->runModal();
        EXPECT_EQ(ended, c.closes) << c.character << " " << int(c.modifiers);
        d->release();
    }
}

TEST_F(DialogsFixture, AddButtonsWithoutCancelMakesOneDefaultOKButton)
{
    auto* d = new UModalDialog(FTypes::Rect(0, 0, 400, 100), 0, "Test");
    // Passing -2 as the cancel tag leaves that button out, whereas -1 elsewhere makes a Cancel
    // button with tag -1.
    d->addButtons(1, -2);
    EXPECT_EQ(countButtons(d), 1);
    ASSERT_NE(d->getDefaultControl(), nullptr);
    EXPECT_TRUE(d->getDefaultControl()->isDefaultButton());
    EXPECT_EQ(d->getDefaultControl()->getTag(), 1);
    d->release();
}

// The width before cancels out of the expected sum, leaving rowWidth + 8 * m. With m = 8, a row of
// 170 and a dialog of 100, the strip is 100 - 32 = 68 wide but needs 170 + 32 = 202, so the dialog
// grows by 134 to 234.
TEST_F(DialogsFixture, ADialogTooNarrowForItsButtonsGrowsToRowWidthAndFourMargins)
{
    int32_t m = dialogScheme()->getMetric(0);
    auto* d = new UModalDialog(FTypes::Rect(0, 0, 100, 100), 0, "Test");
    int32_t before = d->getWidth();
    d->addButtons(1, -1);
    // The row is reached through the OK button, as the dialog's buttons share a parent view of
    // their own.
    UView* row = UModalDialog::findControl(d, 1)->getParent();
    int32_t rowWidth = row->getFrame().getWidth();
    // The strip is 2m in from both edges.
    EXPECT_EQ(d->getWidth(), before + (rowWidth + 4 * m - (before - 4 * m)));
    d->release();
}

// One step covers both outcomes: a first press of OK that the controller refuses, then a second
// that it accepts. The refusal must leave the same dialog usable, not close it and open another.
TEST_F(DialogsFixture, OKStaysOpenWhileTheControllerRefusesTheApply)
{
    DialogsController controller;
    controller.applyAnswer = -1;
    auto* content = new UView(FTypes::Rect(0, 0, 200, 80), "content");
    auto* d = new UStandardDialog(content, 0, true, "Test", nullptr, &controller);
    // Starts as true, so the test also fails if the step is not run or stops before its check.
    bool endedAfterRefusal = true;
    whenModal([&](UModalDialog* dialog) {
        press(UModalDialog::findControl(dialog, 1));
        endedAfterRefusal = gController->isModalLoopEnded(dialog);
        controller.applyAnswer = 0;
        press(UModalDialog::findControl(dialog, 1));
    });
    d->runModal();
    EXPECT_FALSE(endedAfterRefusal);
    EXPECT_TRUE(d->getResult());
    // The controller is a local of this test, so the dialog is parted from it before the dialog's
    // own last reference goes.
    d->setController(nullptr);
    d->release();
}

TEST_F(DialogsFixture, CancelEndsAStandardDialogUnconfirmed)
{
    // runView() is to start a loop of its own, so none may be left over from earlier tests.
    EXPECT_FALSE(gController->isModalLoop());
    whenModal([&](UModalDialog* dialog) { press(UModalDialog::findControl(dialog, -1)); });
    EXPECT_FALSE(UModalDialog::runView(new UView(FTypes::Rect(0, 0, 200, 80), "content"), 0, true, "Test"));
    // Here the third argument is false, so there is no Cancel to press. Escape still ends the
    // dialog, but the caller had no way to refuse and therefore gets true.
    whenModal([&](UModalDialog* dialog) { dialog->onKeyDown(UKeyCode(0, kKeyEscape, 0)); });
    EXPECT_TRUE(UModalDialog::runView(new UView(FTypes::Rect(0, 0, 200, 80), "content"), 0, false, "Test"))
        << "without Cancel the answer is always true";
    whenModal([&](UModalDialog* dialog) { press(UModalDialog::findControl(dialog, 1)); });
    EXPECT_TRUE(UModalDialog::runView(new UView(FTypes::Rect(0, 0, 200, 80), "content"), 0, true, "Test"));
}

// A content view of 40 is far narrower than two buttons, so here the button row decides the width:
// two buttons with a margin before, between and after them.
TEST_F(DialogsFixture, AStandardDialogFitsItsButtonRow)
{
    UScheme* s = dialogScheme();
    int32_t m = s->getMetric(0);
    int32_t w = s->getMetric(2);
    auto* d = new UStandardDialog(new UView(FTypes::Rect(0, 0, 40, 40), "small"), 0, true, "Test", nullptr, nullptr);
    EXPECT_GE(d->getWidth(), 2 * w + 3 * m);
    d->release();
    // With kNoErase the content is the dialog's whole surface, so it must start at the corner
    // without the usual margin.
    auto* skin = new UStandardDialog(new UView(FTypes::Rect(0, 0, 300, 40), "skin"), UWindow::kNoErase, false, "T",
                                     nullptr, nullptr);
    EXPECT_EQ(skin->getFirstSubview()->getFrame().left, 0);
    EXPECT_EQ(skin->getFirstSubview()->getFrame().top, 0);
    skin->release();
}

// The order matters: the message is first sent without an owner, to show that it then goes
// unanswered. After that the owner answers 7 to what is forwarded, and its log shows that the
// context menu request did not reach it.
TEST_F(DialogsFixture, AModelessDialogPassesUnhandledMessagesToItsOwnerButNeverContextMenu)
{
    auto* owner = new DialogsOwner(FTypes::Rect(0, 0, 100, 100), "owner", 0);
    auto* d = new UDialog(FTypes::Rect(10, 10, 200, 100), 0, "Modeless");
    EXPECT_TRUE(d->isKindOf("UDialog"));
    // The constructor was given style 0, so this bit can only have been added by UDialog itself.
    EXPECT_TRUE(d->getStyle() & 0x40000);
    FMessage context("ContextMenu");
    FMessage other("Something");
    EXPECT_EQ(d->receiveMessage(&other), 0) << "no owner";
    d->setOwner(owner);
    EXPECT_EQ(d->receiveMessage(&context), 0);
    EXPECT_EQ(d->receiveMessage(&other), 7);
    EXPECT_EQ(owner->heard, (std::vector<std::string> { "Something" }));
    // The dialog refers to the owner, so it is closed before the owner is released.
    d->close();
    owner->release();
}

// ---- Base views and the window controller ----

TEST_F(DialogsFixture, RestoringWithoutStoredStateOpensADocumentWindow)
{
    auto* view = new UBaseView(FTypes::Rect(0, 0, 200, 100), 0, "editor");
    // The name is the key under which the window state is stored in the global defaults. Each base
    // view test with a stored state uses a name of its own, so one test's state does not decide
    // how another's window opens.
    view->setPersistentName("DialogsTestEditor");
    UWindow* w = view->setWindowMode(UBaseView::kRestore, false, true);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isKindOf("UDocWindow"));
    EXPECT_EQ(view->getWindowMode(), UBaseView::kDocument);
    EXPECT_EQ(view->getOwnWindow(), w);
    int32_t state = 0;
    EXPECT_TRUE(gDefaultPool->getDefaults("DialogsTestEditor", 0, true)->getInt("State", state));
    // State 1 is a document window, the panel test below stores 2 for a panel. Restoring therefore
    // also writes down the mode it fell back to.
    EXPECT_EQ(state, 1);
    view->closeWindow();
}

// The same menu message is sent twice: first it turns the document window into a panel, then it
// turns the panel back. The window object changes with each switch, so getOwnWindow() is asked
// again and no earlier pointer is kept.
TEST_F(DialogsFixture, AlwaysOnTopMovesTheViewBetweenDocumentWindowAndPanel)
{
    auto* view = new UBaseView(FTypes::Rect(0, 0, 200, 100), 0, "editor");
    view->setPersistentName("DialogsTestTop");
    view->setWindowMode(UBaseView::kDocument, false, true);
    FDefaults* d = gDefaultPool->getDefaults("DialogsTestTop", 0, true);
    FMessage select("MenuSelect");
    select.setInt("Tag", UBaseView::kAlwaysOnTopTag);
    int32_t state = 0;
    EXPECT_EQ(view->receiveMessage(&select), 1);
    EXPECT_TRUE(view->getOwnWindow()->isKindOf("UPanel"));
    d->getInt("State", state);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(view->receiveMessage(&select), 1);
    EXPECT_TRUE(view->getOwnWindow()->isKindOf("UDocWindow"));
    d->getInt("State", state);
    EXPECT_EQ(state, 1);
    // A "MenuSelect" with a tag that is not the view's own must be answered with 0, so that
    // someone else can still handle it.
    FMessage otherTag("MenuSelect");
    otherTag.setInt("Tag", 5);
    EXPECT_EQ(view->receiveMessage(&otherTag), 0);
    view->closeWindow();
}

TEST_F(DialogsFixture, AWindowedViewPassesNameAndTitleToItsWindowAnEmbeddedOneDoesNot)
{
    auto* view = new UBaseView(FTypes::Rect(0, 0, 200, 100), 0, "editor");
    view->setPersistentName("DialogsTestName");
    view->setTitle("Before");
    UWindow* w = view->setWindowMode(UBaseView::kDocument, true, true);
    EXPECT_STREQ(w->getName(), "Before");
    view->setTitle("After");
    EXPECT_STREQ(w->getName(), "After");
    // Opening as a document has already stored a state. Without the second argument the call
    // leaves it alone and answers false; with true it overwrites it and answers true.
    EXPECT_FALSE(view->storeWindowMode(3, false)) << "a stored state is kept";
    EXPECT_TRUE(view->storeWindowMode(3, true));
    view->closeWindow();

    auto* embedded = new UBaseView(FTypes::Rect(0, 0, 50, 50), 0, "inner");
    // The sibling makes the embedded view one among several in the fixture's window, so it has no
    // claim to that window's title.
    window->addView(new UView(FTypes::Rect(60, 0, 90, 20), "beside"));
    window->addView(embedded);
    embedded->setTitle("Inner");
    EXPECT_STREQ(window->getName(), "main");
    EXPECT_EQ(embedded->getOwnWindow(), nullptr);
}

namespace {
// Finds no values; its only part is to be the common controller through which a UWindowController
// finds its window.
class DialogsOwnerController : public IController
{
public:
    CmObject* findValue(const char*) override { return nullptr; }
};
} // namespace

TEST_F(DialogsFixture, AMaximizeButtonOnAWindowWithoutMaximizeSnapsBack)
{
    DialogsOwnerController owner;
    auto* w = new UDocWindow(FTypes::Rect(10, 10, 300, 200), UWindow::kTitle | UWindow::kCloseBox, "plain");
    // The window and the UWindowController are tied to the same owner, and that shared owner is
    // how getWindow() arrives at the window. The window has to be attached before it is looked up.
    w->setController(&owner);
    auto* wc = new UWindowController;
    wc->setOwner(&owner);
    EXPECT_EQ(wc->getWindow(), w);
    UValue* maximize = static_cast<UValue*>(wc->findValue("window.maximize"));
    ASSERT_NE(maximize, nullptr);
    // Acts as the maximize button would: the value goes to 1 and listeners are told, although the
    // window's style has no maximize.
    maximize->setValueNotify(1);
    // The answer to the change comes in a deferred update. Without this flush the value could
    // still be read as 1.
    gDependencies->flushDeferred();
    EXPECT_EQ(maximize->getValue(), 0);
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(wc->findValue("window.other"), nullptr);
    // In the other direction the window's message sets the value. It follows the message's "state"
    // even though the button itself could not bring this window there.
    FMessage maximized("MsgWindowMaximized");
    maximized.setInt("state", 1);
    EXPECT_EQ(wc->notify(&maximized), 1);
    EXPECT_EQ(maximize->getValue(), 1);
    // The owner is a local, so the window must let go of it before the scope ends.
    w->setController(nullptr);
    wc->release();
    w->close();
}

// ---- Edit history ----

namespace {
// Builds a history of finished steps titled "Step 1" upward, the highest number being the newest.
// They are marked done so that they can be undone. The processor holds its own reference to each
// action, hence the release() after add(); the caller releases the processor.
GActionProcessor* processorWithSteps(int32_t count)
{
    auto* p = new GActionProcessor;
    for (int32_t i = 0; i < count; i++) {
        auto* a = new GAction("Test", "Step");
        a->setTitle(("Step " + std::to_string(i + 1)).c_str());
        a->setDone(true);
        p->add(a);
        a->release();
    }
    return p;
}
} // namespace

// The position in the list and the undo state move together: with the line below row n, n + 1
// steps are undone. For three steps, Down gives row 0 and one undone, End gives row 2 and three
// undone, and Home brings all of them back.
TEST_F(DialogsFixture, TheHistoryKeysUndoAndRedoStepByStep)
{
    GActionProcessor* p = processorWithSteps(3);
    ASSERT_EQ(p->getUndoStack().getCount(), 3);
    constexpr uint8_t kEnd = 9, kHome = 10, kDown = 14, kPageDown = 16;
    struct Step
    {
        uint8_t key;
        int32_t undone, position;
    };
    std::vector<Step> seen;
    whenModal([&](UModalDialog* d) {
        auto* dialog = static_cast<GActionStackDialog*>(d);
        GActionStackView* view = dialog->getStackView();
        EXPECT_EQ(view->getDef()->getPosition(), -1) << "nothing undone: the line above row 0";
        EXPECT_STREQ(view->getDef()->entryAt(0)->getTitle(), "Step 3") << "newest first";
        for (uint8_t key : { kDown, kHome, kEnd, kHome, kPageDown }) {
            // The table's keys, through whichever of its views holds the focus.
            UView* focus = d->getFocusView();
            ASSERT_TRUE(focus == view->getTable() || view->getTable()->isAncestorOf(focus));
            EXPECT_TRUE(focus->onKeyDown(UKeyCode(0, key, 0)));
            // The redo stack holds what has been undone, so its count serves as the number of
            // undone steps.
            seen.push_back({ key, p->getRedoStack().getCount(), view->getDef()->getPosition() });
            EXPECT_STREQ(view->getDef()->entryAt(2)->getTitle(), "Step 1") << "steps keep their rows";
        }
        GAction history("Edit", "History");
        FMessage interpret("Interpret");
        interpret.setObject("Action", &history, 0);
        // The command that opens the history, arriving while it is open, is taken by the dialog
        // and closes it. This is also what ends the step's run.
        EXPECT_EQ(dialog->receiveMessage(&interpret), 1);
        EXPECT_TRUE(gController->isModalLoopEnded(dialog));
    });
    EXPECT_TRUE(GActionStackDialog::showEditHistory(p));
    // An assertion that fails inside the step leaves only the step, so the number of records is
    // checked before they are indexed.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].undone, 1);
    EXPECT_EQ(seen[0].position, 0);
    EXPECT_EQ(seen[1].undone, 0);
    EXPECT_EQ(seen[2].undone, 3);
    EXPECT_EQ(seen[2].position, 2);
    EXPECT_EQ(seen[3].undone, 0);
    EXPECT_EQ(seen[4].undone, 3) << "a page down stops at the last row";
    EXPECT_FALSE(GActionStackDialog::keepWindowsShown());
    p->release();

    // With nothing to undo or redo there is no history to show, and the call answers false.
    auto* empty = new GActionProcessor;
    EXPECT_FALSE(GActionStackDialog::showEditHistory(empty));
    empty->release();
}

// Drives a real tracking loop: onMouseDown() does not return until the button is up, so the
// movement has to come from the tracking step runner, which is called while the loop runs.
TEST_F(DialogsFixture, DraggingTheHistoryLineOverThreeRowsUndoesThreeSteps)
{
    GActionProcessor* p = processorWithSteps(5);
    std::vector<int32_t> undoneWhileDragging;
    // Both start at -1, which cannot be taken for a count of undone steps.
    int32_t undoneAfter = -1, emptyUndone = -1;
    whenModal([&](UModalDialog* d) {
        GActionStackView* view = static_cast<GActionStackDialog*>(d)->getStackView();
        GActionStackTable* table = view->getTable();
        EXPECT_TRUE(table->isKindOf("UStackView"));
        EXPECT_EQ(table->getRowCount(), 5);
        UView* cells = table->getClient();
        const int32_t h = table->getRowHeight();
        // Turns a height inside the cells into global coordinates, starting from the cells' own
        // corner. The offset of 20 across only keeps the pointer well inside a row.
        auto globalAt = [&](int32_t y) {
            FTypes::Point g;
            cells->frameToGlobal(g);
            g.x += 20;
            g.y += y;
            return g;
        };
        // Puts the pointer and button into a given state at the backend. The queue is emptied
        // straight away, because the test hands the press to the table itself and the event should
        // not arrive a second time.
        auto mouse = [&](platform::ui::EventType type, const FTypes::Point& g) {
            platform::ui::Event e;
            e.type = type;
            e.window = d->getPlatformWindow();
            e.globalX = g.x;
            e.globalY = g.y;
            e.button = 1;
            // After a release no button is held, and that is what lets the tracking loop end.
            e.buttons = type == platform::ui::EventType::mouseUp ? 0 : 1;
            ui->inject(e);
            platform::ui::Event drained;
            while (ui->nextEvent(drained, 0)) {
            }
            ui->warpPointer(g.x, g.y);
        };
        // Pressed in the lower half of row 0, dragged to the lower half of row 2, let go.
        const int32_t ys[] = { h - 3, 2 * h - 3, 3 * h - 3 };
        // With rows 16 high the three heights are 13, 29 and 45. The press at 13 undoes one step;
        // the runner records 1 and moves to 29, records 2 and moves to 45, records 3 and lets go.
        // Each record is taken before the next movement, so it shows the effect of the one before.
        size_t step = 0;
        UController::setTrackingStepRunner([&] {
            undoneWhileDragging.push_back(p->getRedoStack().getCount());
            if (++step < 3)
                mouse(platform::ui::EventType::mouseMove, globalAt(ys[step]));
            else
                mouse(platform::ui::EventType::mouseUp, globalAt(ys[2]));
        });
        FTypes::Point pressed = globalAt(ys[0]);
        mouse(platform::ui::EventType::mouseDown, pressed);
        // The point is converted in place, so this must follow the injected event, which needs the
        // global position; onMouseDown() takes it in the table's own coordinates.
        table->globalToLocal(pressed);
        table->onMouseDown(pressed);
        // The runner refers to locals of this step, so it may not stay installed after the step
        // returns.
        UController::setTrackingStepRunner(nullptr);
        undoneAfter = p->getRedoStack().getCount();
        press(UModalDialog::findControl(d, 1));
    });
    EXPECT_TRUE(GActionStackDialog::showEditHistory(p));
    EXPECT_EQ(undoneWhileDragging, (std::vector<int32_t> { 1, 2, 3 })) << "one step per row passed";
    EXPECT_EQ(undoneAfter, 3);
    p->release();

    // A press on the cells of a table without rows is taken and moves nothing.
    auto* view = new GActionStackView(FTypes::Rect(0, 0, 200, 100), nullptr);
    // The view was given no processor, so its table has no rows. The press must still be taken
    // without an entry to look up, and the position stays at -1.
    FTypes::Point inCells;
    view->getTable()->getClient()->frameToGlobal(inCells);
    inCells.x += 10;
    inCells.y += 5;
    view->getTable()->globalToLocal(inCells);
    EXPECT_TRUE(view->getTable()->onMouseDown(inCells));
    emptyUndone = view->getDef()->getPosition();
    EXPECT_EQ(emptyUndone, -1);
    view->release();
}

// ---- Image options ----

namespace {
// A writer that produces nothing and only counts its calls, so a test can tell an abandoned save
// from a completed one. Supplying an options view is what makes writeBitmap() open the options
// dialog.
class DialogsImageHandler : public UGraphicFileHandler
{
public:
    bool read(UDIBitmap*, FStream*, int32_t, int32_t, FAttributes*) override { return false; }
    bool canWrite() override { return true; }
    bool write(UDIBitmap*, FStream*, int32_t) override
    {
        writes++;
        return true;
    }
    CmObject* getOptionsView() override { return new UView(FTypes::Rect(0, 0, 220, 60), "options"); }
    DialogsImageHandler* clone() const override { return new DialogsImageHandler(*this); }
    int32_t writes = 0;
};
} // namespace

TEST_F(DialogsFixture, CancelInImageOptionsAbandonsTheSave)
{
    FFileType type("Dialogs Test Image", "DTim", "dtim", "dtim");
    auto* handler = new DialogsImageHandler;
    // Keeps a reference for the test beside the one that registration uses, so that writes can
    // still be read and the handler is still valid after it has been removed.
    handler->incRef();
    ASSERT_TRUE(registerGraphicFileHandler(type, handler));
    UDIBitmap bitmap(UPoint(2, 2), 32);
    FMemoryStream stream;
    stream.setFileType(type);
    std::string title;
    whenModal([&](UModalDialog* d) {
        title = d->getName();
        press(UModalDialog::findControl(d, -1));
    });
    // The third argument asks for the options. Cancel has to be reported as a failed save, and the
    // handler must not have been called at all.
    EXPECT_FALSE(writeBitmap(&bitmap, &stream, true, 0));
    EXPECT_EQ(handler->writes, 0);
    EXPECT_EQ(title, "Image Options");
    whenModal([&](UModalDialog* d) { press(UModalDialog::findControl(d, 1)); });
    EXPECT_TRUE(writeBitmap(&bitmap, &stream, true, 0));
    EXPECT_EQ(handler->writes, 1);
    EXPECT_TRUE(writeBitmap(&bitmap, &stream, false, 0)) << "without options nothing is asked";
    // Two dialogs for three saves: the last save passed false and went to the handler without
    // asking.
    EXPECT_EQ(runs, 2);
    // The registry is shared by the whole program, so the test's file type is taken out again. The
    // reference handed back is released here, the test's own one after it.
    if (UGraphicFileHandler* removed = removeGraphicFileHandler(type))
        removed->release();
    handler->release();
}

TEST_F(DialogsFixture, AButtonOtherThanOKOrCancelLeavesTheOptionsOpen)
{
    // Starts as true, so a button wrongly taken for Cancel would show as a change to false.
    bool confirmed = true;
    auto* d = new UGraphicSettingsDialog(new UView(FTypes::Rect(0, 0, 100, 40), "options"), &confirmed);
    UValue other;
    other.setTag(3);
    other.setValue(1);
    // The update is delivered by hand with a value whose tag, 3, is neither OK's 1 nor Cancel's
    // -1. No loop is run, as only the dialog's reaction to the tag is of interest.
    d->update(&other, kChanged);
    EXPECT_TRUE(confirmed);
    d->release();
}

// The key is compared by its colour bytes alone. 0x80FF0000 and 0xFFFF0000 differ only in alpha
// and both become 0, while 0xFFFF0001 differs by one in blue and keeps its colour and alpha.
TEST_F(DialogsFixture, AKeyColouredPixelBecomesFullyTransparentWhateverItsAlpha)
{
    UDIBitmap b(UPoint(3, 1), 32);
    b.setPixel(0, 0, 0x80FF0000u);
    b.setPixel(1, 0, 0xFFFF0000u);
    b.setPixel(2, 0, 0xFFFF0001u);
    b.setTransparentColor(UColor::fromRGB(0xFF0000));
    EXPECT_EQ(b.getPixel(0, 0), 0u);
    EXPECT_EQ(b.getPixel(1, 0), 0u);
    EXPECT_EQ(b.getPixel(2, 0), 0xFFFF0001u) << "one colour byte differs: copied unchanged";
}

// ---- Prompts ----

namespace {

// Builds the key code for one typed character, with the virtual key beside it for digits and small
// letters: '5' gives 0x85 and 'c' gives 0x93. For other characters, capitals included, the virtual
// key stays 0.
UKeyCode promptChar(char c)
{
    uint8_t vk = 0;
    if (c >= '0' && c <= '9')
        vk = uint8_t(0x80 + (c - '0'));
    else if (c >= 'a' && c <= 'z')
        vk = uint8_t(0x91 + (c - 'a'));
    return UKeyCode(uint8_t(c), vk, 0);
}

// Focuses the view as a click would and types the text into what took the focus.
void typeInto(UView* view, const char* text)
{
    UWindowServices::get().setFocus(view);
    // Focusing a field can start its editing in another view, so the keys go to whichever view now
    // takes the text input, not to the view passed in.
    UView* focused = UWindowServices::get().getTextInputView();
    ASSERT_NE(focused, nullptr) << "the field edits once it has the focus";
    for (const char* p = text; *p; ++p)
        focused->onKeyDown(promptChar(*p));
}

// Collects matches at any depth, a view before its own children and siblings in order. The cast is
// unchecked, so T must be the named class or a base of it; counting labels as plain UView is fine.
template <typename T> std::vector<T*> viewsOfKind(UView* view, const char* kind)
{
    std::vector<T*> found;
    if (const auto* list = view->getSubviews())
        for (UView* v : *list) {
            if (v->isKindOf(kind))
                found.push_back(static_cast<T*>(v));
            for (T* inner : viewsOfKind<T>(v, kind))
                found.push_back(inner);
        }
    return found;
}

} // namespace

// Cancel answers 0 and not the initial 7, so a caller cannot tell it from an entered 0 when the
// range allows one. An initial value outside the range is brought to its nearest end, 70 to 10.
TEST_F(DialogsFixture, AskIntegerAnswersZeroOnCancelAndTheValueAfterOK)
{
    whenModal([&](UModalDialog* d) { press(UModalDialog::findControl(d, -1)); });
    EXPECT_EQ(UCommonDialog::askInteger("Count", "Voices", 7, 1, 10), 0);
    whenModal([&](UModalDialog* d) { press(UModalDialog::findControl(d, 1)); });
    EXPECT_EQ(UCommonDialog::askInteger("Count", "Voices", 7, 1, 10), 7);
    EXPECT_EQ(UCommonDialog::askInteger("Count", "Voices", 70, 1, 10), 10) << "bound to the range";
}

// The new text is set without Return or a change of focus, so the field is still editing when OK
// is pressed. The answer 4 shows that OK takes over the pending text first and does not return the
// old 7.
TEST_F(DialogsFixture, AskIntegerAnswersWhatWasTypedIntoItsBox)
{
    whenModal([&](UModalDialog* d) {
        auto boxes = viewsOfKind<UValueBox>(d, "UValueBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(d->getFocusView(), boxes[0]);
        UWindowServices::get().setFocus(boxes[0]);
        ASSERT_TRUE(boxes[0]->getCell().isEditing());
        boxes[0]->getCell().setText("4");
        press(UModalDialog::findControl(d, 1));
    });
    EXPECT_EQ(UCommonDialog::askInteger("Count", "Voices", 7, 1, 10), 4) << "a field still editing commits";
}

TEST_F(DialogsFixture, AskFloatAnswersTheBoundedValueWithThreeDecimals)
{
    int32_t decimals = 0;
    URect dialogFrame, rowFrame;
    whenModal([&](UModalDialog* d) {
        auto boxes = viewsOfKind<UValueBox>(d, "UValueBox");
        ASSERT_EQ(boxes.size(), 1u);
        // A value that is no UFloatValue is recorded as -1, which fails the check for three
        // decimals instead of crashing in the step.
        decimals = cmCast<UFloatValue>(boxes[0]->getValue()) ? cmCast<UFloatValue>(boxes[0]->getValue())->getDecimals() : -1;
        dialogFrame = d->getBounds();
        UControl* ok = UModalDialog::findControl(d, 1);
        // Taken before OK is pressed, while the dialog and its button row are still there to be
        // measured.
        rowFrame = ok->getParent()->getFrame();
        press(ok);
    });
    EXPECT_FLOAT_EQ(UCommonDialog::askFloat("Gain", "dB", 2.5f, -6.0f, 6.0f), 2.5f);
    EXPECT_EQ(decimals, 3);
    EXPECT_LE(rowFrame.right, dialogFrame.right) << "the fitted dialog still holds its buttons";
    // The step from before is still installed and merely presses OK, so the answer shows the
    // initial 9.0 held to the upper end of the range.
    EXPECT_FLOAT_EQ(UCommonDialog::askFloat("Gain", "dB", 9.0f, -6.0f, 6.0f), 6.0f);
    whenModal([&](UModalDialog* d) { press(UModalDialog::findControl(d, -1)); });
    EXPECT_FLOAT_EQ(UCommonDialog::askFloat("Gain", "dB", 2.5f, -6.0f, 6.0f), 0.0f);
}

// The limits are a rectangle whose left and right are the smallest and largest width, and whose
// top and bottom are the smallest and largest height. Equal heights are what stops the dialog from
// growing downward.
TEST_F(DialogsFixture, AskTextGrowsOnlyInWidthAndAnswersTheTypedText)
{
    FTypes::Rect limits;
    int32_t height = 0;
    int32_t fieldWidth = 0;
    std::string shownBefore;
    whenModal([&](UModalDialog* d) {
        d->getSizeLimits(limits);
        height = d->getHeight();
        auto* field = cmCast<UTextEdit>(d->getFocusView());
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(field->isKindOf("UPasswordDisplay"));
        EXPECT_STREQ(field->getName(), "Name") << "the prompt is the field's title";
        fieldWidth = field->getValueWidth();
        FTypes::String text;
        field->getText(text);
        shownBefore = text.text();
        typeInto(field, "organ");
        press(UModalDialog::findControl(d, 1));
    });
    // The text passed by reference is only the result; the field starts with the separate initial
    // value. "old" must therefore not appear in the field, and must be replaced on OK.
    std::string text = "old";
    EXPECT_TRUE(UCommonDialog::askText("Rename", "Name", "Piano", text, false));
    EXPECT_EQ(shownBefore, "Piano");
    EXPECT_EQ(text, "organ");
    EXPECT_EQ(limits.left, 300);
    EXPECT_EQ(limits.right, 1000);
    EXPECT_EQ(limits.top, height);
    EXPECT_EQ(limits.bottom, height);
    EXPECT_GE(fieldWidth, 150) << "the text's own rectangle beside the title";

    whenModal([&](UModalDialog* d) { d->onKeyDown(UKeyCode(0, kKeyEscape, 0)); });
    text = "kept";
    EXPECT_FALSE(UCommonDialog::askText("Rename", "Name", "Piano", text, false));
    EXPECT_EQ(text, "kept") << "closed without OK: accepted stays false";
}

// The prompt stands left of the text it asks for, as a label does: the
// text's rectangle ends at the field's right and leaves the title room.
TEST_F(DialogsFixture, ATextPromptStandsLeftOfItsField)
{
    // The plain and the hidden field are different classes, so both go through the same check by
    // way of their common class UTextDisplay.
    for (const bool hidden : { false, true }) {
        whenModal([&](UModalDialog* d) {
            auto* field = cmCast<UTextDisplay>(d->getFocusView());
            ASSERT_NE(field, nullptr);
            const URect& text = field->getBounds();
            EXPECT_GE(text.left, field->getTitleWidth()) << "the title has no room left of the text";
            // Four pixels are allowed for the field's border.
            EXPECT_GE(text.right, field->getWidth() - 4) << "the text does not reach the field's right";
            d->onKeyDown(UKeyCode(0, kKeyEscape, 0));
        });
        std::string text;
        EXPECT_FALSE(UCommonDialog::askText("Rename Item", "Name:", "Piano", text, hidden));
    }
}

// What the field shows and what it holds are checked apart: the stars are read from the control
// that does the editing, the clear text from the answer.
TEST_F(DialogsFixture, AHiddenTextShowsStarsAndAnswersTheClearText)
{
    std::string shown;
    whenModal([&](UModalDialog* d) {
        auto* field = cmCast<UPasswordDisplay>(d->getFocusView());
        ASSERT_NE(field, nullptr);
        typeInto(field, "abc");
        FTypes::String stars;
        field->getCell().getControl()->getShownText(stars);
        shown = stars.text();
        press(UModalDialog::findControl(d, 1));
    });
    std::string text;
    EXPECT_TRUE(UCommonDialog::askPassword("Login", "Password", nullptr, text));
    EXPECT_EQ(shown, "***");
    EXPECT_EQ(text, "abc");
}

TEST_F(DialogsFixture, AskTextWithListEditsTheTextBesideTheListsDropDown)
{
    // The list is the caller's value, handed to the dialog as it is and not copied, as the pointer
    // comparison below shows. The test keeps its reference over both runs.
    auto* list = new UIntValue(2, 6);
    UValue* shownList = nullptr;
    std::string before;
    whenModal([&](UModalDialog* d) {
        auto combos = viewsOfKind<UComboBox>(d, "UComboBox");
        ASSERT_EQ(combos.size(), 1u);
        shownList = combos[0]->getListValue();
        UView* focus = d->getFocusView();
        // The combo box may hand the focus on to the edit field inside it, so either is accepted.
        EXPECT_TRUE(focus == combos[0] || (focus && focus->getParent() == combos[0])) << "the box or its field";
        FTypes::String text;
        combos[0]->getValue()->toString(text);
        before = text.text();
        typeInto(combos[0], "5");
        press(UModalDialog::findControl(d, 1));
    });
    std::string text;
    EXPECT_TRUE(UCommonDialog::askTextWithList("Voices", "Count", "3", text, list));
    EXPECT_EQ(shownList, list);
    EXPECT_EQ(before, "3");
    EXPECT_EQ(text, "5");
    whenModal([&](UModalDialog* d) { press(UModalDialog::findControl(d, -1)); });
    text = "kept";
    EXPECT_FALSE(UCommonDialog::askTextWithList("Voices", "Count", "3", text, list));
    EXPECT_EQ(text, "kept");
    // Checked after one confirmed and one cancelled run, so a reference left behind on either way
    // out would be seen.
    EXPECT_EQ(list->getRefCount(), 1) << "the dialog lets go of the list";
    list->release();
}

// The rows stand where they stand whether or not there is a label; only the label itself is left
// out. With m = 8, h = 20 and b = 24 the name is at 28, the password at 56 and the dialog is 60 +
// 56 + 24 = 140 high in both cases.
TEST_F(DialogsFixture, AskLoginAnswersNameAndPasswordAndKeepsItsRowsWithoutALabel)
{
    struct Case
    {
        const char* label;
        int32_t labels;
    };
    for (const Case& c : { Case { "Sign in to the library", 1 }, Case { nullptr, 0 } }) {
        int32_t nameTop = -1, passwordTop = -1, labelCount = -1, dialogHeight = 0;
        whenModal([&](UModalDialog* d) {
            auto* name = cmCast<UTextEdit>(d->getFocusView());
            ASSERT_NE(name, nullptr);
            auto fields = viewsOfKind<UPasswordDisplay>(d, "UPasswordDisplay");
            ASSERT_EQ(fields.size(), 1u);
            nameTop = name->getFrame().top;
            passwordTop = fields[0]->getFrame().top;
            // Labels are only counted, so they are collected as plain views.
            labelCount = int32_t(viewsOfKind<UView>(d, "ULabel").size());
            dialogHeight = d->getHeight();
            typeInto(name, "ann");
            typeInto(fields[0], "s3");
            press(UModalDialog::findControl(d, 1));
        });
        std::string name, password;
        EXPECT_TRUE(UCommonDialog::askLogin("Login", c.label, "bob", "old", name, password));
        EXPECT_EQ(name, "ann");
        EXPECT_EQ(password, "s3");
        UScheme* s = dialogScheme();
        int32_t m = s->getMetric(0), h = s->getMetric(3), b = s->getMetric(1);
        EXPECT_EQ(labelCount, c.labels);
        EXPECT_EQ(nameTop, m + h) << "the name keeps its row";
        EXPECT_EQ(passwordTop, 2 * (m + h));
        EXPECT_EQ(dialogHeight, 3 * h + 7 * m + b);
    }
}

TEST_F(DialogsFixture, PluginsFindTheAlertServiceByItsId)
{
    FUnknown* object = FHostClasses::createInstance(IAlert::iid);
    ASSERT_NE(object, nullptr);
    void* face = nullptr;
    EXPECT_EQ(object->queryInterface(IAlert::iid, &face), kResultOk);
    ASSERT_NE(face, nullptr);
    // The script counts buttons from 0 while ask() answers from 1, so scripting 1 presses "No" and
    // gives 2. The toolkit backend is off here, so no step is needed.
    platform::dialogs::script::answerButton(1);
    EXPECT_EQ(static_cast<IAlert*>(face)->ask("Go on?", "Yes", "No", nullptr, nullptr), 2);
    // Starts as a pointer that is not null, to prove that a refused interface also clears the
    // caller's pointer.
    void* other = &face;
    EXPECT_EQ(object->queryInterface(IIdleHandler::iid, &other), kNoInterface);
    EXPECT_EQ(other, nullptr);
}

TEST_F(DialogsFixture, ACustomAlertShowsItsContentAboveTheButtons)
{
    // Wider than an ordinary alert, so the alert has to grow for its content and move its buttons
    // along.
    auto* content = new UView(FTypes::Rect(0, 0, 600, 50), "content");
    UCustomAlert custom(content);
    int32_t contentBottom = 0, buttonTop = 0, alertRight = 0, buttonRight = 0;
    whenModal([&](UModalDialog* d) {
        UView* shown = nullptr;
        for (UView* v : *d->getSubviews())
            if (std::string(v->getName()) == "content")
                shown = v;
        ASSERT_NE(shown, nullptr);
        contentBottom = shown->getFrame().bottom;
        UControl* ok = UModalDialog::findControl(d, 1);
        buttonTop = ok->getFrame().top;
        buttonRight = ok->getFrame().right;
        alertRight = d->getWidth();
        press(UModalDialog::findControl(d, 2));
    });
    EXPECT_EQ(custom.runAlert("Pick one", "First", "Second"), 2);
    EXPECT_LT(contentBottom, buttonTop);
    EXPECT_LE(buttonRight, alertRight) << "the alert fits its moved buttons";
}

// The answer to the context menu message depends on the window mode: an embedded view adds nothing
// and answers 0, and one with its own window adds its item and answers 2. Both go to the same
// menu, so the count of 1 also covers the first message.
TEST_F(DialogsFixture, ARestoredViewOffersAlwaysOnTopInItsContextMenu)
{
    auto* view = new UBaseView(FTypes::Rect(0, 0, 200, 100), 0, "editor");
    view->setPersistentName("DialogsTestContext");
    auto* menu = new UContextMenu("menu", nullptr);
    FMessage context("ContextMenu");
    context.setObject("ContextMenu", menu, 0);
    EXPECT_EQ(view->receiveMessage(&context), 0) << "embedded: no item";
    view->setWindowMode(UBaseView::kRestore, false, true);
    EXPECT_EQ(view->receiveMessage(&context), 2);
    EXPECT_EQ(menu->countItems(), 1);
    view->closeWindow();
    menu->release();
}

namespace {

// The skin builder as a test sets it up: one template of a given size, with
// the attributes the test gives it; the builder before it comes back after.
class OneTemplateBuilder : public UTemplateBuilder
{
public:
    // Remembers the current builder before taking its place. As the destructor puts that one back,
    // builders of this kind have to be destroyed in reverse order of their creation.
    OneTemplateBuilder(const char* name, const FTypes::Rect& size)
        : name(name)
        , size(size)
        , previous(UTemplateBuilder::get())
    {
        UTemplateBuilder::set(this);
    }
    ~OneTemplateBuilder() override { UTemplateBuilder::set(previous); }
    // A copy would restore the earlier builder a second time when it went away, possibly over one
    // that was still in use.
    OneTemplateBuilder(const OneTemplateBuilder&) = delete;
    OneTemplateBuilder& operator=(const OneTemplateBuilder&) = delete;

    // Makes a new view on each call, and null for a name that is not this builder's, which is how
    // a missing template appears to the caller.
    UView* buildTemplate(const char* templateName, IController*) override
    {
        return isMine(templateName) ? new UView(size, "root") : nullptr;
    }
    bool getTemplateInfo(const char* templateName, UTemplateInfo& out) override
    {
        if (!isMine(templateName))
            return false;
        out = info;
        return true;
    }
    const char* getNodeName(FViewNode*) override { return ""; }
    void loadDescriptionText(const char*) override {}
    UView* buildFromText(const char*, const char*, IController*, CmObject*& keeper) override
    {
        keeper = nullptr;
        return nullptr;
    }

    // Filled in by the test after construction and before the dialog is made; getTemplateInfo()
    // hands out a copy of it.
    UTemplateInfo info;

private:
    // The null check has to stand first, as the std::string could not be built from a null name.
    bool isMine(const char* templateName) const { return templateName && std::string(templateName) == name; }

    std::string name;
    FTypes::Rect size;
    UTemplateBuilder* previous;
};

} // namespace

TEST_F(DialogsFixture, ASizableTemplateDialogStopsAtItsTemplatesSizeAndKeepsItsStateUnderTheTemplatesName)
{
    OneTemplateBuilder builder("autoBrowseUser", FTypes::Rect(0, 0, 460, 190));
    // Must be set before createDialog(), which asks the builder for these attributes while it
    // makes the dialog.
    builder.info.buttons = 0x3;
    struct Case
    {
        int32_t style;
        bool sizable;
    };
    // As the Auto Browse dialog runs: sizable, position remembered; then the same without "sizable".
    for (const Case& c : { Case { 8447, true }, Case { 8447 & ~1, false } }) {
        SCOPED_TRACE(c.style);
        FTypes::Rect limits;
        std::string key;
        int32_t width = 0, height = 0;
        whenModal([&](UModalDialog* d) {
            d->getSizeLimits(limits);
            key = d->getDefaultsName();
            width = d->getWidth();
            height = d->getHeight();
            d->close();
        });
        auto* controller = new UDialogController("autoBrowseUser", nullptr);
        controller->createDialog(c.style, "Auto Browse");
        controller->release();
        EXPECT_EQ(key, "autoBrowseUser");
        // Only the sizable dialog is held to the template's 460 by 190 as its smallest size.
        // Without that style the lower limits lie below the template, though the dialog still
        // opens larger than it.
        if (c.sizable) {
            EXPECT_EQ(limits.left, 460);
            EXPECT_EQ(limits.top, 190);
        } else {
            EXPECT_LT(limits.left, 460);
            EXPECT_LT(limits.top, 190);
        }
        EXPECT_GT(width, 460) << "margins";
        EXPECT_GT(height, 190) << "and the button row";
    }
    // The last argument false asks only for what is already stored, so a null here means that
    // closing wrote nothing.
    FDefaults* stored = gDefaultPool->getDefaults("autoBrowseUser", 0, false);
    ASSERT_NE(stored, nullptr) << "closing stored the place under the template's name";
    EXPECT_NE(stored->getObject("Location"), nullptr);
}

// The step reads the name while the dialog is open, because the key for the stored state has to be
// settled before closing writes it.
TEST_F(DialogsFixture, ATemplateRunKeepsItsStateUnderTheIdentifierGivenElseUnderTheTemplatesName)
{
    OneTemplateBuilder builder("favoritesDialog", FTypes::Rect(0, 0, 300, 120));
    struct Case
    {
        const char* identifier;
        const char* key;
    };
    for (const Case& c : { Case { "Organizer", "Organizer" }, Case { nullptr, "favoritesDialog" },
                           Case { "", "favoritesDialog" } }) {
        std::string key;
        whenModal([&](UModalDialog* d) {
            key = d->getDefaultsName();
            d->close();
        });
        EXPECT_TRUE(UModalDialog::runTemplate("favoritesDialog", nullptr, 8447, "Favourites", nullptr, c.identifier,
                                              nullptr));
        EXPECT_EQ(key, c.key) << (c.identifier ? c.identifier : "none");
    }
}

TEST_F(DialogsFixture, AFramelessTemplateDialogTakesTheSkinsWindowTransparency)
{
    OneTemplateBuilder builder("splash", FTypes::Rect(0, 0, 200, 100));
    // A skin's application scheme, for this test only.
    UScheme* previous = UScheme::getApplicationScheme();
    // Holds the earlier scheme while another one is in its place, since replacing it could
    // otherwise drop its last reference before it is put back.
    if (previous)
        previous->incRef();
    auto* skin = new UScheme;
    skin->setNamedColor("windowTransparency", UColor(0x8080, 0x8080, 0x8080));
    UScheme::setApplicationScheme(skin);
    // The application scheme now keeps the skin alive, so the test's own reference is given up at
    // once.
    skin->release();
    struct Case
    {
        int32_t style;
        float opacity;
    };
    // The colour's 16-bit part becomes a fraction: 0x8080 is 32896, and 32896 / 65535 is about
    // 0.502. A style that is not the skin's leaves the window fully opaque at 1.0 although the
    // same scheme is active.
    for (const Case& c : { Case { int32_t(UWindow::kSkinStyle), 0x8080 / 65535.0f }, Case { 0x2000, 1.0f } }) {
        float opacity = -1;
        whenModal([&](UModalDialog* d) {
            opacity = d->getOpacity();
            d->close();
        });
        UModalDialog::runTemplate("splash", nullptr, c.style, "Splash", nullptr, nullptr, nullptr);
        EXPECT_NEAR(opacity, c.opacity, 0.001) << c.style;
    }
    UScheme::setApplicationScheme(previous);
    if (previous)
        previous->release();
}

// Without a template name nothing is shown and the controller stays usable: the queries for its
// dialog and values answer null, and the default button tag is still 1.
TEST_F(DialogsFixture, ADialogControllerWithoutTemplateMakesNoDialog)
{
    auto* controller = new UDialogController(nullptr, nullptr);
    controller->createDialog(0, "Nothing");
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(controller->getDialog(), nullptr);
    EXPECT_EQ(controller->getDefaultButtonTag(), 1);
    EXPECT_EQ(controller->findValue("ok"), nullptr);
    controller->release();
}

TEST_F(DialogsFixture, TheToolkitBackendAsksForTheLoginInItsOwnDialog)
{
    UAlert::setToolkitBackend(true);
    std::string title;
    whenModal([&](UModalDialog* d) {
        EXPECT_TRUE(d->isKindOf("UCommonDialog"));
        title = d->getName();
        typeInto(d->getFocusView(), "x");
        press(UModalDialog::findControl(d, 1));
    });
    platform::dialogs::LoginRequest request;
    request.title = "Server";
    request.initialName = "ann";
    std::string name, password;
    // The request enters at the platform's side and must come back to the toolkit's own dialog,
    // which the step sees as a UCommonDialog. The title travels along with it.
    EXPECT_TRUE(platform::dialogs::askLogin(request, name, password));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(title, "Server");
    EXPECT_EQ(name, "x") << "typing replaces the selected initial name";
}

// Runs on the backend's own clock, moved forward by hand, so the second passes without waiting and
// its end can be checked to the millisecond.
TEST_F(DialogsFixture, AnAlertInTheBackgroundAsksForAttentionForOneSecond)
{
    auto* doc = new UWindow(FTypes::Rect(0, 0, 200, 100), "doc", 0);
    doc->createPlatformWindow();
    doc->show();
    ASSERT_NE(doc->getPlatformWindow(), 0u);
    // Reads the window's record afresh at each call: whether it is asking for attention now, and
    // how often it has asked so far. The two together tell a withdrawn request from one that was
    // not made.
    auto attention = [&] {
        platform::ui::HeadlessBackend::WindowRecord record;
        EXPECT_TRUE(ui->getWindowRecord(doc->getPlatformWindow(), record));
        return std::make_pair(record.attention, record.attentionRequests);
    };
    // No step is installed in this test, so the alert's answer is scripted before the alert is
    // shown.
    platform::dialogs::script::answerButton(0);
    UAlert::show("In front");
    EXPECT_EQ(attention(), std::make_pair(false, 0)) << "the front program needs no attention";

    gController->setApplication(app);
    gController->setApplicationActive(false);
    ASSERT_FALSE(gController->isApplicationActive());
    platform::dialogs::script::answerButton(0);
    UAlert::show("Behind");
    EXPECT_EQ(attention(), std::make_pair(true, 1));
    // At 999 the request must still stand and at 1000 it must be gone. pump() is needed after each
    // advance to let due timers run.
    ui->advance(999);
    pump();
    EXPECT_TRUE(attention().first);
    ui->advance(1);
    pump();
    EXPECT_EQ(attention(), std::make_pair(false, 1)) << "withdrawn after a second";
    ui->advance(3000);
    pump();
    EXPECT_EQ(attention().second, 1) << "the timer went with the request";
    // The active state and the application pointer belong to the global controller, so both are
    // put back for the tests that follow.
    gController->setApplicationActive(true);
    gController->setApplication(nullptr);
    doc->close();
}

// Every dialog the toolkit builds keeps its views inside itself: nothing, the
// OK button least of all, is cut off by an edge. A group frame names nothing
// it was not given.
TEST_F(DialogsFixture, EveryToolkitDialogKeepsItsViewsInsideItself)
{
    std::vector<std::string> outside;
    std::vector<std::string> titles;
    int32_t shown = 0;
    whenModal([&](UModalDialog* d) {
        ++shown;
        for (const std::string& o : dialogViewsOutside(d))
            outside.push_back(std::string(d->getClassName()) + " " + o);
        for (UFrame* frame : viewsOfKind<UFrame>(d, "UFrame"))
            titles.push_back(frame->getName());
        // Not every dialog need have a control with tag 1, so its absence is accepted, but one
        // that exists must be visible.
        if (UControl* ok = UModalDialog::findControl(d, 1)) {
            EXPECT_TRUE(ok->isVisible());
        }
        // Closing without an answer suits all of these dialogs, as only their layout is looked at
        // and not what they return.
        d->close();
    });
    std::string text;
    std::string name, password;
    auto* list = new UIntValue(2, 6);
    auto files = [&](int32_t mode, int32_t filters, bool custom) {
        auto* types = new CmLinkedList;
        // The list takes over the references of the types appended to it, so they are not released
        // one by one here.
        types->ownership = CmContainer::kTakesOver;
        for (int32_t i = 0; i < filters; ++i) {
            auto* type = new FFileType(0x57415645u + uint32_t(i));
            type->setName((std::string("Type ") + std::to_string(i)).c_str());
            type->setExtension((std::string("t") + std::to_string(i)).c_str());
            types->append(type);
        }
        UFileSelector selector(mode, "Files", types, 0, nullptr);
        // The selector was given the list before this and keeps what it needs, so the local
        // reference can go before run(). The custom view below is handled in the same way.
        types->release();
        if (custom) {
            auto* view = new UView(FTypes::Rect(0, 0, 200, 60), "preview");
            selector.setCustomView(view);
            view->release();
        }
        selector.run();
    };
    const std::vector<std::function<void()>> dialogs = {
        [&] { UCommonDialog::askInteger("Count", "Voices", 7, 1, 10); },
        [&] { UCommonDialog::askFloat("Gain", "dB", 2.5f, -6.0f, 6.0f); },
        [&] { UCommonDialog::askText("Rename", "New Name:", "Piano", text, false); },
        [&] { UCommonDialog::askPassword("Login", "Password", nullptr, text); },
        [&] { UCommonDialog::askTextWithList("Voices", "Count", "3", text, list); },
        [&] { UCommonDialog::askLogin("Server", "Who are you?", "me", "", name, password); },
        [&] {
            // Switched on for this one alert and off again, so the entries after it run under the
            // same setting as those before it.
            UAlert::setToolkitBackend(true);
            UAlert::ask("Save the changes to the program before closing it?", "Save", "Cancel", "Don't Save");
            UAlert::setToolkitBackend(false);
        },
        [&] { files(UFileSelector::kOpenFile, 0, false); },
        [&] { files(UFileSelector::kOpenFile, 1, false); },
        [&] { files(UFileSelector::kOpenFiles, 3, true); },
        [&] { files(UFileSelector::kSaveFile, 2, true); },
        [&] { files(UFileSelector::kChooseFolder, 0, false); },
        [&] { files(UFileSelector::kChooseOrCreateFolder, 0, false); },
    };
    for (const auto& open : dialogs)
        open();
    // Each entry has to open exactly one modal dialog. Without this check, a dialog that did not
    // appear would pass as one with nothing outside its edges.
    EXPECT_EQ(shown, int32_t(dialogs.size()));
    EXPECT_EQ(outside, std::vector<std::string> {});
    for (const std::string& t : titles)
        EXPECT_EQ(t, "") << "a panel's frame has no title";
    list->release();
}

namespace {

// A backend that draws on a screen, as far as the name tells.
class DialogsScreenBackend : public platform::ui::HeadlessBackend
{
public:
    // The name is what tells a screen from a headless run; drawing and events remain those of the
    // headless backend.
    const char* getName() const override { return "screen"; }
};

} // namespace

// On a screen (the player's and the plug-in's own start both ask) the alerts
// and file dialogs are the toolkit's windows; a headless run keeps the
// scripted answers.
TEST(DialogsOnScreen, TheToolkitsDialogsAnswerOnAScreenAndScriptsHeadless)
{
    // This test does without the fixture, because it replaces the backend itself and starts from
    // an environment in which no dialogs have been switched on.
    AppTestEnvironment environment;
    // The answer false must go with both switches being left off, so that scripted answers still
    // apply.
    EXPECT_FALSE(UApplication::useToolkitDialogsOnScreen());
    EXPECT_FALSE(UAlert::hasToolkitBackend());
    EXPECT_FALSE(UFileSelector::hasToolkitBackend());
    // The new backend is handed over for good; the same question asked again must now see its name
    // and turn both kinds of dialog on.
    platform::ui::setBackend(std::make_unique<DialogsScreenBackend>());
    EXPECT_TRUE(UApplication::useToolkitDialogsOnScreen());
    EXPECT_TRUE(UAlert::hasToolkitBackend());
    EXPECT_TRUE(UFileSelector::hasToolkitBackend());
    // Both switches are global and no fixture resets them here, so they are turned off by hand.
    UFileSelector::setToolkitBackend(false);
    UAlert::setToolkitBackend(false);
}
