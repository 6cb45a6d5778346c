#pragma once
#include "framework/base/fstring.h"
#include "framework/core/flock.h"
#include "framework/files/fstream.h"

#include <atomic>
#include <cstdint>

class NSocket;

// A stream over a connected TCP socket. Typed values travel big-endian (the
// swap flag is set). Every receive and send is bounded by the stream's
// time-out, so a silent peer cannot hold a reader for ever. One thread drives
// it; shutdown may come from another thread to end a blocked read.
// Until the start-up hook "NStream" has run every operation fails quietly.
class NStream : public FStream
{
    CM_DECLARE_CLASS(NStream, FStream)
public:
    NStream();
    // Takes over the caller's reference on a connected socket (from accept).
    explicit NStream(NSocket* accepted);
    // Shares the socket and the copy stream, each with a reference of its own.
    NStream(const NStream& other);
    ~NStream() override;

    // A host name or dotted address; protocol 6 (TCP). A new socket each time.
    virtual bool connect(const char* host, uint16_t port, int32_t protocol = 6);
    // Closes the socket; true.
    virtual bool close();
    // Loops until n bytes came, the peer ended, a receive failed or timed out.
    int64_t readRaw(void* buffer, int64_t n) override;
    int64_t writeRaw(const void* data, int64_t n) override;
    // A connection cannot be positioned.
    int64_t seek(int64_t, int32_t) override { return 0; }
    // The bytes received so far.
    int64_t tell() override { return bytesReceived; }
    using FStream::readLine;
    using FStream::seek;
    using FStream::tell;
    // One line without its LF (or zero byte) and a CR before the LF; a lone
    // LF stays as "\n". At most kMaxLineLength bytes are taken. The length,
    // or -1 when shut down or when nothing came.
    virtual int32_t readLine(FString& line);
    // Once: ends a blocked read on another thread; every later read fails.
    virtual void shutdown();

    void rewind() override { bytesReceived = 0; }
    void flush() override {}

    // Every block read or written is also written there (one reference held).
    void setCopyStream(FStream* stream);
    void clearCopyStream();

    void updateLocalAddress();
    void updatePeerAddress();
    const FString& getPeerAddress() const { return peerAddress; }
    uint16_t getPeerPort() const { return peerPort; }
    const FString& getLocalAddress() const { return localAddress; }
    uint16_t getLocalPort() const { return localPort; }
    int64_t getBytesReceived() const { return bytesReceived; }
    bool isConnected() const { return connected; }
    bool isShutDown() const { return shutDown.load(); }
    NSocket* getSocket() const { return socket; }

    // Milliseconds for connecting and for each receive and send; applied at
    // the next connect, and at once to a connected socket.
    void setTimeout(int32_t ms);
    int32_t getTimeout() const { return timeoutMs; }
    // Secures the connection (TLS, the server's certificate verified for host).
    bool startTls(const char* host);

    static bool isNetworkReady();
    static void setNetworkReady(bool ready);

    static constexpr int32_t kDefaultTimeoutMs = 30000;
    static constexpr int32_t kMaxLineLength = 8192;

protected:
    // Opens a new socket of the type and connects it; connect's steps.
    bool connectSocket(const char* host, uint16_t port, int32_t type, int32_t protocol);
    // Puts a new socket (one reference taken over) in place of the old,
    // which is released; shutdown on another thread sees one or the other.
    void replaceSocket(NSocket* fresh);

    NSocket* socket = nullptr;
    FStream* copyStream = nullptr;
    FString peerAddress;
    FString localAddress;
    int64_t bytesReceived = 0;
    int32_t timeoutMs = kDefaultTimeoutMs;
    uint16_t peerPort = 0;
    uint16_t localPort = 0;
    bool connected = false;
    std::atomic<bool> shutDown { false };
    FLock socketLock; // the socket pointer against shutdown from another thread
};

// The same over a connected datagram socket: sends go to and receives come
// from the one peer.
class NUDPStream : public NStream
{
    CM_DECLARE_CLASS(NUDPStream, NStream)
public:
    NUDPStream() = default;
    NUDPStream(const NUDPStream& other) = default;

    bool connect(const char* host, uint16_t port, int32_t protocol = 17) override;
};
