#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"
#include "framework/gui/draw/udelegatedbitmap.h"

#include <cstdint>

class UDIBitmap;
class UDrawDevice;
class UFilmStrip;
class UTimer;
class UAnimatedBitmap;

// A picture that changes step by step on a timer: the view that owns it is
// redrawn on every step and gets "AnimationDone" (carrying the animation as
// "Animation") when a run ends by itself. Main thread only.
class UAnimation : public CmObject
{
public:
    enum : uint16_t {
        kRepeatMask = 0x000F,
        kDirectionMask = 0x00F0,
        kBackwards = 0x0020,
        kBackAndForth = 0x0030,
        kStopAtOnce = 0x0040,   // a stop request ends the run at the next step
        kFrameMode100 = 0x0100, // film-strip frames drawn with mode 0x100
        kDrawNothing = 0x0200,
        kStopRequested = 0x1000,
    };

    UAnimation(CmObject* view, int32_t interval);
    UAnimation(const UAnimation& other);
    ~UAnimation() override;

    // The built-in effects over an animated bitmap: "blend" (back and forth)
    // and "rotate"; none for other names or another kind of bitmap.
    static UAnimation* create(const char* name, CmObject* view, UBitmap* bitmap);

    // True when it drew or handled the drawing.
    virtual bool draw(UDrawDevice* /*port*/, const URect& /*source*/, const URect& /*dest*/) { return false; }
    // Resets the run; false refuses the start.
    virtual bool prepare() { return true; }
    // One step; false ends the run.
    virtual bool step() { return false; }

    int32_t receiveMessage(FMessage* message) override;

    void start();
    // Ends at once, without "AnimationDone".
    void stop();
    void requestStop() { flags |= kStopRequested; }
    // Invalidates a view; at once also redraws its window now.
    static void refresh(CmObject* view, bool atOnce);

    bool isRunning() const { return timer != nullptr; }
    uint16_t getFlags() const { return flags; }
    void setFlags(uint16_t value) { flags = value; }
    int32_t getInterval() const { return interval; }
    CmObject* getView() const { return view; }
    void setView(CmObject* value) { view = value; }
    UTimer* getTimer() const { return timer; }

    CM_DECLARE_IDENTITY(UAnimation, CmObject)

protected:
    uint16_t repeatBits() const { return flags & kRepeatMask; }
    uint16_t direction() const { return flags & kDirectionMask; }
    bool stopRequested() const { return (flags & kStopRequested) != 0; }

    int32_t interval;
    CmObject* view;
    UTimer* timer = nullptr;
    uint16_t flags = 0;
};

// Plays the frames of a film strip.
class UFilmStripAnimation : public UAnimation
{
public:
    UFilmStripAnimation();
    UFilmStripAnimation(CmObject* view, UFilmStrip* strip);
    UFilmStripAnimation(const UFilmStripAnimation& other);
    ~UFilmStripAnimation() override;

    bool draw(UDrawDevice* port, const URect& source, const URect& dest) override;
    bool prepare() override;
    bool step() override;

    int32_t getFrame() const { return frame; }
    UFilmStrip* getStrip() const { return strip; }

    CM_DECLARE_IDENTITY(UFilmStripAnimation, UAnimation)
    UFilmStripAnimation* clone() const override { return new UFilmStripAnimation(*this); }

private:
    UFilmStrip* strip = nullptr;
    int32_t frame = 0;
    uint8_t running = 16; // 16 forwards, 32 backwards
};

// Fades the animated bitmap's delegate out and in, in steps of 8.
class UBlendAnimation : public UAnimation
{
public:
    UBlendAnimation(CmObject* view, UAnimatedBitmap* bitmap);

    bool draw(UDrawDevice* port, const URect& source, const URect& dest) override;
    bool prepare() override;
    bool step() override;

    int32_t getAlpha() const { return alpha; }
    void setHoldTime(int32_t ms) { hold = ms; }

    CM_DECLARE_IDENTITY(UBlendAnimation, UAnimation)
    UBlendAnimation* clone() const override { return new UBlendAnimation(*this); }

private:
    UAnimatedBitmap* bitmap;
    int32_t alpha = 255;
    int32_t target = 255;
    int32_t hold = 0;
    uint32_t deadline = 0;
    int32_t state = 0; // 0 fading out, 1 holding out, 2 fading in, 3 holding in
};

// Turns the animated bitmap's delegate once around its centre, 0.1 radians a step.
class URotateAnimation : public UAnimation
{
public:
    URotateAnimation(CmObject* view, UAnimatedBitmap* bitmap);
    URotateAnimation(const URotateAnimation& other);
    ~URotateAnimation() override;

    bool draw(UDrawDevice* port, const URect& source, const URect& dest) override;
    bool prepare() override;
    bool step() override;

    float getAngle() const { return angle; }

    CM_DECLARE_IDENTITY(URotateAnimation, UAnimation)
    URotateAnimation* clone() const override { return new URotateAnimation(*this); }

private:
    UAnimatedBitmap* bitmap;
    UDIBitmap* captured = nullptr;
    UDIBitmap* rotated = nullptr;
    float angle = 0;
    bool capturedThisRun = false;
};

// The delegate drawn through an attached animation when the animation draws,
// else as itself. The animation is not held.
class UAnimatedBitmap : public UDelegatedBitmap
{
public:
    explicit UAnimatedBitmap(UBitmap* delegate)
        : UDelegatedBitmap(delegate)
    {
    }
    UAnimatedBitmap(const UAnimatedBitmap& other) = default;

    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    UAnimation* getAnimation() const { return animation; }
    void setAnimation(UAnimation* value) { animation = value; }

    CM_DECLARE_CLASS_UNREGISTERED(UAnimatedBitmap, UDelegatedBitmap)

    UAnimation* animation = nullptr;
};
