/*
 * Pins down the byte format, encodings and hashing of FString. The storage tests compare raw
 * stream bytes, the returned flag and the stream position, because a failed read must leave the
 * stream at a known place for the field after it. The encoding tests run under a LocaleEnv, which
 * sets the language through the environment and makes the cached language follow. Bytes above 127
 * are written as escapes, so the expected values do not depend on the encoding of the source.
 */
#include "framework/base/fstring.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fpath.h"
#include "platform/text/language.h"
#include "platform/text/systemstring.h"
#include "framework/base/tests/string_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using platform::text::SystemString;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes contentOf(const FMemoryStream& s)
{
    return Bytes(s.getData(), s.getData() + s.getSize());
}

// Rewinds after writing, so the next read starts at the first byte.
void put(FMemoryStream& s, const Bytes& b)
{
    s.writeRaw(b.data(), int64_t(b.size()));
    s.rewind();
}

// Builds the bytes by shifting, so the result is the same on any host: 4 gives 4, 0, 0, 0.
Bytes le32(int32_t v)
{
    auto u = uint32_t(v);
    return { uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24) };
}

// Takes its left side by value and appends to that copy, so chains such as length + text +
// terminator leave their parts unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sets LANG alone for the test's life and works the language out again;
// restores the environment and the cached language afterwards.
class LocaleEnv
{
public:
    explicit LocaleEnv(const char* lang)
    {
        for (Saved& s : saved) {
            // getenv returns a pointer into the environment, which the calls below may invalidate,
            // so the value is copied before anything is changed.
            const char* v = getenv(s.name);
            s.set = v != nullptr;
            if (v)
                s.value = v;
            // LC_ALL and LC_MESSAGES take precedence over LANG, so they must go for LANG to
            // decide.
            unsetenv(s.name);
        }
        setenv("LANG", lang, 1);
        recomputeSystemLanguage();
    }
    ~LocaleEnv()
    {
        for (const Saved& s : saved) {
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
        // Needed after the variables are back; otherwise the cached language would leak into later
        // tests.
        recomputeSystemLanguage();
    }

private:
    struct Saved
    {
        const char* name;
        std::string value;
        // Tells a variable that was unset from one set to an empty value, as both have an empty
        // value here.
        bool set;
    } saved[3] = { { "LC_ALL", "", false }, { "LC_MESSAGES", "", false }, { "LANG", "", false } };
};

} // namespace

TEST(FStringStoredForm, WrittenBytes)
{
    struct Case
    {
        FString text;
        // Swapping turns round the length alone: 4 is written as 0, 0, 0, 4, while the characters
        // keep their order.
        int16_t swap;
        Bytes expected;
    } cases[] = {
        { FString("abc"), 0, { 4, 0, 0, 0, 'a', 'b', 'c', 0 } },
        { FString("abc"), 1, { 0, 0, 0, 4, 'a', 'b', 'c', 0 } },
        { FString(), 0, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        FMemoryStream s;
        s.setByteSwap(c.swap);
        EXPECT_TRUE(c.text.writeToStream(s));
        EXPECT_EQ(contentOf(s), c.expected) << c.text.text();
    }

    // An empty text with a buffer keeps its terminator.
    FString allocatedEmpty;
    // Gives the string a buffer of one byte, so it is stored as length 1 and a zero, whereas a
    // string without a buffer is stored as length 0.
    allocatedEmpty.resize(1);
    FMemoryStream s;
    EXPECT_TRUE(allocatedEmpty.writeToStream(s));
    EXPECT_EQ(contentOf(s), (Bytes { 1, 0, 0, 0, 0 }));
}

TEST(FStringStoredForm, ReadingTable)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        bool result;
        std::string text;  // "kept" marks an unchanged text
        // Where the stream must stand after the read. For the short text that is 4 + 3 = 7: the
        // three bytes present are consumed and kept, though the read fails.
        int64_t position;
        // Tells an empty text with no buffer from one that has a buffer. A stored lone terminator
        // comes back without one.
        bool hasBuffer;
    } cases[] = {
        { "empty", le32(0), true, "", 4, false },
        { "terminator only", le32(1) + Bytes { 0 }, true, "", 5, false },
        { "abc", le32(4) + Bytes { 'a', 'b', 'c', 0 }, true, "abc", 8, true },
        { "last byte forced to zero", le32(4) + Bytes { 'a', 'b', 'c', 'd' }, true, "abc", 8, true },
        { "negative", le32(-5) + Bytes { 'x' }, false, "", 4, false },
        { "short text", le32(10) + Bytes { 'a', 'b', 'c' }, false, "abc", 7, true },
        { "terminator missing", le32(1), false, "", 4, false },
        { "length cut short", Bytes { 4, 0 }, false, "kept", 2, true },
    };
    for (const Case& c : cases) {
        FMemoryStream s;
        put(s, c.bytes);
        // Starts with a text, so the table can tell a string that was cleared from one left alone:
        // a negative length clears it, an incomplete length field does not.
        FString text("kept");
        EXPECT_EQ(text.readFromStream(s), c.result) << c.what;
        EXPECT_EQ(std::string(text.text()), c.text) << c.what;
        EXPECT_EQ(text.getBuffer() != nullptr, c.hasBuffer) << c.what;
        EXPECT_EQ(s.tell(), c.position) << c.what;
    }
}

TEST(FStringStoredForm, LengthLimit)
{
    FMemoryStream s;
    // The limit of 50000 includes the terminator, which leaves 49999 characters.
    Bytes longest = le32(50000) + Bytes(49999, 'x') + Bytes { 0 };
    put(s, longest);
    FString text;
    EXPECT_TRUE(text.readFromStream(s));
    EXPECT_EQ(text.length(), 49999);

    // One more is refused and skipped, so the next field is read in place.
    FMemoryStream t;
    put(t, le32(50001) + Bytes(50001, 'y') + le32(3) + Bytes { 'o', 'k', 0 });
    FString refused("kept");
    EXPECT_FALSE(refused.readFromStream(t));
    EXPECT_STREQ(refused.text(), "kept");
    // The four bytes of the length and the whole refused text have been passed.
    EXPECT_EQ(t.tell(), 4 + 50001);
    FString next;
    EXPECT_TRUE(next.readFromStream(t));
    EXPECT_STREQ(next.text(), "ok");
}

TEST(FStringStoredForm, RoundTripInBothByteOrders)
{
    for (int16_t swap : { 0, 1 }) {
        FMemoryStream s;
        // Set once for both directions: the same stream is written, rewound and read.
        s.setByteSwap(swap);
        FString a("first"), b, c("\x8E\xFF third");
        EXPECT_TRUE(a.writeToStream(s));
        EXPECT_TRUE(b.writeToStream(s));
        EXPECT_TRUE(c.writeToStream(s));
        s.rewind();
        // y starts with a text because reading the empty string must clear it.
        FString x, y("y"), z;
        EXPECT_TRUE(x.readFromStream(s));
        EXPECT_TRUE(y.readFromStream(s));
        EXPECT_TRUE(z.readFromStream(s));
        EXPECT_STREQ(x.text(), "first");
        EXPECT_TRUE(y.isEmpty());
        EXPECT_STREQ(z.text(), "\x8E\xFF third");
    }
}

TEST(FStringEncoding, MacRomanOutsideJapanese)
{
    LocaleEnv env("de_DE.UTF-8");
    EXPECT_EQ(getSystemLanguage(), platform::text::kLanguageGerman);
    EXPECT_EQ(FString::defaultEncoding(), FTypes::kEncodingMacRoman);

    // The caller owns the string that toCFString returns, hence the unique_ptr.
    std::unique_ptr<SystemString> s(FString("caf\x8E").toCFString());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getUnits(), u"caf\u00E9");
    FString back;
    EXPECT_TRUE(back.fromCFString(s.get()));
    EXPECT_STREQ(back.text(), "caf\x8E");

    FString fromUtf8;
    // The two UTF-8 bytes C3 A9 are one character, which Mac Roman holds in the single byte 8E.
    EXPECT_TRUE(fromUtf8.setFromUTF8("caf\xC3\xA9"));
    EXPECT_STREQ(fromUtf8.text(), "caf\x8E");
    EXPECT_FALSE(fromUtf8.setFromUTF8("\xE3\x81\x82")); // no kana in Mac Roman
}

TEST(FStringEncoding, ShiftJisWhenJapanese)
{
    LocaleEnv env("ja_JP.UTF-8");
    EXPECT_EQ(getSystemLanguage(), platform::text::kLanguageJapanese);
    EXPECT_EQ(FString::defaultEncoding(), FTypes::kEncodingShiftJISX0213);

    // The default encoding is resolved when the call is made, here to Shift-JIS, where 82 A0 is
    // the character U+3042.
    std::unique_ptr<SystemString> s(FString("\x82\xA0").toCFString(FTypes::kDefaultEncoding));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getUnits(), u"\u3042");

    FString fromUtf8;
    EXPECT_TRUE(fromUtf8.setFromUTF8("\xE3\x81\x82"));
    EXPECT_STREQ(fromUtf8.text(), "\x82\xA0");

    // An explicit encoding is used as it is.
    std::unique_ptr<SystemString> roman(FString("\x8E").toCFString(FTypes::kEncodingMacRoman));
    ASSERT_NE(roman, nullptr);
    EXPECT_EQ(roman->getUnits(), u"\u00E9");
}

TEST(FStringEncoding, LanguageIsKeptUntilRecomputed)
{
    LocaleEnv env("ja_JP.UTF-8");
    ASSERT_EQ(getSystemLanguage(), platform::text::kLanguageJapanese);
    // Changing the variable alone has no effect; the language changes only with the recompute
    // below.
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(getSystemLanguage(), platform::text::kLanguageJapanese);
    recomputeSystemLanguage();
    EXPECT_EQ(getSystemLanguage(), platform::text::kLanguageEnglish);
}

TEST(FString, SharedEmptyStringHasNoBuffer)
{
    EXPECT_EQ(FString::emptyString.getBuffer(), nullptr);
    EXPECT_STREQ(FString::emptyString.text(), "");
}

TEST(FString, ConstructorsAndAssignment)
{
    EXPECT_STREQ(FString("abcdef", 3).text(), "abc");
    EXPECT_EQ(FString("abc", 0).getBuffer(), nullptr);
    EXPECT_EQ(FString(nullptr).getBuffer(), nullptr);
    FTypes::String plain("plain");
    EXPECT_STREQ(FString(plain, 2).text(), "pl");
    EXPECT_STREQ(FString(3, 'z').text(), "zzz");
    FString a("a");
    FString b(a);
    b = "bee";
    a = b;
    EXPECT_STREQ(a.text(), "bee");
    // The cast does what std::move does. The buffer passes to the new string, and the source is
    // left without one.
    FString moved(static_cast<FString&&>(b));
    EXPECT_STREQ(moved.text(), "bee");
    EXPECT_EQ(b.getBuffer(), nullptr);
}

TEST(HashStringKey, Values)
{
    CaseFlag flag;
    FTypes::setCaseSensitiveCompare(true);
    EXPECT_EQ(hashStringKey("A", 7), 65u % 7);
    EXPECT_EQ(hashStringKey("", 7), 0u);
    EXPECT_EQ(hashStringKey(nullptr, 7), 0u);
    EXPECT_EQ(hashStringKey("abc", 0), 0u);
    EXPECT_EQ(hashStringKey("\xFF", 1000), 255u); // bytes are unsigned
    // Each step multiplies by 64 and adds the next byte: 97 * 64 + 98 = 6306, which leaves 306.
    EXPECT_EQ(hashStringKey("ab", 1000), (97u * 64 + 98) % 1000);
    EXPECT_NE(hashStringKey("ABC", 1000), hashStringKey("abc", 1000));

    FTypes::setCaseSensitiveCompare(false);
    EXPECT_EQ(hashStringKey("ABC", 1000), hashStringKey("abc", 1000));
    // Without regard to case "A" is hashed as 'a': 97 % 7 = 6, against 65 % 7 = 2 above.
    EXPECT_EQ(hashStringKey("A", 7), 97u % 7);
}

TEST(FFullPathString, JoinsFolderAndName)
{
    // The folder already ends in a slash, and the joined text must not have a second one.
    FPath file("take 1.wav", "/samples/", FPath::kFile);
    EXPECT_STREQ(FFullPathString(file).text(), "/samples/take 1.wav");
}
