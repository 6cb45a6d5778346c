/*
 * Collects the options of an import in a set of tagged values and reports them once the modal loop
 * has ended. The constructor creates the values with their defaults, lists the program slots and
 * then lays the stored check boxes over the defaults. While the dialog runs, each value notice
 * arrives in update(), which keeps the placement modes exclusive and records how the dialog was
 * left. The destructor stores the check boxes, so the settings are written on release and not when
 * "ok" is pressed.
 */
#include "sampler/editor/controllers/vstimportdialog.h"

#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "sampler/editor/controllers/vstimportdialogs.h"
#include "sampler/editor/controllers/vstimportdialogsshared.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"
#include "sampler/model/vstsamplerpatch.h"

#include <cstdio>

namespace {

// These names serve both as value names and as settings keys, so renaming one loses its stored
// state. The target slot is not among them and is not remembered.
const char* const kImportDialogChecks[] = { "merge",         "insertAtTarget", "useEmpty", "createFolders",
                                            "createDirectories", "shareSamples", "createFXP" };

} // namespace

VstImportDialog::VstImportDialog(VstSampler* sampler, const char* templateName)
    : UDialogController(templateName, nullptr)
    , sampler(sampler)
{
    values.addBoolValue(this, kOk, "ok");
    values.addBoolValue(this, kCancel, "cancel");
    values.addBoolValue(this, kMerge, "merge")->setValue(1);
    auto* target = new UStringListValue;
    values.addValue(target, this, kTarget, "target");
    values.addBoolValue(this, kInsertAtTarget, "insertAtTarget");
    values.addBoolValue(this, kUseEmpty, "useEmpty");
    values.addBoolValue(this, kCreateFolders, "createFolders");
    values.addBoolValue(this, kCreateDirectories, "createDirectories")->setValue(1);
    values.addBoolValue(this, kShareSamples, "shareSamples")->setValue(1);
    values.addBoolValue(this, kCreateFXP, "createFXP")->setValue(1);

    for (int32_t slot = 0; slot < VstSampler::kProgramSlots; ++slot) {
        char name[VstSamplerPatch::kNameSize] = {};
        // A slot without a program, or a null sampler, leaves the name empty, but the entry is
        // still added so that the list index stays equal to the slot number.
        if (VstSamplerPatch* program = sampler ? sampler->getProgramSlot(slot) : nullptr)
            program->getName(name);
        char entry[VstSamplerPatch::kNameSize + 16];
        // Slot numbers are shown from 1: slot 0 reads "01. " plus the name, slot 127 "128. " plus
        // the name. The 16 extra bytes hold that prefix.
        std::snprintf(entry, sizeof entry, "%02d. %s", int(slot + 1), name);
        target->addString(entry);
    }
    if (sampler)
        selectTarget(sampler->getFocusPatch());

    VstSettingsGroup stored("VstImportDialog");
    for (const char* name : kImportDialogChecks) {
        // A check box with no stored setting keeps the default given above.
        int32_t on = 0;
        if (stored.getInt(name, on))
            values.setValueOf(name, on > 0 ? 1 : 0);
    }
}

VstImportDialog::~VstImportDialog()
{
    // A dialog that was never run counts as cancelled too, so it leaves the stored settings alone.
    if (isCancelled())
        return;
    VstSettingsGroup stored("VstImportDialog");
    for (const char* name : kImportDialogChecks)
        stored.setInt(name, values.getValueOf(name) > 0 ? 1 : 0);
}

bool VstImportDialog::run(const char* title)
{
    if (vstHasDialogTemplate(templateName))
        createDialog(importdialogs::kImportDialogStyle, title);
    return !isCancelled();
}

void VstImportDialog::selectTarget(VstSamplerPatch* patch)
{
    if (!sampler || !patch)
        return;
    // Compares pointers, not names; a patch found in no slot leaves the target unchanged.
    for (int32_t slot = 0; slot < VstSampler::kProgramSlots; ++slot)
        if (sampler->getProgramSlot(slot) == patch) {
            values.setValueOf(kTarget, slot);
            return;
        }
}

int32_t VstImportDialog::getImportMode()
{
    // The order decides if several are on: merge wins over insert, and insert over empty programs.
    if (isOn(kMerge))
        return 1;
    if (isOn(kInsertAtTarget))
        return 2;
    if (isOn(kUseEmpty))
        return 3;
    return 0;
}

int32_t VstImportDialog::getTargetSlot() { return values.getValueOf(kTarget); }

// Only "ok" confirms: Escape and the close box end the modal loop without
// touching either value.
bool VstImportDialog::isCancelled() { return !confirmed; }

bool VstImportDialog::isOn(int32_t tag) { return values.getValueOf(tag) > 0; }

CmObject* VstImportDialog::findValue(const char* name, int32_t) { return values.findValue(name); }

void VstImportDialog::update(CmObject* sender, int32_t message)
{
    // Senders that are not values belong to the base class.
    auto* value = cmCast<UValue>(sender);
    if (!value) {
        UDialogController::update(sender, message);
        return;
    }
    const int32_t tag = value->getTag();
    if (tag < 0)
        return;
    if (tag == kOk || tag == kCancel) {
        // A push button falls back to 0 after its notice: what was pressed stays.
        if (value->getValue() > 0) {
            confirmed = tag == kOk;
            closeDialog(value);
        }
        return;
    }
    // Only switching a mode on clears the other two. Switching the active one off leaves none on,
    // and getImportMode() then gives 0.
    if ((tag == kMerge || tag == kInsertAtTarget || tag == kUseEmpty) && value->getValue() > 0)
        for (int32_t other : { kMerge, kInsertAtTarget, kUseEmpty })
            if (other != tag)
                values.setValueOf(other, 0);
}
