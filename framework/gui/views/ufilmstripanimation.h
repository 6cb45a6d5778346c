/*
 * Declares an animation that shows a film strip frame by frame, with the strip shared by reference
 * count between copies.
 */
#pragma once
#include "framework/gui/views/uanimation.h"

#include <cstdint>

class UFilmStrip;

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
    // May be null; otherwise this object holds one reference.
    UFilmStrip* strip = nullptr;
    // Between steps it may lie just outside the strip, for instance at the frame count, until
    // step() corrects it.
    int32_t frame = 0;
    uint8_t running = 16; // 16 forwards, 32 backwards
};
