#pragma once
#include "framework/gui/app/udialog.h"
#include "framework/gui/lists/umatrixdef.h"

#include <cstdint>

class UCustomSettingsItem;
class UCustomViewSettings;
class UPresetController;
class UValueContainer;

// One list of the customise dialog: the settings' items that are not fixed
// and are shown (kind 0) or hidden (kind 1), in item-list order.
class UCustomItemsDef : public UMatrixDef
{
public:
    enum : uint8_t { kShownItems = 0, kHiddenItems = 1 };

    UCustomItemsDef(UCustomViewSettings* settings = nullptr, uint8_t kind = kShownItems);
    UCustomItemsDef(const UCustomItemsDef& other) = default;
    UCustomItemsDef* clone() const override { return new UCustomItemsDef(*this); }

    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    int32_t countRows() const;
    // Sets the view's row count when it differs, else redraws every row when asked.
    void refresh(bool redraw);
    UCustomSettingsItem* getItem(int32_t row) const;
    // The row of the item, -1 when it is not listed.
    int32_t findRow(const UCustomSettingsItem* item) const;

    CM_DECLARE_IDENTITY(UCustomItemsDef, UMatrixDef)

private:
    UCustomViewSettings* settings = nullptr;
    uint8_t kind = kShownItems;
};

// The controller of the "CustomViewSetup" dialog: moves items between the
// shown and hidden lists ("showItems", "hideItems"), reorders the shown ones
// ("moveUp", "moveDown") and offers the settings' presets as "Preset".
class UCustomSettingsDlgController : public UDialogController
{
public:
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
    UMatrixView* getShownList() const;
    UMatrixView* getHiddenList() const;

    CM_DECLARE_CLASS(UCustomSettingsDlgController, UDialogController)

private:
    void toggleSelected(UCustomItemsDef* from);
    void moveSelected(bool up);

    UValueContainer* values = nullptr;
    UPresetController* presetController = nullptr;
    UCustomItemsDef* shownItems = nullptr;
    UCustomItemsDef* hiddenItems = nullptr;
    UCustomViewSettings* settings = nullptr;
};
