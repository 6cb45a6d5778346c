/*
 * Draws through UScreen objects onto small in-memory canvases and checks the pixels, the number of
 * idle screens and the begun and ended messages a window receives. A screen begun while the idle
 * pass is on outlives its creator's release and ends when releaseIdleScreens runs. The pass flag
 * and the idle screens are static state of UScreen, so they outlast a test unless they are
 * cleared. The theme tests check that erasing the background respects the screen's clip and leaves
 * its drawing record valid.
 */
#include "framework/gui/draw/uoffscreen.h"
#include "platform/gfx/canvas.h"
#include "platform/theme/theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Stands for a window: keeps the screens that say they began and not yet ended.
class ScreenWindowStandIn : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        if (message == UScreen::kWindowScreenBegun)
            live.push_back(sender);
        if (message == UScreen::kWindowScreenEnded)
            live.erase(std::find(live.begin(), live.end(), sender));
    }
    // Bare pointers without a reference: an entry shows that a screen is open but does not keep it
    // alive.
    std::vector<CmObject*> live;
};

// A 20 x 10 surface with its canvas.
struct ScreenSurface
{
    // The vector starts zeroed, so a pixel nobody drew reads as 0. The canvas draws into this
    // memory, so memory is declared first: it is built before the canvas and destroyed after it.
    ScreenSurface()
        : memory(size_t(stride) * 10)
        , canvas(platform::gfx::Canvas::create(memory.data(), 20, 10, stride))
    {
    }
    uint32_t at(int32_t x, int32_t y)
    {
        // Drawing may still be pending in the canvas; without the flush the memory could hold old
        // pixels.
        canvas->flush();
        return *reinterpret_cast<uint32_t*>(&memory[size_t(y) * stride + size_t(x) * 4]);
    }
    // Bytes per row, more than the 80 that 20 pixels need. Pixel (1, 1) is at byte 1 * 128 + 1 * 4
    // = 132.
    static constexpr int32_t stride = 128;
    std::vector<uint8_t> memory;
    std::unique_ptr<platform::gfx::Canvas> canvas;
};

class ScreenIdle : public ::testing::Test
{
protected:
    void TearDown() override
    {
        UScreen::setIdlePass(false);
        UScreen::releaseIdleScreens();
    }
};

TEST_F(ScreenIdle, ScreensBegunDuringThePassLiveUntilReleased)
{
    ScreenSurface a, b;
    ScreenWindowStandIn first, second;
    UDrawState stateA, stateB;
    // The creating reference of the screens below is dropped at once, so a screen that survives is
    // held by the idle pass.
    UScreen::setIdlePass(true);
    (new UScreen(&first, a.canvas.get(), &stateA, true))->release();
    (new UScreen(&second, b.canvas.get(), &stateB, true))->release();
    // Adopted screens (a draw event's) and screens without a canvas are not kept.
    (new UScreen(&first, a.canvas.get(), &stateA))->release();
    (new UScreen(&first, nullptr, &stateA, true))->release();
    UScreen::setIdlePass(false);
    // Two of the four qualify: those with a canvas and with true as the fourth argument.
    EXPECT_EQ(UScreen::getIdleScreenCount(), 2);
    EXPECT_EQ(first.live.size(), 1u);
    EXPECT_EQ(second.live.size(), 1u);
    UScreen::releaseIdleScreens();
    EXPECT_EQ(UScreen::getIdleScreenCount(), 0);
    EXPECT_TRUE(first.live.empty());
    EXPECT_TRUE(second.live.empty());

    // Outside the pass a begun screen lives only while held.
    (new UScreen(&first, a.canvas.get(), &stateA, true))->release();
    EXPECT_EQ(UScreen::getIdleScreenCount(), 0);
    EXPECT_TRUE(first.live.empty());
}

TEST_F(ScreenIdle, BegunScreenStartsFromTheCanvasBoundsAndGivesTheCanvasBack)
{
    ScreenSurface s;
    ScreenWindowStandIn window;
    UDrawState state;
    // The record already names the colour used below. If the new screen trusted it, setBrush could
    // skip the canvas and the fill would come out in another colour.
    state.fillColor = UColor::fromRGB(0x123456);
    auto* screen = new UScreen(&window, s.canvas.get(), &state, true);
    EXPECT_TRUE(screen->hasBegunContext());
    EXPECT_EQ(state.clip, FTypes::Rect(0, 0, 20, 10));
    // The record was reset: the colour is set on the canvas, not assumed.
    screen->setBrush(UBrush(UColor::fromRGB(0x123456)));
    screen->fillRect(FTypes::Rect(0, 0, 4, 4));
    EXPECT_EQ(s.at(1, 1), 0xFF123456u);
    screen->setClipRect(FTypes::Rect(10, 0, 12, 2));
    // The fill covers the surface, but the clip spans x 10 to 11 and y 0 to 1: pixel 11 is
    // painted, pixel 13 stays 0.
    screen->fillRect(FTypes::Rect(0, 0, 20, 10));
    EXPECT_EQ(s.at(11, 1), 0xFF123456u);
    EXPECT_EQ(s.at(13, 1), 0u);
    screen->release();
    // The screen's clip went with it.
    s.canvas->setColor(0, 0, 1, 1);
    s.canvas->paint();
    // This corner lies outside the old clip, so it turns blue only if the release removed that
    // clip.
    EXPECT_EQ(s.at(19, 9), 0xFF0000FFu);
}

TEST_F(ScreenIdle, DetachedScreenDrawsNothingAndTellsNoWindow)
{
    ScreenSurface s;
    ScreenWindowStandIn window;
    UDrawState state;
    UScreen::setIdlePass(true);
    auto* screen = new UScreen(&window, s.canvas.get(), &state, true);
    // The pointer stays usable after this because the idle pass holds the screen, up to
    // releaseIdleScreens.
    screen->release();
    UScreen::setIdlePass(false);
    screen->detachWindow();
    EXPECT_EQ(screen->getWindow(), nullptr);
    screen->setBrush(UBrush(UColor::fromRGB(0xFF0000)));
    screen->fillRect(FTypes::Rect(0, 0, 20, 10));
    EXPECT_EQ(s.at(5, 5), 0u);
    // The window that forgot it hears nothing more when it ends.
    window.live.clear();
    UScreen::releaseIdleScreens();
    EXPECT_TRUE(window.live.empty());
    // The canvas is back at its own state.
    s.canvas->setColor(0, 1, 0, 1);
    s.canvas->paint();
    EXPECT_EQ(s.at(0, 0), 0xFF00FF00u);
}

TEST(ScreenTheme, EraseTheThemeBackgroundPaintsOpaqueWithinTheClipAndKeepsTheRecord)
{
    ScreenSurface s;
    UDrawState state;
    auto* screen = new UScreen(nullptr, s.canvas.get(), &state);
    screen->setBrush(UBrush(UColor::fromRGB(0xFF0000)));
    screen->fillRect(FTypes::Rect(0, 0, 20, 10));
    screen->setClipRect(FTypes::Rect(0, 0, 10, 10));
    // The rectangle cut by the clip leaves x 2 to 9 and y 2 to 5. Pixel (9, 5) is its last one;
    // (1, 2) and (2, 6) lie just outside it.
    UScreen::eraseThemeBackground(screen, FTypes::Rect(2, 2, 15, 6));
    // The theme colour is compared as plain RGB, so full alpha is added to match a canvas pixel.
    uint32_t theme = 0xFF000000u | platform::theme::getWindowBackground();
    EXPECT_EQ(s.at(2, 2), theme);
    EXPECT_EQ(s.at(9, 5), theme);
    EXPECT_EQ(s.at(1, 2), 0xFFFF0000u);
    EXPECT_EQ(s.at(2, 6), 0xFFFF0000u);
    // Outside the clip.
    EXPECT_EQ(s.at(12, 3), 0xFFFF0000u);
    // The same brush again: the record says red, and red is what the canvas draws.
    screen->fillRect(FTypes::Rect(3, 3, 4, 4));
    EXPECT_EQ(s.at(3, 3), 0xFFFF0000u);
    screen->release();
}

TEST(ScreenTheme, EraseTheThemeBackgroundOverTransparencyIsOpaque)
{
    ScreenSurface s;
    UDrawState state;
    auto* screen = new UScreen(nullptr, s.canvas.get(), &state);
    UScreen::eraseThemeBackground(screen, FTypes::Rect(0, 0, 3, 3));
    EXPECT_EQ(s.at(1, 1), 0xFF000000u | platform::theme::getWindowBackground());
    screen->release();
    EXPECT_EQ(UScreen::getThemeBackground().getRGB(), platform::theme::getWindowBackground());
}

TEST(ScreenTheme, EraseTheThemeBackgroundWithoutACanvasOrRectDoesNothing)
{
    ScreenSurface s;
    UDrawState state;
    auto* blind = new UScreen(nullptr);
    UScreen::eraseThemeBackground(blind, FTypes::Rect(0, 0, 3, 3));
    UScreen::eraseThemeBackground(nullptr, FTypes::Rect(0, 0, 3, 3));
    blind->release();
    auto* screen = new UScreen(nullptr, s.canvas.get(), &state);
    // Right and bottom lie before left and top, so this rectangle is empty.
    UScreen::eraseThemeBackground(screen, FTypes::Rect(3, 3, 0, 0));
    // A clip without area lets nothing through, even when the erased rectangle is the whole
    // surface.
    screen->setClipRect(FTypes::Rect(5, 5, 5, 5));
    UScreen::eraseThemeBackground(screen, FTypes::Rect(0, 0, 20, 10));
    screen->release();
    EXPECT_EQ(s.at(1, 1), 0u);
    EXPECT_EQ(s.at(5, 5), 0u);
}

} // namespace
