/*
 * Converts String text to and from UTF-16, UTF-8 and system strings. The UTF-16 and UTF-8 setters
 * build a temporary SystemString and pass it to the virtual setFromSystemString, and getUtf16 goes
 * through the virtual createSystemString, so overriding either one changes those paths too. The
 * wide pair uses no system string and converts unit by unit.
 */
#include "framework/core/ftypesstring.h"

#include "platform/text/systemstring.h"

#include <cstring>
#include <memory>
#include <string>

using platform::text::Encoding;
using platform::text::SystemString;

namespace FTypes {

namespace {

// The plain string's default is ASCII; FString substitutes its own before
// calling down here.
bool toPlatformEncoding(uint32_t encoding, Encoding& out)
{
    switch (encoding) {
    case kDefaultEncoding:
    case kEncodingASCII:
        out = Encoding::ASCII;
        return true;
    case kEncodingMacRoman:
        out = Encoding::MacRoman;
        return true;
    case kEncodingShiftJISX0213:
        out = Encoding::ShiftJISX0213;
        return true;
    case kEncodingUTF8:
        out = Encoding::UTF8;
        return true;
    case kEncodingUnicode:
        out = Encoding::UTF16;
        return true;
    default:
        return false;
    }
}

int32_t unitCount(const char16_t* units)
{
    int32_t n = 0;
    while (units[n])
        ++n;
    return n;
}

} // namespace

bool String::setFromUtf16(const char16_t* units, int32_t count)
{
    if (!units)
        return false;
    if (count < 0)
        count = unitCount(units);
    // The size is given in bytes, so 5 units are passed as 10.
    std::unique_ptr<SystemString> s(SystemString::create(units, size_t(count) * 2, Encoding::UTF16));
    return s && setFromSystemString(s.get(), kEncodingASCII);
}

bool String::getUtf16(char16_t* dest, int32_t count) const
{
    if (!dest)
        return false;
    if (count < 0)
        count = length();
    std::unique_ptr<SystemString> s(createSystemString(kEncodingASCII));
    if (!s)
        return false;
    // Copies the smaller of the converted length and count, and adds no terminator. Empty text
    // gives n = 0 and so returns false.
    size_t n = s->length() < size_t(count) ? s->length() : size_t(count);
    memcpy(dest, s->data(), n * sizeof(char16_t));
    return n > 0;
}

bool String::setFromWide(const char16_t* units, int32_t count)
{
    if (!units)
        return false;
    // Here count includes the terminator: "abc" measures 4 and the loop below takes 3 units. An
    // explicit count of 3 would keep only "ab".
    if (count < 0)
        count = unitCount(units) + 1;
    if (count == 0) {
        resize(0);
        return true;
    }
    int32_t n = 0;
    while (n < count - 1 && units[n])
        ++n;
    if (n == 0) {
        resize(0);
        return true;
    }
    if (!resize(n))
        return false;
    // Only the low byte of each unit survives: 0x20AC is stored as 0xAC.
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = char(units[i] & 0xFF);
    buffer[n] = 0;
    return true;
}

bool String::getWide(char16_t* dest, int32_t count) const
{
    if (!dest)
        return false;
    const char* t = text();
    if (count < 0)
        count = length() + 1;
    if (count == 0)
        return false;
    for (int32_t i = 0; i < count - 1; ++i) {
        // Signed widening keeps the old form: 0x80-0xFF become 0xFF80-0xFFFF.
        dest[i] = char16_t(int16_t(static_cast<signed char>(t[i])));
        // Stops once the terminator is copied, so a count larger than the text never reads past
        // its end.
        if (!t[i])
            break;
    }
    // Terminates text that was cut short. With "abc" and count 10, units 0 to 3 and 9 are written
    // and 4 to 8 keep their old contents.
    dest[count - 1] = 0;
    return true;
}

bool String::setFromUTF8(const char* utf8)
{
    if (!utf8)
        return false;
    std::unique_ptr<SystemString> s(SystemString::createFromCString(utf8, Encoding::UTF8));
    // Passing the default lets an override choose its own encoding, whereas setFromUtf16 asks for
    // ASCII explicitly.
    return s && setFromSystemString(s.get(), kDefaultEncoding);
}

bool String::setFromSystemString(const platform::text::SystemString* s, uint32_t encoding)
{
    Encoding e;
    if (!s || !toPlatformEncoding(encoding, e))
        return false;
    std::string bytes;
    if (!s->getBytes(e, bytes))
        return false;
    // The text ends at its first zero, and an empty result still gets a
    // buffer, as the system conversion has always left it.
    size_t n = strnlen(bytes.data(), bytes.size());
    // Keeps n + 1, the text with its terminator, within int32_t.
    if (n > 0x7FFFFFFE)
        return false;
    if (!resize(n > 0 ? int32_t(n) : 1))
        return false;
    memcpy(buffer, bytes.data(), n);
    buffer[n] = 0;
    return true;
}

platform::text::SystemString* String::createSystemString(uint32_t encoding) const
{
    Encoding e;
    if (!toPlatformEncoding(encoding, e))
        return nullptr;
    // The caller owns the result; getUtf16 holds it in a unique_ptr.
    return SystemString::createFromCString(text(), e);
}

} // namespace FTypes
