/*
 * Writes a bitmap into a seekable stream and builds one back from it. Writing puts out the header
 * with a placeholder length, then the pixels, deflated or raw, then the trailer, and finally goes
 * back to fill in the length. Reading checks sizes and length against the stream before it
 * allocates, then decodes the pixels into a new bitmap. Both sides pass through one plain byte
 * vector, so pixel order is settled in the two helpers alone, whatever the machine's byte order.
 */
#include "framework/gui/draw/ubitmaprecord.h"

#include "framework/files/fcompressionstream.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fstreamproxy.h"
#include "framework/gui/draw/udibitmap.h"

#include <algorithm>
#include <vector>

namespace {

// Pixel words to the record's byte order A, R, G, B, and back.
void recordToBytes(const UDIBitmap* bitmap, std::vector<uint8_t>& out)
{
    // Whole rows are copied, padding words included, so the byte count is row bytes times height
    // and not width times 4.
    int32_t rowBytes = UDIBitmap::getRowBytes(bitmap);
    int32_t height = const_cast<UDIBitmap*>(bitmap)->getHeight();
    out.assign(size_t(rowBytes) * size_t(height), 0);
    for (int32_t y = 0; y < height; y++) {
        const uint32_t* in = bitmap->row(y);
        uint8_t* o = out.data() + size_t(y) * size_t(rowBytes);
        for (int32_t i = 0; i < rowBytes / 4; i++) {
            // The word 0xFF123456 becomes the bytes FF 12 34 56. Shifts keep this the same on
            // every machine.
            uint32_t w = in[i];
            o[i * 4] = uint8_t(w >> 24);
            o[i * 4 + 1] = uint8_t(w >> 16);
            o[i * 4 + 2] = uint8_t(w >> 8);
            o[i * 4 + 3] = uint8_t(w);
        }
    }
}

void recordFromBytes(UDIBitmap* bitmap, const uint8_t* bytes, size_t size)
{
    int32_t rowBytes = UDIBitmap::getRowBytes(bitmap);
    for (int32_t y = 0; y < bitmap->getHeight(); y++) {
        uint32_t* o = bitmap->row(y);
        for (int32_t i = 0; i < rowBytes / 4; i++) {
            size_t at = size_t(y) * size_t(rowBytes) + size_t(i) * 4;
            // Short data ends the copy at the last complete pixel; the words after it keep what
            // the bitmap already had.
            if (at + 4 > size)
                return;
            o[i] = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8
                   | bytes[at + 3];
        }
    }
}

} // namespace

bool writeBitmapRecord(FStream* stream, UDIBitmap* bitmap, float compressionLevel)
{
    if (!stream || !bitmap || !bitmap->getPixels())
        return false;
    bool ok = stream->writeInt32(bitmap->getWidth()) && stream->writeInt32(bitmap->getHeight())
              && stream->writeInt32(bitmap->getDepth());
    // The data size is not known until compression has finished, so the place of the length is
    // kept and a 0 holds it for now.
    int64_t lengthAt = stream->tell();
    ok = ok && stream->writeInt32(0);
    std::vector<uint8_t> data;
    recordToBytes(bitmap, data);
    bool compressed = false;
    if (ok && compressionLevel > 0) {
        auto* compressor = new FCompressionStream(stream);
        // The flag 1 goes out only once the compressor has started. If there is no engine or it
        // does not start, compressed stays false and the raw branch below writes flag 0 instead.
        if (compressor->getEngine() && compressor->beginCompress(compressionLevel)) {
            compressed = true;
            ok = stream->writeInt8u(1)
                 && compressor->writeRaw(data.data(), int64_t(data.size())) == int64_t(data.size());
        }
        // Finishes the compressed data.
        compressor->release();
    }
    if (ok && !compressed)
        ok = stream->writeInt8u(0) && stream->writeRaw(data.data(), int64_t(data.size())) == int64_t(data.size());
    // This must follow the compressor's release, or the last compressed bytes would land behind
    // the trailer.
    const uint8_t trailer[4] = {};
    ok = ok && stream->writeRaw(trailer, 4) == 4;
    int64_t end = stream->tell();
    if (!ok || end < 0)
        return false;
    // The length counts the bytes after the flag, trailer included.
    ok = stream->seek(lengthAt, kSeekSet) == lengthAt && stream->writeInt32(int32_t(end - lengthAt - 5));
    // The patch left the position inside the header; going back to the end lets the caller write
    // on behind the record.
    stream->seek(end, kSeekSet);
    return ok;
}

UDIBitmap* readBitmapRecord(FStream* stream)
{
    if (!stream)
        return nullptr;
    int32_t width = 0, height = 0, depth = 0, length = 0;
    uint8_t flag = 0;
    if (!stream->readInt32(width) || !stream->readInt32(height) || !stream->readInt32(depth)
        || !stream->readInt32(length) || !stream->readInt8u(flag))
        return nullptr;
    if (width <= 0 || height <= 0 || width > UDIBitmap::kMaxSide || height > UDIBitmap::kMaxSide || length < 0)
        return nullptr;
    // The bytes left in the stream are measured by a trip to its end and back, so a length larger
    // than the rest is refused before any buffer is sized by it.
    int64_t here = stream->tell();
    int64_t end = stream->seek(0, kSeekEnd);
    stream->seek(here, kSeekSet);
    if (here < 0 || end < here || length > end - here)
        return nullptr;
    // Raw data must hold every pixel; compressed data at least something.
    int64_t pixelBytes = int64_t((int64_t(width) * 4 + 63) / 64 * 64) * height;
    // Rows are rounded up to 64 bytes: a width of 17 gives 68, padded to 128. The sum is done in
    // 64 bits, so large sides do not overflow it.
    if (flag != 1 && length < pixelBytes)
        return nullptr;
    // The depth that was read does not matter here: the new bitmap is 32 deep in each case. From
    // here on, each failing exit must release it.
    auto* bitmap = new UDIBitmap(UPoint(width, height), 32);
    if (!bitmap->getPixels()) {
        bitmap->release();
        return nullptr;
    }
    size_t n = size_t(UDIBitmap::getRowBytes(bitmap)) * size_t(height);
    std::vector<uint8_t> data;
    if (flag == 1) {
        // Read no more than the bitmap holds: one byte beyond refuses the record.
        FStreamProxy window(stream, here, length);
        auto* decompressor = new FCompressionStream(&window);
        data.resize(n + 1);
        int64_t got = 0;
        if (decompressor->getEngine() && decompressor->beginDecompress(-1)) {
            while (got < int64_t(data.size())) {
                int64_t r = decompressor->readRaw(data.data() + got, int64_t(data.size()) - got);
                // A read error sets got to 0, which the check below refuses, while a plain end of
                // data keeps what came so far.
                if (r <= 0) {
                    if (r < 0)
                        got = 0;
                    break;
                }
                got += r;
            }
        }
        decompressor->release();
        // The decompressor may have stopped anywhere in the window; this puts the stream behind
        // the trailer, where the raw branch also ends by reading length bytes.
        stream->seek(here + length, kSeekSet);
        if (got <= 0 || size_t(got) > n) {
            bitmap->release();
            return nullptr;
        }
        data.resize(size_t(got));
    } else {
        data.resize(size_t(length));
        if (stream->readRaw(data.data(), length) != length) {
            bitmap->release();
            return nullptr;
        }
    }
    // Raw data is longer than the pixels because it still carries the trailer, so the size is cut
    // to n.
    recordFromBytes(bitmap, data.data(), std::min(data.size(), n));
    bitmap->markChanged(0);
    return bitmap;
}
