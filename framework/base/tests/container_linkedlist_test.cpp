/*
 * Exercises a linked container with a head and a tail, its iterator, and the queue and stack built
 * on it. The ownership mode decides whether adding an item takes a new reference, while
 * removeFirst and removeLast pass the list's reference to the caller. Operations at the end have
 * to keep the tail right, so several tests append afterwards and check where the item lands.
 * Stack-allocated items go only into lists that never drop the item's own reference; owning lists
 * get items made with new.
 */
#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/tests/container_testitem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A list of mode 1 holding items of the given values, tagged by order.
void fill(CmLinkedList& l, std::initializer_list<int32_t> vals)
{
    // In this mode the list takes over the reference that comes with new, so nothing added here
    // needs a release by the caller.
    l.ownership = CmContainer::kTakesOver;
    int32_t tag = 0;
    for (int32_t v : vals)
        l.add(new CountedItem(v, tag++));
}

TEST(CmLinkedList, AppendPrependAndRemoveFirstHandsTheReferenceOver)
{
    CmLinkedList l;
    l.ownership = CmContainer::kRetains;
    CountedItem a(1), b(2), c(3), d(4);
    l.append(&a);
    l.add(&b);
    l.append(&c);
    l.prepend(&d);
    EXPECT_EQ(valuesOf(l), values({ 4, 1, 2, 3 }));
    EXPECT_EQ(l.getCount(), 4);
    CmLinkedListIterator it(l);
    it.last();
    EXPECT_EQ(it.current(), &c);
    EXPECT_EQ(l.removeFirst(), &d);
    EXPECT_EQ(d.getRefCount(), 2); // the caller now holds the list's reference
    d.decRef();
    EXPECT_EQ(l.removeLast(), &c);
    c.decRef();
    EXPECT_EQ(valuesOf(l), values({ 1, 2 }));
    l.removeAll();
    EXPECT_EQ(l.removeFirst(), nullptr);
    EXPECT_EQ(l.removeLast(), nullptr);
    // Unlike removeFirst and removeLast, removeAll gives up the list's references itself, so a is
    // back to its own one.
    EXPECT_EQ(a.getRefCount(), 1);
}

TEST(CmLinkedList, RemoveLastOfOneLeavesAnEmptyUsableList)
{
    CmLinkedList l;
    CountedItem a(1), b(2);
    l.add(&a);
    EXPECT_EQ(l.removeLast(), &a);
    EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(l.at(0), nullptr);
    CmLinkedListIterator it(l);
    EXPECT_TRUE(it.isDone());
    // Adding to a list that removeLast emptied shows that both ends were reset; a stale head or
    // tail would lose an item here.
    l.add(&b);
    l.prepend(&a);
    EXPECT_EQ(valuesOf(l), values({ 1, 2 }));
}

TEST(CmLinkedList, InsertAtPositions)
{
    struct Case
    {
        int32_t position;
        bool ok;
        std::vector<int32_t> result;
    };
    const Case cases[] = {
        { 0, true, { 9, 1, 2, 3 } },  { 1, true, { 1, 9, 2, 3 } }, { 2, true, { 1, 2, 9, 3 } },
        { 3, true, { 1, 2, 3, 9 } },  { 4, false, { 1, 2, 3 } },   { -1, false, { 1, 2, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        CmLinkedList l;
        fill(l, { 1, 2, 3 });
        auto* x = new CountedItem(9);
        EXPECT_EQ(l.insertAt(c.position, x), c.ok);
        // With three items, positions 0 to 3 are valid and 3 means the end. A refused item still
        // belongs to the caller, who has to release it.
        if (!c.ok)
            x->release();
        EXPECT_EQ(valuesOf(l), c.result);
        // The tail follows: appending lands last.
        l.append(new CountedItem(7));
        EXPECT_EQ(valuesOf(l).back(), 7);
    }
}

TEST(CmLinkedList, RemoveAtRemovesTheFirstNodeOfTheSameObject)
{
    CmLinkedList l;
    l.ownership = CmContainer::kRetains;
    CountedItem a(1), b(2);
    l.add(&a);
    l.add(&b);
    l.add(&a);
    // Position 2 holds a, but the removal goes by object and takes the first node that holds a, at
    // position 0. That leaves b, a.
    EXPECT_TRUE(l.removeAt(2));
    EXPECT_EQ(l.at(0), &b);
    EXPECT_EQ(l.at(1), &a);
    EXPECT_FALSE(l.removeAt(2));
    CmLinkedListIterator it(l);
    it.next();
    EXPECT_TRUE(l.removeCurrent(it));
    EXPECT_EQ(l.getCount(), 1);
    EXPECT_EQ(l.at(0), &b);
    CountedItem equalToB(2);
    // remove compares pointers while contains asks for equality, so another item of value 2 is
    // found but not removed.
    EXPECT_FALSE(l.remove(&equalToB));
    EXPECT_TRUE(l.contains(&equalToB));
    l.removeAll();
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_EQ(b.getRefCount(), 1);
}

TEST(CmLinkedList, AddSortedTies)
{
    struct Case
    {
        int32_t value;
        int32_t position;
    };
    // 1, 3, 5: a 1 goes before the head's 1, a 5 after the tail's 5, a 3 after the 3.
    for (Case c : { Case { 0, 0 }, Case { 1, 0 }, Case { 3, 2 }, Case { 4, 2 }, Case { 5, 3 }, Case { 6, 3 } }) {
        SCOPED_TRACE(c.value);
        CmLinkedList l;
        fill(l, { 1, 3, 5 });
        // Tag 99 tells the new item from an old one of the same value, which the values alone
        // could not do.
        ASSERT_TRUE(l.addSorted(new CountedItem(c.value, 99)));
        EXPECT_EQ(static_cast<CountedItem*>(l.at(c.position))->tag, 99);
        EXPECT_EQ(l.getCount(), 4);
    }
    CmLinkedList empty;
    // With no values this still sets the ownership mode, so the list takes over the items added
    // below.
    fill(empty, {});
    EXPECT_TRUE(empty.addSorted(new CountedItem(2)));
    EXPECT_FALSE(empty.addSorted(nullptr));
    empty.append(new CountedItem(8));
    EXPECT_EQ(valuesOf(empty), values({ 2, 8 }));
}

TEST(CmLinkedList, ReplaceAtTakesOverTheCallersReference)
{
    CmLinkedList l;
    l.ownership = CmContainer::kRetains;
    auto* old = new CountedItem(1);
    l.add(old);
    auto* x = new CountedItem(2);
    // The old item drops from two references to one as the list lets go of it. x stays at 1,
    // because replaceAt, unlike add in this mode, takes no reference of its own, so the caller
    // must not release x.
    EXPECT_TRUE(l.replaceAt(0, x));
    EXPECT_EQ(old->getRefCount(), 1);
    EXPECT_EQ(x->getRefCount(), 1);
    EXPECT_FALSE(l.replaceAt(1, old));
    EXPECT_FALSE(l.replaceAt(0, nullptr));
    old->release();
    // The list gives back the reference it took over.
}

TEST(CmLinkedList, InsertBeforeAndAfterByReferenceAndIterator)
{
    CmLinkedList l;
    fill(l, { 1, 2, 3 });
    CountedItem two(2), three(3), absent(8);
    // two and three are just search keys matched by equality; they never enter the list
    // themselves.
    EXPECT_TRUE(l.insertBefore(&two, new CountedItem(10)));
    EXPECT_TRUE(l.insertAfter(&three, new CountedItem(11)));
    EXPECT_FALSE(l.insertAfter(&absent, &absent));
    EXPECT_EQ(valuesOf(l), values({ 1, 10, 2, 3, 11 }));
    l.append(new CountedItem(12)); // the tail moved to 11, so this follows it
    CmLinkedListIterator it(l);
    it.next();
    EXPECT_TRUE(l.insertBefore(it, new CountedItem(20)));
    EXPECT_TRUE(l.insertAfter(it, new CountedItem(21)));
    EXPECT_EQ(valuesOf(l), values({ 1, 20, 10, 21, 2, 3, 11, 12 }));
    // The iterator stays on its item while neighbours are inserted: 10 was at position 1 and moved
    // to 2 when 20 went in before it.
    EXPECT_EQ(l.getIndex(it), 2);
    EXPECT_EQ(l.getIndex(&two), 4);
    EXPECT_EQ(l.getIndex(&absent), -1);
    it.last();
    EXPECT_TRUE(l.insertAfter(it, new CountedItem(13)));
    l.append(new CountedItem(14));
    EXPECT_EQ(valuesOf(l), values({ 1, 20, 10, 21, 2, 3, 11, 12, 13, 14 }));
    CmLinkedListIterator done(l);
    done.last();
    // Stepping on from the last item leaves the iterator past the end, where there is neither a
    // place to insert nor an index.
    done.next();
    EXPECT_FALSE(l.insertBefore(done, &absent));
    EXPECT_EQ(l.getIndex(done), -1);
}

TEST(CmLinkedList, AppendAllAddsWithoutClones)
{
    CmArray a;
    a.ownership = CmContainer::kTakesOver;
    a.add(new CountedItem(1));
    a.add(new CountedItem(2));
    CmLinkedList l;
    l.ownership = CmContainer::kRetains;
    EXPECT_TRUE(l.appendAll(a));
    EXPECT_EQ(l.at(0), a.at(0));
    EXPECT_EQ(l.at(0)->getRefCount(), 2);
    // Appending a list to itself must stop after the two original items and not follow the nodes
    // it adds: 2 + 2 = 4.
    EXPECT_TRUE(l.appendAll(l));
    EXPECT_EQ(l.getCount(), 4);
}

TEST(CmQueueAndStack, OrdersAndEnds)
{
    CountedItem a(1), b(2), c(3);
    CmQueue q;
    EXPECT_TRUE(q.put(&a));
    q.put(&b);
    q.put(&c);
    EXPECT_FALSE(q.put(nullptr));
    EXPECT_EQ(q.peek(), &a);
    EXPECT_EQ(q.get(), &a);
    EXPECT_EQ(q.get(), &b);
    EXPECT_EQ(q.get(), &c);
    EXPECT_EQ(q.get(), nullptr);
    EXPECT_EQ(q.peek(), nullptr);

    CmStack s;
    s.push(&a);
    s.push(&b);
    s.push(&c);
    EXPECT_EQ(s.top(), &c);
    // The bottom is the item pushed first; taking it leaves c and b to come off in reverse order
    // of pushing.
    EXPECT_EQ(s.removeBottom(), &a);
    EXPECT_EQ(s.pop(), &c);
    EXPECT_EQ(s.pop(), &b);
    EXPECT_EQ(s.pop(), nullptr);
    EXPECT_EQ(s.top(), nullptr);
}

TEST(CmQueueAndStack, CopiesKeepTheOrderAndTheClass)
{
    CmLinkedList l;
    fill(l, { 1, 2, 3 });
    CmStack s(l);
    // A copy keeps the list's order and the top is its head, so 1 is on top. Copying by pushing
    // one item after another would reverse the order.
    EXPECT_EQ(static_cast<CountedItem*>(s.top())->value, 1);
    CmQueue q(l);
    EXPECT_EQ(static_cast<CountedItem*>(q.peek())->value, 1);
    CmStack copied(s);
    EXPECT_EQ(valuesOf(copied), values({ 1, 2, 3 }));
    CmQueue assigned;
    assigned = q;
    EXPECT_EQ(valuesOf(assigned), values({ 1, 2, 3 }));
    EXPECT_TRUE(assigned.isTypeOf("CmQueue"));
    EXPECT_EQ(assigned.ownership, 1);
}

// Looks into its list while it is destroyed.
class Watcher : public CmObject
{
public:
    explicit Watcher(const CmLinkedList* l, std::vector<int32_t>* counts)
        : list(l)
        , seen(counts)
    {
    }
    ~Watcher() override { seen->push_back(list->getCount()); }
    // Not a counted reference: the list owns the watcher, so the list has to exist for as long as
    // the watcher does.
    const CmLinkedList* list;
    std::vector<int32_t>* seen;
};

TEST(CmLinkedList, DestructionEmptiesTheListBeforeReleasing)
{
    std::vector<int32_t> seen;
    auto* l = new CmLinkedList;
    l->ownership = CmContainer::kTakesOver;
    for (int i = 0; i < 3; ++i)
        l->add(new Watcher(l, &seen));
    l->release();
    // All three see a count of 0, so the list is already empty when the first element is released.
    // Code that runs in an element's destructor therefore never meets a half-emptied list.
    EXPECT_EQ(seen, values({ 0, 0, 0 }));

    CmLinkedList kept;
    kept.ownership = CmContainer::kTakesOver;
    std::vector<int32_t> seen2;
    kept.add(new Watcher(&kept, &seen2));
    kept.add(new Watcher(&kept, &seen2));
    // seen2 is declared after kept and is destroyed before it, so the watchers have to go now,
    // while the vector they write to still exists.
    kept.removeAll();
    EXPECT_EQ(seen2, values({ 0, 0 }));
}

} // namespace
