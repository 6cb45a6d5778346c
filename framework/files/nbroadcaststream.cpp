/*
 * Sends or receives UDP datagrams over IPv4, one direction per object as set by mode. The address
 * setters apply at different times: the bind address is used once in open(), the target address at
 * each writeRaw(). Both are loopback until set.
 */
#include "framework/files/nbroadcaststream.h"

#include "framework/files/nsocket.h"
#include "platform/net/address.h"
#include "platform/net/socket.h"

#include <netinet/in.h>
#include <sys/socket.h>

CM_IMPLEMENT_CLASS(NBroadcastStream, NStream)

NBroadcastStream::NBroadcastStream(uint16_t mode)
    : targetAddress(htonl(INADDR_LOOPBACK))
    , bindAddress(htonl(INADDR_LOOPBACK))
    , mode(mode)
{
}

bool NBroadcastStream::setTargetAddress(const char* dotted)
{
    return platform::net::parseDotted(dotted, targetAddress);
}

bool NBroadcastStream::setBindAddress(const char* dotted)
{
    return platform::net::parseDotted(dotted, bindAddress);
}

bool NBroadcastStream::open(uint16_t p)
{
    port = p;
    replaceSocket(new NSocket());
    if (socket->open(AF_INET, SOCK_DGRAM, 0) != 0)
        return false;
    platform::net::Socket& s = socket->getSystemSocket();
    // A sender needs the broadcast option and is not bound here; for it, port is the destination.
    if (mode == kSend)
        return s.setOption(SOL_SOCKET, SO_BROADCAST, 1);
    if (!s.bind(bindAddress, port))
        return false;
    updateLocalAddress();
    // With port 0 the system picks a free one, so the real number is read back after the bind.
    port = getLocalPort();
    return true;
}

int64_t NBroadcastStream::writeRaw(const void* data, int64_t n)
{
    if (!isNetworkReady() || mode != kSend || !socket || !data || n < 0)
        return 0;
    return socket->getSystemSocket().sendTo(data, size_t(n), targetAddress, port);
}

int64_t NBroadcastStream::readRaw(void* buffer, int64_t n)
{
    if (!isNetworkReady() || mode != kReceive || !socket || !buffer || n <= 0)
        return 0;
    platform::net::Socket& s = socket->getSystemSocket();
    int ready = 0;
    // Waiting in steps of kWaitStepMs lets a set shutDown end the read within about one step; a
    // failed wait is not 0 and leaves the loop too.
    while (!shutDown.load() && (ready = s.wait(platform::net::WaitKind::Readable, kWaitStepMs)) == 0) {
    }
    if (shutDown.load() || ready != 1 || socket->isClosed())
        return 0;
    uint32_t from = 0;
    int64_t r = s.receiveFrom(buffer, size_t(n), &from, &peerPort);
    if (r <= 0)
        return 0;
    peerAddress.assign(platform::net::dotted(from).c_str());
    bytesReceived += r;
    return r;
}

int32_t NBroadcastStream::readLine(FString& line)
{
    line.assign(nullptr);
    return 0;
}
