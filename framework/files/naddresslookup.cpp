/*
 * Gives components the host's name and address texts through a registered host class. A static
 * registration object announces newAddressLookup at start-up; the object it makes keeps the
 * results of its last lookup in list and name, so the raw pointers it hands out need no freeing by
 * the caller.
 */
#include "framework/files/naddresslookup.h"

#include "framework/base/cmstring.h"
#include "framework/core/fhostclasses.h"
#include "platform/net/address.h"

#include <string>
#include <vector>

CM_IMPLEMENT_CLASS(NAddressLookupImp, CmObject)

namespace {

FUnknown* newAddressLookup()
{
    return static_cast<INetAddressLookup*>(new NAddressLookupImp);
}

void registerAddressLookupHostClass()
{
    FHostClasses::registerClass(INetAddressLookup::iid, &newAddressLookup);
}

FStartupRegistration addressLookupHostClass(&registerAddressLookupHostClass);

} // namespace

bool getHostNameAndAddresses(FString& hostName, CmLinkedList& addresses)
{
    std::string name;
    std::vector<std::string> texts;
    if (!platform::net::localHostName(name))
        return false;
    // Set before the second lookup, so hostName is filled even when the addresses fail and the
    // function returns false.
    hostName.assign(name.c_str());
    if (!platform::net::hostNameAndAddresses(name, texts))
        return false;
    addresses.ownership = CmContainer::kTakesOver;
    for (const std::string& t : texts)
        addresses.append(new CmString(t.c_str()));
    return true;
}

NAddressLookupImp::NAddressLookupImp()
{
    list.ownership = CmContainer::kTakesOver;
}

NAddressLookupImp::NAddressLookupImp(const NAddressLookupImp& other)
    : CmObject(other)
    , INetAddressLookup()
    , name(other.name)
{
    list.ownership = CmContainer::kTakesOver;
}

NAddressLookupImp::~NAddressLookupImp() = default;

int32_t NAddressLookupImp::queryInterface(const FUID& iid, void** obj)
{
    if (iid == INetAddressLookup::iid) {
        addRef();
        *obj = static_cast<INetAddressLookup*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32_t NAddressLookupImp::getLocalAddresses(const char** addresses, int32_t capacity, const char** hostName)
{
    list.removeAll();
    name.assign(nullptr);
    bool ok = getHostNameAndAddresses(name, list);
    // One slot is kept for the closing null: with capacity 4 and five addresses, three texts are
    // stored and index 3 gets null. After a failed lookup i stays 0, so the first entry is null.
    if (addresses && capacity > 0) {
        int32_t i = 0;
        if (ok)
            for (; i < capacity - 1 && i < list.getCount(); ++i)
                addresses[i] = static_cast<CmString*>(list.at(i))->text();
        addresses[i] = nullptr;
    }
    if (hostName)
        *hostName = ok ? name.text() : nullptr;
    return ok ? 0 : 1;
}
