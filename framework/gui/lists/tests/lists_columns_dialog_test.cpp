// The "Choose Columns" dialog's controller and its list of columns.
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ucolumnscontroller.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindowservices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Clicks count as double clicks while this is installed.
class DoubleClickServices : public UWindowServices
{
public:
    bool isDoubleClick() override { return doubleClick; }
    bool doubleClick = false;
};

// A column keeps its number when it moves, so the result shows the order against the one at the
// start: { 1, 0, 2 } means B, A, C.
std::vector<int32_t> dialogOrder(const UColumnList& list)
{
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < list.getCount(); ++i)
        numbers.push_back(list.getColumnAt(i)->number);
    return numbers;
}

// Three columns A, B, C; B may not be hidden.
UColumnList* dialogColumns()
{
    auto* list = new UColumnList(0x1F);
    list->addColumn(40, "A", 10, 0);
    list->addColumn(50, "B", 10, 0);
    list->addColumn(60, "C", 10, 0);
    list->getColumnAt(1)->setFlag(UColumn::kHideable, false);
    return list;
}

struct DialogFixture
{
    // With inPlace the controller edits the given list itself; without it, a copy that reaches the
    // list on OK.
    explicit DialogFixture(bool inPlace)
        : list(dialogColumns())
        , controller(new UColumnsController(list, inPlace))
    {
        view = controller->createListView(FTypes::Rect(0, 0, 200, 300));
    }
    ~DialogFixture()
    {
        if (view)
            view->release();
        controller->release();
        list->release();
    }
    // Acts as a button click: 1 is sent with notice, then the value goes back to 0 through plain
    // setValue, so that the next press is a change from 0 again.
    void press(int32_t tag)
    {
        UValue* v = controller->findValueByTag(tag);
        v->setValueNotify(1);
        v->setValue(0);
    }
    // Sets the row both in the view and in the controller, after clearing the view so that no
    // earlier row stays selected.
    void choose(int32_t row)
    {
        view->deselectAll();
        view->select(row);
        controller->selectRow(row);
    }
    // Must stay declared before the controller: members are initialised in this order, and making
    // the controller needs the list.
    UColumnList* list;
    UColumnsController* controller;
    UMatrixView* view = nullptr;
};

TEST(ColumnsDialog, TheListShowsEveryColumnAndOnlyOnce)
{
    DialogFixture f(true);
    ASSERT_NE(f.view, nullptr);
    EXPECT_EQ(f.view->getRowCount(), 3);
    // The fixture has already made the view, and a controller hands out just one.
    EXPECT_EQ(f.controller->createListView(FTypes::Rect(0, 0, 10, 10)), nullptr);
}

TEST(ColumnsDialog, CancelRestoresTheListEditedInPlace)
{
    DialogFixture f(true);
    // The fixture's controller was made before this change, so its backup lacks sort column 2. The
    // second controller below has it in its backup.
    f.list->setSortColumn(2);
    // The backup is taken when the controller is made.
    UColumnsController again(f.list, true);
    int32_t flags = f.list->getFlags();
    UMatrixView* view = again.createListView(FTypes::Rect(0, 0, 200, 300));
    view->select(0);
    again.selectRow(0);
    // Moves A from row 0 to row 1, past B. C stays in row 2, which is the row toggled next.
    again.findValueByTag(UColumnsController::kDown)->setValueNotify(1);
    EXPECT_EQ(dialogOrder(*f.list), (std::vector<int32_t> { 1, 0, 2 }));
    again.toggleRow(2);
    EXPECT_FALSE(f.list->getColumnAt(2)->isVisible());
    f.list->setSortColumn(1);
    f.list->setFlags(flags | 0x20);
    // Cancel has to undo four edits at once: the order, the visibility of C, the sort column and
    // the flags.
    again.findValueByTag(UColumnsController::kCancel)->setValueNotify(1);
    EXPECT_EQ(dialogOrder(*f.list), (std::vector<int32_t> { 0, 1, 2 }));
    EXPECT_TRUE(f.list->getColumnAt(2)->isVisible());
    EXPECT_EQ(f.list->getSortColumn(), 2);
    // The low six bits are compared; they include 0x20, which the test has just set.
    EXPECT_EQ(f.list->getFlags() & 0x3F, flags & 0x3F);
    view->release();
}

TEST(ColumnsDialog, ACopyReachesTheListOnlyOnOk)
{
    DialogFixture f(false);
    // Changes the controller's copy, so column A of the real list stays visible until OK.
    f.controller->toggleRow(0);
    EXPECT_TRUE(f.list->getColumnAt(0)->isVisible());
    f.controller->findValueByTag(UColumnsController::kOk)->setValueNotify(1);
    EXPECT_FALSE(f.list->getColumnAt(0)->isVisible());
}

TEST(ColumnsDialog, AColumnThatMayNotBeHiddenStaysShown)
{
    DialogFixture f(true);
    // Row 1 is B, which dialogColumns marked as not hideable; neither the button nor the toggle
    // may get past that.
    f.choose(1);
    f.press(UColumnsController::kHide);
    EXPECT_TRUE(f.list->getColumnAt(1)->isVisible());
    f.controller->toggleRow(1);
    EXPECT_TRUE(f.list->getColumnAt(1)->isVisible());
    f.choose(0);
    f.press(UColumnsController::kHide);
    EXPECT_FALSE(f.list->getColumnAt(0)->isVisible());
    // The selected row is now hidden, so showing it is the one action of the two that remains.
    EXPECT_TRUE(f.controller->findValueByTag(UColumnsController::kShow)->isEnabled());
    EXPECT_FALSE(f.controller->findValueByTag(UColumnsController::kHide)->isEnabled());
}

TEST(ColumnsDialog, ATitleTogglesOnlyOnADoubleClick)
{
    DialogFixture f(true);
    DoubleClickServices services;
    UWindowServices::set(&services);
    UMatrixDef* def = f.view->getDefinition();
    // The arguments after the rectangle are the column and the row. Column 1 holds the title,
    // where a single click changes nothing.
    def->onCellClick(FTypes::Rect(), 1, 0, false);
    EXPECT_TRUE(f.list->getColumnAt(0)->isVisible());
    services.doubleClick = true;
    def->onCellClick(FTypes::Rect(), 1, 0, false);
    EXPECT_FALSE(f.list->getColumnAt(0)->isVisible());
    services.doubleClick = false;
    // Column 0 toggles on a single click, so A comes back although doubleClick is off again.
    def->onCellClick(FTypes::Rect(), 0, 0, false);
    EXPECT_TRUE(f.list->getColumnAt(0)->isVisible());
    // Three columns fill rows 0 to 2, so row 3 is past the end and the click is not taken.
    EXPECT_FALSE(def->onCellClick(FTypes::Rect(), 0, 3, false));
    // The services object is a local of this test, so it must be uninstalled before it goes out of
    // scope.
    UWindowServices::set(nullptr);
}

TEST(ColumnsDialog, WidthAndMovesFollowTheSelectedRow)
{
    DialogFixture f(true);
    // A hidden column keeps its row in the dialog, so row 2 is still C with its width of 60.
    f.list->getColumnAt(0)->setFlag(UColumn::kVisible, false);
    f.choose(2);
    EXPECT_EQ(f.controller->findValueByTag(UColumnsController::kWidth)->getValue(), 60);
    f.controller->findValueByTag(UColumnsController::kWidth)->setValueNotify(77);
    EXPECT_EQ(f.list->getColumnAt(2)->width, 77);
    f.controller->findValueByTag(UColumnsController::kWidth)->setValueNotify(5);
    EXPECT_EQ(f.list->getColumnAt(2)->width, 77) << "below the minimum width";
    // Down on the last row does nothing; up moves it and follows it.
    f.press(UColumnsController::kDown);
    EXPECT_EQ(dialogOrder(*f.list), (std::vector<int32_t> { 0, 1, 2 }));
    f.press(UColumnsController::kUp);
    EXPECT_EQ(dialogOrder(*f.list), (std::vector<int32_t> { 0, 2, 1 }));
    // C went from row 2 to row 1, and the selection went with it, so another press would move the
    // same column.
    EXPECT_EQ(f.controller->getSelectedRow(), 1);
}

} // namespace
