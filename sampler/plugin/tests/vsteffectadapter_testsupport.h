#pragma once
#include "platform/vst2/vst2.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include <cstdint>
#include <vector>

namespace plugintest {

// What an adapter's tests hold: a bundle and a folder of their own, the
// effect and its instrument, and a buffer a channel for its blocks.
struct AdapterUnderTest
{
    void makeBuffers(int32_t frames)
    {
        buffers.assign(size_t(effect->numOutputs), std::vector<float>(size_t(frames), 0.0f));
        pointers.clear();
        for (auto& b : buffers)
            pointers.push_back(b.data());
    }

    Bundle bundle;
    FilesTempFolder folder;
    AEffect* effect = nullptr;
    VstSampler* sampler = nullptr;
    std::vector<std::vector<float>> buffers;
    std::vector<float*> pointers;
};

} // namespace plugintest
