/*
 * Exercises the string list, list box, string list panel, select-all view, align view, pop-up
 * selector and combo box by calling them directly and asserting on the state they leave. Change
 * notices are deferred, so a test that counts them flushes first and reads the count after. Mouse
 * and key handlers are called with made-up points and key codes; the combo box tests do so from a
 * step runner that acts while the drop-down is open. Views, values and bitmaps are
 * reference-counted heap objects, and a test releases what it made or cloned unless it has handed
 * it to a parent view.
 */
#include "framework/base/upoint.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ucombobox.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/lists/uselectallnoneview.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fhostclasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends out the queued change notices at once. A count read before this call would miss changes
// that were already made, so it stands between each change and the check of its count.
void deliverNotices()
{
    gDependencies->flushDeferred(nullptr);
}

// Counts the change notices of what it listens to.
class NoticeCounter : public CmObject
{
public:
    // Messages other than kChanged are ignored, so the count stands for changes alone.
    void update(CmObject*, int32_t message) override
    {
        if (message == kChanged)
            ++count;
    }
    int32_t count = 0;
};

// The caller owns the list and must release it. Each text names its starting index (row 3 reads
// "three"), so a shifted row is easy to tell after a removal.
UStringList* fiveRows(uint64_t style = UMatrixView::kRowSelection)
{
    auto* list = new UStringList(FTypes::Rect(0, 0, 200, 160), style, 0, nullptr);
    for (const char* t : { "zero", "one", "two", "three", "four" })
        list->addString(t);
    return list;
}

TEST(StringList, ASeparatorRowDrawsALineAcrossTheCell)
{
    UStringList* list = fiveRows();
    list->setString(1, UStringList::kSeparator);
    // The bitmap is exactly as large as the cell, so cell coordinates and pixel coordinates are
    // the same.
    auto* bitmap = new UDIBitmap(UPoint(60, 16), 32);
    {
        // The port gets its own block, so it is destroyed before the pixels are read back below.
        UOffscreen port(bitmap);
        // The white ground comes first: whatever is not white afterwards was put there by drawCell
        // with the black pen.
        port.setBrush(UBrush(UColor::fromRGB(0xFFFFFF)));
        port.fillRect(FTypes::Rect(0, 0, 60, 16));
        port.setPen(UPen(UColor::fromRGB(0x000000)));
        list->getDefinition()->drawCell(port, FTypes::Rect(0, 0, 60, 16), 0, 1);
    }
    // Scans the pixel column x = 30 from top to bottom. One dark pixel means a line one pixel
    // thick, and with a cell 16 high it must lie at 16 / 2 = 8. The mask drops the top byte, so
    // only the color bits are compared.
    int32_t dark = 0, darkRow = -1;
    for (int32_t y = 0; y < 16; ++y)
        if ((bitmap->getPixel(30, y) & 0xFFFFFF) != 0xFFFFFF) {
            ++dark;
            darkRow = y;
        }
    EXPECT_EQ(dark, 1);
    EXPECT_EQ(darkRow, 8) << "half the cell's height";
    EXPECT_NE(bitmap->getPixel(2, 8) & 0xFFFFFF, 0xFFFFFFu) << "from the left edge";
    EXPECT_NE(bitmap->getPixel(58, 8) & 0xFFFFFF, 0xFFFFFFu) << "to the right edge";
    EXPECT_STREQ(list->getDefinition()->getRowText(1), "~-~");
    bitmap->release();
    list->release();
}

TEST(StringList, TheValueFollowsTheSelectedRow)
{
    UStringList* list = fiveRows();
    NoticeCounter counter;
    list->getSelectionValue()->addDependent(&counter);
    deliverNotices();
    // The counter is not reset before this, so the count of 1 below covers everything since it was
    // added: the flush above brought it nothing and the selection exactly one notice.
    list->select(3);
    deliverNotices();
    EXPECT_EQ(list->getSelectedIndex(), 3);
    EXPECT_EQ(counter.count, 1);
    // "four" moves up to index 3, but it does not inherit the selection.
    list->removeString(3);
    EXPECT_EQ(list->getSelectedIndex(), -1) << "the selected row went";
    deliverNotices();
    // The removal's own notice is flushed first and then wiped from the count, so the check below
    // sees only what deselectAll sends.
    counter.count = 0;
    list->deselectAll();
    deliverNotices();
    EXPECT_EQ(counter.count, 0) << "already -1: no notice";
    // The counter is a local object, so it is taken off the value before it goes out of scope.
    list->getSelectionValue()->removeDependent(&counter);
    list->release();
}

TEST(StringList, RemovingARowAboveKeepsTheNumber)
{
    UStringList* list = fiveRows();
    list->select(3);
    // The selection is kept as an index, not as a text. Without "zero" the rows are one, two,
    // three, four, so index 3 now means "four" where it meant "three" before.
    list->removeString(0);
    EXPECT_EQ(list->getSelectedIndex(), 3);
    EXPECT_STREQ(list->getString(3), "four");
    // An index past the end gives an empty string, not null.
    EXPECT_STREQ(list->getString(9), "");
    list->release();
}

TEST(StringList, AWideTextWidensTheColumnWithAHorizontalBar)
{
    auto* list = new UStringList(FTypes::Rect(0, 0, 200, 160), UMatrixView::kRowSelection | 0x1, 0, nullptr);
    const std::string wide(60, 'W');
    list->addString(wide.c_str());
    // The column is as wide as its text plus 6, but at least 100: a text 200 wide gives 206, one
    // 50 wide stays at 100.
    const int32_t expected = list->getListFont().getStringWidth(wide.c_str()) + 6;
    EXPECT_EQ(list->getColumnList()->getColumnAt(0)->width, std::max(expected, 100));
    list->removeString(0);
    EXPECT_EQ(list->getColumnList()->getColumnAt(0)->width, std::max(expected, 100)) << "it never narrows";
    list->release();
}

TEST(StringList, SortedRowsWithKeys)
{
    auto* list = new UStringListWithTranslation(FTypes::Rect(0, 0, 200, 160), int32_t(UMatrixView::kRowSelection));
    // Rows are kept in text order whatever the order of adding, and each key travels with its
    // text: "alpha" comes second but lands in row 0 with "k2". getText answers the text for true
    // and the key for false, and null past the last row.
    list->addStringWithKey("zulu", false, "k1");
    list->addStringWithKey("alpha", false, "k2");
    EXPECT_STREQ(list->getText(0, true), "alpha");
    EXPECT_STREQ(list->getText(0, false), "k2");
    EXPECT_STREQ(list->getText(1, false), "k1");
    EXPECT_EQ(list->getText(2, false), nullptr);
    list->release();
}

TEST(StringList, AClonedListCopiesItsRowsAndSelection)
{
    auto* list = new UStringList(FTypes::Rect(0, 0, 200, 160), UMatrixView::kRowSelection, UStringList::kEditOnClick,
                                 "Names");
    for (const char* t : { "zero", "one", "two" })
        list->addString(t);
    list->setBoldRow(1);
    list->select(2);
    // The clone is a list of its own, which the test must release. Rows, bold row, selection,
    // flags and header are copied, while the definition is a separate object.
    UStringList* copy = list->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getClassName(), "UStringList");
    EXPECT_EQ(copy->getFrame(), list->getFrame());
    EXPECT_EQ(copy->getCount(), 3);
    EXPECT_STREQ(copy->getString(2), "two");
    EXPECT_EQ(copy->getBoldRow(), 1);
    EXPECT_TRUE(copy->isSelected(2));
    EXPECT_EQ(copy->getSelectedIndex(), 2);
    EXPECT_EQ(copy->getListFlags(), uint32_t(UStringList::kEditOnClick));
    ASSERT_NE(copy->getHeader(), nullptr) << "the header comes along";
    EXPECT_STREQ(copy->getColumnList()->getColumnAt(0)->title.text(), "Names");
    EXPECT_NE(copy->getDefinition(), list->getDefinition()) << "each list draws its own rows";
    // Adding to the copy must leave the source at three rows, which shows that the two do not
    // share their row storage.
    copy->addString("three");
    EXPECT_EQ(list->getCount(), 3);
    copy->release();
    list->release();

    auto* keyed = new UStringListWithTranslation(FTypes::Rect(0, 0, 200, 160), UMatrixView::kRowSelection);
    keyed->addStringWithKey("b", false, "k1");
    keyed->addStringWithKey("a", false, "k2");
    // The derived clone returns the derived type, so the keys come along. "a" was added second but
    // is sorted into row 0, hence "k2" there.
    UStringListWithTranslation* keyedCopy = keyed->clone();
    EXPECT_STREQ(keyedCopy->getText(0, false), "k2");
    EXPECT_STREQ(keyedCopy->getText(1, true), "b");
    keyedCopy->release();
    keyed->release();
}

TEST(StringList, AFrameIsShortenedToWholeRows)
{
    auto* list = new UStringList(FTypes::Rect(0, 0, 200, 100), 0, 0, nullptr);
    const int32_t h = list->getRowHeight();
    // Must stop the test here on failure, because the height is the divisor in both checks below.
    ASSERT_GT(h, 0);
    EXPECT_EQ(list->getClipHeight() % h, 0);
    // The part of the height that does not fill a row is cut off. With rows 16 high, 100 % 16 = 4,
    // so the frame would end up 96 high.
    EXPECT_EQ(list->getFrame().getHeight(), 100 - 100 % h);
    list->release();
}

TEST(ListBox, RowsAreTheValueStates)
{
    // The range 0 to 4 includes both ends, so the box shows 4 - 0 + 1 = 5 rows, and each row reads
    // as the value it stands for.
    auto* value = new UIntValue(0, 4);
    auto* box = new UListBox(FTypes::Rect(0, 0, 200, 120), UMatrixView::kRowSelection, nullptr, value);
    EXPECT_EQ(box->getMatrix()->getRowCount(), 5);
    EXPECT_STREQ(box->getMatrix()->getDefinition()->getRowText(2), "2");
    NoticeCounter counter;
    box->addDependent(&counter);
    // Clears the selection and flushes before the reset, so that the count covers only the
    // select(2) that follows.
    box->getMatrix()->deselectAll();
    deliverNotices();
    counter.count = 0;
    box->getMatrix()->select(2);
    deliverNotices();
    EXPECT_EQ(value->getValue(), 2);
    EXPECT_EQ(counter.count, 1) << "the control tells its dependents once";
    value->setValue(3);
    deliverNotices();
    EXPECT_EQ(box->getMatrix()->getFirstSelected(), 3) << "an outside change selects the row";
    box->removeDependent(&counter);
    // The box goes before the value it shows. The test still holds its own reference to the value
    // and has to drop it separately.
    box->release();
    value->release();
}

TEST(ListBox, AClonedBoxSharesItsValue)
{
    auto* value = new UIntValue(0, 4);
    value->setValue(3);
    auto* box = new UListBox(FTypes::Rect(0, 0, 150, 100), UMatrixView::kRowSelection, "Box", value);
    UListBox* copy = box->clone();
    ASSERT_NE(copy, nullptr);
    // Unlike a cloned string list with its own rows, both boxes point at one value object. The
    // five rows and the selected row 3 of the copy follow from that value.
    EXPECT_EQ(copy->getValue(), value);
    EXPECT_EQ(copy->getMatrix()->getRowCount(), 5);
    EXPECT_EQ(copy->getMatrix()->getFirstSelected(), 3);
    copy->release();
    box->release();
    value->release();
}

TEST(ListBox, AClickOnARowSetsTheValue)
{
    auto* value = new UIntValue(0, 4);
    auto* box = new UListBox(FTypes::Rect(0, 0, 200, 120), UMatrixView::kRowSelection, nullptr, value);
    UMatrixView* matrix = box->getMatrix();
    const int32_t h = matrix->getRowHeight();
    // Aims at the middle of row 2: with rows 16 high this is y = 2 * 16 + 8 = 40, inside 32 to 47.
    // The click goes to the matrix's client view, and the value is already set when the call
    // returns, without a flush.
    matrix->getClient()->onMouseDown(FTypes::Point(10, 2 * h + h / 2));
    EXPECT_EQ(value->getValue(), 2);
    box->release();
    value->release();
}

TEST(StringListPanel, OperationsBeforeOpenAnswerFive)
{
    auto* panel = new UStringListPanel;
    // Until open has succeeded, the changing calls answer kNotOpen and have no effect, while
    // getCount simply answers 0. The first open answers 0; a second one answers 1 and leaves the
    // panel usable.
    EXPECT_EQ(panel->addString("early"), UStringListPanel::kNotOpen);
    EXPECT_EQ(panel->removeAll(), UStringListPanel::kNotOpen);
    EXPECT_EQ(panel->show(true), UStringListPanel::kNotOpen);
    EXPECT_EQ(panel->getCount(), 0);
    EXPECT_EQ(panel->open("Log"), 0);
    EXPECT_EQ(panel->open("Log"), 1);
    EXPECT_EQ(panel->addString("line"), 0);
    EXPECT_EQ(panel->getCount(), 1);
    panel->release();
}

TEST(StringListPanel, TheHostClassesMakeOneByTheInterfaceId)
{
    // The registrations have to run before createInstance can find a class for the interface id.
    runStartupRegistrations();
    FUnknown* made = FHostClasses::createInstance(IStringListPanel::iid);
    ASSERT_NE(made, nullptr);
    IStringListPanel* panel = nullptr;
    // The query adds a reference, so two are held from here on: one through made and one through
    // panel. The cast further down adds none, which is why the releases at the end answer 1 and
    // then 0.
    ASSERT_EQ(made->queryInterface(IStringListPanel::iid, reinterpret_cast<void**>(&panel)), kResultOk);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->addString("early"), UStringListPanel::kNotOpen);
    EXPECT_EQ(panel->open("Log"), 0);
    EXPECT_EQ(panel->addString("line"), 0);
    EXPECT_EQ(panel->getCount(), 1);
    auto* object = cmCast<UStringListPanel>(made);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getList()->getCount(), 1);
    EXPECT_EQ(panel->release(), 1) << "the query's reference";
    EXPECT_EQ(made->release(), 0);
}

// The context menu items of the select-all view: enabled states.
std::vector<bool> offeredStates(USelectAllNoneView& view)
{
    UContextMenu menu("", nullptr);
    auto* message = new FMessage("ContextMenu");
    // The menu is a local and is passed with 0; the point is newly made and passed with 1, and
    // nothing here releases it afterwards. The view fills the menu while it handles the message,
    // so the items can still be read once the message is gone.
    message->setObject("ContextMenu", &menu, 0);
    message->setObject("Where", new UPoint(1, 1), 1);
    EXPECT_EQ(view.receiveMessage(message), 2);
    message->release();
    std::vector<bool> states;
    for (int32_t i = 0; i < menu.getMenu()->countItems(); ++i)
        states.push_back(menu.getMenu()->getItem(i)->isEnabled());
    return states;
}

TEST(SelectAllNone, ItemsFollowTheSelection)
{
    auto* empty = new UStringList(FTypes::Rect(0, 0, 200, 160), UMatrixView::kRowSelection, 0, nullptr);
    auto* overEmpty = new USelectAllNoneView(empty);
    // The first state belongs to the select-all item, the second to the select-none item. An empty
    // list offers neither, an unselected one only the first, a fully selected one only the second.
    EXPECT_EQ(offeredStates(*overEmpty), std::vector<bool>({ false, false }));

    UStringList* list = fiveRows();
    auto* over = new USelectAllNoneView(list);
    EXPECT_EQ(offeredStates(*over), std::vector<bool>({ true, false }));
    list->selectAll();
    EXPECT_EQ(offeredStates(*over), std::vector<bool>({ false, true }));
    FMessage pick("MenuSelect");
    // Tag 1 clears the selection; tag 0, used in the next test, selects everything.
    pick.setInt("Tag", 1);
    EXPECT_EQ(over->receiveMessage(&pick), 1);
    EXPECT_EQ(list->getFirstSelected(), -1);

    // Without a menu and a point in it, the message is turned down with -1.
    FMessage noWhere("ContextMenu");
    EXPECT_EQ(over->receiveMessage(&noWhere), -1);
    // The views laid over the lists go before the lists they work on. The casts give the braced
    // list one common element type.
    for (UView* v : { (UView*)overEmpty, (UView*)over, (UView*)empty, (UView*)list })
        v->release();
}

TEST(SelectAllNone, AnOwnBitSetLeavesTheRowsAlone)
{
    UStringList* list = fiveRows();
    // One bit for each of the five rows. When the view is given a bit set, picking an item changes
    // the bits and not the list's own selection.
    CmBitSet marks(5);
    auto* over = new USelectAllNoneView(list, &marks);
    FMessage pick("MenuSelect");
    pick.setInt("Tag", 0);
    over->receiveMessage(&pick);
    EXPECT_EQ(marks.countSet(), 5);
    EXPECT_EQ(list->getFirstSelected(), -1);
    over->release();
    list->release();
}

TEST(AlignView, TheFirstSubviewKeepsItsPlace)
{
    struct Case
    {
        int32_t flags;
        int32_t x;
    };
    // The subview is 127 - 7 = 120 wide in a view 300 wide. Right alignment puts its left edge at
    // 300 - 120 = 180, centering at 180 / 2 = 90, and centering wins when both flags are set. Its
    // own left edge of 7 does not count.
    for (const Case& c : { Case { UAlignView::kRight, 180 }, Case { UAlignView::kHCenter, 90 },
                           Case { UAlignView::kHCenter | UAlignView::kRight, 90 } }) {
        auto* align = new UAlignView(FTypes::Rect(0, 0, 300, 50), c.flags);
        align->addView(new UView(FTypes::Rect(7, 5, 127, 25)));
        EXPECT_EQ(align->getFirstSubview()->getFrame().left, c.x) << "flags " << c.flags;
        EXPECT_EQ(align->getFirstSubview()->getFrame().getWidth(), 120);
        align->release();
    }
}

TEST(AlignView, AdjustModeGivesTheSecondSubviewTheRest)
{
    // The first subview keeps its height of 40; the second is stretched over what remains, from 40
    // to 200 and across the full width, whatever its own size was.
    auto* align = new UAlignView(FTypes::Rect(0, 0, 300, 200), UAlignView::kVAdjust);
    align->addView(new UView(FTypes::Rect(0, 0, 300, 40)));
    auto* second = new UView(FTypes::Rect(0, 0, 10, 10));
    align->addView(second);
    EXPECT_EQ(FTypes::Rect(second->getFrame()), FTypes::Rect(0, 40, 300, 200));
    align->release();
}

// Pop-up selection over a string list of ten rows.
struct PopupFixture : ::testing::Test
{
    void SetUp() override
    {
        list = new UStringList(FTypes::Rect(0, 0, 150, 80), UMatrixView::kRowSelection | UMatrixView::kSingleSelection,
                               0, nullptr);
        for (int32_t i = 0; i < 10; ++i)
            list->addString(("row " + std::to_string(i)).c_str());
        selector = new UMatrixPopupSelector(list);
        // The window writes its outcome through the three pointers, so the fixture's fields must
        // live as long as the window does.
        window = new UPopupSelectorWindow(selector, 0, list, FTypes::Rect(100, 100, 250, 180), &row, &column,
                                          &result);
        // Closing lets the window go: the fixture keeps it until the end.
        window->incRef();
    }
    void TearDown() override
    {
        // The list is taken out of the window before the window closes, because the fixture goes
        // on to release it itself. In tests that closed the window already, the list has no parent
        // any more and the step is skipped.
        if (list->getParent())
            list->getParent()->removeView(list);
        window->close();
        window->release();
        delete selector;
        list->release();
    }
    // Three pixels below the top of row r, in list coordinates. This holds only while the list is
    // not scrolled.
    FTypes::Point rowPoint(int32_t r) const { return FTypes::Point(20, r * list->getRowHeight() + 3); }

    UStringList* list = nullptr;
    UMatrixPopupSelector* selector = nullptr;
    UPopupSelectorWindow* window = nullptr;
    int32_t row = -1, column = -1;
    // Starts as true, so a false seen later must have been written by the window.
    bool result = true;
};

TEST_F(PopupFixture, TheHighlightFollowsTheMouse)
{
    // Moving the mouse is enough to select the row and to write its index to the fixture; no click
    // is needed.
    window->onMouseMove(rowPoint(2));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(list->getFirstSelected(), 2);
    window->onMouseMove(rowPoint(3));
    EXPECT_EQ(row, 3);
    EXPECT_FALSE(list->isSelected(2));
    EXPECT_TRUE(list->isSelected(3));
    // A point outside the list sets row and column back to -1 and takes the highlight away.
    window->onMouseMove(FTypes::Point(500, 500));
    EXPECT_EQ(row, -1);
    EXPECT_EQ(column, -1);
    EXPECT_FALSE(list->isSelected(3));
}

TEST_F(PopupFixture, ReturnWithoutARowKeepsTheWindowOpen)
{
    // Code 4 serves as Return here. With no row under the mouse the key is taken but accepts
    // nothing; once row 1 is highlighted, the same key ends the selection with it.
    EXPECT_TRUE(window->onKeyDown(UKeyCode(0, 4, 0)));
    EXPECT_EQ(list->getParent(), window) << "still showing the list";
    window->onMouseMove(rowPoint(1));
    EXPECT_TRUE(window->onKeyDown(UKeyCode(0, 4, 0)));
    EXPECT_TRUE(result);
    EXPECT_EQ(row, 1);
}

TEST_F(PopupFixture, EscapeClosesWithFalse)
{
    window->onMouseMove(rowPoint(1));
    // Code 6 serves as Escape. It gives false although a row is highlighted at that moment.
    EXPECT_TRUE(window->onKeyDown(UKeyCode(0, 6, 0)));
    EXPECT_FALSE(result);
    EXPECT_EQ(list->getParent(), nullptr) << "the list leaves with the window";
}

TEST_F(PopupFixture, DraggingBelowScrollsFasterFurtherAway)
{
    // The interval shrinks with the distance from the list, from 75 ms at 25 to 5 ms at 70, and
    // does not fall below that: 200 still gives 5.
    EXPECT_EQ(UPopupSelectorWindow::scrollInterval(25), 75);
    EXPECT_EQ(UPopupSelectorWindow::scrollInterval(70), 5);
    EXPECT_EQ(UPopupSelectorWindow::scrollInterval(200), 5);
    // A distance of 25 means an interval of 75 ms. The first call scrolls at once; at 1075 exactly
    // 75 ms have passed, which is not yet enough, and at 1076 it scrolls again.
    const int32_t below = list->getHeight() + 25;
    EXPECT_TRUE(window->autoScroll(FTypes::Point(10, below), 1000));
    EXPECT_FALSE(window->autoScroll(FTypes::Point(10, below), 1075)) << "not before 75 ms have passed";
    EXPECT_TRUE(window->autoScroll(FTypes::Point(10, below), 1076));
    EXPECT_GT(list->getVScrollPosition(), 0);
    // By time alone 5000 would be long due, so the refusal comes from the position.
    EXPECT_FALSE(window->autoScroll(FTypes::Point(10, 5), 5000)) << "inside the list nothing scrolls";
}

TEST_F(PopupFixture, ADeactivationClosesWithFalse)
{
    window->onMouseMove(rowPoint(1));
    // Losing activation ends the selection just as Escape does: false, and the list is taken out
    // of the window.
    window->deactivateWindow();
    EXPECT_FALSE(result);
    EXPECT_EQ(list->getParent(), nullptr);
}

// The combo box over a list value 2..6 at 4.
struct ComboFixture : ::testing::Test
{
    void SetUp() override
    {
        textValue = new UStringValue;
        listValue = new UIntValue(2, 6);
        listValue->setValue(4);
        box = new UComboBox(FTypes::Rect(0, 0, 120, 20), textValue, listValue, nullptr);
    }
    void TearDown() override
    {
        // The step runner is set on the class, not on an object, so it would outlive the test, and
        // with it a lambda that refers to that test's locals.
        UPopupSelector::setStepRunner(nullptr);
        box->release();
        listValue->release();
        textValue->release();
    }
    UStringValue* textValue = nullptr;
    UIntValue* listValue = nullptr;
    UComboBox* box = nullptr;
};

TEST_F(ComboFixture, TheDropDownOpensAtTheCurrentValue)
{
    // The caller owns the list. It has 6 - 2 + 1 = 5 rows, and value 4 is row 4 - 2 = 2. Building
    // it leaves the value alone.
    UStringList* list = box->makeDropDownList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getCount(), 5);
    EXPECT_EQ(list->getFirstSelected(), 2) << "the third row";
    EXPECT_EQ(listValue->getValue(), 4);
    list->release();
}

TEST_F(ComboFixture, PickingTheFirstRowSetsBothValues)
{
    int32_t opened = -1;
    // Plays the user while dropDown is running. It answers false as long as no window is up, and
    // true once it has made its pick.
    UPopupSelector::setStepRunner([&]() {
        UPopupSelectorWindow* window = UPopupSelectorWindow::getRunning();
        if (!window)
            return false;
        auto* shown = cmCast<UMatrixView>(window->getFirstSubview());
        // -2 marks a first subview that is no matrix view, to keep it apart from the -1 of an
        // empty selection.
        opened = shown ? shown->getFirstSelected() : -2;
        window->onMouseMove(FTypes::Point(10, 3));
        window->onKeyDown(UKeyCode(0, 4, 0));
        return true;
    });
    EXPECT_EQ(box->dropDown(), 0);
    EXPECT_EQ(opened, 2);
    // Row 0 stands for the lower end of the range, so the list value becomes 2 + 0 = 2. The text
    // value receives the same "2", not the row index.
    EXPECT_EQ(listValue->getValue(), 2);
    FTypes::String text;
    textValue->toString(text);
    EXPECT_STREQ(text.text(), "2");
}

TEST_F(ComboFixture, ACancelledDropDownChangesNothing)
{
    UPopupSelector::setStepRunner([]() {
        if (UPopupSelectorWindow* window = UPopupSelectorWindow::getRunning())
            window->onKeyDown(UKeyCode(0, 6, 0));
        return true;
    });
    // The drop-down opens with a row already selected, yet leaving it by Escape writes nothing:
    // the answer is -1 and the value is still 4.
    EXPECT_EQ(box->dropDown(), -1);
    EXPECT_EQ(listValue->getValue(), 4);
}

} // namespace
