#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/vstsamplememory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int32_t> poolTestTaken { 0 };

void* poolTestAllocate(size_t bytes)
{
    poolTestTaken.fetch_add(1);
    return std::malloc(bytes);
}

// The sample memory a pool of so many voices asks for while it is made.
int32_t poolTestTakenFor(int32_t voices)
{
    poolTestTaken.store(0);
    gSampleMemory->setAllocator(&poolTestAllocate);
    {
        VstSamplerVoices pool(nullptr, voices);
    }
    gSampleMemory->setAllocator(nullptr);
    return poolTestTaken.load();
}

} // namespace

// A pool's voices read through the pool's blocks of windows from the start:
// a voice asks the sample memory for no window of its own.
TEST(VstSamplerVoicesPool, MoreVoicesTakeNoMoreSampleMemoryBlocks)
{
    const int32_t few = poolTestTakenFor(4);
    EXPECT_EQ(poolTestTakenFor(64), few);
}
