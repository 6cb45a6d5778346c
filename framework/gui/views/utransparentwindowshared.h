#pragma once
#include "framework/base/urect.h"

#include <cstdint>

class UDrawPort;

// What the transparent window and the overlay drawing share.
namespace transparentwindow {
// Maps a rectangle of a port's coordinates through its transform.
FTypes::Rect transparentMapped(UDrawPort* port, const FTypes::Rect& r);

} // namespace transparentwindow
