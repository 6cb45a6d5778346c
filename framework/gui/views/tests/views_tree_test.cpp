/*
 * Exercises the view tree without a platform window: building and reordering, coordinate
 * conversion, searches, invalidation, the scheme, draw ports and offscreens. Views are hung under
 * a ViewsRoot, which passes for a shown window and records each invalidated rectangle, so a call
 * on a deep view can be checked by what arrives at the root. The port tests add a bitmap and an
 * offscreen as the root's device, draw through a bordered view and read the pixels back. A view
 * belongs to one parent at a time; one taken out with removeView stays alive and is released by
 * the test or hung elsewhere.
 */
#include "views_test_support.h"

#include "framework/base/cmarray.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/views/uscheme.h"
#include "platform/theme/theme.h"
#include "framework/xml/fattributes.h"

namespace {

// A view's own visible flag and its visibility are two things: the flag is set from the start, but
// isVisible also depends on the ancestors. The frame (10, 20, 110, 70) gives bounds of 100 by 50
// that start at (0, 0), whatever the frame's position.
TEST(ViewTree, NewViewHasItsFrameFullBoundsAndIsVisibleOnlyInAShownRoot)
{
    auto* v = new UView(FTypes::Rect(10, 20, 110, 70), "v");
    EXPECT_TRUE(viewsRectIs(v->getBounds(), 0, 0, 100, 50));
    EXPECT_TRUE(v->getFlags() & UView::kVisible);
    EXPECT_FALSE(v->isVisible());
    // The list of subviews is null, not an empty list, while nothing has been added, so callers
    // have to test the pointer first.
    EXPECT_EQ(v->getSubviews(), nullptr);
    ViewsRoot root;
    root.addView(v);
    EXPECT_TRUE(v->isVisible());
    // The view itself is not touched here, so its changed answer has to come from the root.
    root.hide();
    EXPECT_FALSE(v->isVisible());
    root.removeAllViews();
}

TEST(ViewTree, InsertionOrderIndexesAndReordering)
{
    UView parent(FTypes::Rect(0, 0, 100, 100));
    EXPECT_EQ(parent.getSubviewIndex(nullptr), -1);
    EXPECT_FALSE(parent.addView(nullptr));
    auto* a = new UView(FTypes::Rect(0, 0, 10, 10), "a");
    auto* b = new UView(FTypes::Rect(0, 0, 10, 10), "b");
    auto* c = new UView(FTypes::Rect(0, 0, 10, 10), "c");
    parent.addView(a);
    EXPECT_EQ(parent.getFirstSubview(), a);
    EXPECT_EQ(parent.getLastSubview(), a);
    parent.addView(c);
    // Inserting at 1 puts b between a and c and shifts c from index 1 to 2.
    parent.insertView(1, b);
    EXPECT_EQ(parent.getSubviewIndex(a), 0);
    EXPECT_EQ(parent.getSubviewIndex(b), 1);
    EXPECT_EQ(parent.getSubviewIndex(c), 2);
    EXPECT_EQ(parent.getNextSubview(c), nullptr);
    EXPECT_EQ(parent.getPreviousSubview(b), a);
    // Top means the end of the list, the place that is drawn last: a, b, c becomes b, c, a. Bottom
    // is index 0.
    EXPECT_TRUE(parent.moveToTop(a));
    EXPECT_EQ(parent.getLastSubview(), a);
    EXPECT_TRUE(parent.moveToBottom(a));
    EXPECT_EQ(parent.getFirstSubview(), a);
    EXPECT_EQ(b->getParent(), &parent);
    EXPECT_EQ(b->getDepth(), 1);
    // Removing unlinks the view but does not destroy it. The parent is cleared, a second removal
    // finds nothing and answers false, and the reference left over is the test's to release.
    EXPECT_TRUE(parent.removeView(b));
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_FALSE(parent.removeView(b));
    b->release();
    EXPECT_EQ(parent.getSubviewCount(), 2);
}

// The row is itself a view, yet asking for "UView" passes over it and answers the outer view. A
// test that accepted base classes would stop at the row, the nearest parent.
TEST(ViewTree, FindParentOfKindTestsTheExactClass)
{
    auto* row = new URowColumn(FTypes::Rect(0, 0, 100, 100), UViewLayouter::kHorizontal);
    UView outer(FTypes::Rect(0, 0, 200, 200));
    outer.addView(row);
    auto* v = new UView(FTypes::Rect(0, 0, 10, 10));
    row->addView(v);
    EXPECT_EQ(v->findParentOfKind("URowColumn"), row);
    EXPECT_EQ(v->findParentOfKind("UView"), &outer);
    EXPECT_TRUE(v->isDescendantOf(&outer));
    EXPECT_TRUE(outer.isAncestorOf(v));
}

// Answers to the scroll view's class name.
class ViewsScrollStandIn : public UView
{
public:
    ViewsScrollStandIn()
        : UView(FTypes::Rect(0, 0, 100, 100))
    {
    }
    // Falling back to the base class keeps the object a view for every other question about its
    // kind; the extra name is what lets findScrollView accept it.
    bool isKindOf(const char* n) const override { return std::string(n) == "UScrollView" || UView::isKindOf(n); }
};

// With the scroll view above chain[0], the distances are one level for chain[0], three for
// chain[2] and four for chain[3], which is one too many. The search starts at the parent, so the
// scroll view does not find itself.
TEST(ViewTree, FindScrollViewLooksThreeLevelsUpButNotFour)
{
    ViewsScrollStandIn scroll;
    UView* chain[4];
    UView* up = &scroll;
    // Each v refers to the array slot, so the loop fills the array while up walks down: every new
    // view hangs under the one before.
    for (UView*& v : chain) {
        v = new UView(FTypes::Rect(0, 0, 10, 10));
        up->addView(v);
        up = v;
    }
    EXPECT_EQ(chain[0]->findScrollView(), &scroll);
    EXPECT_EQ(chain[2]->findScrollView(), &scroll);
    EXPECT_EQ(chain[3]->findScrollView(), nullptr);
    EXPECT_EQ(scroll.findScrollView(), nullptr);
}

// Each step upwards adds the frame origin: 10 + 100 and 20 + 50 give (110, 70), and windowToLocal
// takes the same sum off again.
TEST(ViewCoordinates, LocalToWindowAddsEveryOriginBelowTheWindow)
{
    ViewsRoot root;
    auto* parent = new UView(FTypes::Rect(100, 50, 300, 250));
    auto* inner = new UView(FTypes::Rect(10, 20, 60, 70));
    root.addView(parent);
    parent->addView(inner);
    FTypes::Point p;
    inner->localToWindow(p);
    EXPECT_EQ(p, FTypes::Point(110, 70));
    inner->windowToLocal(p);
    EXPECT_EQ(p, FTypes::Point(0, 0));

    ViewsRoot root2;
    auto* bordered = new ViewsBorderView(FTypes::Rect(100, 50, 300, 250), 1);
    auto* inner2 = new UView(FTypes::Rect(10, 20, 60, 70));
    root2.addView(bordered);
    bordered->addView(inner2);
    FTypes::Point q;
    inner2->localToWindow(q);
    // A parent's border counts too, because its content starts at its bounds origin: 100 + 1 + 10
    // = 111 and 50 + 1 + 20 = 71.
    EXPECT_EQ(q, FTypes::Point(111, 71));
    FTypes::Point f;
    // A frame origin leaves out the view's own border, hence 100 and not 101.
    bordered->frameToWindow(f);
    EXPECT_EQ(f, FTypes::Point(100, 50));
}

// The result is in the view's own coordinates. The first view spans -10 to 20 in its parent, of
// which 0 to 20 shows; seen from its own left edge that is 10 to 30.
TEST(ViewCoordinates, VisibleRectangleIsTheOverlapWithEveryAncestor)
{
    ViewsRoot root;
    auto* parent = new UView(FTypes::Rect(0, 0, 100, 50));
    root.addView(parent);
    auto* partly = new UView(FTypes::Rect(-10, 0, 20, 10));
    auto* outside = new UView(FTypes::Rect(150, 0, 170, 10));
    parent->addView(partly);
    parent->addView(outside);
    FTypes::Rect r;
    EXPECT_TRUE(partly->getVisibleRect(r));
    EXPECT_TRUE(viewsRectIs(r, 10, 0, 30, 10));
    EXPECT_TRUE(partly->getVisibleFrameRect(r));
    EXPECT_TRUE(viewsRectIs(r, 10, 0, 30, 10));
    // False means nothing is visible, but the rectangle is written all the same, so it no longer
    // holds the previous result.
    EXPECT_FALSE(outside->getVisibleRect(r));
    EXPECT_EQ(r.getWidth(), 0); // collapsed along the axis where it lies outside
    EXPECT_TRUE(r.isEmpty());
}

// Later siblings lie above earlier ones, and a view that is not visible cannot be hit. The views
// are first built under a parent without a root and then moved, since the search needs them
// visible.
TEST(ViewSearch, FindViewAtAnswersTheTopMostVisibleSubview)
{
    UView parent(FTypes::Rect(0, 0, 100, 100));
    auto* bottom = new UView(FTypes::Rect(0, 0, 50, 50));
    auto* top = new UView(FTypes::Rect(20, 20, 70, 70));
    auto* hidden = new UView(FTypes::Rect(0, 0, 100, 100));
    parent.addView(bottom);
    parent.addView(top);
    parent.addView(hidden);
    auto* deepChild = new UView(FTypes::Rect(5, 5, 10, 10));
    top->addView(deepChild);
    // Visibility needs a shown root.
    ViewsRoot root;
    auto* holder = new UView(FTypes::Rect(0, 0, 100, 100));
    root.addView(holder);
    // The views survive their removal and can be added again. The order of adding decides the
    // stacking: bottom, then top, then hidden above both.
    parent.removeView(bottom);
    parent.removeView(top);
    parent.removeView(hidden);
    holder->addView(bottom);
    holder->addView(top);
    holder->addView(hidden);
    // This view covers the whole holder and is topmost, so each lookup below would answer it if
    // hiding were ignored.
    hidden->hide();
    // The point (30, 30) lies in both remaining views, and the later one wins. At (90, 90) neither
    // is hit and the holder answers itself.
    EXPECT_EQ(holder->findViewAt(FTypes::Point(30, 30), false), top);
    EXPECT_EQ(holder->findViewAt(FTypes::Point(10, 10), false), bottom);
    EXPECT_EQ(holder->findViewAt(FTypes::Point(90, 90), false), holder);
    // Inside top, which starts at (20, 20), the point becomes (6, 6) and falls in the child's 5 to
    // 10. The next point becomes (2, 2), misses the child and stays with top.
    EXPECT_EQ(holder->findViewAt(FTypes::Point(26, 26), true), deepChild);
    EXPECT_EQ(holder->findViewAt(FTypes::Point(22, 22), true), top);

    CmArray under;
    // Unlike findViewAt this keeps the covered views as well: bottom is listed although top hides
    // it at that point.
    holder->collectViewsAt(FTypes::Point(26, 26), &under, true);
    ASSERT_EQ(under.getCount(), 4); // outermost first, siblings bottom to top
    EXPECT_EQ(under.at(0), holder);
    EXPECT_EQ(under.at(1), bottom);
    EXPECT_EQ(under.at(2), top);
    EXPECT_EQ(under.at(3), deepChild);

    // Collecting by kind does not look at visibility or position. The holder is not counted
    // itself; going deep adds the one grandchild to the three direct subviews.
    CmArray kinds;
    holder->collectViewsOfKind("UView", &kinds, false);
    EXPECT_EQ(kinds.getCount(), 3); // hidden ones too, direct subviews only
    CmArray deep;
    holder->collectViewsOfKind("UView", &deep, true);
    EXPECT_EQ(deep.getCount(), 4);
}

// Compares the text; two character pointers would compare as addresses.
bool viewsNamed(UView* v, const char* n)
{
    return std::string(v->getName()) == n;
}

// Forwards the order is a1, a, b1, b: a subtree comes before the view that holds it. A search that
// continues from a view leaves out that view's own subtree.
TEST(ViewSearch, DeepSearchesVisitSubtreesBeforeTheirViewAndSkipTheStartsSubtree)
{
    UView root(FTypes::Rect(0, 0, 100, 100));
    auto* a = new UView(FTypes::Rect(), "a");
    auto* a1 = new UView(FTypes::Rect(), "a1");
    auto* b = new UView(FTypes::Rect(), "b");
    auto* b1 = new UView(FTypes::Rect(), "b1");
    root.addView(a);
    a->addView(a1);
    root.addView(b);
    b->addView(b1);
    // The predicate receives the last argument of each search, so with "UView" it accepts all the
    // views in this tree and the results show nothing but the order of visiting.
    UViewPredicate any = &UView::matchesKind;
    EXPECT_TRUE(viewsNamed(root.findFirstDeepIf(any, "UView"), "a1"));
    // Going backwards is not the forward order reversed: siblings are taken from the last to the
    // first, but each subtree still comes before its view. So b1 is met ahead of b.
    EXPECT_TRUE(viewsNamed(root.findLastDeepIf(any, "UView"), "b1"));
    EXPECT_TRUE(viewsNamed(root.findNextDeepIf(a1, any, "UView"), "a"));
    // The subtree of a counts as done, so the search moves on to b and enters its subtree first.
    EXPECT_TRUE(viewsNamed(root.findNextDeepIf(a, any, "UView"), "b1"));
    EXPECT_EQ(root.findNextDeepIf(b, any, "UView"), nullptr);
    // From b backwards its own b1 is left out, and the subtree of a is entered before a.
    EXPECT_TRUE(viewsNamed(root.findPreviousDeepIf(b, any, "UView"), "a1"));
    // The searches without Deep in their name stay among the direct subviews, so a1 and b1 do not
    // come up.
    EXPECT_TRUE(viewsNamed(root.findNextSubviewIf(a, any, "UView"), "b"));
    EXPECT_EQ(root.findPreviousSubviewIf(a, any, "UView"), nullptr);
}

TEST(ViewInvalidation, OutsideAShownWindowNothingIsMarked)
{
    UView loose(FTypes::Rect(0, 0, 10, 10));
    EXPECT_FALSE(loose.invalidRect(FTypes::Rect(0, 0, 5, 5)));
    ViewsRoot root;
    auto* parent = new UView(FTypes::Rect(0, 0, 100, 100));
    root.addView(parent);
    auto* child = new UView(FTypes::Rect(10, 10, 20, 20));
    parent->addView(child);
    parent->hide();
    // Hiding has itself marked an area in the root; it is dropped so that the list shows the
    // child's call alone.
    root.invalid.clear();
    EXPECT_FALSE(child->invalidRect(FTypes::Rect(0, 0, 5, 5)));
    EXPECT_TRUE(root.invalid.empty());
}

// Clipping comes first, in the child's coordinates: (5, 5, 100, 100) is cut to its 30 by 30 size
// as (5, 5, 30, 30). Then the origins 10 + 100 and 10 + 50 move it to (115, 65, 140, 90).
TEST(ViewInvalidation, RectanglesAreClippedAndMovedIntoWindowCoordinates)
{
    ViewsRoot root;
    auto* parent = new UView(FTypes::Rect(100, 50, 200, 100));
    root.addView(parent);
    auto* child = new UView(FTypes::Rect(10, 10, 40, 40));
    parent->addView(child);
    root.invalid.clear();
    EXPECT_TRUE(child->invalidRect(FTypes::Rect(5, 5, 100, 100)));
    ASSERT_EQ(root.invalid.size(), 1u);
    EXPECT_TRUE(viewsRectIs(root.invalid[0], 115, 65, 140, 90));
    // Wholly outside: a zero-size rectangle still reaches the window.
    EXPECT_TRUE(child->invalidRect(FTypes::Rect(200, 200, 300, 300)));
    EXPECT_TRUE(root.invalid.back().isEmpty());
}

// Setting the state that already holds marks nothing. The list is emptied after the setup so that
// its size counts the setHilite calls alone.
TEST(ViewInvalidation, HiliteInvalidatesOnceAndOnlyOnChange)
{
    ViewsRoot root;
    auto* v = new UView(FTypes::Rect(10, 10, 30, 30));
    root.addView(v);
    root.invalid.clear();
    v->setHilite(false);
    EXPECT_TRUE(root.invalid.empty());
    v->setHilite(true);
    ASSERT_EQ(root.invalid.size(), 1u);
    EXPECT_TRUE(viewsRectIs(root.invalid[0], 10, 10, 30, 30));
    v->setHilite(true);
    EXPECT_EQ(root.invalid.size(), 1u);
}

// While the root defers updates, a redraw turns into an invalidation and still answers true. The
// rectangle arrives in window coordinates, moved by the view's origin of 10.
TEST(ViewInvalidation, RedrawWhileDeferredInvalidatesInstead)
{
    ViewsRoot root;
    root.deferred = true;
    auto* v = new UView(FTypes::Rect(10, 10, 30, 30));
    root.addView(v);
    root.invalid.clear();
    EXPECT_TRUE(v->redrawRect(FTypes::Rect(0, 0, 5, 5)));
    ASSERT_EQ(root.invalid.size(), 1u);
    EXPECT_TRUE(viewsRectIs(root.invalid[0], 10, 10, 15, 15));
}

// Five calls hold three real changes, and each marks the frame once. The marking has to go through
// the parent, since a view that has just been hidden is not visible and could not invalidate
// itself.
TEST(ViewInvalidation, ShowHideAndEnableInvalidateTheFrameInTheParent)
{
    ViewsRoot root;
    auto* v = new UView(FTypes::Rect(10, 10, 30, 30));
    root.addView(v);
    root.invalid.clear();
    v->hide();
    v->hide();
    v->show();
    v->setEnabled(false);
    v->setEnabled(false);
    ASSERT_EQ(root.invalid.size(), 3u);
    for (const FTypes::Rect& r : root.invalid)
        EXPECT_TRUE(viewsRectIs(r, 10, 10, 30, 30));
    EXPECT_FALSE(v->isEnabled());
}

// No view here has a scheme set and there is no window, so the question goes up to the parent and
// ends at the current scheme.
TEST(ViewScheme, RootAnswersTheCurrentSchemeAndItsWindowBackground)
{
    UView parent(FTypes::Rect(0, 0, 10, 10));
    auto* child = new UView(FTypes::Rect(0, 0, 5, 5));
    parent.addView(child);
    EXPECT_EQ(child->getScheme(), UScheme::getCurrent());
    // The addresses are compared: the background is the scheme's own brush, not an equal copy.
    EXPECT_EQ(child->getBackground(), &UScheme::getCurrent()->getBrush(17));
    uint32_t themeWindow = 0;
    // An ASSERT, because the comparison below would otherwise run against the initial 0 instead of
    // the theme's colour.
    ASSERT_TRUE(platform::theme::getBrushColor(15, themeWindow));
    EXPECT_TRUE(UScheme::getCurrent()->getColor(17).isEqual(UColor::fromRGB(themeWindow)));
    EXPECT_EQ(UScheme::getCurrent()->getMetric(6), 15);
}

// Chains a 200 by 100 bitmap, an offscreen drawing into it, a root using that as its device, and a
// view at (10, 10) with a border of 2. The view's content therefore starts at (12, 12) and
// measures 36 by 26, the numbers the tests below count from.
struct ViewsPortFixture : ::testing::Test
{
    void SetUp() override
    {
        bitmap = new UDIBitmap(UPoint(200, 100), 32);
        offscreen = new UOffscreen(bitmap);
        root = new ViewsRoot(FTypes::Rect(0, 0, 200, 100));
        root->setDrawDevice(offscreen);
        view = new ViewsBorderView(FTypes::Rect(10, 10, 50, 40), 2);
        root->addView(view);
    }
    // Users go before what they use: the root before its device, the device before its bitmap. The
    // view was handed to the root and is not released here.
    void TearDown() override
    {
        root->release();
        offscreen->release();
        bitmap->release();
    }
    UDIBitmap* bitmap = nullptr;
    UOffscreen* offscreen = nullptr;
    ViewsRoot* root = nullptr;
    UView* view = nullptr;
};

// A port starts in content coordinates, 10 + 2 = 12. Switching to the frame takes the border off,
// and a second switch must not take it off again. The visible rectangle follows: 40 by 30 for the
// frame, 36 by 26 for the content.
TEST_F(ViewsPortFixture, FrameCoordinatesDropTheBoundsOriginOnce)
{
    UDrawPort port(view);
    EXPECT_EQ(port.getTransform().tx, 12);
    EXPECT_EQ(port.getTransform().ty, 12);
    port.useFrameCoordinates();
    port.useFrameCoordinates();
    EXPECT_EQ(port.getTransform().tx, 10);
    EXPECT_TRUE(viewsRectIs(port.getVisibleRect(), 0, 0, 40, 30));
    port.useContentCoordinates();
    EXPECT_EQ(port.getTransform().tx, 12);
    EXPECT_TRUE(viewsRectIs(port.getVisibleRect(), 0, 0, 36, 26));
}

// The device holds the clip in its own coordinates, (12, 12, 48, 38), while the port reports the
// same area from its content origin. The inner block ends the port's life, which is what puts the
// earlier clip back.
TEST_F(ViewsPortFixture, ClipIsTheVisiblePartAndComesBackWhenThePortGoes)
{
    FTypes::Rect before;
    offscreen->getClipRect(before);
    {
        UDrawPort port(view);
        FTypes::Rect clip;
        offscreen->getClipRect(clip);
        EXPECT_TRUE(viewsRectIs(clip, 12, 12, 48, 38));
        port.getClipRect(clip);
        EXPECT_TRUE(viewsRectIs(clip, 0, 0, 36, 26));
        // A clip set by the caller can narrow the visible area but not widen it: -100 is cut at
        // the content origin, and 10 becomes 22 on the device.
        port.setClipRect(FTypes::Rect(-100, -100, 10, 10));
        offscreen->getClipRect(clip);
        EXPECT_TRUE(viewsRectIs(clip, 12, 12, 22, 22));
    }
    FTypes::Rect after;
    offscreen->getClipRect(after);
    EXPECT_EQ(after, before);
}

// The points are converted in place: 0 becomes 12 and 5 becomes 17, and a second call moves the
// moved values on to 24. A caller that draws the same lines twice has to fill its array again.
TEST_F(ViewsPortFixture, DrawLinesMapsTheCallersArrayEachTime)
{
    UDrawPort port(view);
    int32_t values[4] = { 0, 0, 5, 5 };
    port.drawLines(values, 4);
    EXPECT_EQ(values[0], 12);
    EXPECT_EQ(values[3], 17);
    port.drawLines(values, 4);
    EXPECT_EQ(values[0], 24);
}

TEST_F(ViewsPortFixture, FillAtContentOriginAndEraseKeepsTheBackgroundBrush)
{
    {
        UDrawPort port(view);
        port.setBrush(UBrush(UColor::fromRGB(0xFF0000)));
        // Aimed from device pixel 10 up to 13, but the clip starts at the content origin, so the
        // single pixel (12, 12) is filled.
        port.fillRect(FTypes::Rect(-2, -2, 1, 1));
        // Erasing leaves the background brush set on the device, so the red one set before is no
        // longer in force.
        port.eraseRect(FTypes::Rect(5, 5, 6, 6));
        EXPECT_TRUE(offscreen->getBrush().color.isEqual(root->getBackground()->color));
    }
    const uint32_t* px = reinterpret_cast<const uint32_t*>(bitmap->getPixels());
    // Row bytes divided by the 4 bytes of a 32-bit pixel, so that the index is row times stride
    // plus column.
    int32_t stride = UDIBitmap::getRowBytes(bitmap) / 4;
    EXPECT_EQ(px[10 * stride + 10], 0u); // the border is outside the visible content
    EXPECT_EQ(px[12 * stride + 12], 0xFFFF0000u);
    EXPECT_EQ(px[13 * stride + 13], 0u);
    // The upper byte is forced to opaque, since the scheme's colour contributes its lower 24 bits
    // alone.
    EXPECT_EQ(px[17 * stride + 17], 0xFF000000u | (UScheme::getCurrent()->getColor(17).getRGB() & 0xFFFFFF));
}

TEST_F(ViewsPortFixture, PortOfAViewWithNothingVisibleDrawsNothing)
{
    auto* away = new UView(FTypes::Rect(300, 300, 320, 320));
    root->addView(away);
    {
        UDrawPort port(away);
        port.setBrush(UBrush(UColor::fromRGB(0xFF0000)));
        // Moved by the view's origin of 300 this spans -100 to 700 and would cover the whole
        // bitmap; the empty visible area is what stops it.
        port.fillRect(FTypes::Rect(-400, -400, 400, 400));
    }
    const uint32_t* px = reinterpret_cast<const uint32_t*>(bitmap->getPixels());
    int32_t words = UDIBitmap::getRowBytes(bitmap) / 4 * 100;
    for (int32_t i = 0; i < words; i++)
        ASSERT_EQ(px[i], 0u);
}

// The view that owns the device adds nothing to the caller's offset, while a view below adds its
// way up to that owner, here 10 + 2. Each answered device carries a reference that the caller
// gives back.
TEST_F(ViewsPortFixture, OwnDeviceIsAnsweredWithTheOffsetUnchanged)
{
    FTypes::Point offset(3, 4);
    UDrawDevice* d = root->getDrawDevice(offset);
    EXPECT_EQ(d, offscreen);
    EXPECT_EQ(offset, FTypes::Point(3, 4));
    d->release();
    FTypes::Point o2;
    d = view->getDrawDevice(o2);
    EXPECT_EQ(o2, FTypes::Point(12, 12));
    d->release();
}

// An offscreen made for a view has no pixels of its own to draw into. The port draws on the
// window's device instead, confined to the rectangle (12, 12, 15, 15), and releases the offscreen,
// which is why the test does not.
TEST_F(ViewsPortFixture, ViewOffscreenDrawsOnTheWindowLimitedToItsRectangle)
{
    UOffscreen* limit = newViewOffscreen(view, FTypes::Rect(0, 0, 3, 3));
    EXPECT_TRUE(viewsRectIs(limit->getRect(), 12, 12, 15, 15));
    FTypes::Rect update(0, 0, 3, 3);
    FTypes::Rect before;
    offscreen->getClipRect(before);
    {
        UDrawPort port(view, limit, &update, 0);
        EXPECT_EQ(port.getDevice(), offscreen);
        port.setBrush(UBrush(UColor::fromRGB(0xFF0000)));
        port.fillRect(FTypes::Rect(0, 0, 30, 20));
    }
    EXPECT_EQ(UOffscreen::getLiveViewOffscreens(), 0);
    const uint32_t* px = reinterpret_cast<const uint32_t*>(bitmap->getPixels());
    int32_t stride = UDIBitmap::getRowBytes(bitmap) / 4;
    // The fill would reach column 42 and row 32 unconfined; pixel 14 is the last inside the
    // rectangle and 15 the first outside.
    EXPECT_EQ(px[14 * stride + 14], 0xFFFF0000u);
    EXPECT_EQ(px[15 * stride + 15], 0u);
    // The device is not left confined to the rectangle: a later port draws everywhere it may.
    FTypes::Rect after;
    offscreen->getClipRect(after);
    EXPECT_EQ(after, before);
    {
        UDrawPort port(view);
        port.setBrush(UBrush(UColor::fromRGB(0xFF0000)));
        port.fillRect(FTypes::Rect(0, 0, 30, 20));
    }
    EXPECT_EQ(px[15 * stride + 15], 0xFFFF0000u);
}

// Given an update rectangle, a bitmap offscreen becomes the port's device itself. The drawing
// keeps its window position, so the 2 by 2 fill covers pixels 12 and 13 and leaves 14 untouched,
// rather than starting at the target's corner.
TEST_F(ViewsPortFixture, UsableOffscreenWithAnUpdateIsDrawnIntoAtTheViewsWindowOrigin)
{
    auto* target = new UDIBitmap(UPoint(100, 100), 32);
    auto* into = new UOffscreen(target);
    FTypes::Rect update(0, 0, 10, 10);
    {
        UDrawPort port(view, into, &update, 0);
        EXPECT_EQ(port.getDevice(), into);
        port.setBrush(UBrush(UColor::fromRGB(0xFF0000)));
        port.fillRect(FTypes::Rect(0, 0, 2, 2));
    }
    const uint32_t* px = reinterpret_cast<const uint32_t*>(target->getPixels());
    int32_t stride = UDIBitmap::getRowBytes(target) / 4;
    EXPECT_EQ(px[12 * stride + 12], 0xFFFF0000u);
    EXPECT_EQ(px[14 * stride + 14], 0u);
    // Released last because px points into its memory.
    target->release();
}

// The count of living view offscreens is shared by all offscreens: with one alive the bitmap
// offscreen is usable, with two it is not, and it becomes usable again once the count falls.
TEST(ViewOffscreen, OnlyBitmapOffscreensAreUsableAndOnlyWhileAtMostOneViewOffscreenLives)
{
    auto* bitmap = new UDIBitmap(UPoint(10, 10), 32);
    auto* bitmapScreen = new UOffscreen(bitmap);
    ViewsRoot root;
    auto* v = new UView(FTypes::Rect(10, 20, 30, 40));
    root.addView(v);
    auto* first = new UOffscreen(v, FTypes::Rect(10, 20, 15, 25));
    EXPECT_FALSE(first->isUsable());
    EXPECT_TRUE(bitmapScreen->isUsable());
    auto* second = new UOffscreen(v, FTypes::Rect(10, 20, 15, 25));
    EXPECT_EQ(UOffscreen::getLiveViewOffscreens(), 2);
    EXPECT_FALSE(bitmapScreen->isUsable());
    // The view holds the first one as its device, without a reference of its own.
    v->setDrawDevice(first);
    first->release();
    second->release(); // another one is alive: the view keeps its device
    FTypes::Point o;
    UDrawDevice* d = v->getDrawDevice(o);
    EXPECT_EQ(d, first);
    d->release();
    EXPECT_TRUE(bitmapScreen->isUsable());
    // Handing the offscreen to a port that cannot draw into it releases it: the view forgets it.
    UDrawPort* port = new UDrawPort(v, first, nullptr, 0);
    delete port;
    EXPECT_EQ(UOffscreen::getLiveViewOffscreens(), 0);
    // Neither the view nor the root has a device any more, so the search upwards ends in null.
    d = v->getDrawDevice(o);
    EXPECT_EQ(d, nullptr);
    bitmapScreen->release();
    bitmap->release();
}

} // namespace
