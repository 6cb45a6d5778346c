#pragma once
#include "platform/midi/virtualmidi.h"

#include <atomic>
#include <string>
#include <thread>

namespace platform::sys {
class Clock;
}

namespace platform::midi {

// A source that reads raw MIDI bytes from a FIFO on a thread of its own and
// delivers what each read brings as one packet stamped with the clock. A
// short message cut by a read waits for the rest. The FIFO is opened for
// reading and writing, so a writer that goes away does not end the source.
class FifoSource : public VirtualSource
{
public:
    FifoSource(std::string name, int32_t uniqueID, platform::sys::Clock& clock);
    ~FifoSource() override;

    // False, with the reason, when the path is no FIFO or cannot be opened.
    bool open(const std::string& path, std::string* error = nullptr);
    // Stops the thread and closes the FIFO; no delivery runs when it returns.
    void close();
    bool isOpen() const { return fd >= 0; }

    // Exposed for tests: splits a chunk into what can go now and what waits.
    static size_t completeLength(const uint8_t* data, size_t size);

private:
    void run();

    platform::sys::Clock& clock;
    int fd = -1;
    int wake[2] = { -1, -1 };
    std::thread thread;
};

// A destination that writes every packet's bytes to a FIFO. A full FIFO
// drops bytes rather than block the sender.
class FifoDestination : public VirtualDestination
{
public:
    using VirtualDestination::VirtualDestination;
    ~FifoDestination() override;

    bool open(const std::string& path, std::string* error = nullptr);
    void close();
    void receive(const PacketList& list) override;
    int64_t countDropped() const { return dropped.load(); }

private:
    std::atomic<int> fd { -1 };
    std::atomic<int64_t> dropped { 0 };
};

} // namespace platform::midi
