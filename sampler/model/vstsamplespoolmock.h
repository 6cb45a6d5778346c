/*
 * Hands stream, memory and flag calls to the shared streaming manager, and walks the zones under
 * the scope patch, or else the root, to apply a new rate or preload time.
 */
#pragma once
#include "sampler/model/vstsamplespool.h"

#include <cstdint>

class FPath;
class SampleAudioFileNewDs;
class IVstSamplerHost;
class VstSample;

namespace FTypes {
class String;
}

// The live pool: zones stream their samples through the disk streaming.
class VstSamplesPoolMock : public VstSamplesPool
{
public:
    explicit VstSamplesPoolMock(IVstSamplerHost* sampler = nullptr);

    void resume() override { }
    SampleAudioFileNewDs* openStream(const FPath& path, VstSample* zone) override;
    void closeStream(SampleAudioFileNewDs*& stream) override;
    int32_t getCacheSizeMb() override;
    int32_t getTotalMemoryMb() override;
    void setMemorySizesMb(int32_t total, int32_t cache) override;
    void setSampleRate(double rate) override;
    bool takeDiskActivity() override;
    // Answers false while a load runs and leaves the dropout flag untaken, for a later call.
    bool takeOverload() override;
    double setPreloadTime(double seconds, bool force) override;
    void setProcessing(bool) override { }
    void setVoiceCount(int32_t) override { }
    // The time limit is at least 500 ms: 20 counts as 500.
    void waitForStreaming(int32_t milliseconds) override;
    void suspend() override { }
    void start() override { }
    bool appendStatusText(FTypes::String& text) override;
    bool isPreloadCached() override;

    CM_DECLARE_IDENTITY(VstSamplesPoolMock, VstSamplesPool)
};
