#pragma once
#include "framework/core/funknown.h"
#include "framework/gui/views/uwindow.h"

#include <cstdint>
#include <vector>

class CmContainer;
class IController;
class UDataPackage;
class UValue;

// One kind of top-level window: a list of windows, the front one first. It
// only keeps the list; the controller orders, shows and highlights the
// windows of the windowing layer. The windows stay roots of their own trees.
class UWindowPlane : public UView
{
public:
    UWindowPlane() = default;
    explicit UWindowPlane(const FTypes::Rect& frame);
    // The copy starts with no windows: it holds none of them.
    UWindowPlane(const UWindowPlane& other);

    // Windows only; the window goes to the front.
    bool addView(UView* window) override;
    bool removeView(UView* window) override;
    bool moveToTop(UView* window) override;
    bool moveToBottom(UView* window) override;

    bool containsWindow(const UWindow* window) const;
    UWindow* getFrontWindow() const { return windows.empty() ? nullptr : windows.front(); }
    UWindow* getBackWindow() const { return windows.empty() ? nullptr : windows.back(); }
    const std::vector<UWindow*>& getWindows() const { return windows; }
    int32_t countWindows() const { return int32_t(windows.size()); }

    CM_DECLARE_CLASS(UWindowPlane, UView)

private:
    std::vector<UWindow*> windows;
};
