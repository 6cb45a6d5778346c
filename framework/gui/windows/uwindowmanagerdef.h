#pragma once
#include "framework/gui/lists/umatrixdef.h"

#include <cstdint>

class UValue;
class UWindowLayout;

// The data source and painter of the organizer's two lists: the workspaces,
// or the layouts in use. Columns: number, name, lock and (workspaces) ID.
class UWindowManagerDef : public UMatrixDef
{
public:
    explicit UWindowManagerDef(bool workspaces = false)
        : isWorkspaces(workspaces)
    {
    }
    UWindowManagerDef(const UWindowManagerDef& other) = default;
    UWindowManagerDef* clone() const override { return new UWindowManagerDef(*this); }

    void update(CmObject* sender, int32_t message) override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    bool onKey(const UKeyCode& key) override;
    const char* getRowText(int32_t row) override { return getCellText(row); }

    const char* getCellText(int32_t row);
    void activateRow(int32_t row);
    void editName(const FTypes::Rect& rect, int32_t row);
    // The ID menu's answer for the row: the position chosen, -1 none.
    void chooseID(int32_t row, int32_t position);
    // The position the ID menu marks for the id: 0 "Undefined", n + 1 for 1 to 9, else -1.
    static int32_t idMenuMark(int32_t id);

    bool listsWorkspaces() const { return isWorkspaces; }
    void setKeepOpen(UValue* value) { keepOpen = value; }

    static constexpr int32_t kNameTagBase = 1000;

private:
    UWindowLayout* rowLayout(int32_t row) const;

    UValue* keepOpen = nullptr;
    bool isWorkspaces = false;
};
