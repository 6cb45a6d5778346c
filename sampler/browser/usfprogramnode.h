#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browser/usfbasenode.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

class UsfProg;

// One program of the importer's current place; loaded when first opened.
class UsfProgramNode : public UsfBaseNode, public IImportItem, public IProgramItem
{
public:
    UsfProgramNode(BrowserNode* parent, const char* name, int32_t programIndex, UsfBankHolder* bank);
    UsfProgramNode* clone() const override { return new UsfProgramNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    // Groups and samples of the program.
    void getSubNodes(CmContainer& out) override;
    const char* getTypeName() const override { return "Program"; }
    bool getInfo(FTypes::String& out) override;
    bool openInImporter(UsfImport* importer) override { (void)importer; return loadProgram(); }
    const char* getIconName() const override { return encrypted ? "protectedProgramIcon" : "programIcon"; }
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    // Loads the program into the shared bank once; false when it fails.
    bool loadProgram();
    UsfProg* getProgram() const { return program; }
    bool isLoaded() const { return program != nullptr; }
    bool isEncrypted() const { return encrypted; }
    int32_t getProgramIndex() const { return programIndex; }

    CM_DECLARE_IDENTITY(UsfProgramNode, UsfBaseNode)

protected:
    // Sample nodes of the zones, folder nodes of the groups below the model node.
    void listModelNode(UsfProg* node, CmContainer& out);

    int32_t programIndex = 0;
    UsfProg* program = nullptr;
    bool encrypted = false;
    bool prepared = false;
};
