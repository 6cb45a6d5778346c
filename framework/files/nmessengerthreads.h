#pragma once
#include "framework/base/fstring.h"
#include "framework/core/flock.h"
#include "framework/core/fthread.h"
#include "framework/core/fworker.h"
#include "framework/files/furl.h"

#include <atomic>
#include <cstdint>

class CmObject;
class FMessage;
class NBroadcastStream;
class NMessenger;
class NServer;
class NStream;

// The TCP receive thread of a messenger: serves its port and hands each
// frame to the message queue. One frame per connection; a connection is
// read whole (at most NMessenger::kMaxFrameSize bytes, within
// NMessenger::kFrameTimeoutMs of its accept) before it is parsed. All open
// connections are read side by side, so an idle peer holds up nobody; at most
// kMaxConnections are open, and a new one beyond them closes the oldest.
// stop ends it in bounded time, also while silent peers are connected. Made,
// started and stopped by the messenger.
class NMessageRecvThread : public FThread
{
public:
    NMessageRecvThread(NMessenger* messenger, uint16_t port);

    int32_t run() override;
    // Sets the stop flag, wakes the server, joins and deletes the thread.
    void stop();

    static constexpr int32_t kAcceptWaitMs = 100;
    static constexpr int32_t kListenBacklog = 128;
    static constexpr int32_t kMaxConnections = 64;

private:
    ~NMessageRecvThread() override = default;

    NMessenger* messenger;
    NServer* server = nullptr; // under the own lock
    FLock lock;
    std::atomic<bool> stopping { false };
    uint16_t port;
};

// The datagram receive thread: announces the messenger, hands every datagram
// to NMessenger::handleDatagram and says goodbye when stopped.
class NBroadcastRecvThread : public FThread
{
public:
    NBroadcastRecvThread(NMessenger* messenger, uint16_t port);

    int32_t run() override;
    void stop();

    static constexpr int32_t kBufferSize = 1024;

private:
    ~NBroadcastRecvThread() override = default;

    NMessenger* messenger;
    NBroadcastStream* stream = nullptr; // under the own lock
    FLock lock;
    std::atomic<bool> stopping { false };
    uint16_t port;
};

// One frame to one remote messenger ("stmp" URL): a copy of the URL and of
// the message for its own use.
class NetMessageWork final : public FWorkClass
{
public:
    // Takes the caller's reference on the message.
    NetMessageWork(NMessenger* messenger, const FUrl& url, const char* name, FMessage* message);

    void run(void* argument) override;
    void release() override { delete this; }

private:
    ~NetMessageWork();

    NMessenger* messenger;
    FUrl url;
    FString name;
    FMessage* message;
};

// Runs one send. The messenger that starts it joins and deletes it.
class NImportantMessageThread : public FThread
{
public:
    explicit NImportantMessageThread(NetMessageWork* work);
    ~NImportantMessageThread() override;

    int32_t run() override;
    bool isFinished() const { return finished.load(); }

private:
    NetMessageWork* work;
    std::atomic<bool> finished { false };
};

// A name look-up for the name server thread; holds the requester.
class NetNameWork final : public FWorkClass
{
public:
    NetNameWork(const char* address, CmObject* requester);

    void run(void* argument) override;
    void release() override;
    void cancel() override { cancelled.store(true); }

private:
    ~NetNameWork() = default;

    FString address;
    CmObject* requester;
    std::atomic<bool> cancelled { false };
};
