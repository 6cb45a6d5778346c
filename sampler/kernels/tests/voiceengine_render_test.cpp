/*
 * Plays notes through the voice engine fixture and reads the result back from its output buffers,
 * mostly by finding the first non-zero frame. A typical test adds zones, binds the program to a
 * slot, renders a block or two so that pending changes settle, and then sends the note it
 * measures. The frame where sound begins shows timing at full or reduced render rate, and the
 * buffer it appears in shows the routing. Other tests compare whole runs sample by sample, or
 * count effect blocks and allocations.
 */
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include "sampler/engine/tests/allocationcount.h"
#include "sampler/streaming/tests/streamingheldback.h"

namespace plugintest {

namespace {

using VoiceEngineRender = VoiceEngineFixture;

// Returns -1 when the first `frames` values are all zero, so callers use -1 to mean silence. The
// comparison is exact: even a tiny residue counts as sound. `b` must hold at least `frames`
// values.
int32_t engineRenderFirstSound(const std::vector<float>& b, int32_t frames)
{
    for (int32_t f = 0; f < frames; ++f)
        if (b[size_t(f)] != 0.0f)
            return f;
    return -1;
}

} // namespace

TEST_F(VoiceEngineRender, HalfQualityRendersHalfTheFramesAndStretchesThem)
{
    addZone(20000);
    bind();
    voices->setRenderQuality(0.5);
    render(512); // the ratio takes effect
    EXPECT_DOUBLE_EQ(voices->currentRatio, 0.5);
    render(512); // the silent block of the rate change
    EXPECT_EQ(engineRenderFirstSound(buffers[0], 512), -1);
    EXPECT_FLOAT_EQ(voices->takeEffectRateRequest(), 22050.0f);

    voices->noteOn(0, 60, 127, 100, -1);
    render(512);
    // The voice started at frame 50 of the 256 rendered, one sample late
    // after stretching: its first sound lands at frame 100 or just after.
    const int32_t first = engineRenderFirstSound(buffers[0], 512);
    EXPECT_GE(first, 100);
    EXPECT_LE(first, 102);
    // The voice advanced twice as fast through its sample.
    auto* v = static_cast<VstSamplerVoice*>(voices->getActiveHead());
    ASSERT_NE(v, nullptr);
    // The voice counts frames at the reduced rate: 512 output frames are 256 rendered ones, and
    // the start offset of 100 becomes 50, leaving 206.
    EXPECT_EQ(v->getFramesRendered(), 256 - 50);
    EXPECT_DOUBLE_EQ(voices->pitchRateFactor, 1.0);
}

TEST_F(VoiceEngineRender, TheQualityLimitsAndTheBlockSize)
{
    struct Case
    {
        double q;
        double ratio;
    } cases[] = { { 0.97, 1.0 }, { 0.03, 0.05 }, { 0.5, 0.5 }, { 0.95, 1.0 } };
    // No block is rendered here, so getRenderRatio() must answer right after the setter, unlike
    // currentRatio, which the test above reads after a block. Values of 0.95 and 0.97 go up to
    // full rate, 0.03 is raised to 0.05, and 0.5 passes unchanged.
    for (const Case& c : cases) {
        voices->setRenderQuality(c.q);
        EXPECT_DOUBLE_EQ(voices->getRenderRatio(), c.ratio) << c.q;
    }
    voices->setSampleRate(48000.0, 0);
    EXPECT_EQ(voices->getBlockSize(), 1024);
    EXPECT_DOUBLE_EQ(voices->getInverseRate(), 1.0 / 48000.0);
}

TEST_F(VoiceEngineRender, OfflineExportWithFullQualityRendersAtFullRate)
{
    addZone(20000);
    bind();
    voices->setRenderQuality(0.5);
    voices->setRenderPace(RenderPace::Offline);
    sampler->setOptionFlags(sampler->getOptionFlags() | VstSampler::kOptionFullQualityExport);
    render(512);
    EXPECT_DOUBLE_EQ(voices->currentRatio, 1.0);
    voices->noteOn(0, 60, 127, 100, -1);
    render(512);
    // Without stretching the note sounds exactly at its offset, where the half-rate test has to
    // allow 100 to 102.
    EXPECT_EQ(engineRenderFirstSound(buffers[0], 512), 100);
}

TEST_F(VoiceEngineRender, AnOfflineNoteWhosePagesAreHeldBackPlaysAsOneWhosePagesWereCached)
{
    VstSample* zone = addZone(40000);
    bind();
    voices->setRenderPace(RenderPace::Offline);
    auto play = [this] {
        std::vector<float> out;
        voices->noteOn(0, 60, 127, 0, -1);
        for (int32_t b = 0; b < 8; ++b) {
            render();
            out.insert(out.end(), buffers[0].begin(), buffers[0].begin() + kBlock);
        }
        // The killed voices get one more block, which is left out of the result, so the next run
        // does not begin on top of them.
        voices->killAllVoices();
        render();
        return out;
    };
    // The voice that plays both is the one a note played before.
    play();
    const std::vector<float> cached = play();
    // Two silent runs would also compare equal, so the reference must sound from its first frame.
    ASSERT_EQ(engineRenderFirstSound(cached, int32_t(cached.size())), 0);

    // Every page of the file leaves the cache, and no page is read until a
    // while after the note started.
    SampleAudioFileNewDs* file = zone->getStream();
    ASSERT_NE(file, nullptr);
    auto& streaming = SampleAudioFileNewDs::Manager::instance();
    file->unlockAllPages();
    // Waits for the page locks to go before the removal below, for at most 400 × 5 ms = 2 s.
    for (int i = 0; i < 400 && streaming.getCache()->getLockedPages() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int32_t p = 0; p < file->getPageCount(); ++p) {
        synthcommon::IKey* key = file->makePageKey(uint32_t(p));
        streaming.getCache()->remove(key);
        key->release();
    }
    // Has to exist before the note starts, or the pages could be read back in time and the late
    // case would not be tested.
    StreamingHeldBack holder(std::chrono::milliseconds(150));
    const std::vector<float> late = play();
    holder.join();
    ASSERT_EQ(late.size(), cached.size());
    for (size_t i = 0; i < cached.size(); ++i)
        ASSERT_EQ(late[i], cached[i]) << "frame " << i;
}

TEST_F(VoiceEngineRender, TwoSlotsOfOneProgramRunItsEffectsOnceIntoTheFirstSlotsOutputs)
{
    VstSample* zone = addZone(20000);
    zone->output = -9; // "Prog. FX"
    auto* effect = new EngineTestEffect();
    VsEffectSlots* bank = program->getProgramEffects(true);
    program->getInsertEffects(true, true); // a bus route needs both banks
    bank->setEffect(0, effect); // the bank takes our reference
    bank->setSlotActive(0, true);
    bank->setOutput(0, 4);
    bind(0, 0);
    bind(1, 0);
    sampler->updateProgramEffectFlags();
    ASSERT_TRUE(sampler->areProgramEffectsInUse());
    // Both slots are bound to program 0, so slot 1 shares the bus of slot 0.
    EXPECT_EQ(voices->getBusSlot(1), 0);
    render();
    const int32_t before = effect->blocks.load();
    voices->noteOn(0, 60, 127, 0, -1);
    voices->noteOn(1, 60, 127, 0, -1);
    render();
    // One block with notes on both slots must add one effect run; running the bank once per slot
    // would add two.
    EXPECT_EQ(effect->blocks.load(), before + 1);
    // The channel's output is automatic: the bank's first slot names outputs 4 and 5.
    EXPECT_EQ(engineRenderFirstSound(buffers[0], kBlock), -1);
    EXPECT_EQ(engineRenderFirstSound(buffers[1], kBlock), -1);
    EXPECT_NE(engineRenderFirstSound(buffers[4], kBlock), -1);
    EXPECT_NE(engineRenderFirstSound(buffers[5], kBlock), -1);
    // Both voices and the effect's constant reach the pair.
    EXPECT_GT(buffers[4][10], 0.5f);
}

TEST_F(VoiceEngineRender, NotesAndBlocksWithEffectsAndAReducedRateAllocateNothing)
{
    VstSample* zone = addZone(20000);
    zone->output = -9;
    zone->setSend(0, 0.5f);
    zone->updateModulationState();
    VsEffectSlots* bank = program->getProgramEffects(true);
    program->getInsertEffects(true, true);
    bank->setEffect(0, new EngineTestEffect());
    bank->setSlotActive(0, true);
    bank->setSendLevel(0, 0.5f);
    sampler->getGlobalEffects()->setEffect(0, new EngineTestEffect());
    sampler->getGlobalEffects()->setSlotActive(0, true);
    sampler->getGlobalEffects()->setOutput(0, 0);
    bind(0, 0);
    bind(1, 0);
    sampler->updateProgramEffectFlags();
    sampler->updateGlobalEffectFlag();
    voices->setRenderQuality(0.5);
    // Two blocks pass before counting begins: one takes the new ratio, the next is the silent
    // block of the rate change. Setup work therefore stays out of the count.
    render(512);
    render(512);
    voices->takeEffectRateRequest();
    engineTestCountAllocations(true);
    for (int32_t b = 0; b < 8; ++b) {
        voices->beginBlock();
        voices->noteOn(b & 1, 48 + b, 100, b * 10, -1);
        voices->controlChange(0, 1, 64, 0);
        voices->pitchBend(1, 0, 80);
        // From b = 4 each note-off meets the note begun four blocks earlier: b = 4 releases key 48
        // on slot 0, which b = 0 started. Starts, releases and held notes thus overlap while
        // allocations are counted.
        if (b > 3)
            voices->noteOff(b & 1, 44 + b, 5, false);
        render(512);
    }
    voices->allNotesOff();
    render(512);
    // Counting stops before the expectations, so whatever they allocate is not charged to the
    // engine.
    engineTestCountAllocations(false);
    EXPECT_EQ(engineTestAllocations(), 0);
    // Voices must still be active after the release, which shows that the zero was measured with
    // notes really playing.
    EXPECT_GT(voices->getActiveCount(), 0);
}

TEST_F(VoiceEngineRender, AProgramWithoutActiveEffectsLeavesItsVoicesOnTheirOutputs)
{
    addZone(20000);
    // The bank is requested but no slot in it is made active, so the flag update below must leave
    // the voice on buffer 0 rather than send it through the bank.
    program->getProgramEffects(true);
    bind();
    sampler->updateProgramEffectFlags();
    render();
    voices->noteOn(0, 60, 127, 0, -1);
    render();
    EXPECT_EQ(engineRenderFirstSound(buffers[0], kBlock), 0);
    EXPECT_EQ(engineRenderFirstSound(buffers[4], kBlock), -1);
}

} // namespace plugintest
