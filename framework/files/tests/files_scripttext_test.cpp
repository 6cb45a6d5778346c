#include "framework/files/fscripttext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// "A<kanji>/B": the kanji 0x95 0x5C has '\' as its trail byte, and 0x83 0x2F
// would be a '/' if the trail byte were taken alone.
const char kJapanese[] = "A\x83\x2F/B\x95\x5C";

TEST(ScriptText, LeadBytesFollowEachScript)
{
    struct Case {
        int32_t kind;
        uint8_t byte;
        bool lead;
    } cases[] = {
        { 3, 0x81, true }, { 3, 0x9F, true }, { 3, 0xA0, false }, { 3, 0xE0, true }, { 3, 0xFC, true },
        { 3, 0xFD, false }, { 9, 0x81, true }, { 9, 0xFC, true }, { 9, 0x80, false }, { 17, 0xBF, true },
        { 17, 0xC0, false }, { 0, 0x81, false }, { 1, 0xE0, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(scriptIsLeadByte(c.kind, c.byte), c.lead) << c.kind << " " << int(c.byte);
    EXPECT_TRUE(isDoubleByteScript(3));
    EXPECT_TRUE(isDoubleByteScript(9));
    EXPECT_TRUE(isDoubleByteScript(17));
    EXPECT_FALSE(isDoubleByteScript(0));
}

TEST(ScriptText, TwoByteCharactersAreNeverSplit)
{
    EXPECT_EQ(scriptCharCount(3, kJapanese), 5);
    EXPECT_EQ(scriptCharCount(0, kJapanese), 7);
    // Only the real '/' is found in Japanese; every byte counts otherwise.
    EXPECT_EQ(scriptFindChar(3, kJapanese, '/'), kJapanese + 3);
    EXPECT_EQ(scriptFindChar(0, kJapanese, '/'), kJapanese + 2);
    EXPECT_EQ(scriptFindLastChar(3, kJapanese, '\\'), nullptr);
    EXPECT_EQ(scriptFindLastChar(0, kJapanese, '\\'), kJapanese + 6);
    EXPECT_TRUE(scriptCharIs(3, kJapanese, 2, '/'));
    EXPECT_FALSE(scriptCharIs(3, kJapanese, 1, '/'));
    EXPECT_FALSE(scriptCharIs(3, kJapanese, 9, '/'));
}

TEST(ScriptText, ReplaceLeavesTrailBytesAlone)
{
    char text[sizeof(kJapanese)];
    memcpy(text, kJapanese, sizeof(text));
    EXPECT_TRUE(scriptReplaceChar(3, text, '/', '_'));
    EXPECT_EQ(std::string(text), std::string("A\x83\x2F_B\x95\x5C"));
    EXPECT_FALSE(scriptReplaceChar(3, text, '\\', '_'));
    EXPECT_TRUE(scriptReplaceChar(0, text, '\\', '_'));
    EXPECT_EQ(std::string(text), std::string("A\x83\x2F_B\x95_"));
}

TEST(ScriptText, SetCharCutsAtACharacter)
{
    char text[sizeof(kJapanese)];
    memcpy(text, kJapanese, sizeof(text));
    scriptSetChar(3, text, 2, 0);
    EXPECT_EQ(std::string(text), std::string("A\x83\x2F"));
    char plain[] = "abc";
    scriptSetChar(0, plain, 1, 'X');
    EXPECT_STREQ(plain, "aXc");
    scriptSetChar(0, plain, 7, 'Y'); // past the end: nothing
    EXPECT_STREQ(plain, "aXc");
}

TEST(ScriptText, NullTextsAreEmpty)
{
    EXPECT_EQ(scriptCharCount(3, nullptr), 0);
    EXPECT_EQ(scriptFindChar(0, nullptr, '/'), nullptr);
    EXPECT_FALSE(scriptReplaceChar(0, nullptr, 'a', 'b'));
}

} // namespace
