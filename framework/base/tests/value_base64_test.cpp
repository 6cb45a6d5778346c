#include "framework/base/cmbase64.h"
#include "framework/core/ftypesstring.h"
#include "platform/sys/tests/childwait.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace {

// What coreutils' base64 writes for the bytes (no line wrapping), or "<failed>".
std::string coreutilsBase64(const std::string& bytes)
{
    char path[] = "/tmp/value_base64_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "<failed>";
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    if (!written) {
        unlink(path);
        return "<failed>";
    }
    childwait::Launch launch;
    launch.argv = { "base64", "-w", "0", path };
    launch.err = "";
    int code = -1;
    const std::string result = childwait::output(launch, &code);
    unlink(path);
    if (code != 0)
        return "<failed>";
    return result;
}

TEST(ValueBase64, AgreesWithCoreutilsOnTheRfcVectors)
{
    for (const char* plain : { "f", "fo", "foo", "foob", "fooba", "foobar" }) {
        FTypes::String text(plain);
        ASSERT_TRUE(base64Encode(text)) << plain;
        EXPECT_EQ(std::string(text.text()), coreutilsBase64(plain)) << plain;
        ASSERT_TRUE(base64Decode(text)) << plain;
        EXPECT_STREQ(text, plain);
    }
}

TEST(ValueBase64, PaddingOfShortGroups)
{
    struct Case
    {
        const char* plain;
        const char* coded;
    };
    for (const Case& c : { Case { "abc", "YWJj" }, Case { "ab", "YWI=" }, Case { "a", "YQ==" },
                           Case { "user:pass word", "dXNlcjpwYXNzIHdvcmQ=" } }) {
        FTypes::String text(c.plain);
        EXPECT_TRUE(base64Encode(text));
        EXPECT_STREQ(text, c.coded);
        EXPECT_TRUE(base64Decode(text));
        EXPECT_STREQ(text, c.plain);
    }
}

TEST(ValueBase64, EmptyTextsAreRefusedBothWays)
{
    FTypes::String empty;
    EXPECT_FALSE(base64Encode(empty));
    EXPECT_FALSE(base64Decode(empty));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(ValueBase64, BytesAbove7BitsAreRefusedBothWays)
{
    FTypes::String high("caf\xE9");
    EXPECT_FALSE(base64Encode(high));
    EXPECT_STREQ(high, "caf\xE9");
    FTypes::String coded("6Q=="); // decodes to 0xE9
    EXPECT_FALSE(base64Decode(coded));
    EXPECT_STREQ(coded, "6Q==");
    FTypes::String later("YWJj/w=="); // "abc" then 0xFF
    EXPECT_FALSE(base64Decode(later));
    EXPECT_STREQ(later, "YWJj/w==");
}

TEST(ValueBase64, MalformedTextsAreNotDecoded)
{
    for (const char* bad : { "YWJ", "YWJjZ", "YW Jj", "YWJj\n", "Y=Jj", "=WJj", "YQ=a", "Y===", "YW*j" }) {
        FTypes::String text(bad);
        EXPECT_FALSE(base64Decode(text)) << bad;
        EXPECT_STREQ(text, bad);
    }
}

TEST(ValueBase64, Helpers)
{
    char c = 'a';
    EXPECT_TRUE(base64DecodeChar(c));
    EXPECT_EQ(c, 26);
    c = '/';
    EXPECT_TRUE(base64DecodeChar(c));
    EXPECT_EQ(c, 63);
    c = '=';
    EXPECT_FALSE(base64DecodeChar(c));
    EXPECT_EQ(base64AllocBuffer("", true), nullptr);
    EXPECT_EQ(base64AllocBuffer(nullptr, false), nullptr);
    char* b = base64AllocBuffer("abcd", true);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < (4 + 2) / 3 * 4 + 1; i++)
        EXPECT_EQ(b[i], 0);
    base64FreeBuffer(b);
    base64FreeBuffer(nullptr);
}

} // namespace
