/*
 * Owns the move of the history position: keys and drags both end in setPosition, which clamps the
 * row, stores it, steps the processor and redraws the rows the line has passed. The stored
 * position and the processor's stacks must change together, or the line would no longer part the
 * undone steps from the done ones.
 */
#include "framework/gui/app/gactionstackview.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/gactionstackdialog.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

GActionStackView::GActionStackView(const FTypes::Rect& frame, GActionProcessor* p)
    : UView(frame, "history")
    , processor(p)
{
    // The redo steps fill the first rows, so three of them start the position at 2 and none at -1.
    int32_t redo = p ? p->getRedoStack().getCount() : 0;
    def = new GActionStackDef(p, redo - 1);
    // The table takes over the definition's reference.
    table = new GActionStackTable(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()), def, this);
    table->setAttachment(int16_t(kAttachMask));
    table->setFocusable(true);
    table->getClient()->setFocusable(false);
    addView(table);
    table->setRowCount(def->getRowCount());
}

void GActionStackView::setPosition(int32_t row)
{
    int32_t rows = def->getRowCount();
    row = std::clamp(row, -1, rows - 1);
    int32_t old = def->getPosition();
    if (row == old)
        return;
    def->setPosition(row);
    // Moving down undoes and moving up redoes: from 1 to 3 the difference is -2 and undo runs
    // twice, from 3 to 1 it is 2 and redo runs twice.
    int32_t d = old - row;
    for (; d < 0 && processor; d++)
        processor->undo();
    for (; d > 0 && processor; d--)
        processor->redo();
    // The rows between, one more on each side: the line lies on a border.
    for (int32_t r = std::max(std::min(old, row) - 1, 0); r <= std::min(std::max(old, row) + 1, rows - 1); r++)
        table->redrawRow(r);
}

void GActionStackView::setPositionIfShown(int32_t row)
{
    if (table->getWindow())
        setPosition(row);
}

void GActionStackView::trackMouse()
{
    UWindowServices& services = UWindowServices::get();
    UView* cells = table->getClient();
    const int32_t rowHeight = std::max(table->getRowHeight(), 1);
    // The body runs before the button is tested, so even a click already released moves the line
    // once.
    do {
        FTypes::Point p;
        services.getMousePosition(p);
        cells->globalToLocal(p);
        int32_t row = table->rowAt(std::max(p.y, 0));
        // The line snaps to the nearer border of the row under the pointer.
        int32_t top = row * rowHeight;
        // With rows 20 high, a pointer at 47 in row 2 is 7 below the top and 13 above the bottom,
        // so the line goes above the row, position 1; at 55 it goes below, position 2. A pointer
        // above the cells counts as row 0 and gives -1.
        int32_t wanted = p.y - top < top + rowHeight - p.y ? row - 1 : row;
        // One row of space on both sides of the pointer is kept visible, so a drag near the edge
        // scrolls on.
        cells->makeRectVisible(FTypes::Rect(0, p.y - rowHeight, cells->getWidth(), p.y + rowHeight));
        setPosition(wanted);
    } while ((services.getMouseButtons() & UInputState::kAnyButton) && services.trackIdle());
}
