/*
 * Runs the launch functions against throwaway shell scripts that stand in for the desktop's
 * opener, and checks what reaches them. The fixture gives a test a fresh folder and installs the
 * recorder as opener; the test then makes its call and polls recorded(), because the opener may
 * still be running when the call returns. The opener setting and the list of failed openings
 * belong to the whole process, so TearDown resets the first, and tests that check the list empty
 * it beforehand.
 */
#include "platform/launch/launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace launch = platform::launch;

// A folder with a recording opener: a script that writes its arguments, one
// a line, to a file.
class Launch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brisel-launch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        record = root + "/args";
        recorder = root + "/recorder";
        std::ofstream s(recorder);
        // The script writes to a second name and renames it only when complete. A rename within
        // one folder is atomic, so recorded() finds either no file or the whole list, never half
        // of it.
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << ".tmp'\nmv '" << record
          << ".tmp' '" << record << "'\n";
        // Closed before any run: this flushes the text, and Linux refuses to execute a file that
        // is still open for writing.
        s.close();
        chmod(recorder.c_str(), 0755);
        launch::setOpener(recorder);
    }

    void TearDown() override
    {
        launch::setOpener("");
        // FTW_DEPTH visits a folder's contents before the folder, which remove() needs to be
        // empty; FTW_PHYS keeps the walk from following links out of the folder.
        nftw(
            root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 8,
            FTW_DEPTH | FTW_PHYS);
    }

    // The arguments the opener got, once it has run.
    std::string recorded()
    {
        // At most 500 looks 10 ms apart, about five seconds. After that the text returned matches
        // no expectation, so the failure explains itself.
        for (int i = 0; i < 500; ++i) {
            std::ifstream f(record);
            if (f) {
                std::stringstream s;
                s << f.rdbuf();
                return s.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(opener never ran)";
    }

    std::string root, record, recorder;
};

TEST_F(Launch, ArgumentsReachTheProgramUnchangedWithoutAShell)
{
    int status = -2;
    const std::string tricky = "a b; rm -rf / $(touch " + root + "/pwned) `x` 'q' \"d\" *";
    ASSERT_TRUE(launch::startProgram(recorder, { tricky, "", "-n" }, &status));
    EXPECT_EQ(status, 0);
    // One line per argument: the tricky text, an empty line for the empty argument, then -n. A
    // dropped empty argument would leave one newline fewer.
    EXPECT_EQ(recorded(), tricky + "\n\n-n\n");
    struct stat st;
    // A shell expanding the argument would have run the touch and made this file.
    EXPECT_NE(stat((root + "/pwned").c_str(), &st), 0);
}

TEST_F(Launch, ExitStatusIsHandedBack)
{
    int status = -2;
    ASSERT_TRUE(launch::startProgram("/bin/sh", { "-c", "exit 7" }, &status));
    EXPECT_EQ(status, 7);
}

TEST_F(Launch, RelativeOrMissingProgramsAreRefused)
{
    EXPECT_FALSE(launch::startProgram("sh", { "-c", "true" }));
    EXPECT_FALSE(launch::startProgram("", {}));
    EXPECT_FALSE(launch::startProgram(root + "/no-such-program", {}));
}

TEST_F(Launch, OpenHandsTheTargetToTheOpenerAsOneArgument)
{
    ASSERT_TRUE(launch::openWithDefault("https://example.invalid/a b?c=d&e"));
    EXPECT_EQ(recorded(), "https://example.invalid/a b?c=d&e\n");
}

TEST_F(Launch, TargetsThatLookLikeOptionsAreRefused)
{
    EXPECT_FALSE(launch::openWithDefault("--help"));
    EXPECT_FALSE(launch::openWithDefault(""));
}

TEST_F(Launch, RevealOpensTheFolderOfAFileAndAFolderItself)
{
    std::string file = root + "/item.txt";
    std::ofstream(file) << "x";
    ASSERT_TRUE(launch::reveal(file));
    EXPECT_EQ(recorded(), root + "\n");
    // Without this the next recorded() would return the first call's record at once, and both
    // expect the same text.
    unlink(record.c_str());
    ASSERT_TRUE(launch::reveal(root));
    EXPECT_EQ(recorded(), root + "\n");
    EXPECT_FALSE(launch::reveal(root + "/missing"));
}

// What takeFailedOpenings gathers within a few seconds.
std::vector<std::string> failedWithin(std::chrono::milliseconds wait)
{
    std::vector<std::string> all;
    const auto until = std::chrono::steady_clock::now() + wait;
    do {
        for (std::string& t : launch::takeFailedOpenings())
            all.push_back(std::move(t));
        if (!all.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return all;
}

TEST_F(Launch, AnOpenerThatFailsIsReportedOnceAndOneThatOpensIsNot)
{
    launch::takeFailedOpenings();
    // xdg-open's answer when nothing on the desktop can show the target.
    const std::string failing = root + "/failing";
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    chmod(failing.c_str(), 0755);
    launch::setOpener(failing);
    // Started, so the caller cannot know yet; the status tells it later.
    EXPECT_TRUE(launch::openWithDefault("https://example.invalid/help"));
    EXPECT_EQ(failedWithin(std::chrono::seconds(5)), std::vector<std::string> { "https://example.invalid/help" });
    EXPECT_TRUE(launch::takeFailedOpenings().empty());

    launch::setOpener(recorder);
    EXPECT_TRUE(launch::openWithDefault("https://example.invalid/fine"));
    // Waits until the opener has run, so the 300 ms below cover the time its exit status needs to
    // come in.
    recorded();
    EXPECT_TRUE(failedWithin(std::chrono::milliseconds(300)).empty());

    // One that cannot be started is known at once.
    launch::setOpener(root + "/no-such-opener");
    EXPECT_FALSE(launch::openWithDefault("/tmp/manual.pdf"));
    EXPECT_EQ(launch::takeFailedOpenings(), std::vector<std::string> { "/tmp/manual.pdf" });
}

TEST_F(Launch, WithoutAnOpenerOnPathNothingStarts)
{
    launch::setOpener("");
    const char* old = getenv("PATH");
    std::string saved = old ? old : "";
    // The second folder is never created, so the search has only a relative entry and a missing
    // one.
    setenv("PATH", ("relative:" + root + "/empty").c_str(), 1);
    EXPECT_EQ(launch::opener(), "");
    launch::takeFailedOpenings();
    EXPECT_FALSE(launch::openWithDefault("/tmp"));
    EXPECT_EQ(launch::takeFailedOpenings(), std::vector<std::string> { "/tmp" });
    setenv("PATH", saved.c_str(), 1);
}

} // namespace
