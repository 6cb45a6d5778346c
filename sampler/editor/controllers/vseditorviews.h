#pragma once
#include "framework/base/urect.h"
#include "sampler/browserbase/vskeypitch.h"
#include "sampler/pluginui/cdrawcontext.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <vector>

class AudioFile;
class BriselEditor;
class CControl;
class IKeyboardPlayer;
class CControlListener;
class IController;
class MultiPointEnvelope;
class StepEnvelope;
class UBitmapCollection;
class VstPath;
class VstSampler;
class VstSamplerPatch;
class XFadeEnvelope;

// The editor's custom views (envelope editors, the scroll-and-zoom bar) live
// in a layer above the pages. The pages make them by name through the makers
// that layer installs, and talk to them through the faces below.

// Offset and zoom, each 0..1: what the envelope editor scrolls and zooms
// through. The context is not used.
class IOffsetZoomControl
{
public:
    virtual ~IOffsetZoomControl() = default;
    virtual float getOffset() = 0;
    // Redraws when the offset changes; tells the listener in every case.
    virtual void setOffset(float value, CDrawContext* context) = 0;
    virtual float getZoom() = 0;
    virtual void setZoom(float value, CDrawContext* context) = 0;
    // The zoom without telling the listener.
    virtual void updateZoom(float value) = 0;
    virtual void setColors(const CColor& thumb, const CColor& handle) = 0;
};

// Peaks of a sample, one pair of bytes per run of frames: the largest
// negative and positive excursion, 0..255 each.
class IWavePeakSource
{
public:
    virtual ~IWavePeakSource() = default;
    virtual bool isValid() const = 0;
    virtual int32_t getPeakCount() const = 0;
    virtual const uint8_t* getMinPeaks() const = 0;
    virtual const uint8_t* getMaxPeaks() const = 0;
    virtual double getFramesPerPeak() const = 0;
    virtual float getSampleRate() const = 0;
};

// A peak source that reads one channel of a file through the audio file's
// peak cache (the editor views' WavePeakCache); the sound page draws its
// zone's waveform from one.
class IWavePeakCache : public IWavePeakSource
{
public:
    // False, and not valid, when the file has no peaks to give.
    virtual bool loadFile(const VstPath* path, int32_t channel, int32_t framesPerColumn) = 0;
    virtual void clear() = 0;
};

// What the sound page asks of its two-envelope editor.
class IEnvelopeEditorView
{
public:
    // What the editor leaves for its listener while it tells of a change.
    enum ChangeKind : int32_t {
        kChangeGeneral = 0,
        kChangeDragBegins = 1,
        kChangeLoopStart = 2,
        kChangeLoopEnd = 3,
        kChangeCurve = 4,
        kChangeTime1 = 5,
        kChangeTime2 = 6,
        kChangeTimeLast = 7,
        kChangeSustainLevel = 8,
    };

    virtual ~IEnvelopeEditorView() = default;
    virtual void setEnvelopeAt(int32_t index, MultiPointEnvelope* envelope) = 0;
    virtual void selectEnvelope(int32_t index) = 0;
    virtual int32_t getSelectedEnvelope() const = 0;
    virtual MultiPointEnvelope* getEditedEnvelope() const = 0;
    virtual int32_t getChangeKind() const = 0;
    // Set before the last notice of a click gesture; the listener clears it.
    virtual bool getGestureEnd() const = 0;
    virtual void clearGestureEnd() = 0;
    virtual void setZoomControl(IOffsetZoomControl* control) = 0;
    virtual void setEditorZoom(double zoom) = 0;
    virtual void setEditorScroll(double scroll) = 0;
    virtual double getEditorScale() = 0;
    virtual int32_t getEditorPointCount() = 0;
    virtual void fillPoints(int32_t count) = 0;
    virtual void setGridDenominator(int32_t division) = 0;
    virtual int32_t getGridDenominator() const = 0;
    virtual void setTimeEditMode(int32_t mode) = 0;
    virtual int32_t getTimeEditMode() const = 0;
    virtual void setWaveSource(IWavePeakSource* source) = 0;
    // Phase colours on: attack and release in toolsBack, decay and the loop
    // bar in hilite, handle text tools, handle fill toolsBack, no shadow.
    virtual void setSkinColors(const CColor& tools, const CColor& toolsBack, const CColor& hilite) = 0;
};

// What the sound page asks of its step envelope editor.
class IStepEditorView
{
public:
    virtual ~IStepEditorView() = default;
    virtual void setStepEnvelope(StepEnvelope* envelope) = 0;
    virtual void setSnap(bool snap) = 0;
    virtual bool getSnap() const = 0;
    virtual void setColors(const CColor& grid, const CColor& bars) = 0;
};

// What the wave page hands its waveform views (the wave and loop view, the
// time ruler, the overview strip); each takes what it draws.
struct WavePageState
{
    int32_t visibleLeft = 0;
    int32_t visibleRight = 0;
    int32_t zoneStart = 0;
    int32_t zoneEnd = 0;
    // 0 for a loop that is off.
    int32_t loopStart[2] = { 0, 0 };
    int32_t loopEnd[2] = { 0, 0 };
    int32_t editedLoop = 0;
    int32_t channel = -1;
    int32_t maximumSpan = 0;
    float sampleRate = 44100.0f;
    float verticalZoom = 1.0f;
    bool snapToZero = true;
};

class IWavePageView
{
public:
    virtual ~IWavePageView() = default;
    // The zone's audio and a reader on the same file; either may be null.
    virtual void setWaveAudio(AudioFile* audio, AudioFile* reader) = 0;
    virtual void setWaveState(const WavePageState& state) = 0;
};

// What the list page asks of its program and sample list: the vertical
// offset and zoom (0..1 each) it shares with the page's navigation, the part
// of the rows in view, and scrolling a program into view.
class IListPageView
{
public:
    virtual ~IListPageView() = default;
    virtual void setListNavigation(double offset, double zoom) = 0;
    virtual double visibleFraction() const = 0;
    virtual void scrollToProgram(VstSamplerPatch* patch) = 0;
    virtual double getListOffset() const = 0;
    virtual double getListZoom() const = 0;
};

// What a maker gets: the skin node's rectangle, the listener and tag, the
// construction options and the model the view edits (one of the three).
struct EditorViewRequest
{
    URect rect;
    CControlListener* listener = nullptr;
    int32_t tag = 0;
    int32_t options = 0;
    MultiPointEnvelope* envelope = nullptr;
    StepEnvelope* steps = nullptr;
    XFadeEnvelope* curve = nullptr;
    // The skin's "scrollbar" collection, when it has one.
    UBitmapCollection* bitmaps = nullptr;
    // The page whose values the view binds by name.
    IController* page = nullptr;
    // The instrument whose programs the view lists.
    VstSampler* sampler = nullptr;
    // The editor the view belongs to: the keyboard's player, the sampler,
    // the clipboard of undo copies, the menus and the change notices.
    BriselEditor* editor = nullptr;
};

// The on-screen keyboard as the editor feeds it: held keys, the played
// key, key marks and the bars of key groups, and the key-zone view's scroll.
class KeyboardViewBase : public CControl
{
public:
    KeyboardViewBase(const URect& size, IKeyboardPlayer* player)
        : CControl(size, nullptr, 0, nullptr)
        , player(player)
    {
    }

    virtual void noteOnOff(int32_t key, bool on) = 0;
    virtual void allNotesOff() = 0;
    virtual int32_t getPlayedKey() { return -1; }
    virtual void setPlayedKey(int32_t key) { (void)key; }
    virtual void setPlayedVelocity(int32_t velocity) { (void)velocity; }
    virtual void clearKeyGroups() {}
    virtual void setKeyGroup(int32_t key, int64_t group)
    {
        (void)key;
        (void)group;
    }
    virtual void clearKeyMarks() {}
    virtual void setKeyMark(int32_t key, int8_t mark)
    {
        (void)key;
        (void)mark;
    }
    virtual void getNavigation(NavigationState& state) { (void)state; }
    virtual void setNavigation(const NavigationState& state) { (void)state; }
    virtual void setUsedKeyColours(const CColor& first, const CColor& second)
    {
        (void)first;
        (void)second;
    }

    IKeyboardPlayer* getPlayer() const { return player; }

protected:
    IKeyboardPlayer* player;
};

// What the key-zone page asks of its view ("keyzones", "macroKeyzones").
class IKeyZonesView
{
public:
    virtual ~IKeyZonesView() = default;
    virtual void setNavigation(const NavigationState& state) = 0;
    virtual void getNavigation(NavigationState& state) const = 0;
    // Zone dragging and the hover cursor off.
    virtual void setLocked(bool on) = 0;
    virtual void setPatternFill(bool on) = 0;
    virtual bool getPatternFill() const = 0;
    virtual void redrawZones() = 0;
    // Scrolls to the zone, or to the patch's zones without one; false when
    // the zone is not in the patch's tree.
    virtual bool scrollToShow(VstSamplerPatch* patch, VstSample* zone) = 0;
    virtual void moveSelectedZones(VstSamplerPatch* patch, int32_t keyDelta, int32_t velocityDelta,
                                   bool transposeRoot) = 0;
    virtual void moveSelectedEdges(VstSamplerPatch* patch, int32_t lowKey, int32_t highKey, int32_t lowVelocity,
                                   int32_t highVelocity) = 0;
    // One scroll step as the wheel gives it; no modifiers are read.
    virtual bool wheelStep(const UPoint& where, float distance) = 0;
};

// What the editor asks of its track ball: x and y, 0..1 each.
class ITrackBallView
{
public:
    virtual ~ITrackBallView() = default;
    virtual double getBallX() const = 0;
    virtual double getBallY() const = 0;
    // Moves the ball without telling the listener.
    virtual void setBallPosition(double x, double y) = 0;
    // The skin's look for the select-edit mode: the glow ball alone when on,
    // else the second ball over the red background.
    virtual void setSelectEditLook(bool on) = 0;
};

using EditorViewMaker = CControl* (*)(const EditorViewRequest& request);

// Later registrations of a name replace earlier ones; null removes it.
void registerEditorView(const char* name, EditorViewMaker maker);
// The views layer's peak cache; null until that layer is loaded.
using WavePeakCacheMaker = IWavePeakCache* (*)();
void registerWavePeakCache(WavePeakCacheMaker maker);
IWavePeakCache* makeWavePeakCache();
// Null when no maker has that name.
CControl* makeEditorView(const char* name, const EditorViewRequest& request);
// The made view when it shows the Face (face set to it); null otherwise, a
// view of another kind deleted.
template <class Face> CControl* makeEditorView(const char* name, const EditorViewRequest& request, Face*& face)
{
    CControl* view = makeEditorView(name, request);
    face = dynamic_cast<Face*>(view);
    if (!face) {
        delete view;
        return nullptr;
    }
    return view;
}

// A colour of the editor's scheme by name, or the fallback.
CColor editorSchemeColor(const char* name, const CColor& fallback);
