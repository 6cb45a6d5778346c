#include "framework/base/cmhashtable.h"

#include "framework/base/cmdictionaryops.h"
#include "framework/base/cmlistwalk.h"

#include <vector>

CM_IMPLEMENT_CLASS(CmHashTable, CmContainer)
CM_IMPLEMENT_CLASS(CmHashDictionary, CmHashTable)

struct CmHashNode
{
    CmHashNode* next = nullptr;
    CmObject* element = nullptr;
};

namespace {

using Chain = CmListWalk<CmHashNode>;

} // namespace

template <>
void CmHashCursor::first(const CmHashTable& t)
{
    node = nullptr;
    for (index = 0; index < t.size; ++index)
        if (t.buckets[index].count != 0) {
            node = t.buckets[index].head;
            return;
        }
}

template <>
void CmHashCursor::last(const CmHashTable& t)
{
    node = nullptr;
    for (index = t.size - 1; index >= 0; --index)
        if (t.buckets[index].count != 0) {
            node = t.buckets[index].tail;
            return;
        }
}

template <>
void CmHashCursor::forward(const CmHashTable& t)
{
    node = node->next;
    if (node)
        return;
    while (++index < t.size)
        if (t.buckets[index].count != 0) {
            node = t.buckets[index].head;
            return;
        }
}

template <>
void CmHashCursor::back(const CmHashTable& t)
{
    CmHashNode* head = t.buckets[index].head;
    if (node != head) {
        node = Chain { head }.before(node);
        return;
    }
    node = nullptr;
    while (--index >= 0)
        if (t.buckets[index].count != 0) {
            node = t.buckets[index].tail;
            return;
        }
}

template <>
CmObject* CmHashCursor::element() const
{
    return node->element;
}

template class CmCursorIterator<CmHashTable, CmHashCursor>;

CmHashTable::CmHashTable(int32_t bucketCount)
{
    makeBuckets(bucketCount);
}

CmHashTable::CmHashTable(const CmHashTable& other)
    : CmContainer()
{
    makeBuckets(other.size);
    copyFrom(other);
}

CmHashTable::CmHashTable(const CmContainer& other)
{
    makeBuckets(other.getCount());
    copyFrom(other);
}

CmHashTable& CmHashTable::operator=(const CmHashTable& other)
{
    if (&other == this)
        return *this;
    removeAll();
    delete[] buckets;
    buckets = nullptr;
    elementCount = 0;
    makeBuckets(other.size);
    copyFrom(other);
    return *this;
}

CmHashTable::~CmHashTable()
{
    freeChains(true);
    delete[] buckets;
}

void CmHashTable::makeBuckets(int32_t n)
{
    size = n > 0 ? n : 0;
    buckets = size > 0 ? new CmHashBucket[size]() : nullptr;
}

void CmHashTable::freeChains(bool release)
{
    // Detached before any release, so that a release reaching back into the
    // table finds it empty.
    std::vector<CmHashNode*> chains;
    for (int32_t b = 0; b < size; ++b) {
        if (buckets[b].head)
            chains.push_back(buckets[b].head);
        buckets[b] = CmHashBucket {};
    }
    elementCount = 0;
    for (CmHashNode* n : chains)
        while (n) {
            CmHashNode* following = n->next;
            if (release)
                releaseElement(n->element);
            delete n;
            n = following;
        }
}

int32_t CmHashTable::bucketOf(const CmObject* object) const
{
    // Kept in range even for a hash that answers outside it.
    return int32_t(object->hash(uint32_t(size)) % uint32_t(size));
}

bool CmHashTable::add(CmObject* element)
{
    if (!element)
        return false;
    if (size == 0)
        rehash(1);
    CmHashBucket& b = buckets[bucketOf(element)];
    cmChainAppend(b.head, b.tail, new CmHashNode { nullptr, element });
    ++b.count;
    ++elementCount;
    retainElement(element);
    return true;
}

bool CmHashTable::removeFromBucket(int32_t bucket, CmObject* element, bool release)
{
    CmHashBucket& b = buckets[bucket];
    CmHashNode* n = cmChainUnlink(b.head, b.tail, element);
    if (!n)
        return false;
    --b.count;
    --elementCount;
    delete n;
    if (release)
        releaseElement(element);
    return true;
}

bool CmHashTable::removeElement(CmObject* element)
{
    if (!element)
        return false;
    for (int32_t b = 0; b < size; ++b)
        if (removeFromBucket(b, element, true))
            return true;
    return false;
}

bool CmHashTable::remove(CmObject* object)
{
    if (!object || size == 0)
        return false;
    int32_t b = bucketOf(object);
    CmHashNode* n = Chain { buckets[b].head }.findEqual(object);
    return n && removeFromBucket(b, n->element, true);
}

bool CmHashTable::removeCurrent(CmIterator& iterator)
{
    return removeElement(iterator.current());
}

bool CmHashTable::removeAt(int32_t position)
{
    return removeElement(at(position));
}

void CmHashTable::removeAll()
{
    freeChains(true);
}

CmObject* CmHashTable::lookup(const CmObject* object) const
{
    if (!object || size == 0)
        return nullptr;
    CmHashNode* n = Chain { buckets[bucketOf(object)].head }.findEqual(object);
    return n ? n->element : nullptr;
}

bool CmHashTable::contains(const CmObject* object) const
{
    return lookup(object) != nullptr;
}

bool CmHashTable::containsPointer(const CmObject* object) const
{
    if (!object || size == 0)
        return false;
    return Chain { buckets[bucketOf(object)].head }.findPointer(object) != nullptr;
}

int32_t CmHashTable::countOf(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t count = 0;
    CmHashTableIterator it(*this);
    while (!it.isDone())
        if (it.next()->isEqual(object))
            ++count;
    return count;
}

CmIterator* CmHashTable::newIterator() const
{
    return new CmHashTableIterator(*this);
}

bool CmHashTable::rehash(int32_t n)
{
    if (n < 1)
        n = 1;
    auto* fresh = new CmHashBucket[n]();
    int32_t moved = 0;
    for (int32_t b = 0; b < size; ++b) {
        CmHashNode* node = buckets[b].head;
        while (node) {
            CmHashNode* following = node->next;
            node->next = nullptr;
            CmHashBucket& target = fresh[node->element->hash(uint32_t(n)) % uint32_t(n)];
            cmChainAppend(target.head, target.tail, node);
            ++target.count;
            ++moved;
            node = following;
        }
    }
    delete[] buckets;
    buckets = fresh;
    size = n;
    elementCount = moved;
    return true;
}

template class CmDictionaryOf<CmHashTable, CmHashTableIterator>;

CmHashDictionary::CmHashDictionary(int32_t bucketCount)
    : CmDictionaryOf(bucketCount)
{
}

CmHashDictionary::CmHashDictionary(const CmHashDictionary& other)
    : CmDictionaryOf(other.getSize())
{
    copyFrom(other);
}

CmHashDictionary& CmHashDictionary::operator=(const CmHashDictionary& other)
{
    CmHashTable::operator=(other);
    return *this;
}
