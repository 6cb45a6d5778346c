/*
 * Tests the expansion of patterns in which % introduces a name, a group or an escaped character.
 * The parser reads the pattern from a stream and calls back into TestExpander: lookup gives the
 * value of a name, groupId and applyGroup handle bracketed groups, and onCharacter reports copied
 * characters. The helper expand sets up stream and parser for one pattern, and the tests compare
 * the resulting text.
 */
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimpatparser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// a gives "ten"; up(...) upper-cases its argument.
class TestExpander : public FSimpatParser
{
public:
    using FSimpatParser::FSimpatParser;
    // 0 says that the name is no group. The 7 is a value of this test, and applyGroup checks that
    // it comes back unchanged.
    int32_t groupId(const char* name) override { return strcmp(name, "up") == 0 ? 7 : 0; }
    bool applyGroup(int32_t id, FTypes::String& text) override
    {
        EXPECT_EQ(id, 7);
        text.toUpper();
        return true;
    }
    bool lookup(const char* name, FTypes::String& value) override
    {
        // Only "a" has a value. For other names the answer is false, and the table shows the
        // result: "%b" expands to nothing.
        if (strcmp(name, "a") != 0)
            return false;
        value = "ten";
        return true;
    }
    void onCharacter(char c) override { copied += c; }

    std::string copied;
};

std::string expand(const char* pattern, const char* wordChars = "", std::string* copied = nullptr)
{
    // The stream is a view of the pattern and is only read here, so the const_cast does not lead
    // to a write. The length leaves out the closing zero, which would otherwise be read as a
    // character.
    FMemoryStream input(const_cast<char*>(pattern), int32_t(strlen(pattern)));
    TestExpander expander(&input);
    expander.setWordChars(wordChars);
    FTypes::String out;
    EXPECT_FALSE(expander.expand(out)) << pattern; // every pattern runs to its end
    if (copied)
        *copied = expander.copied;
    return out.text();
}

TEST(StreamSimpat, ExpansionTable)
{
    // "%_" yields nothing and so can end a name, as in "%a%_b", while "%-" keeps its dash. A group
    // closes with the partner of its opening bracket, so "(" is plain text inside "[a(b]". A group
    // without brackets or without its closing one gives no text.
    struct
    {
        const char* pattern;
        const char* result;
    } cases[] = {
        { "a%a.", "aten." },
        { "%a_b", "ten_b" },
        { "100%%", "100%" },
        { "%%a", "%a" },
        { "%a%_b", "tenb" },
        { "%b", "" },
        { "50%", "50" },
        { "%-", "-" },
        { "%up(x%a)", "XTEN" },
        { "%up[a(b]", "A(B" },
        { "%up x", " x" },
        { "%up(abc", "" },
        { "(%up{a})", "(A)" },
        { ")", ")" },
        { "%up(%up[b]c)d", "BCd" },
    };
    for (auto& c : cases)
        EXPECT_EQ(expand(c.pattern), c.result) << c.pattern;
    // With "_" as a word character the name is "a_b" and no longer "a", and since lookup does not
    // know it, the result is empty.
    EXPECT_EQ(expand("%a_b", "_"), "");
}

TEST(StreamSimpat, EveryCopiedCharacterIsReportedOnceInOrder)
{
    std::string copied;
    expand("x%%%up(y%a)z)", "", &copied);
    // Names, brackets and the inserted "ten" are not reported. "y" arrives in lower case, as it is
    // reported before the group is upper-cased.
    EXPECT_EQ(copied, "x%yz)");
}

TEST(StreamSimpat, RestartExpandsTheSameInputAgain)
{
    const char* pattern = "%a!";
    FMemoryStream input(const_cast<char*>(pattern), 3);
    TestExpander expander(&input);
    FTypes::String out;
    expander.expand(out);
    expander.rewind();
    // The second run adds to out and does not replace it, hence "ten!" twice. Without the rewind
    // the input would already be at its end.
    expander.expand(out);
    EXPECT_STREQ(out.text(), "ten!ten!");
}

} // namespace

namespace {

TEST(StreamSimpat, DeeplyNestedGroupsDoNotExhaustTheStack)
{
    std::string pattern;
    const int levels = 50000;
    for (int i = 0; i < levels; ++i)
        pattern += "%up(";
    pattern += "x";
    pattern.append(levels, ')');
    const std::string result = expand(pattern.c_str());
    // Only the presence of an "X" is checked, so the exact text for such deep nesting is left
    // open.
    EXPECT_NE(result.find('X'), std::string::npos);

    // Groups nested as deep as the limit still expand.
    std::string limited;
    for (int i = 0; i < FSimpatParser::kMaxGroupDepth; ++i)
        limited += "%up(";
    // This "a" has no % before it, so it is plain text and ends as "A", not "TEN".
    limited += "a";
    limited.append(FSimpatParser::kMaxGroupDepth, ')');
    EXPECT_EQ(expand(limited.c_str()), "A");
}

} // namespace
