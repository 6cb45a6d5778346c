/*
 * Draws a time ruler whose zero is the zone's sample start. setWaveState copies the visible frame
 * range, the zone start and the sample rate into the view and marks it dirty; the next draw turns
 * them into ticks with computeTicks and places the labels with labelRect. computeTicks and
 * secondsLabel are static and use no view state. Tick positions count from the view's left edge,
 * so draw and labelRect add size.left.
 */
#include "sampler/editor/views/vswavexscaleview.h"

#include "framework/gui/draw/udrawdevice.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/pluginui/cdrawcontext.h"

#include <cmath>
#include <cstdio>

VsWaveXScaleView::VsWaveXScaleView(const URect& rect, CBitmap* background)
    : CControl(rect, nullptr, 0, background)
{
}

// 60 still reads "60", while 61 becomes minute 1 and second 1. The seconds are not padded: 125
// gives 2 and 5.
std::string VsWaveXScaleView::secondsLabel(int32_t seconds)
{
    char text[48];
    if (seconds <= 60)
        std::snprintf(text, sizeof text, "%d", int(seconds));
    else // the byte 0xB4 between minutes and seconds
        std::snprintf(text, sizeof text, "%d\xB4%d", int(seconds / 60), int(seconds % 60));
    return text;
}

std::vector<VsWaveXScaleView::Tick> VsWaveXScaleView::computeTicks(
    int32_t width, int32_t left, int32_t right, int32_t zoneStart, float rate)
{
    std::vector<Tick> ticks;
    // Widened before subtracting, so far-apart frame numbers cannot overflow 32 bits. The test
    // !(rate > 0) also turns away a NaN rate.
    const int64_t span = int64_t(right) - int64_t(left);
    if (span <= 0 || !(rate > 0) || width <= 0)
        return ticks;
    // Pixels per second: 441000 frames at 44100 Hz last 10 s, so a width of 500 gives 50, which
    // still counts as whole-second mode.
    const double pps = double(width) / double(float(span) / rate);
    if (!std::isfinite(pps) || pps <= 0)
        return ticks;
    // The pixel of time 0, negative when the sample start lies left of the view.
    const double origin = pps * (double(int64_t(zoneStart) - left) / rate);
    const bool fine = pps > 50;
    int32_t counter = fine ? -1 : 0;
    double t = 0.0;
    // A sample start far left of the view: begin at the last whole second
    // before the view rather than stepping through every tick off screen.
    if (origin < 0)
        t = std::floor(-origin / pps) - 1.0;
    // With 100 pixels per second, an origin of -250 gave floor(2.5) - 1 = 1 above; an origin of
    // -50 gave -1, which is raised to 0 here.
    if (t < 0)
        t = 0.0;
    int64_t lastX = -1000000000;
    char text[32];
    for (;;) {
        const double position = t * pps + origin;
        if (position > double(width) + 1.0)
            break;
        const int32_t x = int32_t(position);
        // The time and the counter advance before the tests below, so a skipped tick still moves
        // the loop on and counter 0 stays on whole seconds. The labels have to take this step back
        // out of t.
        if (fine) {
            t += 0.1;
            if (++counter == 10)
                counter = 0;
        } else {
            t += 1.0;
        }
        if (x < 0)
            continue;
        if (x > width)
            break;
        // At 10 pixels per second the ticks at 10 and 30 drop out, which leaves 0, 20 and 40 with
        // the labels 0, 2 and 4.
        if (x - lastX <= 14)
            continue;
        Tick tick { x, 2, "" };
        // For time 0, t is already 0.1 in fine mode and int(0.1 + 0.5) is 0; in whole-second mode
        // it is 1 and int(1 - 0.5) is 0. The half also absorbs the rounding error of adding 0.1
        // repeatedly.
        if (counter == 0) {
            tick.length = 5;
            if (fine) {
                std::snprintf(text, sizeof text, "%d", int(t + 0.5));
                tick.label = text;
            } else {
                tick.label = secondsLabel(int32_t(t - 0.5));
            }
        } else if (counter == 5) {
            tick.length = 4;
            if (pps > 10) {
                std::snprintf(text, sizeof text, "%.1f", t - 0.1);
                tick.label = text;
            }
        }
        ticks.push_back(tick);
        lastX = x;
    }
    // Whole seconds before the sample start, counted backwards from it.
    int64_t k = -1;
    // Jumps to the right edge when the sample start is beyond it: origin 700, width 500 and 50
    // pixels per second start at k = -4, pixel 500. The floor may land one tick too far right,
    // which the loop skips.
    if (origin > width)
        k = std::min<int64_t>(-1, -int64_t(std::floor((origin - width) / pps)));
    for (;; --k) {
        const double position = double(k) * pps + origin;
        if (position < 0)
            break;
        const int32_t x = int32_t(position);
        if (x > width)
            continue;
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(k));
        ticks.push_back({ x, 5, text });
    }
    return ticks;
}

void VsWaveXScaleView::draw(CDrawContext* c)
{
    if (background)
        background->draw(c, size);
    else {
        c->setFillColor(backgroundColor);
        c->fillRect(size);
    }
    // Cleared before the early return, so a ruler without ticks does not stay dirty.
    setDirty(false);
    const std::vector<Tick> ticks =
        computeTicks(size.getWidth(), visibleLeft, visibleRight, zoneStart, sampleRate);
    if (ticks.empty())
        return;
    c->setFrameColor(tickColor);
    c->setFontColor(tickColor);
    c->setFont(12);
    for (const Tick& tick : ticks) {
        const int32_t x = size.left + tick.x;
        c->moveTo(UPoint(x, size.top));
        c->lineTo(UPoint(x, size.top + tick.length));
        if (!tick.label.empty())
            c->drawString(tick.label.c_str(),
                          labelRect(tick, c->device ? c->device->getStringWidth(tick.label.c_str()) : 0), 0, 0);
    }
}

// Centred under its tick, but moved in whole where the ruler's end would cut it:
// the time 0 at the left edge reads "0", not half of it.
URect VsWaveXScaleView::labelRect(const Tick& tick, int32_t textWidth) const
{
    const int32_t x = size.left + tick.x;
    // Half the text width rounded up, plus 2 pixels: a 13-pixel text gives 9. At the left edge the
    // box from -9 to 9 becomes 0 to 18.
    const int32_t half = (textWidth + 1) / 2 + 2;
    int32_t left = x - half, right = x + half;
    if (left < size.left) {
        right += size.left - left;
        left = size.left;
    } else if (right > size.right) {
        left -= right - size.right;
        right = size.right;
    }
    return URect(left, size.top + 6, right, size.bottom);
}

void VsWaveXScaleView::setWaveState(const WavePageState& state)
{
    setVisibleRange(state.visibleLeft, state.visibleRight);
    zoneStart = state.zoneStart;
    sampleRate = state.sampleRate;
    editorviews::markDirty(this);
}
