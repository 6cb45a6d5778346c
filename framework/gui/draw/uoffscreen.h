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
    explicit UOffscreen(UBitmap* bitmap);
    // Shares the canvas and the state record of the other, which keeps them.
    UOffscreen(const UOffscreen& other);
    ~UOffscreen() override;

    const URect& getRect() const { return rect; }
    UBitmap* getBitmap() const { return bitmap; }
    bool isUsable() const { return context != nullptr; }
    // Moves no pixels; false without a screen.
    bool copyToScreen(UPhysicalDrawDevice* screen, const FTypes::Rect& r, bool flag);

    int32_t getLineClampMin() override { return -5; }
    int32_t getLineClampMax() override { return std::max(rect.right, rect.bottom) + 10; }

    CM_DECLARE_CLASS_UNREGISTERED(UOffscreen, UPhysicalDrawDevice)

private:
    URect rect;
    UBitmap* bitmap = nullptr;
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
