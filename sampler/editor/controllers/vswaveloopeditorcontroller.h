#pragma once
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class AudioFile;
class CControl;
class IWavePageView;
class UValue;
class VstSample;
class VstSamplerPatch;

// The wave and loop page ("waveLoop"): the focused zone's sample start and
// end, its range start and the sustain and release loop of its active loop
// set, the visible part of the waveform (kept in a navigation and remembered
// per program) and loop audition. The editor's wave commands run the
// command operations below. The waveform views are made by name through the
// editor views' makers and bind the page's values. Main thread.
class VsWaveLoopEditorController : public VsEditorController
{
    CM_DECLARE_IDENTITY(VsWaveLoopEditorController, VsEditorController)
public:
    enum : int32_t {
        kTagStartOffset = 0,
        kTagEndOffset = 1,
        kTagLength = 2,
        kTagRangeStart = 3,
        kTagSelectStartOffset = 4,
        kTagSelectEndOffset = 5,
        kTagSelectedLoopA = 6,
        kTagSelectedLoopB = 7,
        kTagSelectLoop1 = 8,
        kTagSelectLoop2 = 9,
        kTagPlayLoop1 = 10,
        kTagPlayLoop2 = 11,
        kTagSelectStartLoop1 = 12,
        kTagSelectEndLoop1 = 13,
        kTagSelectStartLoop2 = 14,
        kTagSelectEndLoop2 = 15,
        kTagShowAllChannel = 16,
        kTagShowChannel0 = 17,
        kTagLoopFirst = 25, // start, end, mode, fade, tune of loop n at 25 + 5n
        kTagWaveVisibleLeft = 36,
        kTagWaveVisibleRight = 37,
        kTagWaveSnapToZero = 38,
        kTagOpenContextMenu = 39,
    };
    // The widest visible span in frames.
    static constexpr int32_t kMaxVisibleSpan = 0x40000;
    // Kinds of locate.
    enum : int32_t { kLocateLoopStart = 0, kLocateLoopEnd = 1, kLocateStart = 2, kLocateEnd = 3 };

    explicit VsWaveLoopEditorController(BriselEditor* editor);
    ~VsWaveLoopEditorController() override;
    VsWaveLoopEditorController(const VsWaveLoopEditorController&) = delete;
    VsWaveLoopEditorController& operator=(const VsWaveLoopEditorController&) = delete;
    VsWaveLoopEditorController* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    bool doCommand(const char* category, const char* name) override;
    IController* getController(const char* name) override;
    // The waveform views by their skin names: "waveloopview",
    // "wavexscaleview" and "overview".
    UView* createControl(FViewNode* node, CmObject* description) override;
    void zoneNotice(int32_t notice, VstSample* zone) override;
    bool hearsZoneNotice(int32_t notice, const VstSample* zone) const override;

    void refresh();
    // The zone whose waveform is shown (null for none).
    virtual void setWaveSource(VstSample* zone);
    VstSample* getWaveSource()
    {
        bringUpToDate();
        return waveSource;
    }
    // Frames of the shown sample, 0 without one.
    int32_t getFrames()
    {
        bringUpToDate();
        return frames;
    }
    VsNavigation* getNavigation() const { return navigation; }

    // The wave commands; each needs a focused zone.
    void zoomToLoop();
    void zoomToOffsets();
    void zoomFull();
    void offsetsToLoop();
    void loopToOffsets();
    void selectLoop(int32_t loop, bool zoom);
    void locate(int32_t kind);
    void selectAll();
    void togglePlayLoop();
    // The selected loop (0 sustain, 1 release) a patch remembers.
    static int32_t selectedLoopOf(const VstSamplerPatch* patch);

    void normalizeLoop(int32_t loop);
    void setRangeStart(int32_t range);
    void setLoopModeOfSelection(int32_t loop, int32_t mode, bool copy);
    void audition(int32_t loop, bool on);
    void restoreArea();

protected:
    void catchUp() override { refresh(); }

private:
    VstSample* focusedZone() const;
    void valueEdited(UValue* value);
    void loopValueEdited(int32_t tag, int32_t v);
    void syncFromNavigation();
    void setChannelValues(int32_t onTag);
    void setVisible(int32_t left, int32_t right, bool notify);
    static int32_t modifiers();
    // Hands the waveform views the zone's audio and what they draw.
    void pushWaveViews(bool audioToo);

    VsNavigation* navigation;
    UValueActivator activator;
    VstSample* waveSource = nullptr;
    AudioFile* displayFile = nullptr;
    int32_t frames = 0;
    int32_t shownChannel = -1;
    bool snapToZero = true;
    bool normalizing = false;
    bool navigating = false;
    std::map<const VstSamplerPatch*, VsNavigation::Area> areas;
    std::vector<std::pair<CControl*, IWavePageView*>> waveViews;
};
