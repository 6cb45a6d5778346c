#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::midi {

// The latest event time: about 285 years. Times past it are held there.
constexpr int64_t kSmfLatestNanos = int64_t(9e18);

// One event of a song, in the order it is played: a channel message, a
// system-exclusive packet (F0 with its data, or the raw bytes of an F7
// escape) or a meta event (its data bytes only).
struct SmfEvent
{
    enum Kind : uint8_t {
        kMessage = 0,
        kSysex = 1,
        kMeta = 2,
    };

    int64_t time = 0; // nanoseconds from the song's start, at most kSmfLatestNanos
    uint64_t tick = 0;
    uint32_t offset = 0; // into the song's bytes
    uint32_t length = 0;
    uint16_t track = 0; // from 0
    Kind kind = kMessage;
    uint8_t metaType = 0;
};

// A Standard MIDI File read whole: every track's events merged by time
// (equal ticks in track order, then file order), with times from the tempo
// map of all tracks or from the SMPTE division.
struct SmfSong
{
    int32_t format = 0;
    int32_t trackCount = 0;
    int32_t division = 0; // the header's word as stored
    std::vector<SmfEvent> events;
    std::vector<uint8_t> bytes;

    const uint8_t* dataOf(const SmfEvent& e) const { return bytes.data() + e.offset; }
    // The time of the last event, end-of-track events included: the song's length.
    int64_t lengthNanos() const { return events.empty() ? 0 : events.back().time; }
    // The same in seconds, also where the nanoseconds are held at their latest.
    double lengthSeconds = 0.0;
    // Without meta events.
    int32_t countPlayable() const;
};

// Reads the bytes of a file. Every count, length and running status is
// checked against what remains; the error names the fault and its byte
// offset, e.g. `not a Standard MIDI File (no "MThd" at byte 0)`. On failure
// the song is left empty.
bool readSmf(const uint8_t* data, size_t size, SmfSong& song, std::string& error);

// Files larger than this are refused before they are read.
constexpr size_t kMaxSmfFileBytes = 16 * 1024 * 1024;

// Opens without blocking, refuses anything but a regular file and reads at
// most kMaxSmfFileBytes; the error is one line without the file's name.
bool readSmfFile(const std::string& path, SmfSong& song, std::string& error);

// The bytes of a file with the given tracks, each the encoded delta-timed
// events of one "MTrk" chunk; for tools and tests.
std::vector<uint8_t> writeSmf(int32_t format, int32_t division, const std::vector<std::vector<uint8_t>>& tracks);

} // namespace platform::midi
