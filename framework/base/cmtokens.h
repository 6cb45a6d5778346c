#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/cmstring.h"

#include <cstdint>

// Cuts its own copy of a text into tokens separated by any of a set of
// delimiter characters, given anew on every call. Callers loop while
// lastDelimiter is not 0, take the next token, trim it and skip it when empty.
// Equal, ordered and hashed by the text. Not archived. One thread at a time.
class CmTokens : public CmObject
{
public:
    // Assign before calling next.
    CmTokens();
    // A null text gives an empty text.
    explicit CmTokens(const char* text);
    // Copies text, token and last delimiter; the copy starts at the beginning.
    CmTokens(const CmTokens& other);
    CmTokens& operator=(const CmTokens& other);
    ~CmTokens() override = default;

    // The next token, valid until the next call; an empty text (never null)
    // when there is none. The cursor stops on the delimiter that ended it.
    const char* next(const char* delimiters);
    // Back to the start of the text; token and last delimiter stay.
    const char* rewind();

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    uint32_t hash(uint32_t size) const override;

    // The delimiter that ended the last token: '\n' at first, 0 once a token
    // ended at the end of the text.
    char lastDelimiter = '\n';

    CM_DECLARE_CLASS(CmTokens, CmObject)

    CmString text;
    const char* cursor = "";
    int32_t position = 0;
    CmString token;
};
