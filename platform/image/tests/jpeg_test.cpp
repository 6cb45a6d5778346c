/*
 * Checks the JPEG codec by encoding a small two-colour image, then decoding it whole, cut short,
 * or with a larger width patched into its header. Colours are compared with a tolerance because
 * JPEG is lossy. The last test goes through real files in a temporary folder of its own, which it
 * removes at the end.
 */
#include "platform/image/jpeg.h"
#include "platform/image/tests/goldenpicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::image::Pixels;

// An 16 x 8 image in flat blocks (JPEG keeps flat 8 x 8 blocks nearly exact):
// left half red, right half blue.
std::vector<uint8_t> jpegTestBlocks(int32_t& stride)
{
    // 16 pixels of 4 bytes fill 64 bytes exactly, so these rows carry no padding.
    stride = 64;
    std::vector<uint8_t> px(size_t(stride) * 8, 0);
    for (int32_t y = 0; y < 8; y++)
        for (int32_t x = 0; x < 16; x++) {
            // Both words are opaque, so dividing out the alpha leaves their colours as they are.
            uint32_t word = x < 8 ? 0xFFE01010u : 0xFF1010E0u;
            std::memcpy(px.data() + size_t(y) * stride + size_t(x) * 4, &word, 4);
        }
    return px;
}

TEST(Jpeg, RoundTripKeepsColoursAndGivesOpaquePaddedRows)
{
    int32_t stride = 0;
    std::vector<uint8_t> px = jpegTestBlocks(stride);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(platform::image::writeJpeg(px.data(), 16, 8, stride, 95, file, error)) << error;
    EXPECT_TRUE(platform::image::looksLikeJpeg(file.data(), file.size()));
    Pixels p;
    ASSERT_TRUE(platform::image::readJpeg(file.data(), file.size(), p, error)) << error;
    EXPECT_EQ(p.width, 16);
    EXPECT_EQ(p.height, 8);
    EXPECT_EQ(p.stride, 64);
    // The two sampled points lie well inside the red and the blue half, and each channel may drift
    // by up to 12.
    EXPECT_TRUE(pixelsNear(p.at(2, 3), 0xFFE01010u, 12)) << std::hex << p.at(2, 3);
    EXPECT_TRUE(pixelsNear(p.at(13, 5), 0xFF1010E0u, 12)) << std::hex << p.at(13, 5);
    EXPECT_EQ(p.at(13, 5) >> 24, 0xFFu);
}

TEST(Jpeg, RefusesWhatIsNotAWholeJpeg)
{
    int32_t stride = 0;
    std::vector<uint8_t> px = jpegTestBlocks(stride);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(platform::image::writeJpeg(px.data(), 16, 8, stride, 80, file, error));
    Pixels p;
    const uint8_t png[] = { 0x89, 'P', 'N', 'G', 13, 10, 26, 10 };
    EXPECT_FALSE(platform::image::readJpeg(png, sizeof png, p, error));
    EXPECT_EQ(error, "not a JPEG");
    // looksLikeJpeg turns the null pointer away before libjpeg is set up.
    EXPECT_FALSE(platform::image::readJpeg(nullptr, 0, p, error));
    // Cut inside the headers: a fatal error of the library, reported, not an exit.
    EXPECT_FALSE(platform::image::readJpeg(file.data(), 40, p, error));
    EXPECT_FALSE(error.empty());
    // Still the default width, since decoding never writes to p before it succeeds.
    EXPECT_EQ(p.width, 0);
}

TEST(Jpeg, RefusesImagesLargerThanTheLimitBeforeDecoding)
{
    int32_t stride = 0;
    std::vector<uint8_t> px = jpegTestBlocks(stride);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(platform::image::writeJpeg(px.data(), 16, 8, stride, 80, file, error));
    // The frame header (FF C0): length, precision, then height and width, big-endian.
    size_t sof = 0;
    // The scan starts after the opening FF D8, so a result of 0 can only mean that no frame header
    // was found.
    for (size_t i = 2; i + 1 < file.size(); i++)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_NE(sof, 0u);
    uint32_t w = uint32_t(platform::image::kMaxJpegSide) + 1;
    // Two bytes of marker, two of length, one of precision and two of height put the width at
    // offset 7. 16385 is 0x4001, stored as 0x40 and 0x01; no checksum needs mending.
    file[sof + 7] = uint8_t(w >> 8);
    file[sof + 8] = uint8_t(w);
    Pixels p;
    EXPECT_FALSE(platform::image::readJpeg(file.data(), file.size(), p, error));
    EXPECT_EQ(error, "image too big");
}

TEST(Jpeg, FilesKeepTheReadersRules)
{
    char tmpl[] = "/tmp/jpegtestXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string folder = tmpl;
    int32_t stride = 0;
    std::vector<uint8_t> px = jpegTestBlocks(stride);
    std::string path = folder + "/out.jpg", error;
    ASSERT_TRUE(platform::image::writeJpegFile(path, px.data(), 16, 8, stride, 90, error)) << error;
    // A single entry shows that the temporary file was renamed and not left beside out.jpg.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    Pixels p;
    ASSERT_TRUE(platform::image::readJpegFile(path, p, error)) << error;
    EXPECT_EQ(p.width, 16);
    std::string fifo = folder + "/fifo.jpg";
    // Nobody writes to this pipe, so an open that blocked would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(platform::image::readJpegFile(fifo, p, error)); // returns instead of waiting
    EXPECT_FALSE(platform::image::readJpegFile(folder, p, error));
    // The temporary file is created beside its target, so a missing folder already fails at
    // mkostemp.
    EXPECT_FALSE(platform::image::writeJpegFile(folder + "/missing/out.jpg", px.data(), 16, 8, stride, 90, error));
    std::filesystem::remove_all(folder);
}

} // namespace
