/*
 * Lays the processor's two stacks out as one run of rows and draws each row with its share of the
 * position line. The rows are looked up in the stacks at every call and not copied, so they follow
 * each undo and redo at once. Keys that reach the definition are handed on to the table.
 */
#include "framework/gui/app/gactionstackdef.h"

#include "framework/commands/gaction.h"
#include "framework/gui/app/gactionstackdialog.h"
#include "framework/gui/values/uvalue.h"

#include <algorithm>

namespace {

constexpr int32_t kStackGray50 = 7;

constexpr int32_t kStackGray20 = 4;

constexpr int32_t kStackBlue = 18;

} // namespace

GActionStackDef::GActionStackDef(GActionProcessor* p, int32_t startPosition)
    : processor(p)
    , position(startPosition)
{
}

int32_t GActionStackDef::getRowCount() const
{
    return processor ? processor->getUndoStack().getCount() + processor->getRedoStack().getCount() : 0;
}

GAction* GActionStackDef::entryAt(int32_t row) const
{
    if (!processor || row < 0)
        return nullptr;
    // With three undone and two done steps, rows 0, 1 and 2 read the redo stack at 2, 1 and 0, and
    // rows 3 and 4 read the undo stack at 0 and 1.
    int32_t redo = processor->getRedoStack().getCount();
    int32_t undo = processor->getUndoStack().getCount();
    if (row < redo)
        return static_cast<GAction*>(processor->getRedoStack().at(redo - 1 - row));
    if (row < redo + undo)
        return static_cast<GAction*>(processor->getUndoStack().at(row - redo));
    return nullptr;
}

bool GActionStackDef::drawCell(UDrawDevice& port, const FTypes::Rect& r, int32_t column, int32_t row)
{
    if (column != 0 && column != 1)
        return false;
    GAction* action = entryAt(row);
    if (!action)
        return false;
    port.setBrush(UBrush(row <= position ? kStackGray50 : kStackGray20));
    port.fillRect(r);
    if (column == 0) {
        port.drawStringInRect(action->getTitle(), r, 1, 0);
    } else if (auto* executor = static_cast<GExecutor*>(action->getExecutor())) {
        FTypes::String text;
        if (executor->isKindOf("GExecutor") && executor->getDescription(text))
            port.drawStringInRect(text.text(), r, 1, 0);
    }
    // The line lies between two rows and each paints its half: the position's row at its bottom,
    // the next at its top. At position -1 only row 0 paints it.
    int32_t y = row == position ? r.bottom - 1 : (row == position + 1 ? r.top : -1);
    if (y >= 0) {
        UPen pen(kStackBlue);
        pen.width = 2;
        port.setPen(pen);
        port.moveTo(FTypes::Point(r.left, y));
        port.lineTo(FTypes::Point(r.right, y));
    }
    return true;
}

bool GActionStackDef::onKey(const UKeyCode& key)
{
    auto* table = cmCast<GActionStackTable>(view);
    return table && table->onKeyDown(key);
}
