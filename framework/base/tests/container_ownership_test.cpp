/*
 * Runs the same expectations over five container classes, made by name through the class registry,
 * so that they agree on ownership, copying, searching and nulls. Mode 0 leaves reference counts
 * alone, mode 1 takes over the caller's reference, and mode 2 adds one of its own.
 * CountedItem::alive counts the live items, so comparing it before and after a step shows leaks
 * and destroyed items where a reference count can no longer be read. The later tests cover walks
 * with callbacks and the iterators, which behave differently in arrays and lists when elements are
 * removed.
 */
#include "framework/base/cmarray.h"
#include "framework/base/cmbitset.h"
#include "framework/base/cmbuffer.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmorderedarray.h"
#include "framework/base/tests/container_testitem.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The item class is shared through its header by several test sources, but these definitions may
// stand in just one source of a program, or linking fails.
CM_IMPLEMENT_CLASS(CountedItem, CmObject)
int32_t CountedItem::alive = 0;

bool CountedItem::store(FArchive& archive) const
{
    // The value goes before the tag, and load must read them in the same order. The && stops at
    // the first write that fails.
    return archive.getStream()->writeInt32(value) && archive.getStream()->writeInt32(tag);
}

bool CountedItem::load(FArchive& archive)
{
    return archive.getStream()->readInt32(value) && archive.getStream()->readInt32(tag);
}

namespace {

// Every container class of the family, made through the class registry.
const char* const kContainerClasses[] = { "CmArray", "CmOrderedArray", "CmLinkedList", "CmQueue", "CmStack" };

CmContainer* makeContainer(const char* name, int16_t mode = 0)
{
    auto* c = cmCast<CmContainer>(FClassRegistry::createInstance(name));
    if (c)
        c->ownership = mode;
    return c;
}

// Fills a container with items of the given values; it holds the references.
void fill(CmContainer& c, std::initializer_list<int32_t> values)
{
    int32_t tag = 0;
    for (int32_t v : values) {
        auto* item = new CountedItem(v, tag++);
        c.add(item);
        // In mode 2 add took a second reference, so the one from new is dropped and the container
        // is the sole holder. Mode 0 takes no reference at all, so items added that way would
        // remain the caller's to release.
        if (c.ownership == CmContainer::kRetains)
            item->decRef();
    }
}

TEST(ContainerRegistry, FindsEachClassWithItsParentAndMakesEmptyObjects)
{
    struct Row
    {
        const char* name;
        const char* parent;
    };
    const Row rows[] = {
        { "CmContainer", "CmObject" },  { "CmArray", "CmContainer" },      { "CmOrderedArray", "CmContainer" },
        { "CmLinkedList", "CmContainer" }, { "CmQueue", "CmLinkedList" }, { "CmStack", "CmLinkedList" },
        { "CmBitSet", "CmObject" },     { "CmBuffer", "CmObject" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FClassRegistry::FClassWrapper* c = FClassRegistry::findClass(row.name);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->getParent(), nullptr);
        EXPECT_STREQ(c->getParent()->getName(), row.parent);
        EXPECT_EQ(c->getVersion(), 0);
        CmObject* o = FClassRegistry::createInstance(row.name);
        // The base class can be found by name and has a parent, but no instance of it can be made,
        // so the checks on objects do not apply to this row.
        if (strcmp(row.name, "CmContainer") == 0) {
            EXPECT_EQ(o, nullptr);
            continue;
        }
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getRefCount(), 1);
        EXPECT_TRUE(o->isTypeOf(row.name));
        // The casts sort the objects: containers first, then the bit set, and whatever is left has
        // to be a buffer.
        if (auto* container = cmCast<CmContainer>(o)) {
            EXPECT_EQ(container->getCount(), 0);
            EXPECT_EQ(container->getSize(), 0);
            EXPECT_EQ(container->ownership, 0);
        } else if (auto* bits = cmCast<CmBitSet>(o)) {
            EXPECT_EQ(bits->getSize(), 0);
        } else {
            ASSERT_NE(cmCast<CmBuffer>(o), nullptr);
            EXPECT_EQ(cmCast<CmBuffer>(o)->getSize(), 0u);
        }
        o->release();
    }
}

TEST(ContainerRegistry, ArraysComeWithDeltaTenAndKindsFollowTheChain)
{
    auto* a = cmCast<CmArray>(FClassRegistry::createInstance("CmArray"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getGrowDelta(), 10);
    EXPECT_TRUE(a->isKindOf("CmContainer"));
    EXPECT_FALSE(a->isKindOf("CmLinkedList"));
    // Names must match in full and in case, so neither the lower-case form nor a prefix counts.
    EXPECT_FALSE(a->isKindOf("cmarray"));
    EXPECT_FALSE(a->isKindOf("CmArr"));
    a->release();
    CmStack s;
    EXPECT_TRUE(s.isKindOf("CmLinkedList"));
    // isKindOf follows the chain of parents, while isTypeOf accepts just the object's own class.
    EXPECT_FALSE(s.isTypeOf("CmLinkedList"));
    CmOrderedArray o;
    EXPECT_FALSE(o.isKindOf("CmArray"));
}

// Count after add in modes 0, 1, 2 is 1, 1, 2; after removal 1, destroyed, 1.
TEST(ContainerOwnership, TableHoldsForEveryContainerAndEveryRemoval)
{
    enum Removal { kRemove, kRemoveAt, kRemoveCurrent, kRemoveAll, kDestroy };
    const int32_t afterAdd[] = { 1, 1, 2 };
    // Five classes, three modes and five removals make 75 runs, each with a new container and
    // item; the trace names the run that failed.
    for (const char* name : kContainerClasses)
        for (int16_t mode = 0; mode <= 2; ++mode)
            for (Removal how : { kRemove, kRemoveAt, kRemoveCurrent, kRemoveAll, kDestroy }) {
                SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode) + " removal " + std::to_string(how));
                int32_t before = CountedItem::alive;
                CmContainer* c = makeContainer(name, mode);
                ASSERT_NE(c, nullptr);
                auto* item = new CountedItem(5);
                ASSERT_TRUE(c->add(item));
                EXPECT_EQ(item->getRefCount(), afterAdd[mode]);
                EXPECT_EQ(c->getCount(), 1);
                switch (how) {
                case kRemove:
                    EXPECT_TRUE(c->remove(item));
                    break;
                case kRemoveAt:
                    EXPECT_TRUE(c->removeAt(0));
                    break;
                case kRemoveCurrent: {
                    // A new iterator stands on the first element, here the only one. The caller
                    // has to delete the iterator.
                    CmIterator* it = c->newIterator();
                    EXPECT_TRUE(c->removeCurrent(*it));
                    delete it;
                    break;
                }
                case kRemoveAll:
                    c->removeAll();
                    break;
                case kDestroy:
                    c->release();
                    // Null marks the container as gone, so the count check and the final release
                    // below are skipped.
                    c = nullptr;
                    break;
                }
                if (c) {
                    EXPECT_EQ(c->getCount(), 0);
                }
                // In mode 1 the container held the only reference, so the item is destroyed by now
                // and must not be touched, only counted. In modes 0 and 2 the test still has its
                // own reference, which it checks and then releases.
                if (mode == 1) {
                    EXPECT_EQ(CountedItem::alive, before);
                } else {
                    EXPECT_EQ(CountedItem::alive, before + 1);
                    EXPECT_EQ(item->getRefCount(), 1);
                    item->release();
                }
                if (c)
                    c->release();
                EXPECT_EQ(CountedItem::alive, before);
            }
}

TEST(ContainerOwnership, NullElementsAreRefused)
{
    for (const char* name : kContainerClasses) {
        SCOPED_TRACE(name);
        CmContainer* c = makeContainer(name);
        EXPECT_FALSE(c->add(nullptr));
        EXPECT_FALSE(c->remove(nullptr));
        EXPECT_EQ(c->getCount(), 0);
        // Every search reports a null as not found in its own terms: null, false, 0 or -1.
        EXPECT_EQ(c->lookup(nullptr), nullptr);
        EXPECT_FALSE(c->contains(nullptr));
        EXPECT_FALSE(c->containsPointer(nullptr));
        EXPECT_EQ(c->countOf(nullptr), 0);
        EXPECT_EQ(c->indexOf(nullptr), -1);
        c->release();
    }
}

TEST(ContainerCopy, ModeOneStoresClonesModeTwoSharesWithOneMoreReference)
{
    for (const char* name : kContainerClasses) {
        SCOPED_TRACE(name);
        int32_t before = CountedItem::alive;
        CmContainer* owned = makeContainer(name, 1);
        fill(*owned, { 1, 2, 3 });
        CmContainer* copy = makeContainer(name);
        // The copy was made in mode 0; copyFrom brings over the source's mode together with its
        // elements.
        copy->copyFrom(*owned);
        EXPECT_EQ(copy->ownership, 1);
        // Three originals and three clones. Both containers release what they hold, so sharing the
        // items in this mode would release each of them twice.
        EXPECT_EQ(CountedItem::alive, before + 6);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(copy->containsPointer(owned->at(i)));
            EXPECT_EQ(copy->at(i)->getRefCount(), 1);
        }
        copy->release();
        owned->release();
        EXPECT_EQ(CountedItem::alive, before);

        CmContainer* shared = makeContainer(name, 2);
        fill(*shared, { 1, 2, 3 });
        CmContainer* copy2 = makeContainer(name);
        copy2->copyFrom(*shared);
        EXPECT_EQ(copy2->ownership, 2);
        // Nothing was cloned: the three items have two references each, one for each container.
        EXPECT_EQ(CountedItem::alive, before + 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(copy2->at(i), shared->at(i));
            EXPECT_EQ(copy2->at(i)->getRefCount(), 2);
        }
        copy2->release();
        shared->release();
        EXPECT_EQ(CountedItem::alive, before);
    }
}

TEST(ContainerCopy, CloneOfModeTwoContainerSharesTheElements)
{
    for (const char* name : kContainerClasses) {
        SCOPED_TRACE(name);
        CmContainer* c = makeContainer(name, 2);
        fill(*c, { 3, 1, 2 });
        c->incRef(); // the clone's count starts at 1 whatever the original's is
        CmContainer* clone = c->clone();
        EXPECT_TRUE(clone->isTypeOf(name));
        EXPECT_EQ(clone->getRefCount(), 1);
        EXPECT_EQ(clone->getCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(clone->at(i), c->at(i));
            EXPECT_EQ(clone->at(i)->getRefCount(), 2);
        }
        clone->release();
        // Undoes the extra reference, so that the release after it destroys the container.
        c->decRef();
        c->release();
    }
}

TEST(ContainerCopy, AddAllOfItselfEndsAndDoublesTheElements)
{
    for (const char* name : kContainerClasses) {
        SCOPED_TRACE(name);
        CmContainer* c = makeContainer(name, 2);
        fill(*c, { 1, 2 });
        // Source and target are the same object, so the walk has to end after the two original
        // elements and not go on into those it adds.
        EXPECT_TRUE(c->addAll(*c));
        EXPECT_EQ(c->getCount(), 4);
        // The container now holds each item twice, with one reference for each entry.
        EXPECT_EQ(c->at(0)->getRefCount(), 2);
        // Here elements vanish from the very container that lists what to remove, and it must
        // still end up empty.
        c->removeAllOf(*c);
        EXPECT_EQ(c->getCount(), 0);
        c->release();
    }
}

TEST(ContainerCopy, RemoveAllOfRemovesTheOthersElements)
{
    CmArray a;
    a.ownership = 2;
    fill(a, { 1, 2, 3, 4 });
    CmLinkedList l;
    l.add(a.at(1));
    l.add(a.at(3));
    // The list is in mode 0 and holds no references, so removing items 2 and 4 from the array
    // destroys them. From here on the list's pointers must not be followed; only the array is
    // read.
    EXPECT_TRUE(a.removeAllOf(l));
    EXPECT_EQ(valuesOf(a), (std::vector<int32_t> { 1, 3 }));
}

TEST(ContainerWalks, IndexOfAsksTheGivenObjectAndFindsTheFirstEqual)
{
    for (const char* name : kContainerClasses) {
        SCOPED_TRACE(name);
        CmContainer* c = makeContainer(name, 1);
        // The values are in ascending order, so the ordered array has them at the same positions
        // as the others: the first 7 is at 2 in each class.
        fill(*c, { 1, 3, 7, 7, 7 });
        CountedItem seven(7);
        EXPECT_EQ(c->indexOf(&seven), 2);
        EXPECT_EQ(c->countOf(&seven), 3);
        EXPECT_EQ(c->lookup(&seven), c->at(2));
        EXPECT_TRUE(c->contains(&seven));
        // contains asks for equality, containsPointer for the same object; the key on the stack
        // equals three elements but is none of them.
        EXPECT_FALSE(c->containsPointer(&seven));
        EXPECT_TRUE(c->containsPointer(c->at(4)));
        CountedItem absent(4);
        EXPECT_EQ(c->indexOf(&absent), -1);
        EXPECT_EQ(c->lookup(&absent), nullptr);
        EXPECT_EQ(c->at(-1), nullptr);
        EXPECT_EQ(c->at(5), nullptr);
        c->release();
    }
}

bool below(CmObject* e, void* limit)
{
    // Neither cast is checked: the elements have to be CountedItem objects and limit has to point
    // to an int32_t.
    return static_cast<CountedItem*>(e)->value < *static_cast<int32_t*>(limit);
}

TEST(ContainerWalks, ForEachFirstThatLastThatAndSelect)
{
    CmLinkedList l;
    l.ownership = 1;
    fill(l, { 1, 5, 2, 8, 3 });
    std::vector<int32_t> seen;
    struct Visit
    {
        std::vector<int32_t>* seen;
    } visit { &seen };
    // The callback's result says whether to go on. It is false at 2, so 2 is still recorded, but 8
    // and 3 are not visited.
    l.forEach(
        [](CmObject* e, void* v) {
            auto* item = static_cast<CountedItem*>(e);
            static_cast<Visit*>(v)->seen->push_back(item->value);
            return item->value != 2;
        },
        &visit);
    EXPECT_EQ(seen, (std::vector<int32_t> { 1, 5, 2 }));

    int32_t limit = 4;
    auto notBelow = [](CmObject* e, void* v) { return !below(e, v); };
    // Of 1, 5, 2, 8, 3 the values not below 4 are 5 and 8, so the search from the front gives 5
    // and the one for the last match gives 8.
    EXPECT_EQ(static_cast<CountedItem*>(l.firstThat(notBelow, &limit))->value, 5);
    EXPECT_EQ(static_cast<CountedItem*>(l.lastThat(notBelow, &limit))->value, 8);
    limit = 100;
    EXPECT_EQ(l.firstThat(notBelow, &limit), nullptr);

    limit = 4;
    // select returns a new list that the caller must release. It is in mode 0 and refers to the
    // same elements without holding them, so they stay valid only while the original list keeps
    // them.
    CmLinkedList* small = l.select(below, &limit);
    EXPECT_EQ(small->getRefCount(), 1);
    EXPECT_EQ(small->ownership, 0);
    EXPECT_EQ(valuesOf(*small), (std::vector<int32_t> { 1, 2, 3 }));
    EXPECT_EQ(small->at(0), l.at(0));
    EXPECT_EQ(small->at(0)->getRefCount(), 1);
    small->release();

    CountedItem two(2);
    CmLinkedList* equal = l.selectEqual(&two);
    EXPECT_EQ(equal->getCount(), 1);
    EXPECT_EQ(equal->at(0), l.at(2));
    equal->release();
}

// A member test with one argument, for the member-function walks.
class Threshold : public CountedItem
{
public:
    using CountedItem::CountedItem;
    bool above(int32_t limit) const { return value > limit; }
    bool record(std::vector<int32_t>* out)
    {
        out->push_back(value);
        // Returning true keeps forEach going, so every element is recorded.
        return true;
    }
};

TEST(ContainerWalks, MemberFunctionOverloadsCallTheElements)
{
    CmArray a;
    a.ownership = 1;
    // The elements have to be Threshold objects, because the walks below call that class's members
    // on them.
    for (int32_t v : { 4, 9, 1, 7 })
        a.add(new Threshold(v));
    // The extra argument is passed to the member on each call: above(5) holds for 9 and 7, which
    // makes them the first and the last match.
    EXPECT_EQ(static_cast<CountedItem*>(a.firstThat(&Threshold::above, 5))->value, 9);
    EXPECT_EQ(static_cast<CountedItem*>(a.lastThat(&Threshold::above, 5))->value, 7);
    CmLinkedList* big = a.select(&Threshold::above, 3);
    EXPECT_EQ(valuesOf(*big), (std::vector<int32_t> { 4, 9, 7 }));
    big->release();
    std::vector<int32_t> seen;
    a.forEach(&Threshold::record, &seen);
    EXPECT_EQ(seen, (std::vector<int32_t> { 4, 9, 1, 7 }));
}

TEST(ContainerIterators, ArrayIteratorEndsAndPrevious)
{
    CmArray empty;
    CmArrayIterator e(empty);
    e.last();
    EXPECT_TRUE(e.isDone());
    EXPECT_EQ(e.next(), nullptr);
    EXPECT_EQ(e.current(), nullptr);

    CmArray a;
    a.ownership = 1;
    fill(a, { 1, 2, 3 });
    CmArrayIterator it(a);
    it.first();
    // next and previous return the element the iterator stood on and then move. From the first
    // element, previous returns 1 and steps off the front, which also counts as done.
    EXPECT_EQ(it.previous(), a.at(0));
    EXPECT_TRUE(it.isDone());
    EXPECT_EQ(it.previous(), nullptr);
    it.last();
    EXPECT_EQ(it.current(), a.at(2));
    EXPECT_EQ(it.previous(), a.at(2));
    EXPECT_EQ(it.previous(), a.at(1));
    // Two steps back from index 2 lead to index 0, so next returns the first element and leaves
    // the iterator on the second.
    EXPECT_EQ(it.next(), a.at(0));
    EXPECT_EQ(it.current(), a.at(1));
}

TEST(ContainerIterators, ListIteratorPreviousWalksBackFromTheHead)
{
    CmLinkedList l;
    l.ownership = 1;
    fill(l, { 1, 2, 3 });
    CmLinkedListIterator it(l);
    EXPECT_EQ(it.previous(), l.at(0));
    EXPECT_TRUE(it.isDone());
    // An iterator that has run off the front can be used again after last.
    it.last();
    EXPECT_EQ(it.previous(), l.at(2));
    EXPECT_EQ(it.previous(), l.at(1));
    EXPECT_EQ(it.current(), l.at(0));
    EXPECT_EQ(it.next(), l.at(0));
    EXPECT_EQ(it.next(), l.at(1));
    EXPECT_EQ(it.next(), l.at(2));
    EXPECT_TRUE(it.isDone());
    EXPECT_EQ(it.next(), nullptr);
}

TEST(ContainerIterators, RemovingWhatNextReturnedListGoesOnArraySkips)
{
    CmLinkedList l;
    l.ownership = 1;
    fill(l, { 1, 2, 3, 4 });
    std::vector<int32_t> listSeen;
    CmIterator* it = l.newIterator();
    while (!it->isDone()) {
        CmObject* e = it->next();
        listSeen.push_back(static_cast<CountedItem*>(e)->value);
        // next has already moved the iterator on to 3, so unlinking 2 does not disturb the walk.
        // Removal destroys the item in this mode, so its value has to be read beforehand.
        if (static_cast<CountedItem*>(e)->value == 2)
            l.remove(e);
    }
    delete it;
    EXPECT_EQ(listSeen, (std::vector<int32_t> { 1, 2, 3, 4 }));
    EXPECT_EQ(valuesOf(l), (std::vector<int32_t> { 1, 3, 4 }));

    CmArray a;
    a.ownership = 1;
    fill(a, { 1, 2, 3, 4 });
    std::vector<int32_t> arraySeen;
    it = a.newIterator();
    while (!it->isDone()) {
        CmObject* e = it->next();
        arraySeen.push_back(static_cast<CountedItem*>(e)->value);
        // The iterator already stands at index 2 when 2 is removed. The later elements shift down
        // by one, index 2 now holds 4, and 3 is never visited.
        if (static_cast<CountedItem*>(e)->value == 2)
            a.remove(e);
    }
    delete it;
    EXPECT_EQ(arraySeen, (std::vector<int32_t> { 1, 2, 4 }));

    // removeCurrent leaves an array iterator on the element that followed.
    it = a.newIterator();
    // The array is 1, 3, 4 here. Removing 1 keeps the iterator at index 0, where 3 has moved in,
    // so a loop that removes this way must not also step forward.
    EXPECT_TRUE(a.removeCurrent(*it));
    EXPECT_EQ(static_cast<CountedItem*>(it->current())->value, 3);
    delete it;
}

} // namespace
