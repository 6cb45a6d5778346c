/*
 * Works out which of 50 language kinds the system uses, and walks 8-bit texts character by
 * character where a kind has two-byte characters. Preferred entries from the environment are
 * matched against the table and the choice is cached in one atomic; a fixed language sits in a
 * second one, which getSystemLanguage looks at first. The text operations share one stepping
 * helper that moves by one or two bytes. A trailing byte can look like an ordinary character, so
 * each walk has to begin at the start of the text.
 */
#include "framework/core/ulanguage.h"

#include "framework/core/ftypesstring.h"
#include "platform/text/language.h"

#include <atomic>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace {

struct LanguageRow
{
    const char* name;
    const char* code;
};

// The position of a row is its language kind. The numbers 3, 9, 17 and 49 used in the code below
// depend on this order, so a row can't be moved or inserted without changing them.
const LanguageRow kLanguageRows[LanguageSupport::kLanguageCount] = {
    { "English", "us" },    { "German", "de" },    { "French", "fr" },     { "Japanese", "jp" },
    { "Spanish", "es" },    { "Italian", "it" },   { "Arabic", "ar" },     { "Bulgarian", "bg" },
    { "Catalan", "ca" },    { "Chinese", "zh" },   { "Czech", "cs" },      { "Danish", "da" },
    { "Greek", "el" },      { "Finnish", "fi" },   { "Hebrew", "he" },     { "Hungarian", "hu" },
    { "Icelandic", "is" },  { "Korean", "ko" },    { "Dutch", "nl" },      { "Norwegian", "no" },
    { "Polish", "pl" },     { "Portuguese", "pt" }, { "Romanian", "ro" },  { "Russian", "ru" },
    { "Croatian", "hr" },   { "Serbian", "sr" },   { "Slovak", "sk" },     { "Albanian", "sq" },
    { "Swedish", "sv" },    { "Thai", "th" },      { "Turkish", "tr" },    { "Urdu", "ur" },
    { "Indonesian", "id" }, { "Ukrainian", "uk" }, { "Belarusian", "be" }, { "Slovenian", "sl" },
    { "Estonian", "et" },   { "Latvian", "lv" },   { "Lithuanian", "lt" }, { "Farsi", "fa" },
    { "Vietnamese", "vi" }, { "Armenian", "hy" },  { "Azeri", "az" },      { "Basque", "eu" },
    { "Macedonian", "mk" }, { "Afrikaans", "af" }, { "Faeroese", "fo" },   { "Hindi", "hi" },
    { "Malay", "ms" },      { "Brazilian Portuguese", "bp" },
};

constexpr int32_t kLanguageBrazilian = 49;

// -1 until worked out or fixed.
std::atomic<int32_t> gComputedLanguage { -1 };
// Kept apart from the computed value, so fixing a language does not change how texts are split
// into characters.
std::atomic<int32_t> gFixedLanguage { -1 };

// The ISO 639 code of a row where the table's own code is not one.
const char* languageIsoCode(int32_t kind)
{
    const char* code = kLanguageRows[kind].code;
    if (strcmp(code, "us") == 0)
        return "en";
    if (strcmp(code, "jp") == 0)
        return "ja";
    if (strcmp(code, "bp") == 0)
        return ""; // only "pt" with the territory "BR"
    return code;
}

// Bytes of the character at p: a lead byte and the byte after it, unless that
// is the terminating zero.
inline int32_t languageCharBytes(int32_t kind, const char* p)
{
    // A lead byte right before the terminating zero counts as one byte; otherwise a walk would
    // step over the zero and read past the text.
    return LanguageSupport::isLeadByte(kind, uint8_t(p[0])) && p[1] ? 2 : 1;
}

// The character at the index, or null at or past the end.
char* languageCharAt(int32_t kind, const char* text, int32_t index)
{
    if (!text || index < 0)
        return nullptr;
    const char* p = text;
    // Characters differ in width, so the index is reached by stepping from the start. An index
    // equal to the character count ends on the zero and gives null.
    for (int32_t i = 0; *p; ++i) {
        if (i == index)
            return const_cast<char*>(p);
        p += languageCharBytes(kind, p);
    }
    return nullptr;
}

// Entries come out in order of preference. "de::fr" gives "de" and "fr", as empty parts are
// skipped; an unset or empty LANGUAGE leaves the list empty and brings in the locale variables.
std::vector<std::string> languagePreferredList()
{
    std::vector<std::string> list;
    if (const char* language = getenv("LANGUAGE")) {
        const char* p = language;
        while (*p) {
            size_t n = strcspn(p, ":");
            if (n)
                list.emplace_back(p, n);
            p += n;
            if (*p == ':')
                ++p;
        }
    }
    if (list.empty()) {
        // The usual precedence of the locale variables: the first one that is set and not empty is
        // the sole entry.
        for (const char* var : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
            const char* value = getenv(var);
            if (value && value[0]) {
                list.emplace_back(value);
                break;
            }
        }
    }
    return list;
}

} // namespace

const char* LanguageSupport::getLanguageName(int32_t kind)
{
    return kind >= 0 && kind < kLanguageCount ? kLanguageRows[kind].name : "";
}

const char* LanguageSupport::getLanguageCode(int32_t kind)
{
    return kind >= 0 && kind < kLanguageCount ? kLanguageRows[kind].code : "";
}

// An unknown or null code gives 0, the same as "us", so a caller can't tell the two apart from the
// result.
int32_t LanguageSupport::findLanguageByCode(const char* code)
{
    if (code)
        for (int32_t i = 0; i < kLanguageCount; ++i)
            if (strcmp(code, kLanguageRows[i].code) == 0)
                return i;
    return 0;
}

int32_t LanguageSupport::findLanguageByName(const char* name)
{
    if (name)
        for (int32_t i = 0; i < kLanguageCount; ++i)
            if (strcmp(name, kLanguageRows[i].name) == 0)
                return i;
    return 0;
}

int32_t LanguageSupport::languageOfEntry(const std::string& entry)
{
    // Full names are tried first, because a name such as "Brazilian Portuguese" has no separator
    // and would not match a code below.
    for (int32_t i = 0; i < kLanguageCount; ++i)
        if (strcasecmp(entry.c_str(), kLanguageRows[i].name) == 0)
            return i;
    size_t n = entry.find_first_of("_.@-");
    std::string language = entry.substr(0, n);
    std::string territory;
    // For "de_DE.UTF-8" the language is "de" and the territory runs from index 3 to the dot, two
    // characters. Without a dot or "@", as in "pt_BR", the length becomes huge and substr stops at
    // the end of the entry.
    if (n != std::string::npos && (entry[n] == '_' || entry[n] == '-'))
        territory = entry.substr(n + 1, entry.find_first_of(".@", n + 1) - (n + 1));
    // Has to come before the code search, which would take "pt" for plain Portuguese, kind 21.
    if (strcasecmp(language.c_str(), "pt") == 0 && strcasecmp(territory.c_str(), "BR") == 0)
        return kLanguageBrazilian;
    // The Brazilian row has an empty ISO code, so an entry like ".UTF-8" would match it in the
    // loop below.
    if (language.empty())
        return -1;
    for (int32_t i = 0; i < kLanguageCount; ++i)
        if (strcasecmp(language.c_str(), languageIsoCode(i)) == 0)
            return i;
    return -1;
}

int32_t LanguageSupport::chooseLanguage(bool japaneseEncoding, const std::vector<std::string>& preferred)
{
    // The encoding outranks the preferred list: Japanese is chosen even when the first entry names
    // another language.
    if (japaneseEncoding)
        return 3;
    // The list comes best match first: the first entry that names a language wins.
    for (const std::string& entry : preferred) {
        int32_t kind = languageOfEntry(entry);
        if (kind >= 0)
            return kind;
    }
    return 0;
}

int32_t LanguageSupport::computeSystemLanguage()
{
    int32_t kind = gComputedLanguage.load(std::memory_order_acquire);
    if (kind < 0) {
        // The framework's texts default to the Japanese encoding exactly when
        // the messages locale is Japanese.
        bool japanese = platform::text::computeSystemLanguage() == platform::text::kLanguageJapanese;
        // Threads that arrive together may each do this work; the atomic only keeps the stored
        // number whole. Later changes of the environment go unnoticed until reset.
        kind = chooseLanguage(japanese, languagePreferredList());
        gComputedLanguage.store(kind, std::memory_order_release);
    }
    return kind;
}

int32_t LanguageSupport::getSystemLanguage()
{
    int32_t fixed = gFixedLanguage.load(std::memory_order_acquire);
    return fixed >= 0 ? fixed : computeSystemLanguage();
}

void LanguageSupport::setLanguage(int32_t kind)
{
    // A negative kind fixes English and does not lift the fixed language, since -1 in this
    // variable means that none is set. Only reset takes it back.
    gFixedLanguage.store(kind < 0 ? 0 : kind, std::memory_order_release);
}

void LanguageSupport::reset()
{
    gComputedLanguage.store(-1, std::memory_order_release);
    gFixedLanguage.store(-1, std::memory_order_release);
}

int32_t LanguageSupport::getMeasurementSystem()
{
    // The empty name takes the category from the environment, without touching the locale of the
    // process.
    locale_t locale = newlocale(LC_MEASUREMENT_MASK, "", nullptr);
    if (!locale)
        return -1;
    // glibc: 1 metric, 2 U.S.
    const char* value = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale);
    int32_t result = -1;
    // The answer is the value of the first byte, not a digit character. It is read before
    // freelocale, which may invalidate the pointer.
    if (value && value[0] == 1)
        result = 1;
    else if (value && value[0] == 2)
        result = 0;
    freelocale(locale);
    return result;
}

bool LanguageSupport::isDoubleByteScript(int32_t kind)
{
    // The mask has bits 3, 9 and 17 set, the Japanese, Chinese and Korean kinds. The range check
    // comes first because shifting by a negative or too large count is undefined.
    return kind >= 0 && kind <= 17 && ((0x20208 >> kind) & 1);
}

bool LanguageSupport::isLeadByte(int32_t kind, uint8_t byte)
{
    switch (kind) {
    case 3:
        // Bytes 0xA0 to 0xDF lie between the two ranges and count as single characters, as the
        // half-width katakana of Shift-JIS do.
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 9:
        return byte >= 0x81 && byte <= 0xFC;
    case 17:
        return byte >= 0x81 && byte <= 0xBF;
    default:
        return false;
    }
}

int32_t LanguageSupport::countCharacters(int32_t kind, const char* text)
{
    if (!text)
        return 0;
    // One byte per character here, so the byte length is the answer.
    if (!isDoubleByteScript(kind))
        return int32_t(strlen(text));
    int32_t n = 0;
    for (const char* p = text; *p; p += languageCharBytes(kind, p))
        ++n;
    return n;
}

bool LanguageSupport::copyCharacters(int32_t kind, const char* text, int32_t first, int32_t n, FTypes::String& out)
{
    // A count of 0 or below -1 is treated like an index outside the text: out is emptied and the
    // result is false.
    const char* start = (n > 0 || n == -1) ? languageCharAt(kind, text, first) : nullptr;
    if (!start) {
        out.assign("");
        return false;
    }
    const char* end = start;
    // For kind 3 and the bytes 61 82 A0 62 (hex), first 1 and n 1 start at 82 and move the end by
    // two, so out gets 82 A0. A count beyond the end copies what is left.
    for (int32_t i = 0; *end && (n == -1 || i < n); ++i)
        end += languageCharBytes(kind, end);
    out.assign(start, int32_t(end - start));
    return true;
}

bool LanguageSupport::isCharacterAt(int32_t kind, const char* text, int32_t index, char byte)
{
    const char* p = languageCharAt(kind, text, index);
    return p && languageCharBytes(kind, p) == 1 && *p == byte;
}

bool LanguageSupport::setCharacterAt(int32_t kind, char* text, int32_t index, char byte)
{
    char* p = languageCharAt(kind, text, index);
    // Writing one byte over half of a two-byte character would change how the rest of the text is
    // split.
    if (!p || languageCharBytes(kind, p) != 1)
        return false;
    *p = byte;
    return true;
}

bool LanguageSupport::getCharacterAt(int32_t kind, const char* text, int32_t index, char* buffer)
{
    const char* p = languageCharAt(kind, text, index);
    if (!p) {
        // On failure just the last byte is written; the first two keep what the caller had there.
        buffer[2] = 0;
        return false;
    }
    if (languageCharBytes(kind, p) == 2) {
        buffer[0] = p[0];
        buffer[1] = p[1];
    } else {
        buffer[0] = p[0];
        buffer[1] = 0;
    }
    buffer[2] = 0;
    return true;
}

const char* LanguageSupport::findCharacter(int32_t kind, const char* text, char byte)
{
    if (!text)
        return nullptr;
    for (const char* p = text; *p;) {
        int32_t n = languageCharBytes(kind, p);
        // The width test keeps a trailing byte from matching: in Japanese text 83 5C (hex) is one
        // character, although 5C alone is a backslash. Searching for a zero byte gives null, as
        // the walk ends there.
        if (n == 1 && *p == byte)
            return p;
        p += n;
    }
    return nullptr;
}

const char* LanguageSupport::findLastCharacter(int32_t kind, const char* text, char byte)
{
    if (!text)
        return nullptr;
    // Searched forwards and remembering the latest match, because going backwards a trailing byte
    // can't be told from a single one.
    const char* found = nullptr;
    for (const char* p = text; *p;) {
        int32_t n = languageCharBytes(kind, p);
        if (n == 1 && *p == byte)
            found = p;
        p += n;
    }
    return found;
}

int32_t LanguageSupport::countOccurrences(int32_t kind, const char* text, char byte)
{
    int32_t count = 0;
    if (!text)
        return 0;
    for (const char* p = text; *p;) {
        int32_t n = languageCharBytes(kind, p);
        if (n == 1 && *p == byte)
            ++count;
        p += n;
    }
    return count;
}

bool LanguageSupport::replaceCharacter(int32_t kind, char* text, char oldByte, char newByte)
{
    if (!text)
        return false;
    bool any = false;
    for (char* p = text; *p;) {
        // The width is taken before the write, so the walk stays in step even if newByte is itself
        // a lead byte or zero.
        int32_t n = languageCharBytes(kind, p);
        if (n == 1 && *p == oldByte) {
            *p = newByte;
            any = true;
        }
        p += n;
    }
    return any;
}

namespace {

// The case mapping applied to each single-byte character of the system
// language's text; the bytes of wider characters stay.
bool languageMapCase(char* text, int (*map)(int))
{
    if (!text)
        return false;
    int32_t kind = LanguageSupport::computeSystemLanguage();
    for (char* p = text; *p;) {
        int32_t n = languageCharBytes(kind, p);
        // The cast to uint8_t is needed because tolower and toupper are undefined for negative
        // values other than EOF. Bytes above 0x7F map as the current C locale says.
        if (n == 1)
            *p = char(map(uint8_t(*p)));
        p += n;
    }
    return true;
}

} // namespace

bool LanguageSupport::toLowerCase(char* text)
{
    return languageMapCase(text, tolower);
}

bool LanguageSupport::toUpperCase(char* text)
{
    return languageMapCase(text, toupper);
}
