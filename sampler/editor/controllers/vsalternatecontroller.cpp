#include "sampler/editor/controllers/vsalternatecontroller.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/views/uscrollview.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/cview.h"
#include "sampler/voicedata/alternate.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The row value names in the order findValue tests them.
const char* const kAlternateRowNames[] = { "stepIndex", "stepSelect", "stepName", "stepKeyswitch" };

bool alternateModifier(int32_t bit) { return gController && (gController->getKeyModifiers() & bit); }

} // namespace

VsAlternateController::VsAlternateController(BriselEditor* editor)
    : VsEditorController(editor)
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    addPushValue(this, kTagAddAutomatic, "addAutomatic");
    addPushValue(this, kTagAdd, "add");
    addPushValue(this, kTagRemove, "remove");
    addPushValue(this, kTagMoveUp, "moveUp");
    addPushValue(this, kTagMoveDown, "moveDown");
    addBoolValue(this, kTagRandomMode, "randomMode");
    addBoolValue(this, kTagUpMode, "upMode");
    addBoolValue(this, kTagDownMode, "downMode");
    addIntValue(0, 5000, this, kTagMinTime, "minTime");
    addValue(new VsKeyValue, this, kTagResetKey, "resetKey");
    addValue(new VsKeyValue, this, kTagStopKey, "stopKey");
    addValue(new VsKeyValue, this, kTagStartKey, "startKey");
    addValue(new VsKeyValue, this, kTagModeKey, "modeKey");
    addBoolValue(this, kTagStop, "stop");
    addBoolValue(this, kTagEnable, "enable");
    addBoolValue(this, kTagMode, "mode");
    addPushValue(this, kTagTest, "test");
    refresh();
}

VsAlternateController::~VsAlternateController()
{
    for (UScrollView*& list : lists)
        if (list) {
            list->removeDependent(this);
            list = nullptr;
        }
    rowValues.removeAll();
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
}

int32_t VsAlternateController::countRows() const
{
    for (UScrollView* list : lists)
        if (list && list->getClientView())
            return list->getClientView()->getSubviewCount();
    return 0;
}

Alternate* VsAlternateController::getModel(bool create)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    return program ? program->getAlternate(create) : nullptr;
}

int32_t VsAlternateController::keySwitchOf(const VstSample* zone)
{
    if (!zone)
        return -1;
    for (int32_t k = 0; k < 3; ++k)
        if (denormalizeToInt(zone->getParameter(218 + k), 0, 123) == 122)
            return denormalizeToInt(zone->getParameter(212 + k), 0, 127);
    return -1;
}

UValue* VsAlternateController::rowValue(const char* pattern, int32_t row, bool create)
{
    std::string name = pattern;
    const size_t at = name.find("%d");
    if (at != std::string::npos)
        name.replace(at, 2, std::to_string(row));
    if (CmObject* found = rowValues.findValue(name.c_str()))
        return static_cast<UValue*>(found);
    if (!create)
        return nullptr;
    if (name.find("stepIndex") != std::string::npos) {
        UValue* v = rowValues.addStringValue(nullptr, 0, name.c_str());
        static_cast<UStringValue*>(v)->setText(std::to_string(row).c_str());
        return v;
    }
    if (name.find("stepSelect") != std::string::npos)
        return rowValues.addBoolValue(this, kTagStepSelect + row, name.c_str());
    if (name.find("stepName") != std::string::npos)
        return rowValues.addStringValue(this, kTagStepName + row, name.c_str());
    if (name.find("stepKeyswitch") != std::string::npos)
        return rowValues.addValue(new VsKeyValue(0), this, kTagStepKeyswitch + row, name.c_str());
    return nullptr;
}

CmObject* VsAlternateController::findValue(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (rowNumber <= 0)
        return UValueContainer::findValue(name);
    for (const char* kind : kAlternateRowNames)
        if (std::strstr(name, kind))
            return rowValue(name, rowNumber, true);
    std::string resolved = name;
    const size_t at = resolved.find("%d");
    if (at != std::string::npos)
        resolved.replace(at, 2, std::to_string(rowNumber));
    if (CmObject* found = rowValues.findValue(resolved.c_str()))
        return found;
    return UValueContainer::findValue(name);
}

void VsAlternateController::refresh()
{
    Alternate* model = getModel(false);
    const bool any = model && model->getCount() > 0;
    for (int32_t i = 0; i < getCount(); ++i)
        if (auto* v = static_cast<UValue*>(getValueAt(i)))
            v->setEnabled(any || v->getTag() == kTagAddAutomatic || v->getTag() == kTagAdd);
    if (!model)
        return;
    setValueOf(kTagDownMode, model->getMode() == 0 ? 1 : 0);
    setValueOf(kTagUpMode, model->getMode() == 1 ? 1 : 0);
    setValueOf(kTagRandomMode, model->getMode() == 2 ? 1 : 0);
    setValueOf(kTagMinTime, model->getMinTime());
    setValueOf(kTagResetKey, model->resetKey.load());
    setValueOf(kTagStopKey, model->stopKey.load());
    setValueOf(kTagStartKey, model->startKey.load());
    setValueOf(kTagModeKey, model->modeKey.load());
    setValueOf(kTagEnable, model->isEnabled() ? 1 : 0);
    setValueOf(kTagStop, model->isStopped() ? 1 : 0);
    setValueOf(kTagMode, model->isPerKey() ? 1 : 0);
    for (int32_t i = 0; i < model->getCount(); ++i) {
        Alternate::Step* step = model->getStep(i);
        if (!step)
            continue;
        rowNumber = i + 1;
        static_cast<UStringValue*>(rowValue("stepName%d", rowNumber, true))->setText(step->name.c_str());
        rowValue("stepKeyswitch%d", rowNumber, true)->setValue(step->value);
        rowValue("stepSelect%d", rowNumber, true)->setValue(i == selectedStep ? 1 : 0);
    }
    rowNumber = 0;
}

void VsAlternateController::rebuildRows()
{
    if (!lists[0] && !lists[1])
        return;
    for (UScrollView* list : lists)
        if (list && list->getClientView())
            list->getClientView()->removeAllViews();
    rowValues.removeAll();
    Alternate* model = getModel(false);
    int32_t built = 0;
    int32_t rowHeight = 0;
    for (int32_t i = 0; model && i < model->getCount(); ++i) {
        rowNumber = i + 1;
        for (UScrollView* list : lists) {
            UView* column = list ? list->getClientView() : nullptr;
            if (!column)
                continue;
            if (UView* row = UIWizard::getInstance()->createView("alternate:slot", this, nullptr)) {
                rowHeight = row->getFrame().getHeight();
                column->addView(row);
                ++built;
            }
        }
    }
    rowNumber = 0;
    for (UScrollView* list : lists)
        if (list && list->getClientView()) {
            if (built > 0)
                list->setVScrollPosition(selectedStep * rowHeight);
            list->getClientView()->sizeToFit(0, 0);
        }
}

UView* VsAlternateController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    if (!node || std::strcmp(node->getName(), "alternateSlots") != 0)
        return nullptr;
    UScrollView** free = !lists[0] ? &lists[0] : !lists[1] ? &lists[1] : nullptr;
    if (!free)
        return nullptr;
    const URect r = node->getRect();
    auto* column = new URowColumn(FTypes::Rect(0, 0, r.getWidth(), r.getHeight()), 2);
    auto* list = new UScrollView(r, 2, column);
    list->addDependent(this);
    *free = list;
    rebuildRows();
    refresh();
    return list;
}

void VsAlternateController::selectModelStep(Alternate* model, int32_t index)
{
    if (!model || index < 0 || index >= model->getCount())
        return;
    if (Alternate::Step* step = model->getStep(index))
        model->selectByKeySwitch(step->value);
}

void VsAlternateController::scanFolder(VstSamplerPatch* folder, Alternate* model, bool& counted)
{
    bool firstForFolder = true;
    for (int32_t i = 0; i < folder->getSampleCount(); ++i) {
        VstSample* zone = folder->getSample(i);
        const int32_t key = keySwitchOf(zone);
        if (key < 0)
            continue;
        counted = true;
        bool exists = false;
        for (int32_t s = 0; s < model->getCount() && !exists; ++s)
            if (model->getStep(s) && model->getStep(s)->value == key) {
                model->selectByKeySwitch(key);
                exists = true;
            }
        if (exists)
            continue;
        char name[64] = {};
        if (firstForFolder)
            std::snprintf(name, sizeof name, "%s", folder->name());
        else
            zone->getName(name);
        model->addStep(name, int16_t(key));
        firstForFolder = false;
    }
    for (int32_t c = 0; c < folder->getChildCount(); ++c)
        if (VstSamplerPatch* child = folder->getChild(c))
            scanFolder(child, model, counted);
}

bool VsAlternateController::addAutomatic(VstSamplerPatch* program, Alternate* model)
{
    if (!program || !model)
        return false;
    bool counted = false;
    for (int32_t c = 0; c < program->getChildCount(); ++c)
        if (VstSamplerPatch* folder = program->getChild(c))
            scanFolder(folder, model, counted);
    return counted;
}

void VsAlternateController::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    if (editor && sender == static_cast<UPluginEditor*>(editor)) {
        if (message == IVsEditor::kNotifyProgramChanged) {
            rebuildRows();
            refresh();
        }
        return;
    }
    for (UScrollView*& list : lists)
        if (list && sender == list && message == kDestroyed) {
            list->removeDependent(this);
            list = nullptr;
            if (!lists[0] && !lists[1])
                rowValues.removeAll();
            return;
        }
    if (message != kChanged || !sender->isKindOf("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    if (rowValues.indexOf(value) >= 0)
        rowValueEdited(value);
    else if (indexOf(value) >= 0)
        valueEdited(value);
}

void VsAlternateController::valueEdited(UValue* value)
{
    const int32_t tag = value->getTag();
    const bool on = value->getValue() > 0;
    Alternate* model = getModel(false);
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    switch (tag) {
    case kTagAddAutomatic:
        if (!on || !program)
            break;
        model = getModel(true);
        if (addAutomatic(program, model)) {
            selectedStep = model->getCurrent();
            setValueNotifyOf(kTagEnable, 1);
            rebuildRows();
        } else {
            UAlert::show("Nothing to add. Please check that you have folders with assigned 'KeySwitch' (Plexor).");
        }
        break;
    case kTagAdd: {
        if (!on || !program)
            break;
        model = getModel(true);
        if (!model)
            break;
        const int32_t count = model->getCount();
        int32_t key = count > 0 && model->getStep(count - 1) ? model->getStep(count - 1)->value + 1 : 0;
        char name[64];
        VstSamplerPatch* folder = nullptr;
        for (int32_t c = 0; c < program->getChildCount() && !folder; ++c)
            if (VstSamplerPatch* child = program->getChild(c))
                if (child->getFirstSelectedSample(true))
                    folder = child;
        if (folder) {
            std::snprintf(name, sizeof name, "%s", folder->name());
            const int32_t found = keySwitchOf(folder->getFirstSample(false));
            if (found >= 0)
                key = found;
        } else {
            std::snprintf(name, sizeof name, "Default_%d", int(count + 1));
        }
        model->addStep(name, int16_t(key));
        selectedStep = model->getCount() - 1;
        selectModelStep(model, selectedStep);
        rebuildRows();
        break;
    }
    case kTagRemove:
    case kTagMoveUp:
    case kTagMoveDown: {
        if (!on || !model)
            break;
        const bool command = alternateModifier(UKeyCode::kCommand);
        const int32_t count = model->getCount();
        if (tag == kTagRemove) {
            if (command)
                model->removeAll();
            else if (selectedStep >= 0 && selectedStep < count)
                model->removeStep(selectedStep, true);
        } else if (tag == kTagMoveUp) {
            if (selectedStep <= 0 || selectedStep >= count)
                break;
            const int32_t to = command ? 0 : selectedStep - 1;
            model->moveStep(selectedStep, to);
            selectModelStep(model, to);
        } else {
            if (selectedStep < 0 || selectedStep >= count - 1)
                break;
            const int32_t to = command ? count - 1 : selectedStep + 1;
            model->moveStep(selectedStep, to);
            selectModelStep(model, to);
        }
        selectedStep = model->getCurrent();
        rebuildRows();
        break;
    }
    case kTagDownMode:
    case kTagUpMode:
    case kTagRandomMode:
        if (on && model)
            model->setMode(tag - kTagDownMode);
        value->setValue(1);
        break;
    case kTagMinTime:
        if (model)
            model->setMinTime(value->getValue());
        break;
    case kTagResetKey:
        if (model)
            model->resetKey = int16_t(value->getValue());
        break;
    case kTagStopKey:
        if (model)
            model->stopKey = int16_t(value->getValue());
        break;
    case kTagStartKey:
        if (model)
            model->startKey = int16_t(value->getValue());
        break;
    case kTagModeKey:
        if (model)
            model->modeKey = int16_t(value->getValue());
        break;
    case kTagEnable:
        if (model)
            model->setEnabled(on);
        break;
    case kTagStop:
        if (model)
            model->setStopped(on);
        break;
    case kTagMode:
        if (model)
            model->setPerKey(on);
        break;
    case kTagTest:
        if (on && model) {
            model->advance(0);
            selectedStep = model->getCurrent();
        }
        value->setValue(0);
        // The idle pass shows the new step.
        return;
    default:
        break;
    }
    refresh();
}

void VsAlternateController::rowValueEdited(UValue* value)
{
    Alternate* model = getModel(false);
    if (!model)
        return;
    const int32_t tag = value->getTag();
    int32_t index = -1;
    if (tag >= kTagStepKeyswitch) {
        index = tag - kTagStepKeyswitch - 1;
        if (Alternate::Step* step = model->getStep(index))
            step->value = int16_t(value->getValue());
    } else if (tag >= kTagStepName) {
        index = tag - kTagStepName - 1;
        if (Alternate::Step* step = model->getStep(index)) {
            FTypes::String text;
            value->toString(text);
            model->setStepName(step, text.text());
        }
    } else if (tag >= kTagStepSelect) {
        if (value->getValue() > 0)
            index = tag - kTagStepSelect - 1;
    }
    if (index >= 0)
        selectedStep = index;
    if (selectedStep >= 0 && selectedStep < model->getCount())
        selectModelStep(model, selectedStep);
    selectedStep = model->getCurrent();
    refresh();
}

int32_t VsAlternateController::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        Alternate* model = getModel(false);
        if ((lists[0] || lists[1]) && model) {
            setValueOf(kTagStop, model->isStopped() ? 1 : 0);
            selectedStep = model->getCurrent();
            for (int32_t i = 0; i < model->getCount(); ++i)
                if (UValue* select = rowValue("stepSelect%d", i + 1, false))
                    select->setValue(i == selectedStep ? 1 : 0);
        }
        return 0;
    }
    return VsEditorController::receiveMessage(message);
}
