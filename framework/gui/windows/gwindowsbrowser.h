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

// The browser's content: the window tree on the left, the buttons on the right.
class GWindowsBrowserView : public UView
{
    CM_DECLARE_CLASS(GWindowsBrowserView, UView)
public:
    enum : int32_t {
        kTagOk = 1,
        kTagMinimize = 1000,
        kTagRestore = 1001,
        kTagClose = 1002,
        kTagCascade = 1003,
        kTagActivate = 1004,
    };
    // Modes of the "Mode" toggle.
    enum : int32_t { kSelected = 0, kCascaded = 1, kAll = 2 };

    GWindowsBrowserView() = default;
    explicit GWindowsBrowserView(const FTypes::Rect& frame);
    GWindowsBrowserView(const GWindowsBrowserView& other);
    ~GWindowsBrowserView() override;

    void update(CmObject* sender, int32_t message) override;

    GWindowsInformer* getInformer() const { return informer; }
    UStringListValue* getModeValue() const { return modeValue; }
    GTreeView* getTreeView() const { return treeView; }
    // The windows of the selection, each once.
    std::vector<UWindow*> selectedWindows() const;

private:
    GWindowsInformer* informer = nullptr;
    UStringListValue* modeValue = nullptr;
    GTreeView* treeView = nullptr;
};

// The browser as an ordinary window that remembers its size and position.
class GWindowsBrowserWindow : public UDocWindow
{
    CM_DECLARE_CLASS(GWindowsBrowserWindow, UDocWindow)
public:
    GWindowsBrowserWindow();
    GWindowsBrowserWindow(const GWindowsBrowserWindow& other) = default;
    ~GWindowsBrowserWindow() override;

    void update(CmObject* sender, int32_t message) override;
    GWindowsBrowserView* getBrowserView() const;
};

// The browser as a modal dialog, with "Activate".
class GWindowsBrowserDialog : public UModalDialog
{
    CM_DECLARE_CLASS(GWindowsBrowserDialog, UModalDialog)
public:
    GWindowsBrowserDialog();
    GWindowsBrowserDialog(const GWindowsBrowserDialog& other) = default;

    void update(CmObject* sender, int32_t message) override;
    GWindowsBrowserView* getBrowserView() const;
};

// What the window menu's "Windows..." does: in application mode 0 the modal
// dialog, else the browser window (brought to the front when open).
void openWindowsBrowser();
