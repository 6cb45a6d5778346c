#pragma once
#include "framework/gui/lists/umatrixdef.h"

#include <cstdint>

class UMenu;
class VsMidiControllerMap;
class VsMidiControllerReceiver;

// The controller assignment table: target names and their controllers.
class VsMidiControllerDef : public UMatrixDef
{
public:
    VsMidiControllerDef(VsMidiControllerMap* assignments, VsMidiControllerReceiver* receiver);
    ~VsMidiControllerDef() override;
    VsMidiControllerDef(const VsMidiControllerDef&) = delete;
    VsMidiControllerDef& operator=(const VsMidiControllerDef&) = delete;

    int32_t getRowCount() const;
    // Column 0 the target's name, column 1 "%d. %s" or "-".
    bool cellText(int32_t column, int32_t row, char* text, int32_t size) const;
    // Choice 0 clears the row's target, n assigns controller n - 1.
    bool assignRow(int32_t row, int32_t choice);
    // The row's target; -1 outside the rows.
    int32_t getRowTarget(int32_t row) const;
    // "Not assigned" (tag 0) and the 128 controllers (tags 1..128).
    static void fillAssignMenu(UMenu* menu);
    // Where the assignment menu is asked; the chosen tag, false when none.
    using MenuChooser = bool (*)(UMenu* menu, int32_t checkIndex, int32_t& tag);
    static void setMenuChooser(MenuChooser chooser);

    bool updateRowCount() override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    // A click in the controller column offers the assignment menu.
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;

private:
    VsMidiControllerMap* assignments;
    VsMidiControllerReceiver* receiver;
};
