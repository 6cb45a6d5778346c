/*
 * Writes and reads the program and bank records that .fxp and .fxb files hold. A record opens with
 * a magic, its byte size and its kind, and carries either single parameter values or one chunk
 * that the plug-in makes and reads itself; the effect's flags choose the form when writing. A bank
 * in parameter form is a run of whole program records, so the bank code selects the programs in
 * turn and uses the program code for them. On reading, accepts decides whether the plug-in takes a
 * record.
 */
#include "framework/files/fstream.h"
#include "player/app/vstplughost.h"

#include <cstring>
#include <exception>
#include <vector>

namespace {

constexpr int32_t kChunkMagic = vstFourCC("CcnK");
constexpr int32_t kProgramMagic = vstFourCC("FxCk");
constexpr int32_t kProgramChunkMagic = vstFourCC("FPCh");
constexpr int32_t kBankMagic = vstFourCC("FxBk");
constexpr int32_t kBankChunkMagic = vstFourCC("FBCh");
// The name field's fixed length, closing zero included, so at most 27 characters of a name are
// kept.
constexpr int32_t kNameSize = 28;
constexpr int32_t kFutureSize = 128;
// A program record of a bank in parameter form: its header and name.
constexpr int64_t kLeastProgram = 56;

// Records are big-endian whatever the stream did before; the old order
// returns with the scope.
class BigEndian
{
public:
    // Nesting works: writeProgram inside writeBank finds the order already big-endian and puts
    // that same order back.
    explicit BigEndian(FStream& stream)
        : stream(stream)
        , old(stream.getByteSwap())
    {
        stream.setByteSwap(1);
    }
    ~BigEndian() { stream.setByteSwap(old); }
    BigEndian(const BigEndian&) = delete;
    BigEndian& operator=(const BigEndian&) = delete;

private:
    FStream& stream;
    int16_t old;
};

bool skipBytes(FStream& stream, int64_t n)
{
    // Tested before the seek, so on false the stream has not moved.
    if (n < 0 || n > stream.getBytesLeft())
        return false;
    stream.seek(n, kSeekCurrent);
    return true;
}

// The byteSize placeholder: written as zero, filled in at the end.
int64_t beginRecord(FStream& stream, int32_t fxMagic)
{
    stream.writeInt32(kChunkMagic);
    int64_t sizeAt = stream.tell();
    stream.writeInt32(0);
    stream.writeInt32(fxMagic);
    // The place of the size field, which endRecord needs to fill it in.
    return sizeAt;
}

void endRecord(FStream& stream, int64_t sizeAt)
{
    int64_t end = stream.tell();
    stream.seek(sizeAt, kSeekSet);
    // The size leaves out the magic and the size field itself. A program with 2 parameters at the
    // start of a stream ends at 64, with sizeAt at 4: 64 - 4 - 4 = 56.
    stream.writeInt32(int32_t(end - sizeAt - 4));
    // Back to the end, so that the next record of a bank follows this one instead of overwriting
    // it.
    stream.seek(end, kSeekSet);
}

void writeChunk(VstPlug& plug, FStream& stream, bool program)
{
    void* data = nullptr;
    intptr_t size = 0;
    try {
        // The plug-in supplies the address of its own data, which is written out at once and not
        // freed here.
        size = plug.dispatch(effGetChunk, program ? 1 : 0, program ? 1 : 0, &data);
    } catch (...) {
        size = 0;
    }
    if (size >= 1 && data && size <= INT32_MAX) {
        stream.writeInt32(int32_t(size));
        stream.writeRaw(data, size);
    } else {
        // No data, too much of it or an exception still leaves a size field, so the record stays
        // readable; readChunk takes 0 as no chunk.
        stream.writeInt32(0);
    }
}

// Reads a chunk of the given size and hands it over; a chunk that cannot be
// held is passed over, and a size of 0 is no chunk. False when the size is
// negative, when the stream holds less, and when the record was refused or
// the plug-in did not take the chunk (it answers 0, or throws): the record
// was not applied.
bool readChunk(VstPlug& plug, FStream& stream, int32_t size, bool accepted, bool program)
{
    if (size == 0)
        return accepted;
    // Tested before the buffer is made, so a damaged size cannot ask for more memory than the
    // stream has bytes.
    if (size < 0 || size > stream.getBytesLeft())
        return false;
    if (!accepted) {
        // Passed over so that the stream stands behind the chunk even though it is refused.
        skipBytes(stream, size);
        return false;
    }
    std::vector<char> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return skipBytes(stream, size);
    }
    if (stream.readRaw(bytes.data(), size) != size)
        return false;
    try {
        return plug.dispatch(effSetChunk, program ? 1 : 0, size, bytes.data()) != 0;
    } catch (...) {
        return false;
    }
}

} // namespace

// The plug-in is asked first: a negative answer refuses and a positive one accepts outright. On 0
// the id must match, and a bank must also be no newer than the effect and hold no more programs.
// An effect of version 3 with 16 programs takes a version 2 bank of 16 but not one of 32.
bool VstPlug::accepts(bool bank, int32_t version, int32_t id, int32_t fxVersion, int32_t count)
{
    if (!effect)
        return false;
    VstPatchChunkInfo info;
    info.version = version;
    info.pluginUniqueID = id;
    info.pluginVersion = fxVersion;
    info.numElements = count;
    intptr_t answer = dispatch(bank ? effBeginLoadBank : effBeginLoadProgram, 0, 0, &info);
    if (answer < 0)
        return false;
    if (answer > 0)
        return true;
    if (id != effect->uniqueID)
        return false;
    return !bank || (effect->version >= fxVersion && effect->numPrograms >= count);
}

bool VstPlug::writeProgram(FStream& stream)
{
    if (!effect)
        return false;
    BigEndian order(stream);
    bool chunks = effect->flags & effFlagsProgramChunks;
    int64_t sizeAt = beginRecord(stream, chunks ? kProgramChunkMagic : kProgramMagic);
    stream.writeInt32(1);
    stream.writeInt32(effect->uniqueID);
    stream.writeInt32(effect->version);
    stream.writeInt32(effect->numParams);
    FString programName;
    getProgramName(programName);
    char name[kNameSize] = {};
    // Copies at most 27 characters into a zeroed buffer, so the field ends with a zero and has no
    // stray bytes.
    strncpy(name, programName.text(), kNameSize - 1);
    stream.writeRaw(name, kNameSize);
    if (chunks) {
        writeChunk(*this, stream, true);
    } else {
        // Without getParameter zeros are written, so the number of values still matches the count
        // in the header.
        for (int32_t i = 0; i < effect->numParams; ++i)
            stream.writeFloat(effect->getParameter ? effect->getParameter(effect, i) : 0.0f);
    }
    endRecord(stream, sizeAt);
    // The single writes are not tested; the result rests on the stream's state at the end.
    return stream.isValid();
}

bool VstPlug::writeBank(FStream& stream)
{
    if (!effect)
        return false;
    BigEndian order(stream);
    bool chunks = effect->flags & effFlagsProgramChunks;
    int64_t sizeAt = beginRecord(stream, chunks ? kBankChunkMagic : kBankMagic);
    stream.writeInt32(1);
    stream.writeInt32(effect->uniqueID);
    stream.writeInt32(effect->version);
    stream.writeInt32(effect->numPrograms);
    char future[kFutureSize] = {};
    stream.writeRaw(future, kFutureSize);
    if (chunks) {
        writeChunk(*this, stream, false);
    } else {
        // Parameters can be read only from the selected program, so the loop selects them one
        // after another and the user's selection is put back afterwards.
        int32_t current = int32_t(dispatch(effGetProgram));
        for (int32_t i = 0; i < effect->numPrograms; ++i) {
            setProgram(i);
            writeProgram(stream);
        }
        setProgram(current);
    }
    endRecord(stream, sizeAt);
    return stream.isValid();
}

bool VstPlug::readProgram(FStream& stream)
{
    if (!effect)
        return false;
    BigEndian order(stream);
    int32_t magic = 0, byteSize = 0, fxMagic = 0;
    if (!stream.readInt32(magic) || magic != kChunkMagic)
        return false;
    // The size is read only to get past it; the count or the chunk's own size tells how far the
    // record goes.
    if (!stream.readInt32(byteSize) || !stream.readInt32(fxMagic))
        return false;
    int32_t version = 0, id = 0, fxVersion = 0, count = 0;
    if (fxMagic == kProgramMagic) {
        if (!stream.readInt32(version) || !stream.readInt32(id) || !stream.readInt32(fxVersion)
            || !stream.readInt32(count) || count < 0)
            return false;
        // Values past the effect's own parameters never reach it: such a record is refused.
        bool accepted = count <= effect->numParams && accepts(false, version, id, fxVersion, count);
        if (!accepted) {
            // Passes over the name and the values at 4 bytes apiece: a count of 10 skips 28 + 40 =
            // 68 bytes. The count is widened first so that a huge one cannot overflow.
            skipBytes(stream, kNameSize + 4 * int64_t(count));
            return false;
        }
        // Tested before effBeginSetProgram, so a record cut short changes nothing in the plug-in
        // and the reads below have their bytes.
        if (kNameSize + 4 * int64_t(count) > stream.getBytesLeft())
            return false;
        dispatch(effBeginSetProgram);
        char name[kNameSize];
        stream.readRaw(name, kNameSize);
        // The file may hold 28 characters without a zero, so the end is set by force.
        name[kNameSize - 1] = 0;
        dispatch(effSetProgramName, int32_t(dispatch(effGetProgram)), 0, name);
        // A record with fewer values than the effect has parameters leaves the remaining ones as
        // they were.
        for (int32_t i = 0; i < count; ++i) {
            float value = 0;
            stream.readFloat(value);
            if (effect->setParameter)
                effect->setParameter(effect, i, value);
        }
        dispatch(effEndSetProgram);
        return true;
    }
    if (fxMagic == kProgramChunkMagic) {
        // A plug-in that does not keep its programs as chunks could not read this one.
        if (!(effect->flags & effFlagsProgramChunks))
            return false;
        if (!stream.readInt32(version) || !stream.readInt32(id) || !stream.readInt32(fxVersion)
            || !stream.readInt32(count))
            return false;
        bool accepted = accepts(false, version, id, fxVersion, count);
        if (accepted)
            dispatch(effBeginSetProgram);
        char name[kNameSize];
        if (stream.readRaw(name, kNameSize) != kNameSize)
            return false;
        name[kNameSize - 1] = 0;
        if (accepted)
            dispatch(effSetProgramName, int32_t(dispatch(effGetProgram)), 0, name);
        int32_t size = 0;
        // The chunk is read even for a refused record, since readChunk then moves the stream past
        // it and answers false.
        const bool taken = stream.readInt32(size) && readChunk(*this, stream, size, accepted, true);
        if (accepted)
            dispatch(effEndSetProgram);
        return taken;
    }
    return false;
}

bool VstPlug::readBank(FStream& stream)
{
    if (!effect)
        return false;
    BigEndian order(stream);
    int32_t magic = 0, byteSize = 0, fxMagic = 0;
    if (!stream.readInt32(magic) || magic != kChunkMagic || !stream.readInt32(byteSize))
        return false;
    // The byte size counts from here, just after its own field.
    int64_t body = stream.tell();
    // Gives up on the record: moves to its end when the size is believable and answers false for
    // the caller to return. With body at 8, a size of 100, the stream at 12 and 96 bytes left, 100
    // <= 96 + 4 holds and it seeks to 108. Otherwise the stream stays where it is.
    auto toEnd = [&]() {
        if (byteSize > 0 && int64_t(byteSize) <= stream.getBytesLeft() + (stream.tell() - body))
            stream.seek(body + byteSize, kSeekSet);
        return false;
    };
    if (!stream.readInt32(fxMagic))
        return toEnd();
    int32_t version = 0, id = 0, fxVersion = 0, count = 0;
    bool chunks = effect->flags & effFlagsProgramChunks;
    // A bank of plain program records is read for either kind of plug-in, a bank chunk only for
    // one that uses chunks.
    if (fxMagic != kBankMagic && !(fxMagic == kBankChunkMagic && chunks))
        return toEnd();
    if (!stream.readInt32(version) || !stream.readInt32(id) || !stream.readInt32(fxVersion)
        || !stream.readInt32(count))
        return toEnd();
    // Program records the record has no room for are a damaged record
    // whatever the effect answers; more programs than the effect has only
    // an effect that accepts them outright takes (the acceptance test).
    if (count < 0
        || (fxMagic == kBankMagic && int64_t(count) * kLeastProgram > stream.getBytesLeft() - kFutureSize))
        return toEnd();
    bool accepted = accepts(true, version, id, fxVersion, count);
    if (fxMagic == kBankMagic) {
        if (!accepted || !skipBytes(stream, kFutureSize))
            return toEnd();
        int32_t current = int32_t(dispatch(effGetProgram));
        for (int32_t i = 0; i < count; ++i) {
            setProgram(i);
            // A program that fails ends the loop; those before it stay loaded, and the bank still
            // counts as read.
            if (!readProgram(stream))
                break;
        }
        setProgram(current);
        return true;
    }
    if (!skipBytes(stream, kFutureSize))
        return toEnd();
    int32_t size = 0;
    if (!stream.readInt32(size))
        return toEnd();
    // toEnd runs only when the chunk was not taken, and since it answers false itself, the result
    // stays false.
    return readChunk(*this, stream, size, accepted, false) || toEnd();
}
