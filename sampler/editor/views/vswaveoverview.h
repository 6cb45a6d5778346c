#pragma once
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>

class AudioFile;
class IController;
class UValue;

// The strip over the wave and loop page's waveform: the whole sample from its
// peak file, the two loops, the sample start and end, and a box for the range
// the wave view shows. Dragging moves the box or its edges, zooms it
// (vertically past the strip) or draws a new range; the wheel scrolls and
// zooms. It talks to its page through the values "waveVisibleLeft",
// "waveVisibleRight" and "openContextMenu". Main thread.
class VsWaveOverview : public CControl, public IWavePageView
{
public:
    static constexpr int32_t kPeakHalf = 16384;

    VsWaveOverview(const URect& size, IController* page, CBitmap* background = nullptr);
    ~VsWaveOverview() override;
    VsWaveOverview(const VsWaveOverview&) = delete;
    VsWaveOverview& operator=(const VsWaveOverview&) = delete;

    // Holds a reference of each; peaks are fetched again when audio changes.
    virtual void setAudioFile(AudioFile* audio, AudioFile* reader);
    AudioFile* getAudioFile() const { return audio; }
    void setWaveAudio(AudioFile* a, AudioFile* r) override { setAudioFile(a, r); }
    void setWaveState(const WavePageState& state) override;

    void update(CmObject* sender, int32_t message) override;
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    bool onWheel(CDrawContext* context, const UPoint& where, float distance) override;
    bool onMouseEnter(const FTypes::Point&) override { return true; }
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;

    // What the page writes: the sample start and end, the loops (0 when a
    // loop is off) and the widest range a drag may zoom out to (0: none).
    void setZone(int32_t start, int32_t end)
    {
        zoneStart = start;
        zoneEnd = end;
    }
    void setLoops(int32_t start1, int32_t end1, int32_t start2, int32_t end2)
    {
        loopSpans[0] = start1;
        loopSpans[1] = start2;
        loopSpans[2] = end1;
        loopSpans[3] = end2;
    }
    void setMaximumSpan(int32_t frames) { maximumSpan = frames; }

    int32_t getVisibleLeft() const { return visibleLeft; }
    int32_t getVisibleRight() const { return visibleRight; }
    double getFramesPerColumn() const { return framesPerColumn; }
    int32_t getColumnCount() const { return columnCount; }
    bool hasPeaks() const { return peaksValid; }
    const uint8_t* getUpPeaks() const { return peaks; }
    const uint8_t* getDownPeaks() const { return peaks + kPeakHalf; }
    bool computePeaks();

    // Parts of the strip under a point of the view's own coordinates.
    enum Part : int32_t { kOutside = 0, kLeftHandle, kRightHandle, kInside };
    Part partAt(int32_t x) const;

private:
    int64_t frameCount() const;
    int32_t columnX(int64_t frame) const;
    void sendRange(int32_t left, int32_t right, int32_t oldLeft, int32_t oldRight);
    void dragHandle(CDrawContext* context, Part handle);
    void dragBox(CDrawContext* context, const UPoint& start, int32_t buttons);
    void dragNewRange(CDrawContext* context, const UPoint& start, int32_t buttons);

    double framesPerColumn = 1.0;
    AudioFile* audio = nullptr;
    AudioFile* reader = nullptr;
    uint8_t peaks[2 * kPeakHalf] = {};
    int32_t visibleLeft = 0;
    int32_t visibleRight = 0;
    int32_t zoneStart = 0;
    int32_t zoneEnd = 0;
    int32_t columnCount = 0;
    int32_t loopSpans[4] = {};
    int32_t maximumSpan = -1;
    UValue* leftValue = nullptr;
    UValue* rightValue = nullptr;
    IController* page;
    CColor backgroundColor { 0, 0, 0, 255 };
    CColor boxOuter { 0, 0, 255, 255 };
    CColor boxInner { 153, 193, 255, 255 };
    bool peaksValid = false;
};
