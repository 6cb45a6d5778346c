#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uvaluecontainer.h"

class ImportController;

// The base of the import page's disc importer. A subclass finds discs and
// disc images and hands them to the page by giving its receiveMessage, at
// once, "openDiscNodes" with the object "nodes" (a list of disc nodes whose
// references the page takes over) and the text "treeTitle"; the page calls
// update(page, 1) when "browseDisc" is pressed while the disc tree is shown,
// and answers the sub-controller "disc" with these values. Main thread.
class DiscImportController : public CmObject, public UValueContainer
{
public:
    explicit DiscImportController(ImportController* page)
        : importController(page)
    {
    }
    DiscImportController(const DiscImportController& other) = default;
    DiscImportController* clone() const override { return new DiscImportController(*this); }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }

    ImportController* getImportController() const { return importController; }

    CM_DECLARE_IDENTITY(DiscImportController, CmObject)

protected:
    ImportController* importController; // not counted
};
