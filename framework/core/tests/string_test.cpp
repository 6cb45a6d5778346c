/*
 * Pins down the behaviour of FTypes::String and ConstString at their edges: empty and unallocated
 * texts, case modes, positions and counts outside the text, and arguments that point into the
 * string itself. Most tests build a short string, apply one or more calls and compare the
 * resulting text, often carrying the same string on from step to step, so the order of the lines
 * matters. A String may have no buffer at all, and several results depend on whether an empty text
 * is allocated. The case-sensitivity flag is global state, which the one test that changes it puts
 * back.
 */
#include "framework/core/ftypesstring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using FTypes::String;

namespace {

// Remembers the global flag when created and restores it when the scope ends, also when a failed
// assertion leaves the test early.
struct CaseFlag
{
    bool saved = FTypes::getCaseSensitiveCompare();
    ~CaseFlag() { FTypes::setCaseSensitiveCompare(saved); }
};

} // namespace

TEST(String, EmptyStringHoldsNoBuffer)
{
    String s;
    EXPECT_EQ(s.getBuffer(), nullptr);
    EXPECT_STREQ(s.text(), "");
    String t("abc");
    // Texts that become empty through assign or trim give up their buffer, so they look the same
    // as a string that was never filled.
    t.assign("");
    EXPECT_EQ(t.getBuffer(), nullptr);
    String u("   ");
    u.trim();
    EXPECT_EQ(u.getBuffer(), nullptr);
}

TEST(String, CompareOrdersEmptyAndNullAsTheRulesSay)
{
    String unallocated;
    String allocatedEmpty;
    // Gives the string a buffer while its text stays empty, a state that assigning "" does not
    // produce.
    allocatedEmpty.resize(1); // an allocated empty text
    ASSERT_NE(allocatedEmpty.getBuffer(), nullptr);

    EXPECT_EQ(unallocated.compare("a"), 1); // unallocated sorts after every text
    EXPECT_EQ(String("a").compare(static_cast<const char*>(nullptr)), -1);
    EXPECT_GT(String("a").compare(allocatedEmpty), 0);
    EXPECT_GT(String("a").compare(""), 0);
    EXPECT_EQ(unallocated.compare(String()), 0);
    // Unallocated equals "" yet sorts after "a", whereas an allocated empty text sorts before "a".
    // Code that sorts strings must not treat the two kinds of empty as one.
    EXPECT_EQ(unallocated.compare(""), 0);
    EXPECT_LT(allocatedEmpty.compare("a"), 0); // an allocated empty text sorts first
}

TEST(String, CaseModesFollowTheGlobalFlag)
{
    CaseFlag restore;
    String abc("ABC");
    // Mode 0 follows the global flag, mode 1 always respects case and mode 2 always ignores it.
    // This line expects the flag to be on at the start; after it is turned off, only mode 0
    // changes its answer.
    EXPECT_NE(abc.compare("abc", 0), 0);
    EXPECT_EQ(abc.compare("abc", 2), 0);
    EXPECT_NE(abc.compare("abc", 1), 0);
    FTypes::setCaseSensitiveCompare(false);
    EXPECT_EQ(abc.compare("abc", 0), 0);
    EXPECT_NE(abc.compare("abc", 1), 0);
    EXPECT_EQ(abc.indexOf('b', 0), 1);
    EXPECT_EQ(abc.find("bc", -1, 0), 1);
}

TEST(String, CompareN)
{
    EXPECT_EQ(String("abx").compareN("abc", 2), 0);
    // The text that runs out first sorts first, so "ab" against "abc" over 3 characters gives -1.
    EXPECT_EQ(String("ab").compareN(String("abc"), 3), -1);
    EXPECT_EQ(String("abc").compareN(String("ab"), 3), 1);
    // The rule that an unallocated text sorts last holds here too, but a count of 0 compares
    // nothing and gives equality.
    EXPECT_EQ(String().compareN("abc", 3), 1);
    EXPECT_EQ(String().compareN("abc", 0), 0);
    EXPECT_EQ(String("abcdef").compareN("abc", -1), 0); // starts-with
}

TEST(String, Searches)
{
    // first is the answer expected from find and last the one from findLast. Matches may overlap,
    // so "aa" in "aaaa" is last found at 2, and an empty needle is not found anywhere.
    struct Case
    {
        const char* hay;
        const char* needle;
        int first;
        int last;
    } cases[] = {
        { "abcb", "b", 1, 3 }, { "abc", "a", 0, 0 }, { "abc", "", -1, -1 },
        { "", "a", -1, -1 },    { "ab", "abc", -1, -1 }, { "aaaa", "aa", 0, 2 },
    };
    for (auto& c : cases) {
        String s(c.hay);
        EXPECT_EQ(s.find(c.needle), c.first) << c.hay << " / " << c.needle;
        EXPECT_EQ(s.findLast(c.needle), c.last) << c.hay << " / " << c.needle;
    }
    EXPECT_EQ(String("abc").find(static_cast<const char*>(nullptr)), -1);
    // The backward search includes the terminator, at index 3 for "abc"; the forward search stops
    // before it.
    EXPECT_EQ(String("abc").lastIndexOf('\0'), 3);
    EXPECT_EQ(String("abc").indexOf('\0'), -1);
    EXPECT_EQ(String().lastIndexOf('a'), -1);
    EXPECT_EQ(String("aBc").indexOf('b', 2), 1);
    EXPECT_EQ(String("aBc").indexOf('b', 1), -1);
}

TEST(String, Editing)
{
    String s("aab");
    s.removeChar('a');
    EXPECT_STREQ(s.text(), "b");

    String banana("banana");
    EXPECT_EQ(banana.replaceText("a", "x", true), 2);
    EXPECT_STREQ(banana.text(), "bxnxnx");
    EXPECT_EQ(banana.replaceText("q", "x", true), 0);
    EXPECT_EQ(banana.replaceText("b", "B"), 1);
    EXPECT_STREQ(banana.text(), "Bxnxnx");

    String t("hello");
    // The calls chain from left to right: "[hello", then "[hello]", then two dashes at index 3
    // give "[he--llo]".
    t.insert(0, "[").append("]").insert(3, '-', 2);
    EXPECT_STREQ(t.text(), "[he--llo]");
    t.replace(1, 2, "HE");
    EXPECT_STREQ(t.text(), "[HE--llo]");
    t.replace(3, 2, "");
    EXPECT_STREQ(t.text(), "[HEllo]");
    // Without a count, remove cuts to the end: "[HEllo]" becomes "HEllo]", and then index 5
    // onwards, the closing bracket, goes.
    t.remove(0, 1).remove(5);
    EXPECT_STREQ(t.text(), "HEllo");
    t.remove(4, 5); // past the end: nothing
    EXPECT_STREQ(t.text(), "HEllo");
    t.insert(9, "x"); // outside: nothing
    EXPECT_STREQ(t.text(), "HEllo");
    t.toUpper();
    EXPECT_STREQ(t.text(), "HELLO");
    t.toLower().replaceChar('l', 'L');
    EXPECT_STREQ(t.text(), "heLLo");
    t.remove(0);
    EXPECT_EQ(t.getBuffer(), nullptr);
}

TEST(String, SelfReferencesAreHarmless)
{
    String s("abc");
    // Appending a string to itself, or to its own buffer, changes nothing; it does not double the
    // text.
    s.append(s);
    EXPECT_STREQ(s.text(), "abc");
    s.append(s.getBuffer());
    EXPECT_STREQ(s.text(), "abc");
    s.assign(s);
    s.assign(s.getBuffer());
    EXPECT_STREQ(s.text(), "abc");
    // Source and destination share one buffer here, so the tail must be read before the old text
    // is overwritten or freed.
    s.assign(s.getBuffer() + 1); // a tail of itself
    EXPECT_STREQ(s.text(), "bc");
    s.insert(1, s.getBuffer(), 1);
    EXPECT_STREQ(s.text(), "bbc");
    // Both arguments point into the text being replaced, so the result has to be formatted before
    // the old buffer is touched.
    s.printf("%s-%s", s.text(), s.text());
    EXPECT_STREQ(s.text(), "bbc-bbc");
}

TEST(String, Trimming)
{
    String a("  ab  ");
    a.trimTrailing();
    EXPECT_STREQ(a.text(), "  ab");
    a.trimLeading();
    EXPECT_STREQ(a.text(), "ab");
    String b("\t x y \n");
    b.trim();
    EXPECT_STREQ(b.text(), "x y");

    String id("--a1b2--");
    // Only the ends are stripped. With true, digits at the ends go too but inner ones stay:
    // "12ab3cd45" becomes "ab3cd".
    id.keepIdentifierChars(false);
    EXPECT_STREQ(id.text(), "a1b2");
    String letters("12ab3cd45");
    letters.keepIdentifierChars(true);
    EXPECT_STREQ(letters.text(), "ab3cd");
    String none("123");
    none.keepIdentifierChars(true);
    EXPECT_TRUE(none.isEmpty());
}

TEST(String, Extracting)
{
    String hello("hello");
    EXPECT_STREQ(hello.mid(1, -1).text(), "ello");
    EXPECT_TRUE(hello.mid(5, 1).isEmpty());
    EXPECT_STREQ(hello.mid(3, 99).text(), "lo");
    EXPECT_EQ(String().getRange(0, 3).length, 0);
    // The start is clamped to 0 and the count to the 5 characters there are. The range points into
    // hello's own buffer, so it is valid only while that buffer is.
    ConstString r = hello.getRange(-4, 99);
    EXPECT_EQ(r.text, hello.getBuffer());
    EXPECT_EQ(r.length, 5);
    EXPECT_EQ(hello.getRange(9, 2).length, 1); // clamped to the last character

    char buf[8];
    EXPECT_EQ(hello.copyTo(buf, 1, 3), 3);
    EXPECT_STREQ(buf, "ell");
    // Start 3 plus count 3 goes past the 5 characters, and copyTo then copies nothing, where mid
    // would shorten the count.
    EXPECT_EQ(hello.copyTo(buf, 3, 3), 0);
    EXPECT_EQ(hello.copyTo(nullptr, 0, 1), 0);

    int32_t n = -1;
    EXPECT_TRUE(String("abc-12x").getNumber(n));
    // getNumber takes the first run of digits and leaves out the minus sign, while toInt64 below
    // keeps it. When no number is found, n is set to 0.
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(String().getNumber(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(String("-42").toInt64(), -42);
    EXPECT_EQ(String().toInt64(), 0);
}

// Counts up to the largest 32-bit value, as callers pass for "to the end",
// must not overflow the position arithmetic.
TEST(String, HugeCountsStayInsideTheText)
{
    // Adding this to any position above 0 overflows a 32-bit integer. mid cuts such a count down,
    // while copyTo, remove and replace refuse it and leave their target as it was; -1 is the count
    // that removes to the end.
    const int32_t huge = INT32_MAX;
    String hello("hello");
    EXPECT_STREQ(hello.mid(1, huge).text(), "ello");
    char buf[8] = "x";
    EXPECT_EQ(hello.copyTo(buf, 1, huge), 0);
    EXPECT_STREQ(buf, "x");
    EXPECT_EQ(hello.copyTo(buf, huge, 1), 0);
    hello.remove(1, huge);
    EXPECT_STREQ(hello.text(), "hello");
    hello.remove(huge, -1);
    EXPECT_STREQ(hello.text(), "hello");
    hello.replace(2, huge, "x");
    EXPECT_STREQ(hello.text(), "hello");
    hello.remove(2, -1);
    EXPECT_STREQ(hello.text(), "he");

    // Counts beyond another string's length copy only what it holds.
    String abc("abc");
    EXPECT_STREQ(String(abc, 10).text(), "abc");
    String joined("x");
    // Traced through: "xabc", then "abcxabc", then the first character is replaced by "abc",
    // giving "abcbcxabc".
    joined.append(abc, 10);
    joined.insert(0, abc, 10);
    joined.replace(0, 1, abc, 10);
    EXPECT_STREQ(joined.text(), "abcbcxabc");
}

TEST(String, PascalForms)
{
    // One length byte and at most 255 characters, which is why the 300 characters below are cut to
    // 255.
    uint8_t pascal[256];
    String longText(300, 'x');
    longText.toPascal(pascal);
    EXPECT_EQ(pascal[0], 255);
    EXPECT_EQ(pascal[255], 'x');
    String back;
    back.fromPascal(pascal);
    EXPECT_EQ(back.length(), 255);

    const uint8_t zero[1] = { 0 };
    back.fromPascal(zero);
    EXPECT_TRUE(back.isEmpty());
    String().toPascal(pascal);
    EXPECT_EQ(pascal[0], 0);
}

TEST(String, PrintfCutsAt4095)
{
    std::string big(5000, 'q');
    String s;
    s.printf("%s", big.c_str());
    EXPECT_EQ(s.length(), 4095);
}

TEST(String, ConcatAndArrays)
{
    EXPECT_STREQ(FTypes::concat(String("ab"), "cd").text(), "abcd");
    EXPECT_STREQ(FTypes::concat("ab", String("cd")).text(), "abcd");
    EXPECT_STREQ(FTypes::concat('a', String("b")).text(), "ab");
    EXPECT_STREQ(FTypes::concat(String("a"), 'b').text(), "ab");
    char arr[4];
    // The array is one longer than the size passed below, so the mark at index 3 would show a
    // write beyond that size.
    std::memset(arr, '#', sizeof(arr));
    FTypes::copyToArray(arr, 3, String("abcdef"));
    EXPECT_EQ(std::string(arr, 4), "abc#"); // no terminator when the source is longer
}

TEST(ConstString, ComparesOverItsOwnLength)
{
    String s("abcdef");
    // A view into the middle of s with no terminator of its own. Comparing stops after its 3
    // characters, so "bcdxyz" counts as equal.
    ConstString v = s.getRange(1, 3); // "bcd"
    EXPECT_EQ(v.compare("bcdxyz"), 0);
    EXPECT_NE(v.compare("BCD", 1), 0);
    EXPECT_EQ(v.compare("BCD", 2), 0);
    EXPECT_STREQ(String(v).text(), "bcd");
}
