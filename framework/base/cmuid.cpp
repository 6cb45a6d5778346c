#include "framework/base/cmuid.h"

#include "framework/base/fstring.h"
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

CmDelegatingUnknown::CmDelegatingUnknown(const CmDelegatingUnknown& other)
    : CmObject(other)
    , wrapped(other.wrapped)
{
    if (wrapped)
        wrapped->addRef();
}

CmDelegatingUnknown::~CmDelegatingUnknown()
{
    if (wrapped)
        wrapped->release();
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

bool CmDelegatingUnknown::load(FArchive& /*archive*/)
{
    return false;
}

bool CmDelegatingUnknown::store(FArchive& /*archive*/) const
{
    return false;
}

bool CmDelegatingUnknown::storeAttributes(FAttributes& /*list*/) const
{
    return false;
}

bool CmDelegatingUnknown::loadAttributes(FAttributes& /*list*/)
{
    return false;
}
