#pragma once
#include "sampler/browserbase/browsernode.h"

#include <cstdint>

class GTree;
class GTreeEntry;
struct AutoBrowseFilter;

// A folder of the file database: its children are the database's rows below
// it, so the tree is browsed without touching the disk.
class AutoBrowseNode : public FolderNode
{
public:
    // Takes over the path's reference.
    AutoBrowseNode(BrowserNode* parent, FPath* path);
    AutoBrowseNode(const AutoBrowseNode& other);
    AutoBrowseNode* clone() const override { return new AutoBrowseNode(*this); }

    // Folders first, native before archive folders, then names without case.
    int32_t compare(const CmObject* other) const override;
    enum : int32_t { kTagRemove = 100 };

    // "Remove Autobrowse folder" (tag 100).
    void addMenuItems(UContextMenu& menu) override;
    // "MenuSelect" with the tag 100 runs the command "Edit" / "Delete", which
    // the page answers with deleteNodes over its selection; when nobody takes
    // the command, removeFromBrowser does the same for this node alone.
    int32_t receiveMessage(FMessage* message) override;
    // The folder's rows leave the database and its entry (with the ancestors
    // it leaves empty) the tree.
    void removeFromBrowser();
    void getSubNodes(CmContainer& out) override;
    bool mayHaveSubNodes() const override { return true; }
    // Forgets the rows of every auto-browse folder and climbs to the highest
    // ancestor entry left without other children: that one is deleted.
    void deleteNodes(CmContainer& pending, CmContainer& deleted, CmContainer& passedOn) override;
    // Rescans the folder.
    bool refresh() override;

    // The answer is cached per filter generation; the database is asked once
    // for each change of the filter.
    virtual bool acceptFilter(const AutoBrowseFilter& filter);
    // The page's filter read through the page's access; any other filter is
    // asked as it is.
    bool acceptFilter(IBrowserNodeFilter* filter) override;
    int32_t getFilterGeneration() const { return filterGeneration; }

    CM_DECLARE_IDENTITY(AutoBrowseNode, FolderNode)

protected:
    int32_t filterGeneration = -1;
};

// A folder inside a content archive: it cannot be removed or rescanned alone.
class AutoBrowseArchiveFolder : public AutoBrowseNode
{
public:
    using AutoBrowseNode::AutoBrowseNode;
    AutoBrowseArchiveFolder* clone() const override { return new AutoBrowseArchiveFolder(*this); }

    void addMenuItems(UContextMenu&) override {}

    void deleteNodes(CmContainer&, CmContainer&, CmContainer&) override {}
    bool refresh() override { return false; }

    CM_DECLARE_IDENTITY(AutoBrowseArchiveFolder, AutoBrowseNode)
};

// The node of one database row; null when no node class takes the file.
BrowserNode* createAutoBrowseNode(FPath* path, int32_t categ, BrowserNode* parent);
// Appends the nodes of the rows below the node (the top level for a node
// without path).
void listFolderRows(BrowserNode* node, CmContainer& out);
// The tree entry of a path, made with its missing ancestors when create is
// set; each new entry at its sorted place, every parent expanded.
GTreeEntry* findOrCreateEntry(GTree* tree, const FPath* path, bool create);
// Fills the tree's root entry from the database's top level.
void fillAutoBrowseTreeRoot(GTree* tree);

// Program nodes take the category the database holds for them; set by the
// layer of those nodes.
using AutoBrowseCategorySetter = void (*)(BrowserNode* node, int32_t categ);
void setAutoBrowseCategorySetter(AutoBrowseCategorySetter setter);
