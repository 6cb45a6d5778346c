// A component's table: the matrix value keeps row counts until a view shows
// it, its selection is the value, and clicks reach the component's source.
#include "framework/gui/lists/umatrixvalue.h"
#include "framework/gui/lists/umatrixview.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Cells by "row/column"; refuses every call while refusing is set.
class MatrixCells : public FUnknownImplementation<IMatrixSource>
{
public:
    // The pointer handed out belongs to the stored string, so it holds only until that cell is
    // written again or the map goes. When the call fails, text keeps whatever the caller had in
    // it, and the result 1 is the sole sign.
    int32_t getCellText(int32_t row, const char* column, const char*& text) override
    {
        auto it = texts.find(key(row, column));
        if (refusing || it == texts.end())
            return 1;
        text = it->second.c_str();
        return 0;
    }
    int32_t setCellText(int32_t row, const char* column, const char* text) override
    {
        if (refusing)
            return 1;
        texts[key(row, column)] = text;
        return 0;
    }
    // Looking a cell up with [] creates it with 0, so a flag never set reads as unchecked. The
    // flag is filled in even when the result reports a refusal.
    int32_t getCellCheck(int32_t row, const char* column, uint8_t& flag) override
    {
        flag = checks[key(row, column)];
        return refusing ? 1 : 0;
    }
    // Heeds refusingWrites alone, so a test can block writes while reads still succeed. The
    // counter goes up before that test, which makes checkWrites the number of attempts, not of
    // stored flags.
    int32_t setCellCheck(int32_t row, const char* column, uint8_t flag) override
    {
        ++checkWrites;
        if (refusingWrites)
            return 1;
        checks[key(row, column)] = flag;
        return 0;
    }
    static std::string key(int32_t row, const char* column) { return std::to_string(row) + "/" + column; }

    std::map<std::string, std::string> texts;
    std::map<std::string, uint8_t> checks;
    bool refusing = false;
    bool refusingWrites = false;
    int checkWrites = 0;
};

struct MatrixValueFixture : ::testing::Test
{
    // The test gives up its own reference once the value has the source. Tests go on using cells,
    // which relies on the reference held by the value, so the pointer must not be used after
    // setSource(nullptr).
    void SetUp() override
    {
        value = new UMatrixValue;
        cells = new MatrixCells;
        value->setSource(cells);
        cells->release();
    }
    // A test that never calls show() has no view to release.
    void TearDown() override
    {
        if (view)
            view->release();
        value->release();
    }
    void show()
    {
        UPlugMatrixDef* def = value->getDefinition();
        // The view uses up the reference passed to it, so it gets an extra one; otherwise
        // releasing the view would take the reference that belongs to the value.
        def->addRef();
        view = new UMatrixView(FTypes::Rect(0, 0, 300, 200), UMatrixView::kRowSelection, def, nullptr, 16, 0);
        view->setRowHeight(16);
    }
    UMatrixValue* value = nullptr;
    MatrixCells* cells = nullptr;
    UMatrixView* view = nullptr;
};

TEST_F(MatrixValueFixture, RowCountsWaitForAViewAndTheSelectionIsTheValue)
{
    value->setRowCount(5);
    EXPECT_EQ(value->getRowCount(), 5);
    // The value is a row index counted from zero, so its maximum is one less than the row count: 5
    // rows give 4.
    EXPECT_EQ(value->getMax(), 4);
    // Without a view there is no selection.
    value->selectRow(1);
    EXPECT_EQ(value->getFirstSelectedRow(), -1);
    EXPECT_EQ(value->getValue(), 0);

    // The count was set before there was a view, so the new view has to come up with the 5 rows
    // that were kept for it.
    show();
    EXPECT_EQ(view->getRowCount(), 5);
    // Row -1 stands for all rows, in selecting as well as in deselecting.
    value->selectRow(-1);
    for (int32_t row = 0; row < 5; ++row)
        EXPECT_TRUE(value->isRowSelected(row)) << row;
    value->deselectRow(-1);
    EXPECT_EQ(value->getFirstSelectedRow(), -1);
    value->setValue(3);
    EXPECT_EQ(value->getValue(), 3);
    // The same relation backwards: a maximum of 7 makes 8 rows, and the view must hear of it at
    // once.
    value->setMax(7);
    EXPECT_EQ(view->getRowCount(), 8);
    EXPECT_EQ(value->getMax(), 7);
}

TEST_F(MatrixValueFixture, ClicksToggleChecksOnlyInEditColumnsAndTheSourceDecides)
{
    UPlugMatrixDef* def = value->getDefinition();
    def->addColumn("plain", UPlugColDef::kCheckBox, 1, nullptr);
    def->addColumn("on", UPlugColDef::kCheckBox | UPlugColDef::kEdit, 1, nullptr);
    def->addColumn("count", UPlugColDef::kCounter | UPlugColDef::kEdit, 1, nullptr);
    value->setRowCount(3);
    show();
    // The column comes before the row in a click, so (1, 1) is column "on" in row 1. Column 0
    // lacks kEdit, column 2 is editable but no check box, and column 7 does not exist; those
    // clicks are turned down.
    FTypes::Rect cell(0, 0, 50, 16);
    EXPECT_FALSE(def->onCellClick(cell, 0, 1, false));
    EXPECT_TRUE(def->onCellClick(cell, 1, 1, false));
    EXPECT_TRUE(value->getCellCheck(1, "on"));
    EXPECT_FALSE(def->onCellClick(cell, 2, 1, false));
    EXPECT_FALSE(def->onCellClick(cell, 7, 1, false));
    // A refused write still uses the click.
    cells->refusingWrites = true;
    EXPECT_TRUE(def->onCellClick(cell, 1, 1, false));
    EXPECT_TRUE(value->getCellCheck(1, "on"));
    // Two attempts: the click that set the flag and the one just refused. The clicks turned down
    // earlier never got as far as the source.
    EXPECT_EQ(cells->checkWrites, 2);
    // A disabled value takes no clicks.
    cells->refusingWrites = false;
    value->setEnabled(false);
    EXPECT_FALSE(def->onCellClick(cell, 1, 1, false));
    // The count has not moved, so a disabled value stops the click before it asks the source,
    // which would accept writes again by now.
    EXPECT_EQ(cells->checkWrites, 2);
}

TEST_F(MatrixValueFixture, ColumnsAreFoundByNameAndTheSourceAnswersThroughTheValue)
{
    UPlugMatrixDef* def = value->getDefinition();
    def->addColumn("name", UPlugColDef::kText | UPlugColDef::kEdit, 1, nullptr);
    def->addColumn("size", UPlugColDef::kText, 2, nullptr);
    // Columns are numbered in the order they were added, from zero.
    EXPECT_EQ(def->findColumn("size"), 1);
    EXPECT_EQ(def->findColumn("nothing"), -1);
    EXPECT_EQ(value->setCellText(0, "name", "Kick"), 0);
    EXPECT_STREQ(value->getCellText(0, "name"), "Kick");
    cells->refusing = true;
    // The text is still stored, but a refusing source must come out as null, not as the text read
    // before.
    EXPECT_EQ(value->getCellText(0, "name"), nullptr);
    value->setSource(nullptr);
    // With no source the value answers -1 itself, which a caller can tell from the 1 this source
    // gives for a refusal.
    EXPECT_EQ(value->setCellText(0, "name", "x"), -1);
}

} // namespace

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/values/ustringvalue.h"

namespace {

// Pixels of the area that are not the background any more.
int32_t matrixPainted(UDIBitmap* target, const FTypes::Rect& r)
{
    int32_t count = 0;
    // The right and bottom edges are left out, so (8, 8, 12, 12) covers 4 x 4 pixels. The mask
    // drops the top byte, and black therefore counts as background whatever its alpha.
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            count += (target->getPixel(x, y) & 0xFFFFFF) != 0;
    return count;
}

TEST_F(MatrixValueFixture, ABitmapCellShowsItsBitmapCentredOnlyWhileItsFlagIsSet)
{
    auto* picture = new UDIBitmap(UPoint(4, 4), 32);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            picture->setPixel(x, y, 0xFF20C040u);
    UPlugMatrixDef* def = value->getDefinition();
    def->addColumn("pic", UPlugColDef::kBitmap, 1, picture);
    // The column keeps the bitmap alive from here on; the test draws with it later without holding
    // a reference.
    picture->release();
    def->addColumn("name", UPlugColDef::kText, 1, nullptr);
    auto* target = new UDIBitmap(UPoint(20, 20), 32);
    auto* port = new UOffscreen(target);
    FTypes::Rect cell(0, 0, 20, 20);
    // An unset flag is a valid state, so the call reports success although no pixel changes.
    EXPECT_TRUE(def->drawCell(*port, cell, 0, 0));
    EXPECT_EQ(matrixPainted(target, cell), 0);
    cells->checks[MatrixCells::key(0, "pic")] = 1;
    EXPECT_TRUE(def->drawCell(*port, cell, 0, 0));
    // Centring puts the 4 pixel picture at (20 - 4) / 2 = 8 in both directions. All 16 pixels lie
    // in that square, and the same count over the whole cell shows that nothing was painted beside
    // it.
    EXPECT_EQ(matrixPainted(target, FTypes::Rect(8, 8, 12, 12)), 16);
    EXPECT_EQ(matrixPainted(target, cell), 16);
    // A text the source does not give leaves the cell undrawn.
    EXPECT_FALSE(def->drawCell(*port, cell, 1, 0));
    // Out of range, or without a source, nothing is drawn.
    EXPECT_FALSE(def->drawCell(*port, cell, 5, 0));
    value->setSource(nullptr);
    // The picture's flag was set a moment ago, yet without a source the cell can't be drawn.
    EXPECT_FALSE(def->drawCell(*port, cell, 0, 0));
    port->release();
    target->release();
}

TEST_F(MatrixValueFixture, AnEditedTextGoesBackToTheSourceOnlyForATextColumn)
{
    UPlugMatrixDef* def = value->getDefinition();
    def->addColumn("name", UPlugColDef::kText | UPlugColDef::kEdit, 1, nullptr);
    def->addColumn("on", UPlugColDef::kCheckBox | UPlugColDef::kEdit, 1, nullptr);
    value->setRowCount(3);
    show();
    auto* typed = new UStringValue("Snare");
    // The focus of the view decides which cell receives the edited text, here row 2 of column
    // "name".
    view->setFocusRow(2);
    view->setFocusColumn(0);
    def->update(typed, kChanged);
    EXPECT_STREQ(value->getCellText(2, "name"), "Snare");
    view->setFocusColumn(1);
    // A new text, so that a write to the wrong column could not be mistaken for the earlier one.
    typed->setText("Other");
    def->update(typed, kChanged);
    // Asks with count() because [] would create the very entry that must not exist.
    EXPECT_EQ(cells->texts.count(MatrixCells::key(2, "on")), 0u);
    typed->release();
}

} // namespace
