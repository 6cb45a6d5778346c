/*
 * Checks when drawing done outside a draw event reaches a window's surface, when it is presented,
 * and how long the screen that drew it lives. Each test opens windows on a headless backend, which
 * records the pixels, the number of presents and the last presented area. Changing the view's
 * colour and calling redraw() tells fresh pixels from old ones. While the idle pass is on, redraws
 * keep one screen for each window in a shared list, which stays until releaseIdleScreens(). That
 * list and the backend are global, so the fixture resets both after a test.
 */
#include "framework/gui/draw/uoffscreen.h"
#include "platform/theme/theme.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uwindow.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class ScreenTestWindow : public UWindow
{
public:
    // The platform window is made at once, because the headless records and the surface are looked
    // up through getPlatformWindow().
    ScreenTestWindow(const FTypes::Rect& frame, uint32_t style)
        : UWindow(frame, nullptr, style)
    {
        createPlatformWindow();
    }
    using UWindow::getScreen;
};

// Fills its content with its colour.
class ScreenPaintView : public UView
{
public:
    ScreenPaintView(const FTypes::Rect& frame, uint32_t rgb)
        : UView(frame, "paint")
        , rgb(rgb)
    {
    }
    // Ignores the update rectangle and fills the whole client area. What limits the painting is
    // therefore the clip of the device alone, which the clip test below depends on.
    bool draw(const FTypes::Rect&) override
    {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor::fromRGB(rgb)));
        port.fillRect(getClientRect());
        return true;
    }
    // Public so that a test can change the colour between two redraws. The change shows only after
    // the next draw.
    uint32_t rgb;
};

class WindowScreens : public ::testing::Test
{
protected:
    // The backend is handed over to platform::ui, and the raw pointer is kept to read its records.
    // It is valid until TearDown() replaces the backend.
    void SetUp() override
    {
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        headless = owned.get();
        platform::ui::setBackend(std::move(owned));
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave the pass on and screens in the list. Both
        // are cleared while the backend still exists, so that the next test starts with a count of
        // 0.
        UScreen::setIdlePass(false);
        UScreen::releaseIdleScreens();
        platform::ui::setBackend(nullptr);
    }
    // Shown and drawn once, with a view filling (10, 10, 30, 30) in red.
    ScreenTestWindow* open(const FTypes::Rect& r, uint32_t style = 0)
    {
        auto* w = new ScreenTestWindow(r, style);
        w->addView(new ScreenPaintView(FTypes::Rect(10, 10, 30, 30), 0xFF0000));
        w->show();
        // The draw event takes window coordinates, so a frame of (100, 0, 160, 50) is drawn as (0,
        // 0, 60, 50).
        w->drawEvent(FTypes::Rect(0, 0, r.getWidth(), r.getHeight()));
        return w;
    }
    // The cast is unchecked: the paint view must be the window's first subview, as open() makes
    // it.
    static ScreenPaintView* paintView(UWindow* w) { return static_cast<ScreenPaintView*>(w->getFirstSubview()); }
    platform::ui::HeadlessBackend::WindowRecord record(UWindow* w)
    {
        platform::ui::HeadlessBackend::WindowRecord r;
        headless->getWindowRecord(w->getPlatformWindow(), r);
        return r;
    }
    // Reads one pixel as 0xAARRGGBB from a fresh record. Rows are taken as frame.width pixels
    // long, and x and y must lie inside the window, as nothing checks them.
    uint32_t pixel(UWindow* w, int32_t x, int32_t y)
    {
        auto r = record(w);
        return r.pixels[size_t(y) * size_t(r.frame.width) + size_t(x)];
    }

    platform::ui::HeadlessBackend* headless = nullptr;
};

TEST_F(WindowScreens, TwoWindowsInOneIdlePassKeepTheirScreensUntilReleased)
{
    ScreenTestWindow* first = open(FTypes::Rect(0, 0, 60, 50));
    ScreenTestWindow* second = open(FTypes::Rect(100, 0, 160, 50));
    paintView(first)->rgb = 0x0000FF;
    paintView(second)->rgb = 0x00FF00;
    // Opening has already presented the window, so the checks compare with this count and not with
    // zero.
    int32_t presentsBefore = record(first).presents;

    UScreen::setIdlePass(true);
    paintView(first)->redraw();
    paintView(second)->redraw();
    UScreen* one = first->getScreen();
    UScreen* two = second->getScreen();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(UScreen::getIdleScreenCount(), 2);
    // A third request for the first window, and another redraw of it, get the same screen.
    FTypes::Point offset;
    // getDrawDevice() gives the caller a reference, which is released below. getScreen() is only a
    // look at the current screen and needs no release.
    UDrawDevice* again = first->getDrawDevice(offset);
    EXPECT_EQ(again, one);
    again->release();
    paintView(first)->redraw();
    EXPECT_EQ(first->getScreen(), one);
    EXPECT_EQ(UScreen::getIdleScreenCount(), 2);
    // Drawn into the surface at once, shown only when presented.
    EXPECT_EQ(pixel(first, 15, 15), 0xFF0000FFu);
    // Blue and green come back with full alpha: 0x00FF00 reads as 0xFF00FF00.
    EXPECT_EQ(pixel(second, 15, 15), 0xFF00FF00u);
    EXPECT_EQ(record(first).presents, presentsBefore);
    UScreen::setIdlePass(false);

    // Ending the pass and releasing its screens are separate steps. After this call the pointers
    // one and two must not be used again.
    UScreen::releaseIdleScreens();
    EXPECT_EQ(UScreen::getIdleScreenCount(), 0);
    EXPECT_EQ(first->getScreen(), nullptr);
    EXPECT_EQ(second->getScreen(), nullptr);
    int32_t secondPresents = record(second).presents;
    // Presents each window that has drawing waiting. The second call further down finds nothing
    // waiting and leaves the count as it is.
    UWindow::presentAllImmediateDrawing();
    EXPECT_EQ(record(first).presents, presentsBefore + 1);
    // The present covers the full window width of 60, not just the 20 pixels of the view.
    EXPECT_EQ(record(first).lastPresented.width, 60);
    EXPECT_EQ(record(second).presents, secondPresents + 1);
    UWindow::presentAllImmediateDrawing();
    EXPECT_EQ(record(first).presents, presentsBefore + 1);
    first->release();
    second->release();
}

TEST_F(WindowScreens, OutsideTheIdlePassARedrawEndsItsScreenAndIsPresentedOnRequest)
{
    ScreenTestWindow* w = open(FTypes::Rect(0, 0, 60, 50));
    int32_t presents = record(w).presents;
    paintView(w)->rgb = 0x00FF00;
    paintView(w)->redraw();
    // With no pass running, the screen made for the redraw is gone when redraw() returns, yet its
    // pixels stay in the surface.
    EXPECT_EQ(w->getScreen(), nullptr);
    EXPECT_EQ(UScreen::getIdleScreenCount(), 0);
    EXPECT_EQ(pixel(w, 29, 29), 0xFF00FF00u);
    // The view's right and bottom edges are exclusive: (29, 29) is its last pixel, and (30, 30)
    // shows the same background as (5, 5).
    EXPECT_EQ(pixel(w, 30, 30), pixel(w, 5, 5));
    EXPECT_EQ(record(w).presents, presents);
    w->presentImmediateDrawing();
    EXPECT_EQ(record(w).presents, presents + 1);
    w->presentImmediateDrawing();
    EXPECT_EQ(record(w).presents, presents + 1);

    // A draw event of another area presents only that area: the drawing at once still waits.
    paintView(w)->redraw();
    w->drawEvent(FTypes::Rect(40, 40, 50, 50));
    // Of the two presents since the last check, the first belongs to this draw event and the
    // second to the request that follows it.
    EXPECT_EQ(record(w).presents, presents + 2);
    w->presentImmediateDrawing();
    EXPECT_EQ(record(w).presents, presents + 3);
    EXPECT_EQ(record(w).lastPresented.width, 60);
    // One of the whole window shows it.
    paintView(w)->redraw();
    w->drawEvent(FTypes::Rect(0, 0, 60, 50));
    w->presentImmediateDrawing();
    // The event over the whole window accounts for the fourth present, so the request after it
    // adds none.
    EXPECT_EQ(record(w).presents, presents + 4);
    w->release();
}

TEST_F(WindowScreens, ADrawEventInThePassDrawsThroughThePassScreenAndGivesItsClipBack)
{
    ScreenTestWindow* w = open(FTypes::Rect(0, 0, 60, 50));
    UScreen::setIdlePass(true);
    paintView(w)->redraw();
    UScreen* screen = w->getScreen();
    ASSERT_NE(screen, nullptr);
    URect clipBefore;
    screen->getClipRect(clipBefore);
    // The surface is still red from the redraw above, so green marks exactly what the draw event
    // paints.
    paintView(w)->rgb = 0x00FF00;
    w->drawEvent(FTypes::Rect(0, 0, 15, 15));
    EXPECT_EQ(w->getScreen(), screen);
    URect clipAfter;
    screen->getClipRect(clipAfter);
    EXPECT_EQ(clipAfter, clipBefore);
    EXPECT_EQ(pixel(w, 14, 14), 0xFF00FF00u);
    // The event's area ends before 15 and the view starts at 10, so only pixels 10 to 14 turn
    // green in each direction. This one keeps its red, although the view filled its whole client
    // area.
    EXPECT_EQ(pixel(w, 15, 15), 0xFFFF0000u);
    // The screen draws the whole view again afterwards.
    paintView(w)->rgb = 0x0000FF;
    paintView(w)->redraw();
    // Had the event's clip of (0, 0, 15, 15) stayed on the screen, this last pixel of the view
    // would not turn blue.
    EXPECT_EQ(pixel(w, 29, 29), 0xFF0000FFu);
    UScreen::setIdlePass(false);
    UScreen::releaseIdleScreens();
    w->release();
}

TEST_F(WindowScreens, AWindowGoneOrResizedBeforeThePassEndsLeavesItsScreenDrawingNothing)
{
    ScreenTestWindow* w = open(FTypes::Rect(0, 0, 100, 80), UWindow::kSizable);
    UScreen::setIdlePass(true);
    paintView(w)->redraw();
    UScreen* old = w->getScreen();
    ASSERT_NE(old, nullptr);
    // A new size gives the window a new surface: the old screen must not draw on the old one.
    w->setSize(FTypes::Point(200, 150));
    // The idle list still holds the old screen, so the pointer may be read here. It has merely
    // lost its window and its context.
    EXPECT_EQ(old->getWindow(), nullptr);
    EXPECT_EQ(old->getContext(), nullptr);
    paintView(w)->rgb = 0x00FF00;
    paintView(w)->redraw();
    UScreen* fresh = w->getScreen();
    ASSERT_NE(fresh, nullptr);
    // Both screens are alive at this point, so different addresses really mean different objects.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(pixel(w, 20, 20), 0xFF00FF00u);
    // Drawing on a detached screen has to be harmless, since code may still hold the pointer until
    // the pass's screens are released.
    old->fillRect(FTypes::Rect(0, 0, 10, 10));
    // The window goes while its screens are still kept.
    w->release();
    // The window is gone, but the list keeps this screen until releaseIdleScreens(), so asking it
    // for its window is still valid.
    EXPECT_EQ(fresh->getWindow(), nullptr);
    UScreen::setIdlePass(false);
    UScreen::releaseIdleScreens();
    EXPECT_EQ(UScreen::getIdleScreenCount(), 0);
}

TEST_F(WindowScreens, TheThemeBackgroundStyleErasesWithTheThemesDialogBackground)
{
    struct Case
    {
        uint32_t style;
        bool ownBrush;
        uint32_t expected;
    };
    // The theme gives a colour without alpha, while the surface holds opaque pixels. The alpha
    // byte is added so that both compare equal.
    const uint32_t theme = 0xFF000000u | platform::theme::getWindowBackground();
    const Case cases[] = {
        { UWindow::kThemeBackground, false, theme },
        // The window's own brush does not count under the theme background.
        { UWindow::kThemeBackground, true, theme },
        { UWindow::kThemeBackground | UWindow::kNoErase, false, 0u },
        { 0, true, 0xFF00FFFFu },
    };
    // A new window for each case starts with a fresh surface, so the kNoErase case can expect
    // untouched pixels of 0.
    for (const Case& c : cases) {
        auto* w = new ScreenTestWindow(FTypes::Rect(0, 0, 40, 30), c.style);
        if (c.ownBrush)
            w->setBackground(UBrush(UColor::fromRGB(0x00FFFF)));
        w->show();
        w->drawEvent(FTypes::Rect(0, 0, 40, 30));
        EXPECT_EQ(pixel(w, 0, 0), c.expected) << std::hex << c.style;
        // The first and the last pixel of the 40 x 30 window together show that the erase covers
        // it from corner to corner.
        EXPECT_EQ(pixel(w, 39, 29), c.expected) << std::hex << c.style;
        w->release();
    }
}

// Each pixel its own value, so that a move shows where each came from.
uint32_t screenPattern(int32_t x, int32_t y)
{
    // Pixel (5, 8) becomes 0xFF000805. The values are distinct as long as x and y stay below 256,
    // which a 40 x 30 window does.
    return 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
}

TEST_F(WindowScreens, ScrollRectMovesThePixelsAndHasWhatItUncoversRedrawn)
{
    struct Case
    {
        uint32_t style;
        FTypes::Point offset;
        FTypes::Rect pending; // invalid before the scroll, window coordinates
        FTypes::Rect redrawn; // the update area afterwards
        // False where the pixels must stay in place and the whole scrolled area is redrawn
        // instead.
        bool moved;
    };
    // The view sits at (5, 5); it scrolls its (0, 0, 20, 10), the window's (5, 5, 25, 15).
    const Case cases[] = {
        { 0, { 0, 3 }, {}, { 5, 5, 25, 8 }, true },
        { 0, { -4, 0 }, {}, { 21, 5, 25, 15 }, true },
        { 0, { 2, -2 }, {}, { 5, 5, 25, 15 }, true },
        { 0, { 30, 0 }, {}, { 5, 5, 25, 15 }, true },
        // What waited to be drawn moves along.
        { 0, { 0, 3 }, { 5, 5, 10, 10 }, { 5, 5, 25, 13 }, true },
        { UWindow::kNonCompositing, { 0, 3 }, {}, { 5, 5, 25, 15 }, false },
    };
    const int32_t width = 40, height = 30;
    for (const Case& c : cases) {
        auto* w = new ScreenTestWindow(FTypes::Rect(0, 0, width, height), c.style);
        auto* view = new UView(FTypes::Rect(5, 5, 35, 25));
        w->addView(view);
        w->show();
        w->drawEvent(FTypes::Rect(0, 0, width, height));
        // The pattern is written straight into the surface after the first draw, as a draw event
        // would paint over it. The stride counts bytes, hence the factor 4 for x only.
        platform::ui::Surface s = platform::ui::backend().getSurface(w->getPlatformWindow());
        ASSERT_NE(s.pixels, nullptr);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint32_t v = screenPattern(x, y);
                std::memcpy(s.pixels + size_t(y) * size_t(s.stride) + size_t(x) * 4, &v, 4);
            }
        if (!c.pending.isEmpty())
            w->invalidRect(c.pending);
        int32_t presents = record(w).presents;
        {
            // The inner scope ends the port before pixels and update area are read.
            UDrawPort port(view);
            port.scrollRect(FTypes::Rect(0, 0, 20, 10), c.offset);
        }
        FTypes::Rect area(5, 5, 25, 15);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                FTypes::Point from(x - c.offset.x, y - c.offset.y);
                // A pixel has moved only if both it and its source lie in the area. With offset
                // (0, 3), pixel (5, 8) comes from (5, 5), but (5, 6) would come from (5, 3)
                // outside and keeps its own value.
                bool movedHere = c.moved && area.pointInside(FTypes::Point(x, y)) && area.pointInside(from);
                uint32_t expected = movedHere ? screenPattern(from.x, from.y) : screenPattern(x, y);
                ASSERT_EQ(pixel(w, x, y), expected)
                    << x << ", " << y << " offset " << c.offset.x << ", " << c.offset.y << " style " << c.style;
            }
        FTypes::Rect update;
        // beginUpdate() reports the collected invalid area through its argument.
        w->beginUpdate(update);
        EXPECT_EQ(update, c.redrawn) << "offset " << c.offset.x << ", " << c.offset.y << " style " << c.style;
        // The moved pixels are shown with the next present.
        w->presentImmediateDrawing();
        if (c.moved) {
            EXPECT_EQ(record(w).presents, presents + 1);
        }
        w->release();
    }
}

TEST_F(WindowScreens, ScrollRectWithoutAWindowDoesNothing)
{
    // A view outside any window, drawing on a screen of its own.
    std::vector<uint8_t> memory(size_t(64) * 10);
    // 16 pixels of 4 bytes make the row of 64 bytes. The canvas draws into this memory, so the
    // vector, the canvas and the state have to outlive both screens.
    auto canvas = platform::gfx::Canvas::create(memory.data(), 16, 10, 64);
    UDrawState state;
    auto* screen = new UScreen(nullptr, canvas.get(), &state);
    screen->setBrush(UBrush(UColor::fromRGB(0xFF0000)));
    screen->fillRect(FTypes::Rect(0, 0, 4, 4));
    screen->scrollRect(FTypes::Rect(0, 0, 16, 10), FTypes::Point(4, 0));
    canvas->flush();
    // Byte 16 is pixel x = 4 of the first row. The fill covered x 0 to 3, so a scroll by 4 that
    // did happen would have put red here.
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(&memory[4 * 4]), 0u);
    screen->release();

    auto* root = new UView(FTypes::Rect(0, 0, 16, 10));
    // Here the screen has a view, but the view has no window. The red from before is still in the
    // memory, so the same pixel would show a move.
    auto* own = new UScreen(root, canvas.get(), &state);
    own->scrollRect(FTypes::Rect(0, 0, 16, 10), FTypes::Point(4, 0));
    canvas->flush();
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(&memory[4 * 4]), 0u);
    own->release();
    root->release();
}

} // namespace

namespace {

// Like the dialog kinds: its update() answers its own notices only.
class ScreenTestDialogWindow : public ScreenTestWindow
{
public:
    using ScreenTestWindow::ScreenTestWindow;
    // Replaces the inherited update() without calling it, so the idle screen must be detached on a
    // path that does not depend on this method.
    void update(CmObject*, int32_t) override {}
};

} // namespace

TEST_F(WindowScreens, AWindowKindWithItsOwnUpdateStillDetachesItsIdleScreenWhenItCloses)
{
    auto* dialog = new ScreenTestDialogWindow(FTypes::Rect(0, 0, 60, 50), 0);
    dialog->addView(new ScreenPaintView(FTypes::Rect(10, 10, 30, 30), 0xFF0000));
    dialog->show();
    dialog->drawEvent(FTypes::Rect(0, 0, 60, 50));
    // Holds the window across close(). The release() at the end of the test gives this reference
    // back.
    dialog->incRef();

    UScreen::setIdlePass(true);
    paintView(dialog)->redraw();
    UScreen* kept = dialog->getScreen();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(UScreen::getIdleScreenCount(), 1);
    // Closing frees the canvas the idle screen drew on.
    dialog->close();
    // The idle list keeps the screen alive after the close, so its lost context can be checked
    // before the list is released.
    EXPECT_EQ(kept->getContext(), nullptr);
    UScreen::setIdlePass(false);
    UScreen::releaseIdleScreens();
    EXPECT_EQ(UScreen::getIdleScreenCount(), 0);
    dialog->release();
}
