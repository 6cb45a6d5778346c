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
