/*
 * Checks the text that the logger writes: indentation, line ends, truncation, hex dumps and
 * appending. The log state is static, while a UsfLog object in an inner block closes the file when
 * it goes out of scope, so the text is read back after that block.
 */
#include "sampler/import/core/usflog.h"

#include "sampler/import/core/tests/usftesthelp.h"


namespace {

TEST_F(UsfLogTest, LinesAreIndentedAndEndInCrLf)
{
    {
        UsfLog log;
        ASSERT_TRUE(UsfLog::open("import.log", false));
        UsfLog::setIndent(4);
        UsfLog::print("Krz: ReadKeymap(%d)", 3);
        // An indent of 200 is not accepted, and the next line keeps the earlier 4 spaces.
        UsfLog::setIndent(200);
        UsfLog::print("%s", "x");
        UsfLog::setIndent(0);
    }
    EXPECT_FALSE(UsfLog::isOpen());
    std::string text = logText();
    EXPECT_EQ(text.rfind("*****************************\r\n", 0), 0u);
    EXPECT_EQ(body(), "    Krz: ReadKeymap(3)\r\n    x\r\n");
}

// A UsfLog object alone opens nothing. Names that are empty or lead out of the folder are refused.
TEST_F(UsfLogTest, NothingIsWrittenWhileNoLogIsOpen)
{
    UsfLog log;
    UsfLog::print("lost");
    UsfLog::dump("abc", 3);
    EXPECT_FALSE(UsfLog::isOpen());
    EXPECT_FALSE(UsfLog::open("../escape.log", false));
    EXPECT_FALSE(UsfLog::open("", false));
}

TEST_F(UsfLogTest, FormattedTextIsNeverUsedAsAFormatAgain)
{
    {
        UsfLog log;
        ASSERT_TRUE(UsfLog::open("import.log", false));
        UsfLog::print("%s", "100%s %n");
        UsfLog::print("%s", std::string(900, 'L').c_str());
    }
    std::string text = body();
    // The eight characters come out unchanged, percent signs included, followed by CR LF.
    EXPECT_EQ(text.substr(0, 10), "100%s %n\r\n");
    // Cut to the line buffer with its line end.
    EXPECT_EQ(text.size(), 10u + 509u + 2u);
}

TEST_F(UsfLogTest, DumpShowsSixteenBytesALineAndAlwaysAClosingLine)
{
    {
        UsfLog log;
        ASSERT_TRUE(UsfLog::open("import.log", false));
        std::string bytes = "ABCDEFGHIJKLMNOP";
        bytes += std::string("\x01\x7F\x80z", 4);
        UsfLog::dump(bytes.data(), static_cast<int32_t>(bytes.size()));
        UsfLog::dump(bytes.data(), 16);
    }
    std::string full = "41:42:43:44:45:46:47:48:49:4A:4B:4C:4D:4E:4F:50 ABCDEFGHIJKLMNOP\r\n";
    // Each byte takes three columns, so the 12 absent ones leave 36 spaces in the hex part and 12
    // in the text part. 0x01 and 0x80 print as dots, 0x7F as itself.
    std::string part = "01:7F:80:7A:" + std::string(36, ' ') + ".\x7F.z" + std::string(12, ' ') + "\r\n";
    // A length that is a multiple of 16 ends in an empty row of 48 + 16 spaces.
    std::string blank = std::string(64, ' ') + "\r\n";
    EXPECT_EQ(body(), full + part + full + blank);
}

TEST_F(UsfLogTest, AppendKeepsWhatWasThere)
{
    {
        UsfLog log;
        ASSERT_TRUE(UsfLog::open("import.log", false));
        UsfLog::print("first");
    }
    {
        UsfLog log;
        ASSERT_TRUE(UsfLog::open("import.log", true));
        UsfLog::print("second");
    }
    std::string text = logText();
    EXPECT_NE(text.find("first\r\n"), std::string::npos);
    EXPECT_NE(text.find("second\r\n"), std::string::npos);
}

} // namespace
