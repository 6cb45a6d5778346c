/*
 * Checks the PNG codec in memory and through files. PngFixtureImage builds a padded pixel buffer
 * and encodes it, which gives the tests valid PNG bytes to decode, cut or patch. Tests that touch
 * the disk use PngFiles, which creates a folder before each of them and removes it afterwards. The
 * checksum helper lets a test change the header and keep it valid, so that the size limit is what
 * refuses the image.
 */
#include "platform/image/png.h"
#include "platform/fs/tests/savemode_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::image::Pixels;

// A 64-byte-padded buffer of the given words, row after row.
struct PngFixtureImage
{
    // Fills pixels from the top left; those without a word stay 0, fully transparent. With w = 17,
    // index 18 gives 18 / 17 = 1 and 18 % 17 = 1, the second pixel of the second row. The list
    // must not hold more than w * h words, as the copy has no bounds check.
    PngFixtureImage(int32_t w, int32_t h, std::initializer_list<uint32_t> words)
        : width(w)
        , height(h)
        , stride(((w * 4 + 63) / 64) * 64)
        , bytes(size_t(stride) * h, 0)
    {
        int32_t i = 0;
        for (uint32_t word : words) {
            std::memcpy(bytes.data() + size_t(i / w) * stride + size_t(i % w) * 4, &word, 4);
            i++;
        }
    }
    std::vector<uint8_t> encode()
    {
        std::vector<uint8_t> out;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(platform::image::writePng(bytes.data(), width, height, stride, out, error)) << error;
        return out;
    }
    // Members are initialised in declaration order, and bytes is sized from stride, so stride must
    // stay declared before it.
    int32_t width, height, stride;
    std::vector<uint8_t> bytes;
};

// Computes the CRC-32 that PNG chunks carry, one bit at a time: the register starts with all bits
// set and is inverted at the end.
uint32_t pngTestCrc(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; i++) {
        c ^= p[i];
        // 0 - (c & 1) is all ones for a set low bit and 0 otherwise, so the constant is mixed in
        // only for set bits, without a branch.
        for (int k = 0; k < 8; k++)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

class PngFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name into its argument, so this has to be a writable array.
        char tmpl[] = "/tmp/pngtestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string folder;
};

TEST(Png, RoundTripKeepsPixelsSizeAndPaddedRows)
{
    // 17 pixels take 68 bytes, which pad to a stride of 128, so two rows make 256 bytes.
    PngFixtureImage img(17, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000, 0x80400000});
    std::vector<uint8_t> file = img.encode();
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(std::memcmp(file.data(), "\x89PNG", 4), 0);

    Pixels p;
    std::string error;
    ASSERT_TRUE(platform::image::readPng(file.data(), file.size(), p, error)) << error;
    EXPECT_EQ(p.width, 17);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.stride, 128);
    EXPECT_EQ(p.bytes.size(), 256u);
    EXPECT_EQ(p.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(p.at(1, 0), 0xFF00FF00u);
    EXPECT_EQ(p.at(2, 0), 0xFF0000FFu);
    EXPECT_EQ(p.at(3, 0), 0u);
    // Half-transparent dark red comes back premultiplied as it went in.
    EXPECT_EQ(p.at(4, 0), 0x80400000u);
    // The last pixel was given no word; reading it as 0 also exercises the offset of the second
    // row.
    EXPECT_EQ(p.at(16, 1), 0u);
}

TEST(Png, RefusesDamagedInput)
{
    PngFixtureImage img(4, 4, {0xFFFFFFFF, 0xFF000000});
    std::vector<uint8_t> file = img.encode();
    Pixels p;
    std::string error;

    EXPECT_FALSE(platform::image::readPng(nullptr, 0, p, error));
    const uint8_t junk[] = "not a png at all";
    EXPECT_FALSE(platform::image::readPng(junk, sizeof junk, p, error));
    EXPECT_FALSE(error.empty());
    // The cuts leave just the 8-byte signature, end inside the header chunk, halve the file, and
    // finally remove the 12-byte closing chunk plus one byte of the checksum before it.
    for (size_t cut : {size_t(8), size_t(20), file.size() / 2, file.size() - 13}) {
        error.clear();
        EXPECT_FALSE(platform::image::readPng(file.data(), cut, p, error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty());
    }
    std::vector<uint8_t> flipped = file;
    flipped[20] ^= 0x40; // inside the header chunk: its checksum no longer matches
    EXPECT_FALSE(platform::image::readPng(flipped.data(), flipped.size(), p, error));
    EXPECT_EQ(p.width, 0); // untouched on failure
}

TEST(Png, RefusesImagesLargerThanTheLimitBeforeDecoding)
{
    PngFixtureImage img(1, 1, {0xFF000000});
    std::vector<uint8_t> file = img.encode();
    // Width lives at bytes 16..19, the header chunk's checksum at 29..32.
    uint32_t w = uint32_t(platform::image::kMaxPngSide) + 1;
    // The width is stored with its highest byte first: 16385 becomes 00 00 40 01.
    file[16] = uint8_t(w >> 24);
    file[17] = uint8_t(w >> 16);
    file[18] = uint8_t(w >> 8);
    file[19] = uint8_t(w);
    // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes, starting
    // at offset 12.
    uint32_t crc = pngTestCrc(file.data() + 12, 17);
    for (int i = 0; i < 4; i++)
        file[size_t(29 + i)] = uint8_t(crc >> (24 - 8 * i));
    Pixels p;
    std::string error;
    EXPECT_FALSE(platform::image::readPng(file.data(), file.size(), p, error));
    // Another message would mean that the file was refused for a reason other than its size.
    EXPECT_EQ(error, "image too big");
}

TEST(Png, WriteRefusesBadBuffers)
{
    std::vector<uint8_t> out;
    std::string error;
    uint8_t px[64] = {};
    EXPECT_FALSE(platform::image::writePng(nullptr, 1, 1, 64, out, error));
    EXPECT_FALSE(platform::image::writePng(px, 0, 1, 64, out, error));
    // 17 pixels need 68 bytes a row, so a stride of 64 is refused before px is read.
    EXPECT_FALSE(platform::image::writePng(px, 17, 1, 64, out, error));
}

TEST_F(PngFiles, FileRoundTripLeavesNoTemporaryBehind)
{
    PngFixtureImage img(3, 3, {0xFF123456});
    std::string path = folder + "/out.png";
    std::string error;
    ASSERT_TRUE(platform::image::writePngFile(path, img.bytes.data(), 3, 3, img.stride, error)) << error;
    // The second write replaces an existing file, so the rename is tested over an old picture as
    // well as onto a free name.
    ASSERT_TRUE(platform::image::writePngFile(path, img.bytes.data(), 3, 3, img.stride, error)) << error;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    Pixels p;
    ASSERT_TRUE(platform::image::readPngFile(path, p, error)) << error;
    EXPECT_EQ(p.at(0, 0), 0xFF123456u);
    EXPECT_EQ(p.at(2, 2), 0u);

    EXPECT_FALSE(platform::image::writePngFile(folder + "/missing/out.png", img.bytes.data(), 3, 3, img.stride, error));
}

// A picture written is one of the user's files: the mode new files get, or
// the one of the file it replaces (never a fixed 0644).
TEST_F(PngFiles, AWrittenFileHasTheModeOfANewFileOrKeepsItsOwn)
{
    const std::string path = folder + "/modes.png";
    savemode::expectSaveModes(path, [&](int round) {
        // The round number goes into the pixel colour, so different rounds write different
        // pictures.
        PngFixtureImage img(2, 2, { 0xFF000000u | uint32_t(round) });
        std::string error;
        return platform::image::writePngFile(path, img.bytes.data(), 2, 2, img.stride, error);
    });
}

TEST_F(PngFiles, ReadingRefusesWhatIsNotARegularFile)
{
    Pixels p;
    std::string error;
    EXPECT_FALSE(platform::image::readPngFile(folder, p, error));
    EXPECT_FALSE(platform::image::readPngFile(folder + "/absent.png", p, error));
    std::string fifo = folder + "/fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(platform::image::readPngFile(fifo, p, error)); // returns instead of waiting for a writer
    // An empty file is a regular one, but readImageFileBytes refuses a size of 0 before the
    // decoder is called.
    std::ofstream(folder + "/empty.png").close();
    EXPECT_FALSE(platform::image::readPngFile(folder + "/empty.png", p, error));
}

} // namespace
