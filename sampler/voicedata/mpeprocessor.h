#pragma once
#include "sampler/voicedata/multipointenvelope.h"

#include <cstdint>
#include <memory>

// A voice's player of a multi-point envelope. Render thread; no lock, no
// allocation. It copies only the points in use: a few into its own room, more
// into its spill room, so a pool of players costs what their envelopes hold.
// On a line's start: a held segment's block reads and writes the first line
// only, a sustain's the next as well.
class alignas(64) MPEProcessor
{
public:
    enum : int32_t { kOff = 0, kRunning = 1, kSustaining = 2, kReleasing = 3 };
    static constexpr int32_t kOwnPoints = 8;

    // `spill`: room for MultiPointEnvelope::kMaxPoints points, which the
    // player uses only for an envelope of more than kOwnPoints; null
    // allocates it here.
    explicit MPEProcessor(double sampleRate = 44100.0, MpePoint* spill = nullptr);

    // Whether curved segments may play through the wider instruction set's
    // loops (the same floats as the portable ones); returns whether the
    // processor has them.
    static bool allowWideRuns(bool allowed);

    void seek(int32_t position);
    double start(int32_t position);
    void release(bool fast);
    bool process(float* output, int32_t frames);
    // As process, but only the first and last frames and every `every`th
    // from `first` on are written; the others keep what they held. For a
    // reader that follows the envelope on a grid.
    bool processEvery(float* output, int32_t frames, int32_t first, int32_t every)
    {
        if (first < 0)
            first = 0;
        // An envelope that has ended (a filter envelope after its release,
        // most blocks of a long note) writes its zeros without a call into
        // the block loop, and one that holds a value all through the block
        // that value.
        if (frames > 0 && every > 1) {
            float level = 0.0f;
            const bool running = segment >= 0;
            if (running && !(segment < envelope.count && processFlat(level, frames)))
                return run(output, frames, first, every);
            output[0] = level;
            output[frames - 1] = level;
            for (int32_t j = first; j < frames; j += every)
                output[j] = level;
            return running;
        }
        return run(output, frames, first, every > 1 ? every : 1);
    }
    // As process for a block that holds one value all through (a sustain,
    // or a held flat segment the block does not leave): the player moves on
    // as process moves it, nothing is written, and `level` gets the value.
    // False, with nothing changed, for any other block.
    bool processFlat(float& level, int32_t frames)
    {
        if (frames <= 0)
            return false;
        // The held segment (its length above zero, its delta a zero and its
        // level not), which lies inside the points while it is set.
        if (segment == heldSegment && segment >= 0 && state != kSustaining && !hasReleaseRecord) {
            if (!(heldLength - (position - segmentStart) > double(frames)))
                return false;
            position += double(frames);
            level = float(heldLevel);
            // A value still to be taken is the held point's, this one.
            value = heldLevel;
            return true;
        }
        if (segment < 0 || segment >= envelope.count)
            return false;
        if (state == kSustaining) {
            level = float(value);
            return true;
        }
        // A segment that moves (most blocks) without a call.
        if (hasReleaseRecord || envelope.points[segment].delta != 0.0)
            return false;
        return flatSegment(frames, level);
    }
    bool isOff() const { return state == kOff; }
    // True when the value is a zero that nothing the player can still be
    // asked to play raises: held at a sustain of zero with only zeros after
    // it, or releasing with only zeros left.
    bool isSilentForGood() const;

    void loadFrom(const MultiPointEnvelope& envelope);
    void copyState(const MPEProcessor& other);
    void setAttackScale(float s);
    void setReleaseScale(float s);
    double getReleaseLength() const;

    // A block sets both: stored only when changed, so the line stays clean,
    // and a change drops the held segment and the plan, whose lengths they
    // give.
    void setSampleRate(double rate)
    {
        if (sampleRate != rate) {
            sampleRate = rate;
            heldSegment = -1;
            plan = kPlanNone;
        }
    }
    void setTempo(double bpm)
    {
        if (tempo != bpm) {
            tempo = bpm;
            heldSegment = -1;
            plan = kPlanNone;
        }
    }
    double getValue() const { return valueAt ? segmentValue(*valueAt, valueLength, valueElapsed) : value; }
    int32_t getState() const { return state; }
    int32_t getSegment() const { return segment; }

private:
    // The envelope as the player holds it.
    struct Shape
    {
        MpePoint* points = nullptr;
        int32_t count = 0;
        int32_t sustainIndex = 0;
        int32_t mode = 0;
        int16_t loopStart = 1;
        int16_t loopEnd = 2;
    };
    // Copies `count` points and checks them as an envelope copy would.
    void loadPoints(const MpePoint* from, int32_t count, int32_t sustain, int16_t loopStart, int16_t loopEnd,
        int32_t mode);
    double samplesPerUnit() const;
    double segmentLength(int32_t index) const;
    double releaseLength() const;
    static double segmentValue(const MpePoint& p, double length, double elapsed);
    // The kinds of run segmentRun took that depend only on the point and
    // the length (and the wider instruction set) and a next block of both
    // may take at once.
    enum : int8_t { kPlanNone = 0, kPlanLine, kPlanFullEntries, kPlanFullFrames, kPlanCurve };
    static int8_t segmentRun(const MpePoint& p, double length, double elapsed, float* out, int32_t count);
    static void plannedRun(int8_t plan, const MpePoint& p, const float* table, double length, double perFrame,
        double elapsed, float* out, int32_t count);
    bool processPlanned(float* out, int32_t frames);
    static float segmentAt(const MpePoint& p, double length, double elapsed, int32_t j);
    bool run(float* output, int32_t frames, int32_t first, int32_t every);
    void setValue(double v)
    {
        value = v;
        valueAt = nullptr;
    }
    bool flatSegment(int32_t frames, float& level);

    // The first line: what a block's tests read and write.
    double value = 0.0;
    double sampleRate;
    double tempo = 120.0;
    double position = 0.0;
    double segmentStart = 0.0;
    // The held segment (heldSegment, heldLength and heldLevel): a flat one
    // that a block stayed inside, its level not a zero, its length at the
    // rate and tempo now set. A block of it needs neither its length nor its
    // point; anything a length depends on clears heldSegment when it changes.
    double heldLength = 0.0;
    double heldLevel = 0.0;
    int16_t segment = -1;
    int16_t heldSegment = -1;
    int8_t state = kOff;
    bool hasReleaseRecord = false;
    bool looped = false;
    bool frozen = false;
    // The rest, from the second line on: what a block inside a segment
    // reads and writes, then the release record and the points.
    Shape envelope;
    double unit = 10.0;
    float attackScale = 1.0f;
    float releaseScale = 1.0f;
    // The value of a block that ended inside a segment is taken only when
    // asked for: segmentValue of the point at valueAt (the release record or
    // one of the points, which keep their place and values until a release
    // or a load, which take it first) at valueLength and valueElapsed. Null
    // when `value` holds it. A block thus needs no division for it.
    const MpePoint* valueAt = nullptr;
    double valueLength = 0.0;
    double valueElapsed = 0.0;
    MpePoint releaseRecord;
    MpePoint* spill;
    std::unique_ptr<MpePoint[]> ownSpill;
    // Loaded for a note that nothing has started, positioned or played yet:
    // a release now starts the note first.
    bool awaitingStart = false;
    // The run the block at valueAt and valueLength took (kPlanNone when it
    // took none of the planned ones), set with them; dropped with the held
    // segment by anything the length depends on.
    int8_t plan = kPlanNone;
    // Its curve's table, for a plan of a curve.
    const float* planTable = nullptr;
    alignas(32) MpePoint own[kOwnPoints];
};
