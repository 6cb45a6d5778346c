#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class BrowserController;
class BrowserNode;
class BrowserNodeFilter;
class FFileType;
class FViewNode;
class GFolderViewer;
class GSelection;
class GTreeEntry;
class GTreeViewer;
class IProgressHook;
class UContextMenu;
class UScheme;
class UScrollView;
class UView;

// The tree framework's informer of a browser page: every question of the
// tree and its viewers goes to the nodes; it adds a name search over the
// children it lists. Main thread.
class BrowserInformer : public GTreeInformer
{
public:
    // Makes the page's tree over the root (the tree holds a reference).
    BrowserInformer(BrowserNode* root, BrowserController* controller);
    BrowserInformer(const BrowserInformer&) = delete;
    BrowserInformer* clone() const override { return nullptr; }
    ~BrowserInformer() override;

    // The named colours "browserText" (the entries' text), "browserFocus",
    // "browserSelectback", "browserSelect", "browserDrag", "browserLine",
    // "browserColumnline", "browserExpansionbox" and "browserLinehigh" that
    // the scheme has replace the tree's look; the rest keep the defaults.
    // The constructor takes them from the sampler's scheme.
    void applySchemeColors(UScheme& source);

    // Case-insensitive name search at every level listed from now on; an
    // empty text ends it. The same text again changes nothing.
    void setSearchText(const char* text);
    const char* getSearchText() const { return searchText.text() ? searchText.text() : ""; }
    bool isSearchActive() const { return searchActive; }

    GTreeViewer* getTreeViewer() const;
    GFolderViewer* getFolderViewer() const;
    // Every entry below the entry; the progress (optional) is told each name.
    void expandAllBelow(GTreeEntry* entry, IProgressHook* progress);
    // The entry and every entry below it, depth first; a folder on disk is
    // opened once however many links lead to it, and the kernel's trees
    // below the entry stay closed. Stops on the progress's cancel or a quit.
    void expandEverything(GTreeEntry* start, IProgressHook* progress);
    // Only below nodes with folder paths, depth first; stops once the
    // progress (optional) reports a cancel.
    void expandDeep(GTreeEntry* entry, IProgressHook* progress);
    // A click on the expansion triangle with these modifiers; true when
    // handled here. Option expands every folder below (or collapses the
    // children of an expanded entry).
    bool onExpandClick(GTreeEntry* entry, int32_t modifiers);

    // What a deep expansion shows while it runs (the caller deletes it);
    // null puts back the "Expanding ..." dialog.
    using ExpandProgressFactory = IProgressHook* (*)();
    static void setExpandProgressFactory(ExpandProgressFactory factory);

    bool getObjectName(CmObject* object, FString& name) override;
    int32_t getObjectIcon(CmObject* object, bool current, UBitmap*& icon) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    bool accept(GTreeEntry* entry) override;
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;
    bool removeObjects(CmContainer& objects, CmObject* parentObject) override;
    bool moveObjects(CmContainer& objects, CmObject* from, CmObject* to) override;
    int32_t deleteEntries(CmContainer& entries) override;
    bool dropEntries(CmContainer& entries, GTreeEntry* target) override;
    bool canDropObject(CmObject* objectOrEntry, CmObject* target) override;
    bool canRename(CmObject* object) override;
    bool clickExpander(GTreeEntry* entry) override;
    int32_t compareEntries(GTreeEntry* a, GTreeEntry* b) override;
    void selectionChanged(CmObject* viewer) override;

    CM_DECLARE_IDENTITY(BrowserInformer, GTreeInformer)

private:
    void expandDeep(GTreeEntry* entry, IProgressHook* progress, std::set<std::pair<uint64_t, uint64_t>>& visited,
        bool first);

    BrowserNode* root;
    BrowserController* controller;
    FTypes::String searchText;
    bool searchActive = false;
};

// The object behind a browser page: its values and file-type buttons, the
// node filter, the tree and folder views, the "Browser" commands and the
// context menu. Main thread.
class BrowserController : public CmObject, public UValueContainer
{
public:
    enum : int32_t {
        kTagFilter = 10000,
        kTagUp = 10001,
        kTagRefresh = 10002,
        kTagExpandAll = 10003,
        kTagCollapseAll = 10004,
        kTagFirstFileType = 10005,
    };

    // Takes over one reference of the filter.
    BrowserController(BrowserNodeFilter* filter, const char* name);
    // The browser's key commands ("Browser" category); every browser adds
    // them, and so does an editor whose pages are not made yet.
    static void addKeyCommands();
    BrowserController(const BrowserController&) = delete;
    BrowserController* clone() const override { return nullptr; }
    ~BrowserController() override;

    // IController.
    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    int32_t notify(FMessage* message) override { return receiveMessage(message); }
    IController* getController(const char* name) override;
    UView* createControl(FViewNode* node, CmObject* description) override;
    // A separator is put where the user left it (setting "separatorPos" of
    // the page's group).
    UView* viewCreated(UView* view, FViewNode* node) override;
    void templateBuilt(UView* view, FViewNode* templateNode) override;

    // The two views as the skin's "tree" and "folder" nodes make them.
    UView* makeTreeView(const URect& rect, const char* style);
    UView* makeFolderView(const URect& rect, const char* style);
    // Every type whose button no control shows is switched on.
    void fileTypeButtonsBuilt();
    // The first separator of the tree view's enclosing base view into the
    // page's settings.
    void saveSeparatorPosition();

    virtual void nodeSelected(BrowserNode* node, CmObject* viewer, bool inFolderViewer);
    virtual void treeViewCreated() {}
    virtual void buildContextMenu(UContextMenu& menu, UView* view, GSelection* selection, BrowserNode* node);

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;

    BrowserInformer* getInformer();
    GTree* getTree();
    // 0 the tree viewer, 1 the folder viewer.
    CmObject* getViewer(int32_t index);
    GTreeViewer* getTreeViewer();
    GFolderViewer* getFolderViewer();
    // The viewer with the keyboard focus, or null.
    UView* getActiveView();
    // What the page's buttons and commands work on: the viewer with the
    // focus; else the folder viewer while it has a selection; else the tree
    // viewer.
    UView* getCommandView();
    void runCommand(const char* category, const char* name);
    // True when handled.
    bool interpretBrowserCommand(const char* name, bool checkOnly);
    // "Expand all": every entry below the tree's focus (the whole tree
    // without one) under the expansion's progress, which can stop it.
    void expandEverything();

    // Unsorted, at the index (-1 the end).
    void addNode(BrowserNode* parent, BrowserNode* node, bool sorted, int32_t index = -1);
    void refreshNode(BrowserNode* node);
    bool removeNode(BrowserNode* node, bool deleteFromDisk);
    bool hasListedChildren(BrowserNode* node);
    void refreshTree(bool forgetRows);
    GTreeEntry* findEntry(CmObject* data);

    void setFileType(FFileType* type, bool on);
    void setFileTypeGroup(const std::vector<FFileType*>& group, bool on);
    const std::vector<FFileType*>* findFileTypeGroup(const FFileType* type) const;
    void addFileTypeGroup(const std::vector<FFileType*>& group);
    const std::vector<FFileType*>& getAllFileTypes() const { return allFileTypes; }
    UValueContainer& getFileTypeValues() { return fileTypeValues; }
    // Selects the parent of the tree viewer's focus; false at the top.
    bool goUp();

    BrowserNodeFilter* getFilter() const { return filter; }
    BrowserNode* getRootNode() const { return rootNode; }
    const char* getName() const { return name.text() ? name.text() : ""; }
    UScrollView* getTreeScrollView() const { return treeScrollView; }
    UScrollView* getFolderScrollView() const { return folderScrollView; }

    // The page that "Browser" and "Edit" commands go to.
    static BrowserController* current();

    CM_DECLARE_IDENTITY(BrowserController, CmObject)

protected:
    // Takes over the root's reference.
    void setRootNode(BrowserNode* node);

    BrowserInformer* informer = nullptr;
    BrowserNode* rootNode = nullptr;
    UScrollView* treeScrollView = nullptr;
    UView* treeView = nullptr;
    UScrollView* folderScrollView = nullptr;
    UView* folderView = nullptr;
    UValueContainer fileTypeValues;
    std::vector<FFileType*> allFileTypes;
    std::vector<std::vector<FFileType*>> fileTypeGroups;
    BrowserNodeFilter* filter = nullptr;
    FTypes::String name;
};
