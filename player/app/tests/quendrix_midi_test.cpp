#include "midi_test_support.h"

#include "framework/core/fdefaults.h"
#include "platform/vst2/vst2.h"
#include "player/app/pmidiinterface.h"
#include "player/app/quendrixmidi.h"
#include "player/devices/pstudio.h"

#include <gtest/gtest.h>

namespace {

class MidiQueue : public ::testing::Test
{
protected:
    void post(int32_t status, int32_t d1, int32_t d2, double time = -1.0)
    {
        auto* e = new PMidiEvent(status, d1, d2);
        e->setTime(time);
        queue->getInput()->receiveEvent(e);
        e->decRef();
    }
    std::vector<std::string> drain(int32_t maximum = QuendrixMidi::kMaxPerBuffer,
                                   double until = std::numeric_limits<double>::infinity())
    {
        int32_t n = queue->drainEvents(block.events(), maximum, until);
        EXPECT_EQ(n, block.count());
        std::vector<std::string> out;
        for (int32_t i = 0; i < n; ++i) {
            const VstMidiEvent& r = block.at(i);
            EXPECT_EQ(r.deltaFrames, 0);
            char text[16];
            snprintf(text, sizeof text, "%02X %02X %02X", uint8_t(r.midiData[0]), uint8_t(r.midiData[1]),
                     uint8_t(r.midiData[2]));
            out.push_back(text);
        }
        return out;
    }
    // The block's first n events as "status data1 @frame".
    std::vector<std::string> framed(int32_t n) const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < n; ++i) {
            char text[32];
            snprintf(text, sizeof text, "%02X %02X @%d", uint8_t(block.at(i).midiData[0]),
                     uint8_t(block.at(i).midiData[1]), block.at(i).deltaFrames);
            out.push_back(text);
        }
        return out;
    }
    void TearDown() override { queue->decRef(); }

    QuendrixMidi* queue = new QuendrixMidi;
    QuendrixMidiBlock block { QuendrixMidi::kMaxPerBuffer };
};

} // namespace

TEST_F(MidiQueue, ASoundingKeyEndsBeforeItStartsAgain)
{
    post(0x90, 60, 100);
    post(0x90, 60, 100);
    EXPECT_EQ(drain(), (std::vector<std::string> { "90 3C 64", "80 3C 00", "90 3C 64" }));
    EXPECT_TRUE(queue->isSounding(0, 60));

    // Velocity 0 clears a sounding key and passes unchanged.
    post(0x90, 60, 0);
    EXPECT_EQ(drain(), (std::vector<std::string> { "90 3C 00" }));
    EXPECT_FALSE(queue->isSounding(0, 60));
    // On a silent key it marks it sounding.
    post(0x92, 61, 0);
    drain();
    EXPECT_TRUE(queue->isSounding(2, 61));
    queue->clearNoteTable();
    EXPECT_FALSE(queue->isSounding(2, 61));
}

TEST_F(MidiQueue, TimeOrderWithEqualTimesInArrivalOrder)
{
    post(0x90, 1, 1, 2.0);
    post(0x90, 2, 1, 1.0);
    post(0x90, 3, 1, 1.0);
    EXPECT_EQ(drain(), (std::vector<std::string> { "90 02 01", "90 03 01", "90 01 01" }));
    EXPECT_EQ(queue->countWaiting(), 0);
}

TEST_F(MidiQueue, ABufferTakesAtMost4096AndDropsTheRest)
{
    for (int32_t i = 0; i < 5000; ++i)
        post(0xB0, 7, i & 127, double(i));
    EXPECT_EQ(drain().size(), 4096u);
    EXPECT_EQ(queue->countWaiting(), 0);
    EXPECT_EQ(queue->countDropped(), 5000 - 4096) << "what a buffer could not take is counted";
    EXPECT_TRUE(drain().empty());

    // A maximum of 1 with a sounding key writes only the note-off.
    post(0x90, 60, 100);
    drain();
    post(0x90, 60, 90);
    post(0xB0, 1, 1);
    EXPECT_EQ(drain(1), (std::vector<std::string> { "80 3C 00" }));
    EXPECT_EQ(queue->countDropped(), 5000 - 4096 + 2) << "the note-on behind its note-off and the controller";
    EXPECT_TRUE(drain().empty());
}

TEST_F(MidiQueue, EventsLaterThanTheBufferWait)
{
    post(0x90, 1, 1, 0.5);
    post(0x90, 2, 1, 0.01);
    post(0x90, 3, 1, -1.0);
    EXPECT_EQ(drain(QuendrixMidi::kMaxPerBuffer, 0.1), (std::vector<std::string> { "90 03 01", "90 02 01" }));
    EXPECT_EQ(queue->countWaiting(), 1);
    EXPECT_TRUE(drain(QuendrixMidi::kMaxPerBuffer, 0.2).empty());
    EXPECT_EQ(drain(QuendrixMidi::kMaxPerBuffer, 0.5), (std::vector<std::string> { "90 01 01" }));
}

// Live MIDI at a buffer that starts at 10.0 s and lasts 5.8 ms: what came
// before sounds now; what is stamped inside the buffer's own span waits for
// the next one; a stamp far ahead is of another clock and sounds now.
TEST_F(MidiQueue, EventsStampedInsideTheBufferWaitForTheNext)
{
    const double start = 10.0, span = 256 / 44100.0;
    auto drainBefore = [&](double at) {
        block.events()->numEvents = queue->drainEventsBefore(block.events()->events, QuendrixMidi::kMaxPerBuffer, at,
                                                             span, 256);
        std::vector<int32_t> keys;
        for (int32_t i = 0; i < block.count(); ++i)
            keys.push_back(block.at(i).midiData[1]);
        return keys;
    };
    post(0x90, 1, 1, 9.999);
    post(0x90, 2, 1, start);
    post(0x90, 3, 1, start + span / 2);
    post(0x90, 4, 1, start + 3.0);
    post(0x90, 5, 1, -1.0);
    EXPECT_EQ(drainBefore(start), (std::vector<int32_t> { 5, 1, 4 }));
    EXPECT_EQ(queue->countWaiting(), 2);
    EXPECT_EQ(drainBefore(start + span), (std::vector<int32_t> { 2, 3 }));
    EXPECT_EQ(queue->countWaiting(), 0);
}

// Live MIDI of a 256-frame cycle sounds in the buffer after it, each event
// at the frame it had in its cycle, so an even rhythm stays even: a note
// sounding again still ends at the frame it starts again, an event older
// than the cycle goes at the start, and none goes before the one ahead.
TEST_F(MidiQueue, LiveEventsKeepTheirFrameInTheCycleTheyCameIn)
{
    constexpr double kRate = 44100;
    constexpr int32_t kFrames = 256;
    const double start = 10.0, span = kFrames / kRate, cycle = start - span;
    auto at = [&](double base, double frame) { return base + frame / kRate; };
    post(0x90, 60, 100, at(cycle, 37));
    post(0xB0, 7, 90, at(cycle, 100.4));
    post(0x90, 60, 100, at(cycle, 200));
    post(0x90, 61, 100, at(cycle, -10));
    post(0x90, 62, 100, -1.0);
    post(0x90, 63, 100, at(start, 5));
    post(0x90, 64, 100, start + 3.0);
    auto buffer = [&](double from) {
        return framed(queue->drainEventsBefore(block.events()->events, QuendrixMidi::kMaxPerBuffer, from, span, kFrames));
    };
    EXPECT_EQ(buffer(start), (std::vector<std::string> { "90 3E @0", "90 3D @0", "90 3C @37", "B0 07 @100",
                                                          "80 3C @200", "90 3C @200", "90 40 @200" }));
    EXPECT_EQ(buffer(start + span), (std::vector<std::string> { "90 3F @5" }));
    EXPECT_EQ(queue->countWaiting(), 0);
}

// Times on the device's frame clock: each event lands at its own frame
// inside the 512-frame buffer it falls in.
TEST_F(MidiQueue, EventsSoundAtTheirOwnFrameInsideTheBuffer)
{
    constexpr double kRate = 44100;
    auto at = [&](double frame) { return frame / kRate; };
    post(0x90, 1, 1, -1.0);
    post(0x90, 60, 100, at(100));
    post(0x90, 2, 1, at(1000));
    post(0x90, 3, 1, at(1023.4));
    post(0x90, 4, 1, at(1023.6));
    post(0x90, 60, 100, at(1200));
    auto buffer = [&](int64_t index) {
        QuendrixBufferFrames frames;
        frames.first = index * 512;
        frames.frames = 512;
        frames.sampleRate = kRate;
        return framed(queue->drainEventsAt(block.events(), QuendrixMidi::kMaxPerBuffer, frames));
    };
    EXPECT_EQ(buffer(0), (std::vector<std::string> { "90 01 @0", "90 3C @100" }));
    // Late for its buffer: at the start of the next one.
    post(0x90, 5, 1, at(10));
    EXPECT_EQ(buffer(1), (std::vector<std::string> { "90 05 @0", "90 02 @488", "90 03 @511" }));
    // The note-off of a key that sounds goes with the note-on that ends it.
    EXPECT_EQ(buffer(2), (std::vector<std::string> { "90 04 @0", "80 3C @176", "90 3C @176" }));
    // The records are reused: a drain without times puts every event at 0.
    post(0x80, 60, 0);
    EXPECT_EQ(drain(), (std::vector<std::string> { "80 3C 00" }));
}

// The song is played up to the last nanosecond that rounds into the buffer.
TEST(QuendrixBufferFramesTest, TheLastDueTimeIsTheBuffersLast)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int64_t first : { int64_t(0), int64_t(512), int64_t(22016), int64_t(3600) * 96000 + 7 }) {
            QuendrixBufferFrames frames;
            frames.first = first;
            frames.frames = 512;
            frames.sampleRate = rate;
            const int64_t last = frames.lastDueNanos();
            EXPECT_TRUE(frames.isDue(double(last) / 1e9)) << rate << " " << first;
            EXPECT_FALSE(frames.isDue(double(last + 1) / 1e9)) << rate << " " << first;
            EXPECT_EQ(frames.offsetOf(double(last) / 1e9), 511);
        }
}

TEST_F(MidiQueue, OnlyMessagesForThePlugInAreQueued)
{
    auto* sysex = new PSysexEvent;
    sysex->appendBytes("\xF0\x01\xF7", 3);
    queue->getInput()->receiveEvent(sysex);
    sysex->decRef();
    post(0xF8, 0, 0);
    EXPECT_EQ(drain(), (std::vector<std::string> { "F8 00 00" }));
}

TEST_F(MidiQueue, ResetMidiQueuesTheResets)
{
    queue->resetMidi();
    std::vector<std::string> got = drain();
    ASSERT_EQ(got.size(), 112u);
    EXPECT_EQ(got.front(), "B0 01 00");
    EXPECT_EQ(got.back(), "EF 00 40");
}

TEST_F(MidiQueue, TheConnectedPortIsRememberedByName)
{
    PlayerHome home;
    auto* studio = new PStudio;
    auto* merged = new PMergedMidiInput;
    ASSERT_TRUE(studio->addDevice(merged, 0x82));
    gDefaultPool->setString(QuendrixMidi::kSettingsGroup, QuendrixMidi::kPortKey, "All MIDI Inputs");
    EXPECT_TRUE(queue->connectConfiguredInput());
    EXPECT_TRUE(queue->getInput()->isConnectedTo(merged->getOutputPort()));

    // An event from a source reaches the queue through "All MIDI Inputs".
    auto* box = new PMidiInterface("Box");
    auto* socket = new PMidiInSocket(box, "5");
    box->addOutput(socket, true);
    runMainLoopStep();
    auto* e = new PMidiEvent(0x90, 70, 70);
    socket->sendEvent(e);
    e->decRef();
    EXPECT_EQ(drain(), (std::vector<std::string> { "90 46 46" }));

    queue->disconnect();
    EXPECT_EQ(queue->getInput(), nullptr);
    EXPECT_STREQ(gDefaultPool->getString(QuendrixMidi::kSettingsGroup, QuendrixMidi::kPortKey), "All MIDI Inputs");
    box->decRef();
    studio->removeAllDevices();
    studio->decRef();
    runMainLoopStep();

    // A name that matches nothing leaves the input alone; the next quit stores "".
    auto* other = new QuendrixMidi;
    gDefaultPool->setString(QuendrixMidi::kSettingsGroup, QuendrixMidi::kPortKey, "Gone");
    EXPECT_FALSE(other->connectConfiguredInput());
    other->disconnect();
    EXPECT_STREQ(gDefaultPool->getString(QuendrixMidi::kSettingsGroup, QuendrixMidi::kPortKey), "");
    other->decRef();
    gDefaultPool->removeDefaults(QuendrixMidi::kSettingsGroup, 0);
    gDefaultPool->removeDefaults(PMergedMidiInput::kName, 0);
}
