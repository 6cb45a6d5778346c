/*
 * Checks CmHashTable, its iterator and CmHashDictionary with items whose bucket can be worked out
 * by hand: HashedItem answers its value modulo the bucket count. Iteration runs through the
 * buckets in rising order and through each bucket in insertion order, and the expected vectors
 * build on that. Lookups go by equality with a probe that is not stored itself, while tags and
 * reference counts show which stored element was meant.
 */
#include "framework/base/cmhashtable.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/tests/dict_testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An item whose hash answers outside the table.
class StrayHashItem : public CountedItem
{
    CM_DECLARE_CLASS_UNREGISTERED(StrayHashItem, CountedItem)
public:
    using CountedItem::CountedItem;
    // Adding size puts the answer past the last bucket for values from 0 up: with 4 buckets the
    // value 6 answers 10. The table has to bring it into range itself.
    uint32_t hash(uint32_t size) const override { return size + uint32_t(value); }
};

// Fills a mode 1 table with new items of the values, tagged in order.
void fill(CmHashTable& t, std::initializer_list<int32_t> values)
{
    int32_t tag = 0;
    // A failed ASSERT_TRUE leaves only this function; the calling test runs on with a partly
    // filled table.
    for (int32_t v : values)
        ASSERT_TRUE(t.add(new HashedItem(v, tag++)));
}

TEST(DictHashTable, EqualElementsShareABucketInInsertionOrder)
{
    CmHashTable t(10);
    t.ownership = CmContainer::kTakesOver;
    // 3 % 10 and 13 % 10 are both 3, so the items share a bucket, yet 13 is not equal to 3 and
    // countOf must pass over it.
    fill(t, { 3, 13, 3 });
    EXPECT_EQ(tagsIn<CountedItem>(t), (std::vector<int32_t> { 0, 1, 2 }));
    HashedItem three(3);
    EXPECT_EQ(static_cast<CountedItem*>(t.lookup(&three))->tag, 0);
    EXPECT_EQ(t.countOf(&three), 2);
    EXPECT_TRUE(t.remove(&three)); // the first of them
    EXPECT_EQ(tagsIn<CountedItem>(t), (std::vector<int32_t> { 1, 2 }));
    EXPECT_EQ(t.getCount(), 2);
    EXPECT_EQ(t.getSize(), 10);
}

TEST(DictHashTable, RemoveTakesTheStoredEqualElement)
{
    CmHashTable t(10);
    t.ownership = CmContainer::kRetains;
    HashedItem stored(4), probe(4);
    t.add(&stored);
    EXPECT_EQ(stored.getRefCount(), 2);
    // The probe only finds the element. The reference dropped is that of the stored one, from 2 to
    // 1, and the probe's count stays 1.
    EXPECT_TRUE(t.remove(&probe));
    EXPECT_EQ(stored.getRefCount(), 1);
    EXPECT_EQ(probe.getRefCount(), 1);
    EXPECT_FALSE(t.remove(&probe));
    EXPECT_FALSE(t.remove(nullptr));
    EXPECT_FALSE(t.add(nullptr));
}

TEST(DictHashTable, EmptiedBucketIsSkippedByTheWalk)
{
    CmHashTable t(10);
    t.ownership = CmContainer::kTakesOver;
    fill(t, { 1, 11, 2, 5 });
    HashedItem eleven(11), one(1);
    // 1 and 11 are the only items in bucket 1. With both gone, the walk has to get from the start
    // to bucket 2 and, going backwards, end after 2.
    EXPECT_TRUE(t.remove(&eleven));
    EXPECT_TRUE(t.remove(&one));
    EXPECT_EQ(valuesIn<CountedItem>(t), (std::vector<int32_t> { 2, 5 }));
    CmHashTableIterator it(t);
    it.last();
    EXPECT_EQ(static_cast<CountedItem*>(it.previous())->value, 5);
    EXPECT_EQ(static_cast<CountedItem*>(it.previous())->value, 2);
    EXPECT_TRUE(it.isDone());
}

TEST(DictHashTable, PreviousCrossesToTheTailOfTheBucketBelow)
{
    CmHashTable t(3);
    t.ownership = CmContainer::kTakesOver;
    fill(t, { 0, 3, 2, 5 }); // bucket 0: 0, 3; bucket 1 empty; bucket 2: 2, 5
    EXPECT_EQ(valuesIn<CountedItem>(t), (std::vector<int32_t> { 0, 3, 2, 5 }));
    CmHashTableIterator it(t);
    it.next();
    it.next(); // on bucket 2's head
    // previous answers 2 and steps back over the empty bucket 1 to 3, the tail of bucket 0, not to
    // its head 0.
    EXPECT_EQ(static_cast<CountedItem*>(it.previous())->value, 2);
    EXPECT_EQ(static_cast<CountedItem*>(it.current())->value, 3);
    it.last();
    std::vector<int32_t> backwards;
    while (!it.isDone())
        backwards.push_back(static_cast<CountedItem*>(it.previous())->value);
    EXPECT_EQ(backwards, (std::vector<int32_t> { 5, 2, 3, 0 }));
}

TEST(DictHashTable, PositionsStopAtTheBucketCount)
{
    CmHashTable t(10);
    t.ownership = CmContainer::kTakesOver;
    for (int32_t v = 0; v < 15; ++v)
        t.add(new HashedItem(v, v));
    // Iteration order: bucket 0 holds 0 and 10, bucket 1 holds 1 and 11, ...
    EXPECT_EQ(t.at(12), nullptr);
    // Positions are checked against the 10 buckets and not against the 15 elements, so 12 is
    // refused although the walk has a thirteenth element.
    EXPECT_FALSE(t.removeAt(12));
    // The order is 0, 10, 1, 11, 2, 12, 3, 13, 4, 14, 5 and so on, so position 9 is the item 14.
    std::vector<int32_t> order = valuesIn<CountedItem>(t);
    EXPECT_EQ(static_cast<CountedItem*>(t.at(9))->value, order[9]);
    EXPECT_TRUE(t.removeAt(9));
    EXPECT_EQ(t.getCount(), 14);
    CmHashTableIterator it(t);
    it.next();
    // One step from the start is 10, the second item of bucket 0. Its neighbour order[2], the 1 in
    // the next bucket, must survive.
    EXPECT_TRUE(t.removeCurrent(it));
    EXPECT_EQ(t.getCount(), 13);
    HashedItem probe(order[2]);
    EXPECT_EQ(t.countOf(&probe), 1);
}

TEST(DictHashTable, RehashToOneBucketKeepsTheIterationOrder)
{
    CmHashTable t(4);
    t.ownership = CmContainer::kTakesOver;
    fill(t, { 7, 1, 4, 2, 9, 5 });
    std::vector<int32_t> before = valuesIn<CountedItem>(t);
    // A size of 0 is raised to 1. The elements move over in iteration order, here 4, 1, 9, 5, 2,
    // 7, so one bucket holds them in that same order.
    EXPECT_TRUE(t.rehash(0));
    EXPECT_EQ(t.getSize(), 1);
    EXPECT_EQ(t.getCount(), 6);
    EXPECT_EQ(valuesIn<CountedItem>(t), before);
    EXPECT_TRUE(t.rehash(5));
    HashedItem nine(9);
    EXPECT_TRUE(t.contains(&nine));
    // lookup answers the stored 9, which passes the test by address; the equal probe does not.
    EXPECT_TRUE(t.containsPointer(t.lookup(&nine)));
    EXPECT_FALSE(t.containsPointer(&nine));
}

TEST(DictHashTable, HashOutsideTheTableStaysInside)
{
    CmHashTable t(4);
    t.ownership = CmContainer::kTakesOver;
    for (int32_t v = 0; v < 10; ++v)
        ASSERT_TRUE(t.add(new StrayHashItem(v)));
    StrayHashItem probe(6);
    EXPECT_TRUE(t.contains(&probe));
    EXPECT_TRUE(t.remove(&probe));
    // The hashes change with the new size, and the 9 items left must again find a place among 3
    // buckets.
    EXPECT_TRUE(t.rehash(3));
    EXPECT_EQ(t.getCount(), 9);
}

TEST(DictHashTable, TableWithoutBucketsGetsOneOnItsFirstAdd)
{
    CmLinkedList empty;
    // The table takes its bucket count from the list's element count, here 0. HashedItem::hash
    // would then divide by zero, so the calls below must answer before a hash is taken.
    CmHashTable t(empty);
    EXPECT_EQ(t.getSize(), 0);
    HashedItem x(3);
    EXPECT_EQ(t.lookup(&x), nullptr);
    EXPECT_FALSE(t.remove(&x));
    EXPECT_FALSE(t.containsPointer(&x));
    CmHashTableIterator it(t);
    EXPECT_TRUE(it.isDone());
    EXPECT_TRUE(t.add(&x));
    EXPECT_EQ(t.getSize(), 1);
    EXPECT_EQ(t.lookup(&x), &x);
}

TEST(DictHashTable, CopiesTakeBucketsAndMode)
{
    int32_t before = CountedItem::alive;
    {
        CmHashTable t(7);
        t.ownership = CmContainer::kTakesOver;
        fill(t, { 1, 2, 3 });
        CmHashTable copy(t);
        EXPECT_EQ(copy.getSize(), 7);
        EXPECT_EQ(copy.ownership, CmContainer::kTakesOver);
        EXPECT_EQ(valuesIn<CountedItem>(copy), valuesIn<CountedItem>(t));
        // 3 originals and 3 clones; both tables are in mode 1 and release their own.
        EXPECT_EQ(CountedItem::alive, before + 6);

        CmLinkedList list;
        list.ownership = CmContainer::kTakesOver;
        list.add(new HashedItem(4));
        list.add(new HashedItem(5));
        CmHashTable fromList(list);
        EXPECT_EQ(fromList.getSize(), 2);

        CmHashTable assigned(3);
        // Assignment replaces the 3 buckets with the source's 7 as well as the elements.
        assigned = t;
        EXPECT_EQ(assigned.getSize(), 7);
        EXPECT_EQ(assigned.getCount(), 3);
    }
    EXPECT_EQ(CountedItem::alive, before);
}

TEST(DictHashDictionary, ModeZeroRemoveFreesThePairOnly)
{
    CmHashDictionary d(50);
    HashedItem k(1), v(2);
    EXPECT_TRUE(d.add(&k, &v));
    // In mode 0 key and value were never counted, so both stay at 1. Only the pair that add made
    // for them goes, and the 50 buckets remain.
    EXPECT_TRUE(d.remove(&k));
    EXPECT_EQ(k.getRefCount(), 1);
    EXPECT_EQ(v.getRefCount(), 1);
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(d.getSize(), 50);
}

} // namespace
