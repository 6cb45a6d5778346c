/*
 * Checks how the container views place and manage their children, and how scales turn positions
 * and slider steps into items and zoom factors. The layout tests add plain views of known sizes
 * and compare the resulting frames, so expected numbers follow from margins, gaps and sizes. The
 * rack and slot tests put small fakes behind the view, change them from outside and look at what
 * the view then shows or reports. A view passed to addView belongs to its parent from then on; a
 * test releases a child itself only after taking it out again.
 */
#include "views_test_support.h"

#include "framework/base/cmbitset.h"
#include "framework/core/fmessage.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/urackview.h"
#include "framework/gui/views/uslotsview.h"
#include "framework/gui/views/uscale.h"
#include "framework/xml/fattributes.h"

#include <string>
#include <vector>

namespace {

// Call it with a view that has children, as the list pointer is followed directly; slotNames also
// handles a null list.
std::vector<int32_t> rowLefts(const UView& v)
{
    std::vector<int32_t> out;
    for (UView* s : *v.getSubviews())
        out.push_back(s->getFrame().left);
    return out;
}

TEST(RowColumn, RowPlacesItemsByMarginsAndSpacingAndFitsItself)
{
    struct Case
    {
        int32_t step;
        std::vector<int32_t> lefts;
    };
    // With step -1 the items keep their widths: 5, 5 + 20 + 4 = 29, 29 + 30 + 4 = 63. With step 25
    // every item advances by the step plus the gap: 5, 34, 63. Only the middle item tells the two
    // cases apart.
    const Case cases[] = { { -1, { 5, 29, 63 } }, { 25, { 5, 34, 63 } } };
    for (const Case& c : cases) {
        auto* row = new URowColumn(FTypes::Rect(0, 0, 10, 10), UViewLayouter::kHorizontal);
        row->setStep(c.step);
        row->setMetrics(5, 3, 4, 0);
        for (int32_t w : { 20, 30, 10 })
            row->addView(new UView(FTypes::Rect(0, 0, w, 10)));
        EXPECT_EQ(rowLefts(*row), c.lefts) << "step " << c.step;
        EXPECT_EQ((*row->getSubviews())[0]->getFrame().top, 3);
        if (c.step < 0) {
            // The last item ends at 63 + 10 = 73 and the margin of 5 is repeated on the right. The
            // height is 3 + 10 + 3.
            EXPECT_EQ(row->getFrame().getWidth(), 78);
            EXPECT_EQ(row->getFrame().getHeight(), 16);
        }
        row->release();
    }
}

TEST(RowColumn, EmptyItemKeepsItsFrameAndTakesNoSpace)
{
    URowColumn column(FTypes::Rect(0, 0, 10, 10), UViewLayouter::kVertical);
    auto* a = new UView(FTypes::Rect(0, 0, 20, 10));
    // It has no area but lies away from the origin, so a layout that moved it would show.
    auto* empty = new UView(FTypes::Rect(7, 7, 7, 7));
    auto* b = new UView(FTypes::Rect(0, 0, 20, 10));
    column.addView(a);
    column.addView(empty);
    column.addView(b);
    EXPECT_TRUE(viewsRectIs(empty->getFrame(), 7, 7, 7, 7));
    // b follows a directly, as if the empty item were not in the list.
    EXPECT_EQ(b->getFrame().top, 10);
}

TEST(RowColumn, ClipHidesWhatDoesNotFitAndShowsItAgainWhenThereIsRoom)
{
    ViewsRoot root;
    auto* row = new URowColumn(FTypes::Rect(0, 0, 60, 20), UViewLayouter::kHorizontal | UViewLayouter::kClip);
    // With a margin of 5 the items span 5 to 25, 25 to 50 and 50 to 75. In a row 60 wide only the
    // third ends too far right.
    row->setMetrics(5, 0, 0, 0);
    root.addView(row);
    UView* items[3];
    for (int i = 0; i < 3; i++)
        row->addView(items[i] = new UView(FTypes::Rect(0, 0, i == 0 ? 20 : 25, 10)));
    // A hidden item is still placed: its frame ends at 75 although the row ends at 60.
    EXPECT_EQ(items[2]->getFrame().right, 75);
    EXPECT_TRUE(items[1]->getFlags() & UView::kVisible);
    EXPECT_FALSE(items[2]->getFlags() & UView::kVisible);
    EXPECT_EQ(row->getFrame().getWidth(), 60); // a clipping row does not grow
    // The right edge 75 fits within 100, so the resize alone brings the third item back.
    row->setFrame(FTypes::Rect(0, 0, 100, 20), false);
    EXPECT_TRUE(items[2]->getFlags() & UView::kVisible);
    // The first item stays even when nothing fits, unless clipfirst says otherwise.
    row->setFrame(FTypes::Rect(0, 0, 10, 20), false);
    EXPECT_TRUE(items[0]->getFlags() & UView::kVisible);
    row->setStyle(row->getStyle() | UViewLayouter::kClipFirst);
    // No frame change follows the new style, so the clip pass is run by hand. The first item ends
    // at 25 in a row 10 wide.
    row->clipSubviews(row);
    EXPECT_FALSE(items[0]->getFlags() & UView::kVisible);
}

TEST(RowColumn, WordWrapStartsANewRowWhereTheWidthEnds)
{
    URowColumn flow(FTypes::Rect(0, 0, 100, 100), UViewLayouter::kWordWrap);
    // The gap is 10 between items and 5 between rows. Two items end at 40 and 90; a third would
    // run from 100 to 140, so it opens a new row at 10 + 5 = 15.
    flow.setMetrics(0, 0, 10, 5);
    std::vector<UView*> items;
    for (int i = 0; i < 3; i++) {
        items.push_back(new UView(FTypes::Rect(0, 0, 40, 10)));
        flow.addView(items.back());
    }
    EXPECT_EQ(items[0]->getFrame().getTopLeft(), FTypes::Point(0, 0));
    EXPECT_EQ(items[1]->getFrame().getTopLeft(), FTypes::Point(50, 0));
    EXPECT_EQ(items[2]->getFrame().getTopLeft(), FTypes::Point(0, 15));
    EXPECT_TRUE(viewsRectIs(flow.getFrame(), 0, 0, 100, 100)); // not resized
}

TEST(RowColumn, WrappedColumnsStartAtTheTopMarginAndFitTheirWidth)
{
    // With kHorizontal added, the wrapping flow fills downwards first and then continues in a
    // column to the right.
    URowColumn flow(FTypes::Rect(0, 0, 100, 60), UViewLayouter::kWordWrap | UViewLayouter::kHorizontal);
    // Margins 3 and 4, a gap of 2 between columns and 1 within a column. The second item starts at
    // 4 + 20 + 1 = 25. A third below it would end at 66, past the limit 60 - 4 = 56, so it moves
    // to 3 + 20 + 2 = 25 across.
    flow.setMetrics(3, 4, 2, 1);
    std::vector<UView*> items;
    for (int i = 0; i < 4; i++) {
        items.push_back(new UView(FTypes::Rect(0, 0, 20, 20)));
        flow.addView(items.back());
    }
    // Available height 52: two items a column.
    EXPECT_EQ(items[1]->getFrame().getTopLeft(), FTypes::Point(3, 25));
    EXPECT_EQ(items[2]->getFrame().getTopLeft(), FTypes::Point(25, 4));
    flow.sizeToFit(0, 0);
    EXPECT_EQ(flow.getFrame().right, 45 + 3);
}

TEST(RowColumn, DistributeSharesTheLengthEvenly)
{
    URowColumn row(FTypes::Rect(0, 0, 100, 30), UViewLayouter::kHorizontal | UViewLayouter::kDistribute);
    for (int i = 0; i < 3; i++)
        row.addView(new UView(FTypes::Rect(0, 0, 5, 5)));
    std::vector<int32_t> edges;
    for (UView* s : *row.getSubviews())
        edges.push_back(s->getFrame().left);
    edges.push_back(row.getLastSubview()->getFrame().right);
    // The edges are i * 100 / 3 rounded down, so the last item is 34 wide and the row is filled to
    // its end. Three equal widths of 33 would leave one pixel over.
    EXPECT_EQ(edges, (std::vector<int32_t> { 0, 33, 66, 100 }));
    EXPECT_EQ(row.getFirstSubview()->getFrame().getHeight(), 30);
}

TEST(RowColumn, TableAlignsTheNthItemsOfEveryLine)
{
    URowColumn table(FTypes::Rect(0, 0, 300, 300), UViewLayouter::kVertical | UViewLayouter::kTable);
    auto* l1 = new URowColumn(FTypes::Rect(0, 0, 10, 10), UViewLayouter::kHorizontal);
    auto* l2 = new URowColumn(FTypes::Rect(0, 0, 10, 10), UViewLayouter::kHorizontal);
    l1->addView(new UView(FTypes::Rect(0, 0, 30, 10)));
    l1->addView(new UView(FTypes::Rect(0, 0, 10, 10)));
    l2->addView(new UView(FTypes::Rect(0, 0, 20, 10)));
    l2->addView(new UView(FTypes::Rect(0, 0, 50, 10)));
    table.addView(l1);
    table.addView(l2);
    // The first items become max(30, 20) = 30 wide and the second ones max(10, 50) = 50. Both
    // checks look at the narrower item, the one that has to grow.
    EXPECT_EQ(l2->getFirstSubview()->getFrame().getWidth(), 30);
    EXPECT_EQ(l1->getLastSubview()->getFrame().getWidth(), 50);
}

TEST(RowColumn, AddBeforeAndInsertAtPlaceTheViewInTheList)
{
    URowColumn column(FTypes::Rect(0, 0, 10, 10), UViewLayouter::kVertical);
    auto* a = new UView(FTypes::Rect(0, 0, 10, 10), "a");
    auto* b = new UView(FTypes::Rect(0, 0, 10, 10), "b");
    auto* c = new UView(FTypes::Rect(0, 0, 10, 10), "c");
    column.addView(a);
    // The list is now b, a, and inserting c at 1 makes it b, c, a. That puts a at top 20, so
    // frames follow the list order and not the order of the calls.
    column.addViewBefore(b, a);
    column.insertViewAt(c, 1);
    EXPECT_EQ(column.getSubviewIndex(b), 0);
    EXPECT_EQ(column.getSubviewIndex(c), 1);
    EXPECT_EQ(column.getSubviewIndex(a), 2);
    EXPECT_EQ(a->getFrame().top, 20);
}

// A section as the rack sees it.
class RackTestMember : public UView, public URackMember
{
public:
    // Keeps a reference to calls, so the vector must outlive the member. The fixture ensures this
    // by releasing the rack in TearDown, before its own fields are destroyed.
    RackTestMember(const char* stateName, std::vector<std::string>& calls)
        : UView(FTypes::Rect(0, 0, 50, 10))
        , stateName(stateName)
        , calls(calls)
    {
    }
    const char* getClassName() const override { return "UExpandView"; }
    // Says yes to this one name and no to any other, base class names included.
    bool isTypeOf(const char* n) const override { return std::string(n) == "UExpandView"; }
    bool setExpanded(bool state) override
    {
        // Logs real changes only, as "+one" or "-one"; setting the same state again adds no entry.
        if (state != expanded)
            calls.push_back(std::string(state ? "+" : "-") + stateName);
        expanded = state;
        return true;
    }
    bool isExpanded() const override { return expanded; }
    const char* getStateName() const override { return stateName.c_str(); }

    // Public so that a test can flip a section without going through setExpanded or the rack.
    bool expanded = false;

private:
    std::string stateName;
    std::vector<std::string>& calls;
};

struct RackFixture : ::testing::Test
{
    void SetUp() override
    {
        value = new UIntValue(0, 10);
        rack = new URackView(FTypes::Rect(0, 0, 50, 10), value);
        for (const char* n : { "one", "two", "three" }) {
            members.push_back(new RackTestMember(n, calls));
            rack->addView(members.back());
        }
        // Makes the number of subviews (4) differ from the number of sections (3).
        rack->addView(new UView(FTypes::Rect(0, 0, 5, 5))); // not a section
    }
    void TearDown() override
    {
        rack->release();
        value->release();
    }
    std::vector<std::string> calls;
    // Borrowed pointers to views the rack owns, in the order of the section indexes.
    std::vector<RackTestMember*> members;
    UIntValue* value = nullptr;
    URackView* rack = nullptr;
};

TEST_F(RackFixture, NextAndPreviousKeepOneSectionOpenAndWrap)
{
    EXPECT_EQ(rack->getMemberCount(), 3);
    EXPECT_TRUE(rack->getFlags() & UView::kStoredWithWindow);
    EXPECT_TRUE(rack->isAllCollapsed());
    rack->expandNext();
    EXPECT_EQ(rack->getExpandedIndex(), 0);
    // Moves the open section from 0 to 1 without telling the rack. The next step must then lead to
    // 2, so the rack has to read the open index from its members; a remembered 0 would lead to 1.
    members[1]->expanded = true;
    members[0]->expanded = false;
    rack->expandNext();
    EXPECT_EQ(rack->getExpandedIndex(), 2);
    EXPECT_FALSE(members[1]->expanded);
    // After the last section the step wraps to 0, and a step back from 0 wraps to 2.
    rack->expandNext();
    EXPECT_EQ(rack->getExpandedIndex(), 0);
    rack->expandPrevious();
    EXPECT_EQ(rack->getExpandedIndex(), 2);
    rack->setAllExpanded(false);
    // With nothing open, stepping back begins at the last section, just as stepping forward began
    // at the first.
    rack->expandPrevious();
    EXPECT_EQ(rack->getExpandedIndex(), 2);
}

TEST_F(RackFixture, NamedSectionsAndBitSets)
{
    EXPECT_FALSE(rack->setExpanded("four", true, false));
    EXPECT_FALSE(rack->isExpanded("four"));
    EXPECT_TRUE(rack->setExpanded("two", true, false));
    EXPECT_TRUE(rack->setExpanded("three", true, false));
    // The last argument asks for the other sections to be closed. It was false for "two" and
    // "three", so those could be open together.
    EXPECT_TRUE(rack->setExpanded("one", true, true));
    EXPECT_TRUE(rack->isExpanded("one"));
    EXPECT_FALSE(rack->isExpanded("two"));
    CmBitSet bits(3);
    // A bit's position is the section index, and a clear bit closes its section: "one" must close
    // while "two" opens.
    bits.set(1);
    rack->setExpandStates(bits);
    EXPECT_EQ(rack->getExpandedIndex(), 1);
    EXPECT_FALSE(members[0]->expanded);
}

TEST_F(RackFixture, StatesRoundTripAndAMissingKeyCollapses)
{
    members[2]->expanded = true;
    auto* list = new FAttributes;
    EXPECT_TRUE(rack->storeAttributes(*list));
    EXPECT_EQ(list->getInt64("three"), 1);
    EXPECT_EQ(list->getInt64("one"), 0);
    // Everything is opened first, so a section the load skipped would stay visibly open. "one" now
    // has no key, "two" was stored as 0 and "three" as 1, so only the last may remain open.
    rack->setAllExpanded(true);
    list->remove("one");
    EXPECT_TRUE(rack->loadAttributes(*list));
    EXPECT_FALSE(members[0]->expanded);
    EXPECT_FALSE(members[1]->expanded);
    EXPECT_TRUE(members[2]->expanded);
    list->release();
}

TEST_F(RackFixture, MessagesAndRemoval)
{
    FMessage aware("UExpandViewAware");
    EXPECT_EQ(rack->receiveMessage(&aware), 1);
    // 5 is just a marker that differs from the expected result: with no section open, the state
    // message makes the rack write 0.
    value->setValue(5);
    FMessage changedState("expandStateChanged");
    EXPECT_EQ(rack->receiveMessage(&changedState), 1);
    EXPECT_EQ(value->getValue(), 0);
    FMessage other("Other");
    EXPECT_EQ(rack->receiveMessage(&other), 0);
    // A removed view goes back to the caller, hence the release at the end of the test.
    rack->removeView(members[1]);
    EXPECT_EQ(rack->getMemberCount(), 2);
    EXPECT_EQ(rack->findExpandView("two"), nullptr);
    members[1]->release();
}

class SlotTestSource : public ISlotSource
{
public:
    explicit SlotTestSource(std::vector<bool> used)
        : used(std::move(used))
    {
    }
    int32_t getSlotCount(int32_t) override { return int32_t(used.size()); }
    // The slot must lie between 0 and used.size() - 1, because the vector is indexed without a
    // check.
    bool isSlotEmpty(int32_t slot, int32_t) override { return !used[size_t(slot)]; }
    UView* createSlotView(int32_t slot, int32_t) override
    {
        // The slot number becomes the view's name, so slotNames can read back which slots are
        // shown and in what order.
        return new UView(FTypes::Rect(0, 0, 40, 10), std::to_string(slot).c_str());
    }
    // Tests change this while the slots view is alive and then have to tell the view, since the
    // source itself sends no notice.
    std::vector<bool> used;
};

std::vector<std::string> slotNames(const UView& v)
{
    std::vector<std::string> out;
    if (v.getSubviews())
        for (UView* s : *v.getSubviews())
            out.push_back(s->getName());
    return out;
}

TEST(SlotsView, ShowsTheUsedSlotsAndOneFreeAfterThem)
{
    SlotTestSource source({ true, false, true, false, false });
    UView holder(FTypes::Rect(0, 0, 200, 200));
    auto* slots = new USlotsView(FTypes::Rect(0, 0, 40, 10), 0, &source);
    holder.addView(slots);
    // The last used slot is 2, so slots 0 to 3 appear: the empty slot 1 is kept as a gap and 3 is
    // the free one.
    EXPECT_EQ(slotNames(*slots), (std::vector<std::string> { "0", "1", "2", "3" }));
    EXPECT_EQ(slots->getLastSubview()->getFrame().top, 30);

    source.used[2] = false;
    FMessage update("Update Slot");
    update.setInt("Index", 2);
    EXPECT_EQ(slots->receiveMessage(&update), 1);
    // Slot 0 is now the last one in use, so both 2 and 3 go although the message names index 2
    // alone.
    EXPECT_EQ(slotNames(*slots), (std::vector<std::string> { "0", "1" }));
    EXPECT_EQ(holder.getFrame().getHeight(), slots->getFrame().getHeight());

    source.used[3] = true;
    EXPECT_TRUE(slots->updateSlot(3));
    // Using slot 3 brings 2 back as a gap and adds 4 as the free one, the last the source has.
    // Index 5 is beyond the count of five and is refused.
    EXPECT_EQ(slotNames(*slots), (std::vector<std::string> { "0", "1", "2", "3", "4" }));
    EXPECT_FALSE(slots->updateSlot(5));
}

TEST(SlotsView, AllEmptyShowsSlotZeroOnly)
{
    SlotTestSource source({ false, false, false });
    USlotsView slots(FTypes::Rect(0, 0, 40, 10), 0, &source);
    EXPECT_EQ(slotNames(slots), (std::vector<std::string> { "0" }));
    source.used[0] = false;
    // An update that finds nothing new still returns true, in contrast to one with an index out of
    // range.
    EXPECT_TRUE(slots.updateSlot(0));
    EXPECT_EQ(slotNames(slots), (std::vector<std::string> { "0" }));
}

TEST(Scale, PositionsAndItemsOverDefaultSizesAndTabs)
{
    UScale scale;
    // With the default size of 20, item 7 starts at 7 * 20 = 140, and 139 / 20 rounds down to item
    // 6.
    EXPECT_EQ(scale.getPosition(7), 140);
    int32_t item = -1;
    scale.getItemAt(139, item);
    EXPECT_EQ(item, 6);
    // The tab at 3 sizes the item that ends there: items 0 and 1 take 20 each and item 2 takes 50,
    // so item 3 starts at 90. The cases below probe both sides of the borders 40 and 90.
    scale.setTab(3, 50);
    EXPECT_EQ(scale.getPosition(3), 90);
    struct Case
    {
        int32_t position, item;
    };
    for (Case c : { Case { 40, 2 }, Case { 89, 2 }, Case { 90, 3 }, Case { 0, 0 }, Case { 39, 1 } }) {
        scale.getItemAt(c.position, item);
        EXPECT_EQ(item, c.item) << "position " << c.position;
    }
    // The tabs go first so that the sizes are uniform again: 20 * 1.5 = 30 and 7 * 30 = 210.
    scale.removeAllTabs();
    scale.setFlags(UScale::kZoomSizes);
    scale.setZoom(1.5);
    EXPECT_EQ(scale.getPosition(7), 210);
    EXPECT_EQ(scale.getDefaultSize(), 30);
}

TEST(Scale, InsertingATabMovesLaterTabsUpAndRemovingMovesThemBack)
{
    UScale scale;
    scale.setTab(6, 30);
    scale.setTab(8, 40);
    // Inserted below the other two, this tab pushes 6 to 7 and 8 to 9. Adding 8 moved nothing,
    // since 6 lies below it.
    scale.setTab(5, 25);
    ASSERT_EQ(scale.getTabCount(), 3);
    EXPECT_EQ(scale.getTab(0).item, 5);
    EXPECT_EQ(scale.getTab(1).item, 7);
    EXPECT_EQ(scale.getTab(2).item, 9);
    scale.setTab(5, 26); // an existing tab only changes its size
    EXPECT_EQ(scale.getTab(1).item, 7);
    scale.removeItem(5);
    ASSERT_EQ(scale.getTabCount(), 2);
    EXPECT_EQ(scale.getTab(0).item, 6);
    EXPECT_EQ(scale.getTab(1).item, 8);
}

TEST(Scale, DefaultSizeZeroFindsItemsWithoutDividing)
{
    UScale scale;
    scale.setDefaultSize(0);
    // Only item 2 has a length, covering 0 to 49. Position 80 lies past it, and the call then
    // returns false but still sets item to 3.
    scale.setTab(3, 50);
    int32_t item = -1;
    EXPECT_TRUE(scale.getItemAt(10, item));
    EXPECT_EQ(item, 2);
    EXPECT_FALSE(scale.getItemAt(80, item));
    EXPECT_EQ(item, 3);
}

TEST(Scale, ZoomFollowsTheSliderOnTheSquareLaw)
{
    UScale scale(1.0, 0.5, 4.0);
    UIntValue* slider = scale.getZoomValue();
    // Zoom is 0.5 + 3.5 * (value / 10000) squared. Zoom 1 gives sqrt(0.5 / 3.5) * 10000 = 3779.6,
    // rounded to 3780; value 5000 gives 0.5 + 3.5 * 0.25 = 1.375.
    EXPECT_EQ(slider->getValue(), 3780); // the slider rounds to the nearest step
    slider->setValueNotify(5000);
    EXPECT_DOUBLE_EQ(scale.getZoom(), 1.375);
    // A minimum above the maximum is refused. The valid range after it also pulls the zoom from
    // 1.375 down to its new maximum.
    EXPECT_FALSE(scale.setZoomRange(2, 1));
    EXPECT_TRUE(scale.setZoomRange(0.5, 1.0));
    EXPECT_DOUBLE_EQ(scale.getZoom(), 1.0);
    UScale same(1.0, 0.5, 1.0);
    EXPECT_TRUE(scale.isEqual(&same));
    same.setTab(2, 5);
    EXPECT_FALSE(scale.isEqual(&same));
}

// Takes the edit brackets the scale passes on.
class ScaleEditTarget : public CmObject
{
public:
    // The 1 returned here is what the scale passes back as its own answer. The scale pointer is
    // only noted, not retained.
    int32_t receiveMessage(FMessage* message) override
    {
        names.push_back(message->getName());
        scale = message->getObject("Scale");
        return 1;
    }
    std::vector<std::string> names;
    CmObject* scale = nullptr;
};

TEST(Scale, EditBracketsOfTheZoomValueReachTheEditTargetWithTheScale)
{
    UScale scale;
    ScaleEditTarget target;
    FMessage begin("BeginEdit");
    begin.setObject("Value", scale.getZoomValue(), 0);
    EXPECT_EQ(scale.receiveMessage(&begin), 0); // no edit target yet
    scale.setEditTarget(&target);
    EXPECT_EQ(scale.receiveMessage(&begin), 1);
    // The name is the same, but the value inside is not the scale's zoom value, so the message
    // must not be forwarded and names keeps one entry.
    FMessage other("BeginEdit");
    other.setObject("Value", &target, 0);
    scale.receiveMessage(&other);
    EXPECT_EQ(target.names, (std::vector<std::string> { "BeginEdit" }));
    EXPECT_EQ(target.scale, &scale);
    scale.setWantsEditMessages(true);
    EXPECT_TRUE(scale.wantsEditMessages());
}

// Notes whether the zoom-changed flag was set while it heard the notice.
class ScaleListener : public CmObject
{
public:
    // The cast is unchecked, so attach this listener to a UScale only. The flag has to be read
    // during the call, as it is cleared afterwards.
    void update(CmObject* sender, int32_t) override
    {
        flagsSeen.push_back(static_cast<UScale*>(sender)->getFlags() & UScale::kZoomChanged);
    }
    std::vector<int32_t> flagsSeen;
};

TEST(Scale, DependentsSeeTheZoomChangedFlagOnlyWhileTheyAreTold)
{
    UScale scale;
    ScaleListener listener;
    scale.addDependent(&listener);
    scale.setZoom(2.0);
    scale.setZoom(2.0); // stored and announced again
    EXPECT_EQ(listener.flagsSeen, (std::vector<int32_t> { UScale::kZoomChanged, UScale::kZoomChanged }));
    EXPECT_FALSE(scale.getFlags() & UScale::kZoomChanged);
    scale.setNotify(false);
    scale.setZoom(3.0);
    EXPECT_EQ(listener.flagsSeen.size(), 2u);
    // The listener is declared after the scale and so destroyed before it; it has to be detached
    // first.
    scale.removeDependent(&listener);
}

TEST(ZoomValue, ZoomAndIntegerValueFollowTheSquareLaw)
{
    UZoomValue zoom(0.5, 4.0);
    zoom.setZoomRange(0.5, 4.0); // applies the current zoom of 1
    // The 3779.6 is cut off here, while the slider inside a UScale rounds it to 3780.
    EXPECT_EQ(zoom.getValue(), 3779);
    zoom.setZoom(0.5);
    EXPECT_EQ(zoom.getValue(), 0);
    zoom.setZoom(4);
    EXPECT_EQ(zoom.getValue(), 10000);
    zoom.setZoom(9);
    EXPECT_EQ(zoom.getValue(), 10000);
    zoom.setValue(5000);
    EXPECT_DOUBLE_EQ(zoom.getZoom(), 1.375);
    // Limited to the top step 10000, which stands for the maximum zoom, just as zoom 9 was limited
    // to 4 above.
    zoom.setValue(20000);
    EXPECT_EQ(zoom.getValue(), 10000);
    EXPECT_DOUBLE_EQ(zoom.getZoom(), 4.0);
}

} // namespace
