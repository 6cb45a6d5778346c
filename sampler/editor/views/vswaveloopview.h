#pragma once
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioFile;
class IController;
class UValue;

// The waveform editor of the wave and loop page: the current zone's sample in
// up to six lanes over the two loops, their cross-fades and the handle zones of
// the edited loop, with the Start, End and Range markers. It never changes the
// zone: every position goes out through eleven values of its page, and the
// view draws what the page echoes back. Main thread.
class VsWaveLoopView : public CControl, public IWavePageView
{
public:
    static constexpr int32_t kBufferFrames = 524288;
    static constexpr int32_t kMaxLanes = 6;
    // The bound values, in order.
    enum Bound : int32_t {
        kVisibleLeft = 0,
        kVisibleRight,
        kStartOffset,
        kEndOffset,
        kRangeStart,
        kStartLoop1,
        kEndLoop1,
        kFadeLoop1,
        kStartLoop2,
        kEndLoop2,
        kFadeLoop2,
        kBoundCount
    };
    enum Marker : int32_t { kMarkerStart = 0, kMarkerEnd = 1, kMarkerRange = 2 };
    enum Zone : int32_t { kZoneOutside = 0, kZoneStart, kZoneEnd, kZoneLoop };

    VsWaveLoopView(const URect& size, IController* page, CBitmap* background = nullptr);
    ~VsWaveLoopView() override;
    VsWaveLoopView(const VsWaveLoopView&) = delete;
    VsWaveLoopView& operator=(const VsWaveLoopView&) = delete;

    // Holds a reference of each; frames are read from the reader when given.
    virtual void setAudioFile(AudioFile* audio, AudioFile* reader);
    virtual void setEditedLoop(int32_t index) { editedLoop = index; }
    // -1 (or any index the audio does not have) shows every channel.
    void setChannel(int32_t index);
    void setSnapToZero(bool on) { snapToZero = on; }
    void setVerticalZoom(float zoom) { verticalZoom = zoom; }
    void setWaveAudio(AudioFile* a, AudioFile* r) override { setAudioFile(a, r); }
    void setWaveState(const WavePageState& state) override;

    void update(CmObject* sender, int32_t message) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    bool onWheel(CDrawContext* context, const UPoint& where, float distance) override;
    bool onMouseEnter(const FTypes::Point&) override { return true; }
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
    void getTooltip(FTypes::String& out, const FTypes::Point& p) override;

    // The nearest frame at a sign change of the shown samples (the later one
    // at equal distance), or the frame itself when snapping is off, outside
    // the cached range, on a zero sample or without a sign change.
    int32_t snapToZeroCrossing(int32_t frame, bool afterCrossing) const;
    void refreshSampleCache(int32_t first, int32_t end);
    // The label box of a marker in frame coordinates; false when the marker
    // is outside the shown range. With a context the marker is drawn too.
    bool markerLabelRect(int32_t frame, CRect& rect, CDrawContext* context, int32_t kind) const;
    // The zone of a frame against the edited loop, for a click or for hovering.
    Zone classify(int32_t frame, bool lowerHalf, bool forClick, int32_t buttons) const;
    // The tip's text: length, size, channels, rate and bits.
    std::string tipText() const;

    double getFramesPerPixel() const { return framesPerPixel; }
    int32_t getVisibleStart() const { return visibleStart; }
    int32_t getVisibleEnd() const { return visibleEnd; }
    int32_t getStartOffset() const { return startOffset; }
    int32_t getEndOffset() const { return endOffset; }
    int32_t getRangeMarker() const { return rangeMarker; }
    int32_t getLoopStart(int32_t n) const { return loops[n & 1][0]; }
    int32_t getLoopEnd(int32_t n) const { return loops[n & 1][1]; }
    int32_t getLoopFade(int32_t n) const { return loops[n & 1][2]; }
    int32_t getChannel() const { return channel; }
    int32_t getCacheLength() const { return cacheLength; }
    bool hasBuffers() const { return !buffers[0].empty(); }
    AudioFile* getAudioFile() const { return audio; }

private:
    void makeBuffers();
    void freeBuffers();
    int64_t totalFrames() const;
    bool hasAudio() const;
    UValue* loopValue(int32_t which) const; // 0 start, 1 end, 2 fade of the edited loop
    void sendValue(int32_t which, int32_t v);
    void drawGrid(CDrawContext* c, int32_t lanes);
    void drawLanes(CDrawContext* c, int32_t lanes);
    void dragMarker(CDrawContext* context, int32_t kind);
    void dragLoop(CDrawContext* context, const UPoint& local, int32_t buttons);
    void autoScroll(UPoint& point);
    int32_t pixelOf(int64_t frame) const;

    double framesPerPixel = 1.0;
    CRect trackRect;
    AudioFile* audio = nullptr;
    AudioFile* reader = nullptr;
    std::vector<float> buffers[kMaxLanes];
    float verticalZoom = 1.0f;
    int32_t visibleStart = 0;
    int32_t visibleEnd = 0;
    int32_t startOffset = 0;
    int32_t endOffset = 0;
    int32_t rangeMarker = 0;
    int32_t loops[2][3] = { { 0, -1, 0 }, { 0, -1, 0 } };
    int32_t channel = -1;
    int32_t editedLoop = 0;
    UValue* values[kBoundCount] = {};
    IController* page;
    bool snapToZero = true;
    // Between attached() and removed(): the buffers exist only then.
    bool onScreen = false;
    int32_t cacheLength = 0;
    int32_t cacheStart = 0;
    int32_t cacheEnd = 0;
    std::string tip;
};
