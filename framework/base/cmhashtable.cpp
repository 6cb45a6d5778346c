#include "framework/base/cmhashtable.h"

#include <vector>

CM_IMPLEMENT_CLASS(CmHashTable, CmContainer)
CM_IMPLEMENT_CLASS(CmHashDictionary, CmHashTable)

struct CmHashNode
{
    CmHashNode* next = nullptr;
    CmObject* element = nullptr;
};

CmHashTableIterator::CmHashTableIterator(const CmHashTable& walked)
    : CmIterator(&walked)
{
    first();
}

const CmHashTable& CmHashTableIterator::table() const
{
    return *static_cast<const CmHashTable*>(container);
}

void CmHashTableIterator::first()
{
    const CmHashTable& t = table();
    node = nullptr;
    for (bucket = 0; bucket < t.size; ++bucket)
        if (t.buckets[bucket].count != 0) {
            node = t.buckets[bucket].head;
            return;
        }
}

void CmHashTableIterator::last()
{
    const CmHashTable& t = table();
    node = nullptr;
    for (bucket = t.size - 1; bucket >= 0; --bucket)
        if (t.buckets[bucket].count != 0) {
            node = t.buckets[bucket].tail;
            return;
        }
}

CmObject* CmHashTableIterator::next()
{
    if (!node)
        return nullptr;
    CmObject* e = node->element;
    node = node->next;
    if (!node) {
        const CmHashTable& t = table();
        while (++bucket < t.size)
            if (t.buckets[bucket].count != 0) {
                node = t.buckets[bucket].head;
                break;
            }
    }
    return e;
}

CmObject* CmHashTableIterator::previous()
{
    if (!node)
        return nullptr;
    CmObject* e = node->element;
    const CmHashTable& t = table();
    CmHashNode* head = t.buckets[bucket].head;
    if (node == head) {
        node = nullptr;
        while (--bucket >= 0)
            if (t.buckets[bucket].count != 0) {
                node = t.buckets[bucket].tail;
                break;
            }
    } else {
        CmHashNode* before = head;
        while (before && before->next != node)
            before = before->next;
        node = before;
    }
    return e;
}

CmObject* CmHashTableIterator::current() const
{
    return node ? node->element : nullptr;
}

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
    auto* n = new CmHashNode { nullptr, element };
    if (b.tail)
        b.tail->next = n;
    else
        b.head = n;
    b.tail = n;
    ++b.count;
    ++elementCount;
    retainElement(element);
    return true;
}

bool CmHashTable::removeFromBucket(int32_t bucket, CmObject* element, bool release)
{
    CmHashBucket& b = buckets[bucket];
    CmHashNode* before = nullptr;
    CmHashNode* n = b.head;
    while (n && n->element != element) {
        before = n;
        n = n->next;
    }
    if (!n)
        return false;
    if (before)
        before->next = n->next;
    else
        b.head = n->next;
    if (b.tail == n)
        b.tail = before;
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
    for (CmHashNode* n = buckets[b].head; n; n = n->next)
        if (n->element->isEqual(object))
            return removeFromBucket(b, n->element, true);
    return false;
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
    for (CmHashNode* n = buckets[bucketOf(object)].head; n; n = n->next)
        if (n->element->isEqual(object))
            return n->element;
    return nullptr;
}

bool CmHashTable::contains(const CmObject* object) const
{
    return lookup(object) != nullptr;
}

bool CmHashTable::containsPointer(const CmObject* object) const
{
    if (!object || size == 0)
        return false;
    for (CmHashNode* n = buckets[bucketOf(object)].head; n; n = n->next)
        if (n->element == object)
            return true;
    return false;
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
            if (target.tail)
                target.tail->next = node;
            else
                target.head = node;
            target.tail = node;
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

CmHashDictionary::CmHashDictionary(int32_t bucketCount)
    : CmHashTable(bucketCount)
{
}

CmHashDictionary::CmHashDictionary(const CmHashDictionary& other)
    : CmHashTable(other.getSize())
{
    copyFrom(other);
}

CmHashDictionary& CmHashDictionary::operator=(const CmHashDictionary& other)
{
    CmHashTable::operator=(other);
    return *this;
}

CmHashDictionary::~CmHashDictionary()
{
    removeAll();
}

CmAssociation* CmHashDictionary::findAssociation(const CmObject* key) const
{
    CmAssociation probe(const_cast<CmObject*>(key), nullptr);
    return static_cast<CmAssociation*>(CmHashTable::lookup(&probe));
}

CmObject* CmHashDictionary::valueFor(const CmObject* key) const
{
    CmAssociation* pair = findAssociation(key);
    return pair ? pair->value : nullptr;
}

CmObject* CmHashDictionary::lookup(const CmObject* key) const
{
    CmAssociation* pair = findAssociation(key);
    return pair ? pair->key : nullptr;
}

bool CmHashDictionary::contains(const CmObject* key) const
{
    return findAssociation(key) != nullptr;
}

int32_t CmHashDictionary::countOf(const CmObject* key) const
{
    CmAssociation probe(const_cast<CmObject*>(key), nullptr);
    return CmHashTable::countOf(&probe);
}

bool CmHashDictionary::add(CmObject* key, CmObject* value)
{
    if (findAssociation(key))
        return false;
    auto* pair = new CmAssociation(key, value);
    if (!add(pair)) {
        pair->decRef();
        return false;
    }
    // Mode 2 took a reference of its own; the dictionary holds just that one.
    if (ownership == kRetains)
        pair->decRef();
    return true;
}

bool CmHashDictionary::add(CmObject* association)
{
    auto* pair = cmCast<CmAssociation>(association);
    if (!pair || findAssociation(pair->key))
        return false;
    if (!CmHashTable::add(pair))
        return false;
    if (ownership == kRetains) {
        if (pair->key)
            pair->key->incRef();
        if (pair->value)
            pair->value->incRef();
    }
    return true;
}

bool CmHashDictionary::replaceValue(const CmObject* key, CmObject* value)
{
    CmAssociation* pair = findAssociation(key);
    if (!pair)
        return false;
    CmObject* old = pair->value;
    // Retained before the old one goes, in case they are the same object.
    if (ownership == kRetains && value)
        value->incRef();
    pair->value = value;
    if (old)
        releaseElement(old);
    return true;
}

bool CmHashDictionary::remove(CmObject* key)
{
    CmAssociation* pair = findAssociation(key);
    if (!pair)
        return false;
    CmObject* k = pair->key;
    CmObject* v = pair->value;
    if (!removeFromBucket(bucketOf(pair), pair, true))
        return false;
    if (k)
        releaseElement(k);
    if (v)
        releaseElement(v);
    // Modes 1 and 2 released the pair with its node; mode 0 still holds it.
    if (ownership == kNotOwned)
        pair->decRef();
    return true;
}

bool CmHashDictionary::removeCurrent(CmIterator& iterator)
{
    CmObject* pair = iterator.current();
    if (!removeElement(pair))
        return false;
    if (ownership == kNotOwned)
        pair->decRef();
    return true;
}

bool CmHashDictionary::removeAt(int32_t position)
{
    CmObject* pair = at(position);
    if (!removeElement(pair))
        return false;
    if (ownership == kNotOwned)
        pair->decRef();
    return true;
}

void CmHashDictionary::removeAll()
{
    const int16_t mode = ownership;
    if (mode == kTakesOver || mode == kRetains) {
        CmHashTableIterator it(*this);
        while (!it.isDone()) {
            auto* pair = static_cast<CmAssociation*>(it.next());
            if (pair->key)
                releaseElement(pair->key);
            if (pair->value)
                releaseElement(pair->value);
        }
    }
    ownership = kTakesOver;
    CmHashTable::removeAll();
    ownership = mode;
}

void CmHashDictionary::copyFrom(const CmContainer& other)
{
    ownership = other.ownership;
    // Collected first: the other may be this dictionary.
    std::vector<CmAssociation*> pairs;
    CmIterator* it = other.newIterator();
    while (!it->isDone())
        if (auto* pair = cmCast<CmAssociation>(it->next()))
            pairs.push_back(pair);
    delete it;
    // New pairs each time, so that no association is freed by two dictionaries.
    for (CmAssociation* pair : pairs) {
        if (ownership != kTakesOver) {
            add(pair->key, pair->value);
            continue;
        }
        CmObject* k = pair->key ? pair->key->clone() : nullptr;
        CmObject* v = pair->value ? pair->value->clone() : nullptr;
        if (!add(k, v)) {
            if (k)
                k->decRef();
            if (v)
                v->decRef();
        }
    }
}
