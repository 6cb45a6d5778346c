/*
 * Checks what happens to frames when a view is resized, gains or loses a subview, or has its
 * subviews' states restored. The tests build small trees without a platform window, change a frame
 * or the tree, and compare the resulting rectangles with worked out values. A root view records
 * the areas invalidated, and a listener records the layout notices. Views made with new pass to
 * the parent they are added to, while those on the stack own the tree for one test.
 */
#include "views_test_support.h"

#include "framework/xml/fattributes.h"

#include <memory>

namespace {

TEST(ViewResize, GrowingAndShrinkingInvalidateTwoStripsOfTheParent)
{
    struct Case
    {
        FTypes::Rect to;
        FTypes::Rect a, b;
    };
    // The strips start one pixel inside the smaller edge: growing from right edge 110 gives 109,
    // and shrinking to 90 gives 89. The right strip spans the larger of the two heights and the
    // bottom strip the smaller of the two widths, so together they cover what changed.
    const Case cases[] = {
        { { 10, 10, 130, 70 }, { 109, 10, 130, 70 }, { 10, 59, 110, 70 } },
        { { 10, 10, 90, 50 }, { 89, 10, 110, 60 }, { 10, 49, 90, 60 } },
    };
    for (const Case& c : cases) {
        ViewsRoot root;
        auto* v = new UView(FTypes::Rect(10, 10, 110, 60));
        root.addView(v);
        // Forgets what adding the view recorded, so that the count below belongs to the resize
        // alone.
        root.invalid.clear();
        v->setFrame(c.to, true);
        ASSERT_EQ(root.invalid.size(), 2u);
        EXPECT_TRUE(viewsRectIs(root.invalid[0], c.a.left, c.a.top, c.a.right, c.a.bottom));
        EXPECT_TRUE(viewsRectIs(root.invalid[1], c.b.left, c.b.top, c.b.right, c.b.bottom));
        EXPECT_TRUE(viewsRectIs(v->getBounds(), 0, 0, c.to.getWidth(), c.to.getHeight()));
    }
}

TEST(ViewResize, SameFrameChangesNothingAndAMoveInvalidatesBothFrames)
{
    ViewsRoot root;
    auto* v = new UView(FTypes::Rect(10, 10, 110, 60));
    root.addView(v);
    root.invalid.clear();
    v->setFrame(FTypes::Rect(10, 10, 110, 60), true);
    EXPECT_TRUE(root.invalid.empty());
    v->setFrame(FTypes::Rect(20, 10, 120, 60), true);
    // A move without a change of size repaints the whole old place and the whole new one, in this
    // order.
    ASSERT_EQ(root.invalid.size(), 2u);
    EXPECT_TRUE(viewsRectIs(root.invalid[0], 10, 10, 110, 60));
    EXPECT_TRUE(viewsRectIs(root.invalid[1], 20, 10, 120, 60));
}

TEST(ViewResize, AttachedSubviewsFollowTheirParent)
{
    struct Case
    {
        int16_t attachment;
        FTypes::Rect grown;  // after the parent grows by 20 x 20
        FTypes::Rect shrunk; // after it shrinks by 10 x 10 from its first size
    };
    // Attached to both sides the view stretches, and to the far side alone it moves: for 20 more
    // pixels, 10 to 30 becomes 10 to 50 in the first case and 30 to 50 in the second. An axis with
    // no attachment named stays as it was.
    const Case cases[] = {
        { UView::kAttachLeft | UView::kAttachRight, { 10, 10, 50, 30 }, { 10, 10, 20, 30 } },
        { UView::kAttachRight, { 30, 10, 50, 30 }, { 0, 10, 20, 30 } },
        { UView::kAttachLeft, { 10, 10, 30, 30 }, { 10, 10, 30, 30 } },
        { UView::kAttachTop | UView::kAttachBottom, { 10, 10, 30, 50 }, { 10, 10, 30, 20 } },
        { UView::kAttachBottom, { 10, 30, 30, 50 }, { 10, 0, 30, 20 } },
    };
    for (const Case& c : cases) {
        for (int pass = 0; pass < 2; pass++) {
            // A new parent for each pass makes the shrinking start from 100 x 100 and not from the
            // grown size.
            UView parent(FTypes::Rect(0, 0, 100, 100));
            auto* s = new UView(FTypes::Rect(10, 10, 30, 30));
            s->setAttachment(c.attachment);
            parent.addView(s);
            const FTypes::Rect& want = pass == 0 ? c.grown : c.shrunk;
            parent.setFrame(pass == 0 ? FTypes::Rect(0, 0, 120, 120) : FTypes::Rect(0, 0, 90, 90), false);
            EXPECT_TRUE(viewsRectIs(s->getFrame(), want.left, want.top, want.right, want.bottom))
                << "attachment " << c.attachment << " pass " << pass;
        }
    }
}

// Counts the change notices it hears.
class ViewsListener : public CmObject
{
public:
    // The sender is ignored, so a listener should watch one view at a time.
    void update(CmObject*, int32_t message) override { messages.push_back(message); }
    std::vector<int32_t> messages;
};

TEST(ViewResize, NoSubviewLayoutKeepsSubviewsInPlace)
{
    ViewsListener listener;
    UView parent(FTypes::Rect(0, 0, 100, 100));
    parent.addDependent(&listener);
    auto* s = new UView(FTypes::Rect(10, 10, 30, 30));
    // Without the flag set below, this attachment would widen the view to 60 when the parent grows
    // by 50.
    s->setAttachment(UView::kAttachLeft | UView::kAttachRight);
    parent.addView(s);
    parent.setNoChildLayout(true);
    parent.setFrame(FTypes::Rect(0, 0, 150, 100), false);
    EXPECT_TRUE(viewsRectIs(s->getFrame(), 10, 10, 30, 30));
    // The layout notice comes all the same.
    EXPECT_EQ(listener.messages, std::vector<int32_t> { UView::kLayoutChanged });
    // Ends the link while both objects still exist.
    parent.removeDependent(&listener);
}

TEST(ViewResize, LayoutAlwaysReachesASubviewWhoseFrameStays)
{
    ViewsListener listener;
    UView parent(FTypes::Rect(0, 0, 100, 100));
    auto* still = new UView(FTypes::Rect(10, 10, 30, 30));
    // The subview has no attachment and keeps its frame, so a notice could not come from a change
    // of its own size; the flag alone brings it.
    still->setLayoutAlways(true);
    parent.addView(still);
    still->addDependent(&listener);
    parent.setFrame(FTypes::Rect(0, 0, 120, 100), false);
    EXPECT_TRUE(viewsRectIs(still->getFrame(), 10, 10, 30, 30));
    EXPECT_EQ(listener.messages, std::vector<int32_t> { UView::kLayoutChanged });
    still->removeDependent(&listener);
}

TEST(ViewResize, SizeToFitReachesTheSubviewsFarEdgePlusTheMargin)
{
    UView v(FTypes::Rect(5, 5, 50, 50));
    v.addView(new UView(FTypes::Rect(0, 0, 200, 10)));
    v.addView(new UView(FTypes::Rect(20, 30, 60, 40)));
    // The farthest right edge is 200, and the margin makes the width 210, so the frame ends at 5 +
    // 210 = 215. The -1 leaves the height alone, and the bottom stays at 50.
    v.sizeToFit(10, -1);
    EXPECT_TRUE(viewsRectIs(v.getFrame(), 5, 5, 215, 50));
    UView empty(FTypes::Rect(0, 0, 10, 10));
    empty.sizeToFit(10, 10);
    EXPECT_TRUE(viewsRectIs(empty.getFrame(), 0, 0, 10, 10));
}

struct ViewsPushFixture : ::testing::Test
{
    void SetUp() override
    {
        for (int i = 0; i < 3; i++) {
            // Three rows of height 20 lie without gaps at 0, 20 and 40, which leaves the parent
            // empty from 60 down.
            stack[i] = new UView(FTypes::Rect(0, 20 * i, 100, 20 * i + 20));
            parent.addView(stack[i]);
        }
    }
    UView parent { FTypes::Rect(0, 0, 100, 200) };
    UView* stack[3] = {};
};

TEST_F(ViewsPushFixture, AddingWithAPushMovesTheSiblingsBeyond)
{
    auto* v = new UView(FTypes::Rect(0, 0, 100, 20));
    // The rows move by the new view's height plus the gap, 20 + 4 = 24, so the third goes from 40
    // to 64. The whole stack moves, not just the row that is covered.
    EXPECT_TRUE(parent.addViewPushing(v, 4, UView::kPushDown));
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(viewsRectIs(stack[i]->getFrame(), 0, 20 * i + 24, 100, 20 * i + 44));
    EXPECT_EQ(parent.getLastSubview(), v);
    // Needs the same gap and direction as the adding, so that the rows return to exactly where
    // they were.
    EXPECT_TRUE(parent.removeViewClosingGap(v, 4, UView::kPushDown));
    // Removing hands the view back to the caller, who must release it.
    v->release();
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(viewsRectIs(stack[i]->getFrame(), 0, 20 * i, 100, 20 * i + 20));
}

TEST_F(ViewsPushFixture, ASiblingAttachedAtBothEndsAbsorbsThePush)
{
    stack[1]->setAttachment(UView::kAttachTop | UView::kAttachBottom);
    // The middle row is made 60 high so that it has room to give.
    stack[1]->setFrame(FTypes::Rect(0, 20, 100, 80), false);
    stack[2]->setFrame(FTypes::Rect(0, 80, 100, 100), false);
    auto* v = new UView(FTypes::Rect(0, 0, 100, 20));
    parent.addViewPushing(v, 4, UView::kPushDown);
    EXPECT_TRUE(viewsRectIs(stack[0]->getFrame(), 0, 24, 100, 44));
    // Its top moves by 24 to 44 while its bottom stays at 80. The push is used up in its height,
    // and the row after it does not move.
    EXPECT_TRUE(viewsRectIs(stack[1]->getFrame(), 0, 44, 100, 80));
    EXPECT_TRUE(viewsRectIs(stack[2]->getFrame(), 0, 80, 100, 100));
}

TEST_F(ViewsPushFixture, NoOverlapMeansAPlainAdd)
{
    // The new view starts at 100, below the last row's end at 60, so nothing has to make room.
    auto* v = new UView(FTypes::Rect(0, 100, 100, 120));
    parent.addViewPushing(v, 4, UView::kPushDown);
    EXPECT_TRUE(viewsRectIs(stack[0]->getFrame(), 0, 0, 100, 20));
}

// Stores its frame under "Frame".
class ViewsStoredView : public UView
{
public:
    explicit ViewsStoredView(const FTypes::Rect& frame)
        : UView(frame)
    {
        // Marks the view for storing; the walk over the subviews passes over views without this
        // mark.
        setStoredWithWindow(true);
    }
    bool storeAttributes(FAttributes& list) const override { return list.storeObject("Frame", &frame); }
    bool loadAttributes(FAttributes& list) override
    {
        URect r;
        if (!list.loadObject("Frame", &r))
            return false;
        // Loaded into a local first and set through setFrame, so the view is laid out as for any
        // other change. A missing entry leaves the frame untouched.
        setFrame(r, false);
        return true;
    }
};

TEST(ViewStoredStates, FramesComeBackAndAMismatchedCountRestoresNothing)
{
    UView window(FTypes::Rect(0, 0, 300, 200));
    auto* a = new ViewsStoredView(FTypes::Rect(10, 10, 50, 50));
    auto* group = new UView(FTypes::Rect(60, 10, 200, 100));
    auto* b = new ViewsStoredView(FTypes::Rect(5, 5, 25, 25));
    window.addView(a);
    window.addView(group);
    group->addView(b);
    auto* stored = new FAttributes;
    ASSERT_TRUE(window.storeSubviewStates(*stored));
    // The group itself is not marked and adds no entry, but b inside it is found.
    EXPECT_EQ(stored->getListCount("SubViews"), 2);

    // Both frames are changed first, or a restore that did nothing would pass as well.
    a->setFrame(FTypes::Rect(0, 0, 5, 5), false);
    b->setFrame(FTypes::Rect(1, 1, 2, 2), false);
    ASSERT_TRUE(window.restoreSubviewStates(*stored));
    EXPECT_TRUE(viewsRectIs(a->getFrame(), 10, 10, 50, 50));
    EXPECT_TRUE(viewsRectIs(b->getFrame(), 5, 5, 25, 25));

    // A third flagged view: the two entries no longer match, none is restored.
    group->addView(new ViewsStoredView(FTypes::Rect(0, 0, 1, 1)));
    a->setFrame(FTypes::Rect(0, 0, 5, 5), false);
    // The restore above has read through the list, so it must be rewound before it can be read
    // again.
    stored->resetIterators();
    // A mismatch still answers true although no frame is touched; false is the answer for a list
    // that holds no stored states, as below.
    ASSERT_TRUE(window.restoreSubviewStates(*stored));
    EXPECT_TRUE(viewsRectIs(a->getFrame(), 0, 0, 5, 5));

    auto* empty = new FAttributes;
    EXPECT_FALSE(window.restoreSubviewStates(*empty));
    empty->release();
    stored->release();
}

} // namespace
