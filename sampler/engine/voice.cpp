/*
 * Keeps a voice's left and right gains in step with its volume, pan, spread and velocity, and
 * tells the allocator when it ends. setPanMode only stores flags, which reach the gains at the
 * next updateGains.
 */
#include "sampler/engine/voice.h"

#include "sampler/engine/voicer.h"

#include <algorithm>

Voice::Voice(void* h, uint8_t c)
    : host(h)
    , program(c)
    , channel(c)
{
}

Voice::~Voice() = default;

void Voice::render(float**, float**, int32_t, int32_t) {}

void Voice::finish()
{
    state = kFinished;
    if (owner)
        owner->noteEnded(this);
}

void Voice::start(int32_t, double, int32_t)
{
    if (!panEnabled) return;
    if (randomPan) spreadNoise = panNoise.next();
    updateGains();
}

void Voice::setVolume(double v)
{
    volume = v;
    updateGains();
}

void Voice::setPan(double p)
{
    pan = p;
    updateGains();
}

void Voice::setPanSpread(double s)
{
    spread = s;
    if (panEnabled && randomPan) updateGains();
}

void Voice::setPanMode(bool enabled, bool byVelocity, bool random)
{
    panEnabled = enabled;
    scaleByVelocity = byVelocity;
    randomPan = random;
}

void Voice::updateGains()
{
    double p = pan;
    if (randomPan) p += 0.5 * spread * spreadNoise;
    // Without the clamp, pan 0.8 with spread and noise of 1 would give 1.3 and a negative left
    // gain.
    p = std::clamp(p, 0.0, 1.0);
    double g = scaleByVelocity ? volume * velocity : volume;
    gainLeft = g * (1.0 - p);
    gainRight = g * p;
}
