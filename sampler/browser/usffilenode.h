#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browser/usfbasenode.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

// A library file (Kurzweil, SoundFont, Giga, EXS, Kontakt).
class UsfFileNode : public FileNodeBase<UsfBaseNode>, public IImportItem, public IProgramItem
{
public:
    // Takes over the path's reference.
    UsfFileNode(BrowserNode* parent, FPath* path);
    UsfFileNode(const UsfFileNode& other);
    ~UsfFileNode() override;
    UsfFileNode* clone() const override { return new UsfFileNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    void getSubNodes(CmContainer& out) override;
    bool getInfo(FTypes::String& out) override;
    UsfImport* getImporter() override;
    bool openInImporter(UsfImport* importer) override;
    int32_t getFileTypeCode() override;
    void getImportPath(std::string& out) override;
    const char* getIconName() const override;
    // The named icon, else the file's.
    UBitmap* getIcon() const override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    CM_DECLARE_IDENTITY(UsfFileNode, UsfBaseNode)

protected:
    // Shared between copies (the image file node's too); the last one deletes it.
    struct SharedImporter
    {
        UsfImport* importer = nullptr;
        int32_t count = 1;
    };
    SharedImporter* shared = nullptr;
    int32_t typeCode = -1;
};
