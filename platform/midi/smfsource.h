#pragma once
#include "platform/midi/smffile.h"
#include "platform/midi/virtualmidi.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform::sys {
class Clock;
}

namespace platform::midi {

// A source that plays a song on a clock: each pump delivers the events that
// are due by then as one packet list, each packet stamped with the event's
// own time on that clock (start + the event's time), never with the pump's.
// So a render driven by the audio device's clock gets the same stamps every
// run, however the pumps fall. Meta events are not sent.
class SmfSource : public VirtualSource
{
public:
    SmfSource(std::string name, int32_t uniqueID, SmfSong song);
    // Plays a song its owner also reads, without a copy of its events.
    SmfSource(std::string name, int32_t uniqueID, std::shared_ptr<const SmfSong> song);

    // Plays from the start, the song's time 0 falling on the given clock time.
    void start(int64_t startNanos);
    // Delivers every event not later than the time; answers how many. On
    // the thread that drives the clock.
    int32_t pumpUntil(int64_t nanos);
    int32_t pump(const platform::sys::Clock& clock);
    bool isStarted() const { return started.load(); }
    bool isFinished() const;
    // The clock time of the song's end (its last event, end-of-track
    // included); the start when not started.
    int64_t getEndTime() const;
    const SmfSong& getSong() const { return *song; }

private:
    const std::shared_ptr<const SmfSong> song;
    mutable std::mutex mutex;
    std::atomic<bool> started { false };
    int64_t startTime = 0;
    size_t next = 0;
    PacketList list;
};

} // namespace platform::midi
