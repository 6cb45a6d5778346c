/*
 * Hands text printed by a script to the console of the context that the object was made with.
 */
#include "framework/gui/description/usconsole.h"

#include "framework/files/fconsole.h"
#include "framework/gui/description/uiscriptcontext.h"
#include "framework/gui/description/uscriptobjectsshared.h"

namespace {
constexpr FScriptMethodInfo kConsoleMethods[] = { { 0, "print", 1, 0 } };
} // namespace

const FScriptClassInfo USConsole::classInfo = { "Console", nullptr, 1, scriptobjects::kNoProperties, 1,
                                                kConsoleMethods };

int32_t USConsole::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *scriptobjects::callOf(arguments);
    if (id != 0)
        return 1;
    const char* text = scriptobjects::textArgument(call, 0);
    // Without text, context or console the print is dropped and still counts as success, so a
    // script can print with no console attached.
    if (text && *text && context && context->getConsole())
        context->getConsole()->writeDeferred(text);
    return 0;
}
