// The multichannel vendor-filter members with five to eleven rows: which
// channels feed the sends, rows on the same destination, and a release that
// arrives before the first block.
#include "sampler/kernels/vskernelsmulti.h"
#include "sampler/engine/tests/vstsamplervoicetesthelpers.h"
#include "sampler/engine/vskernels.h"
#include "sampler/engine/vstsamplervoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using VsGroup9M = VsVoiceModMatrix;

constexpr int32_t kVsGroup9Frames = 256;

class VsGroup9Fixture : public VoiceFixture
{
public:
    VsGroup9Fixture()
    {
        render.setSampleRate(44100.0, kVsGroup9Frames);
        engine.outputCount = 8;
    }

    // A looping zone of `channels` channels, each its own curve, with the
    // vendor filter on and `rows` rows writing "Cutoff": source Amount 1,
    // amount Amount 2 (each row adds (2 x Amount 2 - 1) x Amount 1).
    void setUpZone(int32_t channels, int32_t rows, float source)
    {
        std::vector<float> frames;
        for (int32_t i = 0; i < 400; ++i)
            for (int32_t c = 0; c < channels; ++c)
                frames.push_back(float(std::sin(i * 0.05 * (c + 1) + c) * 0.7));
        sample = frames;
        stream->channels = channels;
        zone->channelCount = channels;
        zone->sampleEnd = 399;
        zone->loops[0].mode = 1;
        zone->loops[0].start = 0;
        zone->loops[0].end = 400;
        zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
        zone->filterVendor = 1;
        zone->filterSlope = 0.0f;
        zone->filterType = 0;
        zone->cutoff = 0.6f;
        zone->resonance = 0.2f;
        for (int32_t r = 0; r < 12; ++r) {
            zone->setModSource(r, r < rows ? VsGroup9M::kSourceAmount1 : 0);
            zone->setModAmountSource(r, r < rows ? VsGroup9M::kSourceAmount1 + 1 : 0);
            zone->setModDestination(r, r < rows ? VsGroup9M::kTargetCutoff : 0);
        }
        for (int32_t k = 0; k < 12; ++k) {
            zone->modValueLow[k] = 0.0f;
            zone->modValueHigh[k] = 1.0f;
            zone->modValues[k] = 0.0f;
        }
        zone->modValues[0] = source;
        zone->modValues[1] = 1.0f;
        kernelGroup = 9;
    }

    bool startGroup9(int32_t rows)
    {
        if (!startVoice(60, 1.0))
            return false;
        EXPECT_EQ(voice->rowCount, rows);
        EXPECT_EQ(voice->renderKernel, kernelTable(kernelTableBlock(9), rows));
        return voice->renderKernel == kernelTable(kernelTableBlock(9), rows);
    }

    // One block into fresh buses (8 x kVsGroup9Frames) and fresh sends.
    std::vector<float> renderBlock(int32_t n)
    {
        std::vector<float> outs(8 * kVsGroup9Frames, 0.0f);
        float* ptrs[8];
        for (int32_t k = 0; k < 8; ++k)
            ptrs[k] = outs.data() + kVsGroup9Frames * k;
        voice->bindSendBuffers(kVsGroup9Frames);
        if (voice->state == Voice::kActive)
            voice->render(nullptr, ptrs, n, 0);
        return outs;
    }
};

TEST_F(VsGroup9Fixture, FourChannelsFeedTheSendsFromChannelsZeroAndOneOnly)
{
    for (int32_t rows = 5; rows <= 11; ++rows) {
        SCOPED_TRACE("rows " + std::to_string(rows));
        voice->kill();
        setUpZone(4, rows, 0.0f);
        for (int32_t s = 0; s < 4; ++s)
            zone->setSend(s, 0.0f);
        zone->setSend(1, 0.5f);
        zone->setSend(3, 0.25f);
        ASSERT_TRUE(startGroup9(rows));
        ASSERT_NE(voice->outputIndex[0], voice->outputIndex[1]);
        for (int32_t b = 0; b < 3; ++b) {
            const std::vector<float> out = renderBlock(kVsGroup9Frames);
            const float* bus[4];
            for (int32_t c = 0; c < 4; ++c)
                bus[c] = out.data() + kVsGroup9Frames * voice->outputIndex[c];
            double loudest[4] = {};
            for (int32_t j = 0; j < kVsGroup9Frames; ++j) {
                for (int32_t c = 0; c < 4; ++c)
                    loudest[c] = std::max(loudest[c], std::fabs(double(bus[c][j])));
                for (int32_t s = 0; s < 4; ++s) {
                    const float level = zone->sends[s];
                    ASSERT_NEAR(render.getSendLeft(s)[j], level * bus[0][j], 1e-6) << "send " << s << " frame " << j;
                    ASSERT_NEAR(render.getSendRight(s)[j], level * bus[1][j], 1e-6) << "send " << s << " frame " << j;
                }
            }
            // The channels left out of the sends do sound.
            for (int32_t c = 0; c < 4; ++c)
                EXPECT_GT(loudest[c], 1e-3) << "channel " << c;
        }
    }
}

TEST_F(VsGroup9Fixture, RowsOnCutoffAddUp)
{
    for (int32_t rows = 5; rows <= 11; ++rows) {
        SCOPED_TRACE("rows " + std::to_string(rows));
        voice->kill();
        setUpZone(3, rows, 0.04f);
        ASSERT_TRUE(startGroup9(rows));
        renderBlock(100);
        // Each row adds (2 x 1 - 1) x 0.04.
        EXPECT_NEAR(voice->mod.target(VsGroup9M::kTargetCutoff), 0.04f * float(rows), 1e-5);
        // The stages' cutoff follows the sum (no filter envelope: its source is 0).
        const float c = (voice->cutoffBase + voice->mod.target(VsGroup9M::kTargetCutoff)) * float(render.cutoffScale);
        const float hertz = c * 18000.0f * c * c;
        EXPECT_NEAR(voice->vendorCutoff, hertz, hertz * 1e-5);
    }
}

TEST_F(VsGroup9Fixture, ReleaseBeforeTheFirstBlockLeavesTheEnvelopeReleasing)
{
    for (int32_t rows = 5; rows <= 11; ++rows) {
        SCOPED_TRACE("rows " + std::to_string(rows));
        voice->kill();
        setUpZone(5, rows, 0.0f);
        zone->flags &= ~uint32_t(VstSample::kFlagEnv2Bypass);
        ASSERT_TRUE(startGroup9(rows));
        voice->release();
        renderBlock(32);
        EXPECT_EQ(voice->ampEnvelope->getState(), MPEProcessor::kReleasing);
        // A note that was never released is running after its first block.
        voice->kill();
        ASSERT_TRUE(startGroup9(rows));
        renderBlock(32);
        EXPECT_NE(voice->ampEnvelope->getState(), MPEProcessor::kReleasing);
    }
}

} // namespace
