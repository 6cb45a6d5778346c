#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "sampler/browserbase/browsernode.h"

#include <cstdint>
#include <string>
#include <vector>

class BrowserController;
class GTree;
class GTreeEntry;
class UScrollView;
namespace platform::fs {
struct Volume;
}

// One of the import page's tree states: what the tree showed while another
// one is shown (root entries, focus, the folder view's entry, scroll
// offsets, sorting), kept in the settings group "<page> <index>", and what
// the root lists when it is shown. Main thread.
class BrowseTree : public CmObject
{
public:
    BrowseTree(int32_t index, const char* pageName, const char* browsePath = nullptr);
    BrowseTree(const BrowseTree& other);
    BrowseTree* clone() const override { return new BrowseTree(*this); }
    ~BrowseTree() override;

    void reset();
    // The root's children, each with one reference for the container.
    void getRootChildren(CmContainer& out, BrowserNode* parent);
    void saveRootEntries(GTreeEntry* rootEntry);
    void restoreRootEntries(GTree* tree, GTreeEntry* rootEntry);
    // The tree view and the folder view, as scroll views.
    void captureView(GTree* tree, UScrollView* treeView, UScrollView* folderView);
    void restoreView(GTree* tree, UScrollView* treeView, UScrollView* folderView);
    void saveState();
    void restoreState();
    // For a tree that is not shown; "VolMount" / "VolUnmount".
    void onVolumeChange(const char* message, FPath* volume, BrowserNode* pageRoot, GTree* tree);
    // Where a drive mounted later goes among root entries: before the
    // content-archive list that ends them; -1 (the end) without one.
    static int32_t drivePosition(const std::vector<GTreeEntry*>& rootEntries);

    // Takes over the node's reference.
    void addRootNode(BrowserNode* node) { rootNodes.add(node); }
    CmLinkedList& getRootNodes() { return rootNodes; }
    const std::vector<GTreeEntry*>& getSavedRootEntries() const { return savedRootEntries; }

    FTypes::String browsePath;
    FTypes::String folderEntry;
    int32_t treeScrollH = 0;
    int32_t treeScrollV = 0;
    int32_t folderScrollH = 0;
    int32_t folderScrollV = 0;
    bool showDrives = true;
    bool showArchives = true;
    bool populated = false;
    bool isSorted = true;
    FTypes::String displayName;
    int32_t index = 0;
    FTypes::String settingsGroup;

    // The volumes a file browser lists: local ones, never pseudo or network
    // file systems. Tests install their own list.
    using VolumeLister = std::vector<std::string> (*)();
    static void setVolumeLister(VolumeLister lister);
    static std::vector<std::string> listLocalVolumes();
    static std::vector<std::string> localVolumeRoots(const std::vector<platform::fs::Volume>& volumes);
    // The content-archive list node a file browser shows last; none until
    // the archive nodes install a maker.
    using ArchiveListMaker = BrowserNode* (*)(BrowserNode* parent, const char* settingsGroup);
    static void setArchiveListMaker(ArchiveListMaker maker);

    CM_DECLARE_IDENTITY(BrowseTree, CmObject)

private:
    void dropSavedEntries();

    std::vector<GTreeEntry*> savedRootEntries; // one reference each
    CmLinkedList rootNodes;                    // owning
};

// The import page's root: lists what the shown tree state lists.
class RootImportNode : public RootNode
{
public:
    explicit RootImportNode(BrowserController* page);

    void getSubNodes(CmContainer& out) override;
    void folderChanged(FolderNode* folder) override;

    BrowseTree* currentTree = nullptr; // not counted

    CM_DECLARE_IDENTITY(RootImportNode, RootNode)
};
