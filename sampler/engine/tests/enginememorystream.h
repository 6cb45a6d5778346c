#pragma once
#include "sampler/streaming/sampleaudiostream.h"

#include <cmath>
#include <cstdint>
#include <vector>

// A voice stream over synthetic frames held by no file: frame f of every
// channel is a slow sine, zeros past `frames`. Opens on any zone; used where
// voices must sound without disk streaming (benchmarks, fuzzing).
class EngineMemoryStream : public FUnknownImplementation<SampleAudioStream::ISampleAudioStream>
{
public:
    explicit EngineMemoryStream(int32_t frameCount = 1 << 20, int32_t channelCount = 1)
        : frames(frameCount)
        , channels(channelCount)
    {
    }
    bool open(ISampleAudioStreamSource*) override { return opened = true; }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    bool read(float* buffer, int32_t position, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i) {
            const int64_t p = int64_t(position) + i;
            const float v = p >= 0 && p < frames ? float(std::sin(double(p) * 0.01)) * 0.5f : 0.0f;
            for (int32_t c = 0; c < channels; ++c)
                buffer[i * channels + c] = v;
        }
        return true;
    }
    void startRelease() override {}
    bool isFinished() override { return false; }
    double getLoopTune() override { return 0; }
    bool isValid() override { return true; }

    static SampleAudioStream::ISampleAudioStream* make(void*) { return new EngineMemoryStream(); }

private:
    ~EngineMemoryStream() override = default;
    int32_t frames;
    int32_t channels;
    bool opened = false;
};

// A voice stream that loops forever over interleaved frames the caller keeps
// alive (benchmarks).
class EngineLoopStream : public FUnknownImplementation<SampleAudioStream::ISampleAudioStream>
{
public:
    EngineLoopStream(const std::vector<float>& frames, int32_t channelCount)
        : data(frames)
        , channels(channelCount)
    {
    }
    bool open(ISampleAudioStreamSource*) override { return opened = true; }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    bool read(float* buffer, int32_t position, int32_t count) override
    {
        const int32_t n = int32_t(data.size()) / channels;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t p = (position + i) % n;
            for (int32_t c = 0; c < channels; ++c)
                buffer[i * channels + c] = data[size_t(p) * channels + c];
        }
        return true;
    }
    void startRelease() override {}
    bool isFinished() override { return false; }
    double getLoopTune() override { return 0; }
    bool isValid() override { return true; }

private:
    ~EngineLoopStream() override = default;
    const std::vector<float>& data;
    int32_t channels;
    bool opened = false;
};
