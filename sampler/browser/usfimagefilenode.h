/*
 * Browser node for a disc image: it bypasses the file node's own listing of children by calling
 * the base class directly, and its import path is the format name held in the node rather than
 * anything derived from the file's location.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browser/usfbasenode.h"
#include "sampler/browser/usffilenode.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

// A disc image file (ISO, NRG, BIN, TOAST) holding a sampler disc.
class UsfImageFileNode : public UsfFileNode
{
public:
    using UsfFileNode::UsfFileNode;
    UsfImageFileNode* clone() const override { return new UsfImageFileNode(*this); }

    void getSubNodes(CmContainer& out) override { UsfBaseNode::getSubNodes(out); }
    UsfImport* getImporter() override;
    bool openInImporter(UsfImport* importer) override;
    int32_t getFileTypeCode() override { return 0; }
    void getImportPath(std::string& out) override { out = formatName; }
    const char* getIconName() const override { return "CD-ROM"; }

    CM_DECLARE_IDENTITY(UsfImageFileNode, UsfFileNode)

private:
    std::string formatName;
};
