/*
 * Reads and writes trigger rules as named elements, and supplies the tolerant number readers that
 * the modulation preset uses as well. Conditions are matched by element position, the other groups
 * by numbered attribute names, so the names in the restore and store methods must stay equal. A
 * missing attribute keeps the member's present value, which in a new object is its default.
 */
#include "sampler/model/vsplexorpreset.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

void vsReadIntAttribute(const IPresetRestoreCallback& element, const char* name, int32_t& value)
{
    const char* text = findAttribute(element, name);
    if (!text) return;
    char* end = nullptr;
    errno = 0;
    // Only the leading digits count: "12abc" gives 12, "abc" gives end == text and changes
    // nothing. The 64-bit result is then limited, so 99999999999 becomes INT32_MAX instead of
    // wrapping.
    long long v = strtoll(text, &end, 10);
    if (end == text) return;
    if (v < INT32_MIN) v = INT32_MIN;
    if (v > INT32_MAX) v = INT32_MAX;
    value = int32_t(v);
}

void vsReadFloatAttribute(const IPresetRestoreCallback& element, const char* name, float& value)
{
    double v = 0.0;
    if (!doubleAttribute(element, name, v)) return;
    // Stored values are normalised; a huge number stays finite as a float.
    if (v > 3.0e38) v = 3.0e38;
    if (v < -3.0e38) v = -3.0e38;
    value = float(v);
}

bool VsPlexorPreset::restore(IPresetRestoreCallback& element)
{
    int32_t position = element.getElementIndex();
    if (elementIs(element, "Condition")) {
        // Refuses a fourth condition; the array holds positions 0 to 2.
        if (position < 0 || position > 2) return false;
        Condition& c = conditions[position];
        vsReadIntAttribute(element, "cond", c.cond);
        vsReadIntAttribute(element, "min", c.min);
        vsReadIntAttribute(element, "max", c.max);
        return true;
    }
    if (elementIs(element, "PlayIf")) {
        static const char* const names[4] = { "playif0", "playif1", "playif2", "playif3" };
        for (int32_t j = 0; j < 4; ++j) vsReadIntAttribute(element, names[j], playIf[j]);
        return true;
    }
    if (elementIs(element, "Bool")) {
        static const char* const names[3] = { "bool0", "bool1", "bool2" };
        for (int32_t i = 0; i < 3; ++i) vsReadIntAttribute(element, names[i], boolOp[i]);
        return true;
    }
    if (elementIs(element, "Logic")) {
        vsReadIntAttribute(element, "value", logic);
        return true;
    }
    return false;
}

// Conditions go out in array order and without an index, since restoring relies on their position.
void VsPlexorPreset::store(IPresetStoreCallback& writer) const
{
    for (const Condition& c : conditions) {
        PresetElementBuilder b;
        b.addInt("cond", c.cond);
        b.addInt("min", c.min);
        b.addInt("max", c.max);
        b.write(writer, "Condition");
    }
    PresetElementBuilder p;
    p.addInt("playif0", playIf[0]);
    p.addInt("playif1", playIf[1]);
    p.addInt("playif2", playIf[2]);
    p.addInt("playif3", playIf[3]);
    p.write(writer, "PlayIf");
    PresetElementBuilder o;
    o.addInt("bool0", boolOp[0]);
    o.addInt("bool1", boolOp[1]);
    o.addInt("bool2", boolOp[2]);
    o.write(writer, "Bool");
    PresetElementBuilder l;
    l.addInt("value", logic);
    l.write(writer, "Logic");
}

CPresetObject* createPlexorPreset()
{
    return new VsPlexorPreset();
}
