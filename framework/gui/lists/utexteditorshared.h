#pragma once
#include <cstdint>

// What the text editor's view and area share.
namespace texteditor {
inline constexpr int32_t kTextIBeamCursor = 2;

inline constexpr int32_t kTextLeftMargin = 3;

inline constexpr int32_t kTextTopMargin = 1;

} // namespace texteditor
