#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browser/usfbankholder.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

// The base of the nodes that show another sampler's library, disc image or
// disc through the import library. Every node of one file shares its bank
// holder; the importer lives with the file, image or device node.
class UsfBaseNode : public BrowserNode
{
public:
    // Takes one reference of the holder (null allowed).
    UsfBaseNode(BrowserNode* parent, const char* name, UsfBankHolder* bank = nullptr);
    UsfBaseNode(const UsfBaseNode& other);
    ~UsfBaseNode() override;
    UsfBaseNode* clone() const override { return new UsfBaseNode(*this); }

    // Folders and files of the importer's current place.
    void getSubNodes(CmContainer& out) override;
    // Appends the importer's format name.
    bool getInfo(FTypes::String& out) override;
    bool refresh() override { return bank != nullptr; }

    // The parent's importer, else null.
    virtual UsfImport* getImporter();
    // Puts the importer at this node's place.
    virtual bool openInImporter(UsfImport* importer);
    // The source's kind: 4 Kurzweil, 12 Giga, 13 SoundFont, 15 Kontakt, 17 EXS, 0 disc or image.
    virtual int32_t getFileTypeCode();
    virtual void getImportPath(std::string& out);
    // The skin bitmap's name; empty when the node uses its file icon.
    virtual const char* getIconName() const { return ""; }
    // The bitmap of getIconName ("CD-ROM": the icon dictionary's drive icon).
    UBitmap* getIcon() const override;

    UsfBankHolder* getBank() const { return bank; }
    // The holder, made when the node has none.
    UsfBankHolder* ensureBank();
    // Imports the programs found anywhere below the pending containers.
    bool performContainerImport(CmContainer& pending, CmContainer& rest, ImportOptions& options);

    CM_DECLARE_IDENTITY(UsfBaseNode, BrowserNode)

protected:
    UsfBankHolder* bank = nullptr;
};
