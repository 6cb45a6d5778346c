#pragma once
#include "framework/base/cmassociation.h"
#include "framework/base/cmcontainer.h"
#include "framework/base/cmdictionaryof.h"

#include <cstdint>
#include <vector>

// What CmDictionary, CmHashDictionary and CmBTreeDictionary do alike. Each
// keeps its associations in its container base, given as Base, whose own
// operations are called by name so the dictionary's overrides stay out. The
// associations belong to the dictionary; keys and values follow its mode.
template <class Base>
struct CmDictionaryOps
{
    // A key-only association stands in for the key in the base's searches.
    static CmAssociation* find(const Base& dictionary, const CmObject* key)
    {
        CmAssociation probe(const_cast<CmObject*>(key), nullptr);
        return static_cast<CmAssociation*>(dictionary.Base::lookup(&probe));
    }
    static int32_t countOf(const Base& dictionary, const CmObject* key)
    {
        CmAssociation probe(const_cast<CmObject*>(key), nullptr);
        return dictionary.Base::countOf(&probe);
    }
    static CmObject* valueFor(const Base& dictionary, const CmObject* key)
    {
        CmAssociation* pair = find(dictionary, key);
        return pair ? pair->value : nullptr;
    }
    static CmObject* keyFor(const Base& dictionary, const CmObject* key)
    {
        CmAssociation* pair = find(dictionary, key);
        return pair ? pair->key : nullptr;
    }

    // A new pair through the dictionary's add of an association.
    static bool add(Base& dictionary, CmObject* key, CmObject* value)
    {
        if (find(dictionary, key))
            return false;
        auto* pair = new CmAssociation(key, value);
        if (!static_cast<CmContainer&>(dictionary).add(pair)) {
            pair->decRef();
            return false;
        }
        // Mode 2 took a reference of its own; the dictionary holds just that one.
        if (dictionary.ownership == CmContainer::kRetains)
            pair->decRef();
        return true;
    }
    static bool addAssociation(Base& dictionary, CmObject* association)
    {
        auto* pair = cmCast<CmAssociation>(association);
        if (!pair || find(dictionary, pair->key))
            return false;
        if (!dictionary.Base::add(pair))
            return false;
        if (dictionary.ownership == CmContainer::kRetains) {
            if (pair->key)
                pair->key->incRef();
            if (pair->value)
                pair->value->incRef();
        }
        return true;
    }
    static bool replaceValue(const Base& dictionary, const CmObject* key, CmObject* value)
    {
        CmAssociation* pair = find(dictionary, key);
        if (!pair)
            return false;
        CmObject* old = pair->value;
        // Retained before the old one goes, in case they are the same object.
        if (dictionary.ownership == CmContainer::kRetains && value)
            value->incRef();
        pair->value = value;
        if (old)
            dictionary.releaseElement(old);
        return true;
    }

    // The pair of the key goes through `unlink`, which takes it out of the
    // base (releasing it under modes 1 and 2); then its key and value are
    // released by the mode, and under mode 0 the pair itself.
    template <class Unlink>
    static bool remove(const Base& dictionary, const CmObject* key, Unlink unlink)
    {
        CmAssociation* pair = find(dictionary, key);
        if (!pair)
            return false;
        CmObject* k = pair->key;
        CmObject* v = pair->value;
        if (!unlink(pair))
            return false;
        if (k)
            dictionary.releaseElement(k);
        if (v)
            dictionary.releaseElement(v);
        if (dictionary.ownership == CmContainer::kNotOwned)
            pair->decRef();
        return true;
    }
    // The association goes through `unlink` and is given back: its key and
    // value stay with the caller.
    template <class Unlink>
    static bool drop(const Base& dictionary, CmObject* pair, Unlink unlink)
    {
        if (!unlink(pair))
            return false;
        if (dictionary.ownership == CmContainer::kNotOwned)
            pair->decRef();
        return true;
    }
    // Keys and values are released by the mode; the base then frees the pairs
    // as under mode 1, whatever the mode.
    template <class Iterator>
    static void removeAll(Base& dictionary)
    {
        const int16_t mode = dictionary.ownership;
        if (mode == CmContainer::kTakesOver || mode == CmContainer::kRetains) {
            Iterator it(dictionary);
            while (!it.isDone()) {
                auto* pair = static_cast<CmAssociation*>(it.next());
                if (pair->key)
                    dictionary.releaseElement(pair->key);
                if (pair->value)
                    dictionary.releaseElement(pair->value);
            }
        }
        dictionary.ownership = CmContainer::kTakesOver;
        dictionary.Base::removeAll();
        dictionary.ownership = mode;
    }

    // Takes the other's mode, then adds its pairs as the two-argument add
    // does: new pairs each time, so that no association is freed by two
    // dictionaries; clones of key and value under mode 1.
    static void copyFrom(Base& dictionary, const CmContainer& other)
    {
        dictionary.ownership = other.ownership;
        // Collected first: the other may be this dictionary.
        std::vector<CmAssociation*> pairs;
        CmIterator* it = other.newIterator();
        while (!it->isDone())
            if (auto* pair = cmCast<CmAssociation>(it->next()))
                pairs.push_back(pair);
        delete it;
        for (CmAssociation* pair : pairs) {
            if (dictionary.ownership != CmContainer::kTakesOver) {
                add(dictionary, pair->key, pair->value);
                continue;
            }
            CmObject* k = pair->key ? pair->key->clone() : nullptr;
            CmObject* v = pair->value ? pair->value->clone() : nullptr;
            if (!add(dictionary, k, v)) {
                if (k)
                    k->decRef();
                if (v)
                    v->decRef();
            }
        }
    }
};

template <class Store, class Iterator>
CmDictionaryOf<Store, Iterator>::~CmDictionaryOf()
{
    removeAll();
}

template <class Store, class Iterator>
CmAssociation* CmDictionaryOf<Store, Iterator>::findAssociation(const CmObject* key) const
{
    return CmDictionaryOps<Store>::find(*this, key);
}

template <class Store, class Iterator>
CmObject* CmDictionaryOf<Store, Iterator>::valueFor(const CmObject* key) const
{
    return CmDictionaryOps<Store>::valueFor(*this, key);
}

template <class Store, class Iterator>
CmObject* CmDictionaryOf<Store, Iterator>::lookup(const CmObject* key) const
{
    return CmDictionaryOps<Store>::keyFor(*this, key);
}

template <class Store, class Iterator>
bool CmDictionaryOf<Store, Iterator>::contains(const CmObject* key) const
{
    return findAssociation(key) != nullptr;
}

template <class Store, class Iterator>
int32_t CmDictionaryOf<Store, Iterator>::countOf(const CmObject* key) const
{
    return CmDictionaryOps<Store>::countOf(*this, key);
}

template <class Store, class Iterator>
bool CmDictionaryOf<Store, Iterator>::add(CmObject* key, CmObject* value)
{
    return CmDictionaryOps<Store>::add(*this, key, value);
}

template <class Store, class Iterator>
bool CmDictionaryOf<Store, Iterator>::add(CmObject* association)
{
    return CmDictionaryOps<Store>::addAssociation(*this, association);
}

template <class Store, class Iterator>
bool CmDictionaryOf<Store, Iterator>::replaceValue(const CmObject* key, CmObject* value)
{
    return CmDictionaryOps<Store>::replaceValue(*this, key, value);
}

template <class Store, class Iterator>
bool CmDictionaryOf<Store, Iterator>::remove(CmObject* key)
{
    return CmDictionaryOps<Store>::remove(*this, key, [this](CmObject* pair) { return unlinkFound(pair); });
}

template <class Store, class Iterator>
bool CmDictionaryOf<Store, Iterator>::removeCurrent(CmIterator& iterator)
{
    return CmDictionaryOps<Store>::drop(*this, iterator.current(), [this](CmObject* pair) { return unlinkPair(pair); });
}

template <class Store, class Iterator>
bool CmDictionaryOf<Store, Iterator>::removeAt(int32_t position)
{
    return CmDictionaryOps<Store>::drop(*this, this->at(position), [this](CmObject* pair) { return unlinkPair(pair); });
}

template <class Store, class Iterator>
void CmDictionaryOf<Store, Iterator>::removeAll()
{
    CmDictionaryOps<Store>::template removeAll<Iterator>(*this);
}

template <class Store, class Iterator>
void CmDictionaryOf<Store, Iterator>::copyFrom(const CmContainer& other)
{
    CmDictionaryOps<Store>::copyFrom(*this, other);
}
