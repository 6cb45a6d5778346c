/*
 * Sends English texts through an installed translator and falls back to the English when it has
 * none or returns null. Formats are also checked conversion by conversion before a translation is
 * accepted.
 */
#include "framework/core/utranslator.h"

#include <cstring>

namespace {

LiteralTranslator gLiteralTranslator = nullptr;

// The next conversion of a format from p on ("%%" is none): its start and
// length; false when there is no further one.
bool nextConversion(const char*& p, const char*& start, size_t& length)
{
    static constexpr const char* kConversions = "diouxXeEfFgGaAcspn";
    while ((p = strchr(p, '%'))) {
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        start = p++;
        // Flags, width and precision are part of the conversion: "%-5d" has length 4. An
        // unfinished "%" runs to the end of the text.
        while (*p && !strchr(kConversions, *p))
            ++p;
        if (*p)
            ++p;
        length = size_t(p - start);
        return true;
    }
    return false;
}

bool sameConversions(const char* a, const char* b)
{
    const char *startA = nullptr, *startB = nullptr;
    size_t lengthA = 0, lengthB = 0;
    for (;;) {
        bool moreA = nextConversion(a, startA, lengthA);
        bool moreB = nextConversion(b, startB, lengthB);
        if (moreA != moreB)
            return false;
        if (!moreA)
            return true;
        // Compared byte for byte and in order, so "%d of %s" rejects "%s: %d", and "%5d" does not
        // match "%d".
        if (lengthA != lengthB || memcmp(startA, startB, lengthA) != 0)
            return false;
    }
}

} // namespace

const char* translateLiteral(const char* english)
{
    if (!english)
        return "";
    if (gLiteralTranslator)
        if (const char* text = gLiteralTranslator(english))
            return text;
    return english;
}

const char* translateFormat(const char* english)
{
    if (!english)
        return "";
    const char* text = translateLiteral(english);
    // An equal pointer means nothing was translated, which saves the comparison.
    return text == english || sameConversions(english, text) ? text : english;
}

void setLiteralTranslator(LiteralTranslator translator)
{
    gLiteralTranslator = translator;
}
