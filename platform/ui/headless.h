#pragma once
#include "platform/ui/ui.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform::ui {

// The backend of CI and the driver: windows are ARGB surfaces in memory,
// their stacking and state are recorded, events come from `inject`, and time
// is a virtual clock that only `advance` moves. Timers fire on that clock:
// their events are queued at their due times. `wake` works from any thread;
// a waiting nextEvent waits in real time for it (or an injected event),
// unless waits take virtual time.
class HeadlessBackend : public Backend
{
public:
    HeadlessBackend();

    struct WindowRecord
    {
        WindowSpec desc;
        Rect frame;
        std::string title;
        bool shown = false;
        float opacity = 1.0f;
        WindowState state = WindowState::normal;
        Cursor cursor = Cursor::arrow;
        bool imageCursor = false; // the cursor is cursorImage, not a theme shape
        CursorImage cursorImage;
        std::vector<uint32_t> pixels;
        int32_t presents = 0;
        Rect lastPresented;
        bool attention = false;      // a request for the user's attention stands
        int32_t attentionRequests = 0;
        bool modified = false;
        Rect userFrame;
        IconImage icon;
        SizeLimits limits;
    };

    // Test and script side.
    void setDisplays(const std::vector<Display>& displays);
    // Queues the event stamped with the clock; mouse and key events also set
    // the pointer position, buttons and modifiers that getPointer answers.
    void inject(const Event& event);
    // Queues the event when the clock reaches the time (at once when it has),
    // stamped with it, as inject would then.
    void injectAt(uint32_t time, const Event& event);
    // Moves the virtual clock, queueing the events of timers and those
    // injected for a time that fall due on the way, in due order.
    void advance(uint32_t ms);
    void setTime(uint32_t now);
    // On: a wait with a time-out (nextEvent, waitForEvents) takes no real
    // time; the clock moves to the first timer or injected event due within
    // it, or to its end, so that code which waits runs on the clock alone.
    // A wait without a limit does so while anything is due. Off at start.
    void setVirtualWaits(bool state);
    // A frame change made by others (the user, a window manager): recorded
    // and reported with a configure event.
    void changeFrameFromOutside(uint64_t window, const Rect& frame);
    // The window that holds the pointer grab; 0 none.
    uint64_t getPointerGrab();
    // Copies of the record; false when the window does not exist.
    bool getWindowRecord(uint64_t window, WindowRecord& record);
    // Shown and hidden windows, bottom first.
    std::vector<uint64_t> getStacking();
    uint64_t getFocusWindow();
    size_t pendingEvents();
    size_t timerCount();
    // A drag from another program: its items (an empty list with `readable`
    // false stands for data that cannot be read); the events come by inject.
    void setForeignDrag(uint64_t dragId, const std::vector<DragItem>& items, bool readable = true);
    // What the toolkit answered: -1 nothing yet, else 0 or 1.
    int32_t getDragAnswer(uint64_t dragId);
    int32_t getDragFinish(uint64_t dragId);
    // Another program's window that takes drops of ours: its global area,
    // whether it takes them and the kind it reads (empty: the first offered).
    // What a drag of ours did over it is recorded in the rest.
    struct ForeignTarget
    {
        Rect area;
        bool accepts = true;
        std::string wanted;
        std::vector<std::string> offered; // the kinds of the last drag that came over it
        int32_t positions = 0;
        bool dropped = false;
        std::string type; // what it read at the drop
        std::string bytes;
    };
    void setForeignTarget(const ForeignTarget& target);
    ForeignTarget getForeignTarget();
    // The last live-resize choice the toolkit passed down (on at start).
    bool getLiveResize();
    // The window that shows the drag's picture (a pop-up record with its
    // pixels and frame); 0 while none is shown.
    uint64_t getDragImageWindow();

    // Backend.
    const char* getName() const override { return "headless"; }
    std::vector<Display> getDisplays() override;
    uint64_t createWindow(const WindowSpec& desc) override;
    void destroyWindow(uint64_t window) override;
    void showWindow(uint64_t window, bool show) override;
    bool isWindowShown(uint64_t window) override;
    void setWindowFrame(uint64_t window, const Rect& frame) override;
    Rect getWindowFrame(uint64_t window) override;
    void setWindowTitle(uint64_t window, const std::string& title) override;
    void setWindowIcon(uint64_t window, const IconImage& icon) override;
    void setWindowOpacity(uint64_t window, float opacity) override;
    void setWindowState(uint64_t window, WindowState state) override;
    void setWindowResizable(uint64_t window, bool resizable) override;
    void setWindowSizeLimits(uint64_t window, const SizeLimits& limits) override;
    void setWindowModified(uint64_t window, bool modified) override;
    void setWindowUserFrame(uint64_t window, const Rect& frame) override;
    void setLiveResize(bool live) override;
    WindowState getWindowState(uint64_t window) override;
    void raiseWindow(uint64_t window) override;
    // Only this program's windows are on the headless display.
    bool raiseProcessWindow(int64_t processId) override;
    void lowerWindow(uint64_t window) override;
    uint64_t getNativeId(uint64_t window) override;
    bool getForeignWindowFrame(uint64_t nativeId, Rect& frame) override;
    bool setForeignWindowSize(uint64_t nativeId, int32_t width, int32_t height) override;
    void setKeyboardFocus(uint64_t window) override;
    // Recorded in the window's record.
    void requestAttention(uint64_t window, bool state) override;
    Surface getSurface(uint64_t window) override;
    void present(uint64_t window, const Rect& area) override;
    void invalidate(uint64_t window, const Rect& area) override;
    void validate(uint64_t window, const Rect& area) override;
    bool readWindowPixels(uint64_t window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override;
    void setCursor(uint64_t window, Cursor cursor) override;
    void setCursorImage(uint64_t window, const CursorImage& image) override;
    void getPointer(int32_t& globalX, int32_t& globalY, int32_t& buttons, int32_t& modifiers) override;
    // Records the position that getPointer then answers.
    void warpPointer(int32_t globalX, int32_t globalY) override;
    bool grabPointer(uint64_t window) override;
    void releasePointer() override;
    void setClipboardText(const std::string& text) override;
    std::string getClipboardText() override;
    bool getDragItems(uint64_t dragId, std::vector<DragItem>& items) override;
    void answerDrag(uint64_t dragId, bool accept) override;
    void finishDrag(uint64_t dragId, bool accepted) override;
    bool beginDragOut(uint64_t window, const DragOffer& offer) override;
    DragOutState moveDragOut(int32_t globalX, int32_t globalY, int32_t modifiers) override;
    void leaveDragOut() override;
    bool dropDragOut(int32_t timeoutMs) override;
    void endDragOut() override;
    bool showDragImage(const DragImage& image, int32_t globalX, int32_t globalY) override;
    void moveDragImage(int32_t globalX, int32_t globalY) override;
    void hideDragImage() override;
    bool nextEvent(Event& event, int32_t timeoutMs) override;
    bool hasPendingEvents() override;
    bool peekEvent(EventType type, uint32_t keysym, int32_t modifiers, Event* taken) override;
    bool waitForEvents(uint32_t types, int32_t timeoutUs) override;
    void wake() override;
    uint32_t startTimer(uint32_t intervalMs) override;
    void stopTimer(uint32_t timerId) override;
    uint32_t getTicks() override;

private:
    struct TimerRecord
    {
        uint32_t interval = 0;
        uint32_t due = 0;
    };

    struct ScheduledEvent
    {
        uint32_t due = 0;
        Event event;
    };

    void pushLocked(const Event& event);
    // What inject does, under the lock.
    void injectLocked(const Event& given);
    // The clock moved by ms, with what falls due on the way queued.
    void advanceLocked(uint32_t ms);
    // How far ahead the next timer or injected event is due; false: none.
    bool nextDueLocked(uint32_t& distance) const;
    // Until `ready` answers true or the time-out (-1: none) passed, in real
    // time or on the clock as the waits are set.
    template <typename Ready>
    bool waitLocked(std::unique_lock<std::mutex>& guard, int64_t timeoutUs, Ready ready);
    // An event of the type for the window, stamped with the clock.
    Event eventNow(EventType type, uint64_t window = 0) const;
    void resizeSurfaceLocked(WindowRecord& record);

    std::mutex lock;
    bool liveResize = true;
    std::condition_variable arrived;
    std::deque<Event> queue;
    std::vector<Display> displays;
    std::map<uint64_t, WindowRecord> windows;
    std::vector<uint64_t> stacking;
    std::map<uint32_t, TimerRecord> timers;
    std::vector<ScheduledEvent> scheduled; // in the order given
    bool virtualWaits = false;
    uint64_t dragImageWindow = 0;
    uint64_t nextWindow = 1;
    uint32_t nextTimer = 1;
    uint32_t now = 0;
    uint64_t focus = 0;
    uint64_t grab = 0;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    int32_t pointerButtons = 0;
    int32_t pointerModifiers = 0;
    std::string clipboard;
    struct ForeignDrag
    {
        std::vector<DragItem> items;
        bool readable = true;
        int32_t answer = -1;
        int32_t finish = -1;
    };
    std::map<uint64_t, ForeignDrag> drags;
    ForeignTarget foreignTarget;
    bool hasForeignTarget = false;
    bool draggingOut = false;
    bool overForeignTarget = false;
    DragOffer dragOffer;
};

} // namespace platform::ui
