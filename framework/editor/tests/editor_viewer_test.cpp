/*
 * Drives the editor's tree viewers, folder lists and explorer without a real display, calling
 * their mouse, key, message and drop methods directly or injecting events into a headless backend.
 * A tree holds the entries, an informer stands between it and the views, and viewers turn entries
 * into rows of 16 pixels. Tests build the tree first, then the viewer, and compare focus,
 * selection and child names as short texts. A folder list follows the tree viewer through deferred
 * notices, so tests flush these before they look at the list. The fixture releases views before
 * the informer and the informer before the tree, and tests that loop over cases repeat that order
 * by hand.
 */
#include "editor_test_support.h"

#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/editor/geditcollaborators.h"
#include "framework/editor/gexplorerview.h"
#include "framework/editor/gfoldertitleview.h"
#include "framework/editor/gfolderview.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtreecommand.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/uclipboard.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ukeyselector.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/useparatorview.h"
#include "framework/gui/views/uwindowservices.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The time in milliseconds that the type-ahead reads instead of the real clock. It lives outside
// the fixture so that the clock function can read it without capturing anything.
uint32_t gViewerTestClock = 0;

// A headless application with schemes, so that fonts measure.
class EditorViewerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Made before the application and reset after it in TearDown, so the application has its
        // environment for its whole life.
        environment = std::make_unique<AppTestEnvironment>();
        UController::setNextIdleTime(0);
        app = new UApplication(1, "EditorViewerTest");
        app->prepareSchemes();
        processor = new GActionProcessor;
        // The global and the member point to the same processor. TearDown clears the global before
        // dropping the reference, so nobody finds a processor that is gone.
        gActionProcessor = processor;
        UKeySelector::setClock([] { return gViewerTestClock; });
        UInputState::setKeyModifiers(0);
    }
    void TearDown() override
    {
        UKeySelector::setClock(nullptr);
        UInputState::setKeyModifiers(0);
        // Views go first, then the informer, then the tree, since each of them refers to the next.
        // The null checks allow for tests that made no tree or viewer, or released them
        // themselves.
        if (root)
            root->release();
        if (informer)
            informer->decRef();
        if (tree)
            tree->decRef();
        gActionProcessor = nullptr;
        processor->decRef();
        // The clipboard is global; what a test leaves there would change the answer to "Paste" in
        // the next one.
        gClipboard->removeAll();
        app->release();
        environment.reset();
    }

    // A tree of the names; "a/b" puts b under a. Leaves are entries whose name starts with '-'.
    GTreeEntry* add(GTreeEntry* parent, const char* name)
    {
        bool leaf = name[0] == '-';
        GTreeEntry* e = tree->addEntry(parent, leaf ? name + 1 : name);
        // A new entry counts as a folder until this flag is cleared, so "-x" becomes a leaf named
        // "x" and "x" an empty folder.
        if (leaf)
            e->setFlags(GTreeEntry::kFolder, false);
        return e;
    }
    void makeTree(uint32_t treeFlags = 0)
    {
        // Has to run before add() and makeViewer(), which use the tree and the informer. It
        // overwrites both pointers without releasing them, so a test that calls it again releases
        // the old pair first.
        tree = new GTree("R", nullptr, treeFlags);
        informer = new EditorTestInformer(tree);
    }
    // A viewer of the frame in a root view, so that its visible part is known.
    GTreeViewer* makeViewer(uint32_t style, int32_t height = 160)
    {
        root = new UView(FTypes::Rect(0, 0, 300, height));
        auto* viewer = new GTreeViewer(FTypes::Rect(0, 0, 300, height), informer, style);
        // The viewer lives in the root view, and the returned pointer is good only as long as that
        // view keeps it.
        root->addView(viewer);
        return viewer;
    }
    std::string focusName(GTreeViewerBase* viewer)
    {
        FString name;
        // Gives "-" both without a focus and when the tree has no name for the focused entry, so
        // the tests can compare one text in every case.
        if (!viewer->getFocusEntry() || !tree->getEntryName(viewer->getFocusEntry(), name))
            return "-";
        return name.text();
    }
    std::string selectedNames(GTreeViewerBase* viewer)
    {
        std::string out;
        // Lists names in the order the selection holds them, which need not be the order of the
        // rows, separated by single spaces: "r2 r3". An empty selection gives an empty text.
        auto* s = static_cast<GTreeSelection*>(viewer->getSelection());
        for (int32_t i = 0; i < s->getEntries().getCount(); ++i) {
            FString name;
            tree->getEntryName(static_cast<GTreeEntry*>(s->getEntries().at(i)), name);
            out += std::string(out.empty() ? "" : " ") + name.text();
        }
        return out;
    }
    bool key(GTreeViewerBase* viewer, uint8_t virtualKey, uint8_t modifiers = 0)
    {
        // The character is 0, so only the virtual key counts; typed() does the opposite and passes
        // a character without a virtual key.
        return viewer->onKeyDown(UKeyCode(0, virtualKey, modifiers));
    }
    bool typed(GTreeViewerBase* viewer, char c) { return viewer->onKeyDown(UKeyCode(uint8_t(c), 0, 0)); }

    std::unique_ptr<AppTestEnvironment> environment;
    UApplication* app = nullptr;
    GActionProcessor* processor = nullptr;
    GTree* tree = nullptr;
    EditorTestInformer* informer = nullptr;
    UView* root = nullptr;
};

// ---- Geometry ----

TEST_F(EditorViewerFixture, AHiddenRootWithThreeCollapsedChildrenGivesThreeRowsFromTheTopMargin)
{
    makeTree();
    // Each child gets a leaf inside, which must not show up among the rows while its parent is
    // collapsed.
    for (const char* name : { "a", "b", "c" }) {
        GTreeEntry* e = add(tree->getRoot(), name);
        add(e, "-inner");
    }
    GTreeViewer* viewer = makeViewer(0x2);
    EXPECT_EQ(viewer->getRowCount(), 3);
    EXPECT_EQ(viewer->getRowTop(0), 6);
    EXPECT_EQ(viewer->getRowAt(0), 0);
    EXPECT_EQ(viewer->getRowAt(3), 0) << "inside the top margin still row 0";
    FTypes::Rect size;
    ASSERT_TRUE(viewer->computeContentSize(size));
    // Three rows of 16 pixels plus 12 for the margins make 60; the first row starts at 6.
    EXPECT_EQ(size.getHeight(), 3 * 16 + 12);
    GTreePosition position;
    // Only the row is filled in, and resolvePosition finds the rest. The depth is 1 although this
    // is the topmost row, because the hidden root still counts as a level.
    position.row = 0;
    ASSERT_TRUE(viewer->resolvePosition(position));
    EXPECT_EQ(position.depth, 1);
}

TEST_F(EditorViewerFixture, ExpanderBoxSitsOneLevelLeftOfTheIndentedCell)
{
    FTypes::Rect box;
    // For the point (40, 16) the box is 9 pixels square and starts 14 to the left and 3 below: 40
    // - 14 = 26 and 16 + 3 = 19.
    GTreeViewerBase::getExpanderRect(FTypes::Point(40, 16), box);
    EXPECT_EQ(box, FTypes::Rect(26, 19, 35, 28));
}

TEST_F(EditorViewerFixture, AnEntryWithAnIconDrawsTwentyPlusNamePlusFour)
{
    makeTree();
    GTreeEntry* a = add(tree->getRoot(), "Alpha");
    GTreeViewer* viewer = makeViewer(0x2);
    // Measured with the informer's own font, so the expected widths hold whatever font the machine
    // offers.
    const int32_t w = informer->getEntryFont().getStringWidth("Alpha");
    UDrawPort port(viewer);
    // The result is the width used: 20 for the icon, the name and 4 behind it. The cell starts at
    // 26, the margin of 6 plus one level of 20, and getPositionRect must report the same extent as
    // was drawn. Without icons the 20 falls away.
    EXPECT_EQ(viewer->drawEntry(port, FTypes::Rect(26, 6, 300, 22), a, false, true), 20 + w + 4);
    GTreePosition position;
    position.entry = a;
    FTypes::Rect r;
    ASSERT_TRUE(viewer->getPositionRect(position, r));
    EXPECT_EQ(r, FTypes::Rect(26, 6, 26 + 20 + w + 4, 22));
    viewer->setStyleBits(GTreeViewerBase::kNoIcons, true);
    EXPECT_EQ(viewer->drawEntry(port, FTypes::Rect(26, 6, 300, 22), a, false, true), w + 4);
}

TEST_F(EditorViewerFixture, HideLeavesMakesOnlyFoldersRows)
{
    makeTree();
    GTreeEntry* a = add(tree->getRoot(), "a");
    add(a, "a1");
    add(a, "-leaf");
    add(tree->getRoot(), "-x");
    GTreeViewer* viewer = makeViewer(GTreeViewer::parseStyleWords("hideLeaves hideRoot"));
    // With a open, the folder a1 becomes a row beside a itself, while "leaf" and "x" stay out,
    // which leaves two rows.
    tree->expandEntry(a, true);
    EXPECT_EQ(viewer->getRowCount(), 2);
    EXPECT_EQ(viewer->countLineRows(a, true), 1);
}

// ---- Keys ----

class EditorViewerKeys : public EditorViewerFixture
{
protected:
    // R (hidden) / r0 .. r4, leaves.
    GTreeViewer* fiveRows(int32_t height = 160)
    {
        makeTree();
        // The order matters to the typing test: "avocado" comes after "banana", so finding it
        // means passing over a row that does not match.
        for (const char* name : { "-apple", "-apricot", "-banana", "-avocado", "-cherry" })
            add(tree->getRoot(), name);
        return makeViewer(0x2 | 0x800, height);
    }
};

TEST_F(EditorViewerKeys, UpOnTheFirstAndDownOnTheLastChangeNothing)
{
    GTreeViewer* viewer = fiveRows();
    EXPECT_TRUE(key(viewer, 14)) << "without a focus the first row";
    EXPECT_EQ(focusName(viewer), "apple");
    EXPECT_TRUE(key(viewer, 12));
    EXPECT_EQ(focusName(viewer), "apple");
    EXPECT_TRUE(key(viewer, 9)) << "End";
    EXPECT_EQ(focusName(viewer), "cherry");
    // The key is still reported as handled at the last row, although neither focus nor selection
    // moves.
    EXPECT_TRUE(key(viewer, 14));
    EXPECT_EQ(focusName(viewer), "cherry");
    EXPECT_EQ(selectedNames(viewer), "cherry");
}

TEST_F(EditorViewerKeys, PageDownMovesAPageOrToTheLastRow)
{
    GTreeViewer* viewer = fiveRows(160);
    // Selecting a row also moves the focus there, and the page keys start from the focus.
    viewer->setRowSelected(2, true);
    EXPECT_EQ(focusName(viewer), "banana");
    // A view of 160 pixels has room for ten rows of 16 and there are only five, so a page from row
    // 2 would pass the end and stops at the last row.
    EXPECT_TRUE(key(viewer, 16));
    EXPECT_EQ(focusName(viewer), "cherry");
    EXPECT_TRUE(key(viewer, 15));
    EXPECT_EQ(focusName(viewer), "apple");
    EXPECT_FALSE(key(viewer, 16, UKeyCode::kOption)) << "other modifiers are not handled";
}

TEST_F(EditorViewerKeys, TwoLettersWithinASecondSelectTheNextRowStartingWithBoth)
{
    GTreeViewer* viewer = fiveRows();
    viewer->setRowSelected(0, true);
    // At 1000 the search for "a" starts behind the focused "apple" and finds "apricot". At 1500
    // the "V" joins it to "av", without regard to case. At 4000, 2.5 seconds later, the old prefix
    // has lapsed, and "c" is searched instead of "avc".
    gViewerTestClock = 1000;
    EXPECT_TRUE(typed(viewer, 'a'));
    EXPECT_EQ(focusName(viewer), "apricot") << "the next row after the focus starting with a";
    gViewerTestClock = 1500;
    EXPECT_TRUE(typed(viewer, 'V'));
    EXPECT_EQ(focusName(viewer), "avocado");
    gViewerTestClock = 4000;
    EXPECT_TRUE(typed(viewer, 'c')) << "after a pause a new prefix";
    EXPECT_EQ(focusName(viewer), "cherry");
}

TEST_F(EditorViewerKeys, LeftCollapsesAnExpandedEntryThenMovesToItsParent)
{
    makeTree();
    GTreeEntry* a = add(tree->getRoot(), "a");
    GTreeEntry* b = add(a, "b");
    add(b, "-c");
    GTreeViewer* viewer = makeViewer(0);
    viewer->setFocusEntry(b, false, false);
    // Setting the focus may have opened b already, so it is expanded only if it is still closed.
    // Either way b is open before the first Left.
    ASSERT_TRUE(b->hasFlag(GTreeEntry::kExpanded) || tree->expandEntry(b, true));
    // The first Left only closes b and keeps the focus on it; the second finds nothing to close
    // and goes up to a, which also becomes the current folder.
    EXPECT_TRUE(key(viewer, 11));
    EXPECT_FALSE(b->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(focusName(viewer), "b");
    EXPECT_TRUE(key(viewer, 11));
    EXPECT_EQ(focusName(viewer), "a");
    EXPECT_EQ(viewer->getCurrentFolder(), a);
    EXPECT_TRUE(key(viewer, 13)) << "Right on an expanded entry moves down";
    EXPECT_EQ(focusName(viewer), "b");
}

TEST_F(EditorViewerKeys, ShiftArrowsGrowAndShrinkTheRangeInAMultipleSelection)
{
    makeTree();
    for (const char* name : { "-r0", "-r1", "-r2", "-r3" })
        add(tree->getRoot(), name);
    GTreeViewer* viewer = makeViewer(0x2 | 0x10);
    // Row 1 is the fixed end of the range. Two steps down with Shift move the other end to row 3,
    // and one step up brings it back to row 2 without touching row 1.
    viewer->setRowSelected(1, true);
    EXPECT_TRUE(key(viewer, 14, UKeyCode::kShift));
    EXPECT_TRUE(key(viewer, 14, UKeyCode::kShift));
    EXPECT_EQ(selectedNames(viewer), "r1 r2 r3");
    EXPECT_TRUE(key(viewer, 12, UKeyCode::kShift));
    EXPECT_EQ(selectedNames(viewer), "r1 r2");
}

// ---- Mouse ----

TEST_F(EditorViewerFixture, AClickBelowTheLastRowEmptiesTheSelectionAndClearsTheFocus)
{
    makeTree();
    GTreeEntry* a = add(tree->getRoot(), "-a");
    add(tree->getRoot(), "-b");
    GTreeViewer* viewer = makeViewer(0x2);
    viewer->setFocusEntry(a, false, false);
    ASSERT_EQ(selectedNames(viewer), "a");
    // Two rows starting at 6 end at 38, so y = 100 lies below them. The press returns false and
    // has still emptied the selection.
    EXPECT_FALSE(viewer->onMouseDown(FTypes::Point(30, 100)));
    EXPECT_EQ(selectedNames(viewer), "");
    EXPECT_EQ(viewer->getFocusEntry(), nullptr);
}

TEST_F(EditorViewerFixture, ClickingALeafMakesItsFolderCurrent)
{
    makeTree();
    GTreeEntry* a = add(tree->getRoot(), "A");
    GTreeEntry* leaf = add(a, "-leaf");
    tree->expandEntry(a, true);
    GTreeViewer* viewer = makeViewer(0x2);
    GTreePosition position;
    // Naming the entry is enough; getPositionRect finds its row and cell. It needs the entry to be
    // a row, hence the expansion of A above.
    position.entry = leaf;
    FTypes::Rect r;
    ASSERT_TRUE(viewer->getPositionRect(position, r));
    // 25 pixels from the left is past the 20 that an icon takes.
    viewer->onMouseDown(FTypes::Point(r.left + 25, r.top + 4));
    EXPECT_EQ(viewer->getFocusEntry(), leaf);
    EXPECT_EQ(viewer->getCurrentFolder(), a);
    // The tree marks its current folder on the entry itself, so the flag and getCurrentFolder must
    // agree.
    EXPECT_TRUE(a->hasFlag(GTreeEntry::kCurrent));
}

TEST_F(EditorViewerFixture, AClickOnTheDisclosureBoxTogglesTheEntry)
{
    makeTree();
    GTreeEntry* a = add(tree->getRoot(), "a");
    add(a, "-x");
    // The root is visible here as row 0, so a is row 1 and its cell starts at (26, 22). By the
    // offsets of the expander test the box then runs from (12, 25) to (21, 34), and the point (16,
    // 29) clicked below is inside it.
    GTreeViewer* viewer = makeViewer(0);
    ASSERT_FALSE(a->hasFlag(GTreeEntry::kExpanded));
    // Row 1, depth 1: the box is one level left of x = 6 + 20.
    EXPECT_TRUE(viewer->clickExpanderAt(FTypes::Point(16, 22 + 7)));
    EXPECT_TRUE(a->hasFlag(GTreeEntry::kExpanded));
    // The root, a and the leaf that has now appeared.
    EXPECT_EQ(viewer->getRowCount(), 3);
}

// ---- Edits ----

TEST_F(EditorViewerFixture, DeletingTheLastTwoRowsSelectsTheNewLastRow)
{
    makeTree();
    for (const char* name : { "-r0", "-r1", "-r2", "-r3" })
        add(tree->getRoot(), name);
    GTreeViewer* viewer = makeViewer(0x2 | 0x10);
    viewer->setRowSelected(2, true);
    // In a viewer with multiple selection this adds row 3 to row 2 instead of replacing it.
    viewer->setRowSelected(3, true);
    ASSERT_EQ(selectedNames(viewer), "r2 r3");
    auto* action = new GAction("Edit", "Delete");
    EXPECT_EQ(viewer->deleteSelection(action, false), 1);
    action->release();
    EXPECT_EQ(editorChildNames(*tree, tree->getRoot()), "r0 r1");
    // The rows that were selected no longer exist, so the selection falls back to row 1, the last
    // one left. The user can go on deleting or moving by keys from there.
    EXPECT_EQ(selectedNames(viewer), "r1");
}

TEST_F(EditorViewerFixture, DeletingEntriesOfTwoFoldersIsOneUndoableStepTitledRemove)
{
    makeTree();
    GTreeEntry* a = add(tree->getRoot(), "a");
    GTreeEntry* b = add(tree->getRoot(), "b");
    GTreeEntry* a1 = add(a, "-a1");
    GTreeEntry* b1 = add(b, "-b1");
    // Both folders must be open, since b1 needs a row before getPositionRect can find it.
    tree->expandAll(true);
    GTreeViewer* viewer = makeViewer(0x2 | 0x10);
    // a1 and b1 have different parents, so the informer has to permit a selection across folders
    // before b1 is added to it.
    informer->setInformerFlags(GTreeInformer::kMultiFolderSelection, true);
    viewer->setFocusEntry(a1, false, false);
    GTreePosition position;
    position.entry = b1;
    FTypes::Rect r;
    ASSERT_TRUE(viewer->getPositionRect(position, r));
    viewer->selectEntry(position, r, false);
    ASSERT_EQ(selectedNames(viewer), "a1 b1");
    auto* action = new GAction("Edit", "Delete");
    FMessage message("Interpret");
    message.setObject("Action", action, 1);
    // The action travels as an object inside the message, and 1 means that the viewer carried it
    // out.
    EXPECT_EQ(viewer->receiveMessage(&message), 1);
    EXPECT_EQ(editorChildNames(*tree, a), "");
    EXPECT_EQ(editorChildNames(*tree, b), "");
    ASSERT_NE(processor->peekUndo(), nullptr);
    EXPECT_STREQ(processor->peekUndo()->getTitle(), "Remove");
    // Two parents lose a child, yet only one step may be on the stack; otherwise the single undo
    // below would bring back one entry and leave the other out.
    EXPECT_EQ(processor->getUndoStack().getCount(), 1);
    processor->undo();
    EXPECT_EQ(editorChildNames(*tree, a), "a1");
    EXPECT_EQ(editorChildNames(*tree, b), "b1");
}

TEST_F(EditorViewerFixture, ARenameFieldIsSixtyWideAndFourTallerThanTheRow)
{
    makeTree();
    GTreeEntry* x = add(tree->getRoot(), "-x");
    GTreeViewer* viewer = makeViewer(0x2);
    ASSERT_TRUE(viewer->renameEntry(x));
    UView* field = viewer->getEditControl();
    ASSERT_NE(field, nullptr);
    GTreePosition position;
    position.entry = x;
    FTypes::Rect r;
    ASSERT_TRUE(viewer->getPositionRect(position, r));
    // The name "x" is much narrower than 60, so this tests the smallest width of the field.
    EXPECT_GE(field->getFrame().getWidth(), 60);
    EXPECT_EQ(field->getFrame().getHeight(), r.getHeight() + 4);
    // Closes the field of the first rename, so that the null check at the end can only mean that
    // the second one was refused.
    viewer->setEditControl(nullptr);

    x->setFlags(GTreeEntry::kEditable, false);
    EXPECT_FALSE(viewer->renameEntry(x)) << "an entry that may not be moved is not renamed";
    EXPECT_EQ(viewer->getEditControl(), nullptr);
}

TEST_F(EditorViewerFixture, RenamingToAnEmptyNameChangesNothingAndASortedTreeMovesTheEntry)
{
    makeTree(GTree::kSortsEntries);
    tree->getRoot()->setFlags(GTreeEntry::kSorted, true);
    GTreeEntry* a = add(tree->getRoot(), "-m");
    add(tree->getRoot(), "-b");
    add(tree->getRoot(), "-y");
    // The entries were added as m, b, y; sorting here gives the known starting order "b m y".
    tree->getRoot()->sortChildren(tree);
    const std::string before = editorChildNames(*tree, tree->getRoot());
    ASSERT_EQ(before, "b m y");
    GTreeViewer* viewer = makeViewer(0x2);
    auto rename = [&](const char* text) {
        // A failing assertion returns from this lambda only, not from the test, so the checks
        // after the call still run.
        ASSERT_TRUE(viewer->renameEntry(a));
        auto* field = cmCast<UTextEdit>(viewer->getEditControl());
        ASSERT_NE(field, nullptr);
        field->getValue()->fromString(text);
        // Closing the field is what takes over its text: the value is set first, and the name is
        // looked at only after the field is gone.
        viewer->setEditControl(nullptr);
    };
    rename("");
    EXPECT_EQ(editorChildNames(*tree, tree->getRoot()), before);
    // "m" becomes "z" and must move from the middle to the end, because the root keeps its
    // children sorted.
    rename("z");
    EXPECT_EQ(editorChildNames(*tree, tree->getRoot()), "b y z");
}

TEST_F(EditorViewerFixture, SelectAllOnlyInAMultipleSelectionViewer)
{
    makeTree();
    add(tree->getRoot(), "-a");
    add(tree->getRoot(), "-b");
    GTreeViewer* single = makeViewer(0x2);
    auto* action = new GAction("Edit", "Select All");
    FMessage can("CanInterpret");
    can.setObject("Action", action, 1);
    EXPECT_EQ(single->receiveMessage(&can), 0);
    // The same viewer and message are used again with only this style changed, so the different
    // answer can come from nothing else.
    single->setStyleBits(GTreeViewerBase::kMultiSelect, true);
    EXPECT_EQ(single->receiveMessage(&can), 1);
}

// ---- The viewer base ----

// A viewer that answers "Interpret" and logs the actions it gets.
class EditorLoggingViewer : public GViewer
{
public:
    using GViewer::GViewer;
    // "Interpret" is answered here without the base class, so the drop tests see which action is
    // asked for while no edit takes place. Other messages still reach the base class, also the one
    // that is logged as finished.
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("Interpret")) {
            // The result of the cast is used without a check, so an "Interpret" message sent to
            // this viewer has to carry a GAction.
            auto* action = cmCast<GAction>(message->getObject("Action"));
            log.push_back(std::string(action->getCategory()) + "/" + action->getName()
                          + (action->getInt("LightCopy") ? " light" : ""));
            return answer;
        }
        if (message->isName("ManipulatorFinished"))
            log.push_back("finished");
        return GViewer::receiveMessage(message);
    }
    // Logged so that a test can tell a press that was carried out from one that was given up.
    bool performManipulation(GManipulator*) override
    {
        log.push_back("perform");
        return true;
    }
    // What the viewer claims to have done with an "Interpret" message; 0 lets a test play an
    // action that was refused.
    int32_t answer = 1;
    std::vector<std::string> log;
};

class EditorCancelledManipulator : public GManipulator
{
public:
    using GManipulator::GManipulator;
    // Returning false means the tracking was cancelled, so nothing of it may be performed.
    bool track() override { return false; }
};

class EditorPressTool : public GTool
{
public:
    GManipulator* createManipulator(GViewer* viewer, const UPoint&) override
    {
        return new EditorCancelledManipulator(viewer);
    }
};

TEST_F(EditorViewerFixture, DroppingTheOwnSelectionMovesOrDuplicatesByTheModifiers)
{
    auto* viewer = new EditorLoggingViewer(FTypes::Rect(0, 0, 100, 100));
    struct Case
    {
        int32_t modifiers;
        int32_t answer;
        const char* logged;
        int32_t result;
    };
    // The expected result is 2 for a duplicate, 1 for a move and 0 if the action was not carried
    // out. Option turns the move into a duplicate, Shift with it makes it light, and Command
    // changes nothing.
    const Case cases[] = {
        { UInputState::kOption, 1, "Edit/Duplicate", 2 },
        { UInputState::kOption | UInputState::kShift, 1, "Edit/Duplicate light", 2 },
        { 0, 1, "Edit/Move", 1 },
        { UInputState::kCommand, 1, "Edit/Move", 1 },
        { 0, 0, "Edit/Move", 0 },
    };
    for (const Case& c : cases) {
        // The pack names this viewer as its source, which is what makes it a drop of the viewer's
        // own selection. The pack at the end has no source and must be refused.
        auto* pack = new UDragPack(viewer->getSelection(), viewer, 0);
        viewer->log.clear();
        viewer->answer = c.answer;
        UInputState::setKeyModifiers(c.modifiers);
        viewer->onDrop(FTypes::Point(10, 10), pack);
        // Comparing the whole log also shows that each drop sends exactly one action.
        EXPECT_EQ(viewer->log, std::vector<std::string> { c.logged }) << c.modifiers;
        EXPECT_EQ(pack->getDropResult(), c.result) << c.modifiers;
        pack->release();
    }
    UDragPack foreign(nullptr, nullptr, 0);
    EXPECT_EQ(0, viewer->onDrop(FTypes::Point(1, 1), &foreign)) << "a foreign pack is not the base's";
    viewer->release();
}

TEST_F(EditorViewerFixture, CanInterpretPasteFollowsTheClipboard)
{
    auto* viewer = new GViewer(FTypes::Rect(0, 0, 10, 10));
    auto* action = new GAction("Edit", "Paste");
    FMessage can("CanInterpret");
    can.setObject("Action", action, 1);
    gClipboard->removeAll();
    EXPECT_EQ(viewer->receiveMessage(&can), 0);
    auto* thing = new GModel("thing");
    gClipboard->add(thing);
    // The test gives up its reference at once, so the entry that makes "Paste" possible is kept by
    // the clipboard alone.
    thing->decRef();
    EXPECT_EQ(viewer->receiveMessage(&can), 1);
    auto* copy = new GAction("Edit", "Copy");
    FMessage canCopy("CanInterpret");
    canCopy.setObject("Action", copy, 1);
    EXPECT_EQ(viewer->receiveMessage(&canCopy), 0) << "a selection never asked for is empty";
    FMessage none("CanInterpret");
    // Without an action in the message the answer is -1, which differs from the 0 of an action
    // that is known but not possible now.
    EXPECT_EQ(viewer->receiveMessage(&none), -1);
    viewer->release();
}

TEST_F(EditorViewerFixture, ACancelledPressCommitsNothingAndStillFinishes)
{
    auto* viewer = new EditorLoggingViewer(FTypes::Rect(0, 0, 100, 100));
    EXPECT_FALSE(viewer->onMouseDown(FTypes::Point(5, 5))) << "no tool: not handled";
    auto* tool = new EditorPressTool;
    viewer->setTool(tool);
    // The viewer keeps its own reference to the tool, so the one from new can be dropped as soon
    // as the tool is set.
    tool->decRef();
    EXPECT_TRUE(viewer->onMouseDown(FTypes::Point(5, 5)));
    // "finished" without "perform" before it: the cancelled tracking skips the edit but not the
    // closing notice, on which others may rely to clean up.
    EXPECT_EQ(viewer->log, std::vector<std::string> { "finished" });
    viewer->release();
}

TEST_F(EditorViewerFixture, ANestedViewerUsesTheOuterToolAndUnit)
{
    auto* outer = new GViewer(FTypes::Rect(0, 0, 100, 100));
    auto* inner = new GViewer(FTypes::Rect(10, 10, 50, 50));
    outer->addView(inner);
    auto* unit = new GEditUnitController;
    // Only the outer viewer is given a unit and a tool; the inner one has to find both through its
    // parent.
    unit->addViewer(outer);
    auto* tool = new GTool;
    outer->setTool(tool);
    tool->decRef();
    EXPECT_EQ(inner->getTool(), tool);
    EXPECT_EQ(inner->getController(), unit);
    // The call succeeds on the inner viewer although it gets no cross-hair itself.
    EXPECT_TRUE(inner->showCrossHair(UPoint(1, 1), nullptr, false, true));
    EXPECT_EQ(inner->getCrossHair(), nullptr) << "a nested viewer shows no cross-hair of its own";
    // The viewer is taken out of the unit while both still exist, which clears its pointer to the
    // unit before the unit is released.
    unit->removeViewer(outer);
    EXPECT_EQ(outer->getController(), nullptr);
    unit->decRef();
    outer->release();
}

// ---- Tree notices, columns, drops ----

TEST_F(EditorViewerFixture, RemovingASelectedEntryEmptiesTheSelectionAndClearsTheFocus)
{
    makeTree();
    GTreeEntry* a = add(tree->getRoot(), "-a");
    add(tree->getRoot(), "-b");
    GTreeViewer* viewer = makeViewer(0x2);
    viewer->setFocusEntry(a, false, false);
    ASSERT_EQ(selectedNames(viewer), "a");
    tree->removeEntry(a);
    // Sends the tree's change notice by hand, after which the viewer must have let go of the
    // removed entry.
    tree->changed(1);
    EXPECT_EQ(viewer->getSelection()->getCount(), 0);
    EXPECT_EQ(viewer->getFocusEntry(), nullptr);
}

TEST_F(EditorViewerFixture, AColumnSortRequestSetsTheRootsSortKey)
{
    makeTree();
    add(tree->getRoot(), "-a");
    GTreeViewer* viewer = makeViewer(0x2);
    auto* list = new UColumnList(3);
    list->addColumn(60, "Name");
    list->addColumn(60, "Size");
    list->addColumn(60, "Kind");
    viewer->setColumns(list);
    // The viewer keeps the list alive from here on, and the plain pointer stays usable in the loop
    // below.
    list->decRef();
    for (bool descending : { false, true }) {
        list->setSortColumn(2);
        // The old direction is cleared before the new one is set, and kSortChanged marks the
        // notice as a request to sort. The update is then called directly in place of a notice
        // from the list.
        list->setFlags((list->getFlags() & ~(UColumnList::kDescending)) | UColumnList::kSortChanged
                       | (descending ? UColumnList::kDescending : 0));
        viewer->update(list, 1);
        // The sort key is the column number plus one, negative for descending: column 2 gives 3 or
        // -3. The added one lets column 0 have a direction too, since 0 has no sign.
        EXPECT_EQ(tree->getRoot()->getSortKey(), descending ? -3 : 3);
    }
}

TEST_F(EditorViewerFixture, ATreeViewWithAHeaderSharesAnEmptyColumnListOfItsOwn)
{
    makeTree();
    add(tree->getRoot(), "-a");
    auto* view = new GTreeView(FTypes::Rect(0, 0, 200, 100), informer, 0x4 | 0x2, 0x3, 16);
    GTreeViewer* viewer = view->getTreeViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->getColumns(), nullptr);
    auto* header = cmCast<UColumnView>(view->getHeaderView());
    ASSERT_NE(header, nullptr);
    // Header and rows must hold the very same list, not equal ones, so that a change made in the
    // header also reaches the rows.
    EXPECT_EQ(header->getColumnList(), viewer->getColumns());
    EXPECT_EQ(viewer->getColumns()->getCount(), 0);
    view->release();
}

// Accepts every object and converts each into itself.
class EditorDropInformer : public EditorTestInformer
{
public:
    using EditorTestInformer::EditorTestInformer;
    // Passing the objects through unchanged lets plain models be dropped without any real
    // conversion. Returning true accepts them all.
    bool convertObjects(CmContainer& objects, CmContainer& out) override
    {
        for (int32_t i = 0; i < objects.getCount(); ++i)
            out.add(objects.at(i));
        return true;
    }
};

TEST_F(EditorViewerFixture, DroppingObjectsOnARowInsertsThemUnderItAsOneStep)
{
    // Built by hand because makeTree() would install the plain test informer instead of the
    // converting one.
    tree = new GTree("R", nullptr, 0);
    informer = new EditorDropInformer(tree);
    GTreeEntry* a = add(tree->getRoot(), "A");
    add(tree->getRoot(), "-x");
    GTreeViewer* viewer = makeViewer(0x2);
    UDragPack pack(nullptr, nullptr, 0);
    auto* m1 = new GModel("m1");
    auto* m2 = new GModel("m2");
    pack.add(m1);
    pack.add(m2);
    // acceptsDrag comes before the drop because it sets the drop target. Row 0 runs from y = 6 to
    // 22, so y = 10 hits the folder A.
    EXPECT_TRUE(viewer->acceptsDrag(UPoint(30, 10), &pack)) << "row 0 is the folder A";
    EXPECT_EQ(informer->getDropTarget(), a);
    EXPECT_NE(0, viewer->onDrop(FTypes::Point(30, 10), &pack));
    // A drop from elsewhere counts as a copy, 2, whereas a move of the viewer's own selection
    // gives 1.
    EXPECT_EQ(pack.getDropResult(), 2);
    EXPECT_EQ(a->countChildren(false), 2);
    // The target must be cleared after the drop, or the folder would stay marked and a later drop
    // could land in it.
    EXPECT_EQ(informer->getDropTarget(), nullptr);
    ASSERT_NE(processor->peekUndo(), nullptr);
    EXPECT_STREQ(processor->peekUndo()->getTitle(), "Insert");
    // The two rows end at 38, so y = 150 is below them and hits no entry.
    EXPECT_FALSE(viewer->acceptsDrag(UPoint(30, 150), &pack)) << "below the rows the root may take it, yet no";
    // The test holds on to its references until the end, so the models live at least as long as
    // the drag and drop calls that use them.
    m1->decRef();
    m2->decRef();
}

TEST_F(EditorViewerFixture, DroppingTheOwnSelectionMovesTheEntriesUnlessItHoldsTheRoot)
{
    makeTree();
    GTreeEntry* a = add(tree->getRoot(), "A");
    GTreeEntry* x = add(tree->getRoot(), "-x");
    GTreeViewer* viewer = makeViewer(0);
    viewer->setFocusEntry(x, false, false);
    auto* pack = new UDragPack(viewer->getSelection(), viewer, 0);
    // Stands in for acceptsDrag, which would otherwise choose the target from the pointer. It is
    // set again before the second drop, because a drop clears it.
    informer->setDropTarget(a);
    EXPECT_NE(0, viewer->onDrop(FTypes::Point(30, 30), pack));
    EXPECT_EQ(pack->getDropResult(), 1);
    EXPECT_EQ(x->getParentEntry(), a);
    EXPECT_STREQ(processor->peekUndo()->getTitle(), "Move");
    // The root is visible in this viewer, so it can be focused and selected like any other entry,
    // and the drop itself has to refuse it.
    viewer->setFocusEntry(tree->getRoot(), false, false);
    informer->setDropTarget(a);
    EXPECT_EQ(0, viewer->onDrop(FTypes::Point(30, 30), pack)) << "the root is never moved";
    EXPECT_EQ(pack->getDropResult(), 0);
    pack->release();
}

// A view beside the viewer that keeps the image of the drag passing over it.
class EditorDragWatcher : public UView
{
public:
    using UView::UView;
    // Gives back the reference taken in onDragOver; without that reference the image could go with
    // the pack before the test looks at it.
    ~EditorDragWatcher() override
    {
        if (image)
            image->release();
    }
    bool onDragOver(const FTypes::Point&, CmObject* drag) override
    {
        auto* pack = cmCast<UDragPack>(drag);
        // Only the first image is kept. Later calls of the same drag return early, so offset and
        // rectangle stay those that belong to it.
        if (!pack || image)
            return true;
        image = cmCast<UDIBitmap>(pack->getDragImage());
        if (image)
            image->incRef();
        offset = pack->getDragImageOffset();
        dragRect = pack->getDragRect();
        return true;
    }
    // Refuses the drop, so a drag that ends here leaves the tree as it was.
    bool acceptsDrop(const FTypes::Point&, CmObject*) override { return false; }
    UDIBitmap* image = nullptr;
    FTypes::Point offset { -1, -1 };
    FTypes::Rect dragRect;
};

class EditorDrag : public EditorViewerFixture
{
protected:
    void TearDown() override
    {
        // Windows left open hold viewers that use the informer and the tree, so they are closed
        // before the base class releases those two.
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                w->close();
        EditorViewerFixture::TearDown();
    }
};

TEST_F(EditorDrag, ADragOfTheSelectionCarriesTheSelectedEntriesAsItsImage)
{
    makeTree();
    GTreeEntry* alpha = add(tree->getRoot(), "Alpha");
    add(tree->getRoot(), "Middle");
    GTreeEntry* b = add(tree->getRoot(), "B");
    auto* window = new UDocWindow(FTypes::Rect(0, 0, 300, 200), UWindow::kWindowStyle, "doc");
    window->show();
    auto* pane = new UView(FTypes::Rect(0, 0, 200, 200));
    auto* viewer = new GTreeViewer(FTypes::Rect(0, 0, 200, 200), informer, 0x2 | 0x10);
    pane->addView(viewer);
    window->addView(pane);
    auto* watcher = new EditorDragWatcher(FTypes::Rect(200, 0, 300, 200));
    window->addView(watcher);
    viewer->setFocusEntry(alpha, false, false);
    // B is added to the selection directly while "Middle" between them stays out, which leaves a
    // gap in the drag image to check.
    viewer->getSelection()->add(b);

    const int32_t wAlpha = informer->getEntryFont().getStringWidth("Alpha");
    const int32_t wB = informer->getEntryFont().getStringWidth("B");
    // The last pixel check needs a column that is inside the row of "Alpha" but right of the cell
    // of "B", which ends at 20 + wB + 4.
    ASSERT_GT(wAlpha, wB + 2);
    FTypes::Point over(50, 50);
    watcher->localToGlobal(over);
    // The pointer is placed over the watcher before the drag starts, because startDrag returns
    // only when the drag is over.
    environment->ui->warpPointer(over.x, over.y);
    viewer->startDrag();

    ASSERT_NE(watcher->image, nullptr) << "the pack passing the watcher has an image";
    // Rows 0 and 2 of 16 pixels: the bounds run from the first row's top to the last's bottom.
    EXPECT_EQ(watcher->image->getWidth(), 20 + wAlpha + 4);
    EXPECT_EQ(watcher->image->getHeight(), 3 * 16);
    EXPECT_EQ(watcher->offset, FTypes::Point(0, 0));
    // The same bounds in the viewer's coordinates: the cells begin at x = 26, and the first row
    // begins at y = 6.
    EXPECT_EQ(watcher->dragRect, FTypes::Rect(26, 6, 26 + 20 + wAlpha + 4, 6 + 3 * 16));
    // Each entry is drawn at its place: a selection fill behind both names, nothing on the unselected
    // row between them, nothing right of the shorter name.
    EXPECT_NE(watcher->image->getPixel(22, 8), 0u);
    // In the image the rows start at y = 0, 16 and 32, so y = 8 is "Alpha", 24 is "Middle" and 40
    // is "B". x = 22 is just behind the room for the icon.
    EXPECT_NE(watcher->image->getPixel(22, 40), 0u);
    EXPECT_EQ(watcher->image->getPixel(22, 24), 0u);
    EXPECT_EQ(watcher->image->getPixel(20 + wAlpha + 3, 40), 0u);
    EXPECT_EQ(informer->getDropTarget(), nullptr);
}

TEST_F(EditorViewerFixture, ADragPackKeepsItsImageWhileItLivesAndItsCopiesShareIt)
{
    auto* image = new UDIBitmap(UPoint(8, 4), 32);
    {
        // The count runs 1 for the test, 2 with the pack, 3 with its copy, 2 when the pack lets go
        // and 1 when both packs end with this block.
        UDragPack pack(nullptr, nullptr, 0);
        EXPECT_EQ(pack.getDragImage(), nullptr);
        pack.setDragImage(image, FTypes::Point(3, 2));
        EXPECT_EQ(image->getRefCount(), 2);
        UDragPack copy(pack);
        EXPECT_EQ(copy.getDragImage(), image);
        EXPECT_EQ(copy.getDragImageOffset(), FTypes::Point(3, 2));
        EXPECT_EQ(image->getRefCount(), 3);
        // Taking the image away also sets the offset back to zero, while the copy keeps the image.
        pack.setDragImage(nullptr);
        EXPECT_EQ(pack.getDragImageOffset(), FTypes::Point(0, 0));
        EXPECT_EQ(image->getRefCount(), 2);
    }
    EXPECT_EQ(image->getRefCount(), 1);
    image->release();
}

// ---- Folders and the explorer ----

class EditorFolders : public EditorViewerFixture
{
protected:
    // R / A (a1, -leaf, B (-b1, -b2)), C.
    void makeFolders()
    {
        makeTree();
        a = add(tree->getRoot(), "A");
        a1 = add(a, "a1");
        leaf = add(a, "-leaf");
        b = add(a, "B");
        add(b, "-b1");
        add(b, "-b2");
        add(tree->getRoot(), "C");
    }
    // The entries belong to the tree; these pointers are good until it removes them or is
    // released, and makeFolders() sets them anew.
    GTreeEntry *a = nullptr, *a1 = nullptr, *leaf = nullptr, *b = nullptr;
};

TEST_F(EditorFolders, ClickingALeafInAFolderMakesTheFolderViewerShowThatFolder)
{
    makeFolders();
    GTreeViewer* viewer = makeViewer(0x2);
    auto* folderViewer = new GFolderViewer(FTypes::Rect(0, 0, 200, 160), viewer);
    root->addView(folderViewer);
    tree->expandEntry(a, true);
    GTreePosition position;
    position.entry = leaf;
    FTypes::Rect r;
    ASSERT_TRUE(viewer->getPositionRect(position, r));
    viewer->onMouseDown(FTypes::Point(r.left + 25, r.top + 4));
    ASSERT_EQ(viewer->getCurrentFolder(), a);
    // The folder list hears of the new current folder by a deferred notice. Without this flush it
    // would still show what it showed before the click.
    gDependencies->flushDeferred();
    EXPECT_EQ(folderViewer->getFolder(), a);
    EXPECT_EQ(folderViewer->getRowCount(), 3);
    EXPECT_EQ(folderViewer->getRowTop(1), 16) << "folder rows start at 0";
    FTypes::Rect size;
    ASSERT_TRUE(folderViewer->computeContentSize(size));
    // The list's rows start at 0 and not at 6 as in the tree viewer, but the content height still
    // includes the 12 for margins: 3 * 16 + 12 = 60.
    EXPECT_EQ(size.getHeight(), 3 * 16 + 12);
}

TEST_F(EditorFolders, SelectingAFolderEmptiesTheListSelectionAndFocusesItsFirstChild)
{
    makeFolders();
    GTreeViewer* viewer = makeViewer(0x2);
    auto* folderViewer = new GFolderViewer(FTypes::Rect(0, 0, 200, 160), viewer);
    root->addView(folderViewer);
    viewer->setFocusEntry(a, false, false);
    gDependencies->flushDeferred();
    // A newly shown folder gets the focus on its first child but no selection, as the checks after
    // the second change of folder show.
    EXPECT_EQ(folderViewer->getFocusEntry(), a1);
    folderViewer->setRowSelected(2, true);
    ASSERT_EQ(selectedNames(folderViewer), "B");
    viewer->setFocusEntry(b, false, false);
    gDependencies->flushDeferred();
    EXPECT_EQ(selectedNames(folderViewer), "");
    EXPECT_EQ(focusName(folderViewer), "b1");
    // A notice that keeps the folder leaves the list's selection alone.
    folderViewer->setRowSelected(1, true);
    // A change notice arrives while the folder stays the same. If the list started afresh on every
    // notice, the user would lose the selection at each edit of the tree.
    viewer->changed(1);
    EXPECT_EQ(selectedNames(folderViewer), "b2");
}

// Whatever takes entries out of the tree, the viewers that pointed into
// them are left pointing at nothing: the focus, the tree's current folder,
// the list's selection and an open rename. Reading them afterwards is what
// a page does next (its title, its selection notice).
TEST_F(EditorFolders, EntriesLeavingTheTreeLeaveNoViewerPointingAtThem)
{
    struct Case
    {
        const char* what;
        // The lambdas capture the fixture and not the entries, so a is read when the case runs,
        // after makeFolders() has given it the entry of the new tree.
        std::function<void()> remove;
    };
    const Case cases[] = {
        { "removing an ancestor", [this] { EXPECT_TRUE(tree->removeEntry(a)); } },
        { "removing several", [this] {
              CmLinkedList both;
              // A and C, the two children of the root, leave together in one call.
              both.add(a);
              both.add(tree->getRoot()->lastChild());
              EXPECT_TRUE(tree->removeEntries(both));
          } },
        { "reloading an ancestor", [this] { tree->reloadEntry(a); } },
        { "unloading an ancestor", [this] { a->unloadChildren(); } },
        { "clearing the root", [this] { tree->clearRoot(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFolders();
        GTreeViewer* viewer = makeViewer(0x2);
        auto* folderViewer = new GFolderViewer(FTypes::Rect(0, 0, 200, 160), viewer);
        root->addView(folderViewer);
        // Renaming has to be allowed by the informer, otherwise no field would open and that part
        // of the test would check nothing.
        informer->setInformerFlags(GTreeInformer::kNoRename, false);
        // Focusing b1 makes its folder B current, and the list then shows b1 and b2. With the
        // list's selection, the drop target and the rename field, all these pointers lead into the
        // subtree of A that each case takes away.
        viewer->setFocusEntry(b->firstChild(), false, false);
        gDependencies->flushDeferred();
        ASSERT_EQ(viewer->getCurrentFolder(), b);
        folderViewer->setRowSelected(1, true);
        ASSERT_EQ(selectedNames(folderViewer), "b2");
        informer->setDropTarget(b);
        ASSERT_TRUE(viewer->renameEntry(b->firstChild()));
        ASSERT_NE(viewer->getEditControl(), nullptr);

        c.remove();

        // These checks run before any notice is sent or flushed: the pointers must be cleared by
        // the removal itself, since a reader may come before the notices do.
        EXPECT_EQ(viewer->getEditControl(), nullptr);
        EXPECT_EQ(viewer->getEditEntry(), nullptr);
        EXPECT_EQ(focusName(viewer), "-");
        EXPECT_EQ(viewer->getCurrentFolder(), nullptr);
        EXPECT_EQ(selectedNames(viewer), "");
        EXPECT_EQ(focusName(folderViewer), "-");
        EXPECT_EQ(selectedNames(folderViewer), "");
        EXPECT_EQ(informer->getDropTarget(), nullptr);
        // The notices that follow find nothing stale either.
        tree->changed(1);
        gDependencies->flushDeferred();
        // The shown folder is checked only after the flush, because the list learns of a new
        // current folder through the deferred notice.
        EXPECT_EQ(folderViewer->getFolder(), nullptr);

        // The next pass builds everything again, so this one is released in the order of TearDown.
        // The pointers are cleared so that TearDown does not release the last set a second time.
        root->release();
        root = nullptr;
        informer->decRef();
        informer = nullptr;
        tree->decRef();
        tree = nullptr;
    }
}

TEST_F(EditorFolders, RightOnTheLastOfTwoColumnsWrapsToTheNextRowsFirst)
{
    makeFolders();
    GTreeViewer* viewer = makeViewer(0x2);
    auto* folderViewer = new GFolderViewer(FTypes::Rect(0, 0, 200, 160), viewer);
    root->addView(folderViewer);
    auto* list = new UColumnList(3);
    list->addColumn(80, "Name");
    list->addColumn(60, "Size");
    folderViewer->setColumns(list);
    list->decRef();
    viewer->setFocusEntry(a, false, false);
    gDependencies->flushDeferred();
    ASSERT_EQ(focusName(folderViewer), "a1");
    folderViewer->setRowSelected(0, true);
    // The edit column is a column number, not a position on screen, so the expected values are
    // looked up by visible position.
    const int32_t first = list->getVisibleColumnNumber(0), second = list->getVisibleColumnNumber(1);
    ASSERT_EQ(folderViewer->getEditColumn(), 0);
    EXPECT_TRUE(key(folderViewer, 13));
    EXPECT_EQ(folderViewer->getEditColumn(), second);
    // From the last column, Right goes on to the first column of the next row, "leaf". Left from
    // there returns to the second column of "a1", so the two keys undo each other across rows.
    EXPECT_TRUE(key(folderViewer, 13));
    EXPECT_EQ(folderViewer->getEditColumn(), first);
    EXPECT_EQ(focusName(folderViewer), "leaf");
    EXPECT_TRUE(key(folderViewer, 11));
    EXPECT_EQ(folderViewer->getEditColumn(), second);
    EXPECT_EQ(focusName(folderViewer), "a1") << "Left on the first column wraps back up";
}

TEST_F(EditorFolders, TheTitleShowsThePathOfTheShownFolder)
{
    makeFolders();
    GTreeViewer* viewer = makeViewer(0x2);
    auto* folderViewer = new GFolderViewer(FTypes::Rect(0, 0, 200, 160), viewer);
    root->addView(folderViewer);
    auto* title = new GFolderTitleView(FTypes::Rect(0, 0, 200, 20), folderViewer);
    root->addView(title);
    FTypes::String text;
    // Before any folder has been chosen the title is only its fixed beginning, with no path behind
    // it.
    title->getTitleText(text);
    EXPECT_STREQ(text.text(), "Viewing: ");
    EXPECT_EQ(title->getBounds(), URect(2, 2, 199, 18));
    viewer->setFocusEntry(b, false, false);
    gDependencies->flushDeferred();
    title->getTitleText(text);
    // The path begins with the root even though the tree viewer hides it, and its parts are joined
    // by a single backslash.
    EXPECT_STREQ(text.text(), "Viewing: R\\A\\B");
    viewer->setFocusEntry(leaf, false, false);
    gDependencies->flushDeferred();
    title->getTitleText(text);
    EXPECT_STREQ(text.text(), "Viewing: R\\A") << "a leaf shows its folder";
}

TEST_F(EditorFolders, TheExplorerSplitsItsWidthAndTheListFollowsTheTree)
{
    makeFolders();
    struct Case
    {
        int32_t width;
        int32_t treeWidth;
        int32_t left;
        int32_t right;
    };
    // A tree width of 0 splits evenly and drops the odd pixel, 401 giving 200 and 200. A given
    // width is kept and the list gets the rest, 400 with 150 giving 150 and 250.
    for (const Case& c : { Case { 401, 0, 200, 200 }, Case { 400, 150, 150, 250 } }) {
        auto* explorer = new GExplorerView(FTypes::Rect(0, 0, c.width, 300), informer, nullptr, false, c.treeWidth, -1);
        GTreeView* treeView = explorer->getTreeView();
        GFolderView* folderView = explorer->getFolderView();
        UView* pane = folderView->getParent();
        int32_t left = 0, right = 0;
        GExplorerView::splitWidths(c.width, c.treeWidth, left, right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        // The thin divider then takes its room around the split: one pixel of each side.
        EXPECT_EQ(treeView->getFrame(), FTypes::Rect(0, 0, c.left - 1, 300)) << c.width;
        EXPECT_EQ(pane->getFrame(), FTypes::Rect(c.left + 1, 0, c.width, 300)) << c.width;
        EXPECT_EQ(folderView->getFrame().right, c.right - 1) << "the list follows its pane";
        EXPECT_EQ(folderView->getFrame().top, 0) << "without a title view the list fills the pane";
        EXPECT_EQ(explorer->getTitleView(), nullptr);
        explorer->release();
    }
    auto* explorer = new GExplorerView(FTypes::Rect(0, 0, 400, 300), informer, "Folders", true, 150, -1);
    GTreeViewer* treeViewer = explorer->getTreeView()->getTreeViewer();
    GFolderViewer* folderViewer = explorer->getFolderView()->getFolderViewer();
    // With a title view the list starts 20 pixels lower, below it.
    EXPECT_EQ(explorer->getFolderView()->getFrame().top, 20);
    ASSERT_NE(explorer->getTitleView(), nullptr);
    treeViewer->setFocusEntry(b, false, false);
    gDependencies->flushDeferred();
    EXPECT_EQ(folderViewer->getRowCount(), 2) << "the list shows the folder chosen on the left";
    FTypes::String text;
    explorer->getTitleView()->getTitleText(text);
    EXPECT_STREQ(text.text(), "Viewing: R\\A\\B");
    EXPECT_EQ(treeViewer->getRowCount(), 5) << "only folders on the left: R, A, a1, B, C";
    explorer->release();
}

} // namespace

// ---- Clicks, renames and Escape ----

namespace {

class EditorClicks : public EditorViewerFixture
{
protected:
    // R / A (a1), -x, -y; the root hidden.
    GTreeViewer* build()
    {
        makeTree();
        a = add(tree->getRoot(), "A");
        add(a, "-a1");
        x = add(tree->getRoot(), "-x");
        add(tree->getRoot(), "-y");
        return makeViewer(0x2);
    }
    FTypes::Rect rectOf(GTreeViewer* viewer, GTreeEntry* entry)
    {
        GTreePosition position;
        position.entry = entry;
        FTypes::Rect r;
        // A function that returns a value cannot use the ASSERT macros, which return without one,
        // so a failure is only noted here and an empty rectangle is returned.
        EXPECT_TRUE(viewer->getPositionRect(position, r));
        return r;
    }
    void click(GTreeViewer* viewer, const FTypes::Point& p, int32_t clicks)
    {
        // The number of clicks is fixed in advance, since a press made by a direct call has no
        // earlier press to be timed against.
        if (gEventHandler)
            gEventHandler->setDoubleClickAnswer(clicks);
        viewer->onMouseDown(p);
        viewer->onMouseUp(p);
    }
    GTreeEntry* a = nullptr;
    GTreeEntry* x = nullptr;
};

} // namespace

// A click on an entry that is not selected selects it; only a second single
// click on the name of the selected entry renames it, never one on its icon
// or a double click.
TEST_F(EditorClicks, OnlyAClickOnTheNameOfTheSelectedEntryRenamesIt)
{
    struct Case
    {
        const char* what;
        bool folder;        // A, else x
        bool selectedFirst;
        bool onIcon;
        int32_t clicks;
        bool renames;
    };
    const Case cases[] = {
        { "a leaf not selected", false, false, false, 1, false },
        { "a folder not selected", true, false, false, 1, false },
        { "the selected leaf's name", false, true, false, 1, true },
        { "the selected folder's name", true, true, false, 1, true },
        { "the selected folder's icon", true, true, true, 1, false },
        { "a double click on the selected leaf", false, true, false, 2, false },
        { "a double click on a folder not selected", true, false, false, 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GTreeViewer* viewer = build();
        GTreeEntry* entry = c.folder ? a : x;
        if (c.selectedFirst)
            viewer->setFocusEntry(entry, false, false);
        else
            viewer->setFocusEntry(tree->getRoot()->lastChild(), false, false);
        const FTypes::Rect r = rectOf(viewer, entry);
        // Behind a folder's icon of 20 pixels the name begins, so 30 hits the name and 5 the icon.
        // For the leaf, 10 is already on the name.
        const FTypes::Point p(c.onIcon ? r.left + 5 : r.left + (c.folder ? 30 : 10), r.top + 8);
        click(viewer, p, c.clicks);
        // Focus and selection end on the clicked entry in each case; only the opening of the field
        // differs.
        EXPECT_EQ(viewer->getFocusEntry(), entry);
        EXPECT_EQ(selectedNames(viewer), c.folder ? "A" : "x");
        EXPECT_EQ(viewer->getEditControl() != nullptr, c.renames);
        // The field is closed while its viewer and entry still exist, before the releases below.
        viewer->setEditControl(nullptr);
        root->release();
        root = nullptr;
        informer->decRef();
        informer = nullptr;
        tree->decRef();
        tree = nullptr;
    }
}

// Escape in the rename field ends it without renaming; the entry keeps its
// name and the viewer its focus, so the row draws its label again.
TEST_F(EditorClicks, EscapeCancelsARenameAndTheEntryKeepsItsName)
{
    GTreeViewer* viewer = build();
    // In a window, where the field takes the keyboard.
    viewer->incRef();
    root->removeView(viewer);
    auto* window = new UModalDialog(FTypes::Rect(0, 0, 300, 200), 0, "Tree");
    window->addView(viewer);
    viewer->decRef();
    window->show();
    viewer->setFocusEntry(x, false, false);
    ASSERT_TRUE(viewer->renameEntry(x));
    auto* field = cmCast<UTextEdit>(viewer->getEditControl());
    ASSERT_NE(field, nullptr);
    UWindowServices::get().setFocus(field);
    ASSERT_TRUE(field->getCell().isEditing());
    // The field now holds a different text, so if Escape took it over the entry would be called
    // "renamed".
    field->getCell().setText("renamed");
    // As the key comes: to the window, which hands it to its focus.
    ASSERT_EQ(window->getFocusView(), field);
    // Sent through the controller and not to the field itself, so the way from the window to its
    // focus view is tested too.
    EXPECT_TRUE(gController->dispatchKeyDown(UKeyCode(0, 6, 0)));
    // Work that the key has put off may sit in the messenger or among the deferred notices, so
    // both are emptied before the result is read.
    if (gMessenger)
        gMessenger->deliverPosted();
    gDependencies->flushDeferred();
    EXPECT_EQ(viewer->getEditControl(), nullptr);
    FString name;
    ASSERT_TRUE(tree->getEntryName(x, name));
    EXPECT_STREQ(name.text(), "x");
    EXPECT_EQ(viewer->getSubviewCount(), 0) << "no field is left over the row";
    EXPECT_EQ(selectedNames(viewer), "x");
    EXPECT_EQ(window->getFocusView(), viewer) << "the keyboard is back on the viewer";
    window->removeAllViews();
    window->release();
}

// A press on an entry of the tree or of the folder list starts its drag
// through the controller's test, on the virtual clock: a 1-pixel move and
// then stillness once the delay is over, a 4-pixel move within the delay
// only then, a release with no move never.
TEST_F(EditorDrag, APressOnAnEntryStartsItsDragOnceTheDragDelayHasPassed)
{
    makeTree();
    GTreeEntry* folder = add(tree->getRoot(), "Folder");
    GTreeEntry* x = add(folder, "-x");
    add(folder, "-y");
    platform::ui::HeadlessBackend* ui = environment->ui;
    // Waiting moves the backend's own clock instead of sleeping, so the delay can be measured to
    // the step and does not depend on the speed of the machine.
    ui->setVirtualWaits(true);
    // The delay is shared by the whole process, so the old value is kept and put back at the end.
    const int32_t delay = UEventHandler::getDragDelay();
    UEventHandler::setDragDelay(200);
    auto* window = new UDocWindow(FTypes::Rect(0, 0, 400, 200), UWindow::kWindowStyle, "doc");
    window->show();
    auto* pane = new UView(FTypes::Rect(0, 0, 400, 200));
    auto* viewer = new GTreeViewer(FTypes::Rect(0, 0, 200, 200), informer, 0x2);
    pane->addView(viewer);
    auto* folderViewer = new GFolderViewer(FTypes::Rect(200, 0, 400, 200), viewer);
    // The test's entries have no icons: the whole row stands for one.
    folderViewer->setStyleBits(GTreeViewerBase::kWholeRowClicks, true);
    pane->addView(folderViewer);
    window->addView(pane);
    tree->expandEntry(folder, true);
    // Makes the folder current, so that after the flush the list shows x and y and x has a cell to
    // press.
    viewer->setFocusEntry(folder, false, false);
    gDependencies->flushDeferred();
    auto pump = [&] {
        while (gController->hasPendingEvents())
            gController->processEvents();
    };
    // Handles the events left from opening the window, so they do not mix with the first press.
    pump();
    struct Case
    {
        const char* name;
        int32_t dx;   // the move; 0: released instead
        // The delay is 200 ms and the clock moves in steps of 10, so 240 leaves room for four
        // steps.
        int32_t earliest, latest; // ms after the press; -1: no drag
    };
    const Case cases[] = {
        { "a 1-pixel move, then still", 1, 200, 240 },
        { "a 4-pixel move within the delay", 4, 200, 240 },
        { "a release with no move", 0, -1, -1 },
    };
    // The tree's row of the folder and the folder list's icon of its first entry.
    for (GTreeViewerBase* pressed : { static_cast<GTreeViewerBase*>(viewer), static_cast<GTreeViewerBase*>(folderViewer) }) {
        GTreePosition position;
        position.entry = pressed == viewer ? folder : x;
        FTypes::Rect r;
        ASSERT_TRUE(pressed->getPositionRect(position, r));
        FTypes::Point at(r.left + 4, (r.top + r.bottom) / 2);
        // Injected events carry window coordinates. The list starts at x = 200, so its local point
        // would otherwise hit the tree.
        pressed->localToWindow(at);
        const char* which = pressed == viewer ? "tree: " : "folder list: ";
        for (const Case& c : cases) {
            // Leaves a second between two presses, so that each case starts as a press of its own.
            ui->advance(1000);
            const uint32_t start = ui->getTicks();
            int32_t startedAfter = -1;
            int32_t steps = 0;
            // Each step of a loop that holds the button: the drag's first
            // one notes the time; a second of steps ends any loop.
            UController::setTrackingStepRunner([&] {
                // The time is noted before the clock moves on, and only for the first step in
                // which a drag exists.
                if (UDragPack::getCurrent() && startedAfter < 0)
                    startedAfter = int32_t(ui->getTicks() - start);
                ui->advance(10);
                // Once a drag runs, the button is released to end it. Without a drag the release
                // comes at the hundredth step, 100 times 10 ms or one second after the start, well
                // past the delay of 200 ms.
                if (UDragPack::getCurrent() || ++steps == 100) {
                    platform::ui::Event up;
                    up.type = platform::ui::EventType::mouseUp;
                    up.window = window->getPlatformWindow();
                    up.x = at.x;
                    up.y = at.y;
                    up.button = 1;
                    ui->inject(up);
                }
            });
            platform::ui::Event e;
            e.window = window->getPlatformWindow();
            e.x = at.x;
            e.y = at.y;
            e.button = 1;
            e.type = platform::ui::EventType::mouseDown;
            ui->inject(e);
            if (c.dx) {
                e.type = platform::ui::EventType::mouseMove;
                e.x = at.x + c.dx;
                // Marks the button as held during the move. The press itself goes in at once, and
                // this second event follows 10 ms later, long before the delay is over.
                e.buttons = 1;
            } else {
                e.type = platform::ui::EventType::mouseUp;
            }
            ui->injectAt(start + 10, e);
            pump();
            // The step function refers to variables of this pass, so it has to be removed before
            // they go. The second pump then clears events still waiting, so the next case starts
            // with an empty queue.
            UController::setTrackingStepRunner(nullptr);
            pump();
            if (c.earliest < 0) {
                EXPECT_EQ(startedAfter, -1) << which << c.name;
            } else {
                EXPECT_GE(startedAfter, c.earliest) << which << c.name;
                EXPECT_LE(startedAfter, c.latest) << which << c.name;
            }
        }
    }
    UEventHandler::setDragDelay(delay);
}
