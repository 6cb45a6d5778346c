/*
 * Presents an archive as a file system over a tree of nodes, leaving the archive format itself to
 * derived classes. A path is split at '/' and walked from the root by findNode; openRead then
 * serves the node from a local file on disk or as a section of the archive's stream. openWrite
 * goes to a local file, not into the archive, and the kLocal and kDeleted bits of a node decide
 * what later calls see. Extraction walks the tree and copies entry by entry into native folders.
 * Closing drops the tree, so node pointers must not be used after it.
 */
#include "framework/files/ffilearchive.h"

#include "framework/base/cmstring.h"
#include "framework/base/cmtime.h"
#include "framework/core/iprogresshook.h"
#include "framework/files/fconsole.h"
#include "framework/files/ffilearchiveshared.h"
#include "framework/files/ffileiterator.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

FClassRegistry::FClassWrapper FFileArchiveNode::classInfo;
FClassRegistry::FClassWrapper FFileArchiveIterator::classInfo;
FClassRegistry::FClassWrapper FFileArchive::classInfo;

namespace {

// The comma expression runs the three registrations while static objects are initialised. The node
// class is registered without a creator. The archive's creator casts its null to FPath* because a
// bare null would fit both the path and the stream constructor.
[[maybe_unused]] const bool fileArchiveClassesRegistered
    = (FClassRegistry::registerClass(&FFileArchiveNode::classInfo, "FFileArchiveNode", &CmILink::classInfo, nullptr,
                                     sizeof(FFileArchiveNode), 0),
       FClassRegistry::registerClass(
           &FFileArchiveIterator::classInfo, "FFileArchiveIterator", &FFileIterator::classInfo,
           []() -> CmObject* { return new FFileArchiveIterator; }, sizeof(FFileArchiveIterator), 0),
       FClassRegistry::registerClass(
           &FFileArchive::classInfo, "FFileArchive", &FFileSystem::classInfo,
           []() -> CmObject* { return new FFileArchive(static_cast<FPath*>(nullptr)); }, sizeof(FFileArchive), 0),
       true);

const char* const kFileArchiveCacheName = "File Archive";
const char* const kFileArchiveCacheFolder = "~Cache";

// The parts of a path text between '/', trimmed, empty ones dropped.
std::vector<FTypes::String> fileArchiveSplit(const char* text)
{
    // "/Docs//a.txt" gives "Docs" and "a.txt", and a null or empty text gives no parts. Parts such
    // as ".." are kept, so a caller that builds paths from the result has to check them with
    // isSafeEntryName.
    std::vector<FTypes::String> parts;
    const char* p = text ? text : "";
    while (*p) {
        const char* slash = strchr(p, '/');
        int32_t n = slash ? int32_t(slash - p) : int32_t(strlen(p));
        FTypes::String part(p, n);
        part.trim();
        if (!part.isEmpty())
            parts.push_back(std::move(part));
        p += n;
        if (*p == '/')
            ++p;
    }
    return parts;
}

// Also moves the iterator on, so the loops have no step of their own. Call it once per round,
// after isDone has answered false.
FFileArchiveNode* fileArchiveNodeAt(const CmILinkedList& /*list*/, CmILinkedListIterator& it)
{
    return static_cast<FFileArchiveNode*>(it.next());
}

// A native path of its own for a path that may be any native one.
FNPath* fileArchiveNativeCopy(FPath* path)
{
    // Answers null for a path that is not native; otherwise the caller owns the copy.
    FNPath* n = cmCast<FNPath>(path);
    return n ? new FNPath(*n) : nullptr;
}

} // namespace

// Keeps a clone, so later changes to the caller's path do not reach the archive. The stream stays
// null until open.
FFileArchive::FFileArchive(FPath* archivePath)
    : path(archivePath ? archivePath->clone() : nullptr)
{
}

// Works on a stream the caller has already opened. The path stays null, and that is how the other
// methods tell a given stream, which is only referenced, from one that open obtained and close
// must give back.
FFileArchive::FFileArchive(FStream* given)
    : stream(given)
{
    if (stream)
        stream->incRef();
}

FFileArchive::~FFileArchive()
{
    if (path && stream && gFileSystem)
        gFileSystem->closeStream(stream);
    else if (!path && stream)
        stream->release();
    stream = nullptr;
    setRoot(nullptr);
    if (path)
        path->release();
    if (cacheFolder) {
        // Unless the cache is persistent, the folder is deleted with the archive. This holds for a
        // folder handed in through setCacheFolder too, so one that must survive needs
        // kPersistentCache.
        if (!(options & kPersistentCache) && gFileSystem && gFileSystem->folderExists(cacheFolder))
            gFileSystem->deleteFolder(cacheFolder, true);
        cacheFolder->release();
    }
}

namespace {
FFileArchive::TreeFactory gArchiveTreeFactory = nullptr;
} // namespace

namespace filearchive {

FTypes::String fileArchiveNameOf(const FFileArchiveNode* node)
{
    FTypes::String name;
    node->getName(name);
    return name;
}

} // namespace filearchive

// Takes over the caller's reference on the node instead of adding one; null just drops the old
// tree. Nodes found earlier may be gone afterwards.
void FFileArchive::setRoot(FFileArchiveNode* node)
{
    // The tree stands on the old root without holding it.
    if (tree) {
        tree->release();
        tree = nullptr;
    }
    if (root)
        root->release();
    root = node;
}

// Made at the first request and kept until the root changes. The archive keeps the reference, so a
// caller that holds the tree longer needs its own. Null without a root or a factory.
CmObject* FFileArchive::getTree()
{
    if (!tree && root && gArchiveTreeFactory)
        tree = gArchiveTreeFactory(root);
    return tree;
}

// One factory serves all archives. A change affects only trees not yet made, since getTree keeps
// what it has.
void FFileArchive::setTreeFactory(TreeFactory factory)
{
    gArchiveTreeFactory = factory;
}

FFileArchive::TreeFactory FFileArchive::getTreeFactory()
{
    return gArchiveTreeFactory;
}

// A usable name is exactly one path component: not empty, not "." or "..", without '/', and at
// most kMaxNameLength bytes long. Methods that turn names into native paths rely on this to stay
// below their folder.
bool FFileArchive::isSafeEntryName(const char* name)
{
    if (!name || !*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    return !strchr(name, '/') && strlen(name) <= size_t(kMaxNameLength);
}

// Finds the power of ten that makes a byte count fit the 32-bit progress values. 5000000000 gives
// 10; 30000000000 gives 100, because a tenth of it is still above INT32_MAX. A total of 0 gives 1.
int64_t FFileArchive::progressDivisor(int64_t total)
{
    int64_t divisor = 1;
    while (total / divisor > INT32_MAX)
        divisor *= 10;
    return divisor;
}

bool FFileArchive::hasSafePath(FFileArchiveNode* node) const
{
    // Stops before the root, whose empty name would fail the check.
    for (FFileArchiveNode* n = node; n && n != root; n = n->getParent())
        if (!isSafeEntryName(filearchive::fileArchiveNameOf(n).text()))
            return false;
    return true;
}

// Answers a node without adding a reference. Deleted nodes are found as well, so callers that care
// test isDeleted themselves. A path without any parts ends at the root.
FFileArchiveNode* FFileArchive::findNode(FPath* p) const
{
    if (!root || !p)
        return nullptr;
    if (p->isRoot())
        return root;
    FTypes::String full;
    p->getFullPath(full);
    FFileArchiveNode* node = root;
    for (const FTypes::String& part : fileArchiveSplit(full.text())) {
        FFileArchiveNode* found = nullptr;
        CmILinkedListIterator it(node->getChildren());
        while (!it.isDone() && !found) {
            auto* child = fileArchiveNodeAt(node->getChildren(), it);
            if (filearchive::fileArchiveNameOf(child).compare(part, 2) == 0)
                found = child;
        }
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}

// Passes over files, so a file of the same name does not stop makeNodes from adding a folder
// beside it.
FFileArchiveNode* FFileArchive::findChildFolder(FFileArchiveNode* node, const char* name) const
{
    if (!node)
        return nullptr;
    CmILinkedListIterator it(node->getChildren());
    while (!it.isDone()) {
        auto* child = fileArchiveNodeAt(node->getChildren(), it);
        if (child->isFolder() && filearchive::fileArchiveNameOf(child).compare(name, 2) == 0)
            return child;
    }
    return nullptr;
}

// Reuses the folders that exist and adds those that are missing, but adds a new file node each
// time, even when one of that name is there. Callers therefore try findNode first. For a folder
// path the answer is the last folder's node.
FFileArchiveNode* FFileArchive::makeNodes(FPath* p)
{
    if (!p)
        return nullptr;
    FTypes::String text;
    if (p->isFolder())
        p->getFullPath(text);
    else
        p->getFolderText(text);
    std::vector<FTypes::String> parts = fileArchiveSplit(text.text());
    FTypes::String fileName(p->getName());
    fileName.trim();
    // Nothing is made for a path that could not be stored or extracted.
    for (const FTypes::String& part : parts)
        if (!isSafeEntryName(part.text()))
            return nullptr;
    if (p->isFile() && !isSafeEntryName(fileName.text()))
        return nullptr;
    // An archive may start without a tree, so the root is made on demand. It stays even when a
    // later node cannot be made.
    if (!root) {
        root = newNode(true);
        if (!root)
            return nullptr;
    }
    FFileArchiveNode* node = root;
    for (const FTypes::String& part : parts) {
        FFileArchiveNode* next = findChildFolder(node, part.text());
        if (!next) {
            next = newNode(true);
            if (!next)
                return nullptr;
            next->setName(part.text());
            node->addChild(next);
        }
        node = next;
    }
    if (p->isFile()) {
        FFileArchiveNode* file = newNode(false);
        if (!file)
            return nullptr;
        file->setName(fileName.text());
        node->addChild(file);
        return file;
    }
    return node;
}

void FFileArchive::getNodePath(FFileArchiveNode* node, FPath& out) const
{
    if (!node || !node->getParent()) {
        out.setFolder("/");
        out.setName("");
        out.setKind(FPath::kFolder);
        out.setFullPath("/", FPath::kFolder);
        return;
    }
    FTypes::String folder;
    // Climbs to the root and puts each name in front. For "a.txt" in "Docs" the text grows from
    // "Docs/" to "/Docs/", the leading '/' coming from the root's empty name.
    for (FFileArchiveNode* p = node->getParent(); p; p = p->getParent()) {
        FTypes::String part = filearchive::fileArchiveNameOf(p);
        part.append('/');
        folder.insert(0, part);
    }
    out.setFolder(folder.text());
    out.setName(filearchive::fileArchiveNameOf(node).text());
    out.setKind(node->isFolder() ? FPath::kFolder : FPath::kFile);
}

// Chooses the folder once and keeps it, so kPersistentCache must be set before the first call to
// influence the name. The answer is the archive's own reference; callers do not release it.
FNPath* FFileArchive::getCacheFolder()
{
    if (cacheFolder)
        return cacheFolder;
    auto* folder = new FNPath(kFileArchiveCacheName, FNPath::kTempFolder, FPath::kFolder, kFileArchiveCacheFolder, true);
    if (path) {
        FTypes::String name(path->getName());
        if (options & kPersistentCache) {
            FTypes::String full;
            path->getFullPath(full);
            CmString key(full);
            FTypes::String prefix;
            // A persistent folder must be found again by the next archive object on the same path.
            // The hash of the full path, such as "(002F)" for 0x2F, helps keep apart archives that
            // share a name but lie in different folders.
            prefix.printf("(%04X)", unsigned(key.hash(0xFFFF)));
            name.insert(0, prefix);
        }
        folder->setName(name.text());
    }
    folder->makeValid(0);
    // A temporary folder is deleted in the destructor, so it must not be one that another archive
    // is using.
    if (!(options & kPersistentCache))
        folder->makeUnique();
    cacheFolder = folder;
    return cacheFolder;
}

void FFileArchive::setCacheFolder(FNPath* folder)
{
    // Referenced before the old one is released, so that passing the current folder again does not
    // destroy it.
    if (folder)
        folder->incRef();
    if (cacheFolder)
        cacheFolder->release();
    cacheFolder = folder;
}

// Tells where an entry's bytes lie, or would lie, on disk. A file assigned to the node comes
// first, otherwise the place is below the cache folder. Both ways the caller gets a reference to
// release. Nothing is created on disk for the entry here.
FNPath* FFileArchive::getLocalPath(FPath* p, FFileArchiveNode* node)
{
    if (node && node->getLocalFile()) {
        node->getLocalFile()->incRef();
        return node->getLocalFile();
    }
    if (!p)
        return nullptr;
    FTypes::String entryText;
    p->getFullPath(entryText);
    std::vector<FTypes::String> parts = fileArchiveSplit(entryText.text());
    // Both the names in the tree and the parts of the given path have to pass, and a path without
    // parts would name the cache folder itself.
    if (parts.empty() || (node && !hasSafePath(node)))
        return nullptr;
    for (const FTypes::String& part : parts)
        if (!isSafeEntryName(part.text()))
            return nullptr;
    FNPath* folder = getCacheFolder();
    if (!folder)
        return nullptr;
    FTypes::String folderText;
    folder->getFullPath(folderText);
    // Counted as the text cache folder, '/', entry path would be.
    if (folderText.length() + 1 + entryText.length() > kMaxLocalPath)
        return nullptr;
    auto* local = new FNPath(*folder);
    // Each part but the last is a folder: "/Docs/a.txt" becomes "Docs" and then the file "a.txt"
    // below the cache folder.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        local->descend(parts[i].text(), FPath::kFolder);
    local->descend(parts.back().text(), FPath::kFile);
    return local;
}

// Finds or makes the node, then opens its local file for writing. A node made here stays in the
// tree even when the file cannot be opened, but it is marked local only after success.
FStream* FFileArchive::openWrite(FPath* p, int32_t mode, int32_t* error)
{
    if (!p || !p->isFile() || !gFileSystem)
        return nullptr;
    FFileArchiveNode* node = findNode(p);
    if (!node)
        node = makeNodes(p);
    if (!node || node->isFolder())
        return nullptr;
    FNPath* local = getLocalPath(p, node);
    if (!local)
        return nullptr;
    FStream* s = gFileSystem->openWrite(local, mode, error);
    local->release();
    if (s) {
        // A file written anew exists again.
        node->setState((node->getState() | FFileArchiveNode::kLocal) & ~FFileArchiveNode::kDeleted);
    }
    return s;
}

// Looks in a fixed order: a deleted node has nothing to read, a local file hides the archived
// bytes, and only then is the archive's own data used. An open archive stream is required even
// when the file turns out to be local.
FStream* FFileArchive::openRead(FPath* p, int32_t mode, int32_t* error)
{
    if (!p || !p->isFile() || !stream || !gFileSystem)
        return nullptr;
    FFileArchiveNode* node = findNode(p);
    if (node) {
        if (node->isDeleted())
            return nullptr;
        // Opening an archived entry for changes first copies it to its local place. kLocal is set
        // only after the copy, because from then on reads go to the local file, while the copy
        // still needs the archived bytes.
        if ((mode & kFileOpenWrite) && !node->isLocal()) {
            FNPath* local = getLocalPath(p, node);
            if (!local)
                return nullptr;
            FStream* s = nullptr;
            if (copyBetween(this, p, gFileSystem, local, nullptr, true)) {
                node->setState(node->getState() | FFileArchiveNode::kLocal);
                s = gFileSystem->openRead(local, mode, error);
            }
            local->release();
            if (s)
                return s;
        }
        if (node->isLocal()) {
            FNPath* local = getLocalPath(p, node);
            FStream* s = local ? gFileSystem->openRead(local, mode, error) : nullptr;
            if (local)
                local->release();
            return s;
        }
        // Only an entry with a known offset and at least one byte gets a stream; for an empty one
        // the answer is null.
        if (!node->isFolder() && node->getOffset() >= 0 && node->getSize() > 0)
            return openEntryStream(node);
        return nullptr;
    }
    // A persistent cache may hold files the tree does not know. Such a file gets a node, but only
    // once it is seen on disk, so asking for a name that does not exist adds nothing.
    if (options & kPersistentCache) {
        FNPath* local = getLocalPath(p, nullptr);
        FStream* s = nullptr;
        if (local && gFileSystem->fileExists(local)) {
            if (FFileArchiveNode* made = makeNodes(p)) {
                made->setState(made->getState() | FFileArchiveNode::kLocal);
                s = gFileSystem->openRead(local, mode, error);
            }
        }
        if (local)
            local->release();
        return s;
    }
    return nullptr;
}

bool FFileArchive::closeStream(FStream* s)
{
    if (!s)
        return false;
    if (gFileSystem)
        return gFileSystem->closeStream(s);
    s->release();
    return true;
}

// Marks the node and leaves the archive's bytes alone. A local file is really deleted, including
// one assigned by setLocalFile or overlayFolder, and the answer is true even if that fails.
bool FFileArchive::deleteFile(FPath* p)
{
    FFileArchiveNode* node = findNode(p);
    if (!node)
        return false;
    if (node->isLocal() && gFileSystem) {
        if (FNPath* local = getLocalPath(p, node)) {
            gFileSystem->deleteFile(local);
            local->release();
        }
    }
    node->setState(node->getState() | FFileArchiveNode::kDeleted);
    return true;
}

// Folder nodes count too, which newIterator relies on.
bool FFileArchive::fileExists(FPath* p)
{
    FFileArchiveNode* node = findNode(p);
    return node && !node->isDeleted();
}

bool FFileArchive::rename(FPath* p, const char* newName)
{
    FFileArchiveNode* node = findNode(p);
    // The root keeps its empty name; other names must survive the directory.
    if (!node || node->isDeleted() || node == root || !isSafeEntryName(newName))
        return false;
    node->setName(newName);
    return true;
}

bool FFileArchive::getTimes(FPath* p, CmTime* modified, CmTime* created)
{
    FFileArchiveNode* node = findNode(p);
    if (!node || !gFileSystem)
        return false;
    if (node->isLocal()) {
        FNPath* local = getLocalPath(p, node);
        bool ok = local && gFileSystem->getTimes(local, modified, created);
        if (local)
            local->release();
        return ok;
    }
    // An entry that is not local reports the times of the archive file itself. An archive on a
    // given stream has no path and answers false.
    return path && gFileSystem->getTimes(path, modified, created);
}

int64_t FFileArchive::getSize(FPath* p)
{
    FFileArchiveNode* node = findNode(p);
    if (!node)
        return 0;
    // The local file counts when there is one, since its size may differ from the one in the
    // archive's directory.
    if (node->isLocal() && gFileSystem) {
        FNPath* local = getLocalPath(p, node);
        int64_t size = local ? gFileSystem->getSize(local) : 0;
        if (local)
            local->release();
        return size;
    }
    return node->isFolder() ? 0 : node->getSize();
}

int64_t FFileArchive::getStreamSize(FStream* s)
{
    if (cmCast<FFileStream>(s))
        return gFileSystem ? gFileSystem->getStreamSize(s) : 0;
    if (auto* proxy = cmCast<FStreamProxy>(s))
        return proxy->getLength();
    return 0;
}

FFileIterator* FFileArchive::newIterator(FPath* folder, bool /*resolveAliases*/)
{
    return fileExists(folder) ? new FFileArchiveIterator(this, folder) : nullptr;
}

// Building and saving depend on the format, so they fail here until a derived class overrides
// them.
bool FFileArchive::buildFromFolder(FPath*, int32_t, IProgressHook*, const FUID*)
{
    return false;
}

// Obtains the stream only; no nodes are read here. Opening again closes first, which also drops
// the tree. With a given stream it just tells whether there is one.
bool FFileArchive::open()
{
    if (path) {
        if (stream)
            close();
        FNPath* native = cmCast<FNPath>(path);
        if (!native || !gFileSystem)
            return false;
        // A file we did not make may be a pipe or a device: only a regular
        // file is opened.
        struct stat st;
        FTypes::String text = native->getNativePath();
        // stat follows symbolic links, so a link to a regular file is accepted. The test comes
        // before openRead because merely opening a pipe can block.
        if (text.isEmpty() || ::stat(text.text(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        stream = gFileSystem->openRead(path, kReadMode);
    }
    return stream != nullptr;
}

bool FFileArchive::save(int32_t, FPath*, IProgressHook*)
{
    return false;
}

// A given stream is kept, so such an archive can be opened again; only its tree is dropped.
bool FFileArchive::close()
{
    if (path && stream) {
        if (gFileSystem)
            gFileSystem->closeStream(stream);
        else
            stream->release();
        stream = nullptr;
    }
    setRoot(nullptr);
    return true;
}

// Lets files from a folder beside the archive, named by the archive's base name, stand in for
// entries of the same relative path. Having no such folder is a success. Files without an entry
// are passed over unless createMissing is set.
bool FFileArchive::overlayFolder(bool createMissing)
{
    FNPath* native = cmCast<FNPath>(path);
    if (!native || !gFileSystem)
        return false;
    auto* overlay = new FNPath(*native);
    FTypes::String base;
    overlay->getBaseName(base, false);
    overlay->setName(base.text());
    overlay->setKind(FPath::kFolder);
    if (!gFileSystem->folderExists(overlay)) {
        overlay->release();
        return true;
    }
    FTypes::String overlayText;
    overlay->getFullPath(overlayText);
    FFolderWalker walker(overlay); // takes over the reference
    while (FPath* item = walker.next()) {
        if (!item->isFile())
            continue;
        FTypes::String full;
        item->getFullPath(full);
        // The prefix must match before its length is cut off. With the folder "/x/Kit",
        // "/x/Kit/Docs/a.txt" leaves "/Docs/a.txt", which findNode takes as a path from the
        // archive's root.
        if (full.compareN(overlayText, overlayText.length(), 1) != 0)
            continue;
        FPath relative(full.text() + overlayText.length(), FPath::kFile);
        FFileArchiveNode* node = findNode(&relative);
        if (!node && createMissing)
            node = makeNodes(&relative);
        if (node && !node->isFolder()) {
            FNPath* copy = fileArchiveNativeCopy(item);
            if (copy) {
                node->setState(node->getState() | FFileArchiveNode::kLocal);
                node->setLocalFile(copy);
                copy->release();
            }
        }
    }
    return true;
}

bool FFileArchive::extractFile(FPath* p, FPath* destinationFolder, IProgressHook* hook)
{
    FNPath* destination = cmCast<FNPath>(destinationFolder);
    if (!destination || !p || !p->isFile() || !gFileSystem)
        return false;
    // An entry name never leads out of the destination.
    if (!isSafeEntryName(p->getName()))
        return false;
    // Only the entry's name is used, so the file lands directly in the destination. The folders of
    // its path are made by extractChildren, which passes the matching one.
    auto* target = new FNPath(p->getName(), *destination, FPath::kFile);
    bool ok = copyBetween(this, p, gFileSystem, target, hook, true) != nullptr;
    target->release();
    return ok;
}

bool FFileArchive::extractFolder(FPath* p, FPath* destinationFolder, IProgressHook* hook)
{
    FNPath* destination = cmCast<FNPath>(destinationFolder);
    if (!destination || !p || !p->isFolder() || !gFileSystem)
        return false;
    FFileArchiveNode* node = findNode(p);
    if (!node)
        return false;
    FNPath* target = nullptr;
    // The root is unpacked straight into the destination; another folder gets a subfolder of its
    // own name there.
    if (node != root && p->getName()[0]) {
        if (!isSafeEntryName(p->getName()))
            return false;
        target = new FNPath(p->getName(), *destination, FPath::kFolder);
        if (!gFileSystem->createFolder(target)) {
            target->release();
            return false;
        }
    } else {
        target = new FNPath(*destination);
    }
    bool cancel = false;
    bool* previousFlag = nullptr;
    if (hook) {
        int64_t total = 0;
        // Added up beforehand so that the bar can run over bytes. A total of 5000000000 gives the
        // divisor 10 and the maximum 500000000, which fits the hook's 32-bit range.
        countFiles(node, false, true, &total);
        hook->setDivisor(progressDivisor(total));
        // Kept so that the hook's owner gets back the flag it had set.
        previousFlag = hook->getCancelFlag();
        hook->setCancelFlag(&cancel);
        hook->setText("");
        hook->setMin(0);
        hook->setMax(int32_t(total / hook->getDivisor()));
        hook->setValue(0);
        hook->begin();
    }
    bool ok = extractChildren(node, target, hook, &cancel);
    if (hook) {
        hook->end();
        // The local flag goes out of scope here.
        hook->setCancelFlag(previousFlag);
    }
    target->release();
    return ok;
}

// Goes through the folder depth first. A cancel answers true, as it is no error, and what was
// already extracted stays on disk. The first real failure, including a name that is not usable,
// ends the whole walk with false.
bool FFileArchive::extractChildren(FFileArchiveNode* folder, FPath* targetFolder, IProgressHook* hook, bool* cancel)
{
    auto* target = cmCast<FNPath>(targetFolder);
    if (!target)
        return false;
    CmILinkedListIterator it(folder->getChildren());
    while (!it.isDone()) {
        if (*cancel || (hook && hook->isCanceled()))
            return true;
        auto* child = fileArchiveNodeAt(folder->getChildren(), it);
        FTypes::String name = filearchive::fileArchiveNameOf(child);
        if (!isSafeEntryName(name.text()))
            return false;
        if (child->isFolder()) {
            auto* sub = new FNPath(name.text(), *target, FPath::kFolder);
            bool ok = gFileSystem->createFolder(sub) && extractChildren(child, sub, hook, cancel);
            sub->release();
            if (!ok)
                return false;
            continue;
        }
        if (hook)
            hook->setText(name.text());
        FPath entryPath;
        getNodePath(child, entryPath);
        bool ok;
        if (hook) {
            // Each file gets a hook that starts from the value reached so far, so its progress
            // continues that of the files before it.
            UFileArchiveLocalHook local(hook, hook->getValue());
            ok = extractFile(&entryPath, target, &local);
        } else {
            ok = extractFile(&entryPath, target, nullptr);
        }
        // A copy also fails when the user cancels it; only a failure without a cancel is reported
        // as false.
        if (!ok)
            return *cancel || (hook && hook->isCanceled());
    }
    return true;
}

bool FFileArchive::extractAll(FPath* destinationFolder, IProgressHook* hook)
{
    // With an empty name and the path "/", extractFolder takes the root and makes no subfolder for
    // it.
    FPath rootPath("", "/", FPath::kFolder);
    return extractFolder(&rootPath, destinationFolder, hook);
}

// Makes a node when there is none, so this can also add a file that the archive does not hold.
bool FFileArchive::setLocalFile(FPath* p, FNPath* file)
{
    if (!p || !p->isFile())
        return false;
    FFileArchiveNode* node = findNode(p);
    if (!node)
        node = makeNodes(p);
    if (!node)
        return false;
    node->setState(node->getState() | FFileArchiveNode::kLocal);
    node->setLocalFile(file);
    return true;
}

// Without a node type of its own the class cannot grow a tree, and makeNodes answers null. Derived
// classes supply the nodes.
FFileArchiveNode* FFileArchive::newNode(bool)
{
    return nullptr;
}

FStream* FFileArchive::openEntryStream(FFileArchiveNode* node)
{
    if (!node)
        return nullptr;
    // With kPrivateHandle each entry reads through a handle opened for it alone. When that handle
    // cannot be opened, the archive's common stream is used instead.
    if ((options & kPrivateHandle) && path && gFileSystem) {
        if (FStream* handle = gFileSystem->openRead(path, kReadMode))
            return new FFileArchiveSubStream(handle, true, node->getOffset(), node->getSize());
    }
    if (!stream)
        return nullptr;
    return new FFileArchiveSubStream(stream, false, node->getOffset(), node->getSize());
}

// Adds to total without clearing it, so the caller starts it at 0. For one file beside a subfolder
// of two files a recursive count is 3, or 4 with countFolders. Sizes are summed for files only.
int32_t FFileArchive::countFiles(FFileArchiveNode* node, bool countFolders, bool recursive, int64_t* total) const
{
    if (!node)
        return 0;
    int32_t count = 0;
    CmILinkedListIterator it(node->getChildren());
    while (!it.isDone()) {
        auto* child = fileArchiveNodeAt(node->getChildren(), it);
        if (child->isFolder()) {
            if (countFolders)
                ++count;
            if (recursive)
                count += countFiles(child, countFolders, true, total);
        } else {
            ++count;
            if (total)
                *total += child->getDataSize();
        }
    }
    return count;
}

void FFileArchive::getArchiveName(FTypes::String& out) const
{
    out = path ? path->getName() : "";
}

void FFileArchive::dump(FConsole* console) const
{
    if (root && console)
        dumpNode(root, console, 0);
}

void FFileArchive::dumpNode(FFileArchiveNode* node, FConsole* console, int32_t level) const
{
    if (!node || !console)
        return;
    for (int32_t i = 0; i < level; ++i)
        console->write("\t");
    FTypes::String name = filearchive::fileArchiveNameOf(node);
    if (node->isFolder()) {
        // The root's name is empty, so a word is printed in its place.
        console->printf("<%s>\n", name.isEmpty() ? "root" : name.text());
        CmILinkedListIterator it(node->getChildren());
        while (!it.isDone())
            dumpNode(fileArchiveNodeAt(node->getChildren(), it), console, level + 1);
    } else {
        // int64_t need not be long long on each platform, so the casts make the arguments match
        // "%lld".
        console->printf("\"%s\" size = %lld Bytes, offset = %lld\n", name.text(), (long long)node->getSize(),
                        (long long)node->getOffset());
    }
}
