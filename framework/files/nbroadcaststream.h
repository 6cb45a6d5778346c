#pragma once
#include "framework/files/nstream.h"

#include <cstdint>

// Datagrams to one address at a port (send mode), or from anyone at a port
// (receive mode). Both addresses are loopback unless set otherwise, so a
// program announces itself on the local network only when configured to.
// The receive wait ends with shutdown from another thread.
class NBroadcastStream : public NStream
{
    CM_DECLARE_CLASS(NBroadcastStream, NStream)
public:
    enum : uint16_t { kSend = 0, kReceive = 1 };

    explicit NBroadcastStream(uint16_t mode = kSend);
    NBroadcastStream(const NBroadcastStream& other) = default;

    // Send mode: a datagram socket allowed to broadcast. Receive mode: bound
    // to the local address at the port (0: one the system picks).
    bool open(uint16_t port);
    // Send mode: one datagram of the whole block; the system's result (-1 on
    // failure). Receive mode: 0.
    int64_t writeRaw(const void* data, int64_t n) override;
    // Receive mode: waits for one datagram (cut to n bytes) and records its
    // source as the peer address; 0 when shut down or failed. Send mode: 0.
    int64_t readRaw(void* buffer, int64_t n) override;
    // Does nothing: the socket goes with the stream.
    bool close() override { return true; }
    int32_t readLine(FString& line) override;
    using NStream::readLine;

    // Where datagrams go (send mode): a dotted address, default 127.0.0.1;
    // "255.255.255.255" broadcasts on the local network.
    bool setTargetAddress(const char* dotted);
    // The address the receiver binds to, default 127.0.0.1; "0.0.0.0" takes
    // datagrams from every interface.
    bool setBindAddress(const char* dotted);

    uint16_t getPort() const { return port; }
    uint16_t getMode() const { return mode; }

    // How long one wait for the socket lasts before the shutdown flag is looked at again.
    static constexpr int32_t kWaitStepMs = 100;

private:
    uint32_t targetAddress;
    uint32_t bindAddress;
    uint16_t port = 0;
    uint16_t mode;
};
