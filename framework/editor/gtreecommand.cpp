/*
 * Runs tree edits, singly or in groups, as steps that an action can execute, undo and redo. A
 * caller enters through perform or performWithAction, which wrap the command in an action; the
 * action's messages come back to receiveMessage, which calls the matching step and then records
 * the state. The undoable flag decides whether the action is marked done, and the insert command
 * reads the state to know whether it holds a reference to its entry. Entries are counted, so a
 * reference passes between tree and command as an entry leaves and returns.
 */
#include "framework/editor/gtreecommand.h"

#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gtree.h"

#include <vector>

CM_IMPLEMENT_CLASS_ABSTRACT(GTreeCommand, CmObject)
CM_IMPLEMENT_CLASS(GTreeMacroCommand, GTreeCommand)
CM_IMPLEMENT_CLASS(GTreeInsertCommand, GTreeCommand)
CM_IMPLEMENT_CLASS(GTreeRemoveCommand, GTreeCommand)
CM_IMPLEMENT_CLASS(GTreeMoveCommand, GTreeCommand)

GTreeCommand::GTreeCommand(GTree* t, GActionProcessorBase* p)
    : tree(t)
    , processor(p)
{
}

// Called before the edit. Clearing is lasting: nothing in these classes sets kUndoable again, so a
// later redo does not regain it.
void GTreeCommand::checkUndoable(const GTreeEntry* parent)
{
    if (parent && parent->hasFlag(GTreeEntry::kLoaded) && !(commandFlags & kKeepUndoable))
        commandFlags &= uint16_t(~kUndoable);
}

void GTreeCommand::notifyTree()
{
    if (tree)
        tree->deferChanged(kChanged);
}

int32_t GTreeCommand::receiveMessage(FMessage* message)
{
    if (message->isName("Execute")) {
        doIt();
        // The flag is read after doIt because the edit itself may clear it.
        if (auto* action = cmCast<GAction>(message->getObject("Action")); action && isUndoable())
            action->setDone(true);
        state = kStateDone;
        return 1;
    }
    if (message->isName("Undo")) {
        undo();
        state = kStateUndone;
        return 1;
    }
    if (message->isName("Redo")) {
        redo();
        state = kStateDone;
        return 1;
    }
    if (message->isName("TestAffected"))
        return testAffected(message->getObject("Object")) ? 1 : 0;
    // Never merged with the previous action ("UniteActions").
    return 0;
}

GAction* GTreeCommand::makeAction(const char* title, GAction* action)
{
    if (!action)
        action = new GAction("Edit", "Command");
    // This is the reference the action holds; the caller's own is untouched.
    incRef();
    action->setObject("TreeCommand", this, true);
    action->setTitle(title);
    action->setExecutor(this);
    return action;
}

void GTreeCommand::perform(const char* title, GActionProcessorBase* p)
{
    // A processor passed in is also remembered for later calls.
    if (p)
        processor = p;
    GActionProcessorBase* target = processor ? processor : gActionProcessor;
    if (!target)
        return;
    GAction* action = makeAction(title);
    target->perform(action);
    // The action was made here, so this reference is dropped here; performWithAction releases
    // nothing because its action belongs to the caller.
    action->decRef();
}

void GTreeCommand::performWithAction(GAction* action, const char* title, GActionProcessorBase* p)
{
    if (p)
        processor = p;
    GActionProcessorBase* target = processor ? processor : gActionProcessor;
    if (!target || !action)
        return;
    makeAction(title, action);
    target->perform(action);
}

GTreeMacroCommand::GTreeMacroCommand(GTree* t)
    : GTreeCommand(t)
{
    commands.ownership = CmContainer::kTakesOver;
}

GTreeMacroCommand::GTreeMacroCommand(const GTreeMacroCommand& other)
    : GTreeCommand(other)
{
    // The commands are cloned rather than shared, since running and undoing change the state
    // stored in each.
    commands.ownership = CmContainer::kTakesOver;
    CmLinkedListIterator it(other.commands);
    while (!it.isDone())
        commands.append(it.next()->clone());
}

bool GTreeMacroCommand::addCommand(GTreeCommand* command)
{
    return command && commands.append(command);
}

void GTreeMacroCommand::doIt()
{
    // Works from a snapshot because the loop below removes commands from the list as it runs.
    std::vector<GTreeCommand*> all;
    CmLinkedListIterator it(commands);
    while (!it.isDone())
        all.push_back(static_cast<GTreeCommand*>(it.next()));
    for (GTreeCommand* c : all) {
        c->doIt();
        // doIt is called directly, not through receiveMessage, so the macro must record the state
        // itself; the insert command's destructor depends on it.
        c->setState(kStateDone);
        // A command that lost its undoable flag leaves the list. If the second of three does, undo
        // later runs the third and then the first.
        if (!c->isUndoable())
            commands.remove(c);
    }
    if (commands.isEmpty())
        commandFlags &= uint16_t(~kUndoable);
}

void GTreeMacroCommand::undo()
{
    // Runs backwards, since a later command may build on what an earlier one did to the tree.
    for (int32_t i = commands.getCount() - 1; i >= 0; --i) {
        auto* c = static_cast<GTreeCommand*>(commands.at(i));
        c->undo();
        c->setState(kStateUndone);
    }
}

void GTreeMacroCommand::redo()
{
    CmLinkedListIterator it(commands);
    while (!it.isDone()) {
        auto* c = static_cast<GTreeCommand*>(it.next());
        c->redo();
        c->setState(kStateDone);
    }
}

bool GTreeMacroCommand::testAffected(CmObject* object)
{
    CmLinkedListIterator it(commands);
    while (!it.isDone())
        if (static_cast<GTreeCommand*>(it.next())->testAffected(object))
            return true;
    return false;
}

GTreeInsertCommand::GTreeInsertCommand(GTree* t, GTreeEntry* p, CmObject* o, const char* text, bool keepUndoable)
    : GTreeCommand(t)
    , parent(p)
    , object(o)
    , name(text ? text : "")
{
    if (keepUndoable)
        commandFlags |= kKeepUndoable;
}

GTreeInsertCommand::GTreeInsertCommand(const GTreeInsertCommand& other)
    : GTreeCommand(other)
    , parent(other.parent)
    , inserted(other.inserted)
    , object(other.object)
    , name(other.name)
{
    // An undone insert holds a reference to the entry it took out, so the copy needs one too; the
    // destructor gives it back under the same test.
    if (inserted && state == kStateUndone)
        inserted->incRef();
}

GTreeInsertCommand::~GTreeInsertCommand()
{
    if (inserted && state == kStateUndone)
        inserted->decRef();
}

void GTreeInsertCommand::doIt()
{
    if (!tree || !parent)
        return;
    checkUndoable(parent);
    if (auto* entry = cmCast<GTreeEntry>(object)) {
        // The tree releases an entry it refuses: then nothing was inserted.
        inserted = tree->insertEntry(parent, entry, -1) ? entry : nullptr;
        // Kept in step with the result, so that a refused entry, already released by the tree, is
        // not used again.
        object = inserted;
    } else {
        inserted = tree->addEntry(parent, name.isEmpty() ? nullptr : name.text(), object, -1);
    }
    tree->expandEntry(parent, true);
    notifyTree();
}

void GTreeInsertCommand::undo()
{
    if (!inserted || !tree)
        return;
    // Taken before the removal, which could otherwise free the entry. It keeps the entry alive
    // until redo or the destructor.
    inserted->incRef();
    if (!tree->removeEntry(inserted)) {
        // Still in the tree: the state stays done as far as the entry goes.
        inserted->decRef();
        // The state will still become undone, so the pointer is cleared to keep the destructor
        // from releasing a reference the command no longer has.
        inserted = nullptr;
        return;
    }
    notifyTree();
}

void GTreeInsertCommand::redo()
{
    if (!inserted || !tree)
        return;
    // The command's reference passes to the tree, which releases it on refusal; the pointer must
    // then go.
    if (!tree->insertEntry(parent, inserted, -1))
        inserted = nullptr;
    notifyTree();
}

bool GTreeInsertCommand::testAffected(CmObject* o)
{
    if (!o)
        return false;
    if (o == parent || o == object || o == inserted)
        return true;
    if (parent && o == parent->getObject())
        return true;
    return inserted && o == inserted->getObject();
}

GTreeRemoveCommand::GTreeRemoveCommand(GTree* t, GTreeEntry* e, bool keepUndoable)
    : GTreeCommand(t)
    , entry(e)
{
    if (keepUndoable)
        commandFlags |= kKeepUndoable;
}

GTreeRemoveCommand::GTreeRemoveCommand(const GTreeRemoveCommand& other)
    : GTreeCommand(other)
    , entry(other.entry)
    , parent(other.parent)
    , removed(other.removed)
{
    if (entry && removed)
        entry->incRef();
}

GTreeRemoveCommand::~GTreeRemoveCommand()
{
    if (entry && removed)
        entry->decRef();
}

void GTreeRemoveCommand::doIt()
{
    // The removed test stops a second execution from taking another reference; undo resets it so
    // that redo, which is doIt, can run.
    if (!tree || !entry || removed)
        return;
    parent = entry->getParentEntry();
    if (!parent)
        return;
    checkUndoable(parent);
    // Holds the entry across the removal. On success the command keeps this reference, and removed
    // tells the copy constructor and destructor so.
    entry->incRef();
    removed = tree->removeEntry(entry);
    if (!removed) {
        entry->decRef();
        return;
    }
    notifyTree();
}

void GTreeRemoveCommand::undo()
{
    // A refused removal left the entry where it was: nothing to put back.
    if (!tree || !entry || !removed)
        return;
    // The tree gets the command's reference whether it accepts the entry or not, so the destructor
    // must not drop it again.
    removed = false;
    if (!tree->insertEntry(parent, entry, -1))
        entry = nullptr;
    notifyTree();
}

bool GTreeRemoveCommand::testAffected(CmObject* o)
{
    return o && entry && (o == entry || o == entry->getObject());
}

GTreeMoveCommand::GTreeMoveCommand(GTree* t, GTreeEntry* e, GTreeEntry* to, bool keepUndoable)
    : GTreeCommand(t)
    , entry(e)
    , target(to)
{
    if (keepUndoable)
        commandFlags |= kKeepUndoable;
}

void GTreeMoveCommand::doIt()
{
    if (!tree || !entry || !target)
        return;
    GTreeEntry* previous = entry->getParentEntry();
    if (previous)
        checkUndoable(previous);
    if (tree->moveEntry(entry, target) && previous) {
        // With E moved from A to B, target becomes A; the next run moves E back and sets target to
        // B.
        target = previous;
        if (!previous->hasChildren())
            previous->setFlags(GTreeEntry::kExpanded | GTreeEntry::kCurrent, false);
    }
    notifyTree();
}

bool GTreeMoveCommand::testAffected(CmObject* o)
{
    if (!o)
        return false;
    if (entry && (o == entry || o == entry->getObject()))
        return true;
    return target && (o == target || o == target->getObject());
}
