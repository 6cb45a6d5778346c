/*
 * Keeps one sample's format, range and loop fields, splits a file name into stem and extension,
 * and builds paths from them again. The name and the parent folder come from the node base, so a
 * path combines the folder node's name, the sample's own name and the stored extension. The path
 * builders check the full length before they write, so a failing folder or file name call leaves
 * the buffer untouched.
 */
#include "sampler/import/model/usfsamp.h"

#include <cstring>
#include <string>

UsfSamp::UsfSamp()
{
    setFileSafeNames();
}

void UsfSamp::reset()
{
    bitsPerSample = 0;
    channels = 0;
    sampleRate = 0;
    tune = 0;
    tuneOffset = 0;
    id = 0;
    extra = 0;
    dataOffset = 0;
    storage = kUsfStoreSource;
    index = -1;
    rootKey = 60;
    useCount = 0;
    start = 0;
    end = 0;
    frameCount = 0;
    loopType = kUsfLoopNone;
    loopStart = 0;
    loopEnd = 0;
    loopTune = 0;
    headerSize = 0;
    std::memset(extension, 0, sizeof extension);
    state = 0;
    convertedPath = nullptr;
}

void UsfSamp::setTune(int32_t value, int32_t offset)
{
    tune = int16_t(value);
    tuneOffset = int16_t(offset);
}

void UsfSamp::setLoop(int32_t first, int32_t last)
{
    loopStart = first;
    loopEnd = last;
}

void UsfSamp::setRange(int32_t frames, int32_t first, int32_t last)
{
    // With 1000 frames and a last of 0, the end becomes 999; a range that ends on frame 0
    // therefore can't be given.
    frameCount = frames;
    start = first;
    end = last != 0 ? last : frames - 1;
}

void UsfSamp::setConverted(bool on)
{
    if (on)
        state |= kConvertedBit;
    else
        state &= ~kConvertedBit;
}

void UsfSamp::setFileName(const char* text)
{
    std::memset(extension, 0, sizeof extension);
    size_t length = text != nullptr ? std::strlen(text) : 0;
    // A bare ".wav" stays a whole name, as does "Kick.aiff", whose point is five from the end.
    if (length > 4 && text[length - 4] == '.') {
        // Three of the four cleared bytes are filled, so the last one terminates the text.
        std::memcpy(extension, text + length - 3, 3);
        // The extension is written after the name in file names.
        for (char& c : extension) {
            if (c == '/')
                c = '_';
        }
        std::string stem(text, length - 4);
        setName(stem.c_str());
        return;
    }
    setName(text);
}

const char* UsfSamp::getFolderName() const
{
    return getParent() != nullptr ? getParent()->getName() : nullptr;
}

int32_t UsfSamp::getFolderPath(char* buffer, int32_t size) const
{
    const char* folder = getFolderName();
    size_t length = folder != nullptr ? std::strlen(folder) : 0;
    if (length == 0) {
        if (size < 1)
            return -1;
        buffer[0] = 0;
        return 0;
    }
    bool slash = folder[length - 1] != '/';
    size_t bytes = length + (slash ? 1 : 0) + 1;
    // A negative size must be caught before the cast, which would turn it into a huge one.
    if (size < 0 || bytes > size_t(size))
        return -1;
    std::memcpy(buffer, folder, length);
    if (slash)
        buffer[length++] = '/';
    buffer[length] = 0;
    return int32_t(bytes);
}

int32_t UsfSamp::getFileName(char* buffer, int32_t size) const
{
    const char* name = getName();
    size_t length = name != nullptr ? std::strlen(name) : 0;
    const char* ext = getExtension();
    size_t extLength = ext != nullptr ? std::strlen(ext) : 0;
    size_t bytes = length + (ext != nullptr ? extLength + 1 : 0) + 1;
    if (size < 0 || bytes > size_t(size))
        return -1;
    if (length > 0)
        std::memcpy(buffer, name, length);
    if (ext != nullptr) {
        buffer[length++] = '.';
        std::memcpy(buffer + length, ext, extLength);
        length += extLength;
    }
    buffer[length] = 0;
    return int32_t(bytes);
}

int32_t UsfSamp::getFilePath(char* buffer, int32_t size) const
{
    int32_t folder = getFolderPath(buffer, size);
    if (folder < 0)
        return -1;
    // The folder's terminating zero is overwritten by the file name.
    int32_t used = folder > 0 ? folder - 1 : 0;
    // "Drums" gives "Drums/" and 7 bytes, so "Kick.wav" starts at 6 and adds 9, for 15 in all.
    int32_t file = getFileName(buffer + used, size - used);
    if (file < 0)
        return -1;
    return used + file;
}
