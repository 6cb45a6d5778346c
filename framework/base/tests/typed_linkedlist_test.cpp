#include "framework/base/cmtlinkedlist.h"
#include "framework/base/tests/typed_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A record compared by both of its numbers.
struct Category
{
    uint16_t major = 0;
    uint16_t minor = 0;
    bool operator==(const Category& o) const { return major == o.major && minor == o.minor; }
};

TEST(TypedLinkedList, CopyHoldsTheSameElementsAndIsIndependent)
{
    CmTLinkedList<std::string> list;
    for (const char* s : {"a", "b", "a", "c"})
        list.add(s);
    CmTLinkedList<std::string> copy(list);
    EXPECT_EQ(copy.getCount(), 4);
    EXPECT_EQ(forward(copy), forward(list));
    copy.add("d");
    list.removeAt(0);
    EXPECT_EQ(forward(list), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(forward(copy), (std::vector<std::string>{"a", "b", "a", "c", "d"}));
}

TEST(TypedLinkedList, RemovingTheOnlyElementEmptiesTheList)
{
    CmTLinkedList<int> list;
    list.add(1);
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(forward(list).empty());
    EXPECT_TRUE(backward(list).empty());
    list.add(2);  // head and tail were both cleared
    EXPECT_EQ(forward(list), (std::vector<int>{2}));
}

TEST(TypedLinkedList, RemovingTheLastOfTwoLeavesTheHeadAsTail)
{
    CmTLinkedList<int> list;
    list.add(1);
    list.add(2);
    EXPECT_TRUE(list.removeAt(1));
    EXPECT_EQ(backward(list), (std::vector<int>{1}));
    list.add(3);
    EXPECT_EQ(forward(list), (std::vector<int>{1, 3}));
}

TEST(TypedLinkedList, RemoveTakesOnlyTheFirstEqual)
{
    CmTLinkedList<Category> list;
    list.add(Category{1, 2});
    list.add(Category{1, 3});
    list.add(Category{1, 2});
    EXPECT_EQ(list.countOf(Category{1, 2}), 2);
    EXPECT_TRUE(list.remove(Category{1, 2}));
    EXPECT_EQ(list.countOf(Category{1, 2}), 1);
    EXPECT_EQ(list.at(0).minor, 3);
    EXPECT_FALSE(list.remove(Category{2, 2}));
    EXPECT_FALSE(list.contains(Category{1, 4}));

    CmTLinkedList<Category> empty;
    EXPECT_FALSE(empty.remove(Category{}));
}

TEST(TypedLinkedList, MissesAnswerTheNullElementNeverANullPointer)
{
    CmTLinkedList<int*> list;
    int x = 0, y = 0;
    list.add(&x);
    int** miss = list.lookup(&y);
    ASSERT_NE(miss, nullptr);
    EXPECT_EQ(*miss, nullptr);  // value-initialised
    EXPECT_EQ(miss, &list.at(1));
    EXPECT_EQ(miss, &list.at(-1));
    EXPECT_EQ(*list.lookup(&x), &x);
    EXPECT_FALSE(list.removeAt(1));
    EXPECT_FALSE(list.removeAt(-1));
    EXPECT_EQ(list.getCount(), 1);
}

TEST(TypedLinkedList, IteratorStepsBackToDoneAndStaysDone)
{
    CmTLinkedList<int> list;
    for (int v : {1, 2, 3})
        list.add(v);
    EXPECT_EQ(backward(list), (std::vector<int>{3, 2, 1}));
    CmTIterator<int>* it = list.newIterator();
    EXPECT_EQ(it->previous(), 1);  // from the head
    EXPECT_TRUE(it->isDone());
    EXPECT_EQ(&it->next(), &list.at(-1));
    EXPECT_EQ(&it->current(), &list.at(-1));
    EXPECT_TRUE(it->isDone());
    delete it;
}

TEST(TypedLinkedList, RemoveFirstAndLastAnswerTheNullElementWhenEmpty)
{
    CmTLinkedList<int> list;
    EXPECT_EQ(list.removeFirst(), 0);
    EXPECT_EQ(list.removeLast(), 0);
    list.at(-1) = 9;  // a written null element is what later misses answer
    EXPECT_EQ(list.removeLast(), 9);
    EXPECT_TRUE(list.isEmpty());
    for (int v : {1, 2, 3})
        list.add(v);
    EXPECT_EQ(list.removeLast(), 3);
    EXPECT_EQ(list.removeFirst(), 1);
    EXPECT_EQ(list.removeLast(), 2);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(forward(list).empty());
}

TEST(TypedLinkedList, ElementReferencesSurviveLaterAppends)
{
    CmTLinkedList<std::string> list;
    list.add("kept");
    std::string* kept = list.lookup("kept");
    for (int i = 0; i < 1000; ++i)
        list.add(std::to_string(i));
    EXPECT_EQ(kept, &list.at(0));
    EXPECT_EQ(*kept, "kept");
}

TEST(TypedLinkedList, RemoveCurrentRemovesTheFirstEqualNode)
{
    CmTLinkedList<Category> list;
    list.add(Category{1, 1});
    list.add(Category{2, 2});
    list.add(Category{1, 1});
    CmTIterator<Category>* it = list.newIterator();
    it->last();
    EXPECT_TRUE(list.removeCurrent(*it));  // the iterator stays on the tail
    EXPECT_EQ(it->current().major, 1);
    delete it;
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.at(0).major, 2);
}

// Against a model, so head, tail and count stay consistent through every path.
TEST(TypedLinkedList, MatchesAModelThroughRandomOperations)
{
    CmTLinkedList<int> list;
    ASSERT_NO_FATAL_FAILURE(runAgainstModel(list, { 777u, 20, 6, 50, true }));
}

TEST(TypedLinkedList, AppendAllTakesTheElementsPresentAtTheStart)
{
    CmTLinkedList<int> list;
    list.add(1);
    list.add(2);
    list.appendAll(list);
    EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 1, 2}));
}

TEST(TypedStack, PopsInReverseOrderAndAnswersTheNullElementWhenEmpty)
{
    CmTStack<std::string> stack;
    EXPECT_EQ(stack.pop(), "");
    EXPECT_TRUE(stack.isEmpty());
    stack.push("a");
    stack.push("b");
    EXPECT_EQ(stack.getCount(), 2);
    EXPECT_EQ(stack.pop(), "b");
    EXPECT_EQ(stack.pop(), "a");
    EXPECT_EQ(stack.pop(), "");
    EXPECT_TRUE(stack.isEmpty());
}

TEST(TypedStack, PushOnAnEmptyStackAlsoSetsTheTail)
{
    CmTStack<int> stack;
    stack.push(1);
    stack.add(2);  // appends after the tail
    stack.push(0);
    EXPECT_EQ(forward(stack), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(stack.removeLast(), 2);
}

TEST(TypedStack, NewInstanceIsAPlainList)
{
    CmTStack<int> stack;
    stack.push(1);
    CmTLinkedList<int>* fresh = stack.newInstance();
    EXPECT_EQ(dynamic_cast<CmTStack<int>*>(fresh), nullptr);
    EXPECT_TRUE(fresh->isEmpty());
    delete fresh;
}

} // namespace
