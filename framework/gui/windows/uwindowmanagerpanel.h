#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/windows/unewlayoutdialog.h"
#include "framework/gui/windows/uwindowmanagerdef.h"

#include <cstdint>

class ULabel;
class UMatrixView;
class UValue;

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
