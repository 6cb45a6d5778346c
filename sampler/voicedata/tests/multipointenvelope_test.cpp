#include "enginetesthelpers.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kMpeRate = 44100.0;

// Renders until the player is off or sustains, in blocks; answers the samples.
std::vector<float> mpeRender(MPEProcessor& p, int32_t frames, int32_t block = 256)
{
    std::vector<float> out;
    std::vector<float> buf(size_t(block), 0.0f);
    for (int32_t done = 0; done < frames; done += block) {
        p.process(buf.data(), block);
        out.insert(out.end(), buf.begin(), buf.end());
    }
    return out;
}

// Three points in the envelope's first three places, sustained at the third.
void mpeSustainedAtThird(MultiPointEnvelope& env, const MpePoint& a, const MpePoint& b, const MpePoint& c)
{
    env.setPoint(0, &a);
    env.setPoint(1, &b);
    env.setPoint(2, &c);
    env.setSustainPoint(2);
}

// One envelope played three ways: whole, and on its even and its odd frames.
struct MpeThreeWays
{
    MPEProcessor full {kMpeRate};
    MPEProcessor even {kMpeRate};
    MPEProcessor odd {kMpeRate};
    std::vector<float> a0 = std::vector<float>(256);
    std::vector<float> a1 = std::vector<float>(256);

    explicit MpeThreeWays(const MultiPointEnvelope& env)
    {
        for (MPEProcessor* p : {&full, &even, &odd}) {
            p->loadFrom(env);
            p->start(0);
        }
    }

    void release()
    {
        for (MPEProcessor* p : {&full, &even, &odd})
            p->release(false);
    }

    // n frames into `wanted`; every frame of the two grids must be its frame
    // to the bit.
    void playAndCompare(float* wanted, int32_t n, int32_t round)
    {
        full.process(wanted, n);
        even.processEvery(a0.data(), n, 0, 2);
        odd.processEvery(a1.data(), n, 1, 2);
        for (int32_t j = 0; j < n; ++j) {
            const float frame = j % 2 == 0 ? a0[size_t(j)] : a1[size_t(j)];
            ASSERT_EQ(std::memcmp(&frame, &wanted[j], sizeof(float)), 0)
                << "round " << round << " frame " << j << ": " << frame << " " << wanted[j];
        }
        ASSERT_EQ(even.getValue(), full.getValue()) << round;
    }
};

} // namespace

TEST(MultiPointEnvelope, DefaultHoldsAtFullLevelThenReleasesInFiveMilliseconds)
{
    MultiPointEnvelope env;
    EXPECT_EQ(env.getCount(), 4);
    EXPECT_EQ(env.getSustainPoint(), 2);
    EXPECT_DOUBLE_EQ(env.getPoint(2).duration, 0.0005);

    MPEProcessor p(kMpeRate);
    p.loadFrom(env);
    p.start(0);
    std::vector<float> out = mpeRender(p, 110250 + 512);
    EXPECT_FLOAT_EQ(out[0], 1.0f); // no attack
    EXPECT_FLOAT_EQ(out[100000], 1.0f);
    EXPECT_EQ(p.getState(), MPEProcessor::kSustaining);
    EXPECT_FLOAT_EQ(out.back(), 1.0f);

    p.release(false);
    EXPECT_NEAR(p.getReleaseLength(), 0.005, 1e-9);
    std::vector<float> rel = mpeRender(p, 512);
    EXPECT_NEAR(rel[110], 0.5f, 0.01f); // halfway through 220.5 samples
    EXPECT_FLOAT_EQ(rel[300], 0.0f);
    EXPECT_TRUE(p.isOff());
}

TEST(MultiPointEnvelope, HoldLastsTwoAndAHalfSeconds)
{
    MultiPointEnvelope env;
    MPEProcessor p(kMpeRate);
    p.loadFrom(env);
    p.start(0);
    // Until the hold ends the player runs; from then on it sustains.
    mpeRender(p, 110080, 256);
    EXPECT_EQ(p.getState(), MPEProcessor::kRunning);
    mpeRender(p, 256, 256);
    EXPECT_EQ(p.getState(), MPEProcessor::kSustaining);
}

TEST(MultiPointEnvelope, LoopNeverSustainsUntilReleased)
{
    MultiPointEnvelope env;
    // 0 -> 1 over 10 ms, 1 -> 0.5 over 10 ms, sustain, end.
    MpePoint a { 0.001, 0.0, 0, 0 }, b { 0.001, 1.0, 0, 0 }, c { 0.001, 0.5, 0, 0 };
    env.setPoint(0, &a);
    env.setPoint(1, &b);
    env.setPoint(2, &c);
    env.setMode(MultiPointEnvelope::kLoop);
    env.setLoopStart(1);
    env.setLoopEnd(2);
    MPEProcessor p(kMpeRate);
    p.loadFrom(env);
    p.start(0);
    std::vector<float> out = mpeRender(p, 44100);
    EXPECT_NE(p.getState(), MPEProcessor::kSustaining);
    EXPECT_EQ(p.getState(), MPEProcessor::kRunning);
    // Segment 1 keeps falling from 1 to 0.5 and starting again.
    float lo = 1.0f, hi = 0.0f;
    for (size_t i = 20000; i < out.size(); ++i) {
        lo = std::min(lo, out[i]);
        hi = std::max(hi, out[i]);
    }
    EXPECT_GT(hi, 0.98f);
    EXPECT_LT(lo, 0.52f);
    p.release(false);
    mpeRender(p, 4096);
    EXPECT_TRUE(p.isOff());
}

TEST(MultiPointEnvelope, ReleaseBeforeFirstBlockStartsFromSustainLevelAndFastReleaseEnds)
{
    MultiPointEnvelope env;
    MpePoint b { 0.1, 0.5, 0, 0 };
    env.setPoint(1, &b);
    MPEProcessor p(kMpeRate);
    p.loadFrom(env);
    p.start(0);
    p.release(false);
    EXPECT_DOUBLE_EQ(p.getValue(), 1.0); // the sustain point's level

    MPEProcessor q(kMpeRate);
    q.loadFrom(env);
    q.start(0);
    mpeRender(q, 1024);
    q.release(true);
    std::vector<float> out = mpeRender(q, 1024);
    // 0.001 units = 441 samples, then off.
    EXPECT_GT(out[100], 0.0f);
    EXPECT_FLOAT_EQ(out[460], 0.0f);
    EXPECT_TRUE(q.isOff());
}

TEST(MultiPointEnvelope, InsertIntoFullAndRemoveLastChangeNothing)
{
    MultiPointEnvelope env;
    while (env.getCount() < 32) env.insertPoint(-1);
    MultiPointEnvelope before(env);
    EXPECT_EQ(env.insertPoint(5), 0);
    EXPECT_EQ(env.getCount(), 32);
    env.removePoint(31);
    EXPECT_EQ(env.getCount(), 32);
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(env.getPoint(i).level, before.getPoint(i).level);
}

TEST(MultiPointEnvelope, InsertAndRemoveMoveSustainAndLoopEnd)
{
    MultiPointEnvelope env; // sustain 2, loop end 2
    EXPECT_EQ(env.insertPoint(1), 1);
    EXPECT_EQ(env.getSustainPoint(), 3);
    EXPECT_EQ(env.getLoopEnd(), 3);
    env.removePoint(0);
    EXPECT_EQ(env.getSustainPoint(), 2);
    EXPECT_EQ(env.getLoopEnd(), 2);
    env.removePoint(0);
    env.removePoint(0);
    // Removing the sustain point itself at 0 leaves it at a point in use.
    env.removePoint(0);
    EXPECT_GE(env.getSustainPoint(), 0);
    EXPECT_LT(env.getSustainPoint(), env.getCount());
}

TEST(MultiPointEnvelope, PointChangedUpdatesDeltas)
{
    MultiPointEnvelope env;
    MpePoint p = env.getPoint(1);
    p.level = 0.25;
    env.setPoint(1, &p);
    EXPECT_DOUBLE_EQ(env.getPoint(0).delta, 0.25);
    EXPECT_DOUBLE_EQ(env.getPoint(1).delta, 0.75);
}

TEST(MultiPointEnvelope, BinaryRecordRoundTripsAndReadsVersionOne)
{
    MultiPointEnvelope env;
    env.insertPoint(2);
    MpePoint p { 0.3, 0.7, 0, -0.25 };
    env.setPoint(2, &p);
    env.setMode(MultiPointEnvelope::kSync | MultiPointEnvelope::kTriplet | MultiPointEnvelope::kLoop);
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    ASSERT_TRUE(env.write(*s));
    s->rewind();
    MultiPointEnvelope back;
    ASSERT_TRUE(back.read(*s));
    EXPECT_EQ(s->tell(), s->getSize());
    std::unique_ptr<VstMemoryStream> again(bigEndianStream());
    back.write(*again);
    EXPECT_EQ(streamBytes(*s), streamBytes(*again));

    // Version 1 keeps the curves and at most 8 points; the reader answers false.
    std::unique_ptr<VstMemoryStream> v1(bigEndianStream());
    env.writeVersion1(*v1);
    v1->rewind();
    MultiPointEnvelope old;
    old.setCurve(1, 0.75);
    EXPECT_FALSE(old.read(*v1));
    EXPECT_EQ(old.getCount(), 5);
    EXPECT_DOUBLE_EQ(old.getPoint(1).curve, 0.75);
    EXPECT_DOUBLE_EQ(old.getPoint(2).level, 0.7);
}

// A record is taken whole or not at all: cut short anywhere it is refused
// and the envelope stays as it was, in either byte order.
TEST(MultiPointEnvelope, RecordCutShortAnywhereLeavesTheEnvelopeAsItWas)
{
    MultiPointEnvelope model;
    model.insertPoint(2);
    MpePoint p { 0.3, 0.7, 0, -0.25 };
    model.setPoint(2, &p);
    model.setMode(MultiPointEnvelope::kLoop);
    for (bool big : { true, false }) {
        auto form = [big](const MultiPointEnvelope& env) {
            VstMemoryStream s;
            s.setBigEndian(big);
            EXPECT_TRUE(env.write(s));
            return streamBytes(s);
        };
        const std::vector<uint8_t> bytes = form(model);
        const std::vector<uint8_t> untouched = form(MultiPointEnvelope());
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            VstMemoryStream in(static_cast<const void*>(bytes.data()), int64_t(cut));
            in.setBigEndian(big);
            MultiPointEnvelope env;
            const bool whole = cut == bytes.size();
            EXPECT_EQ(env.read(in), whole) << "cut at " << cut << ", big-endian " << big;
            EXPECT_EQ(form(env), whole ? bytes : untouched) << "cut at " << cut << ", big-endian " << big;
        }
    }
}

TEST(MultiPointEnvelope, RecordIndexesOutsideThePointsAreClamped)
{
    struct Case
    {
        int32_t sustain;
        int16_t loopStart, loopEnd;
    };
    for (Case c : { Case { 40, 1, 2 }, Case { 3, 30, 2 }, Case { 1, -5, 200 }, Case { -9, 1, 1 } }) {
        std::unique_ptr<VstMemoryStream> s(bigEndianStream());
        s->writeInt32(2);
        s->writeInt32(32);
        s->writeInt32(3);
        for (int32_t i = 0; i < 3; ++i) {
            s->writeDouble(0.1);
            s->writeDouble(0.5);
            s->writeDouble(0.0);
        }
        s->writeInt32(c.sustain);
        s->writeInt32(MultiPointEnvelope::kLoop);
        s->writeInt16(c.loopStart);
        s->writeInt16(c.loopEnd);
        s->writeInt32(-1);
        s->rewind();
        MultiPointEnvelope env;
        ASSERT_TRUE(env.read(*s));
        EXPECT_GE(env.getSustainPoint(), 0);
        EXPECT_LT(env.getSustainPoint(), 3);
        EXPECT_GE(env.getLoopStart(), 0);
        EXPECT_LT(env.getLoopStart(), 3);
        EXPECT_GE(env.getLoopEnd(), 0);
        EXPECT_LT(env.getLoopEnd(), 3);
        MPEProcessor p(kMpeRate);
        p.loadFrom(env);
        p.start(0);
        mpeRender(p, 44100);
        p.release(false);
        mpeRender(p, 200000, 4096);
        EXPECT_TRUE(p.isOff());
    }
}

TEST(MultiPointEnvelope, BinaryRecordWithTooManyPointsIsRefusedUnread)
{
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    s->writeInt32(2);
    s->writeInt32(32);
    s->writeInt32(1000000);
    s->rewind();
    MultiPointEnvelope env;
    EXPECT_FALSE(env.read(*s));
    EXPECT_EQ(env.getCount(), 4);
}

TEST(MultiPointEnvelope, TextFormRoundTripsToSixDecimals)
{
    MultiPointEnvelope env;
    env.insertPoint(1);
    MpePoint p { 0.123456, 0.654321, 0, -0.333333 };
    env.setPoint(1, &p);
    env.setMode(MultiPointEnvelope::kSync | MultiPointEnvelope::kTriplet | MultiPointEnvelope::kLoop);
    env.setLoopStart(1);
    env.setLoopEnd(2);
    RecordingPresetWriter w;
    env.store(w);
    ASSERT_EQ(w.elements.size(), 6u);
    EXPECT_EQ(w.elements[3].name, "Sustain");
    MultiPointEnvelope back;
    replayPreset(back, w.elements);
    back.validate();
    ASSERT_EQ(back.getCount(), env.getCount());
    EXPECT_EQ(back.getSustainPoint(), env.getSustainPoint());
    EXPECT_EQ(back.getMode(), env.getMode());
    EXPECT_EQ(back.getLoopStart(), 1);
    EXPECT_EQ(back.getLoopEnd(), 2);
    for (int32_t i = 0; i < env.getCount(); ++i) {
        EXPECT_NEAR(back.getPoint(i).duration, env.getPoint(i).duration, 1e-6);
        EXPECT_NEAR(back.getPoint(i).level, env.getPoint(i).level, 1e-6);
        EXPECT_NEAR(back.getPoint(i).curve, env.getPoint(i).curve, 1e-6);
    }
}

TEST(MultiPointEnvelope, PresetOfFortyPointsKeepsThirtyTwo)
{
    std::vector<RecordedElement> elements;
    for (int32_t i = 0; i < 40; ++i)
        elements.push_back({ i == 5 ? "Sustain" : "MpPoint", { { "duration", "2.5" }, { "level", "-1" }, { "bend", "9" } } });
    elements.push_back({ "Params", { { "mode", "loop" }, { "loopS", "99" }, { "loopE", "-4" } } });
    MultiPointEnvelope env;
    replayPreset(env, elements);
    EXPECT_EQ(env.getCount(), 32);
    EXPECT_EQ(env.getSustainPoint(), 5);
    EXPECT_DOUBLE_EQ(env.getPoint(0).duration, 1.0);
    EXPECT_DOUBLE_EQ(env.getPoint(0).level, 0.0);
    EXPECT_DOUBLE_EQ(env.getPoint(0).curve, 1.0);
    EXPECT_LT(env.getLoopStart(), 32);
    EXPECT_GE(env.getLoopEnd(), 0);
}

TEST(MultiPointEnvelope, SyncScalesTheTimeBaseByTempo)
{
    MultiPointEnvelope env;
    env.setMode(MultiPointEnvelope::kSync);
    MPEProcessor p(kMpeRate);
    p.loadFrom(env);
    p.setTempo(240.0); // half the time of 120 bpm
    p.start(0);
    mpeRender(p, 55040, 256);
    EXPECT_EQ(p.getState(), MPEProcessor::kRunning);
    mpeRender(p, 512, 256);
    EXPECT_EQ(p.getState(), MPEProcessor::kSustaining);
}

TEST(MultiPointEnvelope, SeekReportsTheValueInsideASegment)
{
    MultiPointEnvelope env;
    MpePoint a { 0.1, 0.0, 0, 0 };
    env.setPoint(0, &a); // 0 -> 1 over 44100 samples
    MPEProcessor p(kMpeRate);
    p.loadFrom(env);
    EXPECT_NEAR(p.start(22050), 0.5, 1e-9);
    EXPECT_NEAR(p.start(44100 + 100), 1.0, 1e-9); // inside the hold
    EXPECT_EQ(p.start(400000), 1.0);
    EXPECT_EQ(p.getState(), MPEProcessor::kSustaining);
}

TEST(MultiPointEnvelope, CurveTablesRunBetweenZeroAndOne)
{
    const float* slow = MultiPointEnvelope::getCurveTable(0.5);
    const float* fast = MultiPointEnvelope::getCurveTable(-0.5);
    EXPECT_FLOAT_EQ(slow[0], 0.0f);
    EXPECT_FLOAT_EQ(slow[2048], float(std::pow(0.5, 5.0)));
    EXPECT_NEAR(fast[0], 1.0f - slow[4095], 1e-7);
    EXPECT_GT(fast[100], slow[100]);
    EXPECT_EQ(MultiPointEnvelope::getCurveTable(0.0), slow);
}

TEST(MultiPointEnvelope, CopiedStateSurvivesTheNextSeek)
{
    MultiPointEnvelope env;
    MpePoint a { 0.1, 0.0, 0, 0 };
    env.setPoint(0, &a);
    MPEProcessor running(kMpeRate);
    running.loadFrom(env);
    running.start(0);
    mpeRender(running, 22050);
    MPEProcessor taken(kMpeRate);
    taken.copyState(running);
    taken.seek(0); // frozen: ignored
    EXPECT_DOUBLE_EQ(taken.getValue(), running.getValue());
    EXPECT_EQ(taken.getSegment(), running.getSegment());
    EXPECT_NEAR(taken.start(0), 0.0, 1e-12); // start unfreezes
}

// The value a block leaves inside a segment is taken only when asked for:
// it is the one a seek to that frame gives, to the bit, and a release starts
// from it, a copy takes it and a load drops it, as if it had been taken at
// once. Curved and straight attacks, left after blocks of several sizes, and
// a release left inside its own record.
TEST(MultiPointEnvelope, TheValueABlockLeavesIsTakenByReleaseCopyAndLoad)
{
    struct Case
    {
        double curve;
        int32_t frames;
    };
    static constexpr Case kCases[] = {{0.6, 1}, {0.6, 255}, {-1.0, 1000}, {0.0, 12345}, {-0.35, 20000}};
    static constexpr int32_t kBlocks[] = {256, 100, 7};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " frames " << c.frames);
        MultiPointEnvelope env;
        MpePoint a {0.05, 0.1, 0, c.curve}, b {0.002, 0.8, 0, -0.5}, r {0.01, 0.4, 0, 0.3};
        mpeSustainedAtThird(env, a, b, r);
        MPEProcessor played(kMpeRate);
        played.loadFrom(env);
        played.start(0);
        std::vector<float> run(256);
        for (int32_t done = 0, i = 0; done < c.frames; ++i) {
            const int32_t n = std::min(kBlocks[i % 3], c.frames - done);
            played.process(run.data(), n);
            done += n;
        }
        ASSERT_EQ(played.getSegment(), 0);
        MPEProcessor sought(kMpeRate);
        sought.loadFrom(env);
        sought.seek(c.frames);
        const double value = sought.getValue();
        const double left = played.getValue();
        EXPECT_EQ(std::memcmp(&value, &left, sizeof(double)), 0) << left << " " << value;

        MPEProcessor copied(kMpeRate);
        copied.copyState(played);
        EXPECT_EQ(copied.getValue(), value);
        // Both release from the value; the release record's block leaves its
        // own value, which a copy takes again.
        played.release(false);
        sought.release(false);
        std::vector<float> fromPlayed(300);
        std::vector<float> fromSought(300);
        played.process(fromPlayed.data(), 300);
        sought.process(fromSought.data(), 300);
        EXPECT_EQ(std::memcmp(fromPlayed.data(), fromSought.data(), 300 * sizeof(float)), 0);
        EXPECT_EQ(played.getValue(), sought.getValue());
        MPEProcessor releasing(kMpeRate);
        releasing.copyState(played);
        EXPECT_EQ(releasing.getValue(), played.getValue());
        played.process(fromPlayed.data(), 64);
        releasing.process(fromSought.data(), 64);
        EXPECT_EQ(std::memcmp(fromPlayed.data(), fromSought.data(), 64 * sizeof(float)), 0);

        // A new note's value is a new player's until it starts.
        played.loadFrom(env);
        EXPECT_EQ(played.getValue(), 0.0);
    }
}

TEST(MultiPointEnvelope, ZeroReleaseScalePassesOverTheRelease)
{
    MultiPointEnvelope env;
    env.insertPoint(3); // a further release segment before the end
    MpePoint p { 0.1, 0.5, 0, 0 };
    env.setPoint(3, &p);
    MPEProcessor player(kMpeRate);
    player.loadFrom(env);
    player.start(0);
    mpeRender(player, 1024);
    player.setReleaseScale(-1.0f); // -1 + 1 = 0
    player.release(false);
    float out[8];
    player.process(out, 8);
    EXPECT_TRUE(player.isOff());
    EXPECT_FLOAT_EQ(out[0], 0.5f); // the one sample of the further segment
    EXPECT_FLOAT_EQ(out[1], 0.0f);
}

TEST(MultiPointEnvelope, PresetWithoutParamsKeepsTheResetLoopStart)
{
    std::vector<RecordedElement> elements {
        { "MpPoint", { { "duration", "0.1" }, { "level", "0" } } },
        { "Sustain", { { "duration", "0.1" }, { "level", "1" } } },
        { "MpPoint", { { "duration", "0" }, { "level", "0" } } },
    };
    MultiPointEnvelope env;
    replayPreset(env, elements);
    EXPECT_EQ(env.getLoopStart(), 1);
    EXPECT_EQ(env.getLoopEnd(), 1);
    EXPECT_EQ(env.getSustainPoint(), 1);
}

namespace {

// An envelope as a binary record gives it: points, sustain, mode and loop
// exactly as written (then validated).
struct MpeShape
{
    const char* what;
    std::vector<MpePoint> points;
    int32_t sustain;
    int32_t mode;
    int16_t loopStart, loopEnd;
};

MultiPointEnvelope mpeFromShape(const MpeShape& shape)
{
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    s->writeInt32(2);
    s->writeInt32(32);
    s->writeInt32(int32_t(shape.points.size()));
    for (const MpePoint& p : shape.points) {
        s->writeDouble(p.duration);
        s->writeDouble(p.level);
        s->writeDouble(p.curve);
    }
    s->writeInt32(shape.sustain);
    s->writeInt32(shape.mode);
    s->writeInt16(shape.loopStart);
    s->writeInt16(shape.loopEnd);
    s->writeInt32(-1);
    s->rewind();
    MultiPointEnvelope env;
    EXPECT_TRUE(env.read(*s)) << shape.what;
    return env;
}

} // namespace

TEST(MultiPointEnvelope, TextFormStoresRestoresAndStoresTheSameAttributes)
{
    const std::vector<MpePoint> four { { 0.1, 0, 0, -0.5 }, { 0.25, 1, 0, 0.25 }, { 0.2, 0.75, 0, 0 }, { 0, 0, 0, 0.5 } };
    std::vector<MpePoint> many;
    for (int32_t i = 0; i < MultiPointEnvelope::kMaxPoints; ++i)
        many.push_back({ 0.01 * (i + 1), (i % 5) / 4.0, 0, (i % 3 - 1) * 0.5 });
    const MpeShape shapes[] = {
        { "loop from the first point", four, 2, MultiPointEnvelope::kLoop, 1, 2 },
        { "loop start 0", four, 2, MultiPointEnvelope::kLoop, 0, 2 },
        { "loop start at the sustain", four, 2, 0, 2, 2 },
        { "loop end before the sustain", four, 2, MultiPointEnvelope::kSync, 1, 1 },
        { "loop end 0", four, 2, 0, 1, 0 },
        { "sustain at the first point", four, 0, 0, 0, 0 },
        { "sustain at the last point", four, 3, MultiPointEnvelope::kTriplet | MultiPointEnvelope::kSync, 3, 3 },
        { "loop start after its end", four, 3, MultiPointEnvelope::kLoop, 3, 1 },
        { "two points", { { 0.5, 1, 0, 0 }, { 0, 0, 0, 0 } }, 0, 0, 1, 1 },
        { "thirty-two points", many, 20, MultiPointEnvelope::kLoop | MultiPointEnvelope::kSync, 7, 20 },
    };
    for (const MpeShape& shape : shapes) {
        MultiPointEnvelope env = mpeFromShape(shape);
        RecordingPresetWriter first;
        env.store(first);
        // As written, and with the settings before the points (each element
        // is read on its own, so their order must not matter).
        std::vector<RecordedElement> settingsFirst { first.elements.back() };
        settingsFirst.insert(settingsFirst.end(), first.elements.begin(), first.elements.end() - 1);
        for (const auto* order : { &first.elements, &settingsFirst }) {
            const char* how = order == &first.elements ? "as written" : "settings first";
            MultiPointEnvelope back;
            replayPreset(back, *order);
            RecordingPresetWriter second;
            back.store(second);
            ASSERT_EQ(second.elements.size(), first.elements.size()) << shape.what << ", " << how;
            for (size_t i = 0; i < first.elements.size(); ++i) {
                EXPECT_EQ(second.elements[i].name, first.elements[i].name) << shape.what << ", " << how << " " << i;
                EXPECT_EQ(second.elements[i].attributes, first.elements[i].attributes)
                    << shape.what << ", " << how << " " << i;
            }
        }
    }
}

TEST(MultiPointEnvelope, RecordsWithoutPointsAreRefusedAndReadToTheirEnd)
{
    // Each record of no points is followed by a marker that must come next.
    struct Case
    {
        const char* what;
        void (*write)(VstMemoryStream& s);
    };
    const Case cases[] = {
        { "version 2",
            [](VstMemoryStream& s) {
                s.writeInt32(2);
                s.writeInt32(32);
                s.writeInt32(0);
                s.writeInt32(0);
                s.writeInt32(MultiPointEnvelope::kLoop);
                s.writeInt16(1);
                s.writeInt16(2);
                s.writeInt32(-1);
            } },
        { "version 1",
            [](VstMemoryStream& s) {
                s.writeInt32(1);
                s.writeInt32(0);
                s.writeInt32(32);
                s.writeInt32(8);
                for (int32_t i = 0; i < 16; ++i)
                    s.writeDouble(0.5);
                for (int32_t i = 0; i < 4; ++i)
                    s.writeInt32(0);
            } },
        { "version 1, a negative count",
            [](VstMemoryStream& s) {
                s.writeInt32(1);
                s.writeInt32(-3);
                s.writeInt32(32);
                s.writeInt32(0);
                for (int32_t i = 0; i < 4; ++i)
                    s.writeInt32(0);
            } },
    };
    for (const Case& c : cases) {
        std::unique_ptr<VstMemoryStream> s(bigEndianStream());
        c.write(*s);
        s->writeInt32(0x4D41524B);
        s->rewind();
        MultiPointEnvelope env;
        EXPECT_FALSE(env.read(*s)) << c.what;
        EXPECT_EQ(env.getCount(), 4) << c.what;
        EXPECT_EQ(env.getSustainPoint(), 2) << c.what;
        int32_t marker = 0;
        EXPECT_TRUE(s->readInt32(marker)) << c.what;
        EXPECT_EQ(marker, 0x4D41524B) << c.what;
    }

    // One point is the least an envelope keeps, and a record of one is read.
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    s->writeInt32(2);
    s->writeInt32(32);
    s->writeInt32(1);
    s->writeDouble(0.5);
    s->writeDouble(1.0);
    s->writeDouble(0.0);
    s->writeInt32(0);
    s->writeInt32(0);
    s->writeInt16(1);
    s->writeInt16(2);
    s->writeInt32(-1);
    s->rewind();
    MultiPointEnvelope one;
    EXPECT_TRUE(one.read(*s));
    EXPECT_EQ(one.getCount(), 1);
    EXPECT_EQ(one.getSustainPoint(), 0);
    EXPECT_EQ(one.getLoopStart(), 0);
    EXPECT_EQ(one.getLoopEnd(), 0);
}

TEST(MultiPointEnvelope, EveryNthFrameIsTheFrameTheFullRunWrites)
{
    // Straight and curved segments, some shorter than a block, a loop or a
    // sustain, and a release: the grid's frames, the first and the last are
    // those of the full run, and the player ends in the same state.
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "loop" : "sustain");
        MultiPointEnvelope env;
        MpePoint a { 0.0003, 0.0, 0, 0.0 }, b { 0.0001, 1.0, 0, 0.6 }, c { 0.002, 0.3, 0, -0.4 }, d { 0.0005, 0.8, 0, 0 };
        env.setPoint(0, &a);
        env.setPoint(1, &b);
        env.setPoint(2, &c);
        env.setPoint(3, &d);
        if (loop) {
            env.setMode(MultiPointEnvelope::kLoop);
            env.setLoopStart(1);
            env.setLoopEnd(3);
        } else {
            env.setSustainPoint(2);
        }
        MPEProcessor full(kMpeRate);
        MPEProcessor grid(kMpeRate);
        full.loadFrom(env);
        grid.loadFrom(env);
        full.start(0);
        grid.start(0);
        static constexpr int32_t kBlocks[] = {256, 1, 100, 33, 7, 256, 64, 200};
        static constexpr int32_t kFirsts[] = {0, 32, 5, 40, -3, 31, 1, 12};
        std::vector<float> wanted(256);
        std::vector<float> picked(256);
        for (int32_t round = 0; round < 40; ++round) {
            const int32_t n = kBlocks[round % 8];
            const int32_t first = kFirsts[(round * 3) % 8];
            if (round == 30) {
                full.release(false);
                grid.release(false);
            }
            std::fill(picked.begin(), picked.end(), -9.0f);
            full.process(wanted.data(), n);
            grid.processEvery(picked.data(), n, first, 33);
            for (int32_t j = 0; j < n; ++j) {
                const bool onGrid = j == 0 || j == n - 1 || (j >= first && (j - first) % 33 == 0);
                if (onGrid) {
                    ASSERT_EQ(picked[size_t(j)], wanted[size_t(j)]) << "round " << round << " frame " << j;
                }
            }
            ASSERT_EQ(grid.getValue(), full.getValue()) << round;
            ASSERT_EQ(grid.getState(), full.getState()) << round;
            ASSERT_EQ(grid.getSegment(), full.getSegment()) << round;
        }
        EXPECT_TRUE(full.isOff());
    }
}

// Long curved segments (several frames to a table entry) at full and at
// partial strength, in blocks of any size: every frame is the one the
// frame-by-frame form gives (each frame on one of two interleaved grids).
TEST(MultiPointEnvelope, LongCurvedSegmentsPlayEveryFrameAsTheFrameByFrameForm)
{
    for (const double length : {0.0186, 0.19, 1.1}) {
        for (const double curve : {-1.0, 1.0, -0.35, 0.8}) {
            SCOPED_TRACE(testing::Message() << "length " << length << " curve " << curve);
            MultiPointEnvelope env;
            MpePoint a { 0.0001, 0.0, 0, 0.0 }, b { length, 1.0, 0, curve }, c { length / 2, 0.2, 0, -curve };
            mpeSustainedAtThird(env, a, b, c);
            MpeThreeWays ways(env);
            static constexpr int32_t kSizes[] = {256, 1, 100, 33, 7, 256, 64, 200, 255, 2};
            std::vector<float> wanted(256);
            const int32_t rounds = int32_t(length * 10.0 * kMpeRate * 1.6 / 117.0) + 20;
            for (int32_t round = 0; round < rounds; ++round) {
                const int32_t n = kSizes[round % 10];
                if (round == rounds * 2 / 3)
                    ways.release();
                ASSERT_NO_FATAL_FAILURE(ways.playAndCompare(wanted.data(), n, round));
            }
        }
    }
}

// Curved segments from just under the frames per table entry at which they
// play in runs to far above it, whole numbers of frames per entry among them,
// and straight ones as long, from a whole and from a fractional start frame,
// through the attack and the release, at the SoundFont import's decay curve
// among others, through the
// wider instruction set's loops and without them: every frame of each block
// (its own buffer, so a store past its end shows) is the one the
// frame-by-frame grids give.
TEST(MultiPointEnvelope, CurvedSegmentsOfEveryFramesPerEntryPlayAsFrameByFrame)
{
    constexpr double kFramesPerUnit = kMpeRate * 10.0;
    static constexpr int32_t kSizes[] = {256, 1, 17, 2, 255, 100, 3, 64, 250, 31};
    struct WideAgain
    {
        ~WideAgain() { MPEProcessor::allowWideRuns(true); }
    } wideAgain;
    for (const bool wide : {true, false}) {
        for (const double perEntry :
            {0.99, 1.0, 1.01, 1.7, 2.0, 2.99, 3.0, 3.2, 6.99, 7.0, 8.0, 11.0, 11.3, 16.0, 16.5, 25.0, 40.7}) {
            for (const double curve : {-1.0, 1.0, 0.6, -0.25, -0.9, 0.0}) {
                for (const double startFrames : {44.1, 100.0}) {
                    MPEProcessor::allowWideRuns(wide);
                    SCOPED_TRACE(testing::Message() << (wide ? "wide " : "") << "frames per entry " << perEntry
                                                    << " curve " << curve << " start " << startFrames);
                    const double length = perEntry * MultiPointEnvelope::kTableSize / kFramesPerUnit;
                    MultiPointEnvelope env;
                    MpePoint a { startFrames / kFramesPerUnit, 0.1, 0, 0.0 }, b { length, 0.9, 0, curve },
                        c { length / 3, 0.3, 0, -curve };
                    mpeSustainedAtThird(env, a, b, c);
                    MpeThreeWays ways(env);
                    const int32_t attack = int32_t(startFrames + perEntry * MultiPointEnvelope::kTableSize) + 300;
                    bool released = false;
                    int32_t played = 0;
                    for (int32_t round = 0; !ways.full.isOff(); ++round) {
                        ASSERT_LT(round, 100000);
                        const int32_t n = kSizes[round % 10];
                        if (!released && played >= attack) {
                            ways.release();
                            released = true;
                        }
                        std::vector<float> wanted(size_t(n), 0.0f);
                        ASSERT_NO_FATAL_FAILURE(ways.playAndCompare(wanted.data(), n, round));
                        played += n;
                    }
                    EXPECT_TRUE(released);
                    EXPECT_TRUE(ways.even.isOff());
                }
            }
        }
    }
}

// Curves at full strength of ten frames an entry and more, which the wider
// instruction set writes an entry at a time up to a block's last eight
// frames: blocks of eight frames and more, entered at many fractional frames
// (an entry may end on a block's first frames or its last eight), play every
// frame as the frame-by-frame grids give it.
TEST(MultiPointEnvelope, FullStrengthCurvesOfManyFramesAnEntryPlayEveryBlockAsFrameByFrame)
{
    constexpr double kFramesPerUnit = kMpeRate * 10.0;
    static constexpr int32_t kSizes[] = {8, 9, 256, 15, 16, 248, 23, 255, 64, 8};
    for (const double perEntry : {10.0, 13.7, 16.0, 29.9, 86.1}) {
        for (const double curve : {-1.0, 1.0}) {
            for (const double startFrames : {44.1, 57.37, 100.0, 161.93}) {
                SCOPED_TRACE(testing::Message()
                    << "frames per entry " << perEntry << " curve " << curve << " start " << startFrames);
                const double length = perEntry * MultiPointEnvelope::kTableSize / kFramesPerUnit;
                MultiPointEnvelope env;
                MpePoint a {startFrames / kFramesPerUnit, 0.1, 0, 0.0}, b {length, 0.9, 0, curve},
                    c {length / 5, 0.3, 0, -curve};
                mpeSustainedAtThird(env, a, b, c);
                MpeThreeWays ways(env);
                const int32_t attack = int32_t(perEntry * MultiPointEnvelope::kTableSize) / 2;
                bool released = false;
                int32_t played = 0;
                for (int32_t round = 0; !ways.full.isOff(); ++round) {
                    ASSERT_LT(round, 200000);
                    const int32_t n = kSizes[round % 10];
                    if (!released && played >= attack) {
                        ways.release();
                        released = true;
                    }
                    std::vector<float> wanted(size_t(n), 0.0f);
                    ASSERT_NO_FATAL_FAILURE(ways.playAndCompare(wanted.data(), n, round));
                    played += n;
                }
            }
        }
    }
}

// A block inside the segment the last one played takes the run that one
// took: a change of the rate, the tempo (synced), the attack or the release
// scale between two such blocks, inside a segment and inside the release,
// plays at the new length, as the frame-by-frame grids give it, for each
// kind of segment.
TEST(MultiPointEnvelope, ALengthChangedInsideASegmentPlaysAtTheNewLength)
{
    constexpr double kFramesPerUnit = kMpeRate * 10.0;
    struct Change
    {
        const char* name;
        void (*apply)(MPEProcessor&, int32_t);
    };
    static const Change kChanges[] = {
        {"rate", [](MPEProcessor& p, int32_t k) { p.setSampleRate(k == 0 ? 48000.0 : 40000.0); }},
        {"tempo", [](MPEProcessor& p, int32_t k) { p.setTempo(k == 0 ? 100.0 : 140.0); }},
        {"attack", [](MPEProcessor& p, int32_t k) { p.setAttackScale(k == 0 ? 0.5f : 0.7f); }},
        {"release", [](MPEProcessor& p, int32_t k) { p.setReleaseScale(k == 0 ? 0.5f : 0.8f); }},
    };
    for (const Change& change : kChanges) {
        for (const double perEntry : {16.3, 5.2}) {
            for (const double curve : {-1.0, -0.9, 0.0}) {
                SCOPED_TRACE(testing::Message()
                    << change.name << " frames per entry " << perEntry << " curve " << curve);
                const double length = perEntry * MultiPointEnvelope::kTableSize / kFramesPerUnit;
                MultiPointEnvelope env;
                env.setMode(MultiPointEnvelope::kSync);
                MpePoint a {length, 0.1, 0, curve}, b {length, 0.9, 0, curve}, c {length, 0.3, 0, curve};
                mpeSustainedAtThird(env, a, b, c);
                MpeThreeWays ways(env);
                const int32_t releaseAt = int32_t(perEntry * MultiPointEnvelope::kTableSize * 1.2) / 256;
                for (int32_t round = 0; !ways.full.isOff(); ++round) {
                    ASSERT_LT(round, 10000);
                    if (round == 5 || round == releaseAt + 5)
                        for (MPEProcessor* p : {&ways.full, &ways.even, &ways.odd})
                            change.apply(*p, round == 5 ? 0 : 1);
                    if (round == releaseAt)
                        ways.release();
                    std::vector<float> wanted(256, 0.0f);
                    ASSERT_NO_FATAL_FAILURE(ways.playAndCompare(wanted.data(), 256, round));
                }
            }
        }
    }
}

// Blocks longer than a kernel's: curves at full strength of a few frames a
// table entry play through the wider instruction set's loops as without
// them, to the bit, and end alike.
TEST(MultiPointEnvelope, LongBlocksOfFullStrengthCurvesPlayAsWithoutTheWideLoops)
{
    constexpr double kFramesPerUnit = kMpeRate * 10.0;
    struct WideAgain
    {
        ~WideAgain() { MPEProcessor::allowWideRuns(true); }
    } wideAgain;
    for (const double perEntry : {3.0, 4.15, 9.9}) {
        for (const double curve : {-1.0, 1.0}) {
            SCOPED_TRACE(testing::Message() << "frames per entry " << perEntry << " curve " << curve);
            MultiPointEnvelope env;
            MpePoint a {30.5 / kFramesPerUnit, 0.2, 0, 0.0},
                b {perEntry * MultiPointEnvelope::kTableSize / kFramesPerUnit, 0.95, 0, curve},
                c {0.0005, 0.1, 0, 0.0};
            mpeSustainedAtThird(env, a, b, c);
            MPEProcessor wide(kMpeRate);
            MPEProcessor plain(kMpeRate);
            for (MPEProcessor* p : {&wide, &plain}) {
                p->loadFrom(env);
                p->start(0);
            }
            static constexpr int32_t kSizes[] = {1000, 777, 4096, 263};
            for (int32_t round = 0; wide.getState() == MPEProcessor::kRunning; ++round) {
                ASSERT_LT(round, 1000);
                const int32_t n = kSizes[round % 4];
                std::vector<float> fromWide(static_cast<size_t>(n));
                std::vector<float> fromPlain(static_cast<size_t>(n));
                MPEProcessor::allowWideRuns(true);
                wide.process(fromWide.data(), n);
                MPEProcessor::allowWideRuns(false);
                plain.process(fromPlain.data(), n);
                ASSERT_EQ(std::memcmp(fromWide.data(), fromPlain.data(), size_t(n) * sizeof(float)), 0)
                    << "round " << round;
                ASSERT_EQ(wide.getValue(), plain.getValue()) << round;
            }
            EXPECT_EQ(plain.getState(), MPEProcessor::kSustaining);
        }
    }
}

// A player keeps a few points itself and more in its spill room: whichever
// room it plays from, the values are those of a player with room of its own,
// and a short envelope leaves the spill room untouched (a pool backs it only
// for the voices that need it).
TEST(MultiPointEnvelope, PlayerSpillsOnlyLongEnvelopes)
{
    auto shaped = [](int32_t points) {
        MultiPointEnvelope env;
        while (env.getCount() < points)
            env.insertPoint(-1);
        for (int32_t i = 0; i < env.getCount(); ++i) {
            MpePoint p = env.getPoint(i);
            p.duration = 0.0004 * (i + 1);
            p.level = (i % 3) * 0.4;
            p.curve = i % 2 ? 0.3 : 0.0;
            env.setPoint(i, &p);
        }
        env.setSustainPoint(env.getCount() - 2);
        return env;
    };
    constexpr uint8_t kUntouched = 0xA5;
    std::vector<MpePoint> spill(MultiPointEnvelope::kMaxPoints);
    std::memset(static_cast<void*>(spill.data()), kUntouched, spill.size() * sizeof(MpePoint));
    auto spillTouched = [&] {
        const auto* bytes = reinterpret_cast<const uint8_t*>(spill.data());
        for (size_t i = 0; i < spill.size() * sizeof(MpePoint); ++i)
            if (bytes[i] != kUntouched)
                return true;
        return false;
    };
    MPEProcessor pooled(kMpeRate, spill.data());
    for (int32_t points : {MPEProcessor::kOwnPoints, MPEProcessor::kOwnPoints + 1, 20}) {
        SCOPED_TRACE(points);
        const MultiPointEnvelope env = shaped(points);
        ASSERT_EQ(env.getCount(), points);
        MPEProcessor own(kMpeRate);
        own.loadFrom(env);
        own.start(0);
        pooled.loadFrom(env);
        pooled.start(0);
        const std::vector<float> expected = mpeRender(own, 4096);
        EXPECT_EQ(mpeRender(pooled, 4096), expected);
        own.release(false);
        pooled.release(false);
        EXPECT_EQ(mpeRender(pooled, 1024), mpeRender(own, 1024));
        EXPECT_EQ(spillTouched(), points > MPEProcessor::kOwnPoints);
    }
}

TEST(MultiPointEnvelope, FlatSegmentsPlayTheValueEachFrameWouldHave)
{
    // A flat segment fills its run at once: every frame, its sign of zero
    // included, is the level plus delta (a zero) times the position, and the
    // grids of every other frame, from 0 and from 1, read the same.
    for (const double level : {0.8, 0.0, -0.0, 1e-30, -0.25}) {
        SCOPED_TRACE(level);
        for (const double curve : {0.0, -0.5, 0.7}) {
            MultiPointEnvelope env;
            MpePoint a { 0.0001, level, 0, curve }, b { 0.0003, level, 0, curve }, c { 0.0002, 0.5, 0, 0 },
                d { 0.0005, 0.0, 0, 0 };
            env.setPoint(0, &a);
            env.setPoint(1, &b);
            env.setPoint(2, &c);
            env.setPoint(3, &d);
            env.setSustainPoint(3);
            MPEProcessor full(kMpeRate);
            MPEProcessor even(kMpeRate);
            MPEProcessor odd(kMpeRate);
            for (MPEProcessor* p : {&full, &even, &odd}) {
                p->loadFrom(env);
                p->start(0);
            }
            static constexpr int32_t kBlocks[] = {256, 7, 100, 33, 1, 64};
            std::vector<float> wanted(256);
            std::vector<float> a0(256);
            std::vector<float> a1(256);
            for (int32_t round = 0; round < 12; ++round) {
                const int32_t n = kBlocks[round % 6];
                full.process(wanted.data(), n);
                even.processEvery(a0.data(), n, 0, 2);
                odd.processEvery(a1.data(), n, 1, 2);
                // The first segment lasts 44.1 frames.
                const float flat = float(level + (level - level) * 0.5);
                for (int32_t j = 0; round == 0 && j < 44; ++j)
                    ASSERT_EQ(std::memcmp(&flat, &wanted[size_t(j)], sizeof(float)), 0) << j;
                for (int32_t j = 0; j < n; ++j) {
                    const float each = (j % 2 == 0 ? a0 : a1)[size_t(j)];
                    ASSERT_EQ(std::memcmp(&each, &wanted[size_t(j)], sizeof(float)), 0)
                        << "round " << round << " frame " << j << ": " << each << " " << wanted[size_t(j)];
                }
            }
        }
    }
}

TEST(MultiPointEnvelope, HeldFlatSegmentsPlayAlikeInBlocksOfAnySize)
{
    // A block that lies inside a flat segment is filled at once; one that
    // reaches past its end plays into the next segment. With segments of
    // whole frames (441 a thousandth), blocks of any size, longer than a
    // segment or ending on its end, give the frames, value, state and
    // segment of one frame at a time, through the release, and leave the
    // hold on its last frame.
    struct Case
    {
        double hold;  // the flat segment's duration
        double level; // its level
    };
    static constexpr Case kCases[] = {{0.001, 0.7}, {0.002, -0.0}, {0.003, 0.25}, {0.001, 0.0}};
    static constexpr int32_t kCuts[][6] = {{256, 256, 256, 256, 256, 256}, {1, 63, 64, 127, 255, 30},
        {441, 441, 3, 256, 17, 90}, {500, 1, 1, 700, 2, 256}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hold);
        MultiPointEnvelope env;
        MpePoint a { 0.001, 0.0, 0, 0.0 }, b { c.hold, c.level, 0, 0.0 }, d { 0.001, c.level, 0, 0.4 },
            e { 0.001, 0.3, 0, 0.0 };
        env.setPoint(0, &a);
        env.setPoint(1, &b);
        env.setPoint(2, &d);
        env.setPoint(3, &e);
        env.setSustainPoint(3);
        for (const auto& cut : kCuts) {
            MPEProcessor one(kMpeRate);
            MPEProcessor cuts(kMpeRate);
            for (MPEProcessor* p : {&one, &cuts}) {
                p->loadFrom(env);
                p->start(0);
            }
            std::vector<float> wanted(1);
            std::vector<float> got(1024);
            int32_t frame = 0;
            for (int32_t round = 0; round < 24; ++round) {
                if (round == 18) {
                    one.release(false);
                    cuts.release(false);
                }
                const int32_t n = cut[round % 6];
                cuts.process(got.data(), n);
                for (int32_t j = 0; j < n; ++j, ++frame) {
                    one.process(wanted.data(), 1);
                    ASSERT_EQ(std::memcmp(&wanted[0], &got[size_t(j)], sizeof(float)), 0)
                        << "frame " << frame << ": " << got[size_t(j)] << " for " << wanted[0];
                }
                ASSERT_EQ(cuts.getValue(), one.getValue()) << "frame " << frame;
                ASSERT_EQ(cuts.getState(), one.getState()) << "frame " << frame;
                ASSERT_EQ(cuts.getSegment(), one.getSegment()) << "frame " << frame;
                // Before the release the player is in the segment of the
                // next frame: the hold ends on its own frame.
                const int32_t holdEnd = 441 + int32_t(std::lround(c.hold * 441000.0));
                const int32_t segment = frame < 441 ? 0 : (frame < holdEnd ? 1 : 2);
                if (round < 18 && frame < holdEnd + 441) {
                    ASSERT_EQ(cuts.getSegment(), segment) << "frame " << frame;
                }
            }
        }
    }
}

namespace {

void mpeFlatBlocksAt(double held)
{
    SCOPED_TRACE(held);
    MultiPointEnvelope env;
    MpePoint a { 0.001, 0.0, 0, 0.0 }, b { 0.002, held, 0, 0.0 }, d { 0.001, held, 0, 0.4 }, e { 0.001, 0.3, 0, 0.0 };
    env.setPoint(0, &a);
    env.setPoint(1, &b);
    env.setPoint(2, &d);
    env.setPoint(3, &e);
    env.setSustainPoint(2);
    // Segments of 441 and 882 frames: blocks inside the hold, one ending on
    // its last frame, one of its last frame alone and ones reaching past it.
    struct Cuts
    {
        int32_t blocks[6];
        bool holdTaken; // whether a block lies inside the hold
    };
    static constexpr Cuts kCuts[] = {{{256, 256, 256, 256, 256, 256}, true}, {{100, 341, 881, 1, 440, 64}, true},
        {{441, 881, 2, 500, 700, 33}, true}, {{441, 882, 2, 500, 700, 33}, false}};
    for (const Cuts& cut : kCuts) {
        MPEProcessor written(kMpeRate);
        MPEProcessor taken(kMpeRate);
        for (MPEProcessor* p : {&written, &taken}) {
            p->loadFrom(env);
            p->start(0);
        }
        std::vector<float> wanted(1024);
        std::vector<float> got(1024);
        int32_t frame = 0;
        int32_t flatInHold = 0;
        int32_t flatSustained = 0;
        for (int32_t round = 0; round < 30; ++round) {
            if (round == 24) {
                written.release(false);
                taken.release(false);
            }
            const int32_t n = cut.blocks[round % 6];
            const int32_t segment = taken.getSegment();
            const bool sustaining = taken.getState() == MPEProcessor::kSustaining;
            written.process(wanted.data(), n);
            float level = -1.0f;
            const bool flat = taken.processFlat(level, n);
            if (flat) {
                for (int32_t j = 0; j < n; ++j)
                    ASSERT_EQ(std::memcmp(&level, &wanted[size_t(j)], sizeof(float)), 0)
                        << "frame " << frame + j << ": " << level << " for " << wanted[size_t(j)];
                flatInHold += segment == 1 && !sustaining ? 1 : 0;
                flatSustained += sustaining ? 1 : 0;
            } else {
                // Refused: only a block that does not hold one value (or
                // the sustain's own, which must be taken) is.
                ASSERT_FALSE(sustaining) << "frame " << frame;
                taken.process(got.data(), n);
                for (int32_t j = 0; j < n; ++j)
                    ASSERT_EQ(std::memcmp(&got[size_t(j)], &wanted[size_t(j)], sizeof(float)), 0)
                        << "frame " << frame + j;
            }
            // The released blocks are never flat.
            ASSERT_FALSE(round >= 24 && flat) << "frame " << frame;
            frame += n;
            const double takenValue = taken.getValue();
            const double writtenValue = written.getValue();
            ASSERT_EQ(std::memcmp(&takenValue, &writtenValue, sizeof(double)), 0)
                << "frame " << frame << ": " << takenValue << " for " << writtenValue;
            ASSERT_EQ(taken.getState(), written.getState()) << "frame " << frame;
            ASSERT_EQ(taken.getSegment(), written.getSegment()) << "frame " << frame;
        }
        EXPECT_EQ(flatInHold > 0, cut.holdTaken);
        EXPECT_GT(flatSustained, 0);
    }
}

} // namespace

TEST(MultiPointEnvelope, FlatBlocksGiveTheirValueWithoutARun)
{
    // A block that holds one value may be taken as that value alone: the
    // player then moves on as a written block moves it. Any other block is
    // refused with nothing changed, so the caller's written block plays as
    // it would have. The held level's bits come through, and a zero's sign
    // is the one the written block's sums give it.
    for (const double held : {0.6, -0.25, 1e-300, 0.0, -0.0})
        mpeFlatBlocksAt(held);
}

TEST(MultiPointEnvelope, HeldSegmentsFollowEveryChangeOfTheirLength)
{
    // A held segment's length is measured once and kept while the segment,
    // the rate and the tempo stay. Each block answers as a copy of the
    // player taken just before it, which measures afresh, across each
    // change that a length depends on (at the eleventh block, where the
    // hold has 640 of 2205 frames behind it and a halved one 1102.5).
    MultiPointEnvelope shorter;
    const MpePoint halved[4] = {{0.0025, 0.5, 0, 0.0}, {0.001, 0.5, 0, 0.3}, {0.001, 0.2, 0, 0.0},
        {0.001, 0.0, 0, 0.0}};
    for (int32_t i = 0; i < 4; ++i)
        shorter.setPoint(i, &halved[i]);
    shorter.setSustainPoint(2);
    struct Case
    {
        const char* name;
        MpePoint points[4];
        int32_t sustain;
        int32_t mode;
        bool released; // released on the first block
        std::function<void(MPEProcessor&)> change;
    };
    const Case cases[] = {
        {"a synced hold at twice the tempo", {{0.005, 0.5, 0, 0.0}, {0.001, 0.5, 0, 0.3}, {0.001, 0.2, 0, 0.0},
             {0.001, 0.0, 0, 0.0}}, 2, MultiPointEnvelope::kSync, false,
            [](MPEProcessor& p) { p.setTempo(240.0); }},
        {"half the rate", {{0.005, 0.5, 0, 0.0}, {0.001, 0.5, 0, 0.3}, {0.001, 0.2, 0, 0.0}, {0.001, 0.0, 0, 0.0}},
            2, 0, false, [](MPEProcessor& p) { p.setSampleRate(kMpeRate / 2); }},
        {"half the attack", {{0.005, 0.5, 0, 0.0}, {0.001, 0.5, 0, 0.3}, {0.001, 0.2, 0, 0.0}, {0.001, 0.0, 0, 0.0}},
            2, 0, false, [](MPEProcessor& p) { p.setAttackScale(0.5f); }},
        {"half the release of a hold after the release", {{0.001, 0.5, 0, 0.0}, {0.005, 0.5, 0, 0.0},
             {0.001, 0.5, 0, 0.0}, {0.001, 0.0, 0, 0.0}}, 0, 0, true,
            [](MPEProcessor& p) { p.setReleaseScale(0.5f); }},
        {"shorter points loaded", {{0.005, 0.5, 0, 0.0}, {0.001, 0.5, 0, 0.3}, {0.001, 0.2, 0, 0.0},
             {0.001, 0.0, 0, 0.0}}, 2, 0, false, [&](MPEProcessor& p) { p.loadFrom(shorter); }},
        {"a copy of a player on shorter points", {{0.005, 0.5, 0, 0.0}, {0.001, 0.5, 0, 0.3}, {0.001, 0.2, 0, 0.0},
             {0.001, 0.0, 0, 0.0}}, 2, 0, false, [&](MPEProcessor& p) {
                 MPEProcessor other(kMpeRate);
                 other.loadFrom(shorter);
                 other.start(0);
                 p.copyState(other);
             }},
        {"a longer hold after a shorter one", {{0.002, 0.5, 0, 0.0}, {0.005, 0.5, 0, 0.0}, {0.001, 0.5, 0, 0.3},
             {0.001, 0.0, 0, 0.0}}, 2, 0, false, [](MPEProcessor&) {}},
    };
    for (const Case& c : cases) {
        MultiPointEnvelope env;
        for (int32_t i = 0; i < 4; ++i)
            env.setPoint(i, &c.points[i]);
        env.setSustainPoint(c.sustain);
        env.setMode(c.mode);
        MPEProcessor p(kMpeRate);
        p.loadFrom(env);
        p.start(0);
        std::vector<float> got(64);
        std::vector<float> wanted(64);
        int32_t held = 0;
        for (int32_t block = 0; block < 48; ++block) {
            if (block == 0 && c.released)
                p.release(false);
            if (block == 10)
                c.change(p);
            MPEProcessor measured(kMpeRate);
            measured.copyState(p);
            float level = -1.0f;
            float measuredLevel = -1.0f;
            const bool taken = p.processFlat(level, 64);
            ASSERT_EQ(taken, measured.processFlat(measuredLevel, 64)) << c.name << ", block " << block;
            if (taken) {
                ASSERT_EQ(std::memcmp(&level, &measuredLevel, sizeof(float)), 0) << c.name << ", block " << block;
                held += block >= 10 ? 1 : 0;
            } else {
                p.process(got.data(), 64);
                measured.process(wanted.data(), 64);
                ASSERT_EQ(std::memcmp(got.data(), wanted.data(), sizeof(float) * 64), 0)
                    << c.name << ", block " << block;
            }
            const double value = p.getValue();
            const double measuredValue = measured.getValue();
            ASSERT_EQ(std::memcmp(&value, &measuredValue, sizeof(double)), 0) << c.name << ", block " << block;
            ASSERT_EQ(p.getSegment(), measured.getSegment()) << c.name << ", block " << block;
            ASSERT_EQ(p.getState(), measured.getState()) << c.name << ", block " << block;
        }
        // The hold went on after the change, until its new end.
        EXPECT_GE(held, 4) << c.name;
    }
}

namespace {

// The envelope's points as given (the last level and the last segment's
// shortest length as validate makes them).
void mpeShape(MultiPointEnvelope& env, const std::vector<MpePoint>& points, int32_t sustain)
{
    while (env.getCount() < int32_t(points.size()))
        env.insertPoint(env.getCount() - 1);
    while (env.getCount() > int32_t(points.size()))
        env.removePoint(0);
    for (size_t i = 0; i < points.size(); ++i)
        env.setPoint(int32_t(i), &points[i]);
    env.setSustainPoint(sustain);
    env.validate();
}

} // namespace

TEST(MultiPointEnvelope, OnlyAZeroThatNothingCanRaiseIsSilentForGood)
{
    // Durations in units of 10 s: 0.002 is 20 ms (882 frames).
    struct Case
    {
        const char* name;
        std::vector<MpePoint> points;
        int32_t sustain;
        int32_t before;  // frames played before a release (-1: none)
        int32_t after;   // frames played after it
        bool silent;
    };
    const std::vector<Case> cases = {
        { "held at a sustain of zero", { { 0.0005, 0, 0, 0 }, { 0.002, 1, 0, 0 }, { 0.01, 0, 0, 0 }, { 0, 0, 0, 0 } }, 2,
          3000, -1, true },
        { "a sustain above zero", { { 0.0005, 0, 0, 0 }, { 0.002, 1, 0, 0 }, { 0.01, 0.3, 0, 0 }, { 0, 0, 0, 0 } }, 2,
          3000, -1, false },
        { "a release that climbs again",
          { { 0.0005, 0, 0, 0 }, { 0.002, 1, 0, 0 }, { 0.01, 0, 0, 0 }, { 0.01, 0.5, 0, 0 }, { 0, 0, 0, 0 } }, 2, 3000,
          -1, false },
        { "a silent delay before the attack",
          { { 0.01, 0, 0, 0 }, { 0.0005, 0, 0, 0 }, { 0.002, 1, 0, 0 }, { 0.01, 0.5, 0, 0 }, { 0, 0, 0, 0 } }, 3, 1000,
          -1, false },
        { "a release into a long run of zeros",
          { { 0.0005, 0, 0.5, 0 }, { 0.002, 1, 0, 0 }, { 0.002, 0.5, -1, 0 }, { 1.0, 0, 0, 0 }, { 0, 0, 0, 0 } }, 2,
          1000, 2000, true },
        { "a release still on its way down",
          { { 0.0005, 0, 0.5, 0 }, { 0.002, 1, 0, 0 }, { 0.002, 0.5, -1, 0 }, { 1.0, 0, 0, 0 }, { 0, 0, 0, 0 } }, 2,
          1000, 100, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiPointEnvelope env;
        mpeShape(env, c.points, c.sustain);
        MPEProcessor p(kMpeRate);
        p.loadFrom(env);
        p.start(0);
        std::vector<float> out(size_t(std::max(c.before, c.after)), 0.0f);
        p.process(out.data(), c.before);
        if (c.after >= 0) {
            p.release(false);
            p.process(out.data(), c.after);
        }
        EXPECT_EQ(p.isSilentForGood(), c.silent) << "state " << p.getState() << ", value " << p.getValue();
        if (!c.silent)
            continue;
        // And it stays a zero through a release, slow or fast, and blocks.
        for (bool fast : { false, true }) {
            MPEProcessor copy(kMpeRate);
            copy.copyState(p);
            copy.release(fast);
            std::vector<float> rest(30000, 1.0f);
            copy.process(rest.data(), int32_t(rest.size()));
            for (float x : rest)
                ASSERT_EQ(x, 0.0f);
        }
    }
}

// A note released before anything started or played it starts and is
// released at once: the release runs from the level its start reaches, on a
// player whose last note ran to its end or stopped half way exactly as on a
// new one. A player positioned at its start (a note-off voice) still goes
// straight into the release from the sustain point.
TEST(MultiPointEnvelope, AReleaseBeforeTheStartReleasesFromTheStartOnAnyPlayer)
{
    // Durations in units of 10 s: 0.002 is 20 ms (882 frames).
    struct Case
    {
        const char* name;
        std::vector<MpePoint> points;
        int32_t sustain;
        double from; // the level the release starts from
    };
    const std::vector<Case> cases = {
        { "no attack", { { 0, 0, 0, 0 }, { 0.01, 0.8, 0, 0 }, { 0.002, 0.5, 0, 0 }, { 0, 0, 0, 0 } }, 2, 0.8 },
        { "two segments of no length", { { 0, 0, 0, 0 }, { 0, 0.3, 0, 0 }, { 0.01, 0.9, 0, 0 }, { 0.002, 0.5, 0, 0 },
              { 0, 0, 0, 0 } }, 3, 0.9 },
        { "an attack from zero", { { 0.001, 0, 0, 0 }, { 0.002, 1, 0, 0 }, { 0, 0, 0, 0 } }, 1, 0.0 },
        { "no attack into the sustain", { { 0, 0, 0, 0 }, { 0.002, 0.7, 0, 0 }, { 0, 0, 0, 0 } }, 1, 0.7 },
        { "a sustain at the first point", { { 0.002, 0.6, 0, 0 }, { 0, 0, 0, 0 } }, 0, 0.6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiPointEnvelope env;
        mpeShape(env, c.points, c.sustain);
        // played: frames of a note before this one (0: a new player; past
        // its release: a note that ended).
        auto releasedAtOnce = [&](int32_t played) {
            MPEProcessor p(kMpeRate);
            if (played > 0) {
                p.loadFrom(env);
                p.start(0);
                std::vector<float> before(static_cast<size_t>(played), 0.0f);
                p.process(before.data(), played / 2);
                p.release(false);
                p.process(before.data(), played - played / 2);
            }
            p.loadFrom(env);
            EXPECT_EQ(p.getValue(), 0.0) << "played " << played;
            p.release(false);
            EXPECT_EQ(p.getState(), MPEProcessor::kReleasing);
            EXPECT_DOUBLE_EQ(p.getValue(), c.from) << "played " << played;
            return mpeRender(p, 1024);
        };
        const std::vector<float> fresh = releasedAtOnce(0);
        EXPECT_FLOAT_EQ(fresh[0], float(c.from));
        EXPECT_NEAR(fresh[441], c.from / 2, 0.01);
        EXPECT_FLOAT_EQ(fresh[900], 0.0f);
        for (int32_t played : { 300, 5000 })
            EXPECT_TRUE(releasedAtOnce(played) == fresh) << "played " << played;

        MPEProcessor positioned(kMpeRate);
        positioned.loadFrom(env);
        positioned.seek(0);
        positioned.release(false);
        EXPECT_DOUBLE_EQ(positioned.getValue(), c.points[size_t(c.sustain)].level);
    }
}

// The first eight points live in the envelope, the others in room taken
// when a later point is first written: every path that writes points past
// the eighth takes it, and copies between short and long envelopes leave
// no stale point behind.
TEST(MultiPointEnvelope, LongEnvelopesKeepEveryPointAndShortOnesHoldOnlyEight)
{
    EXPECT_LT(sizeof(MultiPointEnvelope), size_t(MultiPointEnvelope::kMaxPoints) * sizeof(MpePoint))
        << "a zone's envelope of a few points holds no room for 32";
    MultiPointEnvelope longOne;
    while (longOne.getCount() < 20)
        longOne.insertPoint(-1);
    for (int32_t i = 0; i < longOne.getCount(); ++i) {
        // Values its text form holds exactly.
        MpePoint p { (i + 1) / 64.0, i / 32.0, 0.0, i % 2 ? 0.5 : -0.5 };
        longOne.setPoint(i, &p);
    }
    longOne.setSustainPoint(15);
    std::unique_ptr<VstMemoryStream> written(bigEndianStream());
    ASSERT_TRUE(longOne.write(*written));

    // Read, copied, assigned and restored from its text form: the same record.
    auto sameRecord = [&](const MultiPointEnvelope& e, const char* how) {
        std::unique_ptr<VstMemoryStream> again(bigEndianStream());
        ASSERT_TRUE(e.write(*again));
        EXPECT_EQ(streamBytes(*again), streamBytes(*written)) << how;
    };
    written->rewind();
    MultiPointEnvelope read;
    ASSERT_TRUE(read.read(*written));
    sameRecord(read, "read");
    sameRecord(MultiPointEnvelope(longOne), "copied");
    MultiPointEnvelope assigned;
    assigned.assign(longOne);
    sameRecord(assigned, "assigned");
    RecordingPresetWriter text;
    longOne.store(text);
    MultiPointEnvelope restored;
    replayPreset(restored, text.elements);
    sameRecord(restored, "restored");

    // A long envelope given a short one's points plays as the short one.
    const MultiPointEnvelope shortOne;
    assigned.assign(shortOne);
    ASSERT_EQ(assigned.getCount(), shortOne.getCount());
    MPEProcessor fromShort(kMpeRate), fromAssigned(kMpeRate);
    fromShort.loadFrom(shortOne);
    fromAssigned.loadFrom(assigned);
    fromShort.start(0);
    fromAssigned.start(0);
    EXPECT_EQ(mpeRender(fromAssigned, 4096), mpeRender(fromShort, 4096));
    // ... and its points past the short one's come back as new points.
    while (assigned.getCount() < 12)
        assigned.insertPoint(-1);
    EXPECT_DOUBLE_EQ(assigned.getPoint(10).level, 0.0);
    EXPECT_DOUBLE_EQ(assigned.getPoint(10).curve, 0.0);

    // Curves copy across all points.
    MultiPointEnvelope curves(longOne);
    for (int32_t i = 0; i < curves.getCount(); ++i)
        curves.setCurve(i, 0.25);
    MultiPointEnvelope target(longOne);
    target.assignCurves(curves);
    for (int32_t i = 0; i < target.getCount(); ++i)
        EXPECT_DOUBLE_EQ(target.getPoint(i).curve, 0.25) << i;
}
