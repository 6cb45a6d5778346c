#include "platform/launch/secondstart.h"
#include "platform/sys/tests/childwait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::launch::SecondStart;

int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

// A private runtime folder of the test's own.
class SecondStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brisel-secondstart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime = old != nullptr;
        oldRuntime = old ? old : "";
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    }

    void TearDown() override
    {
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        nftw(root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    // A client of our own that writes raw bytes to the socket.
    static int connectRaw(const std::string& path)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    std::string root;
    std::string oldRuntime;
    bool hadRuntime = false;
};

// Records what reached the first instance.
struct Received
{
    std::mutex lock;
    std::vector<std::vector<std::string>> requests;

    SecondStart::Handler handler(std::string answer = {})
    {
        return [this, answer](const std::vector<std::string>& documents) {
            std::lock_guard<std::mutex> hold(lock);
            requests.push_back(documents);
            return answer;
        };
    }
    size_t count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return requests.size();
    }
};

} // namespace

TEST_F(SecondStartTest, ASecondStartHandsItsDocumentsToTheFirstAndGetsItsAnswer)
{
    SecondStart first("player");
    ASSERT_EQ(first.claim(), SecondStart::Role::First);
    EXPECT_EQ(first.getSocketPath(), root + "/player-start");
    struct stat st {};
    ASSERT_EQ(stat(first.getSocketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Received received;
    first.serve(received.handler("quendrix: /b.fxb: not a bank\n"));

    const std::vector<std::string> documents { "/a folder/a.fxb", "/b.fxb", std::string(4096, 'x') };
    SecondStart second("player");
    ASSERT_EQ(second.claim(), SecondStart::Role::Second);
    std::string answer, failure;
    ASSERT_TRUE(second.hand(documents, answer, failure)) << failure;
    EXPECT_EQ(answer, "quendrix: /b.fxb: not a bank\n");
    ASSERT_EQ(received.count(), 1u);
    EXPECT_EQ(received.requests[0], documents);

    // Another start later is served too; the socket goes with the first.
    SecondStart third("player");
    ASSERT_EQ(third.claim(), SecondStart::Role::Second);
    ASSERT_TRUE(third.hand({}, answer, failure)) << failure;
    EXPECT_EQ(received.count(), 2u);
    first.stop();
    EXPECT_NE(access((root + "/player-start").c_str(), F_OK), 0);
    SecondStart fourth("player");
    EXPECT_EQ(fourth.claim(), SecondStart::Role::First);
}

TEST_F(SecondStartTest, ASocketLeftByAnInstanceThatDiedIsTakenOverAndSomethingElseInItsPlaceIsLeftAlone)
{
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const std::string path = root + "/player-start";
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        close(fd); // bound, never listened on, never removed
    }
    {
        SecondStart first("player");
        EXPECT_EQ(first.claim(), SecondStart::Role::First);
    }
    std::ofstream(root + "/other-start") << "mine";
    SecondStart other("other");
    EXPECT_EQ(other.claim(), SecondStart::Role::Alone);
    std::ifstream kept(root + "/other-start");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "mine");
    std::string answer, failure;
    EXPECT_FALSE(other.hand({ "/a.fxb" }, answer, failure));
    EXPECT_FALSE(failure.empty());
}

// Requests that stop halfway, claim too much or end early are dropped and
// the next start is still served.
TEST_F(SecondStartTest, BrokenRequestsAreDroppedWithinTheirTimeAndTheNextStartIsServed)
{
    SecondStart::Timing timing;
    timing.requestMs = 200;
    SecondStart first("player", timing);
    ASSERT_EQ(first.claim(), SecondStart::Role::First);
    Received received;
    first.serve(received.handler());
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "a count and no documents (stalls)", std::string("\0\0\0\2", 4) },
        { "more documents than allowed", std::string("\0\0\x10\0", 4) },
        { "a path longer than allowed", std::string("\0\0\0\1\0\0\x10\1", 8) + std::string(4097, 'a') },
        { "a path with a zero byte", std::string("\0\0\0\1\0\0\0\3a\0b", 11) },
        { "half a count", std::string("\0\0", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = connectRaw(first.getSocketPath());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), ssize_t(c.bytes.size()));
        // Held open: the first must give up by itself.
        char byte = 0;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_LE(recv(fd, &byte, 1, 0), 0) << "the connection is closed without an answer";
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        close(fd);
    }
    EXPECT_EQ(received.count(), 0u);
    SecondStart second("player");
    ASSERT_EQ(second.claim(), SecondStart::Role::Second);
    std::string answer, failure;
    EXPECT_TRUE(second.hand({ "/a.fxb" }, answer, failure)) << failure;
    EXPECT_EQ(received.count(), 1u);
}

TEST_F(SecondStartTest, AFirstThatDoesNotAnswerInTimeFailsTheHandOver)
{
    SecondStart first("player");
    ASSERT_EQ(first.claim(), SecondStart::Role::First);
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    first.serve([&](const std::vector<std::string>&) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::seconds(10), [&] { return release; });
        return std::string();
    });
    SecondStart::Timing timing;
    timing.answerMs = 300;
    SecondStart second("player", timing);
    ASSERT_EQ(second.claim(), SecondStart::Role::Second);
    std::string answer, failure;
    EXPECT_FALSE(second.hand({ "/a.fxb" }, answer, failure));
    EXPECT_EQ(failure, "the running instance did not answer");
    {
        std::lock_guard<std::mutex> hold(lock);
        release = true;
    }
    changed.notify_all();
}

TEST_F(SecondStartTest, ProgramsStartingTogetherMakeExactlyOneFirst)
{
    constexpr int kStarts = 8;
    std::vector<std::unique_ptr<SecondStart>> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(std::make_unique<SecondStart>("player"));
    std::atomic<int> firsts { 0 };
    std::atomic<int> seconds { 0 };
    std::vector<std::thread> threads;
    for (auto& start : starts)
        threads.emplace_back([&, s = start.get()] {
            const SecondStart::Role role = s->claim();
            (role == SecondStart::Role::First ? firsts : seconds)++;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(firsts.load(), 1);
    EXPECT_EQ(seconds.load(), kStarts - 1);
}

TEST_F(SecondStartTest, ARuntimeFolderOthersCanEnterIsNotUsed)
{
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    EXPECT_EQ(SecondStart::socketFolder("player-open"), base + "/player-open-" + std::to_string(geteuid()));
    rmdir((base + "/player-open-" + std::to_string(geteuid())).c_str());
    ASSERT_EQ(chmod(root.c_str(), 0700), 0);
    EXPECT_EQ(SecondStart::socketFolder("player-open"), root);
}

// The other user's client of the test below, a process of its own.
[[maybe_unused]] const bool gOtherUsersRequestRole = childwait::registerRole(
    "OtherUsersRequest",
    [] {
        struct Client : SecondStartTest
        {
            using SecondStartTest::connectRaw;
        };
        const char* path = std::getenv("BRISEL_SECOND_START_SOCKET");
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(setgid(65534), 0);
        ASSERT_EQ(setuid(65534), 0);
        const int fd = Client::connectRaw(path);
        ASSERT_GE(fd, 0);
        const std::string request = std::string("\0\0\0\1\0\0\0\6/a.fxb", 14);
        // The first may close the connection before the request is all sent.
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return;
        char byte = 0;
        EXPECT_LE(recv(fd, &byte, 1, 0), 0) << "the connection is closed without an answer";
        close(fd);
    },
    __FILE__, __LINE__);

// A process of another user that reaches the socket (here: it is opened to
// everyone on purpose) is not heard.
TEST_F(SecondStartTest, AnotherUsersRequestIsNotHeard)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    SecondStart first("player");
    ASSERT_EQ(first.claim(), SecondStart::Role::First);
    Received received;
    first.serve(received.handler());
    ASSERT_EQ(chmod(root.c_str(), 0777), 0);
    ASSERT_EQ(chmod(first.getSocketPath().c_str(), 0777), 0);
    const std::string path = first.getSocketPath();
    childwait::Launch launch = childwait::again("OtherUsersRequest");
    launch.set.push_back({ "BRISEL_SECOND_START_SOCKET", path });
    const childwait::Scratch said;
    launch.out = said.path;
    EXPECT_EQ(childwait::run(launch), 0) << said.text();
    EXPECT_EQ(received.count(), 0u);
    chmod(root.c_str(), 0700);
}
