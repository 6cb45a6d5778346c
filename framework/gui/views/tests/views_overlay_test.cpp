/*
 * Checks, on a platform backend that keeps windows as pixel buffers in memory, how temporary
 * drawings behave over a view: transparent overlay windows, overlay drawing in its three modes,
 * sprites and rubber bands. The fixture installs the backend, opens an owner window at a known
 * place and reads pixels and window records back, so a test can compare what was painted with
 * computed coordinates. Most expectations hinge on one conversion: a point in the view, plus the
 * view's position in its window, gives the point on the overlay. Windows must go before the
 * backend does, and a drawing port is released before its result is read.
 */
#include "framework/core/fdependencies.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/urubberband.h"
#include "framework/gui/views/usprite.h"
#include "framework/gui/views/utransparentwindow.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/headless.h"
#include "views_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Fills its content with one colour and logs what is invalidated in it.
class OverlayPaintView : public UView
{
public:
    OverlayPaintView(const FTypes::Rect& frame, uint32_t rgb)
        : UView(frame, "paint")
        , rgb(rgb)
    {
    }
    bool draw(const FTypes::Rect&) override
    {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor::fromRGB(rgb)));
        port.fillRect(getClientRect());
        return true;
    }
    // The rectangle is logged in view coordinates before the base class acts on it, so a test can
    // tell an erase done by invalidating from one done by painting again.
    bool invalidRect(const FTypes::Rect& r) override
    {
        invalid.push_back(r);
        return UView::invalidRect(r);
    }
    uint32_t rgb;
    std::vector<FTypes::Rect> invalid;
};

// Fixture that owns the platform backend and the owner windows of one test. Overlays, sprites and
// bands made by a test aren't tracked here, so the test has to release them itself.
class OverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        // The raw pointer is taken before the move, because ownership passes to the platform layer
        // on the next line and the unique_ptr is empty afterwards.
        headless = owned.get();
        platform::ui::setBackend(std::move(owned));
    }
    void TearDown() override
    {
        // Windows are released while the backend that made their platform windows is still
        // installed. Once the backend is replaced by null, the headless pointer must not be used
        // any more.
        for (UWindow* w : windows)
            w->release();
        platform::ui::setBackend(nullptr);
    }
    // A shown window at (100, 80) with a paint view, drawn once.
    UWindow* open(OverlayPaintView*& view, const FTypes::Rect& viewFrame = FTypes::Rect(50, 40, 250, 190))
    {
        // The frame is in screen coordinates: 500 - 100 = 400 wide and 380 - 80 = 300 high. Tests
        // rely on this 400 x 300 size when they index pixels and request a full draw.
        auto* w = new UWindow(FTypes::Rect(100, 80, 500, 380), "owner", 0);
        w->createPlatformWindow();
        view = new OverlayPaintView(viewFrame, 0x2040C0);
        w->addView(view);
        w->show();
        // One full draw fills the pixel buffer before the test starts, so that a "before" snapshot
        // holds the painted view rather than an empty window.
        w->drawEvent(FTypes::Rect(0, 0, 400, 300));
        windows.push_back(w);
        return w;
    }
    // Presents pending drawing first, then copies the pixels out of the backend's record. Without
    // the present, a drawing made through a port just before might not be in the copy.
    std::vector<uint32_t> pixelsOf(UWindow* w)
    {
        w->presentImmediateDrawing();
        platform::ui::HeadlessBackend::WindowRecord r;
        headless->getWindowRecord(w->getPlatformWindow(), r);
        return r.pixels;
    }
    // Reads the record without presenting anything, for tests that look at the window's
    // description, frame or shown state and not at its pixels.
    platform::ui::HeadlessBackend::WindowRecord recordOf(UWindow* w)
    {
        platform::ui::HeadlessBackend::WindowRecord r;
        headless->getWindowRecord(w->getPlatformWindow(), r);
        return r;
    }
    // Pixels with any alpha within the rectangle (window coordinates of the overlay).
    int32_t paintedIn(UWindow* overlay, const FTypes::Rect& r)
    {
        std::vector<uint32_t> p = pixelsOf(overlay);
        // The frame's width doubles as the row length of the pixel array, so pixel (x, y) is at y
        // * width + x. The rectangle has to lie inside the overlay, as the loops don't clip it.
        int32_t width = overlay->getFrame().getWidth(), count = 0;
        // Right and bottom are exclusive: (60, 50, 70, 60) visits 10 x 10 pixels. A pixel counts
        // when its top byte, the alpha, isn't zero.
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                if (p[size_t(y) * size_t(width) + size_t(x)] >> 24)
                    ++count;
        return count;
    }
    int32_t paintedAll(UWindow* overlay)
    {
        return paintedIn(overlay, FTypes::Rect(0, 0, overlay->getFrame().getWidth(), overlay->getFrame().getHeight()));
    }

    platform::ui::HeadlessBackend* headless = nullptr;
    // Holds one reference for each window made by open(), given back in TearDown. A test therefore
    // must not release the window itself.
    std::vector<UWindow*> windows;
};

TEST_F(OverlayTest, OverlayOverAViewIsABorderlessLayerOverItsWindow)
{
    OverlayPaintView* view = nullptr;
    UWindow* w = open(view);
    auto* o = new UTransparentWindow(view, 0);
    // The overlay's frame is in screen coordinates: the window's origin (100, 80) plus the view's
    // (50, 40, 250, 190) gives (150, 120, 350, 270).
    EXPECT_TRUE(viewsRectIs(o->getFrame(), 150, 120, 350, 270));
    auto r = recordOf(o);
    EXPECT_EQ(r.desc.kind, platform::ui::WindowKind::overlay);
    EXPECT_TRUE(r.desc.flags & platform::ui::kNoFocus);
    EXPECT_EQ(r.desc.parent, w->getPlatformWindow());
    // The window has no overlay group while its overlay is merely constructed; showing the overlay
    // creates it. That's why the same query is made on both sides of show().
    EXPECT_EQ(UTransparentWindow::getOverlayGroup(w), 0u);
    o->show();
    EXPECT_TRUE(recordOf(o).shown);
    EXPECT_NE(UTransparentWindow::getOverlayGroup(w), 0u);
    EXPECT_EQ(o->getGroup(), UTransparentWindow::getOverlayGroup(w));
    EXPECT_NE(headless->getFocusWindow(), o->getPlatformWindow()) << "an overlay is never activated";
    o->release();
}

TEST_F(OverlayTest, MinimizingTheOwnerTakesItsOverlaysOffTheScreenUntilRestored)
{
    OverlayPaintView* view = nullptr;
    UWindow* w = open(view);
    auto* o = new UTransparentWindow(view, 0);
    o->show();
    // Two states are kept apart here: the platform window is taken off the screen, while the
    // overlay's own visible flag stays set. That flag is what lets the restore bring the overlay
    // back without another show().
    w->setMinimizedState(true);
    EXPECT_FALSE(recordOf(o).shown);
    EXPECT_TRUE(o->isVisible()) << "still shown for the toolkit";
    w->setMinimizedState(false);
    EXPECT_TRUE(recordOf(o).shown);
    o->release();
}

TEST_F(OverlayTest, TransparentWindowWithoutOverlayFlagIsAnOrdinaryFocusableWindow)
{
    auto* plain = new UTransparentWindow(FTypes::Rect(10, 10, 60, 60), 0, 0);
    // Differs from the window above just in the last argument. The 1 turns it into an overlay that
    // takes no focus; with 0 it's a normal window even though the class is the same.
    auto* overlay = new UTransparentWindow(FTypes::Rect(10, 10, 60, 60), 0, 1);
    EXPECT_FALSE(recordOf(plain).desc.flags & platform::ui::kNoFocus);
    EXPECT_NE(recordOf(plain).desc.kind, platform::ui::WindowKind::overlay);
    EXPECT_TRUE(recordOf(overlay).desc.flags & platform::ui::kNoFocus);
    EXPECT_EQ(recordOf(overlay).desc.kind, platform::ui::WindowKind::overlay);
    plain->release();
    overlay->release();
}

TEST_F(OverlayTest, OverlaysOfOneWindowShareOneGroupUntilTheLastGoes)
{
    OverlayPaintView* view = nullptr;
    UWindow* w = open(view);
    // A second view in the same window gives the second overlay a different view to follow, which
    // shows that the group belongs to the window and not to the view.
    auto* second = new OverlayPaintView(FTypes::Rect(0, 0, 20, 20), 0);
    w->addView(second);
    auto* a = new UTransparentWindow(view, 0);
    auto* b = new UTransparentWindow(second, 0);
    a->show();
    b->show();
    EXPECT_EQ(a->getGroup(), b->getGroup());
    EXPECT_EQ(UTransparentWindow::getOverlayCount(w), 2);
    a->release();
    // Releasing one of two overlays lowers the count but must leave the group alone, since the
    // other still uses it. The group goes back to 0 with the last one.
    EXPECT_EQ(UTransparentWindow::getOverlayCount(w), 1);
    EXPECT_EQ(UTransparentWindow::getOverlayGroup(w), b->getGroup());
    b->release();
    EXPECT_EQ(UTransparentWindow::getOverlayGroup(w), 0u);
}

TEST_F(OverlayTest, OverlayOverAHalfHiddenViewCoversOnlyTheVisibleHalfAndGrowsOnTheSizeCheck)
{
    OverlayPaintView* clipper = nullptr;
    UWindow* w = open(clipper, FTypes::Rect(0, 0, 100, 100));
    // The inner view starts 50 pixels left of its parent, so x from 0 to 50 is what remains
    // visible. With the window at (100, 80) the overlay covers (100, 80, 150, 180).
    auto* inner = new OverlayPaintView(FTypes::Rect(-50, 0, 50, 100), 0xFF0000);
    clipper->addView(inner);
    auto* o = new UTransparentWindow(inner, 0);
    o->show();
    EXPECT_TRUE(viewsRectIs(o->getFrame(), 100, 80, 150, 180));
    // Moved 30 pixels to the right, the inner view now shows x from 0 to 80 inside the clipper, so
    // the overlay's right edge goes from 150 to 180.
    inner->setFrame(FTypes::Rect(-20, 0, 80, 100), false);
    // The layout change is reported by a direct call, so the new size can be checked at once
    // without depending on when a notification would arrive.
    o->update(inner, UView::kLayoutChanged);
    EXPECT_TRUE(viewsRectIs(o->getFrame(), 100, 80, 180, 180));
    auto r = recordOf(o);
    EXPECT_EQ(r.frame.width, 80);
    // The check posted for later finds nothing more to change.
    ASSERT_NE(gMessenger, nullptr);
    // Delivers what was posted in the meantime. The frame must come out the same, so a repeated
    // size check may not add the change a second time.
    gMessenger->deliverPosted();
    EXPECT_TRUE(viewsRectIs(o->getFrame(), 100, 80, 180, 180));
    o->release();
    (void)w;
}

TEST_F(OverlayTest, OverlayOutlivingItsViewFollowsNothing)
{
    OverlayPaintView* view = nullptr;
    UWindow* w = open(view);
    auto* o = new UTransparentWindow(view, 0);
    o->show();
    w->removeView(view);
    // removeView() leaves a reference with the caller, and this gives it back. The overlay is
    // still alive at this point and has to have dropped its pointer to the view.
    view->release();
    EXPECT_EQ(o->getFollowedView(), nullptr);
    // With no view to follow, the frame update has to be a harmless no-op instead of reaching for
    // the released view.
    o->updateFrame(true);
    o->release();
    EXPECT_EQ(UTransparentWindow::getOverlayGroup(w), 0u);
}

TEST_F(OverlayTest, ClearingErasesTheJoinedDirtyRectOnceAndEmptiesIt)
{
    OverlayPaintView* view = nullptr;
    open(view);
    // In this mode the drawing is erased by invalidating the view, which is why the view's log of
    // invalid rectangles can serve as the measure.
    UOverlayDrawing drawing(UOverlayDrawing::kInvertInvalidate);
    UDrawPort* port = drawing.getPort(view);
    drawing.frameRect(port, FTypes::Rect(10, 10, 20, 20));
    drawing.frameRect(port, FTypes::Rect(30, 30, 40, 40));
    port->release();
    // The two frames are joined into one bounding rectangle: (10, 10, 20, 20) and (30, 30, 40, 40)
    // give (10, 10, 40, 40), including the gap between them.
    EXPECT_TRUE(viewsRectIs(drawing.getDirtyRect(), 10, 10, 40, 40));
    // Drops what was logged while the window was opened and the frames were drawn, so that the
    // count of 1 below stands for the clear alone.
    view->invalid.clear();
    drawing.clear(view, false);
    ASSERT_EQ(view->invalid.size(), 1u);
    EXPECT_TRUE(viewsRectIs(view->invalid[0], 10, 10, 40, 40));
    EXPECT_TRUE(drawing.getDirtyRect().isEmpty());
    drawing.clear(view, false);
    EXPECT_EQ(view->invalid.size(), 1u) << "a second clear erases nothing";
}

TEST_F(OverlayTest, OverlayModePaintsOnTheOverlayAndClearsItAgain)
{
    OverlayPaintView* view = nullptr;
    UWindow* w = open(view);
    // The owner's pixels are kept before the drawing starts. Comparing them later proves that the
    // paint went to the overlay and not into the view.
    std::vector<uint32_t> before = pixelsOf(w);
    UOverlayDrawing drawing;
    UDrawPort* port = drawing.getPort(view);
    ASSERT_NE(port, nullptr);
    UTransparentWindow* overlay = drawing.getOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FLOAT_EQ(overlay->getOpacity(), 0.9f);
    drawing.frameRect(port, FTypes::Rect(10, 10, 20, 20));
    drawing.drawMarker(port, FTypes::Rect(30, 30, 32, 40));
    port->release();
    // Overlay coordinates: the view lies at (50, 40) in its window.
    EXPECT_TRUE(viewsRectIs(drawing.getDirtyRect(), 60, 50, 83, 80));
    EXPECT_GT(paintedIn(overlay, FTypes::Rect(60, 50, 70, 60)), 0);
    EXPECT_GT(paintedIn(overlay, FTypes::Rect(79, 70, 83, 80)), 0);
    EXPECT_EQ(pixelsOf(w), before) << "the view's own pixels stay untouched";
    drawing.clear(view, true);
    EXPECT_EQ(paintedAll(overlay), 0);
    EXPECT_TRUE(drawing.getDirtyRect().isEmpty());
}

// The window's device as a view's ports see it, logging what they invert.
class InvertLogDevice : public UPhysicalDrawDevice
{
public:
    // Copies the given device and keeps a reference to the caller's list. The list must outlive
    // the device, which holds here because it's a member of the view being drawn.
    InvertLogDevice(const UPhysicalDrawDevice& d, std::vector<FTypes::Rect>& log)
        : UPhysicalDrawDevice(d)
        , log(log)
    {
    }
    // Logs the rectangle as it reaches the device, so the entries are in window coordinates, and
    // then really inverts it so that the pixels still change.
    void invertRect(const FTypes::Rect& r) override
    {
        log.push_back(r);
        UPhysicalDrawDevice::invertRect(r);
    }
    std::vector<FTypes::Rect>& log;
};

// Puts the logging device between a view and its ports. Switching it on late keeps normal painting
// out of the log.
class InvertLogView : public OverlayPaintView
{
public:
    using OverlayPaintView::OverlayPaintView;
    // Asks the base for the device, which also sets the offset, and wraps it when logging is on. A
    // device of another kind, or none, is passed on unchanged.
    UDrawDevice* getDrawDevice(FTypes::Point& offset) override
    {
        UDrawDevice* d = UView::getDrawDevice(offset);
        auto* physical = d ? cmCast<UPhysicalDrawDevice>(d) : nullptr;
        if (!physical || !logging)
            return d;
        auto* logged = new InvertLogDevice(*physical, inverted);
        // The wrapper is a copy with its own reference, so the one obtained from the base is given
        // back here; otherwise each port would leak a device.
        d->release();
        return logged;
    }
    bool logging = false;
    std::vector<FTypes::Rect> inverted;
};

TEST_F(OverlayTest, InvertModeInvertsTheSameRectAgainToClearAndLeavesTheView)
{
    OverlayPaintView* ground = nullptr;
    UWindow* w = open(ground);
    auto* view = new InvertLogView(FTypes::Rect(20, 30, 220, 180), 0x30A050);
    w->addView(view);
    w->drawEvent(FTypes::Rect(0, 0, 400, 300));
    std::vector<uint32_t> before = pixelsOf(w);
    // Must be set before getPort(), as the port takes its device when it's made. A port obtained
    // earlier would invert without being logged.
    view->logging = true;
    UOverlayDrawing drawing(UOverlayDrawing::kInvert);
    UDrawPort* port = drawing.getPort(view);
    drawing.frameRect(port, FTypes::Rect(10, 10, 60, 40));
    drawing.drawMarker(port, FTypes::Rect(70, 10, 72, 40));
    port->release();
    // The dirty rectangle stays in view coordinates in this mode, unlike overlay mode, where it's
    // in the overlay's. The marker adds no border here either: its right edge is exactly 72.
    EXPECT_TRUE(viewsRectIs(drawing.getDirtyRect(), 10, 10, 72, 40)) << "view coordinates";
    drawing.clear(view, true);
    // The view lies at (20, 30) in its window.
    ASSERT_EQ(view->inverted.size(), 3u);
    EXPECT_TRUE(viewsRectIs(view->inverted[0], 30, 40, 80, 70));
    EXPECT_TRUE(viewsRectIs(view->inverted[1], 90, 40, 92, 70));
    EXPECT_TRUE(viewsRectIs(view->inverted[2], 30, 40, 92, 70)) << "the dirty rect, where it was painted";
    EXPECT_TRUE(view->invalid.empty()) << "inverting again needs no redraw";
    view->logging = false;
    EXPECT_EQ(pixelsOf(w), before);
    EXPECT_EQ(drawing.getOverlayWindow(), nullptr) << "inverting needs no overlay";
}

TEST_F(OverlayTest, LabelBoxLiesBelowAndRightOfThePoint)
{
    OverlayPaintView* view = nullptr;
    open(view);
    UOverlayDrawing drawing(UOverlayDrawing::kInvertInvalidate);
    UDrawPort* port = drawing.getPort(view);
    drawing.drawLabel(port, "Label", FTypes::Point(100, 50));
    FTypes::Rect extent;
    // The text is measured on the port that drew it, so both use the same font, and it has to
    // happen before the port is released.
    port->getStringExtent("Label", extent);
    port->release();
    int32_t w = extent.getWidth(), h = extent.getHeight();
    // Guards against a text of no width, with which the position check would say nothing about how
    // the box follows the text.
    ASSERT_GT(w, 0);
    // For a 40 x 12 text this is (115, 64, 165, 76).
    EXPECT_TRUE(viewsRectIs(drawing.getDirtyRect(), 115, 50 + h + 2, 115 + w + 10, 50 + 2 * h + 2));
}

TEST_F(OverlayTest, CompositingBlendsShownOverlaysOverTheOwnerPixels)
{
    OverlayPaintView* view = nullptr;
    UWindow* w = open(view);
    UOverlayDrawing drawing;
    UDrawPort* port = drawing.getPort(view);
    port->setBrush(UBrush(UColor::fromRGB(0xFFFFFF)));
    port->fillRect(FTypes::Rect(0, 0, 10, 10));
    port->release();
    std::vector<uint32_t> p = pixelsOf(w);
    // Index 45 * 400 + 55 is window point (55, 45), which is (5, 5) in the view at (50, 40) and so
    // inside the white 10 x 10 square.
    uint32_t under = p[size_t(45) * 400 + 55];
    // Blends into the copied pixels in p, with 400 * 4 bytes to a row. The window's own buffer
    // isn't touched, so it can be read again below as the reference for a point outside the paint.
    UTransparentWindow::compositeOverlays(w, reinterpret_cast<uint8_t*>(p.data()), 400, 300, 400 * 4);
    uint32_t over = p[size_t(45) * 400 + 55];
    EXPECT_NE(over, under);
    EXPECT_GT(over & 0xFF, under & 0xFF) << "white at 0.9 opacity brightens the blue view's red channel";
    EXPECT_EQ(p[size_t(45) * 400 + 75], pixelsOf(w)[size_t(45) * 400 + 75]) << "outside the paint";
}

// ---- Sprites ----

int32_t gSpriteDraws = 0;

// Draw callback for the sprites. It's a plain function without state of its own, so it counts its
// calls in a global, and a test that reads the counter resets it first.
void overlayTestSpriteDraw(UDrawPort* port, USprite* sprite)
{
    ++gSpriteDraws;
    port->setBrush(UBrush(0));
    port->fillRect(sprite->getRect());
}

TEST_F(OverlayTest, SpriteKeepsItsHotSpotOnTheTrackedPoint)
{
    OverlayPaintView* view = nullptr;
    open(view);
    // The hot spot is stored relative to the sprite's corner: the point (11, 30) minus (10, 10) is
    // (1, 20).
    USprite sprite(view, FTypes::Rect(10, 10, 12, 50), 0, overlayTestSpriteDraw, FTypes::Point(11, 30), nullptr);
    EXPECT_EQ(FTypes::Point(sprite.getHotSpot()), FTypes::Point(1, 20));
    ASSERT_NE(sprite.getOverlay(), nullptr);
    EXPECT_TRUE(sprite.getOverlay()->isVisible());
    gSpriteDraws = 0;
    sprite.moveTo(nullptr, FTypes::Point(40, 30));
    // The new corner is the tracked point minus the hot spot, (40, 30) - (1, 20) = (39, 10), and
    // the size of 2 x 40 is kept.
    EXPECT_TRUE(viewsRectIs(sprite.getRect(), 39, 10, 41, 50));
    EXPECT_EQ(gSpriteDraws, 0) << "a hidden sprite moves without drawing";
    sprite.show(nullptr, nullptr);
    EXPECT_EQ(gSpriteDraws, 1);
    // The view lies at (50, 40) in the window the overlay covers.
    EXPECT_GT(paintedIn(sprite.getOverlay(), FTypes::Rect(89, 50, 91, 90)), 0);
    sprite.moveTo(nullptr, FTypes::Point(40, 30));
    EXPECT_EQ(gSpriteDraws, 1) << "the same point draws nothing";
    // Moves a shown sprite, which takes an erase at the old place and one draw at the new. The new
    // rectangle is (59, 10, 61, 50), clear of the old one, so leftover pixels there would be
    // noticed.
    sprite.moveTo(nullptr, FTypes::Point(60, 30));
    EXPECT_EQ(gSpriteDraws, 2);
    EXPECT_EQ(paintedIn(sprite.getOverlay(), FTypes::Rect(89, 50, 91, 90)), 0) << "the old place was cleared";
    sprite.hide(nullptr);
    EXPECT_FALSE(sprite.isShown());
}

TEST_F(OverlayTest, SpriteCopySharesTheOverlay)
{
    OverlayPaintView* view = nullptr;
    open(view);
    auto* sprite = new USprite(view, FTypes::Rect(0, 0, 4, 4), 7, overlayTestSpriteDraw, FTypes::Point(), nullptr);
    USprite* copy = sprite->clone();
    EXPECT_EQ(copy->getOverlay(), sprite->getOverlay());
    EXPECT_EQ(copy->getOwnerValue(), 7);
    // The original goes first on purpose: the overlay must stay visible because the copy still
    // holds it.
    sprite->release();
    EXPECT_TRUE(copy->getOverlay()->isVisible());
    copy->release();
}

// ---- Rubber bands ----

struct BandCase
{
    const char* name;
    FTypes::Rect start;
    FTypes::Point grab;
    int16_t mode;
    FTypes::Rect limits;
    FTypes::Point to;
    FTypes::Rect expected;
    int16_t expectedMode;
};

TEST(RubberBand, TrackingFollowsTheModeBits)
{
    // Limits far outside any coordinate used in the table, so that these cases run as if
    // unbounded.
    const FTypes::Rect none(-URubberBand::kNoLimit, -URubberBand::kNoLimit, URubberBand::kNoLimit,
                            URubberBand::kNoLimit);
    // In the first case the mouse goes left of the start, 10 to 4, so the edges swap and the mode
    // comes back with kLeft. Without kFlip the right edge stops at 10. The moved box would reach
    // (85, 40, 105, 60), and is pushed back by 5 to end at 100. The line keeps its end points
    // unsorted, so its bottom of 2 lies above its top of 6. The last case takes its right edge to
    // the limit of 40.
    const BandCase cases[] = {
        { "selection flips past its start", FTypes::Rect(10, 10, 10, 10), FTypes::Point(10, 10),
          URubberBand::kSelection, none, FTypes::Point(4, 20), FTypes::Rect(4, 10, 10, 20),
          int16_t(URubberBand::kLeft | URubberBand::kBottom | URubberBand::kFlip) },
        { "without flipping the edge stops", FTypes::Rect(10, 10, 10, 10), FTypes::Point(10, 10),
          int16_t(URubberBand::kRight | URubberBand::kBottom), none, FTypes::Point(4, 20),
          FTypes::Rect(10, 10, 10, 20), int16_t(URubberBand::kRight | URubberBand::kBottom) },
        { "move stays within the limits", FTypes::Rect(40, 40, 60, 60), FTypes::Point(50, 50), URubberBand::kMove,
          FTypes::Rect(0, 0, 100, 100), FTypes::Point(95, 50), FTypes::Rect(80, 40, 100, 60), URubberBand::kMove },
        { "line ends at the mouse", FTypes::Rect(5, 6, 5, 6), FTypes::Point(5, 6), URubberBand::kLine, none,
          FTypes::Point(30, 2), FTypes::Rect(5, 6, 30, 2), URubberBand::kLine },
        { "a resized edge is clipped to the limits", FTypes::Rect(10, 10, 50, 50), FTypes::Point(), URubberBand::kRight,
          FTypes::Rect(0, 0, 40, 100), FTypes::Point(70, 0), FTypes::Rect(10, 10, 40, 50), URubberBand::kRight },
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A band without a view needs no window or overlay, so this test does its tracking as pure
        // arithmetic and runs without the fixture.
        auto* band = new URubberBand(nullptr, c.start, c.grab, c.mode);
        band->setLimits(c.limits);
        band->track(c.to);
        FTypes::Rect r;
        band->getRect(r);
        EXPECT_TRUE(viewsRectIs(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom));
        EXPECT_EQ(band->getMode(), c.expectedMode);
        band->release();
    }
}

TEST_F(OverlayTest, BandsOverOneWindowShareOneOverlay)
{
    OverlayPaintView* view = nullptr;
    open(view);
    // The connection list is shared by the whole process, so the test compares against the count
    // found at its start.
    int32_t before = URubberBand::getConnectionCount();
    auto* a = new URubberBand(view, FTypes::Rect(10, 10, 10, 10), FTypes::Point(10, 10), URubberBand::kSelection);
    auto* b = new URubberBand(view, FTypes::Rect(20, 20, 20, 20), FTypes::Point(20, 20), URubberBand::kSelection);
    ASSERT_NE(a->getOverlay(), nullptr);
    EXPECT_EQ(a->getOverlay(), b->getOverlay());
    EXPECT_EQ(URubberBand::getConnectionCount(), before + 1);
    TransWindowConnection* record = URubberBand::findConnection(view->getWindow());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isKindOf("TransWindowConnection"));
    EXPECT_STREQ(record->getClassName(), "TransWindowConnection");
    EXPECT_EQ(record->overlay, a->getOverlay());
    // The clone copies both pointers, root view and overlay. The type is asserted before the casts
    // below, since clone() returns just the base class.
    CmObject* copy = record->clone();
    ASSERT_TRUE(copy->isTypeOf("TransWindowConnection"));
    EXPECT_EQ(static_cast<TransWindowConnection*>(copy)->rootView, static_cast<UView*>(view->getWindow()));
    EXPECT_EQ(static_cast<TransWindowConnection*>(copy)->overlay, a->getOverlay());
    copy->release();
    a->release();
    // The connection is counted by its users: it survives the first band's release and disappears
    // with the second, after which the window can no longer be found.
    EXPECT_EQ(URubberBand::getConnectionCount(), before + 1);
    b->release();
    EXPECT_EQ(URubberBand::getConnectionCount(), before);
    EXPECT_EQ(URubberBand::findConnection(view->getWindow()), nullptr);
}

TEST_F(OverlayTest, BandDrawsOnTheOverlayOnlyAndHidesAgain)
{
    OverlayPaintView* view = nullptr;
    UWindow* w = open(view);
    std::vector<uint32_t> before = pixelsOf(w);
    auto* band = new URubberBand(view, FTypes::Rect(10, 10, 10, 10), FTypes::Point(10, 10), URubberBand::kSelection);
    band->track(FTypes::Point(60, 50));
    EXPECT_TRUE(band->isDrawn());
    UTransparentWindow* overlay = band->getOverlay();
    // The view's (10, 10, 60, 50) is the window's (60, 50, 110, 90).
    EXPECT_GT(paintedIn(overlay, FTypes::Rect(60, 50, 110, 90)), 0);
    // The area ends one pixel short of the band's corner at (60, 50), leaving room for an outline
    // drawn just outside the rectangle.
    EXPECT_EQ(paintedIn(overlay, FTypes::Rect(0, 0, 59, 49)), 0);
    EXPECT_EQ(pixelsOf(w), before);
    band->track(FTypes::Point(60, 50));
    EXPECT_TRUE(band->isDrawn()) << "the same point again changes nothing";
    band->hide();
    EXPECT_FALSE(band->isDrawn());
    EXPECT_EQ(paintedAll(overlay), 0);
    band->release();
}

TEST_F(OverlayTest, ScrollingClearsTheWholeOverlayAtTheNextDrawing)
{
    OverlayPaintView* view = nullptr;
    UWindow* w = open(view);
    // Content of 600 x 600 in a scroll view of 200 x 150 leaves room to scroll in both directions.
    auto* content = new OverlayPaintView(FTypes::Rect(0, 0, 600, 600), 0x808080);
    auto* scroll = new UScrollView(FTypes::Rect(10, 10, 210, 160), UScrollView::kHorizontalBar | UScrollView::kVerticalBar,
                                   content);
    w->addView(scroll);
    auto* band = new URubberBand(content, FTypes::Rect(5, 5, 5, 5), FTypes::Point(5, 5), URubberBand::kSelection);
    band->track(FTypes::Point(40, 40));
    UTransparentWindow* overlay = band->getOverlay();
    // A stray mark far from the band, as a drawing before the scroll would leave.
    {
        UDrawPort port(overlay);
        port.setBrush(UBrush(0));
        // The mark lies outside the band and outside the scroll view, so erasing the band alone
        // can't remove it. It stays after the first track and is gone after the one that follows
        // the scroll.
        port.fillRect(FTypes::Rect(300, 250, 310, 260));
    }
    band->track(FTypes::Point(50, 50));
    EXPECT_GT(paintedIn(overlay, FTypes::Rect(300, 250, 310, 260)), 0) << "no scroll: only the band's area is erased";
    scroll->getVScrollValue()->setValue(20);
    // The scroll value may reach its dependents late. Flushing makes the scroll take effect before
    // the next track, which is the call expected to clear the overlay.
    if (gDependencies)
        gDependencies->flushDeferred(nullptr);
    band->track(FTypes::Point(60, 60));
    EXPECT_EQ(paintedIn(overlay, FTypes::Rect(300, 250, 310, 260)), 0) << "the scroll cleared the whole overlay";
    band->hide();
    band->release();
}

TEST_F(OverlayTest, DesktopBandDrawsOverAllDisplaysInGlobalCoordinates)
{
    // Each rectangle is x, y, width, height. The second display spans x 640 to 960 and y -100 to
    // 140, so together they cover (0, -100, 960, 480). The displays are set before the band is
    // made because its overlay is sized from them.
    headless->setDisplays({ { { 0, 0, 640, 480 }, { 0, 0, 640, 480 } },
                            { { 640, -100, 320, 240 }, { 640, -100, 320, 240 } } });
    auto* band = new URubberBand(FTypes::Rect(700, 20, 700, 20), FTypes::Point(700, 20), URubberBand::kSelection);
    UTransparentWindow* overlay = band->getOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(viewsRectIs(overlay->getFrame(), 0, -100, 960, 480));
    auto r = recordOf(overlay);
    EXPECT_EQ(r.desc.kind, platform::ui::WindowKind::overlay);
    EXPECT_EQ(r.desc.parent, 0u);
    band->track(FTypes::Point(740, 60));
    EXPECT_TRUE(band->isDrawn());
    EXPECT_TRUE(overlay->isVisible());
    // Global (700, 20, 740, 60) lies at (700, 120, 740, 160) on the overlay.
    EXPECT_GT(paintedIn(overlay, FTypes::Rect(700, 120, 740, 160)), 0);
    // Equal counts mean that nothing was painted beyond one pixel around the band, since the left
    // side counts the whole overlay.
    EXPECT_EQ(paintedAll(overlay), paintedIn(overlay, FTypes::Rect(699, 119, 741, 161)));
    band->hide();
    EXPECT_EQ(paintedAll(overlay), 0);
    EXPECT_EQ(URubberBand::getConnectionCount(), 0) << "a desktop band shares no window's overlay";
    band->release();

    // Grabbed 10 pixels in from its corner, the box keeps that distance: (300, 200) - (10, 10)
    // gives (290, 190), and the size stays 20 x 20.
    auto* moving = new URubberBand(FTypes::Rect(100, 100, 120, 120), FTypes::Point(110, 110), URubberBand::kMove);
    moving->track(FTypes::Point(300, 200));
    FTypes::Rect moved;
    moving->getRect(moved);
    EXPECT_TRUE(viewsRectIs(moved, 290, 190, 310, 210)) << "the grab offset is kept";
    moving->hide();
    moving->release();
}

} // namespace
