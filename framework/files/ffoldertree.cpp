// The native file system's operations on whole folder trees.
#include "framework/files/ffileiterator.h"
#include "framework/files/fnativefilesystem.h"
#include "platform/fs/metadata.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using FolderId = std::pair<uint64_t, uint64_t>;

// The identity of a folder on disk; resolved links that lead back into a tree
// are recognised by it, so recursion over a tree ends.
bool folderId(FPath* path, FolderId& id)
{
    FNPath* p = cmCast<FNPath>(path);
    platform::fs::ItemInfo info;
    // On failure id stays as it was, so callers use it only after a true answer.
    if (!p || !platform::fs::getInfo(p->getNativePath().text(), info, true))
        return false;
    id = { info.device, info.inode };
    return true;
}

} // namespace

// Recreates only the folders of source below destination, without their files. Returns false for
// paths of another class, or when the climb from an entry does not reach source.
bool FNFileSystem::mirrorFolders(FPath* source, FPath* destination)
{
    FNPath* s = cmCast<FNPath>(source);
    FNPath* d = cmCast<FNPath>(destination);
    if (!s || !d)
        return false;
    // With the destination inside the source, the walk could meet the folders made here and mirror
    // them again, ever deeper; the loop skips them.
    bool destinationInside = d->isInFolder(*s);
    FFolderWalker walker(new FNPath(*s));
    while (FPath* entry = walker.next()) {
        if (!entry->isFolder())
            continue;
        FNPath e(*entry);
        if (destinationInside && (e == *d || e.isInFolder(*d)))
            continue;
        std::vector<std::string> names;
        // Climbs from the entry to the source and puts each name in front: for source /a and entry
        // /a/b/c it meets c, then b, which gives b, c and the target destination/b/c.
        FNPath up(e);
        while (!(up == *s)) {
            if (up.isRoot())
                return false;
            names.insert(names.begin(), up.getName());
            if (!up.ascend())
                return false;
        }
        FNPath target(*d);
        for (const std::string& n : names)
            target.descend(n.c_str(), FPath::kFolder);
        createFolder(&target);
    }
    return true;
}

namespace {

// The depth counts the levels of subfolders still to copy: 0 takes only the files directly in
// source, 1 also those in its subfolders, -1 has no limit. The whole recursion shares seen, so a
// folder reached twice is copied once.
void copyInto(FNFileSystem* fs, FPath* source, FPath* destination, int32_t depth, std::set<FolderId>& seen)
{
    FolderId id;
    if (!folderId(source, id) || !seen.insert(id).second)
        return;
    // The copy itself is never copied again when it lies inside the source.
    if (folderId(destination, id))
        seen.insert(id);
    FNFileIterator it(source, true);
    it.reset();
    while (FPath* entry = it.next()) {
        bool depthLeft = depth >= 1 || depth == -1;
        if (!entry->isFolder() || !depthLeft) {
            if (entry->isFile()) {
                FNPath target(*cmCast<FNPath>(destination));
                target.descend(entry->getName(), FPath::kFile);
                FPath* copied = fs->copyFile(entry, &target);
                // copyFile may answer the target handed in, which lives on the stack and must not
                // be released, or another object, whose reference is dropped here.
                if (copied && copied != &target)
                    copied->release();
            }
            continue;
        }
        FolderId entryId;
        // Tested before createFolder, so that a folder already copied, or the destination itself,
        // leaves no empty folder in the copy.
        if (folderId(entry, entryId) && seen.count(entryId))
            continue;
        FNPath sub(*cmCast<FNPath>(entry));
        FNPath target(*cmCast<FNPath>(destination));
        target.descend(entry->getName(), FPath::kFolder);
        // Where the folder cannot be made, its subtree is skipped and the loop goes on. -1 is
        // passed on unchanged; counted down to -2 it would end the descent.
        if (fs->createFolder(&target))
            copyInto(fs, &sub, &target, depth == -1 ? -1 : depth - 1, seen);
    }
}

} // namespace

void FNFileSystem::copyFolder(FPath* source, FPath* destination, int32_t depth)
{
    // copyInto dereferences its casts unchecked and relies on this test.
    if (!cmCast<FNPath>(source) || !cmCast<FNPath>(destination))
        return;
    std::set<FolderId> seen;
    copyInto(this, source, destination, depth, seen);
}

// Works from the bottom up and returns true when it met nothing but empty folders; folder itself
// is left to the caller. With a/b/c and a file a/x, c is deleted, then b, and the answer for a is
// false.
bool FNFileSystem::removeEmptyFolders(FPath* folder)
{
    if (!cmCast<FNPath>(folder))
        return false;
    bool onlyFolders = true;
    FNFileIterator it(folder, false);
    it.reset();
    while (FPath* entry = it.next()) {
        if (entry->isFolder()) {
            // The entry changes with next(); the recursion gets its own copy.
            FNPath sub(*cmCast<FNPath>(entry));
            if (removeEmptyFolders(&sub))
                deleteFolder(&sub, false);
            else
                onlyFolders = false;
        } else {
            onlyFolders = false;
        }
    }
    return onlyFolders;
}

bool FNFileSystem::isEmptyFolder(FPath* folder)
{
    FNPath* p = cmCast<FNPath>(folder);
    return p && !platform::fs::hasEntries(p->getNativePath().text());
}

int32_t FNFileSystem::findFiles(const char* name, FPath* folder, CmTContainer<FNPath*>& results)
{
    if (!name || !cmCast<FNPath>(folder))
        return 0;
    std::vector<FNPath*> queue { new FNPath(*cmCast<FNPath>(folder)) };
    std::set<FolderId> seen;
    // Breadth-first over a queue that grows while it is read, hence the index: push_back may move
    // the storage and invalidate iterators.
    for (size_t i = 0; i < queue.size(); ++i) {
        FolderId id;
        if (folderId(queue[i], id) && seen.insert(id).second) {
            FNFileIterator it(queue[i], true);
            it.reset();
            while (FPath* entry = it.next()) {
                if (FTypes::String(entry->getName()).compare(name, 0) == 0)
                    results.add(new FNPath(*cmCast<FNPath>(entry)));
                // A link with the right name is reported above but not entered.
                if (entry->isFolder() && !entry->isLink())
                    queue.push_back(new FNPath(*cmCast<FNPath>(entry)));
            }
        }
        // Each queued path is released once, also when its folder was unreadable or already seen.
        // The paths in results are separate copies.
        queue[i]->release();
    }
    return 0;
}
