#pragma once
#include <cstdint>

class GWindowsBrowserView;
class UView;

// What the browser's view, window and dialog share.
namespace windowsbrowser {
inline constexpr const char* kBrowserGroup = "GWindowsBrowser";

int32_t browserMetric(UView* view, int32_t index, int32_t fallback);

// The browser view among the window's subviews.
GWindowsBrowserView* browserViewOf(const UView* window);

} // namespace windowsbrowser
