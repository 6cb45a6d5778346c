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

// A pair read as another pair's key or value is refused: a pair never
// releases what it holds, so its own key and value go back with it.
void refusePair(FArchive& archive, CmObject* object, const CmAssociation* reading)
{
    if (auto* pair = cmCast<CmAssociation>(object); pair && pair != reading) {
        giveBack(archive, pair->key);
        giveBack(archive, pair->value);
        pair->key = pair->value = nullptr;
    }
    giveBack(archive, object);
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
        refusePair(archive, k, this);
        return false;
    }
    // A null value was written as such; a null from a failed read is not one.
    // A pair as the value would hold a key and value nobody releases.
    CmObject* v = archive.readObject("CmObject", true);
    if ((!v && archive.getError() != kArchiveNoError) || (v && v->isKindOf("CmAssociation"))) {
        refusePair(archive, v, this);
        giveBack(archive, k);
        return false;
    }
    key = k;
    value = v;
    return true;
}
