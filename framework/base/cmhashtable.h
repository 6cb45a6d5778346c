#pragma once
#include "framework/base/cmassociation.h"
#include "framework/base/cmcontainer.h"
#include "framework/base/cmcursoriterator.h"
#include "framework/base/cmdictionaryof.h"

#include <cstdint>

class CmHashTable;
// A chain node, owned by its table.
struct CmHashNode;

// One bucket: a chain in insertion order.
struct CmHashBucket
{
    int32_t count = 0;
    CmHashNode* head = nullptr;
    CmHashNode* tail = nullptr;
};

// Where a walk stands in a table: a node of a chain and the bucket (index) of
// that chain; it steps through the chain, then on to the next bucket that
// holds any.
using CmHashCursor = CmPositionCursor<CmHashTable, CmHashNode>;

// Walks a table bucket by bucket, each chain in insertion order. Not told of
// changes: after removeCurrent it may only be repositioned or deleted.
using CmHashTableIterator = CmCursorIterator<CmHashTable, CmHashCursor>;

// A table of CmObject pointers spread over a fixed number of buckets by each
// element's hash and searched by the stored elements' isEqual. Equal elements
// may be stored more than once. getSize answers the bucket count, getCount
// the number of elements; at() counts positions only below the bucket count.
// The table never grows by itself (a table made without buckets gets one on
// its first add). An element's hash must not change while it is stored.
// One thread at a time.
class CmHashTable : public CmContainer
{
    CM_DECLARE_CLASS(CmHashTable, CmContainer)
public:
    // Below 1, no buckets.
    explicit CmHashTable(int32_t bucketCount = 10);
    CmHashTable(const CmHashTable& other);
    // As many buckets as the other holds elements.
    explicit CmHashTable(const CmContainer& other);
    CmHashTable& operator=(const CmHashTable& other);
    ~CmHashTable() override;

    int32_t getCount() const override { return elementCount; }
    bool isEmpty() const override { return elementCount == 0; }
    bool add(CmObject* element) override;
    // The first stored element of the object's bucket equal to it, which may
    // be another object than the one given.
    bool remove(CmObject* object) override;
    // By address, searching the buckets upwards.
    bool removeCurrent(CmIterator& iterator) override;
    bool removeAt(int32_t position) override;
    void removeAll() override;
    CmObject* lookup(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    bool containsPointer(const CmObject* object) const override;
    // Over the whole table.
    int32_t countOf(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    // Spreads the elements over n buckets (at least 1), keeping their order
    // within each new bucket.
    bool rehash(int32_t n);

protected:
    // The bucket the object names now; the table has buckets.
    int32_t bucketOf(const CmObject* object) const;
    // Unlinks the very element from the bucket, releasing it when asked.
    bool removeFromBucket(int32_t bucket, CmObject* element, bool release);
    // By address, searching the buckets upwards.
    bool removeElement(CmObject* element);

private:
    friend CmHashCursor;

    void makeBuckets(int32_t n);
    void freeChains(bool release);

    int32_t elementCount = 0;
    CmHashBucket* buckets = nullptr;
};

extern template class CmCursorIterator<CmHashTable, CmHashCursor>;

// A hash table of associations with unique keys, hashed and matched by key.
// Keys, values and associations follow the rules of CmDictionary
// (cmdictionary.h). One thread at a time.
class CmHashDictionary : public CmDictionaryOf<CmHashTable, CmHashTableIterator>
{
    CM_DECLARE_CLASS(CmHashDictionary, CmHashTable)
public:
    explicit CmHashDictionary(int32_t bucketCount = 10);
    CmHashDictionary(const CmHashDictionary& other);
    CmHashDictionary& operator=(const CmHashDictionary& other);

protected:
    // By address, through every bucket.
    bool unlinkPair(CmObject* pair) override { return removeElement(pair); }
    // Through the bucket its key names.
    bool unlinkFound(CmObject* pair) override { return removeFromBucket(bucketOf(pair), pair, true); }
};
