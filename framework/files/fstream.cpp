/*
 * Builds copying, comparison, length-prefixed strings and text lines on the raw calls a subclass
 * supplies, and adapts those calls to the result codes of IBStream. Most operations start at the
 * current position and move it, so calls have to follow the order of the data; copyFrom and
 * isSameContent go back to the start first. Their block loops take a short count as the end of the
 * content. The file type is a separate object, created on demand and released with the stream.
 */
#include "framework/files/fstream.h"

#include "framework/base/cmbuffer.h"
#include "framework/files/ffilestream.h"
#include "framework/files/ffiletype.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

CM_IMPLEMENT_CLASS_ABSTRACT(FStream, CmObject)

FStream::FStream() = default;

FStream::FStream(const FStream& other)
    : IBStream()
    , CmObject(other)
    , FStreamer(other)
{
    // Each stream releases its file type in the destructor, so a copy needs an object of its own
    // instead of the same pointer.
    if (other.fileType)
        fileType = new FFileType(*other.fileType);
}

FStream::~FStream()
{
    if (fileType)
        fileType->release();
}

int32_t FStream::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IBStream::iid) {
        addRef();
        *obj = static_cast<IBStream*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

FFileType& FStream::getFileType() const
{
    // Merely asking creates the object, so hasFileType answers true from then on.
    if (!fileType)
        fileType = new FFileType;
    return *fileType;
}

void FStream::setFileType(const FFileType& type)
{
    getFileType().assign(type);
}

bool FStream::copyTo(FStream* destination)
{
    return destination && destination->copyFrom(this);
}

bool FStream::copyFrom(FStream* source)
{
    if (!source)
        return false;
    // Only the source goes back to its start; the content lands at this stream's current position.
    if (source->tell() != 0)
        source->rewind();
    uint8_t block[kCopyBlockSize];
    for (;;) {
        int32_t count = int32_t(source->readRaw(block, kCopyBlockSize));
        // A failed read is not the end of the content.
        if (count < 0)
            return false;
        if (count > 0 && writeRaw(block, count) < count)
            return false;
        // A short block ends the copy: 2500 bytes arrive as 1024, 1024 and 452, while 2048 bytes
        // need a third read that gives 0.
        if (count < kCopyBlockSize) {
            // A file handle answers a failed read with a short count and
            // records the error.
            auto* file = cmCast<FFileStream>(source);
            return !(file && file->hasError());
        }
    }
}

bool FStream::copyBytesFrom(FStream* source, uint32_t n)
{
    if (!source)
        return false;
    uint8_t block[kCopyBlockSize];
    while (n > 0) {
        // For n = 2500 the chunks are 1024, 1024 and 452. The exact size matters, since bytes read
        // beyond n would be lost to the source's next reader. On failure the chunks already
        // written stay written.
        int64_t chunk = n < uint32_t(kCopyBlockSize) ? n : kCopyBlockSize;
        if (source->readRaw(block, chunk) != chunk)
            return false;
        if (writeRaw(block, chunk) != chunk)
            return false;
        n -= uint32_t(chunk);
    }
    return true;
}

bool FStream::copyBytesTo(FStream* destination, uint32_t n)
{
    return destination && destination->copyBytesFrom(this, n);
}

bool FStream::isSameContent(FStream* other)
{
    if (!other)
        return false;
    if (tell() != 0)
        rewind();
    if (other->tell() != 0)
        other->rewind();
    uint8_t a[kCopyBlockSize];
    uint8_t b[kCopyBlockSize];
    for (;;) {
        int64_t na = readRaw(a, kCopyBlockSize);
        int64_t nb = other->readRaw(b, kCopyBlockSize);
        if (na < 0)
            na = 0;
        if (nb < 0)
            nb = 0;
        // Different counts settle the answer before memcmp runs, so only bytes that both reads
        // filled are compared.
        if (na != nb || memcmp(a, b, size_t(na)) != 0)
            return false;
        if (na < kCopyBlockSize)
            return true;
    }
}

bool FStream::writeString(const char* text)
{
    // Null and empty text stay distinct: null is the length 0 alone, "" is length 1 and one zero
    // byte. "abc" gives length 4 and takes 8 bytes in all.
    int32_t length = text ? int32_t(strlen(text)) + 1 : 0;
    if (!writeInt32(length))
        return false;
    if (length == 0)
        return true;
    return writeRaw(text, length) == length;
}

char* FStream::readString()
{
    int32_t length = 0;
    if (!readInt32(length) || length <= 0)
        return nullptr;
    // Outside input: a large length is read in steps, so a length beyond what
    // the stream holds fails at its end instead of allocating it all first.
    if (length > kStringReadStep) {
        std::vector<char> bytes;
        while (int32_t(bytes.size()) < length) {
            size_t have = bytes.size();
            // A length of 70000 is read as 65536 and then 4464 bytes.
            size_t step = std::min(size_t(length) - have, size_t(kStringReadStep));
            bytes.resize(have + step);
            if (readRaw(bytes.data() + have, int64_t(step)) != int64_t(step))
                return nullptr;
        }
        // The caller frees the text with delete[], so the vector's bytes have to move into an
        // array of their own.
        char* text = new (std::nothrow) char[size_t(length)];
        if (!text)
            return nullptr;
        memcpy(text, bytes.data(), size_t(length));
        text[length - 1] = 0;
        return text;
    }
    char* text = new (std::nothrow) char[size_t(length)];
    if (!text)
        return nullptr;
    if (readRaw(text, length) != length) {
        delete[] text;
        return nullptr;
    }
    // The last byte is overwritten whatever the stream held, so the result is terminated even if
    // the stored text was not.
    text[length - 1] = 0;
    return text;
}

int32_t FStream::getStringStoreSize(const char* text)
{
    // Four bytes of length and one terminating zero: "abc" gives 8, as writeString produces.
    return int32_t(text ? strlen(text) : 0) + 5;
}

int64_t FStream::readLine(char* buffer, int64_t capacity)
{
    if (capacity <= 0 || !buffer)
        return 0;
    int64_t count = 0;
    for (;;) {
        char c;
        if (readRaw(&c, 1) != 1)
            break;
        buffer[count++] = c;
        if (c == '\n') {
            // For "ab" with CR LF the zero replaces the CR, so strlen below answers 2 although
            // four characters were stored.
            if (count >= 2 && buffer[count - 2] == '\r')
                buffer[count - 2] = 0;
            break;
        }
        if (c == 0)
            break;
        if (count == capacity) {
            buffer[count - 1] = 0;
            return int64_t(strlen(buffer));
        }
    }
    // A newline leaves the loop before the capacity check, so count can equal capacity here; the
    // zero then takes the last place instead of one past the end.
    if (count >= capacity)
        buffer[capacity - 1] = 0;
    else
        buffer[count] = 0;
    return int64_t(strlen(buffer));
}

int64_t FStream::writeText(const char* text, bool withTerminator)
{
    if (!text)
        return 0;
    return writeRaw(text, int64_t(strlen(text)) + (withTerminator ? 1 : 0));
}

bool FStream::readTextLine(CmBuffer& buffer, bool trim)
{
    int64_t position = tell();
    int64_t first = -1;
    int64_t last = -1;
    int64_t nextLine = -1;
    bool readAny = false;
    for (;;) {
        int8_t c;
        if (!readInt8(c)) {
            if (!readAny)
                return false;
            break;
        }
        readAny = true;
        if (c == '\r' || c == '\n') {
            nextLine = position + 1;
            // This loop also consumes the first character of the next line, which the seek at the
            // end gives back.
            while (readInt8(c) && (c == '\r' || c == '\n'))
                ++nextLine;
            break;
        }
        if (trim && (c == ' ' || c == '\t')) {
            ++position;
            continue;
        }
        if (first < 0)
            first = position;
        last = position;
        ++position;
    }
    if (first < 0) {
        if (buffer.getSize() < 1)
            buffer.setSize(1);
        buffer.setFillSize(0);
        *buffer.at(0) = 0;
    } else {
        uint32_t n = uint32_t(last - first + 1);
        if (buffer.getSize() < n + 1)
            buffer.setSize(n + 1);
        seek(first, kSeekSet);
        int64_t got = readRaw(buffer.getData(), n);
        if (got < 0)
            got = 0;
        buffer.setFillSize(uint32_t(got));
        // The zero is appended for C string use, then the fill size is set back so that it does
        // not count as text.
        buffer.putChar(0);
        buffer.setFillSize(uint32_t(got));
    }
    if (nextLine >= 0)
        seek(nextLine, kSeekSet);
    return true;
}

int32_t FStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
    int64_t result = readRaw(buffer, numBytes);
    // A short read is still a success. When nothing was read numBytesRead is not touched, so the
    // caller should set it to 0 beforehand.
    if (result <= 0)
        return kResultFalse;
    if (numBytesRead)
        *numBytesRead = int32_t(result);
    return kResultOk;
}

int32_t FStream::write(const void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
    int64_t result = writeRaw(buffer, numBytes);
    // Unlike in read, a short count is a failure here, and numBytesWritten is then left as it was.
    if (result < 0 || result < numBytes)
        return kResultFalse;
    if (numBytesWritten)
        *numBytesWritten = int32_t(result);
    return result == numBytes ? kResultOk : kResultFalse;
}

int32_t FStream::seek(int64_t pos, int32_t mode, int64_t* result)
{
    // An unknown mode counts as kSeekSet, so subclasses receive one of the three modes from here.
    if (mode != kSeekCurrent && mode != kSeekEnd)
        mode = kSeekSet;
    int64_t r = seek(pos, mode);
    if (result)
        *result = r;
    return r < 0 ? kResultFalse : kResultOk;
}

int32_t FStream::tell(int64_t* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = tell();
    return kResultOk;
}

int64_t FStream::getBytesLeft()
{
    int64_t here = tell();
    if (here < 0)
        return -1;
    // Measures by seeking to the end and back: position 100 of 250 gives 150. A failed seek is
    // negative, hence below here, and also gives -1.
    int64_t end = seek(0, kSeekEnd);
    seek(here, kSeekSet);
    return end < here ? -1 : end - here;
}
