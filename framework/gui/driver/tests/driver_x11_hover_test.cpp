// A hesitating hover pad on a real X server: the pointer moved in with
// xdotool, the pause on the real clock. Skips without DISPLAY; ctest runs it
// under xvfb-run.
#include "platform/sys/tests/childwait.h"
#include "driver_test_support.h"

#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/controls/uhoverpad.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/values/uintvalue.h"
#include "platform/ui/x11.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using DriverX11HoverClock = std::chrono::steady_clock;

// Notes when the pointer entered.
class DriverX11HoverPad : public UHoverPad
{
public:
    using UHoverPad::UHoverPad;
    bool onMouseEnter(const FTypes::Point& p) override
    {
        // The flag is tested before it is set, so a second entry leaves enteredAt alone and the
        // pause is measured from the first arrival.
        if (!entered)
            enteredAt = DriverX11HoverClock::now();
        entered = true;
        // The base class handles the entry after the clock is read. A pause it starts here
        // therefore cannot begin before enteredAt, which is what makes the lower bound in the test
        // valid.
        return UHoverPad::onMouseEnter(p);
    }
    bool entered = false;
    DriverX11HoverClock::time_point enteredAt;
};

// Notes when the pad's value became 1.
class DriverX11HoverWatcher : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        // A sender that is not a UValue gives null here and is passed over by the condition below.
        auto* v = dynamic_cast<UValue*>(sender);
        // The first change to 1 is kept: once active is set, a fall to 0 and another rise would
        // not move activeAt.
        if (message == kChanged && v && v->getValue() == 1 && !active) {
            active = true;
            activeAt = DriverX11HoverClock::now();
        }
    }
    bool active = false;
    DriverX11HoverClock::time_point activeAt;
};

class DriverX11Hover : public DriverRun
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no DISPLAY";
        if (childwait::shell("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        // GTEST_SKIP returns from SetUp, but googletest still runs TearDown. The base set-up comes
        // after both checks, and TearDown uses the folder to tell whether it ran.
        DriverRun::SetUp();
    }
    void TearDown() override
    {
        // The active pad is shared by the whole class, so it is cleared before the window holding
        // this test's pad closes.
        UHoverPad::setActivePad(nullptr);
        if (window) {
            window->close();
            window = nullptr;
        }
        if (app) {
            app->release();
            app = nullptr;
        }
        UController::setEventReceiver(nullptr);
        platform::ui::setBackend(nullptr);
        // After a skip the folder is still empty, and the base clean-up has nothing to undo.
        if (!folder.empty())
            DriverRun::TearDown();
    }
    // The application on X11 with one document window routed through the controller.
    bool startApplication()
    {
        auto x11 = platform::ui::createX11Backend(nullptr);
        if (!x11)
            return false;
        platform::ui::setBackend(std::move(x11));
        UController::setEventReceiver(nullptr);
        app = new UApplication(1, "guidriver");
        window = new UDocWindow(FTypes::Rect(0, 0, 320, 240), UWindow::kWindowStyle, "hover");
        window->show();
        // A window object can exist without a window on the server; a zero id counts as a failed
        // start.
        return window->getPlatformWindow() != 0;
    }
    bool pumpUntil(const std::function<bool()>& done, uint32_t ms)
    {
        auto until = DriverX11HoverClock::now() + std::chrono::milliseconds(ms);
        // The condition is tested before the time, so one that already holds succeeds even with a
        // limit of 0. The limit is looked at between steps, and a slow processEvents can overrun
        // it.
        while (!done()) {
            if (DriverX11HoverClock::now() > until)
                return false;
            gController->processEvents();
        }
        return true;
    }

    UApplication* app = nullptr;
    UWindow* window = nullptr;
};

TEST_F(DriverX11Hover, AHesitatingPadActivatesNoSoonerThanItsPause)
{
    ASSERT_TRUE(startApplication());
    auto* value = new UIntValue(0, 1);
    // The watcher reads the clock when the notice arrives; a delayed notice would be counted as
    // part of the pad's pause.
    value->setImmediateNotify(true);
    DriverX11HoverWatcher watcher;
    value->addDependent(&watcher);
    auto* pad = new DriverX11HoverPad(FTypes::Rect(10, 10, 110, 110), value, UHoverPad::kHesitate);
    window->addView(pad);
    ASSERT_TRUE(pumpUntil([&] { return (window->getState() & UWindow::kDrawn) != 0; }, 5000))
        << "the window never showed";
    // The result is ignored on purpose: this settles the window before the pointer moves, and a
    // queue that stays busy is no failure.
    pumpUntil([] { return !gController->hasPendingEvents(); }, 2000);

    char xid[32];
    // xdotool wants the X server's number for the window, not the toolkit's id. The longest text
    // is 2 + 16 digits and the closing zero, 19 bytes of the 32.
    std::snprintf(xid, sizeof xid, "0x%llx",
                  static_cast<unsigned long long>(platform::ui::backend().getNativeId(window->getPlatformWindow())));
    // The point 200,200 lies outside the pad, which spans 10 to 110 both ways. Starting there
    // makes the move to 50,50 a real entry, wherever the pointer was before.
    ASSERT_EQ(childwait::shell(std::string("xdotool mousemove --window ") + xid + " 200 200"), 0);
    pumpUntil([] { return !gController->hasPendingEvents(); }, 500);
    ASSERT_EQ(childwait::shell(std::string("xdotool mousemove --window ") + xid + " 50 50"), 0);
    ASSERT_TRUE(pumpUntil([&] { return watcher.active; }, 5000)) << "the pad never became active";
    ASSERT_TRUE(pad->entered);
    // The pause is a lower bound on the real clock; the upper one is a wide margin.
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(watcher.activeAt - pad->enteredAt);
    // The cast to milliseconds drops the fraction, so a wait of 74.9 ms counts as 74 and fails.
    EXPECT_GE(waited.count(), 75);
    EXPECT_LT(waited.count(), 5000);
    EXPECT_EQ(UHoverPad::getActivePad(), pad);
    // The watcher dies with this function while the pad and its window last until TearDown. Left
    // attached, it could be notified after its end.
    value->removeDependent(&watcher);
    value->release();
}

} // namespace
