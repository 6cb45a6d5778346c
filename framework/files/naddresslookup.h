#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/funknown.h"

#include <cstdint>

// The host's own name and IPv4 addresses, for components.
class INetAddressLookup : public FUnknown
{
public:
    // 0: at most capacity - 1 address texts and a closing null in the array,
    // and the host name; 1 when the lookup fails (a null first entry, a null
    // name). The texts belong to the lookup object and last until its next
    // call or its release.
    virtual int32_t getLocalAddresses(const char** addresses, int32_t capacity, const char** hostName) = 0;

    static constexpr FUID iid { 0xBF9D436F, 0xF7924635, 0x89ED1234, 0x829B3E9F };

protected:
    ~INetAddressLookup() = default;
};

// Looks the host up anew at each call. One thread at a time.
class NAddressLookupImp : public CmObject, public INetAddressLookup
{
    CM_DECLARE_CLASS(NAddressLookupImp, CmObject)
public:
    NAddressLookupImp();
    // A copy starts with an empty list.
    NAddressLookupImp(const NAddressLookupImp& other);
    ~NAddressLookupImp() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    int32_t getLocalAddresses(const char** addresses, int32_t capacity, const char** hostName) override;

private:
    CmLinkedList list; // of CmString
    FString name;
};

// The host name and its addresses as texts ("%d.%d.%d.%d"), in the resolver's
// order; the list owns its CmStrings. False when either lookup fails.
bool getHostNameAndAddresses(FString& hostName, CmLinkedList& addresses);
