#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/windows/unewlayoutdialog.h"

#include <cstdint>

class ULabel;
class UMatrixView;
class UTextEdit;
class UValue;
class UWindowLayout;

// The data source and painter of the organizer's two lists: the workspaces,
// or the layouts in use. Columns: number, name, lock and (workspaces) ID.
class UWindowManagerDef : public UMatrixDef
{
public:
    explicit UWindowManagerDef(bool workspaces = false)
        : isWorkspaces(workspaces)
    {
    }
    UWindowManagerDef(const UWindowManagerDef& other) = default;
    UWindowManagerDef* clone() const override { return new UWindowManagerDef(*this); }

    void update(CmObject* sender, int32_t message) override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    bool onKey(const UKeyCode& key) override;
    const char* getRowText(int32_t row) override { return getCellText(row); }

    const char* getCellText(int32_t row);
    void activateRow(int32_t row);
    void editName(const FTypes::Rect& rect, int32_t row);
    // The ID menu's answer for the row: the position chosen, -1 none.
    void chooseID(int32_t row, int32_t position);
    // The position the ID menu marks for the id: 0 "Undefined", n + 1 for 1 to 9, else -1.
    static int32_t idMenuMark(int32_t id);

    bool listsWorkspaces() const { return isWorkspaces; }
    void setKeepOpen(UValue* value) { keepOpen = value; }

    static constexpr int32_t kNameTagBase = 1000;

private:
    UWindowLayout* rowLayout(int32_t row) const;

    UValue* keepOpen = nullptr;
    bool isWorkspaces = false;
};

// The panel "Organize Workspaces": the workspace list, the list of the
// layouts in use, buttons and the manager's options, built from the template
// "WindowManagerPanel" with the panel as controller. A dependent of the
// window manager while it lives.
class UWindowManagerPanel : public UPanel, public IController
{
public:
    // Value tags.
    enum : int32_t {
        kNewWorkspace = 0,
        kRemoveWorkspace,
        kActivateWorkspace,
        kNewLayout,
        kRemoveLayout,
        kRestoreLayout,
        kUseIDs,
        kKeepOpen,
        kProjectLayouts,
        kOk,
        kLayoutToWorkspace,
        kWorkspaceToLayout,
        kAutoInstantiate,
    };

    UWindowManagerPanel();
    UWindowManagerPanel(const UWindowManagerPanel& other);
    ~UWindowManagerPanel() override;

    // IController.
    CmObject* findValue(const char* name) override { return values.findValue(name); }
    UView* createControl(FViewNode* node, CmObject* description) override;
    UView* viewCreated(UView* view, FViewNode* node) override;

    void update(CmObject* sender, int32_t message) override;
    void refreshList(UMatrixView* view);
    UMatrixView* createListView(const FTypes::Rect& frame, bool workspaces);

    UMatrixView* getWorkspaceList() const { return workspaceList; }
    UMatrixView* getLayoutList() const { return layoutList; }
    ULabel* getLayoutsTitle() const { return layoutsTitle; }
    UValue* getValue(int32_t tag) { return values.findValueByTag(tag); }

    // The template the panel is built from when the skin has none.
    static const char* getDefaultTemplate();

    CM_DECLARE_CLASS(UWindowManagerPanel, UPanel)

private:
    void titleLayouts(int32_t projectLayouts);
    void removeSelected(bool workspaces);

    UMatrixView* workspaceList = nullptr;
    UMatrixView* layoutList = nullptr;
    ULabel* layoutsTitle = nullptr;
    UValueContainer values;
};
