/*
 * Tests the doubly linked list with an eye to its links in both directions. After a removal the
 * fixed cases read the list forward and backward, because a wrong back link shows only in the
 * backward walk. They cover the tail, the only element and searches by equality, and the last test
 * sets random operations against a model.
 */
#include "framework/base/cmtdlinkedlist.h"
#include "framework/base/tests/typed_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TypedDLinkedList, PreviousFromTheTailReachesTheHeadThenDone)
{
    CmTDLinkedList<void*> list;
    int a = 0, b = 0;
    list.add(&a);
    list.add(&b);
    CmTIterator<void*>* it = list.newIterator();
    it->last();
    // previous answers the element it stands on and then steps towards the head, so current is
    // already a.
    EXPECT_EQ(it->previous(), &b);
    EXPECT_EQ(it->current(), &a);
    EXPECT_EQ(it->previous(), &a);
    EXPECT_TRUE(it->isDone());
    EXPECT_EQ(it->previous(), nullptr);  // the null element, value-initialised
    EXPECT_EQ(&it->next(), &list.at(-1));
    delete it;
}

TEST(TypedDLinkedList, RemovingTheLastOfTwoLeavesTheHeadAsTail)
{
    CmTDLinkedList<int> list;
    list.add(1);
    list.add(2);
    EXPECT_TRUE(list.removeAt(1));
    EXPECT_EQ(forward(list), (std::vector<int>{1}));
    EXPECT_EQ(backward(list), (std::vector<int>{1}));
    // Adding after the removal shows that the tail has gone back to 1; a stale tail would leave 3
    // out of one of the walks.
    list.add(3);
    EXPECT_EQ(forward(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(backward(list), (std::vector<int>{3, 1}));
}

TEST(TypedDLinkedList, RemovingTheOnlyElementEmptiesTheList)
{
    CmTDLinkedList<int> list;
    list.add(1);
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(backward(list).empty());
    list.add(2);
    EXPECT_EQ(backward(list), (std::vector<int>{2}));
}

TEST(TypedDLinkedList, SearchesCompareByEquality)
{
    CmTDLinkedList<std::string> list;
    for (const char* s : {"x", "y", "x"})
        list.add(s);
    EXPECT_EQ(list.lookup("x"), &list.at(0));
    EXPECT_EQ(list.lookup("z"), &list.at(-1));
    EXPECT_EQ(list.countOf("x"), 2);
    EXPECT_TRUE(list.contains("y"));
    EXPECT_TRUE(list.remove("x"));
    EXPECT_EQ(forward(list), (std::vector<std::string>{"y", "x"}));
    EXPECT_FALSE(list.remove("z"));
    EXPECT_EQ(&list.at(2), &list.at(-1));

    CmTIterator<std::string>* it = list.newIterator();
    it->last();
    // The one "x" left is the last element, so removal by value takes just the element the
    // iterator stands on.
    list.removeCurrent(*it);
    delete it;
    EXPECT_EQ(forward(list), (std::vector<std::string>{"y"}));
}

TEST(TypedDLinkedList, NewInstanceIsAnEmptyList)
{
    CmTDLinkedList<int> list;
    list.add(1);
    CmTDLinkedList<int>* fresh = list.newInstance();
    EXPECT_TRUE(fresh->isEmpty());
    delete fresh;
}

// Against a model; both walks check the links in both directions.
TEST(TypedDLinkedList, MatchesAModelThroughRandomOperations)
{
    CmTDLinkedList<int> list;
    // A failed ASSERT leaves only the function it is in, so this macro is needed to end the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(runAgainstModel(list, { 31337u, 16, 4, 25, false }));
    list.removeAll();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(backward(list).empty());
}

} // namespace
