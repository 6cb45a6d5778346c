#pragma once
#include "platform/image/png.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <cstring>
#include <string>
#include <vector>

// Picture checks shared by the tests that compare what they drew with a
// stored PNG.

// Every 8-bit channel of the two words differs by at most the tolerance.
inline bool pixelsNear(uint32_t a, uint32_t b, int32_t tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// The contrast of two colours (0xRRGGBB) as the accessibility rules count it.
inline double contrastOf(uint32_t a, uint32_t b)
{
    auto luminance = [](uint32_t rgb) {
        auto channel = [](uint32_t v) {
            const double c = double(v & 0xFF) / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of text to its ground among pixels: the ground is their most
// frequent colour, the text the colour farthest from it.
inline double textContrastOf(const std::vector<uint32_t>& pixels, uint32_t* groundOut = nullptr)
{
    std::map<uint32_t, int32_t> counts;
    for (const uint32_t p : pixels)
        ++counts[p & 0xFFFFFF];
    uint32_t ground = 0;
    int32_t most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            ground = colour;
        }
    double best = 1.0;
    for (const auto& entry : counts)
        best = std::max(best, contrastOf(entry.first, ground));
    if (groundOut)
        *groundOut = ground;
    return best;
}

// Window pixels (one word each, row by row) as an image, each made opaque.
inline platform::image::Pixels opaquePixels(const std::vector<uint32_t>& pixels, int32_t width, int32_t height)
{
    platform::image::Pixels image;
    image.width = width;
    image.height = height;
    image.stride = width * 4;
    std::vector<uint32_t> words(size_t(width) * size_t(height));
    const uint32_t* from = pixels.data();
    uint32_t* to = words.data();
    for (size_t i = 0; i < words.size(); ++i)
        to[i] = from[i] | 0xFF000000u;
    image.bytes.resize(words.size() * 4);
    std::memcpy(image.bytes.data(), words.data(), image.bytes.size());
    return image;
}

// Compares window pixels (one word each, row by row, alpha ignored) with the
// golden PNG, which BRISEL_UPDATE_GOLDEN rewrites first. Answers how many
// pixels differ beyond the tolerance, or -1 with the error when the picture
// cannot be written or read or has another size.
inline int32_t countPixelsOffGolden(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                                    const std::string& golden, int32_t tolerance, std::string& error)
{
    platform::image::Pixels got = opaquePixels(pixels, width, height);
    if (std::getenv("BRISEL_UPDATE_GOLDEN")
        && !platform::image::writePngFile(golden, got.bytes.data(), got.width, got.height, got.stride, error))
        return -1;
    platform::image::Pixels want;
    if (!platform::image::readPngFile(golden, want, error))
        return -1;
    if (want.width != width || want.height != height) {
        error = "the golden picture is " + std::to_string(want.width) + " x " + std::to_string(want.height);
        return -1;
    }
    // Row by row as words, the equal ones passed by without the channel
    // test: a call a pixel of the unoptimised tests costs more than drawing.
    int32_t off = 0;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(row.data(), want.bytes.data() + size_t(y) * size_t(want.stride), size_t(width) * 4);
        const uint32_t* wanted = row.data();
        const uint8_t* gotRow = got.bytes.data() + size_t(y) * size_t(got.stride);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t word;
            std::memcpy(&word, gotRow + size_t(x) * 4, 4);
            if (!(word == wanted[x] && tolerance >= 0) && !pixelsNear(word, wanted[x], tolerance))
                ++off;
        }
    }
    return off;
}
