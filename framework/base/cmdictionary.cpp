#include "framework/base/cmdictionary.h"

#include "framework/base/cmdictionaryops.h"

CM_IMPLEMENT_CLASS(CmDictionary, CmDLinkedList)

template class CmDictionaryOf<CmDLinkedList, CmDLinkedListIterator>;

CmDictionary::CmDictionary(const CmDictionary& other)
    : CmDictionaryOf()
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
