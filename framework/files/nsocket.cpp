#include "framework/files/nsocket.h"

#include "framework/core/fthread.h"
#include "platform/net/socket.h"

#include <cstring>
#include <sys/socket.h>

CM_IMPLEMENT_CLASS(NSocket, CmObject)

NSocket::NSocket()
    : socket(std::make_unique<platform::net::Socket>())
{
}

NSocket::NSocket(int descriptor)
    : socket(std::make_unique<platform::net::Socket>(descriptor))
{
}

NSocket::NSocket(const NSocket& other)
    : CmObject(other)
    , socket(std::make_unique<platform::net::Socket>())
{
}

NSocket::~NSocket()
{
    close();
}

int32_t NSocket::open(int32_t family, int32_t type, int32_t protocol)
{
    if (family != AF_INET || closed.load() || !socket->open(type, protocol))
        return kNetNoSocket;
    if (nonBlocking)
        socket->setNonBlocking(true);
    return 0;
}

int32_t NSocket::setNonBlocking(bool on)
{
    if (!socket->isOpen()) {
        nonBlocking = on;
        return 0;
    }
    return setNonBlockingNow(on);
}

int32_t NSocket::setNonBlockingNow(bool on)
{
    if (!socket->isOpen())
        return -1;
    if (!socket->setNonBlocking(on))
        return -1;
    nonBlocking = on;
    return 0;
}

bool NSocket::isOpen() const
{
    return socket->isOpen();
}

bool NSocket::wait(int32_t kind, int32_t timeoutMs)
{
    platform::net::WaitKind k;
    switch (kind) {
    case 0:
        k = platform::net::WaitKind::Readable;
        break;
    case 1:
        k = platform::net::WaitKind::Writable;
        break;
    case 2:
        k = platform::net::WaitKind::Exceptional;
        break;
    default:
        return true;
    }
    int32_t ms = timeoutMs == 0 ? -1 : timeoutMs == -1 ? 0 : timeoutMs;
    return socket->wait(k, ms) == 1;
}

int32_t NSocket::receive(void* buffer, int32_t length)
{
    if (!buffer || length < 0)
        return -1;
    std::memset(buffer, 0, size_t(length));
    return int32_t(socket->receive(buffer, size_t(length)));
}

int32_t NSocket::send(const void* data, int32_t length)
{
    if (!data || length < 0)
        return -1;
    return int32_t(socket->send(data, size_t(length)));
}

int32_t NSocket::getPeerAddress(uint32_t& address, uint16_t* port)
{
    uint16_t p = 0;
    if (!socket->peerAddress(address, p)) {
        if (port)
            *port = 0;
        return kNetNoAddress;
    }
    if (port)
        *port = p;
    return 0;
}

int32_t NSocket::getLocalAddress(uint32_t& address, uint16_t* port)
{
    uint16_t p = 0;
    if (!socket->localAddress(address, p)) {
        if (port)
            *port = 0;
        return kNetNoAddress;
    }
    if (port)
        *port = p;
    return 0;
}

NSocket* NSocket::accept(uint32_t* address, uint16_t* port, bool retry)
{
    if (!nonBlocking) {
        int d = socket->accept(address, port);
        return d >= 0 ? new NSocket(d) : nullptr;
    }
    for (int32_t waited = 0;; waited += kAcceptRetryStepMs) {
        if (closed.load())
            return nullptr;
        int d = socket->accept(address, port);
        if (d >= 0) {
            auto* s = new NSocket(d);
            s->nonBlocking = s->socket->setNonBlocking(true);
            return s;
        }
        if (!retry || waited >= kAcceptRetryLimitMs)
            return nullptr;
        FThread::sleep(kAcceptRetryStepMs);
    }
}

void NSocket::close()
{
    if (closed.exchange(true))
        return;
    socket->shutdown();
    socket->close();
}

void NSocket::wake()
{
    socket->shutdown();
}

bool NSocket::setReceiveBufferSize(int32_t size)
{
    return !socket->setOption(SOL_SOCKET, SO_RCVBUF, size);
}

bool NSocket::setSendBufferSize(int32_t size)
{
    return !socket->setOption(SOL_SOCKET, SO_SNDBUF, size);
}

int32_t NSocket::getReceiveBufferSize()
{
    int v = 0;
    return socket->getOption(SOL_SOCKET, SO_RCVBUF, v) ? v : 0;
}

int32_t NSocket::getSendBufferSize()
{
    int v = 0;
    return socket->getOption(SOL_SOCKET, SO_SNDBUF, v) ? v : 0;
}
