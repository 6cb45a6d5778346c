#include "sampler/editor/controllers/vstimportdialogs.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"
#include "sampler/model/vstsamplerpatch.h"

#include <cstdio>

namespace {

// Modal dialogs of the editor run with this window style.
constexpr int32_t kImportDialogStyle = 8192;

const char* const kImportDialogChecks[] = { "merge",         "insertAtTarget", "useEmpty", "createFolders",
                                            "createDirectories", "shareSamples", "createFXP" };

const char* const kMappingNotes[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", nullptr };
const char* const kMappingOctaves[] = { "-2", "-1", "0", "1", "2", "3", "4", "5", "6", "7", "8", nullptr };
const char* const kMappingModeNames[] = { "chroma", "noteName", "noteNumber", "whiteKeys",
                                          "blackKeys", "stack", "velocity" };

bool mappingIsBlackKey(int32_t key)
{
    switch (((key % 12) + 12) % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

int32_t mappingClampKey(int32_t key) { return key < 0 ? 0 : key > 127 ? 127 : key; }

} // namespace

bool vstHasDialogTemplate(const char* templateName)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    UTemplateInfo info;
    return builder && templateName && builder->getTemplateInfo(templateName, info);
}

// ---- VstImportDialog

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
        if (VstSamplerPatch* program = sampler ? sampler->getProgramSlot(slot) : nullptr)
            program->getName(name);
        char entry[VstSamplerPatch::kNameSize + 16];
        std::snprintf(entry, sizeof entry, "%02d. %s", int(slot + 1), name);
        target->addString(entry);
    }
    if (sampler)
        selectTarget(sampler->getFocusPatch());

    VstSettingsGroup stored("VstImportDialog");
    for (const char* name : kImportDialogChecks) {
        int32_t on = 0;
        if (stored.getInt(name, on))
            values.setValueOf(name, on > 0 ? 1 : 0);
    }
}

VstImportDialog::~VstImportDialog()
{
    if (isCancelled())
        return;
    VstSettingsGroup stored("VstImportDialog");
    for (const char* name : kImportDialogChecks)
        stored.setInt(name, values.getValueOf(name) > 0 ? 1 : 0);
}

bool VstImportDialog::run(const char* title)
{
    if (vstHasDialogTemplate(templateName))
        createDialog(kImportDialogStyle, title);
    return !isCancelled();
}

void VstImportDialog::selectTarget(VstSamplerPatch* patch)
{
    if (!sampler || !patch)
        return;
    for (int32_t slot = 0; slot < VstSampler::kProgramSlots; ++slot)
        if (sampler->getProgramSlot(slot) == patch) {
            values.setValueOf(kTarget, slot);
            return;
        }
}

int32_t VstImportDialog::getImportMode()
{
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
    if ((tag == kMerge || tag == kInsertAtTarget || tag == kUseEmpty) && value->getValue() > 0)
        for (int32_t other : { kMerge, kInsertAtTarget, kUseEmpty })
            if (other != tag)
                values.setValueOf(other, 0);
}

// ---- VstMappingDialog

VstMappingDialog::VstMappingDialog(const VstZoneRanges& given, int32_t mode, bool useRootKey)
    : UDialogController("mappingDialog", nullptr)
    , range(given)
{
    if (range.keyLow < 0)
        range.keyLow = range.keyHigh = 36;
    values.addBoolValue(this, kOk, "ok");
    values.addBoolValue(this, kCancel, "cancel");
    values.addValue(new UStringListValue(kMappingNotes), this, kNoteStart, "noteStart");
    values.addValue(new UStringListValue(kMappingOctaves), this, kOctaveStart, "octaveStart");
    values.addValue(new UStringListValue(kMappingNotes), this, kNoteEnd, "noteEnd");
    values.addValue(new UStringListValue(kMappingOctaves), this, kOctaveEnd, "octaveEnd");
    values.addBoolValue(this, kUseRootKey, "useRootKey")->setValue(useRootKey ? 1 : 0);
    for (int32_t m = 0; m < kModeCount; ++m)
        values.addBoolValue(this, kFirstMode + m, kMappingModeNames[m])->setValue(m == mode ? 1 : 0);
    showRange();
    normalize();
}

bool VstMappingDialog::run(const char* title)
{
    if (vstHasDialogTemplate(templateName))
        createDialog(kImportDialogStyle, title);
    return !isCancelled();
}

int32_t VstMappingDialog::getMappingMode()
{
    for (int32_t m = 0; m < kModeCount; ++m)
        if (values.getValueOf(kFirstMode + m) > 0)
            return m;
    return 0;
}

VstZoneRanges VstMappingDialog::getKeyRange()
{
    VstZoneRanges out = range;
    out.keyLow = values.getValueOf(kNoteStart) + 12 * values.getValueOf(kOctaveStart);
    out.keyHigh = values.getValueOf(kNoteEnd) + 12 * values.getValueOf(kOctaveEnd);
    return out;
}

void VstMappingDialog::setKeyRange(const VstZoneRanges& given)
{
    range = given;
    showRange();
    normalize();
}

bool VstMappingDialog::getUseRootKey() { return values.getValueOf(kUseRootKey) > 0; }

bool VstMappingDialog::isCancelled() { return !confirmed; }

CmObject* VstMappingDialog::findValue(const char* name, int32_t) { return values.findValue(name); }

void VstMappingDialog::showRange()
{
    // The lists end at G of octave 8; keys above it are shown there.
    const int32_t low = mappingClampKey(range.keyLow);
    const int32_t high = mappingClampKey(range.keyHigh);
    values.setValueOf(kNoteStart, low % 12);
    values.setValueOf(kOctaveStart, low / 12);
    values.setValueOf(kNoteEnd, high % 12);
    values.setValueOf(kOctaveEnd, high / 12);
}

void VstMappingDialog::normalize()
{
    range = getKeyRange();
    const int32_t mode = getMappingMode();
    if (mode == 3 && mappingIsBlackKey(range.keyLow)) {
        range.keyLow -= 1;
        range.keyHigh -= 1;
    } else if (mode == 4 && !mappingIsBlackKey(range.keyLow)) {
        const int32_t pitch = range.keyLow % 12;
        const int32_t step = pitch == 4 || pitch == 11 ? 2 : 1;
        // The highest keys have no black key above them: the one below.
        const int32_t moved = range.keyLow + step <= 127 ? step : step - 2;
        range.keyLow += moved;
        range.keyHigh += moved;
    }
    if (range.keyHigh < range.keyLow)
        range.keyHigh = range.keyLow;
    range.keyLow = mappingClampKey(range.keyLow);
    range.keyHigh = mappingClampKey(range.keyHigh);
    showRange();
    const bool spans = mode == 5 || mode == 6;
    values.setEnabledOf(kNoteEnd, spans);
    values.setEnabledOf(kOctaveEnd, spans);
}

void VstMappingDialog::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (!value) {
        UDialogController::update(sender, message);
        return;
    }
    const int32_t tag = value->getTag();
    if (tag == kOk || tag == kCancel) {
        if (value->getValue() > 0) {
            confirmed = tag == kOk;
            closeDialog(value);
        }
        return;
    }
    if (tag >= kFirstMode && tag < kFirstMode + kModeCount) {
        if (value->getValue() <= 0) {
            // One mode is always chosen.
            value->setValue(1);
        } else {
            for (int32_t other = kFirstMode; other < kFirstMode + kModeCount; ++other)
                if (other != tag && values.getValueOf(other) > 0) {
                    values.setValueOf(other, 0);
                    break;
                }
        }
        normalize();
        return;
    }
    if (tag >= kNoteStart && tag <= kOctaveEnd)
        normalize();
}
