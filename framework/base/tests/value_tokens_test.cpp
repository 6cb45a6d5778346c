/*
 * Tests CmTokens, which cuts a text into tokens through repeated calls of next, each with its own
 * set of delimiters. lastDelimiter holds the character that ended the last token and becomes 0 at
 * the end of the text, so the reading loops run until it is 0. Copying, rewinding and comparing
 * are tested for their effect on this state.
 */
#include "framework/base/cmtokens.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Step = std::pair<std::string, char>; // token, last delimiter

// Collects tokens until lastDelimiter is 0. The limit ends the loop even if that never happens,
// and the tokens are copied into strings so that the list does not depend on the returned
// pointers.
std::vector<Step> readAll(CmTokens& tokens, const char* delimiters, int limit = 10)
{
    std::vector<Step> steps;
    while (tokens.lastDelimiter != 0 && limit-- > 0) {
        const char* t = tokens.next(delimiters);
        steps.push_back({ t, tokens.lastDelimiter });
    }
    return steps;
}

TEST(ValueTokens, RunsOfDelimitersAreSkipped)
{
    CmTokens tokens("a,,b");
    EXPECT_EQ(readAll(tokens, ","), (std::vector<Step> { { "a", ',' }, { "b", 0 } }));
}

TEST(ValueTokens, TrailingDelimiterGivesTwoEmptyTokens)
{
    CmTokens tokens("a,");
    // The end is reported one call late: the second token is empty but still shows ',', and only
    // the third sets 0.
    EXPECT_EQ(readAll(tokens, ","), (std::vector<Step> { { "a", ',' }, { "", ',' }, { "", 0 } }));
}

TEST(ValueTokens, EmptyTextEndsAtOnce)
{
    CmTokens tokens("");
    const char* t = tokens.next(",");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "");
    EXPECT_EQ(tokens.lastDelimiter, 0);
    CmTokens null(nullptr);
    EXPECT_STREQ(null.next(","), "");
    EXPECT_EQ(null.lastDelimiter, 0);
}

TEST(ValueTokens, DelimiterSetsChangeFromCallToCall)
{
    CmTokens tokens("key=value;other=2,last");
    std::vector<Step> steps;
    while (tokens.lastDelimiter != 0) {
        const char* t = tokens.next(",;=");
        steps.push_back({ t, tokens.lastDelimiter });
    }
    EXPECT_EQ(steps, (std::vector<Step> {
                         { "key", '=' }, { "value", ';' }, { "other", '=' }, { "2", ',' }, { "last", 0 } }));
    // An empty set makes the whole rest one token.
    CmTokens whole("x y,z");
    EXPECT_STREQ(whole.next(" "), "x");
    // The space that ended "x" is still there: next leaves it in place, and the following call
    // skips it only if its own set contains it.
    EXPECT_STREQ(whole.next(""), " y,z");
    EXPECT_EQ(whole.lastDelimiter, 0);
}

TEST(ValueTokens, CopyStartsAgainButKeepsTheLastToken)
{
    CmTokens tokens("one two three");
    tokens.next(" ");
    EXPECT_STREQ(tokens.next(" "), "two");
    CmTokens copy(tokens);
    EXPECT_EQ(copy.lastDelimiter, ' ');
    EXPECT_STREQ(copy.next(" "), "one");
    CmTokens assigned;
    assigned = tokens;
    EXPECT_STREQ(assigned.next(" "), "one");
    const auto& sameTokens = assigned;
    // Assigning an object to itself keeps the position, so "two" follows; a restart would give
    // "one" again.
    assigned = sameTokens;
    EXPECT_STREQ(assigned.next(" "), "two");
}

TEST(ValueTokens, RewindKeepsTokenAndDelimiter)
{
    CmTokens tokens("p/q");
    tokens.next("/");
    tokens.next("/");
    EXPECT_EQ(tokens.lastDelimiter, 0);
    EXPECT_STREQ(tokens.rewind(), "p/q");
    // rewind does not reset lastDelimiter, so a loop that tests it first would not start again
    // here.
    EXPECT_EQ(tokens.lastDelimiter, 0);
    EXPECT_STREQ(tokens.next("/"), "p");
}

TEST(ValueTokens, EqualOrderAndHashFollowTheText)
{
    CmTokens a("same"), b("same"), c("zzz");
    // Moving b forward must not matter: equality and hash use the whole text, not the position.
    b.next("a");
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_LT(a.compare(&c), 0);
    EXPECT_EQ(a.hash(101), b.hash(101));
    EXPECT_EQ(a.hash(101), CmString("same").hash(101));
    const CmObject plain;
    EXPECT_FALSE(a.isEqual(&plain));
}

TEST(ValueTokens, RegisteredAndCloned)
{
    CmObject* o = FClassRegistry::createInstance("CmTokens");
    ASSERT_NE(o, nullptr);
    auto* t = cmCast<CmTokens>(o);
    ASSERT_NE(t, nullptr);
    *t = CmTokens("x,y");
    EXPECT_STREQ(t->next(","), "x");
    CmObject* copy = t->clone();
    EXPECT_TRUE(copy->isEqual(t));
    copy->release();
    o->release();
}

} // namespace
