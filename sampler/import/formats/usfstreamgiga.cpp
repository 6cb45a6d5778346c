/*
 * Delivers frames of a sample either from plain 16- or 24-bit data or by decoding compressed
 * blocks. openFile must succeed first and needs channels and bytesPerSample already set; a block
 * size of zero selects plain data. Reads begin at position, which this code does not advance, and
 * fileFrame tells which frame the file stands at. When the two differ, plain data is reached by a
 * seek and block data by decoding forward.
 */
#include "sampler/import/formats/usfstreamgiga.h"

#include "platform/fs/regularfile.h"
#include "platform/sys/byteorder.h"

#include <algorithm>
#include <cstring>

namespace {

using platform::sys::loadLE16;
using platform::sys::loadLE24Signed;

constexpr float kGigaShortScale = float(1.0 / 32767.0);
constexpr float kGiga24Scale = float(1.0 / 8388607.0);
// The number of whole 24-bit values that fit the conversion buffer.
constexpr int64_t kGigaPiece = UsfStreamGiga::kConvertBytes / 3;

} // namespace

UsfStreamGiga::~UsfStreamGiga()
{
    if (file != nullptr)
        std::fclose(file);
}

bool UsfStreamGiga::openFile(const char* path, int64_t offset, int32_t frames)
{
    dataOffset = offset;
    blockSize = frames;
    fileFrame = 0;
    bytesLeft = 0;
    broken = false;
    if (blockSize < 0 || offset < 0 || channels <= 0)
        return false;
    // Block decoding keeps state for two channels at most. Plain data may have more, but only 2 or
    // 3 bytes per value.
    if (blockSize > 0 ? channels > 2 : bytesPerSample != 2 && bytesPerSample != 3)
        return false;
    // A file already open is kept and path is not looked at; the call then only moves to the new
    // offset.
    if (file == nullptr) {
        if (path == nullptr)
            return false;
        file = platform::fs::openRegularFileForReading(path);
        if (file == nullptr)
            return false;
    }
    // Plain 16-bit data goes straight into the caller's buffer and needs no conversion buffer.
    if (!convert && (bytesPerSample == 3 || blockSize > 0))
        convert = std::make_unique<uint8_t[]>(kConvertBytes);
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

// In 24-bit stereo, frame 100 lies 600 bytes past dataOffset. After a short read fileFrame is -1,
// which matches no valid position and so forces a seek here.
bool UsfStreamGiga::followPlain()
{
    if (position != fileFrame) {
        int64_t target = dataOffset + int64_t(position) * bytesPerSample * channels;
        if (std::fseek(file, static_cast<long>(target), SEEK_SET) != 0)
            return false;
        fileFrame = position;
    }
    return true;
}

int32_t UsfStreamGiga::ReadShorts(int16_t* buffer, int32_t frames)
{
    if (file == nullptr || buffer == nullptr || frames <= 0)
        return 0;
    if (blockSize > 0) {
        if (position != fileFrame) {
            // Reaching another frame means decoding forward from the start.
            if (position < fileFrame && !rewind())
                return 0;
            // Skipped frames are decoded into the conversion buffer and dropped, because
            // compressed values build on the ones before them. With fileFrame at 800, a read at
            // 500 rewinds and discards 500 frames first.
            auto* scratch = reinterpret_cast<int16_t*>(convert.get());
            int32_t perPiece = kConvertBytes / (2 * channels);
            while (fileFrame < position) {
                int32_t n = decode(scratch, static_cast<int32_t>(std::min<int64_t>(perPiece, position - fileFrame)));
                if (n == 0)
                    return 0;
                fileFrame += n;
            }
        }
        int32_t n = decode(buffer, frames);
        fileFrame += n;
        return n;
    }
    if (!followPlain())
        return 0;
    int64_t wanted = int64_t(frames) * channels;
    int64_t values = 0;
    if (bytesPerSample == 2) {
        values = static_cast<int64_t>(std::fread(buffer, 2, static_cast<size_t>(wanted), file));
    } else {
        while (values < wanted) {
            int64_t piece = std::min(kGigaPiece, wanted - values);
            auto got = static_cast<int64_t>(std::fread(convert.get(), 3, static_cast<size_t>(piece), file));
            for (int64_t i = 0; i < got; ++i) {
                const uint8_t* p = convert.get() + 3 * i;
                // Keeps the upper two of three bytes, without rounding: 56 34 12 becomes 0x1234.
                buffer[values + i] = int16_t(loadLE16(p + 1));
            }
            values += got;
            if (got < piece)
                break;
        }
    }
    // Values of an incomplete last frame are not reported.
    int32_t whole = static_cast<int32_t>(values / channels);
    // A short read leaves the file somewhere inside a frame.
    fileFrame = whole < frames ? -1 : position + frames;
    return whole;
}

// Answers -1 for block data, which is served only by ReadShorts; 0 means nothing was read.
int32_t UsfStreamGiga::ReadFloats(float* buffer, int32_t frames)
{
    if (blockSize > 0)
        return -1;
    if (file == nullptr || buffer == nullptr || frames <= 0 || !followPlain())
        return 0;
    int64_t wanted = int64_t(frames) * channels;
    int64_t values = 0;
    if (bytesPerSample == 2) {
        // Into the upper half, widened first to last: value i is read before
        // float i overwrites it.
        auto* bytes = reinterpret_cast<unsigned char*>(buffer);
        // For 4 values the shorts fill bytes 8 to 15 of the 16. Float 0 takes bytes 0 to 3, and
        // float 3 overwrites only shorts already read.
        unsigned char* half = bytes + wanted * 2;
        values = static_cast<int64_t>(std::fread(half, 2, static_cast<size_t>(wanted), file));
        for (int64_t i = 0; i < values; ++i) {
            int16_t v;
            std::memcpy(&v, half + 2 * i, 2);
            float f = v * kGigaShortScale;
            std::memcpy(bytes + 4 * i, &f, 4);
        }
    } else {
        while (values < wanted) {
            int64_t piece = std::min(kGigaPiece, wanted - values);
            auto got = static_cast<int64_t>(std::fread(convert.get(), 3, static_cast<size_t>(piece), file));
            for (int64_t i = 0; i < got; ++i)
                buffer[values + i] = static_cast<float>(loadLE24Signed(convert.get() + 3 * i)) * kGiga24Scale;
            values += got;
            if (got < piece)
                break;
        }
    }
    int32_t whole = static_cast<int32_t>(values / channels);
    fileFrame = whole < frames ? -1 : position + frames;
    return whole;
}

// value and negDiff need no reset, since the next block header reloads them for each compressed
// channel.
bool UsfStreamGiga::rewind()
{
    bytesLeft = 0;
    broken = false;
    fileFrame = 0;
    return std::fseek(file, static_cast<long>(dataOffset), SEEK_SET) == 0;
}

// A block starts with one mode byte per channel, followed by a start value and difference for each
// compressed channel. The body is loaded whole, and a body cut by the end of the file is still
// used.
bool UsfStreamGiga::readBlockHeader()
{
    blockMode = 0;
    uint8_t modes[2] = {};
    if (std::fread(modes, 1, static_cast<size_t>(channels), file) != static_cast<size_t>(channels))
        return false;
    for (int32_t c = 0; c < channels; ++c) {
        compressed[c] = modes[c] != 0 ? 1 : 0;
        if (compressed[c] == 0)
            continue;
        uint8_t pair[4];
        if (std::fread(pair, 1, 4, file) != 4)
            return false;
        value[c] = int16_t(loadLE16(pair));
        negDiff[c] = int16_t(loadLE16(pair + 2));
        // Gives 1 for the first channel, 2 for the second and 3 for both.
        blockMode += c + 1;
    }
    // The widths computed here and in decode subtract both flags, so the unused one must be 0 in
    // mono.
    if (channels == 1)
        compressed[1] = 0;
    // A compressed value takes one byte, a plain one two. Stereo with one compressed channel takes
    // 3 bytes a frame, so 256 frames need 768.
    int64_t bytes = int64_t(2 * channels - compressed[0] - compressed[1]) * blockSize;
    if (bytes > kBlockBytes) {
        broken = true;
        return false;
    }
    bytesLeft = static_cast<int32_t>(std::fread(block, 1, static_cast<size_t>(bytes), file));
    readPointer = block;
    return bytesLeft > 0;
}

// The difference is kept negated, hence the subtractions. From value 100 and negDiff 5, a byte of
// 2 gives negDiff 3 and value 97. Results wrap at 16 bits.
int16_t UsfStreamGiga::decodeByte(int32_t channel)
{
    auto c = static_cast<int8_t>(*readPointer++);
    // The first difference grows by c, the value by the first difference.
    negDiff[channel] = static_cast<int16_t>(uint16_t(negDiff[channel]) - uint16_t(c));
    value[channel] = static_cast<int16_t>(uint16_t(value[channel]) - uint16_t(negDiff[channel]));
    return value[channel];
}

int16_t UsfStreamGiga::takeShort()
{
    auto v = int16_t(loadLE16(readPointer));
    readPointer += 2;
    return v;
}

// A call may end inside a block; readPointer and bytesLeft let the next one go on from there.
// Fewer frames than asked for means the data ended or a block was refused.
int32_t UsfStreamGiga::decode(int16_t* out, int32_t frames)
{
    int32_t done = 0;
    while (done < frames && !broken) {
        if (bytesLeft == 0 && !readBlockHeader())
            break;
        int32_t wanted = frames - done;
        int32_t width = 2 * channels - compressed[0] - compressed[1];
        // Counting whole frames only keeps decodeByte and takeShort, which check nothing, inside
        // the loaded bytes.
        int32_t n = std::min(wanted, bytesLeft / width);
        if (n == 0) {
            // A stray byte at the end of a block carries no frame.
            bytesLeft = 0;
            continue;
        }
        int16_t* o = out + int64_t(done) * channels;
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t c = 0; c < channels; ++c)
                *o++ = compressed[c] != 0 ? decodeByte(c) : takeShort();
        }
        bytesLeft -= n * width;
        done += n;
    }
    return done;
}
