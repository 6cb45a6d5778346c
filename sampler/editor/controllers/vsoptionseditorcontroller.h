#pragma once
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/iidletimerinstaller.h"
#include "sampler/editor/controllers/systemmemoryinfo.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/voicedata/ipresetlist.h"

#include <cstdint>

class CPresetController;
class UMenu;
class UMatrixView;
class VsMidiControllerMap;
class VsMidiControllerReceiver;

// The disk-streaming section of the options page: preload time, memory
// limits and page size, applied on the next idle pass.
class DiskStreamingOptionsController : public CmObject, public UValueContainer, public IIdleTimerInstaller
{
    CM_DECLARE_IDENTITY(DiskStreamingOptionsController, CmObject)
public:
    enum : int32_t { kTagPreload = 0, kTagTotal = 1, kTagCache = 2, kTagPageSize = 3, kTagApply = 5, kTagCancel = 6 };
    // Least time between two idle passes that do the work.
    static constexpr int32_t kRefreshMs = 500;
    static constexpr const char* kProductName = "Brisel 3";

    explicit DiskStreamingOptionsController(BriselEditor* editor);
    DiskStreamingOptionsController(const DiskStreamingOptionsController&) = delete;
    DiskStreamingOptionsController& operator=(const DiskStreamingOptionsController&) = delete;
    DiskStreamingOptionsController* clone() const override { return nullptr; }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    int32_t notify(FMessage* message) override { return receiveMessage(message); }

    void update(CmObject* sender, int32_t message) override;
    // "Idle" (at most every kRefreshMs) and "GetToolTip" for the preload control.
    int32_t receiveMessage(FMessage* message) override;
    void installIdleTimer() override;
    void removeIdleTimer() override;
    // The idle work: memory alert, unedited values follow the pool, a
    // requested apply runs, statistics.
    void idle();
    void refreshMemoryValues();
    void refreshStatistics();
    bool isApplyRequested() const { return applyRequested; }
    // The KB the preload time takes for a stereo 16-bit file at 44100 Hz
    // in pages of the chosen page size.
    int32_t preloadKilobytes();
    // The alert for a streaming memory overload, when one is due; true
    // when the overloads were taken.
    bool checkMemoryAlert();

private:
    BriselEditor* editor;
    bool edited[4] = {};
    bool applyRequested = false;
    bool installed = false;
    int64_t nextRefresh = -1;
};

// The controller assignment table: target names and their controllers.
class VsMidiControllerDef : public UMatrixDef
{
public:
    VsMidiControllerDef(VsMidiControllerMap* assignments, VsMidiControllerReceiver* receiver);
    ~VsMidiControllerDef() override;
    VsMidiControllerDef(const VsMidiControllerDef&) = delete;
    VsMidiControllerDef& operator=(const VsMidiControllerDef&) = delete;

    int32_t getRowCount() const;
    // Column 0 the target's name, column 1 "%d. %s" or "-".
    bool cellText(int32_t column, int32_t row, char* text, int32_t size) const;
    // Choice 0 clears the row's target, n assigns controller n - 1.
    bool assignRow(int32_t row, int32_t choice);
    // The row's target; -1 outside the rows.
    int32_t getRowTarget(int32_t row) const;
    // "Not assigned" (tag 0) and the 128 controllers (tags 1..128).
    static void fillAssignMenu(UMenu* menu);
    // Where the assignment menu is asked; the chosen tag, false when none.
    using MenuChooser = bool (*)(UMenu* menu, int32_t checkIndex, int32_t& tag);
    static void setMenuChooser(MenuChooser chooser);

    bool updateRowCount() override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    // A click in the controller column offers the assignment menu.
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;

private:
    VsMidiControllerMap* assignments;
    VsMidiControllerReceiver* receiver;
};

// The options page ("options"): engine and editor preferences, outputs,
// quality, statistics, the controller table and its presets, and the
// disk-streaming section as the sub-controller "diskStreaming".
class VsOptionsEditorController : public VsEditorController, public IPresetTarget, public IIdleTimerInstaller
{
    CM_DECLARE_IDENTITY(VsOptionsEditorController, VsEditorController)
public:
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
    VsOptionsEditorController(const VsOptionsEditorController&) = delete;
    VsOptionsEditorController& operator=(const VsOptionsEditorController&) = delete;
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
    DiskStreamingOptionsController* getDiskStreaming() const { return diskStreaming; }
    VsMidiControllerDef* getControllerTable() const { return table; }
    UMatrixView* getMatrixView() const { return matrixView; }

private:
    void valueEdited(UValue* value);
    void configureOutputs(int32_t mono, int32_t stereo, int32_t surround);
    void setOptionFlag(uint32_t flag, bool on);
    void redrawTable();

    CPresetController* presets = nullptr;
    DiskStreamingOptionsController* diskStreaming = nullptr;
    VsMidiControllerDef* table = nullptr;
    UMatrixView* matrixView = nullptr;
    bool displayVirtualMemory = false;
    bool idleInstalled = false;
    int64_t lastMemoryRefresh = 0;
};
