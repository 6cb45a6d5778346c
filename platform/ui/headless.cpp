/*
 * Stands in for a window system entirely in memory: windows are records with pixel buffers, and
 * input comes from inject calls instead of devices. Events pass through one queue, filled by
 * pushLocked and emptied by nextEvent or peekEvent. Time is a millisecond counter that moves only
 * through advance, setTime or a virtual wait, and timers and scheduled events fall due against it.
 * One mutex guards all of this; methods ending in Locked expect it to be held, and the public ones
 * take it themselves, so they must not be called with it held.
 */
#include "platform/ui/headless.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace platform::ui {

namespace {

// Stacking groups, bottom first: documents and dialogs, panels, overlays, pop-ups.
int32_t headlessGroupOf(WindowKind kind)
{
    switch (kind) {
    case WindowKind::panel:
        return 1;
    case WindowKind::overlay:
        return 2;
    case WindowKind::popup:
        return 3;
    // Child windows land here too and stack among the documents and dialogs.
    default:
        return 0;
    }
}

} // namespace

// Begins with a single display whose work area is the whole of it. No lock is needed, as no other
// thread can know the object yet.
HeadlessBackend::HeadlessBackend()
{
    Display main;
    main.bounds = { 0, 0, 1024, 768 };
    main.workArea = main.bounds;
    displays.push_back(main);
}

// Replaces the whole list and queues no event about it; windows keep their frames even if their
// display is gone.
void HeadlessBackend::setDisplays(const std::vector<Display>& list)
{
    std::lock_guard<std::mutex> guard(lock);
    displays = list;
}

std::vector<Display> HeadlessBackend::getDisplays()
{
    std::lock_guard<std::mutex> guard(lock);
    return displays;
}

// Reads the clock, so the caller must hold the lock.
Event HeadlessBackend::eventNow(EventType type, uint64_t window) const
{
    Event event;
    event.type = type;
    event.window = window;
    event.time = now;
    return event;
}

// All waiters are woken because they may wait for different things: nextEvent takes any event,
// waitForEvents only certain types. Waking just one could pick a thread that this event does not
// satisfy.
void HeadlessBackend::pushLocked(const Event& event)
{
    queue.push_back(event);
    arrived.notify_all();
}

void HeadlessBackend::inject(const Event& given)
{
    std::lock_guard<std::mutex> guard(lock);
    injectLocked(given);
}

// Holds an event back until the clock reaches time; one already due is queued at once. The signed
// difference keeps this right when the counter wraps: with now at 0xFFFFFFFE, a time of 5 is 7 ms
// ahead, not long past. An event can therefore lie less than 2^31 ms ahead.
void HeadlessBackend::injectAt(uint32_t time, const Event& event)
{
    std::lock_guard<std::mutex> guard(lock);
    if (static_cast<int32_t>(time - now) <= 0) {
        injectLocked(event);
        return;
    }
    scheduled.push_back({ time, event });
}

// Chooses whether a wait moves the clock instead of sleeping. A wait that is already asleep goes
// on as it began.
void HeadlessBackend::setVirtualWaits(bool state)
{
    std::lock_guard<std::mutex> guard(lock);
    virtualWaits = state;
}

// Completes an event as a real system would before queueing it, and keeps the pointer state that
// getPointer reports. The time the caller put in is overwritten with the clock. The pointer grab
// is not consulted: the event goes to the window it names.
void HeadlessBackend::injectLocked(const Event& given)
{
    Event event = given;
    event.time = now;
    switch (event.type) {
    case EventType::mouseDown:
    case EventType::mouseUp:
    case EventType::mouseMove:
    case EventType::wheel:
    case EventType::dragEnter:
    case EventType::dragMove:
    case EventType::dragLeave:
    case EventType::dragDrop: {
        auto found = windows.find(event.window);
        // Window coordinates become global ones here. With a child at (10, 20) in a host at (100,
        // 50), a click at (3, 4) is at (113, 74). For an unknown window the global position given
        // by the caller stands.
        if (found != windows.end()) {
            event.globalX = found->second.frame.x + event.x;
            event.globalY = found->second.frame.y + event.y;
            // A child's frame is relative to its host.
            if (found->second.desc.kind == WindowKind::child) {
                auto host = windows.find(found->second.desc.foreignParent);
                if (host != windows.end()) {
                    event.globalX += host->second.frame.x;
                    event.globalY += host->second.frame.y;
                }
            }
        }
        pointerX = event.globalX;
        pointerY = event.globalY;
        if (event.type == EventType::mouseDown) {
            // A press without a click count is taken as a single click.
            if (event.clickCount <= 0)
                event.clickCount = 1;
            // The mask is updated before it is copied, so a press reports its own button as down
            // and a release reports its button as already up.
            pointerButtons |= buttonBit(event.button);
            event.buttons = pointerButtons;
        } else if (event.type == EventType::mouseUp) {
            pointerButtons &= ~buttonBit(event.button);
            event.buttons = pointerButtons;
        } else if (event.type == EventType::mouseMove && event.buttons == 0) {
            // A move without buttons gets the ones held down now, which makes it a drag after a
            // press. A mask supplied by the caller is kept and does not alter the remembered one.
            event.buttons = pointerButtons;
        }
        pointerModifiers = event.modifiers;
        break;
    }
    case EventType::keyDown:
    case EventType::keyUp:
        pointerModifiers = event.modifiers;
        break;
    default:
        break;
    }
    pushLocked(event);
}

void HeadlessBackend::advance(uint32_t ms)
{
    std::lock_guard<std::mutex> guard(lock);
    advanceLocked(ms);
}

// Moves the clock in steps, stopping at each due time so that every event carries the moment it
// fell due. With a timer of 10 ms just started, advancing by 25 queues ticks at 10 and 20, and the
// last 5 ms are added after the loop.
void HeadlessBackend::advanceLocked(uint32_t ms)
{
    uint32_t remaining = ms;
    for (;;) {
        uint32_t best = 0;
        uint32_t bestDistance = 0;
        for (auto& [id, timer] : timers) {
            // Unsigned subtraction gives the right distance across a wrap of the counter. It
            // relies on no due time lying behind the clock, which holds because the loop never
            // steps past one.
            uint32_t distance = timer.due - now;
            // Zero can mean "none found" because startTimer never hands out id 0.
            if (distance <= remaining && (best == 0 || distance < bestDistance)) {
                best = id;
                bestDistance = distance;
            }
        }
        // An injected event due no later than the timer goes first.
        auto event = scheduled.end();
        // The strict comparison keeps the first of several events with the same due time, so they
        // arrive in the order they were injected.
        for (auto it = scheduled.begin(); it != scheduled.end(); ++it) {
            uint32_t distance = it->due - now;
            if (distance <= remaining && (event == scheduled.end() || distance < event->due - now))
                event = it;
        }
        if (event != scheduled.end() && (best == 0 || event->due - now <= bestDistance)) {
            // Has to come before the clock moves, since the distance is measured from the old
            // time.
            remaining -= event->due - now;
            now = event->due;
            // Copied out because erasing the entry ends the iterator's use.
            Event due = event->event;
            scheduled.erase(event);
            injectLocked(due);
            continue;
        }
        if (best == 0)
            break;
        TimerRecord& timer = timers[best];
        now = timer.due;
        remaining -= bestDistance;
        // Counted from the due time, so ticks do not drift. An interval of 0 becomes 1; otherwise
        // the timer would be due again at the same instant and the loop would never end.
        timer.due = now + std::max<uint32_t>(timer.interval, 1);
        Event tick = eventNow(EventType::timer);
        tick.timerId = best;
        // Ticks are not merged: a long advance queues one event for each period that passed.
        pushLocked(tick);
    }
    now += remaining;
}

// Finds how far off the nearest timer or scheduled event is: a timer in 30 ms and an event in 12
// give 12. With neither it returns false and leaves distance alone.
bool HeadlessBackend::nextDueLocked(uint32_t& distance) const
{
    bool any = false;
    for (const auto& entry : timers) {
        uint32_t d = entry.second.due - now;
        if (!any || d < distance)
            distance = d;
        any = true;
    }
    for (const ScheduledEvent& event : scheduled) {
        uint32_t d = event.due - now;
        if (!any || d < distance)
            distance = d;
        any = true;
    }
    return any;
}

// Waits until ready() holds and returns whether it does. A timeout of 0 only looks, a negative one
// has no limit. ready runs with the lock held, so it may read the queue directly.
template <typename Ready>
bool HeadlessBackend::waitLocked(std::unique_lock<std::mutex>& guard, int64_t timeoutUs, Ready ready)
{
    if (ready() || timeoutUs == 0)
        return ready();
    if (virtualWaits) {
        // Whole milliseconds of the clock, a part of one counting as one.
        int64_t left = timeoutUs < 0 ? -1 : (timeoutUs + 999) / 1000;
        // Each round jumps to the next due time and then asks ready again. With 50 ms left and a
        // timer due in 20, the clock moves 20 and 30 ms remain. For rounding, 1500 microseconds
        // start as 2 ms.
        for (;;) {
            uint32_t distance = 0;
            bool due = nextDueLocked(distance);
            // Nothing falls due within the limit, so the rest of it is spent at once and the
            // answer is final.
            if (left >= 0 && (!due || int64_t(distance) > left)) {
                advanceLocked(uint32_t(left));
                return ready();
            }
            // Reached only without a limit and with nothing scheduled: the clock can bring no
            // event any more, so the code goes on to a real sleep until another thread queues one.
            if (!due)
                break;
            advanceLocked(distance);
            if (left >= 0)
                left -= distance;
            if (ready())
                return true;
        }
    }
    // The sleep gives up the mutex, which is what lets other threads inject. It tests ready again
    // after each wake-up, so spurious ones do no harm. Real time spent here does not move the
    // clock, and timers do not fire by it.
    if (timeoutUs < 0)
        arrived.wait(guard, ready);
    else
        arrived.wait_for(guard, std::chrono::microseconds(timeoutUs), ready);
    return ready();
}

// Sets the clock without firing anything. A timer due at 130 when the clock is 100 becomes due at
// 5030 if the time is set to 5000.
void HeadlessBackend::setTime(uint32_t time)
{
    std::lock_guard<std::mutex> guard(lock);
    // Timers and events injected for a time keep their distance to the clock.
    for (auto& entry : timers)
        entry.second.due = time + (entry.second.due - now);
    for (ScheduledEvent& event : scheduled)
        event.due = time + (event.due - now);
    // Comes last because the distances above are measured from the old time.
    now = time;
}

// Hands out a copy, pixels included, so the caller can examine it without the lock. record is
// untouched for an unknown window.
bool HeadlessBackend::getWindowRecord(uint64_t window, WindowRecord& record)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end())
        return false;
    record = found->second;
    return true;
}

// A snapshot with the bottom window first.
std::vector<uint64_t> HeadlessBackend::getStacking()
{
    std::lock_guard<std::mutex> guard(lock);
    return stacking;
}

uint64_t HeadlessBackend::getFocusWindow()
{
    std::lock_guard<std::mutex> guard(lock);
    return focus;
}

// Counts what is queued now; events held back by injectAt are not included until they fall due.
size_t HeadlessBackend::pendingEvents()
{
    std::lock_guard<std::mutex> guard(lock);
    return queue.size();
}

size_t HeadlessBackend::timerCount()
{
    std::lock_guard<std::mutex> guard(lock);
    return timers.size();
}

// Sizes the buffer to the frame, which must be set first, and clears every pixel: old contents are
// not carried over. A pointer obtained earlier from getSurface must not be used afterwards.
void HeadlessBackend::resizeSurfaceLocked(WindowRecord& record)
{
    size_t width = static_cast<size_t>(std::max(record.frame.width, 0));
    size_t height = static_cast<size_t>(std::max(record.frame.height, 0));
    record.pixels.assign(width * height, 0);
}

// Returns the new window's id, or 0 when the request is refused. All checks come before the id is
// taken, so a refusal changes nothing. No event is queued.
uint64_t HeadlessBackend::createWindow(const WindowSpec& desc)
{
    std::lock_guard<std::mutex> guard(lock);
    // The bound also limits the buffer, to 16384 * 16384 = 268435456 pixels.
    if (desc.frame.width < 0 || desc.frame.height < 0 || desc.frame.width > 16384 || desc.frame.height > 16384)
        return 0;
    if (desc.parent && windows.find(desc.parent) == windows.end())
        return 0;
    // A child needs its host; an overlay may be kept over a host instead of a parent.
    if ((desc.kind == WindowKind::child || desc.foreignParent)
        && windows.find(desc.foreignParent) == windows.end())
        return 0;
    // Ids count upwards and are not given out again, so an id kept after its window is destroyed
    // does not come to mean another. The drag image draws from the same counter.
    uint64_t id = nextWindow++;
    WindowRecord& record = windows[id];
    record.desc = desc;
    record.frame = desc.frame;
    record.title = desc.title;
    resizeSurfaceLocked(record);
    // Above the last window of its group.
    int32_t group = headlessGroupOf(desc.kind);
    // Stops at the first window of a higher group. With groups 0, 0, 1, 3 from the bottom, a new
    // panel goes in just before the 3. Every id in stacking must have a record, because
    // windows[other] would otherwise create an empty one.
    auto position = std::find_if(stacking.begin(), stacking.end(),
                                 [&](uint64_t other) { return headlessGroupOf(windows[other].desc.kind) > group; });
    stacking.insert(position, id);
    return id;
}

void HeadlessBackend::destroyWindow(uint64_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    if (windows.erase(window) == 0)
        return;
    stacking.erase(std::remove(stacking.begin(), stacking.end(), window), stacking.end());
    // Focus and grab are dropped silently; a focusOut would name the window that is gone.
    if (focus == window)
        focus = 0;
    if (grab == window)
        grab = 0;
    // Its queued events would name a window that is gone.
    queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const Event& e) { return e.window == window; }),
                queue.end());
}

// Acts only on a change, so showing a shown window queues no second expose. Showing does not give
// focus.
void HeadlessBackend::showWindow(uint64_t window, bool show)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end() || found->second.shown == show)
        return;
    found->second.shown = show;
    if (show) {
        Event expose = eventNow(EventType::expose, window);
        // The area is in the window's own coordinates, so it starts at 0, 0 and covers everything.
        expose.rect = { 0, 0, found->second.frame.width, found->second.frame.height };
        pushLocked(expose);
    } else {
        // A hidden window can hold neither focus nor grab; both are let go without an event.
        if (focus == window)
            focus = 0;
        if (grab == window)
            grab = 0;
    }
}

bool HeadlessBackend::isWindowShown(uint64_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    return found != windows.end() && found->second.shown;
}

// Moves or resizes at the program's own request, so no event is queued. Frames outside the size
// bounds are ignored. Neither the size limits nor the resizable flag is consulted.
void HeadlessBackend::setWindowFrame(uint64_t window, const Rect& frame)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end() || frame.width < 0 || frame.height < 0 || frame.width > 16384 || frame.height > 16384)
        return;
    // Compared before the frame is overwritten. A plain move keeps the pixels; only a new size
    // clears them.
    bool resized = frame.width != found->second.frame.width || frame.height != found->second.frame.height;
    found->second.frame = frame;
    if (resized)
        resizeSurfaceLocked(found->second);
}

// Acts as the user or window manager would: the frame changes and the program hears of it through
// a configure event.
void HeadlessBackend::changeFrameFromOutside(uint64_t window, const Rect& frame)
{
    // Called before the guard is taken, because it locks the same non-recursive mutex.
    setWindowFrame(window, frame);
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end())
        return;
    Event configure = eventNow(EventType::configure, window);
    // Reports the frame now in force, which is the old one if the new was refused.
    configure.rect = found->second.frame;
    pushLocked(configure);
}

void HeadlessBackend::setWindowResizable(uint64_t window, bool resizable)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end())
        return;
    uint32_t& flags = found->second.desc.flags;
    flags = resizable ? (flags | kResizable) : (flags & ~uint32_t(kResizable));
}

// The limits are only recorded; a frame that breaks them is still accepted.
void HeadlessBackend::setWindowSizeLimits(uint64_t window, const SizeLimits& limits)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found != windows.end())
        found->second.limits = limits;
}

void HeadlessBackend::setWindowModified(uint64_t window, bool modified)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found != windows.end())
        found->second.modified = modified;
}

// Stored beside the real frame, which does not move.
void HeadlessBackend::setWindowUserFrame(uint64_t window, const Rect& frame)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found != windows.end())
        found->second.userFrame = frame;
}

void HeadlessBackend::setLiveResize(bool live)
{
    std::lock_guard<std::mutex> guard(lock);
    liveResize = live;
}

bool HeadlessBackend::getLiveResize()
{
    std::lock_guard<std::mutex> guard(lock);
    return liveResize;
}

// Copies the pixels row by row without padding, so pixel (x, y) is at y * width + x. The outputs
// are untouched for an unknown window.
bool HeadlessBackend::readWindowPixels(uint64_t window, std::vector<uint32_t>& pixels, int32_t& width,
                                       int32_t& height)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end())
        return false;
    pixels = found->second.pixels;
    width = found->second.frame.width;
    height = found->second.frame.height;
    return true;
}

// Only a shown window can take the grab, and it replaces any earlier holder without notice.
bool HeadlessBackend::grabPointer(uint64_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end() || !found->second.shown)
        return false;
    grab = window;
    return true;
}

void HeadlessBackend::releasePointer()
{
    std::lock_guard<std::mutex> guard(lock);
    grab = 0;
}

uint64_t HeadlessBackend::getPointerGrab()
{
    std::lock_guard<std::mutex> guard(lock);
    return grab;
}

Rect HeadlessBackend::getWindowFrame(uint64_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    return found == windows.end() ? Rect {} : found->second.frame;
}

void HeadlessBackend::setWindowTitle(uint64_t window, const std::string& title)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found != windows.end())
        found->second.title = title;
}

void HeadlessBackend::setWindowIcon(uint64_t window, const IconImage& icon)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    // An invalid image removes the icon instead of leaving the former one.
    if (found != windows.end())
        found->second.icon = icon.isValid() ? icon : IconImage {};
}

void HeadlessBackend::setWindowOpacity(uint64_t window, float opacity)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    // Values outside the range are pulled to its ends: 1.5 is stored as 1.
    if (found != windows.end())
        found->second.opacity = std::clamp(opacity, 0.0f, 1.0f);
}

// Queues stateChanged only for a real change. The frame stays as it is, even when the state is one
// that would fill the screen on a desktop.
void HeadlessBackend::setWindowState(uint64_t window, WindowState state)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end() || found->second.state == state)
        return;
    found->second.state = state;
    Event changed = eventNow(EventType::stateChanged, window);
    changed.state = state;
    pushLocked(changed);
}

WindowState HeadlessBackend::getWindowState(uint64_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    return found == windows.end() ? WindowState::normal : found->second.state;
}

// Lifts the window to the top of its own group, never over a higher one: a document stays below
// the panels. Focus does not follow.
void HeadlessBackend::raiseWindow(uint64_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end())
        return;
    // Taken out first, so that the window is not listed twice.
    stacking.erase(std::remove(stacking.begin(), stacking.end(), window), stacking.end());
    int32_t group = headlessGroupOf(found->second.desc.kind);
    auto position = std::find_if(stacking.begin(), stacking.end(),
                                 [&](uint64_t other) { return headlessGroupOf(windows[other].desc.kind) > group; });
    stacking.insert(position, window);
}

// Brings forward the topmost shown window that is neither a popup nor a child, for this process
// only. A window with kNoFocus is raised and the result is true, but the focus stays where it was.
bool HeadlessBackend::raiseProcessWindow(int64_t processId)
{
    if (processId != int64_t(getpid()))
        return false;
    uint64_t shown = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Runs from the top down and ends at the first match.
        for (auto it = stacking.rbegin(); it != stacking.rend() && !shown; ++it) {
            const auto found = windows.find(*it);
            if (found != windows.end() && found->second.shown && found->second.desc.kind != WindowKind::popup
                && found->second.desc.kind != WindowKind::child)
                shown = *it;
        }
    }
    if (!shown)
        return false;
    // The lock has been released by now, since both calls take it themselves. Should the window
    // vanish in between, they ignore the unknown id.
    raiseWindow(shown);
    setKeyboardFocus(shown);
    return true;
}

void HeadlessBackend::lowerWindow(uint64_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end())
        return;
    stacking.erase(std::remove(stacking.begin(), stacking.end(), window), stacking.end());
    int32_t group = headlessGroupOf(found->second.desc.kind);
    // Unlike raising, the search stops at the first window of the same group, so the window goes
    // beneath its peers but stays above lower groups.
    auto position = std::find_if(stacking.begin(), stacking.end(),
                                 [&](uint64_t other) { return headlessGroupOf(windows[other].desc.kind) >= group; });
    stacking.insert(position, window);
}

uint64_t HeadlessBackend::getNativeId(uint64_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    return windows.count(window) ? window : 0;
}

// Native ids are the window ids here, so a host is one of our own windows.
bool HeadlessBackend::getForeignWindowFrame(uint64_t nativeId, Rect& frame)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(nativeId);
    if (found == windows.end())
        return false;
    frame = found->second.frame;
    return true;
}

// Keeps the position and changes only the size; the owner of the window gets no configure event.
bool HeadlessBackend::setForeignWindowSize(uint64_t nativeId, int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || width > 16384 || height > 16384)
        return false;
    Rect frame;
    if (!getForeignWindowFrame(nativeId, frame))
        return false;
    frame.width = width;
    frame.height = height;
    setWindowFrame(nativeId, frame);
    return true;
}

// Passing 0 takes the focus away from every window. An unknown window or one with kNoFocus is
// refused, and the focus then stays as it was.
void HeadlessBackend::setKeyboardFocus(uint64_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (window != 0 && (found == windows.end() || (found->second.desc.flags & kNoFocus)))
        return;
    if (focus == window)
        return;
    Event event;
    event.time = now;
    // The old window hears of its loss before the new one hears of its gain. From A to B the queue
    // gets focusOut for A, then focusIn for B; with no old or new window, that half is left out.
    if (focus) {
        event.type = EventType::focusOut;
        event.window = focus;
        pushLocked(event);
    }
    focus = window;
    if (focus) {
        event.type = EventType::focusIn;
        event.window = focus;
        pushLocked(event);
    }
}

// Gives direct access to the window's buffer, not a copy. The pointer holds only until the window
// is resized or destroyed. An unknown window or one without area gives a default Surface.
Surface HeadlessBackend::getSurface(uint64_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    Surface surface;
    if (found == windows.end() || found->second.pixels.empty())
        return surface;
    surface.pixels = reinterpret_cast<uint8_t*>(found->second.pixels.data());
    surface.width = found->second.frame.width;
    surface.height = found->second.frame.height;
    // Rows follow each other without padding at four bytes a pixel: a width of 100 gives 400.
    surface.stride = surface.width * 4;
    return surface;
}

// The pixels are already in place, so presenting only counts the call and notes its area for
// getWindowRecord.
void HeadlessBackend::present(uint64_t window, const Rect& area)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end())
        return;
    found->second.presents++;
    found->second.lastPresented = area;
}

// Each call queues its own expose; areas are not merged, and a hidden window gets one too.
void HeadlessBackend::invalidate(uint64_t window, const Rect& area)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!windows.count(window))
        return;
    Event expose = eventNow(EventType::expose, window);
    expose.rect = area;
    pushLocked(expose);
}

// Removes matching exposes that are still queued. A later invalidate of the same area queues a new
// one.
void HeadlessBackend::validate(uint64_t window, const Rect& area)
{
    std::lock_guard<std::mutex> guard(lock);
    std::erase_if(queue, [&](const Event& e) { return exposeWithin(e, window, area); });
}

void HeadlessBackend::setCursor(uint64_t window, Cursor cursor)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found != windows.end()) {
        found->second.cursor = cursor;
        // A plain cursor and an image exclude each other; imageCursor tells which one counts.
        found->second.imageCursor = false;
        found->second.cursorImage = CursorImage();
    }
}

void HeadlessBackend::setCursorImage(uint64_t window, const CursorImage& image)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found != windows.end()) {
        found->second.imageCursor = true;
        found->second.cursorImage = image;
    }
}

void HeadlessBackend::getPointer(int32_t& globalX, int32_t& globalY, int32_t& buttons, int32_t& modifiers)
{
    std::lock_guard<std::mutex> guard(lock);
    globalX = pointerX;
    globalY = pointerY;
    buttons = pointerButtons;
    modifiers = pointerModifiers;
}

// Moves the remembered position only; no mouseMove is queued.
void HeadlessBackend::warpPointer(int32_t globalX, int32_t globalY)
{
    std::lock_guard<std::mutex> guard(lock);
    pointerX = globalX;
    pointerY = globalY;
}

// Text is kept in this object, so the desktop's own clipboard is neither read nor changed.
void HeadlessBackend::setClipboardText(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock);
    clipboard = text;
}

std::string HeadlessBackend::getClipboardText()
{
    std::lock_guard<std::mutex> guard(lock);
    return clipboard;
}

// Prepares what a drag from another program carries. Calling it again for the same id replaces the
// items but keeps the answer and finish already recorded.
void HeadlessBackend::setForeignDrag(uint64_t dragId, const std::vector<DragItem>& items, bool readable)
{
    std::lock_guard<std::mutex> guard(lock);
    ForeignDrag& drag = drags[dragId];
    drag.items = items;
    drag.readable = readable;
}

// Gives 1 for accepted and 0 for refused once answerDrag was called; an unknown drag gives -1.
int32_t HeadlessBackend::getDragAnswer(uint64_t dragId)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = drags.find(dragId);
    return found == drags.end() ? -1 : found->second.answer;
}

int32_t HeadlessBackend::getDragFinish(uint64_t dragId)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = drags.find(dragId);
    return found == drags.end() ? -1 : found->second.finish;
}

bool HeadlessBackend::getDragItems(uint64_t dragId, std::vector<DragItem>& items)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = drags.find(dragId);
    // An unreadable drag looks the same to the caller as an unknown one, and items is left alone.
    if (found == drags.end() || !found->second.readable)
        return false;
    items = found->second.items;
    return true;
}

void HeadlessBackend::answerDrag(uint64_t dragId, bool accept)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = drags.find(dragId);
    if (found != drags.end())
        found->second.answer = accept ? 1 : 0;
}

void HeadlessBackend::finishDrag(uint64_t dragId, bool accepted)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = drags.find(dragId);
    if (found != drags.end())
        found->second.finish = accepted ? 1 : 0;
}

// Sets up the other program that a drag out can land on. The whole record is replaced, including
// what an earlier drop left in it.
void HeadlessBackend::setForeignTarget(const ForeignTarget& target)
{
    std::lock_guard<std::mutex> guard(lock);
    foreignTarget = target;
    hasForeignTarget = true;
}

HeadlessBackend::ForeignTarget HeadlessBackend::getForeignTarget()
{
    std::lock_guard<std::mutex> guard(lock);
    return foreignTarget;
}

// Starts a drag only if there is a target, at least one type and a function to provide the data.
// dropDragOut relies on this when it takes the first type and calls provide. A refused start also
// discards any earlier offer.
bool HeadlessBackend::beginDragOut(uint64_t /*window*/, const DragOffer& offer)
{
    std::lock_guard<std::mutex> guard(lock);
    draggingOut = hasForeignTarget && !offer.types.empty() && offer.provide;
    overForeignTarget = false;
    dragOffer = draggingOut ? offer : DragOffer();
    return draggingOut;
}

DragOutState HeadlessBackend::moveDragOut(int32_t globalX, int32_t globalY, int32_t /*modifiers*/)
{
    std::lock_guard<std::mutex> guard(lock);
    const Rect& a = foreignTarget.area;
    // The far edges are outside: with x at 100 and a width of 50, 100 to 149 count and 150 does
    // not.
    overForeignTarget = draggingOut && globalX >= a.x && globalX < a.x + a.width && globalY >= a.y
        && globalY < a.y + a.height;
    if (!overForeignTarget)
        return DragOutState::none;
    // Each move over the target notes the types it was offered and is counted, whether or not the
    // target accepts.
    foreignTarget.offered = dragOffer.types;
    ++foreignTarget.positions;
    return foreignTarget.accepts ? DragOutState::accepted : DragOutState::refused;
}

void HeadlessBackend::leaveDragOut()
{
    std::lock_guard<std::mutex> guard(lock);
    overForeignTarget = false;
}

// Delivers the data if the last move was over an accepting target. The drag is over in every case,
// even when nothing is dropped, and results in foreignTarget change only once provide has been
// called.
bool HeadlessBackend::dropDragOut(int32_t /*timeoutMs*/)
{
    DragOffer offer;
    std::string type;
    {
        std::lock_guard<std::mutex> guard(lock);
        const bool drop = draggingOut && overForeignTarget && foreignTarget.accepts;
        draggingOut = false;
        overForeignTarget = false;
        // Moved out so that provide can still be called after the drag's state is reset and the
        // lock released.
        offer = std::move(dragOffer);
        dragOffer = DragOffer();
        if (!drop)
            return false;
        const auto& types = offer.types;
        // Without a wish the target takes the first type offered; a type it wants must be among
        // those offered.
        type = foreignTarget.wanted.empty() ? types.front() : foreignTarget.wanted;
        if (std::find(types.begin(), types.end(), type) == types.end())
            return false;
    }
    // The toolkit writes the data: not under the lock.
    std::string bytes;
    // provide may call back into this object, which would deadlock on the mutex if it were still
    // held.
    const bool read = offer.provide(type, bytes);
    std::lock_guard<std::mutex> guard(lock);
    foreignTarget.dropped = read;
    foreignTarget.type = read ? type : std::string();
    foreignTarget.bytes = read ? bytes : std::string();
    return read;
}

void HeadlessBackend::endDragOut()
{
    std::lock_guard<std::mutex> guard(lock);
    draggingOut = false;
    overForeignTarget = false;
    dragOffer = DragOffer();
}

bool HeadlessBackend::nextEvent(Event& event, int32_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    // Widened before multiplying: 3000000 ms is 3000000000 microseconds, too large for 32 bits.
    int64_t timeoutUs = timeoutMs < 0 ? -1 : int64_t(timeoutMs) * 1000;
    if (!waitLocked(guard, timeoutUs, [&] { return !queue.empty(); }))
        return false;
    // The lock is held again after the wait, so no other thread can have emptied the queue since
    // the test.
    event = queue.front();
    queue.pop_front();
    return true;
}

bool HeadlessBackend::hasPendingEvents()
{
    std::lock_guard<std::mutex> guard(lock);
    return !queue.empty();
}

// Finds the oldest matching event without waiting or moving the clock. With taken null it stays
// queued; otherwise it is copied out and removed, and the others keep their order.
bool HeadlessBackend::peekEvent(EventType type, uint32_t keysym, int32_t modifiers, Event* taken)
{
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!matchesEvent(*it, type, keysym, modifiers))
            continue;
        if (taken) {
            *taken = *it;
            queue.erase(it);
        }
        return true;
    }
    return false;
}

// Leaves the events in the queue for nextEvent to fetch. The timeout is in microseconds here, not
// in milliseconds as there.
bool HeadlessBackend::waitForEvents(uint32_t types, int32_t timeoutUs)
{
    std::unique_lock<std::mutex> guard(lock);
    return waitLocked(guard, timeoutUs, [&] {
        return std::any_of(queue.begin(), queue.end(), [&](const Event& e) { return inEventSet(e, types); });
    });
}

// Shows the image in a window of its own, created on first use and reused until hideDragImage. An
// invalid image changes nothing.
bool HeadlessBackend::showDragImage(const DragImage& image, int32_t globalX, int32_t globalY)
{
    if (!image.isValid())
        return false;
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(dragImageWindow);
    if (found == windows.end()) {
        dragImageWindow = nextWindow++;
        found = windows.emplace(dragImageWindow, WindowRecord()).first;
        found->second.desc.kind = WindowKind::popup;
        found->second.desc.flags = kNoFrame | kNoFocus | kTransparent;
        // Appending keeps the stacking order correct, since popups are the highest group.
        stacking.push_back(dragImageWindow);
    }
    WindowRecord& record = found->second;
    record.frame = { globalX, globalY, image.width, image.height };
    record.desc.frame = record.frame;
    // Exactly width * height pixels are copied, so the buffer matches the frame set above. The
    // cast makes the product wider than 32 bits on 64-bit systems.
    record.pixels.assign(image.pixels.begin(), image.pixels.begin() + ptrdiff_t(image.width) * image.height);
    record.shown = true;
    return true;
}

void HeadlessBackend::moveDragImage(int32_t globalX, int32_t globalY)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(dragImageWindow);
    if (found != windows.end()) {
        found->second.frame.x = globalX;
        found->second.frame.y = globalY;
    }
}

void HeadlessBackend::hideDragImage()
{
    std::lock_guard<std::mutex> guard(lock);
    windows.erase(dragImageWindow);
    stacking.erase(std::remove(stacking.begin(), stacking.end(), dragImageWindow), stacking.end());
    // The next showDragImage makes a new window with a new id.
    dragImageWindow = 0;
}

uint64_t HeadlessBackend::getDragImageWindow()
{
    std::lock_guard<std::mutex> guard(lock);
    return dragImageWindow;
}

void HeadlessBackend::requestAttention(uint64_t window, bool state)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = windows.find(window);
    if (found == windows.end())
        return;
    found->second.attention = state;
    // Repeated requests are counted even if attention is already set; withdrawing one is not
    // counted.
    if (state)
        ++found->second.attentionRequests;
}

// Meant for another thread: the queued event meets the condition of a blocked nextEvent, which
// then returns with it.
void HeadlessBackend::wake()
{
    std::lock_guard<std::mutex> guard(lock);
    // One wake in the queue is enough however often it is called.
    for (const Event& queued : queue)
        if (queued.type == EventType::wake)
            return;
    Event event = eventNow(EventType::wake);
    pushLocked(event);
}

uint32_t HeadlessBackend::startTimer(uint32_t intervalMs)
{
    std::lock_guard<std::mutex> guard(lock);
    uint32_t id = nextTimer++;
    // Skips 0 when the counter wraps, as advanceLocked uses that id for "no timer".
    if (id == 0)
        id = nextTimer++;
    TimerRecord& timer = timers[id];
    timer.interval = intervalMs;
    // The first tick comes a full interval from now, and at least 1 ms, so it is never due at
    // once.
    timer.due = now + std::max<uint32_t>(intervalMs, 1);
    return id;
}

// After this returns no tick of the timer can be fetched any more. An unknown id does no harm.
void HeadlessBackend::stopTimer(uint32_t timerId)
{
    std::lock_guard<std::mutex> guard(lock);
    timers.erase(timerId);
    // A tick already queued for a stopped timer is dropped.
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [&](const Event& e) { return e.type == EventType::timer && e.timerId == timerId; }),
                queue.end());
}

// Milliseconds of the simulated clock, which stands still between calls that move it.
uint32_t HeadlessBackend::getTicks()
{
    std::lock_guard<std::mutex> guard(lock);
    return now;
}

} // namespace platform::ui
