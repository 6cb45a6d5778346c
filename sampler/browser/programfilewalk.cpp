/*
 * Walks program and bank files held in memory and lists the chunks in them, without building any
 * sampler object. readFile supplies the bytes; programChunkOffset and bankChunkOffset check the
 * file's head and give the position where listProgram and listBank begin. Both step from chunk to
 * chunk by the stored sizes and, when one does not hold, return what they have so far, so a short
 * list is a normal result. Child programs are listed by name and chunkOffset only; another
 * listProgram call at that offset opens the next level.
 */
#include "sampler/browser/programfilewalk.h"

#include "sampler/files/chunkversions.h"
#include "sampler/files/vstpath.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace ProgramFileWalk {

namespace {

// Gives the number that i32() yields for the same four bytes, first letter highest: "BrPa" is
// 0x42725061. The uint8_t casts keep a negative char from spreading its sign over the other
// letters.
constexpr uint32_t walkTag(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8
        | uint32_t(uint8_t(t[3]));
}

// Big-endian reads that never pass the limit; a failed read leaves the
// reader failed for good.
struct WalkReader
{
    const uint8_t* data;
    int64_t limit;
    int64_t pos;
    bool ok = true;

    // Compares by subtraction, since pos + n could overflow. A position outside 0..limit fails
    // too, so a reader may be started at a computed offset without a check.
    bool has(int64_t n) const { return ok && n >= 0 && pos >= 0 && pos <= limit && limit - pos >= n; }
    // A failed read returns 0, which is also a valid stored value, so callers look at ok after a
    // run of reads.
    int32_t i32()
    {
        if (!has(4)) {
            ok = false;
            return 0;
        }
        const uint8_t* p = data + pos;
        pos += 4;
        return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
    }
    int16_t i16()
    {
        if (!has(2)) {
            ok = false;
            return 0;
        }
        const uint8_t* p = data + pos;
        pos += 2;
        return int16_t(uint16_t(p[0]) << 8 | uint16_t(p[1]));
    }
    void skip(int64_t n)
    {
        if (!has(n))
            ok = false;
        else
            pos += n;
    }
};

struct ProgramHead
{
    int64_t frameEnd = -1; // as stored; may lie past the data
    int32_t version = 0;
    int32_t zoneCount = 0;
    int32_t childCount = 0;
    std::string name;
};

// The fixed head of a program chunk; false when its tag, size or counts do
// not hold or the head is cut.
bool readProgramHead(const uint8_t* data, size_t size, int64_t offset, ProgramHead& head)
{
    WalkReader r { data, int64_t(size), offset };
    if (uint32_t(r.i32()) != walkTag("BrPa") || !r.ok)
        return false;
    int32_t chunkSize = r.i32();
    if (!r.ok || chunkSize < 0)
        return false;
    // The stored size does not count the tag and size fields, hence the 8: a chunk at 60 with size
    // 5000 ends at 5068. The end is not compared with the data here but in the callers, because
    // listProgram still lists from a cut chunk.
    head.frameEnd = offset + 8 + int64_t(chunkSize);
    head.version = r.i32();
    if (!r.ok || head.version < kOldestChunkVersion)
        return false;
    r.i32();
    head.zoneCount = r.i32();
    head.childCount = r.i32();
    r.skip(12);
    int32_t curves = 8, channels = 16;
    // Both branches consume four bytes, so what follows starts at the same place in either layout;
    // older versions have the fixed counts 8 and 16.
    if (head.version >= kChunkVersionPatchCounts) {
        curves = r.i16();
        channels = r.i16();
    } else {
        r.i32();
    }
    if (!r.ok || head.zoneCount < 0 || head.zoneCount > 2048 || head.childCount < 0 || head.childCount > 128
        || curves < 0 || channels < 0)
        return false;
    r.skip((int64_t(channels) + 8 * int64_t(curves)) * 4 + 8);
    if (!r.has(64))
        return false;
    const char* text = reinterpret_cast<const char*>(data + r.pos);
    head.name.assign(text, strnlen(text, 64));
    if (head.name.empty())
        head.name = "Default";
    return true;
}

// Bytes a stored sample path takes, as the path reader consumes them.
int64_t storedPathLength(const uint8_t* data, int64_t pos, int64_t limit)
{
    int64_t room = std::min<int64_t>(limit - pos, VstPath::kMaxText);
    if (room <= 0)
        return -1;
    // One byte longer than the most that is copied, and zeroed, so the text is terminated even
    // when the file's is not.
    char buffer[VstPath::kMaxText + 1] = {};
    std::memcpy(buffer, data + pos, size_t(room));
    if (buffer[0] == 0)
        return 1;
    int64_t used;
    if (VstPath::getKind(buffer) == VstPath::kKindRecord)
        used = VstPath::kRecordSize + int64_t(strnlen(buffer + VstPath::kRecordSize, size_t(VstPath::kMaxText - VstPath::kRecordSize))) + 1;
    else
        used = int64_t(strnlen(buffer, VstPath::kMaxText)) + 1;
    // A text without its terminator counts one byte too many and is refused: "abcde" with room 5
    // gives used 6, so -1.
    return used <= room ? used : -1;
}

// One zone chunk: its name and where the next chunk starts; false when the
// chunk is not there whole.
bool scanZone(const uint8_t* data, int64_t limit, int64_t start, std::string& name, int64_t& next)
{
    WalkReader r { data, limit, start };
    if (uint32_t(r.i32()) != walkTag("BrSm"))
        return false;
    int32_t chunkSize = r.i32();
    int32_t version = r.i32();
    if (!r.ok || chunkSize < 0 || version < kOldestChunkVersion)
        return false;
    // Chunks of the oldest version take a fixed 4096 bytes, whatever size is stored.
    next = version == kOldestChunkVersion ? start + 4096 : start + 8 + int64_t(chunkSize);
    if (next > limit || next < r.pos)
        return false;
    // From here the chunk's own end is the limit, so a bad length inside it cannot draw the name
    // from the next chunk.
    WalkReader body { data, next, r.pos };
    body.i32();
    if (version == kOldestChunkVersion) {
        body.skip(1024);
        if (!body.has(64))
            return false;
        const char* text = reinterpret_cast<const char*>(data + body.pos);
        name.assign(text, strnlen(text, 64));
        return body.ok;
    }
    if (!body.ok)
        return false;
    int64_t pathBytes = storedPathLength(data, body.pos, next);
    if (pathBytes < 0)
        return false;
    body.skip(pathBytes);
    if (!body.ok)
        return false;
    name.clear();
    // The name follows the path directly and ends at a zero, a line break, 63 characters or the
    // end of the chunk.
    for (int64_t p = body.pos; p < next && name.size() < 63; ++p) {
        char c = char(data[p]);
        if (c == 0 || c == '\n' || c == '\r')
            break;
        name += c;
    }
    return true;
}

} // namespace

int64_t programChunkOffset(const uint8_t* data, size_t size, IdTest acceptPluginId)
{
    WalkReader r { data, int64_t(size), 0 };
    if (uint32_t(r.i32()) != walkTag("CcnK"))
        return -1;
    r.i32();
    if (uint32_t(r.i32()) != walkTag("FPCh"))
        return -1;
    r.i32();
    int32_t id = r.i32();
    // Five reads of four bytes and the 40 bytes skipped here put the chunk at 60.
    r.skip(8 + 28 + 4);
    if (!r.ok || (acceptPluginId && !acceptPluginId(id)))
        return -1;
    return r.pos;
}

int64_t bankChunkOffset(const uint8_t* data, size_t size, IdTest acceptPluginId)
{
    WalkReader r { data, int64_t(size), 0 };
    if (uint32_t(r.i32()) != walkTag("CcnK"))
        return -1;
    r.i32();
    if (uint32_t(r.i32()) != walkTag("FBCh"))
        return -1;
    r.i32();
    int32_t id = r.i32();
    r.i32();
    int32_t count = r.i32();
    r.skip(128 + 4);
    if (!r.ok || count < 0 || (acceptPluginId && !acceptPluginId(id)))
        return -1;
    return r.pos;
}

std::vector<Item> listProgram(const uint8_t* data, size_t size, int64_t offset, int64_t* end)
{
    std::vector<Item> out;
    if (end)
        *end = -1;
    ProgramHead head;
    if (data == nullptr || offset < 0 || !readProgramHead(data, size, offset, head))
        return out;
    // A chunk cut by the end of the file is walked as far as the data goes, while end stays -1.
    // Any other end says only that the frame fits, not that every entry was listed.
    const int64_t limit = std::min<int64_t>(head.frameEnd, int64_t(size));
    if (end && head.frameEnd <= int64_t(size))
        *end = head.frameEnd;
    // Zones start at a fixed distance from the chunk, not where the head's reads stopped: for
    // offset 60 that is 2108.
    int64_t pos = offset + 2048;
    for (int32_t i = 0; i < head.zoneCount; ++i) {
        Item zone;
        int64_t next = 0;
        if (!scanZone(data, limit, pos, zone.name, next))
            return out;
        zone.isZone = true;
        // The sampler's reader keeps the zones in chunk order.
        zone.zoneIndex = i;
        out.push_back(std::move(zone));
        pos = next;
    }
    for (int32_t c = 0; c < head.childCount; ++c) {
        ProgramHead child;
        // The parent's limit is passed as the size, so a child's head cannot be read past its
        // parent, and its whole frame must fit before it is listed.
        if (!readProgramHead(data, size_t(limit), pos, child) || child.frameEnd > limit)
            return out;
        Item program;
        program.name = child.name;
        program.chunkOffset = pos;
        out.push_back(std::move(program));
        pos = child.frameEnd;
    }
    return out;
}

std::string programName(const uint8_t* data, size_t size, int64_t offset)
{
    ProgramHead head;
    return data && readProgramHead(data, size, offset, head) ? head.name : std::string();
}

std::string readReferenceTrailer(const uint8_t* data, size_t size, int64_t offset)
{
    WalkReader r { data, int64_t(size), offset };
    if (data == nullptr || uint32_t(r.i32()) != walkTag("Brrp"))
        return std::string();
    int32_t length = r.i32();
    if (!r.ok || length <= 0)
        return std::string();
    int64_t room = std::min<int64_t>({ int64_t(length), int64_t(size) - r.pos, VstPath::kMaxText });
    if (room <= 0)
        return std::string();
    const char* text = reinterpret_cast<const char*>(data + r.pos);
    return std::string(text, strnlen(text, size_t(room)));
}

std::vector<Item> listBank(const uint8_t* data, size_t size, int64_t offset, IdTest acceptChunkId,
    std::string* referencePath)
{
    std::vector<Item> out;
    if (referencePath)
        referencePath->clear();
    if (data == nullptr || offset < 0)
        return out;
    WalkReader r { data, int64_t(size), offset };
    int32_t tag = r.i32();
    if (!r.ok || (acceptChunkId && !acceptChunkId(tag)))
        return out;
    r.i32();
    int32_t version = r.i32();
    if (!r.ok || version < kOldestChunkVersion)
        return out;
    r.i32();
    int32_t globalsOffset = r.i32();
    r.skip(36);
    int32_t count = r.i32();
    if (!r.ok || globalsOffset < 0 || count < 0)
        return out;
    // The later positions all build on g. With offset 160, globalsOffset 100 and globalsSize 1000,
    // g is 268, the trailer is looked for at 1092 and the first program at 268 + 1000 + 8 = 1276.
    const int64_t g = offset + int64_t(globalsOffset) + 8;
    WalkReader globals { data, int64_t(size), g };
    if (uint32_t(globals.i32()) != walkTag("BrGl"))
        return out;
    int32_t globalsSize = globals.i32();
    if (!globals.ok || globalsSize < 0)
        return out;
    // The trailer lies inside the globals; it is never read past their end.
    if (int64_t(globalsSize) + 8 > 824 && referencePath)
        *referencePath = readReferenceTrailer(
            data, size_t(std::min<int64_t>(int64_t(size), g + 8 + int64_t(globalsSize))), g + 824);
    int64_t pos = g + int64_t(globalsSize) + 8;
    // The count has no upper bound, but each frame is at least 8 bytes long and must end inside
    // the data, so the loop stops when the bytes run out.
    for (int32_t i = 0; i < count; ++i) {
        ProgramHead head;
        if (!readProgramHead(data, size, pos, head) || head.frameEnd > int64_t(size))
            return out;
        Item program;
        program.name = head.name;
        program.chunkOffset = pos;
        out.push_back(std::move(program));
        pos = head.frameEnd;
    }
    return out;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    // Opened at the end so that tellg gives the length, which is checked before memory is taken
    // for it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    std::streamoff length = in.tellg();
    if (length < 0 || length > kMaxFileBytes)
        return false;
    out.resize(size_t(length));
    in.seekg(0);
    return length == 0 || bool(in.read(reinterpret_cast<char*>(out.data()), length));
}

} // namespace ProgramFileWalk
