/*
 * Draws and answers the rows of the column dialog's list, where row n stands for the column at
 * position n of the edited list. It keeps no column state of its own: drawing reads the
 * controller's list, and clicks and selections go back to the controller.
 */
#include "framework/gui/lists/ucolumnsdef.h"

#include "framework/base/cmbitset.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ucolumnscontroller.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <cstring>

bool UColumnsDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    UColumn* c = controller->getEdited() ? controller->getEdited()->getColumnAt(row) : nullptr;
    if (!c)
        return false;
    if (column == 0) {
        // Centres a 13 by 13 box: a cell 20 wide and 17 high leaves 3 to its left and 2 above it.
        FTypes::Rect box(rect.left + (rect.getWidth() - 13) / 2, rect.top + (rect.getHeight() - 13) / 2, 0, 0);
        box.right = box.left + 13;
        box.bottom = box.top + 13;
        UMatrixView* view = controller->getListView();
        UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
        // Scheme drawing needs a UDrawPort; another kind of device gets the plain frame.
        if (auto* drawPort = dynamic_cast<UDrawPort*>(&port)) {
            scheme->drawElement(*drawPort, box, 7, nullptr);
            if (c->isVisible()) {
                FTypes::Rect mark(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
                scheme->drawCheckMark(*drawPort, mark,
                                      scheme->getColor((c->flags & UColumn::kHideable) ? 13 : 21));
            }
        } else {
            port.frameRect(box);
        }
    } else {
        port.drawStringInRect(c->title.text(), rect, 1, 0);
    }
    return true;
}

bool UColumnsDef::onCellClick(const FTypes::Rect&, int32_t column, int32_t row, bool)
{
    UColumnList* edited = controller->getEdited();
    if (!edited || row >= edited->getCount())
        return false;
    // One click on the box toggles, while the title needs a double click, so a single click there
    // leaves the visibility alone.
    if (column == 0 || UWindowServices::get().isDoubleClick())
        controller->toggleRow(row);
    return true;
}

bool UColumnsDef::selectRow(int32_t row)
{
    controller->selectRow(row);
    return true;
}
