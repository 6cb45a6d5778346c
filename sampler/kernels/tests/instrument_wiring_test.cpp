#include "sampler/pluginshell/tests/voiceengine_testsupport.h"
#include "sampler/engine/vskernels.h"
#include "sampler/pluginshell/pluginmodule.h"
#include "sampler/kernels/vskernelsmulti.h"

#include <cmath>

namespace plugintest {

namespace {

// The instrument as a host opens it, in a process that has registered no
// kernel: the test program's own registration is undone first.
class InstrumentWiring : public VoiceEngineFixture
{
protected:
    InstrumentWiring()
        : VoiceEngineFixture(&VstSamplerEditEntry)
    {
    }

    void SetUp() override
    {
        clearKernelTable();
        ASSERT_FALSE(kernelTableFilled());
        VoiceEngineFixture::SetUp();
    }

    void TearDown() override { registerAllKernels(); }

    // The largest magnitude of output 0 over `blocks` renders of 256 frames.
    float loudness(int32_t blocks)
    {
        float peak = 0.0f;
        for (int32_t b = 0; b < blocks; ++b) {
            EXPECT_EQ(host.render(256, 0.0f), 0);
            for (int32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < 256; ++i)
                    peak = std::max(peak, std::fabs(host.output(0, uint32_t(c))[i]));
        }
        return peak;
    }
};

} // namespace

TEST_F(InstrumentWiring, AnInstrumentOpenedWithoutSetUpRegistersItsKernelsAndPlays)
{
    EXPECT_TRUE(kernelTableFilled());
    addZone(20000);
    bind();
    EXPECT_EQ(loudness(1), 0.0f);
    ASSERT_EQ(host.sendMidi(0x90, 60, 100, 0), 0);
    EXPECT_GT(loudness(2), 0.01f);
}

// The program change arrives on the render thread; the host's idle call
// between renders loads the program, and the next note plays it.
TEST_F(InstrumentWiring, AMidiProgramChangeIsAppliedByTheIdleCallAndTheNextNotePlaysTheNewProgram)
{
    addZone(20000, 0, 127, sampler->getProgramSlot(1));
    bind();
    ASSERT_EQ(host.sendMidi(0x90, 60, 100, 0), 0);
    EXPECT_EQ(loudness(2), 0.0f) << "program 1 has no zone";
    ASSERT_EQ(host.sendMidi(0x80, 60, 0, 0), 0);
    ASSERT_EQ(host.sendMidi(0xC0, 1, 0, 0), 0);
    loudness(1);
    EXPECT_EQ(sampler->getChannelProgram(0), 1);
    ASSERT_EQ(host.sendMidi(0x90, 60, 100, 0), 0);
    EXPECT_GT(loudness(2), 0.01f);
}

TEST_F(InstrumentWiring, ThePeakLoadIsMeasuredWhileNotesRenderAndClearedWhenTaken)
{
    addZone(20000);
    bind();
    EXPECT_EQ(sampler->takePeakLoad(), 0.0);
    for (int32_t k = 0; k < 16; ++k)
        ASSERT_EQ(host.sendMidi(0x90, uint8_t(40 + k), 100, 0), 0);
    loudness(8);
    EXPECT_GT(sampler->takePeakLoad(), 0.0);
    EXPECT_EQ(sampler->takePeakLoad(), 0.0);
}

// A render nobody shows the load of reads no clock for it: the first take
// finds nothing measured, and only the blocks after it are timed.
TEST_F(InstrumentWiring, BlocksAreTimedOnlyOnceThePeakLoadWasTaken)
{
    addZone(20000);
    bind();
    for (int32_t k = 0; k < 16; ++k)
        ASSERT_EQ(host.sendMidi(0x90, uint8_t(40 + k), 100, 0), 0);
    loudness(8);
    EXPECT_EQ(sampler->takePeakLoad(), 0.0);
    loudness(8);
    EXPECT_GT(sampler->takePeakLoad(), 0.0);
}

} // namespace plugintest
