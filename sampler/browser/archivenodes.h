#pragma once
#include "framework/core/ftypesstring.h"
#include "sampler/browser/archivecategorynode.h"
#include "sampler/browser/browsernodefilter.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"

#include <cstdint>
#include <string>

class ArchiveInfo;
class ArchiveInfoCache;
class FFileArchive;

// "Brisel Content": every content archive the sampler knows, as one node per
// archive or, with "Show Categories", one node per program category found in
// the archives. The choice is kept in the preferences under the node's group.
class ArchiveListNode : public BrowserNode
{
public:
    enum : int32_t { kTagLocate = 100, kTagShowCategories = 101, kTagAbout = 102 };

    ArchiveListNode(BrowserNode* parent, const char* settingsGroup);
    ArchiveListNode(const ArchiveListNode& other);
    ~ArchiveListNode() override;
    ArchiveListNode* clone() const override { return new ArchiveListNode(*this); }

    void getSubNodes(CmContainer& out) override;
    UBitmap* getIcon() const override;
    void addMenuItems(UContextMenu& menu) override;
    bool addInfoMenuItems(UContextMenu& menu) override;
    int32_t receiveMessage(FMessage* message) override;

    // Asks for content files and mounts each; false when none was chosen.
    bool locateContent();

    bool getShowCategories() const { return showCategories; }
    void setShowCategories(bool on) { showCategories = on; }

    CM_DECLARE_IDENTITY(ArchiveListNode, BrowserNode)

private:
    ArchiveInfoCache* archiveList = nullptr;
    bool showCategories = true;
    std::string settingsGroup;
};

// A folder inside a mounted content archive.
class ArchiveFolder : public FolderNode
{
public:
    // Takes over the path's reference.
    ArchiveFolder(BrowserNode* parent, FPath* path);
    ArchiveFolder* clone() const override { return new ArchiveFolder(*this); }

    // Sub-folders first, then the files the registry gives nodes.
    void getSubNodes(CmContainer& out) override;
    const char* getTypeName() const override { return "Folder"; }

    virtual FFileArchive* getArchive() const;
    virtual void getArchivePath(FTypes::String& out) const;
    virtual const char* getMountName() const;

    CM_DECLARE_IDENTITY(ArchiveFolder, FolderNode)
};

// One content archive file, mounted when the node is made (and left mounted
// when it goes).
class ArchiveRoot : public ArchiveFolder, public IImportItem, public IArchiveCategoryTest
{
public:
    enum : int32_t { kTagAbout = 100, kTagUnmount = 101, kTagMount = 102, kTagRemove = 103 };

    ArchiveRoot(BrowserNode* parent, FPath* path);
    ArchiveRoot(const ArchiveRoot& other);
    ~ArchiveRoot() override;
    ArchiveRoot* clone() const override { return new ArchiveRoot(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    void getSubNodes(CmContainer& out) override;
    const char* getTypeName() const override;
    // Broken while unmounted (when the skin has that icon), else the
    // archive's own icon, else the content icon.
    UBitmap* getIcon() const override;
    bool getInfo(FTypes::String& out) override;
    void addMenuItems(UContextMenu& menu) override;
    bool addInfoMenuItems(UContextMenu& menu) override;
    int32_t receiveMessage(FMessage* message) override;
    // Loads the archive's "all.fxb"; false without one.
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    FFileArchive* getArchive() const override;
    void getArchivePath(FTypes::String& out) const override { out = ""; }
    const char* getMountName() const override { return mountName.c_str(); }

    bool mount();
    bool unmount();
    void updateName();
    void update();
    // True when the archive has a program of the category (subcategory -1: any).
    bool hasCategory(int16_t category, int16_t subcategory) override;
    ArchiveInfo* getDescription() const;

    CM_DECLARE_IDENTITY(ArchiveRoot, ArchiveFolder)

private:
    ArchiveInfoCache* archiveList = nullptr;
    std::string mountName;
    bool busy = false;
    bool listening = false;
};

// The content information dialog over the descriptions, one pane each, the
// selected one (or none) shown first. Replaceable for tests.
using ArchiveAboutDialog = bool (*)(CmContainer& descriptions, const char* title, ArchiveInfo* selected);
void setArchiveAboutDialog(ArchiveAboutDialog dialog);
// Shows every archive of the list; false when there is none.
bool showArchiveAbout(ArchiveInfoCache* archiveList, const char* title, ArchiveInfo* selected);

// The archive programs of a category value from the file database.
void addArchiveNodesOfCategory(CmContainer& out, int32_t categoryValue, BrowserNode* parent);
// The name of a category node: "(No category)", the two long names, or
// "? Unknown Category: c,s".
std::string archiveCategoryName(int32_t categoryValue);

BrowserNode* makeArchiveRoot(BrowserNode* parent, FPath* path);
