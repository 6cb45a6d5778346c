#include "framework/base/cmdictionary.h"

#include <vector>

CM_IMPLEMENT_CLASS(CmDictionary, CmDLinkedList)

CmDictionary::CmDictionary(const CmDictionary& other)
    : CmDLinkedList()
{
    copyFrom(other);
}

CmDictionary::CmDictionary(const CmContainer& other)
{
    copyFrom(other);
}

CmDictionary& CmDictionary::operator=(const CmDictionary& other)
{
    CmDLinkedList::operator=(other);
    return *this;
}

CmDictionary::~CmDictionary()
{
    removeAll();
}

CmAssociation* CmDictionary::findAssociation(const CmObject* key) const
{
    CmAssociation probe(const_cast<CmObject*>(key), nullptr);
    return static_cast<CmAssociation*>(CmDLinkedList::lookup(&probe));
}

CmObject* CmDictionary::valueFor(const CmObject* key) const
{
    CmAssociation* pair = findAssociation(key);
    return pair ? pair->value : nullptr;
}

CmObject* CmDictionary::lookup(const CmObject* key) const
{
    CmAssociation* pair = findAssociation(key);
    return pair ? pair->key : nullptr;
}

bool CmDictionary::contains(const CmObject* key) const
{
    return findAssociation(key) != nullptr;
}

int32_t CmDictionary::countOf(const CmObject* key) const
{
    CmAssociation probe(const_cast<CmObject*>(key), nullptr);
    return CmDLinkedList::countOf(&probe);
}

CmObject* CmDictionary::keyOf(const CmObject* value) const
{
    CmDLinkedListIterator it(*this);
    while (!it.isDone()) {
        auto* pair = static_cast<CmAssociation*>(it.next());
        if (pair->value && pair->value->isEqual(value))
            return pair->key;
    }
    return nullptr;
}

bool CmDictionary::add(CmObject* key, CmObject* value)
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

bool CmDictionary::add(CmObject* association)
{
    auto* pair = cmCast<CmAssociation>(association);
    if (!pair || findAssociation(pair->key))
        return false;
    if (!CmDLinkedList::add(pair))
        return false;
    if (ownership == kRetains) {
        if (pair->key)
            pair->key->incRef();
        if (pair->value)
            pair->value->incRef();
    }
    return true;
}

bool CmDictionary::replaceValue(const CmObject* key, CmObject* value)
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

bool CmDictionary::remove(CmObject* key)
{
    CmAssociation* pair = findAssociation(key);
    if (!pair)
        return false;
    CmObject* k = pair->key;
    CmObject* v = pair->value;
    if (!removeElement(pair))
        return false;
    if (k)
        releaseElement(k);
    if (v)
        releaseElement(v);
    // Modes 1 and 2 released the pair with the node; mode 0 still holds it.
    if (ownership == kNotOwned)
        pair->decRef();
    return true;
}

bool CmDictionary::removeCurrent(CmIterator& iterator)
{
    CmObject* pair = iterator.current();
    if (!removeElement(pair))
        return false;
    if (ownership == kNotOwned)
        pair->decRef();
    return true;
}

bool CmDictionary::removeAt(int32_t position)
{
    CmObject* pair = at(position);
    if (!removeElement(pair))
        return false;
    if (ownership == kNotOwned)
        pair->decRef();
    return true;
}

void CmDictionary::removeAll()
{
    const int16_t mode = ownership;
    if (mode == kTakesOver || mode == kRetains) {
        CmDLinkedListIterator it(*this);
        while (!it.isDone()) {
            auto* pair = static_cast<CmAssociation*>(it.next());
            if (pair->key)
                releaseElement(pair->key);
            if (pair->value)
                releaseElement(pair->value);
        }
    }
    ownership = kTakesOver;
    CmDLinkedList::removeAll();
    ownership = mode;
}

void CmDictionary::copyFrom(const CmContainer& other)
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
