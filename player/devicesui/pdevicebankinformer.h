#pragma once
#include "player/devicesui/ppresetinformer.h"

// The editable tree of the bank editor; edits follow the "Enable Edit" box.
class PDeviceBankInformer : public PPresetInformerBase
{
    CM_DECLARE_CLASS_UNREGISTERED(PDeviceBankInformer, PPresetInformerBase)
public:
    explicit PDeviceBankInformer(PDeviceNode* device);
    PDeviceBankInformer(const PDeviceBankInformer& other) = default;

    void setEditable(bool on);
    bool isEditable() const { return editable; }

    bool renameObject(CmObject* object, const char* newName) override;
    bool canRename(CmObject* object) override;
    // 1 deleted, -1 refused (not editable, entries of different parents, nothing removed).
    int32_t deleteEntries(CmContainer& entries) override;

private:
    bool editable = false;
};
