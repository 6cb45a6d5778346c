#include "sampler/files/fvstfilesystem.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fresourcearchive.h"
#include "framework/files/fstream.h"
#include "framework/core/iprogresshook.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/archiveinfocache.h"
#include "sampler/files/vstpath.h"

#include <cstring>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

// One lock for the mounted lists and the archives' trees: streams open and
// close on the streaming threads while the main thread mounts.
std::recursive_mutex& vstArchiveLock()
{
    // Recursive because methods that hold it call findEntry, which takes it again.
    static std::recursive_mutex lock;
    return lock;
}

using VstArchiveGuard = std::lock_guard<std::recursive_mutex>;

// 0 stands for an empty path or a file that cannot be looked up; otherwise whole seconds moved by
// kMacEpochOffset.
int64_t vstArchiveFileDate(const char* nativePath)
{
    struct stat st;
    if (!nativePath || !*nativePath || stat(nativePath, &st) != 0)
        return 0;
    return int64_t(st.st_mtime) + kMacEpochOffset;
}

} // namespace

// ArchiveEntry

ArchiveEntry::ArchiveEntry(FResourceArchive* a, const char* t, bool c, ArchiveInfo* d)
    : archive(a)
    , token(t ? t : "")
    , created(c)
    , description(d)
{
    // The entry adds its own reference to the description but takes over the caller's reference to
    // the archive, so mount releases only the description.
    if (description)
        description->incRef();
}

ArchiveEntry::~ArchiveEntry()
{
    if (archive) {
        archive->close();
        archive->release();
    }
    if (description)
        description->release();
}

// VstArchiveStream

VstArchiveStream::VstArchiveStream(VstFileStream& o, FStream* s, ArchiveEntry* e)
    : owner(o)
    , subStream(s)
    , entry(e)
{
    // The reference keeps the entry and its archive alive even after the file system is gone; the
    // count makes unmount refuse. openStream builds this object under the lock, so unmount sees
    // either no stream or a counted one.
    entry->incRef();
    entry->openStreams.fetch_add(1);
}

VstArchiveStream::~VstArchiveStream()
{
    FStream* s = subStream;
    subStream = nullptr;
    FVstFileSystem* fileSystem = nullptr;
    {
        VstArchiveGuard guard(vstArchiveLock());
        fileSystem = entry->owner;
    }
    if (fileSystem) {
        // streamClosed gives back the sub-stream, the count and the reference, so the steps below
        // must not run as well.
        fileSystem->streamClosed(entry, s);
        return;
    }
    // The file system went first: give the stream back and let go.
    {
        VstArchiveGuard guard(vstArchiveLock());
        if (s)
            entry->archive->closeStream(s);
        entry->openStreams.fetch_sub(1);
    }
    entry->release();
}

// Measured by seeking to the end and back, so the position moves for a moment; a read through this
// stream in between would start from the wrong place.
int64_t VstArchiveStream::getSize()
{
    if (!subStream)
        return 0;
    int64_t at = subStream->tell();
    subStream->seek(0, kSeekEnd);
    int64_t size = subStream->tell();
    subStream->seek(at, kSeekSet);
    return size < 0 ? 0 : size;
}

int64_t VstArchiveStream::tell()
{
    return subStream ? subStream->tell() : -1;
}

void VstArchiveStream::rewind()
{
    if (subStream)
        subStream->seek(0, kSeekSet);
}

int64_t VstArchiveStream::seek(int64_t offset, int32_t whence)
{
    if (!subStream || whence < 0 || whence > 2)
        return -1;
    return subStream->seek(offset, whence);
}

int64_t VstArchiveStream::write(const void* data, int64_t count)
{
    return subStream && count > 0 ? subStream->writeRaw(data, count) : 0;
}

int64_t VstArchiveStream::read(void* data, int64_t count)
{
    return subStream && count > 0 ? subStream->readRaw(data, count) : 0;
}

bool VstArchiveStream::receiveFrom(VstFileStream& source, IProgressHook* progress)
{
    if (!subStream || !source.open(kVstOpenRead))
        return false;
    return pumpStream(source, [this](const void* data, int64_t count) { return write(data, count); }, progress);
}

// ArchiveEntryIterator

CmObject* ArchiveEntryIterator::next()
{
    // The list holds entries, but callers are given the archive of each; the cast needs a list of
    // nothing but ArchiveEntry objects.
    auto* e = static_cast<ArchiveEntry*>(CmLinkedListIterator::next());
    return e ? static_cast<CmObject*>(e->archive) : nullptr;
}

CmObject* ArchiveEntryIterator::current() const
{
    auto* e = static_cast<ArchiveEntry*>(CmLinkedListIterator::current());
    return e ? static_cast<CmObject*>(e->archive) : nullptr;
}

// FVstFileSystem

FVstFileSystem::FVstFileSystem()
    : mainThread(std::this_thread::get_id())
{
    // Both lists take over the reference of what is appended, so mount does not release the entry
    // or the cloned path.
    mounted.ownership = CmContainer::kTakesOver;
    refused.ownership = CmContainer::kTakesOver;
}

FVstFileSystem::~FVstFileSystem()
{
    // An unmount request posted by streamClosed must not arrive at a destroyed object.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    if (!listeners.isEmpty()) {
        auto* killed = new FMessage(kKilledMessage);
        sendToListeners(killed);
        killed->release();
    }
    if (vstFileSystem() == this)
        setVstFileSystem(nullptr);
    if (manufacturer)
        static_cast<CmObject*>(manufacturer)->release();
    manufacturer = nullptr;
    {
        VstArchiveGuard guard(vstArchiveLock());
        CmLinkedListIterator it(mounted);
        // Entries with open streams outlive the list; a null owner tells their streams to clean up
        // without a file system.
        while (!it.isDone())
            static_cast<ArchiveEntry*>(it.next())->owner = nullptr;
        mounted.removeAll();
    }
    listeners.removeAll();
    refused.removeAll();
}

void FVstFileSystem::lockArchives()
{
    vstArchiveLock().lock();
}

void FVstFileSystem::unlockArchives()
{
    vstArchiveLock().unlock();
}

void FVstFileSystem::setManufacturer(ManufacturerInfo* info)
{
    // Taken before the old one is released, so setting the same object again does not drop its
    // last reference.
    if (info)
        static_cast<CmObject*>(info)->incRef();
    if (manufacturer)
        static_cast<CmObject*>(manufacturer)->release();
    manufacturer = info;
}

bool FVstFileSystem::isProgramFileName(const char* name)
{
    if (!name)
        return false;
    const char* dot = strrchr(name, '.');
    // Case does not matter: "Lead.FXP" passes, while ".fxp" with no name before the dot and
    // "lead.fxp.bak" do not.
    return dot && dot != name && strcasecmp(dot + 1, "fxp") == 0;
}

bool FVstFileSystem::parseArchiveUrl(ArchiveLocation& location, const VstPath& path)
{
    location.entry = nullptr;
    const char* text = path.getCString();
    if (!text)
        return false;
    const char* separator = strstr(text, "://");
    if (!separator || separator == text)
        return false;
    if (size_t(separator - text) != strlen(kProtocol) || strncmp(text, kProtocol, strlen(kProtocol)) != 0)
        return false;
    const char* host = separator + 3;
    const char* slash = strchr(host, '/');
    if (!slash || slash == host || !slash[1])
        return false;
    FTypes::String entryText(slash + 1);
    if (entryText.length() > 0 && entryText.text()[entryText.length() - 1] == '/')
        entryText.resize(entryText.length() - 1);
    // An entry of a single slash is empty once its trailing slash is cut.
    if (entryText.isEmpty())
        return false;
    location.token.assign(host, int32_t(slash - host));
    location.entryText = entryText;
    int32_t last = entryText.lastIndexOf('/');
    if (last < 0) {
        location.entryPath = FPath(entryText.text(), "/", FPath::kFile);
    } else {
        FTypes::String folder("/");
        folder.append(entryText.text(), last + 1);
        location.entryPath = FPath(entryText.text() + last + 1, folder.text(), FPath::kFile);
    }
    // Only the installed file system can be asked here; locate replaces the result with its own.
    auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
    location.entry = fileSystem ? fileSystem->findEntry(location.token.text()) : nullptr;
    return true;
}

bool FVstFileSystem::locate(ArchiveLocation& location, const VstPath& path) const
{
    if (!parseArchiveUrl(location, path))
        return false;
    // This file system's entry, whichever one is installed.
    location.entry = findEntry(location.token.text());
    return true;
}

// The entry comes back without an added reference and the lock is already released, so a caller
// that goes on using it against a possible unmount holds the lock itself or adds a reference.
ArchiveEntry* FVstFileSystem::findEntry(const char* token) const
{
    if (!token)
        return nullptr;
    VstArchiveGuard guard(vstArchiveLock());
    CmLinkedListIterator it(mounted);
    while (!it.isDone()) {
        auto* e = static_cast<ArchiveEntry*>(it.next());
        if (e->token.compare(token) == 0)
            return e;
    }
    return nullptr;
}

ArchiveEntry* FVstFileSystem::findEntryByPath(FPath* path) const
{
    if (!path)
        return nullptr;
    VstArchiveGuard guard(vstArchiveLock());
    CmLinkedListIterator it(mounted);
    while (!it.isDone()) {
        auto* e = static_cast<ArchiveEntry*>(it.next());
        if (e->archive->getPath() && e->archive->getPath()->isEqual(path))
            return e;
    }
    return nullptr;
}

FFileArchive* FVstFileSystem::getMountedArchive(const char* token) const
{
    ArchiveEntry* e = findEntry(token);
    return e ? e->archive : nullptr;
}

ArchiveInfo* FVstFileSystem::getArchiveInfo(const char* token) const
{
    ArchiveEntry* e = findEntry(token);
    return e ? e->description : nullptr;
}

int32_t FVstFileSystem::getOpenStreamCount(const char* token) const
{
    VstArchiveGuard guard(vstArchiveLock());
    ArchiveEntry* e = findEntry(token);
    return e ? e->openStreams.load() : 0;
}

const char* FVstFileSystem::getToken(FFileArchive* archive) const
{
    if (!archive)
        return nullptr;
    VstArchiveGuard guard(vstArchiveLock());
    CmLinkedListIterator it(mounted);
    while (!it.isDone()) {
        auto* e = static_cast<ArchiveEntry*>(it.next());
        // The text belongs to the entry and is valid only while that lives.
        if (e->archive == archive)
            return e->token.text();
    }
    return nullptr;
}

int32_t FVstFileSystem::collectArchiveInfos(CmContainer& container) const
{
    VstArchiveGuard guard(vstArchiveLock());
    CmLinkedListIterator it(mounted);
    while (!it.isDone()) {
        auto* e = static_cast<ArchiveEntry*>(it.next());
        if (e->description)
            container.add(e->description);
    }
    // Counts what the container held before as well, unlike collectEntries.
    return container.getCount();
}

int32_t FVstFileSystem::collectEntries(CmContainer& container) const
{
    VstArchiveGuard guard(vstArchiveLock());
    CmLinkedListIterator it(mounted);
    while (!it.isDone())
        container.add(it.next());
    return mounted.getCount();
}

ArchiveEntryIterator* FVstFileSystem::newArchiveIterator() const
{
    // The walk itself takes no lock; lockArchives keeps the list still meanwhile.
    return new ArchiveEntryIterator(mounted);
}

bool FVstFileSystem::toArchiveUrl(VstPath& path, const char* token) const
{
    ArchiveEntry* e = findEntry(token);
    if (!e || !e->archive->getPath() || path.isEmpty())
        return false;
    FTypes::String folder;
    e->archive->getPath()->getFolderText(folder);
    const char* text = path.getCString();
    if (folder.isEmpty() || strncasecmp(text, folder.text(), size_t(folder.length())) != 0)
        return false;
    FTypes::String rest(text + folder.length());
    rest.replaceChar('\\', '/');
    FTypes::String url;
    url.printf("%s://%s/%s", kProtocol, e->token.text(), rest.text());
    if (url.length() >= VstPath::kMaxText)
        return false;
    path.setRaw(url.text());
    return true;
}

int64_t FVstFileSystem::getArchiveModificationDate(const VstPath& path)
{
    ArchiveLocation location;
    if (!locate(location, path))
        return IVstFileSystem::getModificationDate(path);
    VstArchiveGuard guard(vstArchiveLock());
    if (!location.entry)
        return 0;
    FFileArchive* archive = location.entry->archive;
    FFileArchiveNode* node = archive->findNode(&location.entryPath);
    if (!node || node->isDeleted())
        return 0;
    // An entry backed by a file on disk has that file's date; one stored in the archive has the
    // date of the archive file.
    if (node->isLocal()) {
        FNPath* local = archive->getLocalPath(&location.entryPath, node);
        int64_t date = local ? vstArchiveFileDate(local->getNativePath().text()) : 0;
        if (local)
            local->release();
        return date;
    }
    auto* own = cmCast<FNPath>(archive->getPath());
    return own ? vstArchiveFileDate(own->getNativePath().text()) : 0;
}

bool FVstFileSystem::exists(const VstPath& path)
{
    ArchiveLocation location;
    if (!locate(location, path))
        return IVstFileSystem::exists(path);
    VstArchiveGuard guard(vstArchiveLock());
    return location.entry && location.entry->archive->fileExists(&location.entryPath);
}

bool FVstFileSystem::createFolder(const VstPath& path)
{
    ArchiveLocation location;
    if (!locate(location, path))
        return IVstFileSystem::createFolder(path);
    // Makes nothing: true only says that the archive is mounted.
    return location.entry != nullptr;
}

void FVstFileSystem::getDisplayName(char* out, const VstPath& path)
{
    ArchiveLocation location;
    if (!out || !locate(location, path)) {
        IVstFileSystem::getDisplayName(out, path);
        return;
    }
    FTypes::String shortName;
    if (location.entry && location.entry->description)
        location.entry->description->getValue(shortName, "ShortName");
    if (shortName.isEmpty()) {
        if (ArchiveInfoCache* cache = ArchiveInfoCache::get(true)) {
            if (ArchiveInfo* cached = cache->findByToken(location.token.text()))
                cached->getValue(shortName, "ShortName");
            cache->release();
        }
    }
    if (shortName.isEmpty())
        shortName = "???";
    // The caller's buffer must hold kMaxText bytes; a longer text is cut.
    snprintf(out, size_t(VstPath::kMaxText), "%s%c%s", shortName.text(), '/', location.entryText.text());
}

bool FVstFileSystem::copyFile(const VstPath& source, const VstPath& destination, int32_t options,
                              IProgressHook* progress)
{
    ArchiveLocation from;
    ArchiveLocation to;
    bool sourceInArchive = locate(from, source);
    bool destinationInArchive = locate(to, destination);
    if (!sourceInArchive && !destinationInArchive)
        return IVstFileSystem::copyFile(source, destination, options, progress);
    // The lowest option bit hands the archive the source file itself through setLocalFile, with no
    // stream opened here. It needs a native source and a mounted destination; in other cases a
    // native source is pumped below.
    if ((options & 1) && destinationInArchive && !sourceInArchive && to.entry) {
        auto* file = new FNPath(source.getCString(), FPath::kFile);
        bool ok;
        {
            VstArchiveGuard guard(vstArchiveLock());
            ok = to.entry->archive->setLocalFile(&to.entryPath, file);
        }
        file->release();
        return ok;
    }
    // Archive streams do not send their content anywhere.
    if (sourceInArchive)
        return false;
    // What is left is a native source for an archive destination. The output is opened first, so
    // nothing is read when the destination cannot be opened.
    VstFileStream in(&source);
    VstFileStream out(&destination);
    if (!out.open(kVstOpenWrite))
        return false;
    bool ok = out.getNative() && out.getNative()->receiveFrom(in, progress);
    if (ok)
        ok = out.close();
    else
        out.discard();
    return ok;
}

IVstFileStream* FVstFileSystem::openStream(VstFileStream& stream, int32_t mode)
{
    ArchiveLocation location;
    if (!locate(location, stream.getPath()))
        return IVstFileSystem::openStream(stream, mode);
    VstArchiveGuard guard(vstArchiveLock());
    // Looked up again under the lock: an unmount may have come between.
    ArchiveEntry* e = findEntry(location.token.text());
    if (!e)
        return nullptr;
    int32_t framework = mode & (kFileOpenRead | kFileOpenWrite);
    FStream* sub = e->archive->openRead(&location.entryPath, framework);
    // An existing entry is opened first, even for writing. Only the exact mode kVstOpenWrite goes
    // on to openWrite; any other mode fails when the first attempt does.
    if (!sub && mode == kVstOpenWrite)
        sub = e->archive->openWrite(&location.entryPath, kFileOpenWrite);
    if (!sub)
        return nullptr;
    return new VstArchiveStream(stream, sub, e);
}

void FVstFileSystem::streamClosed(ArchiveEntry* entry, FStream* subStream)
{
    FTypes::String token;
    {
        VstArchiveGuard guard(vstArchiveLock());
        if (subStream)
            entry->archive->closeStream(subStream);
        // Copied because the release below may destroy the entry.
        token = entry->token;
        entry->openStreams.fetch_sub(1);
    }
    entry->release();
    // With the flag set each close asks for an unmount, but unmount refuses while other streams
    // are open, so only the last close gets through.
    if (!(flags.load() & kBuildOnLastClose))
        return;
    if (isMainThread()) {
        unmount(token.text(), true, true);
    } else if (gMessenger) {
        // Dialogs and notices belong to the main thread.
        auto* request = new FMessage(kUnmountMessage);
        request->setString("token", token.text());
        gMessenger->post(static_cast<CmObject*>(this), request);
    }
}

int32_t FVstFileSystem::receiveMessage(FMessage* message)
{
    if (!message || !message->isName(kUnmountMessage))
        return 0;
    const char* token = message->getString("token");
    // By now the archive may be gone or have a new stream; unmount then returns false and nothing
    // happens.
    if (token)
        unmount(token, true, true);
    return 1;
}

// The list holds paths whose archive gave no description; mount turns them away at once for as
// long as this object lives.
bool FVstFileSystem::isRefused(FPath* path) const
{
    CmLinkedListIterator it(refused);
    while (!it.isDone()) {
        if (it.next()->isEqual(path))
            return true;
    }
    return false;
}

// A free token is kept. A taken "Piano" becomes "Piano(1)", then "Piano(2)"; an empty one becomes
// "arch1". The answer holds only while the caller keeps the lock, as mount does until the entry is
// listed.
void FVstFileSystem::makeUniqueToken(FTypes::String& token) const
{
    if (!token.isEmpty() && !findEntry(token.text()))
        return;
    FTypes::String base(token);
    FTypes::String candidate;
    for (int32_t n = 1;; ++n) {
        if (base.isEmpty())
            candidate.printf("arch%d", n);
        else
            candidate.printf("%s(%d)", base.text(), n);
        if (!findEntry(candidate.text()))
            break;
    }
    token = candidate;
}

bool FVstFileSystem::mount(FPath* path, FTypes::String& token, bool create)
{
    if (!path)
        return false;
    // A path already mounted yields its token again without a second entry; with create the call
    // fails instead.
    if (ArchiveEntry* existing = findEntryByPath(path)) {
        if (create)
            return false;
        token = existing->token;
        return true;
    }
    if (isRefused(path))
        return false;

    auto* archive = new FResourceArchive(path);
    // Created archives keep no cache folder between runs.
    archive->setOptions(create ? FFileArchive::kPrivateHandle
                               : FFileArchive::kPersistentCache | FFileArchive::kPrivateHandle);
    bool opened = create ? archive->createEmpty(engineId.isValid() ? FResourceArchive::kUseEngine : 0,
                                                engineId.isValid() ? &engineId : nullptr)
                         : archive->open();
    if (!opened) {
        archive->release();
        notifyFailure(path);
        return false;
    }
    if (!create)
        archive->overlayFolder(true);

    ArchiveInfo* description = nullptr;
    if (!create && (flags.load() & kReadDescriptions)) {
        ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
        // The cached description serves only if it is valid and no older than the file; an equal
        // time still counts. Otherwise the description is read from the archive.
        if (ArchiveInfo* cached = cache ? cache->findByPath(path) : nullptr) {
            CmTime fileTime;
            if (gFileSystem && gFileSystem->getTimes(path, &fileTime, nullptr)
                && cached->getModifiedTime() >= fileTime.getSeconds() && cached->isValid()) {
                description = cached;
                // findByPath lends its result, while readFromArchive gives a reference; after this
                // both ways own one, released near the end.
                description->incRef();
            }
        }
        if (!description)
            description = ArchiveInfo::readFromArchive(archive);
        if (!description) {
            refused.append(path->clone());
            archive->close();
            archive->release();
            if (cache)
                cache->release();
            notifyFailure(path);
            return false;
        }
        // The caller's path may not outlive the call.
        FPath* own = path->clone();
        description->setPath(own);
        own->release();
        FTypes::String braced;
        description->getGuidText(braced, true);
        auto* images = new FNPath(braced.text(), FNPath::kPreferencesFolder, FPath::kFolder, "Images", true);
        if (gFileSystem && !gFileSystem->folderExists(images))
            gFileSystem->createFolder(images);
        archive->setCacheFolder(images);
        images->release();
        if (cache) {
            cache->put(description);
            cache->release();
        }
    }

    // A description's GUID names the archive whatever its file is called. Without one, a created
    // archive keeps the caller's token, and an empty token or a plain mount takes the file's base
    // name.
    if (description) {
        description->getGuidText(token, false);
    } else if (!(create && !token.isEmpty())) {
        FTypes::String base;
        path->getBaseName(base, false);
        token = base;
    }
    ArchiveEntry* entry;
    {
        // Choosing the token and listing the entry share one lock, so two mounts cannot take the
        // same token.
        VstArchiveGuard guard(vstArchiveLock());
        makeUniqueToken(token);
        entry = new ArchiveEntry(archive, token.text(), create, description);
        entry->owner = this;
        mounted.append(entry);
    }
    if (description)
        description->release();
    notify(token.text(), create ? nullptr : entry->description, true, create);
    return true;
}

bool FVstFileSystem::unmount(const char* token, bool report, bool progress)
{
    ArchiveEntry* entry;
    {
        VstArchiveGuard guard(vstArchiveLock());
        entry = findEntry(token);
        if (!entry || entry->openStreams.load() != 0)
            return false;
        // Keeps the entry alive while the export runs without the lock; every return below gives
        // the reference back.
        entry->incRef();
    }
    bool created = entry->created;
    if (created) {
        // An export is written out here; without progress it is built
        // quietly rather than left as a header without a directory.
        IProgressHook hook;
        hook.setText("Building Archive...");
        int32_t buildFlags = entry->archive->getEngine() ? FResourceArchive::kUseEngine : 0;
        bool built = entry->archive->save(buildFlags, nullptr, progress ? &hook : nullptr);
        bool cancelled = progress && hook.isAborted();
        if (report) {
            const char* outcome = cancelled ? "Archive Export canceled on user request!"
                                            : built ? "Archive Export successfully!" : "Archive Export incomplete!";
            platform::dialogs::showAlert(outcome);
        }
        // The entry stays mounted after a failed build, so the unmount can be tried again.
        if (!built) {
            entry->release();
            return false;
        }
    }
    // Copied for the notice, which is sent after the entry is released.
    FTypes::String name(entry->token);
    {
        VstArchiveGuard guard(vstArchiveLock());
        // A stream may have opened while the export was written.
        if (entry->openStreams.load() != 0 || !mounted.containsPointer(entry)) {
            entry->release();
            return false;
        }
        entry->owner = nullptr;
        mounted.remove(entry);
    }
    entry->release();
    notify(name.text(), nullptr, false, created);
    return true;
}

void FVstFileSystem::mountCachedArchives()
{
    if (cacheMounted)
        return;
    cacheMounted = true;
    ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
    if (!cache)
        return;
    CmLinkedList paths;
    // This list holds the paths itself, since mount puts descriptions into the cache while the
    // loop runs.
    paths.ownership = CmContainer::kRetains;
    cache->collectPaths(paths);
    CmLinkedListIterator it(paths);
    while (!it.isDone()) {
        auto* p = cmCast<FPath>(it.next());
        FTypes::String token;
        // A failure is passed over, so one bad archive does not stop the others.
        if (p)
            mount(p, token, false);
    }
    paths.removeAll();
    cache->release();
}

void FVstFileSystem::notify(const char* token, ArchiveInfo* description, bool isMounted, bool created)
{
    if (listeners.isEmpty())
        return;
    auto* message = new FMessage(kChangedMessage);
    message->setString("token", token ? token : "");
    if (description)
        message->setObject("info", description, 0);
    message->setInt("mounted", isMounted ? 1 : 0);
    message->setInt("created", created ? 1 : 0);
    if (!isMounted && !created)
        message->setInt("mount failed", 1);
    sendToListeners(message);
    message->release();
}

// Listeners hear of a failure only if the cache knows the path with a valid GUID, because the
// notice names the archive by that GUID.
void FVstFileSystem::notifyFailure(FPath* path)
{
    ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
    if (!cache)
        return;
    ArchiveInfo* cached = cache->findByPath(path);
    if (cached && cached->getGuid().isValid()) {
        // Held so a listener that changes the cache cannot free it during the notice.
        cached->incRef();
        FTypes::String token;
        cached->getGuidText(token, false);
        notify(token.text(), cached, false, false);
        cached->release();
    }
    cache->release();
}

void FVstFileSystem::sendToListeners(FMessage* message)
{
    // Listeners may leave the list while they are told.
    std::vector<CmObject*> targets;
    CmLinkedListIterator it(listeners);
    while (!it.isDone())
        targets.push_back(it.next());
    for (CmObject* target : targets) {
        // Skips a target that an earlier one has removed; a listener added during the round is not
        // in the copy and is told from the next message on.
        if (listeners.containsPointer(target))
            target->receiveMessage(message);
    }
}
