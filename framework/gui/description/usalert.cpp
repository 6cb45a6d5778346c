/*
 * Shows a note with the text a script passes to its one method, and reports other method ids as
 * failed.
 */
#include "framework/gui/description/usalert.h"

#include "framework/gui/app/ualert.h"
#include "framework/gui/description/uscriptobjectsshared.h"

namespace {
constexpr FScriptMethodInfo kAlertMethods[] = { { 0, "warn", 1, 0 } };
} // namespace

const FScriptClassInfo USAlert::classInfo = { "Alert", nullptr, 1, scriptobjects::kNoProperties, 1, kAlertMethods };

int32_t USAlert::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *scriptobjects::callOf(arguments);
    if (id != 0)
        return 1;
    // A null or empty text shows nothing, yet the call still succeeds.
    if (const char* text = scriptobjects::textArgument(call, 0); text && *text)
        UAlert::show(text);
    return 0;
}
