#pragma once
#include <cstdint>

// A time code position: hours, minutes, seconds, frames and 1/80-frame
// subframes at one of ten frame rates (4 and 5 are 30 frames per second with
// drop frame), convertible to and from a count of subframes or samples.
// Rate indices outside 0..9, sample rates that are not finite or below 1 Hz,
// and negative fields or counts are refused and leave the time unchanged.
// Threads: a plain value; one thread at a time.
class SmpteTime
{
public:
    static constexpr int32_t kRateCount = 10;
    static constexpr int32_t kSubframesPerFrame = 80;

    SmpteTime() { init(0, 44100.0); }

    // Sets rate and index and clears the position.
    bool init(int32_t frameRate, double rate);
    bool setFrameRate(int32_t frameRate);
    bool setSampleRate(double rate);

    bool set(int32_t hours, int32_t minutes, int32_t seconds, int32_t frames, int32_t subframes);
    void get(int32_t& hours, int32_t& minutes, int32_t& seconds, int32_t& frames, int32_t& subframes) const;

    // Field-wise, then carried upward (hours wrap at 24).
    void add(const SmpteTime& other);
    // Field-wise, then borrowed upward; a time below zero becomes zero. A
    // borrowed field may be left at its full count (80 subframes), which is
    // equal in value.
    void subtract(const SmpteTime& other);
    bool addSamples(int64_t samples);
    bool removeSamples(int64_t samples);

    int64_t toSubframes() const;
    bool fromSubframes(int64_t count);

    double getSampleRate() const { return sampleRate; }
    double getSamplesPerFrame() const { return samplesPerFrame; }
    double getSamplesPerSubframe() const { return samplesPerSubframe; }
    int32_t getFramesPerSecond() const { return framesPerSecond; }
    int32_t getFrameRate() const { return frameRate; }
    bool isDropFrame() const { return dropFrame; }

    static int32_t framesPerSecondOf(int32_t frameRate);
    static int64_t subframesPerHourOf(int32_t frameRate);

private:
    // Fields widened so that sums and borrows of any stored values fit.
    struct Wide
    {
        int64_t hours, minutes, seconds, frames, subframes;
    };

    void takeRate(int32_t index);
    Wide wide() const { return { hours, minutes, seconds, frames, subframes }; }
    void addWide(const Wide& other);
    void subtractWide(const Wide& other);
    // The subframes of a count of samples, or -1 for a negative count.
    int64_t subframesOfSamples(int64_t samples) const;

    double sampleRate = 44100.0;
    double samplesPerFrame = 0.0;
    double samplesPerSubframe = 0.0;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
    int32_t subframes = 0;
    int32_t framesPerSecond = 24;
    int32_t frameRate = 0;
    bool dropFrame = false;
};
