#include "framework/files/fresourcearchive.h"

#include "framework/core/fcomponentregistry.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/files/fcompressionstream.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fvfilesystem.h"
#include "framework/core/iprogresshook.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>
#include <cstring>
#include <vector>

FClassRegistry::FClassWrapper FResourceEntry::classInfo;
FClassRegistry::FClassWrapper FResourceArchive::classInfo;

namespace {

[[maybe_unused]] const bool resourceArchiveClassesRegistered
    = (FClassRegistry::registerClass(
           &FResourceEntry::classInfo, "FResourceEntry", &FFileArchiveNode::classInfo,
           []() -> CmObject* { return new FResourceEntry(FResourceEntry::kFile); }, sizeof(FResourceEntry), 0),
       FClassRegistry::registerClass(
           &FResourceArchive::classInfo, "FResourceArchive", &FFileArchive::classInfo,
           []() -> CmObject* { return new FResourceArchive(static_cast<FPath*>(nullptr)); }, sizeof(FResourceArchive),
           0),
       true);

struct ResourceFooterTag
{
    char tag[4];
    int16_t version;
    bool write;
};

std::vector<ResourceFooterTag>& resourceFooterTags()
{
    static std::vector<ResourceFooterTag> tags;
    return tags;
}

int16_t resourceVersionSetting = 0;
float resourceCompressionQuality = 0.5f;
bool resourceReportErrors = true;

const char* const kResourceCompressionAlert = "Resource File Error: Compression not supported!";

// Reads little-endian fields from the directory's bytes, never past its end.
class ResourceDirectoryReader
{
public:
    ResourceDirectoryReader(const uint8_t* bytes, int64_t size)
        : bytes(bytes)
        , size(size)
    {
    }

    bool int32(int64_t& out)
    {
        if (size - position < 4)
            return false;
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | bytes[position + i];
        position += 4;
        out = int32_t(v);
        return true;
    }

    bool int64(int64_t& out)
    {
        if (size - position < 8)
            return false;
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | bytes[position + i];
        position += 8;
        out = int64_t(v);
        return true;
    }

    // A zero-terminated name of at most capacity bytes with its zero.
    bool name(FTypes::String& out, int64_t capacity)
    {
        int64_t limit = std::min(size - position, capacity);
        const void* zero = memchr(bytes + position, 0, size_t(std::max<int64_t>(limit, 0)));
        if (!zero)
            return false;
        int64_t n = static_cast<const uint8_t*>(zero) - (bytes + position);
        out.assign(reinterpret_cast<const char*>(bytes + position), int32_t(n));
        position += n + 1;
        return true;
    }

private:
    const uint8_t* bytes;
    int64_t size;
    int64_t position = 0;
};

// Everything a stream gives up to n bytes; false on a short or failed read.
bool resourceReadExactly(FStream* s, void* buffer, int64_t n)
{
    return n == 0 || s->readRaw(buffer, n) == n;
}

FResourceEntry* resourceEntryOf(CmObject* o)
{
    return cmCast<FResourceEntry>(o);
}

} // namespace

FResourceArchive::FResourceArchive(FPath* archivePath)
    : FFileArchive(archivePath)
{
}

FResourceArchive::FResourceArchive(FStream* given)
    : FFileArchive(given)
{
}

FResourceArchive::~FResourceArchive()
{
    if (engine)
        engine->release();
}

FFileArchiveNode* FResourceArchive::newNode(bool folder)
{
    return new FResourceEntry(folder ? FResourceEntry::kFolder : FResourceEntry::kFile);
}

bool FResourceArchive::setEngine(const FUID* classId)
{
    if (engine)
        engine->release();
    engine = nullptr;
    if (!gComponentRegistry)
        return false;
    CmObject* made = classId
        ? gComponentRegistry->createComponentOfClass(FCompressionEngine::staticClassName(), nullptr, *classId)
        : gComponentRegistry->createComponentOfClass(FCompressionEngine::staticClassName(), nullptr,
                                                     kCompressionEngineCategory, 0);
    engine = static_cast<FCompressionEngine*>(made);
    return engine != nullptr;
}

bool FResourceArchive::close()
{
    if (engine)
        engine->release();
    engine = nullptr;
    return FFileArchive::close();
}

void FResourceArchive::reportError(const char* text) const
{
    if (resourceReportErrors)
        platform::dialogs::showAlert(translateLiteral(text));
}

bool FResourceArchive::open()
{
    version = 0;
    if (!FFileArchive::open())
        return false;
    stream->setByteSwap(0);
    int64_t fileSize = stream->seek(0, kSeekEnd);
    char header[kHeaderSize];
    if (fileSize < kHeaderSize || stream->seek(0, kSeekSet) != 0 || !resourceReadExactly(stream, header, kHeaderSize)
        || memcmp(header, kHeaderLine, kHeaderSize) != 0) {
        close();
        return false;
    }
    if (!readFooter(stream, fileSize)) {
        close();
        return false;
    }
    if (version >= 2) {
        char text[kEngineIdSize + 1];
        memcpy(text, footer.engineId, kEngineIdSize);
        text[kEngineIdSize] = 0;
        FUID id;
        if (strlen(text) == size_t(kEngineIdSize) && id.fromString(text) && id.isValid() && !setEngine(&id)) {
            close();
            reportError(kResourceCompressionAlert);
            return false;
        }
    }
    int64_t directoryStart = fileSize - int64_t(footer.footerSize) - int64_t(footer.directorySize);
    std::vector<uint8_t> directory(size_t(footer.directorySize));
    if (stream->seek(directoryStart, kSeekSet) != directoryStart
        || !resourceReadExactly(stream, directory.data(), footer.directorySize)
        || !readDirectory(directory.data(), footer.directorySize, directoryStart)) {
        close();
        return false;
    }
    return true;
}

bool FResourceArchive::readFooter(FStream* s, int64_t fileSize)
{
    char tag[4];
    if (s->seek(fileSize - 4, kSeekSet) != fileSize - 4 || !resourceReadExactly(s, tag, 4))
        return false;
    int32_t v = versionOfTag(tag);
    if (v == 0)
        return false;
    int64_t nominal = footerSizeOf(v);
    if (fileSize - kHeaderSize < nominal || s->seek(fileSize - nominal, kSeekSet) != fileSize - nominal)
        return false;
    Footer f {};
    if (v >= 2 && !resourceReadExactly(s, f.engineId, kEngineIdSize))
        return false;
    if (!s->readInt32(f.directorySize) || !s->readInt32(f.entryCount) || !s->readInt32(f.footerSize))
        return false;
    memcpy(f.tag, tag, 4);
    // The footer size of the file places the directory; both must lie
    // between the header and the end.
    if (f.directorySize < 0 || f.entryCount < 0 || f.footerSize < 0
        || int64_t(kHeaderSize) + f.directorySize + f.footerSize > fileSize)
        return false;
    footer = f;
    version = v;
    return true;
}

bool FResourceArchive::readDirectory(const uint8_t* bytes, int64_t size, int64_t dataEnd)
{
    const bool wide = version >= 3;
    // flags, offset and stored size, and a name of at least its zero.
    const int64_t smallestEntry = wide ? 4 + 8 + 8 + 1 : 4 + 4 + 4 + 1;
    if (int64_t(footer.entryCount) > size / smallestEntry)
        return false;
    ResourceDirectoryReader in(bytes, size);
    auto* top = new FResourceEntry(FResourceEntry::kFolder);
    setRoot(top);
    std::vector<FResourceEntry*> folders { top };
    for (int32_t n = footer.entryCount; n > 0; --n) {
        int64_t flags = 0;
        auto* e = new FResourceEntry(0);
        bool ok = in.int32(flags);
        e->entryFlags = int32_t(flags);
        ok = ok && (wide ? in.int64(e->offset) && in.int64(e->storedSize) : in.int32(e->offset) && in.int32(e->storedSize));
        if (ok && (e->entryFlags & FResourceEntry::kCompressed))
            ok = wide ? in.int64(e->dataSize) : in.int32(e->dataSize);
        else
            e->dataSize = e->storedSize;
        ok = ok && in.name(e->name, kNameCapacity);
        if (ok && !e->isFolder() && e->offset >= 0 && e->storedSize > 0) {
            // The data lies before the directory, and the content cannot be
            // more than the engine could have made of it.
            ok = e->offset <= dataEnd && e->storedSize <= dataEnd - e->offset;
            if (ok && (e->entryFlags & FResourceEntry::kCompressed))
                ok = e->dataSize >= 0 && e->dataSize <= e->storedSize * kMaxExpansion;
        }
        if (!ok) {
            e->release();
            setRoot(nullptr);
            return false;
        }
        if (e->isFolder() && strcmp(e->nameText(), "..") == 0) {
            e->release();
            // The root's list has no end marker; one there ends the reading.
            if (folders.size() == 1)
                break;
            folders.pop_back();
            continue;
        }
        folders.back()->addChild(e);
        if (e->isFolder()) {
            if (int32_t(folders.size()) > kMaxNesting) {
                setRoot(nullptr);
                return false;
            }
            folders.push_back(e);
        }
    }
    return true;
}

FStream* FResourceArchive::openRead(FPath* p, int32_t mode, int32_t* error)
{
    if (p && p->isFile() && stream && !(mode & kFileOpenWrite)) {
        FResourceEntry* e = resourceEntryOf(findNode(p));
        if (e && !e->isFolder() && (e->entryFlags & FResourceEntry::kCompressed) && !e->isLocal()) {
            if (e->isDeleted() || e->offset < 0 || e->storedSize <= 0)
                return nullptr;
            FStream* entryStream = openEntryStream(e);
            if (!entryStream)
                return nullptr;
            // Without an engine of its own the archive takes the first one offered.
            auto* cs = new FCompressionStream(entryStream, engine);
            entryStream->release();
            if (!cs->beginDecompress(e->dataSize)) {
                cs->release();
                return nullptr;
            }
            return cs;
        }
    }
    return FFileArchive::openRead(p, mode, error);
}

int64_t FResourceArchive::getStreamSize(FStream* s)
{
    if (auto* cs = cmCast<FCompressionStream>(s))
        return cmCast<FStreamProxy>(cs->getInnerStream()) ? cs->getExpectedSize() : 0;
    return FFileArchive::getStreamSize(s);
}

bool FResourceArchive::includeInDirectory(FResourceEntry* e) const
{
    if (!repacking)
        return true;
    if (e->isDeleted())
        return false;
    return e->isFolder() || (e->getState() & FFileArchiveNode::kWritten);
}

bool FResourceArchive::needsWideFields(FResourceEntry* folder) const
{
    CmILinkedListIterator it(folder->getChildren());
    while (!it.isDone()) {
        auto* e = resourceEntryOf(it.next());
        if (!e || !includeInDirectory(e))
            continue;
        auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
        if (!fits(e->offset) || !fits(e->storedSize) || !fits(e->dataSize))
            return true;
        if (e->isFolder() && needsWideFields(e))
            return true;
    }
    return false;
}

void FResourceArchive::writeEntries(FResourceEntry* folder, FStream& out, int32_t& count, bool wide)
{
    CmILinkedListIterator it(folder->getChildren());
    while (!it.isDone()) {
        auto* e = resourceEntryOf(it.next());
        if (!e || !includeInDirectory(e))
            continue;
        int32_t flags = e->entryFlags;
        out.writeInt32(flags);
        if (wide) {
            out.writeInt64(e->offset);
            out.writeInt64(e->storedSize);
            if (flags & FResourceEntry::kCompressed)
                out.writeInt64(e->dataSize);
        } else {
            out.writeInt32(int32_t(e->offset));
            out.writeInt32(int32_t(e->storedSize));
            if (flags & FResourceEntry::kCompressed)
                out.writeInt32(int32_t(e->dataSize));
        }
        // A longer name would run into the next entry.
        int32_t n = std::min<int32_t>(int32_t(strlen(e->nameText())), kMaxNameLength);
        out.writeRaw(e->nameText(), n);
        out.writeInt8(0);
        ++count;
        if (e->isFolder()) {
            writeEntries(e, out, count, wide);
            out.writeInt32(FResourceEntry::kFolder);
            if (wide) {
                out.writeInt64(0);
                out.writeInt64(0);
            } else {
                out.writeInt32(0);
                out.writeInt32(0);
            }
            out.writeRaw("..", 3);
            ++count;
        }
    }
}

bool FResourceArchive::writeDirectory()
{
    if (!stream)
        return false;
    int32_t v = engine ? 2 : 1;
    if (resourceVersionSetting > 2)
        v = resourceVersionSetting;
    auto* top = resourceEntryOf(root);
    // 32-bit fields cannot hold offsets and sizes beyond 2 GB.
    if (v < 3 && top && needsWideFields(top))
        v = 3;
    auto* out = new FMemoryStream;
    out->setByteSwap(0);
    int32_t count = 0;
    if (top)
        writeEntries(top, *out, count, v >= 3);
    Footer f {};
    f.directorySize = int32_t(out->tell());
    f.entryCount = count;
    f.footerSize = footerSizeOf(v);
    tagOfVersion(v, f.tag);
    if (engine) {
        FUID id;
        engine->getClassID(id);
        char text[kEngineIdSize + 1];
        id.toString(text);
        memcpy(f.engineId, text, kEngineIdSize);
    }
    footer = f;
    writeFooter(out);
    stream->setByteSwap(0);
    int64_t n = out->tell();
    bool ok = stream->writeRaw(out->getData(), n) == n;
    out->release();
    return ok;
}

bool FResourceArchive::writeFooter(FStream* s)
{
    if (versionOfTag(footer.tag) >= 2)
        s->writeRaw(footer.engineId, kEngineIdSize);
    s->writeInt32(footer.directorySize);
    s->writeInt32(footer.entryCount);
    s->writeInt32(footer.footerSize);
    s->writeRaw(footer.tag, 4);
    return true;
}

bool FResourceArchive::writeEntryData(FStream* source, FResourceEntry* entry, IProgressHook* hook)
{
    if (!source || !entry || !stream)
        return false;
    if (pathFilter)
        pathFilter->prepareEntry(this, entry);
    bool compress = engine && !(entry->getState() & FFileArchiveNode::kStoreAsIs)
        && FCompressionStream::estimateRatio(source, engine, resourceCompressionQuality) < 1.0f;
    source->rewind();
    entry->offset = stream->tell();
    if (compress) {
        bool ok = FCompressionStream::compressStream(source, stream, engine, resourceCompressionQuality, hook);
        entry->storedSize = stream->tell() - entry->offset;
        entry->dataSize = source->tell();
        entry->entryFlags |= FResourceEntry::kCompressed;
        return ok;
    }
    std::vector<char> block(kCopyBlockSize);
    int64_t total = 0;
    bool ok = true;
    for (;;) {
        int64_t got = source->readRaw(block.data(), kCopyBlockSize);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        int64_t put = stream->writeRaw(block.data(), got);
        if (put > 0)
            total += put;
        // A short write is a full disk, not the end of the data.
        if (put != got) {
            ok = false;
            break;
        }
        if (hook) {
            hook->setValue(int32_t(total / std::max<int64_t>(hook->getDivisor(), 1)));
            if (hook->isCanceled()) {
                ok = false;
                break;
            }
        }
    }
    entry->storedSize = total;
    entry->dataSize = total;
    entry->entryFlags &= ~FResourceEntry::kCompressed;
    return ok;
}

int32_t FResourceArchive::versionOfTag(const char* tag4)
{
    if (!tag4)
        return 0;
    if (memcmp(tag4, "KRF3", 4) == 0)
        return 3;
    if (memcmp(tag4, "KRFF", 4) == 0)
        return 1;
    if (memcmp(tag4, "KRF2", 4) == 0)
        return 2;
    for (const ResourceFooterTag& t : resourceFooterTags())
        if (memcmp(t.tag, tag4, 4) == 0)
            return t.version;
    return 0;
}

void FResourceArchive::tagOfVersion(int32_t v, char* tag4)
{
    for (const ResourceFooterTag& t : resourceFooterTags()) {
        if (t.write && t.version == v) {
            memcpy(tag4, t.tag, 4);
            return;
        }
    }
    memcpy(tag4, v > 2 ? "KRF3" : v == 2 ? "KRF2" : "KRFF", 4);
}

void FResourceArchive::registerFooterTag(const char* tag4, int16_t v, bool write)
{
    if (!tag4)
        return;
    ResourceFooterTag t {};
    memcpy(t.tag, tag4, 4);
    t.version = v;
    t.write = write;
    resourceFooterTags().push_back(t);
}

void FResourceArchive::setResourceVersion(int16_t v)
{
    resourceVersionSetting = v;
}

int16_t FResourceArchive::getResourceVersion()
{
    return resourceVersionSetting;
}

void FResourceArchive::setCompressionQuality(float q)
{
    resourceCompressionQuality = q;
}

float FResourceArchive::getCompressionQuality()
{
    return resourceCompressionQuality;
}

void FResourceArchive::setReportErrors(bool report)
{
    resourceReportErrors = report;
}

bool FResourceArchive::getReportErrors()
{
    return resourceReportErrors;
}

FFileType* FResourceArchive::getResourceFileType()
{
    // An object of the module, not of the heap: a plug-in's copy of the
    // framework leaves nothing behind when it is unloaded.
    static FFileType type("Korvelund Resource File", "KRFF", "krf", "krf");
    return &type;
}

FFileType* FResourceArchive::isResourceFile(const uint8_t* bytes, int32_t count)
{
    if (!bytes || count < kHeaderSize || memcmp(bytes, kHeaderLine, kHeaderSize) != 0)
        return nullptr;
    return getResourceFileType();
}

FFileArchive* FResourceArchive::openArchive(FPath* p)
{
    if (!p)
        return nullptr;
    auto* archive = new FResourceArchive(p);
    if (!archive->open()) {
        archive->release();
        return nullptr;
    }
    return archive;
}

bool FResourceArchive::registerResourceFileType()
{
    static bool done = false;
    if (done)
        return true;
    done = true;
    FFileType::registerType(getResourceFileType());
    FFileType::registerDetector(&FResourceArchive::isResourceFile);
    // A path of this type can then be entered like a folder.
    FVFileSystem::registerHandler(getResourceFileType(),
                                  [](FPath* p) -> FFileSystem* { return FResourceArchive::openArchive(p); });
    return true;
}

namespace {

FPreInitializer resourceArchiveStartup(&FResourceArchive::registerResourceFileType, "FResourceArchive", 0);

} // namespace
