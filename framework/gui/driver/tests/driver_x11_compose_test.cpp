// Composed characters on a real X server: the input method turns Multi_key
// sequences typed with xdotool into text an edit field takes. Skips without
// DISPLAY or xdotool; ctest runs it under xvfb-run.
#include "platform/sys/tests/childwait.h"
#include "framework/base/fstring.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/x11.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

// Tells whether the test can run and fills why only when it returns false. An empty DISPLAY counts
// as none, and a shell status other than 0 means that xdotool was not found.
bool driverX11ComposeCanRun(std::string& why)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        why = "no DISPLAY";
        return false;
    }
    if (childwait::shell("command -v xdotool >/dev/null 2>&1") != 0) {
        why = "xdotool is not installed";
        return false;
    }
    return true;
}

// Runs the event loop until done holds, or returns false once ms milliseconds have passed. The
// condition is asked before the clock, so one that holds already returns true without an event
// being processed.
bool driverX11ComposePump(const std::function<bool()>& done, uint32_t ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        gController->processEvents();
    }
    return true;
}

TEST(DriverX11Compose, MultiKeyApostropheETypesEAcuteIntoAField)
{
    std::string why;
    if (!driverX11ComposeCanRun(why))
        GTEST_SKIP() << why;
    auto x11 = platform::ui::createX11Backend(nullptr);
    ASSERT_TRUE(x11);
    platform::ui::setBackend(std::move(x11));
    auto* application = new UApplication(1, "guidriver");
    application->prepareSchemes();
    auto* window = new UWindow(FTypes::Rect(40, 40, 340, 140), "compose", 0);
    window->createPlatformWindow();
    auto* value = new UStringValue("");
    auto* field = new UTextEdit(FTypes::Rect(10, 10, 210, 30), 0, value, "", 0);
    window->addView(field);
    window->show();
    // X refuses the input focus to a window that is not viewable yet, so the first draw is awaited
    // before the focus is asked for.
    ASSERT_TRUE(driverX11ComposePump([&] { return (window->getState() & UWindow::kDrawn) != 0; }, 5000));
    platform::ui::backend().setKeyboardFocus(window->getPlatformWindow());
    // The result is not checked: this gives the events of the focus change up to half a second to
    // be handled before the field gets its focus.
    driverX11ComposePump([] { return !gController->hasPendingEvents(); }, 500);
    UWindowServices::get().setFocus(field);
    ASSERT_TRUE(field->isEditing());

    // xdotool maps Multi_key onto a spare key for the moment it types it: the
    // loop runs meanwhile, so that the map it reads is the one of that moment.
    std::atomic<int> typed0 { -1 };
    // The shell call lasts until xdotool ends, so it has its own thread while this one keeps the
    // loop running. The status starts at -1, so a command that never ran cannot pass for success.
    std::thread typist([&] { typed0 = childwait::shell("xdotool key --delay 100 Multi_key apostrophe e"); });
    FString wanted;
    ASSERT_TRUE(wanted.setFromUTF8("\xC3\xA9"));
    FTypes::String typed;
    const bool arrived = driverX11ComposePump([&] {
        field->getText(typed);
        return typed.length() > 0;
    }, 5000);
    // The text can arrive before xdotool has ended, so typed0 is read only after the join.
    typist.join();
    EXPECT_EQ(typed0, 0);
    EXPECT_TRUE(arrived) << "nothing reached the field";
    EXPECT_STREQ(typed.text(), wanted.text()) << "one character, and none for the compose key alone";
    // This call can block the test's thread, because a plain key needs no changed key map; its
    // event waits for the loop below.
    ASSERT_EQ(childwait::shell("xdotool key x"), 0);
    driverX11ComposePump([&] {
        field->getText(typed);
        return typed.length() > 1;
    }, 5000);
    EXPECT_EQ(std::string(typed.text()), std::string(wanted.text()) + "x") << "plain keys still type";

    // The windows are closed while the application still exists, and the backend goes last, after
    // the objects that were made on top of it.
    for (UWindow* w : gDesktop->getAllWindows())
        w->close();
    window->release();
    value->release();
    application->release();
    UController::setEventReceiver(nullptr);
    platform::ui::setBackend(nullptr);
}

} // namespace
