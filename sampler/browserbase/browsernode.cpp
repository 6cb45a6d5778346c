/*
 * Builds the browser's tree of drives, folders and files and decides which node class a file gets.
 * Children are made when getSubNodes is called: a folder walks its directory, makes FolderNodes
 * for subfolders and sends files through createNodeForPath, which searches the file-type registry.
 * Types must therefore be registered before a folder is listed, or their files do not appear.
 * Folders remember their change time and disk identity, to notice outdated listings and to stop
 * links that lead back up. The registry, the skip list and the installed file operations are
 * shared by all trees.
 */
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/filenodebase.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gtree.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/views/uinputstate.h"
#include "platform/fs/metadata.h"
#include "platform/fs/volumes.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/pluginui/vstplugineditor.h"

#include <cstring>
#include <memory>
#include <sys/stat.h>

const FUID IProgramItem::iid(0x5B1C0E21, 0x6A8D4F57, 0x9E3B2C74, 0x1D08A6F3);
const FUID ISampleNode::iid(0x7D2A94C3, 0x3E514B08, 0xB6C7105F, 0x2A9E83D1);
const FUID ICategoryNode::iid(0x41E8C75B, 0x9F02463A, 0x8D15E2B4, 0x60C3F917);

namespace {

// Asks an object for one interface and gives null when it has none. The reference that comes with
// the answer passes to the caller, who must release it.
template <class Face>
Face* browserQueryFace(CmObject* object)
{
    void* face = nullptr;
    if (object == nullptr || object->queryInterface(Face::iid, &face) != kResultOk)
        return nullptr;
    return static_cast<Face*>(face);
}

FileNodeOperations& browserFileNodeOperations()
{
    // Starts with null function pointers, so callers must test each one before use, as
    // FolderNode::acceptDrop does.
    static FileNodeOperations operations;
    return operations;
}

} // namespace

ISampleNode* querySampleNode(CmObject* object)
{
    return browserQueryFace<ISampleNode>(object);
}

ICategoryNode* queryCategoryNode(CmObject* object)
{
    return browserQueryFace<ICategoryNode>(object);
}

IProgramItem* queryProgramItem(CmObject* object)
{
    return browserQueryFace<IProgramItem>(object);
}

void setFileNodeOperations(const FileNodeOperations& operations)
{
    // Replaces the whole set; a pointer left null in the new one switches that operation off.
    browserFileNodeOperations() = operations;
}

const FileNodeOperations& getFileNodeOperations()
{
    return browserFileNodeOperations();
}

// BrowserNode ---------------------------------------------------------------

BrowserNode::BrowserNode(BrowserNode* parent, const char* name)
    : parent(parent)
    , name(name ? name : "")
{
}

// A copy starts with an interface count of 1, whatever the original's count, and keeps the same
// parent without being added to it.
BrowserNode::BrowserNode(const BrowserNode& other)
    : CmObject()
    , parent(other.parent)
    , name(other.name)
    , subNodeLevel(other.subNodeLevel)
{
}

int32_t BrowserNode::release()
{
    // The count is kept in a local because the member is gone once the node deletes itself.
    int32_t left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

int32_t BrowserNode::compare(const CmObject* other) const
{
    const BrowserNode* node = cmCast<BrowserNode>(other);
    if (node == nullptr)
        return CmObject::compare(other);
    FPath* mine = getPath();
    FPath* theirs = node->getPath();
    bool folder = mine && mine->isFolder();
    bool otherFolder = theirs && theirs->isFolder();
    // Decided before names are looked at, so a folder \"zoo\" sorts ahead of a file \"abc\". A
    // node without a path counts as a file.
    if (folder != otherFolder)
        return folder ? -1 : 1;
    int32_t c = FTypes::String(getName()).compare(node->getName(), 2);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void BrowserNode::getSubNodes(CmContainer&)
{
}

RootNode* BrowserNode::getRoot()
{
    // Climbs parent by parent until a RootNode answers with itself; null when the chain ends
    // without one.
    return parent ? parent->getRoot() : nullptr;
}

void BrowserNode::deleteNodes(CmContainer& pending, CmContainer&, CmContainer& passedOn)
{
    // The base class deletes nothing and hands every node on. The iterator is allocated by the
    // container and freed here.
    std::unique_ptr<CmIterator> it(pending.newIterator());
    while (CmObject* o = it->next())
        passedOn.add(o);
}

// FileNodeBase --------------------------------------------------------------

template class FileNodeBase<BrowserNode>;

// FolderNode ----------------------------------------------------------------

FolderNode::FolderNode(BrowserNode* parent, FPath* path, UBitmap* icon)
    : FileNode(parent, path, icon)
{
    updateVolumeName();
}

FolderNode::FolderNode(BrowserNode* parent, FPath* path)
    : FileNode(parent, path)
{
    updateVolumeName();
}

void FolderNode::updateVolumeName()
{
    // Ordinary folders keep the name they were given. A file-system root takes its volume's name,
    // or its folder text when that name is missing or empty.
    if (path == nullptr || !path->isRoot())
        return;
    FTypes::String volume;
    if (gFileSystem && gFileSystem->getVolumeName(path, volume) && !volume.isEmpty())
        setName(volume.text());
    else
        setName(path->getFolder().text());
}

namespace {

// A native folder's last change (an item added, removed or renamed), in
// nanoseconds; -1 when it cannot be read.
int64_t browserFolderChangeTime(FPath* path)
{
    auto* native = cmCast<FNPath>(path);
    if (!native)
        return -1;
    struct stat info {};
    if (::stat(native->getNativePath().text(), &info) != 0)
        return -1;
    // Joined into one number so that two changes within the same second still differ: 5 s and 20
    // ns give 5000000020.
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
}

} // namespace

bool browserIsKernelTree(const std::string& path)
{
    for (const char* prefix : { "/proc", "/sys", "/dev", "/run" }) {
        size_t n = std::strlen(prefix);
        // The character after the prefix must be a slash or the end, so \"/dev\" and \"/dev/shm\"
        // match but \"/devices\" does not. The size test comes first and guards the access to
        // path[n].
        if (path.compare(0, n, prefix) == 0 && (path.size() == n || path[n] == '/'))
            return true;
    }
    return false;
}

bool FolderNode::isListingStale() const
{
    // A folder that could be read when listed but has vanished since gives -1 now, which differs
    // from the stored time and so counts as stale.
    return listedChange >= 0 && browserFolderChangeTime(path) != listedChange;
}

bool FolderNode::getIdentity(uint64_t& device, uint64_t& inode) const
{
    if (identityState == 0) {
        // Marked unreadable before the attempt, so the disk is asked once per node, even after a
        // failure. The answer is not refreshed later.
        identityState = -1;
        platform::fs::ItemInfo info;
        if (auto* native = cmCast<FNPath>(path);
            native && platform::fs::getInfo(native->getNativePath().text(), info, true)) {
            identityDevice = info.device;
            identityInode = info.inode;
            identityState = 1;
        }
    }
    // Set on failure too, then both 0, so callers must go by the return value.
    device = identityDevice;
    inode = identityInode;
    return identityState == 1;
}

bool FolderNode::isInsideFolder(uint64_t device, uint64_t inode) const
{
    // Starts at this node and climbs through its parents. Nodes that are not folders, or have no
    // identity, are passed over without ending the climb.
    for (const BrowserNode* at = this; at; at = at->getParent()) {
        uint64_t d = 0, i = 0;
        // Device and inode must both match, since inode numbers are unique only within one file
        // system.
        if (auto* folder = cmCast<FolderNode>(at); folder && folder->getIdentity(d, i) && d == device && i == inode)
            return true;
    }
    return false;
}

bool FolderNode::isKernelTree() const
{
    auto* native = cmCast<FNPath>(path);
    if (!native)
        return false;
    return browserIsKernelTree(native->getNativePath().text());
}

void FolderNode::getSubNodes(CmContainer& out)
{
    if (path == nullptr || !path->isFolder() || gFileSystem == nullptr)
        return;
    // Taken first: a change while the folder is read shows as stale.
    listedChange = browserFolderChangeTime(path);
    std::unique_ptr<FFileIterator> it(gFileSystem->newIterator(path, true));
    if (!it)
        return;
    it->reset();
    CmContainer& skipped = folderSkipList();
    for (FPath* item = it->next(); item; item = it->next()) {
        if (!item->isVisible() || skipped.contains(item))
            continue;
        if (item->isFolder()) {
            // A link back to this folder or one it lies in would list it
            // again below itself, without end.
            platform::fs::ItemInfo info;
            auto* native = cmCast<FNPath>(item);
            // Links are followed here, so a link in /music/a that points to /music has the
            // identity of a parent node and is left out. A link to a folder elsewhere is listed as
            // usual.
            if (native && platform::fs::getInfo(native->getNativePath().text(), info, true)
                && isInsideFolder(info.device, info.inode))
                continue;
            // The node takes over a reference, so it gets a clone and the iterator's item is left
            // alone. createNodeForPath makes its own clone.
            out.add(new FolderNode(this, item->clone()));
        } else if (BrowserNode* node = createNodeForPath(this, item)) {
            out.add(node);
        }
    }
}

bool FolderNode::canAcceptDrop(CmObject* dragged)
{
    // Checked first, so without Shift no drop is offered, whatever is dragged.
    if ((UInputState::getKeyModifiers() & UInputState::kShift) == 0)
        return false;
    // With nothing named, the question is whether this folder can take drops at all, which needs a
    // native path.
    if (dragged == nullptr)
        return getNativePath() != nullptr;
    auto* node = cmCast<BrowserNode>(dragged);
    FPath* p = node ? node->getPath() : nullptr;
    return p && p->isKindOf("FNPath");
}

bool FolderNode::acceptDrop(CmContainer* dragged)
{
    // Refused when no operation is installed or the folder has no native path to copy or move
    // into.
    auto fn = getFileNodeOperations().acceptDrop;
    if (fn == nullptr || dragged == nullptr || getNativePath() == nullptr)
        return false;
    return fn(this, *dragged);
}

// DriveNode -----------------------------------------------------------------

DriveNode::DriveNode(BrowserNode* parent, FPath* path)
    : FolderNode(parent, path)
{
}

void DriveNode::getSubNodes(CmContainer& out)
{
    FolderNode::getSubNodes(out);
    // The volume name and icon are looked up again with each listing, as the medium behind the
    // same path may have changed.
    updateVolumeName();
    updateIcon();
}

void DriveNode::listDrives(BrowserNode* parent, CmContainer& out)
{
    for (const platform::fs::Volume& v : platform::fs::listVolumes()) {
        // Two filters work together: the volume's kind drops virtual file systems, and the path
        // test below drops kernel trees that are reported as another kind.
        if (v.kind == platform::fs::VolumeKind::Virtual)
            continue;
        // Never the kernel's own trees, whatever their file system.
        if (!browserIsKernelTree(v.root))
            out.add(new DriveNode(parent, new FNPath(v.root.c_str(), FPath::kFolder)));
    }
}

// RootNode ------------------------------------------------------------------

RootNode::RootNode(CmObject* controller, const char* name)
    : BrowserNode(nullptr, name)
    , controller(controller)
{
}

RootNode::~RootNode()
{
    // Gives back the references that setObject took.
    for (auto& entry : objects)
        entry.second->decRef();
}

// Each key holds at most one object. Setting a key again lets go of the earlier object, and a null
// object just removes the entry.
void RootNode::setObject(const char* key, CmObject* object)
{
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (it->first == key) {
            it->second->decRef();
            objects.erase(it);
            // The loop must end here, since erase makes the iterator invalid.
            break;
        }
    }
    if (object) {
        object->incRef();
        objects.emplace_back(key, object);
    }
}

// The pointer is borrowed: no reference is added, and it holds only as long as the root keeps the
// object.
CmObject* RootNode::getObject(const char* key) const
{
    for (const auto& entry : objects)
        if (entry.first == key)
            return entry.second;
    return nullptr;
}

int32_t RootNode::receiveMessage(FMessage* message)
{
    // Without a tree that has a root entry, the message reaches no one. The result is 0 either
    // way.
    GTree* tree = cmCast<GTree>(getObject("GTree"));
    if (tree == nullptr || tree->getRoot() == nullptr)
        return 0;
    GTreeIterator it(tree, tree->getRoot(), GTreeIterator::kAll | GTreeIterator::kDescend);
    while (GTreeEntry* entry = it.next())
        if (CmObject* data = entry->getObject())
            data->receiveMessage(message);
    return 0;
}

// The file-type registry ----------------------------------------------------

// Objects, not pointers: the plug-in module's unload frees them with the
// module (a pointer kept in a global would be left unreachable).
CmContainer& fileTypeRegistry()
{
    static CmArray registry(0, 10);
    // The static initialiser makes the ownership setting run once, at first use; the comma
    // expression merely supplies a value to store.
    static const bool owning = (registry.ownership = CmContainer::kTakesOver, true);
    (void)owning;
    return registry;
}

CmContainer& folderSkipList()
{
    static CmLinkedList list;
    // The lambda runs once, at the first call, so the list is filled before any caller sees it.
    static const bool filled = [] {
        list.ownership = CmContainer::kTakesOver;
        list.add(new FNPath("/automount", FPath::kFile));
        list.add(new FNPath("/automount/static", FPath::kFile));
        return true;
    }();
    (void)filled;
    return list;
}

void registerFileType(FFileType* fileType, FileNode::FileTypeDesc::Create create,
    FileNode::FileTypeDesc::Accepts accepts)
{
    // Order of registration matters: lookups take the first entry that fits. The registry owns the
    // new entry but not the file type, which must outlive it.
    fileTypeRegistry().add(new FileNode::FileTypeDesc(fileType, create, accepts));
}

namespace {

// Walks the registry for entries of the path's type.
template <class F>
FileNode::FileTypeDesc* browserFindFileType(FPath* path, F&& take)
{
    if (path == nullptr)
        return nullptr;
    const FFileType& type = path->getFileType();
    CmContainer& registry = fileTypeRegistry();
    for (int32_t i = 0; i < registry.getCount(); ++i) {
        auto* desc = static_cast<FileNode::FileTypeDesc*>(registry.at(i));
        // take comes last, so a test that may open the file runs only for entries whose type
        // already matches.
        if (desc && desc->fileType && desc->fileType->matches(type) && take(desc))
            return desc;
    }
    return nullptr;
}

} // namespace

BrowserNode* createNodeForPath(BrowserNode* parent, FPath* path)
{
    // An entry whose test refuses the file does not end the search; a later entry of the same type
    // may still take it.
    FileNode::FileTypeDesc* desc = browserFindFileType(path, [path](FileNode::FileTypeDesc* d) {
        return d->accepts == nullptr || d->accepts(path);
    });
    // The new node owns the clone, and the caller keeps its own path.
    return desc ? desc->create(parent, path->clone()) : nullptr;
}

BrowserNode* createNodeForFileType(BrowserNode* parent, FPath* path)
{
    FileNode::FileTypeDesc* desc = browserFindFileType(path, [](FileNode::FileTypeDesc*) { return true; });
    return desc ? desc->create(parent, path->clone()) : nullptr;
}

bool isAcceptedFileType(FPath* path)
{
    // Only the first entry of the type is asked. If it refuses and a second one would accept, this
    // answers false although createNodeForPath would make a node.
    FileNode::FileTypeDesc* desc = browserFindFileType(path, [](FileNode::FileTypeDesc*) { return true; });
    return desc == nullptr || desc->accepts == nullptr || desc->accepts(path);
}

void collectFileTypes(CmContainer& out)
{
    CmContainer& registry = fileTypeRegistry();
    // The pointers lead to the registered types themselves, not to copies.
    for (int32_t i = 0; i < registry.getCount(); ++i)
        if (auto* desc = static_cast<FileNode::FileTypeDesc*>(registry.at(i)))
            out.add(desc->fileType);
}

void registerFileTypeIcons()
{
    UIconDict* dict = UIconDict::get();
    if (dict == nullptr)
        return;
    CmContainer& registry = fileTypeRegistry();
    for (int32_t i = 0; i < registry.getCount(); ++i) {
        auto* desc = static_cast<FileNode::FileTypeDesc*>(registry.at(i));
        if (desc == nullptr || desc->fileType == nullptr)
            continue;
        FTypes::String name("icon.");
        // An extension of wav gives \"icon.wav\". Types with the same extension ask for the same
        // bitmap.
        name.append(desc->fileType->getExtension() ? desc->fileType->getExtension() : "");
        dict->setIconFromSkin(*desc->fileType, name.text(), 0);
    }
}

void formatSizeText(FTypes::String& out, int64_t size)
{
    // Exactly 1024 still prints as bytes, and so does anything below, which keeps the cast to 32
    // bits in range for file sizes.
    if (size <= 1024) {
        out.printf("%d %s", int32_t(size), translateLiteral("Bytes"));
        return;
    }
    const char* units[] = {"KB", "MB", "GB"};
    double value = double(size) / 1024.0;
    int32_t unit = 0;
    // Stops at the last unit, so very large sizes stay in GB. 1572864 bytes are 1536 KB, which
    // becomes \"1.50 MB\"; exactly 1048576 stays \"1024.00 KB\" because the test is strictly
    // greater.
    while (unit < 2 && value > 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    out.printf("%.2f %s", value, translateLiteral(units[unit]));
}
