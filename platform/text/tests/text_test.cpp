/*
 * Checks two things: conversion between 8-bit encodings and UTF-16 through SystemString, and the
 * choice of a language from locale names and the environment. The encoding tests compare exact
 * bytes or code units in both directions, and expect a refusal where input is malformed or a
 * character has no form in the target. The language tests try single names first, then the
 * precedence among the locale variables, which they change for the whole process and restore
 * afterwards.
 */
#include "platform/text/language.h"
#include "platform/text/systemstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace platform::text;

namespace {

// Owns the string that create returns and turns a null into a marker text, so a refused input
// shows up as an ordinary mismatch in the table test.
std::u16string decode(const std::string& bytes, Encoding e)
{
    std::unique_ptr<SystemString> s(SystemString::create(bytes.data(), bytes.size(), e));
    return s ? s->getUnits() : u"<invalid>";
}

} // namespace

TEST(Encodings, DecodeTable)
{
    struct Case
    {
        std::string bytes;
        Encoding encoding;
        std::u16string expected;
    } cases[] = {
        { "abc", Encoding::ASCII, u"abc" },
        { "\x8E", Encoding::MacRoman, u"\u00E9" },               // é
        { "\xDB", Encoding::MacRoman, u"\u20AC" },               // the glibc charmap's euro
        { "\x82\xA0", Encoding::ShiftJISX0213, u"\u3042" },      // hiragana a
        { "\x88\x9F", Encoding::ShiftJISX0213, u"\u4E9C" },      // a kanji of JIS level 1
        { "\xC3\xA9", Encoding::UTF8, u"\u00E9" },
        { "\xF0\x9F\x8E\xB9", Encoding::UTF8, u"\U0001F3B9" },   // a surrogate pair
        { "", Encoding::UTF8, u"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.bytes, c.encoding), c.expected) << c.bytes;
}

TEST(Encodings, InvalidInputIsRefused)
{
    struct Case
    {
        std::string bytes;
        Encoding encoding;
    } cases[] = {
        { "\x80", Encoding::ASCII },
        { "\xC3", Encoding::UTF8 },          // cut short
        { "\xC3\x28", Encoding::UTF8 },
        { "\x82", Encoding::ShiftJISX0213 }, // a lead byte alone
        { "a", Encoding::UTF16 },            // half a unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemString::create(c.bytes.data(), c.bytes.size(), c.encoding), nullptr) << c.bytes;
}

TEST(Encodings, EncodeRoundTripsAndRefusesWhatTheTargetCannotHold)
{
    // One output string serves all the calls here. Each successful one must replace its contents,
    // even after a refused call: the last comparison expects the two Shift JIS bytes and nothing
    // left from earlier.
    SystemString e(u"\u00E9");
    std::string out;
    ASSERT_TRUE(e.getBytes(Encoding::MacRoman, out));
    EXPECT_EQ(out, "\x8E");
    ASSERT_TRUE(e.getBytes(Encoding::UTF8, out));
    EXPECT_EQ(out, "\xC3\xA9");
    EXPECT_FALSE(e.getBytes(Encoding::ASCII, out));

    SystemString kana(u"\u3042");
    EXPECT_FALSE(kana.getBytes(Encoding::MacRoman, out));
    ASSERT_TRUE(kana.getBytes(Encoding::ShiftJISX0213, out));
    EXPECT_EQ(out, "\x82\xA0");

    // Every Mac Roman byte converts and comes back unchanged.
    std::string all;
    // Zero is left out, which gives 255 bytes. The counter is an int because an 8-bit one could
    // never reach 256 and the loop would not end.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    std::unique_ptr<SystemString> s(SystemString::create(all.data(), all.size(), Encoding::MacRoman));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length(), all.size());
    ASSERT_TRUE(s->getBytes(Encoding::MacRoman, out));
    EXPECT_EQ(out, all);
}

TEST(Encodings, LongTextsCrossTheConversionChunks)
{
    // The two-byte character comes after 5000 single bytes, so 5002 bytes must give 5001 units,
    // with nothing lost or doubled where one chunk ends and the next begins.
    std::string text(5000, 'x');
    text += "\xC3\xA9";
    std::unique_ptr<SystemString> s(SystemString::create(text.data(), text.size(), Encoding::UTF8));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length(), 5001u);
    std::string out;
    ASSERT_TRUE(s->getBytes(Encoding::UTF8, out));
    EXPECT_EQ(out, text);
}

TEST(Encodings, ShiftJisX0213CombiningPairIsFlushed)
{
    // A kana with a combining semi-voiced mark is one X0213 character, which
    // the encoder holds back until it knows no mark follows.
    SystemString pair(u"\u304B\u309A");
    std::string out;
    ASSERT_TRUE(pair.getBytes(Encoding::ShiftJISX0213, out));
    EXPECT_EQ(out, "\x82\xF5");
    // The text ends right after the kana, so its bytes appear only if the encoder is flushed at
    // the end of the input.
    SystemString plain(u"\u304B");
    ASSERT_TRUE(plain.getBytes(Encoding::ShiftJISX0213, out));
    EXPECT_EQ(out, "\x82\xA9");
}

TEST(Language, LocaleNames)
{
    // The rows show that case does not matter, that a Japanese codeset outweighs the language code
    // before it, and that unknown, empty and null names fall back to English.
    struct Case
    {
        const char* name;
        int32_t kind;
    } cases[] = {
        { "ja_JP.UTF-8", kLanguageJapanese },
        { "JA", kLanguageJapanese },
        { "en_US.SJIS", kLanguageJapanese }, // a Japanese codeset
        { "C.eucJP", kLanguageJapanese },
        { "de_DE@euro", kLanguageGerman },
        { "fr_CA.UTF-8", kLanguageFrench },
        { "zh_TW", kLanguageChinese },
        { "ko_KR.UTF-8", kLanguageKorean },
        { "en_GB.UTF-8", kLanguageEnglish },
        { "C", kLanguageEnglish },
        { "POSIX", kLanguageEnglish },
        { "sv_SE", kLanguageEnglish }, // not a kind we know
        { "jav", kLanguageEnglish },   // only whole codes count
        { "", kLanguageEnglish },
        { nullptr, kLanguageEnglish },
    };
    for (const Case& c : cases)
        EXPECT_EQ(languageFromLocaleName(c.name), c.kind) << (c.name ? c.name : "(null)");
}

TEST(Language, EnvironmentPrecedence)
{
    struct Saved
    {
        const char* name;
        std::string value;
        bool set;
    } saved[] = { { "LC_ALL", "", false }, { "LC_MESSAGES", "", false }, { "LANG", "", false } };
    // All three variables are saved before the first change. The checks below are EXPECTs, which
    // do not leave the test on failure, so the restoring loop at the end still runs.
    for (Saved& s : saved) {
        const char* v = getenv(s.name);
        // An unset variable is kept apart from an empty one, because the loop at the end must
        // unset the first and set the second.
        s.set = v != nullptr;
        if (v)
            s.value = v;
    }

    setenv("LANG", "ja_JP.UTF-8", 1);
    setenv("LC_MESSAGES", "", 1);
    unsetenv("LC_ALL");
    EXPECT_EQ(computeSystemLanguage(), kLanguageJapanese); // empty values are skipped
    // From here a stronger variable is added at each step while the weaker ones stay set:
    // LC_MESSAGES wins over LANG, then LC_ALL over both.
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    EXPECT_EQ(computeSystemLanguage(), kLanguageGerman);
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(computeSystemLanguage(), kLanguageFrench);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
    EXPECT_EQ(computeSystemLanguage(), kLanguageEnglish);

    for (const Saved& s : saved) {
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
}
