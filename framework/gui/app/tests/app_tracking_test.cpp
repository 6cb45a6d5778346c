#include "app_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udocwindow.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/views/uwindowservices.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ui::EventType;

// Counts the ticks of a timer.
class TrackingTickCounter : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        ticks += message && message->isName("Timer") ? 1 : 0;
        return 1;
    }
    int32_t ticks = 0;
};

class Tracking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        ui = environment->ui;
        UController::setNextIdleTime(0);
        app = new UApplication(1, "TrackingTest");
        app->prepareSchemes();
        window = new UDocWindow(FTypes::Rect(0, 0, 300, 200), UWindow::kWindowStyle, "doc");
        window->show();
        while (gController->hasPendingEvents())
            gController->processEvents();
    }
    void TearDown() override
    {
        UController::setTrackingStepRunner(nullptr);
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                w->close();
        if (app)
            app->release();
        environment.reset();
    }
    // The pointer at the window's point, with the primary button held or not.
    void pointer(int32_t x, int32_t y, bool held)
    {
        platform::ui::Event e;
        e.type = held ? (down ? EventType::mouseMove : EventType::mouseDown) : EventType::mouseUp;
        e.window = window->getPlatformWindow();
        e.x = x;
        e.y = y;
        e.button = 1;
        e.buttons = held ? 1 : 0;
        ui->inject(e);
        down = held;
    }

    std::unique_ptr<AppTestEnvironment> environment;
    platform::ui::HeadlessBackend* ui = nullptr;
    UApplication* app = nullptr;
    UDocWindow* window = nullptr;
    bool down = false;
};

// A loop that follows a held button sleeps between its passes until there
// is something to draw, about a hundred passes a second, and the timers
// (the engine's notices) still run meanwhile. On the clock alone: every
// wait moves it.
TEST_F(Tracking, ABareTrackingLoopWaitsForDrawingBetweenItsPasses)
{
    ui->setVirtualWaits(true);
    TrackingTickCounter counter;
    UTimer* timer = gController->createTimer(&counter, 1, 40);
    pointer(20, 20, true);
    const uint32_t start = ui->getTicks();
    // More passes than a waiting loop makes in the time: a loop that does not wait stops here.
    constexpr int32_t kGiveUp = 20000;
    int32_t passes = 0;
    UController::setTrackingStepRunner([&] {
        ++passes;
        if (ui->getTicks() - start >= 500 || passes >= kGiveUp)
            pointer(20, 20, false);
    });
    while (gController->getMouseButtons() && gController->trackIdle()) {
    }
    EXPECT_LT(passes, 300) << "a held button costs about a hundred passes a second";
    EXPECT_GE(passes, 20) << "and the loop still looks at the pointer often";
    EXPECT_GE(counter.ticks, 11) << "the 40 ms timer kept running while the button was held";
    gController->destroyTimer(timer);
}

// What a held control's loop takes of a core: its pressed look follows the
// pointer out and back in while it waits, in real time.
template <typename Control>
class TrackingDrawLog : public Control
{
public:
    using Control::Control;
    bool draw(const FTypes::Rect& update) override
    {
        if (looks.empty() || looks.back() != this->isHilited())
            looks.push_back(this->isHilited());
        return Control::draw(update);
    }
    std::vector<bool> looks; // the pressed flag at each change of the drawn look
};

double trackingThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

TEST_F(Tracking, AControlHeldHalfASecondTakesLittleCpuAndStillRedraws)
{
    struct Case
    {
        const char* name;
        std::function<UView*()> make;
        std::function<std::vector<bool>&(UView*)> looks;
    };
    const Case cases[] = {
        { "check box",
          [] { return new TrackingDrawLog<UCheckBox>(FTypes::Rect(10, 10, 110, 30), nullptr, "Check"); },
          [](UView* v) -> std::vector<bool>& { return static_cast<TrackingDrawLog<UCheckBox>*>(v)->looks; } },
        { "switch", [] { return new TrackingDrawLog<USwitch>(FTypes::Rect(10, 10, 60, 30), nullptr, 0); },
          [](UView* v) -> std::vector<bool>& { return static_cast<TrackingDrawLog<USwitch>*>(v)->looks; } },
    };
    for (const Case& c : cases) {
        UView* control = c.make();
        window->addView(control);
        while (gController->hasPendingEvents())
            gController->processEvents();
        pointer(20, 20, true);
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        int32_t stage = 0;
        UController::setTrackingStepRunner([&] {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            if (stage == 0 && ms >= 150) {
                pointer(250, 150, true); // out of the control
                ++stage;
            } else if (stage == 1 && ms >= 300) {
                pointer(20, 20, true); // back in
                ++stage;
            } else if (stage == 2 && ms >= 500) {
                pointer(20, 20, false);
                ++stage;
            }
        });
        std::vector<bool>& looks = c.looks(control);
        looks.clear();
        const double cpuBefore = trackingThreadCpuMs();
        control->onMouseDown(FTypes::Point(10, 10));
        const double cpu = trackingThreadCpuMs() - cpuBefore;
        UController::setTrackingStepRunner(nullptr);
        EXPECT_EQ(stage, 3) << c.name;
        EXPECT_LT(cpu, 100.0) << c.name << ": a held button waits for its drawing instead of spinning";
        // A push switch shows its press once more as it sends its values.
        ASSERT_GE(looks.size(), 4u) << c.name;
        EXPECT_EQ(std::vector<bool>(looks.begin(), looks.begin() + 3), (std::vector<bool> { true, false, true }))
            << c.name << ": the pressed look followed the pointer out and back in";
        EXPECT_FALSE(looks.back()) << c.name << ": and went at the release";
        window->removeView(control);
        control->release();
    }
}

} // namespace
