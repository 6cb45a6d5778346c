/*
 * Looks up a pressed key among the bindings and jumps to the first row that has it; other keys get
 * the normal table handling.
 */
#include "framework/editor/umatrixkeyview.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/editor/pkeywindowdef.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucolumnlist.h"

UMatrixKeyView::UMatrixKeyView(const FTypes::Rect& frame, uint64_t style, PKeyWindowDef* definition,
                               UColumnList* columns, CmContainer* k)
    : UMatrixView(frame, style, definition, columns)
    , keys(k)
{
}

bool UMatrixKeyView::onKeyDown(const UKeyCode& key)
{
    uint32_t packed = GKeyCommand::packKey(key);
    // The container index doubles as the table row, so both must keep the same order. Bound keys
    // win over the table's own: if Down is bound in row 5, pressing it selects row 5.
    for (int32_t row = 0; keys && row < keys->getCount(); row++) {
        auto* k = cmCast<GKeyCommand>(keys->at(row));
        if (k && GKeyCommand::packKey(k->getKey()) == packed) {
            deselectAll();
            select(row);
            makeCellVisible(0, row);
            return true;
        }
    }
    return UMatrixView::onKeyDown(key);
}
