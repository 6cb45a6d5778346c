/*
 * Keeps a list view and a navigation object in step in both directions. A move of the scroll or
 * zoom controls arrives in update() and goes to the view through pushNavigation(); a move made in
 * the view arrives in valueChanged() and goes to the navigation. The navigating flag is set while
 * either path writes to the navigation, so that the change does not come back as a new one. Editor
 * messages mark the view dirty and may scroll it to a program.
 */
#include "sampler/editor/controllers/vslisteditorcontroller.h"

#include "framework/gui/description/fviewnode.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsamplerpatch.h"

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
    // Connected only after the starting area is in place, so setting that area cannot call into a
    // page still under construction.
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

UView* VsListEditorController::createControl(FViewNode* node, CmObject*)
{
    const char* name = node ? node->getName() : nullptr;
    // A second "listView" is refused while the first exists; update() clears the pointer when that
    // view is destroyed.
    if (!name || std::strcmp(name, "listView") || listView)
        return nullptr;
    EditorViewRequest request;
    request.rect = node->getRect();
    request.listener = this;
    request.page = this;
    request.sampler = editor ? editor->getSampler() : nullptr;
    IListPageView* face = nullptr;
    CControl* view = makeEditorView(name, request, face);
    if (!view)
        return nullptr;
    listView = view;
    listFace = face;
    view->addDependent(this);
    // Needs listFace, so it comes after the assignments. The new view takes over the offset and
    // zoom the page has kept.
    pushNavigation();
    return view;
}

void VsListEditorController::pushNavigation()
{
    if (!listFace)
        return;
    // Taken as a copy before the vertical fraction changes, so the setArea() below can restore the
    // same place.
    const VsNavigation::Area area = navigation->getArea();
    listFace->setListNavigation(area.y, area.zoomY);
    // Without this flag the navigation's own notifications would lead through update() back into
    // this method.
    navigating = true;
    // A new visible part gives the bar a new range; the bar then has to be
    // put back at the list's place.
    navigation->setVerticalFraction(listFace->visibleFraction());
    navigation->setArea(area, false);
    navigating = false;
}

void VsListEditorController::valueChanged(CControl* control)
{
    if (!listFace || control != listView || navigating)
        return;
    // Starts from the current area so that only the vertical offset and zoom change; the
    // horizontal part stays as it was.
    VsNavigation::Area area = navigation->getArea();
    area.y = listFace->getListOffset();
    area.zoomY = listFace->getListZoom();
    navigating = true;
    // The range first: the place is then set within it.
    navigation->setVerticalFraction(listFace->visibleFraction());
    navigation->setArea(area, false);
    navigating = false;
}

void VsListEditorController::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    if (sender == navigation) {
        if (listView) {
            ++redraws;
            if (!navigating)
                pushNavigation();
        }
        return;
    }
    if (listView && sender == listView && message == kDestroyed) {
        listView->removeDependent(this);
        listView = nullptr;
        listFace = nullptr;
        return;
    }
    // From here on only editor messages count, and only with a live view. listView and listFace
    // are set and cleared together, so listFace can be used below.
    if (!editor || sender != static_cast<UPluginEditor*>(editor) || !listView)
        return;
    if (message == IVsEditor::kNotifySampleChanged || message == IVsEditor::kNotifyProgramChanged
        || message == IVsEditor::kNotifySelectionChanged) {
        ++redraws;
        if (auto* view = dynamic_cast<CView*>(listView))
            view->setDirty(true);
    }
    if (message == IVsEditor::kNotifyProgramChanged) {
        VstSampler* sampler = editor->getSampler();
        VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
        // Scrolls only to programs directly under the root patch. A program nested deeper, or the
        // root itself, leaves the list where it is.
        if (program && sampler->getRootPatch() && program->getParent() == sampler->getRootPatch())
            listFace->scrollToProgram(program);
    }
}
