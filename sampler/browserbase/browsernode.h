#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class BrowserNode;
class CmContainer;
class FFileType;
class FolderNode;
class FPath;
class RootNode;
class UBitmap;
class UContextMenu;
class VstSampler;
class URect;

// Answered by nodes that can be loaded as a program.
class IProgramItem : public FUnknown
{
public:
    static const FUID iid;
};

// What a sample node tells about its sample. The defaults are what a reader
// shows for fields the node leaves alone.
struct SampleInfo
{
    uint8_t channels = 1; // 0: nothing known
    uint8_t bitsPerSample = 16;
    float sampleRate = 44100.0f;
    uint32_t firstFrame = 0;
    uint32_t lastFrame = 0; // inclusive
    int32_t loopMode = 0;   // 1: a sustain loop
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // inclusive
    uint8_t channelChoice = 0; // 1 left only, 2 right only
    uint8_t rootKey = 36;
    uint8_t tune = 0; // hundredths as stored
};

// Answered by nodes that stand for one sample.
class ISampleNode : public FUnknown
{
public:
    static const FUID iid;
    virtual bool getSampleInfo(SampleInfo& info) = 0;
    // start: fraction of the sample length (0..1); volume 0..1; flag goes to
    // the preview voice.
    virtual bool playPreview(VstSampler* sampler, float start, float volume, int32_t flag) = 0;
    // A node that keeps a loaded sample gives it back to the sampler's pool.
    virtual void releaseSample(VstSampler* sampler) { (void)sampler; }
};

// Answered by nodes that stand for one program whose category can be told.
// The pair is (category, subcategory) of the program category table.
class ICategoryNode : public FUnknown
{
public:
    static const FUID iid;
    virtual bool getCategory(int16_t pair[2]) = 0;
    // True when the pair was written to the file.
    virtual bool setCategory(const int16_t pair[2]) = 0;
};

// The faces of an object with a reference for the caller (release it), or null.
ISampleNode* querySampleNode(CmObject* object);
ICategoryNode* queryCategoryNode(CmObject* object);
IProgramItem* queryProgramItem(CmObject* object);

// The question a browser page's node filter answers: whether the page shows
// a node. The page's filter class implements it.
class IBrowserNodeFilter
{
public:
    virtual bool accepts(BrowserNode* node) = 0;

protected:
    ~IBrowserNodeFilter() = default;
};

// One item of the browser's tree. Nodes list their children only when asked.
// Two independent counts: the interface face (addRef/release) has its own
// plain counter, the object face (incRef/decRef) the object's; whichever
// reaches zero deletes the node. User-interface thread only.
class BrowserNode : public CmObject
{
public:
    enum : int32_t {
        kLevelNever = -2, // a leaf that never holds nodes
        kLevelEmpty = 0,  // listed and found empty
        kLevelLeaves = 1,
        kLevelNodes = 2,
    };

    BrowserNode(BrowserNode* parent, const char* name);
    BrowserNode(const BrowserNode& other);

    int32_t addRef() override { return ++refCount; }
    int32_t release() override;
    BrowserNode* clone() const override { return new BrowserNode(*this); }
    // Folders first, then names ignoring case.
    int32_t compare(const CmObject* other) const override;

    virtual void getSubNodes(CmContainer& out);
    virtual bool hasSubNodes(bool foldersOnly) const { return (foldersOnly ? 1 : 0) < subNodeLevel; }
    virtual bool mayHaveSubNodes() const { return subNodeLevel > kLevelNever; }
    // Not counted.
    virtual FPath* getPath() const { return nullptr; }
    virtual RootNode* getRoot();
    virtual UBitmap* getIcon() const { return nullptr; }
    virtual const char* getTypeName() const { return nullptr; }
    virtual bool getInfo(FTypes::String& out) { (void)out; return false; }
    // The node's items of the context menu.
    virtual void addMenuItems(UContextMenu& menu) { (void)menu; }
    // True when items were put at the top of the menu; the browser then adds
    // no "Properties" item.
    virtual bool addInfoMenuItems(UContextMenu& menu) { (void)menu; return false; }
    // Nodes this class does not delete are passed on.
    virtual void deleteNodes(CmContainer& pending, CmContainer& deleted, CmContainer& passedOn);
    // The filter's answer; every node passes a missing filter.
    virtual bool acceptFilter(IBrowserNodeFilter* filter) { return filter == nullptr || filter->accepts(this); }
    // dragged null: whether any drop could land here.
    virtual bool canAcceptDrop(CmObject* dragged) { (void)dragged; return false; }
    virtual bool acceptDrop(CmContainer* dragged) { (void)dragged; return false; }
    // A click into one of the node's cells; true when handled.
    virtual bool onCellClick(const URect& cell, int32_t column, int32_t clicks)
    {
        (void)cell, (void)column, (void)clicks;
        return false;
    }
    // False: the browser then rebuilds the children.
    virtual bool refresh() { return false; }
    virtual void onSelected(bool inFolderViewer) { (void)inFolderViewer; }

    BrowserNode* getParent() const { return parent; }
    // Not counted; a page moves nodes it adopts under its root.
    void setParent(BrowserNode* node) { parent = node; }
    const char* getName() const { return name.text() ? name.text() : ""; }
    void setName(const char* text) { name = text ? text : ""; }
    int32_t getSubNodeLevel() const { return subNodeLevel; }
    void setSubNodeLevel(int32_t level) { subNodeLevel = level; }
    int32_t getInterfaceRefCount() const { return refCount; }

    CM_DECLARE_IDENTITY(BrowserNode, CmObject)

protected:
    int32_t refCount = 1;
    BrowserNode* parent = nullptr;
    FTypes::String name;
    int32_t subNodeLevel = kLevelNodes;
};

// A node over a file or folder path; the base is the node class it extends.
// Owns one reference of the path and one of the icon.
template <class Base>
class FileNodeBase : public Base
{
public:
    // Takes over the path's reference; the icon gains one (null allowed).
    FileNodeBase(BrowserNode* parent, FPath* path, UBitmap* icon);
    // The icon the icon dictionary gives for the path.
    FileNodeBase(BrowserNode* parent, FPath* path);
    FileNodeBase(const FileNodeBase& other);
    ~FileNodeBase() override;

    FPath* getPath() const override { return path; }
    UBitmap* getIcon() const override;
    const char* getTypeName() const override;
    bool getInfo(FTypes::String& out) override { return getFileInfo(out); }
    void addMenuItems(UContextMenu& menu) override { addFileMenuItems(menu); }
    int32_t receiveMessage(FMessage* message) override { return onMenuCommand(message); }
    void deleteNodes(CmContainer& pending, CmContainer& deleted, CmContainer& passedOn) override;

    enum : int32_t {
        kTagDelete = 100,
        kTagNewFolder = 101,
        kTagRename = 102,
    };
    // "New Folder"; unless the path is the file-system root, "Delete from
    // Disk" and "Rename"; then a separator. Nothing without a native path.
    void addFileMenuItems(UContextMenu& menu);
    // "MenuSelect" of the three tags: handled, also when nothing was done.
    int32_t onMenuCommand(FMessage* message);
    // The native path, or null for archive and library items.
    FPath* getNativePath() const;

    // The dictionary's icon for the path, looked up when next asked for: a
    // tree that is never drawn reads no icon.
    void updateIcon();
    // The name, a line feed and the size text; false for paths that are
    // neither native files nor files of a mounted content archive.
    bool getFileInfo(FTypes::String& out);

protected:
    FPath* path = nullptr;
    mutable UBitmap* icon = nullptr;
    mutable bool iconPending = false;
};

// A file whose type no other node class claims.
class FileNode : public FileNodeBase<BrowserNode>
{
public:
    using FileNodeBase<BrowserNode>::FileNodeBase;
    FileNode* clone() const override { return new FileNode(*this); }

    // One entry of the file-type registry: the node a file of the type gets,
    // and an optional further test of the file.
    class FileTypeDesc : public CmObject
    {
    public:
        using Create = BrowserNode* (*)(BrowserNode* parent, FPath* path);
        using Accepts = bool (*)(FPath* path);
        FileTypeDesc(FFileType* fileType, Create create, Accepts accepts)
            : fileType(fileType), create(create), accepts(accepts)
        {
        }
        FFileType* fileType;
        Create create;
        Accepts accepts;
    };

    CM_DECLARE_IDENTITY(FileNode, BrowserNode)
};

// A folder of the native file system.
class FolderNode : public FileNode
{
public:
    FolderNode(BrowserNode* parent, FPath* path, UBitmap* icon);
    FolderNode(BrowserNode* parent, FPath* path);
    FolderNode* clone() const override { return new FolderNode(*this); }

    void getSubNodes(CmContainer& out) override;
    bool mayHaveSubNodes() const override { return true; }
    const char* getTypeName() const override { return "Folder"; }
    // Only while Shift is held, and only nodes with native paths.
    bool canAcceptDrop(CmObject* dragged) override;
    // Copies or moves through the browser's operations; false without them.
    bool acceptDrop(CmContainer* dragged) override;
    // The file-system root is named after its volume.
    void updateVolumeName();
    // Whether the folder on disk has changed (an item added, removed or
    // renamed) since its children were last listed; false before the first
    // listing and for folders that are not native.
    bool isListingStale() const;
    // Where the folder lies on disk (device and inode, links followed):
    // two names of one folder answer the same. False for folders that are
    // not native or cannot be read.
    bool getIdentity(uint64_t& device, uint64_t& inode) const;
    // Whether the node is this folder or lies inside it, by identity.
    bool isInsideFolder(uint64_t device, uint64_t inode) const;
    // The kernel's own trees (/proc, /sys, /dev, /run): endless to walk.
    bool isKernelTree() const;

    CM_DECLARE_IDENTITY(FolderNode, FileNode)

private:
    // The folder's change time, in nanoseconds, when it was last listed; -1 never.
    int64_t listedChange = -1;
    // 0 unknown, 1 known, -1 unreadable.
    mutable int8_t identityState = 0;
    mutable uint64_t identityDevice = 0;
    mutable uint64_t identityInode = 0;
};

// The kernel's own trees (/proc, /sys, /dev, /run and what lies in them).
bool browserIsKernelTree(const std::string& path);

// A mounted local volume.
class DriveNode : public FolderNode
{
public:
    DriveNode(BrowserNode* parent, FPath* path);
    DriveNode* clone() const override { return new DriveNode(*this); }

    void getSubNodes(CmContainer& out) override;
    const char* getTypeName() const override { return "Drive"; }

    // One node per local volume; pseudo file systems are never listed.
    static void listDrives(BrowserNode* parent, CmContainer& out);

    CM_DECLARE_IDENTITY(DriveNode, FolderNode)
};

// The root of a browser tree, with named objects of the tree ("GTree", the
// tree that shows it; "ImportController") and its page controller.
class RootNode : public BrowserNode
{
public:
    RootNode(CmObject* controller, const char* name);
    RootNode(const RootNode&) = delete;
    ~RootNode() override;
    RootNode* clone() const override { return nullptr; }

    RootNode* getRoot() override { return this; }
    // Gives the message to the data object of every entry of the "GTree".
    int32_t receiveMessage(FMessage* message) override;
    virtual void folderChanged(FolderNode* folder) { (void)folder; }

    // The root holds one reference of each named object.
    void setObject(const char* key, CmObject* object);
    CmObject* getObject(const char* key) const;
    CmObject* getController() const { return controller; }

    CM_DECLARE_IDENTITY(RootNode, BrowserNode)

private:
    std::vector<std::pair<std::string, CmObject*>> objects;
    CmObject* controller = nullptr;
};

// What the file nodes' commands and drops do to the disk and the page: the
// browser installs these. Without them the commands do nothing, deleting
// passes every node on and drops are refused.
struct FileNodeOperations
{
    bool (*makeNewFolder)(BrowserNode* node) = nullptr;
    bool (*renameFile)(BrowserNode* node) = nullptr;
    void (*deleteFromDisk)(CmContainer& pending, CmContainer& deleted, CmContainer& passedOn) = nullptr;
    bool (*acceptDrop)(FolderNode* folder, CmContainer& dragged) = nullptr;
};
void setFileNodeOperations(const FileNodeOperations& operations);
const FileNodeOperations& getFileNodeOperations();

// The file-type registry: which node class a listed file gets.
void registerFileType(FFileType* fileType, FileNode::FileTypeDesc::Create create,
    FileNode::FileTypeDesc::Accepts accepts);
// The first entry of the path's type whose test passes makes the node (from a
// clone of the path); null when none.
BrowserNode* createNodeForPath(BrowserNode* parent, FPath* path);
// The first entry of the type, without its test.
BrowserNode* createNodeForFileType(BrowserNode* parent, FPath* path);
// The first entry of the type decides; true when no entry has the type.
bool isAcceptedFileType(FPath* path);
void collectFileTypes(CmContainer& out);
// The registry's entries in order (for tests and the folder scan).
CmContainer& fileTypeRegistry();
// Paths that folder listings leave out.
CmContainer& folderSkipList();

// Each registered type's icon from the skin bitmap "icon." + its extension.
void registerFileTypeIcons();

// "%d Bytes" up to 1024, else "%.2f KB", "MB" or "GB".
void formatSizeText(FTypes::String& out, int64_t size);
