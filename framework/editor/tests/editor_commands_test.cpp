/*
 * Runs tree commands through an undo processor and checks the tree after the step, after undo and
 * after redo. The fixture holds one small tree, one processor that is also the global one, and a
 * clock that the tests set by hand. A command is handed over by perform, which drops the test's
 * reference, so a test that wants to look at the command later takes another one first. Tests with
 * an informer build a tree of their own and clear the processor before letting that tree go.
 */
#include "editor_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/editor/gtreecommand.h"

namespace {

// Top / a (a1, a2, a3), b; undo through a processor on the virtual clock.
class EditorCommands : public ::testing::Test
{
protected:
    // The processor is made the global one because the commands are performed without being given
    // a processor.
    void SetUp() override
    {
        processor = new GActionProcessor;
        gActionProcessor = processor;
        tree = new GTree("Top", nullptr, 0);
        GTreeEntry* root = tree->getRoot();
        a = tree->addEntry(root, "a");
        a1 = tree->addEntry(a, "a1");
        a2 = tree->addEntry(a, "a2");
        a3 = tree->addEntry(a, "a3");
        b = tree->addEntry(root, "b");
    }
    // The processor goes first, since the steps it holds refer to the tree.
    void TearDown() override
    {
        processor->decRef();
        tree->decRef();
    }
    // Performs the command at the time and lets it go: its action keeps it.
    void perform(GTreeCommand* command, uint32_t at)
    {
        services.now = at;
        command->perform("Step");
        command->decRef();
    }

    EditorTestServices services;
    GActionProcessor* processor = nullptr;
    GTree* tree = nullptr;
    GTreeEntry *a = nullptr, *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *b = nullptr;
};

TEST_F(EditorCommands, AMoveRunTwiceReturnsTheEntryToItsPlace)
{
    // One command serves both directions: running it moves a1 from a to b and stores a as the next
    // target, so running it again is the undo.
    auto* move = new GTreeMoveCommand(tree, a1, b, false);
    move->incRef();
    perform(move, 1000);
    EXPECT_EQ(a1->getParentEntry(), b);
    EXPECT_EQ(move->getTarget(), a) << "the old parent is the next target";
    EXPECT_EQ(move->getState(), GTreeCommand::kStateDone);
    processor->undo();
    EXPECT_EQ(a1->getParentEntry(), a);
    EXPECT_EQ(move->getState(), GTreeCommand::kStateUndone);
    processor->redo();
    EXPECT_EQ(a1->getParentEntry(), b);
    move->decRef();
}

TEST_F(EditorCommands, MovingTheLastChildOutCollapsesTheFolder)
{
    tree->expandEntry(b, false);
    GTreeEntry* only = tree->addEntry(b, "only");
    tree->expandEntry(b, true);
    // Expanded and current are set on the folder beforehand, so the checks below show that losing
    // its last child cleared them.
    b->setFlags(GTreeEntry::kCurrent, true);
    perform(new GTreeMoveCommand(tree, only, a, false), 1000);
    EXPECT_FALSE(b->hasChildren());
    EXPECT_FALSE(b->hasFlag(GTreeEntry::kExpanded));
    EXPECT_FALSE(b->hasFlag(GTreeEntry::kCurrent));
    EXPECT_EQ(editorChildNames(*tree, a), "a1 a2 a3 only");
}

TEST_F(EditorCommands, InsertingAnExistingEntryKeepsItAliveOverUndo)
{
    auto* loose = new GTreeEntry;
    loose->setName("loose");
    loose->incRef(); // the test's own look at it
    auto* insert = new GTreeInsertCommand(tree, b, loose, nullptr, false);
    insert->incRef();
    perform(insert, 1000);
    EXPECT_EQ(insert->getInserted(), loose);
    EXPECT_EQ(b->firstChild(), loose);
    EXPECT_TRUE(b->hasFlag(GTreeEntry::kExpanded));
    processor->undo();
    EXPECT_FALSE(b->hasChildren());
    // After the undo the entry is out of the tree, and the command's reference is what keeps it
    // for a redo.
    EXPECT_EQ(loose->getRefCount(), 2) << "the command's and the test's";
    processor->redo();
    EXPECT_EQ(b->firstChild(), loose);
    processor->undo();
    // Clearing drops the processor's hold on the command and the next line drops the last one. The
    // command was left undone, so the entry is not in the tree and the test's reference is the one
    // that remains.
    processor->clear();
    insert->decRef();
    EXPECT_EQ(loose->getRefCount(), 1) << "the undone command let it go";
    loose->decRef();
}

TEST_F(EditorCommands, AnInsertOfAnObjectMakesAnEntryThatUndoRemoves)
{
    GModel model("model");
    perform(new GTreeInsertCommand(tree, b, &model, "named", false), 1000);
    ASSERT_TRUE(b->hasChildren());
    EXPECT_EQ(b->firstChild()->getObject(), &model);
    processor->undo();
    EXPECT_FALSE(b->hasChildren());
    processor->redo();
    EXPECT_EQ(b->firstChild()->getObject(), &model);
}

// Removes x, y and z as one step. Undo runs the removals from the last to the first and appends
// what it puts back, so z returns first and the children read "z y x" instead of their old order.
TEST_F(EditorCommands, AMacroOfThreeRemovalsUndoesBackwardsAndRedoesForwards)
{
    GModel objects[3] = { GModel("x"), GModel("y"), GModel("z") };
    GModel holder("holder");
    auto* informed = new GTree("", &holder, 0);
    auto* informer = new EditorTestInformer(informed);
    GTreeEntry* entries[3];
    for (int32_t i = 0; i < 3; ++i)
        entries[i] = informed->addEntry(informed->getRoot(), &objects[i]);
    auto* macro = new GTreeMacroCommand(informed);
    for (GTreeEntry* e : entries)
        macro->addCommand(new GTreeRemoveCommand(informed, e, false));
    perform(macro, 1000);
    EXPECT_FALSE(informed->getRoot()->hasChildren());
    EXPECT_EQ(processor->getUndoStack().getCount(), 1);
    processor->undo();
    EXPECT_EQ(editorChildNames(*informed, informed->getRoot()), "z y x") << "put back last first";
    // Emptied so that the log holds nothing but the removals made by the redo.
    informer->log.clear();
    processor->redo();
    EXPECT_EQ(informer->log, (std::vector<std::string> { "remove x", "remove y", "remove z" }));
    processor->clear();
    informed->decRef();
    informer->decRef();
}

TEST_F(EditorCommands, TreeCommandsAreNeverMergedAndAnswerTestAffected)
{
    GModel model("model");
    GTreeEntry* withObject = tree->addEntry(b, &model);
    auto* remove = new GTreeRemoveCommand(tree, withObject, false);
    remove->incRef();
    perform(remove, 1000);
    perform(new GTreeMoveCommand(tree, a1, b, false), 1001);
    EXPECT_EQ(processor->getUndoStack().getCount(), 2) << "one millisecond apart, still two steps";
    GModel other("other");
    // The command says 1 for its entry and for the object of that entry, and 0 for a stranger. The
    // first pair spells out its type because the braced ones after it cannot be deduced on their
    // own.
    for (auto [object, expected] : { std::pair<CmObject*, int32_t> { &model, 1 }, { withObject, 1 }, { &other, 0 } }) {
        FMessage message("TestAffected");
        message.setObject("Object", object, 0);
        EXPECT_EQ(remove->receiveMessage(&message), expected);
    }
    FMessage unite("UniteActions");
    // Answering 0 to the request to unite keeps the two steps apart.
    EXPECT_EQ(remove->receiveMessage(&unite), 0);
    processor->clear();
    remove->decRef();
}

// The informer forbids the removal, so the entry stays where it is. The command has to remember
// that, or the undo would insert an entry that is still there and the root would have two
// children.
TEST_F(EditorCommands, ARefusedRemovalIsNotPutBackOnUndo)
{
    GModel holder("holder"), child("child");
    auto* informed = new GTree("", &holder, 0);
    auto* informer = new EditorTestInformer(informed);
    GTreeEntry* e = informed->addEntry(informed->getRoot(), &child);
    informer->allowRemove = false;
    perform(new GTreeRemoveCommand(informed, e, false), 1000);
    EXPECT_EQ(informed->getRoot()->firstChild(), e);
    processor->undo();
    EXPECT_EQ(informed->getRoot()->countChildren(false), 1) << "not inserted a second time";
    processor->clear();
    informed->decRef();
    informer->decRef();
}

// The loaded flag marks the folder as filled by an informer. Removals in it are carried out but
// leave no undo step, unless the command's last argument asks for one.
TEST_F(EditorCommands, AnEditInAnInformerMadeFolderIsNotKeptForUndo)
{
    a->setFlags(GTreeEntry::kLoaded, true);
    perform(new GTreeRemoveCommand(tree, a1, false), 1000);
    EXPECT_TRUE(processor->getUndoStack().isEmpty());
    perform(new GTreeRemoveCommand(tree, a2, true), 5000);
    EXPECT_EQ(processor->getUndoStack().getCount(), 1) << "kept when asked";
    auto* macro = new GTreeMacroCommand(tree);
    macro->addCommand(new GTreeRemoveCommand(tree, a3, false));
    perform(macro, 9000);
    // The count is still 1, from the removal of a2: the macro's single command was not undoable,
    // so the macro is not kept either.
    EXPECT_EQ(processor->getUndoStack().getCount(), 1) << "a macro left without undoable commands";
    processor->clear();
}

} // namespace
