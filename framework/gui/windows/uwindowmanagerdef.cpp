/*
 * Supplies the rows of a table that lists either the manager's workspaces or its layouts, with
 * isWorkspaces choosing the list at each step. Rows hold no data of their own: a row number is an
 * index into the list the manager has in use, looked up afresh for each draw, click or edit.
 * Clicks and keys lead to activating a row, toggling locks, picking an ID from a popup or opening
 * a text editor on the name. The edited name comes back later through update, which finds its row
 * from the value's tag. ID and name changes then refresh the manager's menus and set its modified
 * flag.
 */
#include "framework/gui/windows/uwindowmanagerdef.h"

#include "framework/core/utranslator.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/gui/windows/uwindowlayout.h"
#include "framework/gui/windows/uwindowmanager.h"
#include "framework/gui/windows/uwindowmanagerpanelshared.h"

#include <cstdio>
#include <cstring>
#include <vector>

// For layouts the list depends on the manager's kUseProjectLayouts flag, so the same row can mean
// another layout once that flag changes. Callers check for null before using the result.
UWindowLayout* UWindowManagerDef::rowLayout(int32_t row) const
{
    UWindowManager* manager = UWindowManager::instance();
    return isWorkspaces ? manager->getWorkspace(row) : manager->getLayout(row);
}

// Turns a null name into an empty string, so drawing and the name editor get a valid pointer.
const char* UWindowManagerDef::getCellText(int32_t row)
{
    UWindowManager* manager = UWindowManager::instance();
    const char* name = isWorkspaces ? manager->getWorkspaceName(row) : manager->getLayoutName(row);
    return name ? name : "";
}

bool UWindowManagerDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    UWindowManager* manager = UWindowManager::instance();
    UWindowLayout* layout = rowLayout(row);
    bool ids = manager->usesLayoutIDs();
    auto drawText = [&port](const char* text, const FTypes::Rect& r, int32_t align, bool grey) {
        // Keeps a copy of the port's font so that grey text can put it back; otherwise later cells
        // would be drawn grey too.
        UFont font(port.getFont());
        if (grey) {
            UFont greyed(font);
            greyed.setColor(UColor(7));
            port.setFont(greyed);
        }
        port.drawStringInRect(text, r, align, 0);
        if (grey)
            port.setFont(font);
    };
    FTypes::Rect r = rect;
    switch (column) {
    case 0: {
        // The active workspace is marked by a fill behind its number, so the fill has to be
        // painted before the text.
        if (isWorkspaces && row == manager->getActiveWorkspaceIndex()) {
            FTypes::Rect fill = rect;
            fill.inset(1);
            port.setBrush(UBrush(19));
            port.fillRect(fill);
        }
        char text[24];
        std::snprintf(text, sizeof text, "%ld", long(row + 1));
        r.right -= 3;
        drawText(text, r, 2, isWorkspaces && ids);
        break;
    }
    case 1:
        r.left += 3;
        drawText(getCellText(row), r, 1, false);
        break;
    case 2: {
        if (!layout)
            break;
        FTypes::Rect box = rect;
        box.inset(2);
        // The width is taken from the height, which keeps the lock box square however wide the
        // column is.
        box.right = box.left + box.getHeight();
        port.setPen(UPen(0));
        UScheme* scheme = UScheme::getApplicationScheme();
        port.setBrush(scheme ? UBrush(scheme->getColor(28)) : UBrush(28));
        port.fillRect(box);
        port.frameRect(box);
        if (layout->isLocked()) {
            UPen cross(18);
            cross.width = 2;
            cross.antialias = true;
            port.setPen(cross);
            box.inset(2);
            port.moveTo(FTypes::Point(box.left, box.top));
            port.lineTo(FTypes::Point(box.right, box.bottom));
            port.moveTo(FTypes::Point(box.right, box.top));
            port.lineTo(FTypes::Point(box.left, box.bottom));
        }
        break;
    }
    case 3:
        r.left += 3;
        // A negative ID means none. A set ID stays visible but grey while layout IDs are switched
        // off; the dash for a missing one appears only while they are on.
        if (layout && layout->getID() >= 0) {
            char text[24];
            std::snprintf(text, sizeof text, "%ld", long(layout->getID()));
            drawText(text, r, 1, !ids);
        } else if (ids) {
            drawText("-", r, 1, false);
        }
        break;
    default:
        break;
    }
    return true;
}

// Maps an ID to its popup position, the reverse of chooseID. "Undefined" is at 0 and the separator
// at 1, so ID 3 sits at position 4, and chooseID turns 4 back into 3. An ID outside -1 and 1 to 9
// has no item and gives -1.
int32_t UWindowManagerDef::idMenuMark(int32_t id)
{
    if (id == -1)
        return 0;
    if (id >= 1 && id <= 9)
        return id + 1;
    return -1;
}

void UWindowManagerDef::chooseID(int32_t row, int32_t position)
{
    // A negative position is no choice: the ID, the menus and the modified flag stay as they are.
    if (position < 0)
        return;
    UWindowManager* manager = UWindowManager::instance();
    // Position 1 is the separator: "Undefined" gives -1, "n" gives n.
    int32_t id = position == 0 ? -1 : position - 1;
    if (isWorkspaces)
        manager->setWorkspaceID(row, id);
    else
        manager->setLayoutID(row, id);
    manager->updateMenus();
    manager->setModified();
}

bool UWindowManagerDef::onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey)
{
    if (row < 0)
        return false;
    UWindowManager* manager = UWindowManager::instance();
    bool doubleClick = !byKey && UWindowServices::get().isDoubleClick();
    switch (column) {
    case 0:
        if (doubleClick)
            activateRow(row);
        break;
    case 1:
        if (byKey || doubleClick) {
            FTypes::Rect r = rect;
            r.left += 3;
            editName(r, row);
        }
        break;
    case 2:
        // Only the lock toggles here: the ID menu belongs to its own column.
        if (!byKey)
            for (int32_t selected : windowmanagerpanel::panelSelectedRows(getView())) {
                // Works on the selected rows, not on the clicked one, and toggles each by itself,
                // so a mixed selection is not brought to one common state.
                if (isWorkspaces)
                    manager->toggleWorkspaceLock(selected);
                else
                    manager->toggleLayoutLock(selected);
            }
        break;
    case 3:
        // The layout is checked here because its ID is read below to mark the current item.
        if (!byKey && manager->usesLayoutIDs() && rowLayout(row)) {
            UMenu menu;
            menu.addItem(translateLiteral("Undefined"));
            menu.addItem(UMenuItem::kSeparatorTitle);
            for (int32_t n = 1; n <= 9; ++n)
                menu.addItem(std::to_string(n).c_str());
            FTypes::Point where(rect.left, rect.bottom);
            if (UMatrixView* view = getView())
                view->localToGlobal(where);
            chooseID(row, menu.popup(where, idMenuMark(rowLayout(row)->getID())));
        }
        break;
    default:
        break;
    }
    return true;
}

bool UWindowManagerDef::onKey(const UKeyCode& key)
{
    UMatrixView* view = getView();
    // Only the first selected row is activated. The key counts as handled even when nothing is
    // selected.
    if (key.virtualKey == 4 || key.virtualKey == 19) {
        int32_t first = view ? view->getFirstSelected() : -1;
        if (first >= 0)
            activateRow(first);
        return true;
    }
    if (key.virtualKey == 6) {
        if (UWindow* window = view ? view->getWindow() : nullptr)
            window->postClose();
        // Reported as not handled even when the close has been posted.
        return false;
    }
    return false;
}

void UWindowManagerDef::activateRow(int32_t row)
{
    UWindowManager* manager = UWindowManager::instance();
    if (isWorkspaces)
        manager->activateWorkspace(row);
    else
        manager->applyLayout(row);
    UWindow* window = getView() ? getView()->getWindow() : nullptr;
    if (!window)
        return;
    // Without a keepOpen value the window closes, just as with a value of 0.
    if (!keepOpen || keepOpen->getValue() == 0) {
        window->postClose();
        return;
    }
    if (gDesktop)
        if (UWindow* front = gDesktop->getTopPlaneView()) {
            // The top window is fetched and redrawn before the panel is brought to the front
            // again.
            front->setUpdateDeferred(false);
            front->redrawWindow(true);
        }
    window->bringToFront();
}

// The row travels in the tag: row 3 is edited under kNameTagBase + 3, and update subtracts the
// base to find it again.
void UWindowManagerDef::editName(const FTypes::Rect& rect, int32_t row)
{
    if (UMatrixView* view = getView())
        view->editText(rect, getCellText(row), this, kNameTagBase + row, 0);
}

void UWindowManagerDef::update(CmObject* sender, int32_t /*message*/)
{
    auto* value = cmCast<UStringValue>(sender);
    if (!value)
        return;
    int32_t tag = value->getTag();
    // Accepts the tags of rows 0 to 999; values with other tags are not name edits of this table.
    if (tag < kNameTagBase || tag > kNameTagBase + 999)
        return;
    int32_t row = tag - kNameTagBase;
    UWindowLayout* layout = rowLayout(row);
    if (!layout)
        return;
    layout->setName(value->getString().text());
    UWindowManager* manager = UWindowManager::instance();
    manager->updateMenus();
    manager->setModified();
}
