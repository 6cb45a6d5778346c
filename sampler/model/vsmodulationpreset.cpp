/*
 * Stores a modulation matrix as a flat run of named elements and restores it one element at a time
 * by name. Matrix rows are placed by their element position, while transforms and curves carry an
 * index, so curves that were never made can be left out. Restoring changes only the attributes an
 * element holds; the rest keep their present values. Two queries then report which rows are in use
 * and which amount slots they name.
 */
#include "sampler/model/vsmodulationpreset.h"

#include "sampler/model/vsplexorpreset.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <new>

// Constructor and destructor are defined here because the header only forward-declares
// XFadeEnvelope, and destroying the unique_ptr array needs the complete type.
VsModulationPreset::VsModulationPreset() = default;
VsModulationPreset::~VsModulationPreset() = default;

// An existing curve is returned unchanged. The answer is null for a row outside 0 to 12 and also
// when the allocation fails, as the nothrow form of new is used.
XFadeEnvelope* VsModulationPreset::makeCurve(int32_t row)
{
    if (row < 0 || row >= kCurves) return nullptr;
    if (!curves[row]) curves[row].reset(new (std::nothrow) XFadeEnvelope(4));
    return curves[row].get();
}

namespace {

void modulationPresetReadRange(const IPresetRestoreCallback& element, VsControllerRange& r)
{
    vsReadFloatAttribute(element, "range", r.range);
    vsReadFloatAttribute(element, "offset", r.offset);
    vsReadIntAttribute(element, "func", r.func);
}

void modulationPresetWriteRange(IPresetStoreCallback& writer, const char* name, int32_t index,
                                const VsControllerRange& r)
{
    PresetElementBuilder b;
    b.addInt("idx", index);
    b.addDouble("range", r.range);
    b.addDouble("offset", r.offset);
    b.addInt("func", r.func);
    b.write(writer, name);
}

} // namespace

bool VsModulationPreset::restore(IPresetRestoreCallback& element)
{
    int32_t position = element.getElementIndex();
    if (elementIs(element, "Entry")) {
        // Twelve rows fit, so position 12 is refused. The store method writes unused rows too,
        // which keeps each row at its own position.
        if (position < 0 || position >= kRows) return false;
        VsModulationRow& e = entries[position];
        vsReadIntAttribute(element, "src", e.src);
        vsReadFloatAttribute(element, "srcVal", e.srcVal);
        vsReadIntAttribute(element, "mod", e.mod);
        vsReadFloatAttribute(element, "modVal", e.modVal);
        vsReadIntAttribute(element, "dst", e.dst);
        vsReadFloatAttribute(element, "rangeLo", e.rangeLo);
        vsReadFloatAttribute(element, "rangeHi", e.rangeHi);
        return true;
    }
    if (elementIs(element, "Controller")) {
        static const char* const names[4] = { "c0", "c1", "c2", "c3" };
        for (int32_t k = 0; k < 4; ++k) vsReadIntAttribute(element, names[k], controllers[k]);
        return true;
    }
    if (elementIs(element, "ControllerROF")) {
        // The bounds 0 and 3 match the four elements of controllerRof and must change together
        // with its size.
        modulationPresetReadRange(element, controllerRof[intAttribute(element, "idx", 0, 3)]);
        return true;
    }
    if (elementIs(element, "ROF")) {
        modulationPresetReadRange(element, rof[intAttribute(element, "idx", 0, 7)]);
        return true;
    }
    if (elementIs(element, "XFade")) {
        XFadeEnvelope* curve = makeCurve(intAttribute(element, "idx", 0, kCurves - 1));
        // When no curve could be made the element still counts as handled, so the restore goes on
        // without it.
        return curve ? curve->restore(element) : true;
    }
    return false;
}

void VsModulationPreset::store(IPresetStoreCallback& writer) const
{
    for (const VsModulationRow& e : entries) {
        PresetElementBuilder b;
        b.addInt("src", e.src);
        b.addDouble("srcVal", e.srcVal);
        b.addInt("mod", e.mod);
        b.addDouble("modVal", e.modVal);
        b.addInt("dst", e.dst);
        b.addDouble("rangeLo", e.rangeLo);
        b.addDouble("rangeHi", e.rangeHi);
        b.write(writer, "Entry");
    }
    PresetElementBuilder c;
    c.addInt("c0", controllers[0]);
    c.addInt("c1", controllers[1]);
    c.addInt("c2", controllers[2]);
    c.addInt("c3", controllers[3]);
    c.write(writer, "Controller");
    for (int32_t k = 0; k < 4; ++k) modulationPresetWriteRange(writer, "ControllerROF", k, controllerRof[k]);
    for (int32_t k = 0; k < 8; ++k) modulationPresetWriteRange(writer, "ROF", k, rof[k]);
    for (int32_t r = 0; r < kCurves; ++r)
        if (curves[r]) curves[r]->writeElement(writer, "XFade", r);
}

// Closes the gaps: if only rows 0 and 3 have a destination they land in out[0] and out[1].
// Elements from the returned count onward are not written, and the original row numbers are lost.
int32_t VsModulationPreset::collectUsedEntries(VsModulationRow out[kRows]) const
{
    int32_t n = 0;
    for (const VsModulationRow& e : entries)
        if (e.dst != 0) out[n++] = e;
    return n;
}

// Flags are collected first and counted afterwards, so a slot named twice counts once: src 23 and
// dst 23 both mark flags[1] and add 1. Rows without a destination mark nothing, even if their
// source names a slot.
int32_t VsModulationPreset::countAmountSlots(bool flags[kRows]) const
{
    for (int32_t i = 0; i < kRows; ++i) flags[i] = false;
    for (const VsModulationRow& e : entries) {
        if (e.dst == 0) continue;
        for (int32_t v : { e.src, e.mod, e.dst })
            if (v >= kFirstAmountSlot && v < kFirstAmountSlot + kRows) flags[v - kFirstAmountSlot] = true;
    }
    int32_t n = 0;
    for (int32_t i = 0; i < kRows; ++i) n += flags[i] ? 1 : 0;
    return n;
}

CPresetObject* createModulationPreset()
{
    return new VsModulationPreset();
}
