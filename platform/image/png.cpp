/*
 * Converts between PNG bytes and premultiplied words through libpng's simplified API, with a
 * packed RGBA buffer as the middle step. PNG stores colours without alpha multiplied in, so
 * reading multiplies and writing divides. A decoded image is built locally and moved to the caller
 * only after libpng has succeeded, which keeps the caller's pixels unchanged on failure.
 */
#include "platform/image/png.h"

#include "platform/image/imagefile.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace platform::image {


uint32_t Pixels::at(int32_t x, int32_t y) const
{
    // memcpy avoids treating the byte storage as uint32_t objects. Neither coordinate is checked
    // here, so callers keep x and y inside width and height.
    uint32_t word;
    std::memcpy(&word, bytes.data() + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
    return word;
}

void Pixels::set(int32_t x, int32_t y, uint32_t word)
{
    std::memcpy(bytes.data() + size_t(y) * size_t(stride) + size_t(x) * 4, &word, 4);
}

bool readPng(const uint8_t* data, size_t size, Pixels& out, std::string& error)
{
    png_image img;
    // Zeroing leaves libpng's internal pointer null, so png_image_free may run even when empty
    // input skipped the begin call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!data || size == 0 || !png_image_begin_read_from_memory(&img, data, size)) {
        error = data && size ? img.message : "empty input";
        png_image_free(&img);
        return false;
    }
    if (img.width == 0 || img.height == 0 || img.width > uint32_t(kMaxPngSide) || img.height > uint32_t(kMaxPngSide)) {
        error = "image too big";
        png_image_free(&img);
        return false;
    }
    // Chosen before PNG_IMAGE_SIZE, whose result depends on the format.
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        error = img.message;
        png_image_free(&img);
        return false;
    }
    int32_t w = int32_t(img.width), h = int32_t(img.height);
    Pixels p;
    p.width = w;
    p.height = h;
    p.stride = paddedImageStride(w);
    p.bytes.assign(size_t(p.stride) * size_t(h), 0);
    for (int32_t y = 0; y < h; y++) {
        // The row stride of 0 passed to libpng means packed rows, so source rows are w * 4 bytes
        // apart while the result's rows are padded.
        const uint8_t* s = rgba.data() + size_t(y) * size_t(w) * 4;
        for (int32_t x = 0; x < w; x++, s += 4) {
            uint32_t a = s[3];
            // Adding 127 rounds to nearest: red 128 at alpha 128 gives (16384 + 127) / 255 = 64.
            // No channel can end up above its alpha.
            uint32_t r = (s[0] * a + 127) / 255, g = (s[1] * a + 127) / 255, b = (s[2] * a + 127) / 255;
            p.set(x, y, a << 24 | r << 16 | g << 8 | b);
        }
    }
    out = std::move(p);
    return true;
}

bool readPngFile(const std::string& path, Pixels& out, std::string& error)
{
    std::vector<uint8_t> data;
    if (!readImageFileBytes(path, data, error))
        return false;
    return readPng(data.data(), data.size(), out, error);
}

bool writePng(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, std::vector<uint8_t>& out,
              std::string& error)
{
    if (!pixels || width <= 0 || height <= 0 || width > kMaxPngSide || height > kMaxPngSide || stride / 4 < width) {
        error = "bad pixel buffer";
        return false;
    }
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    uint8_t* d = rgba.data();
    for (int32_t y = 0; y < height; y++) {
        const uint8_t* row = pixels + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < width; x++, d += 4) {
            uint32_t word;
            std::memcpy(&word, row + size_t(x) * 4, 4);
            uint32_t a = word >> 24;
            uint32_t c[3] = {(word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
            // Reverses the multiplication: 64 at alpha 128 gives (16320 + 64) / 128 = 128, which
            // readPng turns back into 64. Alpha 0 would divide by zero and stores 0; min caps
            // colours that exceed their alpha.
            for (int i = 0; i < 3; i++)
                d[i] = a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (c[i] * 255 + a / 2) / a));
            d[3] = uint8_t(a);
        }
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(width);
    img.height = uint32_t(height);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a target buffer this call only works out the encoded size; the second call writes
    // the bytes.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        error = img.message;
        png_image_free(&img);
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        error = img.message;
        png_image_free(&img);
        out.clear();
        return false;
    }
    // The second call took size as the capacity and left the length written in it.
    out.resize(size);
    return true;
}

bool writePngFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                  std::string& error)
{
    std::vector<uint8_t> data;
    if (!writePng(pixels, width, height, stride, data, error))
        return false;
    return writeImageFileBytes(path, data, error);
}

} // namespace platform::image
