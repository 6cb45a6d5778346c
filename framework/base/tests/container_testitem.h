#pragma once
#include "framework/base/cmcontainer.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// A registered value object for the container tests: equal and ordered by its
// value, with a tag that tells equal items apart and a count of live items.
class CountedItem : public CmObject
{
    CM_DECLARE_CLASS(CountedItem, CmObject)
public:
    CountedItem() { ++alive; }
    explicit CountedItem(int32_t v, int32_t t = 0)
        : value(v)
        , tag(t)
    {
        ++alive;
    }
    CountedItem(const CountedItem& other)
        : CmObject(other)
        , value(other.value)
        , tag(other.tag)
    {
        ++alive;
    }
    ~CountedItem() override { --alive; }

    bool isEqual(const CmObject* other) const override
    {
        const auto* o = cmCast<CountedItem>(other);
        return o && o->value == value;
    }
    int32_t compare(const CmObject* other) const override
    {
        const auto* o = cmCast<CountedItem>(other);
        int32_t v = o ? o->value : 0;
        return value < v ? -1 : value > v ? 1 : 0;
    }
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;

    int32_t value = 0;
    int32_t tag = 0;
    static int32_t alive;
};

// The values of a container in iteration order.
inline std::vector<int32_t> valuesOf(const CmContainer& c)
{
    std::vector<int32_t> out;
    CmIterator* it = c.newIterator();
    while (!it->isDone())
        out.push_back(static_cast<CountedItem*>(it->next())->value);
    delete it;
    return out;
}

inline std::vector<int32_t> tagsOf(const CmContainer& c)
{
    std::vector<int32_t> out;
    CmIterator* it = c.newIterator();
    while (!it->isDone())
        out.push_back(static_cast<CountedItem*>(it->next())->tag);
    delete it;
    return out;
}

// The expected contents of a container, written as a list.
inline std::vector<int32_t> values(std::initializer_list<int32_t> v)
{
    return v;
}
