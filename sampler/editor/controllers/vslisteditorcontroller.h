#pragma once
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"

// The list page ("list"): keeps the program and sample list's scrolling and
// row zoom in a navigation the skin's scroll and zoom controls bind to, and
// redraws the list when the current zone, the current program or the
// selection changes. The list view itself comes with the editor views;
// until then the page keeps its navigation only. Main thread.
class VsListEditorController : public VsEditorController
{
    CM_DECLARE_IDENTITY(VsListEditorController, VsEditorController)
public:
    explicit VsListEditorController(BriselEditor* editor);
    ~VsListEditorController() override;
    VsListEditorController(const VsListEditorController&) = delete;
    VsListEditorController& operator=(const VsListEditorController&) = delete;
    VsListEditorController* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    IController* getController(const char* name) override;

    VsNavigation* getNavigation() const { return navigation; }
    // How often the list was asked to redraw (nothing draws without a view).
    int32_t getRedrawCount() const { return redraws; }

private:
    VsNavigation* navigation;
    CmObject* listView = nullptr;
    int32_t redraws = 0;
};
