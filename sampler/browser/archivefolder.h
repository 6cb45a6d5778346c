#pragma once
#include "framework/core/ftypesstring.h"
#include "sampler/browserbase/browsernode.h"

#include <cstdint>
#include <string>

class FFileArchive;

// A folder inside a mounted content archive.
class ArchiveFolder : public FolderNode
{
public:
    // Takes over the path's reference.
    ArchiveFolder(BrowserNode* parent, FPath* path);
    ArchiveFolder* clone() const override { return new ArchiveFolder(*this); }

    // Sub-folders first, then the files the registry gives nodes.
    void getSubNodes(CmContainer& out) override;
    const char* getTypeName() const override { return "Folder"; }

    virtual FFileArchive* getArchive() const;
    virtual void getArchivePath(FTypes::String& out) const;
    virtual const char* getMountName() const;

    CM_DECLARE_IDENTITY(ArchiveFolder, FolderNode)
};
