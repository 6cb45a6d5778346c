/*
 * Turns a locale name into a language number by trying the codeset first and then the language
 * code, with English as the answer when neither matches. computeSystemLanguage takes the name from
 * the environment and sends it through the same mapping.
 */
#include "platform/text/language.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace platform::text {

namespace {

struct Language
{
    const char* code;
    int32_t kind;
};

// ISO 639-1 codes of the kinds in the toolkit's list that we know by number.
const Language kLanguages[] = {
    { "en", kLanguageEnglish }, { "de", kLanguageGerman }, { "fr", kLanguageFrench },
    { "ja", kLanguageJapanese }, { "zh", kLanguageChinese }, { "ko", kLanguageKorean },
};

// A Japanese text encoding makes the language Japanese whatever the code.
const char* const kJapaneseCodesets[] = { "SJIS", "SHIFT_JIS", "SHIFT_JISX0213", "EUCJP", "EUC-JP" };

bool hasJapaneseCodeset(const char* name)
{
    const char* dot = strchr(name, '.');
    if (!dot)
        return false;
    ++dot;
    // Leaves out a modifier such as "@euro". Comparing lengths as well keeps "SHIFT" from matching
    // "SHIFT_JIS".
    size_t n = strcspn(dot, "@");
    for (const char* c : kJapaneseCodesets)
        if (n == strlen(c) && strncasecmp(dot, c, n) == 0)
            return true;
    return false;
}

} // namespace

int32_t languageFromLocaleName(const char* name)
{
    if (!name)
        return kLanguageEnglish;
    // Must come before the code lookup: "en_US.SJIS" is Japanese here.
    if (hasJapaneseCodeset(name))
        return kLanguageJapanese;
    size_t n = 0;
    // "de_AT.UTF-8" stops at n = 2 and matches "de"; "C" and "deu" match no entry and end as
    // English.
    while (name[n] && name[n] != '_' && name[n] != '.' && name[n] != '@')
        ++n;
    for (const Language& l : kLanguages)
        if (n == strlen(l.code) && strncasecmp(name, l.code, n) == 0)
            return l.kind;
    return kLanguageEnglish;
}

int32_t computeSystemLanguage()
{
    for (const char* var : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = getenv(var);
        // The first non-empty variable decides even if its language is unknown: with LC_ALL=C, a
        // LANG of ja_JP is not looked at.
        if (value && value[0])
            return languageFromLocaleName(value);
    }
    return kLanguageEnglish;
}

} // namespace platform::text
