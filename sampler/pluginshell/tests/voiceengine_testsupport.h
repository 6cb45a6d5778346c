#pragma once
#include "plugin_test_support.h"

#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplerslots.h"
#include "sampler/engine/vstsamplervoice.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/vseffect.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sampler/streaming/sampleaudiofilenewds.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <string>
#include <vector>

namespace plugintest {

// Frame f of the engine tests' mono files, as 16-bit and as the float the
// stream reads.
inline int16_t engineTestSample(int32_t f) { return int16_t(1000 + (f % 2000) * 10); }
inline float engineTestFloat(int32_t f) { return float(engineTestSample(f)) / 32768.0f; }

// An effect that adds a constant to both channels and counts its blocks.
class EngineTestEffect : public VsEffect
{
public:
    void process(float* pair[2], int32_t frames, double, double) override
    {
        blocks.fetch_add(1);
        for (int32_t i = 0; i < frames; ++i) {
            pair[0][i] += 0.5f;
            pair[1][i] += 0.5f;
        }
    }
    std::atomic<int32_t> blocks { 0 };
};

// A mono WAVE file of the engine tests' frames in the folder: 16-bit, or
// 32-bit float with floatWave.
inline std::string engineTestWave(FilesTempFolder& folder, const char* name, int32_t frames, bool floatWave = false)
{
    std::vector<unsigned char> data;
    for (int32_t f = 0; f < frames; ++f) {
        if (floatWave) {
            uint32_t bits = 0;
            const float x = engineTestFloat(f);
            std::memcpy(&bits, &x, sizeof(bits));
            for (int32_t k = 0; k < 4; ++k)
                data.push_back(uint8_t(bits >> (8 * k)));
            continue;
        }
        const uint16_t v = uint16_t(engineTestSample(f));
        data.push_back(uint8_t(v & 0xFF));
        data.push_back(uint8_t(v >> 8));
    }
    const std::string path = folder.file(name);
    filesWriteBytes(path, floatWave ? audioWave(3, 1, 44100, 32, data) : audioWave(1, 1, 44100, 16, data));
    return path;
}

// Until every page of the zone's file is in the streaming cache (the
// request thread queues the preload after loadAudio returns).
inline void engineTestWaitForAudio(VstSample* zone)
{
    SampleAudioFileNewDs* file = zone->getStream();
    ASSERT_NE(file, nullptr);
    std::vector<float> page(size_t(file->getFramesPerPage()) * 8);
    for (int32_t tries = 0; tries < 2000; ++tries) {
        bool all = true;
        for (int32_t p = 0; p < file->getPageCount() && all; ++p)
            all = file->readFramesFromCache(p, page.data(), int32_t(page.size()), 0) > 0;
        if (all)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "the zone's pages never arrived";
}

// A zone of the program over the file at `path`, keys low..high, root 60,
// filter and envelopes bypassed, its audio loaded (and, with `waitForPages`,
// its first pages read: an instance whose streams run).
inline VstSample* engineTestAddZone(VstSampler* sampler, VstSamplerPatch* program, const std::string& path,
                                    int32_t low = 0, int32_t high = 127, bool waitForPages = true)
{
    VstSample* zone = sampler->getSamplePool()->newSample(program);
    zone->position = program->getSampleCount();
    program->addSample(zone);
    VstPath where(path.c_str());
    zone->setSamplePath(&where);
    EXPECT_TRUE(zone->loadAudio(false));
    zone->keyLow = low;
    zone->keyHigh = high;
    zone->velocityLow = 1;
    zone->velocityHigh = 127;
    zone->rootKey = 60;
    zone->flags |= VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass;
    zone->updateModulationState();
    zone->chooseKernelGroup();
    if (waitForPages)
        engineTestWaitForAudio(zone);
    return zone;
}

// The zone's amplitude envelope as given (the last level and the last
// segment's shortest length as validation makes them), switched on.
inline void engineTestAmpEnvelope(VstSample* zone, const std::vector<MpePoint>& points, int32_t sustain)
{
    MultiPointEnvelope& env = *zone->getAmpEnvelope();
    while (env.getCount() < int32_t(points.size()))
        env.insertPoint(env.getCount() - 1);
    while (env.getCount() > int32_t(points.size()))
        env.removePoint(0);
    for (size_t i = 0; i < points.size(); ++i)
        env.setPoint(int32_t(i), &points[i]);
    env.setSustainPoint(sustain);
    env.validate();
    zone->flags &= ~uint32_t(VstSample::kFlagEnv2Bypass);
    zone->updateModulationState();
    zone->chooseKernelGroup();
}

// An opened instrument whose program 0 gets zones on small WAVE files; the
// tests drive its voice engine directly, one host-sized block at a time.
class VoiceEngineFixture : public ::testing::Test
{
protected:
    static constexpr int32_t kBlock = 256;

    explicit VoiceEngineFixture(aukit::ComponentEntry entry = &VstSamplerEditEntry)
        : host(entry, description())
    {
    }
    // The engine's own entry installs none of the GUI's hooks: an instrument
    // opened through it first sets the module up without the application,
    // and the module is set up once per process, so a later test's editor
    // would find no skin. The set-up goes with the instrument.
    ~VoiceEngineFixture() override
    {
        if (!setUpModuleWithoutGUI)
            return;
        host.close();
        if (Brisel::getInstanceCount() == 0)
            exitPluginModule();
    }

    void SetUp() override
    {
        const bool setsUpModule = !isPluginModuleSetUp();
        ASSERT_EQ(host.open(), 0);
        setUpModuleWithoutGUI = setsUpModule && !pluginModuleHooks().createApplication;
        ASSERT_EQ(host.setMaxFrames(512), 0);
        ASSERT_EQ(host.initialize(), 0);
        sampler = instrumentOf(host);
        voices = sampler->getVoices();
        program = sampler->getProgramSlot(0);
        outputCount = sampler->getOutputCount(0);
        buffers.assign(size_t(outputCount), std::vector<float>(512, 0.0f));
        for (auto& b : buffers)
            pointers.push_back(b.data());
    }

    std::string wave(const char* name, int32_t frames) { return engineTestWave(folder, name, frames, floatWaves); }

    // The same values as 32-bit float files instead of 16-bit ones.
    bool floatWaves = false;

    // A zone of `frames` frames over keys low..high, root 60, filter and
    // envelopes bypassed, its audio loaded.
    VstSample* addZone(int32_t frames, int32_t low = 0, int32_t high = 127, VstSamplerPatch* into = nullptr)
    {
        std::string name = "z";
        name += std::to_string(zoneCount++);
        name += ".wav";
        return engineTestAddZone(sampler, into ? into : program, wave(name.c_str(), frames), low, high);
    }

    static void waitForAudio(VstSample* zone) { engineTestWaitForAudio(zone); }

    // Channel c plays program slot `slot`; the render side takes the new key map.
    void bind(int32_t channel = 0, int32_t slot = 0)
    {
        sampler->setChannelProgram(channel, slot, true, false);
        voices->rebindProgram(sampler->getProgramSlot(slot));
        voices->getSlots().beginBlock();
    }

    // Renders one block of `frames` frames into cleared outputs.
    void render(int32_t frames = kBlock)
    {
        for (auto& b : buffers)
            std::fill(b.begin(), b.end(), 0.0f);
        voices->process(nullptr, pointers.data(), frames);
    }

    int32_t slotVoices(int32_t slot)
    {
        int32_t n = 0;
        for (SlotVoiceList::Node* node = voices->getSlots().getSlotVoices(slot).getHead(); node; node = node->next)
            if (node->voice->state == Voice::kActive)
                ++n;
        return n;
    }

    int32_t countVoices(bool released)
    {
        int32_t n = 0;
        for (Voice* v = voices->getActiveHead(); v; v = v->nextVoice)
            if (v->state == Voice::kActive && v->released == released)
                ++n;
        return n;
    }

    Bundle bundle;
    aukit::TestHost host;
    FilesTempFolder folder;
    VstSamplerEdit* sampler = nullptr;
    VstSamplerVoices* voices = nullptr;
    VstSamplerPatch* program = nullptr;
    int32_t outputCount = 0;
    int32_t zoneCount = 0;
    std::vector<std::vector<float>> buffers;
    std::vector<float*> pointers;
    bool setUpModuleWithoutGUI = false;
};

} // namespace plugintest
