#pragma once
#include "framework/gui/app/udialog.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstdint>

class VstSampler;
class VstSamplerPatch;

// Into which of the 128 programs imported files go and how: merge, insert at
// the target, use empty programs (at most one of the three), create folders,
// and the disc import's options. The check boxes are remembered in the
// defaults group "VstImportDialog" unless the dialog was cancelled. Made,
// run once and released by its caller. Main thread.
class VstImportDialog : public UDialogController
{
public:
    enum : int32_t {
        kOk = 0,
        kCancel = 1,
        kTarget = 2,
        kMerge = 3,
        kInsertAtTarget = 4,
        kUseEmpty = 5,
        kCreateFolders = 6,
        kCreateDirectories = 7,
        kShareSamples = 8,
        kCreateFXP = 9,
    };

    VstImportDialog(VstSampler* sampler, const char* templateName);
    ~VstImportDialog() override;
    VstImportDialog(const VstImportDialog&) = delete;
    VstImportDialog& operator=(const VstImportDialog&) = delete;

    // Runs the dialog modally; true when it was left with "ok". Anything
    // else (Cancel, Escape, the close box, no such template) counts as
    // Cancel.
    bool run(const char* title);
    // The patch's program number becomes the target when it is one of the
    // sampler's programs.
    void selectTarget(VstSamplerPatch* patch);
    // 1 merge, 2 insert at the target, 3 use empty programs, else 0.
    int32_t getImportMode();
    // The chosen program slot.
    int32_t getTargetSlot();
    // True until "ok" was pressed (and again after "cancel").
    bool isCancelled();
    bool isOn(int32_t tag);
    UValueContainer& getValues() { return values; }

    CmObject* findValue(const char* name, int32_t flags) override;
    using UDialogController::findValue;
    int32_t getDefaultButtonTag() override { return kOk; }
    void update(CmObject* sender, int32_t message) override;

private:
    VstSampler* sampler;
    UValueContainer values;
    bool confirmed = false;
};
