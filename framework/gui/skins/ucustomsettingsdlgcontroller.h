/*
 * Declares a dialog controller that deletes its values and releases its preset controller, but
 * merely points at the settings and the list definitions. The lookup methods answer by name while
 * the dialog is being built; update then handles what the user does.
 */
#pragma once
#include "framework/gui/app/udialog.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/skins/ucustomsettingsdlg.h"

#include <cstdint>

class UCustomSettingsItem;
class UCustomViewSettings;
class UPresetController;
class UValueContainer;

// The controller of the "CustomViewSetup" dialog: moves items between the
// shown and hidden lists ("showItems", "hideItems"), reorders the shown ones
// ("moveUp", "moveDown") and offers the settings' presets as "Preset".
class UCustomSettingsDlgController : public UDialogController
{
public:
    // These must stay distinct from each other and from 1, the tag on which update closes the
    // dialog.
    enum : int32_t {
        kShowItemsTag = 100,
        kHideItemsTag = 101,
        kMoveUpTag = 102,
        kMoveDownTag = 103,
    };

    UCustomSettingsDlgController(const char* templateName = nullptr, UCustomViewSettings* settings = nullptr);
    UCustomSettingsDlgController(const UCustomSettingsDlgController& other);
    ~UCustomSettingsDlgController() override;

    CmObject* findValue(const char* name, int32_t flags) override;
    using UDialogController::findValue;
    IController* getController(const char* name) override;
    UView* createControl(FViewNode* node, CmObject* description) override;
    void update(CmObject* sender, int32_t message) override;

    UCustomViewSettings* getSettings() const { return settings; }
    // Null until createControl has built the list.
    UMatrixView* getShownList() const;
    UMatrixView* getHiddenList() const;

    CM_DECLARE_CLASS(UCustomSettingsDlgController, UDialogController)

private:
    void toggleSelected(UCustomItemsDef* from);
    void moveSelected(bool up);

    UValueContainer* values = nullptr;
    // Null until "Preset" is first asked for.
    UPresetController* presetController = nullptr;
    // Set by createControl; toggleSelected does nothing until both lists exist.
    UCustomItemsDef* shownItems = nullptr;
    UCustomItemsDef* hiddenItems = nullptr;
    // May be null: then there are no lists and no presets.
    UCustomViewSettings* settings = nullptr;
};
