#pragma once
#include "platform/image/png.h"

#include <cstdint>
#include <cstdlib>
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

// Compares window pixels (one word each, row by row, alpha ignored) with the
// golden PNG, which BRISEL_UPDATE_GOLDEN rewrites first. Answers how many
// pixels differ beyond the tolerance, or -1 with the error when the picture
// cannot be written or read or has another size.
inline int32_t countPixelsOffGolden(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                                    const std::string& golden, int32_t tolerance, std::string& error)
{
    platform::image::Pixels got;
    got.width = width;
    got.height = height;
    got.stride = width * 4;
    got.bytes.assign(size_t(got.stride * got.height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            got.set(x, y, pixels[size_t(y * width + x)] | 0xFF000000u);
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
    int32_t off = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (!pixelsNear(got.at(x, y), want.at(x, y), tolerance))
                ++off;
    return off;
}
