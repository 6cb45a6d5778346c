#pragma once
#include "framework/base/cmobject.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform::net {
class Socket;
}

// Socket results.
enum : int32_t {
    kNetNoSocket = -3001,  // the system refused a socket
    kNetNoAddress = -3004, // no local or peer address
};

// One IPv4 socket descriptor, closed once, at the latest with the object.
// Writes never raise SIGPIPE. One thread drives it; close and wake may come
// from another thread to end a call blocked there.
class NSocket : public CmObject
{
    CM_DECLARE_CLASS(NSocket, CmObject)
public:
    NSocket();
    // Takes over a descriptor that accept gave.
    explicit NSocket(int descriptor);
    // A copy has no descriptor: it never takes over what the original owns.
    NSocket(const NSocket& other);
    ~NSocket() override;

    // family must be AF_INET. 0, or kNetNoSocket.
    int32_t open(int32_t family, int32_t type, int32_t protocol);
    // With a descriptor, applied at once (-1 when that fails; a previous true
    // stays); without one, recorded for open. 0.
    int32_t setNonBlocking(bool on);
    // The same, but -1 at once without a descriptor.
    int32_t setNonBlockingNow(bool on);
    bool isNonBlocking() const { return nonBlocking; }
    bool isOpen() const;
    bool isClosed() const { return closed.load(); }

    // kind 0 readable, 1 writable, 2 an exceptional condition; timeout 0 waits
    // without limit, -1 only polls, else milliseconds. Other kinds: true at once.
    bool wait(int32_t kind, int32_t timeoutMs);
    // One system call each; its result. receive zero-fills the buffer first.
    int32_t receive(void* buffer, int32_t length);
    int32_t send(const void* data, int32_t length);

    // The address in network order, the port in host order; kNetNoAddress
    // (and port 0) on failure.
    int32_t getPeerAddress(uint32_t& address, uint16_t* port);
    int32_t getLocalAddress(uint32_t& address, uint16_t* port);

    // A blocking socket accepts once. A non-blocking one tries once, or with
    // retry every 20 ms until a connection comes, the socket is closed or
    // kAcceptRetryLimitMs pass; its connection is non-blocking too. Null when
    // none came. The peer's address and port when wanted.
    NSocket* accept(uint32_t* address = nullptr, uint16_t* port = nullptr, bool retry = false);

    // Shuts both directions down and closes the descriptor; once.
    void close();
    // Both directions down, the descriptor kept: a call blocked on another
    // thread returns, and every later call fails.
    void wake();

    // True when the system refused the size.
    bool setReceiveBufferSize(int32_t size);
    bool setSendBufferSize(int32_t size);
    // 0 when the system does not say.
    int32_t getReceiveBufferSize();
    int32_t getSendBufferSize();

    platform::net::Socket& getSystemSocket() { return *socket; }

    static constexpr int32_t kAcceptRetryStepMs = 20;
    static constexpr int32_t kAcceptRetryLimitMs = 10000;

private:
    std::unique_ptr<platform::net::Socket> socket;
    bool nonBlocking = false;
    std::atomic<bool> closed { false };
};
