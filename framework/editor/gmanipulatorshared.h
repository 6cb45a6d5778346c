#pragma once
#include <cstdint>

// What the select and size manipulators share.
namespace manipulator {
bool manipulatorUserCancelled();

} // namespace manipulator
