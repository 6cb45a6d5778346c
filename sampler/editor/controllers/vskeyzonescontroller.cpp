/*
 * Keeps one key-zone view, the keyboard and a per-program memory of scroll and zoom in step
 * through a single navigation object. An area set on the navigation comes back as a message to
 * update(), and applyNavigation() then passes it to the view and the keyboard and files it under
 * the focus program. Editor messages take the same entry and cause redraws or a switch to another
 * program's area. The view may come and go while the page lives, so the pattern and lock choices
 * are held here and given to the next view.
 */
#include "sampler/editor/controllers/vskeyzonescontroller.h"

#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/views/uscrollvalue.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "framework/gui/description/fviewnode.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"

#include <algorithm>
#include <cstring>

VsKeyZonesController::VsKeyZonesController(BriselEditor* editor)
    : VsEditorController(editor)
    , navigation(new VsNavigation(this))
{
    navigation->scaleY = 0.9;
    navigation->offsetY = 0.1;
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
}

VsKeyZonesController::~VsKeyZonesController()
{
    // Null once update() has seen the view destroyed, so this detaches only from a view that still
    // exists.
    if (keyZonesControl)
        keyZonesControl->removeDependent(this);
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    // release() drops only this page's reference, and getController() hands the navigation to
    // others who may hold it longer. Clearing the listener keeps it from calling a destroyed page.
    navigation->listener = nullptr;
    navigation->release();
}

CmObject* VsKeyZonesController::findValue(const char* name)
{
    // The page's own values win over editor values of the same name.
    if (CmObject* own = UValueContainer::findValue(name))
        return own;
    return editor ? editor->findValue(name) : nullptr;
}

IController* VsKeyZonesController::getController(const char* name)
{
    if (name && !std::strcmp(name, "navigation"))
        return navigation;
    return nullptr;
}

UView* VsKeyZonesController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    const char* name = node ? node->getName() : nullptr;
    if (!name)
        return nullptr;
    const bool macro = !std::strcmp(name, "macroKeyzones");
    if (!macro && std::strcmp(name, "keyzones"))
        return nullptr;
    // One main view at a time: a second "keyzones" node gets nothing until the first view is
    // destroyed and update() clears the pointer. Macro copies are not limited this way.
    if (!macro && keyZonesView)
        return nullptr;
    EditorViewRequest request;
    request.rect = node->getRect();
    request.page = this;
    request.editor = editor;
    IKeyZonesView* face = nullptr;
    CControl* view = makeEditorView(name, request, face);
    if (!view)
        return nullptr;
    // The macro page's copy follows the editor by itself and is not kept.
    if (macro)
        return view;
    keyZonesView = face;
    keyZonesControl = view;
    view->addDependent(this);
    int32_t fill = 1;
    // Reads back what update() stored when an earlier view was destroyed; a value above 0 counts
    // as on.
    VstSettingsGroup("keyzone").getInt("PatternFill", fill);
    patternFill = fill > 0;
    face->setPatternFill(patternFill);
    face->setLocked(locked);
    // Has to follow the assignment of keyZonesView, because applyNavigation() reaches the view
    // through that member. With no focus program nothing is pushed here.
    takeProgramArea();
    return view;
}

void VsKeyZonesController::setKeyZoneNavigation(const NavigationState& state)
{
    VsNavigation::Area area;
    area.x = state.xOffset;
    area.y = state.yOffset;
    area.zoomX = state.xZoom;
    area.zoomY = state.yZoom;
    navigation->setArea(area, true);
}

void VsKeyZonesController::setLocked(bool on)
{
    // Kept even without a view, so that createControl() can pass it on. The per-program map is not
    // touched here; setProgramLocked() writes it before calling this.
    locked = on;
    if (keyZonesView)
        keyZonesView->setLocked(on);
}

void VsKeyZonesController::setPatternFill(bool on)
{
    patternFill = on;
    if (keyZonesView)
        keyZonesView->setPatternFill(on);
}

void VsKeyZonesController::redraw()
{
    ++redraws;
    if (keyZonesView)
        keyZonesView->redrawZones();
}

bool VsKeyZonesController::fitToZone(VstSamplerPatch* program, VstSample* zone)
{
    return keyZonesView && keyZonesView->scrollToShow(program, zone);
}

void VsKeyZonesController::moveSelectedZones(VstSamplerPatch* program, int32_t keyDelta, int32_t velocityDelta,
                                             bool moveRoots)
{
    if (keyZonesView)
        keyZonesView->moveSelectedZones(program, keyDelta, velocityDelta, moveRoots);
}

void VsKeyZonesController::shiftSelectedZoneEdges(VstSamplerPatch* program, int32_t lowKey, int32_t highKey,
                                                  int32_t lowVelocity, int32_t highVelocity)
{
    if (keyZonesView)
        keyZonesView->moveSelectedEdges(program, lowKey, highKey, lowVelocity, highVelocity);
}

bool VsKeyZonesController::wheel(const UPoint& where, float distance)
{
    return keyZonesView && keyZonesView->wheelStep(where, distance);
}

bool VsKeyZonesController::isLocked(VstSamplerPatch* program) const
{
    // find() rather than operator[], so asking about a program adds no entry. A program without an
    // entry counts as unlocked.
    auto found = locks.find(program);
    return found != locks.end() ? found->second : false;
}

void VsKeyZonesController::takeProgramArea()
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    if (!program)
        return;
    auto found = areas.find(program);
    // A program seen for the first time inherits the area now on screen, so the view does not
    // jump. If program A was left at one zoom and B is new, B starts with A's zoom; later zooming
    // in B is filed under B, and going back to A restores A's own. The area is copied before
    // setArea() because applyNavigation() writes to the same map.
    VsNavigation::Area area = found != areas.end() ? found->second : navigation->getArea();
    navigation->setArea(area, true);
}

void VsKeyZonesController::update(CmObject* sender, int32_t message)
{
    if (sender == navigation) {
        applyNavigation();
        return;
    }
    // Only the kept view gets here, since a macro copy never has this page added as a dependent.
    // Both pointers are cleared together, which lets createControl() make a new view.
    if (message == kDestroyed && keyZonesControl && sender == keyZonesControl) {
        // The next view starts with this one's choice.
        VstSettingsGroup("keyzone").setInt("PatternFill", patternFill ? 1 : 0);
        keyZonesControl->removeDependent(this);
        keyZonesControl = nullptr;
        keyZonesView = nullptr;
        return;
    }
    switch (message) {
    case IVsEditor::kNotifySampleChanged:
        redraw();
        break;
    case IVsEditor::kNotifyProgramChanged: {
        redraw();
        takeProgramArea();
        VstSampler* sampler = editor ? editor->getSampler() : nullptr;
        locked = isLocked(sampler ? sampler->getFocusPatch() : nullptr);
        break;
    }
    case IVsEditor::kNotifySelectionChanged:
        // A changed selection only marks the control dirty; redrawZones() is left to sample and
        // program changes.
        if (keyZonesControl)
            keyZonesControl->setDirty(true);
        ++redraws;
        break;
    default:
        break;
    }
}

void VsKeyZonesController::applyNavigation()
{
    // Scale and visible part for the horizontal zoom levels 0 to 2. Each pair adds up to 1: level
    // 1 gives 0.6 and 0.4. A level outside the tables gets 1.0 and 0.0, which keeps the same sum.
    static const double kScale[3] = { 0.16, 0.6, 0.8 };
    static const double kVisible[3] = { 0.84, 0.4, 0.2 };
    const int32_t level = navigation->getHorizontalZoomLevel();
    const bool known = level >= 0 && level <= 2;
    navigation->scaleX = known ? kScale[level] : 1.0;
    navigation->setHorizontalFraction(known ? kVisible[level] : 0.0);
    // Read back after the scale and the horizontal fraction are set, so the view, the keyboard and
    // the stored area all get the same result.
    viewArea = navigation->getArea();
    navigation->setVerticalFraction(viewArea.zoomY);
    const NavigationState state { viewArea.x, viewArea.y, viewArea.zoomX, viewArea.zoomY };
    if (keyZonesView)
        keyZonesView->setNavigation(state);
    if (KeyboardViewBase* keyboard = editor ? editor->getKeyboard() : nullptr)
        keyboard->setNavigation(state);
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    // Filed under the program that has the focus now, which is where takeProgramArea() looks when
    // that program returns.
    if (VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr)
        areas[program] = viewArea;
}
