#pragma once
#include "framework/gui/app/udocwindow.h"
#include "framework/gui/windows/gwindowsinformer.h"

#include <cstdint>
#include <vector>

class GWindowsBrowserView;

// The browser as an ordinary window that remembers its size and position.
class GWindowsBrowserWindow : public UDocWindow
{
    CM_DECLARE_CLASS(GWindowsBrowserWindow, UDocWindow)
public:
    GWindowsBrowserWindow();
    GWindowsBrowserWindow(const GWindowsBrowserWindow& other) = default;
    ~GWindowsBrowserWindow() override;

    void update(CmObject* sender, int32_t message) override;
    GWindowsBrowserView* getBrowserView() const;
};
