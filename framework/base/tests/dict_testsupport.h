#pragma once
#include "framework/base/cmassociation.h"
#include "framework/base/cmilinkedlist.h"
#include "framework/base/tests/container_testitem.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

#include <cstdint>
#include <vector>

// A counted item that hashes by its value, so equal items share a bucket.
class HashedItem : public CountedItem
{
    CM_DECLARE_CLASS_UNREGISTERED(HashedItem, CountedItem)
public:
    using CountedItem::CountedItem;
    uint32_t hash(uint32_t size) const override { return uint32_t(value) % size; }
};

// An association that counts the live ones, to see pairs freed exactly once.
class CountedAssociation : public CmAssociation
{
    CM_DECLARE_CLASS_UNREGISTERED(CountedAssociation, CmAssociation)
public:
    CountedAssociation(CmObject* key, CmObject* value)
        : CmAssociation(key, value)
    {
        ++alive;
    }
    CountedAssociation(const CountedAssociation& other)
        : CmAssociation(other)
    {
        ++alive;
    }
    ~CountedAssociation() override { --alive; }

    static inline int32_t alive = 0;
};

// Links ordered and matched by a value, with a tag telling equal ones apart.
class ValueLink : public CmILink
{
    CM_DECLARE_CLASS_UNREGISTERED(ValueLink, CmILink)
public:
    explicit ValueLink(int32_t v = 0, int32_t t = 0)
        : value(v)
        , tag(t)
    {
    }
    bool isEqual(const CmObject* other) const override
    {
        const auto* o = cmCast<ValueLink>(other);
        return o && o->value == value;
    }
    int32_t value;
    int32_t tag;
};

class ValueDLink : public CmIDLink
{
    CM_DECLARE_CLASS_UNREGISTERED(ValueDLink, CmIDLink)
public:
    explicit ValueDLink(int32_t v = 0, int32_t t = 0)
        : value(v)
        , tag(t)
    {
    }
    bool isEqual(const CmObject* other) const override
    {
        const auto* o = cmCast<ValueDLink>(other);
        return o && o->value == value;
    }
    int32_t compare(const CmObject* other) const override
    {
        const auto* o = cmCast<ValueDLink>(other);
        int32_t v = o ? o->value : 0;
        return value < v ? -1 : value > v ? 1 : 0;
    }
    int32_t value;
    int32_t tag;
};

// The tags of a container's elements in iteration order (links or items).
template <class T>
std::vector<int32_t> tagsIn(const CmContainer& c)
{
    std::vector<int32_t> out;
    CmIterator* it = c.newIterator();
    while (!it->isDone())
        out.push_back(static_cast<T*>(it->next())->tag);
    delete it;
    return out;
}

template <class T>
std::vector<int32_t> valuesIn(const CmContainer& c)
{
    std::vector<int32_t> out;
    CmIterator* it = c.newIterator();
    while (!it->isDone())
        out.push_back(static_cast<T*>(it->next())->value);
    delete it;
    return out;
}

// Writes the objects through one archive and answers the bytes.
inline std::vector<uint8_t> archiveBytes(std::initializer_list<const CmObject*> objects)
{
    FMemoryStream stream;
    FNewArchive out(&stream, true);
    for (const CmObject* o : objects)
        out.writeObject(o, true);
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(stream.getData()),
                                reinterpret_cast<uint8_t*>(stream.getData()) + stream.getSize());
}

// Reads as many objects as asked from the bytes; each carries one reference
// (null where a read failed).
inline std::vector<CmObject*> readBack(std::vector<uint8_t> bytes, int32_t n)
{
    FMemoryStream stream(bytes.data(), int32_t(bytes.size()));
    FNewArchive in(&stream, false);
    std::vector<CmObject*> out;
    for (int32_t i = 0; i < n; ++i)
        out.push_back(in.readObject("CmObject", true));
    return out;
}
