#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

namespace synthcommon {

// The key of a cached object. References are given back with release.
class IKey : public FUnknown
{
public:
    // Adds a reference and answers this same key.
    virtual IKey* share() = 0;
    // -1, 0 or 1 by the order of the two keys.
    virtual int32_t compare(IKey* other) = 0;
    // Equal keys hash alike.
    virtual uint32_t hash() = 0;

    static constexpr FUID iid { 0xEDEE79BD, 0x4BFA4D00, 0xA1BCA92F, 0x9E06BA6E };

protected:
    virtual ~IKey() = default;
};

// A cached object. References are given back with release.
class IData : public FUnknown
{
public:
    // Adds a reference and answers this same object.
    virtual IData* share() = 0;
    // Takes what it needs from a source object; false when it cannot.
    virtual bool receive(IData* source) = 0;

    static constexpr FUID iid { 0x2A6FECB5, 0x542B478A, 0x89251006, 0x2B9C28D8 };

protected:
    virtual ~IData() = default;
};

} // namespace synthcommon
