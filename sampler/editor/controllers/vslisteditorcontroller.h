#pragma once
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"

class IListPageView;

// The list page ("list"): keeps the program and sample list's scrolling and
// row zoom in a navigation the skin's scroll and zoom controls bind to, and
// redraws the list when the current zone, the current program or the
// selection changes. The list view ("listView") is made through the editor
// views' makers; the page hands it the navigation's offset and zoom, sizes
// the scroll bar by the part of the rows in view, takes back what the view
// scrolled, and scrolls a new current program into view. Main thread.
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
    UView* createControl(FViewNode* node, CmObject* description) override;
    // The view scrolled or zoomed itself.
    void valueChanged(CControl* control) override;

    VsNavigation* getNavigation() const { return navigation; }
    // How often the list was asked to redraw (nothing draws without a view).
    int32_t getRedrawCount() const { return redraws; }

    IListPageView* getListView() const { return listFace; }

private:
    void pushNavigation();

    VsNavigation* navigation;
    CmObject* listView = nullptr;
    IListPageView* listFace = nullptr;
    bool navigating = false;
    int32_t redraws = 0;
};
