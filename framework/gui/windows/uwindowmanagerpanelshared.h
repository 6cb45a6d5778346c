#pragma once
#include <cstdint>
#include <vector>

class UMatrixView;

// What the organizer's list source and its panel share.
namespace windowmanagerpanel {
std::vector<int32_t> panelSelectedRows(UMatrixView* view);

} // namespace windowmanagerpanel
