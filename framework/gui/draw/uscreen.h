#pragma once
#include "framework/gui/draw/uphysicaldrawdevice.h"

#include <algorithm>
#include <memory>

class UScreen;

class UScreen : public UPhysicalDrawDevice
{
public:
    enum : int32_t {
        kWindowScreenBegun = 0x5342,
        kWindowScreenEnded = 0x5345,
    };

    // A screen without a canvas: draws nothing.
    explicit UScreen(CmObject* window);
    // Adopts the canvas of a draw event, or, with `beginContext`, begins
    // drawing on the window's canvas outside one; no canvas draws nothing.
    UScreen(CmObject* window, platform::gfx::Canvas* canvas, UDrawState* windowState, bool beginContext = false);
    // Shares the canvas and the record; the screen copied ends them. A copy
    // is not its window's draw device.
    UScreen(const UScreen& other);
    ~UScreen() override;

    CmObject* getWindow() const { return owner; }
    bool hasBegunContext() const { return begunContext; }
    // Made by the window itself, not a copy.
    bool isWindowDevice() const { return windowDevice; }
    // The window's canvas goes away, or the window itself: the screen ends
    // its use of the canvas and draws nothing from now on.
    void detachWindow();

    // The event layer says when its idle pass runs.
    static void setIdlePass(bool running) { idlePass = running; }
    static bool isIdlePass() { return idlePass; }
    // Releases the screens begun during the idle pass.
    static void releaseIdleScreens();
    static int32_t getIdleScreenCount();
    // Paints the rectangle with the theme's dialog background of an active
    // window, opaque, within the screen's clip.
    static void eraseThemeBackground(UScreen* screen, const FTypes::Rect& r);
    // The flat theme's dialog background: the palette's "gray20".
    static UColor getThemeBackground();

    CM_DECLARE_CLASS_UNREGISTERED(UScreen, UPhysicalDrawDevice)

private:
    void endContext();
    void tellOwner(int32_t message);

    bool ownsBase = false;
    bool begunContext = false;
    bool windowDevice = false;
    static bool idlePass;
};
