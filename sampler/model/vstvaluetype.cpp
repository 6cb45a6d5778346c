/*
 * Turns a value into its range's label and a label back into the range's low end, so with one
 * range from 2 to 5, 3.5 comes back as 2.
 */
#include "sampler/model/vstvaluetype.h"

#include <algorithm>
#include <cstring>

int32_t VSTValueType::queryInterface(const FUID& iid, void** obj)
{
    if (iid == Vst::IValueType::iid) {
        addRef();
        *obj = static_cast<Vst::IValueType*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool VSTValueType::getText(float value, char* buffer, int32_t size) const
{
    if (!buffer || size < 1) return false;
    for (const VSTValueRange& r : ranges) {
        if (!r.holds(value)) continue;
        // Keeps a byte for the closing zero: size 4 cuts "Sine" to "Sin".
        size_t n = std::min(r.label.size(), size_t(size - 1));
        memcpy(buffer, r.label.data(), n);
        buffer[n] = 0;
        return true;
    }
    return false;
}

bool VSTValueType::getValue(const char* text, float& value) const
{
    // Without a match, or with null text, value stays untouched.
    for (const VSTValueRange& r : ranges)
        if (text && r.label == text) {
            value = r.low;
            return true;
        }
    return false;
}
