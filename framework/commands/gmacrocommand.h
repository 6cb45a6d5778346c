#pragma once
#include "framework/base/cmdlinkedlist.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"

#include <cstdint>

// A command of the category "Macro" that runs registered commands in order;
// its whole run is undone in one step. The steps are not owned.
class GMacroCommand : public GCommand
{
public:
    GMacroCommand();
    GMacroCommand(const char* name, const UKeyCode& key);
    GMacroCommand(const char* name, const char* title);
    GMacroCommand(const GMacroCommand& other);

    // 0 while a modal dialog is open or without steps; runs the steps into one group.
    int32_t execute(uint32_t packedKey) override;
    bool canExecute(FMessage* message) override;

    void addStep(GCommand* command) { steps.append(command); }
    bool insertStep(int32_t index, GCommand* command);
    bool removeStep(GCommand* command) { return steps.remove(command); }
    bool removeStepByName(const char* category, const char* name);
    bool removeStepAt(int32_t index) { return steps.removeAt(index); }
    int32_t countSteps() const { return steps.getCount(); }
    GCommand* getStep(int32_t index) const { return static_cast<GCommand*>(steps.at(index)); }

    // Finds or creates the command through the global manager and appends it.
    static GCommand* appendCommand(GMacroCommand* macro, const char* category, const char* name, const char* title);
    // False for "Edit" / "Undo" and "Edit" / "Redo".
    static bool isAllowedInMacro(const char* category, const char* name);

    CM_DECLARE_CLASS(GMacroCommand, GCommand)

private:
    CmLinkedList steps;
    // A macro among its own steps runs once.
    bool running = false;
};

// An executor made of others, done, undone and redone as one.
class GMacroExecutor : public GExecutor
{
public:
    GMacroExecutor();
    // Wraps the action's executor when it is in state 1 and takes its place.
    explicit GMacroExecutor(GAction* action);
    GMacroExecutor(const GMacroExecutor& other);

    // Takes over the reference.
    void addExecutor(GExecutor* executor);
    void executeAndAdd(GExecutor* executor);
    bool removeExecutor(GExecutor* executor);
    bool containsExecutor(GExecutor* executor) const;
    int32_t countExecutors() const { return executors.getCount(); }

    void execute() override;
    void undo() override;
    void redo() override;
    bool unite(GExecutor* newer) override;
    bool getDescription(FTypes::String& text) override;
    bool containsKind(const char* className) const override;
    void setState(uint16_t s) override;

    CM_DECLARE_CLASS(GMacroExecutor, GExecutor)

private:
    bool findExecutor(GExecutor* executor, bool remove);

    CmDLinkedList executors;
};
