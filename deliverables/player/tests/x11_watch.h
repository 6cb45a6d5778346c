#pragma once

#include <X11/Xlib.h>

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

} // namespace x11watch
