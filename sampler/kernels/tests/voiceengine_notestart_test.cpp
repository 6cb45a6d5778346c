#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include <set>

namespace plugintest {

namespace {

// No attack (the note starts at 0.8), a 100 ms decay to a sustain of 0.5,
// a 20 ms release (882 frames).
const std::vector<MpePoint> kNoteStartEnvelope = { { 0, 0, 0, 0 }, { 0.01, 0.8, 0, 0 }, { 0.002, 0.5, 0, 0 },
    { 0, 0, 0, 0 } };
constexpr int32_t kNoteStartRelease = 882;

class VoiceEngineNoteStart : public VoiceEngineFixture
{
protected:
    static constexpr int32_t kBlocks = 12;

    void SetUp() override
    {
        VoiceEngineFixture::SetUp();
        ASSERT_GT(outputCount, 2);
        VstSample* played = addZone(40000, 0, 60);
        engineTestAmpEnvelope(played, kNoteStartEnvelope, 2);
        // The notes that keep the voices of earlier notes busy play on
        // another output, and end before any note here does.
        VstSample* holder = addZone(600, 61, 127);
        holder->output = 2;
        bind();
        render();
    }

    enum Which { kNewVoice, kLastVoice, kAnyVoice };

    // Key 60 from frame `on` of a block, its note-off at `off` of the same
    // block (-1: held), on a voice that never played, on the voice the last
    // note had, or on either; the first output over kBlocks blocks.
    std::vector<float> play(int32_t on, int32_t off, Which which)
    {
        // A freed voice is the next one handed out: holding a note on each
        // voice that played leaves a new one for the note.
        const int32_t holders = which == kNewVoice ? int32_t(used.size()) : 0;
        for (int32_t k = 0; k < holders; ++k)
            voices->noteOn(0, 61 + k, 100, 0, -1);
        voices->noteOn(0, 60, 100, on, -1);
        auto* voice = static_cast<VstSamplerVoice*>(voices->getActiveHead());
        if (which == kNewVoice) {
            EXPECT_EQ(used.count(voice), 0u) << "a voice that played before";
        }
        if (which == kLastVoice) {
            EXPECT_EQ(voice, last) << "not the last note's voice";
        }
        used.insert(voice);
        last = voice;
        if (off >= 0)
            voices->noteOff(0, 60, off, false);
        std::vector<float> out;
        for (int32_t b = 0; b < kBlocks; ++b) {
            render();
            out.insert(out.end(), buffers[0].begin(), buffers[0].begin() + kBlock);
        }
        voices->killAllVoices();
        render();
        return out;
    }

    std::set<VstSamplerVoice*> used;
    VstSamplerVoice* last = nullptr;
};

} // namespace

// A note whose note-off comes before its first frame starts and is
// released at once: its first frame is a held note's, and the release runs
// from there. It starts on its event's frame, and a voice that played
// before plays it as a new voice does.
TEST_F(VoiceEngineNoteStart, ANoteReleasedAtOnceStartsOnItsFrameAndReleasesFromItsStartOnAnyVoice)
{
    struct Case
    {
        const char* name;
        int32_t on;
        int32_t off; // -1: held
    };
    const Case cases[] = {
        { "at frame 0, off at the same frame", 0, 0 },
        { "inside the block, off at the same frame", 100, 100 },
        { "inside the block, off earlier", 100, 40 },
        { "at the last frame, off at the same frame", 255, 255 },
        { "at the last frame, off earlier", 255, 0 },
        { "at frame 0, off after the first frame", 0, 1 },
        { "inside the block, off after the first frame", 100, 160 },
        { "at the last frame, held", 255, -1 },
        { "inside the block, held", 100, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> held = play(c.on, -1, kAnyVoice);
        const std::vector<float> fresh = play(c.on, c.off, kNewVoice);
        const std::vector<float> reused = play(c.on, c.off, kLastVoice);
        ASSERT_EQ(fresh.size(), reused.size());
        for (size_t f = 0; f < fresh.size(); ++f)
            ASSERT_EQ(fresh[f], reused[f]) << "frame " << f;
        const size_t on = size_t(c.on);
        for (size_t f = 0; f < on; ++f)
            ASSERT_EQ(fresh[f], 0.0f) << "frame " << f;
        ASSERT_NE(fresh[on], 0.0f);
        EXPECT_NEAR(fresh[on], held[on], 1e-8);
        if (c.off < 0)
            continue;
        const int32_t releasedAt = std::max(c.off, c.on);
        if (c.off <= c.on) {
            // Halfway through the release the note is at half its start,
            // while the held note has decayed from 0.8 by 0.03.
            const size_t mid = on + size_t(kNoteStartRelease / 2);
            EXPECT_NEAR(fresh[mid] / held[mid], 0.4 / 0.77, 0.01);
        }
        const size_t silent = size_t(releasedAt + kNoteStartRelease + 2);
        ASSERT_LT(silent, fresh.size());
        for (size_t f = silent; f < fresh.size(); ++f)
            ASSERT_EQ(fresh[f], 0.0f) << "frame " << f;
    }
}

using VoiceEngineWindow = VoiceEngineFixture;

// At the sample's root key each frame a voice plays is the file's frame
// times the note's gain, in any quality. The frames follow one another
// when the engine's margin (its resampling quality's) is not the one the
// voice's window was laid out with: for a note started before the engine's
// first block, and for a release sounding on when the quality changes.
TEST_F(VoiceEngineWindow, AVoicePlaysEveryFrameWhenTheMarginChangesUnderItsWindow)
{
    struct Case
    {
        const char* name;
        int32_t quality; // at the note's start; -1: before the engine's first block
        int32_t then;    // set two blocks in; -1: none
    };
    const Case cases[] = {
        { "a note started before the engine's first block", -1, -1 },
        { "a smaller margin", 1, 0 },
        { "a larger margin", 1, 3 },
        { "from the largest to the smallest", 3, 0 },
        { "no change", 1, -1 },
    };
    addZone(40000);
    bind();
    constexpr int32_t kOn = 37;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.quality >= 0) {
            voices->setResamplingQuality(c.quality);
            render();
        }
        voices->noteOn(0, 60, 127, kOn, -1);
        std::vector<float> out;
        for (int32_t b = 0; b < 8; ++b) {
            if (b == 2 && c.then >= 0)
                voices->setResamplingQuality(c.then);
            render();
            out.insert(out.end(), buffers[0].begin(), buffers[0].begin() + kBlock);
        }
        voices->killAllVoices();
        render();
        ASSERT_NE(out[kOn], 0.0f);
        const double gain = double(out[kOn]) / double(engineTestFloat(0));
        int32_t firstOff = -1;
        for (size_t f = kOn; f < out.size() && firstOff < 0; ++f)
            if (std::fabs(double(out[f]) / double(engineTestFloat(int32_t(f) - kOn)) - gain) > gain * 1e-5)
                firstOff = int32_t(f);
        EXPECT_EQ(firstOff, -1) << "the first frame that is not the file's";
    }
}

using VoiceEngineVoiceHistory = VoiceEngineFixture;

// A note plays the same bits on a voice whatever that voice played before:
// here the note before it one block longer, as when a render elsewhere had
// a page late and its note ended a block early. Else one such block leaves
// the rest of a song a hair apart from the render without it, since the
// voices are handed out again and again.
TEST_F(VoiceEngineVoiceHistory, ANoteOnAVoicePlaysAlikeWhateverTheVoicesNoteBeforeLasted)
{
    addZone(40000);
    bind();
    render();
    VstSamplerVoice* voice = nullptr;
    // A note of `blocks` blocks on the voice; its output.
    const auto note = [&](int32_t blocks) {
        voices->noteOn(0, 60, 100, 0, -1);
        auto* v = static_cast<VstSamplerVoice*>(voices->getActiveHead());
        EXPECT_NE(v, nullptr);
        if (!voice)
            voice = v;
        EXPECT_EQ(v, voice) << "a freed voice is the next one handed out";
        std::vector<float> out;
        for (int32_t b = 0; b < blocks; ++b) {
            render();
            out.insert(out.end(), buffers[0].begin(), buffers[0].begin() + kBlock);
        }
        voices->killAllVoices();
        render();
        return out;
    };
    note(3);
    const std::vector<float> first = note(5);
    note(4);
    const std::vector<float> second = note(5);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_NE(first[0], 0.0f);
    for (size_t f = 0; f < first.size(); ++f)
        ASSERT_EQ(first[f], second[f]) << "frame " << f;
}

} // namespace plugintest
