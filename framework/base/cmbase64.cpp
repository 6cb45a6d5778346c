/*
 * Converts a text to and from Base64 in place. Both directions check the input, build the result
 * in a zero-filled buffer from base64AllocBuffer, hand that buffer to a temporary String with
 * adopt and swap it with the caller's text last. A false answer therefore leaves the text as it
 * was. Encoding turns three bytes into four characters through a 24-bit group, and decoding
 * reverses this with base64DecodeChar.
 */
#include "framework/base/cmbase64.h"

#include "framework/core/ftypesstring.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

// Maps the three contiguous ranges to 0..25, 26..51 and 52..61, so 'b' becomes 27. The character
// is left as it was when the answer is false, which is also the answer for "=".
bool base64DecodeChar(char& c)
{
    if (c >= 'A' && c <= 'Z')
        c = char(c - 'A');
    else if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 26);
    else if (c >= '0' && c <= '9')
        c = char(c - '0' + 52);
    else if (c == '+')
        c = 62;
    else if (c == '/')
        c = 63;
    else
        return false;
    return true;
}

char* base64AllocBuffer(const char* text, bool encode)
{
    const size_t n = text ? strlen(text) : 0;
    if (n == 0)
        return nullptr;
    // The extra byte is for the terminating zero. Four characters encode into 6 / 3 * 4 + 1 = 9
    // bytes; eight decode into at most 8 / 4 * 3 + 1 = 7.
    const size_t size = encode ? (n + 2) / 3 * 4 + 1 : n / 4 * 3 + 1;
    return static_cast<char*>(calloc(size, 1));
}

void base64FreeBuffer(char* buffer)
{
    // The buffers come from calloc, so they must go back through free, not delete. Null is
    // accepted.
    free(buffer);
}

bool base64Encode(FTypes::String& text)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.text());
    const size_t n = strlen(text.text());
    // Checked before anything is allocated, so this refusal has nothing to release.
    for (size_t i = 0; i < n; i++)
        if (in[i] >= 0x80)
            return false;
    char* out = base64AllocBuffer(text.text(), true);
    if (!out)
        return false;
    char* o = out;
    for (size_t i = 0; i < n; i += 3) {
        const size_t left = n - i;
        // Bytes missing from the last group count as zero bits. "Ma" gives 0x4D6100, whose 6-bit
        // parts 19, 22 and 4 become "TWE", and the absent third byte becomes "=".
        const uint32_t group = uint32_t(in[i]) << 16 | (left > 1 ? uint32_t(in[i + 1]) << 8 : 0)
            | (left > 2 ? uint32_t(in[i + 2]) : 0);
        *o++ = kAlphabet[group >> 18 & 63];
        *o++ = kAlphabet[group >> 12 & 63];
        *o++ = left > 1 ? kAlphabet[group >> 6 & 63] : '=';
        *o++ = left > 2 ? kAlphabet[group & 63] : '=';
    }
    *o = 0;
    FTypes::String result;
    result.adopt(out);
    if (result.isEmpty())
        return false;
    // The only change to the caller's text, made after every check has passed.
    text.swap(result);
    return true;
}

bool base64Decode(FTypes::String& text)
{
    const char* in = text.text();
    const size_t n = strlen(in);
    if (n == 0 || n % 4 != 0)
        return false;
    // Padding only at the end: the first "=" within the last three
    // characters, nothing but "=" after it.
    size_t end = n;
    if (const char* pad = strchr(in, '=')) {
        end = size_t(pad - in);
        // The length is a multiple of 4 here, so at most three trailing characters can be padding:
        // "TWE=" has n = 4 and end = 3, and 3 + 3 is not below 4.
        if (end + 3 < n)
            return false;
        for (size_t i = end; i < n; i++)
            if (in[i] != '=')
                return false;
    }
    // A last group of one character carries no whole byte.
    if (end % 4 == 1)
        return false;
    char* out = base64AllocBuffer(in, false);
    if (!out)
        return false;
    size_t o = 0;
    uint32_t group = 0;
    int32_t count = 0;
    for (size_t i = 0; i < end; i++) {
        char c = in[i];
        if (!base64DecodeChar(c)) {
            base64FreeBuffer(out);
            return false;
        }
        group = group << 6 | uint32_t(c);
        if (++count == 4) {
            out[o++] = char(group >> 16 & 0xFF);
            out[o++] = char(group >> 8 & 0xFF);
            out[o++] = char(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // A short last group holds 12 or 18 bits, and the low 2 or 4 bits beyond the last whole byte
    // are dropped. "TWE" gives 79236: shifted by 10 it is 77 ('M'), by 2 its low byte is 97 ('a').
    if (count == 2) {
        out[o++] = char(group >> 4 & 0xFF);
    } else if (count == 3) {
        out[o++] = char(group >> 10 & 0xFF);
        out[o++] = char(group >> 2 & 0xFF);
    }
    out[o] = 0;
    for (size_t i = 0; i < o; i++) {
        if (static_cast<unsigned char>(out[i]) >= 0x80) {
            base64FreeBuffer(out);
            return false;
        }
    }
    FTypes::String result;
    result.adopt(out);
    text.swap(result);
    return true;
}
