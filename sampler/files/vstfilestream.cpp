/*
 * Puts typed, byte-order-aware reads and writes, a read-ahead buffer and size-framed chunks on top
 * of a native stream obtained from the file system. Typed calls go through the swap helpers to the
 * general read and write, which keep the buffer and the native position in step. While bytes are
 * buffered, the native stream stands ahead of the caller, so the logical position is the native
 * position minus the buffered count. Writing, resizing and most seeks therefore drop the buffer
 * and reposition first. The chunk class uses only the stream's public calls, and its begin call
 * must come before its end or skip call.
 */
#include "sampler/files/vstfilestream.h"

#include "sampler/files/vstfilesystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void vstFileStreamReverse(uint8_t* bytes, int32_t size)
{
    std::reverse(bytes, bytes + size);
}

// The overload is picked by the width of the word, so a float or double field is swapped as plain
// integer bits.
uint16_t vstFileStreamByteSwap(uint16_t v) { return __builtin_bswap16(v); }
uint32_t vstFileStreamByteSwap(uint32_t v) { return __builtin_bswap32(v); }
uint64_t vstFileStreamByteSwap(uint64_t v) { return __builtin_bswap64(v); }

// A value of a width the readers use, moved as one word: banks read it for
// each of their zones' hundreds of fields.
template <typename Bits>
void vstFileStreamMove(void* to, const uint8_t* from, bool swap)
{
    Bits bits;
    // Copying through a local word lets source and target have any alignment and type.
    memcpy(&bits, from, sizeof bits);
    if (swap)
        bits = vstFileStreamByteSwap(bits);
    memcpy(to, &bits, sizeof bits);
}

} // namespace

VstFileStream::VstFileStream(const VstPath* p)
{
    if (p)
        path.setPath(p->getCString());
}

VstFileStream::~VstFileStream()
{
    delete native;
    free(readBuffer);
}

void VstFileStream::setPath(const VstPath* other)
{
    if (other)
        path.setPath(other->getCString());
}

bool VstFileStream::open(int32_t mode)
{
    // A stream that is already open keeps its native stream, and the new mode is ignored.
    if (!native)
        native = vstFileSystem()->openStream(*this, mode);
    buffered = 0;
    return native != nullptr;
}

bool VstFileStream::close()
{
    bool ok = true;
    if (native) {
        ok = native->close(true);
        delete native;
        native = nullptr;
    }
    // Only the count is cleared; the buffer memory stays, so a stream opened again is still
    // buffered.
    buffered = 0;
    return ok;
}

void VstFileStream::discard()
{
    if (native) {
        // False tells the native stream to drop a content being saved, where close() passes true
        // to keep it.
        native->close(false);
        delete native;
        native = nullptr;
    }
    buffered = 0;
}

int64_t VstFileStream::tell()
{
    if (!native)
        return -1;
    int64_t at = native->tell();
    // With the native stream at 65536 and 65000 bytes unread, the caller is at 536. A negative
    // native answer passes through unchanged.
    return at < 0 ? at : at - buffered;
}

void VstFileStream::rewind()
{
    buffered = 0;
    if (native)
        native->rewind();
}

// Works out the absolute target first, so that a short forward skip needs no native seek. With the
// native stream at 65536 and 65000 bytes buffered, seek(100, 1) gives target 636 and leaves 64900
// buffered. A target before the logical position, or an unknown whence, falls through to the
// native seek.
int64_t VstFileStream::seek(int64_t offset, int32_t whence)
{
    if (!native)
        return -1;
    if (buffered > 0) {
        int64_t nativeAt = native->tell();
        int64_t logical = nativeAt - buffered;
        int64_t target = -1;
        if (whence == 0)
            target = offset;
        else if (whence == 1)
            target = logical + offset;
        else if (whence == 2)
            target = native->getSize() + offset;
        // Inside the buffered bytes ahead: only the count changes.
        if (nativeAt >= 0 && target >= logical && target <= nativeAt) {
            buffered = nativeAt - target;
            return target;
        }
        buffered = 0;
        // The native stream would add the offset to its own position, which is ahead, so a
        // relative seek first brings it back to the logical one.
        if (whence == 1) {
            if (native->seek(logical, 0) < 0)
                return -1;
        }
    }
    return native->seek(offset, whence);
}

bool VstFileStream::flush()
{
    buffered = 0;
    return native && native->flush();
}

bool VstFileStream::setSize(int64_t size)
{
    if (!native)
        return false;
    // The buffered bytes may lie beyond the new end.
    if (buffered > 0) {
        // Take the position before clearing the count, since tell() subtracts it.
        int64_t logical = tell();
        buffered = 0;
        native->seek(logical, 0);
    }
    return native->setSize(size);
}

int64_t VstFileStream::getSize()
{
    return native ? native->getSize() : 0;
}

int64_t VstFileStream::writeString(const char* text, bool withNul)
{
    if (!text)
        return 0;
    int64_t n = int64_t(strlen(text)) + (withNul ? 1 : 0);
    int64_t done = write(text, n);
    return done < 0 ? 0 : done;
}

int64_t VstFileStream::writeItems(const void* data, int64_t itemSize, int64_t count)
{
    // The division catches a product that would overflow: with 8-byte items, a count of 2^60 is
    // refused.
    if (itemSize <= 0 || count <= 0 || count > INT64_MAX / itemSize)
        return 0;
    int64_t done = write(data, itemSize * count);
    return done < 0 ? 0 : done;
}

bool VstFileStream::writeBytes(const void* data, int64_t count)
{
    // A count of 0 succeeds on an open stream but fails on a closed one, where write answers -1.
    return count >= 0 && write(data, count) == count;
}

// Size must be at most 8, the length of the local array. The flag reverses the host's bytes, so on
// a little-endian host the int32 value 1 is written as 00 00 00 01.
bool VstFileStream::writeSwapped(const void* value, int32_t size)
{
    uint8_t bytes[8];
    memcpy(bytes, value, size_t(size));
    if (bigEndian)
        vstFileStreamReverse(bytes, size);
    return write(bytes, size) == size;
}

bool VstFileStream::readSwapped(void* value, int32_t size)
{
    uint8_t bytes[8];
    // A value that straddles the end of the buffered bytes takes the slower read(), which refills
    // in the middle of it.
    if (readBuffer && buffered >= size) {
        // Within the read buffer: no call on the native stream.
        memcpy(bytes, readBuffer + (kReadBufferSize - buffered), size_t(size));
        buffered -= size;
    } else if (read(bytes, size) != size) {
        return false;
    }
    switch (size) {
    case 2:
        vstFileStreamMove<uint16_t>(value, bytes, bigEndian);
        break;
    case 4:
        vstFileStreamMove<uint32_t>(value, bytes, bigEndian);
        break;
    case 8:
        vstFileStreamMove<uint64_t>(value, bytes, bigEndian);
        break;
    default:
        if (bigEndian)
            vstFileStreamReverse(bytes, size);
        memcpy(value, bytes, size_t(size));
    }
    return true;
}

bool VstFileStream::writeInt64(int64_t value)
{
    return writeSwapped(&value, 8);
}

bool VstFileStream::writeInt32(int32_t value)
{
    return writeSwapped(&value, 4);
}

bool VstFileStream::writeUInt32(uint32_t value)
{
    return writeSwapped(&value, 4);
}

bool VstFileStream::writeInt16(int16_t value)
{
    return writeSwapped(&value, 2);
}

bool VstFileStream::writeUInt16(uint16_t value)
{
    return writeSwapped(&value, 2);
}

bool VstFileStream::writeFloat(float value)
{
    return writeSwapped(&value, 4);
}

bool VstFileStream::writeDouble(double value)
{
    return writeSwapped(&value, 8);
}

bool VstFileStream::writeLine(const char* text)
{
    // Null text gives an empty line.
    if (text)
        writeString(text, false);
    return write("\n", 1) == 1;
}

int32_t VstFileStream::readLine(char* buffer, int32_t max)
{
    if (!buffer || max <= 0)
        return 0;
    int32_t n = 0;
    // One place is kept for the terminator. With max 4, "abcdef" comes back as "abc" and then
    // "def" on the next call.
    while (n < max - 1) {
        char c;
        if (read(&c, 1) != 1 || c == 0 || c == '\n' || c == '\r')
            break;
        buffer[n++] = c;
    }
    buffer[n] = 0;
    return n;
}

int64_t VstFileStream::readItems(void* data, int64_t itemSize, int64_t count)
{
    if (itemSize <= 0 || count <= 0 || count > INT64_MAX / itemSize)
        return 0;
    int64_t done = read(data, itemSize * count);
    return done < 0 ? 0 : done;
}

bool VstFileStream::readBytes(void* data, int64_t count)
{
    return count >= 0 && read(data, count) == count;
}

bool VstFileStream::writeInt8(int8_t value)
{
    return write(&value, 1) == 1;
}

bool VstFileStream::readInt8(int8_t& value)
{
    return read(&value, 1) == 1;
}

bool VstFileStream::writeUInt8(uint8_t value)
{
    return write(&value, 1) == 1;
}

bool VstFileStream::readUInt8(uint8_t& value)
{
    return read(&value, 1) == 1;
}

bool VstFileStream::readChar(char& value)
{
    // Reading into a local leaves the caller's value untouched on failure.
    int8_t v;
    if (!readInt8(v))
        return false;
    value = char(v);
    return true;
}

bool VstFileStream::readBool(bool& value)
{
    uint8_t v;
    if (!readUInt8(v))
        return false;
    value = v != 0;
    return true;
}

bool VstFileStream::readInt64(int64_t& value)
{
    return readSwapped(&value, 8);
}

bool VstFileStream::readInt32(int32_t& value)
{
    return readSwapped(&value, 4);
}

bool VstFileStream::readUInt32(uint32_t& value)
{
    return readSwapped(&value, 4);
}

bool VstFileStream::readInt16(int16_t& value)
{
    return readSwapped(&value, 2);
}

bool VstFileStream::readUInt16(uint16_t& value)
{
    return readSwapped(&value, 2);
}

bool VstFileStream::readFloat(float& value)
{
    return readSwapped(&value, 4);
}

bool VstFileStream::readDouble(double& value)
{
    return readSwapped(&value, 8);
}

bool VstFileStream::readLineOk(char* buffer, int32_t max)
{
    // An empty line gives false, just as the end of the stream does.
    return readLine(buffer, max) > 0;
}

// Unread bytes are held at the tail of the buffer, so the next one is at kReadBufferSize -
// buffered and one counter is enough. The loop drains them, then either refills or reads directly.
int64_t VstFileStream::read(void* data, int64_t count)
{
    if (!native)
        return 0;
    if (!readBuffer)
        return native->read(data, count);
    auto* out = static_cast<uint8_t*>(data);
    int64_t done = 0;
    while (done < count) {
        if (buffered > 0) {
            int64_t n = std::min(count - done, buffered);
            memcpy(out + done, readBuffer + (kReadBufferSize - buffered), size_t(n));
            buffered -= n;
            done += n;
            continue;
        }
        int64_t wanted = count - done;
        // The buffer is empty here, so the native position is the logical one and a large
        // remainder can go straight to the caller. With 100 bytes buffered, a request for 70000
        // copies 100 and reads 69900 directly.
        if (wanted > kReadBufferSize) {
            int64_t n = native->read(out + done, wanted);
            return n > 0 ? done + n : done;
        }
        int64_t size = native->getSize();
        int64_t at = native->tell();
        // Near the end of the file the refill is shorter: 100 bytes left go to offsets 65436 to
        // 65535 of the buffer.
        int64_t n = std::min(size - at, kReadBufferSize);
        if (n <= 0)
            return 0;
        int64_t got = native->read(readBuffer + (kReadBufferSize - n), n);
        if (got != n)
            return 0;
        buffered = n;
    }
    return done;
}

int64_t VstFileStream::write(const void* data, int64_t count)
{
    if (!native)
        return -1;
    if (buffered > 0) {
        // The native stream stands ahead of the logical position.
        int64_t logical = tell();
        buffered = 0;
        native->seek(logical, 0);
    }
    return native->write(data, count);
}

void VstFileStream::dropReadBuffers()
{
    // First our own buffer, which moves the native stream back to the logical position, then the
    // native one.
    setBuffered(false);
    if (native)
        native->dropReadBuffer();
}

void VstFileStream::setBuffered(bool on)
{
    // Unread bytes are about to be lost, so the native stream returns to the caller's position.
    // This also applies when buffering is switched on again, where the existing memory is reused.
    if (buffered > 0 && native) {
        int64_t logical = tell();
        native->seek(logical, 0);
    }
    buffered = 0;
    if (on && !readBuffer) {
        readBuffer = static_cast<uint8_t*>(calloc(size_t(kReadBufferSize), 1));
        if (!readBuffer)
            throw std::bad_alloc();
    } else if (!on) {
        free(readBuffer);
        readBuffer = nullptr;
    }
}

bool VstChunk::beginWrite()
{
    // While writing, mark is the position of the size field; after beginRead it is the end of the
    // body instead.
    mark = stream.tell();
    if (mark < 0)
        return false;
    return stream.writeInt32(0);
}

int32_t VstChunk::endWrite()
{
    if (mark < 0)
        return 0;
    int64_t end = stream.tell();
    // The 4 is the size field itself. With the field at 4 and the end at 18, the body is 10 bytes.
    int64_t size = end - mark - 4;
    if (end < 0 || size < 0 || size > INT32_MAX)
        return 0;
    stream.seek(mark, 0);
    bool ok = stream.writeInt32(int32_t(size));
    // Back to the end, so that whatever is written next follows the body.
    stream.seek(end, 0);
    mark = -1;
    return ok ? int32_t(size) : 0;
}

bool VstChunk::beginRead()
{
    int64_t at = stream.tell();
    int32_t size;
    if (at < 0 || !stream.readInt32(size) || size < 0) {
        mark = -1;
        return false;
    }
    // Summed in 64 bits, so a huge stored size cannot wrap past the check against the stream's
    // size.
    int64_t end = at + 4 + int64_t(size);
    if (end > stream.getSize()) {
        mark = -1;
        return false;
    }
    mark = end;
    return true;
}

bool VstChunk::skipToEnd()
{
    // An absolute seek, so it also brings back a reader that went beyond the body.
    return mark >= 0 && stream.seek(mark, 0) == mark;
}

int64_t VstChunk::remaining()
{
    int64_t at = stream.tell();
    // Gives 0 without a valid mark, on a closed stream, or once the position has passed the end.
    return mark >= 0 && at >= 0 && at <= mark ? mark - at : 0;
}
