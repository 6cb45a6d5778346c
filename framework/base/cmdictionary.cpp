#include "framework/base/cmdictionary.h"

#include "framework/base/cmdictionaryops.h"

CM_IMPLEMENT_CLASS(CmDictionary, CmDLinkedList)

namespace {

using DListDictionaryOps = CmDictionaryOps<CmDLinkedList>;

} // namespace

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
    return DListDictionaryOps::find(*this, key);
}

CmObject* CmDictionary::valueFor(const CmObject* key) const
{
    return DListDictionaryOps::valueFor(*this, key);
}

CmObject* CmDictionary::lookup(const CmObject* key) const
{
    return DListDictionaryOps::keyFor(*this, key);
}

bool CmDictionary::contains(const CmObject* key) const
{
    return findAssociation(key) != nullptr;
}

int32_t CmDictionary::countOf(const CmObject* key) const
{
    return DListDictionaryOps::countOf(*this, key);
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
    return DListDictionaryOps::add(*this, key, value);
}

bool CmDictionary::add(CmObject* association)
{
    return DListDictionaryOps::addAssociation(*this, association);
}

bool CmDictionary::replaceValue(const CmObject* key, CmObject* value)
{
    return DListDictionaryOps::replaceValue(*this, key, value);
}

bool CmDictionary::remove(CmObject* key)
{
    return DListDictionaryOps::remove(*this, key, [this](CmObject* pair) { return removeElement(pair); });
}

bool CmDictionary::removeCurrent(CmIterator& iterator)
{
    return DListDictionaryOps::drop(*this, iterator.current(), [this](CmObject* pair) { return removeElement(pair); });
}

bool CmDictionary::removeAt(int32_t position)
{
    return DListDictionaryOps::drop(*this, at(position), [this](CmObject* pair) { return removeElement(pair); });
}

void CmDictionary::removeAll()
{
    DListDictionaryOps::removeAll<CmDLinkedListIterator>(*this);
}

void CmDictionary::copyFrom(const CmContainer& other)
{
    DListDictionaryOps::copyFrom(*this, other);
}
