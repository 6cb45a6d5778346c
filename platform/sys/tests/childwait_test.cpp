#include "platform/sys/tests/childwait.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t childwaitTestChild(int exitCode, bool hang)
{
    const pid_t pid = fork();
    if (pid == 0) {
        while (hang)
            pause();
        _exit(exitCode);
    }
    return pid;
}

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
