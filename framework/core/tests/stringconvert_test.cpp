/*
 * Checks conversions between the byte text of FTypes::String and 16-bit units, UTF-8 and
 * SystemString, and then the reference-counted StringResult that hands a text across an interface.
 * Two kinds of conversion are kept apart: the wide calls copy unit by unit and lose high bytes
 * silently, while the encoding-aware calls fail on anything they cannot represent. Output arrays
 * are filled with '#' first, so that the tests can see exactly how many units were written. Failed
 * conversions must return false or null and leave the earlier text in place.
 */
#include "framework/core/fstringresult.h"
#include "framework/core/ftypesstring.h"
#include "platform/text/systemstring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using FTypes::String;
using platform::text::Encoding;
using platform::text::SystemString;

namespace {

// Callers use the result as a temporary, so the pointer from get() is good only until the end of
// the statement it appears in.
std::unique_ptr<SystemString> system(const std::u16string& units)
{
    return std::make_unique<SystemString>(units);
}

} // namespace

TEST(StringConvert, SetFromWideCountsTheTerminator)
{
    // A count includes the terminator, so 3 units of "abc" give "ab", and both 1 and 0 give an
    // empty text; -1 reads up to the zero unit.
    struct Case
    {
        std::u16string units;
        int32_t count;
        const char* expected;
    } cases[] = {
        { u"abc", 3, "ab" },
        { u"abc", -1, "abc" },
        { u"abc", 0, "" },
        { u"abc", 1, "" },
        { std::u16string(u"a\0b", 3), 4, "a" }, // stops at a zero unit
        { u"\u0141", -1, "\x41" },             // the low byte only
    };
    for (const Case& c : cases) {
        // Starts from an old text to show that an empty result replaces it as well.
        String s("old");
        EXPECT_TRUE(s.setFromWide(c.units.c_str(), c.count));
        EXPECT_STREQ(s.text(), c.expected) << c.count;
    }
}

TEST(StringConvert, GetWideWidensSignedAndAlwaysTerminates)
{
    String s("a\xE9z");
    char16_t wide[8];
    std::fill(std::begin(wide), std::end(wide), u'#');
    EXPECT_TRUE(s.getWide(wide, -1));
    EXPECT_EQ(wide[0], u'a');
    // The byte 0xE9 is widened as a signed value, -23, which is 0xFFE9 in 16 bits. Narrowing keeps
    // the low byte, so the round trip below gives 0xE9 again.
    EXPECT_EQ(wide[1], char16_t(0xFFE9));
    EXPECT_EQ(wide[2], u'z');
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(wide[4], u'#');

    String back;
    EXPECT_TRUE(back.setFromWide(wide, -1));
    EXPECT_STREQ(back.text(), "a\xE9z");

    std::fill(std::begin(wide), std::end(wide), u'#');
    EXPECT_TRUE(s.getWide(wide, 2)); // cut to fit, terminator included
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[1], 0);
    EXPECT_EQ(wide[2], u'#');

    std::fill(std::begin(wide), std::end(wide), u'#');
    EXPECT_TRUE(String().getWide(wide, -1));
    EXPECT_EQ(wide[0], 0);
    EXPECT_EQ(wide[1], u'#');

    std::fill(std::begin(wide), std::end(wide), u'#');
    // With room for 0 units nothing is written, not even the terminator.
    s.getWide(wide, 0);
    EXPECT_EQ(wide[0], u'#');
}

TEST(StringConvert, Utf16PassesThroughAscii)
{
    String s("abc");
    char16_t units[5] = { u'#', u'#', u'#', u'#', u'#' };
    // Unlike getWide, the count here is of text units alone: 3 gives all of "abc" with no zero
    // after it. An empty string or a byte outside ASCII makes the call fail.
    EXPECT_TRUE(s.getUtf16(units, 3));
    EXPECT_EQ(std::u16string(units, 3), u"abc");
    EXPECT_EQ(units[3], u'#'); // no terminator
    EXPECT_TRUE(s.getUtf16(units, 2));
    EXPECT_FALSE(String().getUtf16(units, -1));
    EXPECT_FALSE(String("\xE9").getUtf16(units, -1));

    String t;
    EXPECT_TRUE(t.setFromUtf16(u"xyz", -1));
    EXPECT_STREQ(t.text(), "xyz");
    EXPECT_TRUE(t.setFromUtf16(u"xyz", 2));
    EXPECT_STREQ(t.text(), "xy");
    EXPECT_FALSE(t.setFromUtf16(u"\u00E9", -1));
}

TEST(StringConvert, PlainStringDefaultsToAscii)
{
    String s;
    EXPECT_TRUE(s.setFromUTF8("plain"));
    EXPECT_STREQ(s.text(), "plain");
    // A complete two-byte character fails because it is not ASCII, and the next line, a sequence
    // cut short, fails as well.
    EXPECT_FALSE(s.setFromUTF8("caf\xC3\xA9"));
    EXPECT_FALSE(s.setFromUTF8("\xC3"));
    EXPECT_FALSE(s.setFromUTF8(nullptr));

    EXPECT_TRUE(s.setFromSystemString(system(u"abc").get(), FTypes::kDefaultEncoding));
    EXPECT_STREQ(s.text(), "abc");
    EXPECT_FALSE(s.setFromSystemString(system(u"\u00E9").get(), FTypes::kDefaultEncoding));
    EXPECT_EQ(String("\x8E").createSystemString(FTypes::kDefaultEncoding), nullptr);
}

TEST(StringConvert, ExplicitEncodings)
{
    struct Case
    {
        const char* bytes;
        uint32_t encoding;
        std::u16string units;
    } cases[] = {
        { "\x8E", FTypes::kEncodingMacRoman, u"\u00E9" },
        { "\x82\xA0", FTypes::kEncodingShiftJISX0213, u"\u3042" },
        { "\xE6\x97\xA5\xE6\x9C\xAC", FTypes::kEncodingUTF8, u"\u65E5\u672C" },
        { "abc", FTypes::kEncodingASCII, u"abc" },
        { "", FTypes::kEncodingUTF8, u"" },
    };
    // Each row goes both ways: bytes to units in the given encoding, then back to the same bytes.
    // Byte and unit counts differ, as with the UTF-8 row, where 6 bytes make 2 units.
    for (const Case& c : cases) {
        std::unique_ptr<SystemString> s(String(c.bytes).createSystemString(c.encoding));
        ASSERT_NE(s, nullptr) << c.bytes;
        EXPECT_EQ(s->getUnits(), c.units);
        String back("old");
        // UTF-8 needs more than two bytes per unit; the text still converts.
        EXPECT_TRUE(back.setFromSystemString(s.get(), c.encoding));
        EXPECT_STREQ(back.text(), c.bytes);
    }
}

TEST(StringConvert, FailuresLeaveNoResult)
{
    String s("kept");
    EXPECT_FALSE(s.setFromSystemString(nullptr, FTypes::kEncodingMacRoman));
    EXPECT_FALSE(s.setFromSystemString(system(u"\u3042").get(), FTypes::kEncodingMacRoman));
    EXPECT_FALSE(s.setFromSystemString(system(u"abc").get(), 0x1234)); // unknown encoding
    // Three failures in a row, from a null source, a character the encoding lacks and an unknown
    // encoding, have left the text alone.
    EXPECT_STREQ(s.text(), "kept");
    EXPECT_EQ(s.createSystemString(0x1234), nullptr);
    // 0x82 opens a two-byte character in this encoding, so on its own it is incomplete.
    EXPECT_EQ(String("\x82").createSystemString(FTypes::kEncodingShiftJISX0213), nullptr);

    // An empty conversion still leaves an allocated empty text.
    EXPECT_TRUE(s.setFromSystemString(system(u"").get(), FTypes::kEncodingASCII));
    // This differs from assigning "", which leaves no buffer, and the difference matters when such
    // strings are compared.
    EXPECT_NE(s.getBuffer(), nullptr);
    EXPECT_STREQ(s.text(), "");
}

TEST(StringResult, QueriesAndCounts)
{
    auto* r = new FTypes::StringResult;
    void* obj = nullptr;
    EXPECT_EQ(r->queryInterface(IStringResult::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<IStringResult*>(r));
    EXPECT_EQ(r->queryInterface(FUnknown::iid, &obj), kResultOk);
    // Filled with a valid pointer first, so that the null seen afterwards proves that a refused
    // query clears its output.
    obj = r;
    EXPECT_EQ(r->queryInterface(kCastQueryId, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(r->queryInterface(FUID(1, 2, 3, 4), &obj), kNoInterface);
    // The new object starts at 1, the two successful queries add one each and this call makes 4;
    // refused queries add nothing. Four releases are therefore needed below.
    EXPECT_EQ(r->addRef(), 4);

    IStringResult* i = r;
    i->setText("answer");
    EXPECT_STREQ(r->getString().text(), "answer");
    // Null is accepted and empties the text.
    i->setText(nullptr);
    EXPECT_TRUE(r->getString().isEmpty());

    EXPECT_EQ(r->release(), 3);
    EXPECT_EQ(r->release(), 2);
    EXPECT_EQ(r->release(), 1);
    EXPECT_EQ(r->release(), 0); // deleted; the leak check sees the rest
}

TEST(StringResult, OneReleaseDeletes)
{
    auto* r = new FTypes::StringResult;
    r->setText("gone");
    EXPECT_EQ(r->release(), 0);
}
