/*
 * Links eight envelope knobs and a quick-settings menu to the sampler and the editor. A changed
 * value arrives in update(), which either carries out the chosen menu item or writes the knob to
 * the focus program and reports it to the editor. In the other direction, refreshOptions() and
 * refreshEnvelopes() read the current state back into the menu and knobs, on a sample change or on
 * request by message. The pushing flag keeps a knob's own edit from triggering such a refresh.
 */
#include "sampler/editor/controllers/vsmacrocontroller.h"

#include "framework/core/fmessage.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uintvalue.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"

#include <cmath>

namespace {

struct MacroItem
{
    const char* title;
    int32_t tag;
};

// Tags must agree with the kItem constants, and the streaming tags 7 to 11 must stay consecutive
// because optionChosen() turns them into an array index. The separators share tag 0 with "High
// Quality", so code that goes by tag has to skip them.
const MacroItem kMacroItems[] = {
    { "High Quality", 0 },
    { "Mid Quality", 1 },
    { "Low Quality", 2 },
    { "~-~", 0 },
    { "Edit Absolute", 4 },
    { "Edit Relative", 5 },
    { "~-~", 0 },
    { "High Disk Streaming", 7 },
    { "Mid Disk Streaming", 8 },
    { "Low Disk Streaming", 9 },
    { "Very Low Disk Streaming", 10 },
    { "Very Very Low Disk Streaming", 11 },
};

struct MacroKnob
{
    const char* name;
    int32_t defaultValue;
    int32_t parameter;
};

// Order matters: row i belongs to the knob with tag kTagEnvFirst + i. Tag 3, for example, is row
// 2, "DCFEnv3", and so parameter 241.
const MacroKnob kMacroKnobs[8] = {
    { "DCFEnv1", 0, 138 }, { "DCFEnv2", 66, 139 }, { "DCFEnv3", 100, 241 }, { "DCFEnv4", 10, 242 },
    { "DCAEnv1", 0, 154 }, { "DCAEnv2", 66, 155 }, { "DCAEnv3", 100, 239 }, { "DCAEnv4", 10, 240 },
};

// An envelope knob: its target hears "BeginEdit" and "EndEdit" around a drag.
class VsMacroKnobValue : public UIntDefValue
{
public:
    explicit VsMacroKnobValue(int32_t defaultValue)
        : UIntDefValue(0, 100, defaultValue)
    {
        setFlag(kEditMessages, true);
    }
};

} // namespace

VsMacroController::VsMacroController(BriselEditor* editor)
    : VsEditorController(editor)
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    auto* menu = new UMenu;
    for (const MacroItem& item : kMacroItems)
        menu->addItem(item.title, item.tag);
    addValue(new UMenuValue(menu, true), this, kTagOptions, "options")->setValue(0);
    // The menu value still needs the menu after this: refreshOptions() fetches it from there.
    // Values must be added before their refresh call, which finds them by tag.
    menu->release();
    refreshOptions();
    for (int32_t i = 0; i < 8; ++i)
        addValue(new VsMacroKnobValue(kMacroKnobs[i].defaultValue), this, kTagEnvFirst + i, kMacroKnobs[i].name);
    refreshEnvelopes();
}

VsMacroController::~VsMacroController()
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
}

int32_t VsMacroController::parameterOf(int32_t tag)
{
    // Gives -1 for other tags, the options menu's 0 included; update() relies on that to ignore
    // them.
    return tag >= kTagEnvFirst && tag <= kTagEnvLast ? kMacroKnobs[tag - kTagEnvFirst].parameter : -1;
}

UMenu* VsMacroController::getOptionsMenu() const
{
    auto* value = static_cast<UMenuValue*>(const_cast<VsMacroController*>(this)->findValueByTag(kTagOptions));
    return value ? value->getMenuObject() : nullptr;
}

void VsMacroController::refreshOptions()
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    UMenu* menu = getOptionsMenu();
    if (!menu)
        return;
    const float q = sampler ? sampler->getRenderQuality() : 1.0f;
    // Sorts a quality into three steps: 0.7 counts as mid and 0.25 as low. The values
    // optionChosen() writes, 1.0, 0.5 and 0.25, each land on their own item. Without a sampler,
    // high is shown.
    const int32_t quality = q >= 1.0f ? kItemHighQuality : q >= 0.5f ? kItemMidQuality : kItemLowQuality;
    // Also unchecks the edit-mode and streaming items, as their tags never equal a quality tag.
    // The edit-mode checks therefore have to be set after this loop.
    for (int32_t i = 0; i < menu->countItems(); ++i)
        if (UMenuItem* item = menu->getItem(i))
            if (!item->isSeparator())
                item->setChecked(item->getTag() == quality);
    // The value always returns to the quality item. After "Edit Relative" is picked it holds 5 for
    // a moment and then goes back to 0, 1 or 2.
    setValueOf(kTagOptions, quality);
    const bool relative = editor && editor->getEditorValues().getValueOf(BriselEditor::kTagRelativeEditMode) > 0;
    if (UMenuItem* item = menu->findItemByTag(kItemEditAbsolute))
        item->setChecked(!relative);
    if (UMenuItem* item = menu->findItemByTag(kItemEditRelative))
        item->setChecked(relative);
    if (auto* value = static_cast<UMenuValue*>(findValueByTag(kTagOptions)))
        value->updateRange();
}

void VsMacroController::refreshEnvelopes()
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    for (int32_t tag = kTagEnvFirst; tag <= kTagEnvLast; ++tag) {
        UValue* v = findValueByTag(tag);
        if (!v)
            continue;
        // Without a current zone the knobs are disabled and keep their last positions.
        v->setEnabled(zone != nullptr);
        if (zone)
            v->setNormalized(zone->getParameter(parameterOf(tag)));
    }
}

void VsMacroController::optionChosen(int32_t tag)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    // Indexed by tag minus kItemHighStreaming: "Low Disk Streaming" has tag 9, so index 2 and a
    // preload of 2.0.
    static const float kPreloads[] = { 0.5f, 1.0f, 2.0f, 5.0f, 10.0f };
    switch (tag) {
    case kItemHighQuality:
    case kItemMidQuality:
    case kItemLowQuality:
        if (sampler)
            sampler->setRenderQuality(tag == kItemHighQuality ? 1.0f : tag == kItemMidQuality ? 0.5f : 0.25f);
        break;
    case kItemEditAbsolute:
    case kItemEditRelative:
        if (editor)
            editor->getEditorValues().setValueNotifyOf(BriselEditor::kTagRelativeEditMode,
                                                       tag == kItemEditRelative ? 1 : 0);
        break;
    default:
        // The preload belongs to the options page, so its value is looked up by name and its kind
        // checked before the cast. If the page or the value is not found, the choice has no
        // effect.
        if (tag >= kItemHighStreaming && tag <= kItemVeryVeryLowStreaming && editor)
            if (IController* options = editor->findController("options"))
                if (CmObject* found = options->findValue("ramPreload"))
                    if (found->isKindOf("UFloatValue")) {
                        auto* preload = static_cast<UFloatValue*>(found);
                        preload->setFloatValue(kPreloads[tag - kItemHighStreaming]);
                        // Setting the value is followed by an explicit notification so that its
                        // target acts on the new preload.
                        preload->notifyTarget();
                    }
        break;
    }
}

void VsMacroController::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    if (editor && sender == static_cast<UPluginEditor*>(editor)) {
        if (message == IVsEditor::kNotifySampleChanged)
            refreshEnvelopes();
        return;
    }
    // Lets through only changes of values this page holds; messages from other senders end here.
    if (message != kChanged || !sender->isKindOf("UValue") || indexOf(sender) < 0)
        return;
    auto* value = static_cast<UValue*>(sender);
    const int32_t tag = value->getTag();
    if (tag == kTagOptions) {
        // The menu value holds the chosen item's tag, not its position. The refresh afterwards
        // moves the check marks to the state that really resulted.
        optionChosen(value->getValue());
        refreshOptions();
        return;
    }
    const int32_t p = parameterOf(tag);
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    // A zone can only have come through the editor and its sampler, so both are known to exist
    // below this point.
    if (p < 0 || !zone)
        return;
    const float x = value->getNormalized();
    // A knob that already matches the zone, as after refreshEnvelopes(), ends here, so showing a
    // value does not write it again.
    if (x == zone->getParameter(p))
        return;
    sampler->setFocusPatchParameter(p, x, false);
    // If the editor answers with "updateEnvelopes" during the call, receiveMessage() skips the
    // refresh and the knob in use is not set again. The editor's number is the zone parameter plus
    // 128: 138 is reported as 266.
    pushing = true;
    editor->parameterChanged(p + 128, x);
    pushing = false;
}

int32_t VsMacroController::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    // Brackets a knob drag as one edit in the sampler. The message counts as handled even without
    // a sampler; one without a "Value" object goes on to the base class.
    if ((message->isName("BeginEdit") || message->isName("EndEdit")) && message->getObject("Value")) {
        if (VstSampler* sampler = editor ? editor->getSampler() : nullptr) {
            if (message->isName("BeginEdit"))
                sampler->beginEdit(0);
            else
                sampler->endEdit(0);
        }
        return 1;
    }
    if (message->isName("updateEnvelopes")) {
        if (!pushing)
            refreshEnvelopes();
        return 1;
    }
    if (message->isName("updateOptions")) {
        refreshOptions();
        return 1;
    }
    return VsEditorController::receiveMessage(message);
}
