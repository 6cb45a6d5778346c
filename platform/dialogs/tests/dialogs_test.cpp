/*
 * Checks the calls of platform::dialogs by queueing answers through dlg::script, running a dialog,
 * and comparing what came back with the requests that dlg::script::asked() recorded. An answer has
 * to be queued before the dialog that takes it, and each dialog uses up one, fitting or not.
 * Queue, record, installed backend and colour chooser are shared state outside the tests: the
 * fixture resets the script, while a test that installs a backend or chooser takes it out again
 * itself.
 */
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace {

namespace dlg = platform::dialogs;

// Resetting on both sides keeps a leftover answer from being taken by the first dialog of the next
// test. TearDown also runs when an ASSERT leaves a test early with answers still queued.
class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override { dlg::script::reset(); }
    void TearDown() override { dlg::script::reset(); }
};

// The fixed title is relied on below: a backend that hands the title back as a path makes "Pick"
// the expected result.
dlg::FileDialogRequest request(dlg::FileDialogKind kind, const char* start = "")
{
    dlg::FileDialogRequest r;
    r.kind = kind;
    r.title = "Pick";
    r.startFolder = start;
    return r;
}

TEST_F(Dialogs, AnswersAreTakenInQueueOrderAndRecordWhatWasAsked)
{
    dlg::script::answerFiles({ "/a/one.aif" });
    dlg::script::answerButton(1);
    dlg::script::answerLogin("ann", "secret");
    EXPECT_EQ(dlg::runFileDialog(request(dlg::FileDialogKind::OpenFile, "/a")), std::vector<std::string> { "/a/one.aif" });
    EXPECT_EQ(dlg::showAlert("Disk full", "", { "OK", "Retry" }), 1);
    // Both start with values other than the scripted ones, so the checks below show that they were
    // written.
    std::string name = "x", password = "y";
    // The name offered, "bob", differs from the name answered, "ann", so the record can be told
    // apart from the reply.
    dlg::LoginRequest login { "Server", "Log in to h", "bob", "old-secret" };
    EXPECT_TRUE(dlg::askLogin(login, name, password));
    EXPECT_EQ(name, "ann");
    EXPECT_EQ(password, "secret");
    EXPECT_EQ(dlg::script::pendingAnswers(), 0u);

    auto asked = dlg::script::asked();
    // Fatal, because the indexing below would run past the end of a shorter record.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].what, dlg::script::Asked::What::FileDialog);
    EXPECT_EQ(asked[0].file.startFolder, "/a");
    EXPECT_EQ(asked[1].alert.message, "Disk full");
    EXPECT_EQ(asked[2].loginInitialName, "bob");
    EXPECT_EQ(asked[2].loginMessage, "Log in to h");
}

TEST_F(Dialogs, EmptyQueueCancelsFileDialogsAndLoginAndAnswersFirstButton)
{
    EXPECT_TRUE(dlg::runFileDialog(request(dlg::FileDialogKind::SaveFile)).empty());
    // showAlert counts buttons from 0 and ask from 1, so 0 here and 1 on the next line both mean
    // the first button.
    EXPECT_EQ(dlg::showAlert("Note"), 0);
    EXPECT_EQ(dlg::ask("Save?", "", "Save", "Don't Save", "Cancel"), 1);
    std::string name = "keep", password = "keep";
    EXPECT_FALSE(dlg::askLogin({ "t", "m", "", "" }, name, password));
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(password, "keep");
}

// Each case queues one answer that yields no file, then a good one. The first dialog must come
// back empty and the second must get "/next", which shows that exactly one answer was used up.
TEST_F(Dialogs, AnswerOfAnotherKindCancelsTheDialogAndIsUsedUp)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*queue)();
    };
    const Case cases[] = {
        { "button for a file dialog", [] { dlg::script::answerButton(0); } },
        { "login for a file dialog", [] { dlg::script::answerLogin("a", "b"); } },
        { "explicit cancel", [] { dlg::script::answerCancel(); } },
        { "empty choice", [] { dlg::script::answerFiles({}); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.queue();
        dlg::script::answerFiles({ "/next" });
        EXPECT_TRUE(dlg::runFileDialog(request(dlg::FileDialogKind::OpenFile)).empty());
        EXPECT_EQ(dlg::runFileDialog(request(dlg::FileDialogKind::OpenFile)), std::vector<std::string> { "/next" });
    }
    std::string name, password;
    dlg::script::answerFiles({ "/x" });
    EXPECT_FALSE(dlg::askLogin({}, name, password));
    dlg::script::answerLogin("n", "p");
    // An alert has no cancelled result here: a login answer meant for another dialog gives button
    // 0.
    EXPECT_EQ(dlg::showAlert("m"), 0);
    EXPECT_EQ(dlg::script::pendingAnswers(), 0u);
}

TEST_F(Dialogs, SingleChoiceDialogsHandBackOnePathAndSeveralMayHandBackMore)
{
    const std::vector<std::string> three { "/a", "/b", "/c" };
    for (auto kind : { dlg::FileDialogKind::OpenFile, dlg::FileDialogKind::SaveFile, dlg::FileDialogKind::ChooseFolder,
                       dlg::FileDialogKind::ChooseOrCreateFolder }) {
        // Queued anew in each pass, since a dialog uses up the whole list even when it hands back
        // one path of the three.
        dlg::script::answerFiles(three);
        EXPECT_EQ(dlg::runFileDialog(request(kind)).size(), 1u);
    }
    dlg::script::answerFiles(three);
    EXPECT_EQ(dlg::runFileDialog(request(dlg::FileDialogKind::OpenFiles)), three);
}

TEST_F(Dialogs, ButtonIndexOutsideTheAlertAnswersTheFirstButton)
{
    dlg::script::answerButton(2); // a note alert has at most two buttons
    EXPECT_EQ(dlg::showAlert("m", "", { "A", "B", "C" }), 0);
    // Three buttons were passed and two recorded, which is why index 2 was out of range above.
    EXPECT_EQ(dlg::script::asked().back().alert.buttons.size(), 2u);
    dlg::script::answerButton(-1);
    EXPECT_EQ(dlg::showAlert("m", "", { "A", "B" }), 0);
    // Scripted indexes count from 0 while ask counts from 1: index 2 is valid among three buttons
    // and comes back as 3. With the single button below, index 1 is out of range and gives 1, the
    // first.
    dlg::script::answerButton(2);
    EXPECT_EQ(dlg::ask("q", "", "Yes", "No", "Cancel"), 3);
    dlg::script::answerButton(1);
    EXPECT_EQ(dlg::ask("q", "", "Yes"), 1);
}

TEST_F(Dialogs, InstalledBackendReplacesTheScriptUntilRemoved)
{
    // Answers that the script would not give with an empty queue: the title as the path, the
    // second button, and a login that succeeds.
    struct Fixed : dlg::Backend
    {
        std::vector<std::string> runFileDialog(const dlg::FileDialogRequest& r) override { return { r.title }; }
        int32_t runAlert(const dlg::AlertRequest&) override { return 1; }
        bool runLogin(const dlg::LoginRequest&, std::string& n, std::string&) override
        {
            n = "from backend";
            return true;
        }
    } fixed;
    dlg::Backend* before = dlg::setBackend(&fixed);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(dlg::runFileDialog(request(dlg::FileDialogKind::OpenFile)), std::vector<std::string> { "Pick" });
    // The backend's index 1 becomes 2, as ask counts from 1.
    EXPECT_EQ(dlg::ask("q", "", "A", "B"), 2);
    EXPECT_TRUE(dlg::script::asked().empty());
    // The backend is a local object, so it has to be uninstalled before the test returns, or the
    // installed pointer would dangle.
    EXPECT_EQ(dlg::setBackend(nullptr), &fixed);
    EXPECT_TRUE(dlg::runFileDialog(request(dlg::FileDialogKind::OpenFile)).empty());
}

TEST_F(Dialogs, AnswersQueuedOnceReachThreadsAskingAtTheSameTime)
{
    constexpr int kThreads = 8;
    // All answers are queued before the first thread starts, so no thread can find the queue empty
    // merely by being early.
    for (int i = 0; i < kThreads; ++i)
        dlg::script::answerFiles({ "/f" + std::to_string(i) });
    std::vector<std::string> got(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&got, i] {
            auto r = dlg::runFileDialog(request(dlg::FileDialogKind::OpenFile));
            // Each thread writes only its own element of a vector that is already full size, so no
            // lock is needed. An empty string marks a cancelled dialog.
            got[size_t(i)] = r.empty() ? "" : r[0];
        });
    }
    for (auto& t : threads)
        t.join();
    // Which thread gets which path is left open. Eight different, non-empty paths mean that no
    // answer was given twice or lost.
    std::set<std::string> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), size_t(kThreads));
    EXPECT_EQ(distinct.count(""), 0u);
    EXPECT_EQ(dlg::script::asked().size(), size_t(kThreads));
}

} // namespace

namespace {

TEST_F(Dialogs, QuestionWithOptionReportsTheTickOnlyWhenAnOptionWasOffered)
{
    bool ticked = false;
    dlg::script::answerButton(2, true);
    EXPECT_EQ(dlg::askWithOption("Gone", "", "Do not show this message again", ticked, "Retry", "Locate", "Remove"), 3);
    EXPECT_TRUE(ticked);
    auto asked = dlg::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.option, "Do not show this message again");
    EXPECT_EQ(asked[0].alert.buttons.size(), 3u);

    // A tick scripted for a question without an option is no tick.
    dlg::script::answerButton(0, true);
    // ticked is still true from the question before, so the false below shows that the call clears
    // it.
    EXPECT_EQ(dlg::askWithOption("Gone", "", "", ticked, "Retry"), 1);
    EXPECT_FALSE(ticked);
    // An empty queue answers the first button, unticked.
    ticked = true;
    EXPECT_EQ(dlg::askWithOption("Gone", "", "Skip", ticked, "Retry", "Remove"), 1);
    EXPECT_FALSE(ticked);
}

} // namespace

namespace {

// A chooser with a fixed answer, whose green of 0x8000 the last test looks for.
bool chooseTeal(const dlg::ColorRequest&, dlg::ColorRequest& answer)
{
    answer.red = 0;
    answer.green = 0x8000;
    answer.blue = 0x8000;
    return true;
}

// Overrides the file, alert and login calls but nothing for colours, so chooseColor has to find
// its answer elsewhere.
class ForwardingBackend : public dlg::Backend
{
public:
    std::vector<std::string> runFileDialog(const dlg::FileDialogRequest&) override { return {}; }
    int32_t runAlert(const dlg::AlertRequest&) override { return 0; }
    bool runLogin(const dlg::LoginRequest&, std::string&, std::string&) override { return false; }
};

} // namespace

TEST_F(Dialogs, ColorDialogTakesTheScriptedColourAndACancelLeavesTheAnswer)
{
    dlg::script::answerColor(0x1200, 0x3400, 0x5600);
    dlg::script::answerCancel();
    dlg::script::answerButton(0); // out of step: cancels the colour dialog
    dlg::ColorRequest request { "Pick", 0xFF00, 0, 0 };
    dlg::ColorRequest answer;
    ASSERT_TRUE(dlg::chooseColor(request, answer));
    EXPECT_EQ(answer.red, 0x1200);
    EXPECT_EQ(answer.green, 0x3400);
    EXPECT_EQ(answer.blue, 0x5600);
    // The three passes meet the cancel, the button answer of the wrong kind, and then an empty
    // queue. Each must fail and leave red at 1.
    for (int i = 0; i < 3; i++) {
        dlg::ColorRequest untouched { "", 1, 2, 3 };
        EXPECT_FALSE(dlg::chooseColor(request, untouched)) << i;
        EXPECT_EQ(untouched.red, 1);
    }
    auto asked = dlg::script::asked();
    // One accepted and three cancelled dialogs: those that fail are recorded too.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].what, dlg::script::Asked::What::Color);
    EXPECT_EQ(asked[0].color.title, "Pick");
    EXPECT_EQ(asked[0].color.red, 0xFF00);
}

TEST_F(Dialogs, BackendsWithoutAColourDialogUseTheToolkitChooser)
{
    ForwardingBackend backend;
    dlg::Backend* before = dlg::setBackend(&backend);
    dlg::ColorRequest answer;
    // With neither a colour dialog in the backend nor a chooser set, the call fails.
    EXPECT_FALSE(dlg::chooseColor({}, answer));
    dlg::setColorChooser(&chooseTeal);
    EXPECT_TRUE(dlg::chooseColor({}, answer));
    EXPECT_EQ(answer.green, 0x8000);
    // Chooser and backend would outlast this test, and the backend is a local object. The checks
    // above are non-fatal, so these two lines are reached even when one fails.
    dlg::setColorChooser(nullptr);
    dlg::setBackend(before);
}
