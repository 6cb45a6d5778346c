#include "framework/files/nstream.h"

#include "framework/core/fhostclasses.h"
#include "framework/core/fstartup.h"
#include "framework/files/nsocket.h"
#include "platform/net/address.h"
#include "platform/net/socket.h"

#include <sys/socket.h>
#include <vector>

CM_IMPLEMENT_CLASS(NStream, FStream)
CM_IMPLEMENT_CLASS(NUDPStream, NStream)

namespace {

std::atomic<bool> nstreamNetworkReady { false };

bool nstreamStartup()
{
    nstreamNetworkReady.store(true);
    return true;
}

FInitializer nstreamInitializer(&nstreamStartup, "NStream");

constexpr FUID kNStreamClassId { 0xC43DB558, 0x6A6A11D6, 0x8E300003, 0x930B0DAE };

FUnknown* newNStream()
{
    return static_cast<CmObject*>(new NStream);
}

void registerNStreamHostClass()
{
    FHostClasses::registerClass(kNStreamClassId, &newNStream);
}

FStartupRegistration nstreamHostClass(&registerNStreamHostClass);

} // namespace

bool NStream::isNetworkReady()
{
    return nstreamNetworkReady.load();
}

void NStream::setNetworkReady(bool ready)
{
    nstreamNetworkReady.store(ready);
}

NStream::NStream()
{
    setByteSwap(1);
}

NStream::NStream(NSocket* accepted)
    : socket(accepted)
{
    setByteSwap(1);
    if (socket) {
        socket->getSystemSocket().setTimeouts(timeoutMs);
        connected = socket->isOpen();
        updatePeerAddress();
        updateLocalAddress();
    }
}

NStream::NStream(const NStream& other)
    : FStream(other)
    , socket(other.socket)
    , copyStream(other.copyStream)
    , peerAddress(other.peerAddress)
    , localAddress(other.localAddress)
    , bytesReceived(other.bytesReceived)
    , timeoutMs(other.timeoutMs)
    , peerPort(other.peerPort)
    , localPort(other.localPort)
    , connected(other.connected)
    , shutDown(other.shutDown.load())
{
    if (socket)
        socket->addRef();
    if (copyStream)
        copyStream->addRef();
}

NStream::~NStream()
{
    clearCopyStream();
    if (socket)
        socket->release();
}

bool NStream::connectSocket(const char* host, uint16_t port, int32_t type, int32_t protocol)
{
    if (!isNetworkReady())
        return false;
    replaceSocket(new NSocket());
    connected = false;
    if (shutDown.load() || socket->open(AF_INET, type, protocol) != 0)
        return false;
    uint32_t address = 0;
    if (!platform::net::parseDotted(host, address)) {
        std::vector<uint32_t> found;
        if (!platform::net::resolve(host, found))
            return false;
        address = found.front();
    }
    platform::net::Socket& s = socket->getSystemSocket();
    if (!s.setTimeouts(timeoutMs) || !s.connect(address, port, timeoutMs) || socket->isClosed() || shutDown.load())
        return false;
    updateLocalAddress();
    updatePeerAddress();
    connected = true;
    return true;
}

bool NStream::connect(const char* host, uint16_t port, int32_t protocol)
{
    return connectSocket(host, port, SOCK_STREAM, protocol);
}

bool NUDPStream::connect(const char* host, uint16_t port, int32_t protocol)
{
    return connectSocket(host, port, SOCK_DGRAM, protocol);
}

bool NStream::close()
{
    if (!isNetworkReady())
        return false;
    if (socket)
        socket->close();
    connected = false;
    return true;
}

void NStream::updateLocalAddress()
{
    localAddress.assign(nullptr);
    localPort = 0;
    uint32_t a = 0;
    if (socket && socket->getLocalAddress(a, &localPort) == 0)
        localAddress.assign(platform::net::dotted(a).c_str());
}

void NStream::updatePeerAddress()
{
    peerAddress.assign(" ");
    uint32_t a = 0;
    if (socket && socket->getPeerAddress(a, &peerPort) == 0)
        peerAddress.assign(platform::net::dotted(a).c_str());
}

int64_t NStream::readRaw(void* buffer, int64_t n)
{
    if (!isNetworkReady() || !socket || !buffer || n <= 0)
        return 0;
    auto* bytes = static_cast<char*>(buffer);
    int64_t count = 0;
    while (count < n && !shutDown.load()) {
        // Straight to the system socket: NSocket::receive would clear the
        // whole rest of the buffer at every step.
        int64_t r = socket->getSystemSocket().receive(bytes + count, size_t(n - count));
        if (r <= 0)
            break;
        count += r;
    }
    bytesReceived += count;
    if (copyStream && count)
        copyStream->writeRaw(bytes, count);
    return count;
}

int64_t NStream::writeRaw(const void* data, int64_t n)
{
    if (!isNetworkReady() || !socket || !data || n <= 0)
        return 0;
    auto* bytes = static_cast<const char*>(data);
    int64_t count = 0;
    while (count < n) {
        int64_t step = n - count;
        int32_t r = socket->send(bytes + count, int32_t(step > INT32_MAX ? INT32_MAX : step));
        if (r <= 0)
            break;
        count += r;
    }
    if (copyStream && count)
        copyStream->writeRaw(bytes, count);
    return count;
}

int32_t NStream::readLine(FString& line)
{
    line.assign(nullptr);
    if (!isNetworkReady())
        return -1;
    std::vector<char> text;
    bool read = false;
    while (!shutDown.load() && int32_t(text.size()) < kMaxLineLength) {
        char c = 0;
        if (readRaw(&c, 1) != 1)
            break;
        read = true;
        text.push_back(c);
        if (c == '\n' || c == 0)
            break;
    }
    if (shutDown.load())
        return -1;
    if (text.size() > 1 && (text.back() == '\n' || text.back() == 0)) {
        bool lineFeed = text.back() == '\n';
        text.pop_back();
        if (lineFeed && !text.empty() && text.back() == '\r')
            text.pop_back();
    }
    if (text.empty())
        return read ? 0 : -1;
    line.assign(text.data(), int32_t(text.size()));
    return line.length();
}

void NStream::replaceSocket(NSocket* fresh)
{
    NSocket* old;
    {
        FGuard hold(socketLock);
        old = socket;
        socket = fresh;
    }
    if (old)
        old->release();
}

void NStream::shutdown()
{
    if (shutDown.exchange(true))
        return;
    FGuard hold(socketLock);
    if (socket)
        socket->wake();
}

void NStream::setCopyStream(FStream* stream)
{
    if (stream)
        stream->addRef();
    clearCopyStream();
    copyStream = stream;
}

void NStream::clearCopyStream()
{
    if (copyStream)
        copyStream->release();
    copyStream = nullptr;
}

void NStream::setTimeout(int32_t ms)
{
    timeoutMs = ms;
    if (socket && socket->isOpen())
        socket->getSystemSocket().setTimeouts(ms);
}

bool NStream::startTls(const char* host)
{
    return isNetworkReady() && socket && connected && socket->getSystemSocket().startTls(host);
}
