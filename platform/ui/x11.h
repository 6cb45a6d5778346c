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

} // namespace platform::ui
