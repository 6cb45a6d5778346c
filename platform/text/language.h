#pragma once
#include <cstdint>

namespace platform::text {

// Language kinds of the toolkit's language list; a language missing from the
// list counts as English.
enum : int32_t {
    kLanguageEnglish = 0,
    kLanguageGerman = 1,
    kLanguageFrench = 2,
    kLanguageJapanese = 3,
    kLanguageChinese = 9,
    kLanguageKorean = 17,
};

// The kind of a POSIX locale name such as "ja_JP.UTF-8", "de" or "C": a
// Japanese codeset ("SJIS", "eucJP", ...) gives Japanese, otherwise the
// language code before '_', '.' or '@' decides, without regard to case.
int32_t languageFromLocaleName(const char* name);

// The kind of the locale that messages are shown in: the first non-empty of
// LC_ALL, LC_MESSAGES and LANG, read anew at each call.
int32_t computeSystemLanguage();

} // namespace platform::text
