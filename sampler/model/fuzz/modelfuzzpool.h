// The samples pool of the model's fuzz entry points: it never streams, so what
// an input names is never opened.
#pragma once
#include "sampler/model/vstsamplespool.h"

class ModelFuzzPool : public VstSamplesPool
{
public:
    void resume() override { }
    SampleAudioFileNewDs* openStream(const FPath&, VstSample*) override { return nullptr; }
    void closeStream(SampleAudioFileNewDs*& stream) override { stream = nullptr; }
    void setSampleRate(double rate) override { sampleRate = rate; }
    bool takeDiskActivity() override { return false; }
    bool takeOverload() override { return false; }
    double setPreloadTime(double seconds, bool) override { return preloadTime = seconds; }
    void setProcessing(bool) override { }
    void setVoiceCount(int32_t) override { }
    void waitForStreaming(int32_t) override { }
    void suspend() override { }
    void start() override { }
    bool appendStatusText(FTypes::String&) override { return false; }
};
