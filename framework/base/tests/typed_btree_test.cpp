/*
 * Tests the B-tree by looking into its nodes and by comparing it with a sorted vector.
 * InvariantChecker descends from the root and collects faults as text; treeIsSound adds the count
 * and both iterations and turns the faults into one assertion result. In the random test,
 * serialTheSearchMeets says before a removal by value which of several equal items will go, so
 * that the model can drop the same one. The shorter tests fix single cases: splits, ties between
 * equal values, iterator ends, the null element and a comparison that contradicts itself.
 */
#include "framework/base/cmtbtree.h"
#include "framework/base/tests/typed_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Equal and ordered by key only; serial tells equal items apart.
struct Item
{
    int key = 0;
    int serial = 0;
    // The serial takes no part, so Item{key, 0} works as a probe for any item with that key.
    bool operator==(const Item& o) const { return key == o.key; }
    bool operator<(const Item& o) const { return key < o.key; }
};

// The shape of the class registry's element: one pointer to a record whose
// first field is a name. A wrapper without a record equals nothing and goes to
// position 0 of every node.
struct Record
{
    const char* name;
};

struct Wrapper
{
    const Record* record = nullptr;
    bool operator==(const Wrapper& o) const
    {
        return record && o.record && std::strcmp(record->name, o.record->name) == 0;
    }
    bool operator<(const Wrapper& o) const
    {
        // A missing record on either side answers true before strcmp could read through a null
        // pointer.
        return !o.record || !record || std::strcmp(record->name, o.record->name) < 0;
    }
};

// Checks every structural invariant below node; answers the number of values.
template <class T>
struct InvariantChecker
{
    // Passing false for checkOrder drops only the comparisons between values; links, fill and leaf
    // depth are still checked.
    explicit InvariantChecker(int32_t order, bool checkOrder = true) : order(order), checkOrder(checkOrder) {}

    int32_t order;
    bool checkOrder;
    // Stays -1 until the first leaf is met; that leaf's depth is then required of the others.
    int32_t leafDepth = -1;
    std::vector<std::string> faults;

    // lo and hi are the ancestors' values that enclose this subtree, null where there is none.
    // Both bounds are inclusive, because equal values may lie on either side of a separator.
    int32_t check(const CmTBTreeNode<T>* node, const CmTBTreeNode<T>* parent, int depth, const T* lo, const T* hi)
    {
        int32_t total = node->count;
        if (node->parent != parent)
            faults.push_back("parent link wrong at depth " + std::to_string(depth));
        // The root may go down to one value. Other nodes need (order - 1) / 2: that is 1 for
        // orders 3 and 4, 2 for 5 and 6, and 4 for 9.
        int32_t min = parent ? (order - 1) / 2 : 1;
        if (node->count < min || node->count > order - 1)
            faults.push_back("fill " + std::to_string(node->count) + " at depth " + std::to_string(depth));
        for (int32_t i = 0; checkOrder && i < node->count; ++i) {
            if (i > 0 && node->values[i] < node->values[i - 1])
                faults.push_back("keys out of order in a node");
            if ((lo && node->values[i] < *lo) || (hi && *hi < node->values[i]))
                faults.push_back("key outside its subtree's range");
        }
        // A full node has order - 1 values and uses children 0 to order - 1. The loop also reads
        // index order, so a node must have order + 1 child slots.
        for (int32_t i = node->count + 1; i <= order; ++i) {
            if (node->children[i])
                faults.push_back("child beyond count");
        }
        // Child 0 alone decides between leaf and inner node; the loops below then hold the other
        // children to that choice.
        if (node->children[0] == nullptr) {
            for (int32_t i = 1; i <= node->count; ++i) {
                if (node->children[i])
                    faults.push_back("leaf with a child");
            }
            if (leafDepth < 0)
                leafDepth = depth;
            else if (leafDepth != depth)
                faults.push_back("leaves at different depths");
            return total;
        }
        for (int32_t i = 0; i <= node->count; ++i) {
            if (!node->children[i]) {
                faults.push_back("inner node with a missing child");
                // The missing child is recorded and not followed, as check reads its node without
                // a null test.
                continue;
            }
            // Child i lies between values i - 1 and i, and the outermost children inherit this
            // node's own bounds. With the values 10 and 20, child 0 gets lo and 10, child 1 gets
            // 10 and 20, and child 2 gets 20 and hi.
            const T* clo = i > 0 ? &node->values[i - 1] : lo;
            const T* chi = i < node->count ? &node->values[i] : hi;
            total += check(node->children[i], node, depth + 1, clo, chi);
        }
        return total;
    }
};

// With walks, also checks both iterations against the node contents.
template <class T>
::testing::AssertionResult treeIsSound(const CmTBTree<T>& tree, bool walks = true)
{
    InvariantChecker<T> checker(tree.getOrder());
    // An empty tree has no root node at all, so its total is 0 without a walk.
    int32_t total = tree.getRoot() ? checker.check(tree.getRoot(), nullptr, 0, nullptr, nullptr) : 0;
    if (total != tree.getCount())
        checker.faults.push_back("count " + std::to_string(tree.getCount()) + " but " + std::to_string(total) + " values");
    // The early return needs a clean result. Once a fault is found the iterations run even when
    // walks is false, to add to the report.
    if (!walks && checker.faults.empty())
        return ::testing::AssertionSuccess();
    std::vector<T> f = forward(tree);
    if (int32_t(f.size()) != tree.getCount())
        checker.faults.push_back("iteration length differs from count");
    for (size_t i = 1; i < f.size(); ++i) {
        if (f[i] < f[i - 1]) {
            checker.faults.push_back("iteration not ascending");
            break;
        }
    }
    std::vector<T> b = backward(tree);
    // The sizes are compared first, because std::equal reads as many values from b as f has. For
    // Item this compares keys only; the order among equals is the business of sameItems.
    if (b.size() != f.size() || !std::equal(f.begin(), f.end(), b.rbegin()))
        checker.faults.push_back("backward walk is not the reverse of the forward walk");
    if (checker.faults.empty())
        return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure();
    for (auto& f : checker.faults)
        result << f << "; ";
    return result;
}

// Compares the serials as well, since Item's own equality would let two items with the same key
// trade places.
bool sameItems(const std::vector<Item>& a, const std::vector<Item>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].serial != b[i].serial)
            return false;
    }
    return true;
}

// The item that a search by key meets first: top down, leftmost in a node.
int serialTheSearchMeets(const CmTBTree<Item>& tree, int key)
{
    const CmTBTreeNode<Item>* node = tree.getRoot();
    while (node) {
        // The whole node is searched before going down, so an equal item in an upper node wins
        // over one that comes earlier in order but lies in a leaf.
        for (int32_t i = 0; i < node->count; ++i) {
            if (node->values[i].key == key)
                return node->values[i].serial;
        }
        // c ends as the number of values not greater than key. With the values 10 and 20 and key
        // 15 it is 1, the child between them. In a leaf that child is null and the loop ends.
        int32_t c = 0;
        while (c < node->count && !(key < node->values[c].key))
            ++c;
        node = node->children[c];
    }
    // 0 can stand for "not found" because the random test numbers its items from 1.
    return 0;
}

class TypedBTreeRandom : public ::testing::TestWithParam<int32_t> {};

// The model is the in-order sequence: an insertion goes after every equal item,
// removeAt takes a known position, remove the item that the search meets first.
TEST_P(TypedBTreeRandom, KeepsInvariantsThroughRandomInsertsAndRemovesWithDuplicates)
{
    CmTBTree<Item> tree(GetParam());
    std::vector<Item> model;
    // The seed depends on the order alone, so a failing run repeats with the same operations.
    std::mt19937 rng(20240601u + GetParam());
    int serial = 0;
    for (int op = 0; op < 10000; ++op) {
        int kind = int(rng() % 100);
        int key = int(rng() % 200);
        // About 55 of 100 operations insert and 45 try to remove, some of them in vain, so the
        // tree grows over the run.
        if (kind < 55) {
            Item item{key, ++serial};
            ASSERT_TRUE(tree.add(item));
            auto pos = std::upper_bound(model.begin(), model.end(), item);
            model.insert(pos, item);
        } else if (kind < 80) {
            bool present = std::find(model.begin(), model.end(), Item{key, 0}) != model.end();
            // Must be worked out before the removal, which may reshape the nodes and change which
            // equal item is met first.
            int expected = present ? serialTheSearchMeets(tree, key) : 0;
            ASSERT_EQ(tree.remove(Item{key, 0}), present) << "op " << op;
            if (present) {
                // Found by serial, since the model may hold several items with this key.
                auto gone = std::find_if(model.begin(), model.end(), [&](const Item& i) { return i.serial == expected; });
                ASSERT_NE(gone, model.end());
                ASSERT_EQ(gone->key, key);
                model.erase(gone);
            }
        } else {
            // Yields -1 up to model.size(), so one bad position at each end is tried too. With an
            // empty model only -1 and 0 can come up.
            int32_t pos = int32_t(rng() % (model.size() + 2)) - 1;
            bool inRange = pos >= 0 && pos < int32_t(model.size());
            ASSERT_EQ(tree.removeAt(pos), inRange) << "op " << op;
            if (inRange)
                model.erase(model.begin() + pos);
        }
        // The nodes are checked after each operation, the costlier iterations only after every
        // tenth.
        ASSERT_TRUE(treeIsSound(tree, op % 10 == 0)) << "after op " << op;
        ASSERT_EQ(tree.getCount(), int32_t(model.size()));
        if (op % 10 == 0) {
            ASSERT_TRUE(sameItems(forward(tree), model)) << "op " << op;
            ASSERT_EQ(tree.countOf(Item{key, 0}), std::count(model.begin(), model.end(), Item{key, 0}));
            Item* found = tree.lookup(Item{key, 0});
            if (tree.contains(Item{key, 0}))
                EXPECT_EQ(found->key, key);
            else
                EXPECT_EQ(found, &tree.at(-1));
        }
    }
    ASSERT_TRUE(sameItems(forward(tree), model));
    // Guards the test itself: with only 200 possible keys, more than 500 items are sure to include
    // many duplicates.
    ASSERT_GT(model.size(), 500u);

    // Empty it completely, alternating removal by value and by position.
    for (bool byValue = true; !model.empty(); byValue = !byValue) {
        size_t i = rng() % model.size();
        if (byValue) {
            int expected = serialTheSearchMeets(tree, model[i].key);
            ASSERT_TRUE(tree.remove(model[i]));
            model.erase(std::find_if(model.begin(), model.end(), [&](const Item& m) { return m.serial == expected; }));
        } else {
            ASSERT_TRUE(tree.removeAt(int32_t(i)));
            model.erase(model.begin() + i);
        }
        // Size 0 also meets the condition, so the iterations are checked on the emptied tree as
        // well.
        ASSERT_TRUE(treeIsSound(tree, model.size() % 16 == 0));
    }
    // The last removal has to drop the root itself; an empty node left behind would not do.
    EXPECT_EQ(tree.getRoot(), nullptr);
    EXPECT_EQ(tree.getCount(), 0);
    EXPECT_TRUE(tree.isEmpty());
    CmTIterator<Item>* it = tree.newIterator();
    EXPECT_TRUE(it->isDone());
    delete it;
}

// Covers odd and even orders, and least fills of 1, 2 and 4.
INSTANTIATE_TEST_SUITE_P(Orders, TypedBTreeRandom, ::testing::Values(3, 4, 5, 6, 9));

TEST(TypedBTree, OrderBelowThreeBecomesThree)
{
    for (int32_t order : {-1, 0, 1, 2}) {
        CmTBTree<int> tree(order);
        EXPECT_EQ(tree.getOrder(), 3);
    }
    CmTBTree<int> tree;
    EXPECT_EQ(tree.getOrder(), 3);
}

TEST(TypedBTree, OrderThreeFedOneTwoThreeHasRootTwo)
{
    CmTBTree<int> tree(3);
    for (int v : {1, 2, 3})
        ASSERT_TRUE(tree.add(v));
    // A node of order 3 holds two values. The third overflows it, and the middle one, 2, moves up
    // into a new root over the leaves 1 and 3.
    const CmTBTreeNode<int>* root = tree.getRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->count, 1);
    EXPECT_EQ(root->values[0], 2);
    ASSERT_NE(root->children[0], nullptr);
    ASSERT_NE(root->children[1], nullptr);
    EXPECT_EQ(root->children[0]->count, 1);
    EXPECT_EQ(root->children[0]->values[0], 1);
    EXPECT_EQ(root->children[1]->count, 1);
    EXPECT_EQ(root->children[1]->values[0], 3);
    EXPECT_EQ(tree.getCount(), 3);
    EXPECT_EQ(tree.getSize(), 3);
    EXPECT_TRUE(treeIsSound(tree));
}

TEST(TypedBTree, OrderFourSplitKeepsTwoLeftAndOneRight)
{
    CmTBTree<int> tree(4);
    for (int v : {1, 2, 3, 4})
        tree.add(v);
    // Four values overflow a node that holds three. The value at index 2 moves up, which leaves 1
    // and 2 on the left and 4 on the right.
    const CmTBTreeNode<int>* root = tree.getRoot();
    ASSERT_EQ(root->count, 1);
    EXPECT_EQ(root->values[0], 3);
    EXPECT_EQ(root->children[0]->count, 2);
    EXPECT_EQ(root->children[1]->count, 1);
    EXPECT_EQ(root->children[1]->values[0], 4);
}

TEST(TypedBTree, NamedRecordsOrderByName)
{
    Record a{"a"}, b{"b"}, c{"c"}, b2{"b"};
    CmTBTree<Wrapper> tree(3);
    tree.add(Wrapper{&b});
    tree.add(Wrapper{&a});
    tree.add(Wrapper{&c});
    const CmTBTreeNode<Wrapper>* root = tree.getRoot();
    ASSERT_EQ(root->count, 1);
    EXPECT_EQ(root->values[0].record, &b);
    EXPECT_EQ(root->children[0]->values[0].record, &a);
    EXPECT_EQ(root->children[1]->values[0].record, &c);

    std::vector<Wrapper> order = forward(tree);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].record, &a);
    EXPECT_EQ(order[1].record, &b);
    EXPECT_EQ(order[2].record, &c);

    // A different record of the same name is found: names are compared.
    Wrapper* found = tree.lookup(Wrapper{&b2});
    EXPECT_EQ(found->record, &b);

    // A wrapper without a record matches nothing; lookup answers the null
    // element, a wrapper without record, never a null pointer.
    Record d{"d"};
    // The second probe has a record, but under a name that is not stored; both kinds of miss must
    // end at the null element.
    for (Wrapper probe : {Wrapper{}, Wrapper{&d}}) {
        Wrapper* miss = tree.lookup(probe);
        ASSERT_NE(miss, nullptr);
        EXPECT_EQ(miss->record, nullptr);
        EXPECT_FALSE(tree.contains(probe));
        EXPECT_FALSE(tree.remove(probe));
    }
    EXPECT_EQ(tree.getCount(), 3);
}

TEST(TypedBTree, EqualItemsIterateInInsertionOrder)
{
    CmTBTree<Item> tree(3);
    std::vector<Item> model;
    for (int i = 0; i < 60; ++i) {
        // The keys repeat as 0, 2, 4, 1, 3, so each of the five comes 60 / 5 = 12 times, spread
        // over the whole run.
        Item item{(i * 7) % 5, i};
        tree.add(item);
        model.insert(std::upper_bound(model.begin(), model.end(), item), item);
    }
    EXPECT_TRUE(sameItems(forward(tree), model));
    EXPECT_EQ(tree.countOf(Item{3, 0}), 12);
    EXPECT_TRUE(treeIsSound(tree));
}

// A split below a parent that holds a value equal to the middle one: the middle
// value must go next to the split node, not after the parent's equal value.
TEST(TypedBTree, SplitBesideAnEqualParentValueKeepsTheOrder)
{
    CmTBTree<int> tree(3);
    for (int v : {2, 0, 3, 2, 2})
        tree.add(v);
    // The five adds leave the root 2 2 over the leaves 0, 2 and 3. Removing 0 merges the first two
    // leaves with the value between them, giving the leaf 2 2 under a single 2.
    ASSERT_TRUE(tree.remove(0));
    tree.add(0);  // splits the leaf 0 2 2 under the root 2
    EXPECT_TRUE(treeIsSound(tree));
    EXPECT_EQ(forward(tree), (std::vector<int>{0, 2, 2, 2, 3}));
}

TEST(TypedBTree, RemoveAtZeroTakesTheSmallestEvenWhenAnEqualLiesHigher)
{
    CmTBTree<Item> tree(3);
    tree.add(Item{1, 1});
    tree.add(Item{1, 2});
    tree.add(Item{1, 3});
    ASSERT_EQ(tree.getRoot()->values[0].serial, 2);
    // The three equal items lie as leaf 1, root 2, leaf 3 by serial. A removal that searched by
    // value would meet serial 2 in the root, so the position has to be followed down to the leaf.
    ASSERT_TRUE(tree.removeAt(0));
    std::vector<Item> left = forward(tree);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].serial, 2);
    EXPECT_EQ(left[1].serial, 3);
    EXPECT_TRUE(treeIsSound(tree));
}

TEST(TypedBTree, RemoveByValueTakesTheFirstEqualTheSearchMeets)
{
    CmTBTree<Item> tree(3);
    for (int s = 1; s <= 3; ++s)
        tree.add(Item{1, s});
    // The root holds serial 2: the search meets it before the leaves.
    ASSERT_TRUE(tree.remove(Item{1, 0}));
    std::vector<Item> left = forward(tree);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].serial, 1);
    EXPECT_EQ(left[1].serial, 3);
}

TEST(TypedBTree, RemoveCurrentRemovesTheFirstEqualFoundNotTheIteratorsOwn)
{
    CmTBTree<Item> tree(3);
    tree.add(Item{1, 1});
    tree.add(Item{1, 2});
    CmTIterator<Item>* it = tree.newIterator();
    it->next();
    ASSERT_EQ(it->current().serial, 2);
    // Only the value under the iterator counts. Both items share one node, and the search meets
    // serial 1 at its left end first.
    ASSERT_TRUE(tree.removeCurrent(*it));
    delete it;
    std::vector<Item> left = forward(tree);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].serial, 2);
}

TEST(TypedBTree, IteratorAnswersTheNullElementWhenDone)
{
    CmTBTree<int> empty;
    CmTIterator<int>* it = empty.newIterator();
    EXPECT_TRUE(it->isDone());
    EXPECT_EQ(it->next(), 0);
    EXPECT_EQ(it->previous(), 0);
    EXPECT_EQ(&it->current(), &empty.at(0));
    delete it;

    CmTBTree<int> tree;
    for (int v : {5, 3, 8})
        tree.add(v);
    it = tree.newIterator();
    EXPECT_EQ(it->next(), 3);
    EXPECT_EQ(it->next(), 5);
    EXPECT_EQ(it->next(), 8);
    EXPECT_TRUE(it->isDone());
    // Stepping past the end answers the null element and leaves the iterator done; first and last
    // bring it back into use.
    int& null = it->next();
    EXPECT_EQ(&null, &tree.at(3));
    EXPECT_TRUE(it->isDone());
    it->first();
    EXPECT_EQ(it->current(), 3);
    it->last();
    EXPECT_EQ(it->previous(), 8);
    EXPECT_EQ(it->previous(), 5);
    EXPECT_EQ(it->previous(), 3);
    EXPECT_TRUE(it->isDone());
    delete it;
}

TEST(TypedBTree, AtWalksInOrderAndAnswersTheNullElementOutOfRange)
{
    CmTBTree<int> tree;
    // Values arrive in descending order, so each add goes in at the front, yet positions must
    // count upwards from 10 to 200.
    for (int v = 20; v > 0; --v)
        tree.add(v * 10);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(tree.at(i), (i + 1) * 10);
    int& null = tree.at(-1);
    EXPECT_EQ(null, 0);
    EXPECT_EQ(&tree.at(20), &null);
    EXPECT_EQ(tree.lookup(7), &null);
    // The base class's lookup answers a null pointer on a miss, so the two must not be swapped
    // without changing the caller's test.
    EXPECT_EQ(tree.CmTContainer<int>::lookup(7), nullptr);
    EXPECT_EQ(*tree.CmTContainer<int>::lookup(70), 70);
}

TEST(TypedBTree, RemoveAllThenAddWorks)
{
    CmTBTree<int> tree;
    for (int v = 0; v < 100; ++v)
        tree.add(v);
    tree.removeAll();
    EXPECT_EQ(tree.getCount(), 0);
    EXPECT_EQ(tree.getRoot(), nullptr);
    // Both removals must cope with a tree that has no root, and the next add has to make a new
    // one.
    EXPECT_FALSE(tree.remove(5));
    EXPECT_FALSE(tree.removeAt(0));
    tree.add(4);
    tree.add(2);
    EXPECT_EQ(tree.getCount(), 2);
    EXPECT_EQ(tree.at(0), 2);
    EXPECT_TRUE(treeIsSound(tree));
}

TEST(TypedBTree, NewInstanceIsAnEmptyTreeOfOrderThree)
{
    CmTBTree<int> tree(7);
    tree.add(1);
    CmTBTree<int>* other = tree.newInstance();
    // The order 7 is not passed on; the new tree gets the default order, and the caller deletes
    // it.
    EXPECT_EQ(other->getOrder(), 3);
    EXPECT_TRUE(other->isEmpty());
    delete other;
}

TEST(TypedBTree, AddOfAStoredValueByReferenceStoresThatValue)
{
    CmTBTree<int> tree;
    tree.add(1);
    tree.add(3);
    tree.add(3);
    tree.add(tree.at(0));  // a reference into the node that shifts
    std::vector<int> v = forward(tree);
    EXPECT_EQ(v, (std::vector<int>{1, 1, 3, 3}));
}

// A comparison that answers at random: the tree must stay in bounds and keep
// its shape and count, whatever order the values end up in.
struct FickleKey
{
    static std::mt19937& rng()
    {
        // One generator with a fixed seed is shared by all keys, so the sequence of answers
        // repeats from run to run.
        static std::mt19937 r(7);
        return r;
    }
    int v = 0;
    // Even equal values match only about half the time, so a search may pass over a stored key.
    bool operator==(const FickleKey& o) const { return v == o.v && rng()() % 2; }
    bool operator<(const FickleKey&) const { return rng()() % 2; }
};

TEST(TypedBTree, StaysInBoundsWhateverTheComparisonAnswers)
{
    CmTBTree<FickleKey> tree(3);
    for (int i = 0; i < 2000; ++i) {
        // The results of these calls go unchecked, since chance decides whether a key is found.
        tree.add(FickleKey{i % 50});
        if (i % 3 == 0)
            tree.remove(FickleKey{i % 50});
        if (i % 5 == 0)
            tree.removeAt(int32_t(i % 17));
        tree.lookup(FickleKey{i % 40});
    }
    // Shape and count hold; the order between the values cannot be checked.
    InvariantChecker<FickleKey> checker(3, false);
    // The root can't be null here: 2000 adds stand against at most 667 removals by value and 400
    // by position, so at least 933 values remain.
    EXPECT_EQ(checker.check(tree.getRoot(), nullptr, 0, nullptr, nullptr), tree.getCount());
    EXPECT_TRUE(checker.faults.empty());
    EXPECT_EQ(int32_t(forward(tree).size()), tree.getCount());
    // Emptied by position, which needs no comparison. A removal by value could miss here.
    while (tree.getCount() > 0)
        ASSERT_TRUE(tree.removeAt(0));
    EXPECT_EQ(tree.getRoot(), nullptr);
}

} // namespace
