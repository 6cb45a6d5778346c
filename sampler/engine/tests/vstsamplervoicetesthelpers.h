#pragma once
#include "sampler/engine/vslfo.h"
#include "sampler/engine/vstsamplerrenderdata.h"
#include "sampler/engine/vstsamplervoice.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/streaming/sampleaudiostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// A stream over frames held in memory (`channels` floats per frame): a
// continuous loop wraps the position until the release, zeros past the end,
// and the end flag once a read starts at or past the end.
class VoiceTestStream : public FUnknownImplementation<SampleAudioStream::ISampleAudioStream>
{
public:
    explicit VoiceTestStream(const std::vector<float>* frames)
        : data(frames)
    {
    }
    bool open(ISampleAudioStreamSource*) override
    {
        opened = !refuseOpen;
        finished = false;
        return opened;
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    bool read(float* buffer, int32_t position, int32_t frames) override
    {
        ++reads;
        const int32_t n = int32_t(data->size()) / channels;
        const bool wrapping = wrap > 0 && !releasedLoop;
        if (!wrapping && position >= n)
            finished = true;
        // Copied in runs that neither wrap nor cross the end: a sample at a
        // time is slow in an unoptimised sanitizer build, and the kernels'
        // tests read millions.
        for (int32_t i = 0; i < frames;) {
            const int32_t q = position + i;
            const int32_t p = wrapping ? q % wrap : q;
            if (q < 0 || p < 0) {
                for (int32_t c = 0; c < channels; ++c)
                    buffer[i * channels + c] = p >= 0 && p < n ? (*data)[size_t(p) * channels + c] : 0.0f;
                ++i;
                continue;
            }
            int32_t run = frames - i;
            if (wrapping)
                run = std::min(run, wrap - p);
            float* to = buffer + size_t(i) * size_t(channels);
            if (p < n) {
                run = std::min(run, n - p);
                const float* from = data->data() + size_t(p) * size_t(channels);
                std::copy(from, from + size_t(run) * size_t(channels), to);
            } else {
                std::fill(to, to + size_t(run) * size_t(channels), 0.0f);
            }
            i += run;
        }
        return !finished;
    }
    void startRelease() override { releasedLoop = true; }
    bool isFinished() override { return finished; }
    double getLoopTune() override { return loopTune; }
    bool isValid() override { return true; }

    const std::vector<float>* data;
    int32_t wrap = 0;
    int32_t reads = 0;
    int32_t channels = 1;
    double loopTune = 0;
    bool finished = false;
    bool opened = false;
    bool refuseOpen = false;
    bool releasedLoop = false;

protected:
    ~VoiceTestStream() override = default;
};

// One mono zone of kFrames frames on root key 60, filter and envelopes off,
// no modulation rows, played through a voice on a two-output engine.
class VoiceFixture : public ::testing::Test
{
public:
    static constexpr int32_t kFrames = 300;
    static constexpr int32_t kBlock = 64;

    VoiceFixture()
        : render(44100.0, 2)
    {
        initLfoTables();
        render.setSampleRate(44100.0, kBlock);
        for (int32_t i = 0; i < kFrames; ++i)
            sample.push_back(float(std::sin(i * 0.05) * 0.8 + 0.001 * i));
        zone = pool.newSample(nullptr);
        zone->channelCount = 1;
        zone->sampleStart = 0;
        zone->sampleEnd = kFrames - 1;
        zone->rootKey = 60;
        zone->flags |= VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass;
        engine.render = &render;
        engine.entryZone = zone;
        engine.entryGain = 0.5f;
        engine.hasEntry = true;
        engine.quality = 0;
        engine.margin = 1;
        stream = new VoiceTestStream(&sample);
        stream->addRef();
        voice = new VstSamplerVoice(&engine, stream);
    }
    ~VoiceFixture() override
    {
        delete voice;
        stream->release();
        pool.deleteSample(zone);
    }

    bool startVoice(int32_t key, double velocity)
    {
        if (zone->loops[0].mode == 1)
            stream->wrap = int32_t(zone->loops[0].end);
        zone->updateModulationState();
        zone->chooseKernelGroup();
        // The zone has no loaded audio, which always reads as group 0.
        if (kernelGroup >= 0)
            zone->kernelGroup = kernelGroup;
        voice->state = Voice::kActive;
        voice->released = false;
        voice->start(key, velocity, 0);
        return voice->state == Voice::kActive;
    }

    void renderBlocks(std::vector<float>& left, std::vector<float>& right, int32_t blocks)
    {
        for (int32_t b = 0; b < blocks; ++b) {
            float l[kBlock] = {};
            float r[kBlock] = {};
            float* outs[2] = {l, r};
            if (voice->state == Voice::kActive)
                voice->render(nullptr, outs, kBlock, 0);
            left.insert(left.end(), l, l + kBlock);
            right.insert(right.end(), r, r + kBlock);
        }
    }

    // Frames carrying sound until the voice finished (at most maxFrames).
    int32_t renderUntilFinished(std::vector<float>& left, std::vector<float>& right, int32_t maxFrames)
    {
        const size_t first = left.size();
        int32_t frames = 0;
        while (voice->state == Voice::kActive && frames < maxFrames) {
            renderBlocks(left, right, 1);
            frames += kBlock;
        }
        // The last frame with sound, counted from the first rendered one
        // (the kernels' anti-denormal offset of 1e-9 is no sound).
        int32_t last = -1;
        for (size_t i = first; i < left.size(); ++i)
            if (std::fabs(left[i]) > 1e-7f || std::fabs(right[i]) > 1e-7f)
                last = int32_t(i - first);
        return last + 1;
    }

    // The gain chain at velocity 1 with no rows: entry gain 0.5, master 1,
    // the zone gain, the centre's pan gain 1, then the zone's "Pan".
    double leftGain() const { return 0.5 * zone->effectiveGain * (1.0 - zone->pan); }
    double rightGain() const { return 0.5 * zone->effectiveGain * zone->pan; }

    ModelTestPool pool;
    VstSamplerRenderData render;
    VstSamplerVoiceEngine engine;
    std::vector<float> sample;
    VstSample* zone = nullptr;
    VoiceTestStream* stream = nullptr;
    VstSamplerVoice* voice = nullptr;
    int32_t kernelGroup = -1; // the zone's kernel group for the next start, -1: the zone's own
};
