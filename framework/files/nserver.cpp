#include "framework/files/nserver.h"

#include "framework/files/nstream.h"
#include "platform/net/address.h"
#include "platform/net/socket.h"

#include <netinet/in.h>
#include <sys/socket.h>

CM_IMPLEMENT_CLASS(NServer, CmObject)

NServer::NServer(uint16_t port, int32_t protocol)
    : port(port)
    , protocol(protocol)
    , bindAddress(htonl(INADDR_LOOPBACK))
{
    socket.open(AF_INET, SOCK_STREAM, protocol);
}

NServer::NServer(const NServer& other)
    : CmObject(other)
    , hostName(other.hostName)
    , hostAddress(other.hostAddress)
    , port(other.port)
    , protocol(other.protocol)
    , bindAddress(other.bindAddress)
    , state(other.state)
{
}

NServer::~NServer()
{
    if (socket.isOpen())
        close();
}

bool NServer::setBindAddress(const char* dotted)
{
    return platform::net::parseDotted(dotted, bindAddress);
}

bool NServer::listen(int32_t backlog)
{
    if (!socket.isOpen())
        return false;
    state = kBinding;
    platform::net::Socket& s = socket.getSystemSocket();
    s.setReuseAddress(true);
    if (!s.bind(bindAddress, port)) {
        socket.close();
        return false;
    }
    if (!s.listen(backlog)) {
        socket.close();
        state = kClosed;
        return false;
    }
    state = kListening;
    return true;
}

NStream* NServer::accept()
{
    NSocket* s = socket.accept();
    return s ? new NStream(s) : nullptr;
}

NStream* NServer::accept(int32_t timeoutMs)
{
    if (socket.isClosed() || socket.getSystemSocket().wait(platform::net::WaitKind::Readable, timeoutMs) != 1)
        return nullptr;
    if (socket.isClosed())
        return nullptr;
    // Ready may also mean woken: accept must not block then.
    platform::net::Socket& s = socket.getSystemSocket();
    s.setNonBlocking(true);
    int d = s.accept(nullptr, nullptr);
    s.setNonBlocking(false);
    if (d < 0)
        return nullptr;
    auto* accepted = new NSocket(d);
    accepted->getSystemSocket().setNonBlocking(false);
    return new NStream(accepted);
}

void NServer::close()
{
    socket.close();
    state = kClosed;
}

void NServer::wake()
{
    socket.wake();
}

uint16_t NServer::getPort()
{
    uint32_t a = 0;
    uint16_t p = 0;
    if (socket.getLocalAddress(a, &p) != 0)
        return 0;
    port = p;
    return p;
}

const FString& NServer::getHostName()
{
    if (!hostName.isEmpty())
        return hostName;
    hostAddress.assign(nullptr);
    uint32_t a = 0;
    if (socket.getLocalAddress(a, nullptr) != 0)
        return hostName;
    std::string name;
    if (platform::net::nameOf(a, name)) {
        hostName.assign(name.c_str());
        std::vector<uint32_t> found;
        if (platform::net::resolve(name.c_str(), found))
            hostAddress.assign(platform::net::dotted(found.front()).c_str());
    }
    return hostName;
}
