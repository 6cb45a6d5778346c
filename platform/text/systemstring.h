#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::text {

// The encodings the framework converts between. UTF16 is in host byte order.
enum class Encoding {
    ASCII,
    MacRoman,
    ShiftJISX0213,
    UTF8,
    UTF16,
};

// Converts bytes from one encoding to another through iconv. False, with out
// holding what was converted so far, when the input is not valid in `from` or
// a character has no form in `to`; nothing is ever substituted.
bool convertBytes(const void* bytes, size_t count, Encoding from, Encoding to, std::string& out);

// A Unicode text held as UTF-16 code units: the neutral form through which
// 8-bit texts move between encodings. A plain value; one thread at a time.
class SystemString
{
public:
    SystemString() = default;
    explicit SystemString(std::u16string units)
        : units(std::move(units))
    {
    }

    // A new string of the bytes decoded in the encoding, owned by the caller;
    // null when the bytes are not valid in it.
    static SystemString* create(const void* bytes, size_t count, Encoding encoding);
    // The same for a zero-terminated text; a null text gives an empty string.
    static SystemString* createFromCString(const char* text, Encoding encoding);

    // The text encoded, without terminator; false when a character has no
    // form in the encoding.
    bool getBytes(Encoding encoding, std::string& out) const;

    // Length in UTF-16 code units.
    size_t length() const { return units.size(); }
    const char16_t* data() const { return units.data(); }
    const std::u16string& getUnits() const { return units; }

    bool operator==(const SystemString& other) const { return units == other.units; }

private:
    std::u16string units;
};

} // namespace platform::text
