#pragma once
#include "framework/editor/geditcontroller.h"

#include <cstdint>

class GTreeEntry;
class PDeviceBankInformer;
class PDeviceNode;
class PPresetBank;
class UMenu;
class UOptionMenu;
class UValue;
class UView;

// The controller of one preset's editor view, made by its bank. Turning
// editing off while the state value is set undoes the edit.
class PPresetEditController : public CmObject
{
    CM_DECLARE_IDENTITY(PPresetEditController, CmObject)
public:
    PPresetEditController();
    PPresetEditController(PPresetBank* bank, int32_t index);
    PPresetEditController(const PPresetEditController& other);
    ~PPresetEditController() override;

    virtual UView* createView(const FTypes::Rect& rect) = 0;
    virtual void close() = 0;
    virtual void undo() = 0;
    virtual bool setEditing(bool on);
    virtual bool canUndo() { return false; }
    virtual void attach() { incRef(); }
    virtual void detach() { decRef(); }

    UValue* getStateValue() const { return stateValue; }
    bool isEditing() const { return editing; }
    int32_t getIndex() const { return index; }

protected:
    PPresetBank* bank = nullptr;
    int32_t index = -1;
    int32_t madeForPreset = 0;
    bool editing = false;
    UValue* stateValue = nullptr;
};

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
