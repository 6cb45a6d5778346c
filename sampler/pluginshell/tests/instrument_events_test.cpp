/*
 * Checks how events queued on the instrument reach its voices when the host renders a block, and
 * what audition playback and the tempo query give. A test queues notes, controllers, bends or
 * pedals through the sampler, renders, and then reads the voices' record, filtered by the kinds of
 * call it cares about. Queued entries wait until the next render, and several tests render once
 * more to show that they arrive only once. Audition tests look at the rendered output samples
 * instead.
 */
#include "plugin_test_support.h"

#include <gtest/gtest.h>

namespace plugintest {

namespace {

// An opened, initialised instrument with its stand-in's record cleared.
class InstrumentEvents : public ::testing::Test
{
protected:
    // The frame limit is set before initialising, and 512 covers the longest block rendered here,
    // 256. The record is cleared last so that opening leaves nothing in it. A failed assertion
    // here keeps the test body from running with a null sampler.
    void SetUp() override
    {
        ASSERT_EQ(host.open(), 0);
        ASSERT_EQ(host.setMaxFrames(512), 0);
        ASSERT_EQ(host.initialize(), 0);
        sampler = instrumentOf(host);
        voicesOf(host).clearRecords();
    }

    Bundle bundle;
    aukit::TestHost host { &VstSamplerEditEntry, description() };
    // Belongs to the opened host, so it must not be deleted or used after the host is gone.
    VstSamplerEdit* sampler = nullptr;
};

} // namespace

TEST_F(InstrumentEvents, AllQueuedNotesOfABlockArriveAndTheOneBeyondIsDropped)
{
    // The queue holds 128 entries, so the last one, number 128, is dropped rather than pushing out
    // an older one. Keys 0 to 127 arrive in order, and the velocities stay between 10 and 109,
    // inside the bounds.
    for (int32_t i = 0; i < 129; ++i)
        sampler->queueNote(i % 16, i, 10 + (i % 100), true);
    ASSERT_EQ(host.render(64), 0);
    auto notes = recordsOf(voicesOf(host), { Call::noteOn });
    ASSERT_EQ(notes.size(), 128u);
    for (int32_t i = 0; i < 128; ++i) {
        EXPECT_EQ(notes[i].channel, i % 16);
        EXPECT_EQ(notes[i].data1, std::min(i, 127));
        EXPECT_EQ(notes[i].offset, 0);
        EXPECT_EQ(notes[i].value, -1.0);
    }
    voicesOf(host).clearRecords();
    ASSERT_EQ(host.render(64), 0);
    EXPECT_TRUE(recordsOf(voicesOf(host), { Call::noteOn }).empty());
}

TEST_F(InstrumentEvents, QueuedValuesAreBoundedAndTheChannelIsKept)
{
    struct Case
    {
        // Keys are held to 0..127 and note-on velocities to 1..127, because a MIDI note-on with
        // velocity 0 means note-off. The channel is passed on as it is, even 20.
        int32_t channel, key, velocity;
        bool on;
        Call call;
        int32_t wantKey, wantVelocity;
    } cases[] = {
        { 0, 60, 0, true, Call::noteOn, 60, 1 },
        { 1, 200, 300, true, Call::noteOn, 127, 127 },
        { 2, -5, 64, true, Call::noteOn, 0, 64 },
        { 20, 61, -3, true, Call::noteOn, 61, 1 },
        { 3, 62, 0, false, Call::noteOff, 62, 0 },
    };
    for (const Case& c : cases)
        sampler->queueNote(c.channel, c.key, c.velocity, c.on);
    // Controller numbers and values are held to 0..127 too: 130 and -1 become 127 and 0, and -2
    // becomes 0.
    sampler->queueController(4, 130, -1);
    sampler->queueController(5, -2, 0);
    ASSERT_EQ(host.render(64), 0);
    auto events = recordsOf(voicesOf(host), { Call::noteOn, Call::noteOff, Call::releaseVelocity, Call::controlChange });
    // Four note-ons, a release velocity with its note-off, and two controller changes make eight.
    ASSERT_EQ(events.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].call, Call::noteOn);
        EXPECT_EQ(events[i].channel, cases[i].channel);
        EXPECT_EQ(events[i].data1, cases[i].wantKey);
        EXPECT_EQ(events[i].data2, cases[i].wantVelocity);
    }
    // Even a note-off queued with velocity 0 releases with 1/127.
    EXPECT_EQ(events[4].call, Call::releaseVelocity);
    EXPECT_DOUBLE_EQ(events[4].value, 1.0 / 127.0);
    EXPECT_EQ(events[5].call, Call::noteOff);
    EXPECT_EQ(events[5].data1, 62);
    EXPECT_EQ(events[6].data1, 127);
    EXPECT_EQ(events[6].data2, 0);
    EXPECT_EQ(events[7].data1, 0);
    EXPECT_EQ(events[7].data2, 0);
}

TEST_F(InstrumentEvents, AQueuedBendReachesItsChannelInOrderAndKeepsFourteenBits)
{
    struct Case
    {
        // The value is split into its low and high seven bits: 8292 is 64 * 128 + 100, so 100 and
        // 64, and bends by (8292 - 8192) / 8192. 16384 is first held to 16383, or 127 and 127; its
        // own low fourteen bits are all zero and would mean a full downward bend.
        int32_t channel, value;
        int32_t lsb, msb;
        double bend; // what the channel holds afterwards
    } cases[] = {
        { 3, 8192, 0, 64, 0.0 },
        { 3, 8192 + 100, 100, 64, 100.0 / 8192.0 },
        { 3, 0, 0, 0, -1.0 },
        { 3, 16384, 127, 127, 8191.0 / 8192.0 }, // the top stays an upward bend
        { 3, -7, 0, 0, -1.0 },
    };
    for (const Case& c : cases) {
        voicesOf(host).clearRecords();
        sampler->queueNote(c.channel, 60, 90, true);
        sampler->queuePitchBend(c.channel, c.value);
        ASSERT_EQ(host.render(16), 0);
        auto events = recordsOf(voicesOf(host), { Call::noteOn, Call::pitchBend });
        ASSERT_EQ(events.size(), 2u) << c.value;
        EXPECT_EQ(events[0].call, Call::noteOn);
        EXPECT_EQ(events[1].call, Call::pitchBend);
        EXPECT_EQ(events[1].channel, c.channel);
        EXPECT_EQ(events[1].data1, c.lsb) << c.value;
        EXPECT_EQ(events[1].data2, c.msb) << c.value;
        // An exact comparison works because division by 8192, a power of two, loses nothing in a
        // double.
        EXPECT_EQ(voicesOf(host).getChannelPitchBend(c.channel), c.bend) << c.value;
    }
    // Bends share the queue with notes: one block delivers them once.
    voicesOf(host).clearRecords();
    ASSERT_EQ(host.render(16), 0);
    EXPECT_TRUE(recordsOf(voicesOf(host), { Call::pitchBend }).empty());
}

TEST_F(InstrumentEvents, ANoteOffSetsTheReleaseVelocityFirst)
{
    sampler->queueNote(0, 40, 64, false);
    ASSERT_EQ(host.render(8), 0);
    auto events = recordsOf(voicesOf(host), { Call::noteOff, Call::releaseVelocity });
    ASSERT_EQ(events.size(), 2u);
    // The velocity goes to the voices as a call of its own, scaled to 64 / 127, before the
    // note-off it belongs to.
    EXPECT_EQ(events[0].call, Call::releaseVelocity);
    EXPECT_DOUBLE_EQ(events[0].value, 64.0 / 127.0);
    EXPECT_EQ(events[1].call, Call::noteOff);
}

TEST_F(InstrumentEvents, OnlyTheLastPedalChangeOfABlockIsApplied)
{
    struct Case
    {
        // A single request is kept for the whole instrument, not one per pedal or channel. In the
        // first row the sustain request is lost to the later sostenuto one, although they are
        // different pedals. Kind 3 names no pedal and applies nothing.
        std::vector<std::tuple<int32_t, int32_t, bool>> requests; // channel, kind, down
        std::vector<std::pair<Call, int32_t>> applied; // call, value
    } cases[] = {
        { { { 0, 0, true }, { 0, 1, true } }, { { Call::sostenutoPedal, 127 } } },
        { { { 3, 0, true }, { 3, 0, false } }, { { Call::sustainPedal, 0 } } },
        { { { 2, 2, true } }, { { Call::softPedal, 127 } } },
        { { { 2, 3, true } }, {} },
    };
    for (const Case& c : cases) {
        voicesOf(host).clearRecords();
        for (auto [channel, kind, down] : c.requests)
            sampler->setPendingPedal(channel, kind, down);
        ASSERT_EQ(host.render(16), 0);
        auto pedals = recordsOf(voicesOf(host), { Call::sustainPedal, Call::sostenutoPedal, Call::softPedal });
        ASSERT_EQ(pedals.size(), c.applied.size());
        for (size_t i = 0; i < pedals.size(); ++i) {
            EXPECT_EQ(pedals[i].call, c.applied[i].first);
            EXPECT_EQ(pedals[i].data1, c.applied[i].second);
            EXPECT_EQ(pedals[i].channel, std::get<0>(c.requests.back()));
        }
        voicesOf(host).clearRecords();
        ASSERT_EQ(host.render(16), 0);
        EXPECT_TRUE(recordsOf(voicesOf(host), { Call::sustainPedal, Call::sostenutoPedal, Call::softPedal }).empty());
    }
}

TEST_F(InstrumentEvents, PedalAndQueueComeBeforeTheRenderInTheBlockOrder)
{
    sampler->setMixdown(true);
    sampler->setPendingPedal(1, 0, true);
    sampler->queueNote(1, 60, 90, true);
    ASSERT_EQ(host.render(16), 0);
    // The pace is set first, offline because of the mixdown. The pedal and the queued note follow,
    // so that both already count in the sound made by the process call for these 16 frames.
    auto order = recordsOf(voicesOf(host), { Call::renderPace, Call::sustainPedal, Call::noteOn, Call::process });
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].call, Call::renderPace);
    EXPECT_EQ(order[0].data1, int32_t(RenderPace::Offline));
    EXPECT_EQ(order[1].call, Call::sustainPedal);
    EXPECT_EQ(order[2].call, Call::noteOn);
    EXPECT_EQ(order[3].call, Call::process);
    EXPECT_EQ(order[3].data1, 16);
}

TEST_F(InstrumentEvents, EntriesQueuedBeforeAResumeAreNeverDelivered)
{
    sampler->queueNote(0, 60, 90, true);
    // Resuming empties the queue, so a note left from before does not sound when playback starts
    // again.
    sampler->resume();
    ASSERT_EQ(host.render(16), 0);
    EXPECT_TRUE(recordsOf(voicesOf(host), { Call::noteOn }).empty());
    // Taking the peak load clears it.
    EXPECT_GE(sampler->takePeakLoad(), 0.0);
    EXPECT_EQ(sampler->takePeakLoad(), 0.0);
}

TEST_F(InstrumentEvents, MonoAuditionFeedsBothOutputsAndWideAuditionOnlyItsFirstTwo)
{
    const float mono[] = { 0.5f, -0.25f };
    // One channel, two frames and a gain of 2: 0.5 comes out as 1.0 and -0.25 as -0.5, the same on
    // both sides. After the last frame the audition is silent but still counts as playing until it
    // is stopped.
    ASSERT_TRUE(sampler->auditionData(mono, 1, 0, 0, 2, 2.0f, false));
    ASSERT_EQ(host.render(4, 0.0f), 0);
    EXPECT_EQ(host.output(0, 0)[0], 1.0f);
    EXPECT_EQ(host.output(0, 1)[0], 1.0f);
    EXPECT_EQ(host.output(0, 1)[1], -0.5f);
    EXPECT_EQ(host.output(0, 0)[2], 0.0f); // a non-looping audition ends silent
    EXPECT_TRUE(sampler->isAuditionPlaying());

    const float quad[] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // The samples are interleaved, four to a frame, so the frames are 1 2 3 4 and 5 6 7 8. The
    // first two of each go to the first output pair, and the second output stays silent.
    ASSERT_TRUE(sampler->auditionData(quad, 4, 0, 0, 2, 1.0f, false));
    ASSERT_EQ(host.render(2, 0.0f), 0);
    EXPECT_EQ(host.output(0, 0)[0], 1.0f);
    EXPECT_EQ(host.output(0, 1)[0], 2.0f);
    EXPECT_EQ(host.output(0, 0)[1], 5.0f);
    EXPECT_EQ(host.output(0, 1)[1], 6.0f);
    EXPECT_EQ(host.output(1, 0)[0], 0.0f);
    sampler->auditionStop();
    EXPECT_FALSE(sampler->isAuditionPlaying());
    EXPECT_EQ(sampler->getAuditionPosition(), 0);
}

TEST_F(InstrumentEvents, ALoopOfAHundredFramesRepeatsAcrossABlock)
{
    std::vector<float> ramp(200);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i);
    // Preparing and starting are separate steps: the caller fills the buffer while nothing plays,
    // so a render cannot pick up a half-filled one.
    float* buffer = sampler->auditionPrepare(200);
    ASSERT_TRUE(buffer);
    std::copy(ramp.begin(), ramp.end(), buffer);
    EXPECT_FALSE(sampler->isAuditionPlaying());
    // The loop runs from 0 up to but not including 100, so the second half of the buffer is never
    // heard. After 256 frames, two full rounds and 56 more, the position is 56.
    sampler->auditionStartPrepared(1, 0, 0, 100);
    ASSERT_EQ(host.render(256, 0.0f), 0);
    for (uint32_t f = 0; f < 256; ++f)
        ASSERT_EQ(host.output(0, 0)[f], float(f % 100)) << f;
    EXPECT_EQ(sampler->getAuditionPosition(), 56);
}

TEST_F(InstrumentEvents, AnEqualLoopLoopsTheWholeBufferAndWideFramesStayInside)
{
    const float two[] = { 1, 2, 3 };
    // Loop start and end are both 5, which is no usable range and even lies outside the three
    // frames, so the whole buffer repeats.
    ASSERT_TRUE(sampler->auditionData(two, 1, 5, 5, 3, 1.0f, true));
    ASSERT_EQ(host.render(7, 0.0f), 0);
    const float expected[] = { 1, 2, 3, 1, 2, 3, 1 };
    for (int f = 0; f < 7; ++f)
        EXPECT_EQ(host.output(0, 0)[f], expected[f]) << f;

    // 6 floats prepared, played as stereo: 3 frames, never a read past them.
    float* buffer = sampler->auditionPrepare(6);
    ASSERT_TRUE(buffer);
    for (int i = 0; i < 6; ++i)
        buffer[i] = float(i + 1);
    // Played as stereo, the six floats make frames 1 2, 3 4 and 5 6. The right side ends with 6 at
    // frame 2, and frame 3 is silent.
    sampler->auditionStartPrepared(2, 0, 0, 0);
    ASSERT_EQ(host.render(8, 0.0f), 0);
    EXPECT_EQ(host.output(0, 1)[2], 6.0f);
    EXPECT_EQ(host.output(0, 0)[3], 0.0f);
    // Zero channels or zero frames are refused, and afterwards nothing counts as playing, although
    // the stereo audition was not stopped by hand.
    EXPECT_FALSE(sampler->auditionData(two, 0, 0, 0, 3, 1.0f, false));
    EXPECT_FALSE(sampler->auditionData(two, 1, 0, 0, 0, 1.0f, false));
    EXPECT_FALSE(sampler->isAuditionPlaying());
}

TEST_F(InstrumentEvents, TempoComesFromTheHostUnlessTheGlobalTempoIsChosen)
{
    aukit::HostCallbacks callbacks;
    callbacks.beatAndTempo = [](void*, double* beat, double* tempo) {
        *beat = 12.5;
        *tempo = 96.0;
        return aukit::kNoErr;
    };
    ASSERT_EQ(host.setHostCallbacks(callbacks), 0);
    // Starts at -1 so that the 0.0 expected below can only have been written by the call.
    double position = -1;
    EXPECT_EQ(sampler->getTempoAndPosition(position), 120.0f); // no event list seen yet
    EXPECT_EQ(position, 0.0);
    // The callbacks alone do not change the answer, which is still 120 at position 0. Only after
    // this event has gone through a render do the host's 96 and 12.5 appear.
    ASSERT_EQ(host.sendMidi(0x90, 60, 1, 0), 0);
    ASSERT_EQ(host.render(8), 0);
    EXPECT_EQ(sampler->getTempoAndPosition(position), 96.0f);
    EXPECT_EQ(position, 12.5);
    // A chosen global tempo replaces the host's tempo and also its position, which goes back to 0.
    sampler->setGlobalTempo(140.0f, true);
    EXPECT_EQ(sampler->getTempoAndPosition(position), 140.0f);
    EXPECT_EQ(position, 0.0);
}

} // namespace plugintest
