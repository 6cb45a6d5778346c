/*
 * Reads, writes and completes the header of RIFF/WAVE files for an AudioFile. readHeader walks the
 * chunks in whatever order they stand and fills in the format, the place of the data and the
 * instrument settings. For a new file writeHeader puts down a header with a data size of 0, and
 * updateHeader goes back to fill in the sizes once the number of frames is known. Both work on the
 * owner's fields, so the format and frame count must be set before they run.
 */
#include "sampler/files/wavefilehandler.h"

#include "platform/sys/byteorder.h"
#include "sampler/files/formchunkwalk.h"
#include "sampler/files/vstfilestream.h"

#include <algorithm>
#include <cmath>

using platform::sys::fourCharCodeLittleEndian;

namespace {

constexpr int32_t kWaveRiff = int32_t(fourCharCodeLittleEndian("RIFF"));
constexpr int32_t kWaveWave = int32_t(fourCharCodeLittleEndian("WAVE"));
constexpr int32_t kWaveFmt = int32_t(fourCharCodeLittleEndian("fmt "));
constexpr int32_t kWaveData = int32_t(fourCharCodeLittleEndian("data"));
constexpr int32_t kWaveSmpl = int32_t(fourCharCodeLittleEndian("smpl"));
constexpr int32_t kWaveInst = int32_t(fourCharCodeLittleEndian("inst"));
constexpr uint16_t kWaveTagPcm = 1;
constexpr uint16_t kWaveTagFloat = 3;
constexpr uint16_t kWaveTagExtensible = 0xFFFE;
constexpr int32_t kWaveMaxChannels = 6;
// Data sizes from here up are the placeholders of writers that stream, not
// a size any sample has.
constexpr int64_t kWaveOpenDataSize = 0x7FFFF000;

// The way back from readHeader, where type 0 becomes mode 1 (forward) and type 1 becomes mode 2
// (alternating). Any other type is read as mode 0, no loop.
int32_t waveLoopType(int32_t mode)
{
    return mode == 2 ? 1 : 0;
}

} // namespace

WaveFileHandler::WaveFileHandler(AudioFile& o)
    : AudioFileHandler(o, kFileType)
{
}

bool WaveFileHandler::readHeader()
{
    AudioFile& o = owner;
    AudioFileInstrument& in = o.instrument;
    in.reset();
    VstFileStream& s = newHeaderStream(false);
    const int64_t fileSize = s.getSize();

    bool haveFmt = false, haveData = false, haveSmpl = false, haveInst = false;
    int64_t dataSize = 0;
    FormChunkWalk walk(s, kWaveRiff);
    int32_t form = 0;
    const bool haveRiff = walk.readForm(form) && form == kWaveWave;
    // Goes on past the data, as smpl and inst often stand behind it, and stops early once all four
    // are found. A break in the branches below ends the whole walk; what was found before it still
    // counts.
    while (haveRiff && !(haveFmt && haveData && haveSmpl && haveInst) && walk.next()) {
        const int32_t id = walk.id;
        const uint32_t size = walk.size;
        const int64_t pos = walk.position;
        if (id == 0 && size == 0)
            break;
        const int64_t chunkEnd = pos + 8 + int64_t(size);
        if (id == kWaveFmt) {
            if (haveFmt)
                break;
            uint16_t tag = 0;
            int16_t channels = 0, blockAlign = 0, bits = 0;
            uint32_t rate = 0, bytesPerSecond = 0;
            // The five fields common to every format take 2 + 2 + 4 + 4 + 2 = 14 bytes. The bits
            // per sample, two more, are read only for a tag other than 0.
            if (size < 14 || !s.readUInt16(tag) || !s.readInt16(channels) || !s.readUInt32(rate)
                || !s.readUInt32(bytesPerSecond) || !s.readInt16(blockAlign))
                break;
            if (tag != 0 && (size < 16 || !s.readInt16(bits)))
                break;
            bool isFloat = tag == kWaveTagFloat;
            if (tag == kWaveTagExtensible) {
                // valid bits, channel mask, then the sub-format id whose first
                // two bytes are the format tag it stands for.
                uint16_t extension = 0, validBits = 0, subFormat = 0;
                uint32_t mask = 0;
                // The extension must announce 22 bytes (2 valid bits, 4 mask, 16 sub-format id)
                // and the chunk must hold them behind its first 18. Without them the samples are
                // taken as integers of the stated width.
                if (size >= 18 && s.readUInt16(extension) && extension >= 22 && size >= 18u + 22u
                    && s.readUInt16(validBits) && s.readUInt32(mask) && s.readUInt16(subFormat)) {
                    if (subFormat == kWaveTagFloat)
                        isFloat = true;
                    else if (subFormat != kWaveTagPcm)
                        break; // compressed data cannot be played
                }
            }
            // Has to come before the sample width is worked out, which divides by channels. With
            // tag 0, a block of 4 bytes and 2 channels give 16 bits.
            if (channels <= 0 || channels > kWaveMaxChannels)
                break;
            if (tag != 0 && tag != kWaveTagPcm && tag != kWaveTagFloat && tag != kWaveTagExtensible)
                break;
            // Worked out wide: a large block align must not wrap into a small sample.
            const int32_t sampleBits = tag == 0 ? blockAlign / channels * 8 : bits;
            // Samples wider than four bytes cannot be read.
            if (sampleBits <= 0 || sampleBits > 32 || rate == 0 || blockAlign <= 0)
                break;
            bits = int16_t(sampleBits);
            o.sampleRate = float(rate);
            o.channels = channels;
            // WAVE keeps samples of up to 8 bits unsigned and wider ones signed. Nothing is stored
            // in the owner's format fields until every check above has passed.
            o.sampleFormat = bits <= 8 ? AudioFile::kUnsigned8
                                       : (bits == 32 && isFloat ? AudioFile::kFloat : AudioFile::kSignedInteger);
            // Widths are rounded up to whole bytes: 20 bits in stereo give 3 bytes a sample, so a
            // frame of 6 bytes and 24 bits per sample.
            o.frameSize = int16_t((bits + 7) / 8 * channels);
            o.bitsPerSample = int16_t((bits + 7) / 8 * 8);
            haveFmt = true;
        } else if (id == kWaveData) {
            if (haveData)
                break;
            o.dataStart = pos + 8;
            dataSize = int64_t(size);
            haveData = true;
        } else if (id == kWaveSmpl) {
            // Nine words: of these v[3] is the root key, v[4] the fraction of a semitone above it
            // and v[7] the number of loops that follow.
            uint32_t v[9] = {};
            bool ok = size >= 36;
            for (int i = 0; ok && i < 9; ++i)
                ok = s.readUInt32(v[i]);
            if (ok) {
                const uint32_t unity = v[3];
                if (unity <= 127) {
                    // The key range shrinks to the root key only while no inst chunk has given
                    // one. An inst chunk that comes later overwrites it, so its range wins in
                    // either order. For root key and detune the later chunk wins.
                    in.rootKey = uint8_t(unity);
                    if (!haveInst)
                        in.lowKey = in.highKey = uint8_t(unity);
                }
                // The fraction covers the full 32 bits, so 0x80000000 becomes 50 cents and the
                // largest value stays below 100.
                in.detune = int8_t(int32_t(double(v[4]) * (100.0 / 4294967296.0)));
                // Only the loops the chunk really holds.
                const int64_t room = (std::min(chunkEnd, fileSize) - s.tell()) / 24;
                const int64_t loops = std::min<int64_t>(v[7], room);
                // The first loop is the sustain loop, the second the release loop; further ones
                // are not read.
                for (int64_t i = 0; i < loops && i < 2; ++i) {
                    uint32_t l[6];
                    bool got = true;
                    for (int k = 0; got && k < 6; ++k)
                        got = s.readUInt32(l[k]);
                    if (!got)
                        break;
                    const int32_t mode = l[1] == 0 ? 1 : (l[1] == 1 ? 2 : 0);
                    const int32_t start = int32_t(std::min<uint32_t>(l[2], INT32_MAX));
                    // The file names the last frame played, the instrument the one after it: 99
                    // becomes 100. The sum is made in 64 bits, as 0xFFFFFFFF would otherwise wrap
                    // to 0.
                    const int32_t end = int32_t(std::min<uint64_t>(uint64_t(l[3]) + 1, INT32_MAX));
                    if (i == 0) {
                        in.sustainLoopMode = mode;
                        in.sustainLoopStart = start;
                        in.sustainLoopEnd = end;
                    } else {
                        in.releaseLoopMode = mode;
                        in.releaseLoopStart = start;
                        in.releaseLoopEnd = end;
                    }
                }
                in.hasInstrument = 1;
                haveSmpl = true;
            }
        } else if (id == kWaveInst) {
            uint8_t b[7];
            if (size >= 7 && s.readBytes(b, 7)) {
                in.rootKey = b[0];
                in.detune = int8_t(b[1]);
                in.gain = int8_t(b[2]);
                in.lowKey = b[3];
                in.highKey = b[4];
                in.lowVelocity = b[5];
                in.highVelocity = b[6];
                in.hasInstrument = 1;
                haveInst = true;
            }
        }
    }
    // With a format found, frameSize is at least 1, so the division below is valid.
    if (!haveRiff || !haveFmt || !haveData || o.dataStart > fileSize)
        return false;
    // Counted once the format is known, wherever the chunks stood, and only
    // the frames the file really holds.
    o.frames = std::min(dataSize, fileSize - o.dataStart) / o.frameSize;
    // A writer that streams leaves a size it could not come back to fill in
    // (0x7FFFFFF0, 0xFFFFFFFF): such a file announces nothing it lacks.
    o.heldBytes = fileSize - o.dataStart;
    // An ordinary size is kept even when the file is cut short: with 1000 bytes announced, 600
    // held and frames of 4 bytes there are 150 frames, and the gap can be seen from the two
    // counts.
    o.announcedBytes = dataSize >= kWaveOpenDataSize ? std::min(dataSize, o.heldBytes) : dataSize;
    // Needs the final frame count, so it cannot be done while the smpl chunk is read.
    if (in.hasInstrument)
        in.clampLoops(o.frames);
    return true;
}

bool WaveFileHandler::writeHeader()
{
    VstFileStream& s = newHeaderStream(false);
    AudioFile& o = owner;
    const AudioFileInstrument& in = o.instrument;
    const int32_t loops = in.loopsToWrite();
    // The size leaves out the RIFF id and the size field itself. "WAVE" (4), the fmt chunk (24)
    // and the data header (8) make 36; a smpl chunk adds 8 + 36 and 24 for each loop, so one loop
    // gives 104.
    const int32_t riffSize = loops > 0 ? 80 + 24 * loops : 36;
    const int16_t blockAlign = int16_t(o.channels * ((o.bitsPerSample + 7) / 8));
    const uint32_t rate = uint32_t(std::lround(o.sampleRate));
    const bool isFloat = o.isFloatData();
    bool ok = s.writeInt32(kWaveRiff) && s.writeInt32(riffSize) && s.writeInt32(kWaveWave);
    ok = ok && s.writeInt32(kWaveFmt) && s.writeInt32(16) && s.writeUInt16(isFloat ? kWaveTagFloat : kWaveTagPcm)
        && s.writeInt16(o.channels) && s.writeUInt32(rate) && s.writeUInt32(rate * uint32_t(blockAlign))
        && s.writeInt16(blockAlign) && s.writeInt16(o.bitsPerSample);
    if (loops > 0) {
        // Detune in cents becomes a 32-bit fraction: 50 gives 2147483648. The field cannot express
        // a negative detune, which is written as 0, and 100 cents or more are held at the largest
        // value, as converting a larger double would be undefined.
        double fraction = in.detune < 0 ? 0 : in.detune / 100.0 * 4294967296.0;
        const uint32_t pitch = fraction >= 4294967295.0 ? 4294967295u : uint32_t(fraction);
        // The third word is the length of a frame in nanoseconds, 22675 at 44100 Hz; a rate of 0
        // must not reach the division.
        ok = ok && s.writeInt32(kWaveSmpl) && s.writeInt32(36 + 24 * loops) && s.writeUInt32(0) && s.writeUInt32(0)
            && s.writeUInt32(rate ? 1000000000u / rate : 0) && s.writeUInt32(in.rootKey) && s.writeUInt32(pitch)
            && s.writeUInt32(0) && s.writeUInt32(0) && s.writeUInt32(uint32_t(loops)) && s.writeUInt32(0);
        auto loop = [&](int32_t mode, int32_t start, int32_t end) {
            return s.writeUInt32(0) && s.writeUInt32(uint32_t(waveLoopType(mode))) && s.writeUInt32(uint32_t(start))
                && s.writeUInt32(uint32_t(end - 1)) && s.writeUInt32(0) && s.writeUInt32(0);
        };
        if (in.sustainLoopMode != 0)
            ok = ok && loop(in.sustainLoopMode, in.sustainLoopStart, in.sustainLoopEnd);
        if (in.releaseLoopMode != 0)
            ok = ok && loop(in.releaseLoopMode, in.releaseLoopStart, in.releaseLoopEnd);
    }
    // The data size stays 0 until updateHeader fills it in.
    ok = ok && s.writeInt32(kWaveData) && s.writeInt32(0);
    o.dataStart = riffSize + 8;
    s.flush();
    // The position shows whether the loops written match the count that riffSize was worked out
    // from.
    return ok && s.tell() == o.dataStart;
}

bool WaveFileHandler::updateHeader()
{
    VstFileStream& s = headerStream(false);
    AudioFile& o = owner;
    const int16_t blockAlign = int16_t(o.channels * ((o.bitsPerSample + 7) / 8));
    const uint32_t rate = uint32_t(std::lround(o.sampleRate));
    const bool isFloat = o.isFloatData();
    const int64_t dataBytes = o.frames * blockAlign;
    // RIFF chunks start at even offsets. Three mono frames of 24 bits take 9 bytes, so one zero
    // byte follows them; the data size stays 9 and only the RIFF size counts the extra byte.
    const int64_t pad = dataBytes & 1;
    if (pad) {
        s.seek(o.dataStart + dataBytes, 0);
        s.writeUInt8(0);
    }
    // Starts with the 4 bytes of "WAVE"; each chunk adds its 8-byte header and its body. Without
    // loops, 9 data bytes give 4 + 24 + 8 + 9 + 1 = 46.
    int64_t total = 4;
    bool haveFmt = false, haveData = false;
    FormChunkWalk walk(s, kWaveRiff);
    int32_t form = 0;
    const bool haveRiff = walk.readForm(form) && form == kWaveWave;
    while (haveRiff && !(haveFmt && haveData) && walk.next()) {
        const int32_t id = walk.id;
        uint32_t& size = walk.size;
        if (id == kWaveData) {
            if (haveData)
                break;
            // Set through the reference, so walk.size also holds the new size in place of the one
            // read from the file, which is 0 after writeHeader.
            size = uint32_t(dataBytes);
            s.seek(walk.position + 4, 0);
            s.writeUInt32(size);
            total += 8 + int64_t(size) + pad;
            haveData = true;
        } else if (id == kWaveFmt) {
            if (haveFmt)
                break;
            s.writeUInt16(isFloat ? kWaveTagFloat : kWaveTagPcm);
            s.writeInt16(o.channels);
            s.writeUInt32(rate);
            s.writeUInt32(rate * uint32_t(blockAlign));
            s.writeInt16(blockAlign);
            s.writeInt16(o.bitsPerSample);
            total += 8 + int64_t(size);
            haveFmt = true;
        } else {
            total += 8 + int64_t(size) + (size & 1);
        }
    }
    if (haveRiff) {
        // The RIFF size stands right after the four bytes of the id.
        s.seek(4, 0);
        s.writeUInt32(uint32_t(total));
    }
    // flush() comes first so that it runs even when a chunk was not found.
    return s.flush() && haveFmt && haveData;
}
