#include "framework/xml/fxmlparser.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmbuffer.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/files/fstream.h"

#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS(FXmlAttribute, CmObject)

namespace {

struct Entity
{
    uint8_t byte;
    const char* name;
    bool written;
};

// The byte each entity stands for, in Mac OS Roman; 0xFF where the character
// has no code there. Decoding takes the first row of a name, escaping the first
// written row of a byte.
constexpr Entity kEntities[130] = {
    { 0x22, "quot", true },    { 0x26, "amp", true },     { 0x3C, "lt", true },      { 0x3E, "gt", true },
    { 0x5C, "bsol", false },   { 0x27, "apos", false },   { 0x21, "excl", false },   { 0x23, "num", false },
    { 0x24, "dollar", true },  { 0x25, "percnt", false }, { 0x28, "lpar", false },   { 0x29, "rpar", false },
    { 0x2A, "ast", false },    { 0x2B, "plus", false },   { 0x2C, "comma", false },  { 0x2D, "hyphen", false },
    { 0x2E, "period", false }, { 0x2F, "sol", false },    { 0x3A, "colon", false },  { 0x3B, "semi", false },
    { 0x3D, "equals", false }, { 0x3F, "quest", false },  { 0x40, "commat", false }, { 0x5B, "lsqb", false },
    { 0x5D, "rsqb", false },   { 0x5E, "circ", true },    { 0x5F, "horbar", false }, { 0x60, "grave", true },
    { 0x7B, "lcub", false },   { 0x7C, "verbar", false }, { 0x7D, "rcub", false },   { 0x7E, "tilde", false },
    { 0x0A, "nl", true },      { 0x0D, "cr", true },

    { 0xFF, "nbsp", true },    { 0xC1, "iexcl", true },   { 0xA2, "cent", true },    { 0xA3, "pound", true },
    { 0xDB, "curren", true },  { 0xB4, "yen", true },     { 0xFF, "brvbar", true },  { 0xA4, "sect", true },
    { 0xAC, "uml", true },     { 0xA9, "copy", true },    { 0xBB, "ordf", true },    { 0xC7, "laquo", true },
    { 0xC2, "not", true },     { 0xA8, "reg", true },     { 0xF8, "macr", true },    { 0xA1, "deg", true },
    { 0xB1, "plusmn", true },  { 0xFF, "sup2", true },    { 0xFF, "sup3", true },    { 0xAB, "acute", true },
    { 0xB5, "micro", true },   { 0xA6, "para", true },    { 0xE1, "middot", true },  { 0xFC, "cedil", true },
    { 0xFF, "sup1", true },    { 0xBC, "ordm", true },    { 0xC8, "raquo", true },   { 0xFF, "frac14", true },
    { 0xFF, "frac12", true },  { 0xFF, "half", true },    { 0xFF, "frac34", true },  { 0xC0, "iquest", true },
    { 0xCB, "iquest", false }, { 0xE7, "Agrave", true },  { 0xE5, "Aacute", true },  { 0xCC, "Atilde", true },
    { 0x80, "Auml", true },    { 0x81, "Aring", true },   { 0xAE, "AElig", true },   { 0x82, "Ccedil", true },
    { 0xE9, "Egrave", true },  { 0x83, "Eacute", true },  { 0xE6, "Ecirc", true },   { 0xE8, "Euml", true },
    { 0xED, "Igrave", true },  { 0xEA, "Iacute", true },  { 0xEB, "Icirc", true },   { 0xEC, "Iuml", true },
    { 0xFF, "ETH", true },     { 0x84, "Ntilde", true },  { 0xF1, "Ograve", true },  { 0xEE, "Oacute", true },
    { 0xEF, "Ocirc", true },   { 0xCD, "Otilde", true },  { 0x85, "Ouml", true },    { 0xFF, "times", true },
    { 0xAF, "Oslash", true },  { 0xF4, "Ugrave", true },  { 0xF2, "Uacute", true },  { 0xF3, "Ucirc", true },
    { 0x86, "Uuml", true },    { 0xFF, "Yacute", true },  { 0xFF, "THORN", true },   { 0xA7, "szlig", true },
    { 0x88, "agrave", true },  { 0x87, "aacute", true },  { 0x89, "acirc", true },   { 0x8B, "atilde", true },
    { 0x8A, "auml", true },    { 0x8C, "aring", true },   { 0xBE, "aelig", true },   { 0x8D, "ccedil", true },
    { 0x8F, "egrave", true },  { 0x8E, "eacute", true },  { 0x90, "ecirc", true },   { 0x91, "euml", true },
    { 0x93, "igrave", true },  { 0x92, "iacute", true },  { 0x94, "icirc", true },   { 0x95, "iuml", true },
    { 0xFF, "eth", true },     { 0x96, "ntilde", true },  { 0x98, "ograve", true },  { 0x97, "oacute", true },
    { 0x99, "ocirc", true },   { 0x9B, "otilde", true },  { 0x9A, "ouml", true },    { 0xD6, "divide", true },
    { 0xBF, "oslash", true },  { 0x9D, "ugrave", true },  { 0x9C, "uacute", true },  { 0x9E, "ucirc", true },
    { 0x9F, "uuml", true },    { 0xFF, "yacute", true },  { 0xFF, "thorn", true },   { 0xD8, "yuml", true },
};

// The row that escapes each byte, or -1.
struct EscapeTable
{
    int16_t row[256] {};
    constexpr EscapeTable()
    {
        for (auto& r : row)
            r = -1;
        for (int16_t i = 0; i < 130; ++i)
            if (kEntities[i].written && row[kEntities[i].byte] < 0)
                row[kEntities[i].byte] = i;
    }
};
constexpr EscapeTable kEscapes;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isWhite(char c)
{
    return isBlank(c) || isLineEnd(c);
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte an entity body (the text between '&' and ';') stands for; 0 when
// it stands for none.
uint8_t entityByte(const char* body, size_t length)
{
    if (length >= 2 && body[0] == '#') {
        uint32_t v = 0;
        size_t i = 1;
        bool hex = body[1] == 'x';
        if (hex)
            ++i;
        if (i >= length)
            return 0;
        for (; i < length; ++i) {
            int d = hex ? hexValue(body[i]) : (body[i] >= '0' && body[i] <= '9' ? body[i] - '0' : -1);
            if (d < 0)
                return 0;
            // Only the low 8 bits count.
            v = (v * (hex ? 16 : 10) + uint32_t(d)) & 0xFF;
        }
        return uint8_t(v);
    }
    for (const Entity& e : kEntities)
        if (strlen(e.name) == length && memcmp(e.name, body, length) == 0)
            return e.byte;
    return 0;
}

} // namespace

FXmlParser::FXmlParser(FStream* s, bool buffered)
    : stream(s)
    , capacity(buffered ? kBufferSize : 1)
    , buffer(new char[buffered ? kBufferSize : 1])
    , token(new char[kTokenSize + 1])
    , openElements(new CmStack)
    , attributePool(new CmArray(0, 10))
{
    if (stream)
        stream->incRef();
    openElements->ownership = CmContainer::kTakesOver;
    attributePool->ownership = CmContainer::kTakesOver;
}

FXmlParser::~FXmlParser()
{
    if (stream)
        stream->decRef();
    openElements->decRef();
    attributePool->decRef();
    delete[] buffer;
    delete[] token;
}

void FXmlParser::setStream(FStream* s)
{
    if (s)
        s->incRef();
    if (stream)
        stream->decRef();
    stream = s;
    readPosition = bufferCount = 0;
    bufferStart = 0;
    hasLookAhead = false;
}

int64_t FXmlParser::getPosition() const
{
    if (!stream)
        return 0;
    return stream->tell() - int64_t(bufferCount - readPosition) - (hasLookAhead ? 1 : 0);
}

const char* FXmlParser::getCurrentElement() const
{
    auto* top = static_cast<CmString*>(openElements->top());
    return top ? top->text() : nullptr;
}

int32_t FXmlParser::getDepth() const
{
    return openElements->getCount();
}

const char* FXmlParser::getErrorText() const
{
    switch (error) {
    case kErrorMalformed:
        return "Xml data malformed!";
    case kErrorUnexpectedTag:
        return "Unexpected tag or invalid attributes!";
    case kErrorUnexpectedEnd:
        return "Unexpected end of file!";
    case kErrorMissingAttributes:
        return "Not enough actual attributes in tag!";
    case kErrorUnknownTag:
        return "Unexpected Tag!";
    default:
        return "";
    }
}

void FXmlParser::getErrorLine(FTypes::String& text) const
{
    text.printf("Line %d", line + 1);
}

bool FXmlParser::startElement(const char*, CmArray*, bool, void*)
{
    return true;
}

bool FXmlParser::endElement(const char*, void*)
{
    return true;
}

void FXmlParser::characters(const char*, int32_t, void*) {}

void FXmlParser::comment(const char*, void*, int32_t) {}

// Reading characters.

char FXmlParser::getChar()
{
    if (readPosition < bufferCount)
        return buffer[readPosition++];
    if (!stream)
        return 0;
    int64_t n = 0;
    if (hasLookAhead) {
        buffer[0] = lookAhead;
        bufferStart = lookAheadPosition;
        hasLookAhead = false;
        n = 1;
        if (capacity > 1) {
            int64_t more = stream->readRaw(buffer + 1, capacity - 1);
            n += more > 0 ? more : 0;
        }
    } else {
        bufferStart = stream->tell();
        n = stream->readRaw(buffer, capacity);
    }
    if (n <= 0) {
        readPosition = bufferCount = 0;
        return 0;
    }
    bufferCount = uint32_t(n);
    readPosition = 0;
    return buffer[readPosition++];
}

char FXmlParser::peekChar()
{
    if (readPosition < bufferCount)
        return buffer[readPosition];
    if (hasLookAhead)
        return lookAhead;
    if (!stream)
        return 0;
    lookAheadPosition = stream->tell();
    char c = 0;
    if (stream->readRaw(&c, 1) != 1)
        return 0;
    lookAhead = c;
    hasLookAhead = true;
    return c;
}

void FXmlParser::ungetChar(char c)
{
    if (!c)
        return;
    if (readPosition > 0) {
        --readPosition;
        return;
    }
    // Across the buffer's start: read the buffer again from the byte before it.
    if (!stream || bufferStart <= 0)
        return;
    int64_t from = bufferStart - 1;
    if (stream->seek(from, kSeekSet) != from)
        return;
    hasLookAhead = false;
    bufferStart = from;
    int64_t n = stream->readRaw(buffer, capacity);
    bufferCount = n > 0 ? uint32_t(n) : 0;
    readPosition = 0;
}

void FXmlParser::countLineEnd(char c)
{
    ++line;
    char n = peekChar();
    if (isLineEnd(n) && n != c)
        getChar();
}

// Tokens.

FXmlParser::Token FXmlParser::nextToken(int32_t& length, bool insideTag)
{
    length = 0;
    char c = getChar();
    if (!c)
        return kTokenEnd;
    auto put = [&](char ch) {
        if (length >= kTokenSize)
            return false;
        token[length++] = ch;
        token[length] = 0;
        return true;
    };
    token[0] = 0;

    if (isBlank(c) && (insideTag || !(options & kKeepBlanks))) {
        put(c);
        while (isBlank(peekChar())) {
            if (!put(getChar()))
                return kTokenError;
        }
        return kTokenBlanks;
    }
    if (isLineEnd(c)) {
        put(c);
        char n = peekChar();
        if (isLineEnd(n) && n != c)
            put(getChar());
        ++line;
        return kTokenLineEnd;
    }

    if (insideTag) {
        if (c == '/' || c == '?') {
            char n = getChar();
            if (n != '>') {
                ungetChar(n);
                return n ? kTokenError : kTokenEnd;
            }
            return c == '/' ? kTokenEmptyClose : kTokenDeclarationClose;
        }
        if (c == '>')
            return kTokenTagClose;
        // An attribute: the raw name up to its equals sign, then a quoted value.
        put(c);
        if (c != '=') {
            for (;;) {
                char n = getChar();
                if (!n)
                    return kTokenEnd;
                if (!put(n))
                    return kTokenError;
                if (n == '=')
                    break;
            }
        }
        char q = getChar();
        while (isWhite(q))
            q = getChar();
        if (!q)
            return kTokenEnd;
        if (q != '"' && q != '\'') {
            ungetChar(q);
            return kTokenError;
        }
        if (!put(q))
            return kTokenError;
        for (;;) {
            char n = getChar();
            if (!n)
                return kTokenEnd;
            if (!put(n))
                return kTokenError;
            if (n == q)
                return kTokenAttribute;
        }
    }

    if (c != '<')
        return readText(length, c);

    put(c);
    char n = getChar();
    if (!n) {
        error = kErrorUnexpectedEnd;
        return kTokenEnd;
    }
    if (n == '/') {
        put(n);
        for (;;) {
            char e = getChar();
            if (!e) {
                error = kErrorUnexpectedEnd;
                return kTokenEnd;
            }
            if (isWhite(e) || !put(e))
                return kTokenError;
            if (e == '>')
                return kTokenEndTag;
        }
    }
    if (n == '?') {
        put(n);
        for (;;) {
            char e = getChar();
            if (!e) {
                error = kErrorUnexpectedEnd;
                return kTokenEnd;
            }
            if (isWhite(e)) {
                ungetChar(e);
                return kTokenDeclaration;
            }
            if (!put(e))
                return kTokenError;
        }
    }
    if (n == '!') {
        put(n);
        char k = getChar();
        int32_t more;
        Token kind;
        if (k == '-') {
            more = 1;
            kind = kTokenCommentStart;
        } else if (k == '[') {
            more = 6;
            kind = kTokenCDataStart;
        } else if (k == 'D' || k == 'd') {
            more = 6;
            kind = kTokenDoctypeStart;
        } else {
            if (!k)
                error = kErrorUnexpectedEnd;
            return k ? kTokenError : kTokenEnd;
        }
        put(k);
        for (int32_t i = 0; i < more; ++i) {
            char e = getChar();
            if (!e) {
                error = kErrorUnexpectedEnd;
                return kTokenEnd;
            }
            put(e);
        }
        return kind;
    }
    // A start tag: the name runs to white space, a slash or '>', which is put back.
    for (char e = n;; e = getChar()) {
        if (!e) {
            error = kErrorUnexpectedEnd;
            return kTokenEnd;
        }
        if (isWhite(e) || e == '/' || e == '>') {
            ungetChar(e);
            return kTokenStartTag;
        }
        if (!put(e))
            return kTokenError;
    }
}

// Where the first piece of character data stops: at '<' with no element open,
// else at "</" followed by the innermost element's name. The markup is put back.
bool FXmlParser::isStopOfFirstPiece(char c)
{
    if (c != '<')
        return false;
    const char* open = getCurrentElement();
    if (!open)
        return true;
    char taken[kTokenSize + 2];
    int32_t n = 0;
    bool match = true;
    char e = getChar();
    taken[n++] = e;
    if (e != '/') {
        match = false;
    } else {
        for (const char* p = open; *p; ++p) {
            e = getChar();
            taken[n++] = e;
            if (e != *p) {
                match = false;
                break;
            }
        }
    }
    for (int32_t i = n - 1; i >= 0; --i)
        ungetChar(taken[i]);
    return match;
}

FXmlParser::Token FXmlParser::readText(int32_t& length, char first)
{
    char c = first;
    for (;;) {
        if (!c) {
            // The input ended inside the first piece: nothing is delivered.
            length = 0;
            return kTokenEnd;
        }
        if (isStopOfFirstPiece(c)) {
            ungetChar(c);
            break;
        }
        token[length++] = c;
        if (length >= kTokenSize)
            break;
        c = getChar();
    }
    token[length] = 0;
    return kTokenText;
}

void FXmlParser::readTextRun(int32_t firstLength, void* userData)
{
    // The first piece is in the token buffer; the rest is collected in the
    // stream buffer's stead in a piece of its own.
    if (!handlersOff)
        characters(token, firstLength, userData);
    char piece[kTokenSize];
    int32_t n = 0;
    while (!error) {
        char c = getChar();
        if (!c) {
            error = kErrorUnexpectedEnd;
            return;
        }
        if (c == '<') {
            char next = peekChar();
            if (next == '/' || next == '?' || next == '!' || next == '_' || isLetter(next)) {
                ungetChar(c);
                if (!handlersOff) {
                    if (n > 0)
                        characters(piece, n, userData);
                    characters(piece, 0, userData);
                }
                return;
            }
        }
        piece[n++] = c;
        if (n == kTokenSize) {
            if (!handlersOff)
                characters(piece, n, userData);
            n = 0;
        }
    }
}

// Parsing.

bool FXmlParser::parse(void* userData)
{
    error = kNoError;
    const int32_t depth = openElements->getCount();
    for (;;) {
        int32_t length = 0;
        Token t = nextToken(length, false);
        switch (t) {
        case kTokenEnd:
            if (!error && openElements->getCount() > 0)
                error = kErrorUnexpectedEnd;
            return error == kNoError;
        case kTokenBlanks:
        case kTokenLineEnd:
            break;
        case kTokenStartTag:
            readStartTag(token + 1, userData);
            break;
        case kTokenEndTag:
            readEndTag(token, userData);
            if (!error) {
                int32_t now = openElements->getCount();
                if (now == depth - 1 || ((options & kStopAfterRoot) && now == 0))
                    return true;
            }
            break;
        case kTokenText:
            readTextRun(length, userData);
            break;
        case kTokenDeclaration:
            readDeclaration();
            break;
        case kTokenCommentStart:
            readComment((options & kDeliverComments) != 0, userData);
            break;
        case kTokenCDataStart:
            skipCData();
            break;
        case kTokenDoctypeStart:
            skipDoctype();
            break;
        default:
            if (!error)
                error = kErrorMalformed;
            return false;
        }
        if (error)
            return false;
    }
}

bool FXmlParser::parseStartElements(void* userData)
{
    bool was = handlersOff;
    handlersOff = true;
    bool ok = parse(userData);
    handlersOff = was;
    return ok;
}

void FXmlParser::readDeclaration()
{
    for (;;) {
        int32_t length = 0;
        switch (nextToken(length, true)) {
        case kTokenBlanks:
        case kTokenAttribute:
            break;
        case kTokenDeclarationClose:
            return;
        default:
            if (!error)
                error = kErrorMalformed;
            return;
        }
    }
}

void FXmlParser::readStartTag(const char* tokenName, void* userData)
{
    // The token buffer is reused by a nested parse in the handler.
    FString name(tokenName);
    CmArray attributes(0, 10);
    bool isEmpty = false;
    for (bool done = false; !done && !error;) {
        int32_t length = 0;
        switch (nextToken(length, true)) {
        case kTokenBlanks:
        case kTokenLineEnd:
            break;
        case kTokenAttribute:
            if (!readAttribute(token, attributes))
                error = kErrorMalformed;
            break;
        case kTokenTagClose:
            done = true;
            break;
        case kTokenEmptyClose:
            isEmpty = true;
            done = true;
            break;
        default:
            error = kErrorMalformed;
            break;
        }
    }
    if (!error) {
        if (!isEmpty)
            openElements->push(new CmString(name));
        if (!startElement(name.text(), &attributes, isEmpty, userData) && !error)
            error = kErrorUnexpectedTag;
    }
    returnAttributes(attributes);
}

void FXmlParser::returnAttributes(CmArray& attributes)
{
    for (int32_t i = 0; i < attributes.getCount(); ++i)
        attributePool->add(attributes.at(i));
    attributes.removeAll();
}

bool FXmlParser::readAttribute(const char* raw, CmArray& attributes)
{
    const char* p = raw;
    while (*p && *p != '=' && !isWhite(*p))
        ++p;
    size_t nameLength = size_t(p - raw);
    if (nameLength >= size_t(kMaxAttributeName))
        return false;
    while (isWhite(*p))
        ++p;
    if (*p != '=')
        return false;
    ++p;
    while (isWhite(*p))
        ++p;
    char quote = *p;
    if (quote != '"' && quote != '\'')
        return false;
    const char* value = ++p;
    while (*p && *p != quote)
        ++p;
    size_t valueLength = size_t(p - value);
    if (valueLength >= size_t(kMaxAttributeValue))
        return false;

    char decoded[kMaxAttributeValue];
    memcpy(decoded, value, valueLength);
    decoded[valueLength] = 0;
    decodeEntities(decoded);

    FXmlAttribute* a;
    int32_t pooled = attributePool->getCount();
    if (pooled > 0) {
        a = static_cast<FXmlAttribute*>(attributePool->at(pooled - 1));
        a->incRef();
        attributePool->removeAt(pooled - 1);
        a->name.assign(raw, int32_t(nameLength));
        a->value.assign(decoded);
    } else {
        a = new FXmlAttribute;
        a->name.assign(raw, int32_t(nameLength));
        a->value.assign(decoded);
    }
    attributes.add(a);
    return true;
}

void FXmlParser::readEndTag(const char* tag, void* userData)
{
    auto* open = static_cast<CmString*>(openElements->pop());
    if (!open) {
        error = kErrorMalformed;
        return;
    }
    int32_t n = open->length();
    if (open->compareN(tag + 2, n, 0) != 0) {
        error = kErrorMalformed;
    } else if (!handlersOff) {
        if (!endElement(open->text(), userData) && !error)
            error = kErrorUnexpectedTag;
    }
    open->decRef();
}

void FXmlParser::readComment(bool deliver, void* userData)
{
    static constexpr int32_t kPiece = kTokenSize - 2;
    // The last three characters stay unsent so that a closing "-->" or a
    // nested "<!--" can still be taken out of the text.
    char piece[kPiece + 4];
    int32_t n = 0;
    int32_t nesting = 0;
    bool sent = false;
    auto endsWith = [&](const char* s, int32_t len) { return n >= len && memcmp(piece + n - len, s, size_t(len)) == 0; };
    for (;;) {
        char c = getChar();
        if (!c) {
            error = kErrorUnexpectedEnd;
            return;
        }
        if (isLineEnd(c))
            countLineEnd(c);
        piece[n++] = c;
        if (endsWith("<!--", 4)) {
            ++nesting;
            n -= 4;
        } else if (endsWith("-->", 3)) {
            n -= 3;
            if (nesting == 0)
                break;
            --nesting;
        }
        if (n >= kPiece + 3) {
            int32_t rest = n - kPiece;
            char keep[3];
            memcpy(keep, piece + kPiece, size_t(rest));
            if (deliver) {
                piece[kPiece] = 0;
                comment(piece, userData, 0);
                sent = true;
            }
            memcpy(piece, keep, size_t(rest));
            n = rest;
        }
    }
    if (deliver && (n > 0 || sent)) {
        piece[n] = 0;
        comment(piece, userData, 1);
    }
}

void FXmlParser::skipCData()
{
    int32_t brackets = 0;
    for (;;) {
        char c = getChar();
        if (!c) {
            error = kErrorUnexpectedEnd;
            return;
        }
        if (c == '>' && brackets >= 2)
            return;
        brackets = c == ']' ? brackets + 1 : 0;
        if (isLineEnd(c))
            countLineEnd(c);
    }
}

void FXmlParser::skipDoctype()
{
    bool quoted = false;
    bool subset = false;
    for (;;) {
        char c = getChar();
        if (!c) {
            error = kErrorUnexpectedEnd;
            return;
        }
        if (isLineEnd(c)) {
            countLineEnd(c);
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == '[')
            subset = true;
        else if (c == ']')
            subset = false;
        else if (c == '>' && !subset)
            return;
    }
}

// Entities.

bool FXmlParser::decodeEntities(char* text)
{
    if (!text)
        return true;
    char* out = text;
    const char* p = text;
    while (*p) {
        if (*p == '&') {
            const char* semi = strchr(p + 1, ';');
            if (semi) {
                uint8_t b = entityByte(p + 1, size_t(semi - p - 1));
                if (b) {
                    *out++ = char(b);
                    p = semi + 1;
                    continue;
                }
            }
        }
        *out++ = *p++;
    }
    *out = 0;
    return true;
}

void FXmlParser::appendEscaped(CmBuffer& buffer, const char* text)
{
    if (!text)
        return;
    for (const char* p = text; *p; ++p) {
        // What needs no escape is taken a run at a time.
        const char* run = p;
        while (*p && uint8_t(*p) < 0x80 && kEscapes.row[uint8_t(*p)] < 0)
            ++p;
        if (p > run)
            buffer.put(run, uint32_t(p - run));
        if (!*p)
            break;
        // A character with an entity, else a byte past ASCII.
        uint8_t b = uint8_t(*p);
        int16_t row = kEscapes.row[b];
        if (row >= 0) {
            buffer.putChar('&');
            buffer.putText(kEntities[row].name);
            buffer.putChar(';');
        } else {
            char numeric[8];
            snprintf(numeric, sizeof numeric, "&#x%x;", b);
            buffer.putText(numeric);
        }
    }
}

int32_t FXmlParser::normalizeText(FXmlTextRecord& record, const char* data, int32_t length)
{
    char* out = record.output;
    int32_t n = 0;
    bool lineStart = true;
    for (int32_t i = 0; i < length;) {
        char c = data[i];
        if (lineStart && isBlank(c)) {
            ++i;
            continue;
        }
        lineStart = false;
        if (isLineEnd(c)) {
            out[n++] = (record.options & FXmlTextRecord::kLineEndsToSpaces) ? ' ' : '\n';
            ++i;
            if (i < length && isLineEnd(data[i]))
                ++i;
            lineStart = true;
            continue;
        }
        if (c == '&' && (record.options & FXmlTextRecord::kDecodeEntities)) {
            int32_t k = i + 1;
            while (k < length && k - i - 1 <= 10 && data[k] != ';' && !isWhite(data[k]))
                ++k;
            if (k < length && data[k] == ';' && k - i - 1 <= 10) {
                uint8_t b = entityByte(data + i + 1, size_t(k - i - 1));
                if (b) {
                    out[n++] = char(b);
                    i = k + 1;
                    continue;
                }
            }
        }
        out[n++] = c;
        ++i;
    }
    return n;
}
