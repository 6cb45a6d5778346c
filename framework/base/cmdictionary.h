#pragma once
#include "framework/base/cmassociation.h"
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
class CmDictionary : public CmDLinkedList
{
    CM_DECLARE_CLASS(CmDictionary, CmDLinkedList)
public:
    CmDictionary() = default;
    CmDictionary(const CmDictionary& other);
    explicit CmDictionary(const CmContainer& other);
    CmDictionary& operator=(const CmDictionary& other);
    ~CmDictionary() override;

    // False, storing nothing and leaving key and value to the caller, when a
    // pair of an equal key exists.
    bool add(CmObject* key, CmObject* value);
    // An association; false for anything else or a key already present.
    bool add(CmObject* association) override;
    // By key: the pair goes, with its key and value released by the mode.
    bool remove(CmObject* key) override;
    bool removeCurrent(CmIterator& iterator) override;
    bool removeAt(int32_t position) override;
    void removeAll() override;
    // The stored key of the pair of the key.
    CmObject* lookup(const CmObject* key) const override;
    bool contains(const CmObject* key) const override;
    int32_t countOf(const CmObject* key) const override;
    void copyFrom(const CmContainer& other) override;

    CmAssociation* findAssociation(const CmObject* key) const;
    // Null both for an absent key and for a pair with a null value.
    CmObject* valueFor(const CmObject* key) const;
    // The key of the first pair whose value is equal to the object.
    CmObject* keyOf(const CmObject* value) const;
    // Releases the old value by the mode and stores the new one.
    bool replaceValue(const CmObject* key, CmObject* value);
};
