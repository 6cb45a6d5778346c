/*
 * Turns a patch tree into nested binary chunks and back. Writing and reading both start at depth 0
 * and recurse, so a folder's chunk lies inside the chunk of the patch that holds it. A chunk is a
 * header of fixed size, then the zones, then the folders, then a tail with voice group modes,
 * alternation, effects, quick controls and gain. The fields carry no names, so a change to the
 * order in writeChunk needs the same change in readBody, with a version test for files already
 * stored. When a read refuses a damaged chunk, the fault text grows from the innermost level
 * outwards through readFault.
 */
#include "sampler/files/chunkversions.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/alternate.h"
#include "sampler/voicedata/pitchpattern.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/xfadeenvelope.h"
#include "platform/sys/byteorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPatchChunkTag = int32_t(platform::sys::fourCharCode("BrPa"));
// The least a zone chunk takes: its tag, its size and its version.
constexpr int64_t kLeastZoneChunk = 12;

// A count the bytes left in the record cannot hold, each item taking at
// least `least` bytes.
bool patchCountFits(int32_t count, int64_t least, VstFileStream& s)
{
    // The product is taken in 64 bits, since 2147483647 zones of 12 bytes would overflow 32. With
    // 36 bytes left, 3 zones fit and 4 do not. Counts of 0 or less pass here, so callers test for
    // negative ones themselves.
    return count <= 0 || int64_t(count) * least <= s.getSize() - s.tell();
}

// What a damaged count is: "counts -1 zones, below 0", "counts 1 zone, more
// than its record holds".
std::string patchCountFault(int32_t count, const char* one, const char* many, const char* why)
{
    return "counts " + patchCountText(count, one, many) + ", " + why;
}

int32_t patchChunkSwapped(int32_t v)
{
    // The shifts are done unsigned so that a set top bit is not smeared to the right: 0x81223344
    // becomes 0x44332281.
    const uint32_t u = uint32_t(v);
    return int32_t((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

} // namespace

std::string patchCountText(int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string patchFaultJoint(const std::string& fault)
{
    // rfind with position 0 matches only at the start, so "counts 3 zones, of which zone 2 cannot
    // be read" still gets a plain space although "zone " occurs inside it.
    return (fault.rfind("folder ", 0) == 0 || fault.rfind("zone ", 0) == 0 ? ", " : " ") + fault;
}

bool VstSamplerPatch::write(VstFileStream& stream)
{
    return writeChunk(stream, 0);
}

bool VstSamplerPatch::writeChunk(VstFileStream& s, int32_t depth)
{
    // Depth 0 is the patch the caller asked for, so depth 64 is still written and 65 fails the
    // whole write.
    if (depth > kMaxDepth) return false;
    const int64_t start = s.tell();
    if (start < 0 || !s.writeInt32(kPatchChunkTag)) return false;
    VstChunk chunk(s);
    bool ok = chunk.beginWrite();
    // The write comes before "&& ok", so it is made even after a failure, while ok, once false,
    // stays false.
    auto i32 = [&](int32_t v) { ok = s.writeInt32(v) && ok; };
    auto i16 = [&](int16_t v) { ok = s.writeInt16(v) && ok; };
    i32(kChunkVersion);
    i32(0);
    i32(zoneCount);
    i32(childCount);
    i32(editedLoopKind);
    i32(marked ? 1 : 0);
    i32(alwaysPreload ? 1 : 0);
    i16(kCurveRecords);
    i16(kVoiceGroups);
    i16(category);
    i16(subCategory);
    // A folder stores 0 here to keep the field's place; readBody likewise takes the value only for
    // a program.
    i32(getProgramPatch() == this ? programValue : 0);
    for (const auto& record : curveRecords)
        for (double v : record)
            ok = s.writeDouble(v) && ok;
    for (VoiceGroup* group : voiceGroups)
        i32(group->getLimit());
    ok = s.writeBytes(nameText, kNameSize) && ok;
    i32(int32_t(folderFlags));
    // Counted from the tag on. The fields take 436 bytes with 8 curve records and 16 voice groups,
    // which leaves 1612 bytes of filler up to 2048. New header fields can use that room without
    // moving the zones.
    const int64_t written = s.tell() - start;
    if (written < kHeaderSize) {
        // The filler carries no meaning: 0xFF, then zeros, so files are repeatable.
        std::vector<uint8_t> filler(size_t(kHeaderSize - written), 0);
        filler[0] = 0xFF;
        ok = s.writeBytes(filler.data(), int64_t(filler.size())) && ok;
    }
    // A failed header ends the write before any zone or folder is written after it.
    if (!ok) return false;
    for (int32_t i = 0; i < zoneCount; ++i)
        if (!zones[i]->write(s)) return false;
    for (int32_t c = 0; c < childCount; ++c)
        if (!children[c]->writeChunk(s, depth + 1)) return false;
    // A placeholder that readBody reads into spareValue and drops; the modes after it depend on
    // its two bytes.
    i16(0);
    for (VoiceGroup* group : voiceGroups)
        i32(group->getMode());
    // The marker tells the reader whether an alternation record follows: 1 for yes, 0 for none.
    if (alternate) {
        i16(1);
        ok = alternate->write(s) && ok;
    } else {
        i16(0);
    }
    ok = getProgramEffects(true)->writeChunk(s) && ok;
    ok = getInsertEffects(true, true)->writeChunk(s) && ok;
    ok = getQuickControls(true)->writeChunk(s) && ok;
    ok = s.writeFloat(programGain) && ok;
    // endWrite stands first so that the chunk is closed even when an earlier tail write has
    // failed.
    return chunk.endWrite() > 0 && ok;
}

bool VstSamplerPatch::read(VstFileStream& stream)
{
    return readChunk(stream, 0);
}

bool VstSamplerPatch::readChunk(VstFileStream& s, int32_t depth)
{
    const int64_t start = s.tell();
    // The reset runs before any check, so a chunk refused at its tag also costs the patch its
    // former state.
    resetToDefaults(false);
    readFault.clear();
    // Refused without a fault text: too deep a tree leaves readFault empty here and in the patches
    // above.
    if (depth > kMaxDepth || start < 0) return false;
    int32_t tag = 0;
    if (!s.readInt32(tag)) {
        readFault = "is cut short before its record";
        return false;
    }
    if (tag != kPatchChunkTag) {
        if (tag != patchChunkSwapped(kPatchChunkTag)) {
            readFault = "has a wrong tag";
            return false;
        }
        // Written in the other byte order: read it, and all it holds, that way.
        s.setBigEndian(!s.isBigEndian());
    }
    VstChunk chunk(s);
    if (!chunk.beginRead()) {
        readFault = "has a record size its file cannot hold";
        return false;
    }
    int32_t version = 0;
    if (!s.readInt32(version)) {
        readFault = "is cut short in its header";
        return false;
    }
    if (version < kOldestChunkVersion) {
        readFault = oldChunkVersionText(version);
        return false;
    }
    // The body as a stream of its own, so that nothing nested reads past it.
    const int64_t bodyStart = s.tell();
    const int64_t size = chunk.remaining();
    std::unique_ptr<uint8_t[]> bytes;
    // The memory behind at may belong to bytes, which therefore has to outlive body.
    const uint8_t* at = VstMemoryStream::takeBytes(s, size, bytes);
    if (!at) return false;
    VstMemoryStream body(static_cast<const void*>(at), size);
    body.setBigEndian(s.isBigEndian());
    const bool ok = readBody(body, version, start, depth);
    if (!ok) {
        // Leaves the outer stream where reading the body stopped; the clamp keeps a failed tell
        // from moving it in front of the body.
        s.seek(bodyStart + std::max<int64_t>(body.tell(), 0), 0);
        return false;
    }
    // From this version on the chunk's own size decides where the next chunk begins, so unread
    // bytes at the end are skipped. Older chunks are followed from the last byte actually read,
    // which makes the position readBody leaves behind matter.
    if (version >= kChunkVersionFramedPatch)
        chunk.skipToEnd();
    else
        s.seek(bodyStart + body.tell(), 0);
    patchChanged(true);
    return true;
}

// Works in positions relative to the body. False means that the header, a zone or a folder could
// not be read; a tail that breaks off still gives true, and what was read up to there is kept.
bool VstSamplerPatch::readBody(VstFileStream& s, int32_t version, int64_t chunkStart, int32_t depth)
{
    // The body stream starts 12 bytes into the chunk (tag, size, version).
    const int64_t headerEnd = kHeaderSize - 12;
    VstTypedReader in(s);
    (void)chunkStart;
    int32_t reserved = 0, zonesStored = 0, childrenStored = 0, loopKind = 0, mark = 0, preload = 0;
    in(reserved);
    in(zonesStored);
    in(childrenStored);
    in(loopKind);
    in(mark);
    in(preload);
    editedLoopKind = loopKind % 4;
    marked = mark != 0 ? 1 : 0;
    alwaysPreload = preload != 0 ? 1 : 0;
    int32_t records = kCurveRecords, groups = kVoiceGroups;
    // Both forms take four bytes, so the fields after them keep their offsets; the older form
    // implies 8 records and 16 groups. Those need 36 + 256 + 64 + 64 + 4 = 424 of the 2036 header
    // bytes in the body. With 16 groups, 58 records still fit and 59 are refused.
    if (version >= kChunkVersionPatchCounts) {
        int16_t r = 0, g = 0;
        in(r);
        in(g);
        records = r;
        groups = g;
        // The records and the group limits, the name and the flags after
        // the 36 bytes before them, all inside the header.
        if (r < 0 || g < 0 || 36 + 32 * int64_t(r) + 4 * int64_t(g) + kNameSize + 4 > headerEnd) {
            readFault = "counts " + patchCountText(r, "curve record", "curve records") + " and "
                + patchCountText(g, "voice group", "voice groups") + ", "
                + (r < 0 || g < 0 ? "below 0" : "more than its header holds");
            return false;
        }
    } else {
        int32_t ignored = 0;
        in(ignored);
    }
    in(category);
    in(subCategory);
    int32_t value = 0;
    in(value);
    // The value is read at every level to keep the stream in step, but only a program takes it.
    if (getProgramPatch() == this) programValue = value;
    // Records beyond the eighth are read and dropped, because the group limits start after the
    // last stored one. A value that is not finite leaves the entry as the reset left it.
    for (int32_t r = 0; r < records; ++r) {
        double record[4];
        bool got = true;
        for (double& v : record)
            got = in(v) && got;
        if (!got) return false;
        if (r < kCurveRecords)
            for (int32_t k = 0; k < 4; ++k)
                if (std::isfinite(record[k])) curveRecords[r][k] = record[k];
    }
    for (int32_t g = 0; g < groups; ++g) {
        int32_t limit = 16;
        if (!in(limit)) return false;
        // A stored limit of 0 becomes 1 and 200 becomes 128.
        if (g < kVoiceGroups) voiceGroups[g]->setLimit(std::clamp(limit, 1, 128));
    }
    // The buffer starts zeroed and its last byte is forced to 0, so a name has at most 63
    // characters and a failed read can end as "Default". The 8 bytes copied for that include its
    // terminator.
    char stored[kNameSize] = {};
    s.readBytes(stored, kNameSize);
    stored[kNameSize - 1] = 0;
    std::memcpy(nameText, stored, kNameSize);
    if (!nameText[0]) std::memcpy(nameText, "Default", 8);
    uint32_t flagsRead = 0;
    if (s.readUInt32(flagsRead)) folderFlags = flagsRead;
    // Jumps over the filler, however much of the header the fields used.
    if (s.seek(headerEnd, 0) != headerEnd) return false;

    // Counts are held to what the record has room for before anything is
    // made for them.
    if (zonesStored < 0 || !patchCountFits(zonesStored, kLeastZoneChunk, s)) {
        readFault = patchCountFault(zonesStored, "zone", "zones",
            zonesStored < 0 ? "below 0" : "more than its record holds");
        return false;
    }
    // The zones are still unread, so their bytes count as room too: this is only an upper bound.
    // With 4096 bytes left, 2 folders pass and 3 are refused.
    if (childrenStored < 0 || !patchCountFits(childrenStored, kHeaderSize, s)) {
        readFault = patchCountFault(childrenStored, "folder", "folders",
            childrenStored < 0 ? "below 0" : "more than its record holds");
        return false;
    }
    if (zonesStored > 0) {
        if (!pool) return false;
        // A zone that cannot be kept is read into the spare and dropped; the
        // spare is made the first time one comes (most patches keep all).
        VstSample* spare = nullptr;
        bool spareMissing = false;
        // A body that ends before the stored count is reached is accepted with the zones found so
        // far; the folder loop below refuses that case.
        for (int32_t i = 0; i < zonesStored && s.tell() < s.getSize(); ++i) {
            VstSample* zone = zoneCount < kMaxZones ? pool->newSample(this) : nullptr;
            if (!zone && !spare && !(spare = pool->newSample(nullptr))) {
                spareMissing = true;
                break;
            }
            VstSample* target = zone ? zone : spare;
            std::string zoneFault;
            if (!target->read(s, false, &zoneFault)) {
                // A damaged zone chunk: what follows cannot be found.
                if (zone) pool->deleteSample(zone);
                if (spare) pool->deleteSample(spare);
                // Zones are numbered from 1. Without a text from the zone itself the result reads
                // like "counts 5 zones, of which zone 3 cannot be read".
                readFault = zoneFault.empty() ? "counts " + patchCountText(zonesStored, "zone", "zones")
                        + ", of which zone " + std::to_string(i + 1) + " cannot be read"
                                              : "zone " + std::to_string(i + 1) + " " + zoneFault;
                return false;
            }
            if (zone) {
                zone->position = zoneCount;
                addSample(zone);
            }
        }
        if (spare) pool->deleteSample(spare);
        if (spareMissing) return false;
    }

    if (childrenStored > 0) {
        // Likewise a spare patch for the children beyond the last slot.
        VstSamplerPatch* spare = nullptr;
        bool childOk = true;
        for (int32_t c = 0; c < childrenStored && childOk; ++c) {
            if (s.tell() >= s.getSize()) {
                childOk = false;
                break;
            }
            VstSamplerPatch* folder = newFolder();
            if (!folder && !spare) spare = new VstSamplerPatch(sampler, pool, nullptr, "Default");
            VstSamplerPatch* child = folder ? folder : spare;
            // readChunk resets the patch it fills, so one spare can serve several surplus folders
            // in turn.
            childOk = child->readChunk(s, depth + 1);
            const std::string& fault = child->readFault;
            // Each level puts its own folder in front: "counts -1 zones, below 0" becomes "folder
            // 2 counts -1 zones, below 0", and one level up "folder 1, folder 2 counts -1 zones,
            // below 0".
            if (!childOk && !fault.empty())
                readFault = "folder " + std::to_string(c + 1) + patchFaultJoint(fault);
        }
        if (spare) spare->release();
        if (!childOk) return false;
    }

    // In these versions the tail is at most a marker and a pitch pattern, read only to get past
    // it. A marker above 1 is taken for other data, and the stream goes back to before it.
    if (version >= kChunkVersionCurves && version < kChunkVersionEffectSlots) {
        const bool program = getProgramPatch() == this;
        const bool copying = sampler && sampler->isCopying();
        if (program || (parent && !parent->parent && !copying)) {
            const int64_t at = s.tell();
            int16_t marker = 0;
            if (in(marker)) {
                if (marker > 1) {
                    s.seek(at, 0);
                } else if (marker == 1) {
                    PitchPattern dropped;
                    if (!dropped.read(s)) s.seek(at, 0);
                }
            }
        }
        return true;
    }
    if (version < kChunkVersionEffectSlots) return true;

    int16_t spareValue = 0;
    if (!in(spareValue)) return true;
    // Runs over the stored count, as the limits did, so modes of surplus groups are consumed too.
    for (int32_t g = 0; g < groups; ++g) {
        int32_t mode = 1;
        if (!in(mode)) return true;
        if (g < kVoiceGroups) voiceGroups[g]->setMode(mode);
    }
    const int64_t alternationAt = s.tell();
    int16_t marker = 0;
    if (in(marker)) {
        if (marker > 1) {
            s.seek(alternationAt, 0);
        } else if (marker == 1) {
            // Read into a fresh object first, so a failed read leaves the present alternation
            // untouched.
            Alternate* fresh = new Alternate();
            if (fresh->read(s)) {
                delete alternate;
                alternate = fresh;
            } else {
                delete fresh;
            }
        }
    }
    // The results are not tested: a failure in these chunks does not refuse the patch.
    getProgramEffects(true)->readChunk(s);
    getInsertEffects(true, true)->readChunk(s);
    if (version >= kChunkVersionQuickControls) {
        getQuickControls(true)->readChunk(s);
        bindQuickControls();
    }
    if (version >= kChunkVersionProgramGain) {
        float gain = 1.0f;
        if (in(gain) && std::isfinite(gain)) programGain = gain;
    }
    return true;
}
