/*
 * Runs real X conversations from a test's side: both classes open a display connection, create a
 * window and pull events through transferNextEvent, so no wait for an event is unbounded. The two
 * serving loops, serve and run, block their thread until a shared atomic stop flag is set, and
 * fill a result struct the caller passes in. Large data moves by a handshake on one window
 * property: the receiver deletes the property to ask for the next piece, the sender writes it, and
 * an empty write ends the transfer. The code keeps to that order on both the sending and the
 * receiving side.
 */
#pragma once
// Other programs for the X11 tests: second X clients of our own, each on a
// connection of its own (used from one thread at a time). TransferPeer owns
// CLIPBOARD with one kind and serves it in INCR pieces, or reads CLIPBOARD as
// another program does; DropPeer is a window that takes drops (XDND) and
// records what it got. Include after the test framework: Xlib's macros.
#include "platform/ui/ui.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui::x11peers {

// Taken from the steady clock, so a change of the system time can't stretch or cut short a wait.
// Only the difference between two calls means anything.
inline int64_t transferNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Asks for the window's place and size as the user's own, which a window
// manager keeps rather than choosing a place of its own.
inline void askUserPlace(::Display* display, ::Window window, const Rect& frame)
{
    XSizeHints hints {};
    hints.flags = USPosition | USSize;
    hints.x = frame.x;
    hints.y = frame.y;
    hints.width = frame.width;
    hints.height = frame.height;
    XSetWMNormalHints(display, window, &hints);
}

// Waits for the peer's next event, at most `ms`.
inline bool transferNextEvent(::Display* d, XEvent& e, int ms)
{
    // The deadline is fixed once, so a wakeup that brings no complete event uses up the same
    // budget instead of starting it anew.
    int64_t deadline = transferNowMs() + ms;
    // XPending has to come before the poll: it flushes requests still buffered and sees events
    // Xlib has already read off the socket. Polling first could sleep while an event sits in the
    // queue. An event that is ready is returned even with `ms` at 0.
    while (!XPending(d)) {
        int64_t left = deadline - transferNowMs();
        if (left <= 0) return false;
        pollfd fd { ConnectionNumber(d), POLLIN, 0 };
        poll(&fd, 1, int(left));
    }
    XNextEvent(d, &e);
    return true;
}

// A text of `size` bytes that shows where a piece went missing or doubled.
inline std::string transferText(size_t size)
{
    std::string text;
    text.reserve(size + 16);
    for (size_t line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line) + " \xC3\xA4\xE2\x9C\x93 of a long clipboard text\n";
    text.resize(size);
    return text;
}

// What the peer saw of one transfer.
struct TransferSeen
{
    // The serving side sets this when it announces the transfer, before any piece has gone out;
    // the reading side sets it once it has seen the announcement.
    bool incr = false;
    // Counts pieces with content, not the empty one that ends the transfer. Serving 10 bytes in
    // pieces of 4 sends 4, 4, 2 and 0 bytes and counts 3.
    int pieces = 0;
    // Filled by read() alone. Pieces are appended to it, so each read needs a fresh object.
    std::string value;
};

// The second client: owns CLIPBOARD with one target, or reads it from us.
class TransferPeer
{
public:
    TransferPeer()
    {
        display = XOpenDisplay(nullptr);
        // Without a display the object stays empty and `display` null. The other methods use the
        // connection unchecked, so they need it open.
        if (!display) return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        // Property events on our own window are what tells read() that the next piece has arrived.
        XSelectInput(display, window, PropertyChangeMask);
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        targets = XInternAtom(display, "TARGETS", False);
        incr = XInternAtom(display, "INCR", False);
        property = XInternAtom(display, "TRANSFER_PEER", False);
        XSync(display, False);
    }
    ~TransferPeer()
    {
        if (display) XCloseDisplay(display);
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    bool own()
    {
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        XSync(display, False);
        // Setting the owner brings no answer of its own, so the server is asked who holds the
        // selection now.
        return XGetSelectionOwner(display, clipboard) == window;
    }

    // Serves requests for the target with the value, in INCR pieces of
    // `piece` bytes, until `stop`; other targets are refused.
    void serve(Atom target, const std::string& value, size_t piece, std::atomic<bool>& stop, TransferSeen& seen)
    {
        ::Window requestor = 0;
        // State of the one transfer in progress; a `requestor` of 0 means none. A new request for
        // the target overwrites it, so transfers are served one at a time. `piece` must be above
        // 0, or the first write is already the empty one that ends the transfer.
        Atom requestorProperty = None;
        size_t sent = 0;
        bool ending = false;
        while (!stop) {
            XEvent e {};
            // The short wait bounds how long a set `stop` goes unnoticed while no events come.
            if (!transferNextEvent(display, e, 20)) continue;
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XSelectionEvent reply {};
                reply.type = SelectionNotify;
                reply.requestor = r.requestor;
                reply.selection = r.selection;
                reply.target = r.target;
                reply.time = r.time;
                // None is the refusal. It stays for targets matched by neither branch below, and
                // the reply is still sent, so the requestor needn't wait for its timeout.
                reply.property = None;
                if (r.target == targets) {
                    Atom list[] = { targets, target };
                    XChangeProperty(display, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list), 2);
                    reply.property = r.property;
                } else if (r.target == target) {
                    // Must come before the announcement and the reply: the requestor's first
                    // deletion is the signal to send, and it would be missed if it came before we
                    // listen. The mask is kept per client, so the requestor's own selection on its
                    // window is untouched.
                    XSelectInput(display, r.requestor, PropertyChangeMask);
                    // Xlib takes format 32 data as an array of long, whatever the size of long,
                    // hence the type.
                    long size = long(value.size());
                    XChangeProperty(display, r.requestor, r.property, incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
                    requestor = r.requestor;
                    requestorProperty = r.property;
                    sent = 0;
                    ending = false;
                    seen.incr = true;
                    reply.property = r.property;
                }
                XEvent out {};
                out.xselection = reply;
                XSendEvent(display, r.requestor, False, NoEventMask, &out);
                XFlush(display);
            } else if (e.type == PropertyNotify && e.xproperty.window == requestor
                && e.xproperty.atom == requestorProperty && e.xproperty.state == PropertyDelete) {
                // This deletion answers the empty write, so the requestor has seen the end and the
                // transfer is closed.
                if (ending) {
                    requestor = 0;
                    continue;
                }
                // Once all is sent this gives 0, and the empty write it leads to is the end mark.
                // An empty value therefore sends just that mark.
                size_t n = std::min(piece, value.size() - sent);
                XChangeProperty(display, requestor, requestorProperty, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data() + sent), int(n));
                XFlush(display);
                sent += n;
                if (n) ++seen.pieces;
                ending = n == 0;
            }
        }
    }

    // Reads CLIPBOARD as the target, taking INCR pieces as they come.
    bool read(Atom target, TransferSeen& seen)
    {
        // Clears what an earlier read may have left, so what is found later comes from this
        // request.
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        XEvent e {};
        for (;;) {
            if (!transferNextEvent(display, e, 5000)) return false;
            // Other events are dropped on purpose. Writing the INCR announcement raises a property
            // event too; left in the queue, it would pass for the first piece in the loop below,
            // which could then find the property empty and stop at once.
            if (e.type == SelectionNotify) break;
        }
        if (e.xselection.property == None) return false;
        auto take = [&](Atom& type, std::string& bytes) {
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            bytes.clear();
            // Passing True deletes the property once it is read to its end, and during INCR that
            // deletion asks the owner for the next piece. The length counts 4-byte units, so up to
            // 64 MiB fit; a larger property leaves `after` above 0 and counts as failed.
            bool ok = XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &type,
                          &format, &count, &after, &data)
                    == Success
                && after == 0;
            // Data in formats other than 8 bits leaves `bytes` empty while the call still
            // succeeds. That is the case for the INCR announcement, where only the type matters.
            if (ok && data && format == 8) bytes.assign(reinterpret_cast<char*>(data), count);
            if (data) XFree(data);
            return ok;
        };
        Atom type = None;
        std::string bytes;
        if (!take(type, bytes)) return false;
        if (type != incr) {
            seen.value = bytes;
            return true;
        }
        seen.incr = true;
        for (;;) {
            // The 5 seconds apply to each event, not to the whole transfer. On a timeout the
            // pieces so far stay in `seen.value`.
            if (!transferNextEvent(display, e, 5000)) return false;
            if (e.type != PropertyNotify || e.xproperty.atom != property || e.xproperty.state != PropertyNewValue)
                continue;
            if (!take(type, bytes)) return false;
            if (bytes.empty()) return true;
            ++seen.pieces;
            seen.value += bytes;
        }
    }

    ::Display* display = nullptr;
    ::Window window = 0;
    Atom clipboard = None;
    Atom targets = None;
    Atom incr = None;
    Atom property = None;
};

// Another program's window that takes drops (XDND version 5): it answers
// each position, reads the data at the drop (INCR pieces too) and records
// what it got.
class DropPeer
{
public:
    struct Seen
    {
        std::vector<std::string> types;
        int enters = 0;
        int positions = 0;
        int leaves = 0;
        int drops = 0;
        int lastX = -1;
        int lastY = -1;
        std::string data;
        bool readOk = false;
        // Counts the drags that ended here (a leave or a drop); the rest is
        // read once the receiver stopped.
        std::atomic<int> ended { 0 };
        // Counts the positions answered, for a drag that waits on them.
        std::atomic<int> answered { 0 };
    };

    DropPeer(const Rect& frame, bool accepts, long version = 5)
        : accepts(accepts)
    {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        XSetWindowAttributes attributes {};
        // Structure events bring the MapNotify awaited below; property events drive the INCR loop
        // in readData().
        attributes.event_mask = PropertyChangeMask | StructureNotifyMask;
        window = XCreateWindow(display, DefaultRootWindow(display), frame.x, frame.y, unsigned(frame.width),
            unsigned(frame.height), 0, CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
        // Announces the window as a drop target, with `version` as the protocol version. It is set
        // before mapping, so the window is never on screen without it.
        XChangeProperty(display, window, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&version), 1);
        askUserPlace(display, window, frame);
        XMapWindow(display, window);
        XEvent e {};
        // Waits until the window is mapped, so a test can drag onto it right away. After 3 seconds
        // without an event it goes on regardless.
        while (transferNextEvent(display, e, 3000) && e.type != MapNotify) {
        }
        XSync(display, False);
    }
    ~DropPeer()
    {
        if (display) XCloseDisplay(display);
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    std::string atomName(Atom a)
    {
        // Atom 0 is skipped because asking the server for its name is an X error, which by default
        // ends the process.
        char* name = a ? XGetAtomName(display, a) : nullptr;
        std::string text = name ? name : "";
        if (name) XFree(name);
        return text;
    }

    void send(::Window to, const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = to;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        // The first field names the sender, by which the drag source knows which target is
        // answering.
        e.xclient.data.l[0] = long(window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(display, to, False, NoEventMask, &e);
        XFlush(display);
    }

    // Reads the drag's data as the type, in INCR pieces when so sent.
    bool readData(Atom type, Time time, std::string& data)
    {
        Atom property = atom("DROP_PEER");
        // `time` is the stamp from the drop message, so the source can match the request to that
        // drop.
        XConvertSelection(display, atom("XdndSelection"), type, property, window, time);
        XFlush(display);
        XEvent e {};
        do {
            // Events other than the awaited ones are discarded here and in the loop below, drag
            // messages included, as run() is waiting for this call to return.
            if (!transferNextEvent(display, e, 5000)) return false;
        } while (e.type != SelectionNotify);
        if (e.xselection.property == None) return false;
        auto take = [&](Atom& got, std::string& bytes) {
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* raw = nullptr;
            bytes.clear();
            bool ok = XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &got,
                          &format, &count, &after, &raw)
                    == Success
                && after == 0;
            if (ok && raw && format == 8) bytes.assign(reinterpret_cast<char*>(raw), count);
            if (raw) XFree(raw);
            return ok;
        };
        Atom got = None;
        std::string bytes;
        if (!take(got, bytes)) return false;
        if (got != atom("INCR")) {
            data = bytes;
            return true;
        }
        // The announcement has now been read and deleted, which starts the pieces. If a later wait
        // fails, `data` keeps those received so far, so go by the return value.
        data.clear();
        for (;;) {
            if (!transferNextEvent(display, e, 5000)) return false;
            if (e.type != PropertyNotify || e.xproperty.atom != property || e.xproperty.state != PropertyNewValue)
                continue;
            if (!take(got, bytes)) return false;
            if (bytes.empty()) return true;
            data += bytes;
        }
    }

    void run(std::atomic<bool>& stop, Seen& seen)
    {
        ::Window source = 0;
        while (!stop) {
            XEvent e {};
            if (!transferNextEvent(display, e, 20) || e.type != ClientMessage) continue;
            const XClientMessageEvent& cm = e.xclient;
            const std::string type = atomName(cm.message_type);
            if (type == "XdndEnter") {
                ++seen.enters;
                source = ::Window(cm.data.l[0]);
                seen.types.clear();
                // Bit 0 says the source offers more than three types, which don't fit in the
                // message; the list is then read from a property on the source's window. It isn't
                // deleted, since it belongs to the source. Up to 64 entries are read.
                if (cm.data.l[1] & 1) {
                    Atom got = None;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* raw = nullptr;
                    if (XGetWindowProperty(display, source, atom("XdndTypeList"), 0, 64, False, XA_ATOM, &got,
                            &format, &count, &after, &raw)
                            == Success
                        && raw && format == 32)
                        for (unsigned long i = 0; i < count; ++i)
                            seen.types.push_back(atomName(Atom(reinterpret_cast<long*>(raw)[i])));
                    if (raw) XFree(raw);
                } else {
                    // Up to three types travel in the message itself; unused fields are 0.
                    for (int i = 2; i <= 4; ++i)
                        if (cm.data.l[i]) seen.types.push_back(atomName(Atom(cm.data.l[i])));
                }
            } else if (type == "XdndPosition") {
                ++seen.positions;
                // One field packs both root window coordinates, x in the upper 16 bits and y in
                // the lower: 0x0064012C gives x 100 and y 300.
                seen.lastX = int((cm.data.l[2] >> 16) & 0xffff);
                seen.lastY = int(cm.data.l[2] & 0xffff);
                // Bit 0 accepts the drop; bit 1 asks for further positions even inside the given
                // rectangle, which is empty here. A refusal is thus 2, so positions keep coming
                // and being counted, and it names no action.
                send(source, "XdndStatus", accepts ? 3 : 2, 0, 0, accepts ? long(atom("XdndActionCopy")) : 0);
                // Raised after the reply has been flushed, so whoever waits on the count knows the
                // answer is on its way.
                ++seen.answered;
            } else if (type == "XdndLeave") {
                ++seen.leaves;
                ++seen.ended;
            } else if (type == "XdndDrop") {
                ++seen.drops;
                seen.readOk = readData(atom("text/uri-list"), Time(cm.data.l[2]), seen.data);
                // Sent only after the data is read, because the source may let go of it once it
                // gets this message. A failed read reports 0 and no action.
                send(source, "XdndFinished", seen.readOk ? 1 : 0, seen.readOk ? long(atom("XdndActionCopy")) : 0, 0,
                    0);
                // Comes last, so a thread that sees the count rise finds the drop's data and
                // result already written.
                ++seen.ended;
            }
        }
    }

    ::Display* display = nullptr;
    ::Window window = 0;
    bool accepts = true;
};

} // namespace platform::ui::x11peers
