/*
 * Draws a table of rows and columns and turns clicks, keys and drops into changes of selection and
 * focus. UMatrixView is the scrolling outside and holds the row count, selection, column list, row
 * scale and definition; UMatrixClient is its content, which draws, finds cells and handles input
 * by reading that state directly. Rows are selected through the view's select and deselect, which
 * tell the definition and, unless the definition keeps the selection itself, redraw the row and
 * announce the change. Changes of columns or row sizes arrive in the view's update, which fits the
 * client's frame before the client redraws.
 */
#include "framework/gui/lists/umatrixview.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscale.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

namespace {

enum : uint8_t {
    kMatrixKeyTab = 2,
    kMatrixKeyReturn = 4,
    kMatrixKeyEscape = 6,
    kMatrixKeyEnd = 9,
    kMatrixKeyHome = 10,
    kMatrixKeyLeft = 11,
    kMatrixKeyUp = 12,
    kMatrixKeyRight = 13,
    kMatrixKeyDown = 14,
    kMatrixKeyPageUp = 15,
    kMatrixKeyPageDown = 16,
    kMatrixKeyEnter = 19,
};

// Takes the view's own scheme if it has one, else the application's, else the current one.
UScheme* matrixScheme(const UView* view)
{
    UScheme* scheme = view ? view->getScheme() : nullptr;
    if (!scheme)
        scheme = UScheme::getApplicationScheme();
    return scheme ? scheme : UScheme::getCurrent();
}

} // namespace

// The cell area.

UMatrixClient::UMatrixClient(const FTypes::Rect& frame, UMatrixView* view, bool typeAhead)
    : UView(frame, "cells")
    , view(view)
{
    setFocusable(true);
    if (typeAhead)
        keySelector = new UKeySelector(this);
    // Scheme entries for colours 0 to 8, which the drawing code uses as: background, text of
    // dimmed columns, selection fill, selected text, plain text, grid line, second grid line,
    // focus frame, odd rows. Colours 1 and 4 both start from entry 29, so dimmed columns look
    // different only after setColor has changed one of them.
    static const int32_t schemeColors[9] = { 28, 29, 30, 31, 29, 8, 7, 24, 8 };
    if (UScheme* scheme = matrixScheme(view))
        for (int32_t i = 0; i < 9; ++i)
            colors[i] = scheme->getColor(schemeColors[i]);
}

UMatrixClient::~UMatrixClient()
{
    // The field is cleared first, so that a notice sent while the editor is being taken down no
    // longer matches it in update.
    if (editor) {
        UView* old = editor;
        editor = nullptr;
        old->removeDependent(this);
        removeView(old);
        old->release();
    }
    if (keySelector)
        keySelector->release();
    // A message such as ResetEditControl may still be waiting with this object as its receiver.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
}

int32_t UMatrixView::getColumnCount() const
{
    return columnList ? columnList->getCount() : 0;
}

// Asks the view for the row, then adds up the visible column widths until the point is passed.
// With columns of 100 and 50, x = 120 falls in the second, whose rect runs from 100 to 150. After
// a miss the outputs differ: beyond the rows `row` holds what rowAt gave and `column` is
// untouched, while right of the columns both are 0. Callers must go by the result.
bool UMatrixClient::cellAt(const FTypes::Point& p, int32_t& column, int32_t& row, FTypes::Rect& rect)
{
    if (view->rowCount <= 0)
        return false;
    const int32_t r = view->rowAt(p.y);
    row = r;
    if (r < 0 || r >= view->rowCount)
        return false;
    UColumnList* list = view->columnList;
    const int32_t visible = list->getVisibleCount();
    const bool fills = view->lastColumnFills();
    int32_t x = 0;
    for (int32_t i = 0; i < visible; ++i) {
        UColumn* c = list->getVisibleColumn(i);
        // The last visible column stretches to the right edge only if it is also the last of the
        // whole list; when that one is hidden, all columns keep their widths.
        const bool filling = fills && i == visible - 1 && list->getColumnAt(list->getCount() - 1) == c;
        const int32_t right = filling ? getWidth() : x + c->width;
        if (right > p.x && p.x >= x) {
            column = c->number;
            rect = FTypes::Rect(x, view->rowScale->getPosition(r), right,
                                view->rowScale->getPosition(r + 1));
            FTypes::Rect vis;
            // The right edge is cut to what is scrolled into view, so the rect handed on can be
            // narrower than the column.
            if (getVisibleRect(vis))
                rect.right = std::min(rect.right, vis.right);
            return true;
        }
        if (right > getWidth())
            break;
        x = right;
    }
    column = row = 0;
    rect = FTypes::Rect();
    return false;
}

// Takes a position among the visible columns, not a column number; callers convert with
// getVisibleIndex. The row is not checked against the row count. On false, `rect` may already be
// partly overwritten.
bool UMatrixClient::getCellRect(int32_t position, int32_t row, FTypes::Rect& rect)
{
    UColumnList* list = view->columnList;
    const int32_t visible = list->getVisibleCount();
    const bool fills = view->lastColumnFills();
    int32_t x = 0;
    for (int32_t i = 0; i < visible; ++i) {
        UColumn* c = list->getVisibleColumn(i);
        const bool filling = fills && i == visible - 1 && list->getColumnAt(list->getCount() - 1) == c;
        const int32_t right = filling ? getWidth() : x + c->width;
        if (i == position) {
            rect.left = x;
            rect.right = right;
            FTypes::Rect vis;
            if (getVisibleRect(vis))
                rect.right = std::min(rect.right, vis.right);
            // The column starts right of the visible area, so nothing of it is left after the cut.
            if (rect.right < rect.left)
                return false;
            rect.top = view->rowScale->getPosition(row);
            rect.bottom = view->rowScale->getPosition(row + 1);
            return true;
        }
        x = right;
    }
    return false;
}

// Draws the cells of one row from left to right, each under a clip of its own, and puts the port's
// clip back at the end. Background, shading and selection fill must already be painted, as draw
// and redrawRow do, because the cells go on top of them.
void UMatrixClient::drawRowCells(UDrawDevice& port, int32_t r, const FTypes::Rect& rowRect,
                                 const FTypes::Rect& update, UFont& font)
{
    UColumnList* list = view->columnList;
    const uint64_t style = view->style;
    const uint32_t options = view->options;
    const bool selected = view->isSelected(r);
    const int32_t visible = list->getVisibleCount();
    const bool fills = view->lastColumnFills();
    const bool focused = hasFocus();
    // A list without a sort column counts as sorted by column 0, so that column is not dimmed.
    int32_t sortColumn = list->getSortColumn() < 0 ? 0 : list->getSortColumn();
    FTypes::Rect clip;
    port.getClipRect(clip);
    int32_t x = 0;
    for (int32_t i = 0; i < visible; ++i) {
        UColumn* c = list->getVisibleColumn(i);
        const bool filling = fills && i == visible - 1 && list->getColumnAt(list->getCount() - 1) == c;
        font.setStyle((options & UMatrixView::kBoldFirstColumn) && c->number == 0 ? UFont::kBold : 0);
        UColor text = selected ? colors[3] : colors[4];
        if (!selected && (options & UMatrixView::kDimUnsorted) && (list->getFlags() & UColumnList::kSorts)
            && c->number != sortColumn)
            text = colors[1];
        font.setColor(text);
        FTypes::Rect cell(x, rowRect.top, filling ? getWidth() : x + c->width, rowRect.bottom);
        // With this flag a cell gives up its last pixel column, and the step at the end of the
        // loop adds it back: a column of 100 starting at 0 draws in 0 to 99, and the next one
        // still starts at 100.
        if (style & UMatrixView::kHorizontalGrid)
            cell.right -= 1;
        port.setClipRect(cell);
        // Cells left of the update area are not drawn, but x must still advance past them.
        if (cell.right >= update.left) {
            port.setFont(font);
            // The focus frame is hidden while an editor is open. Without keyboard focus it shows
            // only under kAlwaysFocusFrame.
            const bool focusCell = !editing && (style & UMatrixView::kCellFocus) && r == focusRow
                && c->number == focusColumn && (focused || (style & UMatrixView::kAlwaysFocusFrame));
            if (focusCell) {
                FTypes::Rect frameRect = cell;
                if (!filling)
                    frameRect.right += 1;
                UColor frameColor = focused ? colors[7] : UColor(15);
                // A frame in the selection colour could not be seen on a selected row, so another
                // colour is used.
                if (focused && colors[7].isEqual(colors[2]))
                    frameColor = UColor(12);
                if (options & UMatrixView::kFillFocusCell) {
                    port.setBrush(UBrush(frameColor));
                    port.fillRect(cell);
                    view->definition->drawCell(port, cell, c->number, r);
                } else {
                    view->definition->drawCell(port, cell, c->number, r);
                    // The frame goes over the finished cell and can reach one pixel beyond it, so
                    // the cell's own clip has to be lifted first.
                    port.setClipRect(clip);
                    port.setPen(UPen(frameColor));
                    port.frameRect(frameRect);
                }
            } else {
                view->definition->drawCell(port, cell, c->number, r);
            }
        }
        x = cell.right + ((style & UMatrixView::kHorizontalGrid) ? 1 : 0);
        if (x > update.right)
            break;
    }
    port.setClipRect(clip);
}

// Paints the background, then the rows, then the vertical lines across all of them, and lets the
// base class finish. The definition is walked in step with the loop: beginRows, nextRow once per
// row passed, endRows.
bool UMatrixClient::draw(const FTypes::Rect& update)
{
    UDrawPort port(this);
    // The row count may have shrunk since the focus was set, for example from 10 to 4 with the
    // focus on row 8; it then moves to row 3.
    if (view->rowCount > 0 && focusRow > view->rowCount - 1)
        focusRow = view->rowCount - 1;
    UFont font(view->listFont);
    UMatrixDef* def = view->definition;
    const uint64_t style = view->style;
    port.setBrush(UBrush(colors[0]));
    port.fillRect(update);
    if (def) {
        def->beginRows();
        for (int32_t r = 0; r < view->rowCount; ++r) {
            FTypes::Rect rowRect(0, view->rowScale->getPosition(r), getWidth(), view->rowScale->getPosition(r + 1));
            // Rows above the update area are skipped, but the definition must still step over
            // them, or its current row would lag behind the one drawn next.
            if (rowRect.bottom <= update.top) {
                def->nextRow();
                continue;
            }
            if (rowRect.top >= update.bottom)
                break;
            if (style & UMatrixView::kHorizontalGrid) {
                port.setPen(UPen(colors[5]));
                if (style & UMatrixView::kDoubleGrid) {
                    port.moveTo(FTypes::Point(0, rowRect.top));
                    port.lineTo(FTypes::Point(getWidth(), rowRect.top));
                    port.setPen(UPen(colors[6]));
                }
                // The bottom pixel line is taken off the row, so that neither fills nor cells
                // cover the grid line: a row from 20 to 40 has its line at 39 and its cells in 20
                // to 39.
                rowRect.bottom -= 1;
                port.moveTo(FTypes::Point(0, rowRect.bottom));
                port.lineTo(FTypes::Point(getWidth(), rowRect.bottom));
            }
            if ((view->options & UMatrixView::kShadeOddRows) && (r & 1)) {
                port.setBrush(UBrush(colors[8]));
                port.fillRect(rowRect);
            }
            // The selection covers the odd-row shading, so it comes second. A definition that
            // paints the selection itself returns true and prevents the fill.
            if (view->isSelected(r) && !def->drawSelection(port, rowRect, r)) {
                port.setBrush(UBrush(colors[2]));
                port.fillRect(rowRect);
            }
            drawRowCells(port, r, rowRect, update, font);
            def->nextRow();
        }
        def->endRows();
    }
    if (style & UMatrixView::kVerticalGrid) {
        // The lines end below the last row unless kGridToBottom carries them through the empty
        // space to the bottom of the client.
        const int32_t bottom = std::min(update.bottom, (style & UMatrixView::kGridToBottom)
                                                           ? getHeight()
                                                           : view->rowScale->getPosition(view->rowCount));
        port.setPen(UPen(colors[5]));
        UColumnList* list = view->columnList;
        const int32_t visible = list->getVisibleCount();
        // A last column that fills the width ends at the client's edge and gets no line there.
        const int32_t last = view->lastColumnFills() ? visible - 1 : visible;
        int32_t x = 0;
        for (int32_t i = 0; i < last; ++i) {
            x += list->getVisibleColumn(i)->width;
            // The line takes the last pixel of its column: widths of 100 and 50 give lines at 99
            // and 149, and with kDoubleGrid second ones at 100 and 150.
            if (x - 1 >= update.left) {
                port.setPen(UPen(colors[5]));
                port.moveTo(FTypes::Point(x - 1, update.top));
                port.lineTo(FTypes::Point(x - 1, bottom));
                if (style & UMatrixView::kDoubleGrid) {
                    port.setPen(UPen(colors[6]));
                    port.moveTo(FTypes::Point(x, update.top));
                    port.lineTo(FTypes::Point(x, bottom));
                }
            }
            if (x > update.right)
                break;
        }
    }
    return UView::draw(update);
}

// Brings one row up to date in one of three ways: by marking it for a later update, by marking it
// and updating the window at once, or by painting it directly in the same order as draw.
void UMatrixClient::redrawRow(int32_t row)
{
    if (!isVisible() || row < 0 || row >= view->rowCount)
        return;
    if (view->rowCount > 0 && focusRow > view->rowCount - 1)
        focusRow = view->rowCount - 1;
    FTypes::Rect rowRect(0, view->rowScale->getPosition(row), getWidth(), view->rowScale->getPosition(row + 1));
    // Painting directly is ruled out while updates are deferred, while the open editor sits in
    // this row and would be painted over, and before the client is attached.
    if (isUpdateDeferred() || (editor && row == focusRow) || !isAttached()) {
        invalidRect(rowRect);
        return;
    }
    if (view->style & UMatrixView::kRedrawByInvalidate) {
        invalidRect(rowRect);
        if (UWindow* window = getWindow())
            window->redrawWindow(true);
        return;
    }
    UMatrixDef* def = view->definition;
    if (!def)
        return;
    UDrawPort port(this);
    // The grid line at the bottom of the row is not drawn again on this path, so the fills must
    // leave it alone.
    if (view->style & UMatrixView::kHorizontalGrid)
        rowRect.bottom -= 1;
    port.setBrush(UBrush(colors[0]));
    port.fillRect(rowRect);
    if ((view->options & UMatrixView::kShadeOddRows) && (row & 1)) {
        port.setBrush(UBrush(colors[8]));
        port.fillRect(rowRect);
    }
    if (view->isSelected(row) && !def->drawSelection(port, rowRect, row)) {
        port.setBrush(UBrush(colors[2]));
        port.fillRect(rowRect);
    }
    UFont font(view->listFont);
    drawRowCells(port, row, rowRect, rowRect, font);
}

bool UMatrixClient::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return true;
    if (isUpdateDeferred()) {
        invalidRect(r);
        return true;
    }
    draw(r);
    return true;
}

int32_t UMatrixClient::topVisibleRow() const
{
    FTypes::Rect vis;
    if (!getVisibleRect(vis))
        return 0;
    return std::max(view->rowAt(vis.top), 0);
}

// The number of whole rows that fit: a visible height of 105 with rows of 20 gives 5. Both the row
// height and the result are held to at least 1, which avoids a division by zero and keeps the page
// keys moving.
int32_t UMatrixClient::pageRows() const
{
    FTypes::Rect vis;
    const int32_t h = std::max(view->getRowHeight(), 1);
    if (!getVisibleRect(vis))
        return 1;
    return std::max(vis.getHeight() / h, 1);
}

// A negative position asks for the row alone and leaves the left and right edges at 0.
void UMatrixClient::makeCellVisible(int32_t position, int32_t row)
{
    FTypes::Rect target(0, view->rowScale->getPosition(row), 0, view->rowScale->getPosition(row + 1));
    if (position >= 0) {
        FTypes::Rect cell;
        if (getCellRect(position, row, cell)) {
            target.left = cell.left;
            target.right = cell.right;
        }
    }
    FTypes::Rect vis;
    // For a row below the visible area the target grows to a full page that starts at the row.
    // With 100 pixels visible, a row at 400 to 420 asks for 400 to 500, so it comes up with the
    // rows after it, not alone at the lower edge.
    if (getVisibleRect(vis) && target.bottom > vis.bottom)
        target.bottom += vis.getHeight() - target.getHeight();
    makeRectVisible(target);
}

// The view's parent window closes with the OK or Cancel button's notice.
bool UMatrixClient::closeWithAnswer(int32_t tag)
{
    UWindow* window = getWindow();
    if (!window)
        return true;
    // The close is posted, so a popup window is not taken away while the click or key that caused
    // it is still being handled.
    if (tag == 1 && window->isKindOf("UPopupWindow")) {
        if (gMessenger)
            gMessenger->post(static_cast<CmObject*>(window), new FMessage("closeWindow"));
        return true;
    }
    // A tag of -1 is reported to any window, a tag of 1 only to a modal dialog. The value lives on
    // the stack, so the window can use it only during this call.
    if (tag == -1 || window->isKindOf("UModalDialog")) {
        UValue answer;
        answer.setTag(tag);
        answer.setValue(1);
        window->update(&answer, 1);
    }
    return true;
}

// Handles a click in stages: the base class, a miss outside the cells, cell focus or row
// selection, closing the window on a double click, and last the definition's onCellClick. Each
// stage may end the handling by returning true.
bool UMatrixClient::onMouseDown(const FTypes::Point& p)
{
    if (UView::onMouseDown(p))
        return true;
    if (!view->isEnabled())
        return true;
    UMatrixDef* def = view->definition;
    const uint64_t style = view->style;
    int32_t column = 0, row = 0;
    FTypes::Rect cell;
    if (!cellAt(p, column, row, cell)) {
        if (editor)
            setEditor(nullptr, true, true);
        def->onFocusCell(-1, -1, false);
        if (def->onCellClick(cell, column, -1, false))
            return true;
        if ((style & UMatrixView::kKeepSelectionOnClick) && !(style & UMatrixView::kSelectionRequired))
            view->deselectAll();
        return false;
    }
    // onFocusCell takes the row before the column, unlike the definition's other cell calls.
    def->onFocusCell(row, column, true);
    if (editor)
        setEditor(nullptr, true, true);
    // Set when a plain click lands on a row of a larger selection. Reducing the selection to that
    // row waits until onCellClick has declined the click, so the definition still sees all the
    // selected rows.
    bool reduceLater = false;
    const int32_t modifiers = UInputState::getKeyModifiers();
    const bool shift = modifiers & UInputState::kShift;
    const bool command = modifiers & UInputState::kCommand;
    // Without row selection, or on a click outside the one column that selects, the click moves
    // only the focus cell.
    if (!(style & UMatrixView::kRowSelection) || (view->selectColumn >= 0 && view->selectColumn != column)) {
        if ((style & UMatrixView::kCellFocus) && (column != focusColumn || row != focusRow)) {
            if (!def->canFocusCell(column, row))
                return true;
            const int32_t old = focusRow;
            focusColumn = column;
            focusRow = row;
            // Drawn after the fields have changed, so that the frame disappears from the old row.
            if (old >= 0)
                redrawRow(old);
            redrawRow(row);
        }
    } else {
        // The secondary button, or Control with a click, leaves the selection alone when the row
        // already belongs to it.
        const bool secondary = UInputState::getEventMouseButtons() == UInputState::kSecondaryButton || (modifiers & UInputState::kControl);
        const bool keep = view->isSelected(row) && ((style & UMatrixView::kKeepSelectionOnClick) || secondary);
        bool moved = false;
        if ((style & UMatrixView::kPlainClickSelectsOne) && !shift && !command) {
            if (!keep) {
                view->deselectAll();
                view->select(row);
            } else {
                reduceLater = view->selection.countSet() > 1;
            }
        } else if (command) {
            if (view->isSelected(row)) {
                view->deselect(row);
            } else {
                if (style & UMatrixView::kSingleSelection)
                    view->deselectAll();
                view->select(row);
            }
        } else {
            // Drag selection: each pass brings the selection in line with the row under the mouse,
            // until the button is up or trackIdle returns false. The anchor is read beforehand
            // because select moves anchorRow when it starts from an empty selection.
            view->tracking = true;
            UWindowServices& services = UWindowServices::get();
            const int32_t anchor = anchorRow;
            int32_t previous = -1, current = row;
            CmBitSet remembered;
            bool firstPass = true;
            for (;;) {
                if (style & UMatrixView::kSingleSelection) {
                    if (!view->isSelected(current)) {
                        if (firstPass)
                            view->deselectAll();
                        else
                            view->deselect(previous);
                    }
                    view->select(current);
                } else if (firstPass) {
                    // Shift selects exactly the rows from the anchor to the clicked one: anchor 3
                    // and a click on 6 leave rows 3 to 6. Those already selected are remembered,
                    // so that dragging back does not deselect them.
                    if (shift && anchor >= 0) {
                        const int32_t lo = std::min(anchor, current), hi = std::max(anchor, current);
                        for (int32_t i = 0; i < view->rowCount; ++i) {
                            if (i < lo || i > hi) {
                                if (view->isSelected(i))
                                    view->deselect(i);
                            } else if (view->isSelected(i)) {
                                remembered.set(i);
                            } else {
                                view->select(i);
                            }
                        }
                    } else if (!keep) {
                        view->deselectAll();
                        view->select(current);
                    }
                } else if (previous != current) {
                    // Only rows between the last and the present mouse row can change. With the
                    // anchor at 3, moving from 5 to 7 selects 6 and 7, and moving back to 5
                    // deselects them. Jumping from 5 to 1 deselects 4 and 5 and selects 1 and 2.
                    // The anchor row itself is never touched here.
                    const int32_t a = anchorRow;
                    for (int32_t i = std::min(previous, current); i <= std::max(previous, current); ++i) {
                        if (i < a) {
                            if (previous < current && i < current && !remembered.isSet(i))
                                view->deselect(i);
                            else if (previous > current && i < previous)
                                view->select(i);
                        } else if (i > a) {
                            if (previous < current && i > previous)
                                view->select(i);
                            else if (previous > current && i > current && !remembered.isSet(i))
                                view->deselect(i);
                        }
                    }
                }
                firstPass = false;
                previous = current;
                if (!services.getMouseButtons() || !services.trackIdle())
                    break;
                FTypes::Point mouse;
                getMousePosition(mouse);
                int32_t c2 = 0, r2 = 0;
                FTypes::Rect cell2;
                if (cellAt(mouse, c2, r2, cell2)) {
                    // Scrolls the new row into view, so that a drag at the edge moves the table
                    // along. If the mouse is over no cell, the last row stays current.
                    if (r2 != current)
                        makePointVisible(r2 > current ? FTypes::Point(cell2.right, cell2.bottom + 2)
                                                      : FTypes::Point(cell2.left, cell2.top));
                    current = r2;
                }
                // Once another row has been reached, the gesture stays a drag even if the mouse
                // returns to the first row.
                moved = moved || current != row;
            }
            view->tracking = false;
        }
        // A drag or a click with Shift or Command changes only the selection; it neither closes
        // the window nor reaches onCellClick.
        if (moved || shift || command)
            return true;
    }
    if ((style & UMatrixView::kClosesWindow) && getWindow() && UWindowServices::get().isDoubleClick()) {
        UWindow* window = getWindow();
        if (window->isKindOf("UModalDialog") || window->isKindOf("UPopupWindow")) {
            closeWithAnswer(1);
            return true;
        }
    }
    const int32_t oldColumn = focusColumn;
    focusColumn = column;
    focusRow = row;
    if (oldColumn != column)
        redrawRow(row);
    if (def->onCellClick(cell, column, row, false)) {
        UView::onMouseDown(p);
        return true;
    }
    if (reduceLater) {
        view->deselectAll();
        view->select(row);
    }
    return false;
}

bool UMatrixClient::onMouseMove(const FTypes::Point& p)
{
    if (UView::onMouseMove(p) || !view->isEnabled())
        return true;
    int32_t column = 0, row = 0;
    FTypes::Rect cell;
    if (cellAt(p, column, row, cell) && view->definition)
        return view->definition->onMouseOverCell(column, row);
    return false;
}

// Steps from cell to cell until the definition accepts one. After an editor was closed
// (`byEditor`) onCellClick decides, so the next cell can open its own editor; otherwise
// canFocusCell decides. The walk counts in visible positions, while focusColumn holds a column
// number, so each step converts.
bool UMatrixClient::moveFocusCell(const UKeyCode& key, bool byEditor)
{
    UColumnList* list = view->columnList;
    const int32_t columns = list->getVisibleCount();
    const int32_t lastRow = view->rowCount - 1;
    const int32_t startColumn = focusColumn, startRow = focusRow;
    int32_t pos = std::max(list->getVisibleIndex(focusColumn), 0);
    int32_t row = std::max(focusRow, 0);
    const bool shift = key.modifiers & UKeyCode::kShift;
    int32_t prevPos = pos, prevRow = row;
    // Bounds the walk in case no cell accepts: 3 rows and 2 columns allow 14 passes for 6 cells.
    for (int32_t guard = 0; guard < (view->rowCount + 1) * (columns + 1) + 2; ++guard) {
        int32_t np = pos, nr = row;
        switch (key.virtualKey) {
        case kMatrixKeyDown: nr = std::min(row + 1, lastRow); break;
        case kMatrixKeyUp: nr = std::max(row - 1, 0); break;
        // After an editor, End and Home do not jump: they fall through all the cases below to the
        // default and step to a neighbouring cell as Tab does.
        case kMatrixKeyEnd: if (!byEditor) { nr = lastRow; break; } [[fallthrough]];
        case kMatrixKeyHome: if (!byEditor && key.virtualKey == kMatrixKeyHome) { nr = 0; break; } [[fallthrough]];
        case kMatrixKeyPageUp:
            // The old top row becomes the last one of the new page: with row 20 on top and 5 rows
            // to a page, the focus goes to 16. Page Down goes to 25, the first row past the page.
            if (key.virtualKey == kMatrixKeyPageUp) { nr = std::max(topVisibleRow() - pageRows() + 1, 0); break; }
            [[fallthrough]];
        case kMatrixKeyPageDown:
            if (key.virtualKey == kMatrixKeyPageDown) { nr = std::min(topVisibleRow() + pageRows(), lastRow); break; }
            [[fallthrough]];
        default: {
            // Shift reverses the direction only when coming from an editor. Past either end of a
            // row the walk goes on in the neighbouring row: with 3 columns, position 2 of row 4 is
            // followed by position 0 of row 5.
            const bool left = key.virtualKey == kMatrixKeyLeft || (byEditor && shift);
            if (left) {
                if (pos > 0) np = pos - 1;
                else if (row > 0) { np = columns - 1; nr = row - 1; }
            } else if (pos < columns - 1) {
                np = pos + 1;
            } else if (row < lastRow) {
                np = 0;
                nr = row + 1;
            }
        }
        }
        np = std::clamp(np, 0, std::max(columns - 1, 0));
        nr = std::clamp(nr, 0, std::max(lastRow, 0));
        // No step is possible any more and no cell has accepted, so the focus goes back to where
        // it started; passes after an editor may have moved it.
        if (np == pos && nr == row) {
            focusColumn = startColumn;
            focusRow = startRow;
            return true;
        }
        prevPos = pos;
        prevRow = row;
        pos = np;
        row = nr;
        if (list->getVisibleColumnNumber(pos) == startColumn && row == startRow)
            return true;
        const int32_t id = list->getVisibleColumnNumber(pos);
        if (byEditor) {
            focusColumn = id;
            if (row != prevRow) {
                if (view->style & UMatrixView::kRowSelection) {
                    view->deselect(prevRow);
                    view->select(row);
                } else {
                    redrawRow(prevRow);
                    redrawRow(row);
                }
            }
            // Set after the selection has changed, because deselect puts focusRow to -1 when it
            // leaves the focused row.
            focusRow = row;
            // Scrolling comes first, since getCellRect cuts the cell to the visible part and the
            // definition should get the rect as it then stands.
            makeCellVisible(pos, row);
            FTypes::Rect cell;
            getCellRect(pos, row, cell);
            if (view->definition->onCellClick(cell, id, row, true))
                return true;
            continue;
        }
        if (!view->definition->canFocusCell(id, row))
            continue;
        const int32_t oldRow = focusRow;
        focusColumn = id;
        focusRow = row;
        makeCellVisible(pos, row);
        if (oldRow >= 0)
            redrawRow(oldRow);
        redrawRow(row);
        return true;
    }
    (void)prevPos;
    return true;
}

// A key is offered to the definition, then to the typed search; after that come Return and Escape,
// and then the keys that move. What remains goes to the scroll view.
bool UMatrixClient::onKeyDown(const UKeyCode& key)
{
    UMatrixDef* def = view->definition;
    const uint64_t style = view->style;
    if (def && def->onKey(key))
        return true;
    if (keySelector && keySelector->onKey(key))
        return true;
    const uint8_t k = key.virtualKey;
    if (k == kMatrixKeyReturn || k == kMatrixKeyEnter) {
        if (!(style & UMatrixView::kClosesWindow)) {
            // Return acts as a click on the focus cell, with `byKey` set, provided the focus lies
            // inside the table.
            if ((style & UMatrixView::kCellFocus) && focusRow >= 0 && focusRow < view->rowCount && focusColumn >= 0
                && focusColumn < view->getColumnCount()) {
                FTypes::Rect cell;
                getCellRect(view->columnList->getVisibleIndex(focusColumn), focusRow, cell);
                return def->onCellClick(cell, focusColumn, focusRow, true);
            }
            return false;
        }
        return closeWithAnswer(1);
    }
    if (k == kMatrixKeyEscape && (style & UMatrixView::kClosesWindow))
        return closeWithAnswer(-1);
    const bool plain = key.modifiers == 0 || key.modifiers == UKeyCode::kShift;
    // While an editor is open, Left and Right are not taken as moves between cells.
    const bool moveKey = k == kMatrixKeyTab || k == kMatrixKeyUp || k == kMatrixKeyDown || k == kMatrixKeyPageUp
        || k == kMatrixKeyPageDown || k == kMatrixKeyHome || k == kMatrixKeyEnd
        || (!editor && (k == kMatrixKeyLeft || k == kMatrixKeyRight));
    if (!plain || !moveKey)
        return view->viewKeyDown(key);
    if (view->rowCount <= 0)
        return true;
    // The old editor has to be gone before the move, because onCellClick may open a new one in the
    // next cell.
    if (editor) {
        setEditor(nullptr, true, true);
        return moveFocusCell(key, true);
    }
    if (style & UMatrixView::kRowSelection) {
        const bool shift = key.modifiers & UKeyCode::kShift;
        const int32_t last = view->rowCount - 1;
        // `f` is the first selected row and `e` the last; both are -1 when nothing is selected.
        const int32_t f = view->getFirstSelected();
        int32_t e = -1;
        for (int32_t i = last; i >= 0 && f >= 0; --i)
            if (view->isSelected(i)) {
                e = i;
                break;
            }
        // Stays -1 when the key has nowhere to go; selection and focus row are then left as they
        // are.
        int32_t n = -1;
        switch (k) {
        case kMatrixKeyEnd: n = view->isSelected(last) ? -1 : last; break;
        case kMatrixKeyHome: n = view->isSelected(0) ? -1 : 0; break;
        case kMatrixKeyLeft:
        case kMatrixKeyRight: {
            UColumnList* list = view->columnList;
            const int32_t count = list->getCount();
            int32_t pos = list->getVisibleIndex(focusColumn);
            const int32_t old = focusColumn;
            // The focus column wraps around while the selection stays: with 3 columns, Left from
            // position 0 gives (0 - 1 + 3) % 3 = 2.
            pos = k == kMatrixKeyLeft ? (pos - 1 + count) % std::max(count, 1) : (pos + 1) % std::max(count, 1);
            const int32_t id = list->getVisibleColumnNumber(pos);
            if (id != old && id >= 0) {
                focusColumn = id;
                def->canFocusCell(id, focusRow);
                redrawRow(focusRow);
            }
            return true;
        }
        // Up and Down move the end of the selection that lies away from the anchor. With rows 3 to
        // 6 selected and the anchor at 3, Down leads to 7 and Up to 5; with the anchor at 6, Up
        // leads to 2 and Down to 4.
        case kMatrixKeyUp:
            if (f < 0) n = 0;
            else if (f == anchorRow) n = e == 0 ? -1 : e - 1;
            else n = f == 0 ? -1 : f - 1;
            break;
        case kMatrixKeyDown:
            if (f < 0) n = 0;
            else if (f == anchorRow) n = e == last ? -1 : e + 1;
            else n = f == last ? -1 : f + 1;
            break;
        case kMatrixKeyPageUp: n = std::max(topVisibleRow() - pageRows() + 1, 0); break;
        case kMatrixKeyPageDown: n = std::min(topVisibleRow() + pageRows(), last); break;
        default: return view->viewKeyDown(key);
        }
        const int32_t before = focusRow;
        if (n >= 0)
            focusRow = n;
        if (focusRow != before)
            def->onFocusCell(focusRow, -1, false);
        if (n >= 0) {
            // Saved because deselectAll followed by select would make the new row the anchor, and
            // Shift has to extend from the old one.
            const int32_t anchor = anchorRow;
            // The definition hears of the coming selection while the old one still stands.
            if (!view->isSelected(n))
                def->willSelectRow(n);
            if ((style & UMatrixView::kSingleSelection) || !shift)
                view->deselectAll();
            makeCellVisible(-1, n);
            if (!shift || anchor < 0) {
                view->select(n);
            } else {
                anchorRow = anchor;
                // Makes the selection exactly the range from the anchor to `n`. Rows already in
                // the right state are skipped, which saves their redraw and a call to the
                // definition.
                for (int32_t i = 0; i < view->rowCount; ++i) {
                    const bool inside = i >= std::min(anchor, n) && i <= std::max(anchor, n);
                    if (inside && !view->isSelected(i))
                        view->select(i);
                    else if (!inside && view->isSelected(i))
                        view->deselect(i);
                }
                // select sets the anchor anew if the selection was empty for a moment, so it is
                // put back.
                anchorRow = anchor;
            }
            // Deselecting may have put the focus row to -1, or select may have given it to another
            // row of the range.
            focusRow = n;
        }
        return true;
    }
    if (style & UMatrixView::kCellFocus) {
        // Tab is declined, so the caller can use it to leave the table.
        if (k == kMatrixKeyTab)
            return false;
        return moveFocusCell(key, false);
    }
    return view->viewKeyDown(key);
}

bool UMatrixClient::onKeyUp(const UKeyCode& key)
{
    return view->UView::onKeyUp(key);
}

// When the cells gain the focus, an open editor is closed. It must not ask for the focus again,
// since this call is already the result of such a change.
void UMatrixClient::onFocus()
{
    if (editor)
        setEditor(nullptr, false, false);
}

void UMatrixClient::drawFocusFrame(bool)
{
    // The frame's colour and presence depend on the focus, so the whole focus row is drawn again.
    if ((view->style & UMatrixView::kCellFocus) && focusRow >= 0 && !editor)
        redrawRow(focusRow);
}

bool UMatrixClient::onDragOver(const FTypes::Point& p, CmObject* drag)
{
    if (!(view->style & UMatrixView::kAcceptsDrops))
        return false;
    // The definition's answer is kept, because onDragLeave and acceptsDrop are answered from it
    // without asking again.
    dropAccepted = false;
    int32_t column = -1, row = -1;
    FTypes::Rect cell;
    // After a miss cellAt can leave a row number or zeros behind; the definition is to see -1 for
    // both.
    if (!cellAt(p, column, row, cell))
        column = row = -1;
    dropAccepted = view->definition->onDragOverCell(drag, column, row);
    return dropAccepted;
}

bool UMatrixClient::onDragLeave(const FTypes::Point&, CmObject*)
{
    return (view->style & UMatrixView::kAcceptsDrops) && dropAccepted;
}

bool UMatrixClient::acceptsDrop(const FTypes::Point&, CmObject*)
{
    return (view->style & UMatrixView::kAcceptsDrops) && dropAccepted;
}

int32_t UMatrixClient::onDrop(const FTypes::Point& p, CmObject* drag)
{
    if (!(view->style & UMatrixView::kAcceptsDrops))
        return 0;
    int32_t column = -1, row = -1;
    FTypes::Rect cell;
    if (!cellAt(p, column, row, cell))
        column = row = -1;
    view->definition->onDropOnCell(drag, column, row);
    return 2;
}

// The row count is taken from the definition only once the client is attached, and viewAttached
// follows when the rows are already known.
bool UMatrixClient::onAttach(UView* parent)
{
    bool result = UView::onAttach(parent);
    if (!isAttached())
        return result;
    if (UMatrixDef* def = view->definition) {
        def->updateRowCount();
        def->viewAttached();
    }
    // The clip view gets the cells' background, so space the client does not cover looks the same.
    if (UScrollClient* clip = view->getClipView())
        clip->setBackground(UBrush(colors[0]));
    // Takes the focus only if no view has it, so opening a table does not pull it from another
    // field.
    if (UWindow* window = getWindow())
        if (!UWindowServices::get().getFocusView())
            window->setFocusView(this);
    return result;
}

void UMatrixClient::update(CmObject* sender, int32_t message)
{
    if (sender && sender == editor) {
        // The editor is still in the middle of sending this notice, and setEditor would release
        // it. Closing it is therefore posted and happens in receiveMessage.
        if (message != kLayoutChanged && gMessenger)
            gMessenger->post(this, new FMessage("ResetEditControl"), true);
        return;
    }
    // The columns have changed, so the editor's place may no longer match its cell; it is closed
    // before the visible part is redrawn.
    if (sender && sender == view->columnList) {
        if (editor)
            setEditor(nullptr, true, true);
        FTypes::Rect vis;
        if (getVisibleRect(vis))
            redrawRect(vis);
        return;
    }
    UView::update(sender, message);
}

int32_t UMatrixClient::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    // Adds the cell under the mouse to the message and passes it to the definition. CellPoint
    // counts from the cell's corner: a point at (120, 45) in a cell that starts at (100, 40)
    // becomes (20, 5). Outside the cells the message is left unanswered.
    if (message->isName("ContextMenu")) {
        auto* where = cmCast<UPoint>(message->getObject("Where"));
        int32_t column = 0, row = 0;
        FTypes::Rect cell;
        if (!view->definition || !where || !cellAt(*where, column, row, cell))
            return 0;
        message->setInt("Column", column);
        message->setInt("Row", row);
        message->setObject("CellPoint", new UPoint(where->x - cell.left, where->y - cell.top), 1);
        message->setObject("CellRect", new URect(cell), 1);
        return view->definition->receiveMessage(message);
    }
    if (message->isName("MenuSelect"))
        return view->definition ? view->definition->receiveMessage(message) : 0;
    if (message->isName("ResetEditControl")) {
        setEditor(nullptr, true, false);
        return 1;
    }
    if (message->isName("RequestFocus")) {
        UWindowServices::get().setFocus(this);
        return 1;
    }
    return 0;
}

// Places a text field over a cell, in the list font and on the cells' background colour. What is
// typed reaches `target` through the field's value, marked with `tag`.
UView* UMatrixView::editText(const FTypes::Rect& rect, const char* text, CmObject* target, int32_t tag,
                             int32_t option)
{
    auto* field = new UTextEdit(rect, option, text, nullptr, 0);
    field->setFont(listFont);
    field->setBrush(UBrush(client->getColor(0)));
    field->setJustification(UTextDisplay::kJustLeft);
    field->getValue()->setTarget(target, tag);
    setCellEditor(field, true);
    return field;
}

// Closes the open editor, if there is one, and puts the new one in its place; null only closes.
// The client gives up one reference to an editor when it closes it.
void UMatrixClient::setEditor(UView* newEditor, bool focusEditor, bool pumpEvents)
{
    if (editor) {
        UView* old = editor;
        // Cleared before the removal, because taking the view out or moving the focus can call
        // back into onFocus and update, which both test this field.
        editor = nullptr;
        editing = false;
        old->removeDependent(this);
        removeView(old);
        old->release();
        // Lets waiting events run while no editor is open, before the focus moves or the new
        // editor goes in.
        if (pumpEvents)
            UWindowServices::get().trackIdle();
        if (focusEditor && !newEditor)
            UWindowServices::get().setFocus(this);
    }
    editor = newEditor;
    if (editor) {
        editing = true;
        editor->addDependent(this);
        addView(editor);
        if (focusEditor)
            UWindowServices::get().setFocus(editor);
    }
}

const char* UMatrixClient::first(int32_t& index, void*&)
{
    if (view->rowCount <= 0)
        return nullptr;
    // The typed search starts at the first selected row, or at row 0 without a selection. A
    // definition that gives no row texts returns null.
    index = std::max(view->getFirstSelected(), 0);
    return view->definition->getRowText(index);
}

const char* UMatrixClient::next(int32_t& index, void*&)
{
    // Wraps at the end: of 5 rows, row 4 is followed by row 0.
    index = index + 1 >= view->rowCount ? 0 : index + 1;
    return view->definition->getRowText(index);
}

void UMatrixClient::select(int32_t index, void*&)
{
    if (index < 0 || index >= view->rowCount)
        return;
    view->deselectAll();
    // deselectAll has dropped the focus row, and select below sets it to the row found.
    makeCellVisible(0, index);
    view->select(index);
}

// The view.

UMatrixView::UMatrixView(const FTypes::Rect& frame, uint64_t style, UMatrixDef* def, UColumnList* list,
                         int32_t headerHeight, uint32_t options)
    : UScrollView(frame, style & 0xFFFFFFFFull & ~uint64_t(kHeaderFollows), nullptr, headerHeight)
    , style(style)
    , columnList(list)
    , options(options)
{
    // The base class was given only the low 32 bits of the style and no content view. The client
    // reads this view's members, so build creates it once they are set.
    build(def, nullptr, headerHeight);
}

UMatrixView::UMatrixView(const UMatrixView& other)
    : UScrollView(other, nullptr)
    , style(other.style)
    , rowCount(other.rowCount)
    , selectColumn(other.selectColumn)
    , columnList(other.columnList)
    , selection(other.selection)
    , options(other.options)
{
    // The column list is shared with a hold of our own; the definition serves
    // one view at a time, so the copy draws from a copy of it.
    if (columnList)
        columnList->incRef();
    // Copying a definition by default also copies its pointer to the other view, so it is cleared
    // here until setDefinition links the copy to this one.
    UMatrixDef* def = other.definition ? other.definition->clone() : nullptr;
    if (def)
        def->setView(nullptr);
    build(def, &other, -1);
    // build has put in the scheme's font and colours, so the other view's can only be copied over
    // them afterwards.
    listFont = other.listFont;
    for (int32_t i = 0; i < 9; ++i)
        client->setColor(i, other.client->getColor(i));
    client->focusColumn = other.client->focusColumn;
    client->focusRow = other.client->focusRow;
    client->anchorRow = other.client->anchorRow;
    copyScrollPositions(other);
}

// Common part of both constructors, in an order that matters: columns and row scale first, as the
// client's frame is computed from them, then the client, then the header that refers to it, and
// the definition last, so that setView finds everything in place.
void UMatrixView::build(UMatrixDef* def, const UMatrixView* source, int32_t headerHeight)
{
    UScheme* scheme = matrixScheme(this);
    if (!columnList) {
        columnList = new UColumnList(3);
        columnList->addColumn(100, nullptr, -1, 0);
    }
    columnList->addDependent(this);
    if (source && source->rowScale) {
        // A copy gets a scale of its own, so changing row heights in one view leaves the other
        // alone, while the column list is shared.
        rowScale = source->rowScale->clone();
    } else {
        rowScale = new UScale(1.0, 0.0, 1.0);
        rowScale->setDefaultSize(scheme->getMetric(7));
    }
    rowScale->addDependent(this);
    listFont = scheme->getFont(9);
    client = new UMatrixClient(FTypes::Rect(0, 0, std::max(getVisibleWidth(), columnList->getTotalWidth()), 100),
                               this, style & kTypeAhead);
    setContentView(client);
    if (this->style & kGridToBottom)
        this->style |= kVerticalGrid;
    // The client made itself focusable; without cell focus or row selection there is nothing for
    // the keys to act on.
    if (!(style & (kCellFocus | kRowSelection)))
        client->setFocusable(false);
    // Asked before setDefinition, so canFocusCell must not count on having this view yet.
    if ((style & kCellFocus) && def && def->canFocusCell(0, 0)) {
        client->focusColumn = 0;
        client->focusRow = 0;
    }
    if (style & kHeaderStyle) {
        this->style |= kHeaderMade;
        header = source && source->header ? new UColumnView(*source->header) : nullptr;
        if (header)
            header->setContentView(client);
        else
            header = new UColumnView(FTypes::Rect(0, 0, getWidth(), headerHeight == -1 ? scheme->getMetric(15)
                                                                                         : headerHeight),
                                     columnList, client);
        setHeaderView(header);
    }
    applyClientFrame();
    if (def)
        setDefinition(def);
}

UMatrixView::~UMatrixView()
{
    // The definition may live on through another reference, so its pointer to this view is cleared
    // before ours is released.
    if (definition) {
        definition->setView(nullptr);
        definition->release();
        definition = nullptr;
    }
    if (rowScale) {
        rowScale->removeDependent(this);
        rowScale->release();
    }
    if (columnList) {
        columnList->removeDependent(this);
        columnList->release();
    }
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
}

// Takes over the caller's reference, as no count is added, and releases the former definition.
// Null is ignored, so the view cannot be stripped of its definition this way.
void UMatrixView::setDefinition(UMatrixDef* def)
{
    if (!def || def == definition)
        return;
    if (definition) {
        definition->setView(nullptr);
        definition->release();
    }
    definition = def;
    definition->setView(this);
}

void UMatrixView::setColumnList(UColumnList* list)
{
    if (!list)
        return;
    if (columnList) {
        columnList->removeDependent(this);
        columnList->release();
    }
    // The caller's reference is taken over, without adding one.
    columnList = list;
    columnList->addDependent(this);
    update(columnList, kChanged);
    if (header)
        header->setColumnList(list);
}

void UMatrixView::setRowScale(UScale* scale)
{
    if (scale == rowScale)
        return;
    if (rowScale) {
        rowScale->removeDependent(this);
        rowScale->release();
    }
    rowScale = scale;
    if (rowScale) {
        // Unlike setColumnList, this adds a reference of its own, and the caller keeps the one it
        // has.
        rowScale->incRef();
        rowScale->addDependent(this);
    }
}

// Gives -1 above the rows. Below the last sized row an even scale simply divides: y = 450 with
// rows of 20 gives 22, even if the table has only 10 rows, so callers must check the upper bound.
// A scale with single sizes gives the row count there.
int32_t UMatrixView::rowAt(int32_t y) const
{
    if (y < 0)
        return -1;
    int32_t row = -1;
    if (rowScale->getItemAt(y, row))
        return row;
    const int32_t unit = getRowHeight();
    if (rowScale->getTabCount() == 0 && unit > 0)
        return y / unit;
    return rowCount;
}

bool UMatrixView::lastColumnFills() const
{
    // A single visible column fills the width whatever the style says.
    return (style & kLastColumnFills) || (columnList && columnList->getVisibleCount() == 1);
}

int32_t UMatrixView::getVisibleWidth() const
{
    int32_t w = getWidth();
    if (style & kVerticalBar)
        w -= matrixScheme(this)->getMetric(6);
    return w;
}

// The client is at least as large as the space it is shown in, and larger when the content is.
// Columns of 450 in a width of 300 give 450; 10 rows of 20 with 260 left give 260, so clicks below
// the last row still reach the client. The origin is kept, which preserves the scroll position.
void UMatrixView::computeClientFrame(FTypes::Rect& out) const
{
    out.left = client ? client->getFrame().left : 0;
    out.top = client ? client->getFrame().top : 0;
    const int32_t width = std::max(getVisibleWidth(), columnList ? columnList->getTotalWidth() : 0);
    int32_t rest = getHeight() - getRowHeight();
    if (getHBar())
        rest -= matrixScheme(this)->getMetric(6);
    if (header)
        rest -= header->getHeight();
    const int32_t height = std::max(rowScale->getPosition(rowCount), rest);
    out.right = out.left + width;
    out.bottom = out.top + height;
}

// The frame is set only when it differs, but the scroll ranges and bars are refreshed each time,
// after the frame they depend on.
void UMatrixView::applyClientFrame()
{
    FTypes::Rect r;
    computeClientFrame(r);
    if (client && FTypes::Rect(client->getFrame()) != r)
        client->setFrame(r, true);
    updateScrollRanges();
    updateAutoBars();
}

void UMatrixView::updateClientFrame()
{
    applyClientFrame();
    invalidate();
}

int32_t UMatrixView::getRowHeight() const
{
    const int32_t unit = rowScale->getDefaultSize();
    // The scale stores the unzoomed size and converts it only when its flag says that sizes follow
    // the zoom.
    return (rowScale->getFlags() & UScale::kZoomSizes) ? rowScale->toZoomed(unit) : unit;
}

void UMatrixView::setRowHeight(int32_t height)
{
    rowScale->setDefaultSize(height);
    applyClientFrame();
    if (client)
        client->invalidate();
}

bool UMatrixView::isSelected(int32_t row) const
{
    if (row < 0)
        return false;
    // Under kDefinitionSelects the definition alone knows the selection, and the view's own bits
    // are not consulted.
    if (style & kDefinitionSelects)
        return definition && definition->isRowSelected(row);
    return selection.isSet(row);
}

int32_t UMatrixView::getFirstSelected() const
{
    if (style & kDefinitionSelects) {
        for (int32_t r = 0; r < rowCount; ++r)
            if (definition && definition->isRowSelected(r))
                return r;
        return -1;
    }
    const int32_t first = selection.findFirstSet();
    return first >= 0 && first < rowCount ? first : -1;
}

// Selects a row and tells the definition. Under kDefinitionSelects it stops there, so redrawing
// and announcing the change are left to the definition.
void UMatrixView::select(int32_t row)
{
    if (row < 0 || row >= rowCount)
        return;
    if (style & kSingleSelection)
        deselectAll();
    if (style & kDefinitionSelects) {
        if (definition)
            definition->selectRow(row);
        return;
    }
    // The first row of a new selection becomes the anchor for Shift. This has to be tested before
    // the bit is set.
    if (selection.isEmpty())
        client->anchorRow = row;
    selection.set(row);
    if (definition)
        definition->selectRow(row);
    if (client->focusRow == -1)
        client->focusRow = row;
    redrawRow(row);
    deferChanged(kChanged);
}

void UMatrixView::deselect(int32_t row)
{
    if (row < 0)
        return;
    if (style & kDefinitionSelects) {
        if (definition)
            definition->deselectRow(row);
        return;
    }
    selection.clear(row);
    // Deselecting the focused row also drops the focus row, so callers that want to keep it set it
    // again afterwards.
    if (client->focusRow == row)
        client->focusRow = -1;
    if (definition)
        definition->deselectRow(row);
    redrawRow(row);
    deferChanged(kChanged);
}

// Remembers the former state instead of just switching deferral off later. When deselectAll runs
// inside selectAll through a single-selection select, its restore leaves updates deferred until
// the outer call ends.
void UMatrixView::deferWindow(bool& wasDeferred)
{
    UWindow* window = getWindow();
    wasDeferred = window ? window->isUpdateDeferred() : false;
    if (window)
        window->setUpdateDeferred(true);
}

void UMatrixView::restoreWindow(bool wasDeferred)
{
    if (UWindow* window = getWindow())
        window->setUpdateDeferred(wasDeferred);
}

void UMatrixView::selectAll()
{
    bool was = false;
    deferWindow(was);
    for (int32_t r = 0; r < rowCount; ++r)
        if (!isSelected(r))
            select(r);
    restoreWindow(was);
}

void UMatrixView::deselectAll()
{
    bool was = false;
    deferWindow(was);
    for (int32_t r = 0; r < rowCount; ++r)
        if (isSelected(r))
            deselect(r);
    // The focus row is dropped even if it was not selected, and its row is drawn again to remove
    // the frame.
    if (client->focusRow != -1) {
        const int32_t old = client->focusRow;
        client->focusRow = -1;
        redrawRow(old);
    }
    restoreWindow(was);
}

void UMatrixView::setRowCount(int32_t count)
{
    if (count < 0 || count == rowCount)
        return;
    int32_t chosen = -1;
    const int32_t old = rowCount;
    if (count == 0) {
        chosen = -1;
    } else if (!(style & kDefinitionSelects)) {
        // Where a selection is required, a table that was empty gets row 0, and one that shrinks
        // past its first selected row gets the new last row: from 10 rows to 4 with row 7
        // selected, that is row 3. This is worked out before setSize shortens the set.
        if (style & kSelectionRequired) {
            if (old == 0)
                chosen = 0;
            else if (count < old) {
                const int32_t first = selection.findFirstSet();
                if (first >= 0 && first >= count)
                    chosen = count - 1;
            }
        }
    } else if (client->focusRow == -1) {
        // Here the definition keeps the selection, so its first selected row is looked up to
        // become the focus row.
        for (int32_t r = 0; r < count && definition; ++r)
            if (definition->isRowSelected(r)) {
                client->focusRow = r;
                break;
            }
        if (client->focusRow == -1 && (style & kSelectionRequired) && old == 0)
            chosen = 0;
    }
    // The new count has to be in place before select, which refuses rows outside it.
    rowCount = count;
    selection.setSize(count);
    if (chosen >= 0) {
        client->focusRow = -1;
        select(chosen);
    }
    applyClientFrame();
    if (getClipView())
        getClipView()->invalidate();
    deferChanged(kChanged);
}

void UMatrixView::makeCellVisible(int32_t position, int32_t row)
{
    client->makeCellVisible(position, row);
}

void UMatrixView::redrawRow(int32_t row)
{
    // A row of -1 redraws all that is visible.
    if (row == -1) {
        FTypes::Rect vis;
        if (getClipView() && getClipView()->getVisibleRect(vis))
            getClipView()->redrawRect(vis);
        return;
    }
    if (row < 0 || row >= rowCount)
        return;
    client->redrawRow(row);
}

bool UMatrixView::cellAtPoint(const FTypes::Point& p, int32_t& column, int32_t& row)
{
    // The client is scrolled within this view, so the point travels through window coordinates
    // into the client's own.
    FTypes::Point q = p;
    localToWindow(q);
    client->windowToLocal(q);
    FTypes::Rect cell;
    return client->cellAt(q, column, row, cell);
}

UBitmap* UMatrixView::createDragImage()
{
    if (rowCount <= 0)
        return nullptr;
    // The image shows column 0 of the first selected rows, up to kDragImageRows: three rows of 20
    // make it 60 high. If the definition keeps the selection, or nothing is selected, an image one
    // pixel high comes back with nothing drawn in it.
    const int32_t selected = (style & kDefinitionSelects) ? 0 : selection.countSet();
    const int32_t h = getRowHeight();
    const int32_t rows = std::min(kDragImageRows, selected);
    auto* bitmap = new UDIBitmap(UPoint(getWidth(), std::max(rows * h, 1)), 32);
    if (!definition || rows == 0)
        return bitmap;
    UOffscreen offscreen(bitmap);
    UFont font(listFont);
    font.setColor(client->colors[4]);
    offscreen.setFont(font);
    int32_t top = 0;
    for (int32_t r = 0; r < rowCount && top < rows * h; ++r) {
        if (!selection.isSet(r))
            continue;
        FTypes::Rect band(0, top, getWidth(), top + h);
        offscreen.setClipRect(band);
        definition->drawCell(offscreen, band, 0, r);
        top += h;
    }
    return bitmap;
}

void UMatrixView::update(CmObject* sender, int32_t message)
{
    // Notices from other senders go to the base class and on to the definition, except the
    // definition's own, which would only come back to it.
    if (!sender || (sender != columnList && sender != rowScale)) {
        UScrollView::update(sender, message);
        if (definition && sender != definition)
            definition->update(sender, message);
        return;
    }
    if (!client)
        return;
    // After a change of sorting the definition is told first, so it can reorder its data before
    // the rows are drawn again.
    if (sender == columnList && (columnList->getFlags() & UColumnList::kSortChanged) && definition)
        definition->update(sender, message);
    bool was = false;
    if (isVisible())
        deferWindow(was);
    FTypes::Rect r;
    computeClientFrame(r);
    if (FTypes::Rect(client->getFrame()) != r) {
        client->setFrame(r, true);
        updateScrollRanges();
        updateAutoBars();
    }
    client->update(sender, message);
    if (isVisible()) {
        restoreWindow(was);
        // Updates the window at once only if this call began the deferral; otherwise that is left
        // to whoever deferred it earlier.
        if (!was)
            if (UWindow* window = getWindow())
                window->redrawWindow(true);
    }
}

void UMatrixView::setName(const char* text)
{
    // In a table with a single column the name doubles as that column's title.
    if (header && columnList && columnList->getCount() == 1) {
        UColumn* c = columnList->getColumnAt(0);
        c->title = text ? text : "";
        header->invalidate();
    }
    UView::setName(text);
}

bool UMatrixView::onParentResized(const FTypes::Rect& oldBounds)
{
    bool result = UScrollView::onParentResized(oldBounds);
    // The base class can call this before build has made the client.
    if (!client)
        return result;
    FTypes::Rect r;
    computeClientFrame(r);
    const URect& f = client->getFrame();
    if (r.getWidth() != f.getWidth() || r.getHeight() != f.getHeight()) {
        client->setFrame(r, true);
        updateScrollRanges();
        updateAutoBars();
        // A new width can move the edge of a filling column, so everything visible is drawn again.
        if (isAttached())
            redrawRow(-1);
    }
    return result;
}
