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
#include <cerrno>
#include <string>
#include <vector>

namespace {

// One accepted connection whose frame is being read.
struct NRecvConnection
{
    NStream* stream;
    std::string frame;
    int64_t deadline; // monotonic milliseconds
    int64_t stamp;
};

// Parses a whole frame and posts its message under the receiver name.
void nRecvDeliver(NStream* c, const std::string& bytes, int64_t stamp)
{
    FMemoryStream frame;
    if (frame.writeRaw(bytes.data(), int64_t(bytes.size())) != int64_t(bytes.size()))
        return;
    frame.rewind();
    frame.setByteSwap(1);
    FString receiver;
    FMessage* message = NMessenger::readFrame(frame, receiver);
    if (!message)
        return;
    if (!gMessenger) {
        message->release();
        return;
    }
    // Ours alone: whatever the sender put under these names goes.
    message->removeAttribute("kMsgRemoteIPAddr");
    message->removeAttribute("kMsgRemotePort");
    message->removeAttribute("iTcK");
    message->setObject("kMsgRemoteIPAddr", new CmString(c->getPeerAddress()), 1);
    message->setInt("kMsgRemotePort", c->getPeerPort());
    if (stamp != 0)
        message->setInt("iTcK", stamp);
    gMessenger->postToName(receiver, message, false);
}

// Takes what a readable connection has. False once the connection is done
// with: its frame delivered (the sender closed) or dropped.
bool nRecvRead(NRecvConnection& c, bool stopping)
{
    char chunk[4096];
    int64_t r = c.stream->getSocket()->getSystemSocket().receive(chunk, sizeof(chunk));
    if (r < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK;
    if (r == 0) {
        if (!stopping && !c.stream->isShutDown())
            nRecvDeliver(c.stream, c.frame, c.stamp);
        return false;
    }
    if (int64_t(c.frame.size()) + r > NMessenger::kMaxFrameSize)
        return false;
    c.frame.append(chunk, size_t(r));
    return true;
}

} // namespace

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
    if (!s->listen(kListenBacklog)) {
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

    std::vector<NRecvConnection> open;
    std::vector<const platform::net::Socket*> sockets;
    std::vector<uint8_t> ready;
    open.reserve(kMaxConnections);
    auto drop = [&](size_t i) {
        open[i].stream->release();
        open.erase(open.begin() + std::ptrdiff_t(i));
    };
    while (!stopping.load()) {
        int64_t now = platform::sys::monotonicMillis();
        int64_t wait = kAcceptWaitMs;
        sockets.assign(1, &s->getSocket().getSystemSocket());
        for (const NRecvConnection& c : open) {
            wait = std::min(wait, std::max<int64_t>(c.deadline - now, 0));
            sockets.push_back(&c.stream->getSocket()->getSystemSocket());
        }
        ready.resize(sockets.size());
        if (platform::net::waitReadable(sockets.data(), sockets.size(), ready.data(), int32_t(wait)) < 0)
            std::fill(ready.begin(), ready.end(), uint8_t(0));
        if (stopping.load())
            break;
        for (size_t i = open.size(); i-- > 0;)
            if (ready[i + 1] && !nRecvRead(open[i], stopping.load()))
                drop(i);
        // A frame not complete in time is dropped with its connection.
        now = platform::sys::monotonicMillis();
        for (size_t i = open.size(); i-- > 0;)
            if (now >= open[i].deadline)
                drop(i);
        if (!ready[0])
            continue;
        for (int32_t taken = 0; taken < kMaxConnections && !stopping.load(); ++taken) {
            NStream* c = s->accept(0);
            if (!c)
                break;
            c->getSocket()->getSystemSocket().setNonBlocking(true);
            if (int32_t(open.size()) >= kMaxConnections)
                drop(0);
            int64_t stamp = 0;
            messenger->takeStamp(stamp);
            open.push_back({ c, std::string(), now + NMessenger::kFrameTimeoutMs, stamp });
        }
    }
    while (!open.empty())
        drop(open.size() - 1);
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
    }
    join(10000);
    delete this;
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
