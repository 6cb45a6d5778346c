/*
 * Serves a mounted folder or container by forwarding calls to a target file system. Operations
 * that need the write right check it first, then turn the path into the target's names with
 * mapPath, held in a VfsMapped that releases it on return. With base set, names are put below that
 * folder; without it they pass as clones. mapPath gives null when no target is set, so a
 * successful mapping also stands for the target check. Streams are the target's own and pass
 * through unwrapped, while FVFileIterator maps each entry back with unmapPath.
 */
#include "framework/files/fvfilesystem.h"

#include "framework/base/cmtokens.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"

#include <mutex>
#include <vector>

CM_IMPLEMENT_CLASS(FVfsHandler, CmObject)
CM_IMPLEMENT_CLASS(FVFileSystem, FFileSystem)
CM_IMPLEMENT_CLASS(FVFileIterator, FFileIterator)

namespace {

// Units register from their start-up functions; mounts read the list.
struct VfsHandlerList
{
    std::mutex lock;
    std::vector<FVfsHandler*> handlers;

    ~VfsHandlerList()
    {
        for (FVfsHandler* h : handlers)
            h->release();
    }
};

// Built on first use, so units that register during start-up find a constructed list whatever
// order they are initialised in.
VfsHandlerList& vfsHandlers()
{
    static VfsHandlerList list;
    return list;
}

// The first match in registration order wins. Only the factory pointer leaves the lock, so the
// factory runs unlocked and may itself mount or register without waiting on this mutex.
FVfsHandler::Factory vfsFactoryFor(FPath* path)
{
    const FFileType& type = path->getFileType();
    VfsHandlerList& list = vfsHandlers();
    std::lock_guard<std::mutex> guard(list.lock);
    for (FVfsHandler* h : list.handlers) {
        if (h->fileType && h->factory && h->fileType->matches(type))
            return h->factory;
    }
    return nullptr;
}

// Releases a path made for one call when the scope ends.
struct VfsMapped
{
    FPath* path;
    explicit VfsMapped(FPath* p) : path(p) {}
    // A copy would release the same reference twice.
    VfsMapped(const VfsMapped&) = delete;
    VfsMapped& operator=(const VfsMapped&) = delete;
    ~VfsMapped()
    {
        if (path)
            path->release();
    }
    explicit operator bool() const { return path != nullptr; }
};

void vfsIncRef(CmObject* o)
{
    if (o)
        o->incRef();
}

void vfsRelease(CmObject* o)
{
    if (o)
        o->release();
}

} // namespace

FVFileSystem::FVFileSystem() = default;

// No incRef here, since the caller's reference is taken over and the destructor releases it. base
// stays null, so mapPath hands out clones.
FVFileSystem::FVFileSystem(FFileSystem* targetSystem, bool readOnly)
    : target(targetSystem)
    , access(readOnly ? kAccessRead : kAccessRead | kAccessWrite)
{
}

// The target stays null, and isMounted() false, when the path is not native, when a folder is
// mounted before gFileSystem exists, or when no handler matches or its factory returns none. For a
// container base stays null, so names reach its file system as they are.
FVFileSystem::FVFileSystem(FPath* path, bool readOnly)
    : access(readOnly ? kAccessRead : kAccessRead | kAccessWrite)
{
    FNPath* native = cmCast<FNPath>(path);
    if (!native)
        return;
    root = native->clone();
    if (native->isFolder()) {
        if (gFileSystem) {
            target = gFileSystem;
            target->incRef();
            base = new FNPath(*native);
        }
        return;
    }
    if (FVfsHandler::Factory factory = vfsFactoryFor(native))
        target = factory(native);
}

FVFileSystem::FVFileSystem(const FVFileSystem& other)
    : FFileSystem(other)
    , root(other.root)
    , target(other.target)
    , base(other.base)
    , access(other.access)
{
    vfsIncRef(root);
    vfsIncRef(target);
    vfsIncRef(base);
}

FVFileSystem::~FVFileSystem()
{
    vfsRelease(root);
    vfsRelease(target);
    vfsRelease(base);
}

bool FVFileSystem::registerHandler(const FFileType* fileType, FVfsHandler::Factory factory)
{
    VfsHandlerList& list = vfsHandlers();
    std::lock_guard<std::mutex> guard(list.lock);
    list.handlers.push_back(new FVfsHandler(fileType, factory));
    return true;
}

void FVFileSystem::setWritable(bool w)
{
    if (w)
        access |= kAccessWrite;
    else
        access &= uint8_t(~kAccessWrite);
}

// With base /srv/data, a file whose full text is /a//./b.txt gives the segments a and b.txt and
// maps to /srv/data/a/b.txt.
FPath* FVFileSystem::mapPath(FPath* path)
{
    if (!path || !target)
        return nullptr;
    if (!base)
        return path->clone();
    if (path->isRoot()) {
        // The root shares base instead of cloning it; the extra reference is the one the caller
        // releases.
        base->incRef();
        return base;
    }
    FTypes::String full;
    path->getFullPath(full);
    FNPath* mapped = base->clone();
    CmTokens tokens(full.text());
    // The segments are collected first: the last non-empty one decides the kind.
    std::vector<FTypes::String> segments;
    while (tokens.lastDelimiter != 0) {
        FTypes::String segment(tokens.next("/"));
        if (segment.isEmpty() || segment.compare(".", 1) == 0)
            continue;
        // Refused rather than resolved, so /a/../b gives null although it would end inside the
        // mount. The clone made above must be released on this way out.
        if (segment.compare("..", 1) == 0) {
            mapped->release();
            return nullptr;
        }
        segments.push_back(segment);
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        bool last = i + 1 == segments.size();
        mapped->descend(segments[i].text(), last && path->isFile() ? FPath::kFile : FPath::kFolder);
    }
    return mapped;
}

// Only the folder text is shortened; name and kind are carried over. With a base text of
// /srv/data, the folder /srv/data/a becomes /a.
FPath* FVFileSystem::unmapPath(FPath* path)
{
    if (!path)
        return nullptr;
    if (!base)
        return path->clone();
    FTypes::String folderText = path->getFolder();
    FTypes::String baseText;
    base->getFullPath(baseText);
    int32_t at = folderText.find(baseText, -1, 0);
    if (at >= 0)
        folderText.remove(at, baseText.length());
    return new FPath(path->getName(), folderText.text(), path->isFolder() ? FPath::kFolder : FPath::kFile);
}

FStream* FVFileSystem::openWrite(FPath* path, int32_t mode, int32_t* error)
{
    if (!writable())
        return nullptr;
    VfsMapped m(mapPath(path));
    return m ? target->openWrite(m.path, mode, error) : nullptr;
}

FStream* FVFileSystem::openRead(FPath* path, int32_t mode, int32_t* error)
{
    // Reading and writing at once needs the write right too.
    if ((mode & (kFileOpenWrite | kFileOpenWriteToo)) && !writable())
        return nullptr;
    VfsMapped m(mapPath(path));
    return m ? target->openRead(m.path, mode, error) : nullptr;
}

bool FVFileSystem::closeStream(FStream* stream)
{
    return target && target->closeStream(stream);
}

bool FVFileSystem::deleteFile(FPath* path)
{
    if (!writable())
        return false;
    VfsMapped m(mapPath(path));
    return m && target->deleteFile(m.path);
}

bool FVFileSystem::fileExists(FPath* path)
{
    VfsMapped m(mapPath(path));
    return m && target->fileExists(m.path);
}

bool FVFileSystem::rename(FPath* path, const char* newName)
{
    if (!writable())
        return false;
    VfsMapped m(mapPath(path));
    if (!m || !target->rename(m.path, newName))
        return false;
    // The target renamed through the mapped path, so the caller's own path is changed here, and
    // only after success.
    path->setName(newName);
    return true;
}

bool FVFileSystem::move(FPath* source, FPath* destination, bool updateSource)
{
    if (!writable())
        return false;
    VfsMapped s(mapPath(source));
    VfsMapped d(mapPath(destination));
    if (!s || !d || !target->move(s.path, d.path, updateSource))
        return false;
    if (updateSource) {
        // The target sees only s.path, so any new location it stores there reaches source by
        // mapping it back.
        VfsMapped back(unmapPath(s.path));
        if (back)
            source->assign(*back.path);
    }
    return true;
}

FPath* FVFileSystem::copyFile(FPath* source, FPath* destination, IProgressHook* progress, int32_t* error)
{
    // The copy writes onto the mount.
    if (!writable())
        return nullptr;
    VfsMapped s(mapPath(source));
    VfsMapped d(mapPath(destination));
    if (!s || !d)
        return nullptr;
    FPath* copied = target->copyFile(s.path, d.path, progress, error);
    if (!copied)
        return nullptr;
    // When the target hands back d.path itself, the VfsMapped releases it; a release here as well
    // would be one too many.
    if (copied != d.path)
        copied->release();
    // The caller gets its own destination object back, not a new path to release.
    return destination;
}

FPath* FVFileSystem::chooseOrCreateFolder(const char* title, FPath* startFolder)
{
    if (!writable())
        return nullptr;
    VfsMapped start(startFolder ? mapPath(startFolder) : nullptr);
    if (startFolder && !start)
        return nullptr;
    FPath* chosen = target->chooseOrCreateFolder(title, start.path);
    if (!chosen)
        return nullptr;
    FPath* back = unmapPath(chosen);
    chosen->release();
    return back;
}

FPath* FVFileSystem::chooseFolder(const char*, FPath*)
{
    return nullptr;
}

bool FVFileSystem::createFolder(FPath* path)
{
    if (!writable())
        return false;
    VfsMapped m(mapPath(path));
    return m && target->createFolder(m.path);
}

bool FVFileSystem::setCurrentFolder(FPath* folder)
{
    VfsMapped m(mapPath(folder));
    return m && target->setCurrentFolder(m.path);
}

bool FVFileSystem::getVolumeName(FPath* path, FTypes::String& name)
{
    if (!target) {
        name = "";
        return false;
    }
    VfsMapped m(mapPath(path));
    return m && target->getVolumeName(m.path, name);
}

bool FVFileSystem::deleteFolder(FPath* folder, bool recursive)
{
    if (!writable())
        return false;
    VfsMapped m(mapPath(folder));
    return m && target->deleteFolder(m.path, recursive);
}

bool FVFileSystem::getTimes(FPath* path, CmTime* modified, CmTime* created)
{
    VfsMapped m(mapPath(path));
    return m && target->getTimes(m.path, modified, created);
}

int64_t FVFileSystem::getSize(FPath* path)
{
    VfsMapped m(mapPath(path));
    // 0 also stands for a path that cannot be mapped, so it does not prove an empty file.
    return m ? target->getSize(m.path) : 0;
}

int64_t FVFileSystem::getStreamSize(FStream* stream)
{
    return target ? target->getStreamSize(stream) : 0;
}

bool FVFileSystem::makeValidName(FTypes::String& name, char replacement)
{
    return target && target->makeValidName(name, replacement);
}

FFileIterator* FVFileSystem::newIterator(FPath* folder, bool resolveAliases)
{
    if (!target || !fileExists(folder))
        return nullptr;
    return new FVFileIterator(this, folder, resolveAliases);
}

FVFileIterator::FVFileIterator(FVFileSystem* fs, FPath* folderPath, bool resolveAliases)
    : fileSystem(fs)
{
    // If the mapping fails, inner stays null and the iterator acts as empty: current() and next()
    // give null and reset() does nothing.
    mappedFolder = fs ? fs->mapPath(folderPath) : nullptr;
    if (mappedFolder && fs->getTarget())
        inner = fs->getTarget()->newIterator(mappedFolder, resolveAliases);
}

// Both iterators step the same inner one, so next() on the copy also moves the original on.
FVFileIterator::FVFileIterator(const FVFileIterator& other)
    : FFileIterator(other)
    , fileSystem(other.fileSystem)
    , inner(other.inner)
    , currentPath(other.currentPath)
    , mappedFolder(other.mappedFolder)
{
    vfsIncRef(inner);
    vfsIncRef(currentPath);
    vfsIncRef(mappedFolder);
}

FVFileIterator::~FVFileIterator()
{
    vfsRelease(inner);
    vfsRelease(currentPath);
    vfsRelease(mappedFolder);
}

// The result belongs to the iterator and is released by the following current() or next(), so a
// caller that keeps it needs its own reference. The entry is not released here.
FPath* FVFileIterator::take(FPath* entry)
{
    vfsRelease(currentPath);
    currentPath = entry && fileSystem ? fileSystem->unmapPath(entry) : nullptr;
    return currentPath;
}

FPath* FVFileIterator::current()
{
    return inner ? take(inner->current()) : nullptr;
}

FPath* FVFileIterator::next()
{
    return inner ? take(inner->next()) : nullptr;
}

void FVFileIterator::reset()
{
    if (inner)
        inner->reset();
}
