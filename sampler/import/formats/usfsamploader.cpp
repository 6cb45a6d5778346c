/*
 * Recognises a sample file and turns its header into format, range, loop and tuning fields,
 * leaving the audio unread. load clears the walk state, opens the file and picks a reader: by the
 * ending of the name for the Akai layout, by the top-level chunk for WAVE and AIFF. The two chunk
 * readers share nextChunk, which keeps the end of the open chunk for each level, and
 * readFileItems, which refuses to read past that end. They may stop anywhere in a chunk, since
 * nextChunk seeks to the stored end. After the walk they must test broken, because nextChunk
 * answers false for a normal end and for damage alike.
 */
#include "sampler/import/formats/usfsamploader.h"

#include "platform/fs/regularfile.h"
#include "platform/sys/byteorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using platform::sys::load32;
using platform::sys::loadLE16;
using platform::sys::loadLE32;

// Frame numbers and the header size are stored as int32_t, so the chunk readers compare against
// this before they narrow a value.
constexpr int64_t kSampLoaderInt32Max = std::numeric_limits<int32_t>::max();

} // namespace

UsfSampLoader::~UsfSampLoader()
{
    closeFile();
}

// Clearing the pointer lets load and the destructor both call this without closing the same file
// twice.
void UsfSampLoader::closeFile()
{
    if (file != nullptr)
        std::fclose(file);
    file = nullptr;
    fileSize = 0;
}

bool UsfSampLoader::load(const char* path)
{
    // Level -1 means no chunk is open: readLimit then answers the file size, and nextChunk accepts
    // only level 0.
    level = -1;
    std::memset(chunkEnds, 0, sizeof(chunkEnds));
    contentStart = 0;
    chunkId[0] = 0;
    chunkForm[0] = 0;
    chunkSize = 0;
    broken = false;
    bigEndian = false;
    reset();
    closeFile();
    if (path == nullptr)
        return false;
    file = platform::fs::openRegularFileForReading(path, &fileSize);
    if (file == nullptr)
        return false;

    size_t length = std::strlen(path);
    // The name alone selects the Akai reader, so a path ending in ".s" or ".S" never reaches the
    // chunk walk. The length test keeps the index length - 2 inside the string.
    if (length >= 2 && path[length - 2] == '.' && (path[length - 1] == 's' || path[length - 1] == 'S'))
        return readAkaiHeader();
    if (!nextChunk(0))
        return false;
    if (chunkIs("RIFF", "WAVE"))
        return readWave();
    if (chunkIs("FORM", "AIFF"))
        return readAiff();
    return false;
}

int64_t UsfSampLoader::readLimit() const
{
    return level >= 0 ? chunkEnds[level] : fileSize;
}

// Checks the whole request against the limit before reading, so a refused request leaves the file
// position where it was. Single bytes are never reversed. In a big-endian file a 4-byte item 00 00
// AC 44 becomes 44 AC 00 00, which is 44100 on a little-endian host.
bool UsfSampLoader::readFileItems(void* buffer, int32_t itemSize, int32_t count)
{
    if (file == nullptr || itemSize <= 0 || count < 0)
        return false;
    int64_t bytes = int64_t(itemSize) * count;
    int64_t position = std::ftell(file);
    if (position < 0 || bytes > readLimit() - position)
        return false;
    if (std::fread(buffer, size_t(itemSize), size_t(count), file) != size_t(count))
        return false;
    if (bigEndian && itemSize > 1) {
        auto* p = static_cast<uint8_t*>(buffer);
        for (int32_t i = 0; i < count; ++i, p += itemSize)
            for (int32_t a = 0, b = itemSize - 1; a < b; ++a, --b) {
                uint8_t t = p[a];
                p[a] = p[b];
                p[b] = t;
            }
    }
    return true;
}

// Moves forward only, and no further than the end of the open chunk.
bool UsfSampLoader::skipBytes(int64_t bytes)
{
    int64_t position = std::ftell(file);
    if (position < 0 || bytes < 0 || bytes > readLimit() - position)
        return false;
    return std::fseek(file, long(position + bytes), SEEK_SET) == 0;
}

bool UsfSampLoader::chunkIs(const char* id, const char* form) const
{
    if (std::memcmp(chunkId, id, 4) != 0)
        return false;
    return form == nullptr || std::memcmp(chunkForm, form, 4) == 0;
}

// A walk may go at most one level deeper than the open chunk. Asking for the same or a shallower
// level abandons whatever is open there and continues at its stored end, so callers need not
// consume a chunk. Once broken is set, every further call fails until the next load.
bool UsfSampLoader::nextChunk(int32_t wanted)
{
    if (file == nullptr || broken || wanted < 0 || wanted >= kMaxLevels || wanted > level + 1)
        return false;
    if (level >= wanted && std::fseek(file, long(chunkEnds[wanted]), SEEK_SET) != 0) {
        broken = true;
        return false;
    }
    int64_t parentEnd = wanted > 0 ? chunkEnds[wanted - 1] : fileSize;
    int64_t position = std::ftell(file);
    if (position < 0 || position >= parentEnd)
        return false;
    level = wanted;
    chunkEnds[wanted] = parentEnd; // bounds the head read below
    uint8_t head[8];
    bool saved = bigEndian;
    bigEndian = false;
    bool got = readFileItems(head, 1, 8);
    bigEndian = saved;
    if (!got) {
        // A few stray bytes after the last chunk end the walk; inside a
        // chunk they mean the file is cut.
        broken = wanted > 0;
        return false;
    }
    std::memcpy(chunkId, head, 4);
    chunkId[4] = 0;
    // The top-level id tells the byte order of every size below it.
    if (wanted == 0)
        bigEndian = chunkIs("FORM", nullptr);
    uint32_t raw = load32(head + 4, bigEndian);
    // Chunks are padded to an even length: a size of 5 occupies 6 bytes. The sum is made in 64
    // bits, so the largest 32-bit size does not wrap to 0.
    int64_t size = int64_t(raw) + (raw & 1);
    int64_t content = position + 8;
    // With 101 bytes left in the parent, a size of 101 pads to 102 and is cut back to 101, while a
    // size of 103 breaks the walk.
    if (size > parentEnd - content) {
        if (wanted == 0 || int64_t(raw) == parentEnd - content) {
            // A top-level size past the end of the file, or a last chunk
            // without its pad byte: the file's end bounds it.
            size = parentEnd - content;
        } else {
            broken = true;
            return false;
        }
    }
    chunkSize = size;
    // Leaves the pad byte out, so it is not counted as audio.
    chunkBytes = std::min(int64_t(raw), size);
    contentStart = content;
    chunkEnds[wanted] = content + size;
    chunkForm[0] = 0;
    if (chunkIs("FORM", nullptr) || chunkIs("LIST", nullptr) || chunkIs("RIFF", nullptr)) {
        // The form type is the first four bytes of the content, so a child chunk is looked for
        // right after it. A container too short to hold it breaks the walk.
        if (!readFileItems(chunkForm, 1, 4)) {
            broken = true;
            return false;
        }
        chunkForm[4] = 0;
    }
    return true;
}

// The chunks may come in any order, because their values are combined only after the walk. A file
// without a data chunk loads with zero frames.
bool UsfSampLoader::readWave()
{
    storage = kUsfStoreWave;
    bool haveFormat = false;
    int64_t dataSize = 0;
    bool haveLoop = false;
    uint32_t firstLoop = 0;
    uint32_t lastLoop = 0;
    while (nextChunk(1)) {
        if (chunkIs("fmt ", nullptr)) {
            uint8_t f[16];
            if (!readFileItems(f, 1, 16))
                return false;
            // Tag 1 is plain integer PCM; any other encoding fails the load.
            if (loadLE16(f) != 1)
                return false;
            channels = loadLE16(f + 2);
            sampleRate = loadLE32(f + 4);
            bitsPerSample = uint16_t(loadLE16(f + 14) & 0xFF);
            haveFormat = true;
        } else if (chunkIs("data", nullptr)) {
            dataSize = chunkBytes;
            if (contentStart > kSampLoaderInt32Max)
                return false;
            setHeaderSize(int32_t(contentStart));
        } else if (chunkIs("smpl", nullptr)) {
            uint8_t s[36];
            if (!readFileItems(s, 1, 36))
                return false;
            uint32_t unity = loadLE32(s + 12);
            // A unity note outside the MIDI range falls back to 60, middle C.
            setRootKey(unity <= 127 ? int32_t(unity) : 60);
            if (loadLE32(s + 28) > 0) {
                // Only the first loop record is used. Its end is the last frame played, not the
                // one after it.
                uint8_t l[16];
                if (!readFileItems(l, 1, 16))
                    return false;
                firstLoop = loadLE32(l + 8);
                lastLoop = loadLE32(l + 12);
                haveLoop = true;
            }
        }
    }
    // The tests on bits and channels also keep the divisor below from being zero.
    if (broken || !haveFormat || bitsPerSample < 8 || channels == 0)
        return false;
    // 176,400 bytes of 16-bit stereo make 176400 / 4 = 44,100 frames.
    int64_t frames = dataSize / (int64_t(channels) * (bitsPerSample / 8));
    if (frames > kSampLoaderInt32Max)
        return false;
    setRange(int32_t(frames), 0, 0);
    // A loop that does not fit the frames is dropped and the sample still loads.
    if (haveLoop && firstLoop <= lastLoop && int64_t(lastLoop) < frames) {
        setLoop(int32_t(firstLoop), int32_t(lastLoop));
        setLoopType(kUsfLoopForward);
    }
    return true;
}

// The 2- and 4-byte items can be read straight into variables because nextChunk has set bigEndian
// from the FORM id.
bool UsfSampLoader::readAiff()
{
    storage = kUsfStoreAiff;
    int32_t markerIds[kMaxMarkers] = {};
    uint32_t markerPositions[kMaxMarkers] = {};
    int32_t markerCount = 0;
    uint32_t frames = 0;
    bool haveCommon = false;
    bool haveInstrument = false;
    int64_t soundBytes = -1;
    uint16_t playMode = 0;
    int32_t beginId = 0;
    int32_t endId = 0;
    while (nextChunk(1)) {
        if (chunkIs("COMM", nullptr)) {
            uint16_t count = 0;
            uint16_t bits = 0;
            // Read as single bytes to keep the file's order, which extendedToUInt expects.
            uint8_t rate[10];
            if (!readFileItems(&count, 2, 1) || !readFileItems(&frames, 4, 1) || !readFileItems(&bits, 2, 1)
                || !readFileItems(rate, 1, 10))
                return false;
            channels = count;
            bitsPerSample = bits;
            sampleRate = extendedToUInt(rate);
            haveCommon = true;
        } else if (chunkIs("SSND", nullptr)) {
            uint32_t offset = 0;
            if (!readFileItems(&offset, 4, 1))
                return false;
            // Two 4-byte words, the offset and the block size, precede the sound data; the offset
            // counts from behind them.
            int64_t start = contentStart + 8 + int64_t(offset);
            if (int64_t(offset) > chunkSize - 8 || start > kSampLoaderInt32Max)
                return false;
            setHeaderSize(int32_t(start));
            soundBytes = chunkEnds[level] - start;
        } else if (chunkIs("MARK", nullptr)) {
            uint16_t count = 0;
            if (!readFileItems(&count, 2, 1))
                return false;
            markerCount = 0;
            // Markers past the table are left unread.
            for (int32_t i = 0; i < count && i < kMaxMarkers; ++i) {
                uint16_t markerId = 0;
                uint32_t markerPosition = 0;
                uint8_t nameLength = 0;
                // The name and its length byte together take an even number of bytes: a length of
                // 4 skips 5 bytes, a length of 3 skips 3.
                if (!readFileItems(&markerId, 2, 1) || !readFileItems(&markerPosition, 4, 1)
                    || !readFileItems(&nameLength, 1, 1) || !skipBytes(nameLength + ((nameLength & 1) == 0 ? 1 : 0)))
                    return false;
                markerIds[markerCount] = markerId;
                markerPositions[markerCount] = markerPosition;
                ++markerCount;
            }
        } else if (chunkIs("INST", nullptr)) {
            int8_t baseNote = 0;
            uint16_t loop[3] = {};
            // The seven bytes skipped hold detune, key and velocity limits and gain. The sustain
            // loop follows: play mode, begin marker, end marker.
            if (!readFileItems(&baseNote, 1, 1) || !skipBytes(7) || !readFileItems(loop, 2, 3))
                return false;
            setRootKey(baseNote);
            playMode = loop[0];
            beginId = loop[1];
            endId = loop[2];
            haveInstrument = true;
        }
    }
    if (broken || !haveCommon || channels == 0 || bitsPerSample < 8 || frames > kSampLoaderInt32Max)
        return false;
    // The sound data must hold the frames the header announces.
    int64_t frameBytes = int64_t(channels) * ((bitsPerSample + 7) / 8);
    // Bits are rounded up to whole bytes, so 12-bit mono takes 2 bytes a frame. A file of zero
    // frames needs no sound chunk.
    if (frames > 0 && (soundBytes < 0 || int64_t(frames) > soundBytes / frameBytes))
        return false;
    setRange(int32_t(frames), 0, 0);
    if (haveInstrument && playMode == 1) {
        int64_t first = 0;
        int64_t last = 0;
        for (int32_t i = 0; i < markerCount; ++i) {
            if (markerIds[i] == beginId)
                first = markerPositions[i];
            // A marker lies between frames, so the loop's last frame is the one before the end
            // marker: markers at 100 and 200 loop frames 100 to 199.
            if (markerIds[i] == endId)
                last = int64_t(markerPositions[i]) - 1;
        }
        // A begin marker that is not found leaves the loop starting at 0; an end marker that is
        // not found means no loop.
        if (last != 0 && first >= 0 && first <= last && last < int64_t(frames)) {
            setLoop(int32_t(first), int32_t(last));
            setLoopType(kUsfLoopForward);
        }
    }
    return true;
}

// Uses the top 32 bits of the mantissa and ignores the sign. 44100 is stored with exponent 16398
// and mantissa 0xAC440000; scaling by 2 to the power 16398 - 16414 = -16 gives 0xAC44. Fractions
// are cut off. Zero, infinity and NaN give 0.
uint32_t UsfSampLoader::extendedToUInt(const uint8_t* bytes)
{
    int32_t exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    uint32_t mantissa = uint32_t(bytes[2]) << 24 | uint32_t(bytes[3]) << 16 | uint32_t(bytes[4]) << 8 | bytes[5];
    if ((exponent == 0 && mantissa == 0) || exponent == 0x7FFF)
        return 0;
    double value = std::ldexp(double(mantissa), exponent - 16414);
    if (!(value > 0.0))
        return 0;
    // Clamped before the cast, since converting a double that does not fit is undefined.
    if (value >= 4294967295.0)
        return 4294967295u;
    return uint32_t(value);
}

// Reads the fixed header in one piece and picks little-endian fields by offset. The fields are set
// only after the checks on rate, frames and range have passed.
bool UsfSampLoader::readAkaiHeader()
{
    storage = kUsfStoreAkaiFile;
    uint8_t h[kAkaiHeaderSize];
    if (!readFileItems(h, 1, kAkaiHeaderSize))
        return false;
    int32_t bandwidth = h[1];
    int32_t loopCount = h[16];
    int32_t loopMode = h[19];
    auto tuneWord = int16_t(loadLE16(h + 20));
    uint32_t frames = loadLE32(h + 26);
    uint32_t first = loadLE32(h + 30);
    uint32_t last = loadLE32(h + 34);
    uint32_t loopPoint = loadLE32(h + 38);
    uint32_t loopLength = loadLE32(h + 44);
    // Unsigned: 44100 does not fit a signed word.
    uint16_t rate = loadLE16(h + 138);
    auto fineLoop = int8_t(h[140]);

    // The frames must be in the file; a rate of 0 has no pitch.
    if (rate == 0 || int64_t(frames) > (fileSize - kAkaiHeaderSize) / 2 || first > frames || last > frames)
        return false;
    setRootKey(h[2]);
    setRange(int32_t(frames), int32_t(first), int32_t(last));
    sampleRate = uint32_t(rate);
    loopTune = fineLoop;
    channels = 1;
    bitsPerSample = 16;
    setHeaderSize(kAkaiHeaderSize);

    // The high byte counts semitones and the low byte a fraction of one: 0x0180 gives 100 + 50 =
    // 150 cents. Working on the magnitude makes -0x0180 give exactly -150.
    int32_t magnitude = tuneWord < 0 ? -int32_t(tuneWord) : tuneWord;
    int32_t cents = (magnitude >> 8) * 100 + int32_t(std::trunc((magnitude & 0xFF) / 2.55 + 0.5));
    if (tuneWord < 0)
        cents = -cents;
    // The pitch distance from 44,100 Hz in cents: a rate of 22,050 gives -1200. The logarithm
    // relies on the rate of 0 refused above.
    int32_t offset = int32_t(std::trunc(std::log2(double(rate) / 44100.0) * 1200.0));
    if (bandwidth == 0)
        offset += 1200;
    setTune(cents, offset);

    if ((loopMode == 0 || loopMode == 1) && loopCount != 0) {
        // The loop end is rounded down to a multiple of 16. A point of 1007 and a length of 200
        // give end 992 and start 793. Signed 64-bit values let a length beyond the point show as a
        // negative start, which is rejected.
        int64_t loopEnd = int64_t(loopPoint & ~0xFu);
        int64_t loopStart = loopEnd - int64_t(loopLength & 0xFFFFFF) + 1;
        if (loopStart >= 0 && loopEnd < int64_t(frames))
            setLoop(int32_t(loopStart), int32_t(loopEnd));
    }
    return true;
}
