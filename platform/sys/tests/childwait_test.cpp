#include "platform/sys/tests/childwait.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

pid_t childwaitTestChild(int exitCode, bool hang)
{
    childwait::Launch launch;
    launch.argv = hang ? std::vector<std::string> { "sleep", "600" }
                       : std::vector<std::string> { "/bin/sh", "-c", "exit " + std::to_string(exitCode) };
    return childwait::spawn(launch);
}

// The child of ChildWait.ARoleRunsAloneInAProgramOfItsOwn: passes when the
// parent's variable reached it.
[[maybe_unused]] const bool gChildWaitProbeRole = childwait::registerRole(
    "ChildWaitProbe",
    [] {
        const char* expected = std::getenv("CHILDWAIT_PROBE_EXPECTED");
        ASSERT_NE(expected, nullptr);
        EXPECT_STREQ(expected, "yes");
    },
    __FILE__, __LINE__);

} // namespace

TEST(ChildWait, AChildThatEndsGivesItsStatus)
{
    const pid_t pid = childwaitTestChild(3, false);
    ASSERT_GT(pid, 0);
    int status = -1;
    EXPECT_TRUE(childwait::waitFor(pid, status, "a child that ends", std::chrono::seconds(60)));
    EXPECT_EQ(childwait::exitCode(status), 3);
}

// A hang fails the test with the child's stderr, and the child is gone
// afterwards rather than left running.
TEST(ChildWait, AChildPastItsTimeIsKilledAndFailsTheTest)
{
    const pid_t pid = childwaitTestChild(0, true);
    ASSERT_GT(pid, 0);
    int status = -1;
    bool ended = true;
    EXPECT_NONFATAL_FAILURE(ended = childwait::waitFor(pid, status, "a hanging child", std::chrono::milliseconds(200),
                                                       [] { return std::string("what it said last"); }),
                            "what it said last");
    EXPECT_FALSE(ended);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(kill(pid, 0), -1);
}

// What a command line prints and its exit code come back as the shell gives
// them; input reaches its stdin whole.
TEST(ChildWait, ShellCommandsGiveTheirExitCodeOutputAndInput)
{
    EXPECT_EQ(childwait::shell("exit 0"), 0);
    EXPECT_EQ(childwait::shell("exit 7"), 7);
    EXPECT_EQ(childwait::shell("kill -TERM $$"), 128 + SIGTERM);
    int code = -1;
    EXPECT_EQ(childwait::shellOutput("printf 'a\\nb'; echo hidden >&2; exit 3", &code), "a\nb");
    EXPECT_EQ(code, 3);
    const std::string input(100000, 'x');
    EXPECT_EQ(childwait::shellInput("test \"$(wc -c)\" -eq 100000", input), 0);
}

// A program name is looked up on PATH; the set and unset variables, the
// folder and a program of another name take effect in the child only.
TEST(ChildWait, ALaunchSetsTheChildsEnvironmentFolderAndProgram)
{
    setenv("CHILDWAIT_DROPPED", "1", 1);
    childwait::Launch launch;
    launch.argv = { "shown-name", "-c", "printf '%s|%s|%s|%s' \"$0\" \"$CHILDWAIT_SET\" \"${CHILDWAIT_DROPPED-gone}\" \"$PWD\"" };
    launch.program = "/bin/sh";
    launch.set = { { "CHILDWAIT_SET", "given" } };
    launch.unset = { "CHILDWAIT_DROPPED" };
    launch.folder = "/";
    int code = -1;
    EXPECT_EQ(childwait::output(launch, &code), "shown-name|given|gone|/");
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(std::getenv("CHILDWAIT_DROPPED"), "1");
    unsetenv("CHILDWAIT_DROPPED");
    EXPECT_EQ(childwait::onPath("sh").front(), '/');
}

// This program started again for a role runs that role's body alone, and
// its exit code says whether the body passed.
TEST(ChildWait, ARoleRunsAloneInAProgramOfItsOwn)
{
    for (const auto& [value, code] : { std::pair<const char*, int> { "yes", 0 }, { "no", 1 } }) {
        childwait::Launch launch = childwait::again("ChildWaitProbe");
        launch.set.push_back({ "CHILDWAIT_PROBE_EXPECTED", value });
        int got = -1;
        const std::string said = childwait::output(launch, &got);
        EXPECT_EQ(got, code) << said;
        EXPECT_NE(said.find("Running 1 test "), std::string::npos) << said;
    }
}
