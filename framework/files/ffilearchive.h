#pragma once
#include "framework/base/cmilinkedlist.h"
#include "framework/core/fuid.h"
#include "framework/files/ffilearchiveiterator.h"
#include "framework/files/ffilearchivenode.h"
#include "framework/files/ffilearchivesubstream.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstreamproxy.h"

#include <cstdint>

class FConsole;
class FNPath;
class IProgressHook;

class FFileArchive;

// A file system whose files live inside one archive file, held as a tree of
// nodes. Entries are read through window streams on the archive file; files
// changed, added, renamed or deleted through the archive live as local files
// in a cache folder (or where the owner says) until the format writes the
// archive anew. Knows no file format: the subclass reads and writes it and
// makes the nodes. Every real file operation goes through gFileSystem. One
// thread at a time; takes no lock.
//
// Names taken from the archive never leave the target folder: entries named
// "." or "..", or holding '/', are neither extracted nor cached, and paths
// holding such parts make no nodes.
class FFileArchive : public FFileSystem
{
public:
    enum : uint8_t {
        kPersistentCache = 1 << 0, // the cache folder is named after the archive and kept
        kPrivateHandle = 1 << 1,   // every entry stream opens the archive file anew
    };

    // Open mode of the archive file and of copies out of it.
    static constexpr int32_t kReadMode = kFileOpenRead | kFileOpenCopy;
    // Longest text of a local path.
    static constexpr int32_t kMaxLocalPath = 1024;
    // Longest entry name the directory can hold.
    static constexpr int32_t kMaxNameLength = 255;

    explicit FFileArchive(FPath* path = nullptr);
    explicit FFileArchive(FStream* stream);
    FFileArchive(const FFileArchive&) = delete;
    FFileArchive& operator=(const FFileArchive&) = delete;
    ~FFileArchive() override;

    FStream* openWrite(FPath* path, int32_t mode, int32_t* error = nullptr) override;
    FStream* openRead(FPath* path, int32_t mode, int32_t* error = nullptr) override;
    bool closeStream(FStream* stream) override;
    bool deleteFile(FPath* path) override;
    bool fileExists(FPath* path) override;
    bool rename(FPath* path, const char* newName) override;
    bool getTimes(FPath* path, CmTime* modified, CmTime* created) override;
    int64_t getSize(FPath* path) override;
    int64_t getStreamSize(FStream* stream) override;
    FFileIterator* newIterator(FPath* folder, bool resolveAliases) override;

    // Makes the archive file anew from a native folder; false here.
    virtual bool buildFromFolder(FPath* folder, int32_t flags, IProgressHook* hook, const FUID* engineClassId);
    // (Re)opens the archive file; true when a stream is open.
    virtual bool open();
    // Writes the archive anew with its changes; false here.
    virtual bool save(int32_t flags, FPath* destination, IProgressHook* hook);
    virtual bool close();
    // Lays the loose files of the folder beside the archive (named like it,
    // without extension) over the entries.
    virtual bool overlayFolder(bool createMissing);
    virtual bool extractFile(FPath* path, FPath* destinationFolder, IProgressHook* hook);
    virtual bool extractFolder(FPath* path, FPath* destinationFolder, IProgressHook* hook);
    virtual bool setLocalFile(FPath* path, FNPath* file);
    // A new node of the format's class; none here.
    virtual FFileArchiveNode* newNode(bool folder);
    virtual FStream* openEntryStream(FFileArchiveNode* node);

    FFileArchiveNode* findNode(FPath* path) const;
    // The folder nodes of the path and, for a file path, a new file node;
    // null when a part of the path is not a valid entry name.
    FFileArchiveNode* makeNodes(FPath* path);
    FFileArchiveNode* findChildFolder(FFileArchiveNode* node, const char* name) const;
    void getNodePath(FFileArchiveNode* node, FPath& out) const;
    // A new path for the caller, or null.
    FNPath* getLocalPath(FPath* path, FFileArchiveNode* node);
    FNPath* getCacheFolder();
    void setCacheFolder(FNPath* folder);
    int32_t countFiles(FFileArchiveNode* node, bool countFolders, bool recursive, int64_t* total) const;
    bool extractAll(FPath* destinationFolder, IProgressHook* hook);
    void getArchiveName(FTypes::String& out) const;
    // The tree model over the nodes, made on the first call through the
    // factory (one reference kept); null while there is no root or no factory.
    CmObject* getTree();
    // The tree model lives in the editor framework, which installs its maker
    // at start-up: a tree over the given root object.
    using TreeFactory = CmObject* (*)(CmObject* rootObject);
    static void setTreeFactory(TreeFactory factory);
    static TreeFactory getTreeFactory();
    bool hasPath() const { return path != nullptr; }
    void dump(FConsole* console) const;
    void dumpNode(FFileArchiveNode* node, FConsole* console, int32_t level) const;

    FPath* getPath() const { return path; }
    FStream* getStream() const { return stream; }
    FFileArchiveNode* getRoot() const { return root; }
    uint8_t getOptions() const { return options; }
    void setOptions(uint8_t o) { options = o; }

    // A name an entry may have on disk: not empty, ".", ".." and without '/'.
    static bool isSafeEntryName(const char* name);
    // The smallest power of ten that brings a byte total into a progress value.
    static int64_t progressDivisor(int64_t total);

    FFileArchive* clone() const override { return nullptr; }
    CM_DECLARE_IDENTITY(FFileArchive, FFileSystem)
    FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }
    static FClassRegistry::FClassWrapper classInfo;

protected:
    bool extractChildren(FFileArchiveNode* folder, FPath* target, IProgressHook* hook, bool* cancel);
    // Replaces the root, taking over the caller's reference.
    void setRoot(FFileArchiveNode* node);
    // Whether every name from the root down to the node is safe on disk.
    bool hasSafePath(FFileArchiveNode* node) const;

    FPath* path = nullptr;
    FStream* stream = nullptr;
    FFileArchiveNode* root = nullptr;
    CmObject* tree = nullptr;
    FNPath* cacheFolder = nullptr;
    uint8_t options = 0;
};
