/*
 * Joins three roles in one controller: it drives an editor page, receives preset callbacks through
 * handlePreset, and installs or removes an idle timer. The page's controls are told apart by the
 * kTag numbers. Calling refresh reloads the page, and catchUp does nothing but run it, while
 * refreshMemory is a separate entry for the memory figures, with its own time stamp and flag. The
 * controller table, its matrix view and the two sub-controllers are kept as plain pointers that
 * start out null.
 */
#pragma once
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/diskstreamingoptionscontroller.h"
#include "sampler/editor/controllers/iidletimerinstaller.h"
#include "sampler/editor/controllers/systemmemoryinfo.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vsmidicontrollerdef.h"
#include "sampler/voicedata/ipresetlist.h"

#include <cstdint>

// CPresetController and UMatrixView appear here only as pointers, so a declaration is enough; code
// that calls into them has to include their headers.
class CPresetController;
class UMenu;
class UMatrixView;
class VsMidiControllerMap;
class VsMidiControllerReceiver;

// The options page ("options"): engine and editor preferences, outputs,
// quality, statistics, the controller table and its presets, and the
// disk-streaming section as the sub-controller "diskStreaming".
class VsOptionsEditorController : public VsEditorController, public IPresetTarget, public IIdleTimerInstaller
{
    CM_DECLARE_IDENTITY(VsOptionsEditorController, VsEditorController)
public:
    // Tags run from 0 to 37 and each has its number written out, so a new one belongs at the end.
    // Two entries with the same number could not be told apart by tag.
    enum : int32_t {
        kTagKeyActivatesSample = 0,
        kTagPatternFill = 1,
        kTagMoveOnlyWithShift = 2,
        kTagReceiveController = 3,
        kTagReceiveProgramChange = 4,
        kTagNoteOffVelocity = 5,
        kTagResetAlerts = 6,
        kTagResetKeySwitchKey = 7,
        kTagShowSampleKeyboard = 8,
        kTagRouteToProgFx = 9,
        kTagVolumeCurve = 10,
        kTagKnobMode = 11,
        kTagSliderMode = 12,
        kTagValueBoxMode = 13,
        kTagShowToolTips = 14,
        kTagQuality = 15,
        kTagFullQualityExport = 16,
        kTagResampling = 17,
        kTagSmoothVolume = 18,
        kTagMemoryText = 19,
        kTagPhysVirt = 20,
        kTagMemoryMeter = 21,
        kTagVoicesMax = 22,
        kTagVoicesMaxReset = 23,
        kTagMono = 24,
        kTagStereo = 25,
        kTagSurround = 26,
        kTagOutputsApply = 27,
        kTagOutputsReset = 28,
        kTagOutputsCancel = 29,
        kTagOpenKeyCommands = 30,
        kTagResetControllers = 31,
        kTagMidiLearn = 32,
        kTagGlobalTempo = 33,
        kTagUseGlobalTempo = 34,
        kTagMixdown = 35,
        kTagStealKeySplit = 36,
        kTagStealKeyCount = 37,
    };
    // Least time between two memory refreshes on idle passes.
    static constexpr int32_t kMemoryRefreshMs = 2000;

    explicit VsOptionsEditorController(BriselEditor* editor);
    ~VsOptionsEditorController() override;
    // The members are raw pointers, so a memberwise copy would share the sub-controllers and the
    // table with the first object.
    VsOptionsEditorController(const VsOptionsEditorController&) = delete;
    VsOptionsEditorController& operator=(const VsOptionsEditorController&) = delete;
    // Copying is deleted, so there is nothing to clone with; whoever calls this must be ready for
    // null.
    VsOptionsEditorController* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    // "Idle": a controller caught by MIDI learn, the memory figures and the
    // peak voice count.
    int32_t receiveMessage(FMessage* message) override;
    CmObject* findValue(const char* name) override;
    IController* getController(const char* name) override;
    // "midiControllers": the controller assignment table.
    UView* createControl(FViewNode* node, CmObject* description) override;
    bool checkCondition(const char* condition) override;
    bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) override;
    void installIdleTimer() override;
    void removeIdleTimer() override;

    void refresh();
    void refreshMemory();
    // A caught controller goes to the target of the table's focused row.
    bool assignLearnedController(int32_t controller);
    // The three getters hand out the stored pointer as it is, without adding a reference, and give
    // null while the member has not been set.
    DiskStreamingOptionsController* getDiskStreaming() const { return diskStreaming; }
    VsMidiControllerDef* getControllerTable() const { return table; }
    UMatrixView* getMatrixView() const { return matrixView; }

private:
    void valueEdited(UValue* value);
    void configureOutputs(int32_t mono, int32_t stereo, int32_t surround);
    void setOptionFlag(uint32_t flag, bool on);
    void redrawTable();
    void catchUp() override { refresh(); }

    CPresetController* presets = nullptr;
    DiskStreamingOptionsController* diskStreaming = nullptr;
    VsMidiControllerDef* table = nullptr;
    UMatrixView* matrixView = nullptr;
    bool displayVirtualMemory = false;
    bool idleInstalled = false;
    // Time of the last refresh, for measuring kMemoryRefreshMs: after one at 10000 ms, an idle
    // pass at 11000 ms is still too early.
    int64_t lastMemoryRefresh = 0;
    bool memoryRead = false;
};
