#pragma once
#include "framework/base/cmassociation.h"
#include "framework/base/cmcontainer.h"

#include <cstdint>

// A dictionary over a container of associations (CmDictionary's rules, see
// cmdictionary.h): the container given as Store keeps the pairs, Iterator
// walks it. The store-specific part is how one pair is taken out. Defined in
// cmdictionaryops.h, made once for each store beside it.
template <class Store, class Iterator>
class CmDictionaryOf : public Store
{
public:
    using Store::Store;
    ~CmDictionaryOf() override;

    // False, storing nothing and leaving key and value to the caller, when a
    // pair of an equal key exists.
    bool add(CmObject* key, CmObject* value);
    // An association; false for anything else or a key already present.
    bool add(CmObject* association) override;
    // By key: the pair goes, with its key and value released by the mode.
    bool remove(CmObject* key) override;
    // These give the association back and leave its key and value alone.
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
    // Releases the old value by the mode and stores the new one.
    bool replaceValue(const CmObject* key, CmObject* value);

protected:
    // Takes the very pair out of the store, releasing it under modes 1 and 2.
    virtual bool unlinkPair(CmObject* pair) = 0;
    // The same for a pair just found by its key.
    virtual bool unlinkFound(CmObject* pair) { return unlinkPair(pair); }
};
