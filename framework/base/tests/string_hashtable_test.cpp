/*
 * Tests the chained hash table, its iterator and the dictionary built on it. The hash function is
 * a member set after construction, and until then the table takes nothing. A simple modulo hash
 * makes bucket and chain positions predictable, so whole walks can be compared with lists. Failed
 * lookups and finished iterators yield one null element owned by the table, and since it is
 * returned by reference, a caller can write to it to choose what a miss returns.
 */
#include "framework/base/cmthashtable.h"
#include "framework/base/tests/string_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pair = CmTAssociation<int32_t, int32_t>;
using Dictionary = CmTHashDictionary<int32_t, int32_t>;

// Stays within 0 to n - 1 for keys that are not negative, which is what the tests use: key 4 in 3
// buckets goes to bucket 1.
int32_t byKey(const Pair* e, int32_t n)
{
    return e->key % n;
}

// n is the first index past the last bucket, the closest wrong value.
int32_t outOfRange(const Pair*, int32_t n)
{
    return n;
}

// Goes through the base class interface, so the table chooses the iterator; the caller owns it and
// deletes it.
std::vector<std::pair<int32_t, int32_t>> walk(const CmTContainer<Pair>& table)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    CmTIterator<Pair>* it = table.newIterator();
    while (!it->isDone()) {
        // next returns the current element and then moves on, so the first call gives the first
        // element.
        const Pair& p = it->next();
        out.emplace_back(p.key, p.value);
    }
    delete it;
    return out;
}

std::vector<std::pair<int32_t, int32_t>> walkBack(const CmTHashTable<Pair>& table)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    CmTHashTableIterator<Pair> it(table);
    // A new iterator stands at the first element and must be moved before it can go backwards.
    it.last();
    while (!it.isDone()) {
        const Pair& p = it.previous();
        out.emplace_back(p.key, p.value);
    }
    return out;
}

// Three buckets: keys 0, 3 and 6 share bucket 0, 1 and 4 share bucket 1.
Dictionary* filled()
{
    auto* d = new Dictionary(3);
    // Must come before the adds, which would otherwise all be refused.
    d->hashFunction = byKey;
    for (auto [k, v] : { std::pair { 4, 40 }, { 0, 1 }, { 1, 10 }, { 3, 30 }, { 0, 2 } })
        d->add(Pair(k, v));
    // On the heap; the caller takes ownership.
    return d;
}

} // namespace

TEST(CmTHashTable, BucketCountIsAtLeastOne)
{
    for (int32_t n : { 0, -5 }) {
        CmTHashTable<Pair> t(n);
        EXPECT_EQ(t.getSize(), 1);
    }
    CmTHashTable<Pair> t(17);
    EXPECT_EQ(t.getSize(), 17);
    EXPECT_EQ(t.getCount(), 0);
    EXPECT_TRUE(t.isEmpty());
}

TEST(CmTHashTable, NothingWithoutAHashFunction)
{
    CmTHashTable<Pair> t(5);
    Pair p(1, 1);
    EXPECT_FALSE(t.add(p));
    EXPECT_FALSE(t.remove(p));
    EXPECT_FALSE(t.contains(p));
    Pair* found = t.lookup(p);
    // A miss is not reported as a null pointer, so callers cannot detect it by testing for one.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, t.lookup(Pair(2, 2))); // the null element
    EXPECT_EQ(t.countOf(p), 0);
    EXPECT_TRUE(walk(t).empty());
    EXPECT_EQ(t.getCount(), 0);
}

TEST(CmTHashTable, AnIndexOutsideTheTableIsRefused)
{
    CmTHashTable<Pair> t(5);
    t.hashFunction = outOfRange;
    EXPECT_FALSE(t.add(Pair(1, 1)));
    EXPECT_FALSE(t.contains(Pair(1, 1)));
    EXPECT_EQ(t.getCount(), 0);
}

TEST(CmTHashTable, NewInstanceIsAPlainEmptyTable)
{
    std::unique_ptr<Dictionary> d(filled());
    std::unique_ptr<CmTHashTable<Pair>> fresh(d->newInstance());
    // 10 is the default size; the 3 buckets of the source are not taken over.
    EXPECT_EQ(fresh->getSize(), 10);
    EXPECT_TRUE(fresh->isEmpty());
    EXPECT_EQ(dynamic_cast<Dictionary*>(fresh.get()), nullptr);
    // The hash function is not taken over either, so the new table refuses elements until it is
    // given one.
    EXPECT_FALSE(fresh->add(Pair(1, 1)));
}

TEST(CmTHashTable, WalkGoesBucketByBucketInInsertionOrder)
{
    std::unique_ptr<Dictionary> d(filled());
    using V = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(walk(*d), (V { { 0, 1 }, { 3, 30 }, { 0, 2 }, { 4, 40 }, { 1, 10 } }));
    EXPECT_EQ(walkBack(*d), (V { { 1, 10 }, { 4, 40 }, { 0, 2 }, { 3, 30 }, { 0, 1 } }));
    EXPECT_EQ(d->getCount(), 5);
    EXPECT_EQ(d->at(3).key, 4);
    // An index past the end gives the same null element as a failed lookup.
    EXPECT_EQ(&d->at(5), d->lookup(Pair(99, 0)));

    CmTHashTableIterator<Pair> it(*d);
    while (!it.isDone())
        it.next();
    // Going past the end is allowed: the iterator stays done, and next, current and previous all
    // give the null element until first puts it back.
    Pair& null = it.next();
    EXPECT_TRUE(it.isDone());
    EXPECT_EQ(&null, &it.current());
    EXPECT_EQ(&null, &it.previous());
    it.first();
    EXPECT_EQ(it.current().value, 1);
}

TEST(CmTHashTable, EqualElementsAreAllKept)
{
    std::unique_ptr<Dictionary> d(filled());
    // Elements are equal when their keys are, so the value in the probe does not matter.
    EXPECT_EQ(d->countOf(Pair(0, 0)), 2);
    EXPECT_EQ(d->lookup(Pair(0, 0))->value, 1); // the earlier one
    EXPECT_TRUE(d->remove(Pair(0, 0)));
    EXPECT_EQ(d->lookup(Pair(0, 0))->value, 2);
    EXPECT_EQ(d->getCount(), 4);
    EXPECT_EQ(d->countOf(Pair(0, 0)), 1);
}

TEST(CmTHashTable, RemoveKeepsChainsLinked)
{
    // Head, middle and tail of one chain, then a new add behind the tail.
    struct Case
    {
        int32_t key;
        std::vector<std::pair<int32_t, int32_t>> after;
    } cases[] = {
        { 0, { { 3, 30 }, { 6, 60 }, { 9, 90 } } },
        { 3, { { 0, 1 }, { 6, 60 }, { 9, 90 } } },
        { 6, { { 0, 1 }, { 3, 30 }, { 9, 90 } } },
    };
    for (const Case& c : cases) {
        Dictionary d(3);
        d.hashFunction = byKey;
        d.add(Pair(0, 1));
        d.add(Pair(3, 30));
        d.add(Pair(6, 60));
        EXPECT_TRUE(d.removeKey(c.key));
        // Lands in the same bucket, as 9 % 3 = 0. It would be lost or misplaced if the removal had
        // left a wrong tail or a broken link.
        d.add(Pair(9, 90));
        EXPECT_EQ(walk(d), c.after) << c.key;
        EXPECT_FALSE(d.removeKey(c.key));
    }
    Dictionary d(3);
    d.hashFunction = byKey;
    d.add(Pair(0, 1));
    EXPECT_TRUE(d.removeKey(0));
    d.add(Pair(3, 30)); // the bucket's tail was cleared with its head
    EXPECT_EQ(walk(d), (std::vector<std::pair<int32_t, int32_t>> { { 3, 30 } }));
}

TEST(CmTHashTable, RemoveAtCountsInWalkOrder)
{
    std::unique_ptr<Dictionary> d(filled());
    EXPECT_FALSE(d->removeAt(-1));
    EXPECT_FALSE(d->removeAt(d->getCount()));
    EXPECT_EQ(d->getCount(), 5);
    // The higher index goes first, so that index 0 still means {0, 1} in the next call.
    EXPECT_TRUE(d->removeAt(3)); // {4, 40}, head of bucket 1
    EXPECT_TRUE(d->removeAt(0));
    using V = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(walk(*d), (V { { 3, 30 }, { 0, 2 }, { 1, 10 } }));
    EXPECT_EQ(d->getCount(), 3);

    Dictionary empty(3);
    empty.hashFunction = byKey;
    EXPECT_FALSE(empty.removeAt(0));
}

TEST(CmTHashTable, RemoveCurrentTakesTheEarliestEqualElement)
{
    std::unique_ptr<Dictionary> d(filled());
    CmTHashTableIterator<Pair> it(*d);
    it.next();
    it.next();
    ASSERT_EQ(it.current().value, 2); // the later of the two 0 keys
    // Removal goes by equality and not by position: the iterator stands on {0, 2}, but {0, 1}
    // comes first in the chain and is the one that goes.
    EXPECT_TRUE(d->removeCurrent(it));
    EXPECT_EQ(d->lookup(Pair(0, 0))->value, 2);

    // A done iterator removes an element equal to the null element.
    d->add(Pair(0, 5)); // the null element's key is 0 too
    CmTHashTableIterator<Pair> done(*d);
    done.last();
    // One step past the last element makes the iterator done.
    done.next();
    ASSERT_TRUE(done.isDone());
    EXPECT_TRUE(d->removeCurrent(done));
    EXPECT_EQ(d->countOf(Pair(0, 0)), 1);
}

TEST(CmTHashTable, RemoveAllKeepsTheBuckets)
{
    std::unique_ptr<Dictionary> d(filled());
    d->removeAll();
    EXPECT_TRUE(d->isEmpty());
    EXPECT_EQ(d->getSize(), 3);
    EXPECT_TRUE(walk(*d).empty());
    // Works without setting the hash function again, so removeAll leaves that in place too.
    EXPECT_TRUE(d->addEntry(7, 70));
    EXPECT_EQ(d->lookupValue(7), 70);
}

TEST(CmTHashTable, CopyHasTheSameBucketsFunctionAndOrder)
{
    std::unique_ptr<Dictionary> d(filled());
    // lookupValue returns a reference, so on a miss this writes into the null element.
    d->lookupValue(99) = -1; // the owner marks its null element
    Dictionary copy(*d);
    EXPECT_EQ(copy.getSize(), 3);
    EXPECT_EQ(copy.hashFunction, d->hashFunction);
    EXPECT_EQ(walk(copy), walk(*d));
    EXPECT_EQ(copy.lookupValue(99), 0); // a fresh null element
    // Another missing key shows the mark as well, since all misses share the one element.
    EXPECT_EQ(d->lookupValue(98), -1);
    copy.removeKey(4);
    EXPECT_TRUE(d->containsKey(4));
}

TEST(CmTHashTable, AppendAllAddsEveryElement)
{
    std::unique_ptr<Dictionary> d(filled());
    // A different bucket count, so each element has to be hashed anew; chains copied as they are
    // would put key 3 in the wrong bucket.
    Dictionary other(7);
    other.hashFunction = byKey;
    other.appendAll(*d);
    EXPECT_EQ(other.getCount(), 5);
    // Both elements with key 0 arrive: appendAll does not refuse a present key as addEntry does.
    EXPECT_EQ(other.countOf(Pair(0, 0)), 2);
}

TEST(CmTHashDictionary, KeysAreNeverReplaced)
{
    Dictionary d(4);
    d.hashFunction = byKey;
    EXPECT_TRUE(d.addEntry(5, 50));
    // Unlike add, addEntry refuses a key that is present and leaves the old value as it was.
    EXPECT_FALSE(d.addEntry(5, 51));
    EXPECT_EQ(d.lookupValue(5), 50);
    EXPECT_TRUE(d.containsKey(5));
    EXPECT_EQ(d.lookupValue(6), 0); // the null element's value
    EXPECT_TRUE(d.removeKey(5));
    EXPECT_FALSE(d.containsKey(5));
    EXPECT_EQ(d.getCount(), 0);
}

TEST(CmTHashDictionary, ConstStringKeysCompareTheirTexts)
{
    CmTHashDictionary<ConstString, ConstString> d(2048);
    d.hashFunction = cmTHashConstStringKey<ConstString>;
    char source[] = "Open";
    const char* translated = "Oeffnen";
    EXPECT_TRUE(d.addEntry(ConstString(source, -1), ConstString(translated, -1)));

    std::string other = "Open"; // another pointer, the same text
    ConstString found = d.lookupValue(ConstString(other.c_str(), -1));
    // Compares pointers: the stored value is handed back with the very text it was given.
    EXPECT_EQ(found.text, translated);
    EXPECT_EQ(d.lookupValue(ConstString("Close", -1)).text, nullptr);
    EXPECT_EQ(d.lookupValue(ConstString()).text, nullptr);

    // The key is a copy of the pointer, not of the characters.
    CmTHashTableIterator<CmTAssociation<ConstString, ConstString>> it(d);
    EXPECT_EQ(it.current().key.text, source);
}

TEST(CmTHashDictionary, ConstStringHash)
{
    using A = CmTAssociation<ConstString, int>;
    auto h = [](const char* t, int32_t n) {
        A a;
        a.key = ConstString(t, -1);
        return cmTHashConstStringKey<int>(&a, n);
    };
    EXPECT_EQ(h(nullptr, 2048), 0);
    EXPECT_EQ(h("", 2048), 0);
    EXPECT_EQ(h("A", 2048), 65);
    // 65 * 63 + 66 = 4161, and 4161 % 2048 = 65, the same bucket as "A" alone; the comparison of
    // the texts has to tell such keys apart.
    EXPECT_EQ(h("AB", 2048), (65 * 63 + 66) % 2048);
    // Signed bytes widened to 32 bits, unsigned arithmetic.
    EXPECT_EQ(h("\xFF", 2048), int32_t(uint32_t(-1) % 2048));
    // Only the first 30 characters count.
    std::string a(30, 'x'), b = a;
    a += "tail one";
    b += "other tail";
    EXPECT_EQ(h(a.c_str(), 2048), h(b.c_str(), 2048));
    EXPECT_EQ(h("A", 0), 0);
}

TEST(CmTHashDictionary, StringKeysFollowTheCaseFlag)
{
    CaseFlag flag;
    struct Entry
    {
        int id = 0;
    } one { 1 };
    CmTHashDictionary<FString, Entry*> d(10);
    d.hashFunction = cmTHashStringKey<Entry*>;
    // Makes a miss return nullptr, by writing through the reference to the null element's value.
    d.lookupValue(FString()) = nullptr;

    FTypes::setCaseSensitiveCompare(true);
    EXPECT_TRUE(d.addEntry(FString("Samples"), &one));
    EXPECT_EQ(d.lookupValue(FString("Samples")), &one);
    EXPECT_EQ(d.lookupValue(FString("SAMPLES")), nullptr);
    // Emptied before the flag changes, because the flag alters the hash: an entry added under the
    // old setting could sit in a bucket that is no longer searched.
    d.removeAll();

    FTypes::setCaseSensitiveCompare(false);
    EXPECT_TRUE(d.addEntry(FString("Samples"), &one));
    EXPECT_EQ(d.lookupValue(FString("SAMPLES")), &one);
    EXPECT_FALSE(d.addEntry(FString("samples"), &one));
    EXPECT_TRUE(d.removeKey(FString("sAmPlEs")));
    EXPECT_TRUE(d.isEmpty());
}

TEST(CmTHashDictionary, AddressKeys)
{
    int a = 0, b = 0;
    CmTHashDictionary<const void*, long> d(1000);
    d.hashFunction = cmTHashAddressKey<long>;
    EXPECT_TRUE(d.addEntry(&a, 16));
    EXPECT_TRUE(d.addEntry(&b, 32));
    EXPECT_EQ(d.lookupValue(&a), 16);
    EXPECT_EQ(d.lookupValue(&b), 32);
    CmTAssociation<const void*, long> probe;
    // Never dereferenced, just a number: 16 * 1003 = 16048. The expected 3 is 1003 % 1000, so the
    // address counts in units of 16; taken whole it would give 48.
    probe.key = reinterpret_cast<const void*>(uintptr_t(16 * 1003));
    EXPECT_EQ(cmTHashAddressKey<long>(&probe, 1000), 3);
    EXPECT_EQ(cmTHashAddressKey<long>(&probe, 0), 0);
}

TEST(CmTHashTable, StringElementsAreDestroyedWithTheTable)
{
    // Run under the leak check: every stored copy is freed.
    auto* d = new CmTHashDictionary<FString, FString>(2);
    d->hashFunction = cmTHashStringKey<FString>;
    for (const char* k : { "one", "two", "three", "four" })
        d->addEntry(FString(k), FString("value"));
    d->removeKey(FString("two"));
    EXPECT_STREQ(d->lookupValue(FString("three")).text(), "value");
    delete d;
}
