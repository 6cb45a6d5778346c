/*
 * Implements a text class on one malloc'd, zero-terminated buffer, its non-owning view and helpers
 * for fixed arrays. No length is stored: it is measured with strlen when needed, so each edit must
 * leave a terminator in the right place. A null buffer is an empty text, and resize is where
 * memory is allocated and shrunk. Inserts, appends and removals all end in the replace that takes
 * a character pointer, while searches and comparisons share a mode argument that may defer to one
 * process-wide case setting.
 */
#include "framework/core/ftypesstring.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

namespace {

bool gCaseSensitive = true;

bool ignoresCase(int32_t mode)
{
    // Mode 2 folds case, 0 follows the process-wide flag, and any other value compares exactly.
    return mode == 2 || (mode == 0 && !gCaseSensitive);
}

} // namespace

namespace FTypes {

namespace {

int32_t textLength(const char* t)
{
    return t ? int32_t(strlen(t)) : 0;
}

int32_t compareChars(const char* a, const char* b, int32_t mode)
{
    return ignoresCase(mode) ? strcasecmp(a, b) : strcmp(a, b);
}

int32_t compareCharsN(const char* a, const char* b, size_t n, int32_t mode)
{
    return ignoresCase(mode) ? strncasecmp(a, b, n) : strncmp(a, b, n);
}

// The first n characters of two texts of those lengths (n < 0: the second's
// length); a text that ends first sorts first.
int32_t compareSpans(const char* first, int32_t l1, const char* second, int32_t l2, int32_t n, int32_t mode)
{
    if (n < 0)
        n = l2;
    int32_t m = n;
    if (l1 < m)
        m = l1;
    if (l2 < m)
        m = l2;
    if (m > 0) {
        int32_t r = compareCharsN(first, second, size_t(m), mode);
        if (r != 0)
            return r;
    }
    // The window was fully compared when m reaches n; otherwise a text ended early. "ab" and "abc"
    // with n 5 agree over 2 characters, then 2 < 3 gives -1, while n 2 gives 0.
    if (m >= n)
        return 0;
    return l1 < l2 ? -1 : (l1 > l2 ? 1 : 0);
}

} // namespace

void setCaseSensitiveCompare(bool caseSensitive)
{
    gCaseSensitive = caseSensitive;
}

bool getCaseSensitiveCompare()
{
    return gCaseSensitive;
}

char toLowerChar(char c)
{
    // The cast matters: tolower is undefined for most negative values, which bytes above 127 give
    // where char is signed.
    return char(tolower((unsigned char)c));
}

char toUpperChar(char c)
{
    return char(toupper((unsigned char)c));
}

String::String(const char* text, int32_t len)
{
    assign(text, len);
}

String::String(const String& other, int32_t len)
{
    assign(other, len);
}

String::String(int32_t count, char c)
{
    assign(c, count);
}

String::String(const ConstString& view)
{
    if (view.text)
        assign(view.text, view.length < 0 ? int32_t(strlen(view.text)) : view.length);
}

String::String(String&& other) noexcept
    : buffer(other.buffer)
{
    other.buffer = nullptr;
}

String& String::operator=(String&& other) noexcept
{
    return adopt(other);
}

String::~String()
{
    ::free(buffer);
    buffer = nullptr;
}

int32_t String::length() const
{
    return textLength(buffer);
}

// Changes the capacity to n characters plus terminator, not the length: a new block starts as an
// empty text and a grown one keeps its old terminator, so callers write the characters and the new
// end themselves. An n of 0 or less frees the buffer. On false the old text is untouched.
bool String::resize(int32_t n)
{
    if (n <= 0) {
        ::free(buffer);
        buffer = nullptr;
        return true;
    }
    if (!buffer) {
        buffer = static_cast<char*>(malloc(size_t(n) + 1));
        if (!buffer)
            return false;
        buffer[0] = 0;
        return true;
    }
    int32_t old = length();
    char* grown = static_cast<char*>(realloc(buffer, size_t(n) + 1));
    if (!grown)
        return false;
    buffer = grown;
    if (n < old)
        buffer[n] = 0;
    return true;
}

String& String::assign(const char* text, int32_t len)
{
    if (text && text == buffer)
        return *this;
    if (len < 0)
        len = textLength(text);
    if (!text || len <= 0) {
        resize(0);
        return *this;
    }
    // The source may lie inside our own buffer; copy it before resizing.
    if (buffer && text > buffer && text <= buffer + length()) {
        String copy(text, len);
        adopt(copy);
        return *this;
    }
    // Equal length means the block already fits and is reused. A failed resize keeps the old text.
    if (len != length() && !resize(len))
        return *this;
    memcpy(buffer, text, size_t(len));
    buffer[len] = 0;
    return *this;
}

String& String::assign(const String& other, int32_t len)
{
    if (&other == this)
        return *this;
    // Never past the other's terminator, whatever count the caller gives.
    int32_t available = other.length();
    return assign(other.buffer, len < 0 || len > available ? available : len);
}

String& String::assign(char c, int32_t count)
{
    if (count <= 0 || c == 0) {
        resize(0);
        return *this;
    }
    if (count != length() && !resize(count))
        return *this;
    memset(buffer, c, size_t(count));
    buffer[count] = 0;
    return *this;
}

// Takes ownership; the text must come from malloc because the destructor calls free on it.
String& String::adopt(char* mallocedText)
{
    if (mallocedText != buffer) {
        ::free(buffer);
        buffer = mallocedText;
    }
    return *this;
}

String& String::adopt(String& other)
{
    if (&other != this) {
        ::free(buffer);
        buffer = other.buffer;
        other.buffer = nullptr;
    }
    return *this;
}

// The caller must free the returned block, which is null for an unallocated text.
char* String::detach()
{
    char* b = buffer;
    buffer = nullptr;
    return b;
}

void String::swap(String& other)
{
    std::swap(buffer, other.buffer);
}

String& String::printf(const char* format, ...)
{
    // Formatted aside first, so the arguments may point into this string's own text. The result is
    // limited to 4095 characters.
    char scratch[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(scratch, sizeof(scratch), format, args);
    va_end(args);
    return assign(scratch);
}

String& String::fromPascal(const uint8_t* pascal)
{
    if (!pascal)
        return *this;
    int32_t n = pascal[0];
    if (n == 0) {
        // An allocated empty text, as the conversion has always left it.
        resize(0);
        resize(1);
        return *this;
    }
    if (!resize(n))
        return *this;
    memcpy(buffer, pascal + 1, size_t(n));
    buffer[n] = 0;
    return *this;
}

String& String::append(const char* text, int32_t len)
{
    if (!text || (buffer && text == buffer))
        return *this;
    if (len < 0)
        len = textLength(text);
    return insert(length(), text, len);
}

String& String::append(const String& other, int32_t len)
{
    if (&other == this)
        return *this;
    int32_t available = other.length();
    return append(other.buffer, len < 0 || len > available ? available : len);
}

String& String::append(char c, int32_t count)
{
    return insert(length(), c, count);
}

String& String::insert(int32_t pos, const char* text, int32_t len)
{
    if (!text)
        return *this;
    if (len < 0)
        len = textLength(text);
    return replace(pos, 0, text, len);
}

String& String::insert(int32_t pos, const String& other, int32_t len)
{
    // The copy lets a string be inserted into itself.
    String copy(other, len);
    return insert(pos, copy.buffer, copy.length());
}

String& String::insert(int32_t pos, char c, int32_t count)
{
    return replace(pos, 0, c, count);
}

// Swaps count characters at pos for len new ones. In "abcdef" with pos 2, count 3 and "XY", the
// length goes from 6 to 5, "f" and its terminator move from 5 to 4, "XY" lands at 2, and the
// result is "abXYf". A range outside the text changes nothing.
String& String::replace(int32_t pos, int32_t count, const char* text, int32_t len)
{
    int32_t old = length();
    // Compared as differences: a sum of two large counts would overflow.
    if (pos < 0 || pos > old || count < 0 || count > old - pos)
        return *this;
    if (len < 0)
        len = textLength(text);
    if (!text)
        len = 0;
    // A source inside our own buffer would move under us.
    if (len > 0 && buffer && text >= buffer && text <= buffer + old) {
        String copy(text, len);
        return replace(pos, count, copy.buffer, len);
    }
    int32_t newLength = old - count + len;
    // Growing comes before the move, which needs the room; shrinking waits until after it, as it
    // would cut off the tail.
    if (newLength > old && !resize(newLength))
        return *this;
    if (newLength == 0) {
        resize(0);
        return *this;
    }
    // The extra byte carries the terminator along. In a newly allocated buffer that is the zero
    // resize stored at 0.
    memmove(buffer + pos + len, buffer + pos + count, size_t(old - pos - count) + 1);
    if (len > 0)
        memcpy(buffer + pos, text, size_t(len));
    if (newLength < old)
        resize(newLength);
    return *this;
}

String& String::replace(int32_t pos, int32_t count, const String& other, int32_t len)
{
    String copy(other, len);
    return replace(pos, count, copy.buffer, copy.length());
}

String& String::replace(int32_t pos, int32_t count, char c, int32_t n)
{
    if (n <= 0 || c == 0)
        return replace(pos, count, static_cast<const char*>(nullptr), 0);
    String chars(n, c);
    return replace(pos, count, chars.buffer, n);
}

String& String::remove(int32_t pos, int32_t count)
{
    int32_t old = length();
    if (pos < 0 || pos > old)
        return *this;
    // A negative count removes to the end, but one too large is refused, not clamped: in a text of
    // 5 at pos 3, -1 removes 2 characters and 3 removes none.
    if (count < 0)
        count = old - pos;
    if (count == 0 || count > old - pos)
        return *this;
    return replace(pos, count, static_cast<const char*>(nullptr), 0);
}

// Answers 0 for no match, 1 for one replacement and 2 for several. Mode 0 lets the process-wide
// flag decide about case, and each recursive round searches again from the start.
int32_t String::replaceText(const char* oldText, const char* newText, bool all)
{
    if (!oldText || !newText)
        return 0;
    int32_t pos = find(oldText, -1, 0);
    if (pos < 0)
        return 0;
    replace(pos, int32_t(strlen(oldText)), newText, -1);
    if (all && replaceText(oldText, newText, true) != 0)
        return 2;
    return 1;
}

String& String::replaceChar(char a, char b)
{
    if (a == b || !buffer)
        return *this;
    for (char* p = buffer; *p; ++p)
        if (*p == a)
            *p = b;
    return *this;
}

String& String::removeChar(char c)
{
    if (c == 0 || !buffer)
        return *this;
    // Compacts in place: out never passes in, so unread characters are not overwritten. "a-b-c"
    // without '-' becomes "abc" and the buffer shrinks to 3.
    char* out = buffer;
    for (const char* in = buffer; *in; ++in)
        if (*in != c)
            *out++ = *in;
    *out = 0;
    resize(int32_t(out - buffer));
    return *this;
}

// Only the letters A to Z change, by adding 32 ('A' 65 to 'a' 97), whatever the locale;
// toLowerChar follows the locale instead.
String& String::toLower()
{
    if (buffer)
        for (char* p = buffer; *p; ++p)
            if (*p >= 'A' && *p <= 'Z')
                *p = char(*p + 32);
    return *this;
}

String& String::toUpper()
{
    if (buffer)
        for (char* p = buffer; *p; ++p)
            if (*p >= 'a' && *p <= 'z')
                *p = char(*p - 32);
    return *this;
}

String& String::trim()
{
    trimLeading();
    return trimTrailing();
}

String& String::trimLeading()
{
    if (!buffer)
        return *this;
    int32_t skip = 0;
    while (buffer[skip] && isspace((unsigned char)buffer[skip]))
        ++skip;
    int32_t len = length();
    if (skip > 0)
        memmove(buffer, buffer + skip, size_t(len - skip) + 1);
    resize(len - skip);
    return *this;
}

String& String::trimTrailing()
{
    if (!buffer)
        return *this;
    int32_t len = length();
    while (len > 0 && isspace((unsigned char)buffer[len - 1]))
        buffer[--len] = 0;
    // A text of white space alone reaches 0 here and gives up its buffer.
    resize(len);
    return *this;
}

// Trims only the two ends; characters between the first and last kept ones stay, whatever they
// are. "--a-b1!" becomes "a-b1", or "a-b" with lettersOnly.
String& String::keepIdentifierChars(bool lettersOnly)
{
    if (!buffer)
        return *this;
    auto keep = [lettersOnly](char c) {
        return lettersOnly ? isalpha((unsigned char)c) != 0 : isalnum((unsigned char)c) != 0;
    };
    int32_t len = length();
    int32_t first = 0;
    while (first < len && !keep(buffer[first]))
        ++first;
    int32_t last = len - 1;
    while (last >= first && !keep(buffer[last]))
        --last;
    int32_t n = last - first + 1;
    if (n <= 0) {
        resize(0);
        return *this;
    }
    memmove(buffer, buffer + first, size_t(n));
    buffer[n] = 0;
    resize(n);
    return *this;
}

// On either side, null sorts after a non-empty text and equals an empty one.
int32_t String::compare(const char* text, int32_t mode) const
{
    if (!text)
        return isEmpty() ? 0 : -1;
    // An unallocated receiver sorts after every non-empty text.
    if (!buffer)
        return text[0] ? 1 : 0;
    return compareChars(buffer, text, mode);
}

int32_t String::compare(const String& other, int32_t mode) const
{
    if (!other.buffer)
        return isEmpty() ? 0 : -1;
    if (!buffer)
        return other.buffer[0] ? 1 : 0;
    return compareChars(buffer, other.buffer, mode);
}

int32_t String::compareN(const String& other, int32_t n, int32_t mode) const
{
    return compareSpans(buffer, length(), other.buffer, other.length(), n, mode);
}

int32_t String::compareN(const char* text, int32_t n, int32_t mode) const
{
    if (!buffer)
        return n != 0 ? 1 : 0;
    return compareSpans(buffer, length(), text, textLength(text), n, mode);
}

int32_t String::find(const char* text, int32_t len, int32_t mode) const
{
    if (!text)
        return -1;
    if (len < 0)
        len = textLength(text);
    int32_t total = length();
    if (len == 0 || total == 0 || total < len)
        return -1;
    for (int32_t pos = 0; pos + len <= total; ++pos)
        if (compareCharsN(buffer + pos, text, size_t(len), mode) == 0)
            return pos;
    return -1;
}

int32_t String::find(const String& other, int32_t len, int32_t mode) const
{
    return find(other.buffer, len, mode);
}

int32_t String::findLast(const char* text, int32_t len, int32_t mode) const
{
    if (!text)
        return -1;
    int32_t needle = textLength(text);
    if (len < 0 || len > needle)
        len = needle;
    int32_t total = length();
    if (len == 0 || total == 0 || total < len)
        return -1;
    // Starts at the last place the needle fits: for "bc" in "abcabc" that is 6 - 2 = 4, which
    // matches at once.
    for (int32_t pos = total - len; pos >= 0; --pos)
        if (compareCharsN(buffer + pos, text, size_t(len), mode) == 0)
            return pos;
    return -1;
}

int32_t String::findLast(const String& other, int32_t len, int32_t mode) const
{
    return findLast(other.buffer, len, mode);
}

int32_t String::indexOf(char c, int32_t mode) const
{
    int32_t len = length();
    bool fold = ignoresCase(mode);
    // Stops before the terminator, so unlike lastIndexOf this answers -1 for the zero character.
    for (int32_t i = 0; i < len; ++i)
        if (fold ? toupper((unsigned char)buffer[i]) == toupper((unsigned char)c) : buffer[i] == c)
            return i;
    return -1;
}

int32_t String::lastIndexOf(char c, int32_t mode) const
{
    if (!buffer)
        return -1;
    bool fold = ignoresCase(mode);
    // Starts at the terminator, so searching for the zero character finds it.
    for (int32_t i = length(); i >= 0; --i)
        if (fold ? toupper((unsigned char)buffer[i]) == toupper((unsigned char)c) : buffer[i] == c)
            return i;
    return -1;
}

String String::mid(int32_t pos, int32_t len) const
{
    int32_t total = length();
    if (pos < 0 || pos >= total)
        return String();
    if (len < 0 || len > total - pos)
        len = total - pos;
    return String(buffer + pos, len);
}

// Lends a view into this buffer without copying, so it is valid only until the string changes or
// dies. Out-of-range values are clamped where mid would return an empty text: in a text of 5, pos
// 9 with count 2 gives pos 4 and count 1.
ConstString String::getRange(int32_t pos, int32_t count) const
{
    int32_t total = length();
    if (total == 0)
        return ConstString(buffer, 0, this);
    if (pos < 0)
        pos = 0;
    if (pos > total - 1)
        pos = total - 1;
    if (count < 0)
        count = 0;
    if (count > total - pos)
        count = total - pos;
    return ConstString(buffer + pos, count, this);
}

int32_t String::copyTo(char* dest, int32_t pos, int32_t len) const
{
    int32_t total = length();
    if (len < 0)
        len = total;
    // A refused request leaves dest unwritten; otherwise dest needs len + 1 bytes. Both a refusal
    // and an empty copy answer 0.
    if (!dest || pos < 0 || pos > total || len > total - pos)
        return 0;
    if (len > 0)
        memcpy(dest, buffer + pos, size_t(len));
    dest[len] = 0;
    return len;
}

// Cuts at 255, the most the length byte can hold. No terminator is written.
void String::toPascal(uint8_t* dest256) const
{
    int32_t n = length();
    if (n > 255)
        n = 255;
    dest256[0] = uint8_t(n);
    if (n > 0)
        memcpy(dest256 + 1, buffer, size_t(n));
}

bool String::getNumber(int32_t& out) const
{
    int32_t len = length();
    for (int32_t i = 0; i < len; ++i) {
        if (isdigit((unsigned char)buffer[i])) {
            // Reading starts at the first digit, so a sign before it is not seen: "ch-12b" gives
            // 12.
            out = int32_t(strtoll(buffer + i, nullptr, 10));
            return true;
        }
    }
    out = 0;
    return false;
}

int64_t String::toInt64() const
{
    // strtoll skips leading white space, takes a sign and answers 0 when no number starts the
    // text.
    return buffer ? strtoll(buffer, nullptr, 10) : 0;
}

String concat(const String& a, const char* b)
{
    String s(a);
    s.append(b);
    return s;
}

String concat(const String& a, const String& b)
{
    String s(a);
    // Null from an unallocated b is ignored by append.
    s.append(b.getBuffer(), b.length());
    return s;
}

String concat(const char* a, const String& b)
{
    String s(a);
    s.append(b.getBuffer(), b.length());
    return s;
}

String concat(char a, const String& b)
{
    String s(1, a);
    s.append(b.getBuffer(), b.length());
    return s;
}

String concat(const String& a, char b)
{
    String s(a);
    s.append(b);
    return s;
}

void copyToArray(char* dest, int32_t capacity, const char* text)
{
    // strncpy pads the rest with zeros, but a text of capacity characters or more fills the array
    // without a terminator, so readers must stop at capacity.
    if (dest && capacity > 0)
        strncpy(dest, text ? text : "", size_t(capacity));
}

void copyToArray(char* dest, int32_t capacity, const ConstString& view)
{
    if (!dest || capacity <= 0)
        return;
    int32_t n = view.text ? view.length : 0;
    if (n < 0)
        n = textLength(view.text);
    // Copies until the view, its text or the array ends, then zeroes the rest: "ab" into 4 gives
    // 'a' 'b' 0 0.
    int32_t i = 0;
    for (; i < capacity && i < n && view.text[i]; ++i)
        dest[i] = view.text[i];
    for (; i < capacity; ++i)
        dest[i] = 0;
}

void copyToArray(char* dest, int32_t capacity, const String& s)
{
    copyToArray(dest, capacity, s.text());
}

} // namespace FTypes

// pos and count are taken as given, so the caller keeps them inside s, which must outlive the
// view.
ConstString::ConstString(const FTypes::String& s, int32_t pos, int32_t count)
    : text(s.getBuffer() ? s.getBuffer() + pos : nullptr)
    , length(count)
    , owner(&s)
{
}

int32_t ConstString::compare(const char* other, int32_t mode) const
{
    if (!text || !other)
        return (text ? 1 : 0) - (other ? 1 : 0);
    // The view's length bounds the comparison: a view of "ab" equals "abc", and a length of 0 or
    // less equals any text.
    size_t n = size_t(length < 0 ? 0 : length);
    return ignoresCase(mode) ? strncasecmp(text, other, n) : strncmp(text, other, n);
}

int32_t ConstString::compare(const ConstString& other, int32_t mode) const
{
    return compare(other.text, mode);
}

int32_t ConstString::compare(const FTypes::String& other, int32_t mode) const
{
    // text() gives "" for an unallocated string, so the null case concerns only this view's own
    // text.
    return compare(other.text(), mode);
}
