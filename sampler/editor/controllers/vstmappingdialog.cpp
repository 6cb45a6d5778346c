/*
 * Keeps a key range and a mapping mode consistent while the user edits them as note and octave
 * lists. The lists hold the keys being edited, while the range member carries the velocities and
 * serves as scratch space for corrections. Each change of a mode or list reaches update(), which
 * calls normalize(): it reads the lists, corrects the keys for the mode and writes them back
 * through showRange(). Callers read the result with the getters after run().
 */
#include "sampler/editor/controllers/vstmappingdialog.h"

#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "sampler/editor/controllers/vstimportdialogs.h"
#include "sampler/editor/controllers/vstimportdialogsshared.h"

#include <cstdio>

namespace {

const char* const kMappingNotes[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", nullptr };

// The list index, not the label, enters the key: key = note + 12 * index. Key 60 is note 0 at
// index 5, shown as "C" and "3".
const char* const kMappingOctaves[] = { "-2", "-1", "0", "1", "2", "3", "4", "5", "6", "7", "8", nullptr };

// The order is the mode number and also the offset from kFirstMode; normalize() tests 3 to 6 by
// number, so entries can't be reordered alone.
const char* const kMappingModeNames[] = { "chroma", "noteName", "noteNumber", "whiteKeys",
                                          "blackKeys", "stack", "velocity" };

bool mappingIsBlackKey(int32_t key)
{
    // The second modulo brings negative keys into 0 to 11 as well: -1 gives 11, a white key.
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

VstMappingDialog::VstMappingDialog(const VstZoneRanges& given, int32_t mode, bool useRootKey)
    : UDialogController("mappingDialog", nullptr)
    , range(given)
{
    // A negative start means no range was given: both ends become 36, shown as "C" and "1".
    if (range.keyLow < 0)
        range.keyLow = range.keyHigh = 36;
    values.addBoolValue(this, kOk, "ok");
    values.addBoolValue(this, kCancel, "cancel");
    values.addValue(new UStringListValue(kMappingNotes), this, kNoteStart, "noteStart");
    values.addValue(new UStringListValue(kMappingOctaves), this, kOctaveStart, "octaveStart");
    values.addValue(new UStringListValue(kMappingNotes), this, kNoteEnd, "noteEnd");
    values.addValue(new UStringListValue(kMappingOctaves), this, kOctaveEnd, "octaveEnd");
    values.addBoolValue(this, kUseRootKey, "useRootKey")->setValue(useRootKey ? 1 : 0);
    // A mode outside 0 to 6 switches none on, and getMappingMode() then answers 0.
    for (int32_t m = 0; m < kModeCount; ++m)
        values.addBoolValue(this, kFirstMode + m, kMappingModeNames[m])->setValue(m == mode ? 1 : 0);
    // The lists must be filled first, because normalize() reads its keys back from them and would
    // otherwise overwrite the given range.
    showRange();
    normalize();
}

bool VstMappingDialog::run(const char* title)
{
    if (vstHasDialogTemplate(templateName))
        createDialog(importdialogs::kImportDialogStyle, title);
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
    // Note 7 in octave entry 10 gives 7 + 120 = 127, the highest key.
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
    // Takes the edited keys from the lists; the velocities stay as they were in the range.
    range = getKeyRange();
    const int32_t mode = getMappingMode();
    // White keys: a black start moves down one, for example 61 to 60. The end moves by the same
    // amount, so the span is kept.
    if (mode == 3 && mappingIsBlackKey(range.keyLow)) {
        range.keyLow -= 1;
        range.keyHigh -= 1;
    } else if (mode == 4 && !mappingIsBlackKey(range.keyLow)) {
        const int32_t pitch = range.keyLow % 12;
        // From E and B the next black key is two semitones up, from other white keys one: 64
        // becomes 66, 60 becomes 61. For 127 the step up would pass the top, so it moves by 1 - 2
        // = -1 to 126.
        const int32_t step = pitch == 4 || pitch == 11 ? 2 : 1;
        // The highest keys have no black key above them: the one below.
        const int32_t moved = range.keyLow + step <= 127 ? step : step - 2;
        range.keyLow += moved;
        range.keyHigh += moved;
    }
    // Comes after the shift, so that an end set below the start collapses to the corrected start.
    if (range.keyHigh < range.keyLow)
        range.keyHigh = range.keyLow;
    // The lists can express up to 11 + 120 = 131; such keys fall back to 127, and showRange() then
    // displays that.
    range.keyLow = mappingClampKey(range.keyLow);
    range.keyHigh = mappingClampKey(range.keyHigh);
    showRange();
    const bool spans = mode == 5 || mode == 6;
    // In the other modes the end lists are disabled but keep their key, which getKeyRange() still
    // returns.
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
                    // At most one other mode can be on, so the search ends with the first one
                    // found.
                    values.setValueOf(other, 0);
                    break;
                }
        }
        // A new mode can make the present start key invalid: with 61 chosen, switching to mode 3
        // moves it to 60.
        normalize();
        return;
    }
    // Relies on the four list tags being consecutive, 2 to 5.
    if (tag >= kNoteStart && tag <= kOctaveEnd)
        normalize();
}
