/*
 * Gives scripts a rectangle they can construct, read and change. Only the four edges are kept;
 * width and height are computed on reading, and writing them moves the right or bottom edge.
 * Numbers from scripts pass through intArgument, so doubles are truncated and clamped the same way
 * everywhere.
 */
#include "framework/gui/description/usrect.h"

#include "framework/gui/description/uscriptobjectsshared.h"

namespace {
constexpr FScriptPropertyInfo kRectProperties[] = {
    { 0, "left", 0 }, { 1, "top", 0 }, { 2, "right", 0 }, { 3, "bottom", 0 }, { 4, "width", 0 }, { 5, "height", 0 },
};
constexpr FScriptMethodInfo kRectMethods[] = { { 0, "set", 4, 0 } };

IScriptObject* newScriptRect(FScriptCall& call)
{
    // Any other count of arguments, three for instance, leaves the default rectangle.
    URect r;
    if (call.count == 2)
        r = URect(0, 0, scriptobjects::intArgument(call, 0), scriptobjects::intArgument(call, 1));
    else if (call.count == 4)
        r = URect(scriptobjects::intArgument(call, 0), scriptobjects::intArgument(call, 1),
                  scriptobjects::intArgument(call, 2), scriptobjects::intArgument(call, 3));
    return new USRect(r);
}
} // namespace

const FScriptClassInfo USRect::classInfo = { "Rect", newScriptRect, 6, kRectProperties, 1, kRectMethods };

int32_t USRect::getProperty(uint8_t id, FVariant& value)
{
    int32_t v = 0;
    switch (id) {
    case 0: v = rect.left; break;
    case 1: v = rect.top; break;
    case 2: v = rect.right; break;
    case 3: v = rect.bottom; break;
    // Setting an edge does not reorder the others: left set to 50 with right at 20 makes the width
    // -30.
    case 4: v = rect.right - rect.left; break;
    case 5: v = rect.bottom - rect.top; break;
    default: return 1;
    }
    value = FVariant(int64_t(v));
    return 0;
}

int32_t USRect::setProperty(uint8_t id, const FVariant& value)
{
    // Text or an object is refused here, because intArgument would turn it into 0.
    if (id > 5 || !(value.type & (FVariant::kInteger | FVariant::kFloat)))
        return 1;
    FScriptCall one { 1, &value, nullptr, nullptr };
    int32_t v = scriptobjects::intArgument(one, 0);
    switch (id) {
    case 0: rect.left = v; break;
    case 1: rect.top = v; break;
    case 2: rect.right = v; break;
    case 3: rect.bottom = v; break;
    // Left stays put: left 10 and width 30 give right 40.
    case 4: rect.right = rect.left + v; break;
    case 5: rect.bottom = rect.top + v; break;
    }
    return 0;
}

int32_t USRect::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *scriptobjects::callOf(arguments);
    if (id != 0)
        return 1;
    // With fewer than four arguments the rectangle stays as it was and the call still succeeds.
    if (call.count >= 4)
        rect = URect(scriptobjects::intArgument(call, 0), scriptobjects::intArgument(call, 1),
                     scriptobjects::intArgument(call, 2), scriptobjects::intArgument(call, 3));
    return 0;
}
