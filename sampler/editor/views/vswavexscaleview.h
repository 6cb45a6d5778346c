#pragma once
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <string>
#include <vector>

// The time ruler under the waveform of the wave and loop page: ticks and
// labels in seconds from the zone's sample start, over the range the wave
// view shows. The page writes its four fields and marks it dirty; it has no
// mouse handling.
class VsWaveXScaleView : public CControl, public IWavePageView
{
public:
    struct Tick
    {
        int32_t x;      // pixels from the view's left
        int32_t length; // pixels down from the top
        std::string label;
    };

    VsWaveXScaleView(const URect& size, CBitmap* background = nullptr);

    void draw(CDrawContext* context) override;
    void setWaveAudio(AudioFile*, AudioFile*) override {}
    void setWaveState(const WavePageState& state) override;

    void setVisibleRange(int32_t left, int32_t right)
    {
        visibleLeft = left;
        visibleRight = right;
    }
    void setZoneStart(int32_t frame) { zoneStart = frame; }
    void setSampleRate(float rate) { sampleRate = rate; }
    int32_t getVisibleLeft() const { return visibleLeft; }
    int32_t getVisibleRight() const { return visibleRight; }

    // The ticks of a ruler width pixels wide showing frames [left, right)
    // with time 0 at zoneStart: tenths of a second above 50 pixels per
    // second, else whole seconds, at least 15 pixels apart; then whole
    // seconds before the sample start.
    static std::vector<Tick> computeTicks(int32_t width, int32_t left, int32_t right, int32_t zoneStart, float rate);
    // Whole seconds as the ruler shows them: above a minute as minutes, an
    // acute accent and seconds.
    static std::string secondsLabel(int32_t seconds);
    // Where a tick's label of the text width is drawn: whole inside the ruler.
    URect labelRect(const Tick& tick, int32_t textWidth) const;

private:
    int32_t visibleLeft = 0;
    int32_t visibleRight = 0;
    int32_t zoneStart = 0;
    float sampleRate = 44100.0f;
    CColor backgroundColor { 0, 0, 0, 255 };
    CColor tickColor { 90, 197, 234, 255 };
};
