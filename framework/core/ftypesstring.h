#pragma once
#include <cstdint>

namespace platform::text {
class SystemString;
}

namespace FTypes {

class String;

// Comparison modes: 0 follows the process-wide case flag, 2 ignores case,
// anything else is exact.
void setCaseSensitiveCompare(bool caseSensitive);
bool getCaseSensitiveCompare();

char toLowerChar(char c);
char toUpperChar(char c);

// Encoding numbers of the conversion operations; kDefaultEncoding means the
// string class's own default.
enum : uint32_t {
    kEncodingMacRoman = 0,
    kEncodingUnicode = 0x0100,
    kEncodingASCII = 0x0600,
    kEncodingShiftJISX0213 = 0x0628,
    kEncodingUTF8 = 0x08000100,
    kDefaultEncoding = 0xFFFF,
};

} // namespace FTypes

// A view of characters that it does not own.
struct ConstString
{
    const char* text = nullptr;
    int32_t length = 0;
    const FTypes::String* owner = nullptr;

    ConstString() = default;
    ConstString(const char* t, int32_t len, const FTypes::String* o = nullptr)
        : text(t)
        , length(len)
        , owner(o)
    {
    }
    ConstString(const FTypes::String& s, int32_t pos, int32_t count);

    // strncmp or strncasecmp over the view's own length.
    int32_t compare(const char* other, int32_t mode = 0) const;
    int32_t compare(const ConstString& other, int32_t mode = 0) const;
    int32_t compare(const FTypes::String& other, int32_t mode = 0) const;
};

namespace FTypes {

// The framework's 8-bit text: one owned, zero-terminated heap buffer (null when
// empty). No length is stored; characters are bytes without an encoding.
// One thread at a time.
class String
{
public:
    String() = default;
    String(const char* text, int32_t len = -1);
    String(const String& other, int32_t len = -1);
    String(int32_t count, char c);
    explicit String(const ConstString& view);
    String(String&& other) noexcept;
    virtual ~String();

    String& operator=(const String& other) { return assign(other); }
    String& operator=(const char* text) { return assign(text); }
    String& operator=(String&& other) noexcept;

    // The text; "" when there is no buffer.
    const char* text() const { return buffer ? buffer : ""; }
    operator const char*() const { return text(); }
    // The buffer itself, null when the string holds none.
    char* getBuffer() const { return buffer; }
    int32_t length() const;
    bool isEmpty() const { return !buffer || !buffer[0]; }

    String& assign(const char* text, int32_t len = -1);
    String& assign(const String& other, int32_t len = -1);
    String& assign(char c, int32_t count = 1);
    String& adopt(char* mallocedText);
    String& adopt(String& other);
    char* detach();
    void swap(String& other);
    String& printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    String& fromPascal(const uint8_t* pascal);
    bool resize(int32_t n);

    String& append(const char* text, int32_t len = -1);
    String& append(const String& other, int32_t len = -1);
    String& append(char c, int32_t count = 1);
    String& insert(int32_t pos, const char* text, int32_t len = -1);
    String& insert(int32_t pos, const String& other, int32_t len = -1);
    String& insert(int32_t pos, char c, int32_t count = 1);
    String& replace(int32_t pos, int32_t count, const char* text, int32_t len = -1);
    String& replace(int32_t pos, int32_t count, const String& other, int32_t len = -1);
    String& replace(int32_t pos, int32_t count, char c, int32_t n = 1);
    String& remove(int32_t pos, int32_t count = -1);
    // 0 nothing replaced, 1 one replacement, 2 more than one.
    int32_t replaceText(const char* oldText, const char* newText, bool all = false);
    String& replaceChar(char a, char b);
    String& removeChar(char c);
    String& toLower();
    String& toUpper();
    String& trim();
    String& trimLeading();
    String& trimTrailing();
    String& keepIdentifierChars(bool lettersOnly);

    int32_t compare(const char* text, int32_t mode = 0) const;
    int32_t compare(const String& other, int32_t mode = 0) const;
    int32_t compareN(const char* text, int32_t n, int32_t mode = 0) const;
    int32_t compareN(const String& other, int32_t n, int32_t mode = 0) const;
    int32_t find(const char* text, int32_t len = -1, int32_t mode = 0) const;
    int32_t find(const String& other, int32_t len = -1, int32_t mode = 0) const;
    int32_t findLast(const char* text, int32_t len = -1, int32_t mode = 0) const;
    int32_t findLast(const String& other, int32_t len = -1, int32_t mode = 0) const;
    int32_t indexOf(char c, int32_t mode = 0) const;
    int32_t lastIndexOf(char c, int32_t mode = 0) const;

    String mid(int32_t pos, int32_t len = -1) const;
    ConstString getRange(int32_t pos, int32_t count) const;
    int32_t copyTo(char* dest, int32_t pos = 0, int32_t len = -1) const;
    void toPascal(uint8_t* dest256) const;
    bool getNumber(int32_t& out) const;
    int64_t toInt64() const;

    // Conversions to and from other encodings; the two system-string ones are
    // overridden by FString for its own default encoding.
    virtual bool setFromUtf16(const char16_t* units, int32_t count = -1);
    virtual bool getUtf16(char16_t* dest, int32_t count = -1) const;
    virtual bool setFromWide(const char16_t* units, int32_t count = -1);
    virtual bool getWide(char16_t* dest, int32_t count = -1) const;
    virtual bool setFromUTF8(const char* utf8);
    virtual bool setFromSystemString(const platform::text::SystemString* s, uint32_t encoding = kDefaultEncoding);
    virtual platform::text::SystemString* createSystemString(uint32_t encoding = kDefaultEncoding) const;

protected:
    char* buffer = nullptr;

    friend struct ::ConstString;
};

String concat(const String& a, const char* b);
String concat(const String& a, const String& b);
String concat(const char* a, const String& b);
String concat(char a, const String& b);
String concat(const String& a, char b);

// strncpy into a caller-owned array of fixed capacity: no terminator is added
// when the source is longer.
void copyToArray(char* dest, int32_t capacity, const char* text);
void copyToArray(char* dest, int32_t capacity, const ConstString& view);
void copyToArray(char* dest, int32_t capacity, const String& s);

} // namespace FTypes
