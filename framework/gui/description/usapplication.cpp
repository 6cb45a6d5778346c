/*
 * Lets scripts read the running application's name and version and run its commands by category
 * and name. The ids in the tables are the ones that getProperty and invokeMethod test.
 */
#include "framework/gui/description/usapplication.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/description/uscriptobjectsshared.h"

namespace {
constexpr FScriptPropertyInfo kApplicationProperties[] = { { 0, "name", 0 }, { 1, "version", 0 } };
constexpr FScriptMethodInfo kApplicationMethods[] = { { 0, "command", 3, 0 } };
} // namespace

const FScriptClassInfo USApplication::classInfo = { "Application", nullptr, 2, kApplicationProperties, 1,
                                                    kApplicationMethods };

int32_t USApplication::getProperty(uint8_t id, FVariant& value)
{
    if (!gApplication || id > 1)
        return 1;
    scriptobjects::setText(value, id == 0 ? gApplication->getName() : gApplication->getVersion());
    return 0;
}

int32_t USApplication::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *scriptobjects::callOf(arguments);
    const char* category = scriptobjects::textArgument(call, 0);
    const char* name = scriptobjects::textArgument(call, 1);
    GCommandManager* commands = gCommandManagerOfModule();
    if (id != 0 || call.count < 2 || !gApplication || !commands || !category || !*category || !name || !*name)
        return 1;
    // Only an integer 0 as third argument asks whether the command could run; with 1, or with two
    // arguments, the command runs. The count is tested first because arguments[2] exists only
    // then.
    bool askOnly = call.count > 2 && (call.arguments[2].type & FVariant::kInteger) && call.arguments[2].intValue == 0;
    int32_t done = askOnly ? commands->canExecuteCommand(category, name) : commands->executeCommand(category, name);
    *call.result = FVariant(int64_t(done == kResultOk ? 1 : 0));
    // Success here means that the call was understood; the result's 1 or 0 tells whether the
    // command was done or could be.
    return 0;
}
