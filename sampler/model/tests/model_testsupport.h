#pragma once
#include "framework/core/ftypesstring.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <cstdint>
#include <cstring>
#include <vector>

// A pool without disk streaming: zones never get a stream.
class ModelTestPool : public VstSamplesPool
{
public:
    explicit ModelTestPool(IVstSamplerHost* host = nullptr)
        : VstSamplesPool(host)
    {
    }
    void resume() override { }
    SampleAudioFileNewDs* openStream(const FPath&, VstSample*) override
    {
        ++opens;
        return nullptr;
    }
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

    int32_t opens = 0;
};

// A sampler with a root patch whose outputs and notices the tests read.
class ModelTestHost : public IVstSamplerHost
{
public:
    int32_t getOutputChannelCount() override { return outputs; }
    VstSamplerPatch* getRootPatch() override { return root; }
    void patchChanged(VstSamplerPatch* patch, bool) override { changed.push_back(patch); }
    VstSample* getCurrentSample() override { return current; }
    void setCurrentSample(VstSample* zone) override { current = zone; }
    bool isCopying() override { return copying; }
    void setCopying(bool on) override { copying = on; }
    void notifyEditor(int32_t notice, VstSample*) override { notices.push_back(notice); }

    int32_t outputs = 18;
    VstSamplerPatch* root = nullptr;
    VstSample* current = nullptr;
    bool copying = false;
    std::vector<VstSamplerPatch*> changed;
    std::vector<int32_t> notices;
};

inline std::vector<uint8_t> modelStreamBytes(VstMemoryStream& s)
{
    std::vector<uint8_t> out(size_t(s.getSize()));
    const int64_t at = s.tell();
    s.rewind();
    if (!out.empty()) s.read(out.data(), int64_t(out.size()));
    s.seek(at, 0);
    return out;
}

inline std::vector<uint8_t> modelZoneChunk(VstSample& zone, bool bigEndian)
{
    VstMemoryStream s;
    s.setBigEndian(bigEndian);
    zone.write(s);
    return modelStreamBytes(s);
}

// Reads a chunk from bytes into a zone.
inline bool modelReadZone(VstSample& zone, const std::vector<uint8_t>& bytes, bool bigEndian, bool parametersOnly = false)
{
    VstMemoryStream s(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    s.setBigEndian(bigEndian);
    return zone.read(s, parametersOnly);
}

inline VstSampleLoop modelLoop(double start, double end, double tune, double r1, int32_t r2, int32_t r3, int32_t fade,
    int32_t mode)
{
    VstSampleLoop loop;
    loop.start = start;
    loop.end = end;
    loop.tune = tune;
    loop.reserved1 = r1;
    loop.reserved2 = r2;
    loop.reserved3 = r3;
    loop.fade = fade;
    loop.mode = mode;
    return loop;
}
