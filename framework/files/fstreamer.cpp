/*
 * Turns typed values into fixed-width bytes and back, reversing them when the swap flag is set,
 * through raw calls that a subclass implements. Wide values pass through writeSwapped or
 * readSwapped, single bytes go straight to the raw call, and arrays repeat the typed call for each
 * element. FStreamBlockLength adds seek and tell to patch or skip a length, in pairs of begin and
 * end. IBStreamer supplies the raw calls by forwarding them to an IBStream.
 */
#include "framework/files/fstreamer.h"

#include <cstring>

namespace {

void reverseBytes(uint8_t* bytes, int32_t size)
{
    // Swaps the ends inward: for size 4, bytes 0 and 3, then 1 and 2.
    for (int32_t i = 0, j = size - 1; i < j; ++i, --j) {
        uint8_t t = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = t;
    }
}

} // namespace

bool FStreamer::writeSwapped(const void* value, int32_t size)
{
    // The caller's value is const, so the reversal works on a copy. Eight bytes fit the widest
    // type passed in; a wider one would need a larger array.
    uint8_t local[8];
    memcpy(local, value, size_t(size));
    if (byteSwap)
        reverseBytes(local, size);
    return writeRaw(local, size) == size;
}

bool FStreamer::readSwapped(void* value, int32_t size)
{
    if (readRaw(value, size) != size) {
        // A short read may have filled part of the value; clearing it keeps callers from seeing a
        // mix of old and new bytes.
        memset(value, 0, size_t(size));
        return false;
    }
    if (byteSwap)
        reverseBytes(static_cast<uint8_t*>(value), size);
    return true;
}

bool FStreamer::writeInt8(int8_t value)
{
    return writeRaw(&value, 1) == 1;
}

bool FStreamer::readInt8(int8_t& value)
{
    int8_t local;
    if (readRaw(&local, 1) != 1)
        return false;
    value = local;
    return true;
}

bool FStreamer::writeInt8u(uint8_t value)
{
    return writeRaw(&value, 1) == 1;
}

bool FStreamer::readInt8u(uint8_t& value)
{
    uint8_t local;
    if (readRaw(&local, 1) != 1)
        return false;
    value = local;
    return true;
}

bool FStreamer::writeInt16(int16_t value) { return writeSwapped(&value, 2); }
bool FStreamer::readInt16(int16_t& value) { return readSwapped(&value, 2); }
bool FStreamer::writeInt16u(uint16_t value) { return writeSwapped(&value, 2); }
bool FStreamer::readInt16u(uint16_t& value) { return readSwapped(&value, 2); }
bool FStreamer::writeInt32(int32_t value) { return writeSwapped(&value, 4); }
bool FStreamer::readInt32(int32_t& value) { return readSwapped(&value, 4); }
bool FStreamer::writeInt32u(uint32_t value) { return writeSwapped(&value, 4); }
bool FStreamer::readInt32u(uint32_t& value) { return readSwapped(&value, 4); }
bool FStreamer::writeInt64(int64_t value) { return writeSwapped(&value, 8); }
bool FStreamer::readInt64(int64_t& value) { return readSwapped(&value, 8); }
bool FStreamer::writeInt64u(uint64_t value) { return writeSwapped(&value, 8); }
bool FStreamer::readInt64u(uint64_t& value) { return readSwapped(&value, 8); }
bool FStreamer::writeFloat(float value) { return writeSwapped(&value, 4); }
bool FStreamer::readFloat(float& value) { return readSwapped(&value, 4); }
bool FStreamer::writeDouble(double value) { return writeSwapped(&value, 8); }
bool FStreamer::readDouble(double& value) { return readSwapped(&value, 8); }

bool FStreamer::writeBool(bool value)
{
    int16_t v = value ? 1 : 0;
    return writeSwapped(&v, 2);
}

bool FStreamer::readBool(bool& value)
{
    int16_t v;
    bool ok = readSwapped(&v, 2);
    // Any nonzero pattern is true in either byte order, and a failed read gives false.
    value = ok && v != 0;
    return ok;
}

namespace {

// Stops at the first element that fails, so the elements before it have already been moved.
template <class T, class Op>
bool forEachElement(T* values, int32_t count, Op op)
{
    for (int32_t i = 0; i < count; ++i)
        if (!op(values[i]))
            return false;
    return true;
}

} // namespace

// Defines the write and read pair for one type. Going through the typed call swaps each element on
// its own; one raw call for the whole array would bypass the swap flag.
#define FSTREAMER_ARRAY(Name, Type)                                                                                  \
    bool FStreamer::write##Name##Array(const Type* values, int32_t count)                                          \
    {                                                                                                              \
        return forEachElement(values, count, [this](const Type& v) { return write##Name(v); });                    \
    }                                                                                                              \
    bool FStreamer::read##Name##Array(Type* values, int32_t count)                                                 \
    {                                                                                                              \
        return forEachElement(values, count, [this](Type& v) { return read##Name(v); });                           \
    }

FSTREAMER_ARRAY(Int16, int16_t)
FSTREAMER_ARRAY(Int16u, uint16_t)
FSTREAMER_ARRAY(Int32, int32_t)
FSTREAMER_ARRAY(Int32u, uint32_t)
FSTREAMER_ARRAY(Float, float)
FSTREAMER_ARRAY(Int64, int64_t)
FSTREAMER_ARRAY(Int64u, uint64_t)
FSTREAMER_ARRAY(Double, double)

#undef FSTREAMER_ARRAY

int64_t FStreamBlockLength::beginWrite()
{
    // Remembers where the length belongs. Four zero bytes look the same in either byte order, so
    // they can be written raw.
    savedPosition = streamer.tell();
    static const uint8_t zero[4] = {};
    return streamer.writeRaw(zero, 4);
}

int32_t FStreamBlockLength::endWrite()
{
    if (savedPosition < 0)
        return 0;
    // Has to be called with the stream at the end of the block. With the length at 100 and 20
    // bytes of content, end is 124 and the length 124 - 100 - 4 = 20.
    int64_t end = streamer.tell();
    streamer.seek(savedPosition, kSeekSet);
    int32_t length = int32_t(end - savedPosition - 4);
    streamer.writeInt32(length);
    streamer.seek(end, kSeekSet);
    return length;
}

int32_t FStreamBlockLength::beginRead()
{
    int64_t start = streamer.tell();
    int32_t length = 0;
    streamer.readInt32(length);
    // The position behind the block: start 100 and length 20 give 124. The sum is unsigned, so the
    // target never lies before start.
    savedPosition = start + int64_t(uint32_t(4 + uint32_t(length)));
    return length;
}

void FStreamBlockLength::endRead()
{
    // Seeks to the absolute end, so it does not matter how much of the block was read. Without
    // beginRead the position is still -1 and nothing moves.
    if (savedPosition >= 0)
        streamer.seek(savedPosition, kSeekSet);
}

int64_t IBStreamer::readRaw(void* buffer, int64_t n)
{
    // Starts at 0 because the stream may leave the count alone when it fails, as FStream::read
    // does; a null stream also gives 0.
    int32_t count = 0;
    if (stream)
        stream->read(buffer, int32_t(n), &count);
    return count;
}

int64_t IBStreamer::writeRaw(const void* buffer, int64_t n)
{
    // FStream::write reports no count for a short write, so over such a stream a partial write
    // shows up here as 0.
    int32_t count = 0;
    if (stream)
        stream->write(buffer, int32_t(n), &count);
    return count;
}

int64_t IBStreamer::seek(int64_t pos, int32_t mode)
{
    // Stays -1, the sign of failure, when there is no stream.
    int64_t result = -1;
    if (stream)
        stream->seek(pos, mode, &result);
    return result;
}

int64_t IBStreamer::tell()
{
    int64_t pos = 0;
    if (stream)
        stream->tell(&pos);
    return pos;
}
