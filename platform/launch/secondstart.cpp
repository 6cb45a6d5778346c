/*
 * Lets one running instance take the documents of later starts over a Unix socket with a lock file
 * beside it. claim settles the role: it connects to a listening instance and becomes Second, or
 * binds the socket under the lock and becomes First. A First calls serve, whose thread collects
 * requests from several connections in run and passes whole ones to answerOne, one at a time. A
 * Second calls hand, which sends the request and reads the answer over the connection claim left
 * in listener. Waits have deadlines, and a cancel or wake descriptor can cut them short.
 */
#include "platform/launch/secondstart.h"

#include "platform/fs/folders.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::launch {

namespace {

using SecondStartClock = std::chrono::steady_clock;

// Limits one send of a mark or a reply. The serving thread does nothing else meanwhile, so a
// second that does not read holds up the others for this long at most per send.
constexpr int kSendWaitMs = 5000;
// Between two tries at a first whose queue of connections is full.
constexpr int kConnectRetryMs = 20;
// Connections the first reads side by side; more wait in the queue.
constexpr size_t kMaxPending = 32;
// What the first sends instead of an answer's size: it started on the
// documents (the answer follows), or it is too busy to.
constexpr uint32_t kOpeningMark = 0xFFFFFFFFu;
// Both marks arrive where a size is expected, so hand compares against them before it checks the
// size against kMaxAnswerBytes.
constexpr uint32_t kBusyMark = 0xFFFFFFFEu;

// The path must fit with its closing zero byte: where sun_path has 108 bytes, 107 characters pass
// and 108 are refused. An empty path is refused too, which is how claim notices that the
// constructor found no place for the socket.
bool secondStartAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The kernel supplies these credentials, not the peer's messages. On a connecting socket they are
// those of the process that called listen, which is how claim learns the first's process id.
bool secondStartPeer(int fd, ucred& peer)
{
    peer = {};
    socklen_t size = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer);
}

bool secondStartSameUser(int fd)
{
    ucred peer {};
    return secondStartPeer(fd, peer) && peer.uid == geteuid();
}

// Never negative, because poll takes a negative timeout as waiting forever. Parts of a millisecond
// are cut off, so 0.6 ms left gives 0.
int secondStartRemainingMs(SecondStartClock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SecondStartClock::now()).count();
    return left <= 0 ? 0 : int(left);
}

SecondStartClock::time_point secondStartAfter(int ms)
{
    return SecondStartClock::now() + std::chrono::milliseconds(ms);
}

bool secondStartReadable(int fd)
{
    if (fd < 0)
        return false;
    pollfd one { fd, POLLIN, 0 };
    return poll(&one, 1, 0) > 0 && one.revents != 0;
}

// Late means the deadline passed, Woken that the cancel or wake descriptor became readable, Closed
// that the peer ended the connection or a call failed. hand turns these into its different failure
// texts.
enum class SecondStartIo { Done, Late, Woken, Closed };

// Waits for the descriptor to be ready for the events before the deadline,
// unless `wake` becomes readable first.
SecondStartIo secondStartWait(int fd, short events, SecondStartClock::time_point until, int wake)
{
    // The timeout is worked out anew each round, so signals cannot stretch the wait. Past the
    // deadline poll still looks once with timeout 0, so bytes that are already there count as
    // Done, not Late.
    for (;;) {
        pollfd fds[2] = { { fd, events, 0 }, { wake, POLLIN, 0 } };
        const int ready = poll(fds, wake >= 0 ? 2 : 1, secondStartRemainingMs(until));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return SecondStartIo::Closed;
        // Tested before the descriptor itself, so a stop or cancel wins even when data is ready at
        // the same moment.
        if (wake >= 0 && fds[1].revents)
            return SecondStartIo::Woken;
        if (ready == 0)
            return SecondStartIo::Late;
        return SecondStartIo::Done;
    }
}

// Reads exactly size bytes before the deadline.
SecondStartIo secondStartRead(int fd, void* buffer, size_t size, SecondStartClock::time_point until, int wake = -1)
{
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        if (const SecondStartIo waited = secondStartWait(fd, POLLIN, until, wake); waited != SecondStartIo::Done)
            return waited;
        const ssize_t n = recv(fd, at, size, MSG_DONTWAIT);
        // Readiness is only a hint: when recv finds nothing after all, the loop waits again under
        // the same deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return SecondStartIo::Closed;
        at += n;
        size -= size_t(n);
    }
    return SecondStartIo::Done;
}

// Writes all bytes before the deadline.
SecondStartIo secondStartWrite(int fd, const std::string& bytes, SecondStartClock::time_point until, int wake = -1)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Sends first and waits only once the socket's buffer is full. MSG_NOSIGNAL turns a
        // vanished peer into an error return; without it SIGPIPE could end the process.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const SecondStartIo waited = secondStartWait(fd, POLLOUT, until, wake); waited != SecondStartIo::Done)
                return waited;
            continue;
        }
        if (n <= 0)
            return SecondStartIo::Closed;
        sent += size_t(n);
    }
    return SecondStartIo::Done;
}

// Highest byte first, the order secondStartWord reads back: 258 is sent as 00 00 01 02.
void secondStartPut32(std::string& out, uint32_t value)
{
    const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    out.append(bytes, 4);
}

uint32_t secondStartWord(const uint8_t bytes[4])
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// value is written only on Done; after another outcome it keeps what the caller put there.
SecondStartIo secondStartGet32(int fd, uint32_t& value, SecondStartClock::time_point until, int wake = -1)
{
    uint8_t bytes[4];
    const SecondStartIo read = secondStartRead(fd, bytes, 4, until, wake);
    if (read == SecondStartIo::Done)
        value = secondStartWord(bytes);
    return read;
}

// A request as its bytes come in: a count, then per document its size and
// bytes, all bounded before anything is kept.
class SecondStartRequestReader
{
public:
    // False once the request is broken; bytes after a whole request are
    // not looked at.
    bool feed(const char* data, size_t size)
    {
        // A piece may end anywhere, even inside a size field; field, filled and document carry the
        // unfinished part to the next call. A request for "/a" is 00 00 00 01, 00 00 00 02, then
        // the two letters: 10 bytes that may come in one piece or in ten.
        while (size > 0 && stage != Stage::Whole && stage != Stage::Broken) {
            if (stage == Stage::Body) {
                // Body is entered only with bytes still to come, since a size of 0 ends the
                // document at once. So take is at least 1 and the loop moves on.
                const size_t take = std::min(size, size_t(need) - document.size());
                document.append(data, take);
                data += take;
                size -= take;
                if (document.size() == need)
                    endDocument();
                continue;
            }
            const size_t take = std::min(size, sizeof field - filled);
            std::memcpy(field + filled, data, take);
            filled += take;
            data += take;
            size -= take;
            if (filled < sizeof field)
                continue;
            filled = 0;
            const uint32_t value = secondStartWord(field);
            if (stage == Stage::Count) {
                count = value;
                // A count of 0 is a whole request with no documents. No space is reserved from the
                // count; memory grows only with bytes that really arrived.
                stage = count > SecondStart::kMaxDocuments ? Stage::Broken
                    : count == 0                           ? Stage::Whole
                                                           : Stage::Size;
            } else if (value > SecondStart::kMaxDocumentBytes) {
                stage = Stage::Broken;
            } else {
                need = value;
                document.clear();
                stage = Stage::Body;
                if (need == 0)
                    endDocument();
            }
        }
        return stage != Stage::Broken;
    }
    bool whole() const { return stage == Stage::Whole; }

    std::vector<std::string> documents;

private:
    enum class Stage { Count, Size, Body, Whole, Broken };

    // Runs once per document, when its announced size is reached, and picks the next stage: with a
    // count of 2, the first document leads back to Size and the second to Whole. A zero byte
    // inside breaks the whole request, matching the check hand makes before sending.
    void endDocument()
    {
        if (document.find('\0') != std::string::npos) {
            stage = Stage::Broken;
            return;
        }
        documents.push_back(std::move(document));
        document.clear();
        stage = documents.size() == count ? Stage::Whole : Stage::Size;
    }

    Stage stage = Stage::Count;
    uint8_t field[4] = {};
    size_t filled = 0;
    uint32_t count = 0;
    uint32_t need = 0;
    std::string document;
};

// The lock file beside the socket, held while it lives; the first writes
// its process id into it, so that a start that finds it busy can name it.
class SecondStartLock
{
public:
    // Only Held leaves the descriptor open. The other outcomes close it or never had one, so the
    // destructor has nothing to release.
    enum class Outcome { Held, Late, Cancelled, Failed };

    SecondStartLock(const std::string& path, SecondStartClock::time_point until, int cancel)
    {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            reason = errno;
            outcome = Outcome::Failed;
            return;
        }
        // Tried without blocking and repeated about every 10 ms, because a blocking flock would
        // heed neither the deadline nor the cancel descriptor. The branches below end the attempt
        // by falling through to the close; only the last one tries again.
        while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                reason = errno;
                outcome = Outcome::Failed;
            } else if (SecondStartClock::now() >= until) {
                outcome = Outcome::Late;
            } else if (secondStartWait(-1, 0, std::min(until, secondStartAfter(10)), cancel) == SecondStartIo::Woken) {
                outcome = Outcome::Cancelled;
            } else {
                continue;
            }
            ::close(fd);
            fd = -1;
            return;
        }
        outcome = Outcome::Held;
    }
    // Closing the descriptor releases the lock. The file stays: if it were removed, one start
    // could hold the old file and another a new one of the same name, both believing they are
    // alone.
    ~SecondStartLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    SecondStartLock(const SecondStartLock&) = delete;
    SecondStartLock& operator=(const SecondStartLock&) = delete;

    // Needs the lock to be Held. The old text is cut off first, so a write that fails leaves an
    // empty file, which readPid answers with 0, and not the id of an earlier instance.
    void writePid()
    {
        const std::string text = std::to_string(getpid()) + "\n";
        if (ftruncate(fd, 0) == 0) {
            // Only a message's detail: a failed write is not worth a word.
            const ssize_t written = pwrite(fd, text.data(), text.size(), 0);
            (void)written;
        }
    }
    // Reads without taking the lock, as it is called just when others may hold it. The id is a
    // hint for a message: it stays in the file after its process ended. O_NONBLOCK keeps the open
    // from hanging on a pipe, and the last byte of text stays zero so that strtol stops.
    static pid_t readPid(const std::string& path)
    {
        const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (file < 0)
            return 0;
        char text[24] = {};
        const ssize_t n = pread(file, text, sizeof text - 1, 0);
        ::close(file);
        const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
        return pid > 0 && pid < 0x7FFFFFFF ? pid_t(pid) : 0;
    }

    Outcome outcome = Outcome::Failed;
    int reason = 0;

private:
    int fd = -1;
};

// One try at the socket, without waiting: the connected socket, or -1 with
// the reason (EAGAIN: the first's queue of connections is full).
int secondStartConnect(const sockaddr_un& address, int& reason)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        reason = errno;
        return -1;
    }
    int result;
    // The socket is non-blocking, so a full queue comes back at once as EAGAIN, the one reason for
    // which claim keeps trying instead of taking over the socket's place.
    while ((result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address))) != 0 && errno == EINTR) {
    }
    if (result == 0)
        return fd;
    reason = errno;
    ::close(fd);
    return -1;
}

// Called after no folder could be had, to find out why. The checks go from missing to wrong owner
// to wrong kind; the last text is what remains when none of them applies.
std::string secondStartFolderProblem(const std::string& name)
{
    const std::string path = fs::sharedTempFolderPath(name);
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return path.empty() ? std::string() : path + " cannot be made";
    if (st.st_uid != geteuid())
        return path + " belongs to another user";
    if (!S_ISDIR(st.st_mode))
        return path + " is not a folder";
    return path + " is open to other users";
}

} // namespace

// One accepted connection in run. It does not close fd itself: run does so when it drops the entry
// or ends.
struct SecondStart::Pending
{
    int fd = -1;
    // Its request must be whole by then.
    SecondStartClock::time_point until;
    // When it became whole.
    SecondStartClock::time_point arrived;
    SecondStartRequestReader reader;
};

std::string SecondStart::socketFolder(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // The runtime folder is used only if it belongs to this user and gives group and others no
    // rights: mode 0700 passes, while 0750 leaves 050 under the mask and falls back to the private
    // temporary folder.
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
        && (st.st_mode & 077) == 0)
        return runtime;
    return fs::sharedPrivateTempFolder(name);
}

SecondStart::SecondStart(const std::string& name)
    : SecondStart(name, Timing())
{
}

SecondStart::SecondStart(const std::string& name, Timing timing)
    : timing(timing)
{
    // The name becomes part of a file name, so a slash would lead out of the folder. socketPath
    // then stays empty and claim returns without trying. Otherwise "app" gives "app-start" in the
    // folder, and claim adds ".lock" for the lock file.
    if (name.empty() || name.find('/') != std::string::npos)
        return;
    const std::string folder = socketFolder(name);
    if (folder.empty())
        problem = secondStartFolderProblem(name);
    else
        socketPath = folder + "/" + name + "-start";
}

SecondStart::~SecondStart()
{
    stop();
}

bool SecondStart::cancelReady() const
{
    return secondStartReadable(cancel);
}

SecondStart::Role SecondStart::claim()
{
    // A settled role is returned as it is, so calling again does not connect or bind twice. hand
    // and stop set the role back to Alone, after which a new claim is possible unless it was
    // cancelled.
    if (role != Role::Alone || listener >= 0 || cancelled)
        return role;
    sockaddr_un address {};
    if (!secondStartAddress(socketPath, address)) {
        if (problem.empty() && !socketPath.empty())
            problem = socketPath + " is too long a path for a socket";
        return role;
    }
    // One deadline for the whole claim: waiting for the lock, retrying a full queue and starting
    // over all draw on the same connectMs.
    const auto until = secondStartAfter(timing.connectMs);
    const std::string lockPath = socketPath + ".lock";
    auto second = [&](int fd) {
        ucred who {};
        // Someone else's socket in our folder is not handed anything.
        if (secondStartPeer(fd, who) && who.uid == geteuid()) {
            listener = fd;
            peer = who.pid;
            role = Role::Second;
        } else {
            ::close(fd);
            problem = socketPath + " is another user's socket";
        }
        return role;
    };
    auto late = [&] {
        peer = SecondStartLock::readPid(lockPath);
        busy = true;
        role = Role::Busy;
        return role;
    };
    for (;;) {
        {
            // Held from the first look at the socket until it listens. Without it two starts could
            // both find a dead socket, and the slower one would unlink the one the faster had just
            // bound.
            SecondStartLock lock(lockPath, until, cancel);
            switch (lock.outcome) {
            case SecondStartLock::Outcome::Held:
                break;
            case SecondStartLock::Outcome::Late:
                return late();
            case SecondStartLock::Outcome::Cancelled:
                cancelled = true;
                return role;
            case SecondStartLock::Outcome::Failed:
                problem = lockPath + ": " + std::strerror(lock.reason);
                return role;
            }
            int reason = 0;
            if (const int fd = secondStartConnect(address, reason); fd >= 0)
                return second(fd);
            // Here nobody accepts on the path: either nothing is there, or a socket refused the
            // connection. The file must go before bind, which fails on an existing name.
            if (reason != EAGAIN) {
                struct stat st {};
                if (lstat(socketPath.c_str(), &st) == 0) {
                    // A socket nobody answers on was left by an instance that
                    // ended without cleaning up; anything else in its place is
                    // not ours to remove.
                    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid() || reason != ECONNREFUSED) {
                        problem = socketPath + (S_ISSOCK(st.st_mode) && st.st_uid == geteuid()
                                                    ? std::string(": ") + std::strerror(reason)
                                                    : std::string(" is in the way (not a socket of this user's)"));
                        return role;
                    }
                    unlink(socketPath.c_str());
                }
                const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                if (server < 0)
                    return role;
                // The mode is set before listen; until then connections are refused, so nobody
                // gets in while the file still has the default rights. A start that is retrying
                // outside the lock and meets such a refusal goes back to wait for the lock.
                if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
                    || chmod(socketPath.c_str(), 0600) != 0 || listen(server, 64) != 0) {
                    problem = socketPath + ": " + std::strerror(errno);
                    ::close(server);
                    return role;
                }
                lock.writePid();
                // listener has two uses: the listening socket for a First, the connected one for a
                // Second. stop closes either, but removes the file only for a First.
                listener = server;
                role = Role::First;
                return role;
            }
        }
        // A first listens but its queue is full: wait for room without the
        // lock, so that others may look too.
        for (;;) {
            if (SecondStartClock::now() >= until)
                return late();
            if (secondStartWait(-1, 0, std::min(until, secondStartAfter(kConnectRetryMs)), cancel)
                == SecondStartIo::Woken) {
                cancelled = true;
                return role;
            }
            int reason = 0;
            if (const int fd = secondStartConnect(address, reason); fd >= 0)
                return second(fd);
            // The first went away: look again under the lock.
            if (reason != EAGAIN)
                break;
        }
    }
}

// Uses up the connection from claim: once the request is built, listener is cleared and the role
// is Alone, however the exchange ends. A failure before that, such as too many documents, leaves
// the connection in place for another call.
bool SecondStart::hand(const std::vector<std::string>& documents, std::string& answer, std::string& failure)
{
    answer.clear();
    failure.clear();
    busy = false;
    if (role != Role::Second || listener < 0) {
        failure = "no running instance to hand the documents to";
        return false;
    }
    if (documents.size() > kMaxDocuments) {
        failure = "more than " + std::to_string(kMaxDocuments) + " documents at once";
        return false;
    }
    std::string request;
    secondStartPut32(request, uint32_t(documents.size()));
    for (const std::string& document : documents) {
        if (document.size() > kMaxDocumentBytes || document.find('\0') != std::string::npos) {
            failure = "a document's path is longer than " + std::to_string(kMaxDocumentBytes) + " bytes";
            return false;
        }
        secondStartPut32(request, uint32_t(document.size()));
        request += document;
    }
    const int fd = listener;
    listener = -1;
    role = Role::Alone;
    // Says what an exchange that did not end well means.
    auto fail = [&](SecondStartIo io, bool waitingToStart) {
        if (io == SecondStartIo::Woken) {
            cancelled = true;
            failure = "cancelled";
        } else if (io == SecondStartIo::Late && waitingToStart) {
            busy = true;
            failure = "the running instance is busy";
        } else {
            failure = io == SecondStartIo::Late ? "the running instance did not answer in time"
                                                : "the running instance did not answer";
        }
        ::close(fd);
        return false;
    };
    if (const SecondStartIo sent = secondStartWrite(fd, request, secondStartAfter(timing.connectMs), cancel);
        sent != SecondStartIo::Done)
        return fail(sent, true);
    // Three limits follow one another: connectMs for sending, takeMs until the first word, and
    // answerMs for the rest once the opening mark came. Without the mark the answer's bytes also
    // have to arrive within takeMs.
    auto until = secondStartAfter(timing.takeMs);
    uint32_t size = 0;
    SecondStartIo got = secondStartGet32(fd, size, until, cancel);
    bool opening = got == SecondStartIo::Done && size == kOpeningMark;
    if (opening) {
        until = secondStartAfter(timing.answerMs);
        got = secondStartGet32(fd, size, until, cancel);
    }
    if (got != SecondStartIo::Done)
        return fail(got, !opening);
    // May also follow the opening mark, when the handler called opening and then returned no
    // answer.
    if (size == kBusyMark)
        return fail(SecondStartIo::Late, true);
    if (size > kMaxAnswerBytes)
        return fail(SecondStartIo::Closed, false);
    answer.resize(size);
    if (const SecondStartIo read = secondStartRead(fd, answer.data(), size, until, cancel); read != SecondStartIo::Done) {
        answer.clear();
        return fail(read, false);
    }
    ::close(fd);
    return true;
}

void SecondStart::serve(Handler serving)
{
    // Shares stopLock with stop, so the pipe and the thread are not set up while stop takes them
    // down. The pipe has to exist before the thread starts, since run polls its reading end.
    std::lock_guard<std::mutex> hold(stopLock);
    if (role != Role::First || listener < 0 || thread.joinable() || pipe2(wake, O_CLOEXEC) != 0)
        return;
    handler = std::move(serving);
    thread = std::thread([this] { run(); });
}

void SecondStart::beginStop()
{
    // The exchange lets only the first call write. The byte is not read back, so the pipe stays
    // readable and ends every later wait on it, in run as well as in answerOne's sends.
    if (stopping.exchange(true))
        return;
    if (wake[1] >= 0) {
        const char byte = 1;
        while (write(wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
}

// Waits for a running handler to return, so it must not be called from the handler, whose own
// thread is joined here. The descriptors are closed only after the join, because the thread polls
// them until it ends.
void SecondStart::stop()
{
    std::lock_guard<std::mutex> hold(stopLock);
    beginStop();
    if (thread.joinable())
        thread.join();
    for (int& fd : wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (listener >= 0) {
        ::close(listener);
        listener = -1;
        if (role == Role::First)
            unlink(socketPath.c_str());
    }
    role = Role::Alone;
}

void SecondStart::run()
{
    std::vector<std::unique_ptr<Pending>> pending;
    std::vector<pollfd> fds;
    std::vector<char> buffer(65536);
    auto drop = [&](size_t i) {
        ::close(pending[i]->fd);
        pending.erase(pending.begin() + std::ptrdiff_t(i));
    };
    while (!stopping.load()) {
        // Whole requests first, in the order they came.
        auto whole = std::find_if(pending.begin(), pending.end(), [](const auto& p) { return p->reader.whole(); });
        if (whole != pending.end()) {
            answerOne(**whole);
            drop(size_t(whole - pending.begin()));
            continue;
        }
        // With no room the listener's place holds -1, which poll ignores. If it stayed in, a
        // waiting connection would make poll return at once, over and over; so it waits in the
        // socket's queue.
        const bool room = pending.size() < kMaxPending;
        fds.assign({ { wake[0], POLLIN, 0 }, { room ? listener : -1, POLLIN, 0 } });
        auto soonest = SecondStartClock::time_point::max();
        // Entry i of pending is at fds[i + 2], after the pipe and the listener. The nearest
        // deadline limits the poll; with nothing pending it waits without limit.
        for (const auto& p : pending) {
            fds.push_back({ p->fd, POLLIN, 0 });
            soonest = std::min(soonest, p->until);
        }
        const int ready = poll(fds.data(), nfds_t(fds.size()),
                               soonest == SecondStartClock::time_point::max() ? -1 : secondStartRemainingMs(soonest));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || fds[0].revents || stopping.load())
            break;
        const auto now = SecondStartClock::now();
        // Read what came; drop what broke, closed early or is late.
        for (size_t i = pending.size(); i-- > 0;) {
            Pending& p = *pending[i];
            bool keep = true;
            if (fds[i + 2].revents) {
                for (;;) {
                    const ssize_t n = recv(p.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                        break;
                    // recv gives 0 when the peer closed its sending half: before the request is
                    // whole that drops it. Reading stops as soon as it is whole, so a close right
                    // behind the last byte does no harm.
                    keep = n > 0 && p.reader.feed(buffer.data(), size_t(n));
                    if (!keep || p.reader.whole())
                        break;
                }
            }
            // Wholeness is tested before the deadline, so a request that came in while the handler
            // held this thread is still served.
            if (keep && p.reader.whole())
                p.arrived = now;
            else if (!keep || now >= p.until)
                drop(i);
        }
        if (room && (fds[1].revents & POLLIN)) {
            while (pending.size() < kMaxPending) {
                const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (connection < 0)
                    break;
                if (!secondStartSameUser(connection)) {
                    ::close(connection);
                    continue;
                }
                auto p = std::make_unique<Pending>();
                p->fd = connection;
                p->until = now + std::chrono::milliseconds(timing.requestMs);
                pending.push_back(std::move(p));
            }
        }
    }
    for (const auto& p : pending)
        ::close(p->fd);
}

// Reads one request from one connection on the calling thread, with the same reader as run.
// documents is emptied first and filled only by a whole request, so false leaves it empty.
bool SecondStart::readRequest(int connection, int timeoutMs, int wake, std::vector<std::string>& documents)
{
    const auto until = secondStartAfter(timeoutMs);
    documents.clear();
    SecondStartRequestReader reader;
    char buffer[4096];
    while (!reader.whole()) {
        if (secondStartWait(connection, POLLIN, until, wake) != SecondStartIo::Done)
            return false;
        const ssize_t n = recv(connection, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0 || !reader.feed(buffer, size_t(n)))
            return false;
    }
    documents = std::move(reader.documents);
    return true;
}

void SecondStart::answerOne(Pending& connection)
{
    // A second start that gave up meanwhile (closed its end, not only its
    // sending half) is not served.
    pollfd gone { connection.fd, 0, 0 };
    if (poll(&gone, 1, 0) > 0 && (gone.revents & (POLLHUP | POLLERR)))
        return;
    // The first gives up on a request a little before the second does, so
    // that the second hears why; a request that waited counts its waiting.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(SecondStartClock::now() - connection.arrived);
    Request request;
    request.documents = std::move(connection.reader.documents);
    // Two thirds of takeMs less the time already waited: with takeMs 3000 and 600 ms in line, 2000
    // - 600 leaves 1400. After 2500 ms it is 0; the handler is then not called and the busy mark
    // goes out.
    request.takeMs = std::max(0, int(timing.takeMs * 2 / 3 - waited.count()));
    // Moves the second from its takeMs limit to answerMs, so the handler should call it before
    // long work. It refers to this connection and is valid only while the handler runs.
    request.opening = [&] {
        std::string mark;
        secondStartPut32(mark, kOpeningMark);
        secondStartWrite(connection.fd, mark, secondStartAfter(kSendWaitMs), wake[0]);
    };
    std::optional<std::string> answer;
    // With no handler set the answer is empty but still an answer: size 0, which hand takes as
    // success. An unset optional means busy instead.
    if (!handler)
        answer = std::string();
    else if (request.takeMs > 0)
        answer = handler(request);
    // No reply during a stop: run then closes the connection, and the second hears that the
    // running instance did not answer.
    if (stopping.load())
        return;
    std::string reply;
    if (!answer) {
        secondStartPut32(reply, kBusyMark);
    } else {
        // A longer answer is cut, since hand refuses a size above the limit and would lose all of
        // it.
        if (answer->size() > kMaxAnswerBytes)
            answer->resize(kMaxAnswerBytes);
        secondStartPut32(reply, uint32_t(answer->size()));
        reply += *answer;
    }
    secondStartWrite(connection.fd, reply, secondStartAfter(kSendWaitMs), wake[0]);
}

} // namespace platform::launch
