/*
 * Saves and restores one zone as a tagged, versioned chunk. A static table pairs the writer and
 * the reader of a field in file order: write walks it to fill a chunk, and read walks it over a
 * memory stream that holds nothing but the body, passing over entries newer than the chunk. Chunks
 * older than the zone body layout go to readOld, which follows a fixed sequence of its own and
 * borrows table entries where the rules agree. A reader fails once and stays failed, so a cut body
 * leaves the remaining fields as the zone had them. Values are stored straight into members, so
 * finishRead must run afterwards.
 */
#include "sampler/files/chunkversions.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/xfadeenvelope.h"
#include "platform/sys/byteorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int32_t kZoneChunkTag = int32_t(platform::sys::fourCharCode("BrSm"));
constexpr int32_t kZoneChunkHugeGroup = 1000000;
// Shaping sources stored in the chunk's block of eight, as indices of the shaping array.
constexpr int32_t kZoneChunkShaping[8] = { 0, 1, 2, 3, 5, 6, 7, 8 };
// A loop's record: four doubles and four ints.
constexpr int64_t kZoneChunkLoopBytes = 4 * 8 + 4 * 4;

// Values decoded one after another from bytes of a body already taken whole,
// in the stream's byte order, with the reader's rules (a float that is not
// finite is not taken; an i32 stored in a byte keeps its low byte).
class ZoneChunkBlock
{
public:
    // Takes no length: the caller must already have claimed enough bytes through
    // ZoneChunkReader::block. The bytes are borrowed, so the body's memory has to outlive this
    // object.
    ZoneChunkBlock(const uint8_t* bytes, bool bigEndian)
        : at(bytes)
        , swap(bigEndian)
    {
    }
    int32_t i32()
    {
        // Copied with memcpy because a field can lie at an unaligned address. On a little-endian
        // host the big-endian bytes 00 00 00 05 load as 0x05000000, and the swap makes them 5.
        uint32_t bits;
        std::memcpy(&bits, at, 4);
        at += 4;
        if (swap) bits = __builtin_bswap32(bits);
        int32_t v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    float f32(float keep)
    {
        // The four bytes are consumed even when the value is refused, so the values behind it
        // still line up.
        const int32_t bits = i32();
        float v;
        std::memcpy(&v, &bits, 4);
        return std::isfinite(v) ? v : keep;
    }
    // Consumes a full four bytes for a one-byte value; a stored 258 comes back as 2.
    uint8_t low() { return uint8_t(i32()); }

private:
    const uint8_t* at;
    bool swap;
};

// Reads typed values from a chunk body. A failed read leaves the target as it
// was and makes every later read fail too, so a cut body stops cleanly.
// Floats that are not finite are not taken.
class ZoneChunkReader
{
public:
    // The memory pointer stays null when the stream is of another kind; the reads then go through
    // the stream's own methods, and block() always declines.
    explicit ZoneChunkReader(VstFileStream& s)
        : stream(s)
        , memory(cmCast<VstMemoryStream>(&s))
    {
    }
    // Stays true until the first failed read. A float refused for not being finite does not clear
    // it, since its bytes were there.
    bool ok() const { return good; }
    // Callers pass the field's present value as keep, as in x = r.i32(x), so after a failure the
    // assignment changes nothing and needs no test of its own.
    int32_t i32(int32_t keep)
    {
        int32_t v;
        if (good && (memory ? memory->get(v) : stream.readInt32(v))) return v;
        good = false;
        return keep;
    }
    int16_t i16(int16_t keep)
    {
        int16_t v;
        if (good && (memory ? memory->get(v) : stream.readInt16(v))) return v;
        good = false;
        return keep;
    }
    uint8_t u8(uint8_t keep)
    {
        uint8_t v;
        if (good && (memory ? memory->get(v) : stream.readUInt8(v))) return v;
        good = false;
        return keep;
    }
    float f32(float keep)
    {
        float v;
        // NaN and infinity answer keep while the reader stays good, because the stream is still at
        // the right place for the next field.
        if (good && (memory ? memory->get(v) : stream.readFloat(v))) return std::isfinite(v) ? v : keep;
        good = false;
        return keep;
    }
    double f64(double keep)
    {
        double v;
        if (good && (memory ? memory->get(v) : stream.readDouble(v))) return std::isfinite(v) ? v : keep;
        good = false;
        return keep;
    }
    // An i32 stored in a byte field keeps its low byte.
    uint8_t low(uint8_t keep) { return uint8_t(i32(keep)); }
    bool flag(bool keep) { return i32(keep ? 1 : 0) != 0; }
    // A count of 0 or less does nothing. A skip past the end fails the reader before any seek, and
    // readOld uses that on purpose to fail a cut body.
    void skip(int64_t bytes)
    {
        if (!good || bytes <= 0) return;
        const int64_t at = stream.tell();
        if (at < 0 || at + bytes > stream.getSize() || stream.seek(at + bytes, 0) != at + bytes) good = false;
    }
    int64_t remaining()
    {
        const int64_t at = stream.tell();
        // Answers 0 once the reader has failed, so a size test made after a failure finds no room.
        return good && at >= 0 ? stream.getSize() - at : 0;
    }
    // Bytes up to a 0, keeping at most max - 1 of them.
    void cString(char* out, int32_t max)
    {
        // Characters that do not fit are still read up to the 0, so the next field starts where it
        // should. With max 64 the first 63 are kept. The room must be at least 1, for the closing
        // 0.
        int32_t n = 0;
        for (;;) {
            uint8_t c;
            if (!good || !(memory ? memory->get(c) : stream.readUInt8(c))) {
                good = false;
                break;
            }
            if (c == 0) break;
            if (n < max - 1) out[n++] = char(c);
        }
        // Closed even when the body ended inside the text, so out is a valid string either way;
        // callers look at ok() before they use it.
        out[n] = 0;
    }
    bool loop(VstSampleLoop& target)
    {
        if (!good) return false;
        // Read into a copy, so a loop cut in the middle does not reach the target half filled.
        VstSampleLoop copy = target;
        if (!copy.read(&stream)) {
            good = false;
            return false;
        }
        target = copy;
        return true;
    }
    // Reads straight into the target, without the copy that loop() makes, so what a failed read
    // leaves behind is up to the type's own read.
    template <class T> bool object(T& target)
    {
        if (good && !target.read(stream)) good = false;
        return good;
    }
    // The next bytes of a body in memory, taken at once when it holds them
    // all; otherwise nothing is taken and the fields are read one by one.
    bool block(int64_t bytes, const uint8_t*& at)
    {
        // Declining is not a failure: good stays as it was, and the caller's field-by-field path
        // can still take the whole fields left in a cut body.
        if (!good || !memory) return false;
        at = memory->takeInPlace(bytes);
        return at != nullptr;
    }
    ZoneChunkBlock blockAt(const uint8_t* at) const { return ZoneChunkBlock(at, stream.isBigEndian()); }
    // A count of items taking at least `least` bytes each. One below 0 or
    // more than the body holds is a damaged body, named and not read on.
    int32_t count(int64_t least, const char* one, const char* many)
    {
        // A count that cannot be read answers 0 with no fault text. Since 0 is also a valid count,
        // callers test ok() and not the number.
        const int32_t n = i16(0);
        if (!good) return 0;
        // Checked before any item is read: 3 modulation rows of 12 bytes need 36, so with 35 left
        // the count is refused. The product is made in 64 bits.
        if (n < 0 || int64_t(n) * least > remaining()) {
            fault = "counts " + patchCountText(n, one, many) + ", " + (n < 0 ? "below 0" : "more than its record holds");
            good = false;
            return 0;
        }
        return n;
    }
    // Public because paths, loops and envelopes are read by their own methods from the same
    // stream, sharing its position with the typed reads.
    VstFileStream& stream;
    // The same stream when it is a block in memory, read without a virtual call.
    VstMemoryStream* memory;
    // The chunk's version and whether the zone keeps its path, name, loops and ranges.
    int32_t version = 0;
    bool parametersOnly = false;
    // Filled by count() alone. Other failures, such as a body that ends early, leave it empty, and
    // VstSample::read tells a damaged body by this text.
    std::string fault;

private:
    bool good = true;
};

// The chunk body, for a stream of its own so that no read passes its end:
// where it lies when the chunk is in memory, else read into spare.
bool zoneChunkBody(VstFileStream& s, VstChunk& chunk, std::unique_ptr<uint8_t[]>& spare, const uint8_t*& at, int64_t& size)
{
    size = std::max<int64_t>(chunk.remaining(), 0);
    // The pointer leads either into the source stream's memory or into spare, so both must stay
    // alive while the body is being read.
    at = VstMemoryStream::takeBytes(s, size, spare);
    return at != nullptr;
}

} // namespace

// Turns a signed start amount into a modulation row. The row carries just the sign: 500 gives it
// the value 1.0 and -500 the value 0.0. The size stays with the caller as the start range, so
// callers convert first and drop the sign afterwards. With no free row the zone's rows stay as
// they are.
void VstSample::convertStartRange(int32_t amount)
{
    if (amount == 0) return;
    for (int32_t row = 0; row < kModRows; ++row) {
        // A row is free when both its destination and its amount source are 0; a source left in
        // such a row is overwritten.
        if (modDestination[row] != 0 || modAmountSource[row] != 0) continue;
        modSource[row] = 3;
        modAmountSource[row] = 32;
        modDestination[row] = 21;
        modValues[row] = amount > 0 ? 1.0f : 0.0f;
        modValueLow[row] = 0.0f;
        modValueHigh[row] = 1.0f;
        break;
    }
}

// Brings the output into range. Numbers too high wrap around and numbers below -9 stop at -9. With
// a pool of 8 channels, output 10 becomes 2; without a pool the limit is 18 outputs, so 20 becomes
// 2.
void VstSample::clampOutput()
{
    if (pool) {
        const int32_t n = outputChannelCount();
        // The test of n also keeps the remainder from dividing by 0; with no channels the upper
        // end is left alone.
        if (n > 0 && output >= n) output %= n;
        if (output < -9) output = -9;
    } else if (output > 17) {
        output %= 18;
    } else if (output < -9) {
        output = -9;
    }
}

// Refreshes what depends on fields the readers store directly. It runs once, after the last field
// and also after a body that stopped early, so the zone agrees with whatever was taken.
void VstSample::finishRead()
{
    updateEffectiveGain();
    setFatness(fatness);
    rebuildActiveRows();
    updateModulationState();
}

namespace {

// Takes a path read from a chunk: "/" (what a zone without a path stores)
// means none. A new text closes a stream opened on the old one.
void zoneChunkApplyPath(VstSample& zone, VstPath& read)
{
    const char* text = read.getCString();
    const bool none = !text || std::strcmp(text, "/") == 0;
    const VstPath* old = zone.samplePath;
    const char* oldText = old ? old->getCString() : nullptr;
    // Two missing paths count as the same, and so do equal texts. The zone then keeps its path
    // object and its open stream.
    const bool same = none ? !oldText : (oldText && std::strcmp(oldText, text) == 0);
    if (same) return;
    // Has to come before the path changes hands, since the stream was opened on the old one.
    if (zone.stream) zone.unloadAudio(false);
    VstSamplesPool* pool = zone.getPool();
    // Paths are owned by the pool, so a zone without a pool ends up with none whatever the chunk
    // says. The path passed in stays the caller's.
    VstPath* fresh = (!none && pool) ? pool->acquirePath(&read, false) : nullptr;
    // The old path goes back the way it is held: through the pool when there is one, else by
    // dropping the zone's own reference.
    if (zone.samplePath) {
        if (pool)
            pool->releasePath(zone.samplePath);
        else
            zone.samplePath->release();
    }
    zone.samplePath = fresh;
}


// Writes typed values; a failed write fails the chunk but the rest is still
// written, so the frame stays whole.
class ZoneChunkWriter
{
public:
    explicit ZoneChunkWriter(VstFileStream& s)
        : stream(s)
    {
    }
    // The write stands left of && so that it runs after an earlier failure too. The other way
    // round, the first failure would skip the later writes and the frame would lose its shape.
    void i32(int32_t v) { ok = stream.writeInt32(v) && ok; }
    void i16(int16_t v) { ok = stream.writeInt16(v) && ok; }
    void u8(uint8_t v) { ok = stream.writeUInt8(v) && ok; }
    void f32(float v) { ok = stream.writeFloat(v) && ok; }
    void f64(double v) { ok = stream.writeDouble(v) && ok; }
    void flag(bool on) { i32(on ? 1 : 0); }
    template <class T> void object(const T& source) { ok = source.write(stream) && ok; }
    VstFileStream& stream;
    bool ok = true;
};

} // namespace

// The zone chunk's body behind the version, field by field: how each is
// written and how it is read. Readers of older versions skip the fields newer
// than their chunk; a read answering false ends the body.
struct VstSample::ChunkFields
{
    // One stretch of the body. The functions are plain pointers, so the lambdas behind them
    // capture nothing, and the helpers below pass the member as a template argument instead.
    struct Field
    {
        // The lowest chunk version that holds this field; 0 means that every chunk read through
        // the table has it.
        int32_t since;
        void (*write)(ZoneChunkWriter& w, VstSample& z);
        // False ends the body at once. The simple readers answer true even after a failed read,
        // because a failed reader makes the later ones harmless.
        bool (*read)(ZoneChunkReader& r, VstSample& z);
    };

    template <auto F> static Field f32()
    {
        return { 0, [](ZoneChunkWriter& w, VstSample& z) { w.f32(z.*F); },
            [](ZoneChunkReader& r, VstSample& z) {
                z.*F = r.f32(z.*F);
                return true;
            } };
    }
    template <auto F> static Field f64()
    {
        return { 0, [](ZoneChunkWriter& w, VstSample& z) { w.f64(z.*F); },
            [](ZoneChunkReader& r, VstSample& z) {
                z.*F = r.f64(z.*F);
                return true;
            } };
    }
    // An integer read back into Lo..Hi.
    template <auto F, int32_t Lo, int32_t Hi> static Field clamped()
    {
        // Written as it is and limited only on reading: with the limits -11 and 11, a stored 14
        // comes back as 11. After a failed read the present value goes through the same limits.
        return { 0, [](ZoneChunkWriter& w, VstSample& z) { w.i32(z.*F); },
            [](ZoneChunkReader& r, VstSample& z) {
                z.*F = std::clamp(r.i32(z.*F), Lo, Hi);
                return true;
            } };
    }
    template <uint32_t Bit> static Field flag()
    {
        // Stored as a whole 32-bit word. Reading touches the named bit alone, so fields that share
        // the flags word do not disturb each other.
        return { 0, [](ZoneChunkWriter& w, VstSample& z) { w.flag((z.flags & Bit) != 0); },
            [](ZoneChunkReader& r, VstSample& z) {
                const bool on = r.flag((z.flags & Bit) != 0);
                z.flags = on ? (z.flags | Bit) : (z.flags & ~Bit);
                return true;
            } };
    }
    template <auto Envelope> static Field envelope()
    {
        return { 0, [](ZoneChunkWriter& w, VstSample& z) { w.object(z.*Envelope); },
            [](ZoneChunkReader& r, VstSample& z) {
                // The result is not looked at here: a failed envelope marks the reader as failed,
                // and the fields behind it then keep their values.
                r.object(z.*Envelope);
                return true;
            } };
    }
    // Kept in the chunk's layout without a meaning: written as Value, skipped on reading.
    template <class T, int32_t Value> static Field unused()
    {
        // The type decides how the value is written, so unused<float, 1> stores 1.0f and not the
        // integer 1. The reader still consumes it, or the fields behind would shift.
        if constexpr (std::is_same_v<T, float>)
            return { 0, [](ZoneChunkWriter& w, VstSample&) { w.f32(float(Value)); },
                [](ZoneChunkReader& r, VstSample&) {
                    r.f32(0);
                    return true;
                } };
        else
            return { 0, [](ZoneChunkWriter& w, VstSample&) { w.i32(Value); },
                [](ZoneChunkReader& r, VstSample&) {
                    r.i32(0);
                    return true;
                } };
    }
    // A field the zone keeps when only its parameters are read.
    template <auto F> static Field ownI32()
    {
        return { 0, [](ZoneChunkWriter& w, VstSample& z) { w.i32(z.*F); },
            [](ZoneChunkReader& r, VstSample& z) {
                // Read in both modes, since the bytes lie in the body either way; parametersOnly
                // decides just whether the value is stored.
                const int32_t v = r.i32(z.*F);
                if (!r.parametersOnly) z.*F = v;
                return true;
            } };
    }
    // Works on its own copy of the field, so a helper's result can be given a version inside the
    // table.
    static Field since(int32_t version, Field field)
    {
        field.since = version;
        return field;
    }

    // These readers are too long for the table or are needed twice: readOld calls readGlide,
    // readOutput, readControllers, readCurves and readTriggers directly.
    static bool readGlide(ZoneChunkReader& r, VstSample& z);
    static bool readOutput(ZoneChunkReader& r, VstSample& z);
    static bool readControllers(ZoneChunkReader& r, VstSample& z);
    static bool readSampleRange(ZoneChunkReader& r, VstSample& z);
    static bool readCurves(ZoneChunkReader& r, VstSample& z);
    static bool readCrossFades(ZoneChunkReader& r, VstSample& z);
    static bool readTriggers(ZoneChunkReader& r, VstSample& z);
    static bool readLfoBypass(ZoneChunkReader& r, VstSample& z);
    static std::span<const Field> list();
};

// Glides too short to hear are none.
bool VstSample::ChunkFields::readGlide(ZoneChunkReader& r, VstSample& z)
{
    // Negative values fall under the same test, so -0.5 also becomes 0.
    const float glideRead = r.f32(z.glide);
    z.glide = glideRead < 1e-7f ? 0.0f : glideRead;
    return true;
}

bool VstSample::ChunkFields::readOutput(ZoneChunkReader& r, VstSample& z)
{
    z.output = r.i32(z.output);
    // Limited against the pool the zone is in now, so a zone saved with more outputs wraps onto
    // the ones present here.
    z.clampOutput();
    return true;
}

// Controllers and their shaping; older chunks have the controllers alone.
bool VstSample::ChunkFields::readControllers(ZoneChunkReader& r, VstSample& z)
{
    const bool shaping = r.version >= kChunkVersionControllerShaping;
    // Four controllers take 4 * 16 = 64 bytes with shaping, and 4 * 4 = 16 with the numbers alone.
    if (const uint8_t* at = nullptr; r.block(shaping ? 64 : 16, at)) {
        ZoneChunkBlock b = r.blockAt(at);
        for (int32_t c = 0; c < 4; ++c) {
            z.controllers[c] = b.low();
            if (shaping) {
                z.ctrlShapingOffset[c] = b.f32(z.ctrlShapingOffset[c]);
                z.ctrlShapingRange[c] = b.f32(z.ctrlShapingRange[c]);
                z.ctrlShapingFunction[c] = b.low();
            }
        }
        return true;
    }
    // Reached when the body is not in memory or is too short for the whole block. The fields that
    // are still there are taken one at a time.
    for (int32_t c = 0; c < 4; ++c) {
        z.controllers[c] = r.low(z.controllers[c]);
        if (r.version >= kChunkVersionControllerShaping) {
            z.ctrlShapingOffset[c] = r.f32(z.ctrlShapingOffset[c]);
            z.ctrlShapingRange[c] = r.f32(z.ctrlShapingRange[c]);
            z.ctrlShapingFunction[c] = r.low(z.ctrlShapingFunction[c]);
        }
    }
    return true;
}

// Loops, ends and range are taken together, so a cut body leaves them as they were.
bool VstSample::ChunkFields::readSampleRange(ZoneChunkReader& r, VstSample& z)
{
    const int32_t count = r.count(kZoneChunkLoopBytes, "loop", "loops");
    if (!r.ok()) return false;
    // Starts from the zone's present loops, so a chunk with fewer than four leaves the others as
    // they are. Loops past the fourth are read into scratch just to get by them.
    VstSampleLoop readLoops[4];
    for (int32_t i = 0; i < 4; ++i)
        readLoops[i] = z.loops[i];
    VstSampleLoop scratchLoop;
    for (int32_t i = 0; i < count && r.ok(); ++i)
        r.loop(i < 4 ? readLoops[i] : scratchLoop);
    const double startRead = r.f64(z.sampleStart);
    const double endRead = r.f64(z.sampleEnd);
    int32_t range = r.i32(z.startRange);
    // The modulation rows stand earlier in the table, so convertStartRange looks for a free row
    // among the chunk's own rows. It also runs for parametersOnly, because a modulation row is a
    // parameter while the range is not.
    if (r.ok() && r.version < kChunkVersionEffectSlots) {
        z.convertStartRange(range);
        // The sign now lives in the modulation row and the size is kept. INT32_MIN has no positive
        // counterpart, so it is replaced by the largest value before the later limit.
        if (range < 0) range = range == INT32_MIN ? INT32_MAX : -range;
    }
    if (!r.parametersOnly && r.ok()) {
        const double newStart = std::max(0.0, startRead);
        double newEnd = std::max(0.0, endRead);
        // An end of 0 means that none was stored, so the farthest loop end stands in: loops ending
        // at 1000 and 4000 give 4000.
        if (newEnd == 0) {
            for (const VstSampleLoop& loop : readLoops)
                newEnd = std::max(newEnd, loop.end);
        }
        for (int32_t i = 0; i < 4; ++i) {
            // Loops are trimmed to the sample range. With 100 to 4000, a loop from 50 to 5000
            // becomes 100 to 4000.
            readLoops[i].start = std::max(readLoops[i].start, newStart);
            readLoops[i].end = std::min(readLoops[i].end, newEnd);
            z.loops[i] = readLoops[i];
        }
        // The new ends are taken as they are; the stream clamps them at load.
        z.sampleStart = newStart;
        z.sampleEnd = newEnd;
        z.setOffsets(newStart, newEnd, std::clamp(range, 0, int32_t(kMaxStartRange)));
    }
    return true;
}

// The curve list: a count, then row, table switch and curve; a curve of an
// unknown row is read and dropped.
bool VstSample::ChunkFields::readCurves(ZoneChunkReader& r, VstSample& z)
{
    // Each at least its row and table switch.
    const int32_t count = r.count(4, "curve", "curves");
    if (!r.ok()) return false;
    for (int32_t i = 0; i < count && r.ok(); ++i) {
        const int32_t row = r.i16(-1);
        const int32_t table = r.i16(0);
        // The count was checked against the smallest possible curve only, so the body can still
        // end inside the list.
        if (!r.ok()) break;
        if (row >= 0 && row < kCurveRows) {
            XFadeEnvelope* curve = z.getModCurve(row, true);
            // Leaving here keeps the table switch of this row unchanged when its curve could not
            // be read.
            if (!r.object(*curve)) break;
            z.setModCurveTable(row, table > 0);
        } else {
            // A curve has no stored length in front of it, so the only way past it is to read it.
            XFadeEnvelope scratchCurve(4);
            r.object(scratchCurve);
        }
    }
    return true;
}

// Key and velocity cross-fades; a range that is not one means none.
bool VstSample::ChunkFields::readCrossFades(ZoneChunkReader& r, VstSample& z)
{
    // Kept as full integers until the range test is done: 300 cast to a byte first would be 44 and
    // would pass as a key.
    const int32_t kl = r.i32(z.keyCrossFadeLow), kh = r.i32(z.keyCrossFadeHigh);
    const int32_t vl = r.i32(z.velocityCrossFadeLow), vh = r.i32(z.velocityCrossFadeHigh);
    // The ends must differ, so 40 to 60 is kept while 60 to 60 becomes 0 and 0. Keys and
    // velocities are judged apart, and a bad pair does not clear the other one.
    const bool keyRange = kl < kh && kl >= 0 && kh <= 127;
    const bool velocityRange = vl < vh && vl >= 0 && vh <= 127;
    z.keyCrossFadeLow = keyRange ? uint8_t(kl) : 0;
    z.keyCrossFadeHigh = keyRange ? uint8_t(kh) : 0;
    z.velocityCrossFadeLow = velocityRange ? uint8_t(vl) : 0;
    z.velocityCrossFadeHigh = velocityRange ? uint8_t(vh) : 0;
    return true;
}

bool VstSample::ChunkFields::readTriggers(ZoneChunkReader& r, VstSample& z)
{
    // Three triggers of two floats and one int make 3 * 12 = 36 bytes.
    if (const uint8_t* at = nullptr; r.block(36, at)) {
        ZoneChunkBlock b = r.blockAt(at);
        for (int32_t t = 0; t < 3; ++t) {
            z.triggerLow[t] = b.f32(z.triggerLow[t]);
            z.triggerHigh[t] = b.f32(z.triggerHigh[t]);
            z.triggerController[t] = b.low();
        }
        return true;
    }
    for (int32_t t = 0; t < 3; ++t) {
        z.triggerLow[t] = r.f32(z.triggerLow[t]);
        z.triggerHigh[t] = r.f32(z.triggerHigh[t]);
        z.triggerController[t] = r.low(z.triggerController[t]);
    }
    return true;
}

bool VstSample::ChunkFields::readLfoBypass(ZoneChunkReader& r, VstSample& z)
{
    const bool lfoBypass = r.u8((z.state & kStateLfoBypass) ? 1 : 0) != 0;
    // Returning here leaves the state and both masks alone, where going on would apply the present
    // value again as if it had been stored.
    if (!r.ok()) return false;
    if (lfoBypass) {
        z.state |= kStateLfoBypass;
        // Switching the bypass on only has to clear the two LFO bits. Switching it off cannot know
        // which bits to set, so the whole modulation state is worked out again.
        z.modulationMask &= ~uint32_t(kModLfo1 | kModLfo2);
        z.modulationMaskCopy &= ~uint32_t(kModLfo1 | kModLfo2);
    } else {
        z.state &= ~uint32_t(kStateLfoBypass);
        z.updateModulationState();
    }
    return true;
}

std::span<const VstSample::ChunkFields::Field> VstSample::ChunkFields::list()
{
    using W = ZoneChunkWriter;
    using R = ZoneChunkReader;
    using Z = VstSample;
    // An entry's place here is its place in the file, so moving one changes the layout that stored
    // chunks are read by. The array is static because the returned span points into it.
    static const Field fields[] = {
        // Chunks before the effect slots carry no mute word.
        { 0, [](W& w, Z& z) { w.i32(int32_t(z.muteWord)); },
            [](R& r, Z& z) {
                const uint32_t mute = uint32_t(r.i32(int32_t(z.muteWord)));
                z.muteWord = r.version < kChunkVersionEffectSlots ? 0 : mute;
                return true;
            } },
        // A zone without a path stores "C:/"; a path and name that do not read end the body.
        { 0,
            [](W& w, Z& z) {
                if (z.samplePath && !z.samplePath->isEmpty()) {
                    w.ok = z.samplePath->writeTo(w.stream) && w.ok;
                } else {
                    VstPath none("C:/");
                    w.ok = none.writeTo(w.stream) && w.ok;
                }
                // The closing 0 is counted as well, so a name of 5 characters must report 6
                // written.
                w.ok = w.stream.writeString(z.name, true) == int64_t(std::strlen(z.name) + 1) && w.ok;
            },
            [](R& r, Z& z) {
                VstPath path;
                // The path reads from the stream behind the reader's back and does not mark it as
                // failed, so false has to be returned to keep the next fields from starting at a
                // wrong place.
                if (!path.readFrom(r.stream)) return false;
                char text[64];
                r.cString(text, 64);
                if (!r.ok()) return false;
                // Path and name are consumed in both modes, but a zone that takes only parameters
                // keeps its own sample and name.
                if (!r.parametersOnly) {
                    zoneChunkApplyPath(z, path);
                    z.VstSampleParameters::setName(text);
                }
                return true;
            } },
        f64<&Z::volume>(),
        f64<&Z::pan>(),
        f32<&Z::spread>(),
        unused<float, 1>(),
        ownI32<&Z::channelCount>(),
        f32<&Z::boost>(),
        unused<int32_t, -1>(),
        ownI32<&Z::rootKey>(),
        clamped<&Z::octave, 0, 10>(),
        clamped<&Z::coarse, -11, 11>(),
        f32<&Z::tuneFine>(),
        flag<kFlagNoTranspose>(),
        flag<kFlagRawPlay>(),
        envelope<&Z::filterEnvelope>(),
        f32<&Z::filterEnvAmount>(),
        flag<kFlagEnv1Bypass>(),
        flag<kFlagDcfBypass>(),
        f32<&Z::filterVelocity>(),
        envelope<&Z::ampEnvelope>(),
        f32<&Z::ampEnvAmount>(),
        flag<kFlagEnv2Bypass>(),
        flag<kFlagDcaBypass>(),
        f32<&Z::velocityAmount>(),
        envelope<&Z::stepEnvelope>(),
        // Modulation rows: a count, then source, amount source and destination.
        { 0,
            [](W& w, Z& z) {
                w.i16(kModRows);
                for (int32_t row = 0; row < kModRows; ++row) {
                    w.i32(z.modSource[row]);
                    w.i32(z.modAmountSource[row]);
                    w.i32(z.modDestination[row]);
                }
            },
            [](R& r, Z& z) {
                const int32_t count = r.count(12, "modulation row", "modulation rows");
                if (!r.ok()) return false;
                // Covers all stored rows, also those beyond kModRows, so the stream ends up behind
                // the list. Zone rows beyond the stored count keep what they had.
                if (const uint8_t* at = nullptr; r.block(int64_t(count) * 12, at)) {
                    ZoneChunkBlock b = r.blockAt(at);
                    for (int32_t i = 0; i < std::min(count, int32_t(kModRows)); ++i) {
                        z.modSource[i] = uint8_t(b.i32());
                        z.modAmountSource[i] = uint8_t(b.i32());
                        z.modDestination[i] = uint8_t(b.i32());
                    }
                    return true;
                }
                for (int32_t i = 0; i < count && r.ok(); ++i) {
                    const int32_t src = r.i32(0), amt = r.i32(0), dst = r.i32(0);
                    // A row is stored only when all three of its numbers were read, so a cut body
                    // leaves no mixed row.
                    if (i < kModRows && r.ok()) {
                        z.modSource[i] = uint8_t(src);
                        z.modAmountSource[i] = uint8_t(amt);
                        z.modDestination[i] = uint8_t(dst);
                    }
                }
                return true;
            } },
        // Their values: a count, then value, low and high; equal ends mean the full range.
        { 0,
            [](W& w, Z& z) {
                w.i16(kModRows);
                for (int32_t row = 0; row < kModRows; ++row) {
                    w.f32(z.modValues[row]);
                    w.f32(z.modValueLow[row]);
                    w.f32(z.modValueHigh[row]);
                }
            },
            [](R& r, Z& z) {
                auto take = [&z](int32_t i, float v, float lo, float hi) {
                    // Only equal ends are replaced. A low above its high, such as 1 and 0, is kept
                    // as it stands.
                    z.modValues[i] = std::clamp(v, 0.0f, 1.0f);
                    z.modValueLow[i] = lo == hi ? 0.0f : lo;
                    z.modValueHigh[i] = lo == hi ? 1.0f : hi;
                };
                const int32_t count = r.count(12, "modulation value", "modulation values");
                if (!r.ok()) return false;
                if (const uint8_t* at = nullptr; r.block(int64_t(count) * 12, at)) {
                    ZoneChunkBlock b = r.blockAt(at);
                    for (int32_t i = 0; i < std::min(count, int32_t(kModRows)); ++i) {
                        // Read into named values first, because separate declarators run from left
                        // to right while the order of arguments in one call is not fixed. A float
                        // that is not finite falls back to 0.5, 0 or 1.
                        const float v = b.f32(0.5f), lo = b.f32(0.0f), hi = b.f32(1.0f);
                        take(i, v, lo, hi);
                    }
                    return true;
                }
                for (int32_t i = 0; i < count && r.ok(); ++i) {
                    const float v = r.f32(0.5f), lo = r.f32(0.0f), hi = r.f32(1.0f);
                    if (i < kModRows && r.ok()) take(i, v, lo, hi);
                }
                return true;
            } },
        { 0,
            [](W& w, Z& z) {
                for (int32_t c = 0; c < 4; ++c) {
                    w.i32(z.controllers[c]);
                    w.f32(z.ctrlShapingOffset[c]);
                    w.f32(z.ctrlShapingRange[c]);
                    w.i32(z.ctrlShapingFunction[c]);
                }
            },
            readControllers },
        { 0,
            [](W& w, Z& z) {
                // Source 4 is not in this list; it has an entry of its own further down, present
                // from the effect slot version on. Adding it here would shift all the fields
                // behind.
                for (int32_t source : kZoneChunkShaping) {
                    w.f32(z.shaping[source].offset);
                    w.f32(z.shaping[source].range);
                    w.i32(z.shapingFunction[source]);
                }
            },
            [](R& r, Z& z) {
                // Eight sources of 12 bytes make 96.
                if (const uint8_t* at = nullptr; r.block(int64_t(std::size(kZoneChunkShaping)) * 12, at)) {
                    ZoneChunkBlock b = r.blockAt(at);
                    for (int32_t source : kZoneChunkShaping) {
                        z.shaping[source].offset = b.f32(z.shaping[source].offset);
                        z.shaping[source].range = b.f32(z.shaping[source].range);
                        z.shapingFunction[source] = b.low();
                    }
                    return true;
                }
                for (int32_t source : kZoneChunkShaping) {
                    z.shaping[source].offset = r.f32(z.shaping[source].offset);
                    z.shaping[source].range = r.f32(z.shaping[source].range);
                    z.shapingFunction[source] = r.low(z.shapingFunction[source]);
                }
                return true;
            } },
        f32<&Z::cutoff>(),
        f32<&Z::resonance>(),
        f32<&Z::filterSlope>(),
        clamped<&Z::filterType, 0, 3>(),
        clamped<&Z::filterVendor, 0, 2>(),
        f32<&Z::fatness>(),
        { 0,
            [](W& w, Z& z) {
                // The reader takes this count as the number of loop records that follow, so it has
                // to agree with the loop below.
                w.i16(4);
                for (VstSampleLoop& loop : z.loops)
                    w.ok = loop.write(&w.stream) && w.ok;
                w.f64(z.sampleStart);
                w.f64(z.sampleEnd);
                w.i32(z.startRange);
            },
            readSampleRange },
        // A group number past any real one marks a damaged body: the rest is skipped.
        { 0, [](W& w, Z& z) { w.i32(z.voiceGroup); },
            [](R& r, Z& z) {
                const int32_t group = r.i32(z.voiceGroup);
                // Tested before the limit, which would hide it: 40 becomes 15, but 1000001 ends
                // the body and the fields behind it keep the zone's values.
                if (group > kZoneChunkHugeGroup) return false;
                z.voiceGroup = std::clamp(group, 0, 15);
                return true;
            } },
        { 0, [](W& w, Z& z) { w.f32(z.glide); }, readGlide },
        f32<&Z::voicePriority>(),
        { 0, [](W& w, Z& z) { w.i32(z.output); }, readOutput },
        { 0,
            [](W& w, Z& z) {
                w.i32(z.keyLow);
                w.i32(z.keyHigh);
                w.i32(z.velocityLow);
                w.i32(z.velocityHigh);
            },
            [](R& r, Z& z) {
                const int32_t kl = r.i32(z.keyLow), kh = r.i32(z.keyHigh);
                const int32_t vl = r.i32(z.velocityLow), vh = r.i32(z.velocityHigh);
                if (!r.parametersOnly && r.ok()) {
                    z.keyLow = std::clamp(kl, 0, 127);
                    // The low end is stored first and then used as the floor for the high one, so
                    // a stored 60 to 40 becomes 60 to 60.
                    z.keyHigh = std::clamp(std::max(kh, z.keyLow), 0, 127);
                    z.velocityLow = std::clamp(vl, 0, 127);
                    z.velocityHigh = std::clamp(std::max(vh, z.velocityLow), 0, 127);
                }
                return true;
            } },
        f32<&Z::lfo1Frequency>(),
        clamped<&Z::lfo1Waveform, 0, 9>(),
        f32<&Z::lfo1Delay>(),
        f32<&Z::lfo1Sync>(),
        f32<&Z::lfo2Frequency>(),
        clamped<&Z::lfo2Waveform, 0, 9>(),
        f32<&Z::lfo2Delay>(),
        f32<&Z::lfo2Sync>(),
        { 0,
            [](W& w, Z& z) {
                w.i32(z.keyCrossFadeLow);
                w.i32(z.keyCrossFadeHigh);
                w.i32(z.velocityCrossFadeLow);
                w.i32(z.velocityCrossFadeHigh);
            },
            readCrossFades },
        { 0,
            [](W& w, Z& z) {
                for (int32_t t = 0; t < 3; ++t) {
                    w.f32(z.triggerLow[t]);
                    w.f32(z.triggerHigh[t]);
                    w.i32(z.triggerController[t]);
                }
            },
            readTriggers },
        // The conditions decide the cross-fade state, so it follows them.
        { 0,
            [](W& w, Z& z) {
                for (uint8_t c : z.triggerCondition)
                    w.i32(c);
            },
            [](R& r, Z& z) {
                for (uint8_t& c : z.triggerCondition)
                    c = r.low(c);
                z.updateCrossFadeState();
                return true;
            } },
        { 0,
            [](W& w, Z& z) {
                for (uint8_t b : z.triggerBool)
                    w.i32(b);
            },
            [](R& r, Z& z) {
                for (uint8_t& b : z.triggerBool)
                    b = r.low(b);
                return true;
            } },
        clamped<&Z::releaseMode, 0, 5>(),
        f32<&Z::releaseAmount>(),
        f32<&Z::keyOffDecay>(),
        { 0,
            [](W& w, Z& z) {
                // Counts just the rows that have a curve. The loop below skips the same empty
                // rows, and the two must agree or the reader would take the wrong number of
                // curves.
                int16_t curves = 0;
                for (XFadeEnvelope* curve : z.modCurves)
                    if (curve) ++curves;
                w.i16(curves);
                for (int32_t row = 0; row < kCurveRows; ++row) {
                    if (!z.modCurves[row]) continue;
                    w.i16(int16_t(row));
                    w.i16(z.modCurveTableExists(row) ? 1 : 0);
                    w.object(*z.modCurves[row]);
                }
            },
            readCurves },
        flag<kFlagSelected>(),
        flag<kFlagCtrlInRelease>(),
        { kChunkVersionEffectSlots, [](W& w, Z& z) { w.u8((z.state & kStateWholeSample) ? 1 : 0); },
            [](R& r, Z& z) {
                if (!r.ok()) return false;
                const bool whole = r.u8((z.state & kStateWholeSample) ? 1 : 0) != 0;
                if (!r.ok()) return false;
                // Compared first, so the setter runs only when the state really changes.
                if (whole != ((z.state & kStateWholeSample) != 0)) z.setWholeSamplePreload(whole);
                return true;
            } },
        { kChunkVersionEffectSlots, [](W& w, Z& z) { w.u8((z.state & kStateLfoBypass) ? 1 : 0); }, readLfoBypass },
        { kChunkVersionEffectSlots, [](W& w, Z& z) { w.i16(int16_t(z.voiceMode)); },
            [](R& r, Z& z) {
                z.voiceMode = r.i16(int16_t(z.voiceMode));
                return true;
            } },
        { kChunkVersionEffectSlots, [](W& w, Z& z) { w.i32(z.mode2); },
            [](R& r, Z& z) {
                const int32_t m2 = r.i32(z.mode2);
                // An unknown mode falls back to 0 and not to the nearest limit: 12 becomes 0, not
                // 9.
                z.mode2 = (m2 >= 0 && m2 <= 9) ? m2 : 0;
                return true;
            } },
        { kChunkVersionEffectSlots,
            [](W& w, Z& z) {
                w.f32(z.shaping[4].offset);
                w.f32(z.shaping[4].range);
                w.i32(z.shapingFunction[4]);
            },
            [](R& r, Z& z) {
                z.shaping[4].offset = r.f32(z.shaping[4].offset);
                z.shaping[4].range = r.f32(z.shaping[4].range);
                z.shapingFunction[4] = r.low(z.shapingFunction[4]);
                return true;
            } },
        { kChunkVersionEffectSlots,
            [](W& w, Z& z) {
                w.i16(kSends);
                for (int32_t i = 0; i < kSends; ++i)
                    w.f32(z.sends[i]);
            },
            [](R& r, Z& z) {
                const int32_t count = r.count(4, "send", "sends");
                if (!r.ok()) return false;
                for (int32_t i = 0; i < count && r.ok(); ++i) {
                    const float level = r.f32(0.0f);
                    // Levels beyond kSends are read and dropped, and sends beyond the stored count
                    // keep their level. A level that is not finite is stored as 0.
                    if (i < kSends && r.ok()) z.sends[i] = level;
                }
                return true;
            } },
        { kChunkVersionUnloadOnRequest, [](W& w, Z& z) { w.u8((z.state & kStateUnloaded) ? 1 : 0); },
            [](R& r, Z& z) {
                const uint8_t unloaded = r.u8((z.state & kStateUnloaded) ? 1 : 0);
                // The bit is changed only after a successful read, so a body that ends here leaves
                // it as it was.
                if (r.ok()) z.state = unloaded > 0 ? (z.state | kStateUnloaded) : (z.state & ~uint32_t(kStateUnloaded));
                return true;
            } },
        since(kChunkVersionTriggerLogic, clamped<&Z::triggerLogic, 0, 4>()),
        // Appended after the stored layout; readers that stop earlier skip them.
        { kChunkVersion,
            [](W& w, Z& z) {
                w.i32(z.legatoMode);
                w.i32(z.overlapCount);
            },
            [](R& r, Z& z) {
                // The two ints need 8 bytes. A body of the current version that ends before them
                // is still accepted, with the zone's own values kept.
                if (r.remaining() < 8) return true;
                z.setLegatoMode(r.i32(z.legatoMode));
                z.setOverlapCount(r.i32(z.overlapCount));
                return true;
            } },
    };
    return fields;
}

bool VstSample::write(VstFileStream& s)
{
    if (!s.writeInt32(kZoneChunkTag)) return false;
    VstChunk chunk(s);
    // The result is held back and not returned at once, so the body is still written and endWrite
    // still gets its call.
    const bool begun = chunk.beginWrite();
    ZoneChunkWriter w(s);
    w.i32(kChunkVersion);
    // All entries are written whatever their since value, as a chunk is saved in the current
    // version only.
    for (const ChunkFields::Field& field : ChunkFields::list())
        field.write(w, *this);
    // endWrite stands first so that it runs even when something failed before it; the other two
    // can then only turn the answer to false.
    return chunk.endWrite() > 0 && begun && w.ok;
}

// Fields are stored as they are read, so what came before a damaged spot stays in the zone and
// what comes after keeps its former value. The result is the fault text, empty when no count was
// found damaged.
std::string VstSample::readBody(VstFileStream& s, int32_t version, bool parametersOnly)
{
    ZoneChunkReader r(s);
    r.version = version;
    r.parametersOnly = parametersOnly;
    for (const ChunkFields::Field& field : ChunkFields::list()) {
        if (version < field.since) continue;
        if (!field.read(r, *this)) break;
    }
    return r.fault;
}

bool VstSample::read(VstFileStream& s, bool parametersOnly, std::string* fault)
{
    const int64_t start = s.tell();
    int32_t tag = 0;
    if (!s.readInt32(tag) || tag != kZoneChunkTag) return false;
    VstChunk chunk(s);
    if (!chunk.beginRead()) return false;
    int32_t version = 0;
    if (!s.readInt32(version) || version < kOldestChunkVersion) {
        // Goes back to just behind the tag, so a chunk tagged at 100 leaves the stream at 104.
        s.seek(start + 4, 0);
        return false;
    }
    if (version < kChunkVersionZoneBody) {
        // Back to the tag itself, because readOld reads the tag, the frame and the version again.
        s.seek(start, 0);
        return readOld(s, parametersOnly);
    }
    // Must be declared ahead of the body stream and live as long, since the stream may read
    // straight from this buffer.
    std::unique_ptr<uint8_t[]> bytes;
    const uint8_t* at = nullptr;
    int64_t size = 0;
    if (!zoneChunkBody(s, chunk, bytes, at, size)) {
        chunk.skipToEnd();
        return false;
    }
    // Moves the outer stream behind the chunk before the body is parsed, so the next item is found
    // however much of this one is understood.
    chunk.skipToEnd();
    VstMemoryStream body(static_cast<const void*>(at), size);
    // The new stream is told the byte order of the outer one; its typed reads and ZoneChunkBlock
    // both go by it.
    body.setBigEndian(s.isBigEndian());
    std::string damage = readBody(body, version, parametersOnly);
    // Comes before the damage test, so a zone that took part of a damaged body is brought up to
    // date as well.
    finishRead();
    if (damage.empty()) return true;
    if (fault) *fault = std::move(damage);
    return false;
}


// Reads the layouts before the zone body version. It expects the stream at the tag. Several values
// are held in locals until the fields they depend on have been read, because this layout scatters
// what the current one keeps together.
bool VstSample::readOld(VstFileStream& s, bool parametersOnly)
{
    const int64_t start = s.tell();
    int32_t tag = 0, version = 0;
    if (!s.readInt32(tag) || tag != kZoneChunkTag) return false;
    VstChunk chunk(s);
    if (!chunk.beginRead() || !s.readInt32(version) || version < kOldestChunkVersion || version >= kChunkVersionZoneBody) return false;
    // Offset 0 of the body stream lies here, behind the version; the seek at the end adds the two
    // to get back to a place in the outer stream.
    const int64_t bodyStart = s.tell();
    std::unique_ptr<uint8_t[]> bytes;
    const uint8_t* at = nullptr;
    int64_t size = 0;
    if (!zoneChunkBody(s, chunk, bytes, at, size)) {
        chunk.skipToEnd();
        return false;
    }
    VstMemoryStream body(static_cast<const void*>(at), size);
    body.setBigEndian(s.isBigEndian());
    ZoneChunkReader r(body);
    r.version = version;
    r.parametersOnly = parametersOnly;
    // Fields this layout shares with the current one are read by the same rules.
    using F = ChunkFields;
    // The answer is dropped on purpose: a failed read marks the reader, and the final result comes
    // from r.ok().
    const auto take = [&](const ChunkFields::Field& field) { field.read(r, *this); };
    // Like the table's row reader, it stores a row only when all three numbers were there.
    auto row = [&](int32_t i) {
        const int32_t src = r.i32(0), amt = r.i32(0), dst = r.i32(0);
        if (r.ok()) {
            modSource[i] = uint8_t(src);
            modAmountSource[i] = uint8_t(amt);
            modDestination[i] = uint8_t(dst);
        }
    };

    r.i32(0);
    muteWord = 0;
    VstPath path;
    char text[65] = {};
    if (version == kOldestChunkVersion) {
        path.readFixed(body);
        r.skip(VstPath::kMaxText);
        const int64_t at = body.tell();
        // The oldest form holds the name in a fixed 64 bytes, so the last one is made 0 to close
        // it. A short read asks skip for one byte more than is left, which fails the reader, and
        // every later read then keeps its present value.
        if (body.read(text, 64) == 64)
            text[63] = 0;
        else
            r.skip(body.getSize() - at + 1); // cut: fail the rest
    } else {
        path.readFrom(body);
        r.cString(text, 64);
    }
    if (r.ok() && !parametersOnly) {
        zoneChunkApplyPath(*this, path);
        VstSampleParameters::setName(text);
    }
    // Takes the loops' bytes when only parameters are wanted, so the position moves on and the
    // zone's loops stay.
    VstSampleLoop scratchLoop;
    for (int32_t i = 0; i < 4; ++i)
        r.loop(parametersOnly ? scratchLoop : loops[i]);
    take(F::envelope<&VstSample::filterEnvelope>());
    take(F::envelope<&VstSample::ampEnvelope>());
    // Rows are split here: the first six stand at this place, the rest much further down. The
    // values are split as well, four and then the rest.
    for (int32_t i = 0; i < 6; ++i)
        row(i);
    take(F::f64<&VstSample::volume>());
    take(F::f64<&VstSample::pan>());
    r.f32(0);
    r.i32(0);
    // This layout stores no such field, so a value left over from the zone's former state is
    // cleared.
    filterVendor = 0;
    r.f64(0);
    take(F::f32<&VstSample::tuneFine>());
    take(F::f32<&VstSample::velocityAmount>());
    take(F::f32<&VstSample::cutoff>());
    take(F::f32<&VstSample::resonance>());
    {
        // The -1 marks a value that was not read, and the zone's amount then stays. A stored value
        // is halved around the middle: 0 becomes 0.25, 0.5 stays, and 1 becomes 0.75.
        const float amount = r.f32(-1.0f);
        if (amount != -1.0f) filterEnvAmount = (amount - 0.5f) * 0.5f + 0.5f;
    }
    take(F::f32<&VstSample::ampEnvAmount>());
    take(F::f32<&VstSample::spread>());
    take(F::f32<&VstSample::fatness>());
    // Start and end wait until the loops can be trimmed against them, after the last field.
    const double startRead = r.f64(sampleStart);
    const double endRead = r.f64(sampleEnd);
    const int32_t group = r.i32(voiceGroup);
    voiceGroup = std::clamp(group, 0, 15);
    F::readGlide(r, *this);
    const int32_t channels = r.i32(channelCount);
    F::readOutput(r, *this);
    // A failed read answers the highest number, so the shaping conversion for revisions up to 8225
    // is not run on a cut body.
    const int32_t revision = r.i32(0x7FFFFFFF);
    r.i32(0);
    const int32_t kl = r.i32(keyLow), kh = r.i32(keyHigh), vl = r.i32(velocityLow), vh = r.i32(velocityHigh);
    take(F::clamped<&VstSample::octave, 0, 10>());
    take(F::clamped<&VstSample::filterType, 0, 3>());
    take(F::flag<kFlagSelected>());
    const int32_t root = r.i32(rootKey);
    // The two own fields and the four range ends are stored together after the root key, so a body
    // cut before that point changes none of them.
    if (!parametersOnly && r.ok()) {
        channelCount = channels;
        rootKey = root;
        keyLow = std::clamp(kl, 0, 127);
        keyHigh = std::clamp(std::max(kh, keyLow), 0, 127);
        velocityLow = std::clamp(vl, 0, 127);
        velocityHigh = std::clamp(std::max(vh, velocityLow), 0, 127);
    }
    take(F::f32<&VstSample::lfo1Frequency>());
    take(F::f32<&VstSample::lfo2Frequency>());
    take(F::clamped<&VstSample::lfo1Waveform, 0, 9>());
    take(F::clamped<&VstSample::lfo2Waveform, 0, 9>());
    for (int32_t i = 0; i < 4; ++i)
        modValues[i] = std::clamp(r.f32(modValues[i]), 0.0f, 1.0f);
    take(F::f32<&VstSample::lfo1Delay>());
    take(F::f32<&VstSample::lfo2Delay>());
    take(F::f32<&VstSample::lfo1Sync>());
    take(F::f32<&VstSample::lfo2Sync>());
    take(F::flag<kFlagNoTranspose>());
    take(F::f32<&VstSample::filterSlope>());
    take(F::clamped<&VstSample::coarse, -11, 11>());
    F::readControllers(r, *this);
    take(F::flag<kFlagRawPlay>());
    take(F::flag<kFlagEnv1Bypass>());
    take(F::flag<kFlagEnv2Bypass>());
    take(F::flag<kFlagDcfBypass>());
    take(F::flag<kFlagDcaBypass>());
    // Keeps its sign for now: it is converted only after all modulation rows have been read, or
    // the new row could be overwritten.
    int32_t range = r.i32(startRange);
    {
        // Missing numbers read as 0 here, and 0 to 0 is not a range, so a cut body clears the
        // cross-fades. readCrossFades falls back to the zone's own values instead.
        const int32_t a = r.i32(0), b = r.i32(0), c = r.i32(0), d = r.i32(0);
        const bool keyRange = a < b && a >= 0 && b <= 127;
        const bool velocityRange = c < d && c >= 0 && d <= 127;
        keyCrossFadeLow = keyRange ? uint8_t(a) : 0;
        keyCrossFadeHigh = keyRange ? uint8_t(b) : 0;
        velocityCrossFadeLow = velocityRange ? uint8_t(c) : 0;
        velocityCrossFadeHigh = velocityRange ? uint8_t(d) : 0;
    }
    for (int32_t i = 0; i < kModRows; ++i) {
        modValueLow[i] = r.f32(modValueLow[i]);
        modValueHigh[i] = r.f32(modValueHigh[i]);
        if (modValueLow[i] == modValueHigh[i]) {
            modValueLow[i] = 0.0f;
            modValueHigh[i] = 1.0f;
        }
    }
    for (int32_t i = 4; i < kModRows; ++i)
        modValues[i] = std::clamp(r.f32(modValues[i]), 0.0f, 1.0f);
    for (int32_t i = 6; i < kModRows; ++i)
        row(i);
    take(F::f32<&VstSample::filterVelocity>());
    for (int32_t source : kZoneChunkShaping) {
        shaping[source].offset = r.f32(shaping[source].offset);
        shaping[source].range = r.f32(shaping[source].range);
    }
    for (int32_t source : kZoneChunkShaping)
        shapingFunction[source] = r.low(shapingFunction[source]);
    // The curves are stored apart from the envelopes, so they are set on the points after both
    // envelopes have been read. There are eight doubles for the first envelope, then eight for the
    // second.
    for (MultiPointEnvelope* env : { &filterEnvelope, &ampEnvelope }) {
        for (int32_t p = 0; p < 8; ++p) {
            const double curve = r.f64(env->getPoints()[p].curve);
            if (r.ok()) env->setCurve(p, std::clamp(curve, -1.0, 1.0));
        }
    }
    if (version >= kChunkVersionTriggers) {
        F::readTriggers(r, *this);
        for (int32_t c = 0; c < 3; ++c)
            triggerCondition[c] = r.low(triggerCondition[c]);
        triggerBool[0] = r.low(triggerBool[0]);
        triggerBool[1] = r.low(triggerBool[1]);
    } else {
        // Chunks without triggers get a full set of fixed values, so nothing of the zone's former
        // triggers stays mixed in.
        for (int32_t t = 0; t < 3; ++t) {
            triggerLow[t] = 0.0f;
            triggerHigh[t] = 1.0f;
            triggerBool[t] = 0;
        }
        const uint8_t controllersDefault[3] = { 1, 2, 11 };
        std::memcpy(triggerController, controllersDefault, 3);
        const uint8_t conditionsDefault[4] = { 1, 0, 0, 0 };
        std::memcpy(triggerCondition, conditionsDefault, 4);
    }
    // This layout has room for two of the three switches, so the third is cleared in both cases.
    triggerBool[2] = 0;
    updateCrossFadeState();
    // Older chunks lack these three, and the zone keeps the values it had.
    if (version >= kChunkVersionBoost) {
        take(F::f32<&VstSample::boost>());
        take(F::f32<&VstSample::keyOffDecay>());
        take(F::f32<&VstSample::voicePriority>());
    }
    // Among the versions handled here, one alone carries the curve list, hence the test for
    // equality.
    if (version == kChunkVersionCurves) F::readCurves(r, *this);
    // The sample-start amount of these versions becomes a modulation row.
    convertStartRange(range);
    // Follows the conversion, which needs the sign: -300 gives the row the value 0.0 and leaves
    // 300 as the range.
    if (range < 0) range = range == INT32_MIN ? INT32_MAX : -range;
    if (!parametersOnly) {
        // The same rules as in readSampleRange, but the loops were read straight into the zone, so
        // they are trimmed in place.
        double newStart = std::max(0.0, startRead), newEnd = std::max(0.0, endRead);
        if (newEnd == 0)
            for (const VstSampleLoop& loop : loops)
                newEnd = std::max(newEnd, loop.end);
        for (VstSampleLoop& loop : loops) {
            loop.start = std::max(loop.start, newStart);
            loop.end = std::min(loop.end, newEnd);
        }
        setOffsets(newStart, newEnd, std::clamp(range, 0, int32_t(kMaxStartRange)));
    }
    if (revision <= 8225) {
        for (int32_t source : kZoneChunkShaping) {
            // A range of 0 becomes the full 1. The offset moves from a scale around 0 to one
            // around 0.5: -1 becomes 0, 0 becomes 0.5 and 1 stays 1.
            if (shaping[source].range == 0) shaping[source].range = 1.0f;
            shaping[source].offset = shaping[source].offset * 0.5f + 0.5f;
        }
    }
    // From here on come settings this layout does not store. They get fixed values, so a zone that
    // was in use before does not carry its old ones over.
    flags |= kFlagCtrlInRelease;
    if (state & kStateWholeSample) setWholeSamplePreload(false);
    state &= ~uint32_t(kStateLfoBypass);
    voiceMode = 0;
    // Set after the conversion above, whose source list leaves index 4 out, so these values are
    // not scaled.
    shaping[4] = { 0.5f, 1.0f };
    shapingFunction[4] = 0;
    for (int32_t i = 0; i < kSends; ++i)
        sends[i] = 0.0f;
    // Where the stream goes next: the old fixed-size form, else behind the last field.
    if (version == kOldestChunkVersion) {
        // The oldest form fills 4096 bytes counted from its tag; a stream that ends sooner is left
        // at its end.
        s.seek(std::min(start + 4096, s.getSize()), 0);
    } else {
        // Counted from the last field read and not from the chunk's stored size: a body that
        // starts at 20 and was read for 900 bytes leaves the stream at 920.
        s.seek(bodyStart + body.tell(), 0);
    }
    // Runs for a cut body too; the answer is then false, but the fields taken up to the cut stay
    // in the zone.
    finishRead();
    return r.ok();
}
