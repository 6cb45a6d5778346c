/*
 * Edits one entry of a VsUserParamSet in place: a change of a dialog value arrives in update(),
 * which writes it straight to the set. The constructor builds the folder menu and the list of
 * paths in step, so a menu tag minus kFolderBase is an index into that list. refresh() goes the
 * other way and shows the stored path in the text and the menu. The curve view is made when the
 * template asks for it, and presets copy curves into and out of the same entry.
 */
#include "sampler/editor/controllers/parameditcontroller.h"

#include "framework/gui/description/fviewnode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cstring>

// Both ends of a quick control's curve stay at the corners.
constexpr int32_t kParamCurveEditorOptions = 2;

ParamEditController::ParamEditController(VsUserParamSet* s, int32_t q, VstSamplerPatch* p)
    : set(s)
    , control(q)
    , program(p)
{
    presets = new CPresetController(&CPresetStore::instance(), CPresetStore::kQuickControlCurves, this, 0);
    addStringValue(this, kTagUrl, "patchUrl");
    char name[256] = {};
    if (program)
        program->getName(name);
    // The program's own name goes in as the first path, so index 0 stands for the whole program.
    folderMenu = new UMenu(name);
    collectFolders(folderMenu, program, name);
    addValue(new UMenuValue(folderMenu, true), this, kTagFolder, "patchSelect");
    refresh();
    UValue* mode = addValue(new VsParamModeValue, this, kTagMode, "paramMode");
    const VsUserParamSet::Control& e = set->getControl(control);
    // The mode can be changed for targets 0 to 256 only. It sits in the high byte of kind: 2 shows
    // as 1, anything else as 0, so a kind of 0x0205 starts the value at 1.
    mode->setEnabled(e.target >= 0 && e.target < 257);
    mode->setValue(((e.kind >> 8) & 0xFF) == 2 ? 1 : 0);
    addBoolValue(this, kTagClose, "close");
}

ParamEditController::~ParamEditController()
{
    // A pointer still set here means the view is alive, so it must stop reporting to this object
    // before the object goes.
    if (curveEditor)
        curveEditor->removeDependent(this);
    if (closeButton)
        closeButton->release();
    // The folder value was built on folderMenu, so the values are removed before the menu is
    // released.
    removeAll();
    folderMenu->release();
    presets->decRef();
}

// Walks the tree depth first. The tag is taken from the size of urls just before the push, which
// keeps item and path on one index. With two childless folders A and B, the program's "All" gets
// 1000, A's gets 1001 and B's 1002. A folder without children holds just its "All".
void ParamEditController::collectFolders(UMenu* menu, VstSamplerPatch* folder, const char* url)
{
    menu->addItem("All", kFolderBase + int32_t(urls.size()));
    urls.push_back(url ? url : "");
    if (!folder || folder->getChildCount() <= 0)
        return;
    menu->addItem("~-~");
    for (int32_t c = 0; c < folder->getChildCount(); ++c) {
        VstSamplerPatch* child = folder->getChild(c);
        if (!child)
            continue;
        char name[256] = {};
        child->getName(name);
        VstPath path;
        child->getPathNames(path);
        auto* sub = new UMenu(name);
        collectFolders(sub, child, path.getCString());
        menu->appendMenuItem(sub);
    }
}

void ParamEditController::refresh()
{
    const VsUserParamSet::Control& e = set->getControl(control);
    char name[256] = {};
    if (program)
        program->getName(name);
    // An empty stored path means the program itself, which is shown by its name.
    const char* shown = e.path[0] ? e.path.c_str() : name;
    if (auto* url = static_cast<UStringValue*>(findValueByTag(kTagUrl))) {
        url->setText(shown);
        url->changed(kChanged);
    }
    // A path that matches no collected folder leaves the menu on the program's entry.
    int32_t chosen = kFolderBase;
    for (size_t i = 0; i < urls.size(); ++i)
        if (urls[i] == shown) {
            chosen = kFolderBase + int32_t(i);
            break;
        }
    setValueOf(kTagFolder, chosen);
}

void ParamEditController::update(CmObject* sender, int32_t message)
{
    // Forgetting the view keeps the destructor and handlePreset() off a dead pointer, and lets
    // createControl() make a new one.
    if (message == kDestroyed && sender && sender == curveEditor) {
        curveEditor = nullptr;
        return;
    }
    if (message != kChanged || !sender || !sender->isKindOf("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    const int32_t v = value->getValue();
    if (value->getTag() == kTagFolder) {
        // A tag that belongs to no folder gives an index outside the list and is ignored.
        const int32_t i = v - kFolderBase;
        if (i < 0 || i >= int32_t(urls.size()))
            return;
        char name[256] = {};
        if (program)
            program->getName(name);
        // The program's entry is stored as an empty path, the form refresh() turns back into the
        // name.
        set->setPath(control, urls[size_t(i)] == name ? "" : urls[size_t(i)].c_str());
        if (program)
            program->bindQuickControls();
        refresh();
    } else if (value->getTag() == kTagMode) {
        const int16_t kind = set->getControl(control).kind;
        // Replaces the high byte alone and keeps the low one: 0x0103 with v = 1 becomes 0x0203,
        // and v = 0 takes it back to 0x0103.
        set->setKind(control, int16_t((kind & 0xFF) | ((v == 1 ? 2 : 1) << 8)));
    } else if (value->getTag() == kTagClose && v) {
        // Every edit has taken effect already: closing is all that is left.
        if (UWindow* window = closeButton ? closeButton->getWindow() : nullptr)
            window->requestClose();
    }
}

UView* ParamEditController::viewCreated(UView* view, FViewNode* node)
{
    if (view && node && !closeButton && !std::strcmp(node->getName(), "close") && view->isKindOf("UControl")) {
        closeButton = static_cast<UControl*>(view);
        // The reference keeps the button valid for update(), which finds the window to close
        // through it.
        closeButton->incRef();
        closeButton->setDefaultButton(true);
    }
    return view;
}

IController* ParamEditController::getController(const char* name)
{
    return name && !std::strcmp(name, "presets") ? presets : nullptr;
}

UView* ParamEditController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    if (!node || curveEditor || std::strcmp(node->getName(), "XFadeEditor"))
        return nullptr;
    EditorViewRequest request;
    request.rect = node->getRect();
    request.options = kParamCurveEditorOptions;
    // The request points at the entry's own curve, the one handlePreset() overwrites.
    request.curve = set->getCurve(control, true);
    CControl* view = makeEditorView("XFadeEditor", request);
    if (!view)
        return nullptr;
    curveEditor = view;
    view->addDependent(this);
    return view;
}

bool ParamEditController::handlePreset(int32_t code, CPresetItem* item, int32_t userValue)
{
    (void)userValue;
    if (code == kStorePreset && item) {
        // The preset gets a copy, so later edits of the control do not change it.
        auto* curve = new VsParamCurve;
        curve->assign(*set->getCurve(control, true));
        item->setObject(curve);
        return true;
    }
    if (code == kApplyPreset) {
        // An item without a curve gives null here, and the entry keeps the curve it has.
        auto* curve = item ? dynamic_cast<XFadeEnvelope*>(item->getObject()) : nullptr;
        if (!curve)
            return false;
        set->getCurve(control, true)->assign(*curve);
        // The curve was changed behind the view's back, so the view has to be told to redraw.
        if (curveEditor) {
            curveEditor->setDirty(true);
            curveEditor->invalidate();
        }
        return true;
    }
    return false;
}
