#pragma once
#include <cstdint>

// What the progress dialogs share.
namespace progressdialog {
// The status line is shortened in the middle, so a long path keeps both ends.
inline constexpr int32_t kInfoTextStyle = 0x2001;

} // namespace progressdialog
