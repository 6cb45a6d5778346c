/*
 * Runs, records, reverses and repeats undoable actions, which are trees of GAction nodes whose
 * executors do the work. A processor sends "Execute", "Undo" and "Redo" messages through the tree;
 * perform() runs an action and passes it to add(), where GActionProcessor builds its undo and redo
 * stacks. The filtered processor picks actions out of another processor's stacks, and the combined
 * one remembers in which order several processors recorded. Both follow the others as dependents,
 * through changed() and update(). The globals are shared state: a default processor, the recording
 * processor, an open group that collects finished actions, and the undo limit.
 */
#include "framework/commands/gaction.h"

#include "framework/commands/gcommandservices.h"
#include "framework/core/fattributeset.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"

CM_IMPLEMENT_CLASS(GAction, CmObject)
CM_IMPLEMENT_CLASS_ABSTRACT(GExecutor, CmObject)
CM_IMPLEMENT_CLASS(GActionProcessorBase, CmObject)
CM_IMPLEMENT_CLASS(GActionProcessor, GActionProcessorBase)
CM_IMPLEMENT_CLASS(GFilteredActionProcessor, GActionProcessorBase)
CM_IMPLEMENT_CLASS(GCombinedActionProcessor, GActionProcessorBase)

GActionProcessorBase* gActionProcessor = nullptr;
// Filled by an add() only while it is null, so the first processor to record keeps the place. The
// processor's destructor resets it, which keeps it from dangling.
GActionProcessorBase* gRecordingProcessor = nullptr;
// While this is set, GActionProcessor::add() appends to it and leaves both stacks alone.
GAction* gOpenGroup = nullptr;
// -1 means no limit and 0 keeps no history; with a positive limit add() drops the oldest actions
// until the new one fits.
int32_t gMaxUndo = -1;

namespace {

// Sends one of the executor messages about the action; 0 without executor.
int32_t gactionSend(GAction* action, const char* name, GAction* previous = nullptr)
{
    CmObject* executor = action->getExecutor();
    if (!executor)
        return 0;
    FMessage message(name);
    // The 0 lends the object to the message without handing over a reference; 1 would hand one
    // over, as in setExecutor().
    message.setObject("Action", action, 0);
    if (previous)
        message.setObject("PrevAction", previous, 0);
    return executor->receiveMessage(&message);
}

// Looks at the action and then at its whole subtree. A group that fails this test has no work left
// to undo.
bool gactionHasExecutor(GAction* action)
{
    if (action->getExecutor())
        return true;
    CmLinkedListIterator it(action->getSubActions());
    while (auto* sub = static_cast<GAction*>(it.next()))
        if (gactionHasExecutor(sub))
            return true;
    return false;
}

// Compares by identity, at any depth: one matching sub-action makes the whole group count as a
// user of the executor.
bool gactionUsesExecutor(GAction* action, CmObject* executor)
{
    if (action->getExecutor() == executor)
        return true;
    CmLinkedListIterator it(action->getSubActions());
    while (auto* sub = static_cast<GAction*>(it.next()))
        if (gactionUsesExecutor(sub, executor))
            return true;
    return false;
}

// Removes the action from the list or from a nested group; with prune a group
// left without any executor goes too.
bool gactionRemoveNested(CmLinkedList& list, GAction* target, bool prune)
{
    for (int32_t i = 0; i < list.getCount(); i++) {
        auto* a = static_cast<GAction*>(list.at(i));
        if (a == target) {
            list.removeAt(i);
            return true;
        }
        if (gactionRemoveNested(a->getSubActions(), target, prune)) {
            // Pruning happens on the way back up, so emptied groups go level by level. If A holds
            // only B and B only the target, B goes after the target and then A, unless one of them
            // has an executor of its own.
            if (prune && !gactionHasExecutor(a))
                list.removeAt(i);
            return true;
        }
    }
    return false;
}

// Each action, then its sub-actions; the first the filter accepts.
GAction* gactionFindDeep(const CmLinkedList& list, GActionFilter& filter)
{
    // A group is tested before its members, so a filter that accepts both gets the group.
    for (int32_t i = 0; i < list.getCount(); i++) {
        auto* a = static_cast<GAction*>(list.at(i));
        if (filter.accepts(a))
            return a;
        if (GAction* found = gactionFindDeep(a->getSubActions(), filter))
            return found;
    }
    return nullptr;
}

// Returns the list's own entry even when the match lies deep inside it, because entries are undone
// as a whole.
GAction* gactionFindTop(const CmLinkedList& list, GActionFilter& filter)
{
    for (int32_t i = 0; i < list.getCount(); i++) {
        auto* a = static_cast<GAction*>(list.at(i));
        if (filter.accepts(a) || gactionFindDeep(a->getSubActions(), filter))
            return a;
    }
    return nullptr;
}

} // namespace

// GAction.

GAction::GAction()
{
    // The list takes over the reference that comes with each sub-action, so addSubAction() adds
    // none.
    subActions.ownership = CmContainer::kTakesOver;
}

GAction::GAction(const char* categoryName, const char* commandName)
    : category(categoryName ? categoryName : "")
    , name(commandName ? commandName : "")
{
    subActions.ownership = CmContainer::kTakesOver;
}

GAction::GAction(const GAction& other)
    : CmObject(other)
    , done(other.done)
    , executor(other.executor)
    , title(other.title)
    , category(other.category)
    , name(other.name)
{
    if (other.attributeSet) {
        attributeSet = new FAttributeSet(*other.attributeSet);
        // The cached executor must be the object held by the copied set, not the one that belongs
        // to the other action.
        if (CmObject* e = attributeSet->getObject("Executor"))
            executor = e;
    }
    subActions.copyFrom(other.subActions);
}

GAction::~GAction()
{
    subActions.removeAll();
    delete attributeSet;
}

// Creates the set on the first write. The getters don't create it and answer 0 or null while it is
// missing.
FAttributeSet& GAction::attributes()
{
    if (!attributeSet)
        attributeSet = new FAttributeSet;
    return *attributeSet;
}

void GAction::setExecutor(CmObject* object)
{
    // The set stores the executor as owned (the 1 below), so it needs a reference of its own; the
    // caller keeps the one it has. The executor field is only a shortcut to the same object and
    // holds no reference.
    if (object)
        object->incRef();
    attributes().setObject("Executor", object, 1);
    executor = object;
}

// Takes over the caller's reference; a caller that goes on using the action as its own must call
// incRef() first, as GActionProcessor::add() does. Null is ignored.
void GAction::addSubAction(GAction* action)
{
    if (action)
        subActions.append(action);
}

void GAction::clearAttributes()
{
    if (attributeSet)
        attributeSet->removeAll();
    // The set held the reference, so the shortcut must go with it.
    executor = nullptr;
}

void GAction::setInt(const char* attribute, int64_t value)
{
    attributes().setInt(attribute, value);
}

void GAction::setFloat(const char* attribute, double value)
{
    attributes().setFloat(attribute, value);
}

void GAction::setString(const char* attribute, const char* text)
{
    attributes().setString(attribute, text);
}

// With owned set, the caller's reference passes to the attribute set; unlike setExecutor(), no
// extra one is taken.
void GAction::setObject(const char* attribute, CmObject* object, bool owned)
{
    attributes().setObject(attribute, object, owned ? 1 : 0);
}

bool GAction::removeAttribute(const char* attribute)
{
    if (!attributeSet || !attributeSet->find(attribute))
        return false;
    // The shortcut is reset before the attribute goes, since the set may hold the last reference
    // to the executor.
    if (executor && attributeSet->getObject(attribute) == executor)
        executor = nullptr;
    return attributeSet->remove(attribute);
}

int64_t GAction::getInt64(const char* attribute) const
{
    return attributeSet ? attributeSet->getInt(attribute) : 0;
}

double GAction::getFloat(const char* attribute) const
{
    return attributeSet ? attributeSet->getFloat(attribute) : 0;
}

const char* GAction::getString(const char* attribute) const
{
    return attributeSet ? attributeSet->getString(attribute) : nullptr;
}

CmObject* GAction::getObject(const char* attribute) const
{
    return attributeSet ? attributeSet->getObject(attribute) : nullptr;
}

// GExecutor.

void GExecutor::run()
{
    // Runs the executor directly, without an action or a processor, so nothing is recorded for
    // undo.
    setState(kStateNew);
    execute();
    setState(kStateDone);
}

bool GExecutor::undoIfDone()
{
    // Works once per run: after the undo the state is kStateUndone, and a second call returns
    // false.
    if (state != kStateDone)
        return false;
    undo();
    setState(kStateUndone);
    return true;
}

int32_t GExecutor::receiveMessage(FMessage* message)
{
    auto* action = cmCast<GAction>(message->getObject("Action"));
    if (message->isName("Execute")) {
        execute();
        // Only an undoable executor marks its action done. Anything else has run but stays out of
        // the history, because runTree() and add() drop actions that are not done.
        if (action && isUndoable())
            action->setDone(true);
        setState(kStateDone);
        return 1;
    }
    if (message->isName("Undo")) {
        undo();
        setState(kStateUndone);
        return 1;
    }
    if (message->isName("Redo")) {
        redo();
        setState(kStateDone);
        return 1;
    }
    if (message->isName("UniteActions")) {
        // The message reaches the newer executor, which asks the older one to absorb it. The class
        // is checked before the cast; with a different class, or no older executor, the answer is
        // 0 and the two actions stay separate.
        auto* previous = cmCast<GAction>(message->getObject("PrevAction"));
        CmObject* older = previous ? previous->getExecutor() : nullptr;
        if (!older || !older->isTypeOf(getClassName()))
            return 0;
        return static_cast<GExecutor*>(older)->unite(this) ? 1 : 0;
    }
    if (message->isName("Get Action Description")) {
        // The description is written into the string the sender passed by reference. -1 means
        // there is none, which differs from the 0 for an unknown message.
        FString* text = message->getStringRef("String");
        return text && getDescription(*text) ? 1 : -1;
    }
    return 0;
}

// GActionProcessorBase.

GActionProcessorBase::~GActionProcessorBase()
{
    // Posted messages still waiting for this object must not be delivered after it is gone.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    if (gActionProcessor == this)
        gActionProcessor = nullptr;
    if (gRecordingProcessor == this)
        gRecordingProcessor = nullptr;
}

void GActionProcessorBase::postUpdateEditMenus()
{
    // Without an application or a messenger this does nothing, so callers need no check.
    CmObject* application = GCommandServices::get().getApplication();
    if (application && gMessenger)
        gMessenger->post(application, new FMessage("UpdateEditMenus"), true);
}

void GActionProcessorBase::runTree(GAction* action)
{
    // Sub-actions run before the action's own executor. The index advances only past those that
    // are kept: with A done, B not done and C, removing B at 1 moves C to 1, which is the next one
    // looked at.
    CmLinkedList& subs = action->getSubActions();
    for (int32_t i = 0; i < subs.getCount();) {
        auto* sub = static_cast<GAction*>(subs.at(i));
        runTree(sub);
        if (!sub->isDone())
            subs.removeAt(i);
        else
            i++;
    }
    gactionSend(action, "Execute");
    // A group without an executor gets no other done mark, so one surviving sub-action is enough.
    // A group that lost them all stays not done, and GActionProcessor::add() ignores it.
    if (!subs.isEmpty())
        action->setDone(true);
}

void GActionProcessorBase::undoTree(GAction* action)
{
    CmLinkedList& subs = action->getSubActions();
    // Last to first, so that each sub-action finds the state it left: A, B, C are undone as C, B,
    // A.
    for (int32_t i = subs.getCount() - 1; i >= 0; i--)
        undoTree(static_cast<GAction*>(subs.at(i)));
    gactionSend(action, "Undo");
}

// Uses the order of runTree() but removes nothing, since only sub-actions that were done are still
// there.
void GActionProcessorBase::redoTree(GAction* action)
{
    CmLinkedList& subs = action->getSubActions();
    for (int32_t i = 0; i < subs.getCount(); i++)
        redoTree(static_cast<GAction*>(subs.at(i)));
    gactionSend(action, "Redo");
}

void GActionProcessorBase::perform(GAction* action)
{
    if (!action)
        return;
    runTree(action);
    add(action);
}

// Calls nest, and the menus are updated only when the count leaves or reaches 0: on, on, off, off
// posts at the first and the last call. A surplus off is ignored.
void GActionProcessorBase::suspend(bool on)
{
    if (on) {
        if (suspendCount++ == 0)
            postUpdateEditMenus();
    } else if (suspendCount > 0) {
        if (suspendCount-- == 1)
            postUpdateEditMenus();
    }
}

void GActionProcessorBase::setNotify(bool on, bool post)
{
    if (isNotifying() == on)
        return;
    // Switching on sends kChanged so that dependents catch up on what they missed; switching off
    // is silent, and post has no effect then.
    if (on) {
        processorFlags |= kNotify;
        if (post)
            postUpdateEditMenus();
        changed(kChanged);
    } else {
        processorFlags &= ~kNotify;
    }
}

void GActionProcessorBase::performWith(GActionProcessorBase* processor, GAction* action, GExecutor* executor,
                                       const char* title)
{
    // A null processor means the default one. If that is null too, the action gets its executor
    // and title but is not run.
    if (!processor)
        processor = gActionProcessor;
    action->setExecutor(executor);
    action->setTitle(title);
    if (processor)
        processor->perform(action);
}

void GActionProcessorBase::addDone(GActionProcessorBase* processor, GAction* action, GExecutor* executor,
                                   const char* title)
{
    if (!processor)
        processor = gActionProcessor;
    action->setExecutor(executor);
    action->setTitle(title);
    // The work has already happened and no "Execute" message will follow, so both done marks are
    // set here, before add(), which ignores an action that is not done. The executor must not be
    // null.
    action->setDone(true);
    executor->setState(GExecutor::kStateDone);
    if (processor)
        processor->add(action);
}

void GActionProcessorBase::performExecutor(GActionProcessorBase* processor, GExecutor* executor, const char* title)
{
    auto* action = new GAction("Edit", "Command");
    performWith(processor, action, executor, title);
    // Drops the creator's reference; if the processor stored the action, it took its own.
    action->decRef();
}

void GActionProcessorBase::addDoneExecutor(GActionProcessorBase* processor, GExecutor* executor, const char* title)
{
    auto* action = new GAction("Edit", "Command");
    addDone(processor, action, executor, title);
    action->decRef();
}

// GActionProcessor.

GActionProcessor::GActionProcessor()
{
    // Each stack owns one reference per entry. pop() gives it back and push() hands it over, so
    // undo() and redo() move an action without touching its count.
    undoStack.ownership = CmContainer::kTakesOver;
    redoStack.ownership = CmContainer::kTakesOver;
}

GActionProcessor::GActionProcessor(const GActionProcessor& other)
    : GActionProcessorBase(other)
    , lastAddTime(other.lastAddTime)
    , hasAdded(other.hasAdded)
{
    undoStack.copyFrom(other.undoStack);
    redoStack.copyFrom(other.redoStack);
}

GActionProcessor::~GActionProcessor()
{
    undoStack.removeAll();
    redoStack.removeAll();
}

void GActionProcessor::add(GAction* action)
{
    if (!action || !action->isDone())
        return;
    // This one reference goes to the open group or the undo stack; where the action is not stored,
    // it is given back below.
    action->incRef();
    if (gOpenGroup) {
        gOpenGroup->addSubAction(action);
        if (!gRecordingProcessor)
            gRecordingProcessor = this;
        return;
    }
    uint32_t now = GCommandServices::get().getMilliseconds();
    auto* previous = static_cast<GAction*>(undoStack.top());
    // A single action with an executor may merge into the latest one if it comes at most 799 ms
    // after the last add: at 799 the older executor is asked, at 800 it is not. hasAdded guards
    // the first add, when lastAddTime means nothing yet.
    if (previous && hasAdded && now - lastAddTime <= 799 && action->getExecutor() && !action->countSubActions() &&
        gactionSend(action, "UniteActions", previous) == 1) {
        // Each merge restarts the time window, so a long run of quick changes can end up as one
        // undo step.
        lastAddTime = now;
        action->decRef();
        return;
    }
    lastAddTime = now;
    hasAdded = true;
    // A new action makes the undone ones unrepeatable, as they were based on a state that no
    // longer holds.
    redoStack.removeAll();
    for (;;) {
        // Makes room before the push: with a limit of 3 and 3 entries, one goes and the new action
        // is the third. A limit of 0 empties the stack.
        int32_t limit = gMaxUndo;
        if (limit == -1 || undoStack.isEmpty() || undoStack.getCount() < limit)
            break;
        if (CmObject* oldest = undoStack.removeBottom())
            oldest->decRef();
    }
    if (gMaxUndo == 0)
        action->decRef();
    else
        undoStack.push(action);
    if (isNotifying())
        postUpdateEditMenus();
    // Sent even with notification off; GCombinedActionProcessor builds its undo order from it.
    changed(kAdded);
}

void GActionProcessor::undo()
{
    // Suspension blocks undo and redo only; add() still records.
    if (isSuspended() || undoStack.isEmpty())
        return;
    auto* action = static_cast<GAction*>(undoStack.pop());
    undoTree(action);
    redoStack.push(action);
    if (isNotifying())
        postUpdateEditMenus();
    changed(kUndone);
}

void GActionProcessor::redo()
{
    if (isSuspended() || redoStack.isEmpty())
        return;
    auto* action = static_cast<GAction*>(redoStack.pop());
    redoTree(action);
    undoStack.push(action);
    if (isNotifying())
        postUpdateEditMenus();
    changed(kRedone);
}

void GActionProcessor::clear()
{
    undoStack.removeAll();
    redoStack.removeAll();
    changed(kCleared);
}

int32_t GActionProcessor::removeActionsOf(CmObject* executor)
{
    // The stacks are walked from the last index down, so a removal does not shift entries still to
    // be checked.
    bool any = false;
    for (CmStack* stack : { &undoStack, &redoStack })
        for (int32_t i = stack->getCount() - 1; i >= 0; i--)
            if (gactionUsesExecutor(static_cast<GAction*>(stack->at(i)), executor)) {
                stack->removeAt(i);
                any = true;
            }
    if (any && isNotifying()) {
        postUpdateEditMenus();
        changed(kChanged);
    }
    return 1;
}

int32_t GActionProcessor::removeAction(GAction* action)
{
    // Inside the open group emptied sub-groups are kept, as it is still being filled, and the
    // menus need no update because the group is not on a stack yet.
    if (gOpenGroup && gactionRemoveNested(gOpenGroup->getSubActions(), action, false))
        return 1;
    if (!gactionRemoveNested(undoStack, action, true) && !gactionRemoveNested(redoStack, action, true))
        return 0;
    if (isNotifying()) {
        postUpdateEditMenus();
        changed(kChanged);
    }
    return 1;
}

GAction* GActionProcessor::findAction(GActionFilter& filter)
{
    if (gOpenGroup)
        if (GAction* found = gactionFindDeep(gOpenGroup->getSubActions(), filter))
            return found;
    if (GAction* found = gactionFindDeep(undoStack, filter))
        return found;
    return gactionFindDeep(redoStack, filter);
}

GAction* GActionProcessor::findTopAction(GActionFilter& filter)
{
    // Unlike findAction(), this skips the open group and returns whole stack entries.
    if (GAction* found = gactionFindTop(undoStack, filter))
        return found;
    return gactionFindTop(redoStack, filter);
}

// GFilteredActionProcessor.

GFilteredActionProcessor::GFilteredActionProcessor(GActionProcessor* t, GActionFilter* f)
    : target(t)
    , filter(f)
{
    // Holds a reference to the target and listens to it. The filter passes into this object's
    // ownership and is deleted with it.
    if (target) {
        target->incRef();
        target->addDependent(this);
    }
}

GFilteredActionProcessor::GFilteredActionProcessor(const GFilteredActionProcessor& other)
    : GActionProcessorBase(other)
    , target(other.target)
    , filter(nullptr) // a filter has one owner
    , skip(other.skip)
{
    // Without a filter firstAccepted() finds nothing, so the copy can record into the target but
    // offers nothing to undo or redo.
    if (target) {
        target->incRef();
        target->addDependent(this);
    }
}

GFilteredActionProcessor::~GFilteredActionProcessor()
{
    if (target) {
        // Unregisters first, because decRef() may destroy the target.
        target->removeDependent(this);
        target->decRef();
    }
    delete filter;
}

void GFilteredActionProcessor::add(GAction* action)
{
    if (!target)
        return;
    // The target is named as the recording processor, not this object. The filter is not asked
    // here: it decides what can be undone, not what is recorded.
    if (!gRecordingProcessor)
        gRecordingProcessor = target;
    target->add(action);
    postUpdateEditMenus();
}

GAction* GFilteredActionProcessor::firstAccepted(CmStack& stack)
{
    if (!filter)
        return nullptr;
    for (int32_t i = 0; i < stack.getCount(); i++) {
        auto* a = static_cast<GAction*>(stack.at(i));
        if (filter->accepts(a))
            return a;
    }
    return nullptr;
}

GAction* GFilteredActionProcessor::peekUndo()
{
    return target ? firstAccepted(target->undoStack) : nullptr;
}

GAction* GFilteredActionProcessor::peekRedo()
{
    return target ? firstAccepted(target->redoStack) : nullptr;
}

void GFilteredActionProcessor::move(bool undoing)
{
    if (!target || isSuspended())
        return;
    // Works directly on the target's stacks, because the accepted action need not be the one that
    // target->undo() or redo() would take.
    CmStack& from = undoing ? target->undoStack : target->redoStack;
    CmStack& to = undoing ? target->redoStack : target->undoStack;
    GAction* action = firstAccepted(from);
    if (!action)
        return;
    // Keeps the action alive between its removal from one stack and the push onto the other, which
    // takes this reference over.
    action->incRef();
    from.remove(action);
    if (undoing)
        undoTree(action);
    else
        redoTree(action);
    to.push(action);
    postUpdateEditMenus();
    // Must be set before target->changed(), whose notice comes back to update(); otherwise
    // dependents of this object would hear of the same change twice.
    skip = true;
    target->changed(undoing ? kUndone : kRedone);
    changed(undoing ? kUndone : kRedone);
}

void GFilteredActionProcessor::undo()
{
    move(true);
}

void GFilteredActionProcessor::redo()
{
    move(false);
}

void GFilteredActionProcessor::clear()
{
    if (target)
        target->clear();
}

int32_t GFilteredActionProcessor::removeActionsOf(CmObject* executor)
{
    return target ? target->removeActionsOf(executor) : 0;
}

int32_t GFilteredActionProcessor::removeAction(GAction* action)
{
    return target ? target->removeAction(action) : 0;
}

GAction* GFilteredActionProcessor::findAction(GActionFilter& f)
{
    return target ? target->findAction(f) : nullptr;
}

GAction* GFilteredActionProcessor::findTopAction(GActionFilter& f)
{
    return target ? target->findTopAction(f) : nullptr;
}

// Suspension lives in the target, so it also affects everyone else who uses that processor.
void GFilteredActionProcessor::suspend(bool on)
{
    if (target)
        target->suspend(on);
}

bool GFilteredActionProcessor::isSuspended() const
{
    return target && target->isSuspended();
}

void GFilteredActionProcessor::setNotify(bool on, bool post)
{
    if (target)
        target->setNotify(on, post);
    // The flag is kept here as well, since update() checks this object's own before passing a
    // notice on.
    GActionProcessorBase::setNotify(on, post);
}

void GFilteredActionProcessor::update(CmObject* sender, int32_t message)
{
    if (sender != target)
        return;
    if (skip) {
        skip = false;
        return;
    }
    if (message != -1 && isNotifying()) {
        postUpdateEditMenus();
        changed(message);
    }
}

// GCombinedActionProcessor.

GCombinedActionProcessor::GCombinedActionProcessor()
{
    // This list takes its own reference to each processor, so addProcessor() adds none and the
    // caller keeps its own.
    processors.ownership = CmContainer::kRetains;
}

GCombinedActionProcessor::GCombinedActionProcessor(const GCombinedActionProcessor& other)
    : GActionProcessorBase(other)
    , current(other.current)
{
    processors.copyFrom(other.processors);
    undoOrder.copyFrom(other.undoOrder);
    redoOrder.copyFrom(other.redoOrder);
    // The copy has to register itself too, or its order stacks would stop following the
    // processors.
    CmLinkedListIterator it(processors);
    while (CmObject* p = it.next())
        p->addDependent(this);
}

GCombinedActionProcessor::~GCombinedActionProcessor()
{
    // Unregisters while the list still keeps the processors alive.
    CmLinkedListIterator it(processors);
    while (CmObject* p = it.next())
        p->removeDependent(this);
    undoOrder.removeAll();
    redoOrder.removeAll();
    processors.removeAll();
}

void GCombinedActionProcessor::addProcessor(GActionProcessorBase* processor)
{
    if (!processor)
        return;
    // Registering is what feeds the order stacks: they grow from later notices, not from history
    // the processor already has.
    processor->addDependent(this);
    processors.append(processor);
}

void GCombinedActionProcessor::add(GAction* action)
{
    // undoOrder is not touched here; the receiving processor's kAdded notice updates it.
    if (!gRecordingProcessor)
        gRecordingProcessor = current;
    if (current)
        current->add(action);
    else if (gActionProcessor)
        gActionProcessor->add(action);
}

void GCombinedActionProcessor::undo()
{
    // The top entry is the processor whose turn it is. If A records and then B, the first call
    // goes to B, whose kUndone notice moves its entry to redoOrder, and the next call goes to A.
    if (auto* p = static_cast<GActionProcessorBase*>(undoOrder.top()))
        p->undo();
}

void GCombinedActionProcessor::redo()
{
    if (auto* p = static_cast<GActionProcessorBase*>(redoOrder.top()))
        p->redo();
}

GAction* GCombinedActionProcessor::peekUndo()
{
    auto* p = static_cast<GActionProcessorBase*>(undoOrder.top());
    return p ? p->peekUndo() : nullptr;
}

GAction* GCombinedActionProcessor::peekRedo()
{
    auto* p = static_cast<GActionProcessorBase*>(redoOrder.top());
    return p ? p->peekRedo() : nullptr;
}

void GCombinedActionProcessor::clear()
{
    CmLinkedListIterator it(processors);
    while (auto* p = static_cast<GActionProcessorBase*>(it.next()))
        p->clear();
    undoOrder.removeAll();
    redoOrder.removeAll();
}

int32_t GCombinedActionProcessor::removeActionsOf(CmObject* executor)
{
    // The call stands before "|| any", so every processor is asked even after one has reported a
    // removal.
    bool any = false;
    CmLinkedListIterator it(processors);
    while (auto* p = static_cast<GActionProcessorBase*>(it.next()))
        any = p->removeActionsOf(executor) || any;
    return any ? 1 : 0;
}

int32_t GCombinedActionProcessor::removeAction(GAction* action)
{
    CmLinkedListIterator it(processors);
    // Stops at the first processor that held the action.
    while (auto* p = static_cast<GActionProcessorBase*>(it.next()))
        if (p->removeAction(action))
            return 1;
    return 0;
}

GAction* GCombinedActionProcessor::findAction(GActionFilter& filter)
{
    CmLinkedListIterator it(processors);
    while (auto* p = static_cast<GActionProcessorBase*>(it.next()))
        if (GAction* found = p->findAction(filter))
            return found;
    return nullptr;
}

GAction* GCombinedActionProcessor::findTopAction(GActionFilter& filter)
{
    CmLinkedListIterator it(processors);
    while (auto* p = static_cast<GActionProcessorBase*>(it.next()))
        if (GAction* found = p->findTopAction(filter))
            return found;
    return nullptr;
}

void GCombinedActionProcessor::suspend(bool on)
{
    CmLinkedListIterator it(processors);
    while (auto* p = static_cast<GActionProcessorBase*>(it.next()))
        p->suspend(on);
}

bool GCombinedActionProcessor::isSuspended() const
{
    // One suspended processor is enough; this object's own count is not used.
    CmLinkedListIterator it(processors);
    while (auto* p = static_cast<GActionProcessorBase*>(it.next()))
        if (p->isSuspended())
            return true;
    return false;
}

void GCombinedActionProcessor::setNotify(bool on, bool post)
{
    CmLinkedListIterator it(processors);
    while (auto* p = static_cast<GActionProcessorBase*>(it.next()))
        p->setNotify(on, post);
    GActionProcessorBase::setNotify(on, post);
}

void GCombinedActionProcessor::update(CmObject* sender, int32_t message)
{
    // Senders are stored and later cast to GActionProcessorBase, so other types must not get in.
    if (!sender || !sender->isKindOf("GActionProcessorBase"))
        return;
    switch (message) {
    case kAdded:
        // A new action in one processor ends redo across all of them.
        redoOrder.removeAll();
        undoOrder.push(sender);
        postUpdateEditMenus();
        break;
    case kUndone:
        // One entry moves per undone action, which keeps the two orders in step with the
        // processors' stacks.
        redoOrder.push(sender);
        undoOrder.remove(sender);
        if (isNotifying())
            postUpdateEditMenus();
        break;
    case kRedone:
        undoOrder.push(sender);
        redoOrder.remove(sender);
        if (isNotifying())
            postUpdateEditMenus();
        break;
    case kCleared:
        // A processor has one entry per recorded action, so removal repeats until none is left.
        while (undoOrder.remove(sender)) {
        }
        while (redoOrder.remove(sender)) {
        }
        if (isNotifying())
            postUpdateEditMenus();
        break;
    default:
        break;
    }
}
