#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include "sampler/engine/tests/allocationcount.h"

#include "sampler/engine/vskernels.h"
#include "sampler/kernels/vskernelsmulti.h"
#include "sampler/streaming/sampleaudiostream.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/voicegroup.h"

#include <pthread.h>

#include <cstring>

namespace plugintest {

namespace {

int32_t gEnginePairCalls = 0;
int32_t gEngineEights = 0;
// Groups of eight with unfiltered voices among them.
int32_t gEngineUnfilteredEights = 0;
// Whether the voices' streams hand out frames where they lie (holdPlain).
bool gEnginePlainFrames = true;
// How many voices the engine takes the core's cache to hold (negative: as
// the machine tells).
int32_t gEngineCachedVoices = -1;

void engineCountedGroup(VstSamplerVoice* const* voices, float** const* outputs, int32_t count, int32_t frames)
{
    ++gEnginePairCalls;
    gEngineEights += count == 8 ? 1 : 0;
    bool unfiltered = false;
    for (int32_t i = 0; i < count; ++i)
        unfiltered = unfiltered || voices[i]->groupsUnfiltered;
    gEngineUnfilteredEights += count == 8 && unfiltered ? 1 : 0;
    renderFast12dBGroup(voices, outputs, count, frames);
}

// A voice's stream passed through, its reads in place (and windows taken
// with them) counted, or refused (the voice then copies every window); the
// frames it holds where they lie likewise, the holds whose reads passed
// the loop's jump, and those taken after a release before any read.
class EngineWindowStream : public FUnknownImplementation<SampleAudioStream::ISampleAudioStream>
{
public:
    EngineWindowStream(SampleAudioStream::ISampleAudioStream* stream, bool inPlace, int32_t* count, bool plain,
        int32_t* plainCount, int32_t* jumpCount, int32_t* releaseCount)
        : inner(CmRef<SampleAudioStream::ISampleAudioStream>::retain(stream))
        , allowed(inPlace)
        , plainAllowed(plain)
        , reads(count)
        , holds(plainCount)
        , jumps(jumpCount)
        , releaseHolds(releaseCount)
    {
    }
    const int16_t* holdPlain(int32_t first, int32_t count, int16_t* room) override
    {
        const int16_t* at = allowed && plainAllowed ? inner->holdPlain(first, count, room) : nullptr;
        *holds += at ? 1 : 0;
        *releaseHolds += at && justReleased ? 1 : 0;
        return at;
    }
    void releasePlain(int32_t end, int32_t frames) override
    {
        auto* own = dynamic_cast<SampleAudioStream::SampleAudioStreamNewDs*>(inner.get());
        const int32_t offset = own ? own->getLoopOffset() : 0;
        inner->releasePlain(end, frames);
        *jumps += own && own->getLoopOffset() != offset ? 1 : 0;
    }
    void letGoPlain() override { inner->letGoPlain(); }
    bool open(ISampleAudioStreamSource* source) override { return inner->open(source); }
    void close() override { inner->close(); }
    bool isOpen() override { return inner->isOpen(); }
    bool read(float* buffer, int32_t position, int32_t frames) override
    {
        justReleased = false;
        return inner->read(buffer, position, frames);
    }
    void startRelease() override
    {
        justReleased = true;
        inner->startRelease();
    }
    bool isFinished() override { return inner->isFinished(); }
    double getLoopTune() override { return inner->getLoopTune(); }
    bool isValid() override { return inner->isValid(); }
    bool lastReadOnGrid() override { return inner->lastReadOnGrid(); }
    const float* readInPlace(int32_t position, int32_t frames, int32_t before) override
    {
        justReleased = false;
        const float* at = allowed ? inner->readInPlace(position, frames, before) : nullptr;
        *reads += at ? 1 : 0;
        return at;
    }
    bool takeNextInPlace(int32_t frames) override
    {
        const bool taken = allowed && inner->takeNextInPlace(frames);
        *reads += taken ? 1 : 0;
        return taken;
    }

private:
    ~EngineWindowStream() override = default;
    CmRef<SampleAudioStream::ISampleAudioStream> inner;
    bool allowed;
    bool plainAllowed;
    int32_t* reads;
    int32_t* holds;
    int32_t* jumps;
    int32_t* releaseHolds;
    bool justReleased = false;
};

// The groups engineRecordedGroup (below) saw.
struct EngineGroupCall
{
    int32_t block;
    int32_t size;
    bool mixedTicks;
    int32_t released;
    int32_t fast;
};
std::vector<EngineGroupCall> gEngineGroupCalls;

// One engine playing filtered, enveloped notes at many pitches: some start
// inside a block, one ends inside one, one gets a non-low filter tap (the
// pair kernel then renders its voices one by one).
class EnginePairScenario : public VoiceEngineFixture
{
public:
    void TestBody() override {}

    struct Result
    {
        std::vector<float> out;
        std::vector<double> state;
        std::vector<double> levels; // every voice's peak level after each block
        int32_t gridBlocks = 0; // voice blocks that began on a window on the 16-bit grid
        int32_t inPlaceReads = 0;
        int32_t plainBlocks = 0; // voice blocks read where the file's frames lie
        int32_t plainJumps = 0;  // of them, those that passed the loop's jump
        int32_t releaseHolds = 0; // of them, those right after a release
    };

    // floats: the sample as a 32-bit float file of the same values.
    // inPlace: false, every window is copied into the voice.
    // pan: the zone's pan, when not negative.
    // rampedFilter: the filter envelope rises over exactly two blocks to a
    // hold that outlasts the play, so a note started on a block's first
    // frame enters the hold on a block's first frame, the value it ended
    // the last block on not yet the hold's.
    // root: the zone's root key; a low one makes the high notes' steps reach
    // a quarter window and more.
    // unfilteredFrom: the keys from it on play a second zone, whose filter
    // is off (0: every key).
    // releaseAllAt: the block whose first frame releases every note, whose
    // amplitudes then move together.
    void takeState(Result& r)
    {
        for (Voice* v = voices->getActiveHead(); v; v = v->nextVoice) {
            auto* sv = static_cast<VstSamplerVoice*>(v);
            r.state.insert(r.state.end(), {sv->level, sv->windowPosition, sv->smoothGainLeft, sv->svf[0].low,
                                              sv->svf[0].band, sv->svf[0].notch, sv->svf[0].high,
                                              double(sv->peakCounter), double(sv->getFramesRendered()),
                                              sv->mod.source(VsVoiceModMatrix::kSourceFilterEnvelope),
                                              sv->filterFrequency, sv->filterDamping});
        }
    }

    Result play(int32_t quality, bool floats = false, bool inPlace = true, double pan = -1.0,
        bool rampedFilter = false, int32_t root = 60, int32_t unfilteredFrom = 128, int32_t releaseAllAt = -1)
    {
        SetUp();
        if (gEngineCachedVoices >= 0)
            voices->setCachedVoices(gEngineCachedVoices);
        floatWaves = floats;
        Result r;
        if (unfilteredFrom < 128)
            setUpZone(addZone(12000, unfilteredFrom, 127), pan, rampedFilter, root, true);
        if (unfilteredFrom > 0)
            setUpZone(addZone(12000, 0, std::max(unfilteredFrom - 1, 0)), pan, rampedFilter, root, false);
        bind();
        voices->setResamplingQuality(quality);
        static constexpr int32_t kKeys[] = {24, 31, 40, 47, 55, 60, 62, 71, 79, 88, 96, 103, 110};
        // Room for what a recording group kernel notes while the renders'
        // allocations are counted.
        gEngineGroupCalls.reserve(gEngineGroupCalls.size() + 1024);
        for (int32_t b = 0; b < 48; ++b) {
            if (b < int32_t(std::size(kKeys)))
                voices->noteOn(0, kKeys[b], 40 + 6 * b, b % 3 == 0 ? 0 : 17 * b % 200, -1);
            if (b == 20)
                voices->noteOff(0, 60, 100, false);
            if (b == releaseAllAt)
                for (int32_t key : kKeys)
                    voices->noteOff(0, key, 100, false);
            if (b == 30)
                for (Voice* v = voices->getActiveHead(); v; v = v->nextVoice)
                    if (static_cast<VstSamplerVoice*>(v)->keyPitch > 0.4f)
                        static_cast<VstSamplerVoice*>(v)->filterTap[0].store(VstSamplerVoice::kTapBand);
            for (Voice* v = voices->getActiveHead(); v; v = v->nextVoice) {
                auto* sv = static_cast<VstSamplerVoice*>(v);
                r.gridBlocks += sv->windowOnGrid ? 1 : 0;
                if (!dynamic_cast<EngineWindowStream*>(sv->stream.get()))
                    sv->stream = CmRef<SampleAudioStream::ISampleAudioStream>::adopt(
                        new EngineWindowStream(sv->stream.get(), inPlace, &r.inPlaceReads, gEnginePlainFrames,
                            &r.plainBlocks, &r.plainJumps, &r.releaseHolds));
            }
            // Groups render, their later groups' lines queued, without an
            // allocation.
            engineTestCountAllocations(true);
            render();
            engineTestCountAllocations(false);
            EXPECT_EQ(engineTestAllocations(), 0) << "block " << b;
            // The lines asked for the block's groups were all asked for in it.
            EXPECT_EQ(voices->prefetchQueue.count, 0);
            for (const auto& buffer : buffers)
                r.out.insert(r.out.end(), buffer.begin(), buffer.begin() + kBlock);
            for (Voice* v = voices->getActiveHead(); v; v = v->nextVoice)
                r.levels.push_back(static_cast<VstSamplerVoice*>(v)->level);
            // Released voices end once silent: their states are taken while
            // they still sound.
            if (releaseAllAt >= 0 && b == releaseAllAt + 1)
                takeState(r);
        }
        takeState(r);
        return r;
    }

    void setUpZone(VstSample* zone, double pan, bool rampedFilter, int32_t root, bool unfiltered)
    {
        zone->setLoopMode(0, 1);
        zone->setLoopStart(0, 300);
        zone->setLoopEnd(0, 11000);
        zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass);
        if (unfiltered)
            zone->flags |= VstSample::kFlagDcfBypass;
        zone->filterEnvAmount = 0.8f;
        if (pan >= 0.0)
            zone->pan = pan;
        zone->rootKey = root;
        if (rampedFilter) {
            MultiPointEnvelope* env = zone->getFilterEnvelope();
            MpePoint rise {2.0 * kBlock / 441000.0, 0.0, 0, 0.0}, hold {0.1, 0.4, 0, 0.0}, sustain {0.0, 0.4, 0, 0.0},
                end {0.001, 0.0, 0, 0.0};
            env->setPoint(0, &rise);
            env->setPoint(1, &hold);
            env->setPoint(2, &sustain);
            env->setPoint(3, &end);
            env->setSustainPoint(2);
        }
        zone->updateModulationState();
        zone->chooseKernelGroup();
    }
};

bool engineSameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Two plays of the same notes, the second one's voices rendered one by one:
// the same outputs to the bit, the same voice states and levels.
void engineExpectSamePlay(const EnginePairScenario::Result& played, const EnginePairScenario::Result& alone)
{
    ASSERT_FALSE(alone.state.empty());
    EXPECT_TRUE(engineSameBits(played.out, alone.out));
    EXPECT_EQ(played.state, alone.state);
    EXPECT_EQ(played.levels, alone.levels);
}

// Each group the engine hands to the group kernel: its size, whether its
// voices' filters follow their controls on different samples, how many of
// its voices release and how many step a frame and a half a sample or more.
int32_t gEngineBlock = 0;

void engineRecordedGroup(VstSamplerVoice* const* voices, float** const* outputs, int32_t count, int32_t frames)
{
    bool mixed = false;
    int32_t released = 0;
    int32_t fast = 0;
    for (int32_t i = 0; i < count; ++i) {
        mixed = mixed || voices[i]->peakCounter != voices[0]->peakCounter;
        released += voices[i]->released ? 1 : 0;
        fast += voices[i]->positionStep >= 1.5f ? 1 : 0;
    }
    gEngineGroupCalls.push_back({gEngineBlock, count, mixed, released, fast});
    renderFast12dBGroup(voices, outputs, count, frames);
}

// The keys of the sixteen notes: rising by three, or alternately below
// and an octave above the sample's own pitch.
int32_t engineRisingKey(int32_t i)
{
    return 40 + 3 * i;
}

int32_t engineAlternateKey(int32_t i)
{
    return i % 2 ? 72 + i : 44 + i;
}

// Two notes below the sample's pitch, two an octave above, and so on: with
// `spread`, each pair's second note starts later than its first.
int32_t enginePairedKey(int32_t i)
{
    return (i / 2) % 2 ? 72 + i : 44 + i;
}

// Sixteen filtered, enveloped notes of the fast 12 dB kernel, after a first
// block that takes the program's binding. `spread`:
// every second note starts ten frames into the first block, so the two
// halves' filters follow their controls on different samples. In block 3
// the fifth note (and `endings` - 1 more) ends 100 frames in and a new note
// starts 60 frames in. Blocks of `frames` after the first.
class EngineTrafficScenario : public VoiceEngineFixture
{
public:
    using VoiceEngineFixture::kBlock;
    void TestBody() override {}

    // cutoff: from block 5 on the zone's cutoff is this (if not negative),
    // its playing voices' filters refreshed before the block. envelope: the
    // zone's filter envelope amount (a half moves no cutoff). unfiltered:
    // the zone's filter is off. pan: the zone's pan, when not negative.
    // sustain: when not negative, the amplitude envelope rises in 10 ms to
    // this level and holds it.
    std::vector<float> play(int32_t quality, bool spread, int32_t endings = 1,
        int32_t (*key)(int32_t) = engineRisingKey, int32_t frames = kBlock, float cutoff = -1.0f,
        float envelope = 0.8f, bool unfiltered = false, double pan = -1.0, double sustain = -1.0)
    {
        SetUp();
        std::vector<float> out;
        VstSample* zone = addZone(12000);
        zone->setLoopMode(0, 1);
        zone->setLoopStart(0, 300);
        zone->setLoopEnd(0, 11000);
        zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass);
        zone->filterEnvAmount = envelope;
        if (unfiltered)
            zone->flags |= VstSample::kFlagDcfBypass;
        if (pan >= 0.0)
            zone->pan = pan;
        if (sustain >= 0.0) {
            MultiPointEnvelope* amp = zone->getAmpEnvelope();
            MpePoint rise {0.001, 0.0, 0, 0.0}, hold {0.0, sustain, 0, 0.0};
            amp->setPoint(0, &rise);
            amp->setPoint(1, &hold);
            amp->setPoint(amp->getSustainPoint(), &hold);
            amp->pointChanged();
        }
        if (endings > 1) {
            // A release of 100 ms: the ended notes sound to the last block.
            MultiPointEnvelope* amp = zone->getAmpEnvelope();
            MpePoint release = amp->getPoint(amp->getSustainPoint());
            release.duration = 0.01;
            amp->setPoint(amp->getSustainPoint(), &release);
            amp->pointChanged();
        }
        zone->updateModulationState();
        zone->chooseKernelGroup();
        program->getVoiceGroup(0)->setLimit(64);
        bind();
        voices->setResamplingQuality(quality);
        render();
        // Room for what a recording group kernel notes while the renders'
        // allocations are counted.
        gEngineGroupCalls.reserve(gEngineGroupCalls.size() + 1024);
        for (int32_t b = 0; b < 12; ++b) {
            gEngineBlock = b;
            auto note = [&](int32_t kind, int32_t key, int32_t velocity, int32_t offset) {
                voices->channelMessage(kind, 0, key, velocity, offset, offset, -1);
            };
            if (b == 0)
                for (int32_t i = 0; i < 16; ++i)
                    note(0x90, key(i), 50 + 4 * i, spread && i % 2 ? 10 : 0);
            if (b == 3) {
                for (int32_t i = 0; i < endings; ++i)
                    note(0x80, key(4 + i), 0, 100);
                note(0x90, 100, 90, 60);
            }
            if (b == 5 && cutoff >= 0.0f) {
                zone->setParameter(7, cutoff);
                voices->refreshZoneFilter(zone);
            }
            // The groups render, their voices sorted, without an allocation.
            engineTestCountAllocations(true);
            render(frames);
            engineTestCountAllocations(false);
            EXPECT_EQ(engineTestAllocations(), 0) << "block " << b;
            for (const auto& buffer : buffers)
                out.insert(out.end(), buffer.begin(), buffer.begin() + frames);
        }
        return out;
    }
};

} // namespace

// A note that starts or ends inside a block renders on its own there; the
// voices that play the whole block still reach the group kernel in groups
// of eight, and the outputs are those of rendering them one by one.
TEST(VoiceEnginePairs, NotesStartingAndEndingInsideABlockLeaveTheGroupsWhole)
{
    for (int32_t quality : {0, 2}) {
        SCOPED_TRACE(quality);
        gEngineGroupCalls.clear();
        registerGroupKernel(&engineRecordedGroup);
        const std::vector<float> grouped = EngineTrafficScenario().play(quality, false);
        registerGroupKernel(nullptr);
        const std::vector<float> alone = EngineTrafficScenario().play(quality, false);
        registerGroupKernel(&renderFast12dBGroup);
        std::vector<int32_t> sizes;
        for (const EngineGroupCall& call : gEngineGroupCalls)
            if (call.block == 3)
                sizes.push_back(call.size);
        EXPECT_EQ(sizes, (std::vector<int32_t> {8, 7}));
        EXPECT_TRUE(engineSameBits(grouped, alone));
    }
}

// Notes whose note-off came inside a block release in groups from the next
// block on, as notes released on a block's first frame do: of the 17 voices
// only the 17th (the second releasing one, sorted last) renders alone.
TEST(VoiceEnginePairs, NotesReleasedInsideABlockJoinTheGroupsAfterIt)
{
    for (int32_t quality : {0, 2}) {
        SCOPED_TRACE(quality);
        gEngineGroupCalls.clear();
        registerGroupKernel(&engineRecordedGroup);
        const std::vector<float> grouped = EngineTrafficScenario().play(quality, false, 2);
        registerGroupKernel(nullptr);
        const std::vector<float> alone = EngineTrafficScenario().play(quality, false, 2);
        registerGroupKernel(&renderFast12dBGroup);
        std::vector<int32_t> played(12);
        std::vector<int32_t> released(12);
        for (const EngineGroupCall& call : gEngineGroupCalls) {
            played[size_t(call.block)] += call.size;
            released[size_t(call.block)] += call.released;
        }
        for (int32_t b = 4; b < 12; ++b) {
            EXPECT_EQ(played[size_t(b)], 16) << "block " << b;
            EXPECT_EQ(released[size_t(b)], 1) << "block " << b;
        }
        EXPECT_TRUE(engineSameBits(grouped, alone));
    }
}

namespace {

// What play() renders with voices one by one against grouped, wide and four
// lanes wide: the same bits, with more than four groups of released and held
// voices together.
template <class Play>
void engineMixedGroupsPlayAsAlone(const Play& play)
{
    registerGroupKernel(nullptr);
    const std::vector<float> alone = play();
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "four lanes");
        allowWideVoiceGroups(wide);
        gEngineGroupCalls.clear();
        registerGroupKernel(&engineRecordedGroup);
        const std::vector<float> grouped = play();
        int32_t mixed = 0;
        for (const EngineGroupCall& call : gEngineGroupCalls)
            mixed += call.released > 0 && call.released < call.size ? 1 : 0;
        EXPECT_GT(mixed, 4);
        EXPECT_TRUE(engineSameBits(grouped, alone));
    }
    allowWideVoiceGroups(true);
    registerGroupKernel(&renderFast12dBGroup);
}

} // namespace

// Groups where some voices release (their amplitudes move) and the others
// hold still, in blocks whose last samples fall outside the loop's fours:
// the outputs stay those of rendering the voices one by one.
TEST(VoiceEnginePairs, GroupsWhoseAmplitudesMoveInSomeVoicesPlayAsOneByOne)
{
    for (int32_t quality : {0, 1, 2}) {
        for (int32_t frames : {256, 255, 254, 253}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", blocks of " << frames);
            engineMixedGroupsPlayAsAlone(
                [&] { return EngineTrafficScenario().play(quality, true, 3, engineRisingKey, frames); });
        }
    }
}

// Released voices' filter envelopes move: at an amount of a half they move
// no cutoff, and their groups, which then follow no controls, play as one by
// one; at another amount their filters follow the envelope as one by one.
TEST(VoiceEnginePairs, ReleasedGroupsFollowTheirFilterEnvelopesOnlyWhereTheyMoveTheCutoffAsOneByOne)
{
    for (int32_t quality : {0, 2}) {
        std::vector<float> alone[2];
        for (int32_t i = 0; i < 2; ++i) {
            const float envelope = i == 0 ? 0.5f : 0.8f;
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", envelope " << envelope);
            registerGroupKernel(nullptr);
            alone[i] = EngineTrafficScenario().play(quality, false, 8, engineRisingKey, 256, -1.0f, envelope);
            gEngineGroupCalls.clear();
            registerGroupKernel(&engineRecordedGroup);
            const std::vector<float> grouped =
                EngineTrafficScenario().play(quality, false, 8, engineRisingKey, 256, -1.0f, envelope);
            registerGroupKernel(&renderFast12dBGroup);
            int32_t releasedGroups = 0;
            for (const EngineGroupCall& call : gEngineGroupCalls)
                releasedGroups += call.released == call.size && call.size > 1 ? 1 : 0;
            EXPECT_GT(releasedGroups, 4);
            EXPECT_TRUE(engineSameBits(grouped, alone[i]));
        }
        EXPECT_FALSE(engineSameBits(alone[0], alone[1]));
    }
}

// A zone's cutoff moved between blocks: the grouped voices, whose filters
// otherwise follow the same controls all through a block, follow the
// refreshed ones from their next tick on, as one by one.
TEST(VoiceEnginePairs, GroupsFollowAFilterRefreshedBetweenBlocksAsOneByOne)
{
    for (int32_t quality : {0, 2}) {
        for (float cutoff : {0.1f, 0.35f, 0.6f}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << " cutoff " << cutoff);
            registerGroupKernel(nullptr);
            const std::vector<float> alone =
                EngineTrafficScenario().play(quality, true, 1, engineRisingKey, 256, cutoff);
            const std::vector<float> unmoved = EngineTrafficScenario().play(quality, true);
            registerGroupKernel(&renderFast12dBGroup);
            const std::vector<float> grouped =
                EngineTrafficScenario().play(quality, true, 1, engineRisingKey, 256, cutoff);
            EXPECT_FALSE(engineSameBits(alone, unmoved));
            EXPECT_TRUE(engineSameBits(grouped, alone));
        }
    }
}

// Voices that started on different frames follow their filter controls on
// different samples: the engine groups those that follow them together,
// and the outputs stay those of rendering the voices one by one.
TEST(VoiceEnginePairs, GroupsGatherVoicesWhoseFiltersFollowTheirControlsTogether)
{
    for (int32_t quality : {0, 2}) {
        SCOPED_TRACE(quality);
        gEngineGroupCalls.clear();
        registerGroupKernel(&engineRecordedGroup);
        const std::vector<float> grouped = EngineTrafficScenario().play(quality, true);
        registerGroupKernel(nullptr);
        const std::vector<float> alone = EngineTrafficScenario().play(quality, true);
        registerGroupKernel(&renderFast12dBGroup);
        int32_t checked = 0;
        for (const EngineGroupCall& call : gEngineGroupCalls) {
            if (call.block < 1 || call.block > 2)
                continue;
            EXPECT_EQ(call.size, 8) << "block " << call.block;
            EXPECT_FALSE(call.mixedTicks) << "block " << call.block;
            ++checked;
        }
        EXPECT_EQ(checked, 4);
        EXPECT_TRUE(engineSameBits(grouped, alone));
    }
}

// Sixteen notes of `key` at each quality, grouped and one by one (with
// `spread` and the filter envelope's `amount` as EngineTrafficScenario takes
// them): the groups of blocks 1 and 2 are whole and of one step kind, the
// sixteen voices that step a frame and a half or more among them, and the
// outputs those of rendering the voices one by one. The groups whose
// voices' filters follow their controls on different samples, counted.
int32_t engineStepKindGroups(int32_t (*key)(int32_t), bool spread, float amount)
{
    int32_t mixed = 0;
    for (int32_t quality : {0, 2}) {
        SCOPED_TRACE(quality);
        auto play = [&] {
            return EngineTrafficScenario().play(quality, spread, 1, key, EngineTrafficScenario::kBlock, -1.0f, amount);
        };
        gEngineGroupCalls.clear();
        registerGroupKernel(&engineRecordedGroup);
        const std::vector<float> grouped = play();
        registerGroupKernel(nullptr);
        const std::vector<float> alone = play();
        registerGroupKernel(&renderFast12dBGroup);
        int32_t checked = 0;
        int32_t fast = 0;
        for (const EngineGroupCall& call : gEngineGroupCalls) {
            if (call.block < 1 || call.block > 2)
                continue;
            EXPECT_EQ(call.size, 8) << "block " << call.block;
            EXPECT_TRUE(call.fast == 0 || call.fast == call.size) << "block " << call.block;
            fast += call.fast;
            mixed += call.mixedTicks ? 1 : 0;
            ++checked;
        }
        EXPECT_EQ(checked, 4);
        EXPECT_EQ(fast, 16);
        EXPECT_TRUE(engineSameBits(grouped, alone));
    }
    return mixed;
}

// Voices that step a frame and a half a sample or more and those that step
// less, started in turn: the engine groups each kind apart (one form of the
// group's loop serves all its voices), and the outputs stay those of
// rendering the voices one by one.
TEST(VoiceEnginePairs, GroupsGatherVoicesOfOneStepKindTogether)
{
    engineStepKindGroups(engineAlternateKey, false, 0.8f);
}

// Voices whose filters no envelope moves group by their steps, whatever
// the sample their filters follow their controls on: low notes apart from
// high ones though each half started on two frames (every group mixes
// them); the outputs stay those of rendering the voices one by one.
TEST(VoiceEnginePairs, GroupsOfStillFiltersGatherVoicesOfOnePitchTogether)
{
    EXPECT_EQ(engineStepKindGroups(enginePairedKey, true, 0.5f), 8);
}

// The engine renders voices of the fast 12 dB kernel in groups, two, four or
// eight at a time; the outputs and every voice's state are those of rendering them
// one by one, to the bit.
TEST(VoiceEnginePairs, PairedVoicesRenderAsOneByOne)
{
    for (int32_t quality : {0, 1, 2}) {
        SCOPED_TRACE(quality);
        gEnginePairCalls = 0;
        registerGroupKernel(&engineCountedGroup);
        EnginePairScenario::Result paired = EnginePairScenario().play(quality);
        const int32_t calls = gEnginePairCalls;
        registerGroupKernel(nullptr);
        EnginePairScenario::Result alone = EnginePairScenario().play(quality);
        registerGroupKernel(&renderFast12dBGroup);
        EXPECT_GT(calls, 60);
        EXPECT_EQ(gEnginePairCalls, calls);
        ASSERT_FALSE(alone.state.empty());
        EXPECT_TRUE(engineSameBits(paired.out, alone.out));
        EXPECT_EQ(paired.state, alone.state);
        EXPECT_EQ(paired.levels, alone.levels);
        double energy = 0;
        for (float x : alone.out)
            energy += double(x) * x;
        EXPECT_GT(energy, 1.0);
    }
}

// A held block of the filter envelope is handed to the group as its value:
// it must be the hold's, not the value the last block ended on.
TEST(VoiceEnginePairs, GroupsEnteringAFilterHoldOnABlockPlayAsOneByOne)
{
    for (int32_t quality : {0, 2}) {
        SCOPED_TRACE(quality);
        registerGroupKernel(nullptr);
        EnginePairScenario::Result alone = EnginePairScenario().play(quality, false, true, -1.0, true);
        registerGroupKernel(&renderFast12dBGroup);
        EnginePairScenario::Result grouped = EnginePairScenario().play(quality, false, true, -1.0, true);
        ASSERT_FALSE(alone.state.empty());
        EXPECT_TRUE(engineSameBits(grouped.out, alone.out));
        EXPECT_EQ(grouped.state, alone.state);
    }
}

// Voices rendered four at a time sum into one pair of outputs in registers,
// the right samples taken from the left ones when both gains are equal: at
// the middle and off it, the bits of rendering them one by one.
TEST(VoiceEnginePairs, GroupsOnOneOutputPlayAsOneByOneAtEveryPan)
{
    for (double pan : {0.5, 0.2, 0.0}) {
        for (int32_t quality : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "pan " << pan << " quality " << quality);
            registerGroupKernel(&engineCountedGroup);
            EnginePairScenario::Result grouped = EnginePairScenario().play(quality, false, true, pan);
            registerGroupKernel(nullptr);
            EnginePairScenario::Result alone = EnginePairScenario().play(quality, false, true, pan);
            registerGroupKernel(&renderFast12dBGroup);
            engineExpectSamePlay(grouped, alone);
        }
    }
}

// Eight voices in one wide loop play the bits of two groups of four and of
// the voices one by one, at every quality, pan and with the filter entering
// a hold on a block.
TEST(VoiceEnginePairs, WideGroupsOfEightPlayAsGroupsOfFour)
{
    if (!allowWideVoiceGroups(true))
        GTEST_SKIP() << "the processor has no wide vectors";
    struct Case
    {
        int32_t quality;
        double pan;
        bool rampedFilter;
    };
    for (const Case& c : {Case {0, -1.0, false}, Case {1, -1.0, false}, Case {2, -1.0, false}, Case {2, 0.2, false},
             Case {0, 0.5, false}, Case {2, -1.0, true}}) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " pan " << c.pan << " ramp " << c.rampedFilter);
        gEngineEights = 0;
        registerGroupKernel(&engineCountedGroup);
        EnginePairScenario::Result wide = EnginePairScenario().play(c.quality, false, true, c.pan, c.rampedFilter);
        const int32_t eights = gEngineEights;
        allowWideVoiceGroups(false);
        EnginePairScenario::Result fours = EnginePairScenario().play(c.quality, false, true, c.pan, c.rampedFilter);
        allowWideVoiceGroups(true);
        registerGroupKernel(nullptr);
        EnginePairScenario::Result alone = EnginePairScenario().play(c.quality, false, true, c.pan, c.rampedFilter);
        registerGroupKernel(&renderFast12dBGroup);
        EXPECT_GT(eights, 20);
        engineExpectSamePlay(wide, alone);
        engineExpectSamePlay(fours, alone);
    }
}

// Voices whose steps pass a quarter window reach their window's end more
// than once in four samples: in groups of four and of eight they play the
// bits of rendering them one by one.
TEST(VoiceEnginePairs, GroupsOfFastVoicesPlayAsOneByOne)
{
    for (int32_t quality : {0, 1, 2}) {
        SCOPED_TRACE(quality);
        registerGroupKernel(nullptr);
        EnginePairScenario::Result alone = EnginePairScenario().play(quality, false, true, -1.0, false, 24);
        registerGroupKernel(&renderFast12dBGroup);
        EnginePairScenario::Result grouped = EnginePairScenario().play(quality, false, true, -1.0, false, 24);
        allowWideVoiceGroups(false);
        EnginePairScenario::Result fours = EnginePairScenario().play(quality, false, true, -1.0, false, 24);
        allowWideVoiceGroups(true);
        engineExpectSamePlay(grouped, alone);
        engineExpectSamePlay(fours, alone);
    }
}

// Groups of eight voices stepping two frames a sample or more read the file's
// 16-bit frames where the stream holds them, pairs of voices that can, the
// others through their windows: the bits of reading every window, grouped
// and one by one, at every quality and pan, through loop crossfades and jumps,
// a release and a filter entering a hold.
TEST(VoiceEnginePairs, GroupsReadingTheFramesWhereTheyLiePlayAsTheirWindows)
{
    if (!allowWideVoiceGroups(true))
        GTEST_SKIP() << "the processor has no wide vectors";
    struct Case
    {
        int32_t quality;
        double pan;
        bool rampedFilter;
        int32_t root;
    };
    // Blocks read where the frames lie across the loop's jump.
    int32_t jumps = 0;
    for (const Case& c : {Case {0, -1.0, false, 60}, Case {2, -1.0, false, 60}, Case {1, 0.2, false, 48},
             Case {2, -1.0, true, 36}, Case {2, 0.5, false, 30}, Case {0, -1.0, false, 30}}) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " pan " << c.pan << " ramp " << c.rampedFilter
                                        << " root " << c.root);
        EnginePairScenario::Result plain =
            EnginePairScenario().play(c.quality, false, true, c.pan, c.rampedFilter, c.root);
        gEnginePlainFrames = false;
        EnginePairScenario::Result windows =
            EnginePairScenario().play(c.quality, false, true, c.pan, c.rampedFilter, c.root);
        gEnginePlainFrames = true;
        registerGroupKernel(nullptr);
        EnginePairScenario::Result alone =
            EnginePairScenario().play(c.quality, false, true, c.pan, c.rampedFilter, c.root);
        registerGroupKernel(&renderFast12dBGroup);
        EXPECT_GT(plain.plainBlocks, 10);
        jumps += plain.plainJumps;
        EXPECT_EQ(windows.plainBlocks, 0);
        EXPECT_EQ(alone.plainBlocks, 0);
        engineExpectSamePlay(plain, windows);
        engineExpectSamePlay(plain, alone);
    }
    EXPECT_GT(jumps, 3);
}

// Where more voices play than the core's cache holds, slow pairs of voices
// read the file's frames where they lie too, with the bits and states of
// reading every window and of the usual choice.
TEST(VoiceEnginePairs, VoicesOutgrowingTheCacheReadSlowFramesWhereTheyLieAsTheirWindows)
{
    if (!allowWideVoiceGroups(true))
        GTEST_SKIP() << "the processor has no wide vectors";
    for (int32_t quality : {0, 2}) {
        for (int32_t root : {60, 30}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << " root " << root);
            auto play = [&] { return EnginePairScenario().play(quality, false, true, -1.0, false, root); };
            gEngineCachedVoices = 0;
            const EnginePairScenario::Result outgrown = play();
            gEnginePlainFrames = false;
            const EnginePairScenario::Result windows = play();
            gEnginePlainFrames = true;
            gEngineCachedVoices = 1 << 20;
            const EnginePairScenario::Result usual = play();
            gEngineCachedVoices = -1;
            EXPECT_GT(outgrown.plainBlocks, usual.plainBlocks);
            EXPECT_EQ(windows.plainBlocks, 0);
            engineExpectSamePlay(outgrown, windows);
            engineExpectSamePlay(outgrown, usual);
        }
    }
}

// A host's audio thread may have a small stack: groups that read the file's
// frames where they lie play the same bits on a thread of 96 KB as here
// (copying their frames into rooms on the stack took more than that with
// the sanitizers, and jumped past the guard page of a 64 KB stack).
TEST(VoiceEnginePairs, GroupsReadingTheFramesWhereTheyLiePlayOnASmallStack)
{
    if (!allowWideVoiceGroups(true))
        GTEST_SKIP() << "the processor has no wide vectors";
    const EnginePairScenario::Result here = EnginePairScenario().play(0, false, true, -1.0, false, 30);
    EnginePairScenario::Result there;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, size_t(96) * 1024), 0);
    pthread_t thread;
    auto play = [](void* result) -> void* {
        *static_cast<EnginePairScenario::Result*>(result) = EnginePairScenario().play(0, false, true, -1.0, false, 30);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, play, &there), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_GT(there.plainBlocks, 10);
    engineExpectSamePlay(there, here);
}

// Every note released at once, slow voices beside fast ones: the released
// voices' groups read the file's frames where they lie from the first block
// they play together on, before any read since the release (their streams
// still vouch for the stretch the last reads checked), with the bits and
// states of reading every window and of rendering the voices one by one.
TEST(VoiceEnginePairs, ReleasedGroupsReadTheFramesWhereTheyLieAsTheirWindows)
{
    if (!allowWideVoiceGroups(true))
        GTEST_SKIP() << "the processor has no wide vectors";
    for (int32_t quality : {0, 2}) {
        for (int32_t root : {48, 60}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << " root " << root);
            EnginePairScenario::Result plain =
                EnginePairScenario().play(quality, false, true, -1.0, false, root, 128, 20);
            gEnginePlainFrames = false;
            EnginePairScenario::Result windows =
                EnginePairScenario().play(quality, false, true, -1.0, false, root, 128, 20);
            gEnginePlainFrames = true;
            registerGroupKernel(nullptr);
            EnginePairScenario::Result alone =
                EnginePairScenario().play(quality, false, true, -1.0, false, root, 128, 20);
            registerGroupKernel(&renderFast12dBGroup);
            EXPECT_GT(plain.releaseHolds, 0);
            EXPECT_EQ(windows.plainBlocks, 0);
            engineExpectSamePlay(plain, windows);
            engineExpectSamePlay(plain, alone);
        }
    }
}

// Unfiltered voices (the table kernel's short loop) in groups of eight and
// of four, alone and beside filtered voices in one group: the bits and
// states of rendering them one by one, at every quality and pan, through a
// release of one note and of all together (the amplitudes move), steps past
// a quarter window and reads where the file's frames lie.
TEST(VoiceEnginePairs, UnfilteredVoicesInGroupsPlayAsOneByOne)
{
    struct Case
    {
        int32_t quality;
        double pan;
        int32_t root;
        int32_t unfilteredFrom;
        int32_t releaseAllAt;
    };
    const bool wide = allowWideVoiceGroups(true);
    for (const Case& c : {Case {0, -1.0, 60, 0, -1}, Case {1, -1.0, 60, 0, -1}, Case {2, -1.0, 60, 0, -1},
             Case {2, 0.2, 60, 0, -1}, Case {0, 0.5, 48, 0, -1}, Case {2, -1.0, 36, 0, -1}, Case {1, -1.0, 24, 0, -1},
             Case {2, -1.0, 60, 62, -1}, Case {0, 0.2, 60, 40, -1}, Case {0, -1.0, 60, 0, 40},
             Case {2, 0.2, 60, 0, 40}, Case {1, 0.5, 60, 40, 40}}) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " pan " << c.pan << " root " << c.root
                                        << " unfiltered from " << c.unfilteredFrom << " released at "
                                        << c.releaseAllAt);
        gEngineUnfilteredEights = 0;
        registerGroupKernel(&engineCountedGroup);
        EnginePairScenario::Result grouped =
            EnginePairScenario().play(c.quality, false, true, c.pan, false, c.root, c.unfilteredFrom, c.releaseAllAt);
        const int32_t eights = gEngineUnfilteredEights;
        allowWideVoiceGroups(false);
        EnginePairScenario::Result fours =
            EnginePairScenario().play(c.quality, false, true, c.pan, false, c.root, c.unfilteredFrom, c.releaseAllAt);
        allowWideVoiceGroups(true);
        registerGroupKernel(nullptr);
        EnginePairScenario::Result alone =
            EnginePairScenario().play(c.quality, false, true, c.pan, false, c.root, c.unfilteredFrom, c.releaseAllAt);
        registerGroupKernel(&renderFast12dBGroup);
        EXPECT_GT(eights, c.releaseAllAt < 0 ? 30 : 20);
        if (wide && c.root == 36) {
            EXPECT_GT(grouped.plainBlocks, 10);
        }
        engineExpectSamePlay(grouped, alone);
        engineExpectSamePlay(fours, alone);
    }
}

// Unfiltered groups where some voices release (their amplitudes move) while
// the others hold their sustain (theirs hold still), with equal and unequal
// gains, wide and four lanes wide, in blocks whose last samples fall outside
// the loop's fours: the outputs of rendering the voices one by one.
TEST(VoiceEnginePairs, UnfilteredGroupsWhoseAmplitudesMoveInSomeVoicesPlayAsOneByOne)
{
    for (double pan : {-1.0, 0.2}) {
        for (int32_t quality : {0, 1, 2}) {
            for (int32_t frames : {256, 253}) {
                SCOPED_TRACE(testing::Message() << "pan " << pan << " quality " << quality << ", blocks of " << frames);
                auto play = [&] {
                    return EngineTrafficScenario().play(
                        quality, false, 3, engineRisingKey, frames, -1.0f, 0.8f, true, pan, 0.6);
                };
                engineMixedGroupsPlayAsAlone(play);
            }
        }
    }
}

// Three voices, or five to seven, fill a group of four or eight whose other
// lanes are empty, and two unfiltered voices play one after the other: the
// bits and states of rendering the voices one by one, wide and four lanes
// wide, filtered, unfiltered and both, at every quality and pan, with the
// filter entering a hold, steps past a quarter window, reads where the
// file's frames lie and every note released at once (the amplitudes move).
TEST(VoiceEnginePairs, GroupsWithEmptyLanesPlayAsOneByOne)
{
    struct Case
    {
        int32_t quality;
        double pan;
        bool rampedFilter;
        int32_t root;
        int32_t releaseAllAt;
        int32_t unfilteredFrom;
    };
    for (const Case& c : {Case {0, -1.0, false, 60, -1, 128}, Case {1, 0.2, false, 60, -1, 128},
             Case {2, -1.0, true, 60, -1, 128}, Case {2, 0.5, false, 36, -1, 128}, Case {0, -1.0, false, 24, -1, 128},
             Case {1, -1.0, false, 30, 8, 128}, Case {2, 0.2, false, 60, 10, 128}, Case {0, -1.0, false, 60, -1, 0},
             Case {1, 0.2, false, 60, -1, 0}, Case {2, 0.5, false, 36, -1, 0}, Case {0, -1.0, false, 24, -1, 0},
             Case {1, -1.0, false, 30, 8, 0}, Case {2, 0.2, false, 60, 10, 0}, Case {2, -1.0, true, 60, -1, 62},
             Case {0, 0.5, false, 48, 12, 40}}) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " pan " << c.pan << " ramp " << c.rampedFilter
                                        << " root " << c.root << " released at " << c.releaseAllAt
                                        << " unfiltered from " << c.unfilteredFrom);
        registerGroupKernel(nullptr);
        EnginePairScenario::Result alone = EnginePairScenario().play(
            c.quality, false, true, c.pan, c.rampedFilter, c.root, c.unfilteredFrom, c.releaseAllAt);
        for (bool wide : {true, false}) {
            SCOPED_TRACE(wide ? "wide" : "four lanes");
            allowWideVoiceGroups(wide);
            gEngineGroupCalls.clear();
            registerGroupKernel(&engineRecordedGroup);
            EnginePairScenario::Result grouped = EnginePairScenario().play(
                c.quality, false, true, c.pan, c.rampedFilter, c.root, c.unfilteredFrom, c.releaseAllAt);
            int32_t partial = 0;
            int32_t threeOrFour = 0;
            for (const EngineGroupCall& call : gEngineGroupCalls) {
                partial += call.size == 2 || call.size == 3 || (call.size > 4 && call.size < 8) ? 1 : 0;
                threeOrFour += call.size == 3 || call.size == 4 ? 1 : 0;
            }
            EXPECT_GT(partial, 2);
            // Wide, these take the eight-lane loop with empty lanes.
            EXPECT_GT(threeOrFour, 0);
            engineExpectSamePlay(grouped, alone);
        }
        allowWideVoiceGroups(true);
        registerGroupKernel(&renderFast12dBGroup);
    }
}

// Catmull-Rom sums in single precision where the window holds 16-bit
// samples: the same notes from a 16-bit file and from a float file of the
// same values (whose sums stay in double) play the same bits.
TEST(VoiceEnginePairs, SixteenBitWindowsPlayAsTheirFloatCopies)
{
    EnginePairScenario::Result whole = EnginePairScenario().play(2);
    EnginePairScenario::Result floats = EnginePairScenario().play(2, true);
    EXPECT_GT(whole.gridBlocks, 100);
    EXPECT_EQ(floats.gridBlocks, 0);
    ASSERT_FALSE(whole.state.empty());
    EXPECT_TRUE(engineSameBits(whole.out, floats.out));
    EXPECT_EQ(whole.state, floats.state);
}

// Windows the stream holds are read in place instead of copied into the
// voice: the same notes play the same bits either way, at every quality (the
// frames kept ahead of each window differ with it).
TEST(VoiceEnginePairs, WindowsReadInPlacePlayAsCopiedWindows)
{
    for (int32_t quality : {0, 1, 2}) {
        SCOPED_TRACE(quality);
        EnginePairScenario::Result inPlace = EnginePairScenario().play(quality);
        EnginePairScenario::Result copied = EnginePairScenario().play(quality, false, false);
        EXPECT_GT(inPlace.inPlaceReads, 200);
        EXPECT_EQ(copied.inPlaceReads, 0);
        ASSERT_FALSE(copied.state.empty());
        EXPECT_TRUE(engineSameBits(inPlace.out, copied.out));
        EXPECT_EQ(inPlace.state, copied.state);
    }
}

} // namespace plugintest
