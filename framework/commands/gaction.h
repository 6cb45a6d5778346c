#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>

class FAttributeSet;
class GExecutor;

// One step the user can undo: the command it came from, a title, named
// attributes ("Executor", "KeyCommand", "CommandMenuItem" and whatever
// responders add) and sub-actions undone with it. Main thread.
class GAction : public CmObject
{
public:
    GAction();
    GAction(const char* category, const char* name);
    GAction(const GAction& other);
    ~GAction() override;

    const char* getTitle() const { return title.text(); }
    void setTitle(const char* text) { title.assign(text ? text : ""); }
    const char* getCategory() const { return category.text(); }
    void setCategory(const char* text) { category.assign(text ? text : ""); }
    const char* getName() const { return name.text(); }
    void setName(const char* text) { name.assign(text ? text : ""); }
    bool isDone() const { return done; }
    void setDone(bool state) { done = state; }
    // The executor gets one more reference, held by the attribute "Executor".
    void setExecutor(CmObject* object);
    CmObject* getExecutor() const { return executor; }
    // Takes over the caller's reference.
    void addSubAction(GAction* action);
    CmLinkedList& getSubActions() { return subActions; }
    const CmLinkedList& getSubActions() const { return subActions; }
    int32_t countSubActions() const { return subActions.getCount(); }
    void clearAttributes();

    void setInt(const char* attribute, int64_t value);
    void setFloat(const char* attribute, double value);
    void setString(const char* attribute, const char* text);
    // With owned the attribute takes over the caller's reference.
    void setObject(const char* attribute, CmObject* object, bool owned);
    bool removeAttribute(const char* attribute);
    int32_t getInt(const char* attribute) const { return int32_t(getInt64(attribute)); }
    int64_t getInt64(const char* attribute) const;
    double getFloat(const char* attribute) const;
    const char* getString(const char* attribute) const;
    CmObject* getObject(const char* attribute) const;

    CM_DECLARE_CLASS(GAction, CmObject)

private:
    FAttributeSet& attributes();

    bool done = false;
    CmObject* executor = nullptr;
    FString title;
    FString category;
    FString name;
    FAttributeSet* attributeSet = nullptr;
    CmLinkedList subActions;
};

// Does one step's work and knows how to undo and redo it.
class GExecutor : public CmObject
{
public:
    enum : uint16_t {
        kStateNew = 0,
        kStateDone = 1,
        kStateUndone = 2,
    };
    enum : uint16_t {
        kUndoable = 0x2,
        kFailed = 0x4,
    };

    GExecutor() = default;
    GExecutor(const GExecutor& other) = default;

    virtual bool getDescription(FTypes::String& /*text*/) { return false; }
    virtual bool containsKind(const char* className) const { return isKindOf(className); }
    virtual void execute() = 0;
    virtual void undo() = 0;
    virtual void redo() { execute(); }
    // Whether the newer executor was merged into this one.
    virtual bool unite(GExecutor* /*newer*/) { return false; }
    virtual void setState(uint16_t s) { state = s; }

    // "Execute", "Undo", "Redo", "UniteActions", "Get Action Description".
    int32_t receiveMessage(FMessage* message) override;

    uint16_t getState() const { return state; }
    uint16_t getExecutorFlags() const { return executorFlags; }
    void setExecutorFlags(uint16_t f) { executorFlags = f; }
    bool isUndoable() const { return executorFlags & kUndoable; }
    // execute between the states new and done.
    void run();
    // Undoes when done; false otherwise.
    bool undoIfDone();

    CM_DECLARE_CLASS_ABSTRACT(GExecutor, CmObject)

protected:
    uint16_t state = kStateNew;
    uint16_t executorFlags = 0x3;
};

// Decides which actions a filtered processor undoes; owned by its holder.
class GActionFilter
{
public:
    virtual ~GActionFilter() = default;
    virtual bool accepts(GAction* action) = 0;
};

// Undo and redo, in its empty form. Change notices to dependents: 1000 added,
// 1001 undone, 1002 redone, 1003 cleared, 1 removed or notifying switched on.
class GActionProcessorBase : public CmObject
{
public:
    enum : int32_t {
        kAdded = 1000,
        kUndone = 1001,
        kRedone = 1002,
        kCleared = 1003,
    };
    enum : uint32_t { kNotify = 0x1 };

    GActionProcessorBase() = default;
    GActionProcessorBase(const GActionProcessorBase& other) = default;
    // Cancels the messages posted to it.
    ~GActionProcessorBase() override;

    // Runs the action tree, then add.
    virtual void perform(GAction* action);
    virtual void add(GAction* /*action*/) {}
    virtual void undo() {}
    virtual void redo() {}
    virtual void clear() {}
    virtual int32_t removeActionsOf(CmObject* /*executor*/) { return 0; }
    virtual int32_t removeAction(GAction* /*action*/) { return 0; }
    virtual GAction* findAction(GActionFilter& /*filter*/) { return nullptr; }
    virtual GAction* findTopAction(GActionFilter& /*filter*/) { return nullptr; }
    virtual GAction* peekUndo() { return nullptr; }
    virtual GAction* peekRedo() { return nullptr; }
    virtual void suspend(bool on);
    virtual bool isSuspended() const { return suspendCount > 0; }
    virtual void setNotify(bool on, bool post);
    bool isNotifying() const { return processorFlags & kNotify; }

    // Posts "UpdateEditMenus" to the application, at most one waiting.
    static void postUpdateEditMenus();
    // Running, undoing and redoing an action with its sub-actions.
    static void runTree(GAction* action);
    static void undoTree(GAction* action);
    static void redoTree(GAction* action);
    // Attaches the executor and performs the action; or, for work already
    // done, marks it done (state 1) and adds it. Null processor: gActionProcessor.
    static void performWith(GActionProcessorBase* processor, GAction* action, GExecutor* executor, const char* title);
    static void addDone(GActionProcessorBase* processor, GAction* action, GExecutor* executor, const char* title);
    // The same on a new action "Edit" / "Command".
    static void performExecutor(GActionProcessorBase* processor, GExecutor* executor, const char* title);
    static void addDoneExecutor(GActionProcessorBase* processor, GExecutor* executor, const char* title);

    CM_DECLARE_CLASS(GActionProcessorBase, CmObject)

protected:
    uint32_t processorFlags = kNotify;
    int32_t suspendCount = 0;
};

// The undo and redo stacks.
class GActionProcessor : public GActionProcessorBase
{
public:
    GActionProcessor();
    GActionProcessor(const GActionProcessor& other);
    ~GActionProcessor() override;

    void add(GAction* action) override;
    void undo() override;
    void redo() override;
    void clear() override;
    int32_t removeActionsOf(CmObject* executor) override;
    int32_t removeAction(GAction* action) override;
    GAction* findAction(GActionFilter& filter) override;
    GAction* findTopAction(GActionFilter& filter) override;
    GAction* peekUndo() override { return static_cast<GAction*>(undoStack.top()); }
    GAction* peekRedo() override { return static_cast<GAction*>(redoStack.top()); }

    CmStack& getUndoStack() { return undoStack; }
    CmStack& getRedoStack() { return redoStack; }

    CM_DECLARE_CLASS(GActionProcessor, GActionProcessorBase)

private:
    friend class GFilteredActionProcessor;

    CmStack undoStack;
    CmStack redoStack;
    uint32_t lastAddTime = 0;
    bool hasAdded = false;
};

// Undoes and redoes only the actions of a target processor that a filter
// accepts; the others keep their places.
class GFilteredActionProcessor : public GActionProcessorBase
{
public:
    // Holds a reference on the target; owns the filter.
    explicit GFilteredActionProcessor(GActionProcessor* target = nullptr, GActionFilter* filter = nullptr);
    GFilteredActionProcessor(const GFilteredActionProcessor& other);
    ~GFilteredActionProcessor() override;

    void add(GAction* action) override;
    void undo() override;
    void redo() override;
    void clear() override;
    int32_t removeActionsOf(CmObject* executor) override;
    int32_t removeAction(GAction* action) override;
    GAction* findAction(GActionFilter& filter) override;
    GAction* findTopAction(GActionFilter& filter) override;
    GAction* peekUndo() override;
    GAction* peekRedo() override;
    void suspend(bool on) override;
    bool isSuspended() const override;
    void setNotify(bool on, bool post) override;
    void update(CmObject* sender, int32_t message) override;

    CM_DECLARE_CLASS(GFilteredActionProcessor, GActionProcessorBase)

private:
    GAction* firstAccepted(CmStack& stack);
    void move(bool undoing);

    GActionProcessor* target;
    GActionFilter* filter;
    bool skip = false;
};

// Several processors behind one undo and redo, in the order their actions came.
class GCombinedActionProcessor : public GActionProcessorBase
{
public:
    GCombinedActionProcessor();
    GCombinedActionProcessor(const GCombinedActionProcessor& other);
    ~GCombinedActionProcessor() override;

    // Holds a reference and listens to it.
    void addProcessor(GActionProcessorBase* processor);
    void setCurrentProcessor(GActionProcessorBase* processor) { current = processor; }

    void add(GAction* action) override;
    void undo() override;
    void redo() override;
    void clear() override;
    int32_t removeActionsOf(CmObject* executor) override;
    int32_t removeAction(GAction* action) override;
    GAction* findAction(GActionFilter& filter) override;
    GAction* findTopAction(GActionFilter& filter) override;
    GAction* peekUndo() override;
    GAction* peekRedo() override;
    void suspend(bool on) override;
    bool isSuspended() const override;
    void setNotify(bool on, bool post) override;
    void update(CmObject* sender, int32_t message) override;

    CM_DECLARE_CLASS(GCombinedActionProcessor, GActionProcessorBase)

private:
    CmLinkedList processors;
    CmStack undoOrder;
    CmStack redoOrder;
    GActionProcessorBase* current = nullptr;
};

// The main processor (made by the application or the plug-in's set-up).
extern GActionProcessorBase* gActionProcessor;
// The processor that took an action while a group was open, or through a
// filtered or combined processor; read and cleared at the end of a macro.
extern GActionProcessorBase* gRecordingProcessor;
// The group collecting the actions of a running macro.
extern GAction* gOpenGroup;
// The undo limit; -1 no limit.
extern int32_t gMaxUndo;
