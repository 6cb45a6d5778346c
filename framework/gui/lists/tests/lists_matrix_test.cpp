/*
 * Covers the matrix view: selection by mouse and keys, the focus cell, drops, drawing, type-ahead
 * and cloning. A recording definition notes what the view asks of it, so the tests can check how
 * often and for which rows it was called. Mouse tests click through the view's client with rows 16
 * high, and key tests send key codes to the same client. The key selector is also tested alone,
 * over a short list of names and a clock that the test moves.
 */
#include "framework/gui/lists/tests/lists_table_support.h"

#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ukeyselector.h"
#include "framework/gui/views/uinputstate.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint64_t kRows = UMatrixView::kRowSelection;

struct MatrixFixture : ::testing::Test
{
    UMatrixView* make(uint64_t style, int32_t rows, int32_t columns = 1)
    {
        // The test keeps this pointer just to look at the records. Only the view is released in
        // TearDown, and the definition is left to it.
        def = new CountingMatrixDef;
        UColumnList* list = nullptr;
        // For a single column the list stays null and the view makes its own; otherwise the
        // columns are 50 wide and start at 0, 50, 100 and so on.
        if (columns > 1) {
            list = new UColumnList(3);
            for (int32_t i = 0; i < columns; ++i)
                list->addColumn(50, "c", -1, 0);
        }
        view = new UMatrixView(FTypes::Rect(0, 0, 300, 200), style, def, list, -1, 0);
        // click() and the drawing rectangles in the tests count on this height of 16.
        view->setRowHeight(16);
        view->setRowCount(rows);
        return view;
    }
    void TearDown() override
    {
        UInputState::setKeyModifiers(0);
        if (view)
            view->release();
    }
    // A click in the middle of the row's first cell with the modifiers held.
    void click(int32_t row, int32_t modifiers = 0)
    {
        // A mouse event carries no modifiers of its own, so they are set in the shared input state
        // and cleared right after. Row 5 gives y 88, the middle of the band from 80 to 96.
        UInputState::setKeyModifiers(modifiers);
        view->getClient()->onMouseDown(FTypes::Point(10, row * 16 + 8));
        UInputState::setKeyModifiers(0);
    }
    bool key(uint8_t virtualKey, uint8_t modifiers = 0)
    {
        return view->getClient()->onKeyDown(UKeyCode(0, virtualKey, modifiers));
    }
    // The anchor is selected first, because the first row selected after deselectAll becomes the
    // anchor and the later calls extend the selection without moving it.
    void selectRange(int32_t from, int32_t to, int32_t anchor)
    {
        view->deselectAll();
        view->select(anchor);
        for (int32_t r = from; r <= to; ++r)
            view->select(r);
    }

    CountingMatrixDef* def = nullptr;
    UMatrixView* view = nullptr;
};

TEST_F(MatrixFixture, ANewViewHasOneColumnOfAHundredAndNoRows)
{
    view = new UMatrixView(FTypes::Rect(0, 0, 300, 200), 0, nullptr, nullptr, -1, 0);
    ASSERT_NE(view->getColumnList(), nullptr);
    EXPECT_EQ(view->getColumnCount(), 1);
    EXPECT_EQ(view->getColumnList()->getColumnAt(0)->width, 100);
    EXPECT_EQ(view->getRowCount(), 0);
    EXPECT_EQ(view->getFirstSelected(), -1);
}

TEST_F(MatrixFixture, ARequiredSelectionFollowsTheRowCount)
{
    make(kRows | UMatrixView::kSelectionRequired, 0);
    view->setRowCount(5);
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 0 })) << "growing from none selects the first row";

    // Row 8 is beyond the five rows that remain, and since a selection is required it is replaced
    // by the last row, 4, instead of being dropped.
    view->setRowCount(10);
    view->deselectAll();
    view->select(8);
    view->setRowCount(5);
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 4 })) << "the selection moves onto the last row left";
}

TEST_F(MatrixFixture, WithoutARequiredSelectionShrinkingLeavesNone)
{
    make(kRows, 10);
    view->select(8);
    view->setRowCount(5);
    EXPECT_TRUE(selectedRows(view).empty());
}

TEST_F(MatrixFixture, TheDragImageHoldsTheFirstTwentySelectedRows)
{
    make(kRows, 40);
    // Selects 25 rows, 5 to 29, of which the image takes 5 to 24.
    for (int32_t r = 5; r < 30; ++r)
        view->select(r);
    def->drawn.clear();
    // The bitmap is reference counted, so the deleter calls release, which also covers an early
    // return from a failed ASSERT.
    std::unique_ptr<UBitmap, void (*)(UBitmap*)> image(view->createDragImage(), [](UBitmap* b) { b->release(); });
    ASSERT_TRUE(image);
    ASSERT_EQ(def->drawn.size(), 20u);
    EXPECT_EQ(def->drawn.front(), 5);
    EXPECT_EQ(def->drawn.back(), 24);
    EXPECT_EQ(def->cells[1].top, 16) << "bands stack from the top";
}

TEST_F(MatrixFixture, ShiftClickSelectsFromTheAnchorToTheClick)
{
    make(kRows, 20);
    click(4);
    EXPECT_EQ(view->getAnchorRow(), 4);
    // Row 15 joins the selection but leaves the anchor at 4. The shift click then selects 4 to 8
    // and drops 15, so it replaces the selection and does not add to it.
    view->select(15);
    click(8, UInputState::kShift);
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 4, 5, 6, 7, 8 }));
    click(2, UInputState::kShift);
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 2, 3, 4 })) << "the anchor stays where it was";
}

TEST_F(MatrixFixture, CommandClickTogglesOneRow)
{
    make(kRows, 10);
    click(2);
    click(5, UInputState::kCommand);
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 2, 5 }));
    click(2, UInputState::kCommand);
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 5 }));
}

TEST_F(MatrixFixture, CommandClickInSingleSelectionReplacesTheRow)
{
    make(kRows | UMatrixView::kSingleSelection, 10);
    click(2);
    click(5, UInputState::kCommand);
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 5 }));
}

TEST_F(MatrixFixture, UpAndDownMoveFromTheEndAwayFromTheAnchor)
{
    struct Case
    {
        int32_t anchor;
        uint8_t modifiers;
        std::vector<int32_t> expected;
    };
    // Rows 3 to 6 are selected and the key moves one row up. With anchor 3 the moving end is 6, so
    // it goes to 5 and shift keeps 3 to 5. With anchor 6 the moving end is 3, so it goes to 2 and
    // shift grows the range to 2 to 6.
    const Case cases[] = {
        { 3, 0, { 5 } },
        { 3, UKeyCode::kShift, { 3, 4, 5 } },
        { 6, 0, { 2 } },
        { 6, UKeyCode::kShift, { 2, 3, 4, 5, 6 } },
    };
    make(kRows, 10);
    for (const Case& c : cases) {
        selectRange(3, 6, c.anchor);
        ASSERT_EQ(view->getAnchorRow(), c.anchor);
        EXPECT_TRUE(key(12, c.modifiers));
        EXPECT_EQ(selectedRows(view), c.expected) << "anchor " << c.anchor << " modifiers " << int(c.modifiers);
    }
}

TEST_F(MatrixFixture, HomeOnTheSelectedFirstRowChangesNothing)
{
    make(kRows, 10);
    view->select(0);
    view->select(3);
    // The key counts as handled, yet row 3 stays selected, because the target row 0 was selected
    // already.
    EXPECT_TRUE(key(10));
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 0, 3 }));
}

TEST_F(MatrixFixture, RightAtTheLastColumnMovesToTheNextRow)
{
    make(UMatrixView::kCellFocus, 5, 3);
    // Column 2 is the last of three, so the focus goes on to column 0 of row 2. From the last row
    // there is nowhere to go on to.
    view->setFocusColumn(2);
    view->setFocusRow(1);
    EXPECT_TRUE(key(13));
    EXPECT_EQ(view->getFocusColumn(), 0);
    EXPECT_EQ(view->getFocusRow(), 2);

    view->setFocusColumn(2);
    view->setFocusRow(4);
    key(13);
    EXPECT_EQ(view->getFocusColumn(), 2) << "the last cell stays";
    EXPECT_EQ(view->getFocusRow(), 4);
}

TEST_F(MatrixFixture, ARefusedCellIsSkipped)
{
    make(UMatrixView::kCellFocus, 5, 3);
    // Just the cell at column 1, row 0 is refused, so the step to the right from column 0 lands on
    // column 2 of the same row.
    def->refusedColumn = 1;
    def->refusedRow = 0;
    view->setFocusColumn(0);
    view->setFocusRow(0);
    key(13);
    EXPECT_EQ(view->getFocusColumn(), 2);
    EXPECT_EQ(view->getFocusRow(), 0);
}

TEST_F(MatrixFixture, ReturnAtTheFocusCellAsksTheDefinitionByKey)
{
    make(UMatrixView::kCellFocus, 5, 3);
    view->setFocusColumn(1);
    view->setFocusRow(2);
    def->clickAnswer = true;
    EXPECT_TRUE(key(4));
    ASSERT_EQ(def->clicks.size(), 1u);
    EXPECT_EQ(def->clicks[0], "1,2 key");
}

TEST_F(MatrixFixture, ADropNeedsTheDropStyle)
{
    make(kRows, 5);
    CmObject drag;
    EXPECT_FALSE(view->getClient()->onDragOver(FTypes::Point(10, 8), &drag));
    EXPECT_EQ(view->getClient()->onDrop(FTypes::Point(10, 8), &drag), 0);
    EXPECT_EQ(def->dragAsks + def->dropAsks, 0) << "the definition is not asked";
    // make() overwrites both pointers and TearDown releases only the view it finds, so the first
    // view has to go here. The second definition starts with fresh counters.
    view->release();

    make(kRows | UMatrixView::kAcceptsDrops, 5);
    EXPECT_TRUE(view->getClient()->onDragOver(FTypes::Point(10, 8), &drag));
    EXPECT_EQ(view->getClient()->onDrop(FTypes::Point(10, 8), &drag), 2);
    EXPECT_EQ(def->dragAsks, 1);
    EXPECT_EQ(def->dropAsks, 1);
}

TEST_F(MatrixFixture, DrawingAsksOnlyForTheRowsItMeets)
{
    make(kRows, 10000);
    def->drawn.clear();
    // The rectangle from 160 to 320 covers rows 10 to 19 at a height of 16. The cost depends on
    // how far down the rectangle reaches and not on the 10000 rows.
    view->getClient()->draw(FTypes::Rect(0, 160, 300, 320));
    ASSERT_EQ(def->drawn.size(), 10u);
    EXPECT_EQ(def->drawn.front(), 10);
    EXPECT_EQ(def->drawn.back(), 19);
    EXPECT_EQ(def->nexts, 20) << "once per row passed: ten skipped, ten drawn";
    EXPECT_EQ(def->begins, 1);
    EXPECT_EQ(def->ends, 1);
}

TEST_F(MatrixFixture, TheFocusFrameFollowsTheColumnIdAfterAMove)
{
    make(UMatrixView::kCellFocus | UMatrixView::kAlwaysFocusFrame, 3, 3);
    // The order becomes 1, 2, 0, so column 0 starts behind two columns of 50, at 100. The focus
    // column set next is a column number and not a place.
    view->getColumnList()->moveColumn(0, 2);
    view->setFocusColumn(0);
    view->setFocusRow(0);
    def->drawn.clear();
    def->cells.clear();
    def->columns.clear();
    view->getClient()->draw(FTypes::Rect(0, 0, 300, 16));
    ASSERT_EQ(def->columns.size(), 3u);
    EXPECT_EQ(def->columns, std::vector<int32_t>({ 1, 2, 0 }));
    EXPECT_EQ(def->cells[2].left, 100) << "column 0 now draws last";
}

TEST_F(MatrixFixture, TypeAheadOnATableWrapsToTheFirstRow)
{
    make(kRows | UMatrixView::kTypeAhead, 3);
    def->texts = { "apple", "banana", "cherry" };
    // The search starts from "cherry" in the last row and has to wrap to find "apple" in row 0.
    view->select(2);
    EXPECT_TRUE(view->getClient()->onKeyDown(UKeyCode('a', 0, 0)));
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 0 }));
}

TEST_F(MatrixFixture, TypeAheadOnAnEmptyTableDoesNothing)
{
    make(kRows | UMatrixView::kTypeAhead, 0);
    EXPECT_FALSE(view->getClient()->getKeySelector()->onKey(UKeyCode('a', 0, 0)));
}

// Type-ahead over a plain list on a clock the test turns.
struct KeySelectorFixture : ::testing::Test, IKeySelector
{
    // Static because setClock takes a plain function. The value runs on from test to test, which
    // does no harm as only differences count.
    static inline uint32_t clock = 1000;
    static uint32_t tick() { return clock; }
    void SetUp() override { UKeySelector::setClock(&tick); }
    void TearDown() override { UKeySelector::setClock(nullptr); }

    const char* first(int32_t& index, void*&) override
    {
        index = current;
        return entries.empty() ? nullptr : entries[size_t(index)];
    }
    // Steps from the last entry back to the first, so a search from "Bravo" goes on with "Alpha".
    const char* next(int32_t& index, void*&) override
    {
        index = index + 1 >= int32_t(entries.size()) ? 0 : index + 1;
        return entries[size_t(index)];
    }
    void select(int32_t index, void*&) override
    {
        if (index >= 0)
            current = index;
    }
    bool type(char c, uint8_t modifiers = 0) { return selector.onKey(UKeyCode(uint8_t(c), 0, modifiers)); }

    std::vector<const char*> entries { "Alpha", "beta", "Bravo" };
    int32_t current = 0;
    UKeySelector selector { this };
};

TEST_F(KeySelectorFixture, LettersGatherIntoAPrefixThatTimesOut)
{
    EXPECT_TRUE(type('b'));
    EXPECT_EQ(current, 1);
    clock += 900;
    EXPECT_TRUE(type('r'));
    EXPECT_EQ(current, 2) << "\"br\" within a second";
    // After 900 ticks the "r" still joined the "b", but 1001 is past the limit and a new prefix
    // begins. A new search starts behind the current entry, so Bravo is passed over although it
    // matches, then Alpha, and beta is found.
    clock += 1001;
    EXPECT_TRUE(type('b'));
    EXPECT_EQ(current, 1) << "a new search after the pause starts behind Bravo and wraps";
}

TEST_F(KeySelectorFixture, UpperCaseInputMatches)
{
    EXPECT_TRUE(type('B'));
    EXPECT_EQ(current, 1);
    EXPECT_EQ(selector.getPrefix(), "b");
}

TEST_F(KeySelectorFixture, ACurrentEntryThatStillMatchesStays)
{
    current = 2;
    ASSERT_TRUE(type('b'));
    ASSERT_EQ(current, 1);
    // Puts the current entry back on Bravo while "b" is still the prefix. The longer prefix "br"
    // is tried on the current entry first, so the selection stays there.
    current = 2;
    EXPECT_TRUE(type('r'));
    EXPECT_EQ(current, 2);
}

TEST_F(KeySelectorFixture, AnArrowOrCommandKeyEndsTheTyping)
{
    ASSERT_TRUE(type('b'));
    EXPECT_TRUE(selector.isTyping());
    // The key is not taken, which leaves it to others, but it still ends the prefix.
    EXPECT_FALSE(selector.onKey(UKeyCode(0, 12, 0)));
    EXPECT_FALSE(selector.isTyping());
    ASSERT_TRUE(type('b'));
    EXPECT_FALSE(type('x', UKeyCode::kCommand));
    EXPECT_EQ(selector.getPrefix(), "");
}

TEST_F(KeySelectorFixture, ALetterThatMatchesNothingKeepsThePrefix)
{
    ASSERT_TRUE(type('b'));
    // "bz" fits no entry, so the letter is turned down and the earlier prefix and selection remain
    // in force.
    EXPECT_FALSE(type('z'));
    EXPECT_EQ(selector.getPrefix(), "b");
    EXPECT_EQ(current, 1);
}

TEST_F(MatrixFixture, ACloneHasItsOwnCellsHeaderAndDefinitionOverTheSameColumns)
{
    make(kRows | UMatrixView::kHeaderStyle | UMatrixView::kVerticalBar, 40, 3);
    view->select(2);
    view->select(5);
    view->setVScrollPosition(32);
    UColumnList* list = view->getColumnList();
    // Taken while the original view and its header exist, as the base for the counts checked after
    // cloning and after the original is released.
    const int32_t holds = list->getRefCount();

    UMatrixView* copy = view->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getClassName(), "UMatrixView");
    EXPECT_EQ(copy->getMatrixStyle(), view->getMatrixStyle());
    EXPECT_EQ(copy->getRowCount(), 40);
    EXPECT_EQ(copy->getRowHeight(), 16);
    EXPECT_EQ(copy->getColumnList(), list);
    EXPECT_EQ(list->getRefCount(), holds + 2) << "the copy and its header hold the list";
    EXPECT_EQ(copy->getColumnCount(), 3);
    EXPECT_EQ(selectedRows(copy), std::vector<int32_t>({ 2, 5 }));
    EXPECT_EQ(copy->getVScrollPosition(), 32);

    ASSERT_NE(copy->getClient(), nullptr);
    EXPECT_NE(copy->getClient(), view->getClient());
    EXPECT_EQ(copy->getClientView(), copy->getClient());
    EXPECT_EQ(copy->getClient()->getParent(), copy->getClipView());
    ASSERT_NE(copy->getHeader(), nullptr);
    EXPECT_NE(copy->getHeader(), view->getHeader());
    EXPECT_EQ(copy->getHeader()->getParent(), copy);
    EXPECT_EQ(copy->getHeader()->getColumnList(), list);

    // The definition must be a second object of the same type that points to the copy; sharing one
    // would leave it tied to a single view.
    auto* copiedDef = dynamic_cast<CountingMatrixDef*>(copy->getDefinition());
    ASSERT_NE(copiedDef, nullptr);
    EXPECT_NE(copiedDef, def);
    EXPECT_EQ(copiedDef->getView(), copy);
    EXPECT_EQ(def->getView(), view);

    // Selecting in the copy leaves the original alone.
    copy->deselectAll();
    copy->select(7);
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 2, 5 }));

    view->release();
    // From here TearDown releases the copy. The original and its header have given up two holds,
    // which brings the count back from holds + 2 to holds.
    view = copy;
    EXPECT_EQ(list->getRefCount(), holds);
    view->setVScrollPosition(0);
    click(1);
    EXPECT_EQ(selectedRows(view), std::vector<int32_t>({ 1 }));
    EXPECT_EQ(view->getFirstSelected(), 1);
    view->setRowCount(3);
    EXPECT_EQ(view->getRowCount(), 3);
    // The copy still follows the shared list after the original is gone, so the added column
    // raises its count from 3 to 4.
    list->addColumn(20, "d", -1, 0);
    EXPECT_EQ(view->getColumnCount(), 4);
}

TEST_F(MatrixFixture, AStackViewCloneIsAStackViewOfItsOwn)
{
    def = new CountingMatrixDef;
    auto* stack = new UStackView(FTypes::Rect(0, 0, 200, 100), kRows, def, nullptr, -1, 0);
    view = stack;
    stack->setRowCount(6);
    stack->select(4);

    // The result comes back as a UMatrixView pointer, so the class name shows whether the stack
    // view's own kind was made.
    UMatrixView* copy = stack->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getClassName(), "UStackView");
    EXPECT_NE(copy->getClient(), stack->getClient());
    EXPECT_EQ(copy->getRowCount(), 6);
    EXPECT_EQ(selectedRows(copy), std::vector<int32_t>({ 4 }));
    // The original goes before the copy is used again, so the steps below would fail if the copy
    // leaned on its client or definition.
    stack->release();
    view = copy;
    EXPECT_EQ(view->getDefinition()->getView(), view);
    view->selectAll();
    EXPECT_EQ(selectedRows(view).size(), 6u);
}

} // namespace
