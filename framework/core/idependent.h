#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

// The interface form, for code that knows its objects only as FUnknown and
// whose dependents implement IDependent.
class IDependent : public FUnknown
{
public:
    virtual void update(FUnknown* changedUnknown, int32_t message) = 0;

    static constexpr FUID iid { 0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E };

protected:
    ~IDependent() = default;
};

// Results follow the interface convention: 0 done, 1 nothing done.
class IUpdateHandler : public FUnknown
{
public:
    virtual int32_t addDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual int32_t removeDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual int32_t triggerUpdates(FUnknown* object, int32_t message) = 0;
    virtual int32_t deferUpdates(FUnknown* object, int32_t message) = 0;

    static constexpr FUID iid { 0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37 };

protected:
    ~IUpdateHandler() = default;
};
