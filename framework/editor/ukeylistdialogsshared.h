#pragma once
#include <cstdint>

class UMatrixView;
class UScheme;

// What the key list and the command search share.
namespace keylistdialogs {
inline constexpr uint64_t kKeyTableStyle = 0x808001A;

int32_t keyListMetric(UScheme* scheme, int32_t index, int32_t fallback);

void keyListSetUpTable(UMatrixView* table, UScheme* scheme, int32_t rows);

} // namespace keylistdialogs
