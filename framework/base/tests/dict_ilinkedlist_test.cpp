/*
 * Checks the two lists whose elements carry the links themselves: CmIDLinkedList with next and
 * previous, CmILinkedList with next only. As the link fields live in the element, a link can be in
 * one list at a time, and what a removal leaves in those fields matters for its later use. The
 * tests therefore look at getNext and getPrevious besides the order, the count and the references.
 * Tags name the links in the expected orders, since values are often equal on purpose.
 */
#include "framework/base/cmilinkedlist.h"
#include "framework/base/tests/dict_testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks from the tail by previous links: the forward order reversed.
std::vector<int32_t> backwardTags(const CmIDLinkedList& list)
{
    std::vector<int32_t> out;
    CmIDLinkedListIterator it(list);
    // Starts on the tail, because previous answers the current link before it steps back;
    // inserting at the front restores the forward order.
    it.last();
    while (!it.isDone())
        out.insert(out.begin(), static_cast<ValueDLink*>(it.previous())->tag);
    return out;
}

void expectTags(const CmIDLinkedList& list, const std::vector<int32_t>& tags)
{
    // The two walks use different fields of the links, so a wrong previous is found even where the
    // next links are right.
    EXPECT_EQ(tagsIn<ValueDLink>(list), tags);
    EXPECT_EQ(backwardTags(list), tags);
    EXPECT_EQ(list.getCount(), int32_t(tags.size()));
}

// A derived list whose contains finds its links, so remove unlinks.
class FindingList : public CmIDLinkedList
{
public:
    // remove asks contains before it unlinks. The plain list's contains answers false for a link
    // it holds; this one answers by equality.
    bool contains(const CmObject* object) const override { return hasEqual(object); }
};

TEST(DictIDLinkedList, RemoveOnAPlainListAnswersFalseAndRemoveLinkUnlinks)
{
    CmIDLinkedList list;
    ValueDLink a(1, 0), b(2, 1);
    list.add(&a);
    list.add(&b);
    // a is in the list, but contains, lookup and countOf do not find it, and so remove leaves it
    // alone. hasEqual and removeLink do find it.
    EXPECT_FALSE(list.remove(&a));
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.lookup(&a), nullptr);
    EXPECT_FALSE(list.contains(&a));
    EXPECT_EQ(list.countOf(&a), 0);
    EXPECT_TRUE(list.hasEqual(&a));
    EXPECT_TRUE(list.removeLink(&a));
    expectTags(list, { 1 });
    // removeLink clears both fields, so a no longer looks like a member: the second removeLink is
    // refused, and a is free to enter another list.
    EXPECT_EQ(a.getNext(), nullptr);
    EXPECT_EQ(a.getPrevious(), nullptr);
    EXPECT_FALSE(list.removeLink(&a));

    FindingList finding;
    finding.add(&a);
    EXPECT_TRUE(finding.remove(&a));
    EXPECT_TRUE(finding.isEmpty());
}

TEST(DictIDLinkedList, RemoveLinkUnlinksTheVeryElement)
{
    CmIDLinkedList list;
    // first and second are equal by value. Removal by equality would take tag 0; expecting { 0, 1
    // } proves that tag 2 went.
    ValueDLink first(5, 0), middle(7, 1), second(5, 2);
    list.add(&first);
    list.add(&middle);
    list.add(&second);
    EXPECT_TRUE(list.removeLink(&second));
    expectTags(list, { 0, 1 });
    // removeEqual removes the given link itself, once an equal one is there.
    list.add(&second);
    EXPECT_TRUE(list.removeEqual(&second));
    expectTags(list, { 0, 1 });
    ValueDLink loose(5, 9);
    EXPECT_FALSE(list.removeEqual(&loose)); // equal to one, but in no list
    ValueDLink stranger(8, 9);
    EXPECT_FALSE(list.removeEqual(&stranger));
    expectTags(list, { 0, 1 });
}

TEST(DictIDLinkedList, InsertSortedPutsEqualsAfterExceptAtTheHead)
{
    CmIDLinkedList list;
    std::vector<ValueDLink*> links;
    int32_t tag = 0;
    // By tags the list grows as { 0 }, { 1, 0 }, { 2, 1, 0 }, { 2, 1, 0, 3 } and { 2, 1, 0, 4, 3
    // }.
    for (int32_t v : { 5, 3, 3, 8, 5 }) {
        links.push_back(new ValueDLink(v, tag++));
        ASSERT_TRUE(list.insertSorted(links.back()));
    }
    EXPECT_EQ(valuesIn<ValueDLink>(list), (std::vector<int32_t> { 3, 3, 5, 5, 8 }));
    // The second 3 equalled the head and went before it; the second 5 went
    // after its equal.
    expectTags(list, { 2, 1, 0, 4, 3 });
    EXPECT_FALSE(list.insertSorted(nullptr));
    // The list is in mode 0 and frees nothing. It is emptied before the loop drops the last
    // references, so that it never holds a freed link.
    list.removeAll();
    for (ValueDLink* l : links)
        l->decRef();
}

TEST(DictIDLinkedList, InsertAtReplaceAtAndNeighbours)
{
    CmIDLinkedList list;
    // The values are all 0, so the links are equal to each other. Only a search for the very link
    // puts a before d instead of at the front.
    ValueDLink a(0, 0), b(0, 1), c(0, 2), d(0, 3), e(0, 4);
    EXPECT_FALSE(list.insertAt(1, &a));
    EXPECT_TRUE(list.insertAt(0, &a)); // into an empty list
    expectTags(list, { 0 });
    // The replaced link is head and tail at once, so both ends have to change to b, and a comes
    // out with its next cleared.
    EXPECT_TRUE(list.replaceAt(0, &b)); // the only link
    expectTags(list, { 1 });
    EXPECT_EQ(a.getNext(), nullptr);
    // Unlike CmDLinkedList, this list accepts a position equal to its count: with b alone,
    // position 1 puts c at the end.
    EXPECT_TRUE(list.insertAt(1, &c)); // appends
    EXPECT_TRUE(list.insertAt(1, &d));
    EXPECT_FALSE(list.insertAt(-1, &a));
    expectTags(list, { 1, 3, 2 });
    EXPECT_TRUE(list.insertBefore(&d, &a));
    EXPECT_TRUE(list.insertAfter(&c, &e));
    expectTags(list, { 1, 0, 3, 2, 4 });
    ValueDLink outside(0, 9), other(0, 8);
    // outside equals the members by value but is not linked in, so it cannot serve as an anchor.
    // other stays unlinked through both refusals and can go in below.
    EXPECT_FALSE(list.insertAfter(&outside, &other));
    EXPECT_FALSE(list.replaceAt(5, &other));
    CmIDLinkedListIterator it(list);
    it.next();
    EXPECT_TRUE(list.insertAfter(it, &other)); // after a
    expectTags(list, { 1, 0, 8, 3, 2, 4 });
    EXPECT_EQ(list.getIndex(it), 1);
}

TEST(DictIDLinkedList, RemoveFirstAndLastLeaveTheOuterLinkNamed)
{
    CmIDLinkedList list;
    list.ownership = CmContainer::kRetains;
    ValueDLink a(1, 0), b(2, 1), c(3, 2);
    list.add(&a);
    list.add(&b);
    list.add(&c);
    EXPECT_EQ(list.removeFirst(), &a);
    // removeFirst leaves a's next as it was, where removeLink would clear it. The outer link still
    // names its old neighbour, though the list has let go of it.
    EXPECT_EQ(a.getNext(), &b);
    EXPECT_EQ(a.getRefCount(), 2); // the list's reference came along
    EXPECT_EQ(list.removeLast(), &c);
    EXPECT_EQ(c.getPrevious(), &b);
    expectTags(list, { 1 });
    // A link handed back this way fails the membership test of the list.
    EXPECT_FALSE(list.removeLink(&a));
    EXPECT_FALSE(list.removeLink(&c));
    // The caller owns the references that came along with a and c and drops them here; removeAll
    // does the same for b, still in the list.
    a.decRef();
    c.decRef();
    list.removeAll();
    EXPECT_EQ(b.getRefCount(), 1);
}

TEST(DictIDLinkedList, OwnershipModesAndRemoveAll)
{
    CmIDLinkedList retaining;
    retaining.ownership = CmContainer::kRetains;
    ValueDLink a(1, 0), b(2, 1);
    retaining.add(&a);
    retaining.prepend(&b);
    EXPECT_EQ(a.getRefCount(), 2);
    // prepend put b in front of a, so position 0 is b, and its count falls from 2 to 1.
    EXPECT_TRUE(retaining.removeAt(0));
    EXPECT_EQ(b.getRefCount(), 1);
    // Made after the removal, the iterator starts on a, the only link left.
    CmIDLinkedListIterator it(retaining);
    EXPECT_TRUE(retaining.removeCurrent(it));
    EXPECT_EQ(a.getRefCount(), 1);

    // Mode 0 leaves the links untouched, fields included.
    CmIDLinkedList plain;
    plain.add(&a);
    plain.add(&b);
    plain.removeAll();
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_EQ(a.getNext(), &b);
    EXPECT_EQ(b.getPrevious(), &a);
    plain.add(&a); // add sets both links again
    expectTags(plain, { 0 });
    plain.removeAll();

    auto* owned = new ValueDLink(3, 2);
    // The second reference keeps the link alive past the owner's end. The owner takes over one of
    // the two and releases it, which leaves 1 to read and drop.
    owned->incRef();
    {
        CmIDLinkedList owner;
        owner.ownership = CmContainer::kTakesOver;
        owner.add(owned);
    }
    EXPECT_EQ(owned->getRefCount(), 1);
    owned->decRef();
}

TEST(DictIDLinkedList, ListsJoinSwapAndTakeOver)
{
    ValueDLink l[6] = { ValueDLink(0, 0), ValueDLink(0, 1), ValueDLink(0, 2),
                        ValueDLink(0, 3), ValueDLink(0, 4), ValueDLink(0, 5) };
    CmIDLinkedList a, b;
    // Adding to b takes a reference to l[0] and l[1], so both stand at 2 before they move to a.
    b.ownership = CmContainer::kRetains;
    b.add(&l[0]);
    b.add(&l[1]);
    // Into an empty list the other's mode comes along.
    EXPECT_TRUE(a.appendList(b));
    EXPECT_EQ(a.ownership, CmContainer::kRetains);
    EXPECT_TRUE(b.isEmpty());
    expectTags(a, { 0, 1 });

    CmIDLinkedList c;
    c.add(&l[2]);
    c.add(&l[3]);
    // The links move without being counted: l[2] and l[3] come from a list of mode 0 and stay at
    // 1, although a retains.
    EXPECT_TRUE(a.appendList(c)); // a keeps its mode
    EXPECT_EQ(a.ownership, CmContainer::kRetains);
    expectTags(a, { 0, 1, 2, 3 });
    c.add(&l[4]);
    EXPECT_TRUE(a.prependList(c));
    expectTags(a, { 4, 0, 1, 2, 3 });
    EXPECT_FALSE(a.appendList(a));

    CmIDLinkedList d;
    d.add(&l[5]);
    // swap exchanges the modes together with the links, so each set of links stays under the mode
    // it was held with.
    EXPECT_TRUE(d.swap(a));
    expectTags(d, { 4, 0, 1, 2, 3 });
    expectTags(a, { 5 });
    EXPECT_EQ(d.ownership, CmContainer::kRetains);
    EXPECT_EQ(a.ownership, CmContainer::kNotOwned);
    // a lets go of l[5] and gets d's links; d ends up empty but keeps its mode.
    EXPECT_TRUE(a.takeOver(d));
    expectTags(a, { 4, 0, 1, 2, 3 });
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(d.ownership, CmContainer::kRetains);
    // The list releases every link it holds, also those that joined from a
    // list of mode 0 without a reference of their own.
    for (int32_t i : { 2, 3, 4 })
        l[i].incRef();
    // Takes l[0] from 2 to 1, and l[4], raised to 2 just above, to 1 as well. Without that raise
    // the count of these array elements would reach 0.
    a.removeAll();
    EXPECT_EQ(l[0].getRefCount(), 1);
    EXPECT_EQ(l[4].getRefCount(), 1);
}

TEST(DictILinkedList, RemoveOnAPlainListAnswersFalse)
{
    CmILinkedList list;
    ValueLink a(1, 0), b(2, 1), c(3, 2);
    list.add(&a);
    list.add(&b);
    list.add(&c);
    EXPECT_FALSE(list.remove(&b));
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_TRUE(list.removeLink(&b));
    EXPECT_EQ(tagsIn<ValueLink>(list), (std::vector<int32_t> { 0, 2 }));
    // With next links only, dropping the tail means finding the link before it: a becomes the tail
    // and its next is cleared. The add below would otherwise not link behind a.
    EXPECT_TRUE(list.removeLink(&c)); // the tail
    EXPECT_EQ(a.getNext(), nullptr);
    list.add(&b);
    EXPECT_EQ(tagsIn<ValueLink>(list), (std::vector<int32_t> { 0, 1 }));
    // a is a member and is unlinked; c has left the list and matches nothing in it, so the same
    // call refuses it.
    EXPECT_TRUE(list.removeEqual(&a));
    EXPECT_FALSE(list.removeEqual(&c));
    EXPECT_EQ(tagsIn<ValueLink>(list), (std::vector<int32_t> { 1 }));
    EXPECT_FALSE(list.removeLink(&c));
}

TEST(DictILinkedList, InsertAtAndReplaceAt)
{
    CmILinkedList list;
    ValueLink a(0, 0), b(0, 1), c(0, 2), d(0, 3), e(0, 4);
    EXPECT_FALSE(list.insertAt(0, &a)); // an empty list refuses every position
    list.add(&a);
    list.add(&b);
    // replaceAt refuses the head of this list, while position 1 works. c is still unlinked after
    // the refusal and can be used for the tail.
    EXPECT_FALSE(list.replaceAt(0, &c));
    EXPECT_TRUE(list.replaceAt(1, &c)); // the tail
    list.add(&d);                       // links behind the new tail
    EXPECT_EQ(tagsIn<ValueLink>(list), (std::vector<int32_t> { 0, 2, 3 }));
    // Position 0 is fine once the list has elements. The order goes from { 0, 2, 3 } to { 4, 0, 2,
    // 3 }, and b, unlinked when c replaced it, then goes in at 2.
    EXPECT_TRUE(list.insertAt(0, &e));
    EXPECT_TRUE(list.insertAt(2, &b));
    EXPECT_EQ(tagsIn<ValueLink>(list), (std::vector<int32_t> { 4, 0, 1, 2, 3 }));
    EXPECT_EQ(list.at(4), &d);
    EXPECT_EQ(list.at(5), nullptr);
}

TEST(DictILinkedList, AppendedLinkWithAStaleNextEndsTheWalkAtTheTail)
{
    CmILinkedList first, second;
    ValueLink a(0, 0), b(0, 1), c(0, 2);
    first.add(&a);
    first.add(&b);
    first.removeAll(); // mode 0: a still names b
    ASSERT_EQ(a.getNext(), &b);
    second.add(&c);
    // a comes in while naming b, which is not in this list. A walk that ran until a null next
    // could answer 2, 0, 1; it has to stop at the tail, after two links.
    second.add(&a);
    EXPECT_EQ(tagsIn<ValueLink>(second), (std::vector<int32_t> { 2, 0 }));
    EXPECT_EQ(second.getCount(), 2);
    EXPECT_EQ(second.at(2), nullptr);
    CmILinkedListIterator it(second);
    it.last();
    EXPECT_EQ(it.previous(), &a);
    EXPECT_EQ(it.previous(), &c); // found by walking from the head
    EXPECT_TRUE(it.isDone());
    // Removing the tail clears the old next as well, so a no longer names b.
    EXPECT_TRUE(second.removeLink(&a));
    EXPECT_EQ(a.getNext(), nullptr);
}

TEST(DictILinkedList, ModeOneCopiesCloneWithClearLinks)
{
    CmILinkedList source;
    source.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < 3; ++i)
        source.add(new ValueLink(i, i));
    // In mode 1 the copy makes new links. A clone that kept its source's next would lead the
    // copy's walk into the source's links, which are freed below.
    CmILinkedList copy(source);
    EXPECT_EQ(copy.getCount(), 3);
    EXPECT_EQ(tagsIn<ValueLink>(copy), (std::vector<int32_t> { 0, 1, 2 }));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(copy.at(i), source.at(i));
    // The copy's walk stays in the copy even after the source is gone.
    source.removeAll();
    copy.add(new ValueLink(3, 3));
    EXPECT_EQ(tagsIn<ValueLink>(copy), (std::vector<int32_t> { 0, 1, 2, 3 }));
    // A clone of the copy gets its own four links; release then frees that list without touching
    // the copy.
    auto* clone = static_cast<CmILinkedList*>(copy.clone());
    EXPECT_EQ(clone->getCount(), 4);
    clone->release();
}

TEST(DictILinkedList, OwnershipAndRemoveFirstAndLast)
{
    CmILinkedList list;
    list.ownership = CmContainer::kRetains;
    ValueLink a(1, 0), b(2, 1), c(3, 2);
    list.prepend(&b);
    list.prepend(&a);
    list.append(&c);
    EXPECT_EQ(b.getRefCount(), 2);
    EXPECT_EQ(list.removeFirst(), &a);
    // Here removeFirst clears the next of the link it hands over, unlike the doubly linked list.
    // The reference still comes along, so the count stays 2.
    EXPECT_EQ(a.getNext(), nullptr);
    EXPECT_EQ(list.removeLast(), &c);
    // b is the tail now that c is gone, so it must not name c any more.
    EXPECT_EQ(b.getNext(), nullptr);
    EXPECT_EQ(a.getRefCount(), 2);
    a.decRef();
    c.decRef();
    CmILinkedListIterator it(list);
    EXPECT_TRUE(list.removeCurrent(it));
    EXPECT_EQ(b.getRefCount(), 1);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.removeFirst(), nullptr);
    EXPECT_EQ(list.removeLast(), nullptr);
    // Only links enter.
    CountedItem item(1);
    EXPECT_FALSE(list.add(&item));
}

} // namespace
