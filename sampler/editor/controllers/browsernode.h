#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CmContainer;
class FFileType;
class FPath;
class RootNode;
class UBitmap;

// Answered by nodes that can be loaded as a program.
class IProgramItem : public FUnknown
{
public:
    static const FUID iid;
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
    // Nodes this class does not delete are passed on.
    virtual void deleteNodes(CmContainer& pending, CmContainer& deleted, CmContainer& passedOn);
    virtual bool canAcceptDrop(CmObject* dragged) { (void)dragged; return false; }
    virtual bool acceptDrop(CmContainer* dragged) { (void)dragged; return false; }
    // False: the browser then rebuilds the children.
    virtual bool refresh() { return false; }
    virtual void onSelected(bool inFolderViewer) { (void)inFolderViewer; }

    BrowserNode* getParent() const { return parent; }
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
    UBitmap* getIcon() const override { return icon; }
    const char* getTypeName() const override;
    bool getInfo(FTypes::String& out) override { return getFileInfo(out); }

    void updateIcon();
    // The name, a line feed and the size text; false for paths that are
    // neither native files nor files of a mounted content archive.
    bool getFileInfo(FTypes::String& out);

protected:
    FPath* path = nullptr;
    UBitmap* icon = nullptr;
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
    // The file-system root is named after its volume.
    void updateVolumeName();

    CM_DECLARE_IDENTITY(FolderNode, FileNode)
};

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
