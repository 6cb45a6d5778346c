// The pointer moved by a pop-up slider on a real X server. Skips without
// DISPLAY; ctest runs it under xvfb-run.
#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"
#include "platform/ui/x11.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Needs no scene or output folder, so it stands on the plain googletest fixture: one backend
// installed for each test and removed afterwards.
class DriverX11Pointer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no DISPLAY";
        auto x11 = platform::ui::createX11Backend(nullptr);
        if (!x11)
            GTEST_SKIP() << "no X server";
        platform::ui::setBackend(std::move(x11));
    }
    // Also runs after a skip, when no backend was installed.
    void TearDown() override { platform::ui::setBackend(nullptr); }

    static FTypes::Point pointer()
    {
        FTypes::Point p;
        int32_t buttons = 0, modifiers = 0;
        // The buttons and modifiers are required by the call but not used; the position is what
        // the tests compare.
        platform::ui::backend().getPointer(p.x, p.y, buttons, modifiers);
        return p;
    }
};

TEST_F(DriverX11Pointer, TheBackendWarpsTheXPointer)
{
    platform::ui::backend().warpPointer(123, 45);
    EXPECT_EQ(pointer(), FTypes::Point(123, 45));
    // The same move made through the toolkit's window services must reach the same pointer.
    UWindowServices::get().setMousePosition(FTypes::Point(321, 54));
    EXPECT_EQ(pointer(), FTypes::Point(321, 54));
}

TEST_F(DriverX11Pointer, APopUpSliderPutsThePointerOnItsHandleAndBack)
{
    // Puts the pointer at a known place, which the slider must save and later restore.
    platform::ui::backend().warpPointer(500, 300);
    auto* v = new UIntValue(0, 100);
    v->setValue(50);
    auto* popup = new UPopupSlider(v, 8);
    popup->setPosition(FTypes::Point(425, 300));
    // The expected place works out to 499,313, so it cannot be mistaken for the starting point
    // 500,300.
    popup->moveMouseToHandle(8);
    EXPECT_EQ(popup->getSavedMousePosition(), FTypes::Point(500, 300));
    // The handle of a half value: slider left 3 - 1 + half the handle + 128 / 2.
    EXPECT_EQ(pointer(), FTypes::Point(425 + 3 - 1 + 8 + 64, 300 + 3 + 10));
    // Closing must bring back the saved position.
    popup->close();
    EXPECT_EQ(pointer(), FTypes::Point(500, 300));
    v->release();
}

} // namespace
