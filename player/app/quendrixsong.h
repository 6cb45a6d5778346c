#pragma once
#include "platform/midi/smffile.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::midi {
class SmfSource;
class VirtualMidiSystem;
class MidiSystem;
}

// The song a render plays: read whole before start-up, then the only source
// of a virtual MIDI system that it installs as the process's, played on the
// audio device's clock. Main thread, except pumpUntil, which runs on the
// thread that drives the clock, before the buffer is drained.
class QuendrixSong
{
public:
    // A render goes on past the song's last event until it falls silent,
    // at most this long.
    static constexpr int64_t kTailNanos = 30000000000;

    QuendrixSong();
    ~QuendrixSong();
    QuendrixSong(const QuendrixSong&) = delete;
    QuendrixSong& operator=(const QuendrixSong&) = delete;

    // False with the one line the program prints: "quendrix: <path>: <fault>".
    bool load(const std::string& path, std::string& errorLine);
    // The song's source (named after the file) becomes the only endpoint of
    // the process's MIDI system until uninstall or the song goes; the MIDI
    // devices must let go of their clients before that.
    void install();
    void uninstall();
    // The song's start falls on this clock time.
    void start(int64_t clockNanos);
    int32_t pumpUntil(int64_t clockNanos);
    // The clock time of the song's last event, and the latest a render stops:
    // that plus kTailNanos (both held at the latest time the song's clock
    // counts).
    int64_t getEndTime() const;
    int64_t getStopTime() const;
    double getLengthSeconds() const;
    const std::string& getName() const { return name; }

    // What the notes of the song found, for a render's warnings.
    struct ChannelNotes
    {
        std::array<int32_t, 16> notes {}; // note-ons of velocity above 0, by channel from 0
        std::array<int32_t, 16> withoutZone {}; // of those, on keys where their program has no zone
    };
    // The program changes of the song due by that clock time that were not
    // taken before, the last of each channel, as status and program bytes;
    // answers how many (at most 16). Thread that drives the clock.
    int32_t takeProgramChanges(int64_t clockNanos, uint8_t (&changes)[16][2]);
    // The clock time of the song's first event after that time that the
    // source plays (a program change among them), INT64_MAX after the last.
    // Thread that drives the clock; each call asks for a time no earlier
    // than the last.
    int64_t nextEventAfter(int64_t clockNanos);

    // The keys on which a program slot has zones, a bit a key (key k in byte
    // k / 8, bit k % 8), as the instrument tells them.
    void setProgramKeys(int32_t slot, const uint8_t keys[16]);
    // The program slot each program change picks on a channel, -1 where
    // the channel keeps its program, as the instrument tells them.
    void setProgramChoices(int32_t channel, const int8_t slots[128]);
    // Channel c plays program slot c until a program change picks another
    // (the one it names, unless the instrument told otherwise). Without the
    // programs' keys, no note counts as without a zone.
    ChannelNotes countNotes() const;

private:
    std::string name;
    // Shared with the source it installs: a song of many notes is held once.
    std::shared_ptr<const platform::midi::SmfSong> song;
    std::unique_ptr<platform::midi::VirtualMidiSystem> system;
    std::shared_ptr<platform::midi::SmfSource> source;
    platform::midi::MidiSystem* previous = nullptr;
    int64_t startTime = 0;
    size_t nextProgramChange = 0;
    size_t nextLooked = 0;
    std::array<std::bitset<128>, 128> programKeys;
    std::array<std::array<int8_t, 128>, 16> programChoices {};
    std::bitset<16> programChoicesKnown;
    bool programKeysKnown = false;
};
