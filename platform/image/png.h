#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// PNG files to and from the toolkit's pixel layout: 32-bit words 0xAARRGGBB in
// host order, premultiplied, rows padded to 64 bytes. Any thread; no shared state.
namespace platform::image {

struct Pixels
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0; // bytes per row
    std::vector<uint8_t> bytes;

    uint32_t at(int32_t x, int32_t y) const;
    void set(int32_t x, int32_t y, uint32_t word);
};

// Largest width or height read; bigger images are refused before any memory is taken.
constexpr int32_t kMaxPngSide = 16384;

// Decodes a PNG of any colour type and depth. False, with `error` set, when the
// bytes are not a PNG, are damaged or truncated, or the image is too big.
bool readPng(const uint8_t* data, size_t size, Pixels& out, std::string& error);
// Reads a regular file (opened without blocking) and decodes it.
bool readPngFile(const std::string& path, Pixels& out, std::string& error);

// Encodes as 8-bit RGBA, colours un-premultiplied.
bool writePng(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, std::vector<uint8_t>& out,
              std::string& error);
// Writes through a temporary file in the same folder, synced, then renamed over the path.
bool writePngFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                  std::string& error);

} // namespace platform::image
