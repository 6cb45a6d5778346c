/*
 * Plays first and second starts against each other over real sockets, mostly as several
 * SecondStart objects in one process. The fixture points XDG_RUNTIME_DIR at a fresh folder, so
 * sockets and lock files of the tests never meet a real instance's. A typical test claims the
 * first role, serves a handler that records requests, then claims again and hands documents over;
 * claim has to come before serve or hand. Timings are shortened where a test waits for a limit,
 * and lengthened where only a quit signal may end the wait.
 */
#include "platform/launch/secondstart.h"
#include "platform/launch/tests/busysocket.h"
#include "platform/sys/tests/childwait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::launch::SecondStart;

// Serves files and folders alike, since remove() deletes an empty folder too; the walk therefore
// has to go depth first.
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
        // mkdtemp makes the folder with mode 0700. That matters here: a runtime folder that others
        // can enter is passed over, and the socket would then lie elsewhere.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime = old != nullptr;
        // A copy, because the setenv below may invalidate what getenv returned. hadRuntime keeps
        // an unset variable apart from an empty one, so that TearDown can restore either.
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
        // The caller owns the descriptor returned; -1 means that nobody took the connection. The
        // address starts zeroed and the copy stops one byte short, so the path stays terminated.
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
        // Runs on the serving thread while the test's thread calls count(), hence the lock. It
        // always returns a string, even an empty one, which counts as an answer; only nullopt
        // would tell the second start that the instance is busy.
        return [this, answer](SecondStart::Request& request) -> std::optional<std::string> {
            std::lock_guard<std::mutex> hold(lock);
            requests.push_back(request.documents);
            return answer;
        };
    }
    size_t count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return requests.size();
    }
};

// A quit signal's descriptor that becomes readable a tenth of a second
// after it is made.
class QuitSoon
{
public:
    QuitSoon()
    {
        if (pipe(ends) != 0)
            return;
        thread = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Nobody in this file reads the byte back, so once written the descriptor stays
            // readable for each later wait as well, like a pending signal.
            EXPECT_EQ(write(ends[1], "q", 1), 1);
        });
    }
    ~QuitSoon()
    {
        // Joined before the ends are closed; otherwise the thread could write to a closed
        // descriptor, or to one whose number had been reused.
        if (thread.joinable())
            thread.join();
        for (int fd : ends)
            if (fd >= 0)
                close(fd);
    }
    QuitSoon(const QuitSoon&) = delete;
    QuitSoon& operator=(const QuitSoon&) = delete;
    int descriptor() const { return ends[0]; }

private:
    int ends[2] = { -1, -1 };
    std::thread thread;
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

    // A space in a path and a document of exactly 4096 bytes, the most that kMaxDocumentBytes
    // allows, so the limit itself must still pass.
    const std::vector<std::string> documents { "/a folder/a.fxb", "/b.fxb", std::string(4096, 'x') };
    SecondStart second("player");
    ASSERT_EQ(second.claim(), SecondStart::Role::Second);
    std::string answer, failure;
    ASSERT_TRUE(second.hand(documents, answer, failure)) << failure;
    // hand succeeds although the text reports a bad bank: its result tells only whether an answer
    // came, and the answer carries what happened to the documents.
    EXPECT_EQ(answer, "quendrix: /b.fxb: not a bank\n");
    ASSERT_EQ(received.count(), 1u);
    EXPECT_EQ(received.requests[0], documents);

    // Another start later is served too; the socket goes with the first.
    SecondStart third("player");
    ASSERT_EQ(third.claim(), SecondStart::Role::Second);
    // An empty list is still a request. It reaches the handler, so the count rises to 2.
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
        // Closing a bound socket leaves its file behind, as a crash would. Connecting to it is
        // refused, and that is how a dead instance differs from a busy one.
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
    // An ordinary file under the socket's name. claim must neither remove nor overwrite it, so it
    // answers Alone, and the text read back below proves the file untouched.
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
    // Short, so that the stalling cases end soon; the three seconds allowed below are well above
    // it, yet below the default of five.
    timing.requestMs = 200;
    SecondStart first("player", timing);
    ASSERT_EQ(first.claim(), SecondStart::Role::First);
    Received received;
    first.serve(received.handler());
    // A request is a four-byte count, high byte first, then for each document a four-byte length
    // and its bytes. Thus 00 00 10 00 claims 4096 documents where 1024 are allowed, and a length
    // of 00 00 10 01 is 4097, one byte over the limit. The sizes are passed to std::string because
    // the literals contain zero bytes, at which it would otherwise stop.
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
        // MSG_NOSIGNAL turns a write to a closed connection into an error; a SIGPIPE would end the
        // whole test program.
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), ssize_t(c.bytes.size()));
        // Held open: the first must give up by itself.
        char byte = 0;
        const auto started = std::chrono::steady_clock::now();
        // Either 0 for an orderly close or -1 for a reset is right, since closing with unread
        // bytes can reset the connection. Only a received byte would be an answer.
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

// The second waits a few seconds for the first to start on its documents
// (the first's own "busy" counts as that), and once it started as long as
// the opening takes.
TEST_F(SecondStartTest, AFirstThatDoesNotStartOrAnswerInTimeFailsTheHandOver)
{
    enum class Does { Nothing, GivesUp, StartsAndStalls, StartsAndTakesLong };
    // handed, busy and failure are what hand, isBusy and the reason must say. Busy stands only for
    // documents that were never started on; once opening was called, running out of time is a
    // different failure.
    const struct
    {
        const char* what;
        Does does;
        bool handed;
        bool busy;
        const char* failure;
    } cases[] = {
        { "never starts on them", Does::Nothing, false, true, "the running instance is busy" },
        { "gives up on them itself", Does::GivesUp, false, true, "the running instance is busy" },
        { "starts and never ends", Does::StartsAndStalls, false, false, "the running instance did not answer in time" },
        { "starts and takes longer than the start time", Does::StartsAndTakesLong, true, false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SecondStart first("player");
        ASSERT_EQ(first.claim(), SecondStart::Role::First);
        std::mutex lock;
        std::condition_variable changed;
        bool release = false;
        first.serve([&](SecondStart::Request& request) -> std::optional<std::string> {
            if (c.does == Does::GivesUp)
                return std::nullopt;
            // Moves the second start from its takeMs limit to its answerMs limit. The last case
            // depends on it: its handler takes 600 ms, twice the takeMs of 300, and is still
            // waited for.
            if (c.does != Does::Nothing)
                request.opening();
            std::unique_lock<std::mutex> hold(lock);
            // The stalling cases would sleep ten seconds; release ends that early once the second
            // start has given up, so that stop does not wait for it.
            changed.wait_for(hold, std::chrono::milliseconds(c.does == Does::StartsAndTakesLong ? 600 : 10000),
                             [&] { return release; });
            return std::string();
        });
        SecondStart::Timing timing;
        timing.takeMs = 300;
        // The stalled case gives up 900 ms after the start on the documents, while the slow one
        // has 20 seconds for its 600 ms.
        timing.answerMs = c.does == Does::StartsAndTakesLong ? 20000 : 900;
        SecondStart second("player", timing);
        ASSERT_EQ(second.claim(), SecondStart::Role::Second);
        std::string answer, failure;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(second.hand({ "/a.fxb" }, answer, failure), c.handed);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(second.isBusy(), c.busy);
        EXPECT_EQ(failure, c.failure);
        {
            // Set under the handler's lock, so the change cannot fall between its check of release
            // and its going to sleep. It must come before stop, which waits for the serving
            // thread.
            std::lock_guard<std::mutex> hold(lock);
            release = true;
        }
        changed.notify_all();
        first.stop();
    }
}

// A player that takes no connection (its queue full of idle peers, or
// hung): the second start ends within its time, names the player's process
// when the lock file tells it, and does not hold the lock meanwhile; a quit
// signal ends the wait at once.
TEST_F(SecondStartTest, ASecondStartAgainstABusySocketEndsWithinItsTimeOrAtOnceWhenCancelled)
{
    const std::string path = root + "/player-start";
    BusySocket busy(path);
    ASSERT_TRUE(busy.full);
    // The lock file is the socket's path with .lock added and holds the process number as text.
    // The number here is made up; getPeer must return it although no such process was ever met.
    std::ofstream(path + ".lock") << "4242\n";
    {
        SecondStart::Timing timing;
        timing.connectMs = 400;
        SecondStart second("player", timing);
        std::atomic<bool> waiting { true };
        bool lockFree = false;
        std::thread look([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const int fd = open((path + ".lock").c_str(), O_RDWR | O_CLOEXEC);
            // Tried at 150 ms, in the middle of the 400 ms wait. flock belongs to the opened file,
            // so this separate open competes with claim's even inside one process. The waiting
            // flag rules out a lock that came free only because claim had returned.
            lockFree = waiting.load() && flock(fd, LOCK_EX | LOCK_NB) == 0;
            close(fd);
        });
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(second.claim(), SecondStart::Role::Busy);
        waiting.store(false);
        const auto took = std::chrono::steady_clock::now() - started;
        // Joined before lockFree is read, since that is a plain bool written by the other thread.
        look.join();
        EXPECT_GE(took, std::chrono::milliseconds(400));
        EXPECT_LT(took, std::chrono::seconds(3));
        EXPECT_TRUE(second.isBusy());
        EXPECT_EQ(second.getPeer(), 4242);
        EXPECT_TRUE(lockFree) << "another start can look while this one waits";
        std::string answer, failure;
        EXPECT_FALSE(second.hand({ "/a.fxb" }, answer, failure));
    }
    {
        SecondStart::Timing timing;
        // A minute, so that ending within five seconds can only be the quit descriptor's doing. A
        // cancelled claim answers Alone, not Busy.
        timing.connectMs = 60000;
        SecondStart second("player", timing);
        QuitSoon quit;
        second.setCancel(quit.descriptor());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(second.claim(), SecondStart::Role::Alone);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_TRUE(second.wasCancelled());
    }
}

// A start waiting for the lock that another start holds too long counts
// the player as busy instead of becoming one; one that gets the lock in
// time hands over. Cancelled, the hand-over itself ends at once too.
TEST_F(SecondStartTest, AStartThatWaitedForTheLockHandsOverOrFindsThePlayerBusy)
{
    SecondStart first("player");
    ASSERT_EQ(first.claim(), SecondStart::Role::First);
    Received received;
    first.serve(received.handler());
    // The test plays the other start by holding the lock itself. There is no O_CREAT: the file
    // must already be there from the first's claim.
    const int lock = open((first.getSocketPath() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    {
        SecondStart::Timing timing;
        timing.connectMs = 300;
        SecondStart second("player", timing);
        // The first is serving and would answer, but a start that cannot get the lock within its
        // 300 ms does not look at the socket and must not become an instance itself.
        EXPECT_EQ(second.claim(), SecondStart::Role::Busy);
        EXPECT_EQ(second.getPeer(), getpid()) << "the first wrote its process into the lock file";
    }
    std::thread unlock([&] {
        // Well within the default five seconds of connectMs, so this second start gets the lock
        // and goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        flock(lock, LOCK_UN);
    });
    SecondStart second("player");
    EXPECT_EQ(second.claim(), SecondStart::Role::Second);
    unlock.join();
    close(lock);
    std::string answer, failure;
    EXPECT_TRUE(second.hand({ "/a.fxb" }, answer, failure)) << failure;
    EXPECT_EQ(received.count(), 1u);

    // A first that never starts on the documents, and a quit signal.
    SecondStart stalled("other");
    ASSERT_EQ(stalled.claim(), SecondStart::Role::First);
    std::atomic<bool> release { false };
    // Never calls opening, so without the signal hand would wait out the default takeMs of six
    // seconds. Ending in under three therefore shows the cancel at work.
    stalled.serve([&](SecondStart::Request&) -> std::optional<std::string> {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::string();
    });
    SecondStart waiting("other");
    ASSERT_EQ(waiting.claim(), SecondStart::Role::Second);
    {
        QuitSoon quit;
        waiting.setCancel(quit.descriptor());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(waiting.hand({ "/a.fxb" }, answer, failure));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        EXPECT_TRUE(waiting.wasCancelled());
    }
    // Lets the handler's loop end; until then the serving thread could not be joined.
    release.store(true);
}

// Peers that connect and send nothing, or half a request, do not hold up a
// second start behind them: the first reads them all side by side.
TEST_F(SecondStartTest, IdlePeersDoNotHoldUpTheNextStart)
{
    SecondStart first("player");
    ASSERT_EQ(first.claim(), SecondStart::Role::First);
    Received received;
    first.serve(received.handler());
    std::vector<int> idle;
    for (int i = 0; i < 12; ++i) {
        const int fd = connectRaw(first.getSocketPath());
        ASSERT_GE(fd, 0);
        // Peers 0, 3, 6 and 9 send six bytes: a count of one and half of a length. The other eight
        // send nothing.
        if (i % 3 == 0) {
            ASSERT_EQ(send(fd, "\0\0\0\1\0\0", 6, MSG_NOSIGNAL), 6);
        }
        idle.push_back(fd);
    }
    SecondStart::Timing timing;
    // Both limits lie below the default requestMs of five seconds. Were the peers read one after
    // another, the first idle one alone would use up the second start's time.
    timing.connectMs = 2000;
    timing.takeMs = 2000;
    SecondStart second("player", timing);
    ASSERT_EQ(second.claim(), SecondStart::Role::Second);
    std::string answer, failure;
    EXPECT_TRUE(second.hand({ "/a.fxb" }, answer, failure)) << failure;
    EXPECT_EQ(received.count(), 1u);
    for (int fd : idle)
        close(fd);
}

// A second start that gave up on a first busy with another's documents,
// and went, is not served once the first comes to its request.
TEST_F(SecondStartTest, ASecondStartThatGaveUpIsNotServedLater)
{
    SecondStart first("player");
    ASSERT_EQ(first.claim(), SecondStart::Role::First);
    Received received;
    auto record = received.handler();
    first.serve([&](SecondStart::Request& request) {
        // Called first, so the slow start waits under its long answer limit and is still there
        // after the 800 ms.
        request.opening();
        if (request.documents == std::vector<std::string> { "/slow.fxb" })
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
        return record(request);
    });
    std::thread slow([&] {
        SecondStart start("player");
        std::string answer, failure;
        EXPECT_EQ(start.claim(), SecondStart::Role::Second);
        EXPECT_TRUE(start.hand({ "/slow.fxb" }, answer, failure)) << failure;
    });
    // Gives the slow request time to arrive first. The impatient start then gives up at about 400
    // ms, while the handler is busy until about 800 ms, so its request is still waiting when it
    // leaves.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SecondStart::Timing timing;
    timing.takeMs = 200;
    SecondStart impatient("player", timing);
    ASSERT_EQ(impatient.claim(), SecondStart::Role::Second);
    std::string answer, failure;
    EXPECT_FALSE(impatient.hand({ "/gave-up.fxb" }, answer, failure));
    EXPECT_TRUE(impatient.isBusy());
    slow.join();
    SecondStart later("player");
    ASSERT_EQ(later.claim(), SecondStart::Role::Second);
    EXPECT_TRUE(later.hand({ "/later.fxb" }, answer, failure)) << failure;
    std::lock_guard<std::mutex> hold(received.lock);
    // The exact list matters: a request served after its sender had left would stand between these
    // two.
    EXPECT_EQ(received.requests, (std::vector<std::vector<std::string>> { { "/slow.fxb" }, { "/later.fxb" } }));
}

// Without a runtime folder the socket's folder under TMPDIR must be the
// user's own: one that is not is refused, and claim says which and why.
TEST_F(SecondStartTest, AFolderForTheSocketThatIsNotTheUsersOwnIsRefusedWithTheReason)
{
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keptTmp = oldTmp ? oldTmp : "";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", root.c_str(), 1);
    // Without a usable runtime folder the socket's folder is named after the program and the
    // effective user, as in player-1000 for user 1000.
    const std::string folder = root + "/player-" + std::to_string(geteuid());
    const struct
    {
        const char* what;
        std::function<bool()> make;
        std::string problem;
        bool needsRoot;
    } cases[] = {
        { "a file in its place", [&] { return bool(std::ofstream(folder) << "x"); }, folder + " is not a folder",
          false },
        { "a link to a folder of ours",
          [&] { return mkdir((root + "/real").c_str(), 0700) == 0 && symlink((root + "/real").c_str(), folder.c_str()) == 0; },
          folder + " is not a folder", false },
        { "another user's folder",
          [&] { return mkdir(folder.c_str(), 0700) == 0 && chown(folder.c_str(), 65534, 65534) == 0; },
          folder + " belongs to another user", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root may give a folder to another user, so this case is left out for anyone else.
        if (c.needsRoot && geteuid() != 0)
            continue;
        ASSERT_TRUE(c.make());
        SecondStart start("player");
        EXPECT_EQ(start.claim(), SecondStart::Role::Alone);
        EXPECT_EQ(start.getProblem(), c.problem);
        // The three calls together clear each case: unlink takes the file or the link and fails on
        // a folder, rmdir does the reverse. The last one removes the link's target.
        unlink(folder.c_str());
        rmdir(folder.c_str());
        rmdir((root + "/real").c_str());
    }
    SecondStart start("player");
    EXPECT_EQ(start.claim(), SecondStart::Role::First);
    EXPECT_EQ(start.getProblem(), "");
    start.stop();
    if (oldTmp)
        setenv("TMPDIR", keptTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(SecondStartTest, ProgramsStartingTogetherMakeExactlyOneFirst)
{
    constexpr int kStarts = 8;
    // Keeps all the objects alive until the counts are checked. A first that was destroyed early
    // would remove its socket, and a later start would rightly become a first too.
    std::vector<std::unique_ptr<SecondStart>> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(std::make_unique<SecondStart>("player"));
    std::atomic<int> firsts { 0 };
    std::atomic<int> seconds { 0 };
    std::vector<std::thread> threads;
    for (auto& start : starts)
        threads.emplace_back([&, s = start.get()] {
            // Nobody calls serve here: a listening socket is enough for the other seven to find a
            // first.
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
    // The fallback takes TMPDIR only when it is an absolute path, and /tmp otherwise.
    const std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    EXPECT_EQ(SecondStart::socketFolder("player-open"), base + "/player-open-" + std::to_string(geteuid()));
    // This folder can lie outside the test's own, where TearDown would not remove it.
    rmdir((base + "/player-open-" + std::to_string(geteuid())).c_str());
    ASSERT_EQ(chmod(root.c_str(), 0700), 0);
    EXPECT_EQ(SecondStart::socketFolder("player-open"), root);
}

// The other user's client of the test below, a process of its own.
[[maybe_unused]] const bool gOtherUsersRequestRole = childwait::registerRole(
    "OtherUsersRequest",
    [] {
        // connectRaw is protected in the fixture; the using declaration makes it callable from
        // this lambda. No Client is ever created.
        struct Client : SecondStartTest
        {
            using SecondStartTest::connectRaw;
        };
        const char* path = std::getenv("BRISEL_SECOND_START_SOCKET");
        ASSERT_NE(path, nullptr);
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        ASSERT_EQ(setgid(65534), 0);
        ASSERT_EQ(setuid(65534), 0);
        const int fd = Client::connectRaw(path);
        ASSERT_GE(fd, 0);
        // Fourteen bytes: a count of one, a length of six and /a.fxb. The request is well formed,
        // so only its sender can be the reason for refusing it.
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
    // Both the folder and the socket are opened up, so file permissions no longer stop the client
    // and the check of the peer's user has to.
    ASSERT_EQ(chmod(root.c_str(), 0777), 0);
    ASSERT_EQ(chmod(first.getSocketPath().c_str(), 0777), 0);
    const std::string path = first.getSocketPath();
    childwait::Launch launch = childwait::again("OtherUsersRequest");
    launch.set.push_back({ "BRISEL_SECOND_START_SOCKET", path });
    const childwait::Scratch said;
    launch.out = said.path;
    // A status of 0 means that the client's own expectations held; what it printed is shown if
    // they did not.
    EXPECT_EQ(childwait::run(launch), 0) << said.text();
    EXPECT_EQ(received.count(), 0u);
    chmod(root.c_str(), 0700);
}
