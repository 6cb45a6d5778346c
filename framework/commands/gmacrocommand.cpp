/*
 * Runs registered commands as one macro and lets the result be undone as one step.
 * GMacroCommand::execute opens the global group gOpenGroup, or joins one that is open, runs its
 * steps and gives a filled group to gRecordingProcessor. GMacroExecutor holds several executors
 * and passes execute, undo, redo and state on to them, nested ones included. The manager functions
 * at the end create macros in the category "Macro" and keep the menus that list them.
 */
#include "framework/commands/gmacrocommand.h"

#include "framework/commands/gcommandservices.h"
#include "framework/core/utranslator.h"

#include <string>

CM_IMPLEMENT_CLASS(GMacroCommand, GCommand)
CM_IMPLEMENT_CLASS(GMacroExecutor, GExecutor)

// GMacroCommand.

GMacroCommand::GMacroCommand() = default;

GMacroCommand::GMacroCommand(const char* name, const UKeyCode& key)
    : GCommand("Macro", name, key)
{
}

GMacroCommand::GMacroCommand(const char* name, const char* title)
    : GCommand("Macro", name, title)
{
}

// A copy starts idle even when the original is running; with the flag copied as true its execute
// would return 0 every time.
GMacroCommand::GMacroCommand(const GMacroCommand& other)
    : GCommand(other)
    , running(false)
{
    steps.copyFrom(other.steps);
}

bool GMacroCommand::insertStep(int32_t index, GCommand* command)
{
    if (index < 0 || index > steps.getCount())
        return false;
    return steps.insertAt(index, command);
}

bool GMacroCommand::removeStepByName(const char* category, const char* name)
{
    GCommand* command = gCommandManager ? gCommandManager->findCommand(category, name) : nullptr;
    return command && steps.remove(command);
}

GCommand* GMacroCommand::appendCommand(GMacroCommand* macro, const char* category, const char* name,
                                       const char* title)
{
    if (!macro || !gCommandManager)
        return nullptr;
    GCommand* command = gCommandManager->findOrCreateCommand(category, name, title);
    if (command)
        macro->addStep(command);
    return command;
}

bool GMacroCommand::isAllowedInMacro(const char* category, const char* name)
{
    return !(commandNamesEqual(category, "Edit") && (commandNamesEqual(name, "Undo") || commandNamesEqual(name, "Redo")));
}

int32_t GMacroCommand::execute(uint32_t packedKey)
{
    GCommandServices& services = GCommandServices::get();
    // The running test stops a macro that reaches itself, directly or through another: the inner
    // call returns 0 and the outer run goes on.
    if (services.getFrontModalWindow() || steps.isEmpty() || running)
        return 0;
    running = true;
    // Only the outermost macro owns the group. When A runs B, B finds it open, returns the answer
    // of its last step and leaves the filing to A.
    bool owner = !gOpenGroup;
    if (owner) {
        gOpenGroup = new GAction("Macro", getName());
        gOpenGroup->setTitle(*getTitle() ? getTitle() : getName());
    }
    bool tracking = services.setMouseTracking(true);
    int32_t answer = 0;
    // The steps are registered commands and stay alive while they run.
    for (int32_t i = 0; i < steps.getCount(); i++) {
        answer = static_cast<GCommand*>(steps.at(i))->execute(packedKey);
        if (answer == -1)
            break;
        services.runIdlePass();
    }
    services.setMouseTracking(tracking);
    running = false;
    if (!owner)
        return answer;
    GActionProcessorBase* processor = gRecordingProcessor;
    GAction* group = gOpenGroup;
    // Both globals are cleared before add is called, so code reached from there finds no group
    // open.
    gRecordingProcessor = nullptr;
    gOpenGroup = nullptr;
    // An empty group is released without being filed and the last step's answer stands; otherwise
    // the answer is 1, even after a step ended the run with -1.
    if (group->countSubActions()) {
        group->setDone(true);
        if (processor)
            processor->add(group);
        answer = 1;
    }
    group->decRef();
    return answer;
}

bool GMacroCommand::canExecute(FMessage* /*message*/)
{
    // Only the first step is asked, so later ones may still be unable to run.
    return !steps.isEmpty() && static_cast<GCommand*>(steps.at(0))->canExecute(nullptr);
}

// GMacroExecutor.

GMacroExecutor::GMacroExecutor()
{
    // The list takes over the references put into it, which is why addExecutor adds none.
    executors.ownership = CmContainer::kTakesOver;
}

// Needs an object made with new, since success drops its own reference and leaves it to the
// action. On an early return the action is unchanged and the caller still holds the object.
GMacroExecutor::GMacroExecutor(GAction* action)
    : GMacroExecutor()
{
    auto* wrapped = action ? cmCast<GExecutor>(action->getExecutor()) : nullptr;
    if (!wrapped || wrapped->getState() != kStateDone)
        return;
    state = kStateDone;
    executorFlags = uint16_t((executorFlags & ~kUndoable) | (wrapped->getExecutorFlags() & kUndoable));
    // The list needs a reference of its own, because setExecutor puts this object in the wrapped
    // executor's place.
    wrapped->incRef();
    executors.append(wrapped);
    // The attribute holds the only reference to this executor.
    action->setExecutor(this);
    decRef();
}

GMacroExecutor::GMacroExecutor(const GMacroExecutor& other)
    : GExecutor(other)
{
    executors.copyFrom(other.executors);
}

void GMacroExecutor::addExecutor(GExecutor* executor)
{
    if (executor)
        executors.append(executor);
}

void GMacroExecutor::executeAndAdd(GExecutor* executor)
{
    if (!executor)
        return;
    if (state != kStateDone) {
        executor->decRef();
        return;
    }
    executor->execute();
    executor->setState(kStateDone);
    // Asked after execute, because running can clear the flag, as GMacroExecutor::execute does.
    if (executor->isUndoable())
        executors.append(executor);
    else
        executor->decRef();
}

bool GMacroExecutor::findExecutor(GExecutor* executor, bool remove)
{
    for (int32_t i = 0; i < executors.getCount(); i++) {
        auto* e = static_cast<GExecutor*>(executors.at(i));
        if (e == executor) {
            if (remove)
                executors.removeAt(i);
            return true;
        }
        if (e->isTypeOf(getClassName()) && static_cast<GMacroExecutor*>(e)->findExecutor(executor, remove))
            return true;
    }
    return false;
}

bool GMacroExecutor::removeExecutor(GExecutor* executor)
{
    return findExecutor(executor, true);
}

bool GMacroExecutor::containsExecutor(GExecutor* executor) const
{
    return const_cast<GMacroExecutor*>(this)->findExecutor(executor, false);
}

void GMacroExecutor::execute()
{
    // The index moves only when an executor stays. If B in A, B, C cannot be undone, it is removed
    // and C is next at index 1.
    for (int32_t i = 0; i < executors.getCount();) {
        auto* e = static_cast<GExecutor*>(executors.at(i));
        e->execute();
        e->setState(kStateDone);
        if (e->getExecutorFlags() & kFailed) {
            // If the part at index 3 fails, parts 2, 1 and 0 are undone in that order and the
            // failed one is not. Passing kFailed up makes an enclosing GMacroExecutor roll back in
            // the same way.
            for (int32_t j = i - 1; j >= 0; j--) {
                auto* done = static_cast<GExecutor*>(executors.at(j));
                done->undo();
                done->setState(kStateUndone);
            }
            executorFlags = uint16_t((executorFlags & ~kUndoable) | kFailed);
            executors.removeAll();
            return;
        }
        if (!e->isUndoable())
            executors.removeAt(i);
        else
            i++;
    }
    if (executors.isEmpty())
        executorFlags &= uint16_t(~kUndoable);
}

void GMacroExecutor::undo()
{
    for (int32_t i = executors.getCount() - 1; i >= 0; i--) {
        auto* e = static_cast<GExecutor*>(executors.at(i));
        e->undo();
        e->setState(kStateUndone);
    }
}

void GMacroExecutor::redo()
{
    for (int32_t i = 0; i < executors.getCount(); i++) {
        auto* e = static_cast<GExecutor*>(executors.at(i));
        e->redo();
        e->setState(kStateDone);
    }
}

bool GMacroExecutor::unite(GExecutor* newer)
{
    auto* other = cmCast<GMacroExecutor>(newer);
    if (!other || other->executors.getCount() != executors.getCount())
        return false;
    for (int32_t i = 0; i < executors.getCount(); i++) {
        auto* mine = static_cast<GExecutor*>(executors.at(i));
        auto* theirs = static_cast<GExecutor*>(other->executors.at(i));
        if (!theirs->isTypeOf(mine->getClassName()) || !mine->unite(theirs))
            return false;
    }
    return true;
}

bool GMacroExecutor::getDescription(FTypes::String& text)
{
    int32_t described = 0;
    for (int32_t i = 0; i < executors.getCount(); i++) {
        FString one;
        if (!static_cast<GExecutor*>(executors.at(i))->getDescription(one))
            continue;
        // Reached only when an eleventh part has a description, so exactly ten end without dots.
        // Parts without one take no place and leave no comma.
        if (described == 10) {
            text.append("...");
            return true;
        }
        if (described)
            text.append(", ");
        text.append(one.text());
        described++;
    }
    return described > 0;
}

bool GMacroExecutor::containsKind(const char* className) const
{
    if (isKindOf(className))
        return true;
    for (int32_t i = 0; i < executors.getCount(); i++)
        if (static_cast<GExecutor*>(executors.at(i))->containsKind(className))
            return true;
    return false;
}

void GMacroExecutor::setState(uint16_t s)
{
    state = s;
    for (int32_t i = 0; i < executors.getCount(); i++)
        static_cast<GExecutor*>(executors.at(i))->setState(s);
}

// Macros on the command manager.

GMacroCommand* GCommandManager::createMacro(const char* name, const char* title)
{
    if (isLocked() || !areMacrosEnabled())
        return nullptr;
    // An existing macro comes back unchanged and the new title is ignored; a command of another
    // class gives null.
    if (GCommand* existing = findCommand("Macro", name))
        return cmCast<GMacroCommand>(existing);
    auto* macro = static_cast<GMacroCommand*>(addCommand(new GMacroCommand(name, title)));
    if (macro)
        refreshMacroMenus();
    return macro;
}

GMacroCommand* GCommandManager::createMacroWithKey(const char* name, const UKeyCode& key)
{
    if (isLocked() || !areMacrosEnabled())
        return nullptr;
    if (GCommand* existing = findCommand("Macro", name)) {
        existing->addKey(key);
        // The key goes both to the command and to the manager's own binding; a new macro gets the
        // first through its constructor.
        addKeyCommand("Macro", name, key);
        return cmCast<GMacroCommand>(existing);
    }
    auto* macro = static_cast<GMacroCommand*>(addCommand(new GMacroCommand(name, key)));
    if (macro) {
        addKeyCommand("Macro", name, key);
        refreshMacroMenus();
    }
    return macro;
}

CmObject* GCommandManager::createMacroMenu()
{
    if (!areMacrosEnabled())
        return nullptr;
    CmObject* menu = GCommandServices::get().newMenu(translateLiteral("Macros"), 1024);
    if (!menu)
        return nullptr;
    // Listed here so that refreshMacroMenus refills it until removeMacroMenu takes it out.
    macroMenus.append(menu);
    fillMacroMenu(menu);
    return menu;
}

void GCommandManager::fillMacroMenu(CmObject* menu)
{
    GCommandServices& services = GCommandServices::get();
    // Cleared first so that a refill does not double the items; with macros disabled the menu
    // stays empty.
    services.removeMenuItems(menu);
    if (!areMacrosEnabled())
        return;
    GCommandCategory* category = findCategory("Macro");
    for (int32_t i = 0; category && i < category->getCount(); i++) {
        GCommand* macro = category->at(i);
        UKeyCode key;
        getMenuShortcut(macro, key);
        services.addMenuItem(menu, macro->getTitle(), -1, macro, key);
    }
}

void GCommandManager::refreshMacroMenus()
{
    if (!areMacrosEnabled())
        return;
    CmLinkedListIterator it(macroMenus);
    while (CmObject* menu = it.next())
        fillMacroMenu(menu);
}

void GCommandManager::removeMacroMenu(CmObject* menu)
{
    // Items already in the menu stay; later refreshes pass it by.
    macroMenus.remove(menu);
}
