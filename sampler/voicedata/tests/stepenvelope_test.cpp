/*
 * Checks a step envelope model and the processor that plays it as a stream of samples. The
 * processor takes its timing from the model's mode, denominator and frequency together with sample
 * rate and tempo, and moves between step values by slewing instead of jumping. The remaining tests
 * send the model through its binary record and its text preset form, including truncated and
 * oversized input.
 */
#include "enginetesthelpers.h"
#include "sampler/voicedata/stepenvelope.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(StepEnvelope, SyncedStepLengths)
{
    struct Case
    {
        int32_t mode;
        int32_t stepLength;
    };
    // At 120 beats per minute a beat is 22050 samples, so a sixteenth is 5512.5, cut to 5512. The
    // triplet takes two thirds of that, 3675.
    for (Case c : { Case { StepEnvelope::kUnipolar | StepEnvelope::kSync, 5512 },
                    Case { StepEnvelope::kUnipolar | StepEnvelope::kSync | StepEnvelope::kTriplet, 3675 } }) {
        StepEnvelope model(16, c.mode);
        model.setDenominator(16);
        StepEnvelopeProcessor p(&model, 44100.0, 120.0);
        EXPECT_EQ(p.getStepLength(), c.stepLength);
    }
    StepEnvelope model(16, StepEnvelope::kUnipolar | StepEnvelope::kSync);
    model.setDenominator(16);
    StepEnvelopeProcessor p(&model, 44100.0, 120.0);
    // The cycle keeps the fraction lost in the step length: 16 * 5512.5 = 88200, not 16 * 5512 =
    // 88192.
    EXPECT_DOUBLE_EQ(p.getCycleLength(), 88200.0);
}

TEST(StepEnvelope, FreeRunningCycleFollowsFrequency)
{
    StepEnvelope model(16, StepEnvelope::kUnipolar);
    StepEnvelopeProcessor p(&model, 44100.0, 120.0);
    EXPECT_NEAR(p.getCycleLength(), 44100.0 * 100.0, 1e-6);
    model.setFrequency(1.0);
    // The changed frequency is picked up by loading the model again. Setting 0 gave a 100-second
    // cycle, and 1.0 gives thirty cycles per second.
    p.loadFrom(&model);
    EXPECT_NEAR(p.getCycleLength(), 44100.0 / 30.0, 1e-9);
}

TEST(StepEnvelope, BipolarJumpSlewsAcrossTheRangeIn221Samples)
{
    StepEnvelope model(2, 0); // bipolar, free
    *model.getStep(0) = 0.0;
    *model.getStep(1) = 1.0;
    StepEnvelopeProcessor p(&model, 44100.0, 120.0);
    p.rewind();
    int32_t len = p.getStepLength();
    // The extra 300 samples leave room for the whole slew after the second step begins.
    std::vector<float> out(size_t(len) + 300);
    p.process(out.data(), int32_t(out.size()));
    EXPECT_FLOAT_EQ(out[0], -1.0f);
    EXPECT_FLOAT_EQ(out[size_t(len) - 1], -1.0f);
    // Index len is the first sample of the second step, so len + 219 is its 220th and the climb
    // from -1 to 1 ends on the 221st.
    EXPECT_LT(out[size_t(len) + 219], 1.0f);
    EXPECT_FLOAT_EQ(out[size_t(len) + 220], 1.0f);
}

TEST(StepEnvelope, OneStepOutputsZerosAndSequenceWraps)
{
    StepEnvelope model(16, StepEnvelope::kUnipolar | StepEnvelope::kSync);
    model.setDenominator(16);
    for (int32_t i = 0; i < 16; ++i) *model.getStep(i) = i / 15.0;
    StepEnvelopeProcessor q(&model, 44100.0, 120.0);
    std::vector<float> out(size_t(16 * 5512 + 10));
    q.process(out.data(), int32_t(out.size()));
    // The extra 1000 samples skip the slew into step 3, so the settled value is read.
    EXPECT_FLOAT_EQ(out[5512 * 3 + 1000], 3 / 15.0f);
    // Playback uses whole-sample steps, so the sequence wraps at 16 * 5512 = 88192, and index
    // 88197 is already falling from 1.0 towards 0.
    EXPECT_LT(out[16 * 5512 + 5], 1.0f); // back at step 0, slewing down
    // A count of 1 gives zeros.
    StepEnvelopeProcessor r(nullptr, 44100.0, 120.0);
    StepEnvelope single(1, StepEnvelope::kUnipolar);
    r.loadFrom(&single);
    // Filled with 7 so that the zeros must have been written by the processor.
    std::vector<float> z(64, 7.0f);
    r.process(z.data(), 64);
    for (float v : z) EXPECT_EQ(v, 0.0f);
}

TEST(StepEnvelope, TempoChangeRestartsAtTheFirstStepValue)
{
    StepEnvelope model(4, StepEnvelope::kUnipolar | StepEnvelope::kSync);
    *model.getStep(0) = 0.25;
    *model.getStep(1) = 1.0;
    StepEnvelopeProcessor p(&model, 44100.0, 120.0);
    std::vector<float> out(100000);
    p.process(out.data(), 100000);
    p.setTempo(100.0);
    // The value is exactly that of step 0 straight after the change, with no slew from wherever
    // playback had got to.
    EXPECT_FLOAT_EQ(p.getCurrentValue(), 0.25f);
}

TEST(StepEnvelope, BinaryAndTextFormsRoundTrip)
{
    StepEnvelope model(5, StepEnvelope::kSync | StepEnvelope::kTriplet);
    model.setDenominator(8);
    model.setFrequency(0.375);
    for (int32_t i = 0; i < 5; ++i) *model.getStep(i) = 0.1 * i + 0.012345;
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    ASSERT_TRUE(model.write(*s));
    s->rewind();
    // Starts with a different count and mode, so matching bytes afterwards show that the record
    // replaced both.
    StepEnvelope back(16, 0);
    ASSERT_TRUE(back.read(*s));
    std::unique_ptr<VstMemoryStream> again(bigEndianStream());
    back.write(*again);
    EXPECT_EQ(streamBytes(*s), streamBytes(*again));

    RecordingPresetWriter w;
    model.store(w);
    StepEnvelope text(16, 0);
    replayPreset(text, w.elements);
    EXPECT_EQ(text.getCount(), 5);
    EXPECT_EQ(text.getMode(), model.getMode());
    EXPECT_EQ(text.getDenominator(), 8);
    EXPECT_NEAR(text.getFrequency(), 0.375, 1e-6);
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(*text.getStep(i), *model.getStep(i), 1e-6);
}

// A record is taken whole or not at all: cut short anywhere it is refused
// and the envelope stays as it was, in either byte order.
TEST(StepEnvelope, RecordCutShortAnywhereLeavesTheEnvelopeAsItWas)
{
    StepEnvelope model(5, StepEnvelope::kSync | StepEnvelope::kTriplet);
    model.setDenominator(8);
    model.setFrequency(0.375);
    for (int32_t i = 0; i < 5; ++i) *model.getStep(i) = 0.1 * i + 0.012345;
    for (bool big : { true, false }) {
        auto form = [big](const StepEnvelope& env) {
            VstMemoryStream s;
            s.setBigEndian(big);
            EXPECT_TRUE(env.write(s));
            return streamBytes(s);
        };
        const std::vector<uint8_t> bytes = form(model);
        const std::vector<uint8_t> untouched = form(StepEnvelope());
        // The last pass, where cut equals the full size, is the one that must succeed; cut 0
        // covers an empty stream.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            VstMemoryStream in(static_cast<const void*>(bytes.data()), int64_t(cut));
            in.setBigEndian(big);
            StepEnvelope env;
            const bool whole = cut == bytes.size();
            EXPECT_EQ(env.read(in), whole) << "cut at " << cut << ", big-endian " << big;
            EXPECT_EQ(form(env), whole ? bytes : untouched) << "cut at " << cut << ", big-endian " << big;
        }
    }
}

TEST(StepEnvelope, RecordsAndPresetsBeyondThirtyTwoSteps)
{
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    s->writeInt32(1);
    s->writeInt32(3);
    s->writeInt32(16);
    s->writeDouble(0.0);
    s->writeInt32(40);
    for (int32_t i = 0; i < 40; ++i) s->writeDouble(0.25);
    s->writeInt32(-1);
    s->rewind();
    StepEnvelope model;
    ASSERT_TRUE(model.read(*s));
    EXPECT_EQ(model.getCount(), 32);
    // Only 32 of the 40 steps are kept, but the other eight and the closing integer must still be
    // consumed, or whatever follows in a stream would be read from the wrong place.
    EXPECT_EQ(s->tell(), s->getSize());

    std::vector<RecordedElement> elements(33, RecordedElement { "Step", { { "level", "0.75" } } });
    StepEnvelope text;
    std::vector<bool> results = replayPreset(text, elements);
    EXPECT_TRUE(results[31]);
    // The text form refuses the 33rd step element, index 32, and keeps the 32 already taken.
    EXPECT_FALSE(results[32]);
    EXPECT_EQ(text.getCount(), 32);
}
