// Grow deltas that come from outside (a stored array) must not decide how much
// memory one added element takes.
#include "framework/base/cmarray.h"
#include "framework/base/cmslotstorage.h"
#include "framework/base/tests/container_testitem.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Loads an array's own form, written by hand: the delta, the ownership, the
// count and n items.
CmArray* loadArrayWithDelta(int32_t delta, int32_t n)
{
    FMemoryStream stream;
    {
        FNewArchive out(&stream, true);
        stream.writeInt32(delta);
        stream.writeInt16(CmContainer::kTakesOver);
        stream.writeInt32(n);
        for (int32_t i = 0; i < n; ++i) {
            CountedItem item(i);
            EXPECT_TRUE(out.writeObject(&item, false));
        }
    }
    stream.rewind();
    FNewArchive in(&stream, false);
    auto* a = new CmArray;
    EXPECT_TRUE(a->load(in));
    return a;
}

// A delta from four bytes of input once asked for delta x 8 bytes on the
// first element; the slots must stay in proportion to the elements held.
TEST(ContainerGrowDelta, StoredHugeDeltaGrowsInProportionToTheElements)
{
    for (int32_t delta : { INT32_MAX, 0x10000000, CmSlotStorage::kMaxPlainGrowStep + 1 }) {
        SCOPED_TRACE(delta);
        CmArray* a = loadArrayWithDelta(delta, 3);
        EXPECT_EQ(a->getCount(), 3);
        EXPECT_LE(a->getSize(), CmSlotStorage::kMaxPlainGrowStep);
        // Further growth at most doubles the slots, and keeps every element.
        for (int32_t i = 3; i < 3 * CmSlotStorage::kMaxPlainGrowStep; ++i)
            ASSERT_TRUE(a->add(new CountedItem(i)));
        EXPECT_LE(a->getSize(), 4 * CmSlotStorage::kMaxPlainGrowStep);
        EXPECT_EQ(a->getCount(), 3 * CmSlotStorage::kMaxPlainGrowStep);
        EXPECT_EQ(a->getGrowDelta(), delta); // stored again as it was read
        a->release();
    }
}

// Ordinary deltas keep growing by exactly the delta.
TEST(ContainerGrowDelta, OrdinaryDeltasGrowByTheDelta)
{
    for (int32_t delta : { 1, 10, 4096, CmSlotStorage::kMaxPlainGrowStep }) {
        SCOPED_TRACE(delta);
        CmArray a(0, delta);
        a.ownership = CmContainer::kTakesOver;
        ASSERT_TRUE(a.add(new CountedItem(1)));
        EXPECT_EQ(a.getSize(), delta);
    }
}

} // namespace
