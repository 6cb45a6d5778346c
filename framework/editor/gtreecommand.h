#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/fstring.h"

#include <cstdint>

class GAction;
class GActionProcessorBase;
class GTree;
class GTreeEntry;

// An undoable edit of a tree, carried by an action: the processor sends it
// "Execute", "Undo" and "Redo"; after each step a change notice is queued on
// the tree. The tree is not counted. Main thread.
class GTreeCommand : public CmObject
{
    CM_DECLARE_CLASS_ABSTRACT(GTreeCommand, CmObject)
public:
    enum : uint16_t {
        kStateNew = 0,
        kStateDone = 1,
        kStateUndone = 2,
    };
    enum : uint16_t {
        kUndoable = 0x1,
        // Stays undoable even when the edited parent's children came from the informer.
        kKeepUndoable = 0x2,
    };

    // Null processor: the global one.
    explicit GTreeCommand(GTree* tree = nullptr, GActionProcessorBase* processor = nullptr);
    GTreeCommand(const GTreeCommand& other) = default;

    virtual void doIt() = 0;
    virtual void undo() = 0;
    virtual bool testAffected(CmObject* object) = 0;
    virtual void redo() { doIt(); }

    int32_t receiveMessage(FMessage* message) override;

    // Fills the action (a new "Edit" / "Command" one when none is given),
    // which then holds a reference to the command; the action's reference
    // goes to the caller.
    GAction* makeAction(const char* title, GAction* action = nullptr);
    void perform(const char* title, GActionProcessorBase* processor = nullptr);
    void performWithAction(GAction* action, const char* title, GActionProcessorBase* processor = nullptr);

    GTree* getTree() const { return tree; }
    uint16_t getState() const { return state; }
    void setState(uint16_t s) { state = s; }
    uint16_t getCommandFlags() const { return commandFlags; }
    bool isUndoable() const { return commandFlags & kUndoable; }

protected:
    // A command on an informer-made parent is not kept unless asked.
    void checkUndoable(const GTreeEntry* parent);
    void notifyTree();

    GTree* tree;
    uint16_t state = kStateNew;
    uint16_t commandFlags = kUndoable;
    GActionProcessorBase* processor;
};

// Groups commands into one step; the list takes over their references.
class GTreeMacroCommand : public GTreeCommand
{
    CM_DECLARE_CLASS(GTreeMacroCommand, GTreeCommand)
public:
    explicit GTreeMacroCommand(GTree* tree = nullptr);
    GTreeMacroCommand(const GTreeMacroCommand& other);

    // Takes over the caller's reference.
    bool addCommand(GTreeCommand* command);
    CmLinkedList& getCommands() { return commands; }

    void doIt() override;
    void undo() override;
    void redo() override;
    bool testAffected(CmObject* object) override;

private:
    CmLinkedList commands;
};

// Inserts a new entry for an object, or an existing entry, under a parent.
class GTreeInsertCommand : public GTreeCommand
{
    CM_DECLARE_CLASS(GTreeInsertCommand, GTreeCommand)
public:
    GTreeInsertCommand() = default;
    // The object may be an existing entry taken out earlier; the command
    // then hands the caller's reference to the tree.
    GTreeInsertCommand(GTree* tree, GTreeEntry* parent, CmObject* object, const char* name, bool keepUndoable);
    GTreeInsertCommand(const GTreeInsertCommand& other);
    ~GTreeInsertCommand() override;

    GTreeEntry* getInserted() const { return inserted; }

    void doIt() override;
    void undo() override;
    void redo() override;
    bool testAffected(CmObject* object) override;

private:
    GTreeEntry* parent = nullptr;
    GTreeEntry* inserted = nullptr;
    CmObject* object = nullptr;
    FString name;
};

class GTreeRemoveCommand : public GTreeCommand
{
    CM_DECLARE_CLASS(GTreeRemoveCommand, GTreeCommand)
public:
    GTreeRemoveCommand() = default;
    GTreeRemoveCommand(GTree* tree, GTreeEntry* entry, bool keepUndoable);
    GTreeRemoveCommand(const GTreeRemoveCommand& other);
    ~GTreeRemoveCommand() override;

    void doIt() override;
    void undo() override;
    bool testAffected(CmObject* object) override;

private:
    GTreeEntry* entry = nullptr;
    GTreeEntry* parent = nullptr;
    // Whether the last execution took the entry out: undo puts back only that.
    bool removed = false;
};

// Each execution moves the entry and makes its previous parent the target,
// so running it again moves the entry back.
class GTreeMoveCommand : public GTreeCommand
{
    CM_DECLARE_CLASS(GTreeMoveCommand, GTreeCommand)
public:
    GTreeMoveCommand() = default;
    GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target, bool keepUndoable);
    GTreeMoveCommand(const GTreeMoveCommand& other) = default;

    GTreeEntry* getTarget() const { return target; }

    void doIt() override;
    void undo() override { doIt(); }
    bool testAffected(CmObject* object) override;

private:
    GTreeEntry* entry = nullptr;
    GTreeEntry* target = nullptr;
};
