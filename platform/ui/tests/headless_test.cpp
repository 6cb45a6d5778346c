/*
 * Drives the in-memory window backend through its public calls and checks what it queues and
 * records. A typical test creates windows or timers, moves the virtual clock or injects input,
 * then drains the queue and compares types, times and order, or reads a copy of a window's record.
 * The backend tests each build their own HeadlessBackend, so clock, queue and window ids start
 * afresh. Two further tests cover the keysym names and the process-wide backend, which has to be
 * put back at the end. Nearly all of it runs without real waiting; the exceptions are the wake
 * test and the last step of the virtual wait test.
 */
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::HeadlessBackend;

// Empties the queue in arrival order. The time-out of 0 ends the loop as soon as nothing is
// queued, so draining neither sleeps nor moves the clock.
std::vector<Event> drainHeadless(HeadlessBackend& ui)
{
    std::vector<Event> events;
    Event event;
    while (ui.nextEvent(event, 0))
        events.push_back(event);
    return events;
}

TEST(HeadlessBackend, TimersFireOnTheVirtualClockInDueOrder)
{
    HeadlessBackend ui;
    // Timers due at the same time fire in the order they were started.
    uint32_t slow = ui.startTimer(100);
    uint32_t fast = ui.startTimer(40);
    // One step crosses several periods, and each tick is queued with its own due time instead of
    // being merged into one. At 200 both timers are due and slow comes first, since it was started
    // first.
    ui.advance(250);
    std::vector<std::pair<uint32_t, uint32_t>> fired;
    for (const Event& e : drainHeadless(ui)) {
        ASSERT_EQ(e.type, EventType::timer);
        fired.emplace_back(e.timerId, e.time);
    }
    std::vector<std::pair<uint32_t, uint32_t>> expected { { fast, 40 },  { fast, 80 },  { slow, 100 },
                                                          { fast, 120 }, { fast, 160 }, { slow, 200 },
                                                          { fast, 200 }, { fast, 240 } };
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(ui.getTicks(), 250u);

    ui.stopTimer(fast);
    // The clock goes from 250 to 300, where slow has its third tick. The tick of fast that was due
    // at 280 must not appear.
    ui.advance(50);
    auto after = drainHeadless(ui);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].timerId, slow);
}

TEST(HeadlessBackend, TimersKeepFiringAcrossTheClockWrap)
{
    HeadlessBackend ui;
    // This is 16 ms before the 32-bit clock wraps to 0. The first tick is due at 0xFFFFFFFA, and
    // adding 10 wraps to 4. Due times therefore have to be compared by distance from the clock,
    // not by size.
    ui.setTime(0xFFFFFFF0u);
    ui.startTimer(10);
    // The clock ends at 40 - 16 = 24 after the wrap, so the last tick falls exactly on the end of
    // the step and still counts.
    ui.advance(40);
    std::vector<uint32_t> times;
    for (const Event& e : drainHeadless(ui))
        times.push_back(e.time);
    EXPECT_EQ(times, (std::vector<uint32_t> { 0xFFFFFFFAu, 4u, 14u, 24u }));
}

TEST(HeadlessBackend, StoppingATimerDropsItsQueuedTick)
{
    HeadlessBackend ui;
    uint32_t id = ui.startTimer(10);
    ui.advance(10);
    // The tick for time 10 is already in the queue here. Stopping takes it out again, so code that
    // stopped a timer does not get a late event with its id.
    ui.stopTimer(id);
    EXPECT_TRUE(drainHeadless(ui).empty());
}

TEST(HeadlessBackend, RaiseKeepsWindowsInTheirKindsGroup)
{
    HeadlessBackend ui;
    platform::ui::WindowSpec desc;
    desc.frame = { 0, 0, 10, 10 };
    uint64_t doc1 = ui.createWindow(desc);
    desc.kind = platform::ui::WindowKind::popup;
    uint64_t popup = ui.createWindow(desc);
    desc.kind = platform::ui::WindowKind::panel;
    uint64_t panel = ui.createWindow(desc);
    desc.kind = platform::ui::WindowKind::document;
    uint64_t doc2 = ui.createWindow(desc);
    // The order is by kind first and by creation only within a kind: doc2 was made last but enters
    // below the panel and the pop-up. None of these windows was shown, so hidden ones are listed
    // too.
    EXPECT_EQ(ui.getStacking(), (std::vector<uint64_t> { doc1, doc2, panel, popup }));
    ui.raiseWindow(doc1);
    EXPECT_EQ(ui.getStacking(), (std::vector<uint64_t> { doc2, doc1, panel, popup }));
    // The pop-up is alone in its group, so lowering it changes nothing; it does not sink below the
    // panel.
    ui.lowerWindow(popup);
    EXPECT_EQ(ui.getStacking(), (std::vector<uint64_t> { doc2, doc1, panel, popup }));
    ui.lowerWindow(doc1);
    EXPECT_EQ(ui.getStacking(), (std::vector<uint64_t> { doc1, doc2, panel, popup }));
}

TEST(HeadlessBackend, OnlyThisProgramsShownWindowsComeToTheFront)
{
    HeadlessBackend ui;
    platform::ui::WindowSpec desc;
    desc.frame = { 0, 0, 10, 10 };
    const uint64_t shown = ui.createWindow(desc);
    // Created second, this window lies above the other one, so the raise below has to move
    // something for the final order to hold.
    const uint64_t hidden = ui.createWindow(desc);
    EXPECT_FALSE(ui.raiseProcessWindow(getpid())) << "nothing shown yet";
    ui.showWindow(shown, true);
    EXPECT_FALSE(ui.raiseProcessWindow(getpid() + 1)) << "another program's";
    EXPECT_FALSE(ui.raiseProcessWindow(0));
    // Success needs both this process's id and a shown window. The hidden window is passed over
    // although it was on top, and the raised one also gets the keyboard focus.
    ASSERT_TRUE(ui.raiseProcessWindow(getpid()));
    EXPECT_EQ(ui.getStacking().back(), shown);
    EXPECT_EQ(ui.getFocusWindow(), shown);
    (void)hidden;
}

TEST(HeadlessBackend, WindowsAreSurfacesAndRecordTheirState)
{
    HeadlessBackend ui;
    platform::ui::WindowSpec desc;
    desc.frame = { 100, 50, 30, 20 };
    desc.title = "Main";
    uint64_t id = ui.createWindow(desc);
    ASSERT_NE(id, 0u);
    auto surface = ui.getSurface(id);
    EXPECT_EQ(surface.width, 30);
    // The stride counts bytes, not pixels: 30 pixels of 4 bytes make 120.
    EXPECT_EQ(surface.stride, 120);
    // The surface gives direct access to the pixel memory, here to the top left pixel. It
    // describes the window at its present size, so ask for it again after a resize.
    reinterpret_cast<uint32_t*>(surface.pixels)[0] = 0xFF112233;

    ui.showWindow(id, true);
    ui.setWindowState(id, platform::ui::WindowState::maximized);
    // The width grows from 30 to 40 at the same height, so the record must hold 40 * 20 = 800
    // pixels afterwards.
    ui.setWindowFrame(id, { 0, 0, 40, 20 });
    auto events = drainHeadless(ui);
    // The two events are the expose from showing the window and the state change. The frame call
    // adds none.
    ASSERT_EQ(events.size(), 2u) << "a frame of our own is not reported back";
    EXPECT_EQ(events[0].type, EventType::expose);
    EXPECT_EQ(events[1].type, EventType::stateChanged);
    HeadlessBackend::WindowRecord record;
    ASSERT_TRUE(ui.getWindowRecord(id, record));
    EXPECT_TRUE(record.shown);
    EXPECT_EQ(record.pixels.size(), 800u) << "a resize gives a surface of the new size";

    EXPECT_EQ(ui.createWindow({ platform::ui::WindowKind::dialog, 0, { 0, 0, 5, 5 }, "", 999, 0 }), 0u)
        << "a parent that does not exist";
    // A negative width is refused as well; 0 is the answer for a window that was not made.
    EXPECT_EQ(ui.createWindow({ platform::ui::WindowKind::document, 0, { 0, 0, -1, 5 }, "", 0, 0 }), 0u);
}

// A drawn and presented area takes the window's queued exposes within it
// along: only exposes beyond it, or of other windows, stay to be drawn.
TEST(HeadlessBackend, ValidatingAnAreaDropsOnlyTheWindowsExposesWithinIt)
{
    HeadlessBackend ui;
    platform::ui::WindowSpec desc;
    desc.frame = { 0, 0, 100, 100 };
    const uint64_t a = ui.createWindow(desc);
    const uint64_t b = ui.createWindow(desc);
    // Clears whatever creating the windows may have queued, so that only the three areas below are
    // counted.
    drainHeadless(ui);
    ui.invalidate(a, { 10, 10, 20, 20 });
    ui.invalidate(a, { 40, 40, 30, 30 });
    ui.invalidate(b, { 10, 10, 20, 20 });
    // The first area of a spans 10 to 30 and lies inside, so it goes. The second spans 40 to 70
    // and reaches past 50, so it stays whole and is not cut down to the rest. The area of b has
    // the same numbers as the first but belongs to another window.
    ui.validate(a, { 0, 0, 50, 50 });
    std::vector<std::pair<uint64_t, int32_t>> left;
    for (const Event& e : drainHeadless(ui))
        if (e.type == EventType::expose)
            left.emplace_back(e.window, e.rect.x);
    const std::vector<std::pair<uint64_t, int32_t>> expected { { a, 40 }, { b, 10 } };
    EXPECT_EQ(left, expected);
}

TEST(HeadlessBackend, InjectedMouseEventsSetThePointerAndDestroyDropsTheirWindowsEvents)
{
    HeadlessBackend ui;
    platform::ui::WindowSpec desc;
    desc.frame = { 100, 50, 30, 20 };
    uint64_t id = ui.createWindow(desc);
    Event down;
    down.type = EventType::mouseDown;
    down.window = id;
    // The position is relative to the window. inject adds the window's origin, so the pointer ends
    // up at 100 + 5 and 50 + 6.
    down.x = 5;
    down.y = 6;
    down.button = 3;
    down.modifiers = platform::ui::kShift;
    ui.inject(down);
    int32_t x, y, buttons, modifiers;
    ui.getPointer(x, y, buttons, modifiers);
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 56);
    // Buttons are a bit mask in which button n sets bit n - 1, so button 3 gives 4.
    EXPECT_EQ(buttons, 4);
    EXPECT_EQ(modifiers, platform::ui::kShift);
    Event taken;
    ASSERT_TRUE(ui.nextEvent(taken, 0));
    // The test sets neither a click count nor a global position; both are there when the event is
    // taken.
    EXPECT_EQ(taken.clickCount, 1);
    EXPECT_EQ(taken.globalX, 105);

    // This second press is still queued when its window goes. Destroying the window must remove
    // it, or a reader would get an event for an id that no longer exists.
    ui.inject(down);
    ui.destroyWindow(id);
    EXPECT_FALSE(ui.hasPendingEvents());
}

TEST(HeadlessBackend, WakeFromAnotherThreadEndsAWait)
{
    HeadlessBackend ui;
    // The wake may come before or during the wait below. Both orders must work, so a wake that
    // finds nobody waiting has to stay queued.
    std::thread waker([&] { ui.wake(); });
    Event event;
    // There is no time limit here, so a lost wake shows up as a hanging test and not as a failed
    // check.
    ASSERT_TRUE(ui.nextEvent(event, -1));
    EXPECT_EQ(event.type, EventType::wake);
    waker.join();
    // One wake gives one event; a second read runs into its time-out.
    EXPECT_FALSE(ui.nextEvent(event, 1));
}

// Checks both directions from one table, so a name and its code must match exactly. Letters and
// digits use their character code as keysym, and the case of a letter counts.
TEST(UiKeysyms, NamesRoundTrip)
{
    struct Case
    {
        const char* name;
        uint32_t keysym;
    } cases[] = { { "F1", 0xffbe }, { "a", 'a' }, { "Z", 'Z' }, { "7", '7' }, { "Shift_L", 0xffe1 },
                  { "Super_L", 0xffeb }, { "space", 0x20 }, { "KP_Enter", 0xff8d }, { "Delete", 0xffff } };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ui::keysymFromName(c.name), c.keysym) << c.name;
        EXPECT_EQ(platform::ui::keysymName(c.keysym), c.name) << c.name;
    }
    // 0 is the answer for an unknown name, so it cannot stand for a key.
    EXPECT_EQ(platform::ui::keysymFromName("NoSuchKey"), 0u);
    EXPECT_EQ(platform::ui::keysymName(0x12345678), "");
}

TEST(UiBackend, HeadlessIsTheDefaultAndCanBeReplaced)
{
    // A null backend brings back the default. The backend is shared by the whole process, so the
    // test first puts it into a known state.
    platform::ui::setBackend(nullptr);
    EXPECT_STREQ(platform::ui::backend().getName(), "headless");
    auto replacement = std::make_unique<HeadlessBackend>();
    // Kept because the unique_ptr is empty after the move. It serves only to compare addresses and
    // must not be used once the backend is replaced again.
    HeadlessBackend* raw = replacement.get();
    platform::ui::setBackend(std::move(replacement));
    EXPECT_EQ(&platform::ui::backend(), raw);
    // Puts the default back for the tests that run after this one.
    platform::ui::setBackend(nullptr);
}

} // namespace

namespace platform::ui {
namespace {

TEST(HeadlessBackend, ChildrenAndOverlaysNeedTheirHostAndMayResizeIt)
{
    HeadlessBackend ui;
    WindowSpec hostSpec;
    hostSpec.frame = { 100, 50, 300, 200 };
    uint64_t host = ui.createWindow(hostSpec);
    // Children and overlays name their host by native id, not by window id. The host here is a
    // window of the same backend standing in for a foreign one.
    uint64_t hostNative = ui.getNativeId(host);

    WindowSpec desc;
    desc.kind = WindowKind::child;
    desc.frame = { 10, 20, 40, 30 };
    EXPECT_EQ(ui.createWindow(desc), 0u) << "a child without a host";
    // No window has this id. The same value is tried for a child and for an overlay, and both must
    // fail.
    desc.foreignParent = 999;
    EXPECT_EQ(ui.createWindow(desc), 0u) << "a child of an unknown host";
    desc.kind = WindowKind::overlay;
    EXPECT_EQ(ui.createWindow(desc), 0u) << "an overlay over an unknown host";
    desc.kind = WindowKind::child;
    desc.foreignParent = hostNative;
    uint64_t child = ui.createWindow(desc);
    ASSERT_NE(child, 0u);

    // A click in the child is global by the host's place.
    Event click;
    click.type = EventType::mouseDown;
    click.window = child;
    click.button = 1;
    click.x = 5;
    click.y = 6;
    ui.inject(click);
    Event e;
    ASSERT_TRUE(ui.nextEvent(e, 0));
    // Three offsets add up: host 100, child 10, click 5 give 115, and 50 + 20 + 6 gives 76.
    // Leaving out the host would give 15 and 26.
    EXPECT_EQ(e.globalX, 115);
    EXPECT_EQ(e.globalY, 76);

    Rect frame;
    ASSERT_TRUE(ui.getForeignWindowFrame(hostNative, frame));
    EXPECT_EQ(frame.width, 300);
    // Only the size changes; the host keeps its place, as the x of 100 below shows.
    EXPECT_TRUE(ui.setForeignWindowSize(hostNative, 310, 195));
    ASSERT_TRUE(ui.getForeignWindowFrame(hostNative, frame));
    EXPECT_EQ(frame.x, 100);
    EXPECT_EQ(frame.width, 310);
    EXPECT_EQ(frame.height, 195);
    EXPECT_FALSE(ui.setForeignWindowSize(hostNative, -1, 10));
    EXPECT_FALSE(ui.setForeignWindowSize(999, 10, 10));
    EXPECT_FALSE(ui.getForeignWindowFrame(999, frame));
}

// The same rule as X11: our own frames are not reported, others' are.
TEST(HeadlessBackend, OnlyFrameChangesFromOutsideAreReported)
{
    HeadlessBackend ui;
    platform::ui::WindowSpec desc;
    desc.frame = { 10, 10, 50, 40 };
    uint64_t id = ui.createWindow(desc);
    // The frame is recorded at once, as the width of 60 shows, but nothing is queued. Code that
    // sets a frame therefore cannot wait for a configure event to learn of it.
    ui.setWindowFrame(id, { 20, 20, 60, 40 });
    EXPECT_EQ(ui.pendingEvents(), 0u);
    EXPECT_EQ(ui.getWindowFrame(id).width, 60);
    // The same kind of change from outside does queue a configure event, which carries the new
    // frame.
    ui.changeFrameFromOutside(id, { 30, 20, 70, 45 });
    auto events = drainHeadless(ui);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::configure);
    EXPECT_EQ(events[0].rect.width, 70);
    EXPECT_EQ(events[0].rect.x, 30);
}

TEST(HeadlessBackend, ResizableFlagPixelsAndPointerGrabAreRecorded)
{
    HeadlessBackend ui;
    platform::ui::WindowSpec desc;
    desc.flags = platform::ui::kResizable;
    desc.frame = { 0, 0, 4, 3 };
    uint64_t id = ui.createWindow(desc);
    HeadlessBackend::WindowRecord record;
    // The flag is changed in the window's recorded spec, so desc shows the present state and not
    // only the one at creation.
    ui.setWindowResizable(id, false);
    ASSERT_TRUE(ui.getWindowRecord(id, record));
    EXPECT_EQ(record.desc.flags & platform::ui::kResizable, 0u);
    ui.setWindowResizable(id, true);
    ASSERT_TRUE(ui.getWindowRecord(id, record));
    EXPECT_NE(record.desc.flags & platform::ui::kResizable, 0u);

    // With a width of 4, index 5 is the second pixel of the second row.
    reinterpret_cast<uint32_t*>(ui.getSurface(id).pixels)[5] = 0xFF123456u;
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(ui.readWindowPixels(id, pixels, w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(pixels[5], 0xFF123456u);
    EXPECT_FALSE(ui.readWindowPixels(99, pixels, w, h));

    EXPECT_FALSE(ui.grabPointer(id)) << "a hidden window cannot take the pointer";
    ui.showWindow(id, true);
    EXPECT_TRUE(ui.grabPointer(id));
    EXPECT_EQ(ui.getPointerGrab(), id);
    ui.releasePointer();
    EXPECT_EQ(ui.getPointerGrab(), 0u);
    ui.grabPointer(id);
    // The grab was taken again just before. A grab needs a shown window, so hiding the window has
    // to end it, or input would stay tied to a window that cannot be seen.
    ui.showWindow(id, false);
    EXPECT_EQ(ui.getPointerGrab(), 0u) << "hiding the window lets the pointer go";
}

} // namespace
} // namespace platform::ui

namespace {

TEST(HeadlessBackend, PixelCursorsAreRecordedUntilAThemeCursorReplacesThem)
{
    HeadlessBackend ui;
    platform::ui::WindowSpec desc;
    desc.frame = { 0, 0, 30, 20 };
    uint64_t id = ui.createWindow(desc);
    platform::ui::CursorImage image;
    image.width = 16;
    image.height = 16;
    image.hotX = 3;
    image.hotY = 4;
    // One value per pixel: 16 * 16 = 256.
    image.pixels.assign(256, 0);
    image.pixels[0] = 0xFF000000u;
    ui.setCursorImage(id, image);
    HeadlessBackend::WindowRecord record;
    ASSERT_TRUE(ui.getWindowRecord(id, record));
    EXPECT_TRUE(record.imageCursor);
    EXPECT_EQ(record.cursorImage.hotX, 3);
    EXPECT_EQ(record.cursorImage.pixels[0], 0xFF000000u);
    // A theme cursor clears imageCursor; check that flag before reading cursorImage from a record.
    ui.setCursor(id, platform::ui::Cursor::ibeam);
    ASSERT_TRUE(ui.getWindowRecord(id, record));
    EXPECT_FALSE(record.imageCursor);
    EXPECT_EQ(record.cursor, platform::ui::Cursor::ibeam);
}

} // namespace

TEST(HeadlessBackend, PeekingTakesOnlyTheMatchingEventAndKeepsTheOrder)
{
    HeadlessBackend ui;
    auto key = [](uint32_t keysym, int32_t modifiers) {
        Event e;
        e.type = EventType::keyDown;
        e.keysym = keysym;
        e.modifiers = modifiers;
        return e;
    };
    ui.inject(key('a', 0));
    ui.inject(key('.', platform::ui::kCommand));
    Event click;
    click.type = EventType::mouseDown;
    click.button = 1;
    ui.inject(click);
    ui.inject(key('.', 0));
    // No queued key has this keysym. Modifiers of -1 match any, and a null last argument asks for
    // a look that leaves the event queued.
    EXPECT_FALSE(ui.peekEvent(EventType::keyDown, 0xff1b, -1, nullptr));
    // Both queued full stops differ in modifiers, one with kCommand and one with none. Given
    // modifiers must match, so kShift finds neither.
    EXPECT_FALSE(ui.peekEvent(EventType::keyDown, '.', platform::ui::kShift, nullptr));
    EXPECT_TRUE(ui.peekEvent(EventType::mouseDown, 0, -1, nullptr));
    EXPECT_EQ(ui.pendingEvents(), 4u) << "a look takes nothing";
    Event taken;
    // Passing an event takes the match out, here from the middle of the queue. The plain full stop
    // behind it stays, and the others keep their order.
    ASSERT_TRUE(ui.peekEvent(EventType::keyDown, '.', platform::ui::kCommand, &taken));
    EXPECT_EQ(taken.modifiers, platform::ui::kCommand);
    std::vector<std::pair<EventType, uint32_t>> rest;
    Event e;
    while (ui.nextEvent(e, 0))
        rest.emplace_back(e.type, e.keysym);
    const std::vector<std::pair<EventType, uint32_t>> expected { { EventType::keyDown, 'a' },
                                                                 { EventType::mouseDown, 0 },
                                                                 { EventType::keyDown, '.' } };
    EXPECT_EQ(rest, expected);
}

TEST(HeadlessBackend, AttentionRequestsAreRecordedPerWindow)
{
    HeadlessBackend ui;
    platform::ui::WindowSpec desc;
    desc.frame = { 0, 0, 50, 50 };
    uint64_t a = ui.createWindow(desc);
    uint64_t b = ui.createWindow(desc);
    ui.requestAttention(a, true);
    ui.requestAttention(a, false);
    ui.requestAttention(a, true);
    // No window has this id; the request is dropped without touching the records of a and b.
    ui.requestAttention(99, true);
    HeadlessBackend::WindowRecord ra, rb;
    ASSERT_TRUE(ui.getWindowRecord(a, ra));
    ASSERT_TRUE(ui.getWindowRecord(b, rb));
    EXPECT_TRUE(ra.attention);
    // Only the calls with true are counted: on, off, on gives 2. The flag next to it holds just
    // the latest state.
    EXPECT_EQ(ra.attentionRequests, 2);
    EXPECT_FALSE(rb.attention);
    EXPECT_EQ(rb.attentionRequests, 0);
}

namespace {

// A key press without window or modifiers; the backend stamps the time when it is injected.
Event headlessKey(uint32_t keysym)
{
    Event e;
    e.type = EventType::keyDown;
    e.keysym = keysym;
    return e;
}

// A wait for drawing sleeps through the input a tracking loop reads by
// polling, and ends on what it waits for; every event stays queued.
TEST(HeadlessBackend, AWaitForTypesLeavesEveryEventQueuedAndEndsOnlyOnThoseTypes)
{
    HeadlessBackend ui;
    ui.setVirtualWaits(true);
    platform::ui::WindowSpec desc;
    desc.frame = { 0, 0, 50, 50 };
    uint64_t window = ui.createWindow(desc);
    // The wait takes a set of types, one bit for each, so several can end it.
    const uint32_t drawing = platform::ui::eventBit(EventType::expose) | platform::ui::eventBit(EventType::timer);
    Event move;
    move.type = EventType::mouseMove;
    move.window = window;
    ui.inject(move);
    ui.inject(headlessKey('a'));
    // The time-out is in microseconds, unlike the milliseconds of nextEvent: 10000 moves the clock
    // by 10.
    EXPECT_FALSE(ui.waitForEvents(drawing, 10000)) << "input does not end the wait";
    EXPECT_EQ(ui.getTicks(), 10u) << "the whole time-out passed on the clock";
    // 500 microseconds are rounded up to a whole millisecond. Rounded down, the clock would stand
    // still and a loop of short waits would make no progress.
    EXPECT_FALSE(ui.waitForEvents(drawing, 500));
    EXPECT_EQ(ui.getTicks(), 11u) << "a part of a millisecond counts as one";

    // Started at 11, the timer is due at 51. The wait below could run until 111 but stops at the
    // tick.
    uint32_t timer = ui.startTimer(40);
    EXPECT_TRUE(ui.waitForEvents(drawing, 100000));
    EXPECT_EQ(ui.getTicks(), 51u) << "the timer's tick ended the wait when it fell due";
    // The timer's tick is still queued but is not of the type asked for, so the answer is false.
    EXPECT_FALSE(ui.waitForEvents(platform::ui::eventBit(EventType::expose), 0)) << "a look does not wait";
    ui.invalidate(window, { 0, 0, 5, 5 });
    EXPECT_TRUE(ui.waitForEvents(drawing, 100000));
    EXPECT_EQ(ui.getTicks(), 51u) << "what is queued already ends it at once";

    std::vector<EventType> left;
    for (const Event& e : drainHeadless(ui))
        left.push_back(e.type);
    // None of the waits took anything, so all four events are still there in the order they came.
    EXPECT_EQ(left, (std::vector<EventType> { EventType::mouseMove, EventType::keyDown, EventType::timer,
                                              EventType::expose }));
    ui.stopTimer(timer);
}

TEST(HeadlessBackend, EventsInjectedForATimeArriveInDueOrderWithTheTimers)
{
    HeadlessBackend ui;
    uint32_t timer = ui.startTimer(40);
    // Given in the wrong order on purpose: the due time decides when an event arrives, not the
    // order of the calls.
    ui.injectAt(80, headlessKey('b'));
    ui.injectAt(30, headlessKey('a'));
    Event down;
    down.type = EventType::mouseDown;
    down.button = 1;
    // The press names no window, so there is no origin to add and its global position is given
    // directly.
    down.globalX = 70;
    ui.injectAt(60, down);
    // Up to 50 only the key at 30 and the first tick at 40 are due. The pointer must not yet know
    // of the press at 60.
    ui.advance(50);
    int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
    ui.getPointer(x, y, buttons, modifiers);
    EXPECT_EQ(buttons, 0) << "the press is not due yet";
    ui.advance(50);
    ui.getPointer(x, y, buttons, modifiers);
    EXPECT_EQ(buttons, 1) << "the press set the pointer's state when it came";
    EXPECT_EQ(x, 70);
    std::vector<std::pair<uint32_t, uint32_t>> arrived; // keysym or 0, time
    // Ticks are written as 1, and the press, which has no keysym, as 0.
    for (const Event& e : drainHeadless(ui))
        arrived.emplace_back(e.type == EventType::timer ? 1u : e.keysym, e.time);
    const std::vector<std::pair<uint32_t, uint32_t>> expected { { 'a', 30 }, { 1, 40 }, { 0, 60 }, { 'b', 80 },
                                                                { 1, 80 } };
    EXPECT_EQ(arrived, expected) << "an event due with a tick comes first";
    // The clock already stands at 100, so there is nothing to wait for.
    ui.injectAt(20, headlessKey('c'));
    EXPECT_EQ(ui.pendingEvents(), 1u) << "a time gone by queues it at once";
    ui.stopTimer(timer);
}

// Code that waits runs on the clock alone: a wait ends at the first event
// due within it, or at its end, without sleeping.
TEST(HeadlessBackend, VirtualWaitsMoveTheClockToWhatFallsDue)
{
    HeadlessBackend ui;
    ui.setVirtualWaits(true);
    ui.injectAt(20, headlessKey('a'));
    Event event;
    // The wait could last until 50, but the key is due at 20 and the clock stops there.
    ASSERT_TRUE(ui.nextEvent(event, 50));
    EXPECT_EQ(event.keysym, 'a');
    EXPECT_EQ(ui.getTicks(), 20u);
    // Nothing is due any more, so the clock runs the full 50 from 20 to 70.
    EXPECT_FALSE(ui.nextEvent(event, 50));
    EXPECT_EQ(ui.getTicks(), 70u);
    ui.injectAt(1000, headlessKey('b'));
    ASSERT_TRUE(ui.nextEvent(event, -1)) << "a wait without a limit goes to what is due";
    EXPECT_EQ(ui.getTicks(), 1000u);

    ui.setVirtualWaits(false);
    // With virtual waits off, this sleeps for a real millisecond.
    EXPECT_FALSE(ui.nextEvent(event, 1));
    EXPECT_EQ(ui.getTicks(), 1000u) << "real waits leave the clock";
}

TEST(HeadlessBackend, TheDragImageIsAPopUpOverEveryWindowUntilHidden)
{
    HeadlessBackend ui;
    platform::ui::WindowSpec desc;
    desc.frame = { 0, 0, 50, 50 };
    // A pop-up is in the topmost group, so the drag image has to lie above even this one.
    desc.kind = platform::ui::WindowKind::popup;
    uint64_t menu = ui.createWindow(desc);
    // The refused call must also leave no window behind, which the next check shows.
    EXPECT_FALSE(ui.showDragImage(platform::ui::DragImage(), 0, 0)) << "an image without pixels shows nothing";
    EXPECT_EQ(ui.getDragImageWindow(), 0u);

    platform::ui::DragImage image;
    image.width = 3;
    image.height = 2;
    image.pixels = { 1, 2, 3, 4, 5, 6 };
    ASSERT_TRUE(ui.showDragImage(image, 10, 20));
    uint64_t shown = ui.getDragImageWindow();
    ASSERT_NE(shown, 0u);
    EXPECT_EQ(ui.getStacking().back(), shown) << "over the pop-ups too";
    // Moving changes only the place; size and pixels stay as they were shown.
    ui.moveDragImage(30, 40);
    HeadlessBackend::WindowRecord record;
    ASSERT_TRUE(ui.getWindowRecord(shown, record));
    EXPECT_TRUE(record.shown);
    EXPECT_EQ(record.frame.x, 30);
    EXPECT_EQ(record.frame.y, 40);
    EXPECT_EQ(record.frame.width, 3);
    EXPECT_EQ(record.pixels, image.pixels);
    // The picture must not take the keyboard focus from the window the drag started in.
    EXPECT_TRUE(record.desc.flags & platform::ui::kNoFocus);

    image.pixels = { 9, 9, 9, 9, 9, 9 };
    // Shown again without hiding first. The stacking then holds the menu and one picture, so the
    // earlier window is gone and not left behind.
    ASSERT_TRUE(ui.showDragImage(image, 0, 0));
    EXPECT_EQ(ui.getStacking().size(), 2u) << "another image replaces the first";
    ui.hideDragImage();
    EXPECT_EQ(ui.getDragImageWindow(), 0u);
    // Hiding removes the picture's window altogether; a merely hidden window would still be
    // listed.
    EXPECT_EQ(ui.getStacking(), std::vector<uint64_t> { menu });
}

} // namespace
