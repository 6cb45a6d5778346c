/*
 * Sets two threads on one voice to check that rendering survives changes made from outside. In the
 * first test the main thread renders while a helper rewrites mod values and cutoff; in the second
 * the helper renders while the main thread kills the voice. Both tests loop the whole sample so
 * that the note does not run out by itself, and both raise an atomic flag and join the helper
 * before the locals it captured go away.
 */
#include "sampler/kernels/vskernelsmulti.h"
#include "sampler/engine/tests/vstsamplervoicetesthelpers.h"
#include "sampler/engine/vstsamplervoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Automation moves a zone's mod values and cutoff (whose setter refreshes
// the playing voice's filter) while the render thread plays the voice.
TEST_F(VoiceFixture, KernelReadsModValuesAndCutoffWhileAnotherThreadMovesThem)
{
    using M = VsVoiceModMatrix;
    render.setSampleRate(44100.0, 256);
    zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
    zone->loops[0].mode = 1;
    zone->loops[0].start = 0;
    zone->loops[0].end = kFrames;
    zone->setModSource(0, M::kSourceAmount1);
    zone->setModAmountSource(0, M::kSourceAmount1 + 1);
    zone->setModDestination(0, M::kTargetCutoff);
    zone->setModSource(1, M::kSourceAmount1 + 2);
    zone->setModAmountSource(1, M::kSourceAmount1 + 1);
    zone->setModDestination(1, M::kTargetVolume);
    // The third row keeps the voice off the fast path, which takes two rows at most, so a table
    // kernel is what reads the moving values.
    zone->setModSource(2, M::kSourceLfo1);
    zone->setModAmountSource(2, M::kSourceAmount1 + 1);
    zone->setModDestination(2, M::kTargetPan);
    kernelGroup = 1;
    ASSERT_TRUE(startVoice(60, 1.0));
    std::atomic<bool> done {false};
    std::thread automation([&] {
        float x = 0.0f;
        while (!done.load()) {
            // A sawtooth: x climbs by 0.01, passes 1.0 once and then falls back to 0, so the
            // values written reach slightly above 1.
            x = x > 1.0f ? 0.0f : x + 0.01f;
            for (int32_t k = 0; k < 3; ++k)
                std::atomic_ref<float>(zone->modValues[k]).store(x, std::memory_order_relaxed);
            // Relaxed order makes each float a whole write but ties none to another, so the
            // renderer may meet a new cutoff beside older mod values.
            std::atomic_ref<float>(zone->cutoff).store(x, std::memory_order_relaxed);
            voice->setupFilter();
            std::this_thread::yield();
        }
    });
    std::vector<float> left(256);
    std::vector<float> right(256);
    float* outs[2] = {left.data(), right.data()};
    for (int32_t b = 0; b < 300 && voice->state == Voice::kActive; ++b)
        voice->render(nullptr, outs, 256, 0);
    done.store(true);
    // Joined before the checks, so no setupFilter call is still running while filterFrequency is
    // read.
    automation.join();
    EXPECT_EQ(voice->state, Voice::kActive);
    EXPECT_GE(voice->filterFrequency, 0.0f);
    EXPECT_LE(voice->filterFrequency, 1.2f);
}

// Each special kernel renders on its own thread while this one kills the
// voice in the middle of its blocks.
TEST_F(VoiceFixture, SpecialKernelsStopCleanlyWhenAnotherThreadKillsTheVoice)
{
    using M = VsVoiceModMatrix;
    zone->loops[0].mode = 1;
    zone->loops[0].start = 0;
    zone->loops[0].end = kFrames;
    // Indexed by kind, so this order must match the branches below: 0, 3 and 4 turn the filter on,
    // 1 sets one Volume row, 2 is Raw Play.
    const VsRenderKernel kernels[5] = {
        &renderFast12dB, &renderSingleModRow, &renderRawPlay, &renderFast24dB, &renderFastVendorFilter};
    for (int32_t kind = 0; kind < 5; ++kind) {
        for (int32_t r = 0; r < 12; ++r) {
            zone->setModSource(r, 0);
            zone->setModAmountSource(r, 0);
            zone->setModDestination(r, 0);
        }
        zone->flags |= VstSample::kFlagDcfBypass;
        zone->flags &= ~uint32_t(VstSample::kFlagRawPlay);
        zone->filterVendor = kind == 4 ? 1 : 0;
        zone->filterSlope = kind == 3 ? 1.0f : 0.0f;
        if (kind == 0 || kind >= 3) {
            zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
            zone->setModSource(0, M::kSourceAmount1);
            zone->setModAmountSource(0, M::kSourceAmount1 + 1);
            zone->setModDestination(0, M::kTargetCutoff);
        } else if (kind == 1) {
            zone->setModSource(0, M::kSourceAmount1);
            zone->setModAmountSource(0, M::kSourceAmount1 + 1);
            zone->setModDestination(0, M::kTargetVolume);
        } else {
            zone->flags |= VstSample::kFlagRawPlay;
        }
        for (int32_t round = 0; round < 10; ++round) {
            ASSERT_TRUE(startVoice(60, 1.0));
            ASSERT_EQ(voice->renderKernel, kernels[kind]);
            std::atomic<bool> stop {false};
            std::thread renderer([&] {
                float l[kBlock];
                float r[kBlock];
                float* outs[2] = {l, r};
                while (!stop.load())
                    voice->render(nullptr, outs, kBlock, 0);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            voice->kill();
            // The zone must be gone as soon as kill returns, while the renderer may still be
            // calling render on the dead voice.
            EXPECT_EQ(voice->getZone(), nullptr);
            stop = true;
            renderer.join();
        }
    }
}

} // namespace
