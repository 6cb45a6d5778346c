/*
 * Backs the tree in which a device's banks and presets are renamed and deleted. The constructor
 * works out whether editing starts on, and setEditable switches the flags that block renaming,
 * moving and cell edits to match. Edits go to the bank first; a refusal there leaves the tree as
 * it was. A rename is announced from the root node, a deletion reloads the parent entry.
 */
#include "player/devicesui/pdevicebankinformer.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewerbase.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/ppresetbank.h"

PDeviceBankInformer::PDeviceBankInformer(PDeviceNode* device)
    : PPresetInformerBase(device, 0)
{
    // One bank that cannot be renamed turns editing off for the whole device. No device means off,
    // a device without banks means on.
    bool all = device != nullptr;
    for (int32_t i = 0; device && i < device->countPresetBanks(); i++)
        if (PPresetBank* bank = device->getPresetBank(i); bank && !bank->canRename())
            all = false;
    setEditable(all);
}

void PDeviceBankInformer::setEditable(bool on)
{
    editable = on;
    setInformerFlags(kNoRename | kNoMove | kNoCellEdit, !on);
}

bool PDeviceBankInformer::canRename(CmObject*)
{
    return editable;
}

bool PDeviceBankInformer::renameObject(CmObject* object, const char* newName)
{
    if (!newName)
        return false;
    PPresetBank* changedBank = nullptr;
    if (auto* bank = cmCast<PPresetBank>(object)) {
        if (!bank->rename(newName))
            return false;
        changedBank = bank;
    } else if (auto* preset = cmCast<PBrowsePreset>(object)) {
        if (!preset->bank || !preset->bank->renamePreset(newName, preset->index))
            return false;
        // The entry holds its own copy of the name, which has to follow the bank's.
        preset->name.assign(newName);
        changedBank = preset->bank;
    } else {
        return false;
    }
    FNode* top = changedBank;
    while (top->getParent())
        top = top->getParent();
    top->changed(kChanged);
    return true;
}

int32_t PDeviceBankInformer::deleteEntries(CmContainer& entries)
{
    if (!editable || entries.isEmpty())
        return -1;
    GTreeEntry* parent = nullptr;
    bool first = true;
    CmLinkedList presets;
    presets.ownership = CmContainer::kTakesOver;
    PPresetBank* bank = nullptr;
    CmIterator* it = entries.newIterator();
    bool sameParent = true;
    while (!it->isDone()) {
        auto* entry = cmCast<GTreeEntry>(it->next());
        if (!entry)
            continue;
        if (first) {
            parent = entry->getParentEntry();
            first = false;
        } else if (entry->getParentEntry() != parent) {
            sameParent = false;
            break;
        }
        auto* preset = cmCast<PBrowsePreset>(entry->getObject());
        // Presets that cannot be removed are passed over: of three selected with one locked, two
        // go and the result is 1. The entries share a parent, and removePresets is called on the
        // bank of the last preset taken.
        if (preset && preset->bank && preset->bank->canRemovePreset(preset->index))
            if (FAttributes* stored = preset->bank->getPreset(preset->index)) {
                presets.add(stored);
                bank = preset->bank;
            }
    }
    delete it;
    if (!sameParent || !bank || presets.isEmpty() || !bank->removePresets(presets))
        return -1;
    if (tree && parent)
        tree->reloadEntry(parent);
    return 1;
}
