/*
 * Exercises CmArray and CmOrderedArray: capacity and growth, insertion and merging, lookup by
 * address or by equality, copying, and sorting. Items carry a value, by which they compare, and a
 * tag, which tells equal items apart and so reveals their exact order. Most cases use fill to
 * build a container that owns its items, then read it back through valuesOf and tagsOf. The last
 * test swaps in elements whose comparisons are random and checks that no container loses or
 * doubles one.
 */
#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmorderedarray.h"
#include "framework/base/tests/container_testitem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

// Adds items of the given values, tagged by their order; the container owns them.
template <class C>
void fill(C& c, std::initializer_list<int32_t> values, int32_t firstTag = 0)
{
    // The mode is set before adding, so the reference that comes with each new item passes to the
    // container. The answer of add is not looked at: a fixed container needs enough room for all
    // the values.
    c.ownership = CmContainer::kTakesOver;
    int32_t tag = firstTag;
    for (int32_t v : values)
        c.add(new CountedItem(v, tag++));
}

TEST(CmArray, GrowsByItsDeltaAndKeepsItsCapacity)
{
    CmArray a(0, 10);
    fill(a, {});
    EXPECT_EQ(a.getSize(), 0);
    a.add(new CountedItem(0));
    EXPECT_EQ(a.getSize(), 10);
    // The first add took the capacity from 0 to 10. This loop brings the count to 11, one more
    // than fits, so the array grows once more to 20.
    for (int32_t i = 1; i < 11; ++i)
        a.add(new CountedItem(i));
    EXPECT_EQ(a.getSize(), 20);
    EXPECT_EQ(a.getCount(), 11);
    a.removeAll();
    EXPECT_EQ(a.getSize(), 20);
    EXPECT_TRUE(a.isEmpty());
}

TEST(CmArray, FixedArrayRefusesWhenFull)
{
    for (int32_t delta : { 0, -5 }) {
        SCOPED_TRACE(delta);
        CmArray a(2, delta);
        fill(a, { 1, 2 });
        // This item can live on the stack only because each attempt is refused: an owning array
        // that accepted it would release an object it must not delete.
        CountedItem third(3);
        EXPECT_FALSE(a.add(&third));
        EXPECT_FALSE(a.insertAt(0, &third));
        EXPECT_FALSE(a.addSorted(&third));
        // A negative delta must not shrink the array and drop elements.
        EXPECT_EQ(a.getSize(), 2);
        EXPECT_EQ(valuesOf(a), values({ 1, 2 }));
    }
}

TEST(CmArray, InsertAtEndsAndMiddle)
{
    CmArray a;
    fill(a, { 1, 2, 3 });
    // An index equal to the count appends. With four items present, 5 is past the end and -1 is
    // before the start, so both are refused.
    EXPECT_TRUE(a.insertAt(3, new CountedItem(4)));
    CountedItem stray(9);
    EXPECT_FALSE(a.insertAt(5, &stray));
    EXPECT_FALSE(a.insertAt(-1, &stray));
    EXPECT_TRUE(a.insertAt(0, new CountedItem(0)));
    // The list is 0, 1, 2, 3, 4 by now; inserting at 2 moves 2, 3 and 4 up by one slot.
    EXPECT_TRUE(a.insertAt(2, new CountedItem(5)));
    EXPECT_EQ(valuesOf(a), values({ 0, 1, 5, 2, 3, 4 }));
}

TEST(CmArray, ReplaceAtRetainsTheNewAndReleasesTheOld)
{
    CmArray a;
    a.ownership = CmContainer::kRetains;
    auto* old = new CountedItem(1);
    auto* fresh = new CountedItem(2);
    a.add(old);
    EXPECT_EQ(old->getRefCount(), 2);
    EXPECT_TRUE(a.replaceAt(0, fresh));
    // The count of 2 was the test's own reference plus the array's. Replacing gives back the
    // array's share only, so old stays alive and the test releases it below.
    EXPECT_EQ(old->getRefCount(), 1);
    EXPECT_EQ(fresh->getRefCount(), 2);
    EXPECT_FALSE(a.replaceAt(1, old));
    EXPECT_FALSE(a.replaceAt(0, nullptr));
    // The same object again keeps its references balanced.
    EXPECT_TRUE(a.replaceAt(0, fresh));
    EXPECT_EQ(fresh->getRefCount(), 2);
    old->release();
    a.removeAll();
    EXPECT_EQ(fresh->getRefCount(), 1);
    fresh->release();
}

TEST(CmArray, AddSortedPlacesAfterEqualsExceptAtTheFront)
{
    // The position is where the new item must end up. Its tag 99 identifies it, since its value
    // alone cannot tell it from the equal items around it.
    struct Case
    {
        int32_t value;
        int32_t position;
    };
    // 1, 2, 2, 3: a 1 goes before the existing 1, a 3 to the end.
    for (Case c : { Case { 2, 3 }, Case { 1, 0 }, Case { 3, 4 }, Case { 0, 0 }, Case { 9, 4 } }) {
        SCOPED_TRACE(c.value);
        CmArray a;
        fill(a, { 1, 2, 2, 3 });
        ASSERT_TRUE(a.addSorted(new CountedItem(c.value, 99)));
        EXPECT_EQ(static_cast<CountedItem*>(a.at(c.position))->tag, 99);
    }
    CmArray empty;
    fill(empty, {});
    EXPECT_TRUE(empty.addSorted(new CountedItem(4)));
    EXPECT_EQ(empty.getCount(), 1);
    EXPECT_FALSE(empty.addSorted(nullptr));
}

TEST(CmArray, MergeSortedCases)
{
    struct Case
    {
        std::vector<int32_t> into;
        std::vector<int32_t> merged;
        std::vector<int32_t> values;
        std::vector<int32_t> tags; // merged items carry tags from 100
    };
    // In the first case 0 goes in front, 2 goes after the equal 2, and 5 goes to the end. An item
    // equal to the array's original first one goes before it, as the 1 in the second case and the
    // 5 in the fourth do. An empty array takes the list in the order given, even 2, 1.
    const Case cases[] = {
        { { 1, 2, 4 }, { 0, 2, 5 }, { 0, 1, 2, 2, 4, 5 }, { 100, 0, 1, 101, 2, 102 } },
        { { 1, 3 }, { 1, 5 }, { 1, 1, 3, 5 }, { 100, 0, 1, 101 } },
        { { 1, 3 }, { 4, 6 }, { 1, 3, 4, 6 }, { 0, 1, 100, 101 } },
        { { 5, 6 }, { 1, 5 }, { 1, 5, 5, 6 }, { 100, 101, 0, 1 } },
        { {}, { 2, 1 }, { 2, 1 }, { 100, 101 } },
        { { 1, 4, 8 }, { 2, 3, 5, 9 }, { 1, 2, 3, 4, 5, 8, 9 }, { 0, 100, 101, 1, 102, 2, 103 } },
    };
    for (const Case& c : cases) {
        CmArray a(0, 0); // merging resizes even a fixed array
        a.ownership = CmContainer::kTakesOver;
        int32_t tag = 0;
        for (int32_t v : c.into) {
            // With a delta of 0 the array never grows by itself, so it gets one more slot before
            // each add.
            a.resize(a.getCount() + 1);
            a.add(new CountedItem(v, tag++));
        }
        CmLinkedList other;
        tag = 100;
        for (int32_t v : c.merged)
            other.add(new CountedItem(v, tag++));
        ASSERT_TRUE(a.mergeSorted(other));
        EXPECT_EQ(valuesOf(a), c.values);
        EXPECT_EQ(tagsOf(a), c.tags);
        // Merging leaves the capacity at exactly the merged count, with no spare slots.
        EXPECT_EQ(a.getSize(), a.getCount());
        // The array took over the references the list held.
        other.ownership = CmContainer::kNotOwned;
    }
}

TEST(CmArray, MergeSortedRetainsByMode)
{
    CmArray a;
    a.ownership = CmContainer::kRetains;
    CmLinkedList other;
    other.ownership = CmContainer::kTakesOver;
    other.add(new CountedItem(1));
    other.add(new CountedItem(2));
    EXPECT_TRUE(a.mergeSorted(other));
    // The list owns the item by its first reference and the array retained a second one, so each
    // can give back its own when it goes.
    EXPECT_EQ(a.at(0)->getRefCount(), 2);
    CmLinkedList none;
    EXPECT_TRUE(a.mergeSorted(none));
    EXPECT_EQ(a.getCount(), 2);
}

TEST(CmArray, SortOrdersByCompareAndSwapExchanges)
{
    CmArray a;
    fill(a, { 5, 3, 9, 1, 3, 7, 0 });
    a.sort();
    EXPECT_EQ(valuesOf(a), values({ 0, 1, 3, 3, 5, 7, 9 }));
    EXPECT_TRUE(a.swap(0, 6));
    // Swapping a slot with itself counts as success. Index 7 equals the count and is refused, as
    // is -1.
    EXPECT_TRUE(a.swap(2, 2));
    EXPECT_FALSE(a.swap(0, 7));
    EXPECT_FALSE(a.swap(-1, 0));
    EXPECT_EQ(valuesOf(a), values({ 9, 1, 3, 3, 5, 7, 0 }));
}

TEST(CmArray, RemoveTakesTheFirstSlotOfTheSameObject)
{
    CmArray a;
    a.ownership = CmContainer::kRetains;
    CountedItem x(1), y(2);
    a.add(&x);
    a.add(&y);
    a.add(&x);
    EXPECT_TRUE(a.remove(&x));
    EXPECT_EQ(a.at(0), &y);
    EXPECT_EQ(a.at(1), &x);
    CountedItem equalToY(2);
    EXPECT_FALSE(a.remove(&equalToY)); // by address, not equality
    // getIndex asks for equality and finds y in slot 0, while remove and getIndexOfPointer go by
    // address.
    EXPECT_EQ(a.getIndex(&equalToY), 0);
    EXPECT_EQ(a.getIndexOfPointer(&x), 1);
    EXPECT_TRUE(a.removeAt(1));
    // Slot 1 is within the capacity of 10 but no longer within the count, and at goes by the
    // count.
    EXPECT_EQ(a.at(1), nullptr);
    EXPECT_EQ(a.getSize(), 10);
    EXPECT_FALSE(a.removeAt(1));
    a.removeAll();
    // Back to the one reference each item started with: what the array retained for x's two slots
    // and for y has all been given back.
    EXPECT_EQ(x.getRefCount(), 1);
    EXPECT_EQ(y.getRefCount(), 1);
}

TEST(CmArray, GetIndexOfAnIterator)
{
    CmArray a;
    fill(a, { 4, 5, 6 });
    CmArrayIterator it(a);
    it.next();
    EXPECT_EQ(a.getIndex(it), 1);
    it.last();
    // Stepping past the last item leaves the iterator on no element, which is answered with -1.
    it.next();
    EXPECT_EQ(a.getIndex(it), -1);
}

TEST(CmArray, ResizeReleasesBeyondTheNewCapacity)
{
    int32_t before = CountedItem::alive;
    CmArray a;
    fill(a, { 1, 2, 3, 4 });
    EXPECT_TRUE(a.resize(2));
    EXPECT_EQ(a.getCount(), 2);
    EXPECT_EQ(a.getSize(), 2);
    // Items 3 and 4 lay beyond the new capacity. They are released, not just forgotten, so two of
    // the four remain alive.
    EXPECT_EQ(CountedItem::alive, before + 2);
    EXPECT_EQ(valuesOf(a), values({ 1, 2 }));
    EXPECT_TRUE(a.resize(0));
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_EQ(CountedItem::alive, before);
    EXPECT_FALSE(a.resize(-1));
}

TEST(CmArray, CopyFromAnyContainerMakesAFixedFullArray)
{
    CmLinkedList l;
    fill(l, { 1, 2, 3, 4 });
    CmArray a(l);
    EXPECT_EQ(a.getSize(), 4);
    EXPECT_EQ(a.getGrowDelta(), 0);
    EXPECT_EQ(valuesOf(a), values({ 1, 2, 3, 4 }));
    // Both containers own their items, so sharing them without a further reference would free each
    // one twice.
    EXPECT_NE(a.at(0), l.at(0)); // mode 1 copies clones
    CountedItem more(5);
    EXPECT_FALSE(a.add(&more));

    CmArray b(7, 3);
    fill(b, { 8, 9 });
    CmArray c(b);
    // A copy of another CmArray keeps that array's capacity of 7 and delta of 3, unlike the copy
    // of a list above, which is fixed and exactly full.
    EXPECT_EQ(c.getSize(), 7);
    EXPECT_EQ(c.getGrowDelta(), 3);
    CmArray d;
    fill(d, { 1 });
    d = b;
    EXPECT_EQ(d.getSize(), 7);
    EXPECT_EQ(valuesOf(d), values({ 8, 9 }));
    const auto& sameArray = d;
    // Assigning an array to itself must not release its items before they are copied.
    d = sameArray;
    EXPECT_EQ(valuesOf(d), values({ 8, 9 }));
}

TEST(CmOrderedArray, AddGoesAfterEqualsAndGetIndexAnswersTheFirstOfARun)
{
    CmOrderedArray o;
    fill(o, { 3, 1, 2, 2, 2 });
    EXPECT_EQ(valuesOf(o), values({ 1, 2, 2, 2, 3 }));
    // The three equal 2s keep the order in which they were added, with tags 2, 3 and 4, while the
    // 3 added first moves to the end.
    EXPECT_EQ(tagsOf(o), values({ 1, 2, 3, 4, 0 }));
    CountedItem two(2);
    EXPECT_EQ(o.getIndex(&two), 1);
    EXPECT_EQ(o.lookup(&two), o.at(1));
    o.add(new CountedItem(1, 99));
    // The new 1 goes after the existing 1 even at the front, where CmArray::addSorted would put it
    // before.
    EXPECT_EQ(static_cast<CountedItem*>(o.at(1))->tag, 99);
    o.add(new CountedItem(0, 98));
    o.add(new CountedItem(5, 97));
    EXPECT_EQ(static_cast<CountedItem*>(o.at(0))->tag, 98);
    EXPECT_EQ(static_cast<CountedItem*>(o.at(7))->tag, 97);
    CountedItem four(4);
    EXPECT_EQ(o.getIndex(&four), -1);
    EXPECT_FALSE(o.contains(&four));
    EXPECT_EQ(o.countOf(&two), 3);
}

// Equal by value, but compare always says "less": getIndex of a small array
// must ask isEqual.
class CompareLies : public CountedItem
{
public:
    using CountedItem::CountedItem;
    int32_t compare(const CmObject*) const override { return -1; }
};

TEST(CmOrderedArray, SmallArraysAreSearchedWithIsEqual)
{
    CmOrderedArray o;
    o.ownership = CmContainer::kTakesOver;
    o.add(new CompareLies(1));
    o.add(new CompareLies(2));
    CompareLies two(2);
    // Where the two items end up depends on a compare that lies, so only a hit is required here;
    // the next line checks that it is the right item.
    EXPECT_GE(o.getIndex(&two), 0);
    EXPECT_TRUE(static_cast<CountedItem*>(o.at(o.getIndex(&two)))->value == 2);
}

TEST(CmOrderedArray, RemoveByEqualityRemovePointerByAddress)
{
    CmOrderedArray o;
    fill(o, { 1, 2, 2, 3 });
    CountedItem two(2);
    CmObject* second = o.at(2);
    EXPECT_TRUE(o.remove(&two));
    EXPECT_EQ(o.getCount(), 3);
    // remove took the first of the two equal items, so the other one moved down to slot 1.
    EXPECT_EQ(o.at(1), second);
    EXPECT_FALSE(o.removePointer(&two));
    EXPECT_TRUE(o.removePointer(second));
    EXPECT_EQ(valuesOf(o), values({ 1, 3 }));
    EXPECT_FALSE(o.remove(&two));
}

TEST(CmOrderedArray, CopiesSortAndFixed)
{
    CmLinkedList l;
    fill(l, { 4, 1, 3 });
    CmOrderedArray o(l);
    EXPECT_EQ(valuesOf(o), values({ 1, 3, 4 }));
    EXPECT_EQ(o.getSize(), 3);
    CountedItem more(2);
    EXPECT_FALSE(o.add(&more));
    // A full fixed array has no place for a new item, so no position is offered even though 2
    // would sort between 1 and 3.
    EXPECT_EQ(o.findInsertPosition(&more), -1);
    CmOrderedArray copy(o);
    EXPECT_EQ(valuesOf(copy), values({ 1, 3, 4 }));
    CmOrderedArray assigned;
    assigned = o;
    EXPECT_EQ(valuesOf(assigned), values({ 1, 3, 4 }));
}

// compare answers at random: sorting and ordered insertion must stay in
// bounds (AddressSanitizer watches) and keep every element.
class Erratic : public CmObject
{
public:
    // Shared by all instances and used by compare without a null check, so it must point to a
    // living generator whenever elements are compared. The test below sets it first and clears it
    // at the end.
    static std::mt19937* random;
    int32_t compare(const CmObject*) const override { return int32_t((*random)() % 3) - 1; }
};
std::mt19937* Erratic::random = nullptr;

TEST(ContainerSorting, ComparesThatAreNotAnOrderStayInBounds)
{
    std::mt19937 rng(1234);
    Erratic::random = &rng;
    for (int32_t round = 0; round < 50; ++round) {
        // Sizes run from 1 to 148 in steps of 3. The vector keeps its size from here on, because
        // the containers hold the addresses of its elements, and it is declared before them so
        // that it outlives them.
        std::vector<Erratic> items(size_t(1 + round * 3));
        CmArray a;
        CmOrderedArray o;
        CmLinkedList l;
        CmArray sorted;
        for (Erratic& e : items) {
            a.add(&e);
            ASSERT_TRUE(o.add(&e));
            ASSERT_TRUE(l.addSorted(&e));
            ASSERT_TRUE(sorted.addSorted(&e));
        }
        a.sort();
        CmArray merged;
        merged.mergeSorted(a);
        merged.mergeSorted(l);
        // Comparing the addresses as multisets ignores order, which means nothing here, but still
        // catches an element that is lost or stored twice.
        std::multiset<CmObject*> expected;
        for (Erratic& e : items)
            expected.insert(&e);
        for (CmContainer* c : std::initializer_list<CmContainer*> { &a, &o, &l, &sorted }) {
            std::multiset<CmObject*> got;
            for (int32_t i = 0; i < c->getCount(); ++i)
                got.insert(c->at(i));
            EXPECT_EQ(got, expected);
        }
        EXPECT_EQ(merged.getCount(), int32_t(2 * items.size()));
        CmObject* probe = &items[0];
        // With random answers the search may miss an element that is present, so -1 is as
        // acceptable as an index.
        EXPECT_GE(o.getIndex(probe), -1);
    }
    Erratic::random = nullptr;
}

} // namespace
