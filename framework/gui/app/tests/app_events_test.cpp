/*
 * Feeds made-up platform events to the scripted ui and checks what the event handler and the
 * controller make of them, read back from the receiver's log, the key and button state and the
 * return values. Most tests inject events and then call pump, which dispatches them. The drag,
 * double click and tracking tests leave events undispatched on purpose, because checkDragStart,
 * isDoubleClick and trackIdle are asked while input is still waiting. The application has to be
 * started before anything is injected, and the log is cleared wherever earlier steps would blur
 * the result.
 */
#include "app_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/utimer.h"

#include <algorithm>

namespace {

using platform::ui::EventType;

class AppEvents : public AppFixture
{
};

TEST_F(AppEvents, KeysAreTranslatedIntoToolkitKeyCodes)
{
    startApp(1);
    struct Case
    {
        const char* keysym;
        const char* text;
        int32_t modifiers;
        EventType type;
        // Each string reads as character, key code and modifier bits. Letters count up from 145
        // for both cases, so "a" and "A" share 145 and differ in the character. In the second row
        // the text is the control character 1, yet 97 is expected, so the character has to come
        // from the keysym there.
        std::vector<std::string> expected;
    } cases[] = {
        { "F1", "", 0, EventType::keyDown, { "down {0,40,0}" } },
        { "a", "\x01", platform::ui::kCommand, EventType::keyDown, { "down {97,145,4}" } },
        { "7", "7", 0, EventType::keyDown, { "down {55,135,0}" } },
        { "A", "A", platform::ui::kShift, EventType::keyUp, { "up {65,145,1}" } },
        { "Return", "\r", 0, EventType::keyDown, { "down {0,4,0}" } },
        { "KP_3", "3", 0, EventType::keyDown, { "down {0,27,0}" } },
        { "Shift_L", "", platform::ui::kShift, EventType::keyDown, { "down {0,54,1}" } },
        { "Shift_L", "", 0, EventType::keyUp, { "up {0,54,0}" } },
        { "Alt_L", "", platform::ui::kOption, EventType::keyDown, { "down {0,56,2}" } },
        { "Control_L", "", platform::ui::kCommand | platform::ui::kOption, EventType::keyDown, { "down {0,55,6}" } },
        { "Control_L", "", 0, EventType::keyUp, { "up {0,56,0}", "up {0,55,0}" } },
        { "Super_L", "", platform::ui::kControl, EventType::keyDown, {} },
    };
    // The rows build on each other. The Alt row leaves Option held, so Control arriving with
    // Command and Option reports just the new key, 55. The release after it carries no modifiers
    // at all, so both keys come up, 56 before 55. Reordering the rows changes what is expected.
    for (const auto& c : cases) {
        receiver.log.clear();
        auto event = windowEvent(c.type);
        event.keysym = platform::ui::keysymFromName(c.keysym);
        event.text = c.text;
        event.modifiers = c.modifiers;
        ui->inject(event);
        pump();
        EXPECT_EQ(receiver.log, c.expected) << c.keysym;
    }
    // Read after the loop, so this is the state the last row left behind: Super logged no key but
    // did change the modifiers.
    EXPECT_EQ(gController->getKeyModifiers(), UInputState::kControl) << "Super alone only sets the Control bit";
}

TEST_F(AppEvents, MouseButtonsAndModifiersAreRecordedForTheEvent)
{
    startApp(1);
    struct Case
    {
        int32_t button;
        int32_t modifiers;
        // A bit mask, not the button number: buttons 1, 2 and 3 give 1, 2 and 4. Control with
        // button 1 gives 4, the same as button 3, while Shift leaves it at 1.
        int32_t expected;
    } cases[] = {
        { 1, 0, 1 },
        { 2, 0, 2 },
        { 3, 0, 4 },
        { 1, platform::ui::kControl, 4 },
        { 1, platform::ui::kShift, 1 },
    };
    for (const auto& c : cases) {
        auto down = windowEvent(EventType::mouseDown);
        down.x = 10;
        down.y = 20;
        down.button = c.button;
        down.modifiers = c.modifiers;
        ui->inject(down);
        pump();
        EXPECT_EQ(gController->getEventMouseButtons(), c.expected) << c.button << " " << c.modifiers;
        EXPECT_EQ(gController->getKeyModifiers(), c.modifiers);
        // Lets the button go again, so that the next row starts with a fresh press.
        auto up = windowEvent(EventType::mouseUp);
        up.button = c.button;
        ui->inject(up);
        pump();
    }
    EXPECT_EQ(receiver.log.front(), "click 10,20");
    // The positions set above are 10 and 20 inside the window. The 100 is none of them, which
    // shows that the handler keeps the global coordinates.
    EXPECT_EQ(gEventHandler->getLastMousePosition().x, 100) << "global position of the last event";
}

// Records each wheel message before answering it, so a view that declines still shows that it was
// asked. The answer 1 ends the search for a taker, 0 passes the message on.
class AppWheelView : public UView
{
public:
    explicit AppWheelView(const FTypes::Rect& r, bool takes)
        : UView(r)
        , takes(takes)
    {
    }
    int32_t receiveMessage(FMessage* message) override
    {
        if (!message->isName("Wheel"))
            return 0;
        heard.push_back({ message->getInt("Distance"), message->getInt("Axis") });
        return takes ? 1 : 0;
    }
    // Distance first, then axis.
    std::vector<std::pair<int64_t, int64_t>> heard;
    bool takes;
};

TEST_F(AppEvents, WheelReachesTheViewsUnderThePointerTopMostFirst)
{
    startApp(1);
    auto* below = new AppWheelView(FTypes::Rect(0, 0, 100, 100), true);
    // The point 20,20 lies in both views. This one is a child of the other and declines, so the
    // message has to go on to its parent.
    auto* above = new AppWheelView(FTypes::Rect(10, 10, 50, 50), false);
    window->addView(below);
    below->addView(above);
    auto wheel = windowEvent(EventType::wheel);
    wheel.x = 20;
    wheel.y = 20;
    wheel.axis = 2;
    wheel.distance = 3;
    ui->inject(wheel);
    // The same event is sent again with the distance still 3. Only axis 2 turns the sign, so the
    // views hear -3 first and then 3.
    wheel.axis = 1;
    ui->inject(wheel);
    pump();
    using Heard = std::vector<std::pair<int64_t, int64_t>>;
    EXPECT_EQ(above->heard, (Heard { { -3, 2 }, { 3, 1 } })) << "horizontal distances are negated";
    EXPECT_EQ(below->heard, (Heard { { -3, 2 }, { 3, 1 } })) << "asked after the view above declined";
}

TEST_F(AppEvents, ARefusedCloseKeepsTheWindowAndIsHandled)
{
    startApp(1);
    receiver.allowClose = false;
    // Called directly instead of through inject and pump, because the return value is what counts:
    // true when the receiver refuses the close, false when it agrees. The receiver is asked both
    // times, hence two lines in the log.
    EXPECT_TRUE(gEventHandler->handleEvent(windowEvent(EventType::closeRequest)));
    receiver.allowClose = true;
    EXPECT_FALSE(gEventHandler->handleEvent(windowEvent(EventType::closeRequest)));
    EXPECT_EQ(receiver.log, (std::vector<std::string> { "window close", "window close" }));
}

TEST_F(AppEvents, PluginModeInstallsNoKeyboardMenuOrApplicationHandlers)
{
    startApp(UController::kPluginMode);
    for (int32_t event : { UEventHandler::kRawKeyDown, UEventHandler::kRawKeyUp, UEventHandler::kModifiersChanged,
                           UEventHandler::kMenuMatchKey, UEventHandler::kCommand, UEventHandler::kAppActivated,
                           UEventHandler::kMouseMoved })
        EXPECT_FALSE(gEventHandler->isApplicationHandlerInstalled(event)) << event;
    // Drags are still watched although plain moves are not; the two move events below depend on
    // this difference.
    EXPECT_TRUE(gEventHandler->isApplicationHandlerInstalled(UEventHandler::kMouseDragged));
    EXPECT_TRUE(gEventHandler->isApplicationHandlerInstalled(UEventHandler::kVolumeMounted));

    // Built without windowEvent, so it belongs to no window. With no key handler installed for the
    // application nobody takes it.
    platform::ui::Event stray;
    stray.type = EventType::keyDown;
    stray.keysym = 'q';
    stray.text = "q";
    ui->inject(stray);
    auto key = windowEvent(EventType::keyDown);
    key.keysym = 'w';
    key.text = "w";
    ui->inject(key);
    platform::ui::Event move;
    move.type = EventType::mouseMove;
    move.globalX = 5;
    ui->inject(move);
    // The same move again, now with a button held, which makes it a drag. The first one is
    // dropped.
    move.buttons = 1;
    ui->inject(move);
    pump();
    EXPECT_EQ(receiver.log, (std::vector<std::string> { "down {119,167,0}", "global move 5,0" }))
        << "only the window's key and the dragged move arrive";
}

TEST_F(AppEvents, StandaloneModeTakesKeysWithoutAWindowThroughTheDispatcher)
{
    startApp(1);
    EXPECT_TRUE(gEventHandler->isApplicationHandlerInstalled(UEventHandler::kRawKeyDown));
    platform::ui::Event stray;
    stray.type = EventType::keyDown;
    stray.keysym = 'q';
    stray.text = "q";
    ui->inject(stray);
    pump();
    // The counterpart of the plugin test: the same key without a window arrives here. The code is
    // 161 because q is 16 letters after a, at 145.
    EXPECT_EQ(receiver.log, (std::vector<std::string> { "down {113,161,0}" }));
}

TEST_F(AppEvents, DragStartAndDoubleClickTests)
{
    startApp(1);
    UEventHandler::setDragDelay(0);
    auto down = windowEvent(EventType::mouseDown);
    down.button = 1;
    ui->inject(down);
    pump();
    // Left in the queue without a pump, since checkDragStart has to find the move itself.
    auto drag = windowEvent(EventType::mouseMove);
    drag.buttons = 1;
    ui->inject(drag);
    EXPECT_TRUE(gController->checkDragStart()) << "no delay: the first drag event starts it";

    UEventHandler::setDragDelay(200);
    // Dispatches what the first half left over before the log is cleared, so that the log below
    // belongs to the second half.
    pump();
    receiver.log.clear();
    auto up = windowEvent(EventType::mouseUp);
    up.button = 1;
    ui->inject(down);
    pump();
    // Not pumped: the check has to look ahead and meet the release before the 200 ms are over. It
    // must not consume it, or the press would never be seen to end.
    ui->inject(up);
    EXPECT_FALSE(gController->checkDragStart()) << "the button came up first";
    EXPECT_TRUE(gController->hasPendingEvents()) << "the up event stays for the loop";

    // Now the queue holds the release and a second press, the pair that isDoubleClick looks for.
    ui->inject(down);
    EXPECT_TRUE(gController->isDoubleClick()) << "up then down within the interval";
    pump();
    EXPECT_EQ(receiver.log, (std::vector<std::string> { "click 0,0" })) << "the second down is not a new click";
}

// A running program's idle tick every 40 ms while the pointer rests after a
// small move: the time already waited counts, and the drag starts once the
// delay is over, not a delay after the last tick. On the clock alone.
TEST_F(AppEvents, OtherEventsDoNotStartTheDragDelayAgain)
{
    startApp(1);
    // Waiting moves the ui's clock instead of taking real time, so the bounds below are exact and
    // do not depend on the machine.
    ui->setVirtualWaits(true);
    UEventHandler::setDragDelay(200);
    auto down = windowEvent(EventType::mouseDown);
    down.button = 1;
    ui->inject(down);
    pump();
    // The ticks come for one second only, so that a delay started again by
    // each of them still ends.
    const int32_t users = gEventHandler->getIdleTimerUsers();
    for (int32_t i = 0; i < users; ++i)
        gEventHandler->stopIdleTimer();
    const uint32_t start = ui->getTicks();
    auto drag = windowEvent(EventType::mouseMove);
    drag.x = 3;
    drag.buttons = 1;
    // The move comes 10 ms after the start and is only 3 wide, so it is the delay that has to
    // start the drag, not the distance.
    ui->injectAt(start + 10, drag);
    platform::ui::Event tick;
    tick.type = EventType::timer;
    tick.timerId = 999; // nobody's
    for (uint32_t t = 40; t <= 1000; t += 40)
        ui->injectAt(start + t, tick);
    EXPECT_TRUE(gController->checkDragStart());
    const uint32_t answered = ui->getTicks() - start;
    EXPECT_GE(answered, 200u) << "not before the delay";
    // Ticks fall on multiples of 40, so one tick of slack after 200 gives 240. Were the wait begun
    // anew by each tick, it would end about 200 ms after the last one, near 1200.
    EXPECT_LE(answered, 240u) << "the ticks meanwhile did not start it again";
    for (int32_t i = 0; i < users; ++i)
        gEventHandler->startIdleTimer();
}

// Counts the ticks of a timer.
class AppTickCounter : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        // A null message counts as no tick.
        ticks += message && message->isName("Timer") ? 1 : 0;
        return 1;
    }
    int32_t ticks = 0;
};

TEST_F(AppEvents, ATrackingStepRunsTheDueTimersAndWindowUpdatesAndLeavesTheInputQueued)
{
    startApp(3);
    AppTickCounter counter;
    UTimer* timer = gController->createTimer(&counter, 1, 40);
    // Empties the queue of what the start brought, so that the two input events below are the
    // first ones found in it.
    pump();
    // The pointer moves and the button goes up while a loop tracks it; a
    // timer falls due and the window is told to draw.
    auto move = windowEvent(EventType::mouseMove);
    move.x = 30;
    ui->inject(move);
    // Carries the clock past the 40 ms of the timer once but not twice, hence the single tick
    // expected below.
    ui->advance(50);
    auto up = windowEvent(EventType::mouseUp);
    up.button = 1;
    ui->inject(up);
    ui->invalidate(windowId, { 0, 0, 20, 20 });
    receiver.log.clear();
    EXPECT_TRUE(gController->trackIdle());
    EXPECT_EQ(counter.ticks, 1);
    // The idle pass's hover check may add a global move; the queued input reaches nobody.
    EXPECT_NE(std::find(receiver.log.begin(), receiver.log.end(), "window draw"), receiver.log.end());
    // The search is bound to position 0, so a line such as "global move 5,0" passes and only a
    // move delivered to the window fails.
    for (const std::string& line : receiver.log)
        EXPECT_EQ(line.rfind("move ", 0), std::string::npos) << line;
    platform::ui::Event left;
    ASSERT_TRUE(ui->nextEvent(left, 0));
    EXPECT_EQ(left.type, EventType::mouseMove) << "the input stays, in its order";
    ASSERT_TRUE(ui->nextEvent(left, 0));
    EXPECT_EQ(left.type, EventType::mouseUp);
    // The timer reports to a counter on the stack and must be gone before the counter is.
    gController->destroyTimer(timer);
}

// Counts the host idles the toolkit passes on.
class AppHostIdleCounter : public UApplication
{
public:
    using UApplication::UApplication;
    void hostIdle() override { ++idles; }
    int32_t idles = 0;
};

TEST_F(AppEvents, ATrackingStepPassesTheHostsIdleOnInAPluginOnly)
{
    // The cast gives both values one type, which a braced list in a range loop needs.
    for (int32_t mode : { 1, int32_t(UController::kPluginMode) }) {
        SCOPED_TRACE(mode);
        // Sets up the environment by hand instead of calling startApp, because the application has
        // to be the counting class. Each mode gets a fresh one, and the application is released
        // before its environment goes.
        environment = std::make_unique<AppTestEnvironment>();
        auto* counting = new AppHostIdleCounter(mode, "HostIdle");
        EXPECT_TRUE(gController->trackIdle());
        EXPECT_TRUE(gController->trackIdle());
        // One idle for each of the two trackIdle calls in a plugin, none when the program runs its
        // own loop.
        EXPECT_EQ(counting->idles, mode == UController::kPluginMode ? 2 : 0);
        counting->release();
        environment.reset();
    }
}

TEST_F(AppEvents, ATrackingStepTakesTheModifierKeysHeldNow)
{
    startApp(3);
    pump();
    EXPECT_EQ(gController->getKeyModifiers(), 0);
    // A shift pressed during a drag: the loop polls, nobody dispatches the key.
    auto shift = windowEvent(EventType::keyDown);
    shift.keysym = 0xffe1;
    shift.modifiers = platform::ui::kShift;
    ui->inject(shift);
    EXPECT_TRUE(gController->trackIdle());
    // The event carries the platform's bits, while the controller answers in the toolkit's, so the
    // expected value is converted first.
    EXPECT_EQ(gController->getKeyModifiers(), UEventHandler::convertModifiers(platform::ui::kShift));
    platform::ui::Event left;
    ASSERT_TRUE(ui->nextEvent(left, 0));
    EXPECT_EQ(left.type, EventType::keyDown) << "the key itself stays queued";
}

} // namespace
