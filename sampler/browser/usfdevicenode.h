#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browser/usfbasenode.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

// A sampler disc in a drive, found by the disc search; owns the disc's
// importer (copies share it).
class UsfDeviceNode : public UsfBaseNode, public IImportItem, public IProgramItem
{
public:
    enum : int32_t { kTagEject = 100 };

    // Takes over the importer; named after its format, else the device.
    UsfDeviceNode(BrowserNode* parent, UsfImport* importer, const char* deviceName);
    UsfDeviceNode* clone() const override { return new UsfDeviceNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    UsfImport* getImporter() override { return importer.get(); }
    bool openInImporter(UsfImport* importer) override;
    void getImportPath(std::string& out) override { out = deviceName; }
    const char* getIconName() const override { return "CD-ROM"; }
    void addMenuItems(UContextMenu& menu) override;
    // "Eject Disc" ejects and forgets the importer.
    int32_t receiveMessage(FMessage* message) override;
    // Re-reads the disc; false when it found volumes (the tree rebuilds them).
    bool refresh() override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override
    {
        return performContainerImport(pending, rest, options);
    }

    CM_DECLARE_IDENTITY(UsfDeviceNode, UsfBaseNode)

private:
    std::shared_ptr<UsfImport> importer;
    std::string deviceName;
};
