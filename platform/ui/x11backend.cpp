/*
 * Implements the toolkit's Backend interface over one Xlib connection. Calls that wait or look for
 * events run gather(), which drains the connection, passes the events through translate() and adds
 * due timers and wake-ups, so toolkit events collect in queue_. Drawing goes into a client-side
 * pixel vector per window, and pushComposited() sends the wanted part to the server, blending in
 * overlays that have no X window of their own. Clipboard and drag data travel as X selections
 * through one hidden window, clipWindow_. X reports errors late, so calls on windows that may be
 * gone clear x11ErrorCode first, then force a round trip with XSync before they read it.
 */
#include "platform/ui/x11.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

// Xlib's macros (None, Bool, Status, ...) stay out of the files before this
// one: this file and its siblings sort last in the folder.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace platform::ui {
namespace {

// Calls on windows that may have gone (a host window destroyed, focus asked
// for an unmapped window) must not end the process, as Xlib's default handler
// does. Each backend is used by one thread, which also runs the handler.
thread_local int x11ErrorCode = 0;

// Xlib calls this while it reads from the connection, so an error shows up only after a later
// round trip. The last error overwrites earlier ones and stays until someone clears it, which is
// why callers set x11ErrorCode to 0 right before the requests they want to judge.
int x11RecordError(::Display*, XErrorEvent* error)
{
    x11ErrorCode = error->error_code;
    return 0;
}

// The handler is the process's: installed by the first backend, put back by the last.
std::mutex x11HandlerMutex;
// Counts the living backends, under x11HandlerMutex; the swap of handlers happens on the steps
// from 0 to 1 and from 1 to 0.
int x11HandlerUsers = 0;
XErrorHandler x11PreviousHandler = nullptr;

// Saving the previous handler just for the first user matters: a second backend would otherwise
// store x11RecordError itself as the previous one, and the program's own handler would be lost
// when the last backend goes.
void x11InstallErrorHandler()
{
    std::lock_guard<std::mutex> lock(x11HandlerMutex);
    if (x11HandlerUsers++ == 0) x11PreviousHandler = XSetErrorHandler(x11RecordError);
}

// Must be paired with one x11InstallErrorHandler call. The destructor calls it after
// XCloseDisplay, since closing can still deliver errors of the backend's last requests.
void x11RemoveErrorHandler()
{
    std::lock_guard<std::mutex> lock(x11HandlerMutex);
    if (--x11HandlerUsers == 0) XSetErrorHandler(x11PreviousHandler);
}

// Milliseconds of the monotonic clock, cut down to whole ones, so changes of the wall clock move
// neither timers nor deadlines. 2 s and 345,678,901 ns give 2345.
uint64_t x11NowMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// Appends one character in the shortest UTF-8 form. For example 0xe9 gives 0xc0 | 3 and 0x80 |
// 0x29, the bytes c3 a9. Values past 0x10ffff fall through all branches and append nothing.
void x11AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        // Surrogate halves are no characters of their own and have no valid UTF-8 form; they are
        // left out without a replacement.
        if (c >= 0xd800 && c < 0xe000) return;
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x110000) {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// UTF-8 to Latin-1 for peers that ask for STRING; what Latin-1 lacks becomes '?'.
std::string x11Utf8ToLatin1(const std::string& text)
{
    // Walks the text by lead bytes: c3 a9 becomes the one byte e9. The step n may jump past the
    // end when the last sequence is cut short, and the loop condition then ends the walk.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        auto b = uint8_t(text[i]);
        uint32_t c = 0;
        size_t n = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xe0) == 0xc0 && i + 1 < text.size()) {
            c = (uint32_t(b & 0x1f) << 6) | (uint8_t(text[i + 1]) & 0x3f);
            n = 2;
        } else {
            // Three- and four-byte sequences stand for characters beyond Latin-1, so the whole
            // sequence turns into a single '?', as e2 82 ac does. A stray byte, or a two-byte lead
            // at the very end, gives '?' and moves on by one.
            c = '?';
            n = (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 1;
        }
        out += c < 0x100 ? char(c) : '?';
        i += n;
    }
    return out;
}

// Ctrl is reported as kCommand, Alt as kOption and the Mod4 key as kControl. X fills the state
// with what was held just before the event, so the press of a modifier key lacks its own bit here;
// translateKey adds it.
int32_t x11ModifiersFromState(unsigned state)
{
    int32_t m = 0;
    if (state & ShiftMask) m |= kShift;
    if (state & ControlMask) m |= kCommand;
    if (state & Mod1Mask) m |= kOption;
    if (state & Mod4Mask) m |= kControl;
    return m;
}

// X counts the middle button as 2 and the right one as 3. The state describes the moment before
// the event, so a press does not yet contain its own button and a release still does;
// translateButton corrects both.
int32_t x11ButtonsFromState(unsigned state)
{
    int32_t b = 0;
    if (state & Button1Mask) b |= kPrimaryButton;
    if (state & Button2Mask) b |= kMiddleButton;
    if (state & Button3Mask) b |= kSecondaryButton;
    return b;
}

// The modifier bit a modifier key itself stands for; 0 for other keys.
int32_t x11ModifierOfKey(KeySym keysym)
{
    // This has to agree with x11ModifiersFromState: translateKey adds the bit to a press and takes
    // it from a release, and a different mapping would leave a modifier stuck or missing in the
    // events.
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return kShift;
    case XK_Control_L:
    case XK_Control_R:
        return kCommand;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return kOption;
    case XK_Super_L:
    case XK_Super_R:
        return kControl;
    default:
        return 0;
    }
}

// The key's text: its character when the keysym names one, else the single
// ASCII byte X gives for keys like Return or the keypad's digits. With Ctrl
// held X gives control codes; the key's own character is what callers want.
std::string x11KeyText(KeySym keysym, const char* bytes, int count, unsigned state)
{
    std::string text;
    // Keysyms in these two ranges equal their Latin-1 code points. Those with 0x01 in the top byte
    // carry a Unicode code point in the rest: 0x010020ac appends the euro sign. Other keysyms,
    // such as arrows, leave the text empty unless X gave one ASCII byte.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        x11AppendUtf8(text, uint32_t(keysym));
    else if ((keysym & 0xff000000) == 0x01000000)
        x11AppendUtf8(text, uint32_t(keysym & 0x00ffffff));
    else if (count == 1 && !(state & ControlMask) && uint8_t(bytes[0]) < 0x80)
        text.assign(bytes, 1);
    return text;
}

// The first character of a UTF-8 text; 0 for an empty or broken one.
uint32_t x11FirstCodePoint(const std::string& text)
{
    // Decodes by the lead byte and checks that enough bytes follow, but not that they are
    // continuation bytes. For e2 82 ac it computes 0x2000 | 0x80 | 0x2c, which is 0x20ac.
    if (text.empty()) return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    size_t n = text.size();
    if (b[0] < 0x80) return b[0];
    if ((b[0] & 0xe0) == 0xc0 && n >= 2) return (uint32_t(b[0] & 0x1f) << 6) | (b[1] & 0x3f);
    if ((b[0] & 0xf0) == 0xe0 && n >= 3) return (uint32_t(b[0] & 0x0f) << 12) | (uint32_t(b[1] & 0x3f) << 6) | (b[2] & 0x3f);
    if ((b[0] & 0xf8) == 0xf0 && n >= 4)
        return (uint32_t(b[0] & 0x07) << 18) | (uint32_t(b[1] & 0x3f) << 12) | (uint32_t(b[2] & 0x3f) << 6) | (b[3] & 0x3f);
    return 0;
}

// Rectangles that merely touch or lie apart give an all-zero result, so callers need to test the
// width alone to know that nothing is left. {0,0,10,10} and {8,4,10,10} give {8,4,2,6}.
Rect x11Intersect(const Rect& a, const Rect& b)
{
    int32_t x0 = std::max(a.x, b.x);
    int32_t y0 = std::max(a.y, b.y);
    int32_t x1 = std::min(a.x + a.width, b.x + b.width);
    int32_t y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return { x0, y0, x1 - x0, y1 - y0 };
}

// The bounding box of both, which may cover ground that neither did: {0,0,10,10} and {20,0,10,10}
// give {0,0,30,10}. An empty operand counts as nothing, so its position does not stretch the box.
Rect x11Union(const Rect& a, const Rect& b)
{
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    int32_t x0 = std::min(a.x, b.x);
    int32_t y0 = std::min(a.y, b.y);
    int32_t x1 = std::max(a.x + a.width, b.x + b.width);
    int32_t y1 = std::max(a.y + a.height, b.y + b.height);
    return { x0, y0, x1 - x0, y1 - y0 };
}

// The same clock as x11NowMs in finer steps, for waitForEvents, whose timeout is in microseconds.
// A timer's due time is multiplied by 1000 before it is compared with this.
uint64_t x11NowUs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

// The drag's picture: a window of its own, outside the list of the toolkit's
// windows; the server paints it from its pixmap.
struct X11DragImage
{
    ::Window xwin = 0;
    // Also the window's background, so the server repaints uncovered parts without an event to us.
    // hideDragImage frees it together with the window.
    Pixmap pixmap = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The shown part of a drag image, pixels of alpha 128 and more, as
// rectangles: a row's runs, a row the same as the one above lengthening
// that one's.
std::vector<XRectangle> x11ShownRects(const DragImage& image, bool& whole)
{
    // Builds few rectangles by growing them downwards. An image of 4 by 3 pixels with columns 1
    // and 2 opaque in each row ends as the single rectangle x 1, y 0, width 2, height 3, and
    // `whole` turns false because of the other columns.
    std::vector<XRectangle> rects;
    std::vector<std::pair<int32_t, int32_t>> runs, above;
    size_t aboveFirst = 0;
    whole = true;
    for (int32_t y = 0; y < image.height; ++y) {
        runs.clear();
        const uint32_t* row = &image.pixels[size_t(y) * size_t(image.width)];
        for (int32_t x = 0; x < image.width;) {
            if ((row[x] >> 24) < 128) {
                whole = false;
                ++x;
                continue;
            }
            int32_t start = x;
            while (x < image.width && (row[x] >> 24) >= 128)
                ++x;
            runs.emplace_back(start, x - start);
        }
        // Two empty rows compare equal as well; aboveFirst then equals the size of the list, so
        // the loop lengthens nothing. `above` needs no update here, being the same as `runs`.
        if (y > 0 && runs == above) {
            for (size_t i = aboveFirst; i < rects.size(); ++i)
                ++rects[i].height;
            continue;
        }
        // Marks where this row's rectangles begin, so that a following equal row lengthens these
        // and not the ones of earlier rows.
        aboveFirst = rects.size();
        for (const auto& run : runs)
            rects.push_back({ short(run.first), short(y), (unsigned short)(run.second), 1 });
        above = runs;
    }
    return rects;
}

bool x11SameRect(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// X refuses empty windows and sizes beyond 16 bits.
int32_t x11ClampSize(int32_t size)
{
    // Zero and negative sizes become 1, and 40000 becomes 16384. Surfaces are sized with the same
    // clamp as the windows, so the pixel vector matches what the server was asked for.
    return std::clamp(size, 1, 16384);
}

// Longest gap between two presses that still counts as one run of clicks, taken from the server's
// timestamps and measured from the previous press, not from the first.
constexpr uint32_t kX11DoubleClickMs = 500;
// Farthest move in pixels, on either axis and in screen coordinates, that still keeps a run of
// clicks going.
constexpr int32_t kX11DoubleClickSlop = 4;

// Indexes into atoms_, filled once by the constructor. The order must match kX11AtomNames entry by
// entry, and kX11AtomCount has to stay last because it sizes both arrays.
enum X11AtomIndex {
    kX11AtomWmProtocols,
    kX11AtomWmDeleteWindow,
    kX11AtomWmState,
    kX11AtomWmChangeState,
    kX11AtomNetWmName,
    kX11AtomNetWmPing,
    kX11AtomNetWmPid,
    kX11AtomNetActiveWindow,
    kX11AtomNetWmState,
    kX11AtomNetWmStateHidden,
    kX11AtomNetWmStateMaxVert,
    kX11AtomNetWmStateMaxHorz,
    kX11AtomNetWmStateAbove,
    kX11AtomNetWmStateModal,
    kX11AtomNetClientList,
    kX11AtomNetSupportingWmCheck,
    kX11AtomNetWmWindowType,
    kX11AtomNetWmTypeNormal,
    kX11AtomNetWmTypeDialog,
    kX11AtomNetWmTypeUtility,
    kX11AtomNetWmTypePopupMenu,
    kX11AtomNetWmWindowOpacity,
    kX11AtomNetWmIcon,
    kX11AtomNetWorkArea,
    kX11AtomNetCurrentDesktop,
    kX11AtomMotifWmHints,
    kX11AtomUtf8String,
    kX11AtomClipboard,
    kX11AtomTargets,
    kX11AtomText,
    kX11AtomIncr,
    kX11AtomTransfer,
    kX11AtomXdndAware,
    kX11AtomXdndEnter,
    kX11AtomXdndPosition,
    kX11AtomXdndStatus,
    kX11AtomXdndLeave,
    kX11AtomXdndDrop,
    kX11AtomXdndFinished,
    kX11AtomXdndSelection,
    kX11AtomXdndTypeList,
    kX11AtomXdndActionCopy,
    kX11AtomXdndProxy,
    kX11AtomUriList,
    kX11AtomTextUtf8,
    kX11AtomTextPlain,
    kX11AtomCount,
};

// Same order as X11AtomIndex. A swapped pair would silently give the wrong atoms, and a name left
// out would leave a null pointer at the end of the array for XInternAtoms to read.
const char* const kX11AtomNames[kX11AtomCount] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_STATE",
    "WM_CHANGE_STATE",
    "_NET_WM_NAME",
    "_NET_WM_PING",
    "_NET_WM_PID",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_MODAL",
    "_NET_CLIENT_LIST",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_OPACITY",
    "_NET_WM_ICON",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
    "_MOTIF_WM_HINTS",
    "UTF8_STRING",
    "CLIPBOARD",
    "TARGETS",
    "TEXT",
    "INCR",
    "BRISEL_SELECTION",
    "XdndAware",
    "XdndEnter",
    "XdndPosition",
    "XdndStatus",
    "XdndLeave",
    "XdndDrop",
    "XdndFinished",
    "XdndSelection",
    "XdndTypeList",
    "XdndActionCopy",
    "XdndProxy",
    "text/uri-list",
    "text/plain;charset=utf-8",
    "text/plain",
};

// The XDND protocol version we speak; sources of versions 3 and up are taken.
constexpr long kX11XdndVersion = 5;

// Another program's drag over one of our windows.
struct X11Drag
{
    // 0 means that no drag is under way. The toolkit hands the id back with its answers, so an
    // answer to a drag that has since ended or been replaced is recognised and ignored.
    uint64_t id = 0;
    ::Window source = 0;
    uint64_t window = 0; // ours
    ::Window xwin = 0;
    // The lower of the source's version and ours; it decides whether a finish message is sent.
    long version = 0;
    std::vector<Atom> types;
    // Set by the first position message. The enter message carries no coordinates, so the
    // toolkit's dragEnter waits for that first position and later ones become dragMove.
    bool entered = false;
    int32_t x = 0; // window coordinates of the last position
    int32_t y = 0;
    int32_t globalX = 0;
    int32_t globalY = 0;
    // The source's timestamp from its latest position or drop message, passed along when the data
    // is asked for.
    Time time = CurrentTime;
    // The data is fetched from the source once per drag. `readable` keeps the outcome, so a failed
    // read is remembered and not tried again.
    bool read = false;
    bool readable = false;
    std::vector<DragItem> items;
};

// A drag of ours over other programs' windows, we being the XDND source.
struct X11DragOut
{
    // Set from beginDragOut to endDragOut; the XdndSelection is served only while it holds.
    bool active = false;
    DragOffer offer;
    // The atoms of offer.types in the same order; the first three go into the enter message, and
    // the whole list onto clipWindow_.
    std::vector<Atom> types;
    ::Window target = 0;   // the window that takes drops under the pointer
    ::Window to = 0;       // where its messages go: it, or its proxy
    long version = 0;
    bool waiting = false;  // a position went out, its status has not come
    bool pending = false;  // a later position waits for that status
    // The newest pointer position in screen coordinates. While `waiting` holds, later moves just
    // overwrite it, so the next message carries the latest place and skips those between.
    int32_t x = 0;
    int32_t y = 0;
    // The target's last answer. It may belong to a slightly older position than x and y.
    bool accepted = false;
    bool finished = false;
    bool taken = false;    // the receiver said it took the drop
};

// How long a selection's owner may take to answer, and to give each piece
// of an INCR transfer; a requestor that takes no piece of ours for longer
// than the stall time is given up.
constexpr uint64_t kX11SelectionWaitMs = 1000;
constexpr uint64_t kX11IncrStepWaitMs = 2000;
constexpr uint64_t kX11IncrStallMs = 10000;

// A selection value of ours going to a requestor piece by piece (INCR).
struct X11Outgoing
{
    ::Window requestor = 0;
    // Requestor and property together name a transfer, since one requestor may fetch several
    // values into different properties at the same time.
    Atom property = None;
    Atom type = None;
    std::string bytes;
    // Bytes written so far. Once it equals the size of `bytes`, the next step writes the empty
    // piece that ends the transfer.
    size_t sent = 0;
    uint64_t lastStep = 0;
};

// Premultiplied "over" of a source word scaled by an opacity onto a destination word.
uint32_t x11BlendOver(uint32_t src, uint32_t dst, uint32_t opacity)
{
    // Scales all four channels by the opacity, alpha included, so the source stays premultiplied,
    // then adds the destination weighted by the remaining alpha. Source 0x80400000 at opacity 255
    // over 0xffffffff has alpha 128 and leaves 127 of each channel below, giving 0xffbf7f7f.
    uint32_t scaled = 0;
    for (int shift = 0; shift < 32; shift += 8)
        scaled |= ((((src >> shift) & 0xff) * opacity + 127) / 255) << shift;
    uint32_t a = scaled >> 24;
    // With no alpha left the destination passes through untouched, whatever colour bits the source
    // has.
    if (!a) return dst;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((scaled >> shift) & 0xff) + (((dst >> shift) & 0xff) * (255 - a) + 127) / 255;
        // The sum passes 255 only when a source channel exceeds its alpha; without the cap it
        // would spill into the next channel.
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    return out;
}

// One toolkit window, in one of two forms. Normally it owns an X window with its GC, surface and
// input context; as a layer it has layerOf set, xwin stays 0, and just its frame, pixels, opacity
// and shown flag are used.
struct X11Window
{
    uint64_t id = 0;
    ::Window xwin = 0;
    bool alive = true; // false once the server destroyed it (its host went)
    WindowKind kind = WindowKind::document;
    uint32_t flags = 0;
    Rect frame; // global; relative to the host for `child`
    // What the toolkit asked for, while `mapped` is what the server has confirmed through
    // MapNotify and UnmapNotify. The two differ between the request and the event, and while a
    // window is iconified.
    bool shown = false;
    bool mapped = false;
    // Wishes made before the server showed the window. Focus and grabs fail on a window that is
    // not viewable, so translate() carries these three out on MapNotify and clears them.
    bool focusWhenMapped = false;
    bool grabWhenMapped = false;
    bool keyboardWhenMapped = false;
    // The state last asked for or last reported. Since a request is noted here at once, the window
    // manager's confirmation of it produces no stateChanged event.
    WindowState state = WindowState::normal;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0; // ours to free when not the screen's
    GC gc = nullptr;
    // The surface: native-endian 0xAARRGGBB words; `image` points into them
    // when the visual takes them as they are.
    std::vector<uint32_t> pixels;
    // Size of `pixels`, changed together with the vector in makeSurface and resizeLayer; the row
    // stride is four times the width.
    int32_t width = 0;
    int32_t height = 0;
    XImage* image = nullptr;
    // True when the visual has 32 bits per pixel and the usual red, green and blue masks, so
    // push() can send the words as they are.
    bool direct = false;
    // Frames we asked for whose ConfigureNotify has not come yet: ours are not reported.
    std::deque<Rect> requested;
    ::Cursor imageCursor = 0; // a pixel cursor of ours, freed with the next cursor
    XIC inputContext = nullptr; // composes dead keys and Multi_key sequences into text
    ::Window host = 0; // a `child`'s host window
    // A `child`'s or `panel`'s latest keys by their events' nativeKey, any of
    // which may go on to the host.
    std::deque<std::pair<uint64_t, XKeyEvent>> recentKeys;
    // An overlay where no compositor runs: no X window of its own, its pixels
    // blended over its parent's whenever the parent is put on the screen.
    uint64_t layerOf = 0;
    // Used for blending layers. Windows with an X window of their own leave opacity to the
    // compositor through a property.
    float opacity = 1.0f;
    SizeLimits limits; // a resizable window's, for WM_NORMAL_HINTS
};

// Owns the display connection, the windows and the event queue. Calls belong to one thread; wake()
// merely writes to wakeFd_ and touches nothing of the queue.
class X11Backend final : public Backend
{
public:
    // Takes over the open display, which the destructor closes. The error handler goes in before
    // the first request, so even errors of the set-up are recorded and do not end the process.
    X11Backend(::Display* display)
        : display_(display)
    {
        screen_ = DefaultScreen(display_);
        root_ = RootWindow(display_, screen_);
        x11InstallErrorHandler();
        // The False asks the server to create names it does not know, so every entry of atoms_ is
        // usable. XInternAtoms does not change the strings; its signature just lacks the const.
        XInternAtoms(display_, const_cast<char**>(kX11AtomNames), kX11AtomCount, False, atoms_);
        Bool supported = False;
        // With detectable repeat a held key sends repeated presses and one release at the end.
        // Where the server cannot do this, translateKey has to recognise the false releases
        // itself.
        detectableRepeat_ = XkbSetDetectableAutoRepeat(display_, True, &supported) && supported;
        // With the keyboard extension in use, a changed key map (xdotool maps
        // keys it lacks on the fly) is announced by its own event, not the core one.
        int xkbOpcode = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
        // Fills xkbEventBase_, the event type that translate() compares with. -1 stands for a
        // server without the extension, and the comparison is then skipped.
        if (XkbQueryExtension(display_, &xkbOpcode, &xkbEventBase_, &xkbError, &xkbMajor, &xkbMinor))
            XkbSelectEvents(display_, XkbUseCoreKbd, XkbMapNotifyMask, XkbMapNotifyMask);
        else
            xkbEventBase_ = -1;
        // Non-blocking, because gather() reads it on each round whether or not somebody called
        // wake(). If it cannot be made, wakeFd_ stays -1 and the poll calls watch the X connection
        // alone.
        wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // Owns the clipboard and receives what others convert for us.
        XSetWindowAttributes attributes {};
        // Pieces of an INCR transfer are announced by PropertyNotify on this window; without the
        // mask convertSelection would wait for them in vain.
        attributes.event_mask = PropertyChangeMask;
        // An input-only window that is not mapped: it serves as an address for selections,
        // properties and drag messages.
        clipWindow_ = XCreateWindow(
            display_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
        openInputMethod();
        XFlush(display_);
    }

    ~X11Backend() override
    {
        // destroyWindow erases from windows_, so the ids are copied before the loop. A layer's id
        // is higher than its parent's, so the parent goes first and the layer finds nothing left
        // to redraw.
        std::vector<uint64_t> ids;
        for (auto& entry : windows_)
            ids.push_back(entry.first);
        for (uint64_t id : ids)
            destroyWindow(id);
        for (auto& entry : cursors_)
            XFreeCursor(display_, entry.second);
        XDestroyWindow(display_, clipWindow_);
        if (inputMethod_) XCloseIM(inputMethod_);
        // Brings in errors of the clean-up requests while our handler is still installed; it is
        // removed only after the connection is closed.
        XSync(display_, False);
        XCloseDisplay(display_);
        x11RemoveErrorHandler();
        if (wakeFd_ >= 0) close(wakeFd_);
    }

    const char* getName() const override { return "x11"; }

    std::vector<Display> getDisplays() override
    {
        std::vector<Display> result;
        int count = ScreenCount(display_);
        // The default screen leads the list, since that is where windows are made. Each X screen
        // has its own root and its own origin at 0,0, so the rectangles of several screens may
        // overlap.
        std::vector<int> order { screen_ };
        for (int i = 0; i < count; ++i)
            if (i != screen_) order.push_back(i);
        for (int s : order) {
            Display d;
            d.bounds = { 0, 0, DisplayWidth(display_, s), DisplayHeight(display_, s) };
            d.workArea = readWorkArea(RootWindow(display_, s), d.bounds);
            result.push_back(d);
        }
        return result;
    }

    // Makes the window hidden and returns its id, or 0 when a foreign window it depends on is gone
    // or the server refuses the window. Nothing enters windows_ before all of this has succeeded.
    uint64_t createWindow(const WindowSpec& desc) override
    {
        // find() leaves layers out, so the parent of a layer is a window with an X window of its
        // own. The choice is made once: a compositor that starts later does not change overlays
        // that exist.
        if (desc.kind == WindowKind::overlay && find(desc.parent) && !compositorRunning())
            return createLayer(desc);
        auto w = std::make_unique<X11Window>();
        w->kind = desc.kind;
        w->flags = desc.flags;
        w->frame = desc.frame;
        w->frame.width = x11ClampSize(desc.frame.width);
        w->frame.height = x11ClampSize(desc.frame.height);

        ::Window parent = root_;
        w->visual = DefaultVisual(display_, screen_);
        w->depth = DefaultDepth(display_, screen_);
        if (desc.kind == WindowKind::child) {
            // The host is someone else's window: make sure it is there.
            XWindowAttributes host {};
            // The host belongs to another client and can vanish at any moment. Both signs are
            // checked, the returned status and the recorded error, before its id is used as a
            // parent.
            x11ErrorCode = 0;
            Status ok = desc.foreignParent ? XGetWindowAttributes(display_, ::Window(desc.foreignParent), &host) : 0;
            XSync(display_, False);
            if (!ok || x11ErrorCode) return 0;
            // The window is made inside the host and takes over its visual and depth; `host` is
            // kept for passing keys on and for finding the host's top-level window.
            parent = ::Window(desc.foreignParent);
            w->host = parent;
            w->visual = host.visual;
            w->depth = host.depth;
        } else if (desc.foreignParent && !desc.parent) {
            // Kept over a host's window: it must be there too.
            XWindowAttributes host {};
            // Unlike a `child`, this window still hangs under the root. The foreign window just
            // becomes its transient owner in setTopLevelProperties.
            x11ErrorCode = 0;
            Status ok = XGetWindowAttributes(display_, ::Window(desc.foreignParent), &host);
            XSync(display_, False);
            if (!ok || x11ErrorCode) return 0;
        }
        // An alpha channel needs a 32-bit visual. When the server has none, the default visual
        // stays and the window comes out opaque, which is no failure.
        if (desc.kind != WindowKind::child && ((desc.flags & kTransparent) || desc.kind == WindowKind::overlay)) {
            XVisualInfo info {};
            if (XMatchVisualInfo(display_, screen_, 32, TrueColor, &info)) {
                w->visual = info.visual;
                w->depth = 32;
            }
        }

        // Override-redirect keeps the window manager out: these windows get no frame and appear
        // exactly where they are put. The window-manager requests elsewhere in the class leave
        // popups and overlays out for the same reason.
        bool overrideRedirect = desc.kind == WindowKind::popup || desc.kind == WindowKind::overlay;
        XSetWindowAttributes attributes {};
        unsigned long mask = CWEventMask | CWBitGravity | CWBackPixel | CWBorderPixel;
        attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask
            | PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask
            | PropertyChangeMask;
        // On a resize the server keeps the old contents at the top left, matching makeSurface,
        // which keeps the old pixels there too.
        attributes.bit_gravity = NorthWestGravity;
        attributes.background_pixel = 0;
        // Needed when the depth differs from the parent's: the default border is copied from the
        // parent, and the server then answers with BadMatch.
        attributes.border_pixel = 0;
        // A visual other than the parent's cannot use the inherited colormap; the server would
        // refuse the window. This colormap is ours, and destroyWindow frees it.
        if (w->visual != DefaultVisual(display_, screen_)) {
            w->colormap = XCreateColormap(display_, parent == root_ ? root_ : parent, w->visual, AllocNone);
            attributes.colormap = w->colormap;
            mask |= CWColormap;
        }
        if (overrideRedirect) {
            attributes.override_redirect = True;
            attributes.save_under = True;
            mask |= CWOverrideRedirect | CWSaveUnder;
        }
        x11ErrorCode = 0;
        w->xwin = XCreateWindow(display_, parent, w->frame.x, w->frame.y, unsigned(w->frame.width),
            unsigned(w->frame.height), 0, w->depth, InputOutput, w->visual, mask, &attributes);
        // XCreateWindow hands back an id right away, even for a request the server will refuse.
        // Only the round trip tells whether the window exists.
        XSync(display_, False);
        if (!w->xwin || x11ErrorCode) {
            if (w->xwin) XDestroyWindow(display_, w->xwin);
            if (w->colormap) XFreeColormap(display_, w->colormap);
            return 0;
        }
        w->gc = XCreateGC(display_, w->xwin, 0, nullptr);
        createInputContext(*w, attributes.event_mask);
        // The order counts: setTopLevelProperties sets the transient owner, and setWindowTitle
        // reads that owner's name when the window has no title of its own.
        if (desc.kind != WindowKind::child) setTopLevelProperties(*w, desc);
        setWindowTitle(*w, desc.title);
        makeSurface(*w, w->frame.width, w->frame.height);

        // Ids start at 1, so 0 can stand for failure, and they are not reused. A higher id also
        // means a newer window, which pushComposited uses to stack layers.
        w->id = nextWindowId_++;
        uint64_t id = w->id;
        // The raw pointer stays valid when the unique_ptr moves into windows_, because the object
        // itself does not move.
        byNative_[w->xwin] = w.get();
        windows_[id] = std::move(w);
        XFlush(display_);
        return id;
    }

    void destroyWindow(uint64_t window) override
    {
        // Looks in the map directly and not through find(), which hides windows the server has
        // destroyed; those still have a GC, a colormap and an entry here to release.
        auto it = windows_.find(window);
        if (it == windows_.end()) return;
        X11Window& w = *it->second;
        if (w.layerOf) {
            uint64_t parent = w.layerOf;
            // The place must be worked out while the layer still exists. After the erase the
            // parent's area is sent again, now without the layer blended in.
            Rect area = layerArea(w);
            bool wasShown = w.shown;
            windows_.erase(it);
            if (X11Window* p = find(parent); p && wasShown) pushComposited(*p, area);
            XFlush(display_);
            return;
        }
        // The image goes before the pixel vector it points into, and the input context before the
        // X window it refers to.
        dropSurface(w);
        if (w.gc) XFreeGC(display_, w.gc);
        if (w.inputContext) XDestroyIC(w.inputContext);
        // When the host took the window down with it, the id is no longer ours to destroy.
        if (w.alive) XDestroyWindow(display_, w.xwin);
        dropImageCursor(w);
        if (w.colormap) XFreeColormap(display_, w.colormap);
        XSync(display_, False);
        byNative_.erase(w.xwin);
        // Events still queued would name an id the caller has just given up. Events that arrive
        // later are dropped in translate(), as byNative_ no longer knows the window. `w` refers
        // into the map, so the erase of the entry comes last.
        std::erase_if(queue_, [window](const Event& e) { return e.window == window; });
        windows_.erase(it);
    }

    // Records the wish and sends the request without waiting; `mapped` follows with the server's
    // event. A layer has nothing to map: its parent's area is sent again, with or without the
    // layer's pixels.
    void showWindow(uint64_t window, bool show) override
    {
        if (X11Window* layer = findLayer(window)) {
            layer->shown = show;
            if (X11Window* p = find(layer->layerOf)) pushComposited(*p, layerArea(*layer));
            XFlush(display_);
            return;
        }
        X11Window* w = find(window);
        if (!w) return;
        w->shown = show;
        if (show) {
            XMapWindow(display_, w->xwin);
        } else if (w->kind == WindowKind::child || w->kind == WindowKind::popup || w->kind == WindowKind::overlay) {
            XUnmapWindow(display_, w->xwin);
        } else {
            // Besides unmapping, this sends the window manager the notice by which it lets go of
            // the window, even one that is iconified and so already unmapped.
            XWithdrawWindow(display_, w->xwin, screen_);
        }
        XFlush(display_);
    }

    bool isWindowShown(uint64_t window) override
    {
        X11Window* w = findAny(window);
        return w && w->shown;
    }

    // The new frame holds at once: getWindowFrame returns it and the surface has its size before
    // the server has answered. translateConfigure later matches the answer against `requested`.
    void setWindowFrame(uint64_t window, const Rect& frame) override
    {
        if (X11Window* layer = findLayer(window)) {
            // The layer may leave ground uncovered, so both its old and its new place in the
            // parent are sent again.
            Rect before = layerArea(*layer);
            layer->frame = { frame.x, frame.y, x11ClampSize(frame.width), x11ClampSize(frame.height) };
            if (layer->frame.width != layer->width || layer->frame.height != layer->height)
                resizeLayer(*layer, layer->frame.width, layer->frame.height);
            if (X11Window* p = find(layer->layerOf); p && layer->shown) {
                pushComposited(*p, before);
                pushComposited(*p, layerArea(*layer));
            }
            XFlush(display_);
            return;
        }
        X11Window* w = find(window);
        if (!w) return;
        Rect f = frame;
        f.width = x11ClampSize(frame.width);
        f.height = x11ClampSize(frame.height);
        // A window of a fixed size tells its new size first: a window manager
        // holds a request to the fixed size it knows, and then the hints.
        if (!(w->flags & kResizable) && w->kind != WindowKind::child && w->kind != WindowKind::popup
            && w->kind != WindowKind::overlay)
            setSizeHints(*w, f);
        XMoveResizeWindow(display_, w->xwin, f.x, f.y, unsigned(f.width), unsigned(f.height));
        // Remembers the request so that its ConfigureNotify is not reported as a change from
        // outside. A request that brings no event of its own would stay for good, hence the limit
        // of 16 with the oldest dropped first.
        w->requested.push_back(f);
        if (w->requested.size() > 16) w->requested.pop_front();
        w->frame = f;
        if (f.width != w->width || f.height != w->height) makeSurface(*w, f.width, f.height);
        XFlush(display_);
    }

    Rect getWindowFrame(uint64_t window) override
    {
        X11Window* w = findAny(window);
        return w ? w->frame : Rect {};
    }

    void setWindowTitle(uint64_t window, const std::string& title) override
    {
        if (X11Window* w = find(window)) {
            setWindowTitle(*w, title);
            XFlush(display_);
        }
    }

    void setWindowIcon(uint64_t window, const IconImage& icon) override
    {
        X11Window* w = find(window);
        if (!w) return;
        if (!icon.isValid()) {
            XDeleteProperty(display_, w->xwin, atoms_[kX11AtomNetWmIcon]);
        } else {
            // Format 32 properties travel as longs on the client side.
            size_t count = size_t(icon.width) * size_t(icon.height);
            // The property holds the width, the height and then the ARGB pixels row by row: a 16
            // by 16 icon makes 258 entries. With 64-bit longs each entry takes eight bytes here,
            // though 32 bits go over the wire.
            std::vector<unsigned long> words(2 + count);
            words[0] = static_cast<unsigned long>(icon.width);
            words[1] = static_cast<unsigned long>(icon.height);
            for (size_t i = 0; i < count; i++)
                words[2 + i] = icon.pixels[i];
            XChangeProperty(display_, w->xwin, atoms_[kX11AtomNetWmIcon], XA_CARDINAL, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(words.data()), int(words.size()));
        }
        XFlush(display_);
    }

    // Clamped to 0 through 1. For a layer the value is merely stored and shows the next time its
    // area is put on the screen.
    void setWindowOpacity(uint64_t window, float opacity) override
    {
        if (X11Window* layer = findLayer(window)) {
            layer->opacity = std::clamp(opacity, 0.0f, 1.0f);
            return;
        }
        X11Window* w = find(window);
        if (!w) return;
        float o = std::clamp(opacity, 0.0f, 1.0f);
        // A fully opaque window has the property removed; a missing property means opaque.
        if (o >= 1.0f) {
            XDeleteProperty(display_, w->xwin, atoms_[kX11AtomNetWmWindowOpacity]);
        } else {
            // The range 0 to 1 is stretched over 32 bits. The step through double is needed
            // because a float cannot hold 4294967295 exactly; 0.5 becomes 2147483647.
            unsigned long value = static_cast<unsigned long>(double(o) * 4294967295.0);
            XChangeProperty(display_, w->xwin, atoms_[kX11AtomNetWmWindowOpacity], XA_CARDINAL, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(&value), 1);
        }
        XFlush(display_);
    }

    // A mapped window asks the window manager, an unmapped one leaves the wish in its properties,
    // where it is read when the window gets mapped. The new state is noted at once, so the
    // confirmation is not reported as a change.
    void setWindowState(uint64_t window, WindowState state) override
    {
        X11Window* w = find(window);
        if (!w || w->kind == WindowKind::child) return;
        WindowState old = w->state;
        w->state = state;
        if (state == WindowState::minimized) {
            if (w->mapped) {
                XIconifyWindow(display_, w->xwin, screen_);
            } else {
                XWMHints* hints = XAllocWMHints();
                hints->flags = StateHint;
                hints->initial_state = IconicState;
                XSetWMHints(display_, w->xwin, hints);
                XFree(hints);
            }
        } else {
            // Mapping is how an iconified window is brought back. A window the toolkit has hidden
            // stays hidden.
            if (old == WindowState::minimized && w->shown) XMapWindow(display_, w->xwin);
            setMaximized(*w, state == WindowState::maximized);
        }
        XFlush(display_);
    }

    WindowState getWindowState(uint64_t window) override
    {
        X11Window* w = find(window);
        return w ? w->state : WindowState::normal;
    }

    void raiseWindow(uint64_t window) override
    {
        if (X11Window* w = find(window)) {
            XRaiseWindow(display_, w->xwin);
            XFlush(display_);
        }
    }

    void lowerWindow(uint64_t window) override
    {
        if (X11Window* w = find(window)) {
            XLowerWindow(display_, w->xwin);
            XFlush(display_);
        }
    }

    uint64_t getNativeId(uint64_t window) override
    {
        X11Window* w = find(window);
        return w ? uint64_t(w->xwin) : 0;
    }

    // Gives the content's place on the screen. The attributes hold a position relative to the
    // window's parent, so the origin is translated to the root instead. `frame` is left untouched
    // when the result is false.
    bool getForeignWindowFrame(uint64_t nativeId, Rect& frame) override
    {
        if (!nativeId) return false;
        XWindowAttributes a {};
        ::Window childReturn = 0;
        int gx = 0, gy = 0;
        x11ErrorCode = 0;
        Status ok = XGetWindowAttributes(display_, ::Window(nativeId), &a);
        if (ok) ok = XTranslateCoordinates(display_, ::Window(nativeId), root_, 0, 0, &gx, &gy, &childReturn);
        XSync(display_, False);
        if (!ok || x11ErrorCode) return false;
        frame = { gx, gy, a.width, a.height };
        return true;
    }

    // True means the server took the request without an error, not that the window has the new
    // size: its window manager may adjust or hold back the request.
    bool setForeignWindowSize(uint64_t nativeId, int32_t width, int32_t height) override
    {
        if (!nativeId || width <= 0 || height <= 0) return false;
        x11ErrorCode = 0;
        XResizeWindow(display_, ::Window(nativeId), unsigned(x11ClampSize(width)), unsigned(x11ClampSize(height)));
        XSync(display_, False);
        return x11ErrorCode == 0;
    }

    // The process a top-level window says it belongs to; 0 when it says none.
    int64_t x11WindowProcess(::Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        int64_t pid = 0;
        // Type, format and count are checked before the cast, since another program may write what
        // it likes there. A 32-bit item arrives as a long, which the cast reflects. The buffer is
        // freed whether or not the value was usable.
        if (XGetWindowProperty(display_, window, atoms_[kX11AtomNetWmPid], 0, 1, False, XA_CARDINAL, &type, &format,
                &count, &after, &data) == Success
            && data && type == XA_CARDINAL && format == 32 && count == 1)
            pid = int64_t(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }

    // Finds the topmost viewable window that names the process and brings it to the front. False
    // when there is none or when an X error was recorded on the way.
    bool raiseProcessWindow(int64_t processId) override
    {
        if (processId <= 0) return false;
        x11ErrorCode = 0;
        // Top-level windows, and one level below for those a window manager framed.
        ::Window found = 0;
        ::Window rootReturn = 0, parentReturn = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, root_, &rootReturn, &parentReturn, &children, &count)) return false;
        // XQueryTree lists the children from bottom to top, so counting down meets the topmost
        // window first.
        for (unsigned int i = count; i-- > 0 && !found;) {
            XWindowAttributes a {};
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
            if (x11WindowProcess(children[i]) == processId) {
                found = children[i];
                break;
            }
            ::Window* inner = nullptr;
            unsigned int innerCount = 0;
            if (XQueryTree(display_, children[i], &rootReturn, &parentReturn, &inner, &innerCount)) {
                for (unsigned int k = 0; k < innerCount && !found; ++k)
                    if (x11WindowProcess(inner[k]) == processId) found = inner[k];
                if (inner) XFree(inner);
            }
        }
        if (children) XFree(children);
        if (!found) {
            XSync(display_, False);
            return false;
        }
        // A window manager activates it on request; without one it is raised and focused here.
        XEvent ask {};
        // The window manager is asked through the root window, as for other state requests. The 1
        // says that the request comes from an ordinary application.
        ask.xclient.type = ClientMessage;
        ask.xclient.window = found;
        ask.xclient.message_type = atoms_[kX11AtomNetActiveWindow];
        ask.xclient.format = 32;
        ask.xclient.data.l[0] = 1;
        ask.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
        XRaiseWindow(display_, found);
        XSetInputFocus(display_, found, RevertToParent, CurrentTime);
        XSync(display_, False);
        return x11ErrorCode == 0;
    }

    // Windows that refuse focus, and popups, are passed over without a word. The request is synced
    // so that an error from a window that just went away is caught here.
    void setKeyboardFocus(uint64_t window) override
    {
        X11Window* w = find(window);
        if (!w || (w->flags & kNoFocus) || w->kind == WindowKind::popup) return;
        if (!w->mapped) {
            // X refuses focus for a window not yet on screen.
            w->focusWhenMapped = true;
            return;
        }
        x11ErrorCode = 0;
        XSetInputFocus(display_, w->xwin, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    // Sends a key the toolkit did not use on to the program that embeds us. The event names the
    // key by nativeKey, and the original X event is looked up in recentKeys of the window that
    // received it.
    bool passKeyToHost(const Event& key) override
    {
        X11Window* w = find(key.window);
        if (!w || !key.nativeKey || !w->alive) return false;
        // A panel of ours floats over the host's window: its keys go where the editor's would.
        X11Window* embedded = w->kind == WindowKind::panel ? embeddingChild() : w;
        if (!embedded || embedded->kind != WindowKind::child || !embedded->host) return false;
        auto found = std::find_if(w->recentKeys.begin(), w->recentKeys.end(),
            [&](const auto& entry) { return entry.first == key.nativeKey; });
        // A key older than the 32 kept ones, or one passed on already, is no longer in the list
        // and cannot be sent.
        if (found == w->recentKeys.end()) return false;
        XEvent forward {};
        forward.xkey = found->second;
        // The copied event still names our window, so it is readdressed to the host. With the True
        // in XSendEvent it goes on to the host's ancestors when the host window itself does not
        // listen for keys.
        forward.xkey.window = embedded->host;
        forward.xkey.subwindow = 0;
        forward.xkey.send_event = True;
        // Keys are handled in order: the ones before it are done with as well.
        w->recentKeys.erase(w->recentKeys.begin(), found + 1);
        x11ErrorCode = 0;
        XSendEvent(display_, embedded->host, True, forward.type == KeyPress ? KeyPressMask : KeyReleaseMask, &forward);
        XSync(display_, False);
        return x11ErrorCode == 0;
    }

    // The caller draws straight into the window's vector. The pointer holds until the surface is
    // replaced, which setWindowFrame and a configure event from the server both do, so it must be
    // fetched anew after either.
    Surface getSurface(uint64_t window) override
    {
        X11Window* w = findAny(window);
        if (!w) return {};
        return { reinterpret_cast<uint8_t*>(w->pixels.data()), w->width, w->height, w->width * 4 };
    }

    // Puts drawn pixels on the screen. A layer's area is first cut to the layer and then moved
    // into its parent's coordinates: with the layer at 30,20 in the parent, {5,5,10,10} becomes
    // {35,25,10,10}.
    void present(uint64_t window, const Rect& area) override
    {
        if (X11Window* layer = findLayer(window)) {
            X11Window* p = find(layer->layerOf);
            if (!p || !layer->shown) return;
            Rect a = x11Intersect(area, { 0, 0, layer->width, layer->height });
            Rect offset = layerArea(*layer);
            pushComposited(*p, { a.x + offset.x, a.y + offset.y, a.width, a.height });
            XFlush(display_);
            return;
        }
        X11Window* w = find(window);
        if (!w) return;
        pushComposited(*w, area);
        XFlush(display_);
    }

    // Sends nothing to the server; it queues an expose event, merged with one that already waits
    // for the same window.
    void invalidate(uint64_t window, const Rect& area) override
    {
        X11Window* w = find(window);
        if (!w) return;
        Rect r = x11Intersect(area, { 0, 0, w->width, w->height });
        if (r.width > 0) queueExpose(*w, r);
    }

    void validate(uint64_t window, const Rect& area) override
    {
        std::erase_if(queue_, [&](const Event& e) { return exposeWithin(e, window, area); });
    }

    void setCursor(uint64_t window, Cursor cursor) override
    {
        X11Window* w = find(window);
        if (!w) return;
        XDefineCursor(display_, w->xwin, fontCursor(cursor));
        // Freed after the new cursor is set, so the window does not lose its cursor in between.
        // The shapes from fontCursor are shared and stay alive.
        dropImageCursor(*w);
        XFlush(display_);
    }

    // A two-colour pixmap cursor: shown where alpha is at least 128, black
    // where the colour is dark, else white.
    void setCursorImage(uint64_t window, const CursorImage& image) override
    {
        X11Window* w = find(window);
        if (!w) return;
        // An empty or oversized picture, or one with too few pixels for its size, falls back to
        // the arrow, so the loops below stay inside the vector.
        if (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256
            || image.pixels.size() < size_t(image.width) * size_t(image.height)) {
            setCursor(window, Cursor::arrow);
            return;
        }
        // One bit per pixel, with each row filled up to whole bytes: 17 pixels take 3. Bits count
        // from the lowest, as XCreateBitmapFromData expects, so x 10 is bit 2 of byte 1.
        int rowBytes = (image.width + 7) / 8;
        std::vector<char> source(size_t(rowBytes) * size_t(image.height), 0), mask(source.size(), 0);
        for (int32_t y = 0; y < image.height; y++)
            for (int32_t x = 0; x < image.width; x++) {
                uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
                uint32_t a = p >> 24;
                if (a < 128)
                    continue;
                size_t at = size_t(y) * size_t(rowBytes) + size_t(x / 8);
                mask[at] = char(mask[at] | (1 << (x % 8)));
                uint32_t luma = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
                // Compares brightness relative to alpha without dividing, the colours being taken
                // as premultiplied. At alpha 200 a luma of 90 gives 22950 against 25600 and turns
                // black, while 110 gives 28050 and turns white.
                if (luma * 255 < 128 * a)
                    source[at] = char(source[at] | (1 << (x % 8)));
            }
        // A set source bit takes the foreground colour, black here, and a clear one the
        // background, white. Where the mask bit is clear, nothing is drawn.
        Pixmap sourceMap = XCreateBitmapFromData(display_, w->xwin, source.data(), unsigned(image.width),
                                                 unsigned(image.height));
        Pixmap maskMap = XCreateBitmapFromData(display_, w->xwin, mask.data(), unsigned(image.width),
                                               unsigned(image.height));
        XColor black {}, white {};
        white.red = white.green = white.blue = 0xFFFF;
        black.flags = white.flags = DoRed | DoGreen | DoBlue;
        // The server refuses a hot spot outside the picture, so it is pulled to the nearest edge.
        int hotX = std::clamp(image.hotX, 0, image.width - 1), hotY = std::clamp(image.hotY, 0, image.height - 1);
        ::Cursor made = XCreatePixmapCursor(display_, sourceMap, maskMap, &black, &white, unsigned(hotX),
                                            unsigned(hotY));
        // The cursor keeps its own copy of the shape, so both pixmaps can go at once.
        XFreePixmap(display_, sourceMap);
        XFreePixmap(display_, maskMap);
        XDefineCursor(display_, w->xwin, made);
        dropImageCursor(*w);
        w->imageCursor = made;
        XFlush(display_);
    }

    // Leaves 0 behind, so a second call does nothing; destroyWindow and both cursor setters rely
    // on that.
    void dropImageCursor(X11Window& w)
    {
        if (w.imageCursor)
            XFreeCursor(display_, w.imageCursor);
        w.imageCursor = 0;
    }

    // A round trip that tells the state now, which may be later than the event being handled.
    // dragEvent takes the modifiers from here.
    void getPointer(int32_t& globalX, int32_t& globalY, int32_t& buttons, int32_t& modifiers) override
    {
        ::Window rootReturn = 0, childReturn = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, root_, &rootReturn, &childReturn, &rx, &ry, &wx, &wy, &mask);
        globalX = rx;
        globalY = ry;
        buttons = x11ButtonsFromState(mask);
        modifiers = x11ModifiersFromState(mask);
    }

    // An unknown window counts as having the pointer over it. The walk is bounded at 64 levels,
    // since other clients may rearrange the tree between two queries.
    bool pointerOver(uint64_t window) override
    {
        X11Window* w = find(window);
        if (!w)
            return true;
        // Down from the root through the windows that hold the pointer, the
        // topmost at each level: ours when it lies on that way.
        ::Window at = root_;
        for (int32_t depth = 0; depth < 64; ++depth) {
            if (at == w->xwin)
                return true;
            ::Window rootReturn = 0, childReturn = 0;
            int rx = 0, ry = 0, wx = 0, wy = 0;
            unsigned mask = 0;
            if (!XQueryPointer(display_, at, &rootReturn, &childReturn, &rx, &ry, &wx, &wy, &mask) || !childReturn)
                return false;
            at = childReturn;
        }
        return false;
    }

    // Tells whether another window has come in front of the host. A modal window over the host
    // counts at once; otherwise the top-level window that holds the focus is compared with the
    // host's.
    bool hostWindowInFront(uint64_t window) override
    {
        X11Window* w = find(window);
        if (!w || w->kind != WindowKind::child || !w->host)
            return false;
        if (hostModalShown(window))
            return true;
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        // Without a holder (no window manager: the keys follow the pointer) nothing is in front.
        if (focus == None || focus == PointerRoot || byNative_.count(focus))
            return false;
        const ::Window host = hostTopLevel(*w);
        const ::Window front = managedTopLevel(focus);
        // byNative_ is asked again because the focus may sit in a foreign window inside one of our
        // top-level windows. A top-level window that could not be found, 0, also answers no.
        return host && front && front != host && !byNative_.count(front);
    }

    // Looks through the top-level windows for a viewable one marked modal whose chain of transient
    // owners leads to the host's top-level window.
    bool hostModalShown(uint64_t window) override
    {
        X11Window* w = find(window);
        if (!w || w->kind != WindowKind::child || !w->host)
            return false;
        const ::Window host = hostTopLevel(*w);
        if (!host)
            return false;
        x11ErrorCode = 0;
        // The top-level windows: the window manager's clients, or the root's
        // children without one.
        std::vector<::Window> tops = readProperty32<::Window>(root_, atoms_[kX11AtomNetClientList], XA_WINDOW);
        if (tops.empty()) {
            ::Window rootReturn = 0, parentReturn = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, root_, &rootReturn, &parentReturn, &children, &count) && children) {
                tops.assign(children, children + count);
                XFree(children);
            }
        }
        for (const ::Window top : tops) {
            if (top == host || byNative_.count(top))
                continue;
            const std::vector<Atom> states = readAtoms(top, atoms_[kX11AtomNetWmState]);
            if (std::find(states.begin(), states.end(), atoms_[kX11AtomNetWmStateModal]) == states.end())
                continue;
            // Kept over the host's window, or over a window of the host's kept over it.
            bool over = false;
            ::Window at = top;
            // Follows the owners upwards: a question kept over a settings window that is kept over
            // the host is found in the second round. Other programs set these hints, so the limit
            // of 8 ends a chain that runs in a circle.
            for (int32_t depth = 0; depth < 8 && !over; ++depth) {
                ::Window owner = None;
                if (!XGetTransientForHint(display_, at, &owner) || x11ErrorCode || !owner || owner == at)
                    break;
                over = owner == host;
                at = owner;
            }
            XWindowAttributes attributes {};
            if (over && XGetWindowAttributes(display_, top, &attributes) && !x11ErrorCode
                && attributes.map_state == IsViewable)
                return true;
            // A window may vanish while the list is being read. Its error must not count against
            // the next candidate.
            x11ErrorCode = 0;
        }
        return false;
    }

    void setWindowModal(uint64_t window, bool modal) override
    {
        X11Window* w = find(window);
        if (!w || w->kind == WindowKind::child)
            return;
        const Atom state = atoms_[kX11AtomNetWmStateModal];
        // A mapped window's state belongs to the window manager: ask it.
        if (w->mapped && !readProperty32<::Window>(root_, atoms_[kX11AtomNetSupportingWmCheck], XA_WINDOW).empty()) {
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = w->xwin;
            e.xclient.message_type = atoms_[kX11AtomNetWmState];
            e.xclient.format = 32;
            // 1 adds the state and 0 removes it; the 1 further on marks the request as coming from
            // an ordinary application.
            e.xclient.data.l[0] = modal ? 1 : 0;
            e.xclient.data.l[1] = long(state);
            e.xclient.data.l[3] = 1;
            XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XFlush(display_);
            return;
        }
        std::vector<Atom> states = readAtoms(w->xwin, atoms_[kX11AtomNetWmState]);
        // Removed first so that setting it twice leaves one entry. The other states in the list,
        // such as staying above, are kept.
        std::erase(states, state);
        if (modal)
            states.push_back(state);
        XChangeProperty(display_, w->xwin, atoms_[kX11AtomNetWmState], XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
        XFlush(display_);
    }

    void warpPointer(int32_t globalX, int32_t globalY) override
    {
        XWarpPointer(display_, None, root_, 0, 0, 0, 0, globalX, globalY);
        XFlush(display_);
    }

    // The server learns just who owns the clipboard; the text stays here, and serveSelection hands
    // it out on request. It is therefore available no longer than this backend lives and keeps the
    // ownership.
    void setClipboardText(const std::string& text) override
    {
        clipText_ = text;
        XSetSelectionOwner(display_, atoms_[kX11AtomClipboard], clipWindow_, CurrentTime);
        XFlush(display_);
    }

    // Asks the owner for one form after another: UTF-8, then Latin-1, then a list of files. Each
    // attempt may wait about a second for an owner that does not answer, and an empty string also
    // means that nothing usable was found.
    std::string getClipboardText() override
    {
        ::Window owner = XGetSelectionOwner(display_, atoms_[kX11AtomClipboard]);
        // Our own text is returned directly, with no round through the server.
        if (owner == clipWindow_) return clipText_;
        if (owner == None) return {};
        std::string text;
        if (convertClipboard(atoms_[kX11AtomUtf8String], text, kMaxDragTextBytes)) return text;
        // The limit is half as large because a Latin-1 byte takes up to two bytes in UTF-8.
        if (convertClipboard(XA_STRING, text, kMaxDragTextBytes / 2)) {
            std::string utf8;
            for (char c : text)
                x11AppendUtf8(utf8, uint8_t(c));
            return utf8;
        }
        // Files copied in a file manager: their paths, one a line.
        std::vector<DragItem> files;
        if (convertClipboard(atoms_[kX11AtomUriList], text, kMaxUriListBytes) && dragItemsFromUriList(text, files)) {
            std::string paths;
            for (const DragItem& file : files) {
                std::string path;
                // Entries that are no file paths are skipped. Each path ends with a line break,
                // the last one too.
                if (pathFromFileUri(file.data, path)) paths += path + "\n";
            }
            return paths;
        }
        return {};
    }

    // Hands out the oldest queued event. A timeout of 0 looks once without waiting, and a negative
    // one waits until something comes. False means that the time is up or that poll failed.
    bool nextEvent(Event& event, int32_t timeoutMs) override
    {
        uint64_t start = x11NowMs();
        for (;;) {
            // Gathering comes before the look at the clock, so events that are already there are
            // delivered even with a timeout of 0.
            gather();
            if (!queue_.empty()) {
                event = std::move(queue_.front());
                queue_.pop_front();
                return true;
            }
            uint64_t now = x11NowMs();
            int wait = -1;
            if (timeoutMs >= 0) {
                uint64_t elapsed = now - start;
                if (elapsed >= uint64_t(timeoutMs)) return false;
                wait = int(uint64_t(timeoutMs) - elapsed);
            }
            // Shortens the sleep to the next due timer: with 70 ms left and a timer due in 20,
            // poll gets 20, and the next gather() queues the timer event. The cap keeps the number
            // within an int.
            for (const auto& t : timers_) {
                int until = t.due > now ? int(std::min<uint64_t>(t.due - now, 1u << 30)) : 0;
                if (wait < 0 || until < wait) wait = until;
            }
            XFlush(display_);
            // A reply read by an earlier call may have brought events into Xlib's own queue. The
            // socket is quiet then, and poll would sleep although events are waiting.
            if (XEventsQueued(display_, QueuedAlready) > 0) continue;
            pollfd fds[2] = { { ConnectionNumber(display_), POLLIN, 0 }, { wakeFd_, POLLIN, 0 } };
            int r = poll(fds, wakeFd_ >= 0 ? 2 : 1, wait);
            if (r < 0 && errno != EINTR) return false;
        }
    }

    bool hasPendingEvents() override
    {
        gather();
        return !queue_.empty();
    }

    // Returns as soon as the queue holds an event of the wanted types, which stays in the queue.
    // Events of other types do not end the wait, but they do collect for nextEvent.
    bool waitForEvents(uint32_t types, int32_t timeoutUs) override
    {
        const uint64_t start = x11NowUs();
        for (;;) {
            gather();
            if (std::any_of(queue_.begin(), queue_.end(), [&](const Event& e) { return inEventSet(e, types); }))
                return true;
            const uint64_t now = x11NowUs();
            int64_t wait = -1;
            if (timeoutUs >= 0) {
                if (now - start >= uint64_t(timeoutUs)) return false;
                wait = int64_t(uint64_t(timeoutUs) - (now - start));
            }
            // A timer that falls due meanwhile ends the wait when it is asked for.
            if (types & eventBit(EventType::timer))
                for (const auto& t : timers_) {
                    int64_t until = t.due * 1000 > now ? int64_t(std::min<uint64_t>(t.due * 1000 - now, 1u << 30)) : 0;
                    if (wait < 0 || until < wait) wait = until;
                }
            XFlush(display_);
            if (XEventsQueued(display_, QueuedAlready) > 0) continue;
            pollfd fds[2] = { { ConnectionNumber(display_), POLLIN, 0 }, { wakeFd_, POLLIN, 0 } };
            // Splits the microseconds: 1,500,000 become 1 s and 500,000,000 ns. ppoll is used
            // since poll counts whole milliseconds. For an endless wait `ts` is ignored and a null
            // pointer is passed.
            timespec ts { time_t(wait / 1000000), long(wait % 1000000) * 1000 };
            int r = ppoll(fds, wakeFd_ >= 0 ? 2 : 1, wait < 0 ? nullptr : &ts, nullptr);
            if (r < 0 && errno != EINTR) return false;
        }
    }

    // Converts the picture to the screen's pixel format, stores it in a pixmap and shows that as
    // the background of a small window. False leaves no drag image behind.
    bool showDragImage(const DragImage& image, int32_t globalX, int32_t globalY) override
    {
        hideDragImage();
        // Without input shapes the window would take the pointer from what lies below.
        int shapeEvent = 0, shapeError = 0;
        if (!image.isValid() || !XShapeQueryExtension(display_, &shapeEvent, &shapeError)) return false;
        Visual* visual = DefaultVisual(display_, screen_);
        const int depth = DefaultDepth(display_, screen_);
        // Created without data so that Xlib works out bytes_per_line for the visual; the buffer is
        // then allocated to match. XDestroyImage frees both.
        XImage* picture = XCreateImage(display_, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(image.width),
            unsigned(image.height), 32, 0);
        if (!picture) return false;
        picture->data = static_cast<char*>(calloc(size_t(picture->bytes_per_line), size_t(image.height)));
        if (!picture->data) {
            XDestroyImage(picture);
            return false;
        }
        // Maps 0 to 255 onto the width of a colour mask, rounded. For the mask 0xf800 the shift is
        // 11 and the maximum 31, so 255 gives 31 and 128 gives 16, moved into place.
        auto scale = [](uint32_t value, unsigned long mask) -> unsigned long {
            if (!mask) return 0;
            int shift = __builtin_ctzl(mask);
            unsigned long max = mask >> shift;
            return ((value * max + 127) / 255) << shift;
        };
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
                const uint32_t a = p >> 24;
                // Shown whole, without what lies below: the colour before premultiplying.
                auto channel = [&](int shift) {
                    // Divides the alpha back out: a stored 64 at alpha 128 becomes 127. The cap
                    // covers colours larger than their alpha, and a pixel without alpha counts as
                    // black.
                    return a ? std::min<uint32_t>(((p >> shift) & 0xff) * 255 / a, 255) : 0;
                };
                XPutPixel(picture, x, y,
                    scale(channel(16), visual->red_mask) | scale(channel(8), visual->green_mask)
                        | scale(channel(0), visual->blue_mask));
            }
        x11ErrorCode = 0;
        dragImage_.pixmap
            = XCreatePixmap(display_, root_, unsigned(image.width), unsigned(image.height), unsigned(depth));
        GC gc = XCreateGC(display_, dragImage_.pixmap, 0, nullptr);
        XPutImage(display_, dragImage_.pixmap, gc, picture, 0, 0, 0, 0, unsigned(image.width), unsigned(image.height));
        XFreeGC(display_, gc);
        XDestroyImage(picture);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.save_under = True;
        attributes.background_pixmap = dragImage_.pixmap;
        attributes.border_pixel = 0;
        attributes.event_mask = 0;
        dragImage_.xwin = XCreateWindow(display_, root_, globalX, globalY, unsigned(image.width),
            unsigned(image.height), 0, depth, InputOutput, visual,
            CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
        XSync(display_, False);
        // hideDragImage frees whatever part was made, so a failure halfway leaks neither the
        // window nor the pixmap.
        if (!dragImage_.xwin || x11ErrorCode) {
            hideDragImage();
            return false;
        }
        dragImage_.width = image.width;
        dragImage_.height = image.height;
        // No input region: the pointer, XQueryPointer and XTranslateCoordinates pass through.
        XShapeCombineRectangles(display_, dragImage_.xwin, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        bool whole = true;
        std::vector<XRectangle> shown = x11ShownRects(image, whole);
        // A picture without gaps keeps the plain rectangular window. Both shapes are set before
        // the window is mapped, so the full rectangle does not flash up first.
        if (!whole)
            XShapeCombineRectangles(display_, dragImage_.xwin, ShapeBounding, 0, 0, shown.data(), int(shown.size()),
                ShapeSet, Unsorted);
        XMapWindow(display_, dragImage_.xwin);
        XFlush(display_);
        return true;
    }

    void moveDragImage(int32_t globalX, int32_t globalY) override
    {
        if (!dragImage_.xwin) return;
        XMoveResizeWindow(
            display_, dragImage_.xwin, globalX, globalY, unsigned(dragImage_.width), unsigned(dragImage_.height));
        // Over the windows raised since (a menu, another program's).
        XRaiseWindow(display_, dragImage_.xwin);
        XFlush(display_);
    }

    // Copes with a half-made image and with none at all, which lets showDragImage call it first in
    // any case. The reset to an empty struct is what moveDragImage checks for.
    void hideDragImage() override
    {
        if (dragImage_.xwin) XDestroyWindow(display_, dragImage_.xwin);
        if (dragImage_.pixmap) XFreePixmap(display_, dragImage_.pixmap);
        if (dragImage_.xwin || dragImage_.pixmap) XFlush(display_);
        dragImage_ = X11DragImage();
    }

    // Looks through the whole queue without waiting. With `taken` the event is removed from the
    // middle and the order of the others stays; with a null pointer it remains queued.
    bool peekEvent(EventType type, uint32_t keysym, int32_t modifiers, Event* taken) override
    {
        gather();
        auto found = std::find_if(queue_.begin(), queue_.end(),
                                  [&](const Event& e) { return matchesEvent(e, type, keysym, modifiers); });
        if (found == queue_.end()) return false;
        if (taken) {
            *taken = std::move(*found);
            queue_.erase(found);
        }
        return true;
    }

    void requestAttention(uint64_t window, bool state) override
    {
        X11Window* w = find(window);
        if (!w || w->kind == WindowKind::child) return;
        // Starts from the hints the window already has, so that its input and initial state hints
        // survive the change of the urgency flag.
        XWMHints* hints = XGetWMHints(display_, w->xwin);
        if (!hints) hints = XAllocWMHints();
        if (!hints) return;
        if (state)
            hints->flags |= XUrgencyHint;
        else
            hints->flags &= ~XUrgencyHint;
        XSetWMHints(display_, w->xwin, hints);
        XFree(hints);
        XFlush(display_);
    }

    // Adds one to the eventfd's counter, which ends a running poll. Several calls before the next
    // gather() add up and come out as a single wake event.
    void wake() override
    {
        uint64_t one = 1;
        if (wakeFd_ >= 0) {
            ssize_t n = write(wakeFd_, &one, sizeof one);
            (void)n; // a full counter already wakes the loop
        }
    }

    uint32_t startTimer(uint32_t intervalMs) override
    {
        uint32_t id = nextTimerId_++;
        // On overflow the counter skips 0, so 0 is not given out as a timer id.
        if (nextTimerId_ == 0) nextTimerId_ = 1;
        // An interval of 0 counts as 1, so a timer cannot be due again in the very moment it
        // fired.
        uint32_t interval = std::max<uint32_t>(intervalMs, 1);
        // The clock counts whole milliseconds, up to one behind the real
        // time: a millisecond more, so that no timer fires before its
        // interval has passed.
        timers_.push_back({ id, interval, x11NowMs() + interval + 1 });
        return id;
    }

    // Also removes firings that already wait in the queue; otherwise the caller could receive an
    // event of a timer it has stopped.
    void stopTimer(uint32_t timerId) override
    {
        std::erase_if(timers_, [timerId](const X11Timer& t) { return t.id == timerId; });
        std::erase_if(queue_, [timerId](const Event& e) { return e.type == EventType::timer && e.timerId == timerId; });
    }

    // The low 32 bits of the clock, which wrap after about 49.7 days. Differences taken in
    // unsigned 32-bit arithmetic stay right across the wrap.
    uint32_t getTicks() override { return uint32_t(x11NowMs()); }

    void setWindowResizable(uint64_t window, bool resizable) override
    {
        X11Window* w = find(window);
        if (!w) return;
        w->flags = resizable ? (w->flags | kResizable) : (w->flags & ~uint32_t(kResizable));
        if (w->kind != WindowKind::child && w->kind != WindowKind::popup && w->kind != WindowKind::overlay) {
            // The hints tie a fixed window to its present size or open it up again. Windows
            // without a frame keep the Motif hints that took the frame away, so those are not
            // rewritten.
            setSizeHints(*w, w->frame);
            if (!(w->flags & kNoFrame)) setMotifFunctions(*w, !heldToOneSize(*w));
        }
        XFlush(display_);
    }

    // For a window of a fixed size the limits are just stored; they take effect when
    // setWindowResizable makes it resizable and writes the hints again.
    void setWindowSizeLimits(uint64_t window, const SizeLimits& limits) override
    {
        X11Window* w = find(window);
        if (!w || w->limits == limits) return;
        w->limits = limits;
        if (w->kind != WindowKind::child && w->kind != WindowKind::popup && w->kind != WindowKind::overlay
            && (w->flags & kResizable)) {
            setSizeHints(*w, w->frame);
            if (!(w->flags & kNoFrame)) setMotifFunctions(*w, !heldToOneSize(*w));
            XFlush(display_);
        }
    }

    // True for a window not yet mapped is a promise: the grab is tried on MapNotify, and its
    // result is then not reported.
    bool grabPointer(uint64_t window) override
    {
        X11Window* w = find(window);
        if (!w || !w->shown) return false;
        // A window the server does not show yet takes the pointer once it does.
        if (!w->mapped) {
            w->grabWhenMapped = true;
            return true;
        }
        return grabPointerNow(*w);
    }

    // Cancels the postponed grabs as well; a window that appears afterwards would otherwise take
    // the pointer although it was released.
    void releasePointer() override
    {
        for (auto& entry : windows_)
            entry.second->grabWhenMapped = false;
        XUngrabPointer(display_, CurrentTime);
        XFlush(display_);
    }

    bool grabKeyboard(uint64_t window) override
    {
        X11Window* w = find(window);
        if (!w || !w->shown) return false;
        // A window the server does not show yet takes the keys once it does.
        if (!w->mapped) {
            w->keyboardWhenMapped = true;
            return true;
        }
        return grabKeyboardNow(*w);
    }

    // Fails when another program already holds the keyboard or the window cannot be seen. The
    // asynchronous modes keep events flowing during the grab.
    bool grabKeyboardNow(X11Window& w)
    {
        // Owner events: keys for our other windows arrive there, the rest here.
        const int status = XGrabKeyboard(display_, w.xwin, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        XFlush(display_);
        return status == GrabSuccess;
    }

    void releaseKeyboard() override
    {
        for (auto& entry : windows_)
            entry.second->keyboardWhenMapped = false;
        XUngrabKeyboard(display_, CurrentTime);
        XFlush(display_);
    }

    // The call waits for the server's answer, so the result is known at once. Another client's
    // grab makes it fail.
    bool grabPointerNow(X11Window& w)
    {
        // Owner events: clicks on our other windows arrive there, the rest here.
        int status = XGrabPointer(display_, w.xwin, True,
            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask, GrabModeAsync,
            GrabModeAsync, None, None, CurrentTime);
        XFlush(display_);
        return status == GrabSuccess;
    }

    // For a window this reads back what the server has, overlays blended in included; for a layer
    // it copies its own pixels. It fails when the window is not viewable or reaches past the
    // screen, where XGetImage gives an error.
    bool readWindowPixels(uint64_t window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override
    {
        if (X11Window* layer = findLayer(window)) {
            pixels = layer->pixels;
            width = layer->width;
            height = layer->height;
            return true;
        }
        X11Window* w = find(window);
        if (!w) return false;
        // Errors of earlier requests are brought in before the code is cleared, so that just the
        // reading is judged.
        XSync(display_, False);
        x11ErrorCode = 0;
        XImage* image = XGetImage(display_, w->xwin, 0, 0, unsigned(w->width), unsigned(w->height), AllPlanes, ZPixmap);
        XSync(display_, False);
        if (!image || x11ErrorCode) {
            if (image) XDestroyImage(image);
            return false;
        }
        // The reverse of the scaling done when drawing, rounded: with the mask 0xf800 a field of
        // 16 becomes (16 * 255 + 15) / 31, which is 132.
        auto channel = [](unsigned long value, unsigned long mask) -> uint32_t {
            if (!mask) return 0;
            int shift = __builtin_ctzl(mask);
            unsigned long max = mask >> shift;
            return uint32_t((((value & mask) >> shift) * 255 + max / 2) / max);
        };
        unsigned long colourMask = w->visual->red_mask | w->visual->green_mask | w->visual->blue_mask;
        // In a window of depth 32 the bits that no colour uses are the alpha channel. Other depths
        // have none and read as opaque.
        unsigned long alphaMask = w->depth == 32 ? (0xffffffffUL & ~colourMask) : 0;
        width = w->width;
        height = w->height;
        pixels.assign(size_t(width) * size_t(height), 0);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                unsigned long value = XGetPixel(image, x, y);
                uint32_t a = alphaMask ? channel(value, alphaMask) : 0xff;
                pixels[size_t(y) * size_t(width) + size_t(x)] = a << 24 | channel(value, w->visual->red_mask) << 16
                    | channel(value, w->visual->green_mask) << 8 | channel(value, w->visual->blue_mask);
            }
        }
        XDestroyImage(image);
        return true;
    }

private:
    // `due` is in milliseconds of x11NowMs. gather() moves it on by `interval` after each firing.
    struct X11Timer
    {
        uint32_t id;
        uint32_t interval;
        uint64_t due;
    };

    // Windows of the server only: a composited overlay has no X window to act on.
    X11Window* find(uint64_t window)
    {
        X11Window* w = findAny(window);
        return w && !w->layerOf ? w : nullptr;
    }

    // Windows the server has destroyed stay in the map until destroyWindow but are hidden here, so
    // calls on them turn into no-ops instead of X errors.
    X11Window* findAny(uint64_t window)
    {
        auto it = windows_.find(window);
        if (it == windows_.end() || !it->second->alive) return nullptr;
        return it->second.get();
    }

    X11Window* findLayer(uint64_t window)
    {
        X11Window* w = findAny(window);
        return w && w->layerOf ? w : nullptr;
    }

    // A compositing manager owns the screen's _NET_WM_CM_S<n> selection.
    bool compositorRunning()
    {
        // For screen 0 the name is "_NET_WM_CM_S0". The selection having an owner is the whole
        // test, so the answer can change while the program runs.
        std::string name = "_NET_WM_CM_S" + std::to_string(screen_);
        Atom selection = XInternAtom(display_, name.c_str(), False);
        return selection != None && XGetSelectionOwner(display_, selection) != None;
    }

    // A layer gets no entry in byNative_ and receives no X events. It starts hidden and fully
    // transparent, and draws its id from the same counter as the windows.
    uint64_t createLayer(const WindowSpec& desc)
    {
        auto w = std::make_unique<X11Window>();
        w->kind = desc.kind;
        w->flags = desc.flags;
        w->layerOf = desc.parent;
        w->frame = { desc.frame.x, desc.frame.y, x11ClampSize(desc.frame.width), x11ClampSize(desc.frame.height) };
        resizeLayer(*w, w->frame.width, w->frame.height);
        w->id = nextWindowId_++;
        uint64_t id = w->id;
        windows_[id] = std::move(w);
        return id;
    }

    // Clears the contents to transparent, unlike makeSurface, which keeps what fits; the layer has
    // to be drawn anew after a change of size.
    void resizeLayer(X11Window& w, int32_t width, int32_t height)
    {
        w.pixels.assign(size_t(width) * size_t(height), 0);
        w.width = width;
        w.height = height;
    }

    // The layer's rectangle in its parent's coordinates. A layer's frame is
    // global; an embedded parent's is its host's, so its place on the screen
    // is asked of the server.
    Rect layerArea(const X11Window& layer)
    {
        // With the parent at 100,100 a layer whose frame starts at 130,120 lies at 30,20. When the
        // translation fails, the parent's own frame position is used.
        X11Window* p = find(layer.layerOf);
        if (!p) return {};
        int32_t x = p->frame.x, y = p->frame.y;
        if (p->kind == WindowKind::child) {
            int gx = 0, gy = 0;
            ::Window ignored = 0;
            if (XTranslateCoordinates(display_, p->xwin, root_, 0, 0, &gx, &gy, &ignored)) {
                x = gx;
                y = gy;
            }
        }
        return { layer.frame.x - x, layer.frame.y - y, layer.width, layer.height };
    }

    // Puts the area of a window on the screen with its shown layers blended
    // over it; the window's own pixels are given back as they were.
    void pushComposited(X11Window& w, const Rect& area)
    {
        // Cut to the window first, since the copies below index `pixels` without further checks.
        Rect r = x11Intersect(area, { 0, 0, w.width, w.height });
        if (r.width <= 0) return;
        std::vector<X11Window*> layers;
        for (auto& entry : windows_)
            if (entry.second->layerOf == w.id && entry.second->shown) layers.push_back(entry.second.get());
        if (layers.empty()) {
            push(w, r);
            return;
        }
        // Older layers are blended first, so a newer one lies on top.
        std::sort(layers.begin(), layers.end(), [](X11Window* a, X11Window* b) { return a->id < b->id; });
        // push() reads from w.pixels, so the blending is done in place and the original is kept
        // aside. Without putting it back, the next call would blend the layers onto their own
        // earlier result.
        std::vector<uint32_t> kept(size_t(r.width) * size_t(r.height));
        for (int32_t y = 0; y < r.height; ++y)
            std::memcpy(&kept[size_t(y) * size_t(r.width)], &w.pixels[size_t(r.y + y) * size_t(w.width) + size_t(r.x)],
                size_t(r.width) * 4);
        for (X11Window* layer : layers) {
            Rect at = layerArea(*layer);
            Rect part = x11Intersect(r, at);
            // Rounded to the nearest step, so an opacity of 0.5 gives 128.
            uint32_t alpha = uint32_t(layer->opacity * 255.0f + 0.5f);
            for (int32_t y = part.y; y < part.y + part.height; ++y)
                for (int32_t x = part.x; x < part.x + part.width; ++x) {
                    uint32_t src = layer->pixels[size_t(y - at.y) * size_t(layer->width) + size_t(x - at.x)];
                    uint32_t& dst = w.pixels[size_t(y) * size_t(w.width) + size_t(x)];
                    dst = x11BlendOver(src, dst, alpha);
                }
        }
        push(w, r);
        for (int32_t y = 0; y < r.height; ++y)
            std::memcpy(&w.pixels[size_t(r.y + y) * size_t(w.width) + size_t(r.x)], &kept[size_t(y) * size_t(r.width)],
                size_t(r.width) * 4);
    }

    // The property lists four numbers per desktop, so desktop 2 starts at index 8. If the list is
    // too short for the current desktop the first entry is used, and if that is missing or lies
    // outside the screen, the full bounds.
    Rect readWorkArea(::Window root, const Rect& bounds)
    {
        long desktop = 0;
        std::vector<long> current = readCardinals(root, atoms_[kX11AtomNetCurrentDesktop]);
        if (!current.empty() && current[0] >= 0) desktop = current[0];
        std::vector<long> areas = readCardinals(root, atoms_[kX11AtomNetWorkArea]);
        size_t at = size_t(desktop) * 4;
        if (areas.size() < at + 4) at = 0;
        if (areas.size() < at + 4) return bounds;
        Rect area { int32_t(areas[at]), int32_t(areas[at + 1]), int32_t(areas[at + 2]), int32_t(areas[at + 3]) };
        area = x11Intersect(area, bounds);
        return area.width > 0 ? area : bounds;
    }

    // A 32-bit property of the type as the values X hands back (C longs).
    template <class T>
    std::vector<T> readProperty32(::Window window, Atom property, Atom wanted)
    {
        // Empty when the property is missing, has another type or format, or the window is gone;
        // callers do not tell these apart. At most 1024 items are read. T must have the size of a
        // C long, as Atom and ::Window do.
        std::vector<T> values;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, property, 0, 1024, False, wanted, &type, &format, &count, &after, &data)
                == Success
            && data && type == wanted && format == 32) {
            auto* items = reinterpret_cast<T*>(data);
            values.assign(items, items + count);
        }
        if (data) XFree(data);
        return values;
    }

    std::vector<long> readCardinals(::Window window, Atom property)
    {
        return readProperty32<long>(window, property, XA_CARDINAL);
    }

    std::vector<Atom> readAtoms(::Window window, Atom property)
    {
        return readProperty32<Atom>(window, property, XA_ATOM);
    }

    void setSizeHints(X11Window& w, const Rect& frame)
    {
        XSizeHints* hints = XAllocSizeHints();
        // Static gravity: the position we give is the content's, not the frame's.
        hints->flags = USPosition | USSize | PWinGravity;
        hints->x = frame.x;
        hints->y = frame.y;
        hints->width = frame.width;
        hints->height = frame.height;
        hints->win_gravity = StaticGravity;
        // Equal minimum and maximum are how a window manager learns that a size is fixed.
        // setWindowFrame therefore renews these hints before it resizes such a window.
        if (!(w.flags & kResizable)) {
            hints->flags |= PMinSize | PMaxSize;
            hints->min_width = hints->max_width = frame.width;
            hints->min_height = hints->max_height = frame.height;
        } else {
            // The manager holds the user's sizes to these; an absent limit stays open.
            if (w.limits.minWidth > 0 || w.limits.minHeight > 0) {
                // One given minimum is enough, and the other direction then gets 1. A maximum
                // below needs both directions and is lifted to the minimum where it is smaller.
                hints->flags |= PMinSize;
                hints->min_width = std::max(1, w.limits.minWidth);
                hints->min_height = std::max(1, w.limits.minHeight);
            }
            if (w.limits.maxWidth > 0 && w.limits.maxHeight > 0) {
                hints->flags |= PMaxSize;
                hints->max_width = std::max(w.limits.maxWidth, hints->min_width);
                hints->max_height = std::max(w.limits.maxHeight, hints->min_height);
            }
        }
        XSetWMNormalHints(display_, w.xwin, hints);
        XFree(hints);
    }

    // The top-level window of the program that holds a `child` of ours: the
    // client window a window manager marks with WM_STATE, not the frame it
    // put around it; without a window manager, the child of the root.
    ::Window hostTopLevel(const X11Window& child) { return managedTopLevel(child.host); }

    // The window manager's client window (the one with WM_STATE) that holds
    // the window, or the root's child on its way up without a manager.
    ::Window managedTopLevel(::Window at)
    {
        // Climbs from the window towards the root and stops at the first one that carries
        // WM_STATE. 0 means that a window on the way was gone.
        x11ErrorCode = 0;
        while (at) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // Asks for zero bytes: the returned type alone shows whether the property is there.
            const bool managed = XGetWindowProperty(display_, at, atoms_[kX11AtomWmState], 0, 0, False,
                                     AnyPropertyType, &type, &format, &count, &after, &data)
                    == Success
                && type != None;
            if (data) XFree(data);
            if (managed && !x11ErrorCode) return at;
            ::Window rootReturn = 0, parent = 0;
            ::Window* list = nullptr;
            unsigned children = 0;
            if (!XQueryTree(display_, at, &rootReturn, &parent, &list, &children) || x11ErrorCode) return 0;
            if (list) XFree(list);
            // Reached the root's child, or the root itself, which has no parent.
            if (!parent || parent == rootReturn) return at;
            at = parent;
        }
        return 0;
    }

    // The window a press or key went to is the one a dialog opened next
    // comes from; pop-ups (a menu chosen from) and overlays are no opener.
    void noteUsed(const X11Window& w)
    {
        if (w.kind == WindowKind::child) lastUsedChild_ = w.id;
        if (w.kind != WindowKind::popup && w.kind != WindowKind::overlay) lastUsed_ = w.id;
    }

    // Where our windows live in another program's (a plug-in's editor), our
    // own top-level windows belong to that program's window, so that a window
    // manager keeps them above it: the host of the child used last, or of any.
    ::Window embeddingTopLevel()
    {
        X11Window* chosen = embeddingChild();
        return chosen && chosen->host ? hostTopLevel(*chosen) : 0;
    }

    // The `child` used last, or else any with a host; null when none lives.
    X11Window* embeddingChild()
    {
        // find() gives null for an id that is 0, destroyed or a layer, so a remembered child that
        // has gone falls through to the search.
        X11Window* chosen = find(lastUsedChild_);
        if (chosen && chosen->kind == WindowKind::child && chosen->alive) return chosen;
        for (auto& entry : windows_)
            if (entry.second->kind == WindowKind::child && entry.second->alive && entry.second->host)
                return entry.second.get();
        return nullptr;
    }

    // A floating panel of this process shows: one of ours, or one a module
    // of the process made on its own connection (a plug-in's editor in the
    // player), which the window manager's client list names.
    bool panelShown()
    {
        for (const auto& entry : windows_)
            if (entry.second->kind == WindowKind::panel && entry.second->alive && entry.second->shown)
                return true;
        x11ErrorCode = 0;
        const Atom clientList = XInternAtom(display_, "_NET_CLIENT_LIST", False);
        const int64_t self = int64_t(getpid());
        for (const ::Window client : readProperty32<::Window>(root_, clientList, XA_WINDOW)) {
            // The process id is what the client states about itself, and a window that states none
            // gives 0 and is skipped.
            if (x11WindowProcess(client) != self) continue;
            const std::vector<Atom> states = readAtoms(client, atoms_[kX11AtomNetWmState]);
            if (std::find(states.begin(), states.end(), atoms_[kX11AtomNetWmStateAbove]) == states.end()) continue;
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(display_, client, &attributes) && !x11ErrorCode
                && attributes.map_state == IsViewable)
                return true;
        }
        return false;
    }

    // A resizable window whose limits hold it to one size is fixed all the same.
    static bool heldToOneSize(const X11Window& w)
    {
        const SizeLimits& l = w.limits;
        return !(w.flags & kResizable)
            || (l.minWidth > 0 && l.minHeight > 0 && l.minWidth == l.maxWidth && l.minHeight == l.maxHeight);
    }

    // A framed window of a fixed size offers the window manager no resize
    // and no maximize: move, minimize and close only; and its frame shows
    // neither a maximize button nor a resize handle (functions alone leave a
    // window manager drawing a button that does nothing).
    void setMotifFunctions(X11Window& w, bool resizable)
    {
        // Without the property the window manager goes by its own defaults, which allow resizing
        // and maximizing.
        if (resizable) {
            XDeleteProperty(display_, w.xwin, atoms_[kX11AtomMotifWmHints]);
            return;
        }
        // flags: functions, decorations; decorations: border, title, menu, minimize.
        long motif[5] = { 1 | 2, 0x04 | 0x08 | 0x20, 0x02 | 0x08 | 0x10 | 0x20, 0, 0 };
        XChangeProperty(display_, w.xwin, atoms_[kX11AtomMotifWmHints], atoms_[kX11AtomMotifWmHints], 32,
            PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    }

    // Writes what a window manager reads when it first meets the window, so it runs before the
    // window is mapped.
    void setTopLevelProperties(X11Window& w, const WindowSpec& desc)
    {
        setSizeHints(w, w.frame);

        bool takesFocus = !(desc.flags & kNoFocus) && desc.kind != WindowKind::popup;
        XWMHints* wmHints = XAllocWMHints();
        wmHints->flags = InputHint | StateHint;
        // Tells the window manager whether it may hand the window the keyboard focus.
        // setKeyboardFocus refuses the same windows on our side.
        wmHints->input = takesFocus ? True : False;
        wmHints->initial_state = NormalState;
        XSetWMHints(display_, w.xwin, wmHints);
        XFree(wmHints);

        XClassHint* classHint = XAllocClassHint();
        classHint->res_name = const_cast<char*>("brisel");
        classHint->res_class = const_cast<char*>("Brisel");
        XSetClassHint(display_, w.xwin, classHint);
        XFree(classHint);

        // With the first protocol a click on the close button arrives as a message, which
        // translate() turns into closeRequest, and not as a cut connection. The second is answered
        // there too.
        Atom protocols[] = { atoms_[kX11AtomWmDeleteWindow], atoms_[kX11AtomNetWmPing] };
        XSetWMProtocols(display_, w.xwin, protocols, 2);
        // The ping's answer names the process; other programs find our windows by it.
        long pid = long(getpid());
        XChangeProperty(display_, w.xwin, atoms_[kX11AtomNetWmPid], XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&pid), 1);
        // Other programs may drop files and text here.
        Atom version = kX11XdndVersion;
        XChangeProperty(display_, w.xwin, atoms_[kX11AtomXdndAware], XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&version), 1);

        Atom type = atoms_[kX11AtomNetWmTypeNormal];
        if (desc.kind == WindowKind::dialog)
            type = atoms_[kX11AtomNetWmTypeDialog];
        else if (desc.kind == WindowKind::panel)
            type = atoms_[kX11AtomNetWmTypeUtility];
        else if (desc.kind == WindowKind::popup)
            type = atoms_[kX11AtomNetWmTypePopupMenu];
        XChangeProperty(display_, w.xwin, atoms_[kX11AtomNetWmWindowType], XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&type), 1);

        // A dialog opened while a floating panel of ours shows goes into the
        // panels' layer: kept below it, a question that blocks the panel would
        // hide behind it and the program would look frozen.
        if (desc.kind == WindowKind::panel || (desc.kind == WindowKind::dialog && panelShown())) {
            Atom above = atoms_[kX11AtomNetWmStateAbove];
            XChangeProperty(display_, w.xwin, atoms_[kX11AtomNetWmState], XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(&above), 1);
        }

        if ((desc.flags & kNoFrame) || desc.kind == WindowKind::popup || desc.kind == WindowKind::overlay) {
            // flags: decorations given; decorations: none.
            long motif[5] = { 2, 0, 0, 0, 0 };
            XChangeProperty(display_, w.xwin, atoms_[kX11AtomMotifWmHints], atoms_[kX11AtomMotifWmHints], 32,
                PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
        } else {
            setMotifFunctions(w, desc.flags & kResizable);
        }

        // The owner is the first that applies: the parent named in the spec, a foreign window, for
        // a dialog the window used last, and else the top-level window of the program we are
        // embedded in. For a parent that is a `child`, the host's top-level window stands in, as
        // window managers deal with top-level windows.
        X11Window* opener = desc.kind == WindowKind::dialog ? find(lastUsed_) : nullptr;
        if (desc.parent) {
            if (X11Window* parent = find(desc.parent))
                XSetTransientForHint(display_, w.xwin, parent->kind == WindowKind::child ? hostTopLevel(*parent) : parent->xwin);
        } else if (desc.foreignParent) {
            XSetTransientForHint(display_, w.xwin, ::Window(desc.foreignParent));
        } else if (opener && opener->kind != WindowKind::child && opener->alive && opener->shown) {
            // A dialog belongs to the window of ours it was opened from (a
            // panel, another dialog): a window manager keeps it above that
            // window, which it blocks.
            XSetTransientForHint(display_, w.xwin, opener->xwin);
        } else if (::Window owner = embeddingTopLevel()) {
            XSetTransientForHint(display_, w.xwin, owner);
        }
    }

    // A window's name (its UTF-8 one, else WM_NAME as it stands), or empty.
    std::string windowName(::Window window)
    {
        std::string name;
        for (const Atom property : { atoms_[kX11AtomNetWmName], Atom(XA_WM_NAME) }) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // Takes names in 8-bit format, up to 4096 bytes, and goes on to the older property
            // when the first gives nothing.
            if (XGetWindowProperty(display_, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                    &after, &data)
                    == Success
                && data && format == 8)
                name.assign(reinterpret_cast<const char*>(data), count);
            if (data) XFree(data);
            if (!name.empty()) break;
        }
        return name;
    }

    void setWindowTitle(X11Window& w, const std::string& given)
    {
        // A window manager titles every window it frames: one the toolkit
        // left untitled (a panel, a question) takes its owner's title.
        std::string title = given;
        if (title.empty() && w.kind != WindowKind::child && w.kind != WindowKind::popup
            && w.kind != WindowKind::overlay) {
            ::Window owner = 0;
            if (XGetTransientForHint(display_, w.xwin, &owner) && owner) title = windowName(owner);
        }
        auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
        int length = int(std::min<size_t>(title.size(), 1u << 20));
        // The name is written twice because some programs read just the older WM_NAME; windowName
        // does the same in reverse.
        XChangeProperty(
            display_, w.xwin, atoms_[kX11AtomNetWmName], atoms_[kX11AtomUtf8String], 8, PropModeReplace, bytes, length);
        XChangeProperty(display_, w.xwin, XA_WM_NAME, atoms_[kX11AtomUtf8String], 8, PropModeReplace, bytes, length);
    }

    // A window that is not mapped has the states written into its own property, where the window
    // manager finds them on mapping. States other than the two are kept.
    void setMaximized(X11Window& w, bool maximized)
    {
        Atom vert = atoms_[kX11AtomNetWmStateMaxVert];
        Atom horz = atoms_[kX11AtomNetWmStateMaxHorz];
        if (w.mapped) {
            // A mapped window's state belongs to the window manager: ask it.
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = w.xwin;
            e.xclient.message_type = atoms_[kX11AtomNetWmState];
            e.xclient.format = 32;
            // 1 adds and 0 removes. One message can carry two states, so both directions change
            // together.
            e.xclient.data.l[0] = maximized ? 1 : 0;
            e.xclient.data.l[1] = long(vert);
            e.xclient.data.l[2] = long(horz);
            e.xclient.data.l[3] = 1;
            XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            return;
        }
        std::vector<Atom> states = readAtoms(w.xwin, atoms_[kX11AtomNetWmState]);
        std::erase_if(states, [&](Atom a) { return a == vert || a == horz; });
        if (maximized) {
            states.push_back(vert);
            states.push_back(horz);
        }
        XChangeProperty(display_, w.xwin, atoms_[kX11AtomNetWmState], XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
    }

    // What the window manager says of the window's state.
    WindowState readState(X11Window& w)
    {
        // Minimized wins over maximized, since a maximized window keeps those states while it is
        // iconified. Maximized in one direction alone counts as normal.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool iconic = false;
        if (XGetWindowProperty(display_, w.xwin, atoms_[kX11AtomWmState], 0, 2, False, atoms_[kX11AtomWmState], &type,
                &format, &count, &after, &data)
                == Success
            && data && format == 32 && count >= 1)
            iconic = reinterpret_cast<long*>(data)[0] == IconicState;
        if (data) XFree(data);
        std::vector<Atom> states = readAtoms(w.xwin, atoms_[kX11AtomNetWmState]);
        auto has = [&](Atom a) { return std::find(states.begin(), states.end(), a) != states.end(); };
        if (iconic || has(atoms_[kX11AtomNetWmStateHidden])) return WindowState::minimized;
        if (has(atoms_[kX11AtomNetWmStateMaxVert]) && has(atoms_[kX11AtomNetWmStateMaxHorz]))
            return WindowState::maximized;
        return WindowState::normal;
    }

    // XDestroyImage would free the data along with the image, but that memory belongs to the
    // vector; clearing the pointer first prevents a double free.
    void dropSurface(X11Window& w)
    {
        if (w.image) {
            w.image->data = nullptr; // the words are the vector's
            XDestroyImage(w.image);
            w.image = nullptr;
        }
    }

    // A new surface of the size; what fits of the old pixels stays.
    void makeSurface(X11Window& w, int32_t width, int32_t height)
    {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
        // On the first call the old size is 0 by 0, so nothing is copied. Growing from 100 to 150
        // columns copies 100 per row and leaves the rest 0.
        int32_t rows = std::min(height, w.height);
        int32_t columns = std::min(width, w.width);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(
                &pixels[size_t(y) * size_t(width)], &w.pixels[size_t(y) * size_t(w.width)], size_t(columns) * 4);
        // The old image points into the old vector and must go before the vector is replaced. The
        // new image likewise points into w.pixels, so the vector must not be reallocated without
        // passing through here.
        dropSurface(w);
        w.pixels = std::move(pixels);
        w.width = width;
        w.height = height;
        w.image = XCreateImage(display_, w.visual, unsigned(w.depth), ZPixmap, 0,
            reinterpret_cast<char*>(w.pixels.data()), unsigned(width), unsigned(height), 32, width * 4);
        w.direct = false;
        if (w.image) {
            // The words are in the host's order; Xlib swaps when the server differs.
            const uint32_t probe = 1;
            uint8_t first = 0;
            std::memcpy(&first, &probe, 1);
            w.image->byte_order = first ? LSBFirst : MSBFirst;
            w.direct = w.image->bits_per_pixel == 32 && w.visual->red_mask == 0xff0000 && w.visual->green_mask == 0xff00
                && w.visual->blue_mask == 0xff;
        }
    }

    // Sends the window's pixels as they are, without layers; pushComposited calls it after
    // blending. A window whose image was dropped sends nothing.
    void push(X11Window& w, const Rect& area)
    {
        Rect r = x11Intersect(area, { 0, 0, w.width, w.height });
        if (r.width <= 0 || !w.image) return;
        if (w.direct) {
            XPutImage(display_, w.xwin, w.gc, w.image, r.x, r.y, r.x, r.y, unsigned(r.width), unsigned(r.height));
            return;
        }
        // Other visuals: the pixels go through Xlib one by one.
        XImage* part = XCreateImage(
            display_, w.visual, unsigned(w.depth), ZPixmap, 0, nullptr, unsigned(r.width), unsigned(r.height), 32, 0);
        if (!part) return;
        // A buffer with the line length Xlib worked out for the visual, cleared; XDestroyImage
        // frees it at the end.
        part->data = static_cast<char*>(calloc(size_t(part->bytes_per_line), size_t(r.height)));
        if (!part->data) {
            XDestroyImage(part);
            return;
        }
        auto scale = [](uint32_t value, unsigned long mask) -> unsigned long {
            if (!mask) return 0;
            int shift = __builtin_ctzl(mask);
            unsigned long max = mask >> shift;
            return ((value * max + 127) / 255) << shift;
        };
        for (int32_t y = 0; y < r.height; ++y) {
            for (int32_t x = 0; x < r.width; ++x) {
                uint32_t p = w.pixels[size_t(r.y + y) * size_t(w.width) + size_t(r.x + x)];
                // Only the colour bits are filled, so alpha is dropped on these visuals. With 5
                // bits of red at the top, 255 becomes 31 in the mask's place.
                unsigned long value = scale((p >> 16) & 0xff, w.visual->red_mask)
                    | scale((p >> 8) & 0xff, w.visual->green_mask) | scale(p & 0xff, w.visual->blue_mask);
                XPutPixel(part, x, y, value);
            }
        }
        XPutImage(display_, w.xwin, w.gc, part, 0, 0, r.x, r.y, unsigned(r.width), unsigned(r.height));
        XDestroyImage(part);
    }

    ::Cursor fontCursor(Cursor cursor)
    {
        // Each shape is made once, shared by all windows and freed in the destructor, so callers
        // must not free what they get.
        auto it = cursors_.find(cursor);
        if (it != cursors_.end()) return it->second;
        ::Cursor c = 0;
        if (cursor == Cursor::hidden) {
            // X has no call for hiding the cursor; a one-pixel cursor whose mask bit is clear
            // draws nothing.
            static const char empty[1] = { 0 };
            Pixmap bitmap = XCreateBitmapFromData(display_, root_, empty, 1, 1);
            XColor black {};
            c = XCreatePixmapCursor(display_, bitmap, bitmap, &black, &black, 0, 0);
            XFreePixmap(display_, bitmap);
        } else {
            unsigned shape = XC_left_ptr;
            switch (cursor) {
            case Cursor::arrow:
                shape = XC_left_ptr;
                break;
            case Cursor::ibeam:
                shape = XC_xterm;
                break;
            case Cursor::crosshair:
                shape = XC_crosshair;
                break;
            case Cursor::hand:
                shape = XC_hand2;
                break;
            case Cursor::wait:
                shape = XC_watch;
                break;
            case Cursor::resizeHorizontal:
                shape = XC_sb_h_double_arrow;
                break;
            case Cursor::resizeVertical:
                shape = XC_sb_v_double_arrow;
                break;
            case Cursor::resizeDiagonalDown:
                shape = XC_bottom_right_corner;
                break;
            case Cursor::resizeDiagonalUp:
                shape = XC_bottom_left_corner;
                break;
            case Cursor::move:
                shape = XC_fleur;
                break;
            case Cursor::notAllowed:
                shape = XC_X_cursor;
                break;
            case Cursor::hidden:
                break;
            }
            c = XCreateFontCursor(display_, shape);
        }
        cursors_[cursor] = c;
        return c;
    }

    // Clipboard ------------------------------------------------------------

    bool convertClipboard(Atom target, std::string& text, size_t maxBytes)
    {
        return convertSelection(atoms_[kX11AtomClipboard], target, CurrentTime, text, maxBytes);
    }

    // Waits for an event of the type on our selection window until the
    // deadline. Meanwhile requests to us are served: the owner may be another
    // backend of this process, or a peer that reads from us piece by piece.
    bool waitForSelectionEvent(int type, XEvent& e, uint64_t deadline)
    {
        // Picks out just the events that matter here and leaves the others in Xlib's queue for
        // gather(). Serving requests meanwhile avoids a deadlock in which two backends of one
        // thread wait for each other's data.
        for (;;) {
            if (XCheckTypedWindowEvent(display_, clipWindow_, type, &e)) return true;
            if (XCheckTypedWindowEvent(display_, clipWindow_, SelectionRequest, &e)) {
                serveSelection(e.xselectionrequest);
                continue;
            }
            if (XCheckIfEvent(display_, &e, &X11Backend::isOutgoingStep, reinterpret_cast<XPointer>(this))) {
                stepOutgoing(e.xproperty);
                continue;
            }
            uint64_t now = x11NowMs();
            if (now >= deadline) return false;
            pollfd fd { ConnectionNumber(display_), POLLIN, 0 };
            // Sleeps at most 50 ms at a time and then looks again, so the deadline is kept
            // closely.
            poll(&fd, 1, int(std::min<uint64_t>(deadline - now, 50)));
        }
    }

    // Takes the property off our selection window: its type and bytes (8-bit
    // data; nothing for INCR). False when it is larger than maxBytes or
    // of another format; the property is gone either way.
    bool takeProperty(Atom property, size_t maxBytes, Atom& type, std::string& bytes)
    {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        type = None;
        bytes.clear();
        bool ok = false;
        // The length counts units of four bytes: a limit of 10 asks for 3 units, or 12 bytes,
        // which is why the count is compared with maxBytes as well. The True deletes the property
        // once it is read to its end, and for INCR that asks the owner for the next piece.
        if (XGetWindowProperty(display_, clipWindow_, property, 0, long(maxBytes / 4 + 1), True, AnyPropertyType,
                &type, &format, &count, &after, &data)
            == Success) {
            // A missing property is no failure here; the caller sees the type None and decides.
            if (type == None)
                ok = true;
            else if (type == atoms_[kX11AtomIncr])
                ok = true; // its size word is only a hint; xclip leaves it out
            else if (format == 8 && after == 0 && count <= maxBytes) {
                if (data) bytes.assign(reinterpret_cast<char*>(data), count);
                ok = true;
            }
        }
        if (data) XFree(data);
        // X deletes only a property that was read whole, so a larger or unusable one is removed by
        // hand and does not linger for the next conversion.
        if (!ok || after) XDeleteProperty(display_, clipWindow_, property);
        return ok && !after;
    }

    // The selection converted to the target. A peer with much to give sends
    // it piece by piece (INCR): each piece comes once we took the last, an
    // empty one ends it. False when the owner refuses, stops answering, or
    // gives more than maxBytes.
    bool convertSelection(Atom selection, Atom target, Time time, std::string& text, size_t maxBytes)
    {
        text.clear();
        Atom property = atoms_[kX11AtomTransfer];
        // Clears a value left by an earlier transfer that was given up, which could be taken for
        // the new answer.
        XDeleteProperty(display_, clipWindow_, property);
        XConvertSelection(display_, selection, target, property, clipWindow_, time);
        XFlush(display_);
        XEvent e {};
        if (!waitForSelectionEvent(SelectionNotify, e, x11NowMs() + kX11SelectionWaitMs)) return false;
        // An answer without a property is the owner's refusal of this target.
        if (e.xselection.property == None) return false;
        // The owner's writing before it answered is no piece of a transfer.
        XEvent stale {};
        // Has to happen before takeProperty: its delete starts an INCR transfer, and from then on
        // a PropertyNotify may announce a real piece.
        while (XCheckTypedWindowEvent(display_, clipWindow_, PropertyNotify, &stale)) {
        }
        Atom type = None;
        std::string piece;
        if (!takeProperty(property, maxBytes, type, piece) || type == None) return false;
        if (type != atoms_[kX11AtomIncr]) {
            text = std::move(piece);
            return true;
        }
        uint64_t deadline = x11NowMs() + kX11IncrStepWaitMs;
        for (;;) {
            if (!waitForSelectionEvent(PropertyNotify, e, deadline)) {
                text.clear();
                return false;
            }
            // Our own deletes also raise this event on the window; just new values from the owner
            // count.
            if (e.xproperty.atom != property || e.xproperty.state != PropertyNewValue) continue;
            // The limit applies to the sum: what was received so far is taken off, and since each
            // piece fits the rest, the subtraction cannot fall below 0.
            if (!takeProperty(property, maxBytes - text.size(), type, piece) || type == atoms_[kX11AtomIncr]) {
                text.clear();
                return false;
            }
            // The value was already gone when we looked, so the wait goes on with the same
            // deadline.
            if (type == None) continue;
            if (piece.empty()) return true;
            text += piece;
            deadline = x11NowMs() + kX11IncrStepWaitMs;
        }
    }

    // What a selection of ours gives for a target: its type and bytes. False
    // when it has nothing for it.
    bool selectionValue(Atom selection, Atom target, Atom& type, std::string& bytes)
    {
        // The answer for TEXT is typed as UTF8_STRING, since TEXT leaves the choice of encoding to
        // the owner.
        if (selection == atoms_[kX11AtomClipboard]) {
            if (target == atoms_[kX11AtomUtf8String] || target == atoms_[kX11AtomText]) {
                type = atoms_[kX11AtomUtf8String];
                bytes = clipText_;
                return true;
            }
            if (target == XA_STRING) {
                type = XA_STRING;
                bytes = x11Utf8ToLatin1(clipText_);
                return true;
            }
            return false;
        }
        if (selection == atoms_[kX11AtomXdndSelection] && dragOut_.active && dragOut_.offer.provide) {
            char* name = XGetAtomName(display_, target);
            // The requested atom is turned back into its name, because the offer and its provide
            // function work with names. The data is produced only now, when the receiver asks for
            // it.
            std::string wanted = name ? name : "";
            if (name) XFree(name);
            if (std::find(dragOut_.offer.types.begin(), dragOut_.offer.types.end(), wanted)
                == dragOut_.offer.types.end())
                return false;
            type = target;
            return dragOut_.offer.provide(wanted, bytes);
        }
        return false;
    }

    // The largest property one request of ours may write.
    size_t maxPropertyBytes() const { return size_t(XMaxRequestSize(display_)) * 4 - 64; }

    // Writes the value to the requestor's property: at once when it fits one
    // request, else piece by piece as the requestor takes them (INCR).
    void sendSelectionValue(::Window requestor, Atom property, Atom type, std::string bytes)
    {
        x11ErrorCode = 0;
        // The limit is the server's request size in bytes less 64 for the request's own header:
        // 65535 units of four bytes leave 262,076.
        if (bytes.size() <= maxPropertyBytes()) {
            XChangeProperty(display_, requestor, property, type, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
            return;
        }
        // A requestor that asks again for the same property starts over; two transfers under one
        // key would mix their pieces.
        std::erase_if(outgoing_, [&](const X11Outgoing& o) { return o.requestor == requestor && o.property == property; });
        // The requestor's deletes tell us when to write the next piece.
        XSelectInput(display_, requestor, PropertyChangeMask);
        long size = long(bytes.size());
        XChangeProperty(display_, requestor, property, atoms_[kX11AtomIncr], 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&size), 1);
        X11Outgoing transfer;
        transfer.requestor = requestor;
        transfer.property = property;
        transfer.type = type;
        transfer.bytes = std::move(bytes);
        transfer.lastStep = x11NowMs();
        outgoing_.push_back(std::move(transfer));
    }

    // Static because Xlib takes a plain function, with the backend passed as the last argument. It
    // runs while Xlib searches its queue, so it just compares and makes no Xlib calls.
    static Bool isOutgoingStep(::Display*, XEvent* e, XPointer self)
    {
        if (e->type != PropertyNotify || e->xproperty.state != PropertyDelete) return False;
        for (const X11Outgoing& o : reinterpret_cast<X11Backend*>(self)->outgoing_)
            if (o.requestor == e->xproperty.window && o.property == e->xproperty.atom) return True;
        return False;
    }

    // The requestor took a piece of an INCR transfer: the next one, or the
    // empty piece that ends it. False when the event is no such step.
    bool stepOutgoing(const XPropertyEvent& pe)
    {
        if (pe.state != PropertyDelete) return false;
        auto it = std::find_if(outgoing_.begin(), outgoing_.end(),
            [&](const X11Outgoing& o) { return o.requestor == pe.window && o.property == pe.atom; });
        if (it == outgoing_.end()) return false;
        X11Outgoing& o = *it;
        // With a limit of 262,076 a value of 600,000 bytes goes out as 262,076, 262,076 and 75,848
        // bytes, and then as an empty piece, for which n is 0.
        size_t n = std::min(maxPropertyBytes(), o.bytes.size() - o.sent);
        x11ErrorCode = 0;
        XChangeProperty(display_, o.requestor, o.property, o.type, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(o.bytes.data() + o.sent), int(n));
        o.sent += n;
        o.lastStep = x11NowMs();
        // The empty piece has just been written, so the requestor need not be watched any longer.
        // `o` refers to the erased entry and must not be used after this.
        if (n == 0) {
            XSelectInput(display_, o.requestor, NoEventMask);
            outgoing_.erase(it);
        }
        XFlush(display_);
        return true;
    }

    // A requestor that stopped taking pieces (or went) is given up.
    void dropStalledOutgoing(uint64_t now)
    {
        std::erase_if(outgoing_, [&](const X11Outgoing& o) {
            // The time runs from the last piece taken, so a slow but steady reader is not cut off.
            if (now - o.lastStep < kX11IncrStallMs) return false;
            x11ErrorCode = 0;
            XSelectInput(display_, o.requestor, NoEventMask);
            return true;
        });
    }

    void serveSelection(const XSelectionRequestEvent& request)
    {
        // Each request gets an answer, since the requestor waits for one. The property stays None,
        // meaning refused, unless a value was written.
        XSelectionEvent reply {};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        // Old clients leave the property out: the target names it then.
        Atom property = request.property != None ? request.property : request.target;
        bool clipboard = request.selection == atoms_[kX11AtomClipboard];
        bool drag = request.selection == atoms_[kX11AtomXdndSelection] && dragOut_.active;
        // Checks with the server that the selection is still ours, as a request may arrive after
        // another program has taken it over.
        bool ours = (clipboard || drag) && XGetSelectionOwner(display_, request.selection) == clipWindow_;
        if (ours) {
            Atom type = None;
            std::string bytes;
            // Requestors ask for TARGETS to learn which forms are offered; a drag lists the types
            // of its offer.
            if (request.target == atoms_[kX11AtomTargets]) {
                std::vector<Atom> targets { atoms_[kX11AtomTargets] };
                if (clipboard)
                    targets.insert(targets.end(), { atoms_[kX11AtomUtf8String], XA_STRING, atoms_[kX11AtomText] });
                else
                    targets.insert(targets.end(), dragOut_.types.begin(), dragOut_.types.end());
                x11ErrorCode = 0;
                XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(targets.data()), int(targets.size()));
                reply.property = property;
            } else if (selectionValue(request.selection, request.target, type, bytes)) {
                // Written before the reply goes out, because the requestor reads the property as
                // soon as it is notified.
                sendSelectionValue(request.requestor, property, type, std::move(bytes));
                reply.property = property;
            }
        }
        XEvent e {};
        e.xselection = reply;
        x11ErrorCode = 0;
        XSendEvent(display_, request.requestor, False, NoEventMask, &e);
        XFlush(display_);
    }

    // Events ---------------------------------------------------------------

    void gather()
    {
        // Never blocks: it handles what has arrived, then due timers, then a wake-up. Since every
        // waiting call runs it, selections are served and timers queued whichever call the caller
        // sits in.
        while (XPending(display_) > 0) {
            XEvent e {};
            XNextEvent(display_, &e);
            // The input method keeps the keys of a sequence it composes; their
            // releases go with them.
            if (XFilterEvent(&e, None)) {
                if (e.type == KeyPress) composingKeys_.insert(e.xkey.keycode);
                continue;
            }
            // erase tells whether the press was kept by the input method. Its release is then
            // swallowed as well, or the toolkit would see a key go up that never went down.
            if (e.type == KeyRelease && composingKeys_.erase(e.xkey.keycode)) continue;
            translate(e);
        }
        uint64_t now = x11NowMs();
        if (!outgoing_.empty()) dropStalledOutgoing(now);
        for (auto& t : timers_) {
            if (t.due > now) continue;
            // A late timer fires once and keeps its rhythm from now on.
            t.due += t.interval;
            // With an interval of 10 and a due time of 100, a look at 105 sets the next one to
            // 110. A look at 135 finds 110 passed too and sets 145, so missed firings do not pile
            // up.
            if (t.due <= now) t.due = now + t.interval;
            Event e;
            e.type = EventType::timer;
            e.timerId = t.id;
            e.time = uint32_t(now);
            queue_.push_back(std::move(e));
        }
        uint64_t count = 0;
        // Reading resets the counter to 0, so one event stands for however many wake() calls came
        // before.
        if (wakeFd_ >= 0 && read(wakeFd_, &count, sizeof count) == ssize_t(sizeof count) && count) {
            Event e;
            e.type = EventType::wake;
            e.time = uint32_t(now);
            queue_.push_back(std::move(e));
        }
    }

    // Keeps at most one expose event per window in the queue, at its first place in the order,
    // with its rectangle grown to cover the new area.
    void queueExpose(X11Window& w, const Rect& r)
    {
        for (auto& e : queue_) {
            if (e.type == EventType::expose && e.window == w.id) {
                e.rect = x11Union(e.rect, r);
                return;
            }
        }
        Event e;
        e.type = EventType::expose;
        e.window = w.id;
        e.rect = r;
        e.time = getTicks();
        queue_.push_back(std::move(e));
    }

    Event eventFor(X11Window& w, EventType type)
    {
        Event e;
        e.type = type;
        e.window = w.id;
        e.time = getTicks();
        return e;
    }

    // First come the events that need no toolkit window, or belong to clipWindow_ or a requestor;
    // the rest is looked up in byNative_ and dropped when the window is unknown.
    void translate(XEvent& xe)
    {
        if (xe.type == MappingNotify) {
            XRefreshKeyboardMapping(&xe.xmapping);
            return;
        }
        if (xkbEventBase_ >= 0 && xe.type == xkbEventBase_) {
            // XEvent and XkbEvent are both unions wide enough for any event, and Xkb's share one
            // type number; the kind inside tells a key map change apart.
            auto& xkb = reinterpret_cast<XkbEvent&>(xe);
            if (xkb.any.xkb_type == XkbMapNotify) XkbRefreshKeyboardMapping(&xkb.map);
            return;
        }
        if (xe.type == SelectionRequest) {
            serveSelection(xe.xselectionrequest);
            return;
        }
        if (xe.type == SelectionClear) {
            // Another program has taken the clipboard, so our copy of the text is no longer
            // needed.
            if (xe.xselectionclear.selection == atoms_[kX11AtomClipboard]) clipText_.clear();
            return;
        }
        // The requestors of INCR transfers are other programs' windows, which the lookup further
        // down would throw away.
        if (xe.type == PropertyNotify && stepOutgoing(xe.xproperty)) return;
        // Messages to the hidden window are a drop target's answers to our own drag.
        if (xe.type == ClientMessage && xe.xclient.window == clipWindow_) {
            translateDragOut(xe.xclient);
            return;
        }
        auto it = byNative_.find(xe.xany.window);
        if (it == byNative_.end()) return;
        X11Window& w = *it->second;
        switch (xe.type) {
        case Expose: {
            Rect r { xe.xexpose.x, xe.xexpose.y, xe.xexpose.width, xe.xexpose.height };
            // What we drew last is back at once; the owner may draw anew.
            pushComposited(w, r);
            queueExpose(w, r);
            break;
        }
        case ButtonPress:
        case ButtonRelease:
            if (xe.type == ButtonPress) noteUsed(w);
            translateButton(w, xe.xbutton);
            break;
        case MotionNotify: {
            Event e = eventFor(w, EventType::mouseMove);
            e.x = xe.xmotion.x;
            e.y = xe.xmotion.y;
            e.globalX = xe.xmotion.x_root;
            e.globalY = xe.xmotion.y_root;
            e.buttons = x11ButtonsFromState(xe.xmotion.state);
            e.modifiers = x11ModifiersFromState(xe.xmotion.state);
            // Only the latest position of a run of moves matters.
            if (!queue_.empty() && queue_.back().type == EventType::mouseMove && queue_.back().window == w.id
                && queue_.back().buttons == e.buttons && queue_.back().modifiers == e.modifiers)
                queue_.back() = std::move(e);
            else
                queue_.push_back(std::move(e));
            break;
        }
        case KeyPress:
        case KeyRelease:
            if (xe.type == KeyPress) noteUsed(w);
            translateKey(w, xe);
            break;
        case FocusIn:
        case FocusOut:
            // Grabs move the focus for a moment, and the pointer kinds follow the mouse alone.
            // Reporting them would make the toolkit think its window had lost the keyboard.
            if (xe.xfocus.mode == NotifyGrab || xe.xfocus.mode == NotifyUngrab || xe.xfocus.detail == NotifyPointer
                || xe.xfocus.detail == NotifyPointerRoot || xe.xfocus.detail == NotifyDetailNone)
                break;
            // Without this a key held while the focus goes would still count as down, and its next
            // press would be taken for a repeat.
            if (xe.type == FocusOut) keysDown_.clear(); // their releases go elsewhere
            if (w.inputContext) {
                if (xe.type == FocusIn)
                    XSetICFocus(w.inputContext);
                else
                    XUnsetICFocus(w.inputContext);
            }
            queue_.push_back(eventFor(w, xe.type == FocusIn ? EventType::focusIn : EventType::focusOut));
            break;
        case EnterNotify:
        case LeaveNotify: {
            // The pointer went into or came out of a window inside this one, so it has not left
            // this window's area.
            if (xe.xcrossing.detail == NotifyInferior) break;
            Event e = eventFor(w, xe.type == EnterNotify ? EventType::enter : EventType::leave);
            e.x = xe.xcrossing.x;
            e.y = xe.xcrossing.y;
            e.globalX = xe.xcrossing.x_root;
            e.globalY = xe.xcrossing.y_root;
            e.buttons = x11ButtonsFromState(xe.xcrossing.state);
            e.modifiers = x11ModifiersFromState(xe.xcrossing.state);
            queue_.push_back(std::move(e));
            break;
        }
        case ConfigureNotify:
            translateConfigure(w, xe.xconfigure);
            break;
        case MapNotify:
            // From here on the server accepts focus and grabs for the window, so the postponed
            // wishes are carried out now, each one once.
            w.mapped = true;
            if (w.grabWhenMapped) {
                w.grabWhenMapped = false;
                grabPointerNow(w);
            }
            if (w.keyboardWhenMapped) {
                w.keyboardWhenMapped = false;
                grabKeyboardNow(w);
            }
            if (w.focusWhenMapped) {
                w.focusWhenMapped = false;
                x11ErrorCode = 0;
                XSetInputFocus(display_, w.xwin, RevertToParent, CurrentTime);
                XSync(display_, False);
            }
            break;
        case UnmapNotify:
            w.mapped = false;
            break;
        case DestroyNotify:
            if (xe.xdestroywindow.window == w.xwin) {
                // The entry stays until destroyWindow is called, but find() no longer returns it
                // and no further requests are made on the dead X window.
                w.alive = false;
                dropSurface(w);
            }
            break;
        case PropertyNotify:
            if (xe.xproperty.atom == atoms_[kX11AtomNetWmState] || xe.xproperty.atom == atoms_[kX11AtomWmState]) {
                WindowState state = readState(w);
                // An unmapped window is believed only when it says minimized. Withdrawing a window
                // also clears these properties, and that would otherwise be reported as a change
                // to normal.
                if (state != w.state && (w.mapped || state == WindowState::minimized)) {
                    w.state = state;
                    Event e = eventFor(w, EventType::stateChanged);
                    e.state = state;
                    queue_.push_back(std::move(e));
                }
            }
            break;
        case ClientMessage:
            if (translateXdnd(w, xe.xclient)) break;
            if (xe.xclient.message_type == atoms_[kX11AtomWmProtocols] && xe.xclient.format == 32) {
                Atom protocol = Atom(xe.xclient.data.l[0]);
                if (protocol == atoms_[kX11AtomWmDeleteWindow]) {
                    queue_.push_back(eventFor(w, EventType::closeRequest));
                } else if (protocol == atoms_[kX11AtomNetWmPing]) {
                    // The answer is the same message sent back to the root window; it tells the
                    // window manager that the program still responds.
                    XEvent reply = xe;
                    reply.xclient.window = root_;
                    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
                }
            }
            break;
        default:
            break;
        }
    }

    // XDND ------------------------------------------------------------------

    bool translateXdnd(X11Window& w, const XClientMessageEvent& cm)
    {
        // Returns true when the message was an XDND one and is dealt with. False lets the caller
        // look at it as a window manager protocol.
        Atom type = cm.message_type;
        if (cm.format != 32) return false;
        ::Window source = ::Window(cm.data.l[0]);
        if (type == atoms_[kX11AtomXdndEnter]) {
            // The version sits in the top byte and bit 0 says that there are more than three
            // types: 0x05000001 is version 5 with a list to read from the source window.
            long version = (cm.data.l[1] >> 24) & 0xff;
            drag_ = X11Drag();
            // The new enter has already wiped the old drag. With the id left at 0 the later
            // messages of this source are swallowed below.
            if (version < 3) return true;
            drag_.id = nextDragId_++;
            drag_.source = source;
            drag_.window = w.id;
            drag_.xwin = w.xwin;
            drag_.version = std::min(version, kX11XdndVersion);
            if (cm.data.l[1] & 1) {
                drag_.types = readProperty32<Atom>(source, atoms_[kX11AtomXdndTypeList], XA_ATOM);
                if (drag_.types.size() > 64) drag_.types.resize(64);
            } else {
                for (int i = 2; i < 5; ++i)
                    if (cm.data.l[i]) drag_.types.push_back(Atom(cm.data.l[i]));
            }
            return true;
        }
        // Messages without a matching enter are taken as handled, so nothing else tries to
        // interpret them.
        if (!drag_.id || source != drag_.source) return type == atoms_[kX11AtomXdndPosition]
                || type == atoms_[kX11AtomXdndLeave] || type == atoms_[kX11AtomXdndDrop];
        if (type == atoms_[kX11AtomXdndPosition]) {
            // Both coordinates share one number, x in the upper 16 bits and y in the lower:
            // 0x01900064 is 400,100. They are screen coordinates, and the window's frame turns
            // them into its own.
            drag_.globalX = int32_t((cm.data.l[2] >> 16) & 0xffff);
            drag_.globalY = int32_t(cm.data.l[2] & 0xffff);
            drag_.x = drag_.globalX - w.frame.x;
            drag_.y = drag_.globalY - w.frame.y;
            drag_.time = Time(cm.data.l[3]);
            queue_.push_back(dragEvent(drag_.entered ? EventType::dragMove : EventType::dragEnter));
            drag_.entered = true;
            return true;
        }
        if (type == atoms_[kX11AtomXdndLeave]) {
            if (drag_.entered) queue_.push_back(dragEvent(EventType::dragLeave));
            drag_ = X11Drag();
            return true;
        }
        if (type == atoms_[kX11AtomXdndDrop]) {
            if (drag_.version >= 1) drag_.time = Time(cm.data.l[2]);
            // drag_ is kept after the drop so that its data can still be fetched; finishDrag ends
            // it.
            queue_.push_back(dragEvent(EventType::dragDrop));
            return true;
        }
        return false;
    }

    Event dragEvent(EventType type)
    {
        Event e;
        e.type = type;
        e.window = drag_.window;
        e.dragId = drag_.id;
        e.x = drag_.x;
        e.y = drag_.y;
        e.globalX = drag_.globalX;
        e.globalY = drag_.globalY;
        int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
        getPointer(x, y, buttons, modifiers);
        e.modifiers = modifiers;
        e.time = getTicks();
        return e;
    }

    bool dragOffers(Atom type) const
    {
        return std::find(drag_.types.begin(), drag_.types.end(), type) != drag_.types.end();
    }

    bool getDragItems(uint64_t dragId, std::vector<DragItem>& items) override
    {
        if (!dragId || dragId != drag_.id) return false;
        // Reading may wait for the source and runs once; later calls return the stored items or
        // the stored failure. It works from the first enter until finishDrag or a leave.
        if (!drag_.read) {
            drag_.read = true;
            drag_.readable = readDragItems(drag_.items);
            if (!drag_.readable) drag_.items.clear();
        }
        items = drag_.items;
        return drag_.readable;
    }

    bool readDragItems(std::vector<DragItem>& items)
    {
        Atom selection = atoms_[kX11AtomXdndSelection];
        std::string data;
        // The first kind on offer decides, files before UTF-8 text before Latin-1. When its
        // conversion fails the others are not tried.
        if (dragOffers(atoms_[kX11AtomUriList])) {
            return convertSelection(selection, atoms_[kX11AtomUriList], drag_.time, data, kMaxUriListBytes)
                && dragItemsFromUriList(data, items);
        }
        for (Atom utf8 : { atoms_[kX11AtomTextUtf8], atoms_[kX11AtomUtf8String] }) {
            if (!dragOffers(utf8)) continue;
            if (!convertSelection(selection, utf8, drag_.time, data, kMaxDragTextBytes)) return false;
            items.push_back({ DragItemKind::text, data });
            return true;
        }
        for (Atom latin1 : { atoms_[kX11AtomTextPlain], Atom(XA_STRING) }) {
            if (!dragOffers(latin1)) continue;
            if (!convertSelection(selection, latin1, drag_.time, data, kMaxDragTextBytes / 2))
                return false;
            std::string utf8;
            for (char c : data)
                x11AppendUtf8(utf8, uint8_t(c));
            items.push_back({ DragItemKind::text, utf8 });
            return true;
        }
        // Promised or unknown kinds have no counterpart here.
        return false;
    }

    void sendXdnd(::Window to, Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.display = display_;
        e.xclient.window = to;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        // The receiver names itself in the first word, by which the source matches the answer to
        // the window it is dragging over.
        e.xclient.data.l[0] = long(drag_.xwin);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        x11ErrorCode = 0;
        XSendEvent(display_, to, False, NoEventMask, &e);
        XFlush(display_);
    }

    void answerDrag(uint64_t dragId, bool accept) override
    {
        if (!dragId || dragId != drag_.id) return;
        // Bit 1: positions are wanted everywhere, not only outside a rectangle.
        sendXdnd(drag_.source, atoms_[kX11AtomXdndStatus], (accept ? 1 : 0) | 2, 0, 0,
            accept ? long(atoms_[kX11AtomXdndActionCopy]) : 0);
    }

    void finishDrag(uint64_t dragId, bool accepted) override
    {
        // A late call for an earlier drag is ignored. After a valid one the drag is forgotten, and
        // its items can no longer be read.
        if (!dragId || dragId != drag_.id) return;
        if (drag_.version >= 2)
            sendXdnd(drag_.source, atoms_[kX11AtomXdndFinished], accepted ? 1 : 0,
                accepted ? long(atoms_[kX11AtomXdndActionCopy]) : 0, 0, 0);
        drag_ = X11Drag();
    }

    // Drags to other programs (we are the XDND source) ------------------------

    bool beginDragOut(uint64_t /*window*/, const DragOffer& offer) override
    {
        // A drag still running is ended first, so its target gets a leave message. Success means
        // that the server confirms us as owner of the XDND selection, which receivers need to
        // fetch the data.
        endDragOut();
        if (offer.types.empty() || !offer.provide) return false;
        dragOut_ = X11DragOut();
        dragOut_.active = true;
        dragOut_.offer = offer;
        for (const std::string& type : offer.types)
            dragOut_.types.push_back(XInternAtom(display_, type.c_str(), False));
        // More than three kinds are read from the list on the source window.
        XChangeProperty(display_, clipWindow_, atoms_[kX11AtomXdndTypeList], XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(dragOut_.types.data()), int(dragOut_.types.size()));
        XSetSelectionOwner(display_, atoms_[kX11AtomXdndSelection], clipWindow_, CurrentTime);
        XFlush(display_);
        return XGetSelectionOwner(display_, atoms_[kX11AtomXdndSelection]) == clipWindow_;
    }

    DragOutState moveDragOut(int32_t globalX, int32_t globalY, int32_t /*modifiers*/) override
    {
        if (!dragOut_.active) return DragOutState::none;
        ::Window target = 0, to = 0;
        long version = 0;
        if (!xdndTargetAt(globalX, globalY, target, to, version)) target = 0;
        // Moving to another window sends a leave to the old one and an enter to the new one, which
        // starts with nothing accepted.
        if (target != dragOut_.target) {
            leaveDragOut();
            if (target) {
                dragOut_.target = target;
                dragOut_.to = to;
                dragOut_.version = version;
                // The enter message has room for three types; with four or more this bit sends the
                // receiver to the list on clipWindow_.
                long more = dragOut_.types.size() > 3 ? 1 : 0;
                auto type = [&](size_t i) { return i < dragOut_.types.size() ? long(dragOut_.types[i]) : 0L; };
                sendDragOut(atoms_[kX11AtomXdndEnter], (version << 24) | more, type(0), type(1), type(2));
            }
        }
        if (!dragOut_.target) return DragOutState::none;
        dragOut_.x = globalX;
        dragOut_.y = globalY;
        // One position at a time: the next goes once the last was answered.
        if (dragOut_.waiting)
            dragOut_.pending = true;
        else
            sendDragOutPosition();
        // The answer to an earlier position, as the one just sent has hardly been answered yet; a
        // new target reads as refused until it replies.
        return dragOut_.accepted ? DragOutState::accepted : DragOutState::refused;
    }

    // Tells the target, if there is one, and forgets what it said. The offer stays, so the drag
    // can go on over another window.
    void leaveDragOut() override
    {
        if (dragOut_.target) sendDragOut(atoms_[kX11AtomXdndLeave], 0, 0, 0, 0);
        dragOut_.target = 0;
        dragOut_.to = 0;
        dragOut_.version = 0;
        dragOut_.waiting = false;
        dragOut_.pending = false;
        dragOut_.accepted = false;
    }

    // Sends the drop and waits for the receiver to finish. One deadline covers both waits, and the
    // receiver's requests for the data are served meanwhile by gather().
    bool dropDragOut(int32_t timeoutMs) override
    {
        if (!dragOut_.active) return false;
        uint64_t deadline = x11NowMs() + uint64_t(std::max(timeoutMs, 0));
        // The receiver's say on the last position decides.
        while (dragOut_.target && (dragOut_.waiting || dragOut_.pending) && x11NowMs() < deadline)
            pumpDragOut(deadline);
        bool taken = false;
        if (dragOut_.target && dragOut_.accepted && !dragOut_.waiting) {
            sendDragOut(atoms_[kX11AtomXdndDrop], 0, long(CurrentTime), 0, 0);
            while (!dragOut_.finished && x11NowMs() < deadline)
                pumpDragOut(deadline);
            taken = dragOut_.finished && dragOut_.taken;
            if (!dragOut_.finished) leaveDragOut();
            // The target is cleared so that endDragOut does not send a leave message after the
            // drop.
            dragOut_.target = 0;
        }
        endDragOut();
        return taken;
    }

    void endDragOut() override
    {
        if (!dragOut_.active) return;
        leaveDragOut();
        XDeleteProperty(display_, clipWindow_, atoms_[kX11AtomXdndTypeList]);
        // Gives the selection back only while it is still ours; another program may have begun a
        // drag of its own. Resetting the struct then releases the offer.
        if (XGetSelectionOwner(display_, atoms_[kX11AtomXdndSelection]) == clipWindow_)
            XSetSelectionOwner(display_, atoms_[kX11AtomXdndSelection], None, CurrentTime);
        XFlush(display_);
        dragOut_ = X11DragOut();
    }

    // Takes the server's events (the receiver's answers, its requests for
    // the data) until one came or the deadline passed.
    void pumpDragOut(uint64_t deadline)
    {
        uint64_t now = x11NowMs();
        // Sleeps for at most 50 ms and just when nothing has arrived yet, so the loops in
        // dropDragOut check their conditions often.
        if (!XPending(display_) && now < deadline) {
            pollfd fd { ConnectionNumber(display_), POLLIN, 0 };
            poll(&fd, 1, int(std::min<uint64_t>(deadline - now, 50)));
        }
        gather();
    }

    // The window under the global point that takes drops (XdndAware of
    // version 3 or later), searched from the root down; where its messages
    // go (an XdndProxy that names itself) and the version we both speak.
    bool xdndTargetAt(int32_t x, int32_t y, ::Window& target, ::Window& to, long& version)
    {
        ::Window w = root_;
        for (int depth = 0; depth < 32; ++depth) {
            ::Window child = 0;
            int wx = 0, wy = 0;
            x11ErrorCode = 0;
            // Finds the child of `w` that holds the point. No child means that the bottom is
            // reached without a window that takes drops.
            if (!XTranslateCoordinates(display_, root_, w, x, y, &wx, &wy, &child) || !child) return false;
            w = child;
            std::vector<Atom> aware = readProperty32<Atom>(w, atoms_[kX11AtomXdndAware], XA_ATOM);
            if (aware.empty()) continue;
            if (long(aware[0]) < 3) return false;
            target = w;
            to = w;
            version = std::min(long(aware[0]), kX11XdndVersion);
            std::vector<::Window> proxy = readProperty32<::Window>(w, atoms_[kX11AtomXdndProxy], XA_WINDOW);
            if (!proxy.empty() && proxy[0]) {
                // A proxy must name itself in the same property. One that does not may be a
                // leftover of a program that has ended, and the messages then go to the window
                // directly.
                std::vector<::Window> self = readProperty32<::Window>(proxy[0], atoms_[kX11AtomXdndProxy], XA_WINDOW);
                if (!self.empty() && self[0] == proxy[0]) to = proxy[0];
            }
            return true;
        }
        return false;
    }

    void sendDragOut(Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.display = display_;
        // The message names the target even when it is delivered to its proxy, which can then tell
        // for whom it stands in.
        e.xclient.window = dragOut_.target;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(clipWindow_);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        x11ErrorCode = 0;
        XSendEvent(display_, dragOut_.to, False, NoEventMask, &e);
        XFlush(display_);
    }

    void sendDragOutPosition()
    {
        // Packs the place as translateXdnd unpacks it: 400,100 becomes 0x01900064. The masks keep
        // negative coordinates from spilling into the other half.
        long where = (long(dragOut_.x & 0xffff) << 16) | long(dragOut_.y & 0xffff);
        sendDragOut(atoms_[kX11AtomXdndPosition], 0, where, long(CurrentTime),
            dragOut_.version >= 2 ? long(atoms_[kX11AtomXdndActionCopy]) : 0);
        // The next position waits until translateDragOut sees the status for this one.
        dragOut_.waiting = true;
        dragOut_.pending = false;
    }

    // The receiver's status and finish messages.
    void translateDragOut(const XClientMessageEvent& cm)
    {
        // Answers from a window the pointer has already left name another target and are ignored.
        if (!dragOut_.active || cm.format != 32 || !dragOut_.target || ::Window(cm.data.l[0]) != dragOut_.target)
            return;
        if (cm.message_type == atoms_[kX11AtomXdndStatus]) {
            dragOut_.accepted = cm.data.l[1] & 1;
            dragOut_.waiting = false;
            // The pointer moved while the answer was under way, so its newest place goes out at
            // once.
            if (dragOut_.pending) sendDragOutPosition();
        } else if (cm.message_type == atoms_[kX11AtomXdndFinished]) {
            dragOut_.finished = true;
            // Before version 5 the finish tells nothing more than the status did.
            dragOut_.taken = dragOut_.version >= 5 ? bool(cm.data.l[1] & 1) : dragOut_.accepted;
        }
    }

    void translateButton(X11Window& w, const XButtonEvent& be)
    {
        int32_t modifiers = x11ModifiersFromState(be.state);
        int32_t buttons = x11ButtonsFromState(be.state);
        // X reports the wheel as buttons 4 to 7 with a press and a release for each notch. The
        // release is dropped, or a notch would count twice.
        if (be.button >= 4 && be.button <= 7) {
            if (be.type != ButtonPress) return;
            Event e = eventFor(w, EventType::wheel);
            e.x = be.x;
            e.y = be.y;
            e.globalX = be.x_root;
            e.globalY = be.y_root;
            e.buttons = buttons;
            e.modifiers = modifiers;
            // 4 up, 5 down, 6 left, 7 right; up and left count positive.
            e.axis = be.button <= 5 ? 1 : 2;
            e.distance = (be.button == 4 || be.button == 6) ? 1 : -1;
            queue_.push_back(std::move(e));
            return;
        }
        int32_t bit = buttonBit(int32_t(be.button));
        if (!bit) return;
        Event e = eventFor(w, be.type == ButtonPress ? EventType::mouseDown : EventType::mouseUp);
        e.x = be.x;
        e.y = be.y;
        e.globalX = be.x_root;
        e.globalY = be.y_root;
        e.button = int32_t(be.button);
        e.modifiers = modifiers;
        if (be.type == ButtonPress) {
            // The event's state lacks the button that just went down and still has the one that
            // went up, so the bit is added here and removed in the other branch.
            e.buttons = buttons | bit;
            // The server's times: clicks taken late from the queue still count apart.
            auto now = uint32_t(be.time);
            // The difference in unsigned 32-bit numbers holds even when the server's clock wraps.
            // Presses at 1000, 1300 and 1700 ms in one place count 1, 2 and 3; one at 2300 comes
            // 600 ms after the last and starts again at 1.
            bool again = lastClickWindow_ == w.id && lastClickButton_ == be.button
                && now - lastClickTime_ <= kX11DoubleClickMs && std::abs(be.x_root - lastClickX_) <= kX11DoubleClickSlop
                && std::abs(be.y_root - lastClickY_) <= kX11DoubleClickSlop;
            clickCount_ = again ? clickCount_ + 1 : 1;
            lastClickWindow_ = w.id;
            lastClickButton_ = be.button;
            lastClickTime_ = now;
            lastClickX_ = be.x_root;
            lastClickY_ = be.y_root;
            e.clickCount = clickCount_;
        } else {
            e.buttons = buttons & ~bit;
            // The release carries the count of its press, so a double click ends with a mouseUp of
            // count 2.
            e.clickCount = lastClickWindow_ == w.id && lastClickButton_ == be.button ? clickCount_ : 1;
        }
        queue_.push_back(std::move(e));
    }

    // The user's input method (XMODIFIERS), else Xlib's own, which composes
    // from the locale's Compose table. It is opened in a UTF-8 character
    // locale, switched only for the call, so that it composes any character.
    void openInputMethod()
    {
        // Copied because the string setlocale returns may change with the next call, and it is
        // needed to restore the locale at the end.
        std::string before = std::setlocale(LC_CTYPE, nullptr) ? std::setlocale(LC_CTYPE, nullptr) : "C";
        bool switched = false;
        const bool utf8 = before.find("UTF-8") != std::string::npos || before.find("utf8") != std::string::npos;
        if (!XSupportsLocale() || !utf8) {
            for (const char* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" })
                if (std::setlocale(LC_CTYPE, name)) {
                    switched = true;
                    break;
                }
        }
        if (XSupportsLocale()) {
            // The empty string makes Xlib read XMODIFIERS. When that input method cannot be
            // opened, "@im=none" chooses Xlib's built-in one.
            XSetLocaleModifiers("");
            inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
            if (!inputMethod_) {
                XSetLocaleModifiers("@im=none");
                inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
            }
        }
        if (switched) std::setlocale(LC_CTYPE, before.c_str());
    }

    // Without an input context the window still gets keys, through XLookupString, but dead keys do
    // not compose.
    void createInputContext(X11Window& w, long eventMask)
    {
        if (!inputMethod_) return;
        w.inputContext = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
            w.xwin, XNFocusWindow, w.xwin, nullptr);
        if (!w.inputContext) return;
        long wanted = 0;
        // XGetICValues returns null on success. The input method must see the events it asks for,
        // so those missing from the window's mask are added.
        if (!XGetICValues(w.inputContext, XNFilterEvents, &wanted, nullptr) && (wanted & ~eventMask))
            XSelectInput(display_, w.xwin, eventMask | wanted);
    }

    void translateKey(X11Window& w, XEvent& xe)
    {
        XKeyEvent& ke = xe.xkey;
        if (xe.type == KeyRelease && !detectableRepeat_ && XEventsQueued(display_, QueuedAfterReading)) {
            // Without detectable repeat X sends release and press pairs of one
            // time for a held key: the release is no release.
            XEvent next {};
            XPeekEvent(display_, &next);
            // Same time and same keycode mark the pair as one repeat. The release is dropped, and
            // the press that follows finds the key still in keysDown_ and becomes a repeat.
            if (next.type == KeyPress && next.xkey.time == ke.time && next.xkey.keycode == ke.keycode) return;
        }
        char bytes[64] = {};
        KeySym keysym = NoSymbol;
        int count = 0;
        std::string composed;
        if (w.inputContext && xe.type == KeyPress) {
            Status status = 0;
            // One byte less than the buffer is offered, so a zero always follows the text. The
            // status tells which results are valid: text, keysym, both or neither.
            count = Xutf8LookupString(w.inputContext, &ke, bytes, sizeof bytes - 1, &keysym, &status);
            if (status != XLookupChars && status != XLookupBoth) count = 0;
            if (status != XLookupKeySym && status != XLookupBoth) keysym = NoSymbol;
            composed.assign(bytes, size_t(std::max(count, 0)));
        } else {
            // Releases come this way too, since the input method's lookup is meant for presses
            // alone.
            count = XLookupString(&ke, bytes, sizeof bytes, &keysym, nullptr);
        }
        int32_t modifiers = x11ModifiersFromState(ke.state);
        Event e = eventFor(w, xe.type == KeyPress ? EventType::keyDown : EventType::keyUp);
        if (xe.type == KeyPress && keysym == NoSymbol && !composed.empty()) {
            // Text alone, as the input method composed it: the key is its first character.
            if (!(ke.state & ControlMask) && uint8_t(composed[0]) >= 0x20 && composed[0] != 0x7f) e.text = composed;
            uint32_t code = x11FirstCodePoint(composed);
            // Latin-1 characters are their own keysyms, and others get the Unicode form: é becomes
            // 0xe9 and the euro sign 0x010020ac.
            keysym = code >= 0x20 && code <= 0xff ? KeySym(code) : KeySym(0x01000000 | code);
        } else if (xe.type == KeyPress) {
            e.text = x11KeyText(keysym, bytes, count, ke.state);
        }
        int32_t own = x11ModifierOfKey(keysym);
        e.keysym = uint32_t(keysym);
        if (xe.type == KeyPress) {
            e.modifiers = modifiers | own;
            // A composed character comes without a key of its own (keycode 0) and is never held.
            e.repeat = ke.keycode != 0 && !keysDown_.emplace(ke.keycode, e.keysym).second;
        } else {
            // Shift let go first turns "A" into "a": the release names the key pressed.
            auto down = keysDown_.find(ke.keycode);
            if (down != keysDown_.end()) {
                e.keysym = down->second;
                keysDown_.erase(down);
            }
            // The state of a release still contains the released modifier itself, so its bit is
            // taken out.
            e.modifiers = modifiers & ~x11ModifierOfKey(KeySym(e.keysym));
        }
        e.x = ke.x;
        e.y = ke.y;
        e.globalX = ke.x_root;
        e.globalY = ke.y_root;
        if (w.kind == WindowKind::child || w.kind == WindowKind::panel) {
            // Numbers start at 1, so a nativeKey of 0 means a key that cannot go to the host. The
            // original event is kept for passKeyToHost, and past 32 the oldest is forgotten.
            e.nativeKey = ++keySerial_;
            w.recentKeys.emplace_back(e.nativeKey, ke);
            if (w.recentKeys.size() > 32) w.recentKeys.pop_front();
        }
        queue_.push_back(std::move(e));
    }

    // Tells changes made by the user or the window manager from the echo of our own requests; just
    // the former become configure events. After such a change the surface gets the new size.
    void translateConfigure(X11Window& w, const XConfigureEvent& ce)
    {
        Rect frame { ce.x, ce.y, ce.width, ce.height };
        // The event's own numbers first: translating asks for where the
        // window is now, which a later request of ours may have changed.
        // Our own request coming back is not reported, unless a frame not
        // asked for was reported before it: the window then ends as asked.
        auto ours = [&](const Rect& f, bool sizeOnly) {
            // A match also removes the older requests, which the server has passed by. After
            // requests A and B the event for A is dropped while B is still waiting, and the one
            // for B because it equals the current frame.
            for (auto it = w.requested.begin(); it != w.requested.end(); ++it)
                if (sizeOnly ? it->width == f.width && it->height == f.height : x11SameRect(*it, f)) {
                    w.requested.erase(w.requested.begin(), it + 1);
                    return !w.requested.empty() || x11SameRect(f, w.frame);
                }
            return false;
        };
        if (ours(frame, false)) return;
        bool framed = false;
        // A ConfigureNotify sent by the window manager already holds screen coordinates. One from
        // the server is relative to the parent, which may be the manager's frame, and is
        // translated.
        if (w.kind != WindowKind::child && !ce.send_event) {
            // Under a window manager the position is in the frame's terms.
            ::Window childReturn = 0;
            int gx = 0, gy = 0;
            x11ErrorCode = 0;
            if (XTranslateCoordinates(display_, w.xwin, root_, 0, 0, &gx, &gy, &childReturn)) {
                framed = gx != frame.x || gy != frame.y;
                frame.x = gx;
                frame.y = gy;
            }
        }
        // In a frame the place now may be a later request's already: the
        // size tells which request the event answers.
        if (ours(frame, framed)) return;
        if (x11SameRect(frame, w.frame)) return;
        w.frame = frame;
        if (frame.width != w.width || frame.height != w.height)
            makeSurface(w, x11ClampSize(frame.width), x11ClampSize(frame.height));
        Event e = eventFor(w, EventType::configure);
        e.rect = frame;
        queue_.push_back(std::move(e));
    }

    ::Display* display_ = nullptr;
    int screen_ = 0;
    ::Window root_ = 0;
    Atom atoms_[kX11AtomCount] = {};
    bool detectableRepeat_ = false;
    int wakeFd_ = -1;
    ::Window clipWindow_ = 0;
    // What setClipboardText stored, served while we own the clipboard and emptied when another
    // program takes it.
    std::string clipText_;
    std::vector<X11Outgoing> outgoing_; // INCR transfers of ours under way

    // Owns the windows and layers. It is ordered by id, so a walk meets them from oldest to
    // newest.
    std::map<uint64_t, std::unique_ptr<X11Window>> windows_;
    // Finds the toolkit window for an X event. It does not own its entries and has none for
    // layers; destroyWindow must remove an entry before the window object goes.
    std::unordered_map<::Window, X11Window*> byNative_;
    uint64_t nextWindowId_ = 1;
    // Translated events in the order they are to be handed out. Moves and exposures may be merged
    // into one that already waits.
    std::deque<Event> queue_;
    std::vector<X11Timer> timers_;
    uint32_t nextTimerId_ = 1;
    uint64_t keySerial_ = 0; // the last nativeKey given
    uint64_t lastUsedChild_ = 0; // the `child` last clicked or typed into
    uint64_t lastUsed_ = 0; // our window last clicked or typed into, pop-ups and overlays aside
    std::map<Cursor, ::Cursor> cursors_;
    std::unordered_map<unsigned, uint32_t> keysDown_; // keycode: keysym pressed
    std::unordered_set<unsigned> composingKeys_;      // pressed keys the input method kept
    XIM inputMethod_ = nullptr;
    int xkbEventBase_ = -1;

    // The last press, by which the next one is judged for a double click; translateButton sets all
    // of these together.
    uint64_t lastClickWindow_ = 0;
    unsigned lastClickButton_ = 0;
    uint32_t lastClickTime_ = 0;
    int32_t lastClickX_ = 0;
    int32_t lastClickY_ = 0;
    int32_t clickCount_ = 0;

    X11Drag drag_;
    // Starts at 1, since a drag id of 0 means that there is none.
    uint64_t nextDragId_ = 1;
    X11DragOut dragOut_;
    X11DragImage dragImage_;
};

} // namespace

// The backend takes over the connection and closes it in its destructor. Without a reachable X
// server the result is null, which callers have to check.
std::unique_ptr<Backend> createX11Backend(const char* displayName)
{
    ::Display* display = XOpenDisplay(displayName);
    if (!display) return nullptr;
    return std::make_unique<X11Backend>(display);
}


} // namespace platform::ui
