/*
 * Plays the mixer's end of the connection, with one serving thread that owns the socket traffic
 * and a test thread that waits for its results. A connection from the listener is first a
 * candidate, becomes the client once its greeting matches, and from then on its messages are
 * appended to a list. The test thread wakes the serving thread through a pipe, and the serving
 * thread reports back through one mutex and one condition variable. Audio requests take another
 * path: they go through the shared memory and never touch the socket or the thread.
 */
#include "platform/rewire/rewiretestmixer.h"

#include "platform/rewire/rewirepanellib.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::rewire {

ReWireTestMixer::ReWireTestMixer() = default;

ReWireTestMixer::~ReWireTestMixer()
{
    stop();
}

bool ReWireTestMixer::start(const Options& o)
{
    // Lets a running mixer be started again; on a fresh object there is no thread to join, the
    // descriptors are -1 and the path is empty.
    stop();
    options = o;
    if (!shared.create(options.ipcName, options.channels, options.frames, options.events))
        return false;
    path = rewireSocketPath();
    sockaddr_un address {};
    // The copy below includes the terminating zero, so a path as long as sun_path is already too
    // long: with Linux's 108 bytes the longest that passes has 107.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        stop();
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind fails when the name exists, even if nobody listens on it any more.
    unlink(path.c_str());
    // The mode is narrowed between bind and listen because connects are refused until listen, so
    // no connection can arrive under the wider mode.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || chmod(path.c_str(), 0600) != 0 || listen(listener, 4) != 0) {
        stop();
        return false;
    }
    int pipeEnds[2];
    // The serving thread polls without a time limit, so a byte in this pipe is what interrupts it:
    // 'q' ends the thread, 'd' drops the client.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        stop();
        return false;
    }
    wakeRead = pipeEnds[0];
    wakeWrite = pipeEnds[1];
    // Started last, since serve reads the descriptors without the lock; the failures above
    // therefore have no thread to join.
    thread = std::thread([this] { serve(); });
    return true;
}

void ReWireTestMixer::stop()
{
    // The thread has to be gone before the descriptors it polls are closed, as a closed number can
    // be reused by another file. Messages already recorded are kept and can still be counted after
    // the stop.
    if (thread.joinable()) {
        const char quit = 'q';
        while (write(wakeWrite, &quit, 1) < 0 && errno == EINTR) {
        }
        thread.join();
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        client.reset();
        candidate.reset();
    }
    for (int* fd : { &listener, &wakeRead, &wakeWrite })
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (!path.empty())
        unlink(path.c_str());
    path.clear();
    shared.close();
}

void ReWireTestMixer::serve()
{
    for (;;) {
        // poll skips entries with a negative descriptor and reports no events for them, so the
        // four slots keep their places whether or not a candidate or client exists.
        pollfd fds[4] = { { wakeRead, POLLIN, 0 }, { listener, POLLIN, 0 }, { -1, POLLIN, 0 }, { -1, POLLIN, 0 } };
        if (candidate)
            fds[2].fd = candidate->descriptor();
        if (client)
            fds[3].fd = client->descriptor();
        if (poll(fds, 4, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The pipe comes first, and after a drop the loop polls afresh because the events gathered
        // for the old client no longer apply.
        if (fds[0].revents) {
            char what = 0;
            if (read(wakeRead, &what, 1) != 1 || what == 'q')
                return;
            if (what == 'd') {
                // While the thread runs, client changes only on this thread and under the lock.
                // That is why this thread may read it without the lock while the others must hold
                // it.
                std::lock_guard<std::mutex> hold(lock);
                client.reset();
                changed.notify_all();
            }
            continue;
        }
        if (fds[1].revents)
            accept();
        if (fds[2].revents && candidate) {
            if (!candidate->pump()) {
                candidate.reset();
            } else {
                uint16_t channel = 0;
                uint16_t size = 0;
                // An incomplete greeting leaves the candidate in place until more bytes arrive.
                if (candidate->peek(channel, size)) {
                    char signature[256] = {};
                    uint16_t got = 0;
                    // The greeting must come on its own channel and match the signature in full;
                    // one longer than 255 bytes does not fit and is refused.
                    const bool ok = channel == kGreetingChannel && candidate->take(signature, 255, got)
                                    && std::string(signature, got) == options.signature;
                    const uint8_t answer = ok ? 1 : 0;
                    // The answer leaves before client is set, so a panel can know it is accepted
                    // while isConnected still says false; waitConnected bridges that gap.
                    candidate->send(kGreetingChannel, &answer, 1);
                    std::lock_guard<std::mutex> hold(lock);
                    if (ok)
                        client = std::move(candidate);
                    // Closes a refused connection; after a successful greeting the pointer has
                    // been moved from and this does nothing.
                    candidate.reset();
                    changed.notify_all();
                }
            }
        }
        if (fds[3].revents && client)
            readClient();
    }
}

void ReWireTestMixer::accept()
{
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // One panel at a time; a probe that only tests for the mixer closes at once.
    candidate = std::make_unique<RWFrameSocket>(fd);
}

void ReWireTestMixer::readClient()
{
    // The result is kept until the loop has drained the complete frames, so messages that came
    // just before the panel closed are recorded before client is reset.
    const bool alive = client->pump();
    uint16_t channel = 0;
    uint16_t size = 0;
    while (client->peek(channel, size)) {
        std::vector<uint8_t> bytes(size);
        uint16_t got = 0;
        client->take(bytes.data(), size, got);
        // Frames of other channels are taken out of the queue but not recorded.
        if (channel != 0)
            continue;
        Message message;
        // A message shorter than its 12-byte header is still recorded with its bytes, while
        // signature, code and size stay 0.
        if (size >= kMessageHeaderBytes) {
            std::memcpy(&message.signature, bytes.data(), 4);
            std::memcpy(&message.code, bytes.data() + 4, 4);
            std::memcpy(&message.size, bytes.data() + 8, 4);
        }
        message.bytes = std::move(bytes);
        std::lock_guard<std::mutex> hold(lock);
        messages.push_back(std::move(message));
        changed.notify_all();
    }
    if (!alive) {
        std::lock_guard<std::mutex> hold(lock);
        client.reset();
        changed.notify_all();
    }
}

bool ReWireTestMixer::waitConnected(int64_t ms)
{
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::milliseconds(ms), [this] { return client != nullptr; });
}

bool ReWireTestMixer::isConnected()
{
    std::lock_guard<std::mutex> hold(lock);
    return client != nullptr;
}

void ReWireTestMixer::dropConnection()
{
    if (wakeWrite < 0)
        return;
    const char drop = 'd';
    while (write(wakeWrite, &drop, 1) < 0 && errno == EINTR) {
    }
    // The serving thread does the closing; waiting here means the connection is normally gone when
    // the call returns.
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::seconds(5), [this] { return client == nullptr; });
}

bool ReWireTestMixer::sendRaw(const void* bytes, uint16_t size)
{
    std::lock_guard<std::mutex> hold(lock);
    return client && client->send(0, bytes, size);
}

bool ReWireTestMixer::send(uint32_t code, const void* payload, uint32_t payloadBytes)
{
    // Checked before the sum so that the total can't wrap; the size in the header counts the
    // header too, so 8 bytes of payload give 20.
    if (payloadBytes > uint32_t(kMaxMessageBytes - kMessageHeaderBytes))
        return false;
    std::vector<uint8_t> bytes(size_t(kMessageHeaderBytes) + payloadBytes);
    const uint32_t header[3] = { kMessageSignature, code, uint32_t(bytes.size()) };
    std::memcpy(bytes.data(), header, sizeof(header));
    if (payloadBytes)
        std::memcpy(bytes.data() + kMessageHeaderBytes, payload, payloadBytes);
    return sendRaw(bytes.data(), uint16_t(bytes.size()));
}

bool ReWireTestMixer::sendAudioInfo(int32_t blockSize, float sampleRate)
{
    uint8_t payload[8];
    std::memcpy(payload, &blockSize, 4);
    std::memcpy(payload + 4, &sampleRate, 4);
    return send(kAudioInfo, payload, sizeof(payload));
}

bool ReWireTestMixer::waitFor(uint32_t code, int64_t ms, int32_t count, Message* last)
{
    std::unique_lock<std::mutex> hold(lock);
    const auto enough = [&] {
        // Counts from the first message ever recorded and consumes none, so earlier arrivals
        // satisfy the wait at once. The copy is the count-th match, not the newest: with count 2
        // and three matches it is the second.
        int32_t n = 0;
        for (const Message& m : messages)
            if (m.code == code && ++n >= count) {
                if (last)
                    *last = m;
                return true;
            }
        return false;
    };
    return changed.wait_for(hold, std::chrono::milliseconds(ms), enough);
}

int32_t ReWireTestMixer::countReceived(uint32_t code)
{
    std::lock_guard<std::mutex> hold(lock);
    int32_t n = 0;
    for (const Message& m : messages)
        n += m.code == code ? 1 : 0;
    return n;
}

std::vector<ReWireTestMixer::Message> ReWireTestMixer::received()
{
    std::lock_guard<std::mutex> hold(lock);
    return messages;
}

bool ReWireTestMixer::request(const ReWireMixerRequest& r, int64_t timeoutMs, float* const* buffers,
                              int32_t bufferCount, uint32_t served[8])
{
    shared.postRequest(r);
    // On a timeout the buffers and served are left as the caller set them.
    if (!shared.performRequest(timeoutMs))
        return false;
    uint32_t answered[8];
    shared.collectOutputs(buffers, bufferCount, served ? served : answered);
    return true;
}

} // namespace platform::rewire
