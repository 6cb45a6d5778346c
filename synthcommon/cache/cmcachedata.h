#pragma once
#include "framework/base/cmilinkedlist.h"
#include "synthcommon/cache/cacheinterfaces.h"

#include <cstdint>

// An entry of the least-recently-used cache: a key and its cached data. As a
// link it sits in the cache's recency list, and it orders itself by key so the
// cache can index the same entries in a B-tree. Holds one reference of its
// key and of its data; never changes either.
class CmCacheData : public CmIDLink
{
    CM_DECLARE_CLASS(CmCacheData, CmIDLink)
public:
    // Key and data may be null (lookups are made without data).
    explicit CmCacheData(synthcommon::IKey* key = nullptr, synthcommon::IData* data = nullptr);
    // The links as they are; key and data with references of their own.
    CmCacheData(const CmCacheData& other);
    CmCacheData& operator=(const CmCacheData&) = delete;
    ~CmCacheData() override;

    // By the keys' compare; an entry without a key equals nothing and
    // compares below everything.
    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;

    synthcommon::IKey* getKey() const { return key; }
    synthcommon::IData* getData() const { return data; }

private:
    synthcommon::IKey* key = nullptr;
    synthcommon::IData* data = nullptr;
};
