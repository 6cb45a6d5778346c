#pragma once
#include <cstdint>
#include <string>

// Our device-panel library: the functions a panel application binds, over a
// Unix-domain socket of the mixer in $XDG_RUNTIME_DIR (else a private 0700
// temporary folder), mode 0600. A mixer runs when that socket accepts. A
// connection carries frames of (16-bit channel, 16-bit size, bytes) after a
// greeting with the device's signature that the mixer accepts or refuses.
// Main thread of each side; a connection is used by one thread at a time.

namespace platform::rewire {

// Results as the panel relies on them.
enum : int32_t {
    kRWResultOk = 1,
    kRWResultAlreadyBound = 6,
    kRWResultNotFound = 8,
    kRWResultLoadFailed = 9,
    kRWResultMissingFunction = 101,
    kRWResultAlreadyRegistered = 105,
    kRWResultNoConnection = 110,
    kRWResultConnected = 111,
    kRWResultConnectionGone = 112,
    kRWResultFailed = 113,
    kRWResultTooLarge = 114,
};

// The greeting's channel and the library's version argument.
constexpr uint16_t kGreetingChannel = 0xFFFF;
constexpr int32_t kRWLibraryVersion = 1000000;
constexpr int32_t kMaxMessageBytes = 0xFFFF;

struct RWPConnection;
using RWPComHandle = RWPConnection*;

// Where the mixer listens; empty when no private folder can be had.
std::string rewireSocketFolder();
std::string rewireSocketPath();
// The file where registered device files are listed, one path a line.
std::string rewireRegistryPath();

int32_t RWPOpenImp(int32_t version);
int32_t RWPCloseImp();
int32_t RWPIsCloseOKImp(bool* closeOK);
int32_t RWIsReWireMixerAppRunningImp(bool* running);
int32_t RWPLoadDeviceImp(const char* device);
void RWPUnloadDeviceImp(const char* device);
// 1 when added to the list, 105 when it was there already.
int32_t RWPRegisterDeviceImp(const char* deviceFile);
int32_t RWPUnregisterDeviceImp(const char* deviceFile);
int32_t RWPComConnectImp(const char* signature, RWPComHandle* handle);
int32_t RWPComCheckConnectionImp(RWPComHandle handle);
// Closes and frees the connection.
void RWPComDisconnectImp(RWPComHandle handle);
int32_t RWPComDoesMessageFitImp(RWPComHandle handle, uint16_t channel, uint16_t size, bool* fits);
int32_t RWPComSendImp(RWPComHandle handle, uint16_t channel, uint16_t size, const void* message);
// The next message of the channel into the buffer of `capacity` bytes; a
// longer one is dropped (114, size 0). Messages of other channels before it
// are dropped.
int32_t RWPComReadImp(RWPComHandle handle, uint16_t channel, uint16_t* size, void* buffer, uint16_t capacity);
int32_t RWPComBytesAvailableImp(RWPComHandle handle, uint16_t channel, uint16_t* size);

// The framing both sides share, over a connected stream socket that this
// object owns. Reads never block; sends block until written or failed.
class RWFrameSocket
{
public:
    explicit RWFrameSocket(int fd = -1)
        : fd(fd)
    {
    }
    ~RWFrameSocket() { close(); }
    RWFrameSocket(const RWFrameSocket&) = delete;
    RWFrameSocket& operator=(const RWFrameSocket&) = delete;

    int descriptor() const { return fd; }
    void close();
    bool send(uint16_t channel, const void* bytes, uint16_t size);
    // Takes what the socket holds now. False once the peer has closed and
    // nothing is left to read.
    bool pump();
    bool peerClosed() const { return closed; }
    // The first whole frame: its channel and size; false when none.
    bool peek(uint16_t& channel, uint16_t& size) const;
    // Copies and drops the first frame; false when none or it does not fit.
    bool take(void* buffer, uint16_t capacity, uint16_t& size);
    void drop();

private:
    int fd;
    bool closed = false;
    // Bounded: at most one frame of the largest size plus what one read adds.
    std::string pending;
};

} // namespace platform::rewire
