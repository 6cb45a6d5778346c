/*
 * Builds the LFO wave tables and plays them, and streams noise from a shared table. Eight waves
 * are compile-time constants; the two cosine waves read as zeros until initLfoTables has run, so
 * that call must come before rendering. setRate turns a rate or tempo into a step in table entries
 * per sample, startFade prepares a gain ramp at note start, and process reads the table at the
 * phase and carries the phase into the next block.
 */
#include "sampler/engine/vslfo.h"

#include "sampler/effects/vsnoisetables.h"

#include <cmath>
#include <cstring>

namespace {

// The shapes of plain arithmetic are made by the compiler: they lie in the
// module's read-only pages, resident only where a process reads them.
struct VsLfoArithmeticTables
{
    float triangle[kLfoTableSize] = {};
    float square[kLfoTableSize] = {};
    float ramp[kLfoTableSize] = {};
    float delayed[kLfoTableSize] = {};
    float pulse15[kLfoTableSize] = {};
    float pulse30[kLfoTableSize] = {};
    float cubic[kLfoTableSize] = {};
    float inverted[kLfoTableSize] = {};

    constexpr VsLfoArithmeticTables()
    {
        // The value is stored before it is raised, so entry 820 is still 0 and the climb ends at
        // 3275 / 3276.8, about 0.9995.
        double delayedValue = 0;
        for (int32_t i = 0; i < kLfoTableSize; ++i) {
            const double d = i * 0.000244140625;
            ramp[i] = float(d);
            if (i <= 819) {
                delayed[i] = 0.0f;
            } else {
                delayed[i] = float(delayedValue);
                delayedValue += 0.00030517578125;
            }
            pulse15[i] = i <= 614 ? 0.0f : 1.0f;
            pulse30[i] = i <= 1228 ? 0.0f : 1.0f;
            cubic[i] = float(d * d * d);
            square[i] = i <= 2047 ? 0.0f : 1.0f;
            if (i <= 2047)
                triangle[i] = float(2.0 * d);
        }
        // Both loops read entries the first loop has finished, so they must follow it. The
        // triangle's mirror repeats its peak: entries 2047 and 2048 are both about 0.9995, and
        // entry 4095 returns to 0.
        for (int32_t i = 2048; i < kLfoTableSize; ++i) triangle[i] = triangle[4095 - i];
        for (int32_t k = 0; k < kLfoTableSize; ++k) inverted[k] = 1.0f - cubic[4095 - k];
    }
};

constexpr VsLfoArithmeticTables vsLfoArithmeticTables;

// The cosine shapes need the math library, so initLfoTables fills them.
float gVsLfoCosine[kLfoTableSize];
float gVsLfoSineComplex[kLfoTableSize];

// The order must match the wave numbers in the header, since a wave number indexes this array
// directly.
const float* const gVsLfoTables[kLfoTableCount] = {
    gVsLfoCosine,
    vsLfoArithmeticTables.triangle,
    vsLfoArithmeticTables.square,
    vsLfoArithmeticTables.ramp,
    vsLfoArithmeticTables.delayed,
    vsLfoArithmeticTables.pulse15,
    vsLfoArithmeticTables.pulse30,
    gVsLfoSineComplex,
    vsLfoArithmeticTables.cubic,
    vsLfoArithmeticTables.inverted,
};

// Truncated frame count of a fade, held inside the counter's range.
int32_t vsLfoFadeFrames(double frames)
{
    // The range is tested before the cast, because converting a double outside int32_t is
    // undefined.
    return frames < 2147483647.0 ? (frames > 0 ? int32_t(frames) : 0) : 2147483647;
}

} // namespace

const double VsLFO::kSyncFactors[kSyncFactorCount] = {0.125, 0.1666666666666, 0.25, 0.3333333333333, 0.375,
                                                      0.5,   0.6666666666666, 0.75, 1.0,             1.333333333333,
                                                      1.5,   2.0,             3.0,  4.0};

void initLfoTables()
{
    for (int32_t i = 0; i < kLfoTableSize; ++i) {
        // The step is 2 pi / 4096, one full turn per table. The scaling flips the cosine into
        // 0..1: entry 0 gives 0 and entry 2048 gives 1.
        const double theta = i * 0.0015339807880859375;
        gVsLfoCosine[i] = float((std::cos(theta) + 1.0) * -0.5 + 1.0);
        gVsLfoSineComplex[i] = float(
            (0.333333 * std::cos(theta) + 0.333333 * std::cos(2 * theta) + 0.333333 * std::cos(3 * theta) + 1.0) * -0.5 +
            1.0);
    }
}

const float* lfoTable(int32_t wave)
{
    return gVsLfoTables[(wave >= 0 && wave < kLfoTableCount) ? wave : 0];
}

VsLFO::VsLFO()
{
    for (int32_t i = 0; i < kLfoTableCount; ++i)
        tables[i] = gVsLfoTables[i];
    table = tables[0];
    setRate(3.0, 0.0, 44100.0);
}

void VsLFO::setRate(double value, double newTempo, double newRate)
{
    // A negative tempo or a rate of 0 means keep the stored one, which is how setSampleRate and
    // setTempo change one without the other. A tempo of exactly 0 is stored and selects the
    // free-running rate.
    if (newTempo >= 0 && std::isfinite(newTempo)) tempo = newTempo;
    if (newRate > 0 && std::isfinite(newRate) && newRate != sampleRate) {
        sampleRate = newRate;
        tableStep = 4096.0 / newRate;
    }
    rate = std::isfinite(value) ? value : 0.0;
    if (tempo > 0) {
        // With a tempo the rate is a 0..1 selector, not Hz. A rate of 0.5 gives index 7 and factor
        // 0.75, so tempo 120 runs 120 / 60 x 0.75 = 1.5 cycles per second.
        double pick = 14.0 * rate;
        int32_t index = pick >= 13.0 ? 13 : (pick > 0 ? int32_t(pick) : 0);
        increment = tempo / 60.0 * tableStep * kSyncFactors[index];
    } else {
        increment = rate * tableStep;
    }
    // Beyond one table per sample the wave only aliases; the limit keeps the
    // table index defined for any stored value.
    constexpr double kLfoMaxIncrement = 4096.0;
    // The negated test also catches a step that is not a number, which ends as 0.
    if (!(increment >= -kLfoMaxIncrement && increment <= kLfoMaxIncrement))
        increment = increment > 0 ? kLfoMaxIncrement : (increment < 0 ? -kLfoMaxIncrement : 0.0);
}

// Follows the rate for the free-running step as well: an LFO that kept the
// old step would play at the wrong speed after a sample-rate change.
void VsLFO::setSampleRate(double newRate)
{
    if (newRate > 0) setRate(rate, -1.0, newRate);
}

void VsLFO::setTempo(double newTempo)
{
    setRate(rate, newTempo, 0.0);
}

void VsLFO::setWaveform(uint16_t wave)
{
    // An unknown wave keeps the current one, whereas lfoTable falls back to wave 0.
    if (wave >= kLfoTableCount) return;
    waveform = wave;
    table = tables[wave];
}

void VsLFO::startFade()
{
    if (retrigger) phase = 0;
    // The value's distance from 0.5 sets the length, up to three seconds at either end; below is a
    // fade-out, above a fade-in, and 0.48 to 0.52 means no fade. At 44100 Hz, 0.75 gives 0.25 x 2
    // x 3 = 1.5 s, or 66150 frames. A value that is not a number counts as 0.
    const double v = fadeValue >= 0.0 ? (fadeValue <= 1.0 ? fadeValue : 1.0) : 0.0;
    fadingOut = v < 0.48;
    if (v >= 0.48 && v <= 0.52) {
        fadeRemaining = 0;
        fadeGain = 1.0;
        return;
    }
    int32_t n;
    if (v < 0.5) {
        fadeGain = 1.0;
        n = vsLfoFadeFrames((0.5 - v) * 2.0 * sampleRate * 3.0);
        fadeStep = n > 0 ? -1.0 / n : 0.0;
    } else {
        fadeGain = 0.0;
        n = vsLfoFadeFrames((v - 0.5) * 2.0 * sampleRate * 3.0);
        fadeStep = n > 0 ? 1.0 / n : 0.0;
    }
    fadeRemaining = n;
}

void VsLFO::process(float* output, int32_t frames)
{
    if (fadeRemaining != 0) {
        for (int32_t i = 0; i < frames; ++i) {
            output[i] = float(table[int64_t(phase) & kLfoTableMask] * fadeGain);
            phase += increment;
            // The fade may end inside the block; the remaining samples then hold the final gain.
            if (fadeRemaining != 0) {
                fadeGain += fadeStep;
                --fadeRemaining;
            }
        }
        phase = std::fmod(phase, double(kLfoTableSize));
        return;
    }
    if (fadingOut) {
        // A finished fade-out leaves the LFO silent until the next note.
        std::memset(output, 0, sizeof(float) * size_t(frames > 0 ? frames : 0));
        return;
    }
    // Each position is computed from the block's start, not from the sample before, so the 16
    // lookups of a group do not depend on each other. The mask wraps positions past the table's
    // end, and negative ones too.
    const double p = phase;
    const double inc = increment;
    int32_t k = 0;
    for (; k + 16 <= frames; k += 16) {
        for (int32_t j = 0; j < 16; ++j)
            output[k + j] = table[int64_t(p + (k + j) * inc) & kLfoTableMask];
    }
    for (; k < frames; ++k)
        output[k] = table[int64_t(p + k * inc) & kLfoTableMask];
    // The table repeats every 4096 entries; wrapping keeps the phase exact.
    if (frames > 0) phase = std::fmod(p + frames * inc, double(kLfoTableSize));
}

VsNoiseSource::VsNoiseSource()
    : table(VsNoiseTables::unipolar())
{
}

void VsNoiseSource::read(float* output, int32_t frames)
{
    // Reading starts at position itself, while next() steps before it reads.
    position &= mask;
    int32_t remaining = kSize - position;
    while (frames > 0) {
        // A request across the end is split: from position 16000, 512 frames copy 384 entries,
        // then 128 from the start.
        const int32_t n = frames < remaining ? frames : remaining;
        std::memcpy(output, table + position, sizeof(float) * size_t(n));
        output += n;
        frames -= n;
        position += n;
        remaining -= n;
        if (position > kMask) {
            position = 0;
            remaining = kSize;
        }
    }
}
