/*
 * Checks the counting and failure handling of the global gSampleMemory, and the reference counting
 * of VstPlugObject. Failure is produced by swapping in an allocator that records the requested
 * size and answers null, held in place by a guard for the length of one test. Counts and the
 * out-of-memory flag live in the global object and outlast a test, so tests compare counts with
 * values read at their own start, and those that provoke a failure take the flag before they end.
 */
#include "sampler/files/vstplugobject.h"
#include "sampler/files/vstsamplememory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Size of the latest request in bytes, so that a test can check a huge size without having the
// memory.
size_t memoryTestLastRequest = 0;

void* memoryTestFailingAllocator(size_t bytes)
{
    memoryTestLastRequest = bytes;
    return nullptr;
}

// Restores malloc however the test ends.
struct MemoryTestAllocatorGuard
{
    explicit MemoryTestAllocatorGuard(VstSampleMemory::Allocator a) { gSampleMemory->setAllocator(a); }
    ~MemoryTestAllocatorGuard() { gSampleMemory->setAllocator(nullptr); }
};

// Raised by the destructor of MemoryTestObject; set it to zero before creating the object to be
// watched.
int memoryTestDestroyed = 0;

class MemoryTestObject : public VstPlugObject
{
public:
    ~MemoryTestObject() override { ++memoryTestDestroyed; }
};

} // namespace

TEST(SampleMemory, FailedAllocationsAnswerNullAndRaiseTheFlagOnce)
{
    // Takes a flag that earlier code may have left, as the checks below must see only the one
    // raised here.
    gSampleMemory->takeOutOfMemory();
    MemoryTestAllocatorGuard guard(memoryTestFailingAllocator);
    const int32_t floats = gSampleMemory->getFloatArrays();
    const int32_t bytes = gSampleMemory->getByteBlocks();
    const int32_t objects = gSampleMemory->getObjects();

    EXPECT_EQ(gSampleMemory->allocateFloats(100), nullptr);
    EXPECT_TRUE(gSampleMemory->takeOutOfMemory());
    // Taking the flag also clears it, so a second call answers false until another allocation
    // fails.
    EXPECT_FALSE(gSampleMemory->takeOutOfMemory());

    EXPECT_EQ(gSampleMemory->allocateBytes(100), nullptr);
    EXPECT_TRUE(gSampleMemory->takeOutOfMemory());
    EXPECT_FALSE(gSampleMemory->takeOutOfMemory());

    EXPECT_EQ(gSampleMemory->allocateObject(100), nullptr);
    EXPECT_TRUE(gSampleMemory->takeOutOfMemory());
    EXPECT_FALSE(gSampleMemory->takeOutOfMemory());

    // Failures are not counted as live allocations.
    EXPECT_EQ(gSampleMemory->getFloatArrays(), floats);
    EXPECT_EQ(gSampleMemory->getByteBlocks(), bytes);
    EXPECT_EQ(gSampleMemory->getObjects(), objects);
}

TEST(SampleMemory, FloatCountIsSizedInSixtyFourBits)
{
    MemoryTestAllocatorGuard guard(memoryTestFailingAllocator);
    memoryTestLastRequest = 0;
    // 4294967297 floats need 17179869188 bytes. Cut to 32 bits, the count would be 1 and the
    // request 4 bytes.
    const int64_t count = (int64_t(1) << 32) + 1;
    EXPECT_EQ(gSampleMemory->allocateFloats(count), nullptr);
    EXPECT_EQ(memoryTestLastRequest, size_t(count) * sizeof(float));
    gSampleMemory->takeOutOfMemory();
}

TEST(SampleMemory, ZeroFloatsGiveNothingAndLeaveTheCount)
{
    const int32_t before = gSampleMemory->getFloatArrays();
    EXPECT_EQ(gSampleMemory->allocateFloats(0), nullptr);
    EXPECT_EQ(gSampleMemory->getFloatArrays(), before);
    EXPECT_FALSE(gSampleMemory->takeOutOfMemory());
}

TEST(SampleMemory, LiveAllocationsAreCountedPerKind)
{
    const int32_t floats = gSampleMemory->getFloatArrays();
    const int32_t bytes = gSampleMemory->getByteBlocks();
    float* a = gSampleMemory->allocateFloats(16);
    void* b = gSampleMemory->allocateBytes(16);
    void* o = gSampleMemory->allocateObject(16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(o, nullptr);
    a[15] = 1.0f;
    EXPECT_EQ(gSampleMemory->getFloatArrays(), floats + 1);
    EXPECT_EQ(gSampleMemory->getByteBlocks(), bytes + 1);
    gSampleMemory->freeFloats(a);
    gSampleMemory->freeBytes(b);
    gSampleMemory->freeObject(o);
    EXPECT_EQ(gSampleMemory->getFloatArrays(), floats);
    EXPECT_EQ(gSampleMemory->getByteBlocks(), bytes);
    // Releasing none only uncounts.
    gSampleMemory->freeFloats(nullptr);
    EXPECT_EQ(gSampleMemory->getFloatArrays(), floats - 1);
}

TEST(SampleMemory, PhysicalMemoryIsReported)
{
    EXPECT_GT(VstSampleMemory::physicalMemorySize(), int64_t(1) << 20);
}

TEST(PlugObject, StartsOwnedByItsCreatorAndGoesWithTheLastRelease)
{
    memoryTestDestroyed = 0;
    auto* o = new MemoryTestObject;
    EXPECT_EQ(o->getRefCount(), 1);
    EXPECT_TRUE(o->isKindOf("VstPlugObject"));
    EXPECT_TRUE(o->isKindOf("CmObject"));
    o->incRef();
    // Two references are held here, so this release leaves one and the object lives; the next
    // reaches zero and runs the destructor.
    o->release();
    EXPECT_EQ(memoryTestDestroyed, 0);
    o->release();
    EXPECT_EQ(memoryTestDestroyed, 1);
}

TEST(PlugObject, VstNewNeverAnswersNull)
{
    void* p = vstNew(0);
    EXPECT_NE(p, nullptr);
    vstDelete(p);
}
