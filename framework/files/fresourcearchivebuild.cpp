#include "framework/files/fcompressionengine.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fresourcearchive.h"
#include "framework/core/iprogresshook.h"
#include "framework/core/utranslator.h"

#include <cstdio>
#include <unistd.h>

namespace {

const char* const kResourceAddingFileFormat = "Adding File: %s...";

// Installs a cancel flag and a range on a hook for one operation, and gives
// the hook its old flag back at the end, when the local flag goes away.
class ResourceBuildProgress
{
public:
    ResourceBuildProgress(IProgressHook* hook, bool* cancel, int64_t max)
        : hook(hook)
    {
        if (!hook)
            return;
        previous = hook->getCancelFlag();
        hook->setCancelFlag(cancel);
        hook->setText("");
        hook->setMin(0);
        hook->setMax(int32_t(max));
        hook->setValue(0);
        hook->begin();
    }
    ResourceBuildProgress(const ResourceBuildProgress&) = delete;
    ResourceBuildProgress& operator=(const ResourceBuildProgress&) = delete;
    ~ResourceBuildProgress()
    {
        if (!hook)
            return;
        hook->end();
        hook->setCancelFlag(previous);
    }

private:
    IProgressHook* hook;
    bool* previous = nullptr;
};

// Puts what was written on the disk before the file takes its final name.
bool resourceSyncStream(FStream* s)
{
    auto* f = cmCast<FFileStream>(s);
    if (!f)
        return true;
    f->flush();
    int fd = f->getDescriptor();
    if (fd == -1 && f->getFile())
        fd = fileno(f->getFile());
    return fd != -1 && fsync(fd) == 0 && !f->hasError();
}

} // namespace

bool FResourceArchive::createEmpty(int32_t flags, const FUID* engineClassId)
{
    close();
    if (flags & kUseEngine)
        setEngine(engineClassId);
    if (!path || !gFileSystem)
        return false;
    stream = gFileSystem->openWrite(path, kReadMode | kFileOpenWrite);
    if (!stream)
        return false;
    stream->setByteSwap(0);
    if (stream->writeText(kHeaderLine) != kHeaderSize) {
        gFileSystem->closeStream(stream);
        stream = nullptr;
        return false;
    }
    setRoot(newNode(true));
    return true;
}

bool FResourceArchive::buildFromFolder(FPath* folder, int32_t flags, IProgressHook* hook, const FUID* engineClassId)
{
    if (!createEmpty(flags, engineClassId))
        return false;
    bool cancel = false;
    int64_t total = 0;
    if (hook) {
        uint64_t bytes = 0;
        gFileSystem->countEntries(folder, false, (flags & kIncludeSubFolders) != 0, &bytes);
        total = int64_t(bytes);
        hook->setDivisor(progressDivisor(total));
    }
    bool result;
    {
        ResourceBuildProgress progress(hook, &cancel, hook ? total / hook->getDivisor() : 0);
        result = addFolderContents(cmCast<FResourceEntry>(root), folder, flags, hook, &cancel, 1);
        if (!writeDirectory())
            result = false;
        stream->flush();
    }
    // The archive is finished with what was written; the caller learns that
    // it is not complete from the answer.
    return result && !cancel;
}

bool FResourceArchive::addFolderContents(FResourceEntry* parent, FPath* folder, int32_t flags, IProgressHook* hook,
                                         bool* cancel, int32_t depth)
{
    FFileIterator* it = gFileSystem->newIterator(folder, true);
    if (!it)
        return true;
    it->reset();
    bool result = true;
    while (!*cancel) {
        FPath* item = it->next();
        if (!item)
            break;
        if (item->isFolder()) {
            if (!(flags & kIncludeSubFolders) || (pathFilter && !pathFilter->accept(item)))
                continue;
            // Links resolved to folders may lead round in a circle.
            if (depth >= kMaxNesting || !isSafeEntryName(item->getName())) {
                result = false;
                continue;
            }
            auto* e = static_cast<FResourceEntry*>(newNode(true));
            e->setName(item->getName());
            if (!addFolderContents(e, item, flags, hook, cancel, depth + 1)) {
                if (*cancel) {
                    e->release();
                    break;
                }
                result = false;
            }
            if ((flags & kSkipEmptyFolders) && countFiles(e, false, true, nullptr) == 0)
                e->release();
            else
                parent->addChild(e);
            continue;
        }
        if (pathFilter && !pathFilter->accept(item))
            continue;
        // An archive built inside the folder would read what it is writing.
        FNPath* self = cmCast<FNPath>(path);
        FNPath* itemPath = cmCast<FNPath>(item);
        if (self && itemPath && *itemPath == *self)
            continue;
        if (!isSafeEntryName(item->getName())) {
            result = false;
            continue;
        }
        FStream* source = gFileSystem->openRead(item, kReadMode);
        if (!source) {
            result = false;
            continue;
        }
        auto* e = static_cast<FResourceEntry*>(newNode(false));
        e->setName(item->getName());
        if (hook)
            hook->setText(item->getName());
        bool ok;
        if (hook) {
            UFileArchiveLocalHook local(hook, hook->getValue());
            ok = writeEntryData(source, e, &local);
        } else {
            ok = writeEntryData(source, e, nullptr);
        }
        if (!ok) {
            if (*cancel) {
                gFileSystem->closeStream(source);
                e->release();
                break;
            }
            result = false;
        }
        // An empty file has nothing to point at.
        if (e->storedSize > 0)
            parent->addChild(e);
        else
            e->release();
        gFileSystem->closeStream(source);
    }
    delete it;
    return result;
}

bool FResourceArchive::copyEntries(FResourceArchive* source, FResourceArchive* destination, FFileArchiveNode* folder,
                                   IProgressHook* hook)
{
    CmILinkedListIterator it(folder->getChildren());
    while (!it.isDone()) {
        auto* node = static_cast<FFileArchiveNode*>(it.next());
        if (node->isDeleted())
            continue;
        if (hook && hook->isCanceled())
            return false;
        if (node->isFolder()) {
            if (!copyEntries(source, destination, node, hook))
                return false;
            continue;
        }
        FPath entryPath;
        source->getNodePath(node, entryPath);
        FStream* s = source->openRead(&entryPath, kReadMode);
        if (!s) {
            bool abort = true;
            if (source->pathFilter)
                source->pathFilter->onMissingFile(source, node, abort);
            if (abort)
                return false;
            continue;
        }
        if (hook) {
            FTypes::String name, text;
            node->getName(name);
            text.printf(translateFormat(kResourceAddingFileFormat), name.text());
            hook->setText(text);
        }
        bool ok = destination->writeEntryData(s, cmCast<FResourceEntry>(node), nullptr);
        source->closeStream(s);
        if (hook)
            hook->addValue(1);
        if (!ok)
            return false;
        node->setState(node->getState() | FFileArchiveNode::kWritten);
    }
    return true;
}

bool FResourceArchive::save(int32_t flags, FPath* destination, IProgressHook* hook)
{
    FNPath* own = cmCast<FNPath>(path);
    if (!own || !stream || !root || !gFileSystem)
        return false;
    if ((flags & kUseEngine) && !engine)
        setEngine(nullptr);
    bool hadEngine = engine != nullptr;

    // The new file is written beside the one it will replace and takes its
    // place with one rename, so there is always a complete archive there.
    FNPath* finalPath = cmCast<FNPath>(destination) ? new FNPath(*cmCast<FNPath>(destination)) : new FNPath(*own);
    auto* target = new FNPath(*finalPath);
    FTypes::String tempName("~");
    tempName.append(finalPath->getName());
    target->setName(tempName.text());
    target->makeUnique();

    bool cancel = false;
    bool ok = false;
    {
        ResourceBuildProgress progress(hook, &cancel, hook ? countFiles(root, false, true, nullptr) : 0);
        auto* fresh = new FResourceArchive(target);
        FUID id;
        if (engine)
            engine->getClassID(id);
        if (fresh->createEmpty(hadEngine ? kUseEngine : 0, id.isValid() ? &id : nullptr)) {
            fresh->pathFilter = pathFilter;
            ok = copyEntries(this, fresh, root, hook);
            fresh->pathFilter = nullptr;
            if (ok) {
                // The directory describes this tree, as far as its data went
                // into the new file.
                FFileArchiveNode* empty = fresh->root;
                fresh->root = root;
                fresh->repacking = true;
                ok = fresh->writeDirectory() && resourceSyncStream(fresh->stream);
                fresh->repacking = false;
                fresh->root = empty;
            }
            fresh->close();
        } else {
            fresh->release();
            target->release();
            finalPath->release();
            return false;
        }
        fresh->release();
    }
    close();
    if (ok) {
        FTypes::String from = target->getNativePath();
        FTypes::String to = finalPath->getNativePath();
        ok = !from.isEmpty() && !to.isEmpty() && ::rename(from.text(), to.text()) == 0;
        if (ok)
            gFileSystem->notifyChange(FNFileSystem::kChangeRenamed, finalPath, target);
    }
    if (!ok)
        gFileSystem->deleteFile(target);
    target->release();
    finalPath->release();
    if (!open())
        return false;
    return ok;
}
