#pragma once
#include "platform/image/png.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// JPEG files to and from the toolkit's pixel layout (see png.h): decoded
// pixels are opaque; written ones lose their alpha. Any thread; no shared state.
namespace platform::image {

constexpr int32_t kMaxJpegSide = kMaxPngSide;

// True when the bytes start as a JPEG stream does (FF D8 FF).
bool looksLikeJpeg(const uint8_t* data, size_t size);

// Decodes greyscale, colour and CMYK JPEGs. False, with `error` set, when the
// bytes are not a JPEG, are damaged or truncated, or the image is too big.
bool readJpeg(const uint8_t* data, size_t size, Pixels& out, std::string& error);
bool readJpegFile(const std::string& path, Pixels& out, std::string& error);

// Baseline colour JPEG at a quality of 1 to 100; colours un-premultiplied.
bool writeJpeg(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t quality,
               std::vector<uint8_t>& out, std::string& error);
bool writeJpegFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                   int32_t quality, std::string& error);

} // namespace platform::image
