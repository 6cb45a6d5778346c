#pragma once
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"

#include <cstdint>
#include <vector>

class ZeroXFile;

// A Zero-X groove file: its slices are its children.
class ZeroXFileNode : public FileNode, public IImportItem
{
public:
    ZeroXFileNode(BrowserNode* parent, FPath* path);
    ZeroXFileNode(const ZeroXFileNode& other);
    ~ZeroXFileNode() override;
    ZeroXFileNode* clone() const override { return new ZeroXFileNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    // One slice node between each two markers.
    void getSubNodes(CmContainer& out) override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    // Read once from the file; null when it cannot be read.
    ZeroXFile* getGrooveFile();

    CM_DECLARE_IDENTITY(ZeroXFileNode, FileNode)

private:
    ZeroXFile* grooveFile = nullptr;
    bool readTried = false;
};
