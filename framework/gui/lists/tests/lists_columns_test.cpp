/*
 * Exercises a column list and the header view over it: numbering, moving, hiding, sorting, hit
 * testing, drawing and stored layouts. A shared helper builds columns 40, 50 and 60 wide, so the
 * edges 40, 90 and 150 recur in the expected numbers. A listener on the list records flag bits
 * that exist just while a notice is delivered and cannot be seen afterwards. The layout tests
 * write to one named entry in the default pool, which a header also fills when it is released.
 */
#include "framework/core/fdefaults.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the list's passing flags while its notice is delivered.
class FlagListener : public CmObject
{
public:
    void update(CmObject* sender, int32_t) override
    {
        // Masking with 0x1C0 drops the lasting flags, such as the 0x1F the list was made with, so
        // the recorded values can be compared exactly. A sender that is no column list is ignored.
        if (auto* list = cmCast<UColumnList>(sender))
            heard.push_back(list->getFlags() & 0x1C0);
    }
    std::vector<int32_t> heard;
};

std::vector<int32_t> columnOrder(const UColumnList& list)
{
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < list.getCount(); ++i)
        numbers.push_back(list.getColumnAt(i)->number);
    return numbers;
}

// The columns are numbered 0, 1 and 2 and start at 0, 40 and 90. The caller owns the list and must
// release it.
UColumnList* threeColumns(int32_t flags = 0x1F)
{
    auto* list = new UColumnList(flags);
    list->addColumn(40, "A", -1, 0);
    list->addColumn(50, "B", -1, 0);
    list->addColumn(60, "C", -1, 0);
    return list;
}

TEST(ColumnView, AClonedHeaderHoldsTheListAndContentOnItsOwn)
{
    UColumnList* list = threeColumns();
    auto* content = new UView(FTypes::Rect(0, 0, 150, 100));
    auto* header = new UColumnView(FTypes::Rect(0, 0, 150, 18), list, content);
    header->setName("header");

    UColumnView* copy = header->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getClassName(), "UColumnView");
    EXPECT_STREQ(copy->getName(), "header");
    EXPECT_EQ(copy->getColumnList(), list);
    EXPECT_EQ(FTypes::Rect(copy->getFrame()), FTypes::Rect(0, 0, 150, 18));

    // The test gives up its own holds here. Had the clone merely copied the two pointers, the
    // lines below would read objects that are already gone.
    header->release();
    list->release();
    content->release();
    // The copy's holds keep both alive.
    EXPECT_EQ(copy->getColumnList()->getCount(), 3);
    copy->getColumnList()->moveColumn(0, 2);
    EXPECT_EQ(columnOrder(*copy->getColumnList()), std::vector<int32_t>({ 1, 2, 0 }));
    copy->release();
}

TEST(ColumnList, AMeasuredColumnIsItsTitlePlusEleven)
{
    UColumnList list(3);
    UScheme* scheme = UScheme::getApplicationScheme();
    // The title must be measured with the same font the list uses, so the current scheme stands in
    // when no application scheme is set.
    if (!scheme)
        scheme = UScheme::getCurrent();
    const int32_t title = scheme->getFont(11).getStringWidth("Name");
    // A width of -1 asks for measuring. A width of 0 or a null title is refused with null and adds
    // nothing, so the count stays at 1.
    UColumn* c = list.addColumn(-1, "Name", -1, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width, title + 11);
    EXPECT_EQ(list.addColumn(0, "Zero"), nullptr);
    EXPECT_EQ(list.addColumn(-1, nullptr), nullptr);
    EXPECT_EQ(list.getCount(), 1);
}

TEST(ColumnList, CallFlagsTurnIntoColumnFlags)
{
    struct Case
    {
        int32_t call;
        uint32_t expected;
    };
    // Without call flags a column starts with 0xF. The second case passes three call bits and
    // loses three column bits, leaving 0x2, while the call bits 0x2 and 0x4 add 0x20 and 0x10 on
    // top of 0xF.
    const Case cases[] = {
        { 0, 0xF },
        { 0x1 | 0x8 | 0x10, 0x2 },
        { 0x2, 0xF | 0x20 },
        { 0x4, 0xF | 0x10 },
    };
    for (const Case& c : cases) {
        UColumnList list(0x1F);
        UColumn* column = list.addColumn(30, "T", -1, c.call);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->flags, c.expected) << "call flags " << c.call;
    }
}

TEST(ColumnList, NumbersCountUpAndStayOnAMove)
{
    UColumnList* list = threeColumns();
    EXPECT_EQ(columnOrder(*list), std::vector<int32_t>({ 0, 1, 2 }));
    // The second argument is the place the column ends up in: without column 0 the order is 1, 2,
    // and putting it at place 2 gives 1, 2, 0.
    EXPECT_TRUE(list->moveColumn(0, 2));
    EXPECT_EQ(columnOrder(*list), std::vector<int32_t>({ 1, 2, 0 }));
    list->release();
}

TEST(ColumnList, AMoveOverAFixedColumnFails)
{
    UColumnList* list = threeColumns();
    // Column 0 may move, but its way to place 2 leads over column 1. The whole move is refused,
    // not cut short before the fixed column.
    list->findColumn(1)->setFlag(UColumn::kMovable, false);
    EXPECT_FALSE(list->moveColumn(0, 2));
    EXPECT_EQ(columnOrder(*list), std::vector<int32_t>({ 0, 1, 2 }));
    list->release();
}

TEST(ColumnList, SortClicksCarryTheirFlagsOnlyDuringTheNotice)
{
    UColumnList* list = threeColumns();
    FlagListener listener;
    list->addDependent(&listener);
    // The first call is heard as 0x40, the repeat on the same column adds 0x80, and the change to
    // column 2 is heard without it again.
    list->sortBy(1);
    list->sortBy(1);
    list->sortBy(2);
    list->removeDependent(&listener);
    EXPECT_EQ(listener.heard, std::vector<int32_t>({ 0x40, 0x40 | 0x80, 0x40 }));
    EXPECT_EQ(list->getFlags() & 0x1C0, 0) << "no passing flag remains";
    EXPECT_EQ(list->getFlags() & UColumnList::kDescending, 0) << "a new sort column ascends";
    list->release();
}

TEST(ColumnList, HidingTheSortColumnMakesColumnZeroTheSortColumn)
{
    UColumnList* list = threeColumns();
    FlagListener listener;
    // Set before the listener is hooked up, so the single notice heard below comes from the
    // hiding.
    list->setSortColumn(2);
    list->addDependent(&listener);
    EXPECT_TRUE(list->setColumnVisible(2, false));
    list->removeDependent(&listener);
    EXPECT_EQ(list->getSortColumn(), 0);
    EXPECT_EQ(listener.heard, std::vector<int32_t>({ 0x40 | 0x100 }));
    list->findColumn(1)->setFlag(UColumn::kHideable, false);
    EXPECT_FALSE(list->setColumnVisible(1, false)) << "an always-visible column stays";
    list->release();
}

TEST(ColumnList, SpansAndHitsCountVisibleColumnsOnly)
{
    UColumnList* list = threeColumns();
    // With column 1 hidden, column 2 follows column 0 directly and spans 40 to 100. A point at 45
    // therefore hits column 2, though it would hit column 1 if that were shown.
    list->setColumnVisible(1, false);
    int32_t start = 0, end = 0;
    EXPECT_TRUE(list->getColumnSpan(2, start, end));
    EXPECT_EQ(start, 40);
    EXPECT_EQ(end, 100);
    EXPECT_EQ(list->getColumnNumberAt(45), 2);
    EXPECT_EQ(list->getVisibleIndex(1), -1);
    EXPECT_EQ(list->getTotalWidth(), 100);
    EXPECT_FALSE(list->setColumnWidth(0, 10)) << "below the minimum";
    list->release();
}

TEST(ColumnList, AttributesRoundTrip)
{
    UColumnList* list = threeColumns();
    list->setSortColumn(2);
    FAttributes stored;
    ASSERT_TRUE(list->storeAttributes(stored));
    // The copy starts with flags 0 and no columns, so what is checked below must come from the
    // stored attributes.
    UColumnList copy(0);
    ASSERT_TRUE(copy.loadAttributes(stored));
    EXPECT_EQ(columnOrder(copy), std::vector<int32_t>({ 0, 1, 2 }));
    EXPECT_EQ(copy.getSortColumn(), 2);
    EXPECT_EQ(copy.getFlags(), 0x1F);
    EXPECT_EQ(copy.findColumn(2)->width, 60);
    list->release();
}

// Header hover: where an edge is grabbed.
TEST(ColumnHeader, AnEdgeIsGrabbedThreePixelsAwayButNotFour)
{
    UColumnList* list = threeColumns(0x1F);
    auto* header = new UColumnView(FTypes::Rect(0, 0, 300, 18), list, nullptr);
    // Column 0 ends at 40, so 43 and 37 are both three pixels off and grab its edge, while 44 is
    // four off.
    header->onMouseMove(FTypes::Point(43, 5));
    EXPECT_EQ(header->getResizeColumn(), list->findColumn(0));
    header->onMouseMove(FTypes::Point(44, 5));
    EXPECT_NE(header->getResizeColumn(), list->findColumn(0));
    header->onMouseMove(FTypes::Point(37, 5));
    EXPECT_EQ(header->getResizeColumn(), list->findColumn(0));
    header->onMouseMove(FTypes::Point(20, 5));
    EXPECT_EQ(header->getResizeColumn(), nullptr);
    EXPECT_EQ(header->getHotColumn(), list->findColumn(0));
    EXPECT_STREQ(header->getTooltip(), "A");
    header->release();
    list->release();
}

TEST(ColumnHeader, ClickingTheSortTitleAgainTurnsTheOrderAround)
{
    UColumnList* list = threeColumns(0x1F);
    auto* header = new UColumnView(FTypes::Rect(0, 0, 300, 18), list, nullptr);
    FlagListener listener;
    list->addDependent(&listener);
    // B covers 40 to 90, so x 60 is clear of the grab range at both edges and the press counts as
    // a click on the title.
    const FTypes::Point onB(60, 5);
    header->onMouseMove(onB);
    header->onMouseDown(onB);
    EXPECT_EQ(list->getSortColumn(), 1);
    header->onMouseMove(onB);
    header->onMouseDown(onB);
    list->removeDependent(&listener);
    EXPECT_EQ(listener.heard, std::vector<int32_t>({ 0x40, 0x40 | 0x80 }));
    EXPECT_TRUE(list->getFlags() & UColumnList::kDescending);
    header->release();
    list->release();
}

// Notes the header drawing the scheme is asked for, then draws it.
class HeaderScheme : public UDelegatingScheme
{
public:
    using UDelegatingScheme::UDelegatingScheme;
    // The call is noted first and then forwarded, here and in the two overrides below, so the
    // wrapped scheme still paints.
    void drawHeaderCell(UDrawPort& port, const FTypes::Rect& r, int32_t state) override
    {
        calls.push_back("cell " + std::to_string(r.left) + "-" + std::to_string(r.right));
        UDelegatingScheme::drawHeaderCell(port, r, state);
    }
    void drawHeaderText(UDrawPort& port, const FTypes::Rect& r, const char* text) override
    {
        calls.push_back(std::string("text ") + text + " at " + std::to_string(r.left));
        UDelegatingScheme::drawHeaderText(port, r, text);
    }
    void drawSortIndicator(UDrawPort& port, const FTypes::Rect& r, bool descending) override
    {
        calls.push_back(std::string(descending ? "down" : "up") + " at " + std::to_string(r.left));
        UDelegatingScheme::drawSortIndicator(port, r, descending);
    }
    std::vector<std::string> calls;
};

// A header that draws with the scheme it is given. It keeps a bare pointer without a hold, so the
// scheme must be released after the header.
class SchemedHeader : public UColumnView
{
public:
    SchemedHeader(UColumnList* list, UScheme* scheme)
        : UColumnView(FTypes::Rect(0, 0, 200, 16), list, nullptr)
        , scheme(scheme)
    {
    }
    UScheme* getScheme() const override { return scheme; }
    UScheme* scheme;
};

TEST(ColumnHeader, TheSchemeDrawsCellsTitlesAndTheSortTriangle)
{
    UColumnList* list = threeColumns(0x1F);
    list->sortBy(1);
    list->sortBy(1);
    auto* scheme = new HeaderScheme(UScheme::getCurrent());
    auto* header = new SchemedHeader(list, scheme);
    header->draw(FTypes::Rect(0, 0, 200, 16));
    // Within a column the cell comes first, then the triangle, then the title. B starts at 40: its
    // triangle sits 4 further in at 44 and pushes the title 16 in to 56, while A and C have their
    // titles at the cell's left edge.
    EXPECT_EQ(scheme->calls, (std::vector<std::string> { "cell 0-40", "text A at 0", "cell 40-90", "down at 44",
                                                        "text B at 56", "cell 90-150", "text C at 90",
                                                        "cell 150-200" }))
        << "the second click sorts down; the rest of the header is an empty cell";
    header->release();
    scheme->release();
    list->release();
}

TEST(ColumnHeader, AFixedWidthColumnHasNoEdge)
{
    UColumnList* list = threeColumns(0x1F);
    list->findColumn(0)->setFlag(UColumn::kFixedWidth, true);
    auto* header = new UColumnView(FTypes::Rect(0, 0, 300, 18), list, nullptr);
    header->onMouseMove(FTypes::Point(40, 5));
    EXPECT_EQ(header->getResizeColumn(), nullptr);
    header->release();
    list->release();
}

TEST(ColumnHeader, ASingleColumnIgnoresTheMouse)
{
    auto* list = new UColumnList(0x1F);
    list->addColumn(40, "A", -1, 0);
    auto* header = new UColumnView(FTypes::Rect(0, 0, 300, 18), list, nullptr);
    header->onMouseMove(FTypes::Point(40, 5));
    EXPECT_EQ(header->getResizeColumn(), nullptr);
    EXPECT_FALSE(header->hasTooltip());
    header->release();
    list->release();
}

// Stored layouts.
struct ColumnSetupFixture : ::testing::Test
{
    static constexpr const char* kSetup = "ListsColumnSetupTest";
    void SetUp() override { ASSERT_NE(gDefaultPool, nullptr); }
    // The pool outlives a test, so a layout left behind would be restored by the next one.
    void TearDown() override { gDefaultPool->removeDefaults(kSetup, 0); }
    void store(CmObject* object) { gDefaultPool->setObject(kSetup, UColumnList::kSetupKey, object, 0); }
    // Builds the stored state of one column. The order in which such entries are appended under
    // "columns" becomes the column order, with unnamed columns behind them.
    static FAttributes* entry(int32_t number, int32_t width, int32_t visible)
    {
        auto* e = new FAttributes;
        e->setIntAttribute("number", number);
        e->setIntAttribute("width", width);
        e->setIntAttribute("visible", visible);
        return e;
    }
};

TEST_F(ColumnSetupFixture, AStoredLayoutRestoresTheColumnsItNames)
{
    auto* stored = new FAttributes;
    stored->appendSubAttributes("columns", entry(2, 77, 1));
    stored->appendSubAttributes("columns", entry(0, 33, 0));
    store(stored);
    UColumnList* list = threeColumns();
    auto* header = new UColumnView(FTypes::Rect(0, 0, 300, 18), list, nullptr);
    header->restoreSetup(kSetup);
    EXPECT_EQ(columnOrder(*list), std::vector<int32_t>({ 2, 0, 1 }));
    EXPECT_EQ(list->findColumn(2)->width, 77);
    EXPECT_EQ(list->findColumn(0)->width, 33);
    EXPECT_FALSE(list->findColumn(0)->isVisible());
    EXPECT_EQ(list->findColumn(1)->width, 50) << "the unnamed column keeps its state";
    // Since restoreSetup tied the header to kSetup, this release writes the layout back under that
    // name, and TearDown removes it.
    header->release();
    list->release();
}

TEST_F(ColumnSetupFixture, ADamagedLayoutLeavesTheColumns)
{
    // Kind 0 stores an object that is no attribute set. Kind 1 stores a well-formed set whose one
    // entry names column 7, which the list does not have.
    for (int32_t kind = 0; kind < 2; ++kind) {
        if (kind == 0) {
            store(new CmObject);
        } else {
            auto* stored = new FAttributes;
            stored->appendSubAttributes("columns", entry(7, 99, 0));
            store(stored);
        }
        UColumnList* list = threeColumns();
        list->restoreLayout(kSetup);
        EXPECT_EQ(columnOrder(*list), std::vector<int32_t>({ 0, 1, 2 })) << "kind " << kind;
        EXPECT_EQ(list->findColumn(0)->width, 40);
        EXPECT_TRUE(list->findColumn(0)->isVisible());
        list->release();
    }
}

TEST_F(ColumnSetupFixture, AHeaderStoresItsLayoutWhenItGoes)
{
    UColumnList* list = threeColumns();
    auto* header = new UColumnView(FTypes::Rect(0, 0, 300, 18), list, nullptr);
    // Nothing is stored yet, so no column changes, but the header now knows the name to store
    // under when it is released.
    header->restoreSetup(kSetup);
    list->moveColumn(2, 0);
    // The width goes straight into the field and the release follows at once, so the 66 found
    // later shows that the header reads the columns as it goes.
    list->findColumn(1)->width = 66;
    header->release();
    UColumnList* again = threeColumns();
    again->restoreLayout(kSetup);
    EXPECT_EQ(columnOrder(*again), std::vector<int32_t>({ 2, 0, 1 }));
    EXPECT_EQ(again->findColumn(1)->width, 66);
    again->release();
    list->release();
}

} // namespace
