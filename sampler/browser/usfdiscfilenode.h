/*
 * Specialises the folder node for files: path, info and import come from UsfFolderNode, while
 * opening uses the importer's file call and the children are programs, not folders.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browser/usffoldernode.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

// A file inside a disc or image: lists its programs.
class UsfDiscFileNode : public UsfFolderNode
{
public:
    using UsfFolderNode::UsfFolderNode;
    UsfDiscFileNode* clone() const override { return new UsfDiscFileNode(*this); }

    void getSubNodes(CmContainer& out) override;
    bool openInImporter(UsfImport* importer) override;

    CM_DECLARE_IDENTITY(UsfDiscFileNode, UsfFolderNode)
};
