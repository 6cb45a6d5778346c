/*
 * Forwards what happens to a value to a plug-in controller, and ties a value to a command as its
 * target. Both notice paths first ask the sender for its IValue interface, which arrives with a
 * reference that must be released after the controller's call.
 */
#include "framework/gui/values/uplugtarget.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/gui/values/gcommandvalue.h"

CM_IMPLEMENT_CLASS(GCommandValue, UValue)

namespace {

// The value's IValue face, with a reference for the caller; null for no value.
IValue* uplugTargetFace(CmObject* object)
{
    if (!object || !object->isKindOf("UValue"))
        return nullptr;
    void* face = nullptr;
    return object->queryInterface(IValue::iid, &face) == kResultOk ? static_cast<IValue*>(face) : nullptr;
}

} // namespace

void UPlugTarget::update(CmObject* sender, int32_t /*message*/)
{
    IValue* value = uplugTargetFace(sender);
    if (!value)
        return;
    if (controller)
        controller->valueChanged(value, value->getTag());
    value->release();
}

int32_t UPlugTarget::receiveMessage(FMessage* message)
{
    bool begin = message->isName("BeginEdit");
    if (!begin && !message->isName("EndEdit"))
        return 0;
    // A message without a usable value is still answered with 1, but no handler is called.
    IValue* value = uplugTargetFace(message->getObject("Value"));
    void* face = nullptr;
    // Edit calls are optional for a controller: one without IValueEditHandler is skipped, and its
    // plain changes still arrive through update.
    if (value && controller && controller->queryInterface(IValueEditHandler::iid, &face) == kResultOk && face) {
        auto* handler = static_cast<IValueEditHandler*>(face);
        if (begin)
            handler->beginEdit(value);
        else
            handler->endEdit(value);
        handler->release();
    }
    if (value)
        value->release();
    return 1;
}

GCommandValue::GCommandValue(GCommand* command)
{
    if (command)
        setTarget(command, 0);
}

GCommandValue::GCommandValue(const char* category, const char* name)
{
    // Without a command manager or a matching command the value simply has no target, and
    // getCommand returns null.
    if (GCommand* command = gCommandManager ? gCommandManager->findCommand(category, name) : nullptr)
        setTarget(command, 0);
}

GCommand* GCommandValue::getCommand() const
{
    // The command is not stored separately, so replacing the target replaces the command; a target
    // of another class gives null.
    return cmCast<GCommand>(getTarget());
}
