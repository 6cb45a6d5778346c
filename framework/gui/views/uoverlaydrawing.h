#pragma once
#include "framework/gui/views/uwindow.h"

#include <cstdint>
#include <vector>

class UTransparentWindow;
class UDrawPort;

// Paints feedback for a view and erases it again. Mode 0 paints into an
// overlay over the view's window, made on the first port request; modes 1
// to 3 invert in the view itself and erase by invalidating (1), redrawing
// (2) or inverting again (3). The dirty rectangle only grows between clears.
class UOverlayDrawing : public CmObject
{
    CM_DECLARE_IDENTITY(UOverlayDrawing, CmObject)
public:
    enum : int32_t {
        kOverlayWindow = 0,
        kInvertInvalidate = 1,
        kInvertRedraw = 2,
        kInvert = 3,
    };

    UOverlayDrawing() = default;
    explicit UOverlayDrawing(int32_t mode)
        : mode(mode)
    {
    }
    UOverlayDrawing(const UOverlayDrawing&) = delete;
    UOverlayDrawing& operator=(const UOverlayDrawing&) = delete;
    ~UOverlayDrawing() override;

    void useOverlayWindow() { mode = kOverlayWindow; }
    void setMode(int32_t m) { mode = m; }
    int32_t getMode() const { return mode; }
    void setOverlayWindow(UTransparentWindow* window);
    UTransparentWindow* getOverlayWindow() const { return overlayWindow; }
    // A new port that paints for the view in its coordinates; the caller deletes it. Null without a view.
    UDrawPort* getPort(UView* view);
    void addDirty(UDrawPort* port, const FTypes::Rect& r);
    void frameRect(UDrawPort* port, const FTypes::Rect& r);
    void drawMarker(UDrawPort* port, const FTypes::Rect& r);
    void drawLabel(UDrawPort* port, const char* text, const FTypes::Point& where);
    void eraseRect(const FTypes::Rect& r, UView* view, bool now);
    void clear(UView* view, bool now);
    const URect& getDirtyRect() const { return dirty; }

    // Forgets the overlay window when it goes.
    void update(CmObject* sender, int32_t message) override;
    UOverlayDrawing* clone() const override { return nullptr; }

private:
    int32_t mode = kOverlayWindow;
    UTransparentWindow* overlayWindow = nullptr;
    URect dirty;
};
