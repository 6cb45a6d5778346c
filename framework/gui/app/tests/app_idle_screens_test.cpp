/*
 * Draws boxes in two headless windows, then redraws them from inside an idle notification and
 * checks that both screens used for that stay alive until the pass is over. The drawer is
 * registered as an idle handler, the idle timer is fired by hand, and the drawer notes the pass
 * flag and the screen count while it is still handling the message. After the timer returns, flag
 * and count must be cleared and the second window must hold the new colour.
 */
#include "app_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"

namespace {

// Fills its content with its colour.
class AppScreensBox : public UView
{
public:
    AppScreensBox()
        : UView(FTypes::Rect(0, 0, 20, 20), "box")
    {
    }
    bool draw(const FTypes::Rect&) override
    {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor::fromRGB(rgb)));
        port.fillRect(getClientRect());
        return true;
    }
    uint32_t rgb = 0xFF0000;
};

// In the idle pass: redraws the boxes at once and notes what the screens saw.
class AppScreensIdleDrawer : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (!message->isName("Idle"))
            return 0;
        inPass = UScreen::isIdlePass();
        for (AppScreensBox* box : boxes) {
            box->rgb = 0x0000FF;
            box->redraw();
        }
        keptDuringPass = UScreen::getIdleScreenCount();
        return 1;
    }
    std::vector<AppScreensBox*> boxes;
    bool inPass = false;
    // Stays -1 if the idle message does not arrive, so a missed call cannot pass for a count.
    int32_t keptDuringPass = -1;
};

class AppIdleScreens : public AppFixture
{
};

TEST_F(AppIdleScreens, TheIdleTimerKeepsThePassScreensUntilThePassEnds)
{
    startApp(1);
    std::vector<UWindow*> windows;
    AppScreensIdleDrawer drawer;
    for (int32_t i = 0; i < 2; ++i) {
        auto* w = new UWindow(FTypes::Rect(300 + 50 * i, 100, 340 + 50 * i, 140), "screens", 0);
        w->createPlatformWindow();
        auto* box = new AppScreensBox;
        w->addView(box);
        w->show();
        // The first draw uses the start colour, so the second colour found at the end must come
        // from the idle pass.
        w->drawEvent(FTypes::Rect(0, 0, 40, 40));
        windows.push_back(w);
        drawer.boxes.push_back(box);
    }
    gController->addIdleHandler(&drawer);
    gEventHandler->onIdleTimer();
    gController->removeIdleHandler(&drawer);
    EXPECT_TRUE(drawer.inPass);
    EXPECT_EQ(drawer.keptDuringPass, 2);
    EXPECT_FALSE(UScreen::isIdlePass());
    EXPECT_EQ(UScreen::getIdleScreenCount(), 0);
    platform::ui::HeadlessBackend::WindowRecord r;
    ASSERT_TRUE(ui->getWindowRecord(windows[1]->getPlatformWindow(), r));
    // Row 5, column 5 lies inside the 20 by 20 box; the value is the second colour with 0xFF in
    // its top byte.
    EXPECT_EQ(r.pixels[size_t(5) * size_t(r.frame.width) + 5], 0xFF0000FFu);
    for (UWindow* w : windows)
        w->release();
}

} // namespace
