#pragma once
#include "framework/gui/draw/uphysicaldrawdevice.h"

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

// Draws into a surface that its owner hands over (a window's, for one draw)
// with the owner's drawing-state record, which the screen does not own. The
// screen saves the canvas's state on the way in and restores it on the way out.
class UScreen : public UPhysicalDrawDevice
{
public:
    // A screen without a canvas: draws nothing.
    explicit UScreen(CmObject* window);
    UScreen(CmObject* window, platform::gfx::Canvas* canvas, UDrawState* windowState);
    UScreen(const UScreen& other);
    ~UScreen() override;

    CmObject* getWindow() const { return owner; }

    CM_DECLARE_CLASS_UNREGISTERED(UScreen, UPhysicalDrawDevice)

private:
    bool ownsBase = false;
};
