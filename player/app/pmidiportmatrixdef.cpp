/*
 * Draws and switches the "All MIDI Inputs" column and leaves the columns before it to
 * PPortSetupDef. A checked box means that the port is not in the exclusions of the merged device,
 * which holds the state; nothing is stored here.
 */
#include "player/app/pmidiportmatrixdef.h"

#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "player/app/pmidiport.h"
#include "player/devices/pstudio.h"

// Looked up once; without a studio or a merged device the pointer stays null and the column shows
// no check boxes.
PMidiPortMatrixDef::PMidiPortMatrixDef(const PPortQuery& query)
    : PPortSetupDef(query)
{
    if (gStudio)
        mergedInput = cmCast<PMergedMidiInput>(gStudio->findDeviceOfClass("PMergedMidiInput"));
}

bool PMidiPortMatrixDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    if (column != kAllInputsColumn)
        return PPortSetupDef::drawCell(port, rect, column, row);
    PPort* p = getRowPort(row);
    if (!p)
        return true;
    UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
    // Only outputs can be sources, so input rows get a plain fill.
    if (mergedInput && p->isOutput()) {
        if (scheme && view) {
            UDrawPort drawPort(view->getClient());
            scheme->drawCheckBox(drawPort, rect, !mergedInput->isExcluded(p), scheme->getColor(18), 13);
        }
    } else {
        port.setBrushColor(5);
        port.fillRect(rect);
    }
    return true;
}

bool PMidiPortMatrixDef::onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey)
{
    if (column < kAllInputsColumn)
        return PPortSetupDef::onCellClick(rect, column, row, byKey);
    PPort* p = getRowPort(row);
    if (!p)
        return true;
    // Keys do not switch the box, and columns after this one are not handled.
    if (column != kAllInputsColumn || byKey)
        return false;
    if (mergedInput && p->isOutput()) {
        // A click on a checked box calls setExcluded(p, true), which disconnects the source and
        // saves at once.
        mergedInput->setExcluded(p, !mergedInput->isExcluded(p));
        if (view)
            view->redrawRow(row);
    }
    return true;
}
