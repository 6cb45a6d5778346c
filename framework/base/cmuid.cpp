#include "framework/base/cmuid.h"

#include "framework/base/fstring.h"
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fmodule.h"
#include "framework/core/ipersistent.h"
#include "framework/xml/fattributes.h"

#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS(CmUID, CmObject)
CM_IMPLEMENT_CLASS(CmDelegatingUnknown, CmObject)

namespace {

constexpr int32_t kHexDigits = 32;
constexpr int32_t kBase32Digits = 26;

int32_t hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int32_t base32Value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'V')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'v')
        return c - 'a' + 10;
    return -1;
}

} // namespace

void CmUID::toHexString(char* buffer33) const
{
    const uint8_t* b = getBytes();
    for (int32_t i = 0; i < 16; i++)
        snprintf(buffer33 + 2 * i, 3, "%02X", b[i]);
    buffer33[kHexDigits] = 0;
}

bool CmUID::fromHexString(const char* text)
{
    if (!text || !text[0])
        return false;
    int32_t n = 0;
    while (n < kHexDigits && text[n]) {
        if (hexValue(text[n]) < 0)
            return false;
        n++;
    }
    uint8_t b[16];
    toBytes(b);
    for (int32_t i = 0; i < n; i += 2) {
        // An odd last digit is the high half; the low half is then 0.
        const int32_t low = i + 1 < n ? hexValue(text[i + 1]) : 0;
        b[i / 2] = uint8_t(hexValue(text[i]) << 4 | low);
    }
    FUID::operator=(b);
    return true;
}

void CmUID::toString(FTypes::String& string) const
{
    char text[kHexDigits + 1];
    FUID::toString(text);
    string.assign(text);
}

void CmUID::toBase32(char* buffer27) const
{
    const uint8_t* b = getBytes();
    for (int32_t group = 0; group < kBase32Digits; group++) {
        int32_t value = 0;
        for (int32_t k = 0; k < 5; k++) {
            const int32_t bit = group * 5 + k;
            if (bit < 128 && (b[bit / 8] >> (bit % 8) & 1))
                value |= 1 << k;
        }
        buffer27[group] = char(value < 10 ? '0' + value : 'A' + value - 10);
    }
    buffer27[kBase32Digits] = 0;
}

bool CmUID::fromBase32(const char* text)
{
    if (!text || strlen(text) != size_t(kBase32Digits))
        return false;
    uint8_t b[16] = {};
    for (int32_t group = 0; group < kBase32Digits; group++) {
        const int32_t value = base32Value(text[group]);
        // The last group holds only the three remaining bits.
        if (value < 0 || (group == kBase32Digits - 1 && value >= 8))
            return false;
        for (int32_t k = 0; k < 5; k++) {
            const int32_t bit = group * 5 + k;
            if (bit < 128 && (value >> k & 1))
                b[bit / 8] |= uint8_t(1 << (bit % 8));
        }
    }
    FUID::operator=(b);
    return true;
}

bool CmUID::isEqual(const CmObject* other) const
{
    auto* id = cmCast<CmUID>(other);
    return id && static_cast<const FUID&>(*id) == static_cast<const FUID&>(*this);
}

bool CmUID::load(FArchive& archive)
{
    FString text;
    if (!text.readFromArchive(archive))
        return false;
    return fromHexString(text.text());
}

bool CmUID::store(FArchive& archive) const
{
    char text[kHexDigits + 1];
    toHexString(text);
    return FString(text).writeToArchive(archive);
}

bool CmUID::storeAttributes(FAttributes& list) const
{
    char text[kHexDigits + 1];
    FUID::toString(text);
    return list.setString("GUID", text, true);
}

bool CmUID::loadAttributes(FAttributes& list)
{
    const char* text = list.getString("GUID");
    return fromString(text ? text : "");
}

CmDelegatingUnknown::CmDelegatingUnknown(FUnknown* w, FModuleBase* o)
    : wrapped(w)
    , owner(o)
{
    if (owner)
        owner->retain();
}

CmDelegatingUnknown::CmDelegatingUnknown(const CmDelegatingUnknown& other)
    : CmObject(other)
    , wrapped(other.wrapped)
    , owner(other.owner)
{
    if (wrapped)
        wrapped->addRef();
    // The copy's wrapped object runs the owner's code as well.
    if (owner)
        owner->retain();
}

CmDelegatingUnknown::~CmDelegatingUnknown()
{
    if (wrapped)
        wrapped->release();
    wrapped = nullptr;
    if (owner)
        owner->releaseLoad();
}

int32_t CmDelegatingUnknown::queryInterface(const FUID& iid, void** obj)
{
    if (!wrapped) {
        *obj = nullptr;
        return kNoInterface;
    }
    return wrapped->queryInterface(iid, obj);
}

bool CmDelegatingUnknown::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    auto* d = cmCast<CmDelegatingUnknown>(other);
    return d && wrapped && d->wrapped == wrapped;
}

namespace {

// The wrapped object's persistence interface with a reference, or null.
IPersistent* persistentOf(FUnknown* object)
{
    void* p = nullptr;
    if (!object || object->queryInterface(IPersistent::iid, &p) != kResultOk || !p)
        return nullptr;
    return static_cast<IPersistent*>(p);
}

} // namespace

void CmDelegatingUnknown::replaceByClass(const FUID& classId)
{
    if (wrapped)
        wrapped->release();
    wrapped = nullptr;
    FModuleBase* oldOwner = owner;
    owner = nullptr;
    // The registry's wrapper holds the new instance and a use of its module:
    // take both over, so the module's code stays loaded while we hold it.
    // (A cast query would reach the wrapped object, not the wrapper.)
    FUnknown* made = gComponentRegistry ? gComponentRegistry->createInstance(classId, true) : nullptr;
    if (auto* d = static_cast<CmDelegatingUnknown*>(static_cast<CmObject*>(made))) {
        wrapped = d->wrapped;
        d->wrapped = nullptr;
        owner = d->owner;
        if (owner)
            owner->retain();
        d->release();
    }
    if (oldOwner)
        oldOwner->releaseLoad();
}

bool CmDelegatingUnknown::store(FArchive& archive) const
{
    IPersistent* p = persistentOf(wrapped);
    if (!p)
        return false;
    auto* list = new FAttributes;
    uint8_t bytes[16] = {};
    bool ok = p->saveAttributes(list->getIAttributes()) == kResultOk && p->getClassId(bytes) == kResultOk;
    p->release();
    if (ok) {
        CmUID id(bytes);
        ok = id.store(archive) && list->store(archive);
    }
    list->release();
    return ok;
}

bool CmDelegatingUnknown::load(FArchive& archive)
{
    CmUID id;
    if (!id.load(archive))
        return false;
    replaceByClass(id);
    IPersistent* p = persistentOf(wrapped);
    if (!p)
        return false;
    auto* list = new FAttributes;
    bool ok = list->load(archive) && p->loadAttributes(list->getIAttributes()) == kResultOk;
    list->release();
    p->release();
    return ok;
}

bool CmDelegatingUnknown::storeAttributes(FAttributes& list) const
{
    IPersistent* p = persistentOf(wrapped);
    if (!p)
        return false;
    uint8_t bytes[16] = {};
    if (p->getClassId(bytes) != kResultOk) {
        p->release();
        return false;
    }
    CmUID id(bytes);
    char text[33];
    id.toHexString(text);
    list.setString("GUID", text, true);
    auto* data = new FAttributes;
    bool ok = p->saveAttributes(data->getIAttributes()) == kResultOk;
    p->release();
    if (!ok) {
        data->release();
        return false;
    }
    list.setObject("ObjData", data, FAttributes::kOwned);
    return true;
}

bool CmDelegatingUnknown::loadAttributes(FAttributes& list)
{
    CmUID id;
    if (!id.loadAttributes(list))
        return false;
    replaceByClass(id);
    IPersistent* p = persistentOf(wrapped);
    FAttributes* data = list.getAttributes("ObjData");
    bool ok = p && data && p->loadAttributes(data->getIAttributes()) == kResultOk;
    if (p)
        p->release();
    return ok;
}
