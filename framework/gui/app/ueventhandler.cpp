/*
 * Takes events from a deferred queue and the platform backend and turns them into calls on the
 * controller, the windows, the drag package and the timers. The dispatch methods read through
 * `takeEvent`, and `handleEvent` sorts by kind: timers and drags are settled there, the rest goes
 * to the window it names or to the application level. A window event goes to an installed event
 * receiver, or without one through the controller's dispatch. `checkDragStart`, `countClicks` and
 * `waitForKey` read ahead on the same queue and put events back at its front, so `deferred` has to
 * be served before the backend. Mouse state recorded on the way in is what those look-ahead
 * methods judge by, so it must be stored before a press is dispatched.
 */
#include "framework/gui/app/ueventhandler.h"

#include "framework/base/cmarray.h"
#include "framework/base/fstring.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/app/utooltips.h"
#include "framework/gui/views/uchildwindow.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

#include <algorithm>

// Set by the constructor and cleared by the destructor of the instance it points to, so it is null
// once that instance is gone.
UEventHandler* gEventHandler = nullptr;

namespace {

// One pair of the key table. Several keysyms may share a virtual key: 0xff50 and 0xff95 both give
// 10. `translateKey` searches the table from the start and takes the first match.
struct UEventHandlerKeyEntry
{
    uint32_t keysym;
    uint8_t virtualKey;
};

// Named keys to the toolkit's virtual keys (the keypad's cursor keys as the
// main ones).
constexpr UEventHandlerKeyEntry kUEventHandlerKeys[] = {
    { 0xff08, 1 },  { 0xff09, 2 },  { 0xfe20, 2 },  { 0xff0b, 3 },  { 0xff9d, 3 },  { 0xff0d, 4 },  { 0xff13, 5 },
    { 0xffcc, 5 },  { 0xff1b, 6 },  { 0x0020, 7 },  { 0xff57, 9 },  { 0xff9c, 9 },  { 0xff50, 10 }, { 0xff95, 10 },
    { 0xff51, 11 }, { 0xff96, 11 }, { 0xff52, 12 }, { 0xff97, 12 }, { 0xff53, 13 }, { 0xff98, 13 }, { 0xff54, 14 },
    { 0xff99, 14 }, { 0xff55, 15 }, { 0xff9a, 15 }, { 0xff56, 16 }, { 0xff9b, 16 }, { 0xff60, 17 }, { 0xffca, 18 },
    { 0xff61, 18 }, { 0xff8d, 19 }, { 0xff63, 21 }, { 0xff9e, 21 }, { 0xffff, 22 }, { 0xff9f, 22 }, { 0xff6a, 23 },
    { 0xffb0, 24 }, { 0xffb1, 25 }, { 0xffb2, 26 }, { 0xffb3, 27 }, { 0xffb4, 28 }, { 0xffb5, 29 }, { 0xffb6, 30 },
    { 0xffb7, 31 }, { 0xffb8, 32 }, { 0xffb9, 33 }, { 0xffaa, 34 }, { 0xffab, 35 }, { 0xffac, 36 }, { 0xffad, 37 },
    { 0xffae, 38 }, { 0xffaf, 39 }, { 0xffbe, 40 }, { 0xffbf, 41 }, { 0xffc0, 42 }, { 0xffc1, 43 }, { 0xffc2, 44 },
    { 0xffc3, 45 }, { 0xffc4, 46 }, { 0xffc5, 47 }, { 0xffc6, 48 }, { 0xffc7, 49 }, { 0xffc8, 50 }, { 0xffc9, 51 },
    { 0xff7f, 52 }, { 0xffbd, 57 },
};

// The application sets, by mode.
constexpr int32_t kUEventHandlerStandalone[] = {
    UEventHandler::kMenuOpening,     UEventHandler::kAppActivated,    UEventHandler::kAppDeactivated,
    UEventHandler::kAppQuit,         UEventHandler::kMenuBeginTracking, UEventHandler::kMenuEndTracking,
    UEventHandler::kMenuMatchKey,    UEventHandler::kMouseDown,       UEventHandler::kMouseUp,
    UEventHandler::kMouseMoved,      UEventHandler::kMouseDragged,    UEventHandler::kCommand,
    UEventHandler::kVolumeMounted,   UEventHandler::kVolumeUnmounted, UEventHandler::kHighLevel,
    // the dispatcher's
    UEventHandler::kRawKeyDown,      UEventHandler::kRawKeyRepeat,    UEventHandler::kRawKeyUp,
    UEventHandler::kModifiersChanged,
};
// In a plug-in, presses, releases, plain moves and keys that belong to no window of ours are
// refused by `handleApplicationEvent`; a move with a button held still passes, so a drag can be
// followed outside the windows.
constexpr int32_t kUEventHandlerPlugin[] = { UEventHandler::kMouseDragged, UEventHandler::kVolumeMounted,
                                             UEventHandler::kVolumeUnmounted };

// Holds the timer lock for a scope. The lock has to be recursive: `removeApplicationHandlers`
// calls `stopIdleTimer` while it holds the lock itself.
struct UEventHandlerTimerGuard
{
    explicit UEventHandlerTimerGuard(FRecursiveLock& lock)
        : lock(lock)
    {
        lock.lock();
    }
    ~UEventHandlerTimerGuard() { lock.unlock(); }
    FRecursiveLock& lock;
};

// Keeps a window alive while its event is handled.
struct UEventHandlerWindowHold
{
    explicit UEventHandlerWindowHold(UWindow* w)
        : window(w)
    {
        // The window must not be null; the caller tests it before making the hold.
        window->incRef();
    }
    // Runs on an exception too, so the count taken above is given back on every way out of the
    // handler.
    ~UEventHandlerWindowHold() { window->decRef(); }
    // A copy would give back a reference it never took.
    UEventHandlerWindowHold(const UEventHandlerWindowHold&) = delete;
    UEventHandlerWindowHold& operator=(const UEventHandlerWindowHold&) = delete;
    UWindow* window;
};

} // namespace

namespace {
// Built when the unit loads, like the process's other singletons.
UEventHandler uEventHandlerInstance;
} // namespace

// Makes the new object both the global handler and the timer service, so timers can be registered
// as soon as it exists.
UEventHandler::UEventHandler()
    : deferred(new std::deque<platform::ui::Event>)
{
    gEventHandler = this;
    UTimerService::set(this);
}

// Each global is cleared only while it still points here, so a handler that has since taken over
// stays in place.
UEventHandler::~UEventHandler()
{
    if (gEventHandler == this)
        gEventHandler = nullptr;
    if (UTimerService::get() == this)
        UTimerService::set(nullptr);
    delete deferred;
}

// Chooses by the controller's mode which application events are accepted. A second call does
// nothing until `removeApplicationHandlers` has run, so a mode that changes in between has no
// effect on the set.
void UEventHandler::installApplicationHandlers()
{
    if (applicationInstalled)
        return;
    applicationInstalled = true;
    for (bool& entry : applicationSet)
        entry = false;
    // Without a controller the plug-in set applies, the smaller of the two.
    if (gController && gController->getMode() != UController::kPluginMode) {
        for (int32_t event : kUEventHandlerStandalone)
            applicationSet[event] = true;
    } else {
        for (int32_t event : kUEventHandlerPlugin)
            applicationSet[event] = true;
    }
}

// Refuses all application events from here on and stops the idle timer, however many users it
// still has.
void UEventHandler::removeApplicationHandlers()
{
    applicationInstalled = false;
    for (bool& entry : applicationSet)
        entry = false;
    UEventHandlerTimerGuard guard(timerLock);
    if (timerUsers > 0) {
        // `stopIdleTimer` stops the platform timer only when the count goes from 1 to 0. With
        // three users the count is set to 1 here, the call takes it to 0 and the timer ends.
        timerUsers = 1;
        stopIdleTimer();
    }
}

// The range test comes first because the number is used as an index; a number outside the set
// counts as not installed.
bool UEventHandler::isApplicationHandlerInstalled(int32_t event) const
{
    return event >= 0 && event < kHandlerEventCount && applicationSet[event];
}

// A platform window of 0 is not entered, which lets `findPlatformWindow` answer 0 for "none".
// Entering a platform window again replaces its window.
void UEventHandler::installWindowHandlers(UWindow* window, uint64_t platformWindow)
{
    if (window && platformWindow)
        windows[platformWindow] = window;
}

// The map is keyed by platform window, so the whole of it is searched and every entry of this
// window goes. `erase` returns the next position, which keeps the loop valid after a removal.
void UEventHandler::removeWindowHandlers(UWindow* window)
{
    for (auto it = windows.begin(); it != windows.end();)
        it = it->second == window ? windows.erase(it) : std::next(it);
}

UWindow* UEventHandler::findWindow(uint64_t platformWindow) const
{
    auto found = windows.find(platformWindow);
    return found == windows.end() ? nullptr : found->second;
}

// Searches the map backwards, by value; 0 means that the window has no entry.
uint64_t UEventHandler::findPlatformWindow(UWindow* window) const
{
    for (const auto& entry : windows)
        if (entry.second == window)
            return entry.first;
    return 0;
}

// Counts its users: the first one starts the platform timer, later ones only raise the count. Each
// call needs its own `stopIdleTimer`.
void UEventHandler::startIdleTimer()
{
    UEventHandlerTimerGuard guard(timerLock);
    if (timerUsers == 0)
        idleTimer = platform::ui::backend().startTimer(kIdleInterval);
    ++timerUsers;
}

// Takes one user off; only the last one stops the platform timer. The id is cleared so that a tick
// still queued no longer matches in `handleEvent`.
void UEventHandler::stopIdleTimer()
{
    UEventHandlerTimerGuard guard(timerLock);
    if (timerUsers-- == 1 && idleTimer) {
        platform::ui::backend().stopTimer(idleTimer);
        idleTimer = 0;
    }
}

int32_t UEventHandler::getIdleTimerUsers()
{
    UEventHandlerTimerGuard guard(timerLock);
    return timerUsers;
}

// Gives the controller its idle time with both idle marks set around the call. The marks are taken
// off before the idle screens are released, and the windows present last, when the drawing has
// reached the surfaces.
void UEventHandler::onIdleTimer()
{
    if (!gController)
        return;
    inIdleTimer = true;
    UScreen::setIdlePass(true);
    gController->onIdle();
    UScreen::setIdlePass(false);
    inIdleTimer = false;
    // Ends the screens the pass began: their drawing reaches the surfaces.
    UScreen::releaseIdleScreens();
    UWindow::presentAllImmediateDrawing();
}

// The one way events are read in order. Deferred events were taken from the backend earlier, so
// they come first, and the timeout then does not matter. With 0 it only looks; the callers pass -1
// to wait without a limit.
bool UEventHandler::takeEvent(platform::ui::Event& event, int32_t timeoutMs)
{
    if (!deferred->empty()) {
        event = deferred->front();
        deferred->pop_front();
        return true;
    }
    return platform::ui::backend().nextEvent(event, timeoutMs);
}

void UEventHandler::dispatchNextEvent(int32_t timeoutMs)
{
    // The loop itself is one user of the idle timer, counted once at its first round.
    if (firstDispatch) {
        firstDispatch = false;
        startIdleTimer();
    }
    platform::ui::Event event;
    if (takeEvent(event, timeoutMs))
        handleEvent(event);
    // Focus passing between two windows of ours arrives as a focus-out and then a focus-in.
    // Waiting until nothing is queued gives the focus-in the chance to cancel the deactivation, so
    // the application does not flicker to inactive.
    if (deactivationPending && !hasPendingEvents())
        applyPendingDeactivation();
}

// Handles what is queued without waiting and returns how many events that were. At the bound it
// stops with events still queued; they stay for the next call.
int32_t UEventHandler::dispatchPendingEvents()
{
    // A bound, so that a flood of motion events cannot hold the host's thread.
    constexpr int32_t kMostEventsPerCall = 512;
    int32_t handled = 0;
    platform::ui::Event event;
    while (handled < kMostEventsPerCall && takeEvent(event, 0)) {
        handleEvent(event);
        ++handled;
    }
    if (deactivationPending && !hasPendingEvents())
        applyPendingDeactivation();
    return handled;
}

// Handles timers, exposes and wakes only, so a busy loop can keep the windows drawn while input
// stays queued in its order. Events are collected first and handled afterwards, so what a handler
// adds to the queue waits for the next call.
int32_t UEventHandler::dispatchPendingUpdates()
{
    using platform::ui::EventType;
    // The same bound: timers keep ticking while their targets run.
    constexpr int32_t kMostEventsPerCall = 512;
    int32_t handled = 0;
    std::deque<platform::ui::Event> kept;
    // The swap empties `deferred`, and the loop then refills it with what is no update. Both
    // halves keep their order.
    kept.swap(*deferred);
    std::deque<platform::ui::Event> updates;
    for (platform::ui::Event& e : kept)
        if (e.type == EventType::timer || e.type == EventType::expose || e.type == EventType::wake)
            updates.push_back(e);
        else
            deferred->push_back(e);
    platform::ui::Backend& ui = platform::ui::backend();
    platform::ui::Event event;
    // The backend is asked one kind at a time, which leaves input where it is. Updates that were
    // already deferred count towards the bound, so with 500 of them at most 12 more are fetched.
    for (const EventType type : { EventType::timer, EventType::expose, EventType::wake })
        while (int32_t(updates.size()) < kMostEventsPerCall && ui.peekEvent(type, 0, -1, &event))
            updates.push_back(event);
    for (const platform::ui::Event& e : updates) {
        handleEvent(e);
        ++handled;
    }
    return handled;
}

// Cancels a deactivation that is still pending. If that was the case the application is still
// active and nothing else happens; only an inactive one has its mouse tracking ended and is
// activated.
void UEventHandler::applicationFocusIn()
{
    deactivationPending = false;
    if (gController && !gController->isApplicationActive()) {
        gController->setMouseTracking(false);
        gController->setApplicationActive(true);
    }
}

// Carries out a deactivation once no focus-in has cancelled it. Mouse tracking is switched on
// before the state changes, and its former value is kept in case the controller stays active.
void UEventHandler::applyPendingDeactivation()
{
    deactivationPending = false;
    if (gController && gController->isApplicationActive()) {
        const bool wasTracking = gController->setMouseTracking(true);
        gController->setApplicationActive(false);
        // A controller without an application (a plug-in's editor in a
        // host) stays active: the focus coming back lets the mouse go only
        // for an inactive one, and it would stay held for good.
        if (gController->isApplicationActive())
            gController->setMouseTracking(wasTracking);
    }
}

bool UEventHandler::hasPendingEvents()
{
    return !deferred->empty() || platform::ui::backend().hasPendingEvents();
}

// For code that runs a loop of its own: waits briefly for updates, handles them and lets input
// stay queued.
void UEventHandler::flushUpdateEvents()
{
    using platform::ui::EventType;
    constexpr uint32_t kUpdates = platform::ui::eventBit(EventType::timer) | platform::ui::eventBit(EventType::expose)
                                  | platform::ui::eventBit(EventType::wake);
    platform::ui::Backend& ui = platform::ui::backend();
    // A loop that comes back at once sleeps until it has something to draw;
    // one whose own work took the time only looks, and keeps drawing.
    const int32_t since = static_cast<int32_t>(ui.getTicks() - lastFlush);
    // A first call long after the last one takes the busy wait, as does a negative difference.
    const int32_t waitUs = since >= 0 && since < kFlushInterval ? kFlushWaitUs : kBusyFlushWaitUs;
    // The backend does not know of deferred events. Without this look it would be waited on
    // although an update is already at hand.
    const bool waiting = std::any_of(deferred->begin(), deferred->end(), [&](const platform::ui::Event& e) {
        return platform::ui::inEventSet(e, kUpdates);
    });
    if (!waiting)
        ui.waitForEvents(kUpdates, waitUs);
    dispatchPendingUpdates();
    // Taken after the updates are handled, so the next difference measures the caller's own work
    // and not the drawing done here.
    lastFlush = ui.getTicks();
    // In a plug-in the host runs no loop of ours: its idle goes on meanwhile.
    if (gApplication && gController && gController->getMode() == UController::kPluginMode)
        gApplication->hostIdle();
}

// An id of 0 is not entered, so it cannot be found by an event that carries no timer.
void UEventHandler::registerTimer(uint32_t platformTimer, UTimer* timer)
{
    if (platformTimer)
        timers[platformTimer] = timer;
}

// A tick that is still queued for this id finds no entry afterwards and is left unhandled.
void UEventHandler::unregisterTimer(uint32_t platformTimer)
{
    timers.erase(platformTimer);
}

// The controller, while there is one, ends the timer; otherwise the reference is released
// directly.
void UEventHandler::destroyTimer(UTimer* timer)
{
    if (gController)
        gController->destroyTimer(timer);
    else if (timer)
        timer->release();
}

// Sorts one event by kind and returns whether it was handled. Timer, wake and drag events are
// settled before any window is looked up.
bool UEventHandler::handleEvent(const platform::ui::Event& event)
{
    using platform::ui::EventType;
    switch (event.type) {
    case EventType::timer: {
        // The second test keeps an event with id 0 from passing as the idle timer while that is
        // stopped and `idleTimer` is 0.
        if (event.timerId == idleTimer && idleTimer) {
            onIdleTimer();
            return true;
        }
        auto found = timers.find(event.timerId);
        if (found != timers.end() && gController) {
            gController->onTimer(found->second);
            return true;
        }
        return false;
    }
    case EventType::wake:
    case EventType::none:
        return true;
    case EventType::dragEnter:
    case EventType::dragMove:
    case EventType::dragLeave:
    case EventType::dragDrop:
        return handleDragEvent(event);
    default:
        break;
    }
    // The map of installed windows is asked first, then the windows' own lookup. An event neither
    // can place is treated as the application's.
    UWindow* window = findWindow(event.window);
    if (!window)
        window = UWindow::findByPlatformWindow(event.window);
    if (window) {
        // The window may close while it handles the event, and a handler may throw.
        UEventHandlerWindowHold hold(window);
        return handleWindowEvent(window, event);
    }
    return handleApplicationEvent(event);
}

// Leads a platform drag through the current package and answers the platform. Position and
// modifiers are stored first, so that targets asked during the drag see the current ones.
bool UEventHandler::handleDragEvent(const platform::ui::Event& event)
{
    using platform::ui::EventType;
    platform::ui::Backend& ui = platform::ui::backend();
    FTypes::Point global(event.globalX, event.globalY);
    lastMousePosition = global;
    int32_t modifiers = convertModifiers(event.modifiers);
    if (gController) {
        gController->setMousePosition(global);
        gController->setKeyModifiers(modifiers);
    }
    UDragPack* package = UDragPack::getCurrent();
    // A package without a root view has not entered a window of ours, such as one whose drag was
    // only just started; moves and drops must not reach it.
    bool entered = package && package->getRootView();
    switch (event.type) {
    case EventType::dragEnter: {
        UWindow* window = findWindow(event.window);
        if (!window)
            window = UWindow::findByPlatformWindow(event.window);
        // An enter without a leave before it: the old window is left first, which gives back the
        // reference of that enter step.
        if (entered)
            package->dragLeave(global);
        package = window ? UDragPack::enterPlatformDrag(event.dragId, window) : nullptr;
        if (!package) {
            ui.answerDrag(event.dragId, false);
            return false;
        }
        package->setModifiers(modifiers);
        package->dragWithin(global);
        ui.answerDrag(event.dragId, package->isAccepted());
        return true;
    }
    // Every move is answered, with a refusal when no package has entered, so the source learns the
    // state at each position.
    case EventType::dragMove:
        if (entered)
            package->dragWithin(global);
        ui.answerDrag(event.dragId, entered && package->isAccepted());
        return entered;
    case EventType::dragLeave:
        if (entered)
            package->dragLeave(global);
        return entered;
    // The target is looked up again at the drop point, since the pointer may have moved after the
    // last move event. `dragLeave` comes last because it releases the enter step's reference; the
    // package is not used after it.
    case EventType::dragDrop: {
        int32_t result = 0;
        if (entered) {
            package->dragWithin(global);
            if (package->isAccepted())
                result = package->drop();
            package->dragLeave(global);
        }
        // Sent even when nothing was entered or accepted, so the drag ends for its source. Any
        // result but 0 counts as taken.
        ui.finishDrag(event.dragId, result != 0);
        return entered;
    }
    default:
        return false;
    }
}

bool UEventHandler::isModifierKey(uint32_t keysym)
{
    // Shift, Control, Caps Lock, Shift Lock, Meta, Alt, Super, Hyper; Mode switch and level shifts.
    return (keysym >= 0xffe1 && keysym <= 0xffee) || keysym == 0xff7e || (keysym >= 0xfe01 && keysym <= 0xfe13);
}

// Finds the character and the virtual key of a key event; false means that it has neither. A key
// from the table has no character: the space bar gives virtual key 7 and character 0, so callers
// must not judge by the character alone.
bool UEventHandler::translateKey(uint32_t keysym, const std::string& text, uint8_t& character, uint8_t& virtualKey)
{
    character = 0;
    virtualKey = 0;
    for (const auto& entry : kUEventHandlerKeys) {
        if (entry.keysym == keysym) {
            virtualKey = entry.virtualKey;
            return true;
        }
    }
    if (text.size() == 1) {
        character = static_cast<uint8_t>(text[0]);
    } else if (text.size() > 1) {
        // A composed character arrives as UTF-8; fields take it in the 8-bit default encoding.
        FString converted;
        // Text that does not come down to exactly one 8-bit character is ignored, and the virtual
        // key is then found from the keysym alone.
        if (converted.setFromUTF8(text.c_str()) && converted.length() == 1)
            character = static_cast<uint8_t>(converted.text()[0]);
    } else if (text.empty() && keysym >= 0x20 && keysym <= 0x7e)
        character = static_cast<uint8_t>(keysym);
    // With Control held a letter can arrive as a control code. Code 3 becomes 0x63, which is 'c',
    // so shortcuts compare with the plain letter.
    if (character >= 1 && character <= 26)
        character = static_cast<uint8_t>(character + 0x60);
    // The bare key: the keysym's own character when it is printable.
    uint32_t bare = keysym >= 0x20 && keysym <= 0x7e ? keysym : character;
    if (bare >= 'a' && bare <= 'z')
        bare -= 0x20;
    // Digits take 0x80 to 0x89 and letters 0x91 to 0xaa. The key '5' gives 0x85; 'c' is first
    // folded to 'C' and gives 0x93.
    if (bare >= '0' && bare <= '9')
        virtualKey = static_cast<uint8_t>(0x80 + (bare - '0'));
    else if (bare >= 'A' && bare <= 'Z')
        virtualKey = static_cast<uint8_t>(0x91 + (bare - 'A'));
    return character != 0 || virtualKey != 0;
}

// Platform and toolkit use the same bits for these four, so masking is enough; any other modifier
// bit is dropped.
int32_t UEventHandler::convertModifiers(int32_t modifiers)
{
    return modifiers & (UKeyCode::kShift | UKeyCode::kOption | UKeyCode::kCommand | UKeyCode::kControl);
}

// Sends a key event to the controller and returns whether it was taken. Modifier keys are judged
// by the change of state, not by the event being a press or a release.
bool UEventHandler::translateKeyEvent(const platform::ui::Event& event)
{
    if (!gController)
        return false;
    bool down = event.type == platform::ui::EventType::keyDown;
    if (isModifierKey(event.keysym)) {
        // Must be read before the new state is stored, as the difference between the two decides
        // what is sent. If another event has already stored the new state, nothing is sent here.
        int32_t old = gController->getKeyModifiers();
        int32_t now = convertModifiers(event.modifiers);
        gController->setKeyModifiers(now);
        bool handled = false;
        // Control changes only the state.
        static constexpr struct
        {
            int32_t bit;
            uint8_t virtualKey;
        } keys[] = { { UKeyCode::kShift, 54 }, { UKeyCode::kOption, 56 }, { UKeyCode::kCommand, 55 } };
        for (const auto& key : keys) {
            // One key code goes out per changed bit: Shift newly set sends a key down with virtual
            // key 54, Shift gone sends the key up. The dispatch runs before the results are
            // joined, so an earlier key that was taken does not hold back a later one.
            if ((old ^ now) & key.bit) {
                UKeyCode code(0, key.virtualKey, static_cast<uint8_t>(now));
                bool taken = (now & key.bit) ? gController->dispatchKeyDown(code) : gController->dispatchKeyUp(code);
                handled = handled || taken;
            }
        }
        return handled;
    }
    // Stored before the key code is built, since the code reads its modifiers back from the
    // controller.
    gController->setKeyModifiers(convertModifiers(event.modifiers));
    uint8_t character = 0;
    uint8_t virtualKey = 0;
    if (!translateKey(event.keysym, event.text, character, virtualKey))
        return false;
    UKeyCode code(character, virtualKey, static_cast<uint8_t>(gController->getKeyModifiers()));
    return down ? gController->dispatchKeyDown(code) : gController->dispatchKeyUp(code);
}

// Stores modifiers, buttons and position where handlers look for them. With `clickState` it also
// takes the click count of a press and drops the double-click answer; a release or a move keeps
// the count, so `countClicks` can still use it.
void UEventHandler::recordMouseState(const platform::ui::Event& event, bool clickState)
{
    int32_t modifiers = convertModifiers(event.modifiers);
    if (gController)
        gController->setKeyModifiers(modifiers);
    else
        UInputState::setKeyModifiers(modifiers);
    if (event.type == platform::ui::EventType::mouseDown || event.type == platform::ui::EventType::mouseUp) {
        // For a press or release the one button concerned is recorded, even on a release, when it
        // is no longer held. Moves and wheel turns record the buttons held.
        int32_t bit = platform::ui::buttonBit(event.button);
        // A primary click with Control held counts as secondary.
        if (bit == 1 && (modifiers & UKeyCode::kControl))
            bit = 4;
        mouseButtons = bit;
    } else {
        mouseButtons = event.buttons;
    }
    UInputState::setEventMouseButtons(mouseButtons);
    lastMousePosition = FTypes::Point(event.globalX, event.globalY);
    if (clickState) {
        if (event.type == platform::ui::EventType::mouseDown)
            clickCount = event.clickCount;
        doubleClickAnswer = -1;
    }
}

// Handles events that belong to no window of ours, each kind only if the installed set has it.
bool UEventHandler::handleApplicationEvent(const platform::ui::Event& event)
{
    using platform::ui::EventType;
    if (!gController)
        return false;
    switch (event.type) {
    case EventType::mouseMove: {
        int32_t kind = event.buttons ? kMouseDragged : kMouseMoved;
        if (!isApplicationHandlerInstalled(kind))
            return false;
        recordMouseState(event, false);
        return gController->dispatchMouseMove(FTypes::Point(event.globalX, event.globalY));
    }
    case EventType::mouseUp:
        if (!isApplicationHandlerInstalled(kMouseUp))
            return false;
        recordMouseState(event, false);
        return gController->dispatchMouseUp(FTypes::Point(event.globalX, event.globalY));
    case EventType::mouseDown:
        if (!isApplicationHandlerInstalled(kMouseDown))
            return false;
        // The press is recorded but reported as unhandled, since no window of ours was hit.
        recordMouseState(event, false);
        return false;
    case EventType::keyDown:
    case EventType::keyUp: {
        // The order of the tests matters: a modifier key counts as a modifier change whether it
        // goes down, up or repeats, and a release is told apart before the repeat flag is looked
        // at.
        int32_t kind = isModifierKey(event.keysym) ? kModifiersChanged
                       : event.type == EventType::keyUp ? kRawKeyUp
                       : event.repeat                   ? kRawKeyRepeat
                                                        : kRawKeyDown;
        if (!isApplicationHandlerInstalled(kind))
            return false;
        return translateKeyEvent(event);
    }
    default:
        return false;
    }
}

// Offers the wheel to the text input view, then to the views under the pointer. True also means
// that the turn was deliberately swallowed.
bool UEventHandler::handleWheel(UWindow* window, const platform::ui::Event& event)
{
    bool horizontal = event.axis == 2;
    // The horizontal axis runs the other way in the message: a distance of 3 is sent as -3.
    int32_t distance = horizontal ? -event.distance : event.distance;
    FMessage message("Wheel");
    message.setInt("Distance", distance);
    message.setInt("Axis", horizontal ? 2 : 1);
    // Asked before the pop-up and modal tests below, so the text input view can take the wheel
    // wherever the pointer is.
    if (gController && gController->getTextInputView() && gController->getTextInputView()->receiveMessage(&message))
        return true;
    // While a pop-up runs its own loop, the wheel turns only over it.
    if (gController && gController->getCaptureWindow() && gController->getCaptureWindow() != window)
        return true;
    // Nor over a window a modal window of ours stands over.
    if (gController && gController->isBlockedByModal(window))
        return true;
    // Nor over an editor whose host shows a modal dialog over it.
    if (cmCast<UChildWindow>(window) && platform::ui::backend().hostModalShown(window->getPlatformWindow()))
        return true;
    FTypes::Point where(event.x, event.y);
    window->windowToLocal(where);
    CmArray views;
    window->collectViewsAt(where, &views, true);
    bool handled = false;
    // A sideways turn goes to the scroll views first, so that another view under the pointer does
    // not take it before them. If none does, the general round below asks all views.
    if (horizontal) {
        for (int32_t i = views.getCount() - 1; i >= 0 && !handled; --i) {
            CmObject* view = views.at(i);
            if (view && view->isKindOf("UScrollView"))
                handled = view->receiveMessage(&message) != 0;
        }
    }
    for (int32_t i = views.getCount() - 1; i >= 0 && !handled; --i) {
        if (CmObject* view = views.at(i))
            handled = view->receiveMessage(&message) != 0;
    }
    views.removeAll();
    return handled;
}

// With an event receiver installed the events go to it in window coordinates, and the controller's
// mouse dispatch is passed over. Mouse state is recorded all the same, so click counts hold in
// both modes.
bool UEventHandler::handleWindowEvent(UWindow* window, const platform::ui::Event& event)
{
    using platform::ui::EventType;
    UEventReceiver* receiver = UController::getEventReceiver();
    if (!receiver)
        return routeWindowEvent(window, event);
    FTypes::Point where(event.x, event.y);
    switch (event.type) {
    case EventType::keyDown:
    case EventType::keyUp:
        return translateKeyEvent(event);
    case EventType::mouseDown:
        recordMouseState(event, true);
        return receiver && receiver->onMouseDown(window, where);
    case EventType::mouseUp:
        recordMouseState(event, true);
        return receiver && receiver->onMouseUp(window, where);
    case EventType::mouseMove:
        recordMouseState(event, true);
        return receiver && receiver->onMouseMove(window, where);
    case EventType::wheel:
        recordMouseState(event, true);
        return handleWheel(window, event);
    case EventType::focusIn:
        return receiver && receiver->onWindowEvent(window, "activate");
    case EventType::focusOut:
        return receiver && receiver->onWindowEvent(window, "deactivate");
    case EventType::expose:
        return receiver && receiver->onWindowEvent(window, "draw");
    case EventType::configure:
        return receiver && receiver->onWindowEvent(window, "bounds");
    // Any state that is neither minimized nor maximized is reported as "restore".
    case EventType::stateChanged: {
        const char* what = event.state == platform::ui::WindowState::minimized   ? "minimize"
                           : event.state == platform::ui::WindowState::maximized ? "maximize"
                                                                                 : "restore";
        return receiver && receiver->onWindowEvent(window, what);
    }
    case EventType::closeRequest: {
        // A refused close keeps the window and counts as handled.
        bool close = receiver ? receiver->onWindowEvent(window, "close") : true;
        return !close;
    }
    default:
        return false;
    }
}

// Names the window a mouse event is bound to, or null to let the controller find it by position.
// For a child window the origin is the difference of the two positions: global (500, 300) with
// local (20, 30) puts it at (480, 270).
UWindow* UEventHandler::mouseTargetOf(UWindow* window, const platform::ui::Event& event)
{
    if (auto* child = cmCast<UChildWindow>(window)) {
        // The host may have moved since: the event tells where the child is now.
        child->followHostOrigin(FTypes::Point(event.globalX - event.x, event.globalY - event.y));
        return child;
    }
    // Outside every window of ours the pointer still belongs to the window
    // that took the press (the display's grab); elsewhere the planes decide.
    FTypes::Point global(event.globalX, event.globalY);
    // A release counts as held, as it ends the press that bound the pointer to the window. A press
    // does not: it goes by position.
    const bool held = event.type == platform::ui::EventType::mouseUp
                      || (event.type == platform::ui::EventType::mouseMove && event.buttons != 0);
    if (held && gDesktop && !gDesktop->findWindowAt(global))
        return window;
    return nullptr;
}

// The normal way of a window event, through the controller. Without a controller the window
// handles the event by itself.
bool UEventHandler::routeWindowEvent(UWindow* window, const platform::ui::Event& event)
{
    using platform::ui::EventType;
    if (!gController)
        return window->handlePlatformEvent(event);
    FTypes::Point global(event.globalX, event.globalY);
    UWindow* arrivedIn = nullptr;
    switch (event.type) {
    case EventType::mouseDown:
    case EventType::mouseUp:
    case EventType::mouseMove:
    case EventType::wheel:
        // The wheel does not use the window found here, but the call also brings a child window's
        // origin up to date before `handleWheel` converts the position.
        arrivedIn = mouseTargetOf(window, event);
        break;
    default:
        break;
    }
    switch (event.type) {
    case EventType::keyDown:
    case EventType::keyUp: {
        if (translateKeyEvent(event))
            return true;
        // Inside a host's window, what the editor does not take is the host's;
        // so too in the editor's floating panels over it.
        return (cmCast<UChildWindow>(window) || cmCast<UPanel>(window))
               && platform::ui::backend().passKeyToHost(event);
    }
    case EventType::mouseDown:
        recordMouseState(event, true);
        // A press in a window of ours: the focus that left another of ours
        // is coming to it, not leaving the application, so what the press
        // opens stays open.
        deactivationPending = false;
        // Positions go to the controller in global coordinates, with the window as a hint that may
        // be null.
        return gController->dispatchMouseDown(global, arrivedIn);
    case EventType::mouseUp:
        recordMouseState(event, true);
        return gController->dispatchMouseUp(global, arrivedIn);
    case EventType::mouseMove:
        recordMouseState(event, true);
        return gController->dispatchMouseMove(global, arrivedIn);
    case EventType::wheel:
        recordMouseState(event, true);
        return handleWheel(window, event);
    case EventType::closeRequest:
        // A refused close keeps the window and counts as handled.
        window->handlePlatformEvent(event);
        return true;
    case EventType::focusIn:
        applicationFocusIn();
        // A window a modal window blocks takes no keys: the window manager
        // focused it (and raised it) on a click; the modal one comes back.
        if (gController && gController->isBlockedByModal(window)) {
            gController->bringModalToFront(true);
            return true;
        }
        return window->handlePlatformEvent(event);
    case EventType::focusOut:
        // Only marked here. It is applied when the queue has run empty, unless a focus-in or a
        // press in a window of ours clears it first.
        deactivationPending = true;
        return window->handlePlatformEvent(event);
    case EventType::leave:
        // The pointer left for no window of ours, or the window went from
        // under it (a host hid its own window around ours): no tag stays up.
        if (gDesktop) {
            UWindow* under = gDesktop->findWindowAt(global);
            if (!under || under == window)
                gToolTipCollection.hide();
        }
        return window->handlePlatformEvent(event);
    default:
        return window->handlePlatformEvent(event);
    }
}

// Asks the platform for the pointer as it is now, not as the last event had it. With the pointer
// at (640, 400) and the window's frame at (600, 350) the answer is (40, 50); without a window, or
// for one not entered in the map, it stays global.
FTypes::Point UEventHandler::getMousePosition(UWindow* window)
{
    int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
    platform::ui::backend().getPointer(x, y, buttons, modifiers);
    lastMousePosition = FTypes::Point(x, y);
    FTypes::Point where = lastMousePosition;
    if (window) {
        uint64_t id = findPlatformWindow(window);
        if (id) {
            platform::ui::Rect frame = platform::ui::backend().getWindowFrame(id);
            where.x -= frame.x;
            where.y -= frame.y;
        }
    }
    return where;
}

// Decides after a press whether it becomes a drag; blocks until that is clear. With a `dragDelay`
// of 200, a move seen at 80 leaves 120 to wait: a release within that time answers false, running
// out of it answers true. A move that arrives after the delay answers true at once.
bool UEventHandler::checkDragStart()
{
    using platform::ui::EventType;
    auto ticks = [] {
        return gController ? static_cast<uint32_t>(gController->getTicks()) : platform::ui::backend().getTicks();
    };
    const uint32_t start = ticks();
    // A button let go already has its release queued, or taken by someone
    // else: there is nothing to wait for.
    int32_t x = 0, y = 0, held = 0, modifiers = 0;
    platform::ui::backend().getPointer(x, y, held, modifiers);
    // Both the recorded press and the live state must show the primary button. A primary press
    // with Control was recorded as secondary and therefore starts no drag.
    if (!(UInputState::getEventMouseButtons() & UInputState::kPrimaryButton) || !(held & UInputState::kPrimaryButton))
        return false;
    const FTypes::Point pressedAt(x, y);
    // Events looked at are kept aside until the end. Put back into `deferred` at once, they would
    // be the next ones `takeEvent` returns and the loop would go round on them.
    std::deque<platform::ui::Event> seen;
    bool dragSeen = false;
    bool answer = false;
    // A tracking step runner (the driver's scripts) feeds the pointer as
    // state, not as events: with nothing queued, one step, then its state.
    const bool fed = UController::hasTrackingStepRunner();
    for (;;) {
        // After a drag event the rest of the delay, the time already waited
        // counting whatever came meanwhile (a running program's idle ticks).
        int32_t wait = -1;
        // Until a drag event is seen the wait has no limit. Afterwards it is held at 0 or above,
        // because a negative value would mean an endless wait again.
        if (dragSeen) {
            const int32_t elapsed = static_cast<int32_t>(ticks() - start);
            wait = std::max(dragDelay - elapsed, 0);
        }
        platform::ui::Event event;
        if (!takeEvent(event, fed && !dragSeen ? 0 : wait)) {
            // The delay ran out with no release in between, so the press has become a drag.
            if (dragSeen) {
                answer = true;
                break;
            }
            if (fed && gController) {
                gController->trackIdle();
                platform::ui::backend().getPointer(x, y, held, modifiers);
                if (!(held & UInputState::kPrimaryButton))
                    break;
                // The fed pointer has moved with the button held, which stands for the drag event
                // that never comes here. Within the delay it only marks the drag as seen, and the
                // next round waits out the rest.
                if (FTypes::Point(x, y) != pressedAt) {
                    if (dragDelay <= 0 || static_cast<int32_t>(ticks() - start) > dragDelay) {
                        answer = true;
                        break;
                    }
                    dragSeen = true;
                }
            }
            continue;
        }
        bool isDrag = event.type == EventType::mouseMove && event.buttons != 0;
        // A release or another press ends the wait with false; the event is kept for whoever
        // handles it next.
        if (event.type == EventType::mouseUp || event.type == EventType::mouseDown) {
            seen.push_back(event);
            break;
        }
        if (!isDrag) {
            seen.push_back(event);
            continue;
        }
        int32_t elapsed = static_cast<int32_t>(event.time - start);
        if (dragDelay <= 0 || elapsed > dragDelay) {
            // This move is put back, so the tracking that follows starts with it; the earlier ones
            // within the delay are dropped.
            seen.push_back(event);
            answer = true;
            break;
        }
        // The drag event is used up; the rest of the delay is waited for.
        dragSeen = true;
    }
    // What was looked at stays for the loop, in order.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        deferred->push_front(*it);
    return answer;
}

// Tells a single click from a double one, waiting for the second press if needed. A count other
// than 1 is returned at once, so after a double click was found further calls do not wait. The
// wait may last `doubleClickTime` twice: once for the release, once for the next press.
int32_t UEventHandler::countClicks()
{
    using platform::ui::EventType;
    if (clickCount != 1)
        return clickCount;
    std::deque<platform::ui::Event> seen;
    platform::ui::Event event;
    if (takeEvent(event, doubleClickTime)) {
        seen.push_back(event);
        // Only a release followed directly by a press counts. Anything else in between, such as a
        // move, ends the search with a count of 1.
        if (event.type == EventType::mouseUp) {
            platform::ui::Event next;
            if (takeEvent(next, doubleClickTime)) {
                // The second press is used up here, while the release before it goes back into the
                // queue.
                if (next.type == EventType::mouseDown && (next.button == 1 || next.button == 2))
                    ++clickCount; // that down is this double click, not a new click
                else
                    seen.push_back(next);
            }
        }
    }
    // Going backwards with `push_front` restores the order: for a release and then a move, the
    // move is pushed first and the release lands before it.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        deferred->push_front(*it);
    return clickCount;
}

// Waits until the given key is let go; a press alone does not end it. Timers and wakes are still
// handled meanwhile, while mouse input is taken and dropped. The idle timer has one more user for
// that time, given back at the single exit below.
bool UEventHandler::waitForKey(const UKeyCode& key)
{
    using platform::ui::EventType;
    startIdleTimer();
    for (;;) {
        platform::ui::Event event;
        if (!takeEvent(event, -1))
            break;
        if (event.type == EventType::keyDown && event.repeat) {
            // Drop every queued repeat.
            platform::ui::Event next;
            std::deque<platform::ui::Event> kept;
            // The queue is emptied into `kept` before anything is put back; returning events
            // inside this loop would make it read them again.
            while (takeEvent(next, 0))
                if (!(next.type == EventType::keyDown && next.repeat))
                    kept.push_back(next);
            for (auto it = kept.rbegin(); it != kept.rend(); ++it)
                deferred->push_front(*it);
            continue;
        }
        if (event.type != EventType::keyUp) {
            if (event.type == EventType::timer || event.type == EventType::wake)
                handleEvent(event);
            continue;
        }
        uint8_t character = 0, virtualKey = 0;
        // A release that gives neither a character nor a virtual key ends the wait too.
        if (!translateKey(event.keysym, event.text, character, virtualKey))
            break;
        // The first test keeps two keys without a virtual key from matching as 0 and 0.
        if (virtualKey && virtualKey == key.virtualKey)
            break;
        // Letters match in either case, so a release that arrives as 'y' ends a wait for 'Y'.
        auto upper = [](uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c; };
        if (character && upper(character) == upper(key.character))
            break;
    }
    stopIdleTimer();
    return true;
}
