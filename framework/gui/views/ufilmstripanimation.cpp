/*
 * Steps through the frames of a film strip and draws the current one centred in the target.
 * Preparing picks the direction and first frame; each step then brings the index back into range,
 * refreshes the view and moves on, so between steps the index already points past the frame just
 * refreshed. Without a strip the interval is 1000 and nothing is drawn.
 */
#include "framework/gui/views/ufilmstripanimation.h"

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufilmstrip.h"

UFilmStripAnimation::UFilmStripAnimation()
    : UAnimation(nullptr, 1000)
{
}

UFilmStripAnimation::UFilmStripAnimation(CmObject* view, UFilmStrip* strip)
    : UAnimation(view, strip ? strip->getInterval() : 1000)
    , strip(strip)
    , frame(strip ? strip->getCurrentFrame() : 0)
{
    if (strip)
        strip->incRef();
}

UFilmStripAnimation::UFilmStripAnimation(const UFilmStripAnimation& other)
    : UAnimation(other)
    , strip(other.strip)
    , frame(other.frame)
    , running(other.running)
{
    if (strip)
        strip->incRef();
}

UFilmStripAnimation::~UFilmStripAnimation()
{
    if (strip)
        strip->release();
}

bool UFilmStripAnimation::prepare()
{
    int32_t n = strip ? strip->getFrameCount() : 1;
    if (direction() == kBackwards) {
        running = 32;
        frame = n - 1;
    } else {
        running = 16;
        frame = 0;
    }
    return true;
}

// With four frames back and forth, the index runs 0, 1, 2, 3; at 4 it turns round to 2 and runs
// down to 0; at -1 the pass is over. Without repeat bits that ends the animation before another
// refresh.
bool UFilmStripAnimation::step()
{
    if ((flags & kStopAtOnce) && stopRequested())
        return false;
    int32_t n = strip ? strip->getFrameCount() : 1;
    bool wrapped = false;
    if (running == 16 && frame >= n) {
        if (direction() == kBackAndForth) {
            running = 32;
            frame = n - 2;
        } else {
            frame = 0;
            wrapped = true;
        }
    } else if (running == 32 && frame < 0) {
        if (direction() == kBackAndForth) {
            running = 16;
            frame = 0;
        } else {
            frame = n - 1;
        }
        wrapped = true;
    }
    if (wrapped && (repeatBits() == 0 || stopRequested()))
        return false;
    refresh(view, true);
    frame += running == 16 ? 1 : -1;
    return true;
}

bool UFilmStripAnimation::draw(UDrawDevice* port, const URect&, const URect& dest)
{
    // Counting zero frames without a strip makes the range test fail, which also protects the use
    // of the strip below.
    int32_t n = strip ? strip->getFrameCount() : 0;
    if (frame < 0 || frame >= n)
        return false;
    if ((flags & kDrawNothing) || stopRequested())
        return true;
    URect r;
    strip->getRect(r);
    r.centerIn(dest);
    UFilmStrip::drawFrame(strip, port, UPoint(r.left, r.top), frame, (flags & kFrameMode100) ? 0x100 : UBitmap::kModeCopy);
    return true;
}
