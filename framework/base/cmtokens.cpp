#include "framework/base/cmtokens.h"

#include <cstring>

CM_IMPLEMENT_CLASS(CmTokens, CmObject)

CmTokens::CmTokens() = default;

CmTokens::CmTokens(const char* source)
    : text(source)
{
    rewind();
}

CmTokens::CmTokens(const CmTokens& other)
    : CmObject(other)
    , lastDelimiter(other.lastDelimiter)
    , text(other.text)
    , token(other.token)
{
    rewind();
}

CmTokens& CmTokens::operator=(const CmTokens& other)
{
    if (&other == this)
        return *this;
    text = other.text;
    token = other.token;
    lastDelimiter = other.lastDelimiter;
    rewind();
    return *this;
}

const char* CmTokens::rewind()
{
    cursor = text.text();
    position = 0;
    return cursor;
}

const char* CmTokens::next(const char* delimiters)
{
    if (!delimiters)
        delimiters = "";
    if (!*cursor) {
        token.assign("");
        lastDelimiter = 0;
        return token.text();
    }
    const size_t skipped = strspn(cursor, delimiters);
    cursor += skipped;
    position += int32_t(skipped);
    if (!*cursor) {
        token.assign("");
        return token.text();
    }
    const size_t n = strcspn(cursor, delimiters);
    lastDelimiter = cursor[n];
    token.assign(cursor, int32_t(n));
    cursor += n;
    position += int32_t(n);
    return token.text();
}

bool CmTokens::isEqual(const CmObject* other) const
{
    if (auto* t = cmCast<CmTokens>(other))
        return text.isEqual(&t->text);
    return CmObject::isEqual(other);
}

int32_t CmTokens::compare(const CmObject* other) const
{
    if (auto* t = cmCast<CmTokens>(other))
        return text.compare(&t->text);
    return CmObject::compare(other);
}

uint32_t CmTokens::hash(uint32_t size) const
{
    return text.hash(size);
}
