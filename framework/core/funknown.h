#pragma once
#include "framework/core/fatomic.h"
#include "framework/core/fuid.h"

#include <cstdint>

// Result codes of interface operations.
enum : int32_t {
    kResultOk = 0,
    kResultTrue = 0,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kResultFailed = 4,
    kNoInterface = -1,
};

// The interface root. A query with FUnknown's id succeeds on every object and
// adds a reference; a query with the all-zero id is CmObject's cast query and
// adds none; every other successful query adds one reference.
class FUnknown
{
public:
    virtual int32_t queryInterface(const FUID& iid, void** obj) = 0;
    virtual int32_t addRef() = 0;
    virtual int32_t release() = 0;

    static constexpr FUID iid { 0x00000000, 0x00000000, 0xC0000000, 0x00000046 };

protected:
    ~FUnknown() = default;
};

// The id of the cast query: answers the CmObject behind an interface without a reference.
inline constexpr FUID kCastQueryId {};

// An atomic reference count and the query for T's own id and FUnknown's, for
// plain interface implementations that are not CmObjects.
template <class T>
class FUnknownImplementation : public T
{
public:
    FUnknownImplementation() = default;
    FUnknownImplementation(const FUnknownImplementation&)
        : T()
        , refCount(1)
    {
    }
    FUnknownImplementation& operator=(const FUnknownImplementation&) { return *this; }
    virtual ~FUnknownImplementation() = default;

    int32_t queryInterface(const FUID& id, void** obj) override
    {
        if (isOwnId(id) || id == FUnknown::iid) {
            addRef();
            *obj = static_cast<T*>(this);
            return kResultOk;
        }
        return kNoInterface;
    }
    int32_t addRef() override { return atomicIncrement(&refCount) + 1; }
    // Answers from the decrement itself, never from a second read of the count.
    int32_t release() override
    {
        int32_t before = atomicDecrement(&refCount);
        if (before == 1) {
            delete this;
            return 0;
        }
        return before - 1;
    }
    int32_t getRefCount() const { return atomicLoad(&refCount); }

private:
    static bool isOwnId(const FUID& id)
    {
        if constexpr (requires { T::iid; })
            return !(T::iid == FUnknown::iid) && id == T::iid;
        else
            return false;
    }

    int32_t refCount = 1;
};
