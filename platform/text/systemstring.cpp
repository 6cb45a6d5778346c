/*
 * Converts text between encodings with iconv, using UTF-16 in the machine's byte order as the
 * stored form. create brings outside bytes into that form and getBytes takes them out again, both
 * through convertBytes, which opens a converter for that one call. Failure is reported by a null
 * pointer or false, not by an exception of this code's own.
 */
#include "platform/text/systemstring.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform::text {

namespace {

const char* iconvName(Encoding e)
{
    switch (e) {
    case Encoding::ASCII:
        return "ASCII";
    case Encoding::MacRoman:
        return "MACINTOSH";
    case Encoding::ShiftJISX0213:
        return "SHIFT_JISX0213";
    case Encoding::UTF8:
        return "UTF-8";
    case Encoding::UTF16:
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        // The byte order is named because plain "UTF-16" may add or expect a byte-order mark, and
        // create copies these bytes straight into char16_t units.
        return "UTF-16BE";
#else
        return "UTF-16LE";
#endif
    }
    return nullptr;
}

// Owns one iconv descriptor and closes it once, which is why copying is deleted. Call run only
// when ok() is true.
class Converter
{
public:
    Converter(Encoding from, Encoding to)
        : cd(iconv_open(iconvName(to), iconvName(from)))
    {
    }
    ~Converter()
    {
        if (ok())
            iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd != iconv_t(-1); }

    // False on input that is invalid or incomplete in the source encoding, or
    // a character that the target cannot hold.
    bool run(const void* bytes, size_t count, std::string& out)
    {
        char* in = const_cast<char*>(static_cast<const char*>(bytes));
        size_t inLeft = count;
        char chunk[1024];
        while (inLeft > 0) {
            char* o = chunk;
            size_t oLeft = sizeof(chunk);
            size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
            // Saved at once, because the append below may allocate and change errno.
            int err = errno;
            // Kept even when the call fails, so out can hold the converted beginning of the text
            // after a false result. E2BIG only means that the chunk is full; iconv has moved in
            // and inLeft forward, and the next round continues there.
            out.append(chunk, sizeof(chunk) - oLeft);
            if (r == size_t(-1) && err != E2BIG)
                return false;
        }
        // A stateful encoder (Shift-JIS X0213 and its combining pairs) may
        // still hold a character.
        for (;;) {
            char* o = chunk;
            size_t oLeft = sizeof(chunk);
            size_t r = iconv(cd, nullptr, nullptr, &o, &oLeft);
            int err = errno;
            out.append(chunk, sizeof(chunk) - oLeft);
            if (r != size_t(-1))
                return true;
            if (err != E2BIG)
                return false;
        }
    }

private:
    iconv_t cd;
};

} // namespace

bool convertBytes(const void* bytes, size_t count, Encoding from, Encoding to, std::string& out)
{
    // Emptied before the input is read, so bytes must not point into out.
    out.clear();
    Converter c(from, to);
    if (!c.ok())
        return false;
    // Comes after the check of the converter, so an unsupported pair of encodings fails even for
    // empty input.
    if (count == 0)
        return true;
    return c.run(bytes, count, out);
}

SystemString* SystemString::create(const void* bytes, size_t count, Encoding encoding)
{
    std::string utf16;
    // Null is accepted with a count of 0 and makes an empty string, which is also what
    // createFromCString gives for a null text.
    if (count > 0 && !bytes)
        return nullptr;
    if (!convertBytes(bytes, count, encoding, Encoding::UTF16, utf16))
        return nullptr;
    // Two bytes make one unit: "A" arrives as 2 bytes and becomes 1 unit.
    std::u16string units(utf16.size() / 2, u'\0');
    memcpy(units.data(), utf16.data(), units.size() * 2);
    // The caller owns the new object.
    return new SystemString(std::move(units));
}

SystemString* SystemString::createFromCString(const char* text, Encoding encoding)
{
    return create(text, text ? strlen(text) : 0, encoding);
}

bool SystemString::getBytes(Encoding encoding, std::string& out) const
{
    return convertBytes(units.data(), units.size() * 2, Encoding::UTF16, encoding, out);
}

} // namespace platform::text
