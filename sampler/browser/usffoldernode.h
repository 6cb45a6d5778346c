/*
 * Declares the node for places inside a disc, image or file, which keeps no importer of its own
 * but uses the one found through its parents. It is also the base of the disc file node, which
 * changes only opening and listing.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browser/usfbasenode.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

// A folder or volume inside a disc, image or file.
class UsfFolderNode : public UsfBaseNode, public IImportItem, public IProgramItem
{
public:
    using UsfBaseNode::UsfBaseNode;
    UsfFolderNode* clone() const override { return new UsfFolderNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    // The node and both item interfaces share one reference count, so a reference taken through an
    // interface keeps the whole node alive.
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    bool getInfo(FTypes::String& out) override;
    bool openInImporter(UsfImport* importer) override;
    void getImportPath(std::string& out) override;
    const char* getIconName() const override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override
    {
        return performContainerImport(pending, rest, options);
    }

    CM_DECLARE_IDENTITY(UsfFolderNode, UsfBaseNode)
};
