#include "sampler/import/core/usfdata.h"
#include "sampler/import/formats/usfimportexs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// An EXS file written by the tests, in either byte order.
struct ExsWriter
{
    bool big = false;
    std::vector<uint8_t> b;

    void u8(uint32_t v) { b.push_back(uint8_t(v)); }
    void u16(uint32_t v)
    {
        if (big) {
            u8(v >> 8);
            u8(v);
        } else {
            u8(v);
            u8(v >> 8);
        }
    }
    void u32(uint32_t v)
    {
        if (big) {
            u16(v >> 16);
            u16(v);
        } else {
            u16(v);
            u16(v >> 16);
        }
    }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
    void text(const std::string& t, size_t field)
    {
        std::string s = t.substr(0, field);
        b.insert(b.end(), s.begin(), s.end());
        zeros(field - s.size());
    }
    // The 84-byte head: the first byte of the file tells the byte order, so
    // a big-endian signature starts with 0.
    void head(uint32_t size, uint32_t flags, const std::string& name, uint32_t magic = 0x534F4254)
    {
        u32(0x00000101);
        u32(size);
        u32(0);
        u32(flags);
        u32(magic);
        text(name, 64);
    }
};

class UsfImportExsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/usfimportexsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        auto* source = new UsfDataFile;
        source->markOwned();
        importer.setData(source);
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = folder + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    std::string folder;
    UsfImportExs importer;
};

TEST_F(UsfImportExsTest, OpensEitherByteOrderAndNamesTheProgramAfterTheFile)
{
    for (bool big : {false, true}) {
        ExsWriter w;
        w.big = big;
        w.head(20, 0, "Strings");
        w.zeros(20);
        auto path = write(big ? "Big Strings.exs" : "Little.exs", w.b);
        ASSERT_EQ(importer.OpenFile(path.c_str()), kUsfOk) << big;
        EXPECT_EQ(importer.GetProgramCount(), 1);
        EXPECT_STREQ(importer.GetProgramName(0), big ? "Big Strings" : "Little");
        EXPECT_EQ(importer.GetProgramName(1), nullptr);
    }
}

TEST_F(UsfImportExsTest, RefusesWrongMagicShortAndMissingFiles)
{
    ExsWriter w;
    w.head(20, 0, "x", 0x534F4255);
    w.zeros(20);
    auto wrong = write("wrong.exs", w.b);
    EXPECT_EQ(importer.OpenFile(wrong.c_str()), kUsfInvalidFile);
    EXPECT_EQ(importer.GetProgramCount(), 0);

    // The magic of a big-endian file read as little-endian is wrong too.
    ExsWriter swapped;
    swapped.big = true;
    swapped.head(20, 0, "x");
    swapped.b[0] = 1;
    auto mixed = write("mixed.exs", swapped.b);
    EXPECT_EQ(importer.OpenFile(mixed.c_str()), kUsfInvalidFile);

    auto cut = write("cut.exs", std::vector<uint8_t>(w.b.begin(), w.b.begin() + 18));
    EXPECT_EQ(importer.OpenFile(cut.c_str()), kUsfInvalidFile);
    EXPECT_EQ(importer.OpenFile((folder + "/none.exs").c_str()), kUsfCannotOpen);
}

TEST_F(UsfImportExsTest, ShortLeafNameIsKeptWhole)
{
    ExsWriter w;
    w.head(20, 0, "x");
    w.zeros(20);
    auto path = write("ab", w.b);
    ASSERT_EQ(importer.OpenFile(path.c_str()), kUsfOk);
    EXPECT_STREQ(importer.GetProgramName(0), "ab");
}

TEST(UsfImportExsRates, BeatsHertzAndOutOfRange)
{
    struct Case
    {
        int32_t value;
        float rate;
    } cases[] = {
        {0, 0.0f},   {1, 1.0f / 16},  {12, 1.0f},   {18, 4.0f}, {33, 128.0f}, {34, 0.0f},  {35, 0.125f},
        {98, 4.8f},  {100, 4.45f},    {109, 9.2f},  {127, 35.0f}, {-1, -1.0f}, {128, -1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(UsfImportExs::lfoRateFromValue(c.value), c.rate) << c.value;
}

} // namespace
