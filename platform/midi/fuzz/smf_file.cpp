// Standard MIDI Files from any bytes: the reader either fails with a message
// or gives events in time order whose bytes lie inside the song.
#include "platform/midi/smffile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::midi::SmfSong song;
    std::string error;
    if (!platform::midi::readSmf(data, size, song, error)) {
        if (error.empty() || !song.events.empty())
            abort();
        return 0;
    }
    int64_t last = 0;
    for (const auto& e : song.events) {
        if (e.time < last || size_t(e.offset) + e.length > song.bytes.size())
            abort();
        last = e.time;
    }
    return 0;
}
