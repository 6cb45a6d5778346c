#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>
#include <vector>

// A list of interfaces handed to component code (result codes 0, 1, 2).
class IList : public FUnknown
{
public:
    virtual int32_t getCount() = 0;
    // Null outside 0 .. count - 1; no reference is added.
    virtual FUnknown* at(int32_t index) = 0;
    // Adds a reference and appends; nothing for null.
    virtual int32_t add(FUnknown* item) = 0;
    // Takes out the first entry that is the item and releases it.
    virtual int32_t remove(FUnknown* item) = 0;

    static constexpr FUID iid { 0x8E8562D8, 0x67F54576, 0x817561CF, 0xC2B134E3 };

protected:
    ~IList() = default;
};

// The host's list of interfaces, one reference held for each entry; made
// through the host classes by the list's id. One thread at a time.
class UHostList : public CmObject, public IList
{
public:
    UHostList() = default;
    // Every entry of the other list, in order, each with a reference.
    explicit UHostList(IList* other);
    UHostList(const UHostList& other);
    ~UHostList() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }

    int32_t getCount() override { return int32_t(items.size()); }
    FUnknown* at(int32_t index) override;
    int32_t add(FUnknown* item) override;
    int32_t remove(FUnknown* item) override;

    CM_DECLARE_CLASS(UHostList, CmObject)

private:
    std::vector<FUnknown*> items;
};
