#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform::net {

class TlsSession;

enum class WaitKind : uint8_t { Readable, Writable, Exceptional };

// One IPv4 socket descriptor, closed with the object. Writes never raise
// SIGPIPE. Calls block unless the socket is non-blocking or a time-out is set.
// Driven by one thread; shutdown may come from any thread to end a blocked
// call there, which then fails (the descriptor is closed by its owner only).
class Socket
{
public:
    Socket() = default;
    // Takes over an open descriptor (one that accept gave).
    explicit Socket(int descriptor);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // type SOCK_STREAM or SOCK_DGRAM; the descriptor is not inherited by
    // child programs. False when the system refuses.
    bool open(int type, int protocol);
    bool isOpen() const { return fd.load() >= 0; }
    int descriptor() const { return fd.load(); }

    bool setNonBlocking(bool on);
    // Before bind: the port may be bound again while connections of an
    // earlier socket on it are still closing (never while one listens).
    bool setReuseAddress(bool on);
    bool setOption(int level, int name, int value);
    bool getOption(int level, int name, int& value) const;
    // Receive and send time-outs in milliseconds (0: none): a blocked call
    // fails after that time.
    bool setTimeouts(int32_t ms);

    // 1 ready, 0 timed out, -1 failure. A negative time-out waits without limit.
    int wait(WaitKind kind, int32_t timeoutMs) const;

    bool bind(uint32_t address, uint16_t port);
    bool listen(int backlog);
    // A new descriptor, or -1; the peer's address and port when wanted.
    int accept(uint32_t* address, uint16_t* port);
    // Gives up after the time-out (negative: the system's own limit).
    bool connect(uint32_t address, uint16_t port, int32_t timeoutMs);

    // One call each; the system's result (-1 on failure). Interrupted calls are
    // repeated. Through the TLS session once one is started.
    int64_t send(const void* data, size_t n);
    int64_t receive(void* buffer, size_t n);
    int64_t sendTo(const void* data, size_t n, uint32_t address, uint16_t port);
    int64_t receiveFrom(void* buffer, size_t n, uint32_t* address, uint16_t* port);

    bool localAddress(uint32_t& address, uint16_t& port) const;
    bool peerAddress(uint32_t& address, uint16_t& port) const;

    // Secures a connected stream socket; the session verifies the server's
    // certificate and that it names host. False on any failure.
    bool startTls(const char* host);
    bool isSecure() const { return tls != nullptr; }

    // Both directions; a call blocked on another thread returns.
    void shutdown();
    void close();

private:
    std::atomic<int> fd { -1 };
    TlsSession* tls = nullptr;
};

// Waits until at least one of the sockets is readable, shut down or failed;
// ready[i] is set to 1 for each such socket and to 0 for the others. The
// number ready, 0 on time-out, -1 on failure. A negative time-out waits
// without limit. Bytes a TLS session holds already are not seen.
int waitReadable(const Socket* const* sockets, size_t count, uint8_t* ready, int32_t timeoutMs);

} // namespace platform::net
