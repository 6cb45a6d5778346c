/*
 * Lets a panel talk to the mixer over a local stream socket and keeps the list of registered
 * device files. RWPComConnectImp opens the socket, greets the mixer and hands out a heap-allocated
 * connection, which the other RWPCom calls take as their handle until RWPComDisconnectImp frees
 * it. Outgoing messages go straight to the socket as frames; incoming bytes gather in a pending
 * buffer through pump, and peek, take and drop work on the whole frames at its front. Registration
 * shares none of this: it reads the registry file, changes the list and replaces the file.
 */
#include "platform/rewire/rewirepanellib.h"

#include "platform/fs/folders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform::rewire {

struct RWPConnection
{
    RWFrameSocket socket;
};

namespace {

constexpr int kGreetingWaitMs = 2000;
// Room for one largest frame (4 + 65535 bytes) and another 65536, 131075 in all. pump stops
// reading only above 122883 pending bytes, so a frame of the largest size can still be completed.
constexpr size_t kPendingLimit = 4 + size_t(kMaxMessageBytes) + 65536;

int rewireConnectSocket()
{
    const std::string path = rewireSocketPath();
    sockaddr_un address {};
    // A path exactly as long as sun_path is refused too, because the copy below takes the
    // terminating zero along.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Without blocking: a mixer whose queue is full counts as not running
    // rather than holding the start-up.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    // Back to blocking, which send relies on: it treats a would-block error as a failure. pump
    // stays non-blocking through its own MSG_DONTWAIT.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A peer that stops reading cannot hold a send for long.
    const timeval limit { kGreetingWaitMs / 1000, 0 };
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    return fd;
}

std::vector<std::string> rewireRegistered()
{
    std::vector<std::string> lines;
    std::ifstream in(rewireRegistryPath());
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

bool rewireWriteRegistry(const std::vector<std::string>& lines)
{
    const std::string path = rewireRegistryPath();
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (path.empty() || !fs::makeFolders(folder, 0700))
        return false;
    // The temporary file lies in the registry's own folder so that rename can replace the old list
    // in one step. mkstemp fills in the X's in place, hence the writable, zero-terminated copy.
    const std::string temporary = path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back(0);
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // A short write counts as a failure, and fsync runs before the rename so that the final name
    // is not given to contents still waiting to reach the disk. An empty list writes zero bytes
    // and succeeds.
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    ::close(fd);
    if (!written || rename(name.data(), path.c_str()) != 0) {
        unlink(name.data());
        return false;
    }
    return true;
}

} // namespace

std::string rewireSocketFolder()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    // A relative value would depend on each process's working directory, so the two sides could
    // look in different places.
    if (runtime && runtime[0] == '/')
        return runtime;
    return fs::sharedPrivateTempFolder("brisel-rewire");
}

std::string rewireSocketPath()
{
    const std::string folder = rewireSocketFolder();
    return folder.empty() ? std::string() : folder + "/brisel-rewire-mixer";
}

std::string rewireRegistryPath()
{
    const std::string data = fs::dataHome();
    return data.empty() ? std::string() : data + "/ReWire/Devices";
}

// The socket's framing.

void RWFrameSocket::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    pending.clear();
}

bool RWFrameSocket::send(uint16_t channel, const void* bytes, uint16_t size)
{
    if (fd < 0 || (size && !bytes))
        return false;
    // The header fields are copied in the machine's own order, as both ends run on one machine. A
    // 3-byte message makes a 7-byte frame; size 0 is valid and sends the header alone.
    std::string frame(4 + size_t(size), '\0');
    std::memcpy(frame.data(), &channel, 2);
    std::memcpy(frame.data() + 2, &size, 2);
    if (size)
        std::memcpy(frame.data() + 4, bytes, size);
    size_t sent = 0;
    while (sent < frame.size()) {
        // The socket may accept only part of a frame, so the loop resumes after what was sent.
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

bool RWFrameSocket::pump()
{
    if (fd < 0)
        return false;
    char chunk[8192];
    while (!closed && pending.size() + sizeof(chunk) <= kPendingLimit) {
        const ssize_t n = recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n > 0) {
            pending.append(chunk, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes mean the peer closed. An empty queue merely ends this round, while other
        // errors count as a close.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            closed = true;
        break;
    }
    uint16_t c = 0;
    uint16_t s = 0;
    // Whole frames received before the close can still be read, so they keep the result true; a
    // partial frame does not.
    return !closed || peek(c, s);
}

bool RWFrameSocket::peek(uint16_t& channel, uint16_t& size) const
{
    if (pending.size() < 4)
        return false;
    std::memcpy(&channel, pending.data(), 2);
    std::memcpy(&size, pending.data() + 2, 2);
    // The outputs are already filled once the four header bytes are there, even if the payload is
    // incomplete and the result is false.
    return pending.size() >= 4 + size_t(size);
}

void RWFrameSocket::drop()
{
    uint16_t channel = 0;
    uint16_t size = 0;
    if (peek(channel, size))
        pending.erase(0, 4 + size_t(size));
}

bool RWFrameSocket::take(void* buffer, uint16_t capacity, uint16_t& size)
{
    uint16_t channel = 0;
    size = 0;
    uint16_t frameSize = 0;
    if (!peek(channel, frameSize))
        return false;
    // A frame that does not fit is removed, or it would block those behind it. The result is false
    // as for an empty queue, so a caller who must tell the two apart peeks first.
    if (frameSize > capacity || (frameSize && !buffer)) {
        drop();
        return false;
    }
    if (frameSize)
        std::memcpy(buffer, pending.data() + 4, frameSize);
    size = frameSize;
    drop();
    return true;
}

// The library's functions.

int32_t RWPOpenImp(int32_t version)
{
    return version == kRWLibraryVersion ? kRWResultOk : kRWResultFailed;
}

int32_t RWPCloseImp()
{
    return kRWResultOk;
}

int32_t RWPIsCloseOKImp(bool* closeOK)
{
    if (closeOK)
        *closeOK = true;
    return kRWResultOk;
}

int32_t RWIsReWireMixerAppRunningImp(bool* running)
{
    // A trial connection, closed again without a greeting. The return code is Ok either way; the
    // answer is in running.
    const int fd = rewireConnectSocket();
    if (running)
        *running = fd >= 0;
    if (fd >= 0)
        ::close(fd);
    return kRWResultOk;
}

int32_t RWPLoadDeviceImp(const char* device)
{
    return device && *device ? kRWResultOk : kRWResultFailed;
}

void RWPUnloadDeviceImp(const char*)
{
}

int32_t RWPRegisterDeviceImp(const char* deviceFile)
{
    struct stat st {};
    if (!deviceFile || deviceFile[0] != '/' || stat(deviceFile, &st) != 0)
        return kRWResultNotFound;
    std::vector<std::string> lines = rewireRegistered();
    // Entries are compared as text, so two spellings of one file's path make two entries.
    for (const std::string& line : lines)
        if (line == deviceFile)
            return kRWResultAlreadyRegistered;
    lines.push_back(deviceFile);
    return rewireWriteRegistry(lines) ? kRWResultOk : kRWResultFailed;
}

int32_t RWPUnregisterDeviceImp(const char* deviceFile)
{
    if (!deviceFile)
        return kRWResultNotFound;
    std::vector<std::string> lines = rewireRegistered();
    std::vector<std::string> kept;
    // Existence is not checked here, so a device file already deleted from disk can still be taken
    // off the list.
    for (const std::string& line : lines)
        if (line != deviceFile)
            kept.push_back(line);
    if (kept.size() == lines.size())
        return kRWResultNotFound;
    return rewireWriteRegistry(kept) ? kRWResultOk : kRWResultFailed;
}

int32_t RWPComConnectImp(const char* signature, RWPComHandle* handle)
{
    if (!handle)
        return kRWResultFailed;
    *handle = nullptr;
    const size_t length = signature ? std::strlen(signature) : 0;
    if (length == 0 || length > 255)
        return kRWResultFailed;
    const int fd = rewireConnectSocket();
    if (fd < 0)
        return kRWResultNoConnection;
    // From here the connection owns fd, and deleting it closes the descriptor on the failure paths
    // below.
    auto* connection = new RWPConnection { RWFrameSocket(fd) };
    if (!connection->socket.send(kGreetingChannel, signature, uint16_t(length))) {
        delete connection;
        return kRWResultFailed;
    }
    // The mixer answers the greeting with one byte: 1 accepted.
    pollfd wait { fd, POLLIN, 0 };
    // At most 40 rounds of up to 50 ms each. A round that wakes early still counts as 50, so the
    // total wait can be shorter than the limit.
    for (int waited = 0; waited < kGreetingWaitMs; waited += 50) {
        if (poll(&wait, 1, 50) < 0 && errno != EINTR)
            break;
        connection->socket.pump();
        uint16_t channel = 0;
        uint16_t size = 0;
        // Looked at before peerClosed, so an answer sent just before the mixer closed still
        // counts. Frames behind the answer stay pending for later reads.
        if (connection->socket.peek(channel, size)) {
            uint8_t answer = 0;
            uint16_t got = 0;
            const bool greeted = channel == kGreetingChannel && connection->socket.take(&answer, 1, got) && got == 1
                                 && answer == 1;
            if (!greeted)
                break;
            *handle = connection;
            return kRWResultOk;
        }
        if (connection->socket.peerClosed())
            break;
    }
    delete connection;
    return kRWResultFailed;
}

int32_t RWPComCheckConnectionImp(RWPComHandle handle)
{
    if (!handle)
        return kRWResultNoConnection;
    return handle->socket.pump() ? kRWResultConnected : kRWResultConnectionGone;
}

void RWPComDisconnectImp(RWPComHandle handle)
{
    delete handle;
}

int32_t RWPComDoesMessageFitImp(RWPComHandle handle, uint16_t, uint16_t, bool* fits)
{
    // A 16-bit size cannot exceed the largest message, so having a connection is the whole test.
    if (fits)
        *fits = handle != nullptr;
    return handle ? kRWResultOk : kRWResultNoConnection;
}

int32_t RWPComSendImp(RWPComHandle handle, uint16_t channel, uint16_t size, const void* message)
{
    if (!handle)
        return kRWResultNoConnection;
    // This channel is reserved for the greeting that RWPComConnectImp sends.
    if (channel == kGreetingChannel)
        return kRWResultFailed;
    return handle->socket.send(channel, message, size) ? kRWResultOk : kRWResultFailed;
}

int32_t RWPComBytesAvailableImp(RWPComHandle handle, uint16_t channel, uint16_t* size)
{
    if (size)
        *size = 0;
    if (!handle)
        return kRWResultNoConnection;
    handle->socket.pump();
    uint16_t c = 0;
    uint16_t s = 0;
    // Frames of other channels are discarded for good: with channels 1, 1, 0 pending, asking for 0
    // drops the first two.
    while (handle->socket.peek(c, s) && c != channel)
        handle->socket.drop();
    // Size 0 stands both for no message and for an empty one.
    if (handle->socket.peek(c, s) && size)
        *size = s;
    return kRWResultOk;
}

int32_t RWPComReadImp(RWPComHandle handle, uint16_t channel, uint16_t* size, void* buffer, uint16_t capacity)
{
    uint16_t got = 0;
    if (size)
        *size = 0;
    if (!handle)
        return kRWResultNoConnection;
    uint16_t available = 0;
    // Called for its effect: it pumps the socket and leaves a frame of this channel, or no whole
    // frame, at the front.
    RWPComBytesAvailableImp(handle, channel, &available);
    uint16_t c = 0;
    uint16_t s = 0;
    if (!handle->socket.peek(c, s))
        return kRWResultFailed;
    // The peek above found a frame, so a failure here means it was too long or the buffer was
    // null.
    if (!handle->socket.take(buffer, capacity, got))
        return kRWResultTooLarge;
    if (size)
        *size = got;
    return kRWResultOk;
}

} // namespace platform::rewire
