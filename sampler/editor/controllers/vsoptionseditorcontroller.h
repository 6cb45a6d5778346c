#pragma once
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/engine/data/ipresetlist.h"

#include <cstdint>

class CPresetController;
class VsMidiControllerMap;
class VsMidiControllerReceiver;

// Physical and free memory of the machine; a failed read keeps the last
// figures.
struct SystemMemoryInfo
{
    SystemMemoryInfo();
    bool update();

    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
    uint64_t freeAndInactiveBytes = 0;
    uint64_t pageSize = 0;
    float usedFraction = 0.0f;
    float activeFraction = 0.0f;
};

// The disk-streaming section of the options page: preload time, memory
// limits and page size, applied on the next idle pass.
class DiskStreamingOptionsController : public CmObject, public UValueContainer
{
    CM_DECLARE_IDENTITY(DiskStreamingOptionsController, CmObject)
public:
    enum : int32_t { kTagPreload = 0, kTagTotal = 1, kTagCache = 2, kTagPageSize = 3, kTagApply = 5, kTagCancel = 6 };

    explicit DiskStreamingOptionsController(BriselEditor* editor);
    DiskStreamingOptionsController(const DiskStreamingOptionsController&) = delete;
    DiskStreamingOptionsController& operator=(const DiskStreamingOptionsController&) = delete;
    DiskStreamingOptionsController* clone() const override { return nullptr; }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    int32_t notify(FMessage* message) override { return receiveMessage(message); }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    // The idle pass: unedited values follow the pool, a requested apply runs.
    void idle();
    void refreshMemoryValues();
    bool isApplyRequested() const { return applyRequested; }

private:
    BriselEditor* editor;
    bool edited[4] = {};
    bool applyRequested = false;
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

private:
    VsMidiControllerMap* assignments;
    VsMidiControllerReceiver* receiver;
};

// The options page ("options"): engine and editor preferences, outputs,
// quality, statistics, the controller table and its presets, and the
// disk-streaming section as the sub-controller "diskStreaming".
class VsOptionsEditorController : public VsEditorController, public IPresetTarget
{
    CM_DECLARE_IDENTITY(VsOptionsEditorController, VsEditorController)
public:
    enum : int32_t {
        kTagResetAlerts = 6,
        kTagQuality = 15,
        kTagResampling = 17,
        kTagMemoryText = 19,
        kTagPhysVirt = 20,
        kTagMemoryMeter = 21,
        kTagMono = 24,
        kTagStereo = 25,
        kTagSurround = 26,
        kTagOutputsApply = 27,
        kTagOutputsReset = 28,
        kTagOutputsCancel = 29,
        kTagResetControllers = 31,
        kTagMixdown = 35,
    };

    explicit VsOptionsEditorController(BriselEditor* editor);
    ~VsOptionsEditorController() override;
    VsOptionsEditorController(const VsOptionsEditorController&) = delete;
    VsOptionsEditorController& operator=(const VsOptionsEditorController&) = delete;
    VsOptionsEditorController* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    CmObject* findValue(const char* name) override;
    IController* getController(const char* name) override;
    bool checkCondition(const char* condition) override;
    bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) override;

    void refresh();
    void refreshMemory();
    DiskStreamingOptionsController* getDiskStreaming() const { return diskStreaming; }
    VsMidiControllerDef* getControllerTable() const { return table; }

private:
    void valueEdited(UValue* value);
    void configureOutputs(int32_t mono, int32_t stereo, int32_t surround);

    CPresetController* presets = nullptr;
    DiskStreamingOptionsController* diskStreaming = nullptr;
    VsMidiControllerDef* table = nullptr;
    bool displayVirtualMemory = false;
};
