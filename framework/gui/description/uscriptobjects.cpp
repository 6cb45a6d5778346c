/*
 * Converts between script values and plain C++ values, so that a missing or mistyped argument
 * gives 0 or null instead of an error.
 */
#include "framework/gui/description/uscriptobjects.h"

#include "framework/gui/description/uscriptobjectsshared.h"

#include <cmath>

int32_t packScriptColor(uint16_t red, uint16_t green, uint16_t blue)
{
    // Red lands in the lowest byte: channels 0xFFFF, 0x8000 and 0x1234 give 0x001280FF.
    return int32_t((uint32_t(red >> 8)) | (uint32_t(green >> 8) << 8) | (uint32_t(blue >> 8) << 16));
}

namespace scriptobjects {

int32_t intArgument(const FScriptCall& call, int32_t index)
{
    if (index >= call.count)
        return 0;
    const FScriptValue& v = call.arguments[index];
    if (v.type & FVariant::kInteger)
        return int32_t(v.intValue);
    if ((v.type & FVariant::kFloat) && std::isfinite(v.floatValue)) {
        double d = std::trunc(v.floatValue);
        // The limits come before the cast, which is undefined for a double out of range: 3e9 gives
        // 2147483647, -2.7 gives -2.
        if (d >= 2147483647.0)
            return 2147483647;
        if (d <= -2147483648.0)
            return -2147483647 - 1;
        return int32_t(d);
    }
    return 0;
}

const char* textArgument(const FScriptCall& call, int32_t index)
{
    if (index >= call.count || !(call.arguments[index].type & FVariant::kString))
        return nullptr;
    return call.arguments[index].string;
}

void setText(FScriptValue& out, const char* text)
{
    out.clear();
    out.setString(text ? text : "");
}

} // namespace scriptobjects
