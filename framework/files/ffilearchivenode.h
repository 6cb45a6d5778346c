#pragma once
#include "framework/base/cmilinkedlist.h"
#include "framework/files/fpath.h"

#include <cstdint>

class FNPath;

// One entry of an archive's tree: a link of its parent folder's child list,
// which owns it. The format's node class supplies name, kind and where the
// data lies. A node may be marked deleted, or local: its data then lives in a
// local file of the native file system instead of the archive file.
class FFileArchiveNode : public CmILink
{
public:
    enum : int32_t {
        kDeleted = 1 << 0,
        kLocal = 1 << 1,
        kStoreAsIs = 1 << 2, // written uncompressed
        kWritten = 1 << 8,   // its data went into the file a re-pack is writing
    };

    FFileArchiveNode();
    FFileArchiveNode(const FFileArchiveNode&) = delete;
    FFileArchiveNode& operator=(const FFileArchiveNode&) = delete;
    ~FFileArchiveNode() override;

    virtual bool isFolder() const = 0;
    virtual void getLabel(FTypes::String& out) const = 0;
    virtual void getName(FTypes::String& out) const = 0;
    virtual void setName(const char* text) = 0;
    // Where the data lies in the archive file and how many bytes it takes there.
    virtual int64_t getOffset() const = 0;
    virtual int64_t getSize() const = 0;
    // The bytes of the content (more than getSize when stored compressed).
    virtual int64_t getDataSize() const = 0;

    // Same kind (folder or file) and the same name ignoring case.
    bool isEqual(const CmObject* other) const override;
    // Folders before files, then by name ignoring case.
    int32_t compare(const CmObject* other) const override;
    // Nodes hold references and own lists: they are not cloned.
    FFileArchiveNode* clone() const override { return nullptr; }

    // Takes over the caller's reference on the child.
    void addChild(FFileArchiveNode* child);
    // Takes the child out of the list and releases it.
    void removeChild(FFileArchiveNode* child);
    // Adds a reference to the new file, releases the old one.
    void setLocalFile(FNPath* file);

    FFileArchiveNode* getParent() const { return parent; }
    const CmILinkedList& getChildren() const { return children; }
    FFileArchiveNode* firstChild() const;
    int32_t getState() const { return state; }
    void setState(int32_t s) { state = s; }
    bool isDeleted() const { return (state & kDeleted) != 0; }
    bool isLocal() const { return (state & kLocal) != 0; }
    FNPath* getLocalFile() const { return localFile; }

    CM_DECLARE_IDENTITY(FFileArchiveNode, CmILink)
    FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }
    static FClassRegistry::FClassWrapper classInfo;

private:
    FFileArchiveNode* parent = nullptr;
    CmILinkedList children;
    int32_t state = 0;
    FNPath* localFile = nullptr;
};
