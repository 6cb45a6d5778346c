#include "commands_test_support.h"

#include "framework/commands/gmacrocommand.h"

namespace {

class CommandUndo : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        processor = new GActionProcessor;
        gActionProcessor = processor;
    }
    void TearDown() override
    {
        processor->decRef();
        EXPECT_EQ(gActionProcessor, nullptr);
        CommandsTest::TearDown();
    }

    // Performs one step adding the amount, on the processor, at the time.
    void step(GActionProcessorBase* on, int32_t amount, uint32_t at, bool merges = false)
    {
        services.now = at;
        auto* executor = new CommandsTestExecutor(&number, amount, merges);
        GActionProcessorBase::performExecutor(on, executor, "Step");
        executor->decRef();
    }

    GActionProcessor* processor = nullptr;
    int32_t number = 0;
};

TEST_F(CommandUndo, StepsOfOneExecutorClassMergeWithin799Milliseconds)
{
    step(processor, 1, 1000, true);
    step(processor, 2, 1799, true);
    EXPECT_EQ(processor->getUndoStack().getCount(), 1) << "799 ms apart: merged";
    step(processor, 4, 2599, true);
    EXPECT_EQ(processor->getUndoStack().getCount(), 2) << "800 ms apart: separate";
    EXPECT_EQ(number, 7);
    processor->undo();
    EXPECT_EQ(number, 3);
    processor->undo();
    EXPECT_EQ(number, 0) << "the merged step undoes both";
    processor->redo();
    EXPECT_EQ(number, 3);

    step(processor, 1, 10000, false);
    step(processor, 1, 10001, false);
    EXPECT_EQ(processor->getUndoStack().getCount(), 3) << "unite refused";
    EXPECT_TRUE(processor->getRedoStack().isEmpty()) << "a new step empties the redo stack";
}

TEST_F(CommandUndo, AGroupIsNeverMerged)
{
    step(processor, 1, 1000, true);
    auto* group = new GAction("Macro", "Group");
    auto* sub = new GAction("Edit", "Command");
    auto* executor = new CommandsTestExecutor(&number, 5, true);
    sub->setExecutor(executor);
    executor->decRef();
    group->addSubAction(sub);
    services.now = 1001;
    processor->perform(group);
    group->decRef();
    EXPECT_EQ(processor->getUndoStack().getCount(), 2);
    EXPECT_EQ(number, 6);
}

TEST_F(CommandUndo, TheUndoLimitDropsTheOldestStep)
{
    gMaxUndo = 3;
    for (int32_t i = 0; i < 4; i++)
        step(processor, 1 << i, 10000 * uint32_t(i + 1));
    ASSERT_EQ(processor->getUndoStack().getCount(), 3);
    for (int32_t i = 0; i < 3; i++)
        processor->undo();
    EXPECT_EQ(number, 1) << "the first step is gone, not undone";
    gMaxUndo = 0;
    step(processor, 1, 90000);
    EXPECT_TRUE(processor->getUndoStack().isEmpty()) << "a limit of 0 keeps nothing";
}

TEST_F(CommandUndo, SuspendingTwiceAndResumingOnceKeepsUndoOff)
{
    step(processor, 1, 1000);
    processor->suspend(true);
    processor->suspend(true);
    processor->suspend(false);
    processor->undo();
    EXPECT_EQ(number, 1);
    processor->suspend(false);
    processor->undo();
    EXPECT_EQ(number, 0);
}

// Accepts actions whose title is the one given.
class CommandsTitleFilter : public GActionFilter
{
public:
    explicit CommandsTitleFilter(const char* title)
        : title(title)
    {
    }
    bool accepts(GAction* action) override { return title == action->getTitle(); }
    std::string title;
};

TEST_F(CommandUndo, AFilteredProcessorSkipsWhatItsFilterRejects)
{
    auto* filtered = new GFilteredActionProcessor(processor, new CommandsTitleFilter("Wanted"));
    auto* wanted = new CommandsTestExecutor(&number, 1);
    auto* other = new CommandsTestExecutor(&number, 10);
    services.now = 1000;
    GActionProcessorBase::performExecutor(processor, wanted, "Wanted");
    services.now = 5000;
    GActionProcessorBase::performExecutor(processor, other, "Other");
    EXPECT_EQ(filtered->peekUndo()->getTitle(), std::string("Wanted"));
    filtered->undo();
    EXPECT_EQ(number, 10) << "the newer rejected step stays done";
    EXPECT_EQ(processor->getUndoStack().getCount(), 1);
    EXPECT_EQ(processor->peekRedo()->getTitle(), std::string("Wanted"));
    filtered->undo();
    EXPECT_EQ(number, 10) << "nothing accepted is left";
    processor->undo();
    EXPECT_EQ(number, 0) << "the target's own undo still reaches it";
    filtered->redo();
    EXPECT_EQ(number, 1);
    wanted->decRef();
    other->decRef();
    filtered->decRef();
}

TEST_F(CommandUndo, ACombinedProcessorUndoesInReverseOrderOfArrival)
{
    auto* second = new GActionProcessor;
    auto* combined = new GCombinedActionProcessor;
    combined->addProcessor(processor);
    combined->addProcessor(second);
    step(processor, 1, 1000);
    step(second, 10, 5000);
    step(processor, 100, 9000);
    ASSERT_EQ(number, 111);
    for (int32_t expected : { 11, 1, 0 }) {
        combined->undo();
        EXPECT_EQ(number, expected);
    }
    combined->redo();
    EXPECT_EQ(number, 1) << "the last undone comes back first";
    combined->setCurrentProcessor(second);
    step(combined, 1000, 20000);
    EXPECT_EQ(second->getUndoStack().getCount(), 1);
    EXPECT_EQ(processor->getUndoStack().getCount(), 1);
    combined->undo();
    EXPECT_EQ(number, 1);
    gRecordingProcessor = nullptr;
    combined->decRef();
    second->decRef();
}

TEST_F(CommandUndo, RemovingTheOnlyExecutorOfAGroupRemovesTheGroup)
{
    auto* group = new GAction("Macro", "Group");
    auto* sub = new GAction("Edit", "Command");
    auto* executor = new CommandsTestExecutor(&number, 1);
    sub->setExecutor(executor);
    group->addSubAction(sub);
    processor->perform(group);
    group->decRef();
    ASSERT_EQ(processor->getUndoStack().getCount(), 1);
    EXPECT_EQ(processor->removeAction(sub), 1);
    EXPECT_TRUE(processor->getUndoStack().isEmpty());
    EXPECT_EQ(processor->removeAction(sub), 0);
    step(processor, 1, 50000);
    EXPECT_EQ(processor->removeActionsOf(executor), 1);
    EXPECT_EQ(processor->getUndoStack().getCount(), 1) << "another executor's step stays";
    executor->decRef();
}

class CommandMacros : public CommandUndo
{
protected:
    void SetUp() override
    {
        CommandUndo::SetUp();
        manager->setMacrosEnabled(true);
        services.application = &application;
        // Copy adds 1, Paste adds 10, each as an undoable step.
        application.interpretAnswer = 1;
        application.onInterpret = [this](GAction* action) {
            auto* executor = new CommandsTestExecutor(&number, action->getName()[0] == 'C' ? 1 : 10);
            GActionProcessorBase::performWith(gActionProcessor, action, executor, action->getTitle());
            executor->decRef();
        };
        copy = manager->findOrCreateCommand("Edit", "Copy");
        paste = manager->findOrCreateCommand("Edit", "Paste");
    }

    CommandsTestResponder application { "application", log };
    GCommand* copy = nullptr;
    GCommand* paste = nullptr;
};

TEST_F(CommandMacros, AMacroUndoesInOneStep)
{
    GMacroCommand* macro = manager->createMacro("Copy And Paste", nullptr);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(manager->createMacro("Copy And Paste", "Again"), macro);
    macro->addStep(copy);
    macro->addStep(paste);
    EXPECT_EQ(macro->execute(0), 1);
    EXPECT_EQ(number, 11);
    EXPECT_EQ(services.idlePasses, 2) << "an idle pass after each step";
    ASSERT_EQ(processor->getUndoStack().getCount(), 1);
    EXPECT_STREQ(processor->peekUndo()->getTitle(), "Copy And Paste");
    processor->undo();
    EXPECT_EQ(number, 0);
    EXPECT_EQ(gOpenGroup, nullptr);
    EXPECT_EQ(gRecordingProcessor, nullptr);
}

TEST_F(CommandMacros, AMacroInsideAMacroJoinsTheOuterGroup)
{
    GMacroCommand* inner = manager->createMacro("Inner", nullptr);
    inner->addStep(paste);
    inner->addStep(inner);
    GMacroCommand* outer = manager->createMacro("Outer", nullptr);
    outer->addStep(copy);
    outer->addStep(inner);
    outer->setExecutable(false);
    EXPECT_EQ(outer->execute(0), 1) << "a macro does not test its own flag";
    EXPECT_EQ(number, 11) << "a macro among its own steps runs once";
    EXPECT_EQ(processor->getUndoStack().getCount(), 1);
    processor->undo();
    EXPECT_EQ(number, 0);
}

TEST_F(CommandMacros, AMacroDoesNothingWhileAModalDialogIsOpen)
{
    GMacroCommand* macro = manager->createMacro("M", nullptr);
    macro->addStep(copy);
    CommandsTestResponder dialog("dialog", log);
    services.modal = &dialog;
    EXPECT_EQ(macro->execute(0), 0);
    services.modal = nullptr;
    EXPECT_EQ(number, 0);
    EXPECT_EQ(manager->createMacro("Empty", nullptr)->execute(0), 0) << "no steps";
    manager->setMacrosEnabled(false);
    EXPECT_EQ(manager->createMacro("Refused", nullptr), nullptr);
}

TEST_F(CommandMacros, AMacroExecutorRunsItsExecutorsAsOne)
{
    auto* macro = new GMacroExecutor;
    for (int32_t amount : { 1, 2, 4 })
        macro->addExecutor(new CommandsTestExecutor(&number, amount));
    macro->run();
    EXPECT_EQ(number, 7);
    macro->undo();
    EXPECT_EQ(number, 0);
    macro->redo();
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(macro->containsKind("CommandsTestExecutor"));
    FString text;
    EXPECT_FALSE(macro->getDescription(text));
    macro->decRef();
}

} // namespace
