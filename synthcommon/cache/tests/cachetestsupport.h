#pragma once
#include "synthcommon/cache/cachers.h"

#include <atomic>

// Keys and data of the cache tests: a key is a number, data carries a value a
// destination copies.
class CacheTestKey : public FUnknownImplementation<synthcommon::IKey>
{
public:
    explicit CacheTestKey(uint32_t v, uint32_t h = 0xFFFFFFFF)
        : value(v)
        , hashValue(h == 0xFFFFFFFF ? v : h)
    {
    }
    synthcommon::IKey* share() override
    {
        addRef();
        return this;
    }
    int32_t compare(synthcommon::IKey* other) override
    {
        uint32_t o = static_cast<CacheTestKey*>(other)->value;
        return o < value ? -1 : o > value ? 1 : 0;
    }
    uint32_t hash() override { return hashValue; }
    const uint32_t value;
    const uint32_t hashValue;
};

class CacheTestData : public FUnknownImplementation<synthcommon::IData>
{
public:
    explicit CacheTestData(int32_t v = 0)
        : value(v)
    {
    }
    synthcommon::IData* share() override
    {
        addRef();
        return this;
    }
    bool receive(synthcommon::IData* source) override
    {
        value.store(static_cast<CacheTestData*>(source)->value.load());
        return true;
    }
    std::atomic<int32_t> value;
};

// Answers every overload with a fixed answer and counts the calls.
class CacheTestOverload : public synthcommon::ResourceOverloadHandler
{
public:
    explicit CacheTestOverload(bool a)
        : answer(a)
    {
    }
    bool handleOverload(int32_t kind) override
    {
        ++calls;
        lastKind = kind;
        return answer;
    }
    bool answer;
    int calls = 0;
    int32_t lastKind = 0;
};
