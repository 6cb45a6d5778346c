/*
 * Checks how the stored counts of mono, stereo and surround outputs become channels, pins and
 * output elements, and how blocks, notes and render settings reach the voices. The output tests
 * store counts before the host opens, because the layout is expected to be in place once open
 * returns. The render tests then read the calls kept by the recording voices, often clearing them
 * first so that only the step under test is seen. Host messages and queued notes wait until the
 * next render, so a test has to render before it looks for them.
 */
#include "plugin_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace plugintest {

namespace {

// A host whose vendor text the instrument can read.
class OutputsTestVendorSampler : public VstSamplerEdit
{
public:
    using VstSamplerEdit::VstSamplerEdit;
    // Writes the text and its terminating zero into the caller's buffer, 10 bytes in all, and
    // returns true to say that a vendor is known.
    bool getHostVendorString(char* text) override
    {
        std::strcpy(text, "FXpansion");
        return true;
    }
};

// Copies one flag per output channel. The array carries no length of its own; getOutputCount(0),
// the total over all kinds of output, supplies it.
std::vector<uint8_t> outputsTestFlags(VstSampler* s)
{
    const uint8_t* f = s->getSingleChannelFlags();
    return std::vector<uint8_t>(f, f + s->getOutputCount(0));
}

} // namespace

TEST(PluginOutputs, DefaultsGiveNineStereoElementsAndAreWrittenToTheSettings)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    // Nine stereo groups of two channels make 18 outputs, and each group is one element.
    EXPECT_EQ(instrumentOf(host)->getNumOutputs(), 18);
    ASSERT_EQ(host.elementCount(aukit::kScopeOutput), 9u);
    EXPECT_EQ(host.elementCount(aukit::kScopeInput), 0u);
    for (uint32_t e = 0; e < 9; ++e) {
        aukit::StreamFormat f;
        ASSERT_EQ(host.streamFormat(aukit::kScopeOutput, e, f), 0);
        EXPECT_EQ(f.channelsPerFrame, 2u);
        EXPECT_TRUE(f.formatFlags & aukit::kFormatFlagNonInterleaved);
        aukit::Status s = 0;
        // A stereo element has no layout tags to offer: the list is empty and the property itself
        // is refused, not answered with a size of zero.
        EXPECT_TRUE(host.layoutTags(e, &s).empty());
        EXPECT_EQ(s, aukit::kInvalidProperty);
    }
    // Pins are counted from 0 but labelled from 1, and both pins of a pair share one label: pin 17
    // is the right half of "Bri 17+18". Index 18 is the first one refused.
    VstPinProperties pin;
    ASSERT_TRUE(instrumentOf(host)->getOutputProperties(0, &pin));
    EXPECT_STREQ(pin.label, "Bri 1+2");
    ASSERT_TRUE(instrumentOf(host)->getOutputProperties(17, &pin));
    EXPECT_STREQ(pin.label, "Bri 17+18");
    EXPECT_EQ(pin.flags, 3);
    EXPECT_EQ(pin.arrangementType, 1);
    EXPECT_FALSE(instrumentOf(host)->getOutputProperties(18, &pin));

    VstSettingsGroup group("Brisel 3");
    // The values start at -1, which no default uses, so a read that stored nothing would show.
    int32_t mono = -1, stereo = -1, surround = -1;
    ASSERT_TRUE(group.getInt("numMonoOutputs", mono));
    ASSERT_TRUE(group.getInt("numStereoOutputs", stereo));
    ASSERT_TRUE(group.getInt("num51Outputs", surround));
    EXPECT_EQ(mono, 0);
    EXPECT_EQ(stereo, 9);
    EXPECT_EQ(surround, 0);
}

TEST(PluginOutputs, AFivePointOneConfigurationIsOneSixChannelElementWithItsTag)
{
    Bundle bundle;
    // The arguments run mono, stereo, surround, so this is a single six-channel group.
    storeOutputCounts(0, 0, 1);
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    ASSERT_EQ(host.elementCount(aukit::kScopeOutput), 1u);
    aukit::StreamFormat f;
    ASSERT_EQ(host.streamFormat(aukit::kScopeOutput, 0, f), 0);
    EXPECT_EQ(f.channelsPerFrame, 6u);
    EXPECT_EQ(host.layoutTags(0), std::vector<uint32_t> { aukit::layoutTag(121, 6) });
    aukit::ChannelLayout layout;
    uint32_t size = sizeof layout;
    ASSERT_EQ(host.getProperty(aukit::kPropertyChannelLayout, aukit::kScopeOutput, 0, &layout, size), 0);
    EXPECT_EQ(layout.tag, aukit::layoutTag(121, 6));
    // One flag for each of the six channels; channels 0 and 4 are the ones not marked.
    EXPECT_EQ(outputsTestFlags(instrumentOf(host)), (std::vector<uint8_t> { 0, 1, 1, 1, 0, 1 }));
}

TEST(PluginOutputs, MixedOutputsGiveTheirPinsElementsAndSingleChannelFlags)
{
    Bundle bundle;
    storeOutputCounts(1, 1, 1);
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    VstSamplerEdit* s = instrumentOf(host);
    // The channels run stereo, mono, surround, although the counts are stored mono first. Here 0,
    // 0 is the stereo pair, 1 the mono output, and the last six are the same pattern as a lone
    // surround group has.
    EXPECT_EQ(outputsTestFlags(s), (std::vector<uint8_t> { 0, 0, 1, 0, 1, 1, 1, 0, 1 }));
    VstPinProperties pin;
    ASSERT_TRUE(s->getOutputProperties(2, &pin));
    EXPECT_STREQ(pin.label, "Bri 3");
    EXPECT_EQ(pin.flags, 1);
    EXPECT_EQ(pin.arrangementType, 0);
    // Compared with the stereo pins' 3 and the mono pin's 1, each surround pin also carries 4. The
    // two middle pins lack the 2, so they have 5 where the others have 7.
    const int32_t flags[] = { 7, 7, 5, 5, 7, 7 };
    for (int32_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(s->getOutputProperties(3 + i, &pin));
        EXPECT_STREQ(pin.label, "Bri 4-9");
        EXPECT_EQ(pin.flags, flags[i]) << i;
        EXPECT_EQ(pin.arrangementType, 15);
    }
    ASSERT_EQ(host.elementCount(aukit::kScopeOutput), 3u);
    // Elements follow the channel order: 2 + 1 + 6 = 9 channels in three elements.
    const uint32_t widths[] = { 2, 1, 6 };
    for (uint32_t e = 0; e < 3; ++e) {
        aukit::StreamFormat f;
        ASSERT_EQ(host.streamFormat(aukit::kScopeOutput, e, f), 0);
        EXPECT_EQ(f.channelsPerFrame, widths[e]);
    }
}

TEST(PluginOutputs, HostsThatTakeSixteenChannelsAndTheLogicHost)
{
    {
        Bundle bundle;
        // Nine stereo groups and one surround group make 18 + 6 = 24 channels. The instrument
        // keeps count of all of them but offers this host only 16.
        storeOutputCounts(0, 9, 1);
        aukit::TestHost host(&entryOf<OutputsTestVendorSampler>, description());
        ASSERT_EQ(host.open(), 0);
        EXPECT_EQ(instrumentOf(host)->getOutputCount(0), 24);
        EXPECT_EQ(instrumentOf(host)->getNumOutputs(), 16);
    }
    {
        Bundle bundle;
        // These counts would give 2 + 6 + 6 = 14 channels, yet this host must see the 18 channels
        // in nine elements that the defaults give.
        storeOutputCounts(2, 3, 1);
        aukit::TestHost::setIdentity("COM.APPLE.LOGIC.PRO", "9.1", "Apple");
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0);
        EXPECT_EQ(instrumentOf(host)->getNumOutputs(), 18);
        EXPECT_EQ(host.elementCount(aukit::kScopeOutput), 9u);
        // The identity is held outside the host object, so it is reset here or the tests that
        // follow would run under it.
        aukit::setHostIdentity({});
    }
}

TEST(PluginOutputs, SettingsOutsideTheBoundsAreKeptWithinThem)
{
    Bundle bundle;
    // A negative count is raised to 0 and an excessive one is cut to kMaxOutputGroups. Index 1
    // below reads the mono count and index 2 the stereo count.
    storeOutputCounts(-5, 100000, 0);
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    EXPECT_EQ(instrumentOf(host)->getOutputCount(1), 0);
    EXPECT_EQ(instrumentOf(host)->getOutputCount(2), VstSampler::kMaxOutputGroups);
}

TEST(PluginRender, ClearedOutputOfTheRightShapeAtEveryRateAndBlockSize)
{
    Bundle bundle;
    storeOutputCounts(1, 2, 1);
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    const uint32_t blocks[] = { 1, 64, 333, 512 };
    for (double rate : rates) {
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0);
        ASSERT_EQ(host.setSampleRate(rate), 0);
        ASSERT_EQ(host.setMaxFrames(512), 0);
        ASSERT_EQ(host.initialize(), 0);
        EXPECT_EQ(instrumentOf(host)->getSampleRate(), float(rate));
        EXPECT_EQ(instrumentOf(host)->getBlockSize(), 512);
        ASSERT_EQ(host.elementCount(aukit::kScopeOutput), 4u);
        // Two stereo elements come first, then the mono one, then the surround one.
        const uint32_t widths[] = { 2, 2, 1, 6 };
        for (uint32_t frames : blocks) {
            // A note and a parameter change are sent ahead of each block, so the zeros checked
            // below are those of a block with work to do.
            ASSERT_EQ(host.sendMidi(0x90, 60, 100, 0), 0);
            ASSERT_EQ(host.setParameter(0, 0.25f), 0);
            ASSERT_EQ(host.render(frames), 0) << rate << " " << frames;
            for (uint32_t e = 0; e < 4; ++e) {
                ASSERT_EQ(host.outputChannels(e), widths[e]);
                for (uint32_t c = 0; c < widths[e]; ++c)
                    for (uint32_t f = 0; f < frames; ++f)
                        ASSERT_EQ(host.output(e, c)[f], 0.0f) << rate << " " << frames << " " << e;
            }
        }
        // 512 frames, the maximum set above, was accepted; one frame more is refused. The refused
        // block must not reach the voices either, so the process records at the end number four,
        // one for each entry of blocks.
        EXPECT_EQ(host.render(513), aukit::kTooManyFramesToProcess);
        auto sets = recordsOf(voicesOf(host), { Call::sampleRate });
        ASSERT_FALSE(sets.empty());
        EXPECT_EQ(sets.back().value, rate);
        EXPECT_EQ(recordsOf(voicesOf(host), { Call::process }).size(), std::size(blocks));
    }
}

// A change of the rate, of the frames or an initialisation sets the voices
// up once, for the device's rate and frames as they are then.
TEST(PluginRender, EachRenderSettingsChangeSetsTheVoicesUpOnce)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    struct Step
    {
        const char* what;
        std::function<aukit::Status()> change;
        double rate;
        int32_t frames;
    };
    // The steps build on one another in a single host: the rate step expects the 333 frames set
    // before it, and the initialisation expects both earlier values. Changing their order changes
    // the expected numbers.
    const Step steps[] = {
        { "frames", [&] { return host.setMaxFrames(333); }, 44100.0, 333 },
        { "rate", [&] { return host.setSampleRate(48000.0); }, 48000.0, 333 },
        { "initialisation", [&] { return host.initialize(); }, 48000.0, 333 },
    };
    for (const Step& step : steps) {
        // Clearing before each step leaves only the records that this step causes, so exactly one
        // set-up can be demanded.
        voicesOf(host).clearRecords();
        ASSERT_EQ(step.change(), 0) << step.what;
        const auto sets = recordsOf(voicesOf(host), { Call::sampleRate });
        ASSERT_EQ(sets.size(), 1u) << step.what;
        EXPECT_EQ(sets[0].value, step.rate) << step.what;
        EXPECT_EQ(sets[0].data1, step.frames) << step.what;
    }
}

TEST(PluginRender, ResetRunsSuspendAndResume)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    ASSERT_EQ(host.initialize(), 0);
    // This note is still waiting when the reset arrives, as no block has been rendered since it
    // was queued.
    instrumentOf(host)->queueNote(0, 60, 100, true);
    voicesOf(host).clearRecords();
    aukit::ComponentCall c;
    c.selector = aukit::kSelectReset;
    ASSERT_EQ(host.call(c), 0);
    auto calls = recordsOf(voicesOf(host), { Call::killAllVoices, Call::resetAll });
    // The voices are killed first and reset last. The record in between is counted, but which of
    // the two calls it is stays open.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call, Call::killAllVoices);
    EXPECT_EQ(calls[2].call, Call::resetAll);
    ASSERT_EQ(host.render(64), 0);
    EXPECT_TRUE(recordsOf(voicesOf(host), { Call::noteOn }).empty()); // the queue was emptied
}

TEST(PluginRender, NotesFromTheHostReachTheInstrumentAtTheNextBlock)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    ASSERT_EQ(host.initialize(), 0);
    uint32_t noteId = 0;
    // Pitch and velocity lose their fractions, 60.7 to 60 and 100.9 to 100, and the note id handed
    // back is the pitch in use.
    ASSERT_EQ(host.startNote(2, 60.7f, 100.9f, 5, noteId), 0);
    EXPECT_EQ(noteId, 60u);
    ASSERT_EQ(host.stopNote(2, noteId, 9), 0);
    // Group 18 keeps its low four bits, 18 & 15 = 2, so the status byte is 0x92 again. The
    // negative pitch and the NaN velocity both become 0.
    ASSERT_EQ(host.startNote(18, -3.0f, NAN, 0, noteId), 0); // group keeps 4 bits
    EXPECT_EQ(noteId, 0u);
    EXPECT_EQ(host.sendMidi(0xB1, 7, 90, 3), 0);
    EXPECT_TRUE(recordsOf(voicesOf(host), { Call::midiEvent }).empty());
    ASSERT_EQ(host.render(32), 0);
    auto events = recordsOf(voicesOf(host), { Call::midiEvent });
    ASSERT_EQ(events.size(), 4u);
    // Each row is status byte, two data bytes and frame offset. The rows are in order of arrival,
    // not of offset: 5, 9, 0, 3.
    const int32_t expected[4][4] = { { 0x92, 60, 100, 5 }, { 0x82, 60, 0, 9 }, { 0x92, 0, 0, 0 }, { 0xB1, 7, 90, 3 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].channel, expected[i][0]) << i;
        EXPECT_EQ(events[i].data1, expected[i][1]) << i;
        EXPECT_EQ(events[i].data2, expected[i][2]) << i;
        EXPECT_EQ(events[i].offset, expected[i][3]) << i;
    }
}

// The kit's messages reach the engine as one typed call each, after the
// block's set-up, which runs once per block however many messages come.
TEST(PluginRender, EachBlockBeginsOnceAndEachHostMessageIsOneTypedCall)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    ASSERT_EQ(host.initialize(), 0);
    RecordingVoices& voices = voicesOf(host);
    // Opening and initialising have already left their marks, so both counters are read here and
    // only what follows is judged.
    const uint32_t begun = voices.getBlockBeginCount();
    const int32_t recorded = voices.recordCount();
    for (int32_t block = 0; block < 3; ++block) {
        ASSERT_EQ(host.sendMidi(0x90, 60, 100, 1), 0);
        ASSERT_EQ(host.sendMidi(0xB0, 1, 64, 2), 0);
        ASSERT_EQ(host.sendMidi(0xE0, 0, 80, 3), 0);
        ASSERT_EQ(host.sendMidi(0xD0, 20, 0, 4), 0);
        ASSERT_EQ(host.sendMidi(0x80, 60, 0, 5), 0);
        ASSERT_EQ(host.render(32), 0);
    }
    EXPECT_EQ(voices.getBlockBeginCount(), begun + 3);
    int32_t typed = 0;
    // Only message, process and pace records may follow. Three blocks of five messages give the 15
    // typed calls, so none is split, doubled or turned into another call.
    for (int32_t i = recorded; i < voices.recordCount(); ++i) {
        const Call c = voices.record(i).call;
        EXPECT_TRUE(c == Call::midiEvent || c == Call::process || c == Call::renderPace) << int(c);
        typed += c == Call::midiEvent ? 1 : 0;
    }
    EXPECT_EQ(typed, 15);
}

TEST(PluginRender, AFullHostMidiQueueDropsTheNewest)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    ASSERT_EQ(host.initialize(), 0);
    // Sends ten messages more than the capacity, using the index as the offset so that the
    // survivors can be told apart.
    for (int32_t i = 0; i < CPlugIn::kHostMidiQueueCapacity + 10; ++i)
        host.sendMidi(0x90, uint8_t(i & 0x7F), 1, uint32_t(i));
    ASSERT_EQ(host.render(16), 0);
    auto events = recordsOf(voicesOf(host), { Call::midiEvent });
    // The queue holds one message fewer than its capacity. The kept ones have offsets 0 to
    // capacity - 2, so the oldest survive and the last eleven are lost.
    ASSERT_EQ(events.size(), size_t(CPlugIn::kHostMidiQueueCapacity - 1));
    EXPECT_EQ(events.back().offset, CPlugIn::kHostMidiQueueCapacity - 2);
}

} // namespace plugintest
