/*
 * Checks how the language is chosen from names, codes and locale variables, and how text is walked
 * in scripts that mix one-byte and two-byte characters. Languages are table indexes, among them 0
 * English, 1 German, 2 French, 3 Japanese, 9 Chinese and 17 Korean; 3, 9 and 17 are the two-byte
 * scripts. The system language is worked out once and kept, so tests that change the environment
 * reset or recompute it. Text operations either take the language as their first argument or use
 * the system one. Positions and counts are in characters, not bytes.
 */
#include "framework/base/fstring.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/ulanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// "A", the two-byte 0x82 0xA0, "B".
const char kJapaneseText[] = "A\x82\xA0"
                             "B";

// Sets the locale variables for one test and puts them back after.
class LanguageEnvironment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembers whether each variable was set as well as its value, since an empty variable
        // and a missing one are restored differently.
        for (const char* v : kVars) {
            const char* value = getenv(v);
            saved.emplace_back(value ? value : "", value != nullptr);
            unsetenv(v);
        }
        // Drops the language kept from an earlier test; without it the new variables would not be
        // read.
        LanguageSupport::reset();
    }
    void TearDown() override
    {
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved[i].second)
                setenv(kVars[i], saved[i].first.c_str(), 1);
            else
                unsetenv(kVars[i]);
        }
        // Runs after the variables are back, so the next look-up sees the real environment.
        LanguageSupport::reset();
    }
    static constexpr const char* kVars[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "LC_MEASUREMENT" };
    std::vector<std::pair<std::string, bool>> saved;
};

TEST(Language, TableLookUps)
{
    // The table has codes of its own, "jp" and not "ja", matched with case. A failed search gives
    // 0, which is also English, so the result alone cannot tell the two apart.
    EXPECT_EQ(LanguageSupport::findLanguageByCode("jp"), 3);
    EXPECT_EQ(LanguageSupport::findLanguageByCode("ja"), 0);
    EXPECT_EQ(LanguageSupport::findLanguageByCode("JP"), 0);
    EXPECT_EQ(LanguageSupport::findLanguageByCode("us"), 0);
    EXPECT_EQ(LanguageSupport::findLanguageByCode("bp"), 49);
    EXPECT_EQ(LanguageSupport::findLanguageByName("Korean"), 17);
    EXPECT_EQ(LanguageSupport::findLanguageByName("korean"), 0);
    EXPECT_STREQ(LanguageSupport::getLanguageName(49), "Brazilian Portuguese");
    EXPECT_STREQ(LanguageSupport::getLanguageCode(39), "fa");
    EXPECT_STREQ(LanguageSupport::getLanguageName(50), "");
}

TEST(Language, ChoiceTakesTheFirstEntryThatNamesALanguage)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(LanguageSupport::chooseLanguage(false, List { "Japanese", "German" }), 3);
    EXPECT_EQ(LanguageSupport::chooseLanguage(false, List { "xx", "French" }), 2);
    EXPECT_EQ(LanguageSupport::chooseLanguage(false, List { "de_DE.UTF-8", "fr" }), 1);
    // The country counts here: pt_BR gives 49, pt_PT gives 21.
    EXPECT_EQ(LanguageSupport::chooseLanguage(false, List { "pt_BR.UTF-8" }), 49);
    EXPECT_EQ(LanguageSupport::chooseLanguage(false, List { "pt_PT" }), 21);
    EXPECT_EQ(LanguageSupport::chooseLanguage(false, List { "en_GB" }), 0);
    EXPECT_EQ(LanguageSupport::chooseLanguage(false, List { "ja_JP" }), 3);
    EXPECT_EQ(LanguageSupport::chooseLanguage(false, List { "C", "POSIX" }), 0);
    EXPECT_EQ(LanguageSupport::chooseLanguage(false, List {}), 0);
    // True stands for Japanese texts being in use and outranks the list.
    EXPECT_EQ(LanguageSupport::chooseLanguage(true, List { "German" }), 3);
}

TEST_F(LanguageEnvironment, SystemLanguageFromTheEnvironmentIsKept)
{
    setenv("LANGUAGE", "xx:sv_SE:de", 1);
    setenv("LANG", "fr_FR.UTF-8", 1);
    // LANGUAGE is read before LANG and split at the colons: "xx" names nothing, "sv_SE" gives 28,
    // and "de" is not reached.
    EXPECT_EQ(LanguageSupport::computeSystemLanguage(), 28); // Swedish
    setenv("LANGUAGE", "de", 1);
    EXPECT_EQ(LanguageSupport::computeSystemLanguage(), 28); // worked out once

    LanguageSupport::reset();
    unsetenv("LANGUAGE");
    EXPECT_EQ(LanguageSupport::computeSystemLanguage(), 2);

    LanguageSupport::reset();
    setenv("LANG", "ja_JP.UTF-8", 1);
    setenv("LANGUAGE", "de", 1);
    // LANG alone would give 3 and LANGUAGE alone 1; a Japanese LANG wins over the preference list.
    EXPECT_EQ(LanguageSupport::computeSystemLanguage(), 3); // Japanese texts decide
}

TEST_F(LanguageEnvironment, TheEncodingFollowsTheLanguageTextsAreShownIn)
{
    // Japanese in either variable gives 3; otherwise the first language of LANGUAGE counts, and
    // LANG when that is empty.
    struct
    {
        const char* language;
        const char* lang;
        int32_t kind;
    } cases[] = {
        { "ja", "de_DE.UTF-8", 3 },
        { "de", "ja_JP.UTF-8", 3 },
        { "fr:de", "en_US.UTF-8", 2 },
        { "sv_SE", "ko_KR.UTF-8", 28 },
        { "", "ko_KR.UTF-8", 17 },
    };
    for (const auto& c : cases) {
        setenv("LANGUAGE", c.language, 1);
        setenv("LANG", c.lang, 1);
        // Refreshes both the kept language and what FString derives from it, which the checks
        // below compare.
        recomputeSystemLanguage();
        EXPECT_EQ(LanguageSupport::computeSystemLanguage(), c.kind) << c.language << " / " << c.lang;
        EXPECT_EQ(getSystemLanguage(), LanguageSupport::computeSystemLanguage()) << c.language << " / " << c.lang;
        EXPECT_EQ(FString::defaultEncoding(),
                  c.kind == 3 ? FTypes::kEncodingShiftJISX0213 : FTypes::kEncodingMacRoman)
            << c.language << " / " << c.lang;
    }
}

TEST_F(LanguageEnvironment, AFixedLanguageDoesNotReachTheTextOperations)
{
    setenv("LANG", "en_US.UTF-8", 1);
    LanguageSupport::setLanguage(17);
    EXPECT_EQ(LanguageSupport::getSystemLanguage(), 17);
    EXPECT_EQ(LanguageSupport::computeSystemLanguage(), 0);
    // The fixed language 17 is not used here: the system language is 0, so each of the four bytes
    // counts. Passing 17 pairs 0x82 with 0xA0 and gives 3.
    EXPECT_EQ(LanguageSupport::countCharacters(kJapaneseText), 4);
    EXPECT_EQ(LanguageSupport::countCharacters(17, kJapaneseText), 3);
}

TEST_F(LanguageEnvironment, MeasurementSystem)
{
    setenv("LC_MEASUREMENT", "C", 1);
    EXPECT_EQ(LanguageSupport::getMeasurementSystem(), 1);
    setenv("LC_MEASUREMENT", "xx_NOWHERE", 1);
    // A locale the system does not know gives -1, apart from any real answer.
    EXPECT_EQ(LanguageSupport::getMeasurementSystem(), -1);
}

TEST(Language, LeadBytesOfEachScript)
{
    struct
    {
        int32_t kind;
        uint8_t byte;
        bool lead;
    } cases[] = {
        { 3, 0x81, true },  { 3, 0x9F, true },  { 3, 0xA0, false }, { 3, 0xE0, true },  { 3, 0xFC, true },
        { 3, 0xFD, false }, { 9, 0x81, true },  { 9, 0xC0, true },  { 9, 0x80, false }, { 17, 0xBF, true },
        { 17, 0xC0, false }, { 0, 0x81, false }, { 1, 0xE0, false },
    };
    for (auto& c : cases)
        EXPECT_EQ(LanguageSupport::isLeadByte(c.kind, c.byte), c.lead) << c.kind << " " << int(c.byte);
    // Starts at -1 to cover an index outside the table, which has to count as a one-byte script.
    for (int32_t kind = -1; kind < 50; ++kind)
        EXPECT_EQ(LanguageSupport::isDoubleByteScript(kind), kind == 3 || kind == 9 || kind == 17) << kind;
}

TEST(Language, TwoByteCharactersAreNeverSplitOrMatched)
{
    EXPECT_EQ(LanguageSupport::countCharacters(3, kJapaneseText), 3);
    EXPECT_EQ(LanguageSupport::countCharacters(0, kJapaneseText), 4);
    // Character 1 is the pair 0x82 0xA0, so its second byte alone is no match. 'B' is character 2,
    // though it lies at byte 3.
    EXPECT_FALSE(LanguageSupport::isCharacterAt(3, kJapaneseText, 1, char(0xA0)));
    EXPECT_TRUE(LanguageSupport::isCharacterAt(3, kJapaneseText, 2, 'B'));
    EXPECT_FALSE(LanguageSupport::isCharacterAt(3, kJapaneseText, 3, 'B'));
    EXPECT_EQ(LanguageSupport::findCharacter(3, kJapaneseText, char(0xA0)), nullptr);
    EXPECT_EQ(LanguageSupport::findCharacter(0, kJapaneseText, char(0xA0)), kJapaneseText + 2);
    // Room for two bytes and a zero; the nines would show a terminator that was not written.
    char buffer[3] = { 9, 9, 9 };
    EXPECT_TRUE(LanguageSupport::getCharacterAt(3, kJapaneseText, 1, buffer));
    EXPECT_EQ(std::string(buffer), "\x82\xA0");
    EXPECT_FALSE(LanguageSupport::getCharacterAt(3, kJapaneseText, 3, buffer));
    EXPECT_EQ(buffer[2], 0);

    // "\\" as the trail byte of a kanji is no backslash.
    const char path[] = "A\x95\\/B\\";
    // Byte 2 is the trail byte of the pair begun at byte 1, so the last real backslash is at byte
    // 5.
    EXPECT_EQ(LanguageSupport::findLastCharacter(3, path, '\\'), path + 5);
    EXPECT_EQ(LanguageSupport::countOccurrences(3, path, '\\'), 1);
    EXPECT_EQ(LanguageSupport::countOccurrences(0, path, '\\'), 2);
    char text[sizeof(path)];
    memcpy(text, path, sizeof(path));
    EXPECT_TRUE(LanguageSupport::replaceCharacter(3, text, '\\', '_'));
    EXPECT_EQ(std::string(text), "A\x95\\/B_");
    // A one-byte character cannot replace a pair, as the text would change its length.
    EXPECT_FALSE(LanguageSupport::setCharacterAt(3, text, 1, 'x'));
    // Character 2 is the '/', at byte 3; writing zero there cuts the text after the pair.
    EXPECT_TRUE(LanguageSupport::setCharacterAt(3, text, 2, 0));
    EXPECT_EQ(std::string(text), "A\x95\\");
}

TEST(Language, KoreanAndChineseLeadBytesDiffer)
{
    const char text[] = "\xC0\x41";
    // 0xC0 lies just past the Korean lead bytes, so both bytes stand alone; in Chinese it leads
    // and takes 0x41 with it.
    EXPECT_EQ(LanguageSupport::countCharacters(17, text), 2);
    EXPECT_EQ(LanguageSupport::countCharacters(9, text), 1);
}

TEST(Language, ALeadByteBeforeTheEndStandsAlone)
{
    const char text[] = "a\x81";
    // The terminator must not be taken as a trail byte, or the walk would run past the end of the
    // text.
    EXPECT_EQ(LanguageSupport::countCharacters(3, text), 2);
    char buffer[3];
    EXPECT_TRUE(LanguageSupport::getCharacterAt(3, text, 1, buffer));
    EXPECT_EQ(std::string(buffer), "\x81");
}

TEST(Language, CopyCharacters)
{
    FTypes::String out("x");
    // A count of -1 means the rest of the text; 0 and other negative counts are refused.
    EXPECT_TRUE(LanguageSupport::copyCharacters(0, "abc", 1, -1, out));
    EXPECT_STREQ(out.text(), "bc");
    EXPECT_FALSE(LanguageSupport::copyCharacters(0, "abc", 3, 1, out));
    EXPECT_STREQ(out.text(), "");
    // Filled again so that the next check shows a refused call emptying the output, not leaving it
    // as it was.
    out.assign("x");
    EXPECT_FALSE(LanguageSupport::copyCharacters(0, "abc", 0, 0, out));
    EXPECT_STREQ(out.text(), "");
    EXPECT_FALSE(LanguageSupport::copyCharacters(0, "abc", 0, -2, out));
    // One character remains from position 2, so the count of 5 is cut to 1 and the call succeeds.
    EXPECT_TRUE(LanguageSupport::copyCharacters(0, "abc", 2, 5, out));
    EXPECT_STREQ(out.text(), "c");
    EXPECT_TRUE(LanguageSupport::copyCharacters(3, kJapaneseText, 1, 1, out));
    EXPECT_EQ(std::string(out.text()), "\x82\xA0");
    EXPECT_FALSE(LanguageSupport::copyCharacters(0, nullptr, 0, 1, out));
}

TEST_F(LanguageEnvironment, CaseChangesSkipTwoByteCharacters)
{
    // The case functions take no language argument, so the Japanese rules have to come from the
    // environment.
    setenv("LANG", "ja_JP.UTF-8", 1);
    char text[] = "a\x81";
    EXPECT_TRUE(LanguageSupport::toUpperCase(text));
    EXPECT_EQ(std::string(text), "A\x81");
    // 0x61 is 'a' in ASCII but here the second half of a pair; raising it to 0x41 would turn the
    // pair into another character.
    char kanji[] = "\x82\x61z";
    EXPECT_TRUE(LanguageSupport::toUpperCase(kanji));
    EXPECT_EQ(std::string(kanji), "\x82\x61Z"); // the trail byte 'a' is not a letter here
    EXPECT_TRUE(LanguageSupport::toLowerCase(kanji));
    EXPECT_EQ(std::string(kanji), "\x82\x61z");
    EXPECT_FALSE(LanguageSupport::toLowerCase(nullptr));
    char empty[] = "";
    EXPECT_TRUE(LanguageSupport::toLowerCase(empty));
}

} // namespace
