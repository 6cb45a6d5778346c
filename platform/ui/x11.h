#pragma once
#include "platform/ui/ui.h"

#include <cstdint>
#include <memory>
#include <vector>

// The X11 backend: real windows on an X server through Xlib. One display per
// X screen, the default screen first; windows live on the default screen.
// A `child` window's frame is relative to the host window it is embedded in.
namespace platform::ui {

// Opens the display (null: $DISPLAY); null when it cannot be opened.
std::unique_ptr<Backend> createX11Backend(const char* displayName);

// The window's pixels as the server holds them, 0xAARRGGBB words, rows
// `width` words apart (alpha 0xFF unless the window has an alpha channel).
// False when the backend is not X11's or the window cannot be read.
bool readX11WindowPixels(
    Backend& backend, uint64_t window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);

} // namespace platform::ui
