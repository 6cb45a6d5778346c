/*
 * Tests the growable array by filling it with add, changing it and comparing what contents copies
 * out. Capacity is checked apart from count, because growth goes in steps of a delta given to the
 * constructor. Positions outside the elements lead to one writable null element per array, so
 * several checks compare addresses and not values. The base class's own walks are called by
 * qualified name and set beside the array's overrides. Iterators come from newIterator on the
 * heap, and the test that asked for one deletes it.
 */
#include "framework/base/cmtarray.h"
#include "framework/base/cmtlinkedlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Goes through the base-class reference and getCount, so it reads used positions only and not
// spare capacity. The result is a copy that later changes to the container leave alone.
template <class T>
std::vector<T> contents(CmTContainer<T>& c)
{
    std::vector<T> out;
    for (int32_t i = 0; i < c.getCount(); ++i)
        out.push_back(c.at(i));
    return out;
}

TEST(TypedArray, GrowsLinearlyByDelta)
{
    // Capacity goes from 0 to 10 at the first add, to 20 at the eleventh and to 30 at the
    // twenty-first. The step from 20 to 30 is the one that tells adding a delta from doubling.
    CmTArray<int> a(0, 10);
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_TRUE(a.isEmpty());
    a.add(1);
    EXPECT_EQ(a.getSize(), 10);
    for (int i = 2; i <= 10; ++i)
        a.add(i);
    EXPECT_EQ(a.getSize(), 10);
    a.add(11);
    EXPECT_EQ(a.getSize(), 20);
    EXPECT_EQ(a.getCount(), 11);
    for (int i = 12; i <= 21; ++i)
        a.add(i);
    EXPECT_EQ(a.getSize(), 30);
    // Growth kept every element in order.
    for (int32_t i = 0; i < 21; ++i)
        EXPECT_EQ(a.at(i), i + 1);
}

TEST(TypedArray, FixedCapacityRefusesTheAddThatDoesNotFit)
{
    // A delta of 0 forbids growth, so the sixth add answers false and leaves count, capacity and
    // elements as they were.
    CmTArray<int> a(5, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(a.add(i));
    EXPECT_FALSE(a.add(99));
    EXPECT_EQ(a.getCount(), 5);
    EXPECT_EQ(a.getSize(), 5);
    EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(TypedArray, NegativeParametersCountAsZero)
{
    // A capacity of -3 is taken as 0, so the first add grows to 10 and not to 7.
    CmTArray<int> a(-3, 10);
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_TRUE(a.add(1));
    EXPECT_EQ(a.getSize(), 10);

    // A delta of -5 acts like 0: the two places fill up and the third add is refused.
    CmTArray<int> fixed(2, -5);
    EXPECT_TRUE(fixed.add(1));
    EXPECT_TRUE(fixed.add(2));
    EXPECT_FALSE(fixed.add(3));
    EXPECT_EQ(fixed.getSize(), 2);
}

TEST(TypedArray, RemoveAllKeepsTheCapacity)
{
    CmTArray<std::string> a(0, 10);
    for (int i = 0; i < 12; ++i)
        a.add(std::to_string(i));
    // Twelve adds have raised the capacity to 20. Removing the elements keeps that storage, so the
    // next add lands at position 0 without growing.
    a.removeAll();
    EXPECT_EQ(a.getSize(), 20);
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_TRUE(a.isEmpty());
    a.add("x");
    EXPECT_EQ(a.getSize(), 20);
    EXPECT_EQ(a.at(0), "x");
}

TEST(TypedArray, RemoveTakesTheFirstEqualAndClosesTheGap)
{
    CmTArray<std::string> a;
    for (const char* s : {"a", "b", "c", "b", "d"})
        a.add(s);
    EXPECT_EQ(a.countOf("b"), 2);
    // The "b" at position 1 goes and the later elements move down one place, which puts the second
    // "b" at position 2.
    EXPECT_TRUE(a.remove("b"));
    EXPECT_EQ(contents(a), (std::vector<std::string>{"a", "c", "b", "d"}));
    EXPECT_EQ(a.countOf("b"), 1);
    EXPECT_FALSE(a.remove("z"));
    EXPECT_EQ(a.getCount(), 4);

    CmTArray<std::string> empty;
    EXPECT_FALSE(empty.remove(""));
}

TEST(TypedArray, RemoveAtRefusesPositionsOutsideTheElements)
{
    CmTArray<int> a;
    for (int v : {10, 20, 30})
        a.add(v);
    // With three elements, 3 is the first position past the end and so the upper edge of the
    // check.
    for (int32_t bad : {-1, 3, 100})
        EXPECT_FALSE(a.removeAt(bad)) << bad;
    EXPECT_EQ(a.getCount(), 3);
    EXPECT_TRUE(a.removeAt(1));
    EXPECT_EQ(contents(a), (std::vector<int>{10, 30}));
    // 30 has moved down to position 1, so the same call now removes it.
    EXPECT_TRUE(a.removeAt(1));
    EXPECT_TRUE(a.removeAt(0));
    EXPECT_TRUE(a.isEmpty());
}

TEST(TypedArray, OutOfRangeAnswersTheNullElementWhichIsWritable)
{
    CmTArray<int> a;
    a.add(7);
    int& null = a.at(-1);
    EXPECT_EQ(null, 0);  // value-initialised
    EXPECT_EQ(&a.at(1), &null);
    // Writing here changes neither the count nor the stored 7, but later misses on this array now
    // read 42. A caller can't take a zero value as the sign of a miss.
    null = 42;
    EXPECT_EQ(a.getCount(), 1);
    EXPECT_EQ(a.at(5), 42);
    EXPECT_EQ(a.lookup(99), &null);
}

TEST(TypedArray, LookupAnswersTheStoredElementOrTheNullElement)
{
    CmTArray<std::string> a;
    a.add("one");
    a.add("two");
    EXPECT_EQ(a.lookup("two"), &a.at(1));
    EXPECT_TRUE(a.contains("one"));
    EXPECT_FALSE(a.contains("three"));
    std::string* miss = a.lookup("three");
    ASSERT_NE(miss, nullptr);
    // A miss shows by address, not by a null pointer; contains gives the plain answer.
    EXPECT_EQ(miss, &a.at(-1));
}

// The walks of the base class, reached past the array's own overrides.
TEST(TypedContainerBase, WalksAnswerAsTheArraysOwnOperations)
{
    CmTArray<int> a;
    for (int v : {4, 8, 4, 15})
        a.add(v);
    CmTContainer<int>& c = a;
    // The qualified name switches off virtual dispatch, so the base class's version runs on the
    // array's elements.
    EXPECT_EQ(c.CmTContainer<int>::at(2), 4);
    EXPECT_EQ(&c.CmTContainer<int>::at(3), &a.at(3));
    EXPECT_EQ(&c.CmTContainer<int>::at(4), &a.at(-1));
    EXPECT_EQ(&c.CmTContainer<int>::at(-1), &a.at(-1));
    EXPECT_EQ(c.CmTContainer<int>::lookup(8), &a.at(1));
    // Here the two differ: the base lookup answers a null pointer on a miss, the array's own
    // answers its null element.
    EXPECT_EQ(c.CmTContainer<int>::lookup(16), nullptr);
    EXPECT_TRUE(c.CmTContainer<int>::contains(15));
    EXPECT_FALSE(c.CmTContainer<int>::contains(16));
    EXPECT_EQ(c.CmTContainer<int>::countOf(4), 2);
    EXPECT_EQ(c.CmTContainer<int>::countOf(16), 0);
}

TEST(TypedContainerBase, AddAllStopsAtTheFirstRefusal)
{
    CmTLinkedList<int> source;
    for (int v : {1, 2, 3})
        source.add(v);
    CmTArray<int> small(2, 0);
    // 1 and 2 fit and 3 is refused. What was added before the refusal stays, so false means a
    // partial copy, not an unchanged target.
    EXPECT_FALSE(small.addAll(source));
    EXPECT_EQ(contents(small), (std::vector<int>{1, 2}));

    CmTArray<int> any;
    EXPECT_TRUE(any.addAll(source));
    EXPECT_EQ(contents(any), (std::vector<int>{1, 2, 3}));
    CmTLinkedList<int> empty;
    EXPECT_TRUE(any.addAll(empty));

    // Adding a container to itself takes the elements present at the start.
    EXPECT_TRUE(any.addAll(any));
    EXPECT_EQ(contents(any), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    any.appendAll(any);
    EXPECT_EQ(any.getCount(), 12);
}

TEST(TypedArray, AddingOwnElementWhileGrowingStoresItsValue)
{
    CmTArray<std::string> a(0, 2);
    a.add("first");
    a.add("second");
    // The array must be full at this point, or the next add would not grow and the test would show
    // nothing.
    ASSERT_EQ(a.getSize(), 2);
    EXPECT_TRUE(a.add(a.at(0)));  // the reference lies in the storage that growth frees
    EXPECT_EQ(contents(a), (std::vector<std::string>{"first", "second", "first"}));
}

TEST(TypedArray, IteratorWalksBothWaysAndAnswersTheNullElementWhenDone)
{
    CmTArray<int> empty;
    CmTIterator<int>* it = empty.newIterator();
    EXPECT_TRUE(it->isDone());
    EXPECT_EQ(&it->next(), &empty.at(0));
    it->last();
    EXPECT_TRUE(it->isDone());
    delete it;

    CmTArray<int> a;
    for (int v : {1, 2, 3, 4})
        a.add(v);
    it = a.newIterator();
    std::vector<int> down;
    // previous answers the current element and then steps back, so the walk down has to start from
    // last.
    it->last();
    while (!it->isDone())
        down.push_back(it->previous());
    EXPECT_EQ(down, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(&it->previous(), &a.at(-1));
    it->first();
    EXPECT_EQ(it->current(), 1);
    it->current() = 100;  // writes into the storage
    EXPECT_EQ(a.at(0), 100);
    delete it;
}

TEST(TypedArray, RemovingTheElementJustReturnedSkipsTheNextOne)
{
    CmTArray<int> a;
    for (int v : {1, 2, 3, 4})
        a.add(v);
    CmTIterator<int>* it = a.newIterator();
    std::vector<int> seen;
    while (!it->isDone()) {
        // Copied by value, since a reference into the storage would show another element after
        // removeAt closes the gap.
        int v = it->next();
        seen.push_back(v);
        // next has already moved on to position 2 when the 2 at position 1 goes. 3 slides into
        // position 1 and 4 into position 2, so the walk goes on with 4.
        if (v == 2)
            a.removeAt(1);
    }
    delete it;
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));
}

TEST(TypedArray, RemoveCurrentRemovesTheFirstEqualElement)
{
    CmTArray<int> a;
    for (int v : {5, 6, 5})
        a.add(v);
    CmTIterator<int>* it = a.newIterator();
    it->last();
    // The iterator stands on the 5 at position 2, but removal goes by value and takes the 5 at
    // position 0.
    ASSERT_TRUE(a.removeCurrent(*it));
    delete it;
    EXPECT_EQ(contents(a), (std::vector<int>{6, 5}));
}

TEST(TypedArray, CopyHasTheCapacityDeltaAndElementsButItsOwnNullElement)
{
    CmTArray<int> a(20, 7);
    for (int v : {3, 1, 2})
        a.add(v);
    // Set before the copy is made, so a null element copied along would show as 55 below.
    a.at(-1) = 55;
    CmTArray<int> copy(a);
    EXPECT_EQ(copy.getSize(), 20);
    EXPECT_EQ(contents(copy), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(copy.at(-1), 0);
    for (int i = 0; i < 18; ++i)
        copy.add(i);
    // 3 + 18 = 21 elements are one too many for 20, so the copy grows once by its delta: 20 + 7 =
    // 27.
    EXPECT_EQ(copy.getSize(), 27);
    EXPECT_EQ(a.getCount(), 3);
}

TEST(TypedArray, NewInstanceIsEmptyWithCapacityZeroAndDeltaTen)
{
    // Both values differ from those expected of the new array, so 0 and 10 can't have been taken
    // over from here.
    CmTArray<int> a(30, 0);
    a.add(1);
    CmTArray<int>* fresh = a.newInstance();
    EXPECT_EQ(fresh->getSize(), 0);
    EXPECT_TRUE(fresh->isEmpty());
    fresh->add(1);
    EXPECT_EQ(fresh->getSize(), 10);
    delete fresh;
}

} // namespace
