#pragma once
#include "framework/base/cmassociation.h"
#include "framework/base/cmdictionaryof.h"
#include "framework/base/cmdlinkedlist.h"

#include <cstdint>

// A small map from key objects to value objects: a list of associations with
// unique keys, searched linearly by the stored keys' isEqual, iterated in
// insertion order.
//
// The associations always belong to the dictionary. The mode decides about
// keys and values:
//   0  never retained, never released;
//   1  the caller hands its references over with add and replaceValue;
//      remove, removeAll and replaceValue release them;
//   2  add and replaceValue add a reference, removal releases it (an
//      association added from outside gets one reference of the dictionary).
// Copies never share an association: mode 1 clones key and value, modes 0
// and 2 make new associations of the same key and value.
// removeCurrent and removeAt give the association back (it is freed unless
// someone else holds it) and leave its key and value to the caller.
// One thread at a time.
class CmDictionary : public CmDictionaryOf<CmDLinkedList, CmDLinkedListIterator>
{
    CM_DECLARE_CLASS(CmDictionary, CmDLinkedList)
public:
    CmDictionary() = default;
    CmDictionary(const CmDictionary& other);
    explicit CmDictionary(const CmContainer& other);
    CmDictionary& operator=(const CmDictionary& other);

    // The key of the first pair whose value is equal to the object.
    CmObject* keyOf(const CmObject* value) const;

protected:
    bool unlinkPair(CmObject* pair) override { return removeElement(pair); }
};
