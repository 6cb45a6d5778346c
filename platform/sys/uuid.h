#pragma once
#include <cstdint>

namespace platform::sys {

// Fills 16 bytes with a new random (version 4) UUID; false when the system
// cannot supply random bytes.
bool generateUuid(uint8_t bytes[16]);

} // namespace platform::sys
