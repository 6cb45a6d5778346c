#pragma once
#include "framework/base/fstring.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/views/utransparentwindow.h"

#include <cstdint>

class GViewer;
class UDrawPort;

// What a viewer shows while something is dragged over it: a dotted outline
// where the dragged objects would land, a label saying what a drop would do
// and, when asked, the cross-hair. It draws on an overlay over the viewer's
// window, never on the viewer. The pack owns it. Main thread.
class GDragFeedback : public IDragFeedback
{
public:
    enum : uint32_t { kMoveCrossHair = 0x1 };

    GDragFeedback(GViewer* viewer, UDragPack* pack);
    GDragFeedback(const GDragFeedback&) = delete;
    GDragFeedback& operator=(const GDragFeedback&) = delete;

    void show(UDragPack* pack, UView* view) override;
    void hide(UDragPack* pack, UView* view) override;
    void move(UDragPack* pack, UView* view, const FTypes::Point& global) override;

    // The outline at the position; drawn when asked.
    virtual void drawFrame(UDragPack* pack, FTypes::Rect& out, bool draw);
    virtual void computePosition(UDragPack* pack, const FTypes::Point& global, UPoint& out);

    bool getLabelRect(FTypes::Rect& out);
    void drawLabel(UDragPack* pack, UView* view, bool draw);
    // A new port (the caller releases it) over the view, or over the viewer.
    UDrawPort* getOverlayPort(UView* view);
    void eraseOverlay(const FTypes::Rect& r, bool update, UView* view);

    const UPoint& getPosition() const { return position; }
    const UPoint& getGrabOffset() const { return grabOffset; }
    const URect& getDrawnArea() const { return drawnArea; }
    UTransparentWindow* getOverlayWindow() const { return overlay.getOverlayWindow(); }
    // Where no overlay window can show, the feedback draws straight into the
    // viewer (a mode of UOverlayDrawing other than its overlay window).
    void setOverlayMode(int32_t mode) { overlay.setMode(mode); }
    int32_t getOverlayMode() const { return overlay.getMode(); }

    GViewer* viewer;
    UPoint grabOffset;
    // The offset between the pressed point and the dragged items.
    UPoint extent;
    UPoint position;
    UPoint mouse;
    URect drawnArea;
    FString dropText;
    uint32_t feedbackFlags = 0;

private:
    void clipToVisible(URect& area);

    UOverlayDrawing overlay { UOverlayDrawing::kOverlayWindow };
};
