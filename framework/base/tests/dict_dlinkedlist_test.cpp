/*
 * Checks CmDLinkedList and its iterator by building small lists of counted items and comparing
 * them with expected values. expectValues is the shared check: it reads a list forwards, backwards
 * and by its count, so a node linked in one direction only shows up. Reference counts and
 * CountedItem::alive tell who holds what under each ownership mode. A test sets the mode before it
 * adds elements, because adding and releasing both depend on it.
 */
#include "framework/base/cmdlinkedlist.h"
#include "framework/base/tests/container_testitem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks the list backwards: it must give the forward order reversed.
std::vector<int32_t> backwardValues(const CmDLinkedList& list)
{
    std::vector<int32_t> out;
    CmDLinkedListIterator it(list);
    // previous answers the current element and then steps back, so the walk has to start on the
    // last node; inserting at the front turns 3, 2, 1 back into 1, 2, 3.
    it.last();
    while (!it.isDone())
        out.insert(out.begin(), static_cast<CountedItem*>(it.previous())->value);
    return out;
}

void expectValues(const CmDLinkedList& list, std::vector<int32_t> expected)
{
    EXPECT_EQ(valuesOf(list), expected);
    EXPECT_EQ(backwardValues(list), expected);
    EXPECT_EQ(list.getCount(), int32_t(expected.size()));
}

// A list of mode 1 holding new items of the values.
void fill(CmDLinkedList& list, std::initializer_list<int32_t> values)
{
    // Tags count up from 0 in insertion order and tell equal values apart. Each new item's only
    // reference goes to the list, so the list must already be in mode 1.
    int32_t tag = 0;
    for (int32_t v : values)
        list.add(new CountedItem(v, tag++));
}

TEST(DictDLinkedList, EmptyListAnswersNothing)
{
    CmDLinkedList list;
    CountedItem x(1);
    CmDLinkedListIterator it(list);
    EXPECT_TRUE(it.isDone());
    EXPECT_EQ(list.at(0), nullptr);
    EXPECT_EQ(list.getIndex(&x), -1);
    EXPECT_EQ(list.removeFirst(), nullptr);
    EXPECT_EQ(list.removeLast(), nullptr);
    // An empty list has no element to stand before, so even position 0 is refused.
    EXPECT_FALSE(list.insertAt(0, &x));
    EXPECT_FALSE(list.insertBefore(it, &x));
    EXPECT_FALSE(list.insertAfter(it, &x));
    EXPECT_FALSE(list.add(nullptr));
    EXPECT_TRUE(list.isEmpty());
}

TEST(DictDLinkedList, InsertionsKeepBothDirections)
{
    CmDLinkedList list;
    list.ownership = CmContainer::kTakesOver;
    fill(list, { 2, 4 });
    EXPECT_TRUE(list.prepend(new CountedItem(1)));
    // The anchor is found by equality: this item is not in the list, yet 3 and 6 land around the
    // stored 4.
    CountedItem four(4);
    EXPECT_TRUE(list.insertBefore(&four, new CountedItem(3)));
    EXPECT_TRUE(list.insertAfter(&four, new CountedItem(6)));
    CountedItem absent(9);
    // A refused insert takes nothing over, so the caller still has to drop the reference itself.
    auto* refused = new CountedItem(7);
    EXPECT_FALSE(list.insertAfter(&absent, refused));
    refused->decRef();
    expectValues(list, { 1, 2, 3, 4, 6 });

    // insertAt puts the element before the one at the position and cannot append.
    EXPECT_TRUE(list.insertAt(4, new CountedItem(5)));
    auto* late = new CountedItem(8);
    EXPECT_FALSE(list.insertAt(list.getCount(), late));
    late->decRef();
    expectValues(list, { 1, 2, 3, 4, 5, 6 });

    CmDLinkedListIterator it(list);
    it.next();
    it.next(); // on 3
    // The iterator stays on 3 through both inserts, which is why 20 lands before it and 30
    // directly after it.
    EXPECT_TRUE(list.insertBefore(it, new CountedItem(20)));
    EXPECT_TRUE(list.insertAfter(it, new CountedItem(30)));
    expectValues(list, { 1, 2, 20, 3, 30, 4, 5, 6 });
    // Inserting behind the last node must move the tail too, or the backward walk would miss 7.
    // The iterator remains on 6, at index 7.
    it.last();
    EXPECT_TRUE(list.insertAfter(it, new CountedItem(7)));
    expectValues(list, { 1, 2, 20, 3, 30, 4, 5, 6, 7 });
    EXPECT_EQ(list.getIndex(it), 7);
}

TEST(DictDLinkedList, IteratorOfAnotherListIsRefused)
{
    CmDLinkedList a, b;
    CountedItem x(1), y(2);
    a.add(&x);
    b.add(&x);
    // x is in both lists, so only the list the iterator was made for can tell the two apart.
    CmDLinkedListIterator onA(a);
    EXPECT_FALSE(b.insertBefore(onA, &y));
    EXPECT_EQ(b.getCount(), 1);
}

TEST(DictDLinkedList, RemoveAtRemovesTheFirstNodeOfThatObject)
{
    CmDLinkedList list;
    CountedItem a(1), b(2);
    list.add(&a);
    list.add(&b);
    list.add(&a);
    // Position 2 only names the object a; the node unlinked is its first one, at index 0. So { a,
    // b, a } becomes { b, a } and not { a, b }.
    EXPECT_TRUE(list.removeAt(2));
    EXPECT_EQ(list.at(0), &b);
    EXPECT_EQ(list.at(1), &a);
    EXPECT_FALSE(list.removeAt(2));
    EXPECT_FALSE(list.removeAt(-1));
    expectValues(list, { 2, 1 });
}

TEST(DictDLinkedList, RemoveFirstAndLastHandTheReferenceOver)
{
    CmDLinkedList list;
    list.ownership = CmContainer::kRetains;
    CountedItem a(1), b(2);
    list.add(&a);
    list.add(&b);
    EXPECT_EQ(a.getRefCount(), 2);
    // The list gives up its reference without dropping it: the count stays 2, one for the test and
    // one now owed by the caller.
    EXPECT_EQ(list.removeLast(), &b);
    EXPECT_EQ(b.getRefCount(), 2);
    EXPECT_EQ(list.removeFirst(), &a);
    EXPECT_EQ(a.getRefCount(), 2);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.at(0), nullptr);
    CmDLinkedListIterator it(list);
    EXPECT_TRUE(it.isDone());
    // The list works on after being emptied this way.
    list.add(&a);
    expectValues(list, { 1 });
    list.removeAll();
    // Pays back the references handed over above. For a the count runs 2, 3 with the second add, 2
    // after removeAll and 1 here.
    a.decRef();
    b.decRef();
    EXPECT_EQ(a.getRefCount(), 1);
}

TEST(DictDLinkedList, ModeTwoBalancesAndReplaceAtTakesNoReference)
{
    CmDLinkedList list;
    list.ownership = CmContainer::kRetains;
    CountedItem a(1), b(2);
    list.add(&a);
    EXPECT_EQ(a.getRefCount(), 2);
    EXPECT_TRUE(list.remove(&a));
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_FALSE(list.remove(&a));

    list.add(&a);
    b.incRef(); // handed over with replaceAt
    // The replaced a is released, from 2 to 1, while b keeps the 2 it got from incRef. Without
    // that incRef the later removeAll would take b, a local object, down to 0.
    EXPECT_TRUE(list.replaceAt(0, &b));
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_EQ(b.getRefCount(), 2);
    EXPECT_FALSE(list.replaceAt(1, &a));
    EXPECT_FALSE(list.replaceAt(0, nullptr));
    list.removeAll();
    EXPECT_EQ(b.getRefCount(), 1);
}

TEST(DictDLinkedList, SearchesAskTheStoredElements)
{
    CmDLinkedList list;
    list.ownership = CmContainer::kTakesOver;
    fill(list, { 1, 2, 1, 3 });
    // Neither probe is stored; matches come from equality. The first equal element wins, hence
    // index 0 and tag 0 although another 1 sits at index 2.
    CountedItem one(1), four(4);
    EXPECT_EQ(list.countOf(&one), 2);
    EXPECT_EQ(list.getIndex(&one), 0);
    EXPECT_EQ(static_cast<CountedItem*>(list.lookup(&one))->tag, 0);
    EXPECT_TRUE(list.contains(&one));
    EXPECT_FALSE(list.contains(&four));
    EXPECT_FALSE(list.contains(nullptr));
    EXPECT_EQ(list.countOf(nullptr), 0);
    // remove is by address: an equal object is not the stored one.
    EXPECT_FALSE(list.remove(&one));
}

TEST(DictDLinkedList, RemoveCurrentAndModeOneRelease)
{
    int32_t before = CountedItem::alive;
    {
        CmDLinkedList list;
        list.ownership = CmContainer::kTakesOver;
        fill(list, { 1, 2, 3 });
        CmDLinkedListIterator it(list);
        it.next();
        EXPECT_TRUE(list.removeCurrent(it));
        EXPECT_EQ(CountedItem::alive, before + 2);
        // The node under the iterator is gone, so it is placed anew before its next use.
        it.first();
        expectValues(list, { 1, 3 });
        it.last();
        EXPECT_TRUE(list.removeCurrent(it));
        expectValues(list, { 1 });
    }
    // Leaving the block destroyed the list, which released the 1 it still held.
    EXPECT_EQ(CountedItem::alive, before);
}

TEST(DictDLinkedList, CopiesFollowTheMode)
{
    int32_t before = CountedItem::alive;
    {
        CmDLinkedList owner;
        owner.ownership = CmContainer::kTakesOver;
        fill(owner, { 1, 2 });
        // In mode 1 a copy clones its elements, so that two lists never release the same object: 2
        // items become 4.
        CmDLinkedList copy(owner);
        EXPECT_EQ(copy.ownership, CmContainer::kTakesOver);
        EXPECT_EQ(CountedItem::alive, before + 4);
        EXPECT_NE(copy.at(0), owner.at(0));
        expectValues(copy, { 1, 2 });

        CmDLinkedList viewer;
        CountedItem x(9);
        viewer.add(&x);
        viewer = owner; // empties first, then copies mode and clones
        expectValues(viewer, { 1, 2 });
        // 4 items from owner and copy, x itself, and 2 clones in viewer make 7. x survives the
        // emptying because viewer was still in mode 0 then.
        EXPECT_EQ(CountedItem::alive, before + 7);

        CmDLinkedList* clone = owner.clone();
        expectValues(*clone, { 1, 2 });
        clone->release();
    }
    EXPECT_EQ(CountedItem::alive, before);
}

} // namespace
