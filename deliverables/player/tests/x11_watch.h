#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace x11watch {

// The tests look at another program's windows, which may go away between a
// query and the next: a failed request then only makes the call report
// failure, instead of Xlib's default handler ending the test program.
inline int ignoreError(::Display*, XErrorEvent*)
{
    return 0;
}

inline ::Display* open()
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display)
        XSetErrorHandler(ignoreError);
    return display;
}

inline std::vector<::Window> childrenOf(::Display* display, ::Window w)
{
    ::Window rootReturn = 0, parent = 0;
    ::Window* list = nullptr;
    unsigned count = 0;
    std::vector<::Window> result;
    if (XQueryTree(display, w, &rootReturn, &parent, &list, &count) && list) {
        result.assign(list, list + count);
        XFree(list);
    }
    return result;
}

inline bool hasProperty(::Display* display, ::Window w, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 0, False,
                                          AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && type != None;
    if (data)
        XFree(data);
    return found;
}

// The window a window manager names as its own on the root (0 when none runs).
inline ::Window windowManagerCheck(::Display* display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window check = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
                           0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1 && format == 32)
        check = ::Window(*reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    XWindowAttributes attributes {};
    return check && XGetWindowAttributes(display, check, &attributes) ? check : 0;
}

// A client window inside a frame: the window marked with WM_STATE at or below it.
inline ::Window clientIn(::Display* display, ::Window frame, int depth = 0)
{
    if (hasProperty(display, frame, "WM_STATE"))
        return frame;
    if (depth >= 2)
        return 0;
    for (::Window c : childrenOf(display, frame))
        if (::Window client = clientIn(display, c, depth + 1))
            return client;
    return 0;
}

// The shown top-level windows as the programs made them, bottom to top: the
// clients in a window manager's frames, the windows it does not frame
// (menus, tags) as they are, none of the manager's own.
inline std::vector<::Window> topLevels(::Display* display)
{
    XSync(display, False);
    const ::Window check = windowManagerCheck(display);
    std::vector<::Window> result;
    for (::Window t : childrenOf(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes {};
        if (t == check || !XGetWindowAttributes(display, t, &attributes) || attributes.map_state != IsViewable)
            continue;
        const ::Window client = clientIn(display, t);
        result.push_back(client ? client : t);
    }
    return result;
}

// The child of the root that holds the window: its frame, under a window manager.
inline ::Window frameOf(::Display* display, ::Window w)
{
    for (int depth = 0; w && depth < 16; ++depth) {
        ::Window rootReturn = 0, parent = 0;
        ::Window* list = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, w, &rootReturn, &parent, &list, &count))
            return 0;
        if (list)
            XFree(list);
        if (parent == rootReturn)
            return w;
        w = parent;
    }
    return 0;
}

// The number of distinct colours among the pixels, counted up to `most`:
// the tests ask "one colour?" or "more than two?" of whole windows, many
// times a second, and need not sort half a million pixels for it.
inline size_t coloursUpTo(const std::vector<uint32_t>& pixels, size_t most)
{
    std::vector<uint32_t> seen;
    for (uint32_t p : pixels) {
        size_t i = 0;
        while (i < seen.size() && seen[i] != p)
            ++i;
        if (i == seen.size()) {
            seen.push_back(p);
            if (seen.size() >= most)
                break;
        }
    }
    return seen.size();
}

} // namespace x11watch
