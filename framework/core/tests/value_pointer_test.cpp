/*
 * Checks the value objects FPointer and FIndex together with the containers and the class registry
 * that use them. Ordering goes by the held address, while isEqual still means the very same
 * object, and the sorted container has to work from the first and not the second. Clones and
 * registry instances arrive with a reference that each test gives back.
 */
#include "framework/base/cmorderedarray.h"
#include "framework/core/fpointer.h"

#include <gtest/gtest.h>

namespace {

TEST(ValuePointer, SameAddressComparesEqualButIsAnotherObject)
{
    int target = 0;
    const FPointer a(&target), b(&target);
    EXPECT_EQ(a.compare(&b), 0);
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_EQ(a.getPointer(), &target);
}

TEST(ValuePointer, OrderFollowsTheAddress)
{
    // Elements of one array have a defined address order, so the signs expected below are fixed.
    int pair[2] = {};
    const FPointer low(&pair[0]), high(&pair[1]);
    EXPECT_EQ(low.compare(&high), -1);
    EXPECT_EQ(high.compare(&low), 1);
    // Against another class there is no address to compare, and the result has to be that of the
    // base class.
    const FIndex other(3);
    EXPECT_EQ(low.compare(&other), low.CmObject::compare(&other));
}

TEST(ValuePointer, SortedContainerFindsAnEntryThroughAnotherPointerObject)
{
    int targets[5] = {};
    CmOrderedArray sorted;
    sorted.ownership = CmContainer::kTakesOver;
    // Added out of order, so the lookup also depends on the container sorting by address.
    for (int i : { 3, 0, 4, 1, 2 })
        sorted.add(new FPointer(&targets[i]));
    // A separate object with an equal address: a search by identity would miss the entry.
    const FPointer key(&targets[2]);
    const int32_t index = sorted.getIndex(&key);
    ASSERT_GE(index, 0);
    EXPECT_EQ(static_cast<FPointer*>(sorted.at(index))->getPointer(), &targets[2]);
    EXPECT_NE(sorted.at(index), &key);
}

TEST(ValuePointer, IndexClonesHoldTheSameNumber)
{
    const FIndex index(-42);
    CmObject* copy = index.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &index);
    EXPECT_EQ(static_cast<FIndex*>(copy)->getIndex(), -42);
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_FALSE(copy->isEqual(&index));
    copy->release();
    // Holds the address of index, which the clone repeats without cloning the target.
    const FPointer p(&index);
    CmObject* pointerCopy = p.clone();
    EXPECT_EQ(static_cast<FPointer*>(pointerCopy)->getPointer(), &index);
    pointerCopy->release();
}

TEST(ValuePointer, RegisteredFactoriesMakeNullAndZero)
{
    CmObject* p = FClassRegistry::createInstance("FPointer");
    CmObject* i = FClassRegistry::createInstance("FIndex");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(cmCast<FPointer>(p)->getPointer(), nullptr);
    EXPECT_EQ(cmCast<FIndex>(i)->getIndex(), 0);
    EXPECT_STREQ(FClassRegistry::findClass("FPointer")->getParent()->getName(), "CmObject");
    EXPECT_EQ(FClassRegistry::findClass("FIndex")->size, sizeof(FIndex));
    p->release();
    i->release();
}

} // namespace
