/*
 * Each constructor takes its references through share() and the destructor gives them back, while
 * isEqual and compare leave the ordering to the keys and never look at the data.
 */
#include "synthcommon/cache/cmcachedata.h"

CM_IMPLEMENT_CLASS(CmCacheData, CmIDLink)

CmCacheData::CmCacheData(synthcommon::IKey* key, synthcommon::IData* data)
    : key(key ? key->share() : nullptr)
    , data(data ? data->share() : nullptr)
{
}

CmCacheData::CmCacheData(const CmCacheData& other)
    : CmIDLink(other)
    , key(other.key ? other.key->share() : nullptr)
    , data(other.data ? other.data->share() : nullptr)
{
}

CmCacheData::~CmCacheData()
{
    if (key)
        key->release();
    if (data)
        data->release();
}

bool CmCacheData::isEqual(const CmObject* other) const
{
    const auto* o = cmCast<CmCacheData>(other);
    return o && key && o->key && key->compare(o->key) == 0;
}

int32_t CmCacheData::compare(const CmObject* other) const
{
    // An object of another class fails the cast and answers -1 too.
    const auto* o = cmCast<CmCacheData>(other);
    if (!o || !key || !o->key)
        return -1;
    return key->compare(o->key);
}
