/*
 * Presents a group inside a loaded program as a browser folder that shares the program node's
 * listing.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browser/usfprogramnode.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

class UsfProg;

// A group inside a program (a model node without samples).
class UsfProgramFolderNode : public UsfProgramNode
{
public:
    // The group is a node of the already loaded model, not a copy, so it must stay alive as long
    // as this node is used.
    UsfProgramFolderNode(BrowserNode* parent, const char* name, UsfProg* group, UsfBankHolder* bank);
    UsfProgramFolderNode* clone() const override { return new UsfProgramFolderNode(*this); }

    void getSubNodes(CmContainer& out) override;
    // Nothing to open: the group came with its program.
    bool openInImporter(UsfImport* importer) override { (void)importer; return true; }
    void getImportPath(std::string& out) override;
    const char* getIconName() const override;

    CM_DECLARE_IDENTITY(UsfProgramFolderNode, UsfProgramNode)
};
