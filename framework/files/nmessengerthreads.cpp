#include "framework/files/nmessengerthreads.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/furlhandler.h"
#include "framework/files/nbroadcaststream.h"
#include "framework/files/nmessenger.h"
#include "framework/files/nserver.h"
#include "framework/files/nsocket.h"
#include "framework/files/nstream.h"
#include "platform/net/address.h"
#include "platform/net/socket.h"
#include "platform/sys/clock.h"

#include <algorithm>

NMessageRecvThread::NMessageRecvThread(NMessenger* messenger, uint16_t port)
    : messenger(messenger)
    , port(port)
{
    name = "Network Message Receiver";
}

int32_t NMessageRecvThread::run()
{
    FLock& portLock = messenger->getPortLock();
    portLock.lock();
    lock.lock();
    auto* s = new NServer(port, 6);
    s->setBindAddress(messenger->getSettings().serverAddress);
    if (!s->listen(5)) {
        s->release();
        messenger->setPort(NMessenger::kPortFailed);
        lock.unlock();
        portLock.unlock();
        return -1;
    }
    server = s;
    messenger->setPort(s->getPort());
    lock.unlock();
    portLock.unlock();

    while (!stopping.load()) {
        if (NStream* c = s->accept(kAcceptWaitMs))
            receiveFrame(c);
    }
    {
        FGuard hold(lock);
        server = nullptr;
    }
    s->release();
    return 4321;
}

void NMessageRecvThread::stop()
{
    {
        FGuard hold(lock);
        stopping.store(true);
        if (server)
            server->wake();
        if (connection)
            connection->shutdown();
    }
    join(10000);
    delete this;
}

void NMessageRecvThread::receiveFrame(NStream* c)
{
    {
        FGuard hold(lock);
        if (stopping.load()) {
            c->release();
            return;
        }
        connection = c;
    }
    int64_t stamp = 0;
    messenger->takeStamp(stamp);

    // The whole frame first, bounded in size and time; the sender closes
    // the connection after it.
    FMemoryStream frame;
    bool complete = false;
    platform::net::Socket& socket = c->getSocket()->getSystemSocket();
    const int64_t deadline = platform::sys::monotonicMillis() + NMessenger::kFrameTimeoutMs;
    char chunk[4096];
    while (!stopping.load() && !c->isShutDown()) {
        int64_t left = deadline - platform::sys::monotonicMillis();
        if (left <= 0)
            break;
        int w = socket.wait(platform::net::WaitKind::Readable, int32_t(std::min<int64_t>(left, kAcceptWaitMs)));
        if (w < 0)
            break;
        if (w == 0)
            continue;
        int64_t r = socket.receive(chunk, sizeof(chunk));
        if (r == 0) {
            complete = true;
            break;
        }
        if (r < 0 || frame.getSize() + r > NMessenger::kMaxFrameSize)
            break;
        if (frame.writeRaw(chunk, r) != r)
            break;
    }
    {
        FGuard hold(lock);
        connection = nullptr;
    }
    if (complete && !stopping.load() && !c->isShutDown()) {
        frame.rewind();
        frame.setByteSwap(1);
        FString receiver;
        if (FMessage* message = NMessenger::readFrame(frame, receiver)) {
            if (gMessenger) {
                // Ours alone: whatever the sender put under these names goes.
                message->removeAttribute("kMsgRemoteIPAddr");
                message->removeAttribute("kMsgRemotePort");
                message->removeAttribute("iTcK");
                message->setObject("kMsgRemoteIPAddr", new CmString(c->getPeerAddress()), 1);
                message->setInt("kMsgRemotePort", c->getPeerPort());
                if (stamp != 0)
                    message->setInt("iTcK", stamp);
                gMessenger->postToName(receiver, message, false);
            } else {
                message->release();
            }
        }
    }
    c->release();
}

NBroadcastRecvThread::NBroadcastRecvThread(NMessenger* messenger, uint16_t port)
    : messenger(messenger)
    , port(port)
{
    name = "Network Broadcast Receiver";
}

int32_t NBroadcastRecvThread::run()
{
    // Bound before we announce, so that an answer to the announcement is not lost.
    auto* s = new NBroadcastStream(NBroadcastStream::kReceive);
    s->setBindAddress(messenger->getSettings().serverAddress);
    const bool open = s->open(port);
    {
        FGuard hold(lock);
        stream = s;
    }
    messenger->setBroadcastPortBound(open ? s->getPort() : 0);
    messenger->sendAnnouncement(messenger->getSettings().announcePort);

    char buffer[kBufferSize];
    while (!stopping.load()) {
        if (!open) {
            FThread::sleep(NBroadcastStream::kWaitStepMs);
            continue;
        }
        int64_t n = s->readRaw(buffer, kBufferSize);
        if (n > 0 && !stopping.load())
            messenger->handleDatagram(buffer, int32_t(n), s->getPeerAddress());
    }
    messenger->sendByeBye(messenger->getSettings().announcePort);
    {
        FGuard hold(lock);
        stream = nullptr;
    }
    s->release();
    return 0;
}

void NBroadcastRecvThread::stop()
{
    {
        FGuard hold(lock);
        stopping.store(true);
        if (stream)
            stream->shutdown();
    }
    join(10000);
    delete this;
}

NetMessageWork::NetMessageWork(NMessenger* messenger, const FUrl& url, const char* name, FMessage* message)
    : messenger(messenger)
    , url(url.getProtocol(), url.getHost(), url.getPort(), url.getFile())
    , name(name)
    , message(message)
{
}

NetMessageWork::~NetMessageWork()
{
    if (message)
        message->release();
}

void NetMessageWork::run(void*)
{
    int64_t stamp = 0;
    if (messenger->takeStamp(stamp))
        message->setInt("oTcK", stamp);
    if (!url.bindHandler())
        return;
    FUrlHandler* handler = url.getHandler();
    if (!handler->open()) {
        messenger->removeKnownMessenger(url.getHost(), url.getPort());
        return;
    }
    if (FStream* s = handler->getStream())
        NMessenger::writeFrame(*s, name, message);
    handler->close();
}

NImportantMessageThread::NImportantMessageThread(NetMessageWork* work)
    : work(work)
{
    name = "Send Message";
}

NImportantMessageThread::~NImportantMessageThread()
{
    if (work)
        work->release();
}

int32_t NImportantMessageThread::run()
{
    work->run(nullptr);
    work->release();
    work = nullptr;
    finished.store(true);
    return 0;
}

NetNameWork::NetNameWork(const char* address, CmObject* requester)
    : address(address)
    , requester(requester)
{
    requester->addRef();
}

void NetNameWork::run(void*)
{
    FString found(address);
    uint32_t a = 0;
    std::string name;
    if (platform::net::parseDotted(address, a) && platform::net::nameOf(a, name))
        found.assign(name.c_str());
    if (requester->getRefCount() > 1 && !cancelled.load() && gMessenger) {
        auto* result = new FMessage("IpToNameResult");
        result->setString("IP", address);
        result->setString("Host", found);
        gMessenger->post(requester, result);
    }
}

void NetNameWork::release()
{
    requester->release();
    delete this;
}
