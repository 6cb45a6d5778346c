/*
 * Runs one set of tests on all three dictionary kinds and reads the reference counts to see who
 * owns pairs, keys and values in each ownership mode. Held keeps a key and a value that the test
 * also owns, and its destructor insists that the dictionary has given back what it took. The
 * fixture compares the numbers of live items and pairs before and after each test, which catches
 * leaks as well. The plain tests at the end cover iteration order and the associations themselves.
 */
#include "framework/base/cmbtree.h"
#include "framework/base/cmdictionary.h"
#include "framework/base/cmhashtable.h"
#include "framework/base/tests/dict_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The three dictionary kinds share one contract; each test runs on all three.
template <class D>
class DictKinds : public ::testing::Test
{
protected:
    // Notes the counts instead of assuming zero, so objects that live outside the test do not
    // disturb it.
    void SetUp() override
    {
        itemsBefore = CountedItem::alive;
        pairsBefore = CountedAssociation::alive;
    }
    // Runs when the locals of the test body are gone, so the objects in Held have been given back
    // by then.
    void TearDown() override
    {
        EXPECT_EQ(CountedItem::alive, itemsBefore);
        EXPECT_EQ(CountedAssociation::alive, pairsBefore);
    }

    // Made on the heap because the tests end its life with release.
    static D* make(int16_t mode)
    {
        auto* d = new D;
        d->ownership = mode;
        return d;
    }

    int32_t itemsBefore = 0;
    int32_t pairsBefore = 0;
};

using Kinds = ::testing::Types<CmDictionary, CmHashDictionary, CmBTreeDictionary>;
// Each TYPED_TEST below is built once for each kind, with TypeParam naming it.
TYPED_TEST_SUITE(DictKinds, Kinds);

// A key and a value that the test also holds: their counts show every
// reference the dictionary takes or gives back.
struct Held
{
    Held(int32_t k, int32_t v)
        : key(new HashedItem(k))
        , value(new HashedItem(v))
    {
    }
    // Both counts must be back at 1 here, so a test has to release or empty its dictionary before
    // its Held objects go out of scope. A copy of a Held would give the same references back
    // twice.
    ~Held()
    {
        EXPECT_EQ(key->getRefCount(), 1);
        EXPECT_EQ(value->getRefCount(), 1);
        key->decRef();
        value->decRef();
    }
    // The references a mode 1 dictionary takes over.
    void handOver()
    {
        key->incRef();
        value->incRef();
    }
    HashedItem* key;
    HashedItem* value;
};

TYPED_TEST(DictKinds, ModeOneRemoveReleasesKeyValueAndPairOnce)
{
    TypeParam* d = this->make(CmContainer::kTakesOver);
    Held a(1, 10), b(2, 20);
    a.handOver();
    b.handOver();
    auto* pair = new CountedAssociation(a.key, a.value);
    pair->incRef(); // ours, to watch it
    EXPECT_TRUE(d->add(pair));
    // Here the dictionary gets only key and value and makes the pair itself; the add above hands
    // it a finished pair.
    EXPECT_TRUE(d->add(b.key, b.value));

    // Removed by an equal key: the stored key goes, not the probe.
    HashedItem probe(1);
    EXPECT_TRUE(d->remove(&probe));
    EXPECT_EQ(probe.getRefCount(), 1);
    EXPECT_EQ(a.key->getRefCount(), 1);
    EXPECT_EQ(a.value->getRefCount(), 1);
    // The pair started at 1, went to 2 with our reference, and the removal gave back the one the
    // dictionary had taken over.
    EXPECT_EQ(pair->getRefCount(), 1);
    EXPECT_FALSE(d->remove(&probe));
    EXPECT_EQ(d->getCount(), 1);
    pair->decRef();
    d->release();
}

TYPED_TEST(DictKinds, ModeOneRemoveAllReleasesEachOnce)
{
    TypeParam* d = this->make(CmContainer::kTakesOver);
    std::vector<Held*> held;
    std::vector<CountedAssociation*> pairs;
    for (int32_t i = 0; i < 20; ++i) {
        held.push_back(new Held(i, 100 + i));
        held.back()->handOver();
        auto* pair = new CountedAssociation(held.back()->key, held.back()->value);
        pair->incRef();
        pairs.push_back(pair);
        // One reference of the pair goes to the dictionary; the extra one lets the test read the
        // count after the pair has been removed.
        ASSERT_TRUE(d->add(pair));
    }
    d->removeAll();
    EXPECT_EQ(d->getCount(), 0);
    EXPECT_EQ(d->ownership, CmContainer::kTakesOver);
    for (CountedAssociation* pair : pairs) {
        EXPECT_EQ(pair->getRefCount(), 1);
        pair->decRef();
    }
    // Deleting each Held checks that its key and value were released exactly once.
    for (Held* h : held)
        delete h;
    // Still the owner after emptying.
    auto* k = new HashedItem(1);
    auto* v = new HashedItem(2);
    EXPECT_TRUE(d->add(k, v));
    d->release();
}

TYPED_TEST(DictKinds, ReplaceValueReleasesOnlyTheOldValue)
{
    TypeParam* d = this->make(CmContainer::kTakesOver);
    Held a(1, 10);
    a.handOver();
    ASSERT_TRUE(d->add(a.key, a.value));
    auto* fresh = new HashedItem(11);
    fresh->incRef(); // ours; the other is handed over
    HashedItem probe(1);
    EXPECT_TRUE(d->replaceValue(&probe, fresh));
    // The old value falls from 2 to 1, the key stays at 2 because it remains in use, and fresh has
    // our reference and the dictionary's.
    EXPECT_EQ(a.value->getRefCount(), 1);
    EXPECT_EQ(a.key->getRefCount(), 2);
    EXPECT_EQ(fresh->getRefCount(), 2);
    EXPECT_EQ(d->valueFor(&probe), fresh);
    HashedItem absent(5);
    // The key is missing, so fresh is not taken and its count stays at 2.
    EXPECT_FALSE(d->replaceValue(&absent, fresh));
    // Replacing with the value already stored keeps it alive.
    fresh->incRef();
    // The count is 3 with the reference just handed over; releasing the old one brings it back to
    // 2.
    EXPECT_TRUE(d->replaceValue(&probe, fresh));
    EXPECT_EQ(fresh->getRefCount(), 2);
    d->removeAll();
    EXPECT_EQ(fresh->getRefCount(), 1);
    fresh->decRef();
    d->release();
}

TYPED_TEST(DictKinds, DuplicateKeyIsRefusedAndLeftToTheCaller)
{
    TypeParam* d = this->make(CmContainer::kTakesOver);
    Held a(1, 10);
    a.handOver();
    ASSERT_TRUE(d->add(a.key, a.value));
    {
        // The inner block makes the destructor of Held check at once that the refused key and
        // value were neither kept nor released.
        Held again(1, 99);
        EXPECT_FALSE(d->add(again.key, again.value));
        auto* pair = new CountedAssociation(again.key, again.value);
        EXPECT_FALSE(d->add(pair));
        // A refused pair is still ours to free; key and value are not touched by that and go with
        // their Held.
        pair->decRef();
    }
    HashedItem probe(1);
    EXPECT_EQ(d->valueFor(&probe), a.value);
    EXPECT_EQ(d->countOf(&probe), 1);
    EXPECT_EQ(d->getCount(), 1);
    // Only associations enter.
    HashedItem plain(3);
    // The casts choose the add that takes a single object, which has to turn away a plain item and
    // null.
    EXPECT_FALSE(d->add(static_cast<CmObject*>(&plain)));
    EXPECT_FALSE(d->add(static_cast<CmObject*>(nullptr)));
    d->release();
}

TYPED_TEST(DictKinds, SearchesGoByKey)
{
    TypeParam* d = this->make(CmContainer::kTakesOver);
    Held a(1, 10), b(2, 0);
    a.handOver();
    // Only the key is handed over. The pair is stored with a null value, so the value in b never
    // enters the dictionary.
    b.key->incRef();
    ASSERT_TRUE(d->add(a.key, a.value));
    ASSERT_TRUE(d->add(b.key, nullptr)); // a key with a null value
    HashedItem one(1), two(2), three(3);
    // lookup answers the stored key, findAssociation the pair and valueFor the value.
    EXPECT_EQ(d->lookup(&one), a.key);
    EXPECT_EQ(d->findAssociation(&one)->value, a.value);
    EXPECT_EQ(d->valueFor(&two), nullptr);
    EXPECT_TRUE(d->contains(&two));
    EXPECT_EQ(d->valueFor(&three), nullptr);
    EXPECT_FALSE(d->contains(&three));
    EXPECT_EQ(d->lookup(nullptr), nullptr);
    EXPECT_FALSE(d->contains(nullptr));
    EXPECT_TRUE(d->remove(&two));
    EXPECT_EQ(b.key->getRefCount(), 1);
    d->release();
}

TYPED_TEST(DictKinds, ModeZeroFreesPairsButNotKeysOrValues)
{
    TypeParam* d = this->make(CmContainer::kNotOwned);
    Held a(1, 10), b(2, 20), c(3, 30);
    auto* pair = new CountedAssociation(a.key, a.value);
    EXPECT_TRUE(d->add(pair));
    EXPECT_TRUE(d->add(b.key, b.value));
    EXPECT_TRUE(d->add(c.key, c.value));
    EXPECT_EQ(a.key->getRefCount(), 1);
    EXPECT_TRUE(d->remove(a.key));
    // The pair was handed over and is gone with the removal, even though key and value do not
    // belong to the dictionary.
    EXPECT_EQ(CountedAssociation::alive, this->pairsBefore);
    auto* fresh = new HashedItem(21);
    EXPECT_TRUE(d->replaceValue(b.key, fresh));
    // The old value keeps its count of 1: this mode neither took a reference nor gives one back.
    EXPECT_EQ(b.value->getRefCount(), 1);
    d->removeAll();
    EXPECT_EQ(d->ownership, CmContainer::kNotOwned);
    // Only after removeAll, since the dictionary named fresh without holding a reference to it.
    fresh->decRef();
    d->release();
}

TYPED_TEST(DictKinds, ModeTwoAddsItsOwnReferences)
{
    TypeParam* d = this->make(CmContainer::kRetains);
    Held a(1, 10), b(2, 20);
    auto* pair = new CountedAssociation(a.key, a.value);
    EXPECT_TRUE(d->add(pair));
    // One reference is ours and one the dictionary's, in contrast to taking over, where ours would
    // have passed to it.
    EXPECT_EQ(pair->getRefCount(), 2);
    EXPECT_TRUE(d->add(b.key, b.value));
    EXPECT_EQ(a.key->getRefCount(), 2);
    EXPECT_EQ(b.value->getRefCount(), 2);
    EXPECT_TRUE(d->remove(a.key));
    EXPECT_EQ(pair->getRefCount(), 1);
    // Frees the pair, as the dictionary gave up its reference when the key was removed.
    pair->decRef();
    auto* fresh = new HashedItem(21);
    EXPECT_TRUE(d->replaceValue(b.key, fresh));
    // The new value gains a reference and the old one loses its own, so fresh is at 2 and the old
    // value back at 1.
    EXPECT_EQ(fresh->getRefCount(), 2);
    EXPECT_EQ(b.value->getRefCount(), 1);
    d->removeAll();
    EXPECT_EQ(d->ownership, CmContainer::kRetains);
    EXPECT_EQ(b.key->getRefCount(), 1);
    EXPECT_EQ(fresh->getRefCount(), 1);
    fresh->decRef();
    d->release();
}

TYPED_TEST(DictKinds, RemoveCurrentAndRemoveAtGiveThePairBackAndLeaveKeyAndValue)
{
    for (int16_t mode : { CmContainer::kNotOwned, CmContainer::kTakesOver, CmContainer::kRetains }) {
        TypeParam* d = this->make(mode);
        Held a(1, 10), b(2, 20);
        ASSERT_TRUE(d->add(new CountedAssociation(a.key, a.value)));
        ASSERT_TRUE(d->add(new CountedAssociation(b.key, b.value)));
        // next moves on before the reference is dropped, and the pair survives because the
        // dictionary still holds it.
        if (mode == CmContainer::kRetains) {
            // The dictionary holds a reference of each pair besides ours.
            CmIterator* it = d->newIterator();
            while (!it->isDone())
                it->next()->decRef();
            delete it;
        }
        CmIterator* it = d->newIterator();
        auto* first = static_cast<CmAssociation*>(it->current());
        // The kinds iterate in different orders, so the first pair may be either one; the check at
        // the end accepts both.
        CmObject* firstKey = first->key;
        EXPECT_TRUE(d->removeCurrent(*it));
        delete it;
        // One pair is left, at position 0; the second call finds the dictionary empty and must
        // answer false.
        EXPECT_TRUE(d->removeAt(0));
        EXPECT_FALSE(d->removeAt(0));
        EXPECT_EQ(d->getCount(), 0);
        EXPECT_EQ(CountedAssociation::alive, this->pairsBefore) << mode;
        // Keys and values stay with whoever had them.
        if (mode == CmContainer::kRetains) {
            // The references added to keys and values stay behind after these two removals, so the
            // test gives them back; otherwise Held would find a count of 2. In the other modes the
            // counts never rose.
            for (Held* h : { &a, &b }) {
                h->key->decRef();
                h->value->decRef();
            }
        }
        EXPECT_TRUE(firstKey == a.key || firstKey == b.key);
        d->release();
    }
}

TYPED_TEST(DictKinds, CopiesNeverShareAPair)
{
    for (int16_t mode : { CmContainer::kNotOwned, CmContainer::kTakesOver, CmContainer::kRetains }) {
        Held a(1, 10), b(2, 20);
        TypeParam* d = this->make(mode);
        // Only this mode uses up references, so only here are extra ones made for it.
        if (mode == CmContainer::kTakesOver) {
            a.handOver();
            b.handOver();
        }
        ASSERT_TRUE(d->add(a.key, a.value));
        ASSERT_TRUE(d->add(new CountedAssociation(b.key, b.value)));
        // Drops the creation reference of the pair made above, so the dictionary's is the last
        // one.
        if (mode == CmContainer::kRetains)
            d->findAssociation(b.key)->decRef();

        // Copies in three ways: by constructor, by clone and by assignment. The assigned one
        // starts in kNotOwned, so the loop also shows that the mode is copied.
        TypeParam* copied = new TypeParam(*d);
        auto* cloned = static_cast<TypeParam*>(d->clone());
        TypeParam* assigned = this->make(CmContainer::kNotOwned);
        *assigned = *d;
        for (TypeParam* c : { copied, cloned, assigned }) {
            EXPECT_EQ(c->ownership, mode);
            EXPECT_EQ(c->getCount(), 2);
            // Each copy has its own association, even where key and value are the same objects.
            EXPECT_NE(c->findAssociation(b.key), d->findAssociation(b.key));
            auto* v = cmCast<CountedItem>(c->valueFor(b.key));
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->value, 20);
            // Mode 1 copies own clones; the others name the same objects.
            EXPECT_EQ(v == b.value, mode != CmContainer::kTakesOver);
        }
        // Emptying one must leave the others whole.
        d->release();
        // The source is gone by now; a copy that shared its pairs would be left with dead ones.
        EXPECT_EQ(copied->valueFor(a.key) != nullptr, true);
        copied->removeAll();
        EXPECT_TRUE(cloned->contains(a.key));
        cloned->release();
        copied->release();
        assigned->release();
    }
}

TYPED_TEST(DictKinds, CountOfAndContainerSearches)
{
    TypeParam* d = this->make(CmContainer::kTakesOver);
    // The objects go in straight from new; the dictionary owns them and the fixture's count shows
    // whether they were freed.
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(d->add(new HashedItem(i), new HashedItem(10 * i)));
    HashedItem three(3), nine(9);
    EXPECT_EQ(d->countOf(&three), 1);
    EXPECT_EQ(d->countOf(&nine), 0);
    EXPECT_EQ(d->getCount(), 5);
    // Every element is an association.
    CmIterator* it = d->newIterator();
    int32_t n = 0;
    while (!it->isDone()) {
        EXPECT_NE(cmCast<CmAssociation>(it->next()), nullptr);
        ++n;
    }
    delete it;
    EXPECT_EQ(n, 5);
    d->release();
}

TEST(DictDictionary, IteratesInInsertionOrderAndFindsKeysOfValues)
{
    CmDictionary d;
    d.ownership = CmContainer::kTakesOver;
    // Keys 3, 1, 2 carry the values 30, 10, 20, and the walk must give them in just this order.
    for (int32_t k : { 3, 1, 2 })
        d.add(new HashedItem(k), new HashedItem(10 * k));
    std::vector<int32_t> keys;
    CmIterator* it = d.newIterator();
    while (!it->isDone())
        keys.push_back(static_cast<CountedItem*>(static_cast<CmAssociation*>(it->next())->key)->value);
    delete it;
    EXPECT_EQ(keys, (std::vector<int32_t> { 3, 1, 2 }));
    HashedItem twenty(20), fifty(50);
    // keyOf goes from value to key and compares by equality: twenty is another object than the
    // stored value, yet it leads to key 2.
    EXPECT_EQ(static_cast<CountedItem*>(d.keyOf(&twenty))->value, 2);
    EXPECT_EQ(d.keyOf(&fifty), nullptr);
}

TEST(DictBTreeDictionary, IteratesInKeyOrder)
{
    CmBTreeDictionary d;
    d.ownership = CmContainer::kTakesOver;
    std::vector<int32_t> inserted { 5, 3, 9, 1, 7, 2, 8, 6, 4, 0 };
    for (int32_t k : inserted)
        ASSERT_TRUE(d.add(new HashedItem(k), new HashedItem(10 * k)));
    std::vector<int32_t> keys;
    CmIterator* it = d.newIterator();
    while (!it->isDone())
        keys.push_back(static_cast<CountedItem*>(static_cast<CmAssociation*>(it->next())->key)->value);
    delete it;
    // Sorted only now, after the keys went in unsorted, to give the order the walk should have
    // had.
    std::sort(inserted.begin(), inserted.end());
    EXPECT_EQ(keys, inserted);
}

TEST(DictAssociation, EqualOrderedAndHashedByKey)
{
    HashedItem k1(1), k1b(1), k2(2);
    // The keys of a and b are two objects of equal value, and their values differ, so equality can
    // only come from the keys.
    CmAssociation a(&k1, nullptr), b(&k1b, &k2), c(&k2, nullptr), keyless;
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_FALSE(a.isEqual(&k1)); // not an association
    EXPECT_LT(a.compare(&c), 0);
    EXPECT_GT(c.compare(&a), 0);
    // The hash is passed on to the key, so pairs with equal keys land in the same place.
    EXPECT_EQ(a.hash(7), k1.hash(7));
    // Without a key it equals nothing, compares below everything and hashes
    // by its own address.
    EXPECT_FALSE(keyless.isEqual(&keyless));
    EXPECT_FALSE(a.isEqual(&keyless));
    EXPECT_EQ(keyless.compare(&a), -1);
    // The qualified call goes past the override to the hash of the base class.
    EXPECT_EQ(keyless.hash(1000), keyless.CmObject::hash(1000));
}

TEST(DictAssociation, CopiesCloneKeyAndValue)
{
    int32_t before = CountedItem::alive;
    {
        HashedItem k(1), v(2);
        CmAssociation a(&k, &v);
        CmAssociation copy(a);
        EXPECT_NE(copy.key, &k);
        EXPECT_TRUE(copy.key->isEqual(&k));
        // Two originals and two clones.
        EXPECT_EQ(CountedItem::alive, before + 4);
        CmAssociation halfEmpty(&k, nullptr);
        CmAssociation other(halfEmpty);
        EXPECT_EQ(other.value, nullptr);
        // The clones belong to nobody else, so the test releases them; other has a null value and
        // only a key to give back.
        copy.key->decRef();
        copy.value->decRef();
        other.key->decRef();
        // The association never gives back what it holds.
        EXPECT_EQ(k.getRefCount(), 1);
    }
    // Checked outside the block, when the stack items are gone too.
    EXPECT_EQ(CountedItem::alive, before);
}

} // namespace
