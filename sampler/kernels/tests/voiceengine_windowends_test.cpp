// Windows read in place and frames held where they lie, each moved to the
// very end of a block mapped as the engine maps its windows, with only the
// slack the streams vouch for between its last value and an unreadable page:
// every kernel plays them without a fault and with the bits it plays from
// the streams' own windows.
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include "sampler/engine/vskernels.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/kernels/vskernelsmulti.h"
#include "sampler/streaming/sampleaudiostream.h"

#include <cstring>

namespace plugintest {

namespace {

using SampleAudioStream::ISampleAudioStream;
using SampleAudioStream::SampleAudioStreamNewDs;

// What the streams of one play handed to their voices, moved to the ends.
struct EndCounts
{
    int32_t monoWindows = 0;
    int32_t stereoWindows = 0;
    int32_t plainHolds = 0;
};

// A voice's stream passed through, except that each window it reads in
// place is copied to the end of a block of the engine's kind (its floats'
// end, then their slack, then an unreadable page) and answered from there,
// and each run of frames it holds where they lie likewise (its last frame
// kSlackValues frames before the page). It takes no second window with a
// read in place: that would lie past the first one's end.
class EngineEndStream : public FUnknownImplementation<ISampleAudioStream>
{
public:
    EngineEndStream(ISampleAudioStream* stream, int32_t frameChannels, EndCounts* counts)
        : inner(CmRef<ISampleAudioStream>::retain(stream))
        , channels(frameChannels)
        , counted(counts)
        , windows(made(SampleAudioStreamNewDs::kWindowFloats, ISampleAudioStream::kSlackValues))
        , plain(made(SampleAudioStreamNewDs::kPlainFrames / 2, ISampleAudioStream::kSlackValues / 2))
    {
    }
    const float* readInPlace(int32_t position, int32_t frames, int32_t before) override
    {
        const float* at = inner->readInPlace(position, frames, before);
        if (!at)
            return nullptr;
        const size_t n = size_t(before + frames) * size_t(channels);
        float* to = windows->at(0) + SampleAudioStreamNewDs::kWindowFloats - n;
        std::memcpy(to, at, n * sizeof(float));
        ++(channels == 1 ? counted->monoWindows : counted->stereoWindows);
        return to;
    }
    bool takeNextInPlace(int32_t) override { return false; }
    const int16_t* holdPlain(int32_t first, int32_t count, int16_t* room) override
    {
        const int16_t* at = inner->holdPlain(first, count, room);
        if (!at)
            return nullptr;
        int16_t* to = reinterpret_cast<int16_t*>(plain->at(0) + SampleAudioStreamNewDs::kPlainFrames / 2) - count;
        std::memcpy(to, at, size_t(count) * sizeof(int16_t));
        ++counted->plainHolds;
        return to;
    }
    void releasePlain(int32_t end, int32_t frames) override { inner->releasePlain(end, frames); }
    void letGoPlain() override { inner->letGoPlain(); }
    bool open(ISampleAudioStreamSource* source) override { return inner->open(source); }
    void close() override { inner->close(); }
    bool isOpen() override { return inner->isOpen(); }
    bool read(float* buffer, int32_t position, int32_t frames) override
    {
        return inner->read(buffer, position, frames);
    }
    void startRelease() override { inner->startRelease(); }
    bool isFinished() override { return inner->isFinished(); }
    double getLoopTune() override { return inner->getLoopTune(); }
    bool isValid() override { return inner->isValid(); }
    bool lastReadOnGrid() override { return inner->lastReadOnGrid(); }

private:
    ~EngineEndStream() override = default;
    static std::unique_ptr<VstSamplerVoices::WindowBlock> made(size_t floats, size_t slack)
    {
        VstSamplerVoices::WindowBlock::guardEnds(true);
        auto block = std::make_unique<VstSamplerVoices::WindowBlock>(1, floats, slack);
        VstSamplerVoices::WindowBlock::guardEnds(false);
        EXPECT_NE(block->at(0), nullptr);
        return block;
    }

    CmRef<ISampleAudioStream> inner;
    int32_t channels;
    EndCounts* counted;
    std::unique_ptr<VstSamplerVoices::WindowBlock> windows;
    std::unique_ptr<VstSamplerVoices::WindowBlock> plain;
};

// Ten filtered one-channel notes (the fast 12 dB kernel, in groups and a
// pair), twelve unfiltered ones (the table kernel's short loop, in groups)
// and three filtered stereo notes, at steps from a quarter frame to nearly
// two frames a sample: the groups' faster pairs read the file's frames where
// they lie. Some notes release in the middle, the rest near the end (their
// amplitudes move).
class EngineEndScenario : public VoiceEngineFixture
{
public:
    void TestBody() override {}

    struct Result
    {
        std::vector<float> out;
        std::vector<double> state;
        EndCounts counts;
    };

    std::string stereoWave(const char* name, int32_t frames)
    {
        std::vector<unsigned char> data;
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t c = 0; c < 2; ++c) {
                const uint16_t v = uint16_t(engineTestSample(f + 700 * c));
                data.push_back(uint8_t(v & 0xFF));
                data.push_back(uint8_t(v >> 8));
            }
        const std::string path = folder.file(name);
        filesWriteBytes(path, audioWave(1, 2, 44100, 16, data));
        return path;
    }

    void loop(VstSample* zone, int32_t root, bool filtered)
    {
        zone->setLoopMode(0, 1);
        zone->setLoopStart(0, 300);
        zone->setLoopEnd(0, 11000);
        zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass);
        if (!filtered)
            zone->flags |= VstSample::kFlagDcfBypass;
        zone->filterEnvAmount = 0.8f;
        zone->rootKey = root;
        zone->updateModulationState();
        zone->chooseKernelGroup();
    }

    // moved: the windows and held frames at the ends of their blocks.
    Result play(int32_t quality, bool moved)
    {
        SetUp();
        Result r;
        loop(addZone(12000, 0, 59), 48, true);
        loop(addZone(12000, 60, 95), 72, false);
        loop(engineTestAddZone(sampler, program, stereoWave("stereo.wav", 12000), 96, 127), 108, true);
        program->getVoiceGroup(0)->setLimit(64);
        bind();
        voices->setResamplingQuality(quality);
        // The first block takes the program's binding.
        render();
        static constexpr int32_t kKeys[] = {24, 31, 36, 40, 43, 48, 52, 55, 57, 59, 60, 62, 64, 67, 70, 72, 74, 76,
            79, 84, 88, 91, 100, 108, 115};
        for (int32_t b = 0; b < 40; ++b) {
            if (b == 0)
                for (int32_t key : kKeys)
                    voices->noteOn(0, key, 60 + key / 3, 0, -1);
            if (b == 20)
                for (int32_t key : {36, 64, 108})
                    voices->noteOff(0, key, 100, false);
            if (b == 32)
                for (int32_t key : kKeys)
                    voices->noteOff(0, key, 100, false);
            if (moved)
                for (Voice* v = voices->getActiveHead(); v; v = v->nextVoice) {
                    auto* sv = static_cast<VstSamplerVoice*>(v);
                    if (!dynamic_cast<EngineEndStream*>(sv->stream.get()))
                        sv->stream = CmRef<ISampleAudioStream>::adopt(
                            new EngineEndStream(sv->stream.get(), sv->channels, &r.counts));
                }
            render();
            for (const auto& buffer : buffers)
                r.out.insert(r.out.end(), buffer.begin(), buffer.begin() + kBlock);
            for (Voice* v = voices->getActiveHead(); v; v = v->nextVoice) {
                auto* sv = static_cast<VstSamplerVoice*>(v);
                r.state.insert(r.state.end(), {sv->level, sv->windowPosition, sv->smoothGainLeft, sv->svf[0].low,
                                                  sv->svf[1].low, double(sv->fetchPosition)});
            }
        }
        return r;
    }
};

} // namespace

// Every lane width of the group loop (eight lanes, beside four for the
// voices left over, and pairs; four lanes; the voices one by one), one and
// two channels, every interpolation.
TEST(VoiceEngineWindowEnds, WindowsAndHeldFramesEndingOnAnUnreadablePagePlayAsWhereTheStreamHoldsThem)
{
    const bool wide = allowWideVoiceGroups(true);
    for (int32_t quality : {0, 1, 2}) {
        for (int32_t lanes : {8, 4, 1}) {
            if (lanes == 8 && !wide)
                continue;
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", "
                                            << (lanes == 1 ? "one by one" : lanes == 8 ? "eight lanes" : "four lanes"));
            allowWideVoiceGroups(lanes == 8);
            registerGroupKernel(lanes == 1 ? nullptr : &renderFast12dBGroup);
            const EngineEndScenario::Result moved = EngineEndScenario().play(quality, true);
            const EngineEndScenario::Result held = EngineEndScenario().play(quality, false);
            registerGroupKernel(&renderFast12dBGroup);
            allowWideVoiceGroups(true);
            EXPECT_GT(moved.counts.monoWindows, 500);
            EXPECT_GT(moved.counts.stereoWindows, 100);
            if (lanes == 8) {
                EXPECT_GT(moved.counts.plainHolds, 100);
            }
            ASSERT_FALSE(held.state.empty());
            EXPECT_TRUE(moved.out.size() == held.out.size() &&
                        std::memcmp(moved.out.data(), held.out.data(), held.out.size() * sizeof(float)) == 0);
            EXPECT_EQ(moved.state, held.state);
        }
    }
}

} // namespace plugintest
