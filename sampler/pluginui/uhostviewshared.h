#pragma once
#include "framework/base/urect.h"

#include <cstdint>

struct ViewRect;

// What the host view and its draw context share.
namespace hostview {
URect hostRectOf(const ViewRect& r);

ViewRect hostViewRectOf(const FTypes::Rect& r);

} // namespace hostview
