#pragma once
#include "framework/editor/geditcontroller.h"
#include "player/devicesui/ppreseteditcontroller.h"

#include <cstdint>

class GTreeEntry;
class PDeviceBankInformer;
class PDeviceNode;
class PPresetBank;
class UMenu;
class UOptionMenu;
class UValue;
class UView;

// "Patch Bank Editor": the device's bank tree beside the editor of the
// selected preset, with commands to add folders and presets. Editing is off
// until "Enable Edit" is ticked.
class PPresetBankEditController : public GEditUnitController
{
    CM_DECLARE_IDENTITY(PPresetBankEditController, GEditUnitController)
public:
    enum : int32_t {
        kCreateBankTag = 3000,
        kNewFolderTag = 3002,
        kNewPresetTag = 3003,
        kAddMultipleTag = 3004,
    };

    explicit PPresetBankEditController(PDeviceNode* device);
    ~PPresetBankEditController() override;

    bool getWindowName(FString& text) override;
    UView* createMainView(const FTypes::Rect& rect) override;
    int32_t receiveMessage(FMessage* message) override;
    void update(CmObject* sender, int32_t message) override;

    // The informer and its tree, once.
    UView* createTreeView(const FTypes::Rect& rect);
    UMenu* buildCommandsMenu();
    // Exactly one entry selected, lying inside a bank.
    bool isBankSelected();
    bool newFolder();
    bool newPreset();

    PDeviceBankInformer* getInformer() const { return informer; }
    UValue* getEnableEditValue() const { return enableEdit; }
    UView* getPresetArea() const { return presetArea; }
    PPresetEditController* getPresetEditor() const { return presetEditor; }
    UValue* getUndoValue() const { return undoValue; }

private:
    GTreeEntry* singleSelection();
    void followEnableEdit();
    void showPresetEditor();

    PDeviceBankInformer* informer = nullptr;
    PDeviceNode* device = nullptr;
    UView* presetArea = nullptr;
    PPresetEditController* presetEditor = nullptr;
    UValue* enableEdit = nullptr;
    UValue* undoValue = nullptr;
    UOptionMenu* commandsMenu = nullptr;
};
