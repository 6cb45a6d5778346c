#pragma once
#include "framework/gui/lists/umatrixdef.h"

class UColorTheme;
class UColorThemeItem;

// The rows of the theme editor's table: one per item (a swatch and the
// name), then the add row. A click on a swatch opens the colour selector,
// on a name renames or deletes the item, on the add row adds one.
class UThemeMatrixDef : public UMatrixDef
{
public:
    enum : int32_t {
        kSwatchColumn = 0,
        kNameColumn = 1,
    };

    explicit UThemeMatrixDef(UColorTheme* theme = nullptr);
    UThemeMatrixDef(const UThemeMatrixDef& other) = default;
    UThemeMatrixDef* clone() const override { return new UThemeMatrixDef(*this); }

    void update(CmObject* sender, int32_t message) override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;

    UColorTheme* getTheme() const { return theme; }
    UColorThemeItem* getEditingItem() const { return editing; }
    void editColor(UColorThemeItem* item);
    void renameItem(UColorThemeItem* item);
    void addItem();

    // The add row's text.
    static const char* getAddRowText();

    CM_DECLARE_IDENTITY(UThemeMatrixDef, UMatrixDef)

private:
    void refreshRowCount();

    UColorTheme* theme = nullptr;
    UColorThemeItem* editing = nullptr;
};
