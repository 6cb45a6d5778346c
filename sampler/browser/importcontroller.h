#pragma once
#include "sampler/browser/browsercontroller.h"

#include <cstdint>
#include <vector>

class BrowseTree;
class DiscImportController;
class FavoritesController;
class FPath;
class UMenu;
class ISampleNode;
class ImportNodeFilter;
class RootImportNode;
class SampleInfoController;
class URadioValueGroup;
class VstSampler;
namespace platform::fs {
struct VolumeChange;
}

// The editor's browser page ("import", and "importPanel" in the floating
// browser): seven tree states (the disc tree, three file browsers, three
// auto-browse trees) of which one is shown, the audition of the selected
// sample through the instrument's audition player, its information, the
// favourites and the Import command. Main thread.
class ImportController : public BrowserController
{
public:
    enum : int32_t {
        kTagPlay = 100,
        kTagAutoPlay = 101,
        kTagLoopPlay = 102,
        kTagVolume = 103,
        kTagPosition = 104,
        kTagImport = 105,
        kTagBrowseDisc = 110,
        kTagBrowseFiles1 = 111,
        kTagBrowseFiles2 = 112,
        kTagBrowseFiles3 = 113,
        kTagAutoBrowse = 114,
        kTagAutoBrowseScan = 115,
        kTagProgCategory = 116,
        kTagProgSubCategory = 117,
        kTagBrowseSorted = 118,
    };
    static constexpr int32_t kTreeCount = 7;

    ImportController(VstSampler* sampler, const char* name);
    ~ImportController() override;

    // The maker the full editor asks for "import" and "importPanel".
    static IController* make(VstSampler* sampler, const char* name);
    // Installs make() and addKeyCommands() with the editor.
    static void install();
    // The browser's key commands and the import page's own.
    static void addKeyCommands();

    bool checkCondition(const char* term) override;
    IController* getController(const char* name) override;
    void nodeSelected(BrowserNode* node, CmObject* viewer, bool inFolderViewer) override;
    void treeViewCreated() override;
    void buildContextMenu(UContextMenu& menu, UView* view, GSelection* selection, BrowserNode* node) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;

    bool startAudition();
    void stopAudition();
    // Posts one "import" of the active view's selection; false when nothing
    // was selected.
    bool importSelection();
    void selectTree(int32_t index, bool reselect, bool force);
    void selectBrowseMode(int32_t k, bool automatic);
    void showPath(FPath* path);
    GTreeEntry* findEntryForPath(FPath* path, bool create);
    void refreshSampleInfo();
    // Around a rescan of the file database: the filter is suspended at
    // generation -100; the end brings back its state and announces a change.
    // Nested calls keep the outermost state.
    void beginRescan();
    void endRescan();
    // Deletes the selection when it holds the node, else the node alone,
    // through the nodes' deleteNodes; the gone entries leave the tree.
    bool deleteSelection(BrowserNode* node);
    // "VolMount" / "VolUnmount" of one volume.
    void volumeChanged(const char* message, FPath* volume);

    int32_t getCurrentTree() const { return currentTree; }
    BrowseTree* getBrowseTree(int32_t index) const;
    SampleInfoController* getSampleInfo() const { return sampleInfo; }
    FavoritesController* getFavorites() const { return favorites; }
    DiscImportController* getDiscImport() const { return discImport; }
    ImportNodeFilter* getImportFilter() const;
    RootImportNode* getImportRoot() const;
    VstSampler* getSampler() const { return sampler; }
    ISampleNode* getAuditionNode() const { return auditionNode; }

    // The page that was activated last.
    static ImportController* lastActivated();
    // Every page is told of local volumes mounted or unmounted; the pages'
    // timer polls the mount table while any page lives.
    static void postVolumeChanges(const std::vector<platform::fs::VolumeChange>& changes);
    static void pollVolumes();

    CM_DECLARE_IDENTITY(ImportController, BrowserController)

private:
    void saveSettings();
    void restoreSettings();
    void rebuildSubCategoryMenu(int32_t category);
    void setAuditionNode(CmObject* node, ISampleNode* face);
    // The node's information text in the editor's tip display, when both exist.
    void showNodeTip(BrowserNode* node);
    void collectSelection(std::vector<BrowserNode*>& out);
    void addSelectedFoldersToFavorites();
    // "Repair FXP Files" over the nodes, or "Convert XML Files to FXP Files".
    void runProgramFileCommand(bool repair, const std::vector<BrowserNode*>& nodes);

    SampleInfoController* sampleInfo = nullptr;
    VstSampler* sampler;
    ISampleNode* auditionNode = nullptr;
    CmObject* selectedNode = nullptr;
    bool playHeld = false;
    URadioValueGroup* browseGroup = nullptr;
    std::vector<BrowseTree*> trees;
    int32_t currentTree = -1;
    DiscImportController* discImport = nullptr;
    FavoritesController* favorites = nullptr;
    UMenu* categoryMenu = nullptr;
    UMenu* subCategoryMenu = nullptr;
    int32_t rescanDepth = 0;
    int32_t rescanGeneration = 0;
    bool rescanSuspended = false;
};
