#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace FTypes {
class String;
}

// The framework's knowledge of languages: a table of 50 language kinds, the
// language of the running system, and character-wise operations over 8-bit
// texts in which Japanese (3), Chinese (9) and Korean (17) mix one- and
// two-byte characters. Texts are zero-terminated; a null text counts as
// empty. Indexes count characters, and only one-byte characters are ever
// matched or changed. The forms without a kind use the computed system
// language (a language fixed with setLanguage does not reach them).
class LanguageSupport
{
public:
    static constexpr int32_t kLanguageCount = 50;

    // The row of a kind 0 to 49; "" outside.
    static const char* getLanguageName(int32_t kind);
    static const char* getLanguageCode(int32_t kind);
    // Exact (case-sensitive) matches in table order; 0 when none.
    static int32_t findLanguageByCode(const char* code);
    static int32_t findLanguageByName(const char* name);

    // The system's language, worked out on the first call and kept: Japanese
    // when the framework's texts default to the Japanese encoding, else the
    // first of the preferred languages (LANGUAGE, else the messages locale)
    // that names a language of the table, else English. The one source of the
    // system language: the default 8-bit encoding follows it too.
    static int32_t computeSystemLanguage();
    // The fixed language when one was set, else the computed one.
    static int32_t getSystemLanguage();
    static void setLanguage(int32_t kind);
    // The choice itself, from what the system tells.
    static int32_t chooseLanguage(bool japaneseEncoding, const std::vector<std::string>& preferred);
    // The kind a preferred-language entry ("German", "de_DE.UTF-8", "pt_BR") names; -1 for none.
    static int32_t languageOfEntry(const std::string& entry);
    // Forgets the computed language and the fixed one (tests that change the environment).
    static void reset();

    // 0 U.S., 1 metric, -1 unknown: the measurement system of LC_MEASUREMENT.
    static int32_t getMeasurementSystem();

    static bool isDoubleByteScript(int32_t kind);
    static bool isLeadByte(int32_t kind, uint8_t byte);

    static int32_t countCharacters(int32_t kind, const char* text);
    // n characters from the index (n = -1: to the end) into out; false, out
    // empty, when nothing was copied.
    static bool copyCharacters(int32_t kind, const char* text, int32_t first, int32_t n, FTypes::String& out);
    static bool isCharacterAt(int32_t kind, const char* text, int32_t index, char byte);
    // Only a one-byte character is overwritten.
    static bool setCharacterAt(int32_t kind, char* text, int32_t index, char byte);
    // The character and a zero into buffer[3].
    static bool getCharacterAt(int32_t kind, const char* text, int32_t index, char* buffer);
    static const char* findCharacter(int32_t kind, const char* text, char byte);
    static const char* findLastCharacter(int32_t kind, const char* text, char byte);
    static int32_t countOccurrences(int32_t kind, const char* text, char byte);
    static bool replaceCharacter(int32_t kind, char* text, char oldByte, char newByte);

    static int32_t countCharacters(const char* text) { return countCharacters(computeSystemLanguage(), text); }
    static bool copyCharacters(const char* text, int32_t first, int32_t n, FTypes::String& out)
    {
        return copyCharacters(computeSystemLanguage(), text, first, n, out);
    }
    static bool isCharacterAt(const char* text, int32_t index, char byte)
    {
        return isCharacterAt(computeSystemLanguage(), text, index, byte);
    }
    static bool setCharacterAt(char* text, int32_t index, char byte)
    {
        return setCharacterAt(computeSystemLanguage(), text, index, byte);
    }
    static bool getCharacterAt(const char* text, int32_t index, char* buffer)
    {
        return getCharacterAt(computeSystemLanguage(), text, index, buffer);
    }
    static const char* findCharacter(const char* text, char byte)
    {
        return findCharacter(computeSystemLanguage(), text, byte);
    }
    static const char* findLastCharacter(const char* text, char byte)
    {
        return findLastCharacter(computeSystemLanguage(), text, byte);
    }
    static int32_t countOccurrences(const char* text, char byte)
    {
        return countOccurrences(computeSystemLanguage(), text, byte);
    }
    static bool replaceCharacter(char* text, char oldByte, char newByte)
    {
        return replaceCharacter(computeSystemLanguage(), text, oldByte, newByte);
    }
    // tolower / toupper of every one-byte character; false for a null text.
    static bool toLowerCase(char* text);
    static bool toUpperCase(char* text);
};
