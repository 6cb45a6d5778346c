#pragma once
#include <cstdint>

class CView;
class UView;

// What the plug-in's views and frames share.
namespace cview {
CView* widgetOf(UView* view);

} // namespace cview
