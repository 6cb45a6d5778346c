#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file rules every image format here keeps. Any thread.
namespace platform::image {

// Largest image file read.
constexpr size_t kMaxImageFileBytes = size_t(256) << 20;

// Reads a regular file, opened without blocking, of at most kMaxImageFileBytes.
bool readImageFileBytes(const std::string& path, std::vector<uint8_t>& data, std::string& error);
// Writes through a temporary file in the same folder, synced, then renamed over the path.
bool writeImageFileBytes(const std::string& path, const std::vector<uint8_t>& data, std::string& error);
// Rows of 0xAARRGGBB words padded to 64 bytes, as the toolkit keeps them.
inline int32_t paddedImageStride(int32_t width) { return ((width * 4 + 63) / 64) * 64; }

} // namespace platform::image
