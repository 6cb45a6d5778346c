#pragma once

#include <cstdint>

// How a host keeps time while it renders, as the host's adapter tells the
// instrument. The instrument decides from it, block by block, whether a
// block may wait for its other threads (a program change to load, a page to
// read): VstSampler::blockMayWait.
enum class RenderPace : uint8_t
{
    // The host does not say: a block may wait while the render runs ahead
    // of the clock (RenderPaceWindow), and no longer than it is ahead.
    AheadOfClock,
    // A device's pace: no block ever waits for another thread.
    RealTime,
    // A file: every block waits for what its notes need (bounded).
    Offline,
};

// Whether a render at this pace may ever wait; what a host's resume waits
// for follows it.
constexpr bool renderPaceMayWait(RenderPace pace) { return pace != RenderPace::RealTime; }

// How far ahead of the clock the recent render is (render thread). Each
// block adds its start on the steady clock and its audio; the lead is the
// audio of the last fraction of a second less the wall time it took, the
// time the render itself waited not counted. A render that kept the clock's
// pace over any recent stretch (a host at a device's pace, which renders a
// period and waits for the next, however it cuts it into calls and however
// its device's clock drifts) is paced: it has no lead to wait in.
class RenderPaceWindow
{
public:
    struct Judgement
    {
        // Seconds the render is ahead over the window, 0 where it is not.
        double lead = 0;
        // The render kept the clock's pace over a recent stretch.
        bool paced = false;
        // It has kept it in every block for a whole window since the reset:
        // it renders at a device's pace, whatever it does later (catching up
        // after a stall looks like running ahead).
        bool atDevicePace = false;
        // No stretch long enough to tell the pace has passed since the
        // reset: the render's first milliseconds, ahead or not.
        bool unjudged = false;
    };

    void reset()
    {
        count = 0;
        pacedSince = -1;
        devicePace = false;
        judged = false;
    }
    // A block of `seconds` of audio starting at `now` (the steady clock's
    // nanoseconds), judged before the block is counted.
    Judgement beginBlock(int64_t now, double seconds) noexcept;
    // Time the block waited for the instrument's threads.
    void waited(int64_t nanos) noexcept { waitedNanos += nanos > 0 ? nanos : 0; }

    // How far back the window looks, and the shortest stretch that tells
    // the clock's pace: longer than a device's period and its timing's
    // jitter, shorter than a fraction of a second.
    static constexpr int64_t kWindowNanos = 500000000;
    static constexpr int64_t kShortestStretchNanos = 20000000;
    // A stretch ahead by no more than this, and a device clock's drift of
    // its length, kept the clock's pace.
    static constexpr double kPacedSlackSeconds = 0.001;
    static constexpr double kPacedDrift = 0.02;

private:
    struct Mark
    {
        int64_t at = 0;
        int64_t waited = 0;
        double audio = 0;
    };
    // Calls of 64 frames at 96 kHz for longer than the window.
    static constexpr int32_t kMarks = 1024;
    Mark marks[kMarks];
    int32_t next = 0;
    int32_t count = 0;
    int64_t pacedSince = -1;
    bool devicePace = false;
    bool judged = false;
    double audio = 0;
    int64_t waitedNanos = 0;
};
