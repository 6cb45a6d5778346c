/*
 * Reads, writes and patches AIFF and AIFC headers, carrying the sound format, loops and slices
 * between the file and the owning audio file. Reading walks the chunks once, then limits the
 * frames to the bytes present and resolves the loop markers, since both need results from several
 * chunks. Writing lays down a header of precomputed length ahead of the sound data; updateHeader
 * walks the header again and overwrites sizes and values in place once the frame count is known.
 * The owner's dataStart, frames and frameSize link these steps.
 */
#include "sampler/files/aifffilehandler.h"

#include "platform/sys/byteorder.h"
#include "sampler/files/formchunkwalk.h"
#include "sampler/files/vstfilestream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::sys::fourCharCode;

namespace {

constexpr int32_t kAiffForm = int32_t(fourCharCode("FORM"));
constexpr int32_t kAiffAiff = int32_t(fourCharCode("AIFF"));
constexpr int32_t kAiffAifc = int32_t(fourCharCode("AIFC"));
constexpr int32_t kAiffComm = int32_t(fourCharCode("COMM"));
constexpr int32_t kAiffSsnd = int32_t(fourCharCode("SSND"));
constexpr int32_t kAiffMark = int32_t(fourCharCode("MARK"));
constexpr int32_t kAiffInst = int32_t(fourCharCode("INST"));
constexpr int32_t kAiffAppl = int32_t(fourCharCode("APPL"));
constexpr int32_t kAiffZVst = int32_t(fourCharCode("ZVst"));
constexpr int32_t kAiffZvst = int32_t(fourCharCode("Zvst"));
constexpr int32_t kAiffRex = int32_t(fourCharCode(" REX"));
constexpr int32_t kAiffFl32 = int32_t(fourCharCode("fl32"));
constexpr int32_t kAiffFL32 = int32_t(fourCharCode("FL32"));
constexpr int32_t kAiffNone = int32_t(fourCharCode("NONE"));
constexpr uint32_t kAiffRexMagic = 0xD1D1D1DA;
constexpr const char* kAiffFloatName = "32-bit Floating Point";
constexpr int32_t kAiffRexFixed = 1020; // the " REX" data before the slices
constexpr int32_t kAiffMarkers = 4;

// A MARK entry without its name. INST names loop ends by marker id, so positions can only be found
// through this pairing.
struct AiffMarker
{
    int16_t id;
    uint32_t position;
};

} // namespace

AIFFFileHandler::AIFFFileHandler(AudioFile& o)
    : AudioFileHandler(o, kFileType)
{
}

// Decodes a big-endian 80-bit float: sign, 15-bit exponent biased by 16383, and a 64-bit mantissa
// with an explicit integer bit. The offsets are the bias plus 31 and plus 63, the places below
// that bit. For 44100 the exponent is 16398 and the high word 0xAC440000, which times 2^-16 gives
// 0xAC44. An all-ones exponent becomes infinity whatever the mantissa.
double AIFFFileHandler::extendedToDouble(const uint8_t b[10])
{
    const bool negative = (b[0] & 0x80) != 0;
    const int32_t exponent = (int32_t(b[0] & 0x7F) << 8) | b[1];
    const uint32_t high = uint32_t(b[2]) << 24 | uint32_t(b[3]) << 16 | uint32_t(b[4]) << 8 | b[5];
    const uint32_t low = uint32_t(b[6]) << 24 | uint32_t(b[7]) << 16 | uint32_t(b[8]) << 8 | b[9];
    double value;
    if (exponent == 0x7FFF)
        value = HUGE_VAL;
    else if (exponent == 0 && high == 0 && low == 0)
        value = 0;
    else
        value = std::ldexp(double(high), exponent - 16414) + std::ldexp(double(low), exponent - 16446);
    return negative ? -value : value;
}

// The reverse of extendedToDouble. frexp yields a fraction in [0.5, 1), one place lower than the
// format's integer bit, hence 16382 and not 16383 below: 44100 is 0.6729 x 2^16, so the exponent
// is 16398 again.
void AIFFFileHandler::doubleToExtended(double value, uint8_t b[10])
{
    memset(b, 0, 10);
    uint32_t sign = 0;
    if (value < 0) {
        sign = 0x8000;
        value = -value;
    }
    // Zero leaves early because frexp gives it exponent 0, which would be stored as a biased 16382
    // instead of 0.
    if (value == 0) {
        b[0] = uint8_t(sign >> 8);
        return;
    }
    int exponent = 0;
    double fraction = std::frexp(value, &exponent);
    uint32_t biased;
    uint32_t high = 0;
    uint32_t low = 0;
    if (exponent > 16384 || std::isnan(value) || std::isinf(value)) {
        biased = sign | 0x7FFF;
    } else {
        int e = exponent + 16382;
        if (e < 0) {
            // Denormalised: the fraction is shifted into the mantissa.
            fraction = std::ldexp(fraction, e);
            e = 0;
        }
        biased = sign | uint32_t(e);
        fraction = std::ldexp(fraction, 32);
        double whole = std::floor(fraction);
        high = uint32_t(whole);
        fraction = std::ldexp(fraction - whole, 32);
        low = uint32_t(std::floor(fraction));
    }
    b[0] = uint8_t(biased >> 8);
    b[1] = uint8_t(biased);
    for (int i = 0; i < 4; ++i) {
        b[2 + i] = uint8_t(high >> (24 - 8 * i));
        b[6 + i] = uint8_t(low >> (24 - 8 * i));
    }
}

// Fills the owner's format fields and fails unless both a usable COMM and an SSND chunk are found.
// INST, MARK and the slices are optional. Chunks may come in different orders, so work that
// combines them waits until the walk is over.
bool AIFFFileHandler::readHeader()
{
    AudioFile& o = owner;
    o.instrument.reset();
    VstFileStream& s = newHeaderStream(true);
    o.sampleFormat = AudioFile::kSignedInteger;
    const int64_t fileSize = s.getSize();

    bool haveComm = false, haveSsnd = false, haveMark = false, haveInst = false;
    bool floatMarked = false;
    uint8_t inst[20] = {};
    int64_t markStart = 0, markSize = 0;
    FormChunkWalk walk(s, kAiffForm);
    int32_t form = 0;
    const bool haveForm = walk.readForm(form) && (form == kAiffAiff || form == kAiffAifc);
    const bool aifc = form == kAiffAifc;
    // A break directly in the COMM or SSND branch ends the walk, not just the branch. A bad COMM
    // therefore leaves haveComm false and fails the read, while a repeated one leaves the first in
    // force.
    while (haveForm && !(haveComm && haveSsnd && haveMark && haveInst) && walk.next()) {
        const int32_t id = walk.id;
        const uint32_t size = walk.size;
        const int64_t pos = walk.position;
        if (id == kAiffComm) {
            if (haveComm)
                break;
            int16_t channels = 0, bits = 0;
            uint32_t frames = 0;
            uint8_t rate[10];
            if (!s.readInt16(channels) || !s.readUInt32(frames) || !s.readInt16(bits) || !s.readBytes(rate, 10))
                break;
            if (aifc) {
                int32_t compression = 0;
                if (!s.readInt32(compression))
                    break;
                if (compression == kAiffFl32 || compression == kAiffFL32) {
                    bits = 32;
                    o.sampleFormat = AudioFile::kFloat;
                } else if (compression != kAiffNone) {
                    break; // compressed data cannot be played
                }
            }
            // Samples wider than four bytes, or no channel, cannot be read;
            // nor can a frame wider than its 16-bit field.
            if (channels <= 0 || bits <= 0 || bits > 32)
                break;
            // Bits round up to whole bytes: 12 bits take 2, and 24-bit stereo gives a frame of 6.
            // The result is at least 1, which the division by frameSize after the walk relies on.
            const int64_t frameBytes = int64_t((bits + 7) / 8) * channels;
            if (frameBytes > INT16_MAX)
                break;
            double hz = extendedToDouble(rate);
            // Turns away zero, negative and infinite rates before the format fields below are set.
            if (!(hz > 0 && hz < 1e7))
                break;
            o.channels = channels;
            o.frames = int64_t(frames);
            o.bitsPerSample = bits;
            o.sampleRate = float(hz);
            o.frameSize = int16_t(frameBytes);
            if (floatMarked && bits == 32)
                o.sampleFormat = AudioFile::kFloat;
            haveComm = true;
        } else if (id == kAiffSsnd) {
            if (haveSsnd)
                break;
            uint32_t offset = 0;
            if (!s.readUInt32(offset))
                break;
            if (int64_t(offset) > fileSize)
                offset = 0;
            // Skips the 8-byte chunk header and the two 4-byte fields, offset and block size. A
            // chunk at 38 with offset 0 puts the data at 54.
            o.dataStart = pos + 16 + int64_t(offset);
            haveSsnd = true;
        } else if (id == kAiffInst) {
            if (size >= 20 && s.readBytes(inst, 20))
                haveInst = true;
        } else if (id == kAiffMark) {
            // Only the place is kept; the markers are parsed after the walk, when INST has told
            // which ids matter.
            markStart = pos + 8;
            markSize = int64_t(size);
            haveMark = true;
        } else if (id == kAiffAppl) {
            int32_t signature = 0;
            if (size >= 4 && s.readInt32(signature)) {
                if (signature == kAiffZVst || signature == kAiffZvst) {
                    // This chunk may stand before or after COMM. The flag serves the first order,
                    // the test below the second.
                    floatMarked = true;
                    if (haveComm && o.bitsPerSample == 32)
                        o.sampleFormat = AudioFile::kFloat;
                } else if (signature == kAiffRex && size >= 16) {
                    uint32_t magic = 0;
                    int16_t ignored16 = 0;
                    int32_t ignored32 = 0;
                    uint16_t count = 0;
                    int32_t tempo = 0;
                    // The fixed part is 20 bytes of fields plus the 1000 skipped here, and each
                    // slice takes 12 bytes, so 8 slices need 1116. Chunk and file must both hold
                    // that much before the old slices are dropped.
                    if (s.readUInt32(magic) && magic == kAiffRexMagic && s.readInt16(ignored16)
                        && s.readInt32(ignored32) && s.readUInt16(count) && count > 0
                        && int64_t(size) >= kAiffRexFixed + 12 * int64_t(count)
                        && pos + 8 + kAiffRexFixed + 12 * int64_t(count) <= fileSize && s.readInt32(tempo)
                        && s.seek(1000, 1) >= 0) {
                        sliceInfo.slices.clear();
                        hasSlices = true;
                        // The tempo is stored in thousandths: 125500 reads as 125.5.
                        sliceInfo.tempo = tempo / 1000.0;
                        for (uint16_t i = 0; i < count; ++i) {
                            AudioFileSlice slice;
                            if (!s.readInt32(slice.start) || !s.readInt32(slice.length) || !s.readInt32(slice.position))
                                break;
                            sliceInfo.slices.push_back(slice);
                        }
                    }
                }
            }
        }
    }
    if (!haveForm || !haveComm || !haveSsnd)
        return false;
    // The frames the file really holds.
    if (o.dataStart > fileSize)
        return false;
    o.heldBytes = fileSize - o.dataStart;
    // Must come before the frames are cut. With 1000 frames of 4 bytes announced and 2002 bytes
    // held, this keeps 4000 while the frames drop to 500.
    o.announcedBytes = o.frames * o.frameSize;
    o.frames = std::min<int64_t>(o.frames, (fileSize - o.dataStart) / o.frameSize);

    if (haveInst) {
        AudioFileInstrument& in = o.instrument;
        in.rootKey = inst[0];
        in.detune = int8_t(inst[1]);
        in.lowKey = inst[2];
        in.highKey = inst[3];
        in.lowVelocity = inst[4];
        in.highVelocity = inst[5];
        in.gain = int16_t(inst[6] << 8 | inst[7]);
        if (haveMark && s.seek(markStart, 0) == markStart) {
            std::vector<AiffMarker> markers;
            uint16_t count = 0;
            int64_t end = std::min(markStart + markSize, fileSize);
            if (s.readUInt16(count)) {
                // A marker takes at least 7 bytes: id 2, position 4, name length 1.
                for (uint16_t i = 0; i < count && s.tell() + 7 <= end; ++i) {
                    AiffMarker m {};
                    uint8_t nameLength = 0;
                    if (!s.readInt16(m.id) || !s.readUInt32(m.position) || !s.readUInt8(nameLength))
                        break;
                    // The name with its pad byte: count byte and characters are even.
                    int64_t skip = nameLength + ((nameLength + 1) & 1);
                    // Length 0 skips 1 byte, length 3 skips 3 and length 4 skips 5. A name running
                    // past the end drops its marker and ends the list.
                    if (s.tell() + skip > end)
                        break;
                    s.seek(skip, 1);
                    markers.push_back(m);
                }
            }
            // Takes a loop from six INST bytes at `at`: play mode, begin id, end id. Modes other
            // than 1 and 2 become 0. An id without a marker leaves its position as it was, and
            // among markers with the same id the last wins. Positions are unsigned in the file, so
            // they are capped to fit int32_t.
            auto loop = [&](int at, int32_t& mode, int32_t& start, int32_t& loopEnd) {
                int16_t play = int16_t(inst[at] << 8 | inst[at + 1]);
                int16_t begin = int16_t(inst[at + 2] << 8 | inst[at + 3]);
                int16_t finish = int16_t(inst[at + 4] << 8 | inst[at + 5]);
                mode = play == 1 || play == 2 ? play : 0;
                for (const AiffMarker& m : markers) {
                    if (m.id == begin)
                        start = int32_t(std::min<uint32_t>(m.position, INT32_MAX));
                    if (m.id == finish)
                        loopEnd = int32_t(std::min<uint32_t>(m.position, INT32_MAX));
                }
            };
            loop(8, in.sustainLoopMode, in.sustainLoopStart, in.sustainLoopEnd);
            loop(14, in.releaseLoopMode, in.releaseLoopStart, in.releaseLoopEnd);
        }
        // Runs after the frames were limited, so the loops are held against the real length.
        in.clampLoops(o.frames);
        in.hasInstrument = 1;
    }
    return true;
}

// Writes the 20 data bytes of INST at the current position, without the chunk header, so the
// caller must have placed the stream. The marker ids are fixed and must match the order in which
// writeHeader and updateHeader number the positions.
bool AIFFFileHandler::writeInstrument()
{
    VstFileStream& s = *stream;
    const AudioFileInstrument& in = owner.instrument;
    bool ok = s.writeInt8(int8_t(in.rootKey)) && s.writeInt8(in.detune) && s.writeInt8(int8_t(in.lowKey))
        && s.writeInt8(int8_t(in.highKey)) && s.writeInt8(int8_t(in.lowVelocity))
        && s.writeInt8(int8_t(in.highVelocity)) && s.writeInt16(in.gain);
    // Markers 1 and 2 frame the sustain loop, 3 and 4 the release loop.
    ok = ok && s.writeInt16(int16_t(in.sustainLoopMode)) && s.writeInt16(1) && s.writeInt16(2);
    ok = ok && s.writeInt16(int16_t(in.releaseLoopMode)) && s.writeInt16(3) && s.writeInt16(4);
    return ok;
}

bool AIFFFileHandler::writeSlices()
{
    VstFileStream& s = *stream;
    // The count field has 16 bits. writeHeader applies the same cap, or its precomputed length
    // would not match what is written here.
    const int32_t count = int32_t(std::min<size_t>(sliceInfo.slices.size(), 65535));
    bool ok = s.writeInt32(kAiffAppl) && s.writeInt32(kAiffRexFixed + 12 * count) && s.writeInt32(kAiffRex)
        && s.writeUInt32(kAiffRexMagic) && s.writeInt16(1) && s.writeInt32(0) && s.writeUInt16(uint16_t(count))
        && s.writeInt32(int32_t(sliceInfo.tempo * 1000));
    static const uint8_t zeros[1000] = {};
    ok = ok && s.writeBytes(zeros, 1000);
    for (int32_t i = 0; ok && i < count; ++i) {
        const AudioFileSlice& slice = sliceInfo.slices[size_t(i)];
        ok = s.writeInt32(slice.start) && s.writeInt32(slice.length) && s.writeInt32(slice.position);
    }
    return ok;
}

bool AIFFFileHandler::writeHeader()
{
    VstFileStream& s = newHeaderStream(true);
    AudioFile& o = owner;
    const AudioFileInstrument& in = o.instrument;
    const int32_t loops = in.loopsToWrite();
    const bool isFloat = o.isFloatData();
    const int32_t sliceCount = int32_t(std::min<size_t>(sliceInfo.slices.size(), 65535));
    // Adds up FORM 12, COMM 26 or 52, and the SSND header 16: 54 bytes for integer data, 80 for
    // float. Loops add 42 for MARK and 28 for INST. A change to a chunk written below must be
    // matched here.
    int64_t start = 12 + (isFloat ? 52 : 26) + 16;
    if (loops > 0)
        start += 10 + 8 * kAiffMarkers + 28;
    if (hasSlices)
        start += 8 + kAiffRexFixed + 12 * sliceCount;

    uint8_t rate[10];
    doubleToExtended(double(o.sampleRate), rate);
    bool ok = s.writeInt32(kAiffForm) && s.writeInt32(int32_t(start)) && s.writeInt32(isFloat ? kAiffAifc : kAiffAiff);
    ok = ok && s.writeInt32(kAiffComm) && s.writeInt32(isFloat ? 44 : 18) && s.writeInt16(o.channels)
        && s.writeUInt32(uint32_t(o.frames)) && s.writeInt16(o.bitsPerSample) && s.writeBytes(rate, 10);
    if (isFloat) {
        ok = ok && s.writeInt32(kAiffFl32) && s.writeUInt8(uint8_t(strlen(kAiffFloatName)))
            && s.writeString(kAiffFloatName, false) == int64_t(strlen(kAiffFloatName));
    }
    if (loops > 0) {
        const int32_t positions[kAiffMarkers]
            = { in.sustainLoopStart, in.sustainLoopEnd, in.releaseLoopStart, in.releaseLoopEnd };
        // Each marker takes 8 bytes: id, position, an empty name's length and its pad. Four of
        // them and the count make 34.
        ok = ok && s.writeInt32(kAiffMark) && s.writeInt32(8 * kAiffMarkers + 2) && s.writeUInt16(kAiffMarkers);
        for (int32_t i = 0; ok && i < kAiffMarkers; ++i)
            ok = s.writeInt16(int16_t(i + 1)) && s.writeUInt32(uint32_t(positions[i])) && s.writeUInt8(0)
                && s.writeUInt8(0);
        ok = ok && s.writeInt32(kAiffInst) && s.writeInt32(20) && writeInstrument();
    }
    if (hasSlices)
        ok = ok && writeSlices();
    ok = ok && s.writeInt32(kAiffSsnd) && s.writeInt32(8) && s.writeUInt32(0) && s.writeUInt32(0);
    o.dataStart = start;
    s.flush();
    // Checks the precomputed length against the bytes really written, since dataStart depends on
    // it.
    return ok && s.tell() == start;
}

// Needs the final frame count and a dataStart that fits the file. Values are overwritten without
// moving a chunk, so the header keeps its length.
bool AIFFFileHandler::updateHeader()
{
    VstFileStream& s = headerStream(true);
    AudioFile& o = owner;
    const AudioFileInstrument& in = o.instrument;
    const int64_t dataBytes = o.frames * o.frameSize;
    const int64_t pad = dataBytes & 1;
    if (pad) {
        // The sound data of an odd length gets its pad byte.
        s.seek(o.dataStart + dataBytes, 0);
        s.writeUInt8(0);
    }
    const bool isFloat = o.isFloatData();
    bool haveComm = false, haveSsnd = false;
    FormChunkWalk walk(s, kAiffForm);
    int32_t form = 0;
    const bool haveForm = walk.readForm(form) && (form == kAiffAiff || form == kAiffAifc);
    const bool aifc = form == kAiffAifc;
    if (haveForm) {
        s.seek(4, 0);
        // For 101 frames of 8-bit mono after a 54-byte header, the pad is 1 and the size 148. The
        // pad counts here but not in the SSND size, which becomes 109.
        s.writeUInt32(uint32_t(dataBytes + pad + o.dataStart - 8));
    }
    // Stops once COMM and SSND are done; writeHeader puts MARK and INST between them, so they are
    // reached first.
    while (haveForm && !(haveComm && haveSsnd) && walk.next()) {
        const int32_t id = walk.id;
        const uint32_t size = walk.size;
        const int64_t pos = walk.position;
        if (id == kAiffComm) {
            if (haveComm)
                break;
            uint8_t rate[10];
            doubleToExtended(double(o.sampleRate), rate);
            // The real sample size: 32 for float data.
            s.writeInt16(o.channels);
            s.writeUInt32(uint32_t(o.frames));
            s.writeInt16(o.bitsPerSample);
            s.writeBytes(rate, 10);
            // The sizes are the 18 common bytes plus the 4-byte type, and for float also the
            // 22-byte name, so a shorter chunk is not overrun.
            if (aifc && isFloat && size >= 44) {
                s.writeInt32(kAiffFl32);
                s.writeUInt8(uint8_t(strlen(kAiffFloatName)));
                s.writeString(kAiffFloatName, false);
            } else if (aifc && !isFloat && size >= 22) {
                s.writeInt32(kAiffNone);
            }
            haveComm = true;
        } else if (id == kAiffInst) {
            if (in.loopsToWrite() > 0 && size >= 20)
                writeInstrument();
        } else if (id == kAiffMark) {
            const int32_t positions[kAiffMarkers]
                = { in.sustainLoopStart, in.sustainLoopEnd, in.releaseLoopStart, in.releaseLoopEnd };
            uint16_t count = 0;
            if (s.readUInt16(count)) {
                // Renumbers the first four markers to the ids writeInstrument uses. Their names
                // are stepped over by the length read back, and further markers stay untouched.
                for (int32_t i = 0; i < count && i < kAiffMarkers; ++i) {
                    uint8_t nameLength = 0;
                    int64_t at = s.tell();
                    if (at + 7 > pos + 8 + int64_t(size))
                        break;
                    s.writeInt16(int16_t(i + 1));
                    s.writeUInt32(uint32_t(positions[i]));
                    if (!s.readUInt8(nameLength))
                        break;
                    s.seek(nameLength + ((nameLength + 1) & 1), 1);
                }
            }
        } else if (id == kAiffSsnd) {
            if (haveSsnd)
                break;
            // Inverts readHeader's sum, so that reading the file again arrives at the same
            // dataStart.
            const int64_t offset = o.dataStart - pos - 16;
            s.seek(pos + 4, 0);
            s.writeUInt32(uint32_t(dataBytes + offset + 8));
            s.writeUInt32(uint32_t(offset));
            s.writeUInt32(0);
            haveSsnd = true;
        }
    }
    return s.flush() && haveComm && haveSsnd;
}
