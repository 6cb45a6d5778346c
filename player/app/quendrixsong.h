#pragma once
#include "platform/midi/smffile.h"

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
    // The render stops this long after the song's last event.
    static constexpr int64_t kTailNanos = 2000000000;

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
    // Where the render stops: the last event plus kTailNanos.
    int64_t getStopTime() const;
    double getLengthSeconds() const;
    const std::string& getName() const { return name; }

private:
    std::string name;
    platform::midi::SmfSong song;
    std::unique_ptr<platform::midi::VirtualMidiSystem> system;
    std::shared_ptr<platform::midi::SmfSource> source;
    platform::midi::MidiSystem* previous = nullptr;
    int64_t startTime = 0;
};
