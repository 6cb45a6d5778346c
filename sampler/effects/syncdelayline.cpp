/*
 * Runs a circular mono delay line whose read and write positions advance together, so the distance
 * between them is the delay. The setters either store a target that the next block glides to or
 * move the write position relative to the read position. Each sample is read, damped, mixed to
 * both sides and fed back into the line with the new input. Resizing clears the line and ends by
 * deriving the delay again, because the delay is a fraction of the length.
 */
#include "sampler/effects/syncdelayline.h"

#include "sampler/effects/fxconfig.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Note lengths in beats, in ascending order, so a rising control value gives a longer delay.
const double syncDelayFactors[14] = { 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.375, 0.5, 2.0 / 3.0,
                                      0.75, 1.0, 4.0 / 3.0, 1.5, 2.0, 3.0, 4.0 };

// A line longer than this (about 25 minutes at 44.1 kHz) is not made.
constexpr double kSyncDelayMaxLength = double(1 << 26);

double syncDelayFactorOf(float v)
{
    // 0.5 gives 7 and so 0.75 beats; 1.0 gives 14, held to the last index, 13. The range is tested
    // before the cast, and a NaN fails the first test and takes index 0.
    float x = v * 14.0f;
    int32_t index = x > 0.0f ? (x < 13.0f ? int32_t(x) : 13) : 0;
    return syncDelayFactors[index];
}

} // namespace

SyncDelayLine::SyncDelayLine(int32_t maxTimeMs)
{
    allocate(maxTimeMs > 0 ? maxTimeMs : 2000);
}

SyncDelayLine::~SyncDelayLine()
{
    delete[] buffer;
}

void SyncDelayLine::allocate(int32_t maxTimeMs)
{
    busy.store(true, std::memory_order_release);
    maxTime = maxTimeMs > 0 ? maxTimeMs : 2000;
    // 2000 ms at 44100 Hz gives 88200 samples.
    double wanted = std::trunc(double(maxTime) * sampleRate * 0.001);
    if (wanted > kSyncDelayMaxLength)
        wanted = kSyncDelayMaxLength;
    // The chunked walk needs room for a read and a write position.
    length = wanted < 2.0 ? 2 : int32_t(wanted);
    // A shorter line reuses the storage and only lowers the length. The old block goes before the
    // new one is requested, so a failed request leaves no buffer and length 0, which render
    // refuses.
    if (size_t(length) > capacity) {
        delete[] buffer;
        capacity = 0;
        buffer = new (std::nothrow) float[size_t(length)];
        if (buffer)
            capacity = size_t(length);
    }
    if (buffer)
        std::memset(buffer, 0, sizeof(float) * size_t(length));
    else
        length = 0;
    dampState = 0.0f;
    feedback = feedbackTarget;
    inLeft = inLeftTarget;
    inRight = inRightTarget;
    busy.store(false, std::memory_order_release);
    setTime(time);
}

void SyncDelayLine::setSampleRate(double rate)
{
    // Written as a negation so that a NaN is refused too.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    rate = rate < kFXMinSampleRate ? kFXMinSampleRate : rate > kFXMaxSampleRate ? kFXMaxSampleRate : rate;
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    allocate(maxTime);
}

void SyncDelayLine::placeWriteIndex()
{
    // The sample written now is read after delay more steps. With length 10, read position 7 and
    // delay 5 the sum 12 wraps to 2; one subtraction is enough because both terms are below the
    // length.
    writeIndex = readIndex + delay;
    // A sum equal to the length is one past the line, so it wraps too.
    if (writeIndex >= length)
        writeIndex -= length;
}

void SyncDelayLine::setTime(float x)
{
    if (!(x > 0.0f))
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    time = x;
    busy.store(true, std::memory_order_release);
    if (length >= 2) {
        // For 88200 samples, 0.5 gives 44100, and 1.0 is held to 88198.
        delay = int32_t(float(length) * x);
        if (delay > length - 2)
            delay = length - 2;
        // A line that has just become shorter can leave the read position beyond its end.
        if (readIndex >= length)
            readIndex = 0;
        placeWriteIndex();
    } else
        delay = readIndex = writeIndex = 0;
    // The same value also picks the note factor and replaces one set earlier.
    syncFactor = syncDelayFactorOf(x);
    busy.store(false, std::memory_order_release);
}

void SyncDelayLine::setSyncValue(float v)
{
    syncFactor = syncDelayFactorOf(v);
}

void SyncDelayLine::setSyncFactor(double beats)
{
    syncFactor = beats;
    busy.store(false, std::memory_order_release);
}

void SyncDelayLine::setSynchronised(bool on)
{
    synchronised = on;
}

void SyncDelayLine::setInputGains(float left, float right)
{
    inLeftTarget = left;
    inRightTarget = right;
}

float SyncDelayLine::getValue(int32_t index) const
{
    // Feedback is answered as its target, not as the gliding value.
    switch (index) {
    case 0:
        return time;
    case 1:
        return feedbackTarget;
    case 2:
        return damping;
    case 3:
        return spread;
    case 4:
        return level;
    case 5:
        return wet;
    case 6:
        return synchronised ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void SyncDelayLine::reset()
{
    busy.store(true, std::memory_order_release);
    if (buffer)
        std::memset(buffer, 0, sizeof(float) * size_t(length));
    dampState = 0.0f;
    feedback = feedbackTarget;
    inLeft = inLeftTarget;
    inRight = inRightTarget;
    busy.store(false, std::memory_order_release);
}

template <bool add>
void SyncDelayLine::render(const float* const in[2], float* const out[2], int32_t frames, double tempo)
{
    // A skipped block leaves the outputs untouched. The test of frames also guards the divisions
    // by it below.
    if (busy.load(std::memory_order_acquire) || !buffer || length < 2 || frames <= 0)
        return;
    if (synchronised && tempo > 0.0 && std::isfinite(tempo)) {
        // At 120 beats per minute and 0.75 beats, 44100 / 2 * 0.75 gives 16537 whole samples.
        double d = sampleRate / (tempo / 60.0) * syncFactor;
        if (!(d > 0.0))
            d = 0.0;
        // Compared as doubles, because a very slow tempo can give a count that does not fit an
        // int32_t.
        delay = d > double(length - 2) ? length - 2 : int32_t(d);
        placeWriteIndex();
    }
    const float feedbackStep = (feedbackTarget - feedback) / float(frames);
    const float leftStep = (inLeftTarget - inLeft) / float(frames);
    const float rightStep = (inRightTarget - inRight) / float(frames);
    const float toLeft = (1.0f - spread) * level * wet;
    const float toRight = spread * level * wet;
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    float fb = feedback, gl = inLeft, gr = inRight, state = dampState;
    int32_t r = readIndex, w = writeIndex;
    for (int32_t i = 0; i < frames; ++i) {
        // Both inputs are read before either output is written, so a block can be rendered in
        // place.
        float l = inL[i], rr = inR[i];
        float v = buffer[r] * (1.0f - damping) + damping * state;
        state = v;
        // The tiny offset keeps a fading feedback loop out of denormal numbers; its sign flips
        // after each rendered block.
        buffer[w] = l * gl + rr * gr + denormal + v * fb;
        float left = l * dry + toLeft * v;
        float right = rr * dry + toRight * v;
        if constexpr (add) {
            outL[i] += left;
            outR[i] += right;
        } else {
            outL[i] = left;
            outR[i] = right;
        }
        fb += feedbackStep;
        gl += leftStep;
        gr += rightStep;
        if (++r >= length)
            r = 0;
        if (++w >= length)
            w = 0;
    }
    // Each gain ends the block exactly on its target.
    feedback = feedbackTarget;
    inLeft = inLeftTarget;
    inRight = inRightTarget;
    dampState = state;
    readIndex = r;
    writeIndex = w;
    denormal = -denormal;
}

void SyncDelayLine::processAdd(const float* const in[2], float* const out[2], int32_t frames, double tempo)
{
    render<true>(in, out, frames, tempo);
}

void SyncDelayLine::processReplace(const float* const in[2], float* const out[2], int32_t frames, double tempo)
{
    render<false>(in, out, frames, tempo);
}
