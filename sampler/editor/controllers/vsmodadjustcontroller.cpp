/*
 * Edits how one modulation source acts on the focused zone: its offset, range, response function
 * and user curve. configure() takes a record of parameter numbers and loads the zone's settings
 * into the values; edits come back through update(), which writes them to the sampler at once. The
 * curve views work on the zone's own curve object, so after an edit there valueChanged() just
 * repaints the preview and has pushCurve() hand the curve on. The zone is looked up anew for each
 * action, and without one nothing is written.
 */
#include "sampler/editor/controllers/vsmodadjustcontroller.h"

#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/editor/controllers/vsmodulationcontroller.h"
#include "sampler/editor/controllers/vssoundeditorcontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vsmodulationpreset.h"
#include "sampler/model/vstsample.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

VsModAdjustController::VsModAdjustController(BriselEditor* editor)
    : VsEditorController(editor)
{
    // The preset curves belong to this controller, so one replaced with Option held lasts as long
    // as the controller does.
    for (int32_t k = 0; k < kCurvePresets; ++k) {
        curvePresets[k] = std::make_unique<XFadeEnvelope>(4);
        curvePresets[k]->setPreset(k);
    }
    addAliasValue(nullptr, kTagMidiCC, "midiCC");
    addIntDefValue(-100, 100, 0, this, kTagOffset, "amountOffset");
    addIntDefValue(0, 100, 100, this, kTagRange, "amountRange")->setValue(100);
    // The list index is the function's code. 0 to 9 are stored in the zone as index / 9; 10 is
    // kUserCurve, which switches the curve table on instead.
    const char* const functions[] = { "Linear", "Logarithmic Positive", "Logarithmic Negative", "Sine", "Triangle",
        "Pulse", "Saw Pulse", "Pulse 15/85", "Pulse 30/70", "Sine Complex", "User Defined", nullptr };
    addValue(new UStringListValue(functions), this, kTagFunction, "function");
    addBoolValue(this, kTagXFadeEdit, "xfadeEdit");
    addBoolValue(nullptr, kTagXFadeEnabled, "xfadeEnabled");
    char name[24];
    for (int32_t n = 1; n <= 12; ++n) {
        std::snprintf(name, sizeof name, "xfadePreset%d", int(n));
        // n from 1 to 12 gives tags 107 to 118, which update() turns back into preset index 0 to
        // 11. 119 is left for the close button.
        addBoolValue(this, 106 + n, name);
    }
    addBoolValue(this, kTagClose, "close");
}

VsModAdjustController::~VsModAdjustController()
{
    // The views may outlive this controller, so it takes itself off their dependents. Those
    // destroyed earlier were already set to null in update().
    for (CControl* view : { curveEditor, curvePreview })
        if (view)
            view->removeDependent(this);
    if (closeButton)
        closeButton->removeDependent(this);
}

void VsModAdjustController::markCurveViews()
{
    for (CControl* view : { curveEditor, curvePreview })
        if (view) {
            view->setDirty(true);
            view->invalidate();
        }
}

UView* VsModAdjustController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    VstSample* z = zone();
    XFadeEnvelope* curve = z && node ? z->getModCurve(record.curve, true) : nullptr;
    if (!curve)
        return nullptr;
    const bool preview = !std::strcmp(node->getName(), "XFadePreview");
    if (!preview && std::strcmp(node->getName(), "XFadeEditor"))
        return nullptr;
    // One view of each name at a time: a second request gets null until update() has seen the
    // first one destroyed.
    CControl*& slot = preview ? curvePreview : curveEditor;
    if (slot)
        return nullptr;
    EditorViewRequest request;
    request.rect = node->getRect();
    // The preview gets no listener and tag 0, so valueChanged() acts on the editor's changes
    // alone.
    request.listener = preview ? nullptr : this;
    request.tag = preview ? 0 : kTagCurveEditor;
    request.options = preview ? 1 : 0;
    request.curve = curve;
    slot = makeEditorView(node->getName(), request);
    if (slot)
        slot->addDependent(this);
    return slot;
}

UView* VsModAdjustController::viewCreated(UView* view, FViewNode* node)
{
    if (view && node && !std::strcmp(node->getName(), "close") && view->isKindOf("UControl")) {
        // A dialog built again brings a new button while the old one may still be held, so the old
        // dependency is dropped before the pointer is replaced.
        if (closeButton)
            closeButton->removeDependent(this);
        closeButton = static_cast<UControl*>(view);
        closeButton->addDependent(this);
        closeButton->setDefaultButton(true);
    }
    return view;
}

void VsModAdjustController::valueChanged(CControl* control)
{
    if (!control || control != curveEditor || control->getTag() != kTagCurveEditor)
        return;
    if (curvePreview) {
        curvePreview->setDirty(true);
        curvePreview->invalidate();
    }
    pushCurve();
}

// Null without an editor, a sampler or a current sample. A zone therefore proves that the editor
// and its sampler exist, which pushCurve() and update() rely on.
VstSample* VsModAdjustController::zone() const
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    return sampler ? sampler->getCurrentSample() : nullptr;
}

void VsModAdjustController::configure(const Record& r)
{
    record = r;
    VstSample* z = zone();
    // Without a zone everything but close is disabled, so an open dialog can still be left.
    for (int32_t i = 0; i < getCount(); ++i)
        if (auto* v = dynamic_cast<UValue*>(getValueAt(i)))
            v->setEnabled(z != nullptr || v->getTag() == kTagClose);
    // Controller parameter 68 points the alias at parameter value 196. A record with 0 detaches
    // it, or it would go on showing the previous source's controller.
    if (auto* cc = dynamic_cast<UAliasValue*>(UValueContainer::findValue("midiCC")))
        cc->setProxiedValue(record.controller > 0 && editor ? editor->findParameterValue(record.controller + 128)
                                                            : nullptr);
    if (UValue* offset = findValueByTag(kTagOffset))
        offset->setNormalized(z ? z->getParameter(record.offset) : 0.0f);
    if (UValue* range = findValueByTag(kTagRange))
        range->setNormalized(z ? z->getParameter(record.range) : 0.0f);
    // A stored 0.3333 gives 3.0 + 0.5, cut to 3, "Sine". An existing curve table overrides this
    // just below, so the stored function must be read first.
    setValueOf(kTagFunction, z ? int32_t(z->getParameter(record.function) * 9.0f + 0.5f) : 0);
    const bool curveOn = z && z->modCurveTableExists(record.curve);
    if (curveOn)
        setValueOf(kTagFunction, kUserCurve);
    // Must follow the loop above, which enables the edit button for any zone; here it is narrowed
    // to zones with a curve table.
    if (UValue* edit = findValueByTag(kTagXFadeEdit))
        edit->setEnabled(curveOn);
    setValueOf(kTagXFadeEnabled, curveOn ? 1 : 0);
}

bool VsModAdjustController::checkCondition(const char* condition)
{
    return condition && !std::strcmp(condition, "midiCC") && record.controller >= 1;
}

void VsModAdjustController::pushCurve()
{
    VstSample* z = zone();
    if (!z)
        return;
    // The curve goes out together with its table state, so callers have to set that state before
    // they push.
    editor->getSampler()->copyModCurveToZones(z->getModCurve(record.curve, true), record.curve,
        z->modCurveTableExists(record.curve));
}

namespace {

bool modAdjustRunCurveDialog(VsModAdjustController* page)
{
    UIWizard* wizard = UIWizard::getInstance();
    return wizard && wizard->runTemplateDialog("modulation:XFadeDialog", page, 0, "Crossfade", 8);
}

// Never null, because setCurveDialogRunner() turns null into the default; update() calls it
// unchecked. One runner serves every page.
VsModAdjustController::CurveDialogRunner gModAdjustCurveDialog = &modAdjustRunCurveDialog;

} // namespace

void VsModAdjustController::setCurveDialogRunner(CurveDialogRunner runner)
{
    gModAdjustCurveDialog = runner ? runner : &modAdjustRunCurveDialog;
}

void VsModAdjustController::update(CmObject* sender, int32_t message)
{
    if (message == kDestroyed) {
        // The sender is compared by address only. Clearing the pointer keeps a dead view from
        // being repainted and lets createControl() make a new one.
        if (sender && sender == curveEditor)
            curveEditor = nullptr;
        if (sender && sender == curvePreview)
            curvePreview = nullptr;
        if (sender && sender == closeButton)
            closeButton = nullptr;
        return;
    }
    if (message != kChanged || !sender || !sender->isKindOf("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    // Handled before the zone test, so the dialog can close when no zone is focused.
    if (value->getTag() == kTagClose) {
        // Every edit has taken effect already: closing is all that is left.
        if (value->getValue() && closeButton && closeButton->getWindow())
            closeButton->getWindow()->requestClose();
        setValueOf(kTagClose, 0);
        return;
    }
    VstSample* z = zone();
    if (!z)
        return;
    VstSampler* sampler = editor->getSampler();
    switch (value->getTag()) {
    case kTagOffset:
        sampler->setFocusPatchParameter(record.offset, value->getNormalized(), false);
        break;
    case kTagRange:
        sampler->setFocusPatchParameter(record.range, value->getNormalized(), false);
        break;
    case kTagFunction: {
        const int32_t v = value->getValue();
        XFadeEnvelope* curve = z->getModCurve(record.curve, true);
        // Choosing a built-in function discards the user curve: the zone's curve goes back to a
        // new envelope before it is pushed.
        if (curve && v != kUserCurve)
            curve->assign(XFadeEnvelope(4));
        z->setModCurveTable(record.curve, v == kUserCurve);
        pushCurve();
        if (UValue* edit = findValueByTag(kTagXFadeEdit))
            edit->setEnabled(v == kUserCurve);
        setValueOf(kTagXFadeEnabled, v == kUserCurve ? 1 : 0);
        // Index 3 is stored as 0.3333, while 10 would exceed 1. Choosing the user curve therefore
        // leaves the stored function as it was.
        if (v != kUserCurve)
            sampler->setFocusPatchParameter(record.function, float(v) / 9.0f, false);
        break;
    }
    case kTagXFadeEdit:
        // A button: the dialog runs while it is pressed, then it springs back.
        if (value->getValue()) {
            gModAdjustCurveDialog(this);
            value->setValue(0);
        }
        break;
    default: {
        // Tag 109 gives index 2. Tags outside 107 to 118 are ignored, and so is value 0, or the
        // reset below could apply the preset again.
        const int32_t k = value->getTag() - kTagPresetFirst;
        if (k < 0 || k >= kCurvePresets || !value->getValue())
            break;
        // Buttons: dark again at once.
        setValueOf(value->getTag(), 0);
        XFadeEnvelope* curve = z->getModCurve(record.curve, true);
        if (!curve)
            break;
        // Option keeps the zone's curve as the preset instead.
        if (gController && (gController->getKeyModifiers() & UKeyCode::kOption)) {
            curvePresets[k]->assign(*curve);
            break;
        }
        // The preset is copied into the zone's curve object rather than replacing it, because open
        // views hold its address. The table is switched on before the push, which reads that
        // state.
        curve->assign(*curvePresets[k]);
        z->setModCurveTable(record.curve, true);
        pushCurve();
        markCurveViews();
        break;
    }
    }
}
