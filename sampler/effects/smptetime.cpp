/*
 * Keeps a time as hours, minutes, seconds, frames and subframes, and converts it to and from
 * sample and subframe counts. The frame rate and sample rate together fix the samples per
 * subframe, so init or a change of either goes through takeRate. Sums and differences are made
 * field by field in 64-bit values and then carried or borrowed from the smallest field upward.
 * Setters check their arguments before storing anything, so a rejected call leaves the time as it
 * was.
 */
#include "sampler/effects/smptetime.h"

#include <cmath>

namespace {

// Frames per second and subframes per hour of each frame-rate index; seconds
// and minutes follow from the frames per second. The hour counts of indices
// 2, 4, 6, 7 and 8 are those of the fractional rates.
constexpr int32_t kSmpteFramesPerSecond[SmpteTime::kRateCount] = { 24, 25, 30, 30, 30, 30, 24, 25, 60, 60 };
constexpr int64_t kSmpteSubframesPerHour[SmpteTime::kRateCount]
    = { 24 * 288000, 25 * 288000, 8631360, 30 * 288000, 8631360, 30 * 288000, 6905040, 7192800, 17262720, 60 * 288000 };

constexpr int32_t kSmpteDropFrameFirst = 4;
constexpr int32_t kSmpteDropFrameLast = 5;
// Drop frame skips two frame labels each minute but every tenth.
constexpr int64_t kSmpteDroppedPerHour = 8640;
// Two frames of 80 subframes. In an hour 54 minutes drop labels, and 54 * 160 is the 8640 above.
constexpr int64_t kSmpteDroppedPerMinute = 160;
// Sample counts are turned into at most this many subframes: far beyond a
// day, and exact in a double.
constexpr double kSmpteMaxSubframes = 9007199254740992.0;

bool smpteRateValid(int32_t index)
{
    return index >= 0 && index < SmpteTime::kRateCount;
}

// Below one sample a second a subframe's duration could round to nothing.
constexpr double kSmpteMinSampleRate = 1.0;

bool smpteSampleRateValid(double rate)
{
    // NaN fails the comparison, but infinity passes it and needs the second test.
    return rate >= kSmpteMinSampleRate && std::isfinite(rate);
}

} // namespace

int32_t SmpteTime::framesPerSecondOf(int32_t index)
{
    return smpteRateValid(index) ? kSmpteFramesPerSecond[index] : 0;
}

int64_t SmpteTime::subframesPerHourOf(int32_t index)
{
    return smpteRateValid(index) ? kSmpteSubframesPerHour[index] : 0;
}

// Indexes the tables unchecked, so callers validate first; sampleRate must already be set. At
// 48000 Hz and 25 frames a second a frame is 1920 samples and a subframe 24.
void SmpteTime::takeRate(int32_t index)
{
    frameRate = index;
    framesPerSecond = kSmpteFramesPerSecond[index];
    dropFrame = index >= kSmpteDropFrameFirst && index <= kSmpteDropFrameLast;
    samplesPerFrame = sampleRate / double(framesPerSecond);
    samplesPerSubframe = samplesPerFrame / double(kSubframesPerFrame);
}

bool SmpteTime::init(int32_t index, double rate)
{
    if (!smpteRateValid(index) || !smpteSampleRateValid(rate)) return false;
    sampleRate = rate;
    hours = minutes = seconds = frames = subframes = 0;
    takeRate(index);
    return true;
}

bool SmpteTime::setFrameRate(int32_t index)
{
    if (!smpteRateValid(index)) return false;
    // The fields keep their numbers, not their duration: 12 frames are half a second at 24 a
    // second but 0.4 at 30.
    takeRate(index);
    return true;
}

bool SmpteTime::setSampleRate(double rate)
{
    if (!smpteSampleRateValid(rate)) return false;
    sampleRate = rate;
    takeRate(frameRate);
    return true;
}

bool SmpteTime::set(int32_t h, int32_t m, int32_t s, int32_t f, int32_t sf)
{
    // Only negative fields are refused. Larger ones, such as 75 seconds, are stored as given and
    // carried by the next addition.
    if (h < 0 || m < 0 || s < 0 || f < 0 || sf < 0) return false;
    hours = h;
    minutes = m;
    seconds = s;
    frames = f;
    subframes = sf;
    return true;
}

void SmpteTime::get(int32_t& h, int32_t& m, int32_t& s, int32_t& f, int32_t& sf) const
{
    h = hours;
    m = minutes;
    s = seconds;
    f = frames;
    sf = subframes;
}

void SmpteTime::add(const SmpteTime& other)
{
    // The other time's fields are taken as plain numbers; carrying uses this object's frame rate.
    addWide(other.wide());
}

void SmpteTime::subtract(const SmpteTime& other)
{
    subtractWide(other.wide());
}

void SmpteTime::addWide(const Wide& o)
{
    // 64 bits are needed because addSamples puts its entire count into the subframes. At 25 frames
    // a second, 2500 subframes become 31 frames and 20 subframes, then 1 second and 6 frames.
    Wide w = wide();
    w.hours += o.hours;
    w.minutes += o.minutes;
    w.seconds += o.seconds;
    w.frames += o.frames;
    w.subframes += o.subframes;
    // Every field is at least 0, so carries only go upward.
    if (w.subframes >= kSubframesPerFrame) {
        w.frames += w.subframes / kSubframesPerFrame;
        w.subframes %= kSubframesPerFrame;
    }
    if (w.frames >= framesPerSecond) {
        w.seconds += w.frames / framesPerSecond;
        w.frames %= framesPerSecond;
    }
    if (w.seconds >= 60) {
        w.minutes += w.seconds / 60;
        w.seconds %= 60;
    }
    if (w.minutes >= 60) {
        w.hours += w.minutes / 60;
        w.minutes %= 60;
    }
    // Addition wraps at midnight, whereas subtraction stops at zero.
    if (w.hours >= 24) w.hours %= 24;
    hours = int32_t(w.hours);
    minutes = int32_t(w.minutes);
    seconds = int32_t(w.seconds);
    frames = int32_t(w.frames);
    subframes = int32_t(w.subframes);
}

void SmpteTime::subtractWide(const Wide& o)
{
    Wide w = wide();
    w.hours -= o.hours;
    w.minutes -= o.minutes;
    w.seconds -= o.seconds;
    w.frames -= o.frames;
    w.subframes -= o.subframes;
    if (w.subframes < 0) {
        // For -90 subframes d is 90: the field becomes 80 - 10 = 70 and two frames are borrowed,
        // as 70 - 160 is -90.
        int64_t d = -w.subframes;
        w.subframes = kSubframesPerFrame - d % kSubframesPerFrame;
        w.frames -= d / kSubframesPerFrame + 1;
    }
    if (w.frames < 0) {
        int64_t borrow = -w.frames / framesPerSecond + 1;
        w.seconds -= borrow;
        w.frames += borrow * framesPerSecond;
    }
    if (w.seconds < 0) {
        int64_t d = -w.seconds;
        w.seconds = 60 - d % 60;
        w.minutes -= d / 60 + 1;
    }
    if (w.minutes < 0) {
        int64_t d = -w.minutes;
        w.minutes = 60 - d % 60;
        w.hours -= d / 60 + 1;
    }
    // Hours come last, so a negative value here means the whole result is below zero.
    if (w.hours < 0) w = Wide { 0, 0, 0, 0, 0 };
    // Each field is now at most its value before or its full count.
    hours = int32_t(w.hours);
    minutes = int32_t(w.minutes);
    seconds = int32_t(w.seconds);
    frames = int32_t(w.frames);
    subframes = int32_t(w.subframes);
}

int64_t SmpteTime::subframesOfSamples(int64_t samples) const
{
    if (samples < 0) return -1;
    // Part of a subframe is dropped: 100 samples at 24 a subframe give 4. The limit is tested
    // before the cast, because converting a double too large for the integer is undefined.
    double n = std::trunc(double(samples) / samplesPerSubframe);
    return n < kSmpteMaxSubframes ? int64_t(n) : int64_t(kSmpteMaxSubframes);
}

bool SmpteTime::addSamples(int64_t samples)
{
    int64_t n = subframesOfSamples(samples);
    if (n < 0) return false;
    addWide(Wide { 0, 0, 0, 0, n });
    return true;
}

bool SmpteTime::removeSamples(int64_t samples)
{
    int64_t n = subframesOfSamples(samples);
    if (n < 0) return false;
    subtractWide(Wide { 0, 0, 0, 0, n });
    return true;
}

int64_t SmpteTime::toSubframes() const
{
    int64_t n
        = ((int64_t(hours) * 3600 + int64_t(minutes) * 60 + seconds) * framesPerSecond + frames) * kSubframesPerFrame
        + subframes;
    // Takes off the labels skipped so far: at minute 25 that is 25 - 2 = 23 skips of 160. One full
    // hour at 30 frames comes to 8640000 - 8640 = 8631360, the drop-frame entry of the hour table.
    if (dropFrame)
        n += -kSmpteDroppedPerHour * hours - kSmpteDroppedPerMinute * minutes + kSmpteDroppedPerMinute * (minutes / 10);
    return n;
}

bool SmpteTime::fromSubframes(int64_t n)
{
    if (n < 0) return false;
    const int64_t perHour = kSmpteSubframesPerHour[frameRate];
    const int64_t perMinute = int64_t(framesPerSecond) * 4800;
    const int64_t perSecond = int64_t(framesPerSecond) * kSubframesPerFrame;
    int64_t h = 0;
    // Whole days are discarded, and the remainder is then split using the nominal frame count.
    if (n >= perHour) {
        h = (n / perHour) % 24;
        n %= perHour;
    }
    int64_t m = n / perMinute;
    n %= perMinute;
    int64_t s = n / perSecond;
    n %= perSecond;
    int64_t f = n / kSubframesPerFrame;
    int64_t sf = n % kSubframesPerFrame;
    if (dropFrame) {
        // Puts the skipped labels back. Frame 1800 splits into minute 1, frame 0, and becomes 1:00
        // frame 2, the first label that minute has.
        f += 2 * m - 2 * (m / 10);
        while (f > 29) {
            f -= 30;
            ++s;
        }
        // Frame 3598 splits into 1:59 frame 28; adding 2 carries it to 2:00 frame 0, a skipped
        // label, so the step below moves it on to frame 2.
        if (s > 59) {
            s -= 60;
            if (++m == 60) {
                m = 0;
                ++h;
            }
            // The new minute's two skipped labels can carry the frames into
            // the next second once more.
            if (m % 10 != 0) {
                f += 2;
                if (f > 29) {
                    f -= 30;
                    ++s;
                }
            }
        }
    }
    hours = int32_t(h);
    minutes = int32_t(m);
    seconds = int32_t(s);
    frames = int32_t(f);
    subframes = int32_t(sf);
    return true;
}
