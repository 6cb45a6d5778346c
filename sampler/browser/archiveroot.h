#pragma once
#include "framework/core/ftypesstring.h"
#include "sampler/browser/archivefolder.h"
#include "sampler/browser/browsernodefilter.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"

#include <cstdint>
#include <string>

class ArchiveInfo;
class ArchiveInfoCache;
class FFileArchive;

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
    using CmObject::update;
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
