/*
 * Splits text into words, tokens and lines with one character of lookahead. The reading methods
 * test the current character, take it and call next, so each leaves off at the first character it
 * did not take and the next call starts there. A NUL byte in the data looks the same as the end of
 * input, and the loops stop at both.
 */
#include "framework/xml/fparser.h"

#include "framework/files/fstreamer.h"

#include <cctype>
#include <cstring>

FParser::FParser(FStreamer* stream)
    : separators(" \t")
    , stream(stream)
    , current(0)
{
    // Reads from wherever the stream stands, while setStream goes back to its start first.
    if (stream)
        next();
}

bool FParser::next()
{
    int8_t c = 0;
    if (stream && stream->readInt8(c)) {
        current = char(c);
        return true;
    }
    current = 0;
    return false;
}

bool FParser::setStream(FStreamer* s)
{
    stream = s;
    return rewind();
}

bool FParser::rewind()
{
    current = 0;
    if (!stream)
        return false;
    stream->seek(0, kSeekSet);
    return next();
}

bool FParser::accept(char c)
{
    if (c != current)
        return false;
    next();
    return true;
}

bool FParser::isSeparator(char c) const
{
    return c && separators.indexOf(c, 1) >= 0;
}

bool FParser::isWordChar(char c) const
{
    // isalnum is defined only for unsigned char values and EOF, so a negative char has to be cast.
    return isalnum(uint8_t(c)) || (c && wordChars.indexOf(c, 1) >= 0);
}

bool FParser::readWord(FTypes::String& word)
{
    if (!isWordChar(current))
        return false;
    do {
        word.append(current);
        next();
    } while (isWordChar(current));
    return true;
}

bool FParser::readToken(FTypes::String& token, bool skip)
{
    token.assign(nullptr);
    while (current && !isSeparator(current)) {
        token.append(current);
        next();
    }
    if (skip)
        skipSeparators();
    return !token.isEmpty();
}

void FParser::skipSeparators()
{
    while (current && isSeparator(current))
        next();
}

int32_t FParser::readChars(FTypes::String& text, int32_t count)
{
    int32_t n = 0;
    while (n < count && current) {
        text.append(current);
        next();
        ++n;
    }
    return n;
}

bool FParser::skipLine()
{
    while (current && current != '\r' && current != '\n')
        next();
    if (!current)
        return false;
    next();
    return true;
}

bool FParser::readLine(FTypes::String& line)
{
    line.assign(nullptr);
    while (current && current != '\r' && current != '\n') {
        line.append(current);
        next();
    }
    if (!current)
        return !line.isEmpty();
    // Just one character is taken, so "a\r\nb" gives "a", then an empty line, then "b".
    next();
    return true;
}

bool FParser::readUntil(const char* terminator, FTypes::String& text)
{
    text.assign(nullptr);
    int32_t n = terminator ? int32_t(strlen(terminator)) : 0;
    if (n == 0)
        return true;
    int32_t length = 0;
    while (current) {
        text.append(current);
        ++length;
        next();
        // With terminator "-->" and "ab-->" read, length is 5, the comparison starts at 2, and
        // "ab" remains.
        if (length >= n && memcmp(text.text() + length - n, terminator, size_t(n)) == 0) {
            text.remove(length - n);
            return true;
        }
    }
    return false;
}

bool FParser::splitKeyValue(const char* text, FTypes::String& key, FTypes::String& value)
{
    const char* eq = text ? strchr(text, '=') : nullptr;
    if (!eq)
        return false;
    key.assign(text, int32_t(eq - text));
    value.assign(eq + 1);
    return true;
}
