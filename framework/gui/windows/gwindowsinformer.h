#pragma once
#include "framework/editor/gtreeinformer.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>
#include <vector>

class GTreeView;
class UStringListValue;

// Describes the open windows to a tree viewer: the desktop at the root, each
// window with its child windows below it. Follows the desktop's change notices.
class GWindowsInformer : public GTreeInformer
{
    CM_DECLARE_CLASS(GWindowsInformer, GTreeInformer)
public:
    GWindowsInformer();
    GWindowsInformer(const GWindowsInformer& other) = default;
    ~GWindowsInformer() override;

    void update(CmObject* sender, int32_t message) override;
    bool getObjectName(CmObject* object, FString& name) override;
    int32_t getObjectIcon(CmObject* object, bool current, UBitmap*& icon) override;
    bool getEntryIcon(GTreeEntry* entry, bool current, UBitmap*& icon) override;
    // A double click activates the entry's window.
    bool editCell(GTreeEntry* entry, const FTypes::Rect& r, int32_t column, CmObject* viewer, int32_t kind) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;

    // Rebuilds the tree from the windows open now.
    void rebuild();
    // The desktop's top-level windows: those of its planes without a parent, and its own child windows.
    static std::vector<UWindow*> topLevelWindows();
};
