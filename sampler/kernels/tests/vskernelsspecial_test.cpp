// The kernels voice start picks outside the table: the choice as voice start
// makes it, the fast path against the table kernel of its group, and what
// the single-row and Raw Play kernels do that the table kernels do not.
#include "sampler/kernels/vskernelsmulti.h"
#include "sampler/engine/tests/vstsamplervoicetesthelpers.h"
#include "sampler/kernels/vskernelframe.h"
#include "sampler/engine/vskernels.h"
#include "sampler/engine/vstsamplervoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using VsSpecialM = VsVoiceModMatrix;

// The table member of a filter kind, channel count and row count: the
// zone group the voice would play without the fast path.
VsRenderKernel vsSpecialTestTable(VsKernelFilter filter, int32_t channels, int32_t rows)
{
    // One channel is layout 0, two are layout 1 and any other count is layout 2. A ladder voice
    // with 6 channels therefore reads kLadder[2] and plays group 8; the vendor groups run the
    // other way, from 11 for mono down to 9.
    const int32_t layout = channels == 1 ? 0 : (channels == 2 ? 1 : 2);
    static constexpr int32_t kTwoPole[3] = {1, 4, 7};
    static constexpr int32_t kLadder[3] = {2, 5, 8};
    static constexpr int32_t kVendor[3] = {11, 10, 9};
    const int32_t group = filter == VsKernelFilter::ladder
                              ? kLadder[layout]
                              : (filter == VsKernelFilter::vendor ? kVendor[layout] : kTwoPole[layout]);
    return kernelTable(kernelTableBlock(group), rows);
}

// Shared ground of the kernel tests: helpers that write the sample, zone and engine settings, and
// renderBlock, which collects what a voice plays. The settings have to be in place before
// startVoice, because the start picks the kernel from them.
class VsSpecialFixture : public VoiceFixture
{
public:
    VsSpecialFixture()
    {
        // 1024 frames is the longest block the tests render and the spacing of the buffers in
        // renderBlock. Eight outputs give each channel of the widest sample here a bus.
        render.setSampleRate(44100.0, 1024);
        engine.outputCount = 8;
    }

    // The frames are interleaved, so the frame count is the size divided by the channels, which
    // must not be zero. sampleEnd is the index of the last frame: 600 floats in one channel give
    // 599, 4000 floats in two channels give 1999.
    void setSample(const std::vector<float>& frames, int32_t channels)
    {
        sample = frames;
        stream->channels = channels;
        zone->channelCount = channels;
        zone->sampleEnd = double(frames.size() / size_t(channels)) - 1;
    }
    // A sample of `length` frames, each channel its own slow curve.
    void setCurves(int32_t channels, int32_t length)
    {
        // Pushing every channel of frame i before frame i + 1 gives the interleaved order
        // setSample expects. Channel c starts at phase c and advances by 0.031 * (c + 1) per
        // frame, so channels that got swapped would not compare equal.
        std::vector<float> frames;
        for (int32_t i = 0; i < length; ++i)
            for (int32_t c = 0; c < channels; ++c)
                frames.push_back(float(std::sin(i * 0.031 * (c + 1) + c) * 0.8));
        setSample(frames, channels);
    }
    // Call it after setSample or setCurves, since the loop end comes from sampleEnd: 300 frames
    // give sampleEnd 299 and a loop end of 300, one past the last frame. It leaves stream->wrap
    // alone; tests that need the wrap set it themselves.
    void loopWholeSample()
    {
        zone->loops[0].mode = 1;
        zone->loops[0].start = 0;
        zone->loops[0].end = zone->sampleEnd + 1;
    }
    // Quality and margin move together: qualities 0, 1 and 2 get margins 1, 2 and 3. Setting one
    // without the other would leave the engine with a pair no test means to cover.
    void setQuality(int32_t quality)
    {
        engine.quality = quality;
        engine.margin = quality == 0 ? 1 : (quality == 1 ? 2 : 3);
    }
    void setRow(int32_t r, int32_t source, int32_t amount, int32_t destination)
    {
        zone->setModSource(r, source);
        zone->setModAmountSource(r, amount);
        zone->setModDestination(r, destination);
    }
    void clearRows()
    {
        for (int32_t r = 0; r < 12; ++r)
            setRow(r, 0, 0, 0);
    }
    // The range goes back to 0 to 1 along with the value, so that the factors the row tests work
    // out from the bare value hold whatever limits stood there before.
    void setAmount(int32_t k, float value)
    {
        zone->modValueLow[k] = 0.0f;
        zone->modValueHigh[k] = 1.0f;
        zone->modValues[k] = value;
    }
    // Back to the plain zone: no rows, filter and envelopes off, no sends,
    // shaper or glide, not raw.
    void resetZone()
    {
        // Pan, velocityAmount, filterType, filterEnvAmount, rateRatio, the engine quality and the
        // amounts from the third on are not touched here. A test that changes one of them has to
        // set it again for each run that depends on it.
        clearRows();
        zone->flags |= VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass;
        zone->flags &= ~uint32_t(VstSample::kFlagRawPlay);
        zone->filterVendor = 0;
        zone->filterSlope = 0;
        zone->setFatness(0.0f);
        zone->glide = 0.0f;
        for (int32_t s = 0; s < 4; ++s)
            zone->setSend(s, 0.0f);
        zone->loops[0].mode = 0;
        // This clears the wrap of the fixture's own stream; a second stream, like the twin's
        // further down, has to be set separately.
        stream->wrap = 0;
        setAmount(0, 0.5f);
        setAmount(1, 0.5f);
    }
    // The flag is a bypass, so clearing it switches the filter on. Which filter then plays follows
    // from filterVendor and filterSlope; with the zeros resetZone leaves there it is the 12 dB
    // one.
    void filterOn()
    {
        zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
    }

    // One block of n frames into fresh outputs (8 buses of 1024) and fresh
    // sends; returns the outputs, the sends in `sends` (4 x left, right).
    std::vector<float> renderBlock(VstSamplerVoice* v, int32_t n, std::vector<float>* sends = nullptr)
    {
        // The buses lie 1024 floats apart whatever n is, so frame j of bus k is at 1024 * k + j. n
        // must not exceed 1024, or a bus would run into the next one and the last bus past the end
        // of the vector.
        std::vector<float> outs(8 * 1024, 0.0f);
        float* ptrs[8];
        for (int32_t k = 0; k < 8; ++k)
            ptrs[k] = outs.data() + 1024 * k;
        // The buffers are bound before the state is looked at, so the copy below has something to
        // read even for a voice that has ended. Such a voice is not rendered, and its outputs come
        // back as zeros.
        v->bindSendBuffers(1024);
        if (v->state == Voice::kActive)
            v->render(nullptr, ptrs, n, 0);
        if (sends) {
            sends->assign(8 * 1024, 0.0f);
            // One copy of 2048 floats takes both sides, which relies on the right buffer of a send
            // following its left one directly in memory. Send s then has its left side at 2048 * s
            // and its right side 1024 further on: send 1 is at 2048 and 3072.
            for (int32_t s = 0; s < 4; ++s)
                std::memcpy(sends->data() + 2048 * s, render.getSendLeft(s), sizeof(float) * 2048);
        }
        return outs;
    }
};

TEST_F(VsSpecialFixture, VoiceStartPlaysTheKernelOfEveryChoice)
{
    using M = VsSpecialM;
    setCurves(1, 300);
    // The table member a voice plays when no special kernel takes it.
    auto table = [&](int32_t rows) {
        // Marking the pick as not special makes vsRenderKernelFor resolve it through the kernel
        // table, using the group the zone holds and the row count the case gives.
        VsKernelPick pick;
        pick.special = VsSpecialKernel::none;
        pick.group = zone->kernelGroup;
        pick.rows = rows;
        return vsRenderKernelFor(pick, voice->bits(), 1, rows);
    };
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        // A function and not a stored pointer, because the table lambda reads zone->kernelGroup
        // and voice->bits(), which have to be those of the started note. It is therefore called
        // after startVoice.
        std::function<VsRenderKernel()> expected;
    };
    auto volumeRow = [&](int32_t destination) { setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, destination); };
    auto twoRows = [&] {
        setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetCutoff);
        setRow(1, M::kSourceLfo1, M::kSourceAmount1 + 1, M::kTargetVolume);
    };
    const Case cases[] = {
        {"raw play one-shot with a send", [&] {
             zone->flags |= VstSample::kFlagRawPlay;
             zone->loops[0].mode = 3;
             zone->setSend(2, 0.3f);
         }, [] { return &renderRawPlaySends; }},
        {"raw play looping with a send sends nothing", [&] {
             zone->flags |= VstSample::kFlagRawPlay;
             // Loop mode 1 in place of the one-shot mode 3 is all that separates this case from
             // the one before: the send level is the same, yet the kernel without sends is
             // expected.
             loopWholeSample();
             zone->setSend(2, 0.3f);
         }, [] { return &renderRawPlay; }},
        {"raw play one-shot without sends", [&] {
             zone->flags |= VstSample::kFlagRawPlay;
             zone->loops[0].mode = 3;
         }, [] { return &renderRawPlay; }},
        {"raw play before the fast path", [&] {
             // Filter and two rows would by themselves satisfy the fast path, so this case fixes
             // the order in which voice start asks: the Raw Play flag is decided first.
             zone->flags |= VstSample::kFlagRawPlay;
             filterOn();
             twoRows();
         }, [] { return &renderRawPlay; }},
        {"two rows and the 12 dB filter", [&] {
             filterOn();
             twoRows();
         }, [] { return &renderFast12dB; }},
        {"the 12 dB filter with a send", [&] {
             filterOn();
             zone->setSend(0, 0.5f);
         }, [] { return &renderFast12dBSends; }},
        {"vendor 2 at 24 dB takes the 12 dB kernel", [&] {
             // Vendor 2 is expected on the 12 dB kernel at slopes 0, 0.6 and 1 alike. The
             // threshold of 0.5 that the Filter dB cases probe from both sides applies to vendor
             // 0.
             filterOn();
             zone->filterVendor = 2;
             zone->filterSlope = 1;
         }, [] { return &renderFast12dB; }},
        {"vendor 2 at 12 dB", [&] {
             filterOn();
             zone->filterVendor = 2;
         }, [] { return &renderFast12dB; }},
        {"Filter dB 0.49 takes the 12 dB kernel", [&] {
             filterOn();
             zone->filterSlope = 0.49f;
         }, [] { return &renderFast12dB; }},
        {"Filter dB 0.5 takes the 24 dB kernel", [&] {
             filterOn();
             zone->filterSlope = 0.5f;
         }, [] { return &renderFast24dB; }},
        {"24 dB with a send and two rows", [&] {
             // The 24 dB kernel has no counterpart with sends in this list: a raised send leaves
             // the choice as it is, and the same goes for vendor 1 below. With the 12 dB filter a
             // send changes the kernel.
             filterOn();
             zone->filterSlope = 1;
             twoRows();
             zone->setSend(1, 0.4f);
         }, [] { return &renderFast24dB; }},
        {"vendor 2 at Filter dB 0.6 takes the 12 dB kernel", [&] {
             filterOn();
             zone->filterVendor = 2;
             zone->filterSlope = 0.6f;
         }, [] { return &renderFast12dB; }},
        {"vendor 1", [&] {
             filterOn();
             zone->filterVendor = 1;
         }, [] { return &renderFastVendorFilter; }},
        {"vendor 1 at 24 dB with a send", [&] {
             filterOn();
             zone->filterVendor = 1;
             zone->filterSlope = 1;
             zone->setSend(0, 0.4f);
         }, [] { return &renderFastVendorFilter; }},
        {"a third row leaves the fast 24 dB path", [&] {
             // Two rows are the most the fast path takes, so the third alone moves this voice to
             // the table. The next but one case and those after it leave the fast path with one
             // row or none, each through a single setting.
             filterOn();
             zone->filterSlope = 1;
             twoRows();
             setRow(2, M::kSourceVelocity, M::kSourceAmount1, M::kTargetPan);
         }, [&] { return table(3); }},
        {"a third row leaves the fast path", [&] {
             filterOn();
             twoRows();
             setRow(2, M::kSourceVelocity, M::kSourceAmount1, M::kTargetPan);
         }, [&] { return table(3); }},
        {"LFO 2 leaves the fast path", [&] {
             filterOn();
             setRow(0, M::kSourceLfo2, M::kSourceAmount1, M::kTargetCutoff);
         }, [&] { return table(1); }},
        {"noise leaves the fast path", [&] {
             filterOn();
             setRow(0, M::kSourceAmount1, M::kSourceNoise, M::kTargetCutoff);
         }, [&] { return table(1); }},
        {"the shaper leaves the fast path", [&] {
             filterOn();
             zone->setFatness(0.5f);
         }, [&] { return table(0); }},
        {"glide leaves the fast path", [&] {
             filterOn();
             zone->glide = 0.01f;
         }, [&] { return table(0); }},
        {"one Volume row", [&] { volumeRow(M::kTargetVolume); }, [] { return &renderSingleModRow; }},
        {"one Volume (2) row", [&] { volumeRow(M::kTargetVolume2); }, [] { return &renderSingleModRow; }},
        {"one Volume row with a send", [&] {
             volumeRow(M::kTargetVolume);
             zone->setSend(3, 0.2f);
         }, [] { return &renderSingleModRowSends; }},
        {"a Pan row is no single-row case", [&] { volumeRow(M::kTargetPan); }, [&] { return table(1); }},
        {"the filter envelope needs the table", [&] {
             // From here on the row is a valid Volume row or close to one, and one added need
             // (filter envelope, LFO 1, step envelope, Output) is enough to rule out the
             // single-row kernel.
             volumeRow(M::kTargetVolume);
             zone->flags &= ~uint32_t(VstSample::kFlagEnv1Bypass);
         }, [&] { return table(1); }},
        {"LFO 1 needs the table", [&] {
             setRow(0, M::kSourceLfo1, M::kSourceAmount1, M::kTargetVolume);
         }, [&] { return table(1); }},
        {"a row reading the step envelope needs the table", [&] {
             setRow(0, M::kSourceStepEnvelope, M::kSourceAmount1, M::kTargetVolume);
         }, [&] { return table(1); }},
        {"a row reading Output needs the table", [&] {
             setRow(0, M::kSourceAmount1, M::kSourceOutput, M::kTargetVolume);
         }, [&] { return table(1); }},
        {"no rows and no filter", [] {}, [&] { return table(0); }},
    };
    // Each round ends the old note, returns the zone to plain, applies the case and only then
    // starts, so the kernel compared depends on that case and not on the one before it.
    for (const Case& c : cases) {
        voice->kill();
        resetZone();
        c.setUp();
        ASSERT_TRUE(startVoice(60, 1.0)) << c.name;
        EXPECT_EQ(voice->renderKernel, c.expected()) << c.name;
        // Every choice sounds in its first block.
        const std::vector<float> out = renderBlock(voice, 64);
        // The mono curve begins at zero and reaches its peak of 0.8 near frame 51, so a block of
        // 64 frames is long enough to tell a playing kernel from a silent one.
        double loudest = 0;
        for (float x : out)
            loudest = std::max(loudest, std::fabs(double(x)));
        EXPECT_GT(loudest, 1e-3) << c.name;
    }
}

// Start notes whether the group kernel may play the voice: one channel, no
// rows, the fast 12 dB kernel, and that kernel still in place.
TEST_F(VsSpecialFixture, OnlyAVoiceStillOnTheFastKernelItsStartChoseIsGrouped)
{
    using M = VsSpecialM;
    ASSERT_NE(groupKernel(), nullptr);
    // Puts the voice into the one state that may be grouped: one channel, no rows, no send, the 12
    // dB filter. Every case below departs from it, and it is checked on the way so that a case
    // never follows an ungrouped start unnoticed.
    auto startGrouped = [&] {
        voice->kill();
        resetZone();
        setCurves(1, 300);
        filterOn();
        ASSERT_TRUE(startVoice(60, 1.0));
        ASSERT_EQ(voice->renderKernel, &renderFast12dB);
        ASSERT_TRUE(voice->canRenderGrouped());
    };
    struct Case
    {
        const char* name;
        int32_t channels;
        std::function<void()> setUp;
        VsRenderKernel kernel;
        bool grouped;
    };
    const Case cases[] = {
        {"the 12 dB filter", 1, [&] { filterOn(); }, &renderFast12dB, true},
        {"two channels", 2, [&] { filterOn(); }, &renderFast12dB, false},
        {"two rows", 1, [&] {
             // Rows do not change the kernel here, it is still renderFast12dB. Comparing the
             // kernel pointer would therefore not be enough to decide on grouping; the start has
             // to note the rows, and for the case above the channels, as well.
             filterOn();
             setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetCutoff);
             setRow(1, M::kSourceLfo1, M::kSourceAmount1 + 1, M::kTargetVolume);
         }, &renderFast12dB, false},
        {"a send", 1, [&] {
             filterOn();
             zone->setSend(0, 0.5f);
         }, &renderFast12dBSends, false},
        {"the 24 dB filter", 1, [&] {
             filterOn();
             zone->filterSlope = 1;
         }, &renderFast24dB, false},
    };
    // Each start follows a grouped one on the same voice (and precedes
    // one): what a start found must not outlive the next.
    for (const Case& c : cases) {
        // The grouped start leaves a yes behind in the voice. If the next start did not renew that
        // answer, the cases that expect false would still read true.
        startGrouped();
        voice->kill();
        resetZone();
        setCurves(c.channels, 300);
        c.setUp();
        ASSERT_TRUE(startVoice(60, 1.0)) << c.name;
        ASSERT_EQ(voice->renderKernel, c.kernel) << c.name;
        EXPECT_EQ(voice->canRenderGrouped(), c.grouped) << c.name;
    }
    // A kernel set in the chosen one's place is not grouped.
    startGrouped();
    // A two-pole filter, one channel and no rows give group 1, the table kernel for the very voice
    // that was just started. Nothing but the replaced pointer can then turn the answer to false.
    voice->renderKernel = vsSpecialTestTable(VsKernelFilter::twoPole, 1, 0);
    EXPECT_FALSE(voice->canRenderGrouped());
}

// One drawn combination of settings. describe puts it into the trace, so that a failure in the
// seeded run names the voice it happened on.
struct VsSpecialFastCase
{
    int32_t channels = 1;
    int32_t rows = 0;
    int32_t quality = 0;
    bool ampEnvelope = false;
    bool filterEnvelope = false;
    bool sends = false;
    // Block indices begin at 0, so -1 matches none of them and the note is held for the whole run.
    int32_t release = -1; // block index of the note-off
    std::string describe() const
    {
        return "channels " + std::to_string(channels) + " rows " + std::to_string(rows) + " quality " +
               std::to_string(quality) + (ampEnvelope ? " amp" : "") + (filterEnvelope ? " dcf" : "") +
               (sends ? " sends" : "") + " release " + std::to_string(release);
    }
};

// Plays the same note on two voices, one on the kernel voice start picks and one forced onto the
// table kernel of the same filter, channels and rows, and compares sound and state after each
// block. Three filters, four channel counts, three row counts and eight variants make 288 runs.
// The draws come from one seeded generator, so an added or removed draw changes every case after
// it.
TEST_F(VsSpecialFixture, FastKernelRendersWhatTheTableKernelOfItsGroupRenders)
{
    // A second voice on the same zone and frames, gone with the test.
    struct Twin
    {
        // The destructor does the cleaning up because a failing ASSERT returns from the test at
        // once; the voice and the stream reference are given back on that path too.
        explicit Twin(VsSpecialFixture& f)
            : stream(new VoiceTestStream(&f.sample))
        {
            stream->addRef();
            voice = new VstSamplerVoice(&f.engine, stream);
        }
        ~Twin()
        {
            // The voice was built on the stream pointer, so it is killed and deleted before the
            // reference to the stream is dropped.
            voice->kill();
            delete voice;
            stream->release();
        }
        VoiceTestStream* stream;
        VstSamplerVoice* voice;
    } pair(*this);
    VoiceTestStream* twinStream = pair.stream;
    VstSamplerVoice* twin = pair.voice;
    std::mt19937 random(33u);
    // Yields 0 to n - 1, and n must be above zero because it is the divisor. unit below yields 0
    // to 1 in steps of 1/10000 with both ends included.
    auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
    auto unit = [&]() { return float(random() % 10001u) / 10000.0f; };
    // Length 0 checks that an empty block leaves both voices in the same state, and 1024 is the
    // most renderBlock has room for.
    static constexpr int32_t kBlocks[6] = {0, 1, 16, 33, 64, 1024};
    // Each source here must leave the voice on the fast path, since the kernel is asserted after
    // the start. Adding one that sends voice start to the table, as noise and LFO 2 do, would fail
    // that check.
    static constexpr int32_t kSources[] = {1, 3, 4, 5, 12, 13, 14, 16, 19, 22, 23, 24, 34};
    static constexpr int32_t kTargets[] = {1, 2, 3, 4, 5, 6, 7, 18, 19, 20};
    int32_t runs = 0;
    int32_t sounding = 0;
    // Eight channels: the vendor stages filter six, the rest play unfiltered.
    for (VsKernelFilter filter : {VsKernelFilter::twoPole, VsKernelFilter::ladder, VsKernelFilter::vendor})
    for (int32_t channels : {1, 2, 6, 8}) {
        for (int32_t rows = 0; rows <= 2; ++rows) {
            for (int32_t variant = 0; variant < 8; ++variant) {
                VsSpecialFastCase c;
                c.channels = channels;
                c.rows = rows;
                c.quality = pick(3);
                // The three bits of variant run through every on and off combination: variant 5,
                // binary 101, has the amplitude envelope and a send but no filter envelope.
                c.ampEnvelope = (variant & 1) != 0;
                c.filterEnvelope = (variant & 2) != 0;
                c.sends = (variant & 4) != 0;
                // A third of the runs never get a note-off; the others get it before one of the
                // blocks 0 to 3, early enough to leave at least eight blocks for the release.
                c.release = pick(3) == 0 ? -1 : pick(4);
                SCOPED_TRACE(c.describe() + " filter " + std::to_string(int32_t(filter)));

                const int32_t length = 300 + pick(500);
                setCurves(channels, length);
                // Both streams read the same frames, but each carries its own channel count and
                // wrap, so whatever is set on one has to be set on the other.
                twinStream->channels = channels;
                resetZone();
                filterOn();
                // The slope is drawn from 0.5 to 1, at or above the threshold where voice start
                // takes the 24 dB kernel. Vendor 1 ignores the threshold, so its slope may be
                // anything from 0 to 1.
                if (filter == VsKernelFilter::ladder)
                    zone->filterSlope = 0.5f + 0.5f * unit();
                if (filter == VsKernelFilter::vendor) {
                    zone->filterVendor = 1;
                    zone->filterSlope = unit();
                }
                if (c.ampEnvelope)
                    zone->flags &= ~uint32_t(VstSample::kFlagEnv2Bypass);
                if (c.filterEnvelope)
                    zone->flags &= ~uint32_t(VstSample::kFlagEnv1Bypass);
                // Half of the runs loop. The others can reach the end of their 300 to 799 frames,
                // which is how a voice that stops in the middle of a block gets compared as well.
                if (pick(2) == 0) {
                    loopWholeSample();
                    stream->wrap = twinStream->wrap = length;
                } else {
                    stream->wrap = twinStream->wrap = 0;
                }
                // The level lies between 0.2 and 1.2 and is never zero, because with a zero level
                // voice start would choose the kernel without sends.
                if (c.sends)
                    zone->setSend(pick(4), 0.2f + unit());
                zone->pan = unit();
                zone->velocityAmount = unit();
                zone->filterType = pick(4);
                zone->filterEnvAmount = unit();
                for (int32_t r = 0; r < rows; ++r)
                    setRow(r, kSources[pick(int32_t(std::size(kSources)))],
                        kSources[pick(int32_t(std::size(kSources)))], kTargets[pick(int32_t(std::size(kTargets)))]);
                // The low limit falls between -0.25 and 0.25 and the high one between 0.5 and 1,
                // so the range is never empty or reversed.
                for (int32_t k = 0; k < 12; ++k) {
                    zone->modValueLow[k] = unit() * 0.5f - 0.25f;
                    zone->modValueHigh[k] = unit() * 0.5f + 0.5f;
                    zone->modValues[k] = unit();
                }
                setQuality(c.quality);
                engine.lastKey[0] = 60;
                const int32_t key = 50 + pick(20);
                voice->kill();
                twin->kill();
                ASSERT_TRUE(startVoice(key, 0.4 + 0.6 * unit()));
                const VsRenderKernel fast = filter == VsKernelFilter::ladder
                                                ? &renderFast24dB
                                                : (filter == VsKernelFilter::vendor
                                                          ? &renderFastVendorFilter
                                                          : (c.sends ? &renderFast12dBSends : &renderFast12dB));
                ASSERT_EQ(voice->renderKernel, fast);
                // The twin does not go through startVoice, so state and released are set by hand
                // before start. It takes the velocity from the first voice, as a second draw would
                // give another value.
                twin->state = Voice::kActive;
                twin->released = false;
                twin->start(key, voice->velocity, 0);
                ASSERT_EQ(twin->state, Voice::kActive);
                // The start assigns a kernel of its own, so the table kernel has to be put in
                // afterwards.
                twin->renderKernel = vsSpecialTestTable(filter, channels, rows);
                // Resonance sums below 1: the filter rings but stays bounded.
                voice->cutoffBase = twin->cutoffBase = 0.2f + 0.5f * unit();
                voice->resonanceBase = twin->resonanceBase = 0.5f * unit();

                double loudest = 0;
                for (int32_t b = 0; b < 12; ++b) {
                    // The note-off reaches both voices between two blocks and before the states
                    // are compared, so a release that ends a note at once must end it on both.
                    if (c.release == b) {
                        voice->release();
                        twin->release();
                    }
                    ASSERT_EQ(voice->state, twin->state) << "block " << b;
                    if (voice->state != Voice::kActive)
                        break;
                    const int32_t n = kBlocks[pick(6)];
                    std::vector<float> sendA;
                    std::vector<float> sendB;
                    // The table kernel's offset changes sign after every block, the
                    // fast kernel's keeps it: both blocks start on the same offset (a
                    // resonant vendor stage near its top cutoff rings on the step).
                    twin->antiDenormal = voice->antiDenormal;
                    const std::vector<float> outA = renderBlock(voice, n, &sendA);
                    const std::vector<float> outB = renderBlock(twin, n, &sendB);
                    for (float x : outA)
                        loudest = std::max(loudest, std::fabs(double(x)));
                    // All 8192 floats are compared and not just the n rendered frames. If one
                    // kernel wrote past its block or to another bus, the zeros on the other side
                    // would show it.
                    for (size_t k = 0; k < outA.size(); ++k)
                        ASSERT_NEAR(outA[k], outB[k], 1e-6)
                            << "block " << b << " output " << k / 1024 << " frame " << k % 1024;
                    for (size_t k = 0; k < sendA.size(); ++k)
                        ASSERT_NEAR(sendA[k], sendB[k], 1e-6) << "block " << b << " send float " << k;
                    ASSERT_NEAR(voice->level, twin->level, 1e-6) << "block " << b;
                    ASSERT_EQ(voice->state, twin->state) << "block " << b;
                    // The fetch position has to agree exactly, whereas the window position is a
                    // running float sum and is allowed a small difference.
                    ASSERT_EQ(voice->fetchPosition, twin->fetchPosition) << "block " << b;
                    ASSERT_NEAR(voice->windowPosition, twin->windowPosition, 1e-5) << "block " << b;
                    ASSERT_NEAR(voice->smoothGainLeft, twin->smoothGainLeft, 1e-6) << "block " << b;
                    // More than two channels play at the left gain alone.
                    if (channels <= 2) {
                        ASSERT_NEAR(voice->smoothGainRight, twin->smoothGainRight, 1e-6) << "block " << b;
                    }
                    if (filter == VsKernelFilter::twoPole) {
                        // The filter memory is compared channel by channel on top of the output: a
                        // drift in it could still be too small to hear in this block and grow in
                        // later ones.
                        for (int32_t k = 0; k < channels; ++k) {
                            ASSERT_NEAR(voice->svf[k].low, twin->svf[k].low, 1e-6);
                            ASSERT_NEAR(voice->svf[k].band, twin->svf[k].band, 1e-6);
                        }
                        ASSERT_NEAR(voice->filterFrequency, twin->filterFrequency, 1e-6);
                        ASSERT_NEAR(voice->filterDamping, twin->filterDamping, 1e-6);
                    }
                    if (filter == VsKernelFilter::ladder) {
                        ASSERT_NEAR(voice->ladderFeedback, twin->ladderFeedback, 1e-6);
                        ASSERT_NEAR(voice->ladderPole, twin->ladderPole, 1e-6);
                    }
                    if (filter == VsKernelFilter::vendor) {
                        ASSERT_NEAR(voice->vendorCutoff, twin->vendorCutoff, 1e-2);
                        ASSERT_NEAR(voice->vendorResonance, twin->vendorResonance, 1e-6);
                    }
                }
                ++runs;
                if (loudest > 0.01)
                    ++sounding;
            }
        }
    }
    // Two silent voices agree on everything, so the comparison counts only if most runs were
    // heard. With 288 runs more than 216 must have passed 0.01.
    EXPECT_GT(sounding, runs * 3 / 4) << sounding;
}

// A 64-bit FNV-1a hash: each byte is XORed in and the result multiplied by the prime. It depends
// on the order of the bytes, so moving an add or value call changes the digest even when the
// kernels do the same.
struct VsSpecialDigest
{
    uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* data, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    // Hashes the bytes of x as they lie in memory, so the type counts along with the number: a
    // voice field changed from float to double alters the digests. T should have no padding, whose
    // bytes are not determined.
    template <class T>
    void value(T x)
    {
        add(&x, sizeof x);
    }
};

// Every special kernel as voice start picks it, and the table member of every
// filter kind, over a seeded matrix, against digests recorded from the code
// when the test was written: outputs, sends and the voice's state after each
// block, to the bit. VS_KERNEL_RECORD=1 prints the digests as they stand.
TEST_F(VsSpecialFixture, EveryKernelRendersAsRecorded)
{
#if defined(BRISEL_FUSED_ARITHMETIC)
    // Fusing a multiply with an add rounds once instead of twice. The last bits then differ, and a
    // digest has no tolerance for that.
    GTEST_SKIP() << "the digests are those of the portable build; this one fuses multiplies and adds";
#endif
    using M = VsSpecialM;
    // The order of the kinds is part of the recorded table. Each kind owns four entries, one for
    // each channel count in the order 1, 2, 3, 8, so kFast with 8 channels is entry 2 * 4 + 3 =
    // 11.
    enum Kind : int32_t { kRaw, kRow, kFast, kTable, kKinds };
    static constexpr uint64_t kRecorded[kKinds * 4] = {
#include "sampler/kernels/tests/vskernels_recorded.inc"
    };
    static constexpr int32_t kBlocks[6] = {0, 1, 16, 33, 64, 1024};
    static constexpr int32_t kSources[] = {1, 2, 3, 4, 5, 12, 13, 14, 16, 19, 22, 23, 24, 34};
    static constexpr int32_t kTargets[] = {1, 2, 3, 4, 5, 6, 7, 18, 19, 20};
    // The groups without a filter, by layout: mono, stereo, more. They are the numbers missing
    // between the two-pole and ladder groups in vsSpecialTestTable.
    static constexpr int32_t kUnfiltered[3] = {0, 3, 6};
    const bool print = std::getenv("VS_KERNEL_RECORD") != nullptr;
    // One generator serves all kinds, so a draw added anywhere changes not only its own digest but
    // every later one, and the table has to be recorded anew.
    std::mt19937 random(71u);
    auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
    auto unit = [&]() { return float(random() % 10001u) / 10000.0f; };
    for (int32_t kind = 0; kind < kKinds; ++kind) {
        // Raw Play and the single row run unfiltered, the fast path always has one of its three
        // filters, and the table is run with all four settings.
        const std::vector<VsKernelFilter> filters = kind < kFast
            ? std::vector<VsKernelFilter>{VsKernelFilter::none}
            : (kind == kFast ? std::vector<VsKernelFilter>{VsKernelFilter::twoPole, VsKernelFilter::ladder,
                                                           VsKernelFilter::vendor}
                             : std::vector<VsKernelFilter>{VsKernelFilter::none, VsKernelFilter::twoPole,
                                                           VsKernelFilter::ladder, VsKernelFilter::vendor});
        int32_t slot = 0;
        for (int32_t channels : {1, 2, 3, 8}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " channels " + std::to_string(channels));
            // One digest gathers every filter and all eight variants of a channel count. A
            // mismatch therefore names the kind and the channels, and the case inside has to be
            // searched for.
            VsSpecialDigest d;
            for (VsKernelFilter filter : filters)
            for (int32_t variant = 0; variant < 8; ++variant) {
                setCurves(channels, 300 + pick(500));
                resetZone();
                const bool sends = (variant & 4) != 0;
                int32_t rows = 0;
                if (kind == kRaw) {
                    zone->flags |= VstSample::kFlagRawPlay;
                    zone->loops[0].mode = 3;
                } else if (kind == kRow) {
                    setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1,
                        (variant & 1) != 0 ? M::kTargetVolume : M::kTargetVolume2);
                } else {
                    // The fast path gets 0, 1, 2, 0, 1, 2, 0, 1 rows over the eight variants and
                    // so stays within its limit of two. The table gets 0 to 4.
                    rows = kind == kFast ? variant % 3 : pick(5);
                    if (filter != VsKernelFilter::none)
                        filterOn();
                    if (filter == VsKernelFilter::ladder)
                        zone->filterSlope = 0.5f + 0.5f * unit();
                    if (filter == VsKernelFilter::vendor) {
                        zone->filterVendor = 1;
                        zone->filterSlope = unit();
                    }
                    if ((variant & 1) != 0)
                        zone->flags &= ~uint32_t(VstSample::kFlagEnv1Bypass);
                    // The kind is tested before the draw, so the fast path uses up no random
                    // number here. Shaper and glide stay off for it because either one would move
                    // the voice to the table.
                    if (kind == kTable && pick(3) == 0)
                        zone->setFatness(unit());
                    if (kind == kTable && pick(3) == 0)
                        zone->glide = 0.05f * unit();
                    // The fast path reads neither noise nor LFO 2 (source 2 and beyond the first).
                    const int32_t first = kind == kFast ? 2 : 0;
                    // For kFast, pick(12) + 2 lands on entries 2 to 13 of the 14 sources, so the
                    // first two are left out. For kTable the draw covers the whole list.
                    for (int32_t r = 0; r < rows; ++r)
                        setRow(r, kSources[first + pick(int32_t(std::size(kSources)) - first)],
                            kSources[first + pick(int32_t(std::size(kSources)) - first)],
                            kTargets[pick(int32_t(std::size(kTargets)))]);
                    zone->filterType = pick(4);
                    zone->filterEnvAmount = unit();
                }
                if ((variant & 2) != 0)
                    zone->flags &= ~uint32_t(VstSample::kFlagEnv2Bypass);
                // Raw Play is left out because loopWholeSample would overwrite loop mode 3, and
                // without the one-shot mode its sends would stay silent.
                if (kind != kRaw && pick(2) == 0) {
                    loopWholeSample();
                    stream->wrap = zone->sampleEnd > 0 ? int32_t(zone->sampleEnd) + 1 : 0;
                }
                if (sends)
                    zone->setSend(pick(4), 0.2f + unit());
                zone->pan = unit();
                zone->velocityAmount = unit();
                for (int32_t k = 0; k < 12; ++k) {
                    zone->modValueLow[k] = unit() * 0.5f - 0.25f;
                    zone->modValueHigh[k] = unit() * 0.5f + 0.5f;
                    zone->modValues[k] = unit();
                }
                setQuality(pick(3));
                engine.lastKey[0] = 60;
                const int32_t release = pick(3) == 0 ? -1 : pick(6);
                voice->kill();
                ASSERT_TRUE(startVoice(50 + pick(20), 0.4 + 0.6 * unit()));
                // Read before the table branch below replaces the kernel, so the checks see what
                // voice start picked.
                const VsRenderKernel picked = voice->renderKernel;
                if (kind == kRaw) {
                        ASSERT_TRUE(picked == &renderRawPlay || picked == &renderRawPlaySends);
                }
                if (kind == kRow) {
                        ASSERT_TRUE(picked == &renderSingleModRow || picked == &renderSingleModRowSends);
                }
                if (kind == kFast) {
                    ASSERT_TRUE(picked == &renderFast12dB || picked == &renderFast12dBSends || picked == &renderFast24dB
                        || picked == &renderFastVendorFilter);
                }
                // Voice start may well choose a special kernel for such a zone, for instance with
                // a filter and few rows. The table member is therefore put in by hand, after the
                // start, so that it is the one recorded.
                if (kind == kTable) {
                    const int32_t layout = channels == 1 ? 0 : (channels == 2 ? 1 : 2);
                    voice->renderKernel = filter == VsKernelFilter::none
                        ? kernelTable(kernelTableBlock(kUnfiltered[layout]), rows)
                        : vsSpecialTestTable(filter, channels, rows);
                }
                voice->cutoffBase = 0.2f + 0.5f * unit();
                voice->resonanceBase = 0.5f * unit();
                for (int32_t b = 0; b < 10; ++b) {
                    if (release == b)
                        voice->release();
                    // The state goes into the digest before the loop can end, so the block at
                    // which a voice stops is recorded too.
                    d.value(int32_t(voice->state));
                    if (voice->state != Voice::kActive)
                        break;
                    std::vector<float> sendsOut;
                    // The length is drawn once for each block that is rendered. A voice that ended
                    // one block earlier than recorded would thus shift the draws of all the cases
                    // after it.
                    const std::vector<float> out = renderBlock(voice, kBlocks[pick(6)], &sendsOut);
                    d.add(out.data(), out.size() * sizeof(float));
                    d.add(sendsOut.data(), sendsOut.size() * sizeof(float));
                    d.value(voice->level);
                    d.value(voice->windowPosition);
                    d.value(voice->fetchPosition);
                    d.value(voice->smoothGainLeft);
                    d.value(voice->smoothGainRight);
                    d.value(voice->gainSlew);
                    d.value(voice->antiDenormal);
                    d.value(voice->positionStep);
                    d.value(voice->peakCounter);
                }
            }
            // When printing, nothing is compared. Each line has the form of one table entry,
            // hexadecimal with suffix and comma, and comes out in the order of the table.
            if (print)
                std::printf("    0x%016llxull,\n", static_cast<unsigned long long>(d.h));
            else
                EXPECT_EQ(d.h, kRecorded[kind * 4 + slot]);
            ++slot;
        }
    }
}

TEST_F(VsSpecialFixture, FastKernelKeepsItsOffsetSignFromBlockToBlock)
{
    // With a silent sample nothing but the offset runs through the filter, and the loop keeps the
    // voice playing through all four blocks.
    setSample(std::vector<float>(600, 0.0f), 1);
    loopWholeSample();
    filterOn();
    zone->filterType = 3; // notch: the offset passes unchanged
    ASSERT_TRUE(startVoice(60, 1.0));
    ASSERT_EQ(voice->renderKernel, &renderFast12dB);
    // The whole value is compared below, so the size of the offset must hold as well as its sign.
    // A kernel that flipped it after every block, as the table kernels do, would fail at the first
    // one.
    const float sign = voice->antiDenormal;
    for (int32_t b = 0; b < 4; ++b) {
        renderBlock(voice, 16);
        EXPECT_EQ(voice->antiDenormal, sign) << b;
    }
}

// The single-row voice: a Volume row whose source is Amount 1 and whose
// amount is Amount 2, on a constant sample.
class VsSpecialRowFixture : public VsSpecialFixture
{
public:
    // The sample is 0.5 throughout, so neither position nor interpolation affects the output and a
    // rendered value divided by 0.5 is the gain. The amounts are written before the start, and the
    // kernel is checked so that no test here measures a different one by accident.
    void startRow(float source, float amount, int32_t destination = VsSpecialM::kTargetVolume)
    {
        setSample(std::vector<float>(400, 0.5f), 1);
        loopWholeSample();
        setRow(0, VsSpecialM::kSourceAmount1, VsSpecialM::kSourceAmount1 + 1, destination);
        setAmount(0, source);
        setAmount(1, amount);
        ASSERT_TRUE(startVoice(60, 1.0));
        ASSERT_EQ(voice->renderKernel, &renderSingleModRow);
    }
};

TEST_F(VsSpecialRowFixture, VolumeRowSettlesAtItsFactorTimesTheBlockGain)
{
    struct Case
    {
        float source;
        float amount;
        int32_t destination;
        // The factor is 1 plus the row term. Source 0.5 and amount 1.0 give 1 + (2 - 1) * 0.5 =
        // 1.5, amount 0.5 cancels the row to 1.0, and source 1.0 with amount 0.0 gives 1 - 1 = 0.
        double factor;
    };
    // The row term is (2 x amount - 1) x source, as in the table kernels.
    const Case cases[] = {
        {0.5f, 1.0f, VsSpecialM::kTargetVolume, 1.5},
        {0.5f, 0.5f, VsSpecialM::kTargetVolume, 1.0},
        {1.0f, 0.0f, VsSpecialM::kTargetVolume, 0.0},
        {0.5f, 1.0f, VsSpecialM::kTargetVolume2, 1.5},
    };
    for (const Case& c : cases) {
        voice->kill();
        startRow(c.source, c.amount, c.destination);
        const float blockGain = voice->smoothGainLeft; // start sets the unmodulated gains
        EXPECT_FLOAT_EQ(blockGain, float(leftGain()));
        // A known slew rate lets the expected first step be worked out with smoothGain, from the
        // unmodulated gain towards the factor times that gain.
        voice->gainSlew = 0.01f;
        std::vector<float> out = renderBlock(voice, 1);
        const float first = smoothGain(float(c.factor * blockGain), blockGain, 0.01f);
        EXPECT_NEAR(out[0], (0.5f + voice->antiDenormal) * first, 1e-7)
            << "the first sample starts from the unmodulated gain";
        // Six blocks of 256 frames, 1536 in all, give the smoothing time to settle. After them
        // out[255] is the last frame of the last block, and the right side is found 1024 floats
        // further on.
        for (int32_t b = 0; b < 6; ++b)
            out = renderBlock(voice, 256);
        EXPECT_NEAR(voice->smoothGainLeft, c.factor * blockGain, 1e-6) << c.factor;
        EXPECT_NEAR(out[255], 0.5 * c.factor * blockGain, 1e-6);
        EXPECT_NEAR(out[1024 + 255], 0.5 * c.factor * rightGain(), 1e-6)
            << "a mono sample plays on both sides";
    }
}

TEST_F(VsSpecialRowFixture, PitchWheelBendsASixthOfAnOctaveFromTheNextBlock)
{
    startRow(0.5f, 0.5f);
    // One block without bend comes first, so that the step of 1 is known to be in use before the
    // wheel moves.
    renderBlock(voice, 64);
    EXPECT_FLOAT_EQ(voice->positionStep, 1.0f);
    voice->pitchBend = -1.0; // as the allocator moves the wheel
    voice->setPitchBend(-1.0);
    EXPECT_FLOAT_EQ(voice->positionStep, 1.0f) << "nothing moves before the next block";
    const float before = voice->windowPosition;
    renderBlock(voice, 64);
    // A sixth of an octave is two semitones, a ratio of about 0.8909. The 64 frames then advance
    // the window by about 57.02, and together with the first block that stays well inside the
    // 400-frame sample, so the loop end is not reached.
    const float step = octavesToRatio(-1.0f / 6.0f, render.getPitchUpTable(), render.getPitchDownTable());
    EXPECT_FLOAT_EQ(voice->positionStep, step);
    EXPECT_NEAR(step, std::exp2(-1.0 / 6.0), 1e-4);
    EXPECT_NEAR(voice->windowPosition - before, 64.0f * step, 1e-3);
}

TEST_F(VsSpecialRowFixture, ThreeChannelsPlayAtTheLeftGainAndSendFromTheFirstTwo)
{
    constexpr int32_t kChannels = 3;
    // Each channel is the same slow ramp on its own level, 0.1, 0.2 or 0.3, so a frame read one
    // too early or from the wrong channel misses the tolerance below.
    std::vector<float> frames;
    for (int32_t i = 0; i < 400; ++i)
        for (int32_t c = 0; c < kChannels; ++c)
            frames.push_back(0.1f * float(c + 1) + float(i) / 8192.0f);
    setSample(frames, kChannels);
    setRow(0, VsSpecialM::kSourceAmount1, VsSpecialM::kSourceAmount1 + 1, VsSpecialM::kTargetVolume);
    setAmount(0, 0.5f);
    setAmount(1, 0.5f);
    zone->pan = 0.2; // left and right gains differ
    zone->setSend(1, 0.5f);
    ASSERT_TRUE(startVoice(60, 1.0));
    ASSERT_EQ(voice->renderKernel, &renderSingleModRowSends);
    std::vector<float> sends;
    const std::vector<float> out = renderBlock(voice, 64, &sends);
    // At key 60 the step is 1, so output frame j comes from sample frame j. All three channels are
    // expected at leftGain, although the pan makes the right gain differ, and the 1e-9 is the
    // offset added before the gain.
    for (int32_t c = 0; c < kChannels; ++c)
        for (int32_t j = 0; j < 64; ++j)
            ASSERT_NEAR(out[1024 * voice->outputIndex[c] + j], (frames[j * kChannels + c] + 1e-9) * leftGain(), 1e-7)
                << "channel " << c << " frame " << j;
    for (int32_t j = 0; j < 64; ++j) {
        // Send 1 has its left side at 2048 and its right side at 3072. Both are compared with the
        // finished outputs, so the send is taken after the gain; the third channel appears on
        // neither side.
        ASSERT_FLOAT_EQ(sends[2048 + j], 0.5f * out[1024 * voice->outputIndex[0] + j]);
        ASSERT_FLOAT_EQ(sends[2048 + 1024 + j], 0.5f * out[1024 * voice->outputIndex[1] + j]);
    }
}

// Raw Play: the zone's own sound, transposed, with the amplitude envelope
// and the gains only.
class VsSpecialRawFixture : public VsSpecialFixture
{
public:
    // resetZone has to come first, since it would clear the Raw Play flag and the loop mode again.
    // Callers with a note still playing kill it before they come here.
    void startRaw(bool oneShot, float send)
    {
        resetZone();
        setCurves(2, 2000);
        zone->flags |= VstSample::kFlagRawPlay;
        if (oneShot)
            zone->loops[0].mode = 3;
        else
            loopWholeSample();
        if (send > 0)
            zone->setSend(0, send);
        ASSERT_TRUE(startVoice(60, 1.0));
    }
};

TEST_F(VsSpecialRawFixture, PitchWheelLowersTwoSemitonesFromTheNextBlock)
{
    startRaw(true, 0.0f);
    ASSERT_EQ(voice->renderKernel, &renderRawPlay);
    renderBlock(voice, 64);
    EXPECT_FLOAT_EQ(voice->positionStep, 1.0f);
    voice->pitchBend = -1.0;
    voice->setPitchBend(-1.0);
    // The new step is read after a further block, because the wheel takes effect when a block is
    // rendered. Two semitones down is 2^(-2/12), about 0.8909.
    renderBlock(voice, 64);
    EXPECT_NEAR(voice->positionStep, std::exp2(-2.0 / 12.0), 1e-4);
}

TEST_F(VsSpecialRawFixture, RowsLfoFilterAndFilterEnvelopeChangeNothing)
{
    using M = VsSpecialM;
    startRaw(true, 0.0f);
    std::vector<float> plain;
    // Five blocks of 200 frames use 1000 of the 2000 in the sample, so the one-shot does not end
    // during the comparison. The first 2048 floats of each result are the two buses the stereo
    // voice plays on.
    for (int32_t b = 0; b < 5; ++b) {
        const std::vector<float> out = renderBlock(voice, 200);
        plain.insert(plain.end(), out.begin(), out.begin() + 2048);
    }
    voice->kill();
    // Started only to bring the zone back to the plain Raw Play settings. The changes are then
    // laid over it while the voice is dead, and the start below is the one that gets compared.
    startRaw(true, 0.0f);
    voice->kill();
    setRow(0, M::kSourceLfo1, M::kSourceAmount1, M::kTargetVolume);
    setRow(1, M::kSourceNoise, M::kSourceAmount1, M::kTargetPitch);
    setRow(2, M::kSourceAmount1, M::kSourceAmount1, M::kTargetCutoff);
    setAmount(0, 1.0f);
    zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass);
    zone->filterType = 1;
    zone->filterEnvAmount = 1.0f;
    zone->lfo1Frequency = 0.9f;
    zone->setFatness(0.8f);
    ASSERT_TRUE(startVoice(60, 1.0));
    ASSERT_EQ(voice->renderKernel, &renderRawPlay);
    std::vector<float> modulated;
    for (int32_t b = 0; b < 5; ++b) {
        const std::vector<float> out = renderBlock(voice, 200);
        modulated.insert(modulated.end(), out.begin(), out.begin() + 2048);
    }
    ASSERT_EQ(plain.size(), modulated.size());
    double loudest = 0;
    for (size_t k = 0; k < plain.size(); ++k) {
        ASSERT_NEAR(plain[k], modulated[k], 1e-6) << k;
        loudest = std::max(loudest, std::fabs(double(plain[k])));
    }
    // Guards the comparison above against two silent runs, which would agree whatever the rows
    // did.
    EXPECT_GT(loudest, 0.1);
}

TEST_F(VsSpecialRawFixture, OnlyAOneShotZoneFeedsTheSends)
{
    for (bool oneShot : {true, false}) {
        voice->kill();
        startRaw(oneShot, 0.5f);
        EXPECT_EQ(voice->renderKernel, oneShot ? &renderRawPlaySends : &renderRawPlay);
        std::vector<float> sends;
        const std::vector<float> out = renderBlock(voice, 64, &sends);
        // Adds up both sides of send 0. The looping zone must come to exactly zero, since nothing
        // may be written there, while the one-shot has to pass 1.0 over its 128 values.
        double sent = 0;
        for (int32_t j = 0; j < 64; ++j) {
            sent += std::fabs(double(sends[j])) + std::fabs(double(sends[1024 + j]));
            if (oneShot) {
                ASSERT_FLOAT_EQ(sends[j], 0.5f * out[j]);
                ASSERT_FLOAT_EQ(sends[1024 + j], 0.5f * out[1024 + j]);
            }
        }
        if (oneShot)
            EXPECT_GT(sent, 1.0);
        else
            EXPECT_EQ(sent, 0.0);
    }
}

TEST_F(VsSpecialRawFixture, BlockGainJumpIsApproachedByTheSmoothing)
{
    startRaw(true, 0.0f);
    // A constant sample in place of the curves, 4000 floats in two channels and so 2000 frames.
    // The voice is then started again, so that the note under test belongs to this sample.
    setSample(std::vector<float>(4000, 1.0f), 2);
    voice->kill();
    ASSERT_TRUE(startVoice(60, 1.0));
    renderBlock(voice, 16);
    const float start = voice->smoothGainLeft;
    // A master volume that lifts the left block gain by 2 above its start.
    const double master = 1.0 + 2.0 / double(start);
    engine.masterVolume = master;
    voice->gainSlew = 0.01f;
    // Multiplying out, the target is start + 2 whatever start is: a start of 0.5 gives a master of
    // 5 and a target of 2.5.
    const float target = float(master * double(start));
    ASSERT_GT(target - start, 1.2857f) << "the fixture needs a jump above the fixed-step limit";
    // A single frame, so that exactly one smoothing step is seen. Of the distance of 2 the gain
    // covers 0.1.
    renderBlock(voice, 1);
    EXPECT_NEAR(voice->smoothGainLeft, start + 0.1f, 1e-6);
}

TEST_F(VsSpecialRawFixture, ReleaseIgnoresRowsOfTheZoneAndOfEarlierNotes)
{
    using M = VsSpecialM;
    // A table note whose row scales the release leaves its rows bound in
    // the voice; the Raw Play note after it, on a zone with the same row,
    // releases at the envelope's own length.
    resetZone();
    setCurves(1, 2000);
    loopWholeSample();
    zone->flags &= ~uint32_t(VstSample::kFlagEnv2Bypass);
    // The first row is the one that scales the release. The two Pan rows bring the count to three,
    // and the check on the kernel pick confirms that the note plays from the table.
    setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetRelease);
    setRow(1, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetPan);
    setRow(2, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetPan);
    setAmount(0, 0.3f);
    setAmount(1, 1.0f);
    ASSERT_TRUE(startVoice(60, 1.0));
    ASSERT_EQ(voice->getKernelPick().special, VsSpecialKernel::none);
    // The release length with the scale the note left, against scale 1.
    auto scaled = [&] {
        // The check changes what it measures: the scale remains 1 afterwards. The second call can
        // therefore report only a scale that was set after the first.
        const double length = voice->ampEnvelope->getReleaseLength();
        voice->ampEnvelope->setReleaseScale(1.0f);
        return length != voice->ampEnvelope->getReleaseLength();
    };
    renderBlock(voice, 64);
    voice->release();
    // A block has to be rendered after the note-off, so that a release row has had its chance to
    // act before the length is examined.
    renderBlock(voice, 64);
    ASSERT_TRUE(scaled()) << "the table note scaled its release";
    voice->kill();

    // Only the flag is added. The rows, their amounts and the loop stay in the zone, so the Raw
    // Play note meets the same release row and has to ignore it.
    zone->flags |= VstSample::kFlagRawPlay;
    ASSERT_TRUE(startVoice(60, 1.0));
    ASSERT_EQ(voice->renderKernel, &renderRawPlay);
    renderBlock(voice, 64);
    voice->release();
    renderBlock(voice, 64);
    EXPECT_FALSE(scaled());
}

// Steps of up to 2^14 frames per sample stay inside the read window in every
// special kernel (ASan watches the reads).
TEST_F(VsSpecialFixture, HugeStepsStayInsideTheWindow)
{
    using M = VsSpecialM;
    struct Kind
    {
        const char* name;
        std::function<void()> setUp;
        VsRenderKernel kernel;
    };
    const Kind kinds[] = {
        {"raw", [&] { zone->flags |= VstSample::kFlagRawPlay; }, &renderRawPlay},
        {"raw sends", [&] {
             zone->flags |= VstSample::kFlagRawPlay;
             zone->loops[0].mode = 3;
             zone->setSend(0, 0.5f);
         }, &renderRawPlaySends},
        {"single row", [&] { setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetVolume); },
            &renderSingleModRow},
        {"single row sends", [&] {
             setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetVolume);
             zone->setSend(0, 0.5f);
         }, &renderSingleModRowSends},
        {"fast", [&] {
             filterOn();
             setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetPitch);
         }, &renderFast12dB},
        {"fast sends", [&] {
             filterOn();
             zone->setSend(0, 0.5f);
         }, &renderFast12dBSends},
        {"fast 24 dB", [&] {
             filterOn();
             zone->filterSlope = 1;
             zone->setSend(0, 0.5f);
             setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetPitch);
         }, &renderFast24dB},
        {"fast vendor", [&] {
             filterOn();
             zone->filterVendor = 1;
             zone->setSend(0, 0.5f);
             setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetPitch);
         }, &renderFastVendorFilter},
    };
    for (const Kind& k : kinds) {
        for (int32_t channels : {1, 2, 3, 8}) {
            // The values 127.9 and 128 sit at the edge of the greatest step accepted below, and
            // the larger ones ask for far more than that.
            for (double ratio : {3.0, 127.9, 128.0, 1000.0, 16384.0}) {
                SCOPED_TRACE(std::string(k.name) + " channels " + std::to_string(channels) + " ratio " +
                             std::to_string(ratio));
                voice->kill();
                resetZone();
                setCurves(channels, 5000);
                stream->wrap = 5000;
                k.setUp();
                // Set after the case and after resetZone, which leaves 0.5 in both. At 1.0 the row
                // term is (2 - 1) * 1 = 1, so the Pitch and Volume rows act at full strength.
                setAmount(0, 1.0f);
                setAmount(1, 1.0f);
                zone->rateRatio = ratio;
                // Quality 2 goes with the widest margin, 3.
                setQuality(2);
                ASSERT_TRUE(startVoice(84, 1.0));
                ASSERT_EQ(voice->renderKernel, k.kernel);
                // A one-shot voice may end early: at 128 frames per sample the 5000 frames are
                // used up after about 40 samples, well within the first block.
                for (int32_t b = 0; b < 4 && voice->state == Voice::kActive; ++b) {
                    const std::vector<float> out = renderBlock(voice, 333);
                    for (float x : out)
                        ASSERT_TRUE(std::isfinite(x));
                }
                // However large the ratio, the step in use must not exceed 128.
                EXPECT_LE(voice->positionStep, 128.0f);
            }
        }
    }
    // resetZone does not restore the ratio, so it is put back by hand.
    zone->rateRatio = 1.0;
}

} // namespace
