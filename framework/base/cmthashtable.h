#pragma once
#include "framework/base/cmtcontainer.h"
#include "framework/base/fstring.h"
#include "framework/core/ftypesstring.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

template <class T> class CmTHashTableIterator;

// Key equality of the typed dictionaries: strings compare as texts in mode 0
// (the global case flag), ConstString views as texts with strcmp (a null text
// equals only a null text), everything else with ==.
template <class K>
bool cmTKeyEquals(const K& a, const K& b)
{
    if constexpr (std::is_base_of_v<FTypes::String, K>) {
        return a.compare(b, 0) == 0;
    } else if constexpr (std::is_same_v<K, ConstString>) {
        if (!a.text || !b.text)
            return a.text == b.text;
        return strcmp(a.text, b.text) == 0;
    } else {
        return a == b;
    }
}

// A key and a value; associations are equal when their keys are, so a probe
// needs only its key.
template <class K, class V>
struct CmTAssociation
{
    K key{};
    V value{};

    CmTAssociation() = default;
    CmTAssociation(const K& k, const V& v)
        : key(k)
        , value(v)
    {
    }
    bool operator==(const CmTAssociation& other) const { return cmTKeyEquals(key, other.key); }
};

template <class T>
struct CmTHashTableNode
{
    CmTHashTableNode* next;
    T element;
};

// One chain of a hash table, oldest node first.
template <class T>
struct CmTHashBucket
{
    int32_t count = 0;
    CmTHashTableNode<T>* head = nullptr;
    CmTHashTableNode<T>* tail = nullptr;

    CmTHashBucket() = default;
    CmTHashBucket(const CmTHashBucket&) = delete;
    CmTHashBucket& operator=(const CmTHashBucket&) = delete;
    ~CmTHashBucket() { clear(); }

    void clear()
    {
        while (head) {
            CmTHashTableNode<T>* n = head;
            head = n->next;
            delete n;
        }
        head = tail = nullptr;
        count = 0;
    }

    bool removeAt(int32_t position)
    {
        if (position < 0 || position >= count)
            return false;
        CmTHashTableNode<T>* gone;
        if (position == 0) {
            gone = head;
            head = gone->next;
            if (gone == tail)
                head = tail = nullptr;
        } else {
            CmTHashTableNode<T>* before = head;
            for (int32_t i = 1; i < position; ++i)
                before = before->next;
            gone = before->next;
            if (gone == tail) {
                tail = before;
                before->next = nullptr;
            } else {
                before->next = gone->next;
            }
        }
        --count;
        delete gone;
        return true;
    }
};

// Hash table of values in a fixed number of buckets, each a chain in
// insertion order. The owner installs hashFunction right after construction;
// until then the table holds nothing. The table never grows or rehashes and
// accepts equal elements any number of times. getSize answers the bucket
// count. One thread at a time.
template <class T>
class CmTHashTable : public CmTContainer<T>
{
public:
    // Answers a bucket index for the element; equal elements must get the
    // same index. An index outside the table makes the operation fail.
    using HashFunction = int32_t (*)(const T* element, int32_t bucketCount);

    // A count of 0 or less gives one bucket.
    explicit CmTHashTable(int32_t bucketCount);
    // Same buckets and hash function, then a copy of every element in walk
    // order; the null element is made afresh.
    CmTHashTable(const CmTHashTable& other);
    CmTHashTable& operator=(const CmTHashTable&) = delete;
    ~CmTHashTable() override;

    // An empty table of 10 buckets without hash function.
    CmTHashTable* newInstance() const override { return new CmTHashTable(10); }
    int32_t getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }
    bool add(const T& element) override;
    bool remove(const T& element) override;
    // Removes the first element equal to the iterator's current one, which
    // need not be the one under the iterator; the iterator does not move.
    bool removeCurrent(CmTIterator<T>& iterator) override { return remove(iterator.current()); }
    bool removeAt(int32_t position) override;
    void removeAll() override;
    // The first equal element of its chain, or the null element (never null).
    T* lookup(const T& element) override;
    bool contains(const T& element) const override;
    int32_t countOf(const T& element) const override;
    CmTIterator<T>* newIterator() const override;

    // Adds every element of the other container in its walk order, ignoring
    // failures.
    void appendAll(const CmTContainer<T>& other);

    HashFunction hashFunction = nullptr;

protected:
    friend class CmTHashTableIterator<T>;

    // -1 without a usable index.
    int32_t bucketOf(const T& element) const;
    const CmTHashTableNode<T>* find(const T& element) const;

    int32_t count = 0;
    CmTHashBucket<T>* buckets = nullptr;
};

// Walks a table bucket by bucket, each chain oldest first. Survives adds;
// removing the element it stands on, removeAll or the table's end leave it
// unusable. Must not outlive the table.
template <class T>
class CmTHashTableIterator : public CmTIterator<T>
{
public:
    explicit CmTHashTableIterator(const CmTHashTable<T>& table)
        : table(const_cast<CmTHashTable<T>*>(&table))
    {
        first();
    }

    bool isDone() const override { return node == nullptr; }
    T& next() override;
    T& previous() override;
    T& current() override { return node ? node->element : *table->nullElement; }
    void first() override;
    void last() override;

private:
    CmTHashTable<T>* table;
    int32_t bucket = 0;
    CmTHashTableNode<T>* node = nullptr;
};

// A hash table of key-value pairs. addEntry refuses a key that is present
// and nothing replaces a stored value. Keys and values that are pointers are
// never released by the dictionary. One thread at a time.
template <class K, class V>
class CmTHashDictionary : public CmTHashTable<CmTAssociation<K, V>>
{
public:
    using Association = CmTAssociation<K, V>;

    explicit CmTHashDictionary(int32_t bucketCount)
        : CmTHashTable<Association>(bucketCount)
    {
    }
    CmTHashDictionary(const CmTHashDictionary&) = default;
    ~CmTHashDictionary() override = default;

    // The value of the first entry with the key, or the null element's value.
    V& lookupValue(const K& key)
    {
        Association probe;
        probe.key = key;
        return this->lookup(probe)->value;
    }
    bool addEntry(const K& key, const V& value)
    {
        Association probe(key, value);
        if (this->contains(probe))
            return false;
        return this->add(probe);
    }
    bool removeKey(const K& key)
    {
        Association probe;
        probe.key = key;
        return this->remove(probe);
    }
    bool containsKey(const K& key) const
    {
        Association probe;
        probe.key = key;
        return this->contains(probe);
    }
};

// The system's three bucket functions, for owners to install.

// Address keys: the address divided by 16, modulo the bucket count.
template <class V>
int32_t cmTHashAddressKey(const CmTAssociation<const void*, V>* e, int32_t bucketCount)
{
    if (bucketCount <= 0)
        return 0;
    return int32_t((reinterpret_cast<uintptr_t>(e->key) / 16) % uint32_t(bucketCount));
}

// ConstString keys: over at most the first 30 characters (signed bytes),
// h = first mod n, then h = (h * 63 + c) mod n; 0 for a null or empty text.
template <class V>
int32_t cmTHashConstStringKey(const CmTAssociation<ConstString, V>* e, int32_t bucketCount)
{
    const char* t = e->key.text;
    if (bucketCount <= 0 || !t || !t[0])
        return 0;
    uint32_t n = uint32_t(bucketCount);
    uint32_t h = uint32_t(int32_t(static_cast<signed char>(t[0]))) % n;
    for (int i = 1; i < 30 && t[i]; ++i)
        h = (h * 63 + uint32_t(int32_t(static_cast<signed char>(t[i])))) % n;
    return int32_t(h);
}

// FString keys: hashStringKey, so keys equal by the global case rule meet.
template <class V>
int32_t cmTHashStringKey(const CmTAssociation<FString, V>* e, int32_t bucketCount)
{
    if (bucketCount <= 0)
        return 0;
    return int32_t(hashStringKey(e->key.text(), uint32_t(bucketCount)));
}

template <class T>
CmTHashTable<T>::CmTHashTable(int32_t bucketCount)
{
    if (bucketCount <= 0)
        bucketCount = 1;
    buckets = new CmTHashBucket<T>[bucketCount];
    this->size = bucketCount;
}

template <class T>
CmTHashTable<T>::CmTHashTable(const CmTHashTable& other)
    : CmTContainer<T>()
    , hashFunction(other.hashFunction)
{
    int32_t n = other.size > 0 ? other.size : 1;
    buckets = new CmTHashBucket<T>[n];
    this->size = n;
    appendAll(other);
}

template <class T>
CmTHashTable<T>::~CmTHashTable()
{
    delete[] buckets;
    count = 0;
}

template <class T>
int32_t CmTHashTable<T>::bucketOf(const T& element) const
{
    if (!hashFunction)
        return -1;
    int32_t i = hashFunction(&element, this->size);
    return i >= 0 && i < this->size ? i : -1;
}

template <class T>
const CmTHashTableNode<T>* CmTHashTable<T>::find(const T& element) const
{
    int32_t i = bucketOf(element);
    if (i < 0)
        return nullptr;
    for (const CmTHashTableNode<T>* n = buckets[i].head; n; n = n->next)
        if (n->element == element)
            return n;
    return nullptr;
}

template <class T>
bool CmTHashTable<T>::add(const T& element)
{
    int32_t i = bucketOf(element);
    if (i < 0)
        return false;
    auto* node = new CmTHashTableNode<T>{nullptr, element};
    CmTHashBucket<T>& b = buckets[i];
    if (!b.head)
        b.head = node;
    else
        b.tail->next = node;
    b.tail = node;
    ++b.count;
    ++count;
    return true;
}

template <class T>
bool CmTHashTable<T>::remove(const T& element)
{
    int32_t i = bucketOf(element);
    if (i < 0)
        return false;
    int32_t position = 0;
    const CmTHashTableNode<T>* n = buckets[i].head;
    while (n && !(n->element == element)) {
        n = n->next;
        ++position;
    }
    if (!n || !buckets[i].removeAt(position))
        return false;
    --count;
    return true;
}

template <class T>
bool CmTHashTable<T>::removeAt(int32_t position)
{
    if (count == 0 || position < 0 || position >= count)
        return false;
    for (int32_t i = 0; i < this->size; ++i) {
        if (position < buckets[i].count) {
            if (!buckets[i].removeAt(position))
                return false;
            --count;
            return true;
        }
        position -= buckets[i].count;
    }
    return false;
}

template <class T>
void CmTHashTable<T>::removeAll()
{
    for (int32_t i = 0; i < this->size; ++i)
        buckets[i].clear();
    count = 0;
}

template <class T>
T* CmTHashTable<T>::lookup(const T& element)
{
    const CmTHashTableNode<T>* n = find(element);
    return n ? const_cast<T*>(&n->element) : this->nullElement;
}

template <class T>
bool CmTHashTable<T>::contains(const T& element) const
{
    return find(element) != nullptr;
}

template <class T>
int32_t CmTHashTable<T>::countOf(const T& element) const
{
    int32_t n = 0;
    CmTHashTableIterator<T> it(*this);
    while (!it.isDone())
        if (it.next() == element)
            ++n;
    return n;
}

template <class T>
CmTIterator<T>* CmTHashTable<T>::newIterator() const
{
    return new CmTHashTableIterator<T>(*this);
}

template <class T>
void CmTHashTable<T>::appendAll(const CmTContainer<T>& other)
{
    CmTIterator<T>* it = other.newIterator();
    while (!it->isDone())
        add(it->next());
    delete it;
}

template <class T>
T& CmTHashTableIterator<T>::next()
{
    if (!node)
        return *table->nullElement;
    CmTHashTableNode<T>* kept = node;
    node = node->next;
    if (!node) {
        while (++bucket < table->size)
            if (table->buckets[bucket].count != 0) {
                node = table->buckets[bucket].head;
                break;
            }
    }
    return kept->element;
}

template <class T>
T& CmTHashTableIterator<T>::previous()
{
    if (!node)
        return *table->nullElement;
    CmTHashTableNode<T>* kept = node;
    CmTHashTableNode<T>* head = table->buckets[bucket].head;
    if (node != head) {
        CmTHashTableNode<T>* before = head;
        while (before->next != node)
            before = before->next;
        node = before;
    } else {
        node = nullptr;
        while (--bucket >= 0)
            if (table->buckets[bucket].count != 0) {
                node = table->buckets[bucket].tail;
                break;
            }
    }
    return kept->element;
}

template <class T>
void CmTHashTableIterator<T>::first()
{
    node = nullptr;
    for (bucket = 0; bucket < table->size; ++bucket)
        if (table->buckets[bucket].count != 0) {
            node = table->buckets[bucket].head;
            return;
        }
}

template <class T>
void CmTHashTableIterator<T>::last()
{
    node = nullptr;
    for (bucket = table->size - 1; bucket >= 0; --bucket)
        if (table->buckets[bucket].count != 0) {
            node = table->buckets[bucket].tail;
            return;
        }
}
