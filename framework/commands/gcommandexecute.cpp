// Running commands: the action a command makes, the responders it is offered
// to, the manager's own answers, the requests of plug-ins and other threads.
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gcommandservices.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/ivalue.h"
#include "framework/core/utranslator.h"

#include <string>

namespace {

// The first non-zero answer of the responders, or the last one's answer.
int32_t gcommandAsk(CmObject* responder, FMessage* message, int32_t& answer)
{
    // A missing responder leaves answer untouched, so dispatchAction still returns what the
    // responder before it said.
    if (!responder)
        return 0;
    answer = responder->receiveMessage(message);
    return answer;
}

} // namespace

// The caller owns the one reference on the new action and must either drop it or hand it to a
// message. An empty title falls back to the command's name.
GAction* GCommand::newAction(bool withTitle) const
{
    auto* action = new GAction(getCategory(), getName());
    if (withTitle)
        action->setTitle(*getTitle() ? getTitle() : getName());
    return action;
}

// Returns -1 for a command that is switched off, 1 for an action that was only posted, and
// otherwise the responders' answer, where 0 means that none of them took it. packedKey is the
// pressed key when the call comes from handleKey, and 0 from the other callers here.
int32_t GCommand::execute(uint32_t packedKey)
{
    // This runs before the executable check, so a disabled command is recorded as well. Commands
    // of "File" and any named "Key Commands" leave the earlier record in place, which is what
    // getLastCommand then reports.
    if (!commandNamesEqual(getCategory(), "File") && !commandNamesEqual(getName(), "Key Commands"))
        gLastCommand.copyFrom(*this);
    if (!isExecutable())
        return -1;
    GCommandServices& services = GCommandServices::get();
    std::string source = std::string("GCommandFire-") + getCategory();
    services.reportUsage(source.c_str(), getName(), 1);
    GAction* action = newAction(true);
    if (packedKey)
        action->setInt("KeyCommand", int64_t(packedKey));
    // In an idle pass the action is posted to the manager, whose receiveMessage later gives it to
    // interpretAction. The message takes over the action's reference, so this path must not call
    // decRef, and the returned 1 says nothing about how the action will end.
    if (services.isInIdlePass() && gMessenger && gCommandManager) {
        auto* message = new FMessage("PerformAction");
        message->setObject("Action", action, 1);
        gMessenger->post(gCommandManager, message);
        gMessenger->skipNextDelivery();
        return 1;
    }
    int32_t answer = interpretAction(action);
    action->decRef();
    return answer;
}

bool GCommand::canExecute(FMessage* message)
{
    // The action is only a question here, so it gets no title. The menu item is attached without
    // giving up a reference, because the message still owns it.
    GAction* action = newAction(false);
    if (message)
        if (CmObject* item = message->getObject("MenuItem"))
            action->setObject("CommandMenuItem", item, false);
    bool can = canInterpretAction(action);
    action->decRef();
    return can;
}

void GCommand::update(CmObject* sender, int32_t /*message*/)
{
    if (!sender || !sender->isKindOf("UValue"))
        return;
    void* face = nullptr;
    if (sender->queryInterface(IValue::iid, &face) != kResultOk || !face)
        return;
    auto* value = static_cast<IValue*>(face);
    int32_t number = value->getValue();
    value->release();
    // Only a non-zero value runs the command. A control going 0, 1, 0 therefore fires once, on the
    // change to 1.
    if (number)
        execute(0);
}

int32_t GCommand::receiveMessage(FMessage* message)
{
    if (message->isName("MenuSelect")) {
        execute(0);
        return 1;
    }
    // A refusal is -1 and not 0, because 0 from this method means that the message was not
    // understood.
    if (message->isName("MenuCanSelect"))
        return canExecute(message) ? 1 : -1;
    return 0;
}

// The responders.

int32_t dispatchAction(FMessage* message)
{
    GCommandServices& services = GCommandServices::get();
    int32_t answer = 0;
    // A modal window in front shuts out all other responders: its answer is final even when it is
    // 0.
    if (CmObject* modal = services.getFrontModalWindow())
        return modal->receiveMessage(message);
    if (gcommandAsk(services.getFrontPanel(), message, answer))
        return answer;
    if (gcommandAsk(services.getFrontDocumentWindow(), message, answer))
        return answer;
    // The count is read again on each turn, so a handler that changes the list during its call
    // cannot make the loop run past the end. The manager that became gCommandManager put itself in
    // this list, which is how its own receiveMessage gets asked.
    if (gCommandManager)
        for (int32_t i = 0; i < gCommandManager->countHandlers(); i++)
            if (gcommandAsk(gCommandManager->getHandlerAt(i), message, answer))
                return answer;
    gcommandAsk(services.getApplication(), message, answer);
    return answer;
}

bool canInterpretAction(GAction* action)
{
    FMessage message("CanInterpret");
    message.setObject("Action", action, 0);
    // Both 0 (nobody knows the action) and -1 (refused) count as no.
    return dispatchAction(&message) > 0;
}

int32_t interpretAction(GAction* action)
{
    // While the messenger is suspended nothing is dispatched. Callers see the same -1 as for a
    // refusal, so handleKey still treats the key as used and executeCommand returns 4.
    if (gMessenger && gMessenger->isSuspended())
        return -1;
    FMessage message("Interpret");
    message.setObject("Action", action, 0);
    return dispatchAction(&message);
}

bool interpretForEditor(CmObject* /*window*/, FMessage* message)
{
    CmObject* action = message ? message->getObject("Action") : nullptr;
    if (!action || !gCommandManager)
        return false;
    FMessage question("EditorCanInterpret");
    question.setObject("Action", action, 0);
    for (int32_t i = 0; i < gCommandManager->countHandlers(); i++) {
        CmObject* handler = gCommandManager->getHandlerAt(i);
        // The first handler that claims the action gets the real message, and its result is final.
        // If it then fails, later handlers are not tried.
        if (handler->receiveMessage(&question) > 0)
            return handler->receiveMessage(message) > 0;
    }
    return false;
}

// The manager as a responder, and the requests of plug-ins.

int32_t GCommandManager::receiveMessage(FMessage* message)
{
    bool interpret = message->isName("Interpret");
    if (interpret || message->isName("CanInterpret")) {
        auto* action = cmCast<GAction>(message->getObject("Action"));
        // Only the action's name is compared, so the category does not matter. For every other
        // action the answer 0 lets dispatchAction go on to the next handler.
        if (!action || !commandNamesEqual(action->getName(), "Toggle Alternate Key Commands"))
            return 0;
        if (!interpret)
            return 1;
        return loadNextAlternateSet() ? 1 : -1;
    }
    if (message->isName("PerformAction")) {
        if (auto* action = cmCast<GAction>(message->getObject("Action")))
            interpretAction(action);
        return 1;
    }
    return 0;
}

int32_t GCommandManager::addPlugHandler(FUnknown* handler)
{
    // The handler list holds no references of its own, so the reference from new stays with the
    // manager until removePlugHandler or the destructor drops it. Adding a handler twice makes two
    // wrappers, and each needs its own removal.
    handlers.append(new GPlugCommandHandler(handler));
    return 0;
}

int32_t GCommandManager::removePlugHandler(FUnknown* handler)
{
    for (int32_t i = 0; i < handlers.getCount(); i++) {
        auto* wrapper = cmCast<GPlugCommandHandler>(handlers.at(i));
        if (wrapper && wrapper->getHandler() == handler) {
            handlers.removeAt(i);
            wrapper->decRef();
            return 0;
        }
    }
    return 1;
}

int32_t GCommandManager::executeCommand(const char* category, const char* name)
{
    GCommand* command = findCommand(category, name);
    // Away from the main thread the command is posted to itself as "MenuSelect", and its
    // receiveMessage runs it later. The returned 0 then means queued, not done.
    if (!GCommandServices::get().isMainThread()) {
        if (!gMessenger)
            return 0;
        auto* message = new FMessage("MenuSelect");
        if (command) {
            message->setObject("Command", command, 0);
        } else {
            command = new GCommand(category, name);
            // Nobody else holds this temporary command, so the message takes over its reference
            // and keeps it alive until delivery.
            message->setObject("Command", command, 1);
        }
        gMessenger->post(command, message);
        return 0;
    }
    int32_t answer;
    if (command) {
        answer = command->execute(0);
    } else {
        auto* temporary = new GCommand(category, name);
        answer = temporary->execute(0);
        temporary->decRef();
    }
    // Turns the internal answer into the result code of the interface: 1 becomes 0 (done), -1
    // becomes 4 (refused) and anything else becomes 1.
    return answer == 1 ? 0 : answer == -1 ? 4 : 1;
}

int32_t GCommandManager::canExecuteCommand(const char* category, const char* name)
{
    bool can;
    if (GCommand* command = findCommand(category, name)) {
        can = command->canExecute(nullptr);
    } else {
        // A command that is not registered can still be known to a responder, so a temporary one
        // is made just to ask.
        auto* temporary = new GCommand(category, name);
        can = temporary->canExecute(nullptr);
        temporary->decRef();
    }
    return can ? 0 : 1;
}

// The plug-in handler wrapper.

GPlugCommandHandler::GPlugCommandHandler(FUnknown* h)
    : handler(h)
{
    if (handler)
        handler->addRef();
}

GPlugCommandHandler::GPlugCommandHandler(const GPlugCommandHandler& other)
    : CmObject(other)
    , handler(other.handler)
{
    if (handler)
        handler->addRef();
}

GPlugCommandHandler::~GPlugCommandHandler()
{
    if (handler)
        handler->release();
}

int32_t GPlugCommandHandler::receiveMessage(FMessage* message)
{
    if (!handler)
        return 0;
    bool interpret = message->isName("Interpret");
    if (interpret || message->isName("CanInterpret")) {
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (!action)
            return 0;
        void* face = nullptr;
        if (handler->queryInterface(IActionHandler::iid, &face) != kResultOk || !face)
            return 0;
        auto* actionHandler = static_cast<IActionHandler*>(face);
        // The last argument is true for "CanInterpret", when the plug-in should only check, and
        // false when it should act.
        int32_t result = actionHandler->interpret(action->getCategory(), action->getName(), !interpret);
        actionHandler->release();
        // The reverse of the mapping in executeCommand: 0 becomes 1, 4 becomes -1, and any other
        // result becomes 0, so that the next responder is asked.
        return result == 0 ? 1 : result == 4 ? -1 : 0;
    }
    if (message->isName("EditorCanInterpret")) {
        void* face = nullptr;
        int32_t answer = 0;
        // A handler without the editor interface answers 0, and interpretForEditor moves on to the
        // next one.
        if (handler->queryInterface(IEditorActionHandler::iid, &face) == kResultOk && face) {
            auto* editorHandler = static_cast<IEditorActionHandler*>(face);
            if (auto* action = cmCast<GAction>(message->getObject("Action")))
                answer = editorHandler->canInterpret(action->getCategory(), action->getName()) == 0 ? 1 : 0;
            editorHandler->release();
        }
        return answer;
    }
    return 0;
}
