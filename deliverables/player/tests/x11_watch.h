#pragma once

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
