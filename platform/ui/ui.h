#pragma once
#include "platform/ui/dragdata.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The windowing layer: displays, windows with their pixel surfaces, one event
// queue with timers and a cross-thread wake, keys, mouse and cursors. Two
// backends share this interface: headless (CI: surfaces in memory, events fed
// by a script, a virtual clock) and X11 (users). The backend is chosen at run
// time; everything but `Backend::wake` runs on the main thread.
namespace platform::ui {

struct Rect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct Display
{
    Rect bounds;   // in global coordinates; display 0 is the main one
    Rect workArea; // without panels and docks; the bounds when unknown
};

// Toolkit modifier bits: Ctrl is Command, Alt is Option, Super is Control.
enum Modifier : int32_t {
    kShift = 1,
    kOption = 2,
    kCommand = 4,
    kControl = 8,
};

// Toolkit mouse-button bits, as Event::buttons and getPointer answer them.
enum MouseButton : int32_t {
    kPrimaryButton = 1,
    kMiddleButton = 2,
    kSecondaryButton = 4,
    kAnyButton = kPrimaryButton | kMiddleButton | kSecondaryButton,
};

// The bit of a button numbered as X numbers them (1 left, 2 middle, 3
// right); 0 for the others (the wheel's).
constexpr int32_t buttonBit(int32_t button)
{
    return button == 1 ? kPrimaryButton : button == 2 ? kMiddleButton : button == 3 ? kSecondaryButton : 0;
}

enum class WindowKind : int32_t {
    document = 0, // a framed top-level window
    dialog = 1,   // framed, transient for its parent when it has one
    panel = 2,    // a floating tool window kept above documents
    popup = 3,    // borderless, over everything, no focus of its own (menus, tool tips)
    overlay = 4,  // borderless, transient, kept over its parent's content; ARGB when possible
    child = 5,    // embedded in a foreign window given by id
};

enum WindowFlag : uint32_t {
    kResizable = 0x01,
    kNoFrame = 0x02,     // no decoration
    kTransparent = 0x04, // the surface's alpha shows what lies below
    kNoFocus = 0x08,     // never takes the keyboard focus
};

enum class WindowState : int32_t {
    normal = 0,
    minimized = 1,
    maximized = 2,
};

// The smallest and largest content size the user may give a resizable
// window; 0 where there is no limit.
struct SizeLimits
{
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    bool operator==(const SizeLimits&) const = default;
};

struct WindowSpec
{
    WindowKind kind = WindowKind::document;
    uint32_t flags = 0;
    Rect frame;               // content area in global coordinates
    std::string title;        // UTF-8
    uint64_t parent = 0;      // our window's id for dialogs, panels and overlays; 0 none
    // The native id of a host's window: `child` is embedded in it (its frame
    // then relative to the host), an `overlay` without `parent` kept over it.
    uint64_t foreignParent = 0;
};

// Key identity: X keysym numbers (also on the headless backend, whose
// scripts name keys by keysym name).
enum class EventType : int32_t {
    none = 0,
    expose,         // rect: the area to draw, window coordinates
    mouseDown,      // position, button, clickCount, modifiers
    mouseUp,        // position, button, modifiers
    mouseMove,      // position, buttons held, modifiers
    wheel,          // position, axis (1 vertical, 2 horizontal), distance (steps; up and left positive)
    keyDown,        // keysym, text (UTF-8 of the key, may be empty), modifiers, repeat
    keyUp,          // keysym, modifiers
    focusIn,
    focusOut,
    enter,          // the mouse entered the window
    leave,
    configure,      // rect: the new content frame, global coordinates
    closeRequest,   // the user asked to close the window
    stateChanged,   // state: minimized, maximized or normal
    wake,           // `Backend::wake` was called
    timer,          // timerId fired
    // A drag from another program over one of our windows (dragId names it):
    // position, modifiers. Each enter or move wants `Backend::answerDrag`,
    // a drop `Backend::finishDrag`.
    dragEnter,
    dragMove,
    dragLeave,
    dragDrop,
};

struct Event
{
    EventType type = EventType::none;
    uint64_t window = 0; // our window id; 0 for wake and timer
    Rect rect;
    int32_t x = 0; // window coordinates
    int32_t y = 0;
    int32_t globalX = 0;
    int32_t globalY = 0;
    int32_t button = 0;     // X numbering: 1 left, 2 middle, 3 right
    int32_t buttons = 0;    // held: 1 left, 2 middle, 4 right
    int32_t clickCount = 0; // 1 single, 2 double, ...
    int32_t axis = 0;
    int32_t distance = 0;
    uint32_t keysym = 0;
    std::string text;
    bool repeat = false;
    int32_t modifiers = 0; // Modifier bits after the event
    WindowState state = WindowState::normal;
    uint32_t timerId = 0;
    uint32_t time = 0; // backend milliseconds, modulo 2^32
    uint64_t dragId = 0;
    uint64_t nativeKey = 0; // a key of a `child` or `panel` window, as the backend can pass it on (0: none)
};

// A window's pixels: 0xAARRGGBB premultiplied words, rows `stride` bytes
// apart. Valid until the window is resized or destroyed.
struct Surface
{
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

enum class Cursor : int32_t {
    arrow = 0,
    ibeam,
    crosshair,
    hand,
    wait,
    resizeHorizontal,
    resizeVertical,
    resizeDiagonalDown, // top-left to bottom-right
    resizeDiagonalUp,
    move,
    notAllowed,
    hidden,
};

// A cursor made from pixels: `width` x `height` 0xAARRGGBB words, rows
// top-down, premultiplied, with the hot spot. Pixels of alpha 128 and more
// are shown; the X11 backend shows them black or white by their brightness.
struct CursorImage
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> pixels;
};

// The picture under the pointer while a drag of ours runs: `width` x
// `height` 0xAARRGGBB premultiplied words, rows top-down. Pixels of alpha
// below 128 show what lies below (where the screen cannot blend, the others
// are shown whole).
struct DragImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    bool isValid() const
    {
        return width > 0 && height > 0 && width <= 4096 && height <= 4096
            && pixels.size() >= size_t(width) * size_t(height);
    }
};

// A window's icon for the desktop's task bar and title bar: `width` x
// `height` 0xAARRGGBB words, rows top-down, not premultiplied. Sides of 1 to
// 256 pixels; an empty image removes the icon.
struct IconImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    bool isValid() const
    {
        return width > 0 && height > 0 && width <= 256 && height <= 256
            && pixels.size() >= size_t(width) * size_t(height);
    }
};

// A drag of ours that may end in another program: the kinds of data it
// offers (MIME names, the preferred first) and, asked only when a receiver
// wants one, their bytes.
struct DragOffer
{
    std::vector<std::string> types;
    std::function<bool(const std::string& type, std::string& bytes)> provide;
};

// What lies under a drag of ours outside the program's windows.
enum class DragOutState : int32_t {
    none = 0,     // no window of another program that takes drops
    refused = 1,  // such a window, which would not take this drop (or has not said yet)
    accepted = 2, // such a window, which would take it
};

class Backend
{
public:
    virtual ~Backend() = default;

    // "headless" or "x11".
    virtual const char* getName() const = 0;

    virtual std::vector<Display> getDisplays() = 0;

    // A new window, not shown; 0 when it could not be made.
    virtual uint64_t createWindow(const WindowSpec& desc) = 0;
    virtual void destroyWindow(uint64_t window) = 0;
    virtual void showWindow(uint64_t window, bool show) = 0;
    virtual bool isWindowShown(uint64_t window) = 0;
    // Content area in global coordinates. A frame set here is the window's at
    // once and is not reported back: `configure` tells only of changes made
    // by others (the user, a window manager, another program).
    virtual void setWindowFrame(uint64_t window, const Rect& frame) = 0;
    virtual Rect getWindowFrame(uint64_t window) = 0;
    virtual void setWindowTitle(uint64_t window, const std::string& title) = 0;
    virtual void setWindowOpacity(uint64_t window, float opacity) = 0;
    virtual void setWindowState(uint64_t window, WindowState state) = 0;
    // Whether the user may resize the window; changes the flag it was made with.
    virtual void setWindowResizable(uint64_t /*window*/, bool /*resizable*/) {}
    // The sizes a window manager lets the user give a resizable window.
    virtual void setWindowSizeLimits(uint64_t /*window*/, const SizeLimits& /*limits*/) {}
    // A document's unsaved-changes mark, the frame the window returns to when
    // it leaves the zoomed state (content area, global coordinates), and
    // whether windows redraw their content while the user resizes them. A
    // backend without a counterpart ignores them.
    virtual void setWindowModified(uint64_t /*window*/, bool /*modified*/) {}
    virtual void setWindowUserFrame(uint64_t /*window*/, const Rect& /*frame*/) {}
    virtual void setWindowIcon(uint64_t /*window*/, const IconImage& /*icon*/) {}
    virtual void setLiveResize(bool /*live*/) {}
    virtual WindowState getWindowState(uint64_t window) = 0;
    // Stacking: raise puts the window on top of its kind's group.
    virtual void raiseWindow(uint64_t window) = 0;
    virtual void lowerWindow(uint64_t window) = 0;
    // The native id (X11 window id; the headless id itself).
    virtual uint64_t getNativeId(uint64_t window) = 0;
    // A foreign window (a host's, given by its native id): its content frame
    // in global coordinates, and a new content size keeping its origin.
    // False when there is no such window or the backend cannot reach it.
    virtual bool getForeignWindowFrame(uint64_t /*nativeId*/, Rect& /*frame*/) { return false; }
    virtual bool setForeignWindowSize(uint64_t /*nativeId*/, int32_t /*width*/, int32_t /*height*/) { return false; }
    virtual void setKeyboardFocus(uint64_t window) = 0;
    // A shown top-level window of the process (another program's or this
    // one's) raised and given the focus; false when the process shows none
    // the backend can reach.
    virtual bool raiseProcessWindow(int64_t /*processId*/) { return false; }
    // A key event of a `child` window that the window's program did not
    // take goes on to the host's window as if typed there (the host's menu
    // keys keep working while the child has the focus); one of a `panel`, to
    // the host of the child used last. False when the event is no such key,
    // is too old, or there is no host.
    virtual bool passKeyToHost(const Event& /*key*/) { return false; }
    // Asks for the user's attention to the window while the program is in
    // the background (X11: the urgency hint); false withdraws the request.
    virtual void requestAttention(uint64_t /*window*/, bool /*state*/) {}

    // The window's pixels to draw into; present copies the area to the screen.
    virtual Surface getSurface(uint64_t window) = 0;
    virtual void present(uint64_t window, const Rect& area) = 0;
    // Queues an expose event for the area.
    virtual void invalidate(uint64_t window, const Rect& area) = 0;
    // The area was just drawn and presented: the window's queued expose
    // events that lie within it leave the queue. Drawn later they would only
    // paint the views again, over what was drawn on top of them meanwhile
    // (a drag's mark, for one).
    virtual void validate(uint64_t /*window*/, const Rect& /*area*/) {}
    // The window's pixels as the screen shows them, 0xAARRGGBB words, rows
    // `width` words apart (alpha 0xFF where the screen keeps none). False
    // when the window cannot be read.
    virtual bool readWindowPixels(uint64_t /*window*/, std::vector<uint32_t>& /*pixels*/, int32_t& /*width*/,
                                  int32_t& /*height*/)
    {
        return false;
    }

    virtual void setCursor(uint64_t window, Cursor cursor) = 0;
    // Shows the image as the window's cursor until the next cursor is set; a
    // backend without pixel cursors shows the arrow.
    virtual void setCursorImage(uint64_t window, const CursorImage& /*image*/) { setCursor(window, Cursor::arrow); }
    // Global mouse position and the buttons and modifiers held now.
    virtual void getPointer(int32_t& globalX, int32_t& globalY, int32_t& buttons, int32_t& modifiers) = 0;
    // Whether the pointer lies over the window itself, not over another
    // window stacked above it there (a host's menu open over an editor);
    // true where the backend cannot tell.
    virtual bool pointerOver(uint64_t /*window*/) { return true; }
    // Whether a `child` window's host has put another window of its own in
    // front of the one the child lives in (the host's modal dialog): the
    // keyboard focus lies in a top-level window that is neither the host's
    // window nor one of ours, or the host shows a modal dialog over it. False
    // for other windows and where the backend cannot tell.
    virtual bool hostWindowInFront(uint64_t /*window*/) { return false; }
    // Whether a `child` window's host shows a modal dialog for the window the
    // child lives in: a shown window of the host's marked modal and kept
    // over that window (transient for it). The child takes no input then.
    // False for other windows and where the backend cannot tell.
    virtual bool hostModalShown(uint64_t /*window*/) { return false; }
    // Marks one of our top-level windows as a modal dialog for the window
    // manager and for the modules of the process that live in our windows
    // (`hostModalShown`), or takes the mark off.
    virtual void setWindowModal(uint64_t /*window*/, bool /*modal*/) {}
    // Mouse events anywhere on the screen go to the window (window
    // coordinates) until released; a pop-up takes the pointer so while it is
    // open. False when the pointer could not be had.
    virtual bool grabPointer(uint64_t /*window*/) { return false; }
    // Moves the pointer to a global position; nothing where it cannot be moved.
    virtual void warpPointer(int32_t /*globalX*/, int32_t /*globalY*/) {}
    virtual void releasePointer() {}
    // The keys go to the window, wherever the window manager put the focus
    // (an open menu's Escape); false when the display refused.
    virtual bool grabKeyboard(uint64_t /*window*/) { return false; }
    virtual void releaseKeyboard() {}

    // Clipboard text, UTF-8.
    virtual void setClipboardText(const std::string& text) = 0;
    virtual std::string getClipboardText() = 0;

    // The items of a drag from another program, read once and kept for the
    // drag; false when the drag is gone or its data cannot be read (a drop
    // that cannot be read is refused whole). Promised data is not offered.
    virtual bool getDragItems(uint64_t /*dragId*/, std::vector<DragItem>& /*items*/) { return false; }
    // Whether a drop at the last position would be taken.
    virtual void answerDrag(uint64_t /*dragId*/, bool /*accept*/) {}
    // After a drop: tells the source whether it was taken; the drag ends.
    virtual void finishDrag(uint64_t /*dragId*/, bool /*accepted*/) {}

    // A drag of ours leaving the program, one at a time, while a button is
    // held: begin with what it offers; tell each position (global) outside
    // the program's windows; leave when the pointer is back over one of ours;
    // at the release drop, or end without a drop. Between the calls the
    // receiver's answers arrive with the events. A backend that reaches no
    // other program answers false and none.
    virtual bool beginDragOut(uint64_t /*window*/, const DragOffer& /*offer*/) { return false; }
    virtual DragOutState moveDragOut(int32_t /*globalX*/, int32_t /*globalY*/, int32_t /*modifiers*/)
    {
        return DragOutState::none;
    }
    virtual void leaveDragOut() {}
    // Drops on the window the last position was over when it would take the
    // drop, and waits at most `timeoutMs` for the receiver to read it. True
    // when it took the drop. The drag ends either way.
    virtual bool dropDragOut(int32_t /*timeoutMs*/) { return false; }
    virtual void endDragOut() {}

    // The drag's picture, its top-left at the global point, over every
    // window: unmanaged, never focused and never the pointer's, so that the
    // pointer's events, its queries and the drop lookups see what lies
    // below it. One at a time: another replaces it. False where the backend
    // shows none.
    virtual bool showDragImage(const DragImage& /*image*/, int32_t /*globalX*/, int32_t /*globalY*/)
    {
        return false;
    }
    virtual void moveDragImage(int32_t /*globalX*/, int32_t /*globalY*/) {}
    virtual void hideDragImage() {}

    // Takes the next event; waits at most `timeoutMs` (0: do not wait, -1:
    // until one comes). False when nothing came.
    virtual bool nextEvent(Event& event, int32_t timeoutMs) = 0;
    virtual bool hasPendingEvents() = 0;
    // Whether an event that `matchesEvent` accepts is waiting. With `taken`
    // the oldest such event leaves the queue into it; every other event stays
    // queued in its order, so a long job can look for a cancel key without
    // losing the rest.
    virtual bool peekEvent(EventType /*type*/, uint32_t /*keysym*/, int32_t /*modifiers*/, Event* /*taken*/)
    {
        return false;
    }
    // Waits at most `timeoutUs` microseconds (-1: without a limit) until an
    // event of one of the types (a set of `eventBit`s) is queued, and leaves
    // every event queued: a loop that reads the pointer itself sleeps so
    // while it has nothing to draw, however much input waits meanwhile. True
    // when one is queued. This one only looks.
    virtual bool waitForEvents(uint32_t types, int32_t timeoutUs);
    // From any thread: makes a waiting nextEvent answer with a wake event.
    virtual void wake() = 0;
    // A repeating timer that queues timer events; its id (never 0).
    virtual uint32_t startTimer(uint32_t intervalMs) = 0;
    virtual void stopTimer(uint32_t timerId) = 0;
    // Milliseconds modulo 2^32: the monotonic clock, or the virtual one headless.
    virtual uint32_t getTicks() = 0;
};

// The type's bit in a set of types.
constexpr uint32_t eventBit(EventType type)
{
    return 1u << uint32_t(type);
}
// Whether the event's type is in the set.
constexpr bool inEventSet(const Event& event, uint32_t types)
{
    return (types & eventBit(event.type)) != 0;
}

// An event of the type, of that key unless keysym is 0 and with exactly
// those modifiers unless modifiers is -1.
bool matchesEvent(const Event& event, EventType type, uint32_t keysym, int32_t modifiers);
// An expose event of the window whose rectangle lies within the area.
bool exposeWithin(const Event& event, uint64_t window, const Rect& area);

// The process's backend, made on first use from BRISEL_UI ("headless" or
// "x11"; headless when unset or when no display can be opened).
Backend& backend();
// Unset, BRISEL_UI then means X11 whenever DISPLAY opens: for a module in
// another program's process (a plug-in), whose host sets no variable of
// ours but hands it X11 windows. No effect once the backend is made.
void preferDisplayBackend();
// Replaces the backend (tests, the driver); the old one is destroyed.
void setBackend(std::unique_ptr<Backend> backend);

// The key's keysym name ("F1", "a", "Shift_L"), as X names them; and back (0 unknown).
std::string keysymName(uint32_t keysym);
uint32_t keysymFromName(const std::string& name);

} // namespace platform::ui
