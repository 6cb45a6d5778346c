/*
 * Splits XML text into elements, text, comments and processing instructions and hands each piece
 * to a virtual handler as it is met. parseContent is the loop: it picks the kind of piece from the
 * bytes at the cursor and has it copied, zero-terminated, into its own stack area. A handler given
 * a non-empty element calls parseContent again, so recursion follows the nesting while cursor,
 * current, error and depth are shared by the nested walks. Once error is set, no further walk
 * starts.
 */
#include "sampler/files/xmlsmalltokenizer.h"

#include <cstring>

namespace {

// The entity names the tokenizer knows, each standing for one character.
struct FxmlEntity
{
    const char* name;
    char value;
};
const FxmlEntity fxmlEntities[] = {
    { "excl", 33 },
    { "quot", 34 },
    { "num", 35 },
    { "dollar", 36 },
    { "percnt", 37 },
    { "amp", 38 },
    { "apos", 39 },
    { "lpar", 40 },
    { "rpar", 41 },
    { "ast", 42 },
    { "plus", 43 },
    { "comma", 44 },
    { "hyphen", 45 },
    { "period", 46 },
    { "sol", 47 },
    { "colon", 58 },
    { "semi", 59 },
    { "lt", 60 },
    { "equals", 61 },
    { "gt", 62 },
    { "quest", 63 },
    { "commat", 64 },
    { "lsqb", 91 },
    { "bsol", 92 },
    { "rsqb", 93 },
    { "circ", 94 },
    { "horbar", 95 },
    { "grave", 96 },
    { "lcub", 123 },
    { "verbar", 124 },
    { "rcub", 125 },
    { "tilde", 126 },
};

bool fxmlIsBlank(int32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool fxmlIsAlnum(int32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The depth of the walks in progress, kept right on every way out.
struct FxmlDepthGuard
{
    explicit FxmlDepthGuard(int32_t& depth)
        : depth(depth)
    {
        ++depth;
    }
    ~FxmlDepthGuard() { --depth; }
    int32_t& depth;
};

} // namespace

XmlSmallTokenizer::XmlSmallTokenizer(const char* text, int32_t length)
    : start(text ? text : "")
    , end(nullptr)
    , cursor(nullptr)
{
    size_t n = length > 0 ? size_t(length) : (text ? strlen(text) : 0);
    end = start + n;
    cursor = start;
    // current is the byte at the cursor as an unsigned value, or 0 at the end. A zero byte in the
    // text also reads as 0, so loops ask atEnd() as well. It is set directly because a virtual
    // nextChar called from a constructor would not reach a subclass.
    current = atEnd() ? 0 : uint8_t(*cursor);
}

int32_t XmlSmallTokenizer::nextChar()
{
    if (cursor < end)
        ++cursor;
    current = atEnd() ? 0 : uint8_t(*cursor);
    return current;
}

int32_t XmlSmallTokenizer::peek(int32_t ahead) const
{
    // Looking past the end gives 0, which matches no markup character, so callers can test several
    // bytes ahead without a length check.
    return end - cursor > ahead ? uint8_t(cursor[ahead]) : 0;
}

bool XmlSmallTokenizer::fail(const char* text)
{
    // The first failure is kept, since outer walks may fail again while unwinding.
    if (!error)
        error = text;
    return false;
}

void XmlSmallTokenizer::skipBlanks()
{
    while (!atEnd() && fxmlIsBlank(current))
        nextChar();
}

bool XmlSmallTokenizer::isNameChar(int32_t c)
{
    // Bytes from 128 up pass, so multi-byte UTF-8 characters can be part of a name without being
    // decoded.
    return fxmlIsAlnum(c) || c == '-' || c == '.' || c == ':' || c == '_' || c >= 128;
}

char* XmlSmallTokenizer::readName(char* area, char* limit)
{
    if (atEnd() || !(fxmlIsAlnum(current) || current >= 128 || current == '_' || current == ':')) {
        fail("Name is not legal");
        return nullptr;
    }
    while (!atEnd() && isNameChar(current)) {
        // One byte is held back for the terminator. The result points just behind it, where the
        // next string can be packed.
        if (area >= limit - 1) {
            fail("Name too longDONT");
            return nullptr;
        }
        *area++ = char(current);
        nextChar();
    }
    *area++ = 0;
    return area;
}

// Writes exactly one byte and has no limit of its own, so callers check for room first. "&#x41;"
// gives 'A' and "&lt;" gives '<'.
char* XmlSmallTokenizer::readReference(char* area)
{
    // At '&'.
    if (peek(1) == '#') {
        nextChar();
        nextChar();
        bool hex = current == 'x';
        if (hex)
            nextChar();
        uint32_t value = 0;
        int32_t digits = 0;
        for (;; nextChar()) {
            int32_t c = current;
            int32_t d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                break;
            // For "&#65;" value goes from 6 to 6 * 10 + 5 = 65. Being unsigned, it wraps on a long
            // run of digits.
            value = value * (hex ? 16 : 10) + uint32_t(d);
            ++digits;
        }
        if (digits == 0 || current != ';') {
            fail("Bad token encountered");
            return nullptr;
        }
        nextChar();
        *area++ = char(value & 0xFF);
        return area;
    }
    if (fxmlIsAlnum(peek(1))) {
        nextChar();
        char name[64];
        int32_t n = 0;
        while (!atEnd() && fxmlIsAlnum(current)) {
            // A longer name is consumed in full but stored only up to 63 characters, so the ';'
            // test still sees the byte after the name.
            if (n < 63)
                name[n++] = char(current);
            nextChar();
        }
        name[n] = 0;
        if (current != ';') {
            fail("Bad token encountered");
            return nullptr;
        }
        nextChar();
        // A name missing from the table, such as "&nbsp;", becomes '?' and is not an error.
        char value = '?';
        for (const FxmlEntity& e : fxmlEntities)
            if (strcmp(e.name, name) == 0) {
                value = e.value;
                break;
            }
        *area++ = value;
        return area;
    }
    // A lone '&' stands for itself.
    *area++ = '&';
    nextChar();
    return area;
}

char* XmlSmallTokenizer::readAttributeValue(char* area, char* limit)
{
    if (current != '\'' && current != '"') {
        fail("Attribute value invalid");
        return nullptr;
    }
    int32_t quote = current;
    nextChar();
    while (!atEnd() && current != quote && current != '<') {
        // Room for a decoded byte and the terminator; a value that does not
        // fit is refused rather than cut.
        if (limit - area < 4) {
            fail("Attribute value too longDONT");
            return nullptr;
        }
        if (current == '&') {
            area = readReference(area);
            if (!area)
                return nullptr;
        } else {
            *area++ = char(current);
            nextChar();
        }
    }
    if (!atEnd())
        nextChar();
    *area++ = 0;
    return area;
}

char* XmlSmallTokenizer::readCharData(char* area, char* limit)
{
    if (limit - area < 1) {
        fail("Char Data too longDONT");
        return nullptr;
    }
    while (!atEnd() && current != '<') {
        if (current == ']' && peek(1) == ']' && peek(2) == '>')
            break;
        // A 4096-byte area gives pieces of up to 4093 bytes plus the terminator. The next round of
        // parseContent picks up the rest, so onText may be called several times for one run of
        // text.
        if (limit - area < 4)
            break; // the rest comes as a further piece
        if (current == '&') {
            area = readReference(area);
            if (!area)
                return nullptr;
        } else {
            *area++ = char(current);
            nextChar();
        }
    }
    *area++ = 0;
    return area;
}

bool XmlSmallTokenizer::parseContent(const char* endTag)
{
    if (error)
        return false;
    FxmlDepthGuard guard(depth);
    // The outermost walk counts as 1, so the 65th open walk is refused. The areas of 64 walks
    // alone take 64 * 4096 = 262144 bytes of stack.
    if (depth > kMaxDepth)
        return fail("Elements nested too deeply");
    char area[kAreaSize];
    char* const limit = area + kAreaSize;
    for (;;) {
        // Remembers where the blanks began: before markup they are dropped, before text the cursor
        // returns here to keep them.
        const char* mark = cursor;
        skipBlanks();
        if (atEnd())
            return endTag == nullptr ? true : fail("Non closed element");
        if (current == '<' && peek(1) == '/') {
            nextChar();
            nextChar();
            if (!readName(area, limit))
                return false;
            // The name just read lies in this walk's area. An endTag passed on from onElement lies
            // in the calling walk's area, so it is still intact for the comparison.
            if (!endTag || strcmp(area, endTag) != 0)
                return fail("Non expected end tag");
            skipBlanks();
            if (current != '>' || atEnd())
                return fail("syntax error at end tag");
            nextChar();
            return true;
        }
        if (current == '<' && peek(1) == '?') {
            nextChar();
            nextChar();
            char* out = area;
            for (;;) {
                if (atEnd())
                    return fail("Non closed processing instruction ( '<? ... ?>')");
                if (current == '?' && peek(1) == '>')
                    break;
                if (out >= limit - 1)
                    return fail("Too longDONT processing instruction");
                *out++ = char(current);
                nextChar();
            }
            *out = 0;
            nextChar();
            nextChar();
            onProcessingInstruction(area);
            continue;
        }
        if (current == '<' && peek(1) == '!') {
            // Only comments get through; a DOCTYPE or a CDATA section fails here.
            if (peek(2) != '-' || peek(3) != '-')
                return fail("Non supported '<!' tag");
            for (int i = 0; i < 4; ++i)
                nextChar();
            char* out = area;
            for (;;) {
                if (atEnd())
                    return fail("Non closed comment");
                if (current == '-' && peek(1) == '-' && peek(2) == '>')
                    break;
                if (out >= limit - 1)
                    return fail("Too longDONT comment");
                *out++ = char(current);
                nextChar();
            }
            *out = 0;
            for (int i = 0; i < 3; ++i)
                nextChar();
            onComment(area);
            continue;
        }
        if (current == '<') {
            nextChar();
            char* out = readName(area, limit);
            if (!out)
                return false;
            // Strings are packed one behind the other: <a b="c"> fills the area with "a", "b" and
            // "c", each with its terminator, so names[0] is area + 2 and values[0] is area + 4.
            const char* names[kMaxAttributes];
            const char* values[kMaxAttributes];
            int32_t count = 0;
            bool isEmpty = false;
            for (;;) {
                skipBlanks();
                if (current == '>' && !atEnd()) {
                    nextChar();
                    break;
                }
                if (current == '/' && peek(1) == '>') {
                    nextChar();
                    nextChar();
                    isEmpty = true;
                    break;
                }
                if (count == kMaxAttributes)
                    return fail("Too many attribute/value pairs");
                names[count] = out;
                out = readName(out, limit);
                if (!out)
                    return false;
                skipBlanks();
                if (current != '=' || atEnd())
                    return fail("Attribute field not valid");
                nextChar();
                skipBlanks();
                values[count] = out;
                out = readAttributeValue(out, limit);
                if (!out)
                    return false;
                ++count;
            }
            // The handler must walk a non-empty element's content before it returns. Otherwise
            // this walk meets that element's end tag itself and fails, unless the name equals its
            // own endTag.
            if (!onElement(area, isEmpty, count, names, values))
                return false;
            // Stops after a failed nested walk even when the handler answered true.
            if (error)
                return false;
            continue;
        }
        if (current == ']' && peek(1) == ']' && peek(2) == '>')
            return fail("Bad token encountered");
        // Character data; its leading blanks belong to it.
        cursor = mark;
        // current must follow cursor whenever it is moved by hand. This rewind bypasses nextChar,
        // so an override of nextChar sees the leading blanks twice.
        current = atEnd() ? 0 : uint8_t(*cursor);
        if (!readCharData(area, limit))
            return false;
        if (!onText(area))
            return false;
    }
}
