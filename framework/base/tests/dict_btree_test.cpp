/*
 * Tests the B-tree by its shape, its order and the references it holds. TreeCheck walks the nodes
 * recursively and reports the first broken rule as text, so a test compares invariantsOf with an
 * empty string after a change. The random test runs the tree beside a sorted vector that serves as
 * the model and compares the two by address. The other tests fix single cases: splits, equal keys,
 * ownership modes, iterator ends, copies and a compare that gives random answers.
 */
#include "framework/base/cmbtree.h"
#include "framework/base/tests/dict_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks every B-tree invariant; answers an empty text when all hold.
struct TreeCheck
{
    // The tree is held by reference and must outlive the check. Without order, only shape and
    // counts are checked and compare is not called.
    TreeCheck(const CmBTree& t, bool order)
        : tree(t)
        , checkOrder(order)
    {
    }

    const CmBTree& tree;
    bool checkOrder;
    std::string fault;
    // Stays at -1 until the first leaf is reached; that leaf sets the depth the others must match.
    int32_t leafDepth = -1;
    int32_t keys = 0;

    // Keeps the first fault only, since later ones are often just its consequences.
    void fail(const std::string& f)
    {
        if (fault.empty())
            fault = f;
    }

    // Goes depth first. The bounds low and high are the nearest separating keys from the nodes
    // above, null where there is none. The bound tests let equal keys pass, because equal elements
    // may lie on both sides of a separator.
    void visit(const CmBTreeNode* n, const CmBTreeNode* parent, int32_t depth, const CmObject* low,
               const CmObject* high)
    {
        if (n->parent != parent)
            fail("parent field");
        const int32_t order = tree.getOrder();
        if (n->count > order - 1)
            fail("overfull node");
        // At order 5 a node holds at most 4 keys and, unless it is the root, at least 2; at orders
        // 3 and 4 the lower limit is 1. The root is exempt because it may shrink to a single key.
        if (parent && n->count < (order - 1) / 2)
            fail("underfull node");
        if (!parent && n->count < 1)
            fail("empty root");
        keys += n->count;
        for (int32_t i = 0; i < n->count; ++i) {
            if (!n->keys[i])
                fail("null key");
            if (checkOrder) {
                if (i > 0 && n->keys[i]->compare(n->keys[i - 1]) < 0)
                    fail("keys out of order");
                if (low && n->keys[i]->compare(low) < 0)
                    fail("key below its bound");
                if (high && n->keys[i]->compare(high) > 0)
                    fail("key above its bound");
            }
        }
        if (n->isLeaf()) {
            // A node with count keys has count + 1 child places, hence the <= here and in the loop
            // over the children below.
            for (int32_t i = 0; i <= n->count; ++i)
                if (n->children[i])
                    fail("child in a leaf");
            if (leafDepth < 0)
                leafDepth = depth;
            else if (leafDepth != depth)
                fail("leaves at different depths");
            return;
        }
        for (int32_t i = 0; i <= n->count; ++i) {
            if (!n->children[i]) {
                fail("missing child");
                continue;
            }
            // Child i lies between keys i - 1 and i; the outermost children inherit the bound from
            // above. With keys 2 and 5, the middle child gets 2 and 5, the first gets low and 2,
            // the last gets 5 and high.
            visit(n->children[i], n, depth + 1, i > 0 ? n->keys[i - 1] : low, i < n->count ? n->keys[i] : high);
        }
    }

    std::string run()
    {
        if (const CmBTreeNode* root = tree.getRoot()) {
            // The root counts as depth 1, so the depth of the leaves equals the height; an empty
            // tree has height 0.
            visit(root, nullptr, 1, nullptr, nullptr);
            if (leafDepth != tree.getHeight())
                fail("height");
        } else if (tree.getHeight() != 0) {
            fail("height of an empty tree");
        }
        // Compares the keys actually met with the count the tree keeps for itself.
        if (keys != tree.getCount())
            fail("count");
        return fault;
    }
};

std::string invariantsOf(const CmBTree& tree, bool checkOrder = true)
{
    return TreeCheck(tree, checkOrder).run();
}

// Reads the keys of this one node without going into its children, so a test can pin down the
// shape and not just the order.
std::vector<int32_t> keysOf(const CmBTreeNode* n)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n->count; ++i)
        out.push_back(static_cast<CountedItem*>(n->keys[i])->value);
    return out;
}

TEST(DictBTree, SmallOrdersBecomeThree)
{
    // Orders below 3 are raised to 3, so -1 to 2 all give 3, while 3 and 5 stay as they are.
    for (int32_t order : { -1, 0, 1, 2, 3 }) {
        CmBTree t(order);
        EXPECT_EQ(t.getOrder(), 3) << order;
    }
    EXPECT_EQ(CmBTree(5).getOrder(), 5);
}

TEST(DictBTree, OneTwoThreeMakeRootTwo)
{
    CmBTree t(3);
    t.ownership = CmContainer::kTakesOver;
    // At order 3 a node holds two keys. The third add overfills the root, which splits: 2 moves
    // up, 1 and 3 become its leaves, and the height grows to 2.
    for (int32_t v : { 1, 2, 3 })
        t.add(new CountedItem(v));
    const CmBTreeNode* root = t.getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(keysOf(root), std::vector<int32_t> { 2 });
    EXPECT_EQ(keysOf(root->children[0]), std::vector<int32_t> { 1 });
    EXPECT_EQ(keysOf(root->children[1]), std::vector<int32_t> { 3 });
    EXPECT_EQ(t.getHeight(), 2);
    EXPECT_EQ(invariantsOf(t), "");
}

TEST(DictBTree, EqualElementsKeepTheirInsertionOrder)
{
    CmBTree t;
    t.ownership = CmContainer::kTakesOver;
    // The value is i % 3 and the tag is i, so value 1 belongs to tags 1, 4, 7 and 10, which must
    // come out in that order.
    for (int32_t i = 0; i < 12; ++i)
        t.add(new CountedItem(i % 3, i));
    EXPECT_EQ(tagsIn<CountedItem>(t), (std::vector<int32_t> { 0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11 }));
    CountedItem one(1);
    EXPECT_EQ(t.countOf(&one), 4);
    EXPECT_EQ(invariantsOf(t), "");
}

// A middle key placed into a parent holding an equal key must land at the
// split node's own place, or the order breaks.
TEST(DictBTree, SplitBesideAnEqualKeyKeepsTheOrder)
{
    CmBTree t;
    t.ownership = CmContainer::kTakesOver;
    for (int32_t v : { 1, 1, 0, 2, 1 })
        t.add(new CountedItem(v));
    CountedItem zero(0);
    // Taking 0 out and adding it again makes the last insert meet a tree already reshaped by a
    // removal. At order 3, for instance, the removal can merge two 1s into one leaf, and the new 0
    // then splits that leaf beside a parent key that is also 1.
    ASSERT_TRUE(t.remove(&zero));
    t.add(new CountedItem(0));
    EXPECT_EQ(valuesIn<CountedItem>(t), (std::vector<int32_t> { 0, 1, 1, 1, 2 }));
    EXPECT_EQ(invariantsOf(t), "");
}

TEST(DictBTree, RandomInsertsAndRemovesKeepEveryInvariant)
{
    for (int32_t order : { 3, 4, 5 }) {
        // A fixed seed for each order makes a failing step repeatable.
        std::mt19937 random(1234 + order);
        CmBTree t(order);
        t.ownership = CmContainer::kRetains;
        std::vector<CountedItem*> model; // sorted by value, then by insertion
        int32_t tag = 0;
        for (int32_t step = 0; step < 10000; ++step) {
            const uint32_t op = random() % 10;
            // Of ten draws, 0 to 5 insert, 6 and 7 remove by value, 8 removes by position and 9
            // through an iterator. An empty model forces an insert, which also keeps the later
            // modulo by model.size() from dividing by zero.
            if (op < 6 || model.empty()) {
                auto* item = new CountedItem(int32_t(random() % 60), tag++);
                ASSERT_TRUE(t.add(item));
                // The tree has added its own reference, so after this it holds the only one. The
                // model's pointers stay valid just as long as the element is in the tree.
                item->decRef();
                // upper_bound places the item behind its equals, the same order the tree has to
                // keep.
                auto at = std::upper_bound(model.begin(), model.end(), item,
                                           [](CountedItem* a, CountedItem* b) { return a->value < b->value; });
                model.insert(at, item);
            } else if (op < 8) {
                CountedItem probe(int32_t(random() % 60));
                auto found = std::find_if(model.begin(), model.end(),
                                          [&](CountedItem* e) { return e->value == probe.value; });
                // Several elements may equal the probe, so lookup first notes which one remove is
                // going to take. The pointer may be dead after the removal; the model is searched
                // by address and does not read through it.
                CmObject* stored = t.lookup(&probe);
                ASSERT_EQ(t.remove(&probe), found != model.end());
                if (found != model.end())
                    model.erase(std::find(model.begin(), model.end(), stored));
            } else if (op < 9) {
                int32_t position = int32_t(random() % model.size());
                ASSERT_TRUE(t.removeAt(position));
                model.erase(model.begin() + position);
            } else {
                // Fewer steps than there are elements, so the iterator still stands on one when it
                // stops.
                int32_t steps = int32_t(random() % model.size());
                CmIterator* it = t.newIterator();
                for (int32_t i = 0; i < steps; ++i)
                    it->next();
                // Read before the removal, since the element may be freed by it and the iterator
                // no longer stands on it.
                CmObject* current = it->current();
                ASSERT_TRUE(t.removeCurrent(*it));
                delete it;
                model.erase(std::find(model.begin(), model.end(), current));
            }
            // Every step while the tree grows, then every tenth (a check walks
            // the whole tree).
            if (step < 2000 || step % 10 == 0) {
                ASSERT_EQ(invariantsOf(t), "") << "order " << order << " step " << step;
            }
            if (step % 97 == 0) {
                std::vector<CmObject*> walked;
                CmIterator* it = t.newIterator();
                while (!it->isDone())
                    walked.push_back(it->next());
                delete it;
                // Compares addresses, not values, so a swap among equal elements is noticed too.
                ASSERT_EQ(walked, std::vector<CmObject*>(model.begin(), model.end())) << step;
            }
        }
        // Removing everything, in random order, leaves no root.
        while (!model.empty()) {
            int32_t position = int32_t(random() % model.size());
            CmObject* e = model[position];
            // Walks from the start to the chosen object itself; the loop ends because the model
            // and the tree hold the same elements.
            CmBTreeIterator it(t);
            while (it.current() != e)
                it.next();
            ASSERT_TRUE(t.removeCurrent(it));
            model.erase(model.begin() + position);
            if (model.size() < 200 || model.size() % 10 == 0) {
                ASSERT_EQ(invariantsOf(t), "");
            }
        }
        EXPECT_EQ(t.getRoot(), nullptr);
        EXPECT_EQ(t.getCount(), 0);
        EXPECT_EQ(t.getHeight(), 0);
        CmBTreeIterator it(t);
        EXPECT_TRUE(it.isDone());
    }
}

TEST(DictBTree, ObjectAmongEqualKeysIsFoundByAddress)
{
    CmBTree t;
    std::vector<CountedItem*> items;
    // Forty elements with the same value, so compare cannot tell them apart and removal has to
    // find the right one by address.
    for (int32_t i = 0; i < 40; ++i)
        items.push_back(new CountedItem(7, i));
    for (CountedItem* e : items)
        t.add(e);
    // Every one of them, wherever equal keys put it, can be removed as itself.
    for (int32_t i : { 0, 39, 13, 1, 38, 20 }) {
        CmBTreeIterator it(t);
        while (it.current() != items[size_t(i)])
            it.next();
        ASSERT_TRUE(t.removeCurrent(it)) << i;
        EXPECT_EQ(invariantsOf(t), "");
    }
    // Six of the forty were removed. The test then gives back its own reference to each item,
    // including those six.
    EXPECT_EQ(t.getCount(), 34);
    t.removeAll();
    for (CountedItem* e : items)
        e->decRef();
}

TEST(DictBTree, RemoveReleasesTheStoredEqualElement)
{
    CmBTree t;
    t.ownership = CmContainer::kRetains;
    // These live on the stack with a count of 1. The tree's reference makes it 2 while they are
    // stored, and it must be back at 1 before they go out of scope.
    CountedItem stored(5), probe(5), other(6);
    t.add(&stored);
    t.add(&other);
    EXPECT_EQ(t.lookup(&probe), &stored);
    EXPECT_TRUE(t.remove(&probe));
    EXPECT_EQ(stored.getRefCount(), 1);
    EXPECT_EQ(probe.getRefCount(), 1);
    EXPECT_FALSE(t.remove(&probe));
    EXPECT_FALSE(t.removeAt(-1));
    // Only one element is left, so position 1 is already one past the end.
    EXPECT_FALSE(t.removeAt(1));
    EXPECT_TRUE(t.removeAt(0));
    EXPECT_EQ(other.getRefCount(), 1);
    EXPECT_FALSE(t.add(nullptr));
    EXPECT_EQ(t.lookup(nullptr), nullptr);
    EXPECT_FALSE(t.contains(nullptr));
}

TEST(DictBTree, RemoveAllReleasesInModesOneAndTwo)
{
    for (int16_t mode : { CmContainer::kTakesOver, CmContainer::kRetains }) {
        auto* shared = new CountedItem(1);
        {
            CmBTree t;
            t.ownership = mode;
            // Taking over uses up a reference, so an extra one is made for it; in the other mode
            // the tree adds its own. Either way the shared item stands at 2 while stored.
            if (mode == CmContainer::kTakesOver)
                shared->incRef(); // handed over
            t.add(shared);
            for (int32_t v = 2; v < 10; ++v) {
                auto* e = new CountedItem(v);
                t.add(e);
                // Drops the creation reference, leaving the tree as the only holder.
                if (mode == CmContainer::kRetains)
                    e->decRef();
            }
            t.removeAll();
            EXPECT_EQ(t.getCount(), 0);
            // Someone else still holds it: released, not deleted.
            EXPECT_EQ(shared->getRefCount(), 1) << mode;
            // Added after the emptying and left in place, so the tree still has an element to give
            // back when it goes out of scope.
            t.add(new CountedItem(3));
            if (mode == CmContainer::kRetains)
                t.at(0)->decRef();
        }
        shared->decRef();
    }
}

TEST(DictBTree, DoneIteratorStaysDone)
{
    CmBTree empty;
    CmBTreeIterator it(empty);
    EXPECT_TRUE(it.isDone());
    EXPECT_EQ(it.next(), nullptr);
    EXPECT_EQ(it.previous(), nullptr);
    // With nothing to stand on, last leaves the iterator done.
    it.last();
    EXPECT_TRUE(it.isDone());

    CmBTree t;
    CountedItem a(1), b(2);
    t.add(&b);
    t.add(&a);
    CmBTreeIterator walk(t);
    // next answers the current element and then moves on. The walk starts with a, although b was
    // added first, because a has the smaller value.
    EXPECT_EQ(walk.next(), &a);
    EXPECT_EQ(walk.next(), &b);
    EXPECT_TRUE(walk.isDone());
    EXPECT_EQ(walk.next(), nullptr);
    EXPECT_TRUE(walk.isDone());
    walk.last();
    // After last, previous also answers the current element before it steps, so both elements come
    // back in reverse and then the iterator is done.
    EXPECT_EQ(walk.previous(), &b);
    EXPECT_EQ(walk.previous(), &a);
    EXPECT_TRUE(walk.isDone());
}

TEST(DictBTree, CopiesKeepOrderAndMode)
{
    int32_t before = CountedItem::alive;
    {
        CmBTree t(4);
        t.ownership = CmContainer::kTakesOver;
        for (int32_t v : { 5, 1, 4, 2, 3 })
            t.add(new CountedItem(v));
        CmBTree copy(t);
        EXPECT_EQ(copy.getOrder(), 4);
        EXPECT_EQ(valuesIn<CountedItem>(copy), (std::vector<int32_t> { 1, 2, 3, 4, 5 }));
        // Five originals and five clones: a tree that takes over its elements copies them instead
        // of sharing them.
        EXPECT_EQ(CountedItem::alive, before + 10);
        CmBTree assigned(3);
        assigned = t;
        // The order comes along with the assignment: the target was made with 3 and ends with 4.
        EXPECT_EQ(assigned.getOrder(), 4);
        EXPECT_EQ(invariantsOf(assigned), "");
    }
    EXPECT_EQ(CountedItem::alive, before);
}

// A compare that answers at random: the tree stays whole in shape and every
// operation stays inside its nodes.
class FickleItem : public CmObject
{
public:
    // The remainder 0, 1 or 2 becomes -1, 0 or 1, whatever the arguments are.
    int32_t compare(const CmObject*) const override { return int32_t(generator() % 3) - 1; }
    // One generator for all items, with a fixed seed, so a run can be repeated although the
    // answers look random.
    static inline std::mt19937 generator { 99 };
};

TEST(DictBTree, AnyCompareKeepsOperationsInBounds)
{
    CmBTree t;
    t.ownership = CmContainer::kTakesOver;
    std::vector<FickleItem*> items;
    for (int32_t i = 0; i < 500; ++i) {
        items.push_back(new FickleItem);
        ASSERT_TRUE(t.add(items.back()));
    }
    // The order check is off: with such a compare no order could hold, and asking would only draw
    // more random answers.
    EXPECT_EQ(invariantsOf(t, false), "");
    FickleItem probe;
    for (int32_t i = 0; i < 200; ++i) {
        // The results are ignored because no answer is right or wrong here; what counts is that
        // the shape holds afterwards. Positions run up to 599 with at most 500 elements, so some
        // lie out of range.
        t.lookup(&probe);
        t.countOf(&probe);
        t.remove(&probe);
        t.removeAt(int32_t(FickleItem::generator() % 600));
        ASSERT_EQ(invariantsOf(t, false), "");
    }
    // The address search prunes by compare, so it may miss here; what it
    // finds it removes cleanly.
    for (int32_t i = 0; i < 2000 && t.getCount() > 0; ++i) {
        CmBTreeIterator it(t);
        t.removeCurrent(it);
        ASSERT_EQ(invariantsOf(t, false), "");
    }
    // Clears whatever the loop could not find.
    t.removeAll();
    EXPECT_EQ(t.getRoot(), nullptr);
}

} // namespace
