/*
 * Carries raw MIDI bytes between FIFOs and the program's virtual endpoints. The source runs a
 * thread that polls its FIFO and a wake pipe, injects each read up to its last complete message
 * and keeps the tail for the next one. The destination has no thread: it writes inside the
 * caller's receive and counts what the FIFO does not take. Closing the source joins its thread, so
 * that cannot be done from the thread itself.
 */
#include "platform/midi/fifomidi.h"

#include "platform/sys/clock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::midi {

namespace {

// Bytes one read takes from a FIFO.
constexpr size_t kFifoReadBytes = 4096;

int openFifo(const std::string& path, std::string* error)
{
    // Holding both ends also lets a destination open before there is a reader, and its writes
    // raise no SIGPIPE when the reader leaves.
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = std::string("cannot open ") + path + " (" + strerror(errno) + ")";
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = path + " is not a FIFO";
        return -1;
    }
    return fd;
}

} // namespace

FifoSource::FifoSource(std::string name, int32_t uniqueID, platform::sys::Clock& clock)
    : VirtualSource(std::move(name), uniqueID)
    , clock(clock)
{
}

FifoSource::~FifoSource()
{
    close();
}

bool FifoSource::open(const std::string& path, std::string* error)
{
    if (fd >= 0)
        return false;
    fd = openFifo(path, error);
    if (fd < 0)
        return false;
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        fd = -1;
        if (error)
            *error = "no wake pipe";
        return false;
    }
    thread = std::thread([this] { run(); });
    return true;
}

void FifoSource::close()
{
    if (fd < 0)
        return;
    char c = 1;
    while (write(wake[1], &c, 1) < 0 && errno == EINTR) {
    }
    thread.join();
    ::close(fd);
    ::close(wake[0]);
    ::close(wake[1]);
    fd = -1;
    wake[0] = wake[1] = -1;
}

// Looks back for the last status byte and returns the length up to it when its data bytes are not
// all there. For 90 3C 40 90 3C the second 90 needs two and has one, so the result is 3 and two
// bytes wait.
size_t FifoSource::completeLength(const uint8_t* data, size_t size)
{
    // Only the last status can still miss data bytes; real-time bytes
    // (0xF8 and above) may sit inside a message and are skipped.
    for (size_t i = size; i-- > 0;) {
        uint8_t b = data[i];
        if (b < 0x80 || b >= 0xF8)
            continue;
        int32_t n = b == 0xF0 || b == 0xF7 ? 0 : MessageParser::dataBytesOf(b);
        if (n <= 0)
            return size;
        size_t dataAfter = 0;
        for (size_t k = i + 1; k < size; ++k)
            dataAfter += data[k] < 0x80;
        return dataAfter >= size_t(n) ? size : i;
    }
    return size;
}

void FifoSource::run()
{
    // The two extra bytes are room for what is held back, so a read is offered at least
    // kFifoReadBytes. A read of size zero would return 0 and end the thread.
    uint8_t buffer[kFifoReadBytes + 2];
    size_t held = 0;
    PacketList list;
    for (;;) {
        pollfd fds[2] = { { fd, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
        int r = poll(fds, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (fds[1].revents & POLLIN))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        ssize_t n = read(fd, buffer + held, sizeof buffer - held);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return;
        size_t total = held + size_t(n);
        size_t ready = completeLength(buffer, total);
        // A message never needs more than three bytes: hold at most two back.
        if (total - ready > 2)
            ready = total;
        if (ready) {
            list.clear();
            list.add(clock.nowNanos(), buffer, uint32_t(ready));
            inject(list);
        }
        held = total - ready;
        memmove(buffer, buffer + ready, held);
    }
}

FifoDestination::~FifoDestination()
{
    close();
}

bool FifoDestination::open(const std::string& path, std::string* error)
{
    if (fd.load() >= 0)
        return false;
    int f = openFifo(path, error);
    fd.store(f);
    return f >= 0;
}

void FifoDestination::close()
{
    int f = fd.exchange(-1);
    if (f >= 0)
        ::close(f);
}

void FifoDestination::receive(const PacketList& list)
{
    int f = fd.load();
    for (int32_t i = 0; i < list.count(); ++i) {
        Packet p = list.at(i);
        if (f < 0) {
            dropped += p.length;
            continue;
        }
        // A large packet can be taken in part: if 4096 of 6000 bytes fit and the next write finds
        // the FIFO full, the loop stops and 1904 are added to dropped.
        size_t done = 0;
        while (done < p.length) {
            ssize_t n = write(f, p.data + done, p.length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        dropped += int64_t(p.length - done);
    }
}

} // namespace platform::midi
