/*
 * Feeds a list view with the titles of the items that are not fixed and whose hidden flag matches
 * the list's kind. No rows are stored: getItem, findRow and countRows each walk the settings with
 * the same filter, so a row number holds only until an item is moved, shown or hidden. refresh
 * brings the view's row count in line with that walk, and drawCell turns a row back into its item.
 */
#include "framework/gui/skins/ucustomitemsdef.h"

#include "framework/editor/fpresetpool.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetwidgets.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/skins/ucustomsettingsdlg.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <vector>

UCustomItemsDef::UCustomItemsDef(UCustomViewSettings* s, uint8_t k)
    : settings(s)
    , kind(k)
{
}

UCustomSettingsItem* UCustomItemsDef::getItem(int32_t row) const
{
    if (!settings || row < 0)
        return nullptr;
    for (int32_t i = 0; i < settings->countItems(); i++) {
        UCustomSettingsItem* item = settings->getItem(i);
        // The comparison works for both kinds: a hidden item is skipped in the shown list, a shown
        // one in the hidden list.
        if (item->isFixed() || item->isHidden() != (kind == kHiddenItems))
            continue;
        // Counts row down over the items that pass. With A shown, B hidden and C shown, row 1 of
        // the shown list gives C, and row 2 runs off the end and gives null.
        if (row-- == 0)
            return item;
    }
    return nullptr;
}

int32_t UCustomItemsDef::findRow(const UCustomSettingsItem* wanted) const
{
    int32_t row = 0;
    for (int32_t i = 0; settings && i < settings->countItems(); i++) {
        UCustomSettingsItem* item = settings->getItem(i);
        // Has to stay the same test as in getItem and countRows, or rows and items no longer
        // match.
        if (item->isFixed() || item->isHidden() != (kind == kHiddenItems))
            continue;
        if (item == wanted)
            return row;
        row++;
    }
    return -1;
}

int32_t UCustomItemsDef::countRows() const
{
    int32_t rows = 0;
    for (int32_t i = 0; settings && i < settings->countItems(); i++) {
        UCustomSettingsItem* item = settings->getItem(i);
        if (!item->isFixed() && item->isHidden() == (kind == kHiddenItems))
            rows++;
    }
    return rows;
}

void UCustomItemsDef::refresh(bool redraw)
{
    if (!view)
        return;
    int32_t rows = countRows();
    if (view->getRowCount() != rows) {
        view->setRowCount(rows);
        return;
    }
    // An equal count does not mean equal content: a reorder keeps the number of rows but changes
    // their titles.
    if (redraw)
        for (int32_t row = 0; row < rows; row++)
            view->redrawRow(row);
}

bool UCustomItemsDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t, int32_t row)
{
    UCustomSettingsItem* item = getItem(row);
    if (!item)
        return false;
    URect inset(rect);
    inset.left += 3;
    // An item whose condition does not hold is greyed.
    UFont saved(port.getFont());
    // Text is greyed only if the port's font has colour 0; a font already set to another colour
    // keeps it.
    bool grey = !settings->isItemEnabled(item) && saved.getColor().isEqual(UColor(int32_t(0)));
    if (grey) {
        UFont font(saved);
        font.setColor(UColor(int32_t(7)));
        port.setFont(font);
    }
    port.drawStringInRect(item->getTitle(), inset, UDrawDevice::kAlignLeft, 0);
    // The port is the caller's, so the grey font must not stay on it for what is drawn next.
    if (grey)
        port.setFont(saved);
    return true;
}
