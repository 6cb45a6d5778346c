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
