/*
 * Plays a parsed song as a virtual source: start fixes the clock time of the song's beginning, and
 * each pump injects the events that have come due since the last. A mutex guards the start time,
 * the position and the reused packet list, so a restart cannot fall into the middle of a pump.
 */
#include "platform/midi/smfsource.h"

#include "platform/sys/clock.h"

namespace platform::midi {

SmfSource::SmfSource(std::string name, int32_t uniqueID, SmfSong song)
    : VirtualSource(std::move(name), uniqueID)
    , song(std::make_shared<const SmfSong>(std::move(song)))
{
}

SmfSource::SmfSource(std::string name, int32_t uniqueID, std::shared_ptr<const SmfSong> song)
    : VirtualSource(std::move(name), uniqueID)
    , song(song ? std::move(song) : std::make_shared<const SmfSong>())
{
}

void SmfSource::start(int64_t startNanos)
{
    std::lock_guard<std::mutex> hold(mutex);
    startTime = startNanos;
    next = 0;
    started.store(true);
}

int32_t SmfSource::pumpUntil(int64_t nanos)
{
    std::lock_guard<std::mutex> hold(mutex);
    if (!started.load())
        return 0;
    list.clear();
    int32_t n = 0;
    while (next < song->events.size()) {
        const SmfEvent& e = song->events[next];
        int64_t t = startTime + e.time;
        if (t > nanos)
            break;
        ++next;
        if (e.kind == SmfEvent::kMeta)
            continue;
        list.add(t, song->dataOf(e), e.length);
        ++n;
    }
    // The mutex is still held here, so a receiver called from inject on this thread must not call
    // start, the pumps, isFinished or getEndTime.
    if (n)
        inject(list);
    return n;
}

int32_t SmfSource::pump(const platform::sys::Clock& clock)
{
    return pumpUntil(clock.nowNanos());
}

bool SmfSource::isFinished() const
{
    std::lock_guard<std::mutex> hold(mutex);
    return started.load() && next >= song->events.size();
}

int64_t SmfSource::getEndTime() const
{
    std::lock_guard<std::mutex> hold(mutex);
    return startTime + song->lengthNanos();
}

} // namespace platform::midi
