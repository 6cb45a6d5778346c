#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"

#include <cstdint>

class UTransparentWindow;
class UView;

// Which transparent overlay the rubber bands over a window draw on: the
// window's root view and the overlay. Neither is counted here; the bands
// hold the overlay's references. The records live in the bands' global list.
class TransWindowConnection : public CmObject
{
    CM_DECLARE_IDENTITY(TransWindowConnection, CmObject)
public:
    TransWindowConnection() = default;
    TransWindowConnection(UView* rootView, UTransparentWindow* overlay)
        : rootView(rootView)
        , overlay(overlay)
    {
    }
    TransWindowConnection(const TransWindowConnection&) = default;
    TransWindowConnection* clone() const override { return new TransWindowConnection(*this); }

    UView* rootView = nullptr;
    UTransparentWindow* overlay = nullptr;
};

// The feedback of a mouse drag over a view: a selection rectangle, a line
// from a start point, or a rectangle moved or resized by its edges, kept
// within limits. Its owner feeds it the mouse positions and reads the
// rectangle; the band draws on an overlay over the view's window, shared by
// every band over that window, so the view's pixels are never touched. The
// owner hides a drawn band before releasing it. Main thread.
class URubberBand : public CmObject
{
    CM_DECLARE_IDENTITY(URubberBand, CmObject)
public:
    enum : int16_t {
        kLine = 0x0001,
        kMove = 0x0002,
        kLeft = 0x0004,
        kRight = 0x0008,
        kTop = 0x0010,
        kBottom = 0x0020,
        kFlip = int16_t(0x8000),
        kSelection = kRight | kBottom | kFlip,
    };
    static constexpr int32_t kNoLimit = 2147483647;

    // The rectangle in the view's content coordinates; the point is where
    // the mouse grabbed it.
    URubberBand(UView* view, const FTypes::Rect& r, const FTypes::Point& p, int16_t mode);
    // A band over the whole desktop (every display), in global coordinates,
    // drawn on an overlay of its own in the current scheme's colours.
    URubberBand(const FTypes::Rect& r, const FTypes::Point& p, int16_t mode);
    URubberBand(const URubberBand&) = delete;
    URubberBand& operator=(const URubberBand&) = delete;
    ~URubberBand() override;
    URubberBand* clone() const override { return nullptr; }

    virtual void setLimits(const FTypes::Rect& r);
    virtual void setRect(const FTypes::Rect& r, const FTypes::Point& p, bool redraw);
    // Follows the mouse (the rectangle's coordinates).
    virtual void track(const FTypes::Point& p);
    virtual void draw();
    virtual void hide();
    // Answers the band's bottom edge.
    virtual int32_t getRect(FTypes::Rect& out) const
    {
        out = rect;
        return rect.bottom;
    }
    // Scrolling (a scroll value's change) makes the next drawing clear the whole overlay.
    void update(CmObject* sender, int32_t message) override;

    int16_t getMode() const { return mode; }
    bool isDrawn() const { return drawn; }
    UTransparentWindow* getOverlay() const { return overlay; }
    // The windows that have a band overlay now.
    static int32_t getConnectionCount();
    // The record of the window whose root view that is, or null.
    static TransWindowConnection* findConnection(const UView* rootView);

private:
    void watchScrollValues(bool state);
    // The band's rectangle and the area it may show in, in the overlay's coordinates.
    bool getOverlayRects(FTypes::Rect& band, FTypes::Rect& visible);

    UView* view = nullptr;
    URect rect;
    URect limits { -kNoLimit, -kNoLimit, kNoLimit, kNoLimit };
    UPoint grabOffset;
    UPoint lastPoint;
    int16_t mode = 0;
    UTransparentWindow* overlay = nullptr;
    bool needsClear = true;
    bool drawn = false;
};
