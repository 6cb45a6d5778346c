#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

// A key and a value, equal, ordered and hashed by its key: the element of the
// untyped dictionaries. It never takes or gives back a reference of either;
// the dictionary holding it decides what happens to them.
class CmAssociation : public CmObject
{
    CM_DECLARE_CLASS(CmAssociation, CmObject)
public:
    explicit CmAssociation(CmObject* key = nullptr, CmObject* value = nullptr)
        : key(key)
        , value(value)
    {
    }
    // Key and value are clones of the other's (null stays null).
    CmAssociation(const CmAssociation& other);
    // The same, over this one; the previous key and value are left alone.
    CmAssociation& operator=(const CmAssociation& other);
    ~CmAssociation() override = default;

    // True when both keys exist and this key's isEqual answers true for the
    // other's key; an association without a key equals nothing.
    bool isEqual(const CmObject* other) const override;
    // This key's compare with the other's key; -1 without a key.
    int32_t compare(const CmObject* other) const override;
    // The key's hash; without a key, the association's own.
    uint32_t hash(uint32_t size) const override;

    // Key, then value, each as a shared object. A null value is written as
    // such and read back; a missing key, or a pair as key or value, fails
    // the load.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;

    CmObject* key = nullptr;
    CmObject* value = nullptr;
};
