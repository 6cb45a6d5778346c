#include "sampler/editor/controllers/vslisteditorcontroller.h"

#include "sampler/editor/controllers/briseleditor.h"

#include <cstring>

VsListEditorController::VsListEditorController(BriselEditor* editor)
    : VsEditorController(editor)
    , navigation(new VsNavigation(nullptr))
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    VsNavigation::Area area;
    area.x = 0;
    area.y = 0;
    area.zoomX = 1.0;
    area.zoomY = 0.5;
    navigation->setArea(area, false);
    navigation->listener = this;
    // A vertical zoom press moves the row zoom by a quarter.
    navigation->zoomStepY = 0.25;
}

VsListEditorController::~VsListEditorController()
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    if (listView)
        listView->removeDependent(this);
    navigation->listener = nullptr;
    navigation->release();
}

IController* VsListEditorController::getController(const char* name)
{
    if (name && !std::strcmp(name, "navigation"))
        return navigation;
    return nullptr;
}

void VsListEditorController::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    if (sender == navigation) {
        if (listView)
            ++redraws;
        return;
    }
    if (listView && sender == listView && message == kDestroyed) {
        listView->removeDependent(this);
        listView = nullptr;
        return;
    }
    if (editor && sender == static_cast<UPluginEditor*>(editor) && listView
        && (message == IVsEditor::kNotifySampleChanged || message == IVsEditor::kNotifyProgramChanged
            || message == IVsEditor::kNotifySelectionChanged))
        ++redraws;
}
