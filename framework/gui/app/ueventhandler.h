#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/flock.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/base/upoint.h"
#include "framework/gui/views/utimer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace platform::ui {
struct Event;
}

class UTimer;
class UWindow;

// The one place where the toolkit meets the windowing layer: it takes the
// backend's events and turns them into calls on the controller, a window or
// its views, runs the reference-counted 40 ms idle timer, and offers the
// blocking helpers of the controller (one loop step, double-click and
// drag-start tests, waiting for a key release). Main thread, but for the
// idle timer's count.
class UEventHandler : public CmObject, public UTimerService
{
    CM_DECLARE_IDENTITY(UEventHandler, CmObject)
public:
    // The events a handler set takes.
    enum HandlerEvent : int32_t {
        kMenuOpening = 0,
        kAppActivated,
        kAppDeactivated,
        kAppQuit,
        kMenuBeginTracking,
        kMenuEndTracking,
        kMenuMatchKey,
        kMouseDown,
        kMouseUp,
        kMouseMoved,
        kMouseDragged,
        kCommand,
        kVolumeMounted,
        kVolumeUnmounted,
        kHighLevel,
        kRawKeyDown,
        kRawKeyRepeat,
        kRawKeyUp,
        kModifiersChanged,
        kMouseWheel,
        kHandlerEventCount
    };
    static constexpr uint32_t kIdleInterval = 40;
    static constexpr int32_t kFlushInterval = 10;
    static constexpr int32_t kFlushWaitUs = 10000;
    static constexpr int32_t kBusyFlushWaitUs = 500;

    UEventHandler();
    ~UEventHandler() override;
    UEventHandler(const UEventHandler&) = delete;
    UEventHandler& operator=(const UEventHandler&) = delete;
    UEventHandler* clone() const override { return nullptr; }

    // The application and dispatcher sets: the full ones for a program of
    // its own; in plug-in mode (or before a controller exists) only mouse
    // dragged and the volume events.
    void installApplicationHandlers();
    // Also gives back every use of the idle timer.
    void removeApplicationHandlers();
    bool isApplicationHandlerInstalled(int32_t event) const;

    // A window's handler: its backend window's events reach it.
    void installWindowHandlers(UWindow* window, uint64_t platformWindow);
    void removeWindowHandlers(UWindow* window);
    UWindow* findWindow(uint64_t platformWindow) const;
    uint64_t findPlatformWindow(UWindow* window) const;

    // One use of the idle timer; the timer runs while it has users. Any thread.
    void startIdleTimer();
    void stopIdleTimer();
    int32_t getIdleTimerUsers();
    void onIdleTimer();
    bool isInIdleTimer() const { return inIdleTimer; }

    // One step of the program's own loop: waits at most timeoutMs for an event
    // and handles it. The first call takes an idle-timer use for good.
    void dispatchNextEvent(int32_t timeoutMs = 50);
    // Handles the events waiting now, without waiting and without an idle
    // timer use: a plug-in's editor is served so on its host's idle calls.
    // Answers how many were handled.
    int32_t dispatchPendingEvents();
    // Inside a tracking loop: handles the waiting timer ticks and window
    // updates, leaving the input the loop reads by polling queued in its
    // order. Answers how many were handled.
    int32_t dispatchPendingUpdates();
    bool hasPendingEvents();
    // One step of a loop that follows a held button: waits for a timer tick,
    // a window's update or a wake, up to kFlushWaitUs when the last step was
    // less than kFlushInterval ago (else kBusyFlushWaitUs), then handles those
    // that wait; the input stays queued for the loop, which polls it.
    void flushUpdateEvents();
    // Hands one backend event to its handler; true when it was taken.
    bool handleEvent(const platform::ui::Event& event);

    // The toolkit's key for a keysym and the key's text: a named key gives a
    // virtual key and no character; otherwise the character (a control
    // character as its letter) and, from the bare key, 0x80 + digit or 0x91 +
    // letter. True when either is set.
    static bool translateKey(uint32_t keysym, const std::string& text, uint8_t& character, uint8_t& virtualKey);
    // The windowing layer's modifier bits already are the toolkit's.
    static int32_t convertModifiers(int32_t modifiers);
    static bool isModifierKey(uint32_t keysym);
    bool translateKeyEvent(const platform::ui::Event& event);

    // The mouse position, global, or in the window's coordinates.
    FTypes::Point getMousePosition(UWindow* window = nullptr);
    bool checkDragStart();
    int32_t countClicks();
    bool waitForKey(const UKeyCode& key);
    void updateMenuState() {}

    // Input state of the last mouse event.
    int32_t getMouseButtonState() const { return mouseButtons; }
    int32_t getClickCount() const { return clickCount; }
    int32_t getDoubleClickAnswer() const { return doubleClickAnswer; }
    void setDoubleClickAnswer(int32_t answer) { doubleClickAnswer = answer; }
    const FTypes::Point& getLastMousePosition() const { return lastMousePosition; }
    static void setDragDelay(int32_t ms) { dragDelay = ms; }
    static int32_t getDragDelay() { return dragDelay; }
    static void setDoubleClickTime(int32_t ms) { doubleClickTime = ms; }

    // Timers that fire through the backend.
    void registerTimer(uint32_t platformTimer, UTimer* timer) override;
    void unregisterTimer(uint32_t platformTimer) override;
    // Through the controller when there is one.
    void destroyTimer(UTimer* timer) override;

private:
    bool takeEvent(platform::ui::Event& event, int32_t timeoutMs);
    void recordMouseState(const platform::ui::Event& event, bool clickState);
    bool handleWindowEvent(UWindow* window, const platform::ui::Event& event);
    // Window events to the window, input through the controller's routing.
    bool routeWindowEvent(UWindow* window, const platform::ui::Event& event);
    // The window a mouse event goes to whatever lies at its global point; null: the planes decide.
    UWindow* mouseTargetOf(UWindow* window, const platform::ui::Event& event);
    bool handleApplicationEvent(const platform::ui::Event& event);
    bool handleWheel(UWindow* window, const platform::ui::Event& event);
    // Another program's drag over a window: the drop side of the drag package.
    bool handleDragEvent(const platform::ui::Event& event);
    // The application is active while one of its windows has the keyboard
    // focus. Focus moving between two of them passes through no window, so a
    // deactivation waits until no event is left that could take it back.
    void applicationFocusIn();
    void applyPendingDeactivation();

    bool applicationInstalled = false;
    bool applicationSet[kHandlerEventCount] = {};
    uint32_t idleTimer = 0;
    int32_t timerUsers = 0;
    FRecursiveLock timerLock;
    bool inIdleTimer = false;
    uint32_t lastFlush = 0;
    bool firstDispatch = true;
    bool deactivationPending = false;
    int32_t mouseButtons = 0;
    int32_t clickCount = 0;
    int32_t doubleClickAnswer = -1;
    FTypes::Point lastMousePosition;
    std::map<uint64_t, UWindow*> windows;
    std::map<uint32_t, UTimer*> timers;
    // Events looked at but left for the loop, oldest first.
    std::deque<platform::ui::Event>* deferred;

    static inline int32_t dragDelay = 200;
    static inline int32_t doubleClickTime = 500;
};

// The process's event handler; null only while the program loads or ends.
extern UEventHandler* gEventHandler;
