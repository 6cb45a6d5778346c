#include "platform/image/png.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::image {

namespace {

constexpr size_t kPngMaxFileBytes = size_t(256) << 20;

int32_t pngPaddedStride(int32_t width) { return ((width * 4 + 63) / 64) * 64; }

bool pngWriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

uint32_t Pixels::at(int32_t x, int32_t y) const
{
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
    p.stride = pngPaddedStride(w);
    p.bytes.assign(size_t(p.stride) * size_t(h), 0);
    for (int32_t y = 0; y < h; y++) {
        const uint8_t* s = rgba.data() + size_t(y) * size_t(w) * 4;
        for (int32_t x = 0; x < w; x++, s += 4) {
            uint32_t a = s[3];
            uint32_t r = (s[0] * a + 127) / 255, g = (s[1] * a + 127) / 255, b = (s[2] * a + 127) / 255;
            p.set(x, y, a << 24 | r << 16 | g << 8 | b);
        }
    }
    out = std::move(p);
    return true;
}

bool readPngFile(const std::string& path, Pixels& out, std::string& error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || size_t(st.st_size) > kPngMaxFileBytes) {
        error = "not a regular file of a readable size";
        ::close(fd);
        return false;
    }
    std::vector<uint8_t> data(size_t(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (got != data.size()) {
        error = "short read";
        return false;
    }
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
    out.resize(size);
    return true;
}

bool writePngFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                  std::string& error)
{
    std::vector<uint8_t> data;
    if (!writePng(pixels, width, height, stride, data, error))
        return false;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = folder + "/." + name + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = pngWriteAll(fd, data.data(), data.size()) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace platform::image
