/*
 * Tests CmRegularExpression from four sides: a table of fixed cases, random patterns compared with
 * a simple recursive matcher, a time limit on a costly pattern, and storing, loading and cloning.
 * A pattern must cover the whole text. '?' takes one character or none, '*' takes a run of any
 * length, and a backslash makes the next character literal. Two neighbouring stars, the first not
 * escaped, switch to a plain comparison of pattern and text.
 */
#include "framework/base/cmregularexpression.h"
#include "framework/base/tests/value_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

TEST(ValueRegularExpression, Table)
{
    struct Case
    {
        const char* pattern;
        bool caseSensitive;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        { "*.wav", true, "a.wav", true },
        { "*.wav", true, ".wav", true },
        { "*.wav", true, "a.wave", false },
        { "a?c", true, "abc", true },
        { "a?c", true, "ac", true }, // '?' may match nothing
        { "a?c", true, "abbc", false },
        { "a\\*b", true, "a*b", true },
        { "a\\*b", true, "axb", false },
        { "a**b", true, "a**b", true }, // two stars: plain comparison
        { "a**b", true, "axxb", false },
        { "ABC*", false, "abcdef", true },
        { "ABC*", true, "abcdef", false },
        { "", true, "", true },
        { "", true, "x", false },
        { "*", true, "", true },
        { "*", true, "anything", true },
        { "ab*?", true, "ab", false }, // a star at the end of the text must end the pattern
        { "ab*?", true, "abc", true },
        { "a*", true, "a", true },
        { "*b*", true, "abc", true },
        { "a\\", true, "a", true }, // a trailing backslash stands for the end
        { "a\\", true, "ab", false },
        { "\\\\*", true, "\\x", true },
        { "a\\**b", true, "a*xyzb", true }, // the first star is escaped: no plain comparison
    };
    for (const Case& c : cases) {
        const CmRegularExpression e(c.pattern, c.caseSensitive);
        EXPECT_EQ(e.match(c.text), c.match) << "'" << c.pattern << "' on '" << c.text << "'";
    }
    // A null text matches nothing, not even as an empty text, while a null pattern behaves like an
    // empty one and so matches "".
    EXPECT_FALSE(CmRegularExpression("a").match(nullptr));
    EXPECT_TRUE(CmRegularExpression(nullptr).match(""));
}

// The matching rules written as the plain backtracking recursion.
bool referenceMatch(const char* p, const char* t)
{
    switch (*p) {
    case 0:
        return *t == 0;
    case '?':
        // The '?' is first tried as nothing and then as one character, so "a?c" accepts both "ac"
        // and "abc".
        return referenceMatch(p + 1, t) || (*t && referenceMatch(p + 1, t + 1));
    case '*':
        // Once the text is used up, a star is accepted only as the last pattern character. That is
        // why "ab*?" refuses "ab", although both signs could stand for nothing.
        if (!*t)
            return p[1] == 0;
        // The terminator is tried as a starting point too, before the loop gives up. Without that
        // step "*" could not swallow all of "x".
        for (const char* from = t;; from++) {
            if (referenceMatch(p + 1, from))
                return true;
            if (!*from)
                return false;
        }
    case '\\':
        if (!p[1])
            return *t == 0;
        return *t && *t == p[1] && referenceMatch(p + 2, t + 1);
    default:
        return *t && *t == *p && referenceMatch(p + 1, t + 1);
    }
}

TEST(ValueRegularExpression, AgreesWithTheBacktrackingRules)
{
    // The fixed seed gives the same patterns in every run, so a failure can be repeated. The
    // lambda takes the upper bits, since the low bits of such a generator repeat quickly.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 16) % n;
    };
    // The bounds 5 and 4 used below count the characters without the terminator and must change
    // along with these strings.
    const char patternChars[] = "ab*?\\";
    const char textChars[] = "ab*\\";
    for (int round = 0; round < 20000; round++) {
        std::string pattern, text;
        // The length is drawn once, in the loop's initialiser, and lies between 0 and 7.
        for (uint32_t i = next(8); i > 0; i--)
            pattern += patternChars[next(5)];
        for (uint32_t i = next(8); i > 0; i--)
            text += textChars[next(4)];
        // Only the one character before the pair decides. In "a\**b" a backslash precedes the
        // first star, so the wildcard rules apply; in "a**b" they don't.
        bool plain = false;
        for (size_t i = 0; i + 1 < pattern.size(); i++)
            if (pattern[i] == '*' && pattern[i + 1] == '*' && (i == 0 || pattern[i - 1] != '\\'))
                plain = true;
        const bool expected = plain ? pattern == text : referenceMatch(pattern.c_str(), text.c_str());
        ASSERT_EQ(CmRegularExpression(pattern.c_str(), true).match(text.c_str()), expected)
            << "'" << pattern << "' on '" << text << "'";
    }
}

TEST(ValueRegularExpression, CraftedPatternsStayFast)
{
    // Forty stars over 4000 equal characters give plain backtracking a vast number of splits to
    // try. Without a 'b' in the text each would fail; with the last character changed to 'b' the
    // same pattern matches. The limit covers both calls.
    std::string text(4000, 'a');
    std::string pattern;
    for (int i = 0; i < 40; i++)
        pattern += "*a";
    pattern += "b";
    const CmRegularExpression e(pattern.c_str(), true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.match(text.c_str()));
    text.back() = 'b';
    EXPECT_TRUE(e.match(text.c_str()));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST(ValueRegularExpression, StoredPatternKeepsTextAndFlag)
{
    const CmRegularExpression e("*.AIF?", false);
    FMemoryStream* stream = storeToStream(e);
    // The pattern has six characters and takes 7 bytes with one more; the flag is the last 2
    // bytes, which the shortened copy below leaves out.
    EXPECT_EQ(stream->getSize(), 4 + 7 + 2);
    CmRegularExpression back;
    EXPECT_TRUE(loadFromStream(back, stream));
    EXPECT_STREQ(back.getPattern(), "*.AIF?");
    EXPECT_FALSE(back.isCaseSensitive());
    EXPECT_TRUE(back.match("loop.aiff"));

    // A missing flag is a short read.
    auto* cut = new FMemoryStream;
    cut->writeRaw(stream->getData(), stream->getSize() - 2);
    CmRegularExpression truncated;
    EXPECT_FALSE(loadFromStream(truncated, cut));
    cut->release();
    stream->release();
}

TEST(ValueRegularExpression, RegisteredAsAnEmptyCaseSensitivePattern)
{
    CmObject* o = FClassRegistry::createInstance("CmRegularExpression");
    ASSERT_NE(o, nullptr);
    auto* e = cmCast<CmRegularExpression>(o);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isCaseSensitive());
    EXPECT_TRUE(e->getPattern().isEmpty());
    // The source differs from the defaults in both pattern and flag, so a clone that dropped
    // either would be noticed.
    const CmRegularExpression source("x*", false);
    CmObject* copy = source.clone();
    EXPECT_STREQ(static_cast<CmRegularExpression*>(copy)->getPattern(), "x*");
    EXPECT_FALSE(static_cast<CmRegularExpression*>(copy)->isCaseSensitive());
    copy->release();
    o->release();
}

} // namespace
