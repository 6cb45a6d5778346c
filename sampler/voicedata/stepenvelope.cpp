/*
 * Stores, loads and plays a loop of step levels. The model travels as text elements or as a binary
 * record; the player works on its own copy, turns tempo or frequency into whole samples per step,
 * and fills blocks by gliding from level to level. The step length, slew, range and offset that
 * process uses are derived, so updateTiming must run after a change to the model, rate or tempo.
 * Position and current level carry over between blocks, so a step may span several of them.
 */
#include "sampler/voicedata/stepenvelope.h"

#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

StepEnvelope::StepEnvelope(int32_t n, int32_t m)
    : count(std::clamp(n, 0, kMaxSteps))
    , mode(m)
{
    std::fill(std::begin(steps), std::end(steps), 0.5);
}

void StepEnvelope::setStepCount(int32_t n)
{
    // At least 2 keeps the sequence playable: with one step or none, process outputs zeros.
    count = std::clamp(n, 2, kMaxSteps);
}

double* StepEnvelope::getStep(int32_t index)
{
    return (index < 0 || index >= count) ? nullptr : &steps[index];
}

void StepEnvelope::copyModel(const StepEnvelope& other)
{
    count = other.count;
    // All 32 slots are copied, also those past count, without allocating.
    std::copy(std::begin(other.steps), std::end(other.steps), std::begin(steps));
    mode = other.mode;
    frequency = other.frequency;
    denominator = other.denominator;
}

void StepEnvelope::assign(const StepEnvelope& other)
{
    copyModel(other);
}

bool StepEnvelope::restore(IPresetRestoreCallback& element)
{
    // The element index doubles as the step index, so the steps must come before Params, as store
    // writes them.
    int32_t at = element.getElementIndex();
    if (at == 0) {
        count = 0;
        mode = 0;
    }
    if (elementIs(element, "Step")) {
        if (at < 0 || at >= kMaxSteps) return false;
        double v = 0.5;
        // A missing or bad level leaves v at 0.5.
        doubleAttribute(element, "level", v);
        steps[at] = v;
        if (count < kMaxSteps) ++count;
    } else if (elementIs(element, "Params")) {
        if (const char* m = findAttribute(element, "mode")) {
            if (strstr(m, "abs")) mode |= kUnipolar;
            if (strstr(m, "sync")) mode |= kSync;
            // Neither "abs" nor "sync" contains a t, so the letter alone marks triplets. It also
            // turns sync on, without which the triplet flag has no effect on timing.
            if (strchr(m, 't')) mode |= kSync | kTriplet;
        }
        double f = 0.0;
        if (doubleAttribute(element, "frequency", f)) frequency = f;
        denominator = intAttribute(element, "denom", 1, INT32_MAX);
    }
    return true;
}

void StepEnvelope::store(IPresetStoreCallback& writer) const
{
    for (int32_t i = 0; i < count; ++i) {
        PresetElementBuilder b;
        b.addDouble("level", steps[i]);
        b.write(writer, "Step");
    }
    std::string m;
    if (mode & kUnipolar) m += "abs";
    if (mode & kSync) m += "sync";
    if (mode & kTriplet) m += "t";
    PresetElementBuilder b;
    b.add("mode", m.c_str());
    b.addDouble("frequency", frequency);
    b.addInt("denom", denominator);
    b.write(writer, "Params");
}

bool StepEnvelope::write(VstFileStream& stream) const
{
    if (!stream.writeInt32(1)) return false;
    stream.writeInt32(mode);
    stream.writeInt32(denominator);
    stream.writeDouble(frequency);
    stream.writeInt32(count);
    for (int32_t i = 0; i < count; ++i) stream.writeDouble(steps[i]);
    stream.writeInt32(-1);
    return true;
}

bool StepEnvelope::read(VstFileStream& stream)
{
    VstTypedReader in(stream);
    int32_t version = 0, m = 0, d = 0, n = 0, end = 0;
    double f = 0.0;
    if (!in(version) || !in(m) || !in(d) || !in(f) || !in(n))
        return false;
    // The 64-bit product can't overflow, and a count that the remaining bytes can't hold is
    // refused before the loops run.
    if (n < 0 || int64_t(n) * 8 > vsBytesLeft(stream)) return false;
    // Values collect in locals first, so a read that fails part way leaves the envelope as it was.
    double values[kMaxSteps];
    std::copy(std::begin(steps), std::end(steps), std::begin(values));
    // The steps and the end mark from a block in memory at once (a bank's
    // zones read one envelope each), else one by one.
    if (const uint8_t* at = in.block(int64_t(n) * 8 + 4)) {
        VstBlockValues b(at, in.isBigEndian());
        for (int32_t i = 0; i < n; ++i) {
            const double v = b.next<double>();
            // Steps past the 32nd are still read, to reach the end mark, but dropped.
            if (i < kMaxSteps) values[i] = std::isfinite(v) ? v : 0.5;
        }
        end = b.next<int32_t>();
    } else {
        for (int32_t i = 0; i < n; ++i) {
            double v = 0.0;
            if (!in(v)) return false;
            if (i < kMaxSteps) values[i] = std::isfinite(v) ? v : 0.5;
        }
        if (!in(end)) return false;
    }
    mode = m;
    denominator = d <= 0 ? 1 : d;
    frequency = std::isfinite(f) ? f : 0.0;
    count = std::min(n, kMaxSteps);
    std::copy(std::begin(values), std::end(values), std::begin(steps));
    return true;
}

StepEnvelopeProcessor::StepEnvelopeProcessor(const StepEnvelope* model, double rate, double bpm)
    : StepEnvelope(16, kUnipolar | kSync)
    , sampleRate(rate)
    , tempo(bpm)
{
    if (model) copyModel(*model);
    updateTiming();
}

void StepEnvelopeProcessor::loadFrom(const StepEnvelope* model)
{
    if (model) copyModel(*model);
    updateTiming();
}

void StepEnvelopeProcessor::setSampleRate(double rate)
{
    if (rate == sampleRate) return;
    sampleRate = rate;
    updateTiming();
}

void StepEnvelopeProcessor::setTempo(double bpm)
{
    if (bpm == tempo) return;
    tempo = bpm;
    updateTiming();
}

void StepEnvelopeProcessor::updateTiming()
{
    // Leaves the old timing in place; process checks the count itself before using it.
    if (count <= 1) return;
    if ((mode & kSync) && tempo > 0.0) {
        // At 44100 Hz and 120 bpm a beat is 22050 samples. Denominator 16 makes a step 0.25 beats,
        // or 5512.5 samples, cut to 5512 below; as a triplet it is 3675.
        double perBeat = sampleRate / (tempo / 60.0);
        double beatsPerStep = 4.0 / double(std::max(1, denominator));
        if (mode & kTriplet) beatsPerStep /= 1.5;
        cycleLength = perBeat * beatsPerStep * count;
    } else {
        // Frequency 0 gives 0.01 Hz, a cycle of 100 seconds, and 1 gives 30 Hz. This is the rate
        // of the whole cycle, so more steps make each one shorter.
        cycleLength = sampleRate / (29.99 * frequency + 0.01);
    }
    // The negated comparison that follows also catches NaN.
    double perStep = cycleLength / count;
    // Whole samples, at least one; huge or broken lengths stay within int32.
    if (!(perStep >= 1.0)) perStep = 1.0;
    // The limit is 67108863, so 32 steps come to 2147483616 samples and position still fits an
    // int32.
    if (perStep > double(INT32_MAX / kMaxSteps)) perStep = double(INT32_MAX / kMaxSteps);
    stepLength = int32_t(perStep);
    // Levels are output as range * step - offset: a step of 0.25 gives 0.25 when unipolar and -0.5
    // when bipolar.
    range = (mode & kUnipolar) ? 1.0f : 2.0f;
    offset = (mode & kUnipolar) ? 0.0f : 1.0f;
    // A move across the full range takes 5 ms, which smooths the jumps between steps.
    slew = float(range / (0.005 * sampleRate));
    current = float(range * steps[0] - offset);
}

void StepEnvelopeProcessor::process(float* out, int32_t frames)
{
    if (frames <= 0) return;
    if (count <= 1 || stepLength <= 0) {
        std::fill(out, out + frames, 0.0f);
        return;
    }
    // The modulo by count is needed because new timing can shorten the cycle while position keeps
    // its old value.
    int32_t step = (position / stepLength) % count;
    int32_t left = stepLength - position % stepLength;
    int32_t n = 0;
    while (n < frames) {
        float target = float(range * steps[step] - offset);
        // Runs end at a step boundary or at the block's end, whichever comes first, so the target
        // is constant within one.
        int32_t k = std::min(left, frames - n);
        for (int32_t i = 0; i < k; ++i) {
            if (current != target) {
                if (target > current + slew)
                    current += slew;
                else if (target < current - slew)
                    current -= slew;
                else
                    current = target;
            }
            out[n + i] = current;
        }
        n += k;
        left -= k;
        if (left <= 0) {
            step = (step + 1) % count;
            left = stepLength;
        }
    }
    // Added in 64 bits, since position plus frames can exceed an int32 in a very long cycle.
    int64_t cycle = int64_t(count) * stepLength;
    position = int32_t((int64_t(position) + frames) % cycle);
}
