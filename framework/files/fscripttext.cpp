#include "framework/files/fscripttext.h"

#include "framework/base/fstring.h"

#include <cstring>

namespace {

// Bytes of the character that starts at p: 2 for a lead byte followed by a
// trail byte, else 1 (a lead byte before the terminating zero stands alone).
inline int32_t charBytes(int32_t kind, const char* p)
{
    return scriptIsLeadByte(kind, uint8_t(p[0])) && p[1] ? 2 : 1;
}

} // namespace

bool isDoubleByteScript(int32_t kind)
{
    return kind == 3 || kind == 9 || kind == 17;
}

bool scriptIsLeadByte(int32_t kind, uint8_t byte)
{
    switch (kind) {
    case 3:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 9:
        return byte >= 0x81 && byte <= 0xFC;
    case 17:
        return byte >= 0x81 && byte <= 0xBF;
    default:
        return false;
    }
}

int32_t scriptCharCount(int32_t kind, const char* text)
{
    if (!text)
        return 0;
    if (!isDoubleByteScript(kind))
        return int32_t(strlen(text));
    int32_t n = 0;
    for (const char* p = text; *p; p += charBytes(kind, p))
        ++n;
    return n;
}

int32_t scriptCharOffset(int32_t kind, const char* text, int32_t index)
{
    if (!text || index < 0)
        return -1;
    if (!isDoubleByteScript(kind))
        return index < int32_t(strlen(text)) ? index : -1;
    const char* p = text;
    for (int32_t i = 0; *p; ++i) {
        if (i == index)
            return int32_t(p - text);
        p += charBytes(kind, p);
    }
    return -1;
}

bool scriptCharIs(int32_t kind, const char* text, int32_t index, char c)
{
    int32_t at = scriptCharOffset(kind, text, index);
    return at >= 0 && charBytes(kind, text + at) == 1 && text[at] == c;
}

void scriptSetChar(int32_t kind, char* text, int32_t index, char c)
{
    int32_t at = scriptCharOffset(kind, text, index);
    if (at < 0)
        return;
    char* p = text + at;
    if (charBytes(kind, p) == 2) {
        // The one byte takes the place of both: close the gap.
        p[0] = c;
        if (c)
            memmove(p + 1, p + 2, strlen(p + 2) + 1);
        return;
    }
    p[0] = c;
}

const char* scriptFindChar(int32_t kind, const char* text, char c)
{
    if (!text)
        return nullptr;
    for (const char* p = text; *p;) {
        int32_t n = charBytes(kind, p);
        if (n == 1 && *p == c)
            return p;
        p += n;
    }
    return nullptr;
}

const char* scriptFindLastChar(int32_t kind, const char* text, char c)
{
    if (!text)
        return nullptr;
    const char* found = nullptr;
    for (const char* p = text; *p;) {
        int32_t n = charBytes(kind, p);
        if (n == 1 && *p == c)
            found = p;
        p += n;
    }
    return found;
}

bool scriptReplaceChar(int32_t kind, char* text, char from, char to)
{
    if (!text)
        return false;
    bool any = false;
    for (char* p = text; *p;) {
        int32_t n = charBytes(kind, p);
        if (n == 1 && *p == from) {
            *p = to;
            any = true;
        }
        p += n;
    }
    return any;
}

int32_t computeSystemLanguage()
{
    return getSystemLanguage();
}
