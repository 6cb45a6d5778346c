#pragma once
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/iidletimerinstaller.h"
#include "sampler/editor/controllers/vseditorcontroller.h"

#include <cstdint>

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
