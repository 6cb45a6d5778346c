/*
 * Delivers sample frames from a position that moves on with each read. The readFrames16 and
 * readFramesFloat calls clamp the request to the sample's length, let the virtual ReadShorts or
 * ReadFloats fetch from the current position, and then advance by the frames obtained.
 * UsfStreamFile reads from a file descriptor and tracks where it stands so that consecutive reads
 * need no seek; UsfStreamDisk asks the importer instead. bind must come before openFile, which
 * checks the width and channels that bind sets.
 */
#include "sampler/import/core/usfstream.h"

#include "platform/fs/regularfile.h"
#include "platform/sys/byteorder.h"
#include "sampler/import/core/usfimportadv.h"
#include "sampler/import/model/usfsamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using platform::sys::loadLE24Signed;

constexpr float kUsfStreamShortScale = float(1.0 / 32767.0);
constexpr float kUsfStream24Scale = float(1.0 / 8388607.0);
// Samples of 3 bytes that fit the scratch block.
constexpr int64_t kUsfStreamPiece = 4096 / 3;

} // namespace

// Copies the sample's measures, so later changes to the sample don't reach the stream until it is
// bound again. A null sample leaves zero channels, which makes clampFrames answer 0.
void UsfStream::bind(UsfImportAdv* owner, UsfSamp* samp)
{
    importer = owner;
    sample = samp;
    position = 0;
    length = samp == nullptr ? 0 : samp->frameCount;
    channels = samp == nullptr ? 0 : samp->channels;
    bytesPerSample = samp == nullptr ? 0 : samp->bitsPerSample / 8;
}

int32_t UsfStream::advance(int32_t frames)
{
    position += frames;
    return frames;
}

void UsfStream::swap16(void* items, int32_t count)
{
    auto* p = static_cast<uint8_t*>(items);
    for (int32_t i = 0; i < count; ++i, p += 2)
        std::swap(p[0], p[1]);
}

int32_t UsfStream::swap32(void* items, int32_t count)
{
    auto* p = static_cast<uint8_t*>(items);
    for (int32_t i = 0; i < count; ++i, p += 4) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
    return count;
}

// With length 1000, position 900 and 200 frames asked, all 200 are cleared and 100 is answered, so
// the last 100 remain silence after the read. The sum is taken in 64 bits because position plus
// frames can exceed 32.
int32_t UsfStream::clampFrames(void* buffer, int32_t frames, int32_t valueBytes)
{
    if (frames <= 0 || channels <= 0 || buffer == nullptr)
        return 0;
    if (int64_t(position) + frames >= length) {
        std::memset(buffer, 0, static_cast<size_t>(int64_t(frames) * channels * valueBytes));
        int64_t left = int64_t(length) - position;
        if (left <= 0)
            return 0;
        frames = static_cast<int32_t>(left);
    }
    return frames;
}

int32_t UsfStream::readFrames16(int16_t* buffer, int32_t frames)
{
    frames = clampFrames(buffer, frames, 2);
    if (frames == 0)
        return 0;
    // The clamp turns the -1 of a stream that offers no shorts into 0, so the position can't move
    // backwards.
    int32_t n = std::clamp(ReadShorts(buffer, frames), 0, frames);
    position += n;
    return n;
}

int32_t UsfStream::readFramesFloat(float* buffer, int32_t frames)
{
    frames = clampFrames(buffer, frames, 4);
    if (frames == 0)
        return 0;
    int32_t n = ReadFloats(buffer, frames);
    // A negative answer means the stream has no float reader. The shorts are then read into the
    // first half of the same buffer and widened there.
    if (n < 0) {
        n = std::clamp(ReadShorts(reinterpret_cast<int16_t*>(buffer), frames), 0, frames);
        // In place from the last value down, so no value is overwritten unread.
        auto* bytes = reinterpret_cast<unsigned char*>(buffer);
        for (int64_t i = int64_t(n) * channels; i-- > 0;) {
            int16_t v;
            std::memcpy(&v, bytes + 2 * i, 2);
            float f = v * kUsfStreamShortScale;
            std::memcpy(bytes + 4 * i, &f, 4);
        }
        // After a short read the rest of the buffer may still hold the caller's old contents, so
        // it is set to silence.
        std::fill(buffer + int64_t(n) * channels, buffer + int64_t(frames) * channels, 0.0f);
    }
    n = std::clamp(n, 0, frames);
    position += n;
    return n;
}

UsfStreamFile::~UsfStreamFile()
{
    if (fd >= 0)
        ::close(fd);
}

bool UsfStreamFile::openFile(const char* path, int64_t offset)
{
    dataOffset = offset;
    filePosition = 0;
    if (fd >= 0)
        return true;
    if (path == nullptr || offset < 0 || (bytesPerSample != 2 && bytesPerSample != 3) || channels <= 0)
        return false;
    int descriptor = platform::fs::openRegularFile(path, O_RDONLY);
    if (descriptor < 0)
        return false;
    // Placing the file at the data start matches filePosition 0, so a first read from frame 0
    // needs no further seek. The descriptor is stored in fd only after this succeeds.
    if (::lseek(descriptor, offset, SEEK_SET) != offset) {
        ::close(descriptor);
        return false;
    }
    fd = descriptor;
    fileOffset = offset;
    if (bytesPerSample == 3)
        scratch = std::make_unique<uint8_t[]>(4096);
    return true;
}

int64_t UsfStreamFile::framesHeld() const
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    // A file of 1044 bytes with data at 44, 16-bit stereo, holds 1000 / 4 = 250 frames. A partial
    // frame at the end isn't counted.
    return std::max<int64_t>(int64_t(st.st_size) - dataOffset, 0) / (int64_t(bytesPerSample) * channels);
}

bool UsfStreamFile::follow()
{
    if (fd < 0)
        return false;
    // filePosition is the frame at which the descriptor stands, or -1 when unknown, which differs
    // from any valid position and so forces a seek.
    if (position != filePosition) {
        int64_t target = dataOffset + int64_t(position) * bytesPerSample * channels;
        ++seekCount;
        if (::lseek(fd, target, SEEK_SET) != target) {
            filePosition = -1;
            return false;
        }
        fileOffset = target;
        filePosition = position;
    }
    return true;
}

int64_t UsfStreamFile::readRaw(void* buffer, int64_t bytes)
{
    auto* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < bytes) {
        ssize_t n = ::read(fd, out + done, static_cast<size_t>(bytes - done));
        // An interrupted read is repeated and a partial one continued; end of file or another
        // error ends the loop with what was gathered.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    fileOffset += done;
    return done;
}

int64_t UsfStreamFile::readValues(void* buffer, int64_t bytes, int32_t valueBytes)
{
    int64_t got = readRaw(buffer, bytes);
    return got / valueBytes;
}

int32_t UsfStreamFile::ReadShorts(int16_t* buffer, int32_t frames)
{
    int64_t wanted = int64_t(frames) * channels;
    int64_t values = 0;
    if (frames > 0 && follow()) {
        if (bytesPerSample == 2) {
            values = readValues(buffer, wanted * 2, 2);
        } else {
            while (values < wanted) {
                int64_t piece = std::min(kUsfStreamPiece, wanted - values);
                int64_t got = readValues(scratch.get(), piece * 3, 3);
                for (int64_t i = 0; i < got; ++i) {
                    const uint8_t* p = scratch.get() + 3 * i;
                    // Keeps the upper two of the three little-endian bytes: 56 34 12 (hex) becomes
                    // 1234, with the lowest byte dropped rather than rounded.
                    buffer[values + i] = static_cast<int16_t>(p[1] | (p[2] << 8));
                }
                values += got;
                if (got < piece)
                    break;
            }
        }
    }
    return finish(buffer, values, wanted, frames, 2);
}

// Without a usable file this answers 0 through finish, not -1, so readFramesFloat doesn't go on to
// try ReadShorts.
int32_t UsfStreamFile::ReadFloats(float* buffer, int32_t frames)
{
    int64_t wanted = int64_t(frames) * channels;
    int64_t values = 0;
    if (frames > 0 && follow()) {
        auto* bytes = reinterpret_cast<unsigned char*>(buffer);
        if (bytesPerSample == 2) {
            // Read into the second half and widen forward: value i is read
            // before float i can reach it.
            unsigned char* half = bytes + wanted * 2;
            values = readValues(half, wanted * 2, 2);
            for (int64_t i = 0; i < values; ++i) {
                int16_t v;
                std::memcpy(&v, half + 2 * i, 2);
                float f = v * kUsfStreamShortScale;
                std::memcpy(bytes + 4 * i, &f, 4);
            }
        } else {
            while (values < wanted) {
                int64_t piece = std::min(kUsfStreamPiece, wanted - values);
                int64_t got = readValues(scratch.get(), piece * 3, 3);
                for (int64_t i = 0; i < got; ++i)
                    buffer[values + i] = static_cast<float>(loadLE24Signed(scratch.get() + 3 * i)) * kUsfStream24Scale;
                values += got;
                if (got < piece)
                    break;
            }
        }
    }
    return finish(buffer, values, wanted, frames, 4);
}

int32_t UsfStreamFile::finish(void* buffer, int64_t values, int64_t wanted, int32_t frames, int32_t valueBytes)
{
    // Seven stereo values make 3 whole frames; the odd seventh value is cleared along with the
    // rest.
    int64_t whole = channels > 0 ? values / channels : 0;
    // Only whole frames count; what was not read is silence.
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (wanted > whole * channels)
        std::memset(bytes + whole * channels * valueBytes, 0, static_cast<size_t>((wanted - whole * channels) * valueBytes));
    // After a short read the descriptor may stand inside a frame, so its place is marked unknown
    // and the next read seeks. After a full read it stands at position + frames, which is where
    // the caller's advance puts the stream.
    if (whole < frames || fileOffset != dataOffset + (int64_t(position) + frames) * bytesPerSample * channels)
        filePosition = -1;
    else
        filePosition = position + frames;
    return static_cast<int32_t>(whole);
}

// ReadFloats isn't overridden, so float reads reach this method through the fallback in
// readFramesFloat.
int32_t UsfStreamDisk::ReadShorts(int16_t* buffer, int32_t frames)
{
    if (importer == nullptr || frames <= 0)
        return 0;
    int32_t n = std::clamp(importer->ReadSampleData(sample, buffer, position, frames), 0, frames);
    std::fill(buffer + int64_t(n) * channels, buffer + int64_t(frames) * channels, int16_t(0));
    return n;
}
