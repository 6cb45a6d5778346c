#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

namespace plugintest {

namespace {

using InstrumentFirstNote = VoiceEngineFixture;

} // namespace

// The whole road: a program file names a mono WAVE file; loaded into the
// instrument it plays on host MIDI through the host's render calls.
TEST_F(InstrumentFirstNote, AProgramLoadedFromItsFileSoundsThroughTheHostAndEndsWithItsSample)
{
    constexpr int32_t kFrames = 3000;
    VstSample* zone = addZone(kFrames);
    zone->setParameter(0, 0.5f); // "Volume"
    const VstPath file(folder.file("one zone.fxp").c_str());
    ASSERT_TRUE(sampler->saveProgramFile(file, program));
    program->removeAllSamples(false);
    ASSERT_EQ(program->getSampleCount(), 0);

    ASSERT_TRUE(sampler->loadProgramFile(file, program, false));
    ASSERT_EQ(program->getSampleCount(), 1);
    EXPECT_TRUE(program->getSample(0)->isLoaded());
    waitForAudio(program->getSample(0));

    voices->setResamplingQuality(0); // linear: the root key reads the frames themselves
    ASSERT_EQ(host.sendMidi(0x90, 60, 127, 0), 0);
    std::vector<float> left, right;
    for (int32_t b = 0; b < 16; ++b) {
        ASSERT_EQ(host.render(256), 0);
        left.insert(left.end(), host.output(0, 0).begin(), host.output(0, 0).begin() + 256);
        right.insert(right.end(), host.output(0, 1).begin(), host.output(0, 1).begin() + 256);
    }
    int32_t firstSound = -1;
    for (size_t f = 0; f < left.size() && firstSound < 0; ++f)
        if (left[f] != 0.0f)
            firstSound = int32_t(f);
    ASSERT_EQ(firstSound, 0);
    // The gain chain at the default controllers, from the fields it is made
    // of: velocity 127 (valueTable 1.0, so neither the volume sensitivity nor
    // the velocity curve of parameter 3 takes anything), the program's gain,
    // the master volume, the zone's effective gain, the channel's level
    // (the instrument's A value times the MIDI volume), the centre pan
    // (2 x 0.5) and the zone's pan on each side. The voice starts at its full
    // gain: no ramp.
    const VstSample* loaded = program->getSample(0);
    const double velocity = voices->valueOf(127);
    ASSERT_EQ(velocity, 1.0);
    const double sensitivity = sampler->getVolumeSensitivity();
    const double velocityGain = (1.0 - sensitivity + sensitivity * velocity) * program->programGain;
    const double level = double(sampler->getChannelVolume(0)) * voices->getChannelVolume(0);
    const double chain = velocityGain * sampler->getMasterVolume() * loaded->effectiveGain
        * (1.0 - loaded->getParameter(3) * (1.0 - velocity * velocity)) * float(2.0 * 0.5 * level);
    const double gainLeft = chain * (1.0 - loaded->getParameter(1));
    const double gainRight = chain * loaded->getParameter(1);
    EXPECT_GT(gainLeft, 0.1);
    // The 64 frames before the play end (the last frame) fade out in equal
    // steps, the end itself at 0.
    const int32_t end = int32_t(loaded->getPlayEnd());
    ASSERT_EQ(end, kFrames - 1);
    for (int32_t f = 0; f <= end; ++f) {
        const double fade = std::min(1.0, double(end - f) / 64.0);
        ASSERT_NEAR(left[size_t(f)], gainLeft * fade * engineTestFloat(f), 2e-6) << f;
        ASSERT_NEAR(right[size_t(f)], gainRight * fade * engineTestFloat(f), 2e-6) << f;
    }
    // Past the sample only the anti-denormal offset remains until the voice ends.
    for (size_t f = kFrames; f < left.size(); ++f)
        ASSERT_LT(std::fabs(left[f]), 1e-8f) << f;
    EXPECT_EQ(voices->getActiveCount(), 0);
    // The other outputs stay silent.
    for (int32_t f = 0; f < 256; ++f)
        ASSERT_EQ(host.output(1, 0)[size_t(f)], 0.0f) << f;
}

} // namespace plugintest
