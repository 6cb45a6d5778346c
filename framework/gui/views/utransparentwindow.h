#pragma once
#include "framework/gui/views/uoverlaydrawing.h"
#include "framework/gui/views/uwindow.h"

#include <cstdint>
#include <vector>

class UDrawPort;

// A window without frame, clicks or activation whose pixels start fully
// transparent, kept over the content of another window: feedback drawn into
// it (bands, sprites, drag labels) shows above a view without touching the
// view's pixels. An overlay over a view follows the view's visible area;
// all overlays over the views of one window share one group with that
// window, made by the first and removed with the last. Main thread.
class UTransparentWindow : public UWindow
{
    CM_DECLARE_IDENTITY(UTransparentWindow, UWindow)
public:
    // A window over a screen rectangle, following no view; overlay 1 makes
    // it ignore clicks and never activate.
    UTransparentWindow(const FTypes::Rect& globalFrame, uint32_t style, int32_t overlay);
    // An overlay over the visible part of the view.
    UTransparentWindow(UView* view, uint32_t style);
    UTransparentWindow(const UTransparentWindow&) = delete;
    UTransparentWindow& operator=(const UTransparentWindow&) = delete;
    ~UTransparentWindow() override;

    bool createPlatformWindow() override;
    // An overlay attaches to the followed view's window first; it is not
    // activated and reads no stored state.
    bool show() override;
    bool drawBackground(const FTypes::Rect& r) override;
    // The followed view's frame changed (kLayoutChanged): the frame is checked now and once more later.
    void update(CmObject* sender, int32_t message) override;
    // "TransparentWindow needs size check".
    int32_t receiveMessage(FMessage* message) override;
    // Tries to attach again while the followed view was in no window.
    void onIdle(int64_t now) override;
    UTransparentWindow* clone() const override { return nullptr; }

    // Matches the frame to the followed view's visible area (global coordinates).
    virtual void updateFrame(bool inGroup);
    // Clears the rectangle (the port's coordinates) of the port's device to
    // full transparency.
    virtual void clearRect(UDrawPort* port, const FTypes::Rect& r);
    // Binds the overlay to the followed view's window; false while the view is in no window.
    virtual bool attachToView();

    UView* getFollowedView() const { return followedView; }
    bool isOverlay() const { return overlay != 0; }
    // The group the overlay belongs to; 0 before it attached.
    uint32_t getGroup() const { return group; }
    // The overlay group of a window and the number of overlays in it; 0 when none.
    static uint32_t getOverlayGroup(const UWindow* window);
    static int32_t getOverlayCount(const UWindow* window);
    // The window was minimized or restored: its overlays leave the screen
    // with it and come back with it, staying shown for the toolkit.
    static void followOwnerMinimized(const UWindow* window, bool minimized);
    // The shown overlays kept over the window, bottom first.
    static std::vector<UTransparentWindow*> getOverlaysOf(const UWindow* window);
    // Blends every shown overlay of the window over its pixels (0xAARRGGBB
    // premultiplied words, window coordinates, rows `stride` bytes apart):
    // how the layer shows where no compositor does it.
    static void compositeOverlays(const UWindow* window, uint8_t* pixels, int32_t width, int32_t height,
                                  int32_t stride);

private:
    void leaveGroup();
    void stopFollowing();

    UView* followedView = nullptr;
    int32_t overlay = 0;
    uint32_t group = 0;
    // The window whose group the overlay joined, and the scroll view it hears.
    UWindow* groupWindow = nullptr;
    UView* followedScrollView = nullptr;
    bool waitingForWindow = false;
};
