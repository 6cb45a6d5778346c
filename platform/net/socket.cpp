/*
 * Wraps the system's IPv4 socket calls around one descriptor and, once startTls has succeeded,
 * sends and receives through a TLS session on it. The descriptor is atomic: methods load it once
 * into a local, so that the check and the call use the same number, and -1 means closed. Failures
 * come back as false or -1, and calls that transfer, accept or poll are repeated when a signal
 * interrupts them. Addresses are passed in network order, ports in host order.
 */
#include "platform/net/socket.h"

#include "platform/net/tls.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace platform::net {

namespace {

sockaddr_in socketAddressOf(uint32_t address, uint16_t port)
{
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    sa.sin_port = htons(port);
    return sa;
}

} // namespace

// A descriptor from elsewhere may lack the close-on-exec flag, so it is set here. A negative one
// simply gives a closed socket.
Socket::Socket(int descriptor)
    : fd(descriptor)
{
    if (descriptor >= 0)
        fcntl(descriptor, F_SETFD, FD_CLOEXEC);
}

Socket::~Socket()
{
    close();
}

bool Socket::open(int type, int protocol)
{
    // Lets the object be used again: an earlier descriptor and its TLS session are released first.
    close();
    // Setting the flag as part of the creation leaves no moment in which another thread's fork and
    // exec could inherit the descriptor.
    int d = ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
    if (d < 0)
        return false;
    fd.store(d);
    return true;
}

bool Socket::setNonBlocking(bool on)
{
    int d = fd.load();
    if (d < 0)
        return false;
    int flags = fcntl(d, F_GETFL, 0);
    if (flags < 0)
        return false;
    // Changes this one bit and writes the other status flags back as they were.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(d, F_SETFL, flags) == 0;
}

bool Socket::setReuseAddress(bool on)
{
    return setOption(SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}

bool Socket::setOption(int level, int name, int value)
{
    int d = fd.load();
    return d >= 0 && setsockopt(d, level, name, &value, sizeof(value)) == 0;
}

bool Socket::getOption(int level, int name, int& value) const
{
    int d = fd.load();
    socklen_t n = sizeof(value);
    return d >= 0 && getsockopt(d, level, name, &value, &n) == 0;
}

bool Socket::setTimeouts(int32_t ms)
{
    int d = fd.load();
    if (d < 0)
        return false;
    timeval tv {};
    if (ms > 0) {
        // Splits milliseconds into seconds and microseconds: 1500 gives 1 s and 500000 us. Zero or
        // less leaves both at zero, which means no time-out.
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
    }
    return setsockopt(d, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) == 0
        && setsockopt(d, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv)) == 0;
}

int Socket::wait(WaitKind kind, int32_t timeoutMs) const
{
    int d = fd.load();
    if (d < 0)
        return -1;
    pollfd p {};
    p.fd = d;
    p.events = kind == WaitKind::Readable ? POLLIN : kind == WaitKind::Writable ? POLLOUT : POLLPRI;
    // Bytes the session has already taken from the descriptor are invisible to poll, which could
    // then sleep although data is there to be read.
    if (kind == WaitKind::Readable && tls && tls->pending())
        return 1;
    int r;
    do
        r = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return -1;
    if (r == 0)
        return 0;
    // A shut-down or failed socket counts as ready: the next call tells.
    return 1;
}

// Null entries and closed sockets become -1, which poll ignores, so their ready flag stays 0. The
// caller provides room for count flags.
int waitReadable(const Socket* const* sockets, size_t count, uint8_t* ready, int32_t timeoutMs)
{
    std::vector<pollfd> polled(count);
    for (size_t i = 0; i < count; ++i) {
        polled[i].fd = sockets[i] ? sockets[i]->descriptor() : -1; // poll passes over negative ones
        polled[i].events = POLLIN;
        ready[i] = 0;
    }
    int r;
    do
        r = ::poll(polled.data(), nfds_t(count), timeoutMs < 0 ? -1 : timeoutMs);
    while (r < 0 && errno == EINTR);
    // All flags were cleared in the loop above, so they are 0 on a time-out or failure as well.
    if (r <= 0)
        return r < 0 ? -1 : 0;
    for (size_t i = 0; i < count; ++i)
        ready[i] = polled[i].revents != 0 ? 1 : 0;
    return r;
}

bool Socket::bind(uint32_t address, uint16_t port)
{
    int d = fd.load();
    sockaddr_in sa = socketAddressOf(address, port);
    return d >= 0 && ::bind(d, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0;
}

bool Socket::listen(int backlog)
{
    int d = fd.load();
    return d >= 0 && ::listen(d, backlog) == 0;
}

// The caller owns the descriptor returned and can hand it to a Socket. Address and port are
// written on success alone, and either pointer may be null.
int Socket::accept(uint32_t* address, uint16_t* port)
{
    int d = fd.load();
    if (d < 0)
        return -1;
    sockaddr_in sa {};
    socklen_t n = sizeof(sa);
    int r;
    do
        r = ::accept4(d, reinterpret_cast<sockaddr*>(&sa), &n, SOCK_CLOEXEC);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return -1;
    if (address)
        *address = sa.sin_addr.s_addr;
    if (port)
        *port = ntohs(sa.sin_port);
    return r;
}

// With a time-out of zero or more, a blocking socket is made non-blocking for the attempt, waited
// on with poll and then set back. With a negative one, a blocking socket stays in the system's own
// connect call.
bool Socket::connect(uint32_t address, uint16_t port, int32_t timeoutMs)
{
    int d = fd.load();
    if (d < 0)
        return false;
    int flags = fcntl(d, F_GETFL, 0);
    bool wasBlocking = flags >= 0 && !(flags & O_NONBLOCK);
    if (wasBlocking && timeoutMs >= 0)
        fcntl(d, F_SETFL, flags | O_NONBLOCK);
    sockaddr_in sa = socketAddressOf(address, port);
    int r = ::connect(d, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa));
    bool ok = r == 0;
    // An interrupted connect goes on in the background, so it is awaited like one in progress
    // rather than called again.
    if (!ok && (errno == EINPROGRESS || errno == EINTR) && timeoutMs >= 0) {
        pollfd p {};
        p.fd = d;
        p.events = POLLOUT;
        int w;
        do
            w = ::poll(&p, 1, timeoutMs);
        while (w < 0 && errno == EINTR);
        int error = 0;
        socklen_t n = sizeof(error);
        // Writable just means that the attempt has ended; a refused connection wakes poll too.
        // SO_ERROR tells which it was, and 0 means connected. On a time-out w is 0 and the result
        // is false.
        ok = w == 1 && getsockopt(d, SOL_SOCKET, SO_ERROR, &error, &n) == 0 && error == 0;
    }
    if (wasBlocking && timeoutMs >= 0)
        fcntl(d, F_SETFL, flags);
    return ok;
}

// May take fewer than n bytes, so a caller with more to send must go on from the count returned.
int64_t Socket::send(const void* data, size_t n)
{
    if (tls)
        return tls->send(data, n);
    int d = fd.load();
    if (d < 0)
        return -1;
    ssize_t r;
    // MSG_NOSIGNAL turns a write to a closed connection into an error result instead of a SIGPIPE,
    // which would end the process by default.
    do
        r = ::send(d, data, n, MSG_NOSIGNAL);
    while (r < 0 && errno == EINTR);
    return r;
}

// On a plain stream socket 0 means that the peer has finished sending, provided n is not 0.
int64_t Socket::receive(void* buffer, size_t n)
{
    if (tls)
        return tls->receive(buffer, n);
    int d = fd.load();
    if (d < 0)
        return -1;
    ssize_t r;
    do
        r = ::recv(d, buffer, n, 0);
    while (r < 0 && errno == EINTR);
    return r;
}

// Goes straight to the descriptor, even when a TLS session exists.
int64_t Socket::sendTo(const void* data, size_t n, uint32_t address, uint16_t port)
{
    int d = fd.load();
    if (d < 0)
        return -1;
    sockaddr_in sa = socketAddressOf(address, port);
    ssize_t r;
    do
        r = ::sendto(d, data, n, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa));
    while (r < 0 && errno == EINTR);
    return r;
}

int64_t Socket::receiveFrom(void* buffer, size_t n, uint32_t* address, uint16_t* port)
{
    int d = fd.load();
    if (d < 0)
        return -1;
    sockaddr_in sa {};
    socklen_t len = sizeof(sa);
    ssize_t r;
    do
        r = ::recvfrom(d, buffer, n, 0, reinterpret_cast<sockaddr*>(&sa), &len);
    while (r < 0 && errno == EINTR);
    // The sender is reported just on success; after a failure the caller's variables keep their
    // values.
    if (r >= 0) {
        if (address)
            *address = sa.sin_addr.s_addr;
        if (port)
            *port = ntohs(sa.sin_port);
    }
    return r;
}

// After a bind to port 0 this gives the port that the system chose.
bool Socket::localAddress(uint32_t& address, uint16_t& port) const
{
    int d = fd.load();
    sockaddr_in sa {};
    socklen_t n = sizeof(sa);
    if (d < 0 || getsockname(d, reinterpret_cast<sockaddr*>(&sa), &n) != 0 || sa.sin_family != AF_INET)
        return false;
    address = sa.sin_addr.s_addr;
    port = ntohs(sa.sin_port);
    return true;
}

// Fails on a socket that has no peer yet; both outputs are then left untouched.
bool Socket::peerAddress(uint32_t& address, uint16_t& port) const
{
    int d = fd.load();
    sockaddr_in sa {};
    socklen_t n = sizeof(sa);
    if (d < 0 || getpeername(d, reinterpret_cast<sockaddr*>(&sa), &n) != 0 || sa.sin_family != AF_INET)
        return false;
    address = sa.sin_addr.s_addr;
    port = ntohs(sa.sin_port);
    return true;
}

bool Socket::startTls(const char* host)
{
    int d = fd.load();
    // Needs an open descriptor and no earlier session, so an existing session is never replaced or
    // leaked.
    if (d < 0 || tls)
        return false;
    auto* session = new TlsSession();
    if (!session->connect(d, host)) {
        delete session;
        return false;
    }
    // Stored after the handshake has succeeded, so send and receive never go through a half-made
    // session. After a failure the descriptor stays open and isSecure stays false.
    tls = session;
    return true;
}

// Leaves the descriptor open and the session alone. If it closed the number, the system could give
// it to another file while a blocked thread still used it.
void Socket::shutdown()
{
    int d = fd.load();
    if (d >= 0)
        ::shutdown(d, SHUT_RDWR);
}

void Socket::close()
{
    // The session goes first, while the descriptor it was started on is still open.
    if (tls) {
        tls->close();
        delete tls;
        tls = nullptr;
    }
    // The exchange leaves -1 behind, so a second close, such as the destructor's after an explicit
    // one, does nothing.
    int d = fd.exchange(-1);
    if (d >= 0)
        ::close(d);
}

} // namespace platform::net
