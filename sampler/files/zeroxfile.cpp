/*
 * Reads the sections of a groove file into markers, a wave path and a base key, and then locates
 * the wave file. read goes through the stream from front to back using ZeroXReader, which compares
 * what it is asked for with the bytes left. findWaveFile works from the two paths that read stored
 * and reports through a hook shared by the whole process. Paths are reference counted: groovePath
 * is shared with the caller of read, wavePath is the object's own.
 */
#include "sampler/files/zeroxfile.h"

#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<ZeroXFile::AlertHook> zeroXAlert { nullptr };

void zeroXTell(const char* message)
{
    // Loaded once, so the pointer tested is the one called even if the hook is exchanged in
    // between.
    if (ZeroXFile::AlertHook hook = zeroXAlert.load()) hook(message);
}

// The reader's view of the stream: positions and what remains.
class ZeroXReader
{
public:
    ZeroXReader(FStream& s, int64_t size)
        : s(s)
        , size(size)
    {
    }

    int64_t remaining() { return size - s.tell(); }

    bool int32(int32_t& v) { return remaining() >= 4 && s.readInt32(v); }

    bool bytes(void* out, int64_t n) { return n >= 0 && remaining() >= n && s.readRaw(out, n) == n; }

    // A section name where the last one ended; the position stays when absent.
    bool section(const char* name)
    {
        // Going back to this position lets read try another section name at the same place. Names
        // must fit the 16 bytes of got; the longest in use, "Positions", has 9.
        int64_t at = s.tell();
        size_t n = strlen(name);
        char got[16];
        if (bytes(got, int64_t(n)) && memcmp(got, name, n) == 0) return true;
        s.seek(at, kSeekSet);
        return false;
    }

    // An int32 count and that many bytes.
    bool string(std::string& out)
    {
        int32_t n = 0;
        // Checked before the resize, so a damaged count cannot cause a huge allocation.
        if (!int32(n) || n < 0 || n > remaining()) return false;
        out.resize(size_t(n));
        return bytes(out.data(), n);
    }

    FStream& s;
    int64_t size;
};

} // namespace

ZeroXFile::AlertHook ZeroXFile::setAlertHook(AlertHook hook)
{
    return zeroXAlert.exchange(hook);
}

ZeroXFile::ZeroXFile() = default;

// The copy shares groovePath by taking a reference but gets a wave path of its own.
ZeroXFile::ZeroXFile(const ZeroXFile& other)
    : CmObject(other)
    , baseKey(other.baseKey)
    , markers(other.markers)
    , groovePath(other.groovePath)
    , wavePath(other.wavePath ? new FNPath(*other.wavePath) : nullptr)
{
    if (groovePath) groovePath->incRef();
}

ZeroXFile::~ZeroXFile()
{
    if (groovePath) groovePath->release();
    if (wavePath) wavePath->release();
}

bool ZeroXFile::read(FPath* path)
{
    if (!path || !gFileSystem) return false;
    FStream* stream = gFileSystem->openRead(path, kFileOpenRead);
    if (!stream) return false;
    stream->setByteSwap(0);
    int64_t size = stream->seek(0, kSeekEnd);
    stream->seek(0, kSeekSet);
    ZeroXReader r(*stream, size < 0 ? 0 : size);
    bool ok = false;
    // Runs once; a break at this level leads to closeStream below, so the stream is closed after
    // bad data too.
    do {
        int32_t headerLength = 0;
        uint8_t header[kHeaderLength];
        if (!r.int32(headerLength) || headerLength != kHeaderLength || !r.bytes(header, kHeaderLength)
            || memcmp(header, "Zero-X Grid", 11) != 0)
            break;
        int32_t count = 0;
        if (!r.section("Positions") || !r.int32(count)) break;
        const uint32_t key = uint32_t(header[43]) | uint32_t(header[44]) << 8 | uint32_t(header[45]) << 16
            | uint32_t(header[46]) << 24;
        const bool tailZero = header[47] == 0 && header[48] == 0 && header[49] == 0 && header[50] == 0;
        // The product is taken in 64 bits so that a large count cannot wrap, and it is checked
        // before memory is reserved.
        if (!tailZero || key == 0 || count < 0 || int64_t(count) * 4 > r.remaining()) break;
        // The square wraps at 32 bits. With key 3 the mask is 9, and a stored 1009 gives position
        // 1016.
        const uint32_t mask = key * key;
        markers.clear();
        markers.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            int32_t stored = 0;
            if (!r.int32(stored)) break;
            markers.push_back({ int32_t(uint32_t(stored) ^ mask), std::string() });
        }
        int32_t names = 0;
        if (!r.section("Names") || !r.int32(names) || names < 0) break;
        bool namesRead = true;
        for (int32_t i = 0; i < names && namesRead; ++i) {
            std::string name;
            namesRead = r.string(name);
            // Names beyond the last marker are read and dropped, so that the stream still reaches
            // the next section.
            if (namesRead && size_t(i) < markers.size()) markers[size_t(i)].name = name;
        }
        if (!namesRead) break;
        // Sections from here on are optional but are looked for in this order only.
        if (r.section("Peaks")) {
            int32_t peaks = 0;
            if (r.int32(peaks) && peaks > 0 && int64_t(peaks) * 4 <= r.remaining())
                stream->seek(int64_t(peaks) * 4, kSeekCurrent);
        }
        if (r.section("Wav Path")) {
            std::string wave;
            if (r.string(wave) && !wave.empty()) {
                if (wavePath) wavePath->release();
                wavePath = new FNPath(wave.c_str(), FPath::kFile);
            }
        }
        if (r.section("Extras 1")) {
            int32_t length = 0;
            int32_t key0 = 0;
            if (r.int32(length) && length == 44 && r.remaining() >= 44 && r.int32(key0)) baseKey = key0;
        }
        FTypes::String base;
        path->getBaseName(base, false);
        // The last marker gets no default name: for a file "loop" with three unnamed markers, the
        // first two become "loop 1" and "loop 2".
        for (size_t i = 0; i + 1 < markers.size(); ++i)
            if (markers[i].name.empty()) {
                char text[512];
                snprintf(text, sizeof text, "%s %d", base.text(), int(i + 1));
                markers[i].name = text;
            }
        // The new reference is taken first because path may be the groovePath already held, which
        // a release could destroy.
        path->incRef();
        if (groovePath) groovePath->release();
        groovePath = path;
        ok = true;
    } while (false);
    gFileSystem->closeStream(stream);
    return ok;
}

FNPath* ZeroXFile::findWaveFile(bool report) const
{
    if (!wavePath) {
        if (report) zeroXTell("The Zero-X Groove file does not contain a reference to a wave file.");
        return nullptr;
    }
    if (gFileSystem && gFileSystem->fileExists(wavePath)) return new FNPath(*wavePath);
    if (!groovePath) return nullptr;
    FNPath groove(*groovePath);
    // The recorded path did not lead to a file, so the same file name is tried in the groove
    // file's folder.
    auto* beside = new FNPath(wavePath->getName(), FPath::kFile);
    beside->setFolder(groove.getFolder().text());
    if (gFileSystem && gFileSystem->fileExists(beside)) return beside;
    if (report) {
        FTypes::String tried;
        beside->getFullPath(tried);
        char text[1200];
        snprintf(text, sizeof text, "The file %s was not found!", tried.text());
        zeroXTell(text);
    }
    // The caller receives beside only when the file exists; here its reference is given up.
    beside->release();
    return nullptr;
}
