#pragma once
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/gui/app/umodaldialog.h"

#include <map>
#include <vector>

class GTree;
class GTreeEntry;
class GTreePrefInformer;
class GTreeView;
class GTreeViewer;
class UFrame;
class UPresetListValue;
class UTextDisplay;

// The modal dialog in which the user changes preferences: the folders (and
// the preferences with a page of their own) on the left, the selected page on
// the right. Edits stay in the working copies until Apply or OK; OK also
// writes the defaults file. It opens on the page selected when it last closed.
class GPreferenceEditor : public UModalDialog
{
    CM_DECLARE_IDENTITY(GPreferenceEditor, UModalDialog)
public:
    enum : int32_t {
        kApplyTag = 1000,
        kDefaultsTag = 1001,
        kStoreTag = 1002,
        kRenameTag = 1003,
        kDeleteTag = 1004,
        kStoreColumnTag = 1005,
    };
    static constexpr const char* kGroup = "PreferenceEditor";
    static constexpr const char* kFocusKey = "FocusEntry";

    GPreferenceEditor();
    // A position of -1 opens the remembered page.
    GPreferenceEditor(GTree* tree, int32_t position);
    GPreferenceEditor(const GPreferenceEditor&) = delete;
    ~GPreferenceEditor() override;
    GPreferenceEditor* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;

    void applyEdits();
    // The page of an entry: a folder's inline preferences stacked, or the
    // preference's own view; null when there is nothing to show.
    UView* createPage(GTreeEntry* entry, const FTypes::Rect& area);
    void showStoreColumn(bool on);

    // The pages in walk order: folders and preferences with pages of their own.
    const std::vector<GTreeEntry*>& getPages() const { return pages; }
    void selectPage(int32_t position);
    void selectEntry(GTreeEntry* entry);
    GTreeEntry* getSelectedEntry() const { return selected; }
    int32_t getSelectedPosition() const;
    UView* getCurrentPage() const { return currentPage; }
    const char* getTitleText() const;
    UPresetListValue* getPresetValue() const { return presetValue; }
    bool isStoreColumnShown() const { return storeColumn; }
    GTreeView* getTreeView() const { return treeView; }
    GTreeViewer* getTreeViewer() const { return treeViewer; }

private:
    void build(int32_t position);
    void collectPages();
    void showSelected();

    GTree* tree = nullptr;
    GTreePrefInformer* informer = nullptr;
    GTreeView* treeView = nullptr;
    GTreeViewer* treeViewer = nullptr;
    UFrame* pageContainer = nullptr;
    UView* currentPage = nullptr;
    UTextDisplay* titleDisplay = nullptr;
    UPresetListValue* presetValue = nullptr;
    std::map<GTreeEntry*, UView*> pageCache;
    std::vector<GTreeEntry*> pages;
    GTreeEntry* selected = nullptr;
    bool storeColumn = false;
};
