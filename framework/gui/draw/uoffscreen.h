#pragma once
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/draw/uscreen.h"

#include <algorithm>
#include <memory>

// Draws into a bitmap's memory in place: a device-independent bitmap's padded
// rows, or a plain bitmap's pixel memory. A bitmap the canvas cannot draw into
// gives an offscreen without a canvas, which draws nothing. When the offscreen
// goes, its bitmap is marked changed. Holds one reference to the bitmap. Main
// thread only.
class UOffscreen : public UPhysicalDrawDevice
{
public:
    // The notice the owner of a view offscreen gets when the last live one
    // goes: it forgets the offscreen as its draw device.
    enum : int32_t { kOwnerForgetDevice = 0x4F66 };

    explicit UOffscreen(UBitmap* bitmap);
    // A view offscreen: a rectangle of its owner, given in window
    // coordinates, without a canvas of its own. Counted while alive.
    UOffscreen(CmObject* owner, const FTypes::Rect& windowRect);
    // Shares the canvas and the state record of the other, which keeps them.
    UOffscreen(const UOffscreen& other);
    ~UOffscreen() override;

    const URect& getRect() const { return rect; }
    UBitmap* getBitmap() const { return bitmap; }
    // A canvas, and at most one view offscreen alive.
    bool isUsable() const { return liveViewOffscreens <= 1 && context != nullptr; }
    bool isViewOffscreen() const { return viewOffscreen; }
    static int32_t getLiveViewOffscreens() { return liveViewOffscreens; }
    // Moves no pixels; false without a screen.
    bool copyToScreen(UPhysicalDrawDevice* screen, const FTypes::Rect& r, bool flag);

    int32_t getLineClampMin() override { return -5; }
    int32_t getLineClampMax() override { return std::max(rect.right, rect.bottom) + 10; }

    CM_DECLARE_CLASS_UNREGISTERED(UOffscreen, UPhysicalDrawDevice)

private:
    URect rect;
    UBitmap* bitmap = nullptr;
    bool viewOffscreen = false;
    static int32_t liveViewOffscreens;
    // Set in the copy that made the canvas and the record, which ends them.
    std::unique_ptr<platform::gfx::Canvas> ownCanvas;
    std::unique_ptr<UDrawState> ownState;
};

// Draws into a window's surface, through the canvas the window hands over,
// with the window's drawing-state record, which the screen does not own. A
// screen either adopts the canvas of a draw event or begins drawing on it
// outside one; either way it saves the canvas's state on the way in and
// restores it on the way out. While it exists it is its window's draw
// device: the window hears of it through IScreenOwner when it answers that
// (window kinds override `update` for their own notices and would drop these),
// else through `update` with the two notices below, the first from the
// constructor, the second from the destructor.
// Screens begun while the event layer's idle pass runs are kept in one list
// until `releaseIdleScreens`, so that all immediate drawing of one window in
// one pass shares one screen. Main thread only.
class UScreen;

// A window keeps its live screens so that it can detach them before its
// canvas goes.
class IScreenOwner
{
public:
    virtual void screenBegun(UScreen* screen) = 0;
    virtual void screenEnded(UScreen* screen) = 0;

protected:
    ~IScreenOwner() = default;
};
