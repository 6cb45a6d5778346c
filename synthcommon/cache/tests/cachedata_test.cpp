/*
 * Checks that cache entries give back the references they take, order themselves by key, work in a
 * list and a tree together, and can be made by class name. The fixture starts one key and one data
 * object at a count of 1 and expects both back at 1 after the test body has destroyed its locals.
 * A leaked reference therefore fails a test even without count checks of its own.
 */
#include "framework/base/cmbtree.h"
#include "synthcommon/cache/cmcachedata.h"
#include "framework/base/cmilinkedlist.h"
#include "framework/core/fclassregistry.h"

#include <gtest/gtest.h>

namespace {

class TestKey : public FUnknownImplementation<synthcommon::IKey>
{
public:
    explicit TestKey(int32_t v)
        : value(v)
    {
    }
    synthcommon::IKey* share() override
    {
        addRef();
        return this;
    }
    // The cast is unchecked, so a TestKey may only be compared with another TestKey. Comparing
    // instead of subtracting cannot overflow: 4 against 9 answers -1.
    int32_t compare(synthcommon::IKey* other) override
    {
        int32_t o = static_cast<TestKey*>(other)->value;
        return value < o ? -1 : value > o ? 1 : 0;
    }
    uint32_t hash() override { return uint32_t(value); }
    int32_t value;
};

class TestData : public FUnknownImplementation<synthcommon::IData>
{
public:
    synthcommon::IData* share() override
    {
        addRef();
        return this;
    }
    bool receive(synthcommon::IData*) override { return false; }
};

struct Fixture : ::testing::Test
{
    ~Fixture() override
    {
        EXPECT_EQ(key->getRefCount(), 1);
        EXPECT_EQ(data->getRefCount(), 1);
        key->release();
        data->release();
    }
    TestKey* key = new TestKey(4);
    TestData* data = new TestData;
};

using DictCacheData = Fixture;

TEST_F(DictCacheData, CreateCopyAndDeleteLeaveCountsAsTheyWere)
{
    auto* entry = new CmCacheData(key, data);
    EXPECT_EQ(key->getRefCount(), 2);
    EXPECT_EQ(data->getRefCount(), 2);
    EXPECT_EQ(entry->getRefCount(), 1);
    EXPECT_EQ(entry->getNext(), nullptr);
    auto* copy = new CmCacheData(*entry);
    CmCacheData* clone = entry->clone();
    // The fixture, entry, copy and clone hold one reference each, which makes 4; the copies share
    // the key and data objects instead of duplicating them.
    EXPECT_EQ(key->getRefCount(), 4);
    EXPECT_EQ(data->getRefCount(), 4);
    EXPECT_EQ(clone->getKey(), key);
    EXPECT_EQ(clone->getData(), data);
    entry->release();
    copy->release();
    clone->release();
}

TEST_F(DictCacheData, EntryWithoutDataReleasesOnlyItsKey)
{
    {
        CmCacheData probe(key);
        EXPECT_EQ(probe.getData(), nullptr);
        EXPECT_EQ(key->getRefCount(), 2);
    }
    CmCacheData empty;
    EXPECT_EQ(empty.getKey(), nullptr);
}

TEST_F(DictCacheData, EqualAndOrderedByKey)
{
    // A second object with the value 4 shows that equality comes from the keys' compare, not from
    // their addresses.
    auto* sameValue = new TestKey(4);
    auto* higher = new TestKey(9);
    {
        CmCacheData a(key, data), b(sameValue), c(higher);
        EXPECT_TRUE(a.isEqual(&b));
        EXPECT_EQ(a.compare(&b), 0);
        EXPECT_FALSE(a.isEqual(&c));
        EXPECT_LT(a.compare(&c), 0);
        EXPECT_GT(c.compare(&a), 0);
        // Entries without a key, and other objects, equal nothing.
        CmCacheData keyless;
        EXPECT_FALSE(a.isEqual(&keyless));
        EXPECT_FALSE(keyless.isEqual(&a));
        CmIDLink plain;
        EXPECT_FALSE(a.isEqual(&plain));
    }
    sameValue->release();
    higher->release();
}

// The least-recently-used cache's use: entries in a recency list and a
// B-tree, both adding references of their own.
TEST_F(DictCacheData, CacheBookkeepingGivesEveryReferenceBack)
{
    CmIDLinkedList recency;
    recency.ownership = CmContainer::kRetains;
    CmBTree index;
    index.ownership = CmContainer::kRetains;
    auto* other = new TestKey(2);
    for (synthcommon::IKey* k : { static_cast<synthcommon::IKey*>(key), static_cast<synthcommon::IKey*>(other) }) {
        auto* entry = new CmCacheData(k, data);
        index.add(entry);
        recency.prepend(entry);
        entry->release(); // the request's own reference
    }
    // The fixture's reference plus one for each of the two entries; the containers retain entries,
    // not data.
    EXPECT_EQ(data->getRefCount(), 3);

    // A request finds the stored entry through a temporary one and moves it
    // to the front.
    CmCacheData request(key);
    auto* stored = static_cast<CmCacheData*>(index.lookup(&request));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getData(), data);
    EXPECT_FALSE(recency.removeEqual(&request)); // not in the list itself
    // Holds the entry across the move, as the list gives up its own reference on removal.
    stored->incRef();
    EXPECT_TRUE(recency.removeEqual(stored));
    recency.prepend(stored);
    stored->decRef();
    // The request was never linked, so index 0 comes from matching keys.
    EXPECT_EQ(recency.getIndex(&request), 0);

    // Evicting the least recently used entry.
    auto* evicted = static_cast<CmCacheData*>(recency.removeLast());
    // Keys went in as 4, then 2, and 4 has moved to the front, so the last entry is the one for 2.
    // The list's reference came along with removeLast and is released only after the index has let
    // go.
    EXPECT_TRUE(index.remove(evicted));
    evicted->release();
    EXPECT_EQ(index.getCount(), 1);
    EXPECT_EQ(other->getRefCount(), 1);
    recency.removeAll();
    index.removeAll();
    other->release();
}

TEST(CacheDataClass, RegisteredUnderTheDoublyLinkedLink)
{
    const FClassRegistry::FClassWrapper* c = FClassRegistry::findClass("CmCacheData");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->getParent(), nullptr);
    EXPECT_STREQ(c->getParent()->getName(), "CmIDLink");
    CmObject* o = FClassRegistry::createInstance("CmCacheData");
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->getClassName(), "CmCacheData");
    o->release();
}

} // namespace
