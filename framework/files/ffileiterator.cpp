#include "framework/files/ffileiterator.h"

#include "framework/files/fnativefilesystem.h"

#include <cstring>

CM_IMPLEMENT_CLASS(FNFileIterator, FFileIterator)

FNFileIterator::FNFileIterator() = default;

FNFileIterator::FNFileIterator(FPath* folder, bool resolve)
    : FFileIterator(folder)
    , resolveAliases(resolve)
{
    scan();
}

FNFileIterator::FNFileIterator(const FNFileIterator& other)
    : FFileIterator(other.folder)
    , entry(other.entry)
    , aliasTarget(other.aliasTarget)
    , resolveAliases(other.resolveAliases)
    , position(other.position)
    , count(other.count)
    , entries(other.entries)
{
}

FNFileIterator::~FNFileIterator() = default;

void FNFileIterator::scan()
{
    entries.clear();
    count = -1;
    position = 0;
    FNPath* f = cmCast<FNPath>(folder);
    if (!f)
        return;
    FTypes::String text = f->getNativePath();
    if (!text.isEmpty() && platform::fs::listFolder(text.text(), entries))
        count = int32_t(entries.size());
    // Each entry then only sets its name.
    entry.setNativePath(text.text());
    entry.descend("undefined", FPath::kFile);
}

int32_t FNFileIterator::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IFileIterator::iid) {
        incRef();
        *obj = static_cast<IFileIterator*>(&face);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

FPath* FNFileIterator::current()
{
    for (; position < count; ++position) {
        const platform::fs::FolderEntry& e = entries[size_t(position)];
        entry.setName(nativeToSystemText(e.name.c_str()).text());
        entry.setFlags(0);
        FTypes::String text = entry.getNativePath();
        platform::fs::ItemInfo info;
        // Gone since the scan: skip it.
        if (text.isEmpty() || !platform::fs::getInfo(text.text(), info, false))
            continue;
        switch (info.kind) {
        case platform::fs::ItemKind::Folder:
            entry.setKind(FPath::kFolder);
            break;
        case platform::fs::ItemKind::Link:
            entry.setKind(FPath::kLink);
            break;
        case platform::fs::ItemKind::File:
            entry.setKind(FPath::kFile);
            break;
        default:
            // A kind we do not list is skipped; the walk goes on.
            continue;
        }
        entry.setNativeId(int32_t(uint32_t(uint64_t(info.size) & 0xFFFFFFFF)));
        entry.detectFileType(false);
        const char* name = entry.getName();
        if (name[0] == '.')
            entry.setFlags(entry.getFlags() | FPath::kInvisible);
        // The extension of the name itself, not of a folder above it.
        if (const char* dot = strrchr(name, '.')) {
            entry.fileTypeRef().setUnixType(dot + 1);
            if (strlen(dot + 1) <= 3)
                entry.fileTypeRef().setExtension(dot + 1);
        }
        if (info.kind != platform::fs::ItemKind::Link || !resolveAliases)
            return &entry;
        std::string target = platform::fs::resolveLink(text.text());
        platform::fs::ItemInfo targetInfo;
        if (target.empty() || !platform::fs::getInfo(target, targetInfo, false))
            return &entry;
        aliasTarget.setNativePath(target.c_str());
        aliasTarget.setFlags(0);
        aliasTarget.setKind(targetInfo.kind == platform::fs::ItemKind::Folder ? FPath::kFolder : FPath::kFile);
        aliasTarget.setNativeId(int32_t(uint32_t(uint64_t(targetInfo.size) & 0xFFFFFFFF)));
        aliasTarget.setFileType(entry.peekFileType());
        return &aliasTarget;
    }
    return nullptr;
}

FPath* FNFileIterator::next()
{
    FPath* p = current();
    if (p)
        ++position;
    return p;
}

int32_t FNFileIterator::init(FUnknown* path, bool resolve)
{
    FNPath* p = cmCast<FNPath>(path);
    if (!p)
        return kInvalidArgument;
    folder = p;
    resolveAliases = resolve;
    scan();
    return kResultOk;
}

IPath2* FNFileIterator::nextPath()
{
    FPath* p = next();
    return p ? p->asIPath2() : nullptr;
}

int32_t FNFileIterator::resetPath()
{
    reset();
    return kResultOk;
}

FFolderWalker::FFolderWalker(FPath* root)
{
    if (root)
        roots.append(root);
    else
        addVolumes(kAllVolumes);
    restart();
}

FFolderWalker::FFolderWalker(int32_t volumeKinds)
{
    addVolumes(volumeKinds);
    restart();
}

FFolderWalker::FFolderWalker(const CmTContainer<FPath*>* list)
{
    if (list && !list->isEmpty()) {
        CmTIterator<FPath*>* it = list->newIterator();
        while (!it->isDone()) {
            FPath* p = it->next();
            if (p) {
                p->incRef();
                roots.append(p);
            }
        }
        delete it;
    } else {
        addVolumes(kAllVolumes);
    }
    restart();
}

FFolderWalker::~FFolderWalker()
{
    dropCurrent();
    while (!pending.isEmpty())
        pending.removeFirst()->release();
    while (!roots.isEmpty())
        roots.removeFirst()->release();
}

void FFolderWalker::addRoot(FPath* folder)
{
    if (folder)
        roots.append(folder);
}

void FFolderWalker::addVolumes(int32_t kinds)
{
    if (gFileSystem)
        gFileSystem->collectVolumes(roots, kinds);
}

void FFolderWalker::dropCurrent()
{
    if (iterator)
        iterator->release();
    iterator = nullptr;
    if (currentFolder)
        currentFolder->release();
    currentFolder = nullptr;
}

void FFolderWalker::restart()
{
    while (!pending.isEmpty())
        pending.removeFirst()->release();
    CmTIterator<FPath*>* it = roots.newIterator();
    while (!it->isDone())
        pending.append(static_cast<FPath*>(it->next()->clone()));
    delete it;
    dropCurrent();
}

FPath* FFolderWalker::next()
{
    for (;;) {
        while (!iterator) {
            if (pending.isEmpty())
                return nullptr;
            FPath* folder = pending.removeFirst();
            if (!gFileSystem || !gFileSystem->folderExists(folder)) {
                folder->release();
                continue;
            }
            iterator = gFileSystem->newIterator(folder, false);
            if (!iterator) {
                folder->release();
                continue;
            }
            currentFolder = folder;
        }
        FPath* entry = iterator->next();
        if (!entry) {
            dropCurrent();
            continue;
        }
        if (entry->isFolder() && !entry->isLink() && entry->isVisible() && !entry->isPackage())
            pending.push(static_cast<FPath*>(entry->clone()));
        return entry;
    }
}

FPath* FFolderWalker::peek()
{
    return iterator ? iterator->current() : nullptr;
}
