#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>

// A wildcard pattern matched against a whole text: '*' any run of characters,
// '?' one character or none, a backslash makes the next character literal.
// A pattern holding two unescaped stars in a row is compared as plain text.
// Matching costs at most pattern length x text length steps.
// One object is matched from one thread at a time.
class CmRegularExpression : public CmObject
{
public:
    // A null pattern is the empty pattern.
    explicit CmRegularExpression(const char* pattern = nullptr, bool caseSensitive = true)
        : pattern(pattern)
        , caseSensitive(caseSensitive)
    {
    }
    CmRegularExpression(const CmRegularExpression& other) = default;

    bool match(const char* text) const;

    const FString& getPattern() const { return pattern; }
    bool isCaseSensitive() const { return caseSensitive; }

    // The pattern as a stored text, then the case flag as a 16-bit 0 or 1.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;

    CM_DECLARE_CLASS(CmRegularExpression, CmObject)

    bool matchWildcards(const char* text) const;

    FString pattern;
    bool caseSensitive;
};
