#include "platform/launch/secondstart.h"

#include "platform/fs/folders.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::launch {

namespace {

using SecondStartClock = std::chrono::steady_clock;

// Two programs starting at once: the lock is held only while one looks for
// the other and binds, so a short wait is enough.
constexpr int kLockWaitMs = 5000;
constexpr int kSendWaitMs = 5000;

bool secondStartAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool secondStartSameUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer)
        && peer.uid == geteuid();
}

int secondStartRemainingMs(SecondStartClock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SecondStartClock::now()).count();
    return left <= 0 ? 0 : int(left);
}

// Reads exactly size bytes before the deadline; false on a time-out, an
// error or the peer's end.
bool secondStartRead(int fd, void* buffer, size_t size, SecondStartClock::time_point until, int wake = -1)
{
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        pollfd fds[2] = { { fd, POLLIN, 0 }, { wake, POLLIN, 0 } };
        const int ready = poll(fds, wake >= 0 ? 2 : 1, secondStartRemainingMs(until));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (wake >= 0 && fds[1].revents))
            return false;
        const ssize_t n = recv(fd, at, size, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool secondStartWrite(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

void secondStartPut32(std::string& out, uint32_t value)
{
    const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    out.append(bytes, 4);
}

bool secondStartGet32(int fd, uint32_t& value, SecondStartClock::time_point until, int wake = -1)
{
    uint8_t bytes[4];
    if (!secondStartRead(fd, bytes, 4, until, wake))
        return false;
    value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
    return true;
}

void secondStartSendLimit(int fd)
{
    const timeval limit { kSendWaitMs / 1000, (kSendWaitMs % 1000) * 1000 };
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

// Holds the lock file beside the socket while it lives.
class SecondStartLock
{
public:
    explicit SecondStartLock(const std::string& path)
    {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return;
        const auto until = SecondStartClock::now() + std::chrono::milliseconds(kLockWaitMs);
        while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || SecondStartClock::now() >= until) {
                ::close(fd);
                fd = -1;
                return;
            }
            usleep(10000);
        }
    }
    ~SecondStartLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    SecondStartLock(const SecondStartLock&) = delete;
    SecondStartLock& operator=(const SecondStartLock&) = delete;
    bool held() const { return fd >= 0; }

private:
    int fd = -1;
};

} // namespace

std::string SecondStart::socketFolder(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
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
    const std::string folder = name.empty() || name.find('/') != std::string::npos ? std::string()
                                                                                   : socketFolder(name);
    if (!folder.empty())
        socketPath = folder + "/" + name + "-start";
}

SecondStart::~SecondStart()
{
    stop();
}

SecondStart::Role SecondStart::claim()
{
    if (role != Role::Alone || listener >= 0)
        return role;
    sockaddr_un address {};
    if (!secondStartAddress(socketPath, address))
        return role;
    SecondStartLock lock(socketPath + ".lock");
    if (!lock.held())
        return role;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return role;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        // Someone else's socket in our folder is not handed anything.
        if (secondStartSameUser(fd)) {
            listener = fd;
            role = Role::Second;
        } else {
            ::close(fd);
        }
        return role;
    }
    const int refused = errno;
    ::close(fd);
    struct stat st {};
    if (lstat(socketPath.c_str(), &st) == 0) {
        // A socket nobody answers on was left by an instance that ended
        // without cleaning up; anything else in its place is not ours to remove.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid() || refused != ECONNREFUSED)
            return role;
        unlink(socketPath.c_str());
    }
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0)
        return role;
    if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || chmod(socketPath.c_str(), 0600) != 0 || listen(server, 8) != 0) {
        ::close(server);
        return role;
    }
    listener = server;
    role = Role::First;
    return role;
}

bool SecondStart::hand(const std::vector<std::string>& documents, std::string& answer, std::string& failure)
{
    answer.clear();
    failure.clear();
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
    secondStartSendLimit(fd);
    const auto until = SecondStartClock::now() + std::chrono::milliseconds(timing.answerMs);
    uint32_t size = 0;
    bool ok = secondStartWrite(fd, request);
    if (!ok)
        failure = "the running instance took no request";
    else if (!secondStartGet32(fd, size, until) || size > kMaxAnswerBytes) {
        ok = false;
        failure = "the running instance did not answer";
    } else {
        answer.resize(size);
        ok = secondStartRead(fd, answer.data(), size, until);
        if (!ok) {
            answer.clear();
            failure = "the running instance did not answer";
        }
    }
    ::close(fd);
    role = Role::Alone;
    return ok;
}

void SecondStart::serve(Handler serving)
{
    std::lock_guard<std::mutex> hold(stopLock);
    if (role != Role::First || listener < 0 || thread.joinable() || pipe2(wake, O_CLOEXEC) != 0)
        return;
    handler = std::move(serving);
    thread = std::thread([this] { run(); });
}

void SecondStart::beginStop()
{
    if (stopping.exchange(true))
        return;
    if (wake[1] >= 0) {
        const char byte = 1;
        while (write(wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
}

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
    while (!stopping.load()) {
        pollfd fds[2] = { { listener, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || fds[1].revents || stopping.load())
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        if (secondStartSameUser(connection))
            answerOne(connection);
        ::close(connection);
    }
}

bool SecondStart::readRequest(int connection, int timeoutMs, int wake, std::vector<std::string>& documents)
{
    const auto until = SecondStartClock::now() + std::chrono::milliseconds(timeoutMs);
    documents.clear();
    uint32_t count = 0;
    if (!secondStartGet32(connection, count, until, wake) || count > kMaxDocuments)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        if (!secondStartGet32(connection, size, until, wake) || size > kMaxDocumentBytes)
            return false;
        std::string document(size, '\0');
        if (!secondStartRead(connection, document.data(), size, until, wake)
            || document.find('\0') != std::string::npos)
            return false;
        documents.push_back(std::move(document));
    }
    return true;
}

void SecondStart::answerOne(int connection)
{
    secondStartSendLimit(connection);
    std::vector<std::string> documents;
    if (!readRequest(connection, timing.requestMs, wake[0], documents))
        return;
    std::string answer = handler ? handler(documents) : std::string();
    if (stopping.load())
        return;
    if (answer.size() > kMaxAnswerBytes)
        answer.resize(kMaxAnswerBytes);
    std::string reply;
    secondStartPut32(reply, uint32_t(answer.size()));
    reply += answer;
    secondStartWrite(connection, reply);
}

} // namespace platform::launch
