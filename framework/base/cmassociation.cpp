#include "framework/base/cmassociation.h"

#include "framework/files/farchive.h"

CM_IMPLEMENT_CLASS(CmAssociation, CmObject)

namespace {

CmObject* cloneOf(const CmObject* o)
{
    return o ? o->clone() : nullptr;
}

// Hands an object read from the archive back to it: the archive may still
// resolve later references to the object, so it must outlive the archive.
void giveBack(FArchive& archive, CmObject* object)
{
    if (object && !archive.keepObject(object))
        object->decRef();
}

} // namespace

CmAssociation::CmAssociation(const CmAssociation& other)
    : CmObject(other)
    , key(cloneOf(other.key))
    , value(cloneOf(other.value))
{
}

CmAssociation& CmAssociation::operator=(const CmAssociation& other)
{
    if (&other == this)
        return *this;
    key = cloneOf(other.key);
    value = cloneOf(other.value);
    return *this;
}

bool CmAssociation::isEqual(const CmObject* other) const
{
    const auto* o = cmCast<CmAssociation>(other);
    return o && key && o->key && key->isEqual(o->key);
}

int32_t CmAssociation::compare(const CmObject* other) const
{
    const auto* o = cmCast<CmAssociation>(other);
    if (!o || !key)
        return -1;
    return key->compare(o->key);
}

uint32_t CmAssociation::hash(uint32_t size) const
{
    return key ? key->hash(size) : CmObject::hash(size);
}

bool CmAssociation::store(FArchive& archive) const
{
    bool keyWritten = archive.writeObject(key, true);
    bool valueWritten = archive.writeObject(value, true);
    return keyWritten && valueWritten;
}

bool CmAssociation::load(FArchive& archive)
{
    CmObject* k = archive.readObject("CmObject", true);
    // A key that is itself a pair could refer back to the pair being read,
    // and comparing such keys would never end.
    if (!k || k->isKindOf("CmAssociation")) {
        if (auto* pair = cmCast<CmAssociation>(k); pair && pair != this) {
            giveBack(archive, pair->key);
            giveBack(archive, pair->value);
            pair->key = pair->value = nullptr;
        }
        giveBack(archive, k);
        return false;
    }
    // A null value was written as such; a null from a failed read is not one.
    CmObject* v = archive.readObject("CmObject", true);
    if (!v && archive.getError() != kArchiveNoError) {
        giveBack(archive, k);
        return false;
    }
    key = k;
    value = v;
    return true;
}
