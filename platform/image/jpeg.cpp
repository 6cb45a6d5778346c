/*
 * Converts between JPEG bytes and rows of 0xAARRGGBB words with libjpeg, one scanline at a time.
 * The decoder and the encoder each arm a JpegErrorTrap first; a fatal library error then jumps
 * back into that same function, which copies the message, destroys the codec object and returns
 * false. Decoding fills a local image and moves it to the caller at the end, so a refused image
 * leaves the caller's pixels unchanged. The file variants add only the reading or writing of the
 * bytes.
 */
#include "platform/image/jpeg.h"

#include "platform/image/imagefile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace platform::image {

namespace {

// libjpeg reports fatal errors through a callback that must not return; it
// jumps back to the call's own frame, whose C++ objects were all made before.
struct JpegErrorTrap
{
    // Must stay the first member: jpegErrorExit casts the library's pointer to it back to the
    // whole trap.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info)
{
    auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
    trap->base.format_message(info, trap->message);
    std::longjmp(trap->jump, 1);
}

// Drops the warnings and trace messages that libjpeg's default handler could print to stderr.
void jpegQuiet(j_common_ptr, int) {}

void jpegInstallTrap(JpegErrorTrap& trap)
{
    // jpeg_std_error fills in all the handlers, so the two overrides have to follow it.
    jpeg_std_error(&trap.base);
    trap.base.error_exit = jpegErrorExit;
    trap.base.emit_message = jpegQuiet;
    trap.message[0] = 0;
}

// Takes the channel at the given shift and divides the alpha back out, rounding to nearest. For
// word 0x80400000 and shift 16, c is 64 and a is 128, giving (16320 + 64) / 128 = 128. Alpha 0
// returns early to avoid dividing by zero, and a channel larger than its alpha is capped at 255.
uint32_t jpegUnpremultiplied(uint32_t word, int shift)
{
    uint32_t a = word >> 24, c = (word >> shift) & 0xFF;
    if (a == 0)
        return 0;
    uint32_t v = (c * 255 + a / 2) / a;
    return v > 255 ? 255 : v;
}

} // namespace

bool looksLikeJpeg(const uint8_t* data, size_t size)
{
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool readJpeg(const uint8_t* data, size_t size, Pixels& out, std::string& error)
{
    if (!looksLikeJpeg(data, size)) {
        error = "not a JPEG";
        return false;
    }
    Pixels result;
    std::vector<uint8_t> line;
    jpeg_decompress_struct info;
    JpegErrorTrap trap;
    info.err = nullptr;
    jpegInstallTrap(trap);
    if (setjmp(trap.jump)) {
        error = trap.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Creation keeps this pointer and may already report an error through it, so it is set first.
    info.err = &trap.base;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Only the header has been read here. At the limit of 16384 a side, the pixel buffer below
    // takes 65536 * 16384 bytes, which is 1 GiB.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > uint32_t(kMaxJpegSide)
        || info.image_height > uint32_t(kMaxJpegSide)) {
        jpeg_destroy_decompress(&info);
        error = "image too big";
        return false;
    }
    // libjpeg turns YCCK into CMYK but neither into RGB, so four-channel images are requested as
    // CMYK and mixed in the loop below.
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size and component count are settled by jpeg_start_decompress, so the buffers are
    // sized after it.
    int32_t w = int32_t(info.output_width), h = int32_t(info.output_height);
    int components = info.output_components;
    result.width = w;
    result.height = h;
    result.stride = paddedImageStride(w);
    result.bytes.assign(size_t(result.stride) * size_t(h), 0);
    line.assign(size_t(w) * size_t(components), 0);
    while (info.output_scanline < info.output_height) {
        // Saved before the read, which advances output_scanline.
        int32_t y = int32_t(info.output_scanline);
        JSAMPROW row = line.data();
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        const uint8_t* s = line.data();
        for (int32_t x = 0; x < w; x++, s += components) {
            uint32_t r, g, b;
            if (cmyk) {
                // Adobe writes CMYK inverted: the bytes are already 255 - ink.
                uint32_t k = s[3];
                // Scaling by the inverted black darkens the colour: 200 with k = 128 gives 25600 /
                // 255 = 100.
                r = s[0] * k / 255;
                g = s[1] * k / 255;
                b = s[2] * k / 255;
            } else {
                r = s[0];
                g = s[1];
                b = s[2];
            }
            result.set(x, y, 0xFF000000u | r << 16 | g << 8 | b);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out = std::move(result);
    return true;
}

bool readJpegFile(const std::string& path, Pixels& out, std::string& error)
{
    std::vector<uint8_t> data;
    if (!readImageFileBytes(path, data, error))
        return false;
    return readJpeg(data.data(), data.size(), out, error);
}

bool writeJpeg(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t quality,
               std::vector<uint8_t>& out, std::string& error)
{
    if (!pixels || width <= 0 || height <= 0 || width > kMaxJpegSide || height > kMaxJpegSide || stride / 4 < width) {
        error = "bad pixel buffer";
        return false;
    }
    std::vector<uint8_t> line(size_t(width) * 3);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info;
    JpegErrorTrap trap;
    jpegInstallTrap(trap);
    if (setjmp(trap.jump)) {
        error = trap.message;
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    info.err = &trap.base;
    jpeg_create_compress(&info);
    // libjpeg allocates and grows this buffer with malloc, and jpeg_destroy_compress does not
    // release it, hence the separate free calls.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set beforehand; the quality then replaces
    // the default tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int32_t y = 0; y < height; y++) {
        const uint8_t* rowBytes = pixels + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < width; x++) {
            uint32_t word;
            std::memcpy(&word, rowBytes + size_t(x) * 4, 4);
            line[size_t(x) * 3] = uint8_t(jpegUnpremultiplied(word, 16));
            line[size_t(x) * 3 + 1] = uint8_t(jpegUnpremultiplied(word, 8));
            line[size_t(x) * 3 + 2] = uint8_t(jpegUnpremultiplied(word, 0));
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only once jpeg_finish_compress has flushed the output.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

bool writeJpegFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                   int32_t quality, std::string& error)
{
    std::vector<uint8_t> data;
    if (!writeJpeg(pixels, width, height, stride, quality, data, error))
        return false;
    return writeImageFileBytes(path, data, error);
}

} // namespace platform::image
