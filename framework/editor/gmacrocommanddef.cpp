/*
 * Shows the steps of whichever macro is selected in another list. Nothing is cached: the macro is
 * looked up through the macro list's view at each call, and update() resizes the rows when that
 * view reports a change.
 */
#include "framework/editor/gmacrocommanddef.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gkeycommandimport.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/values/uvalue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

GMacroCommandDef::GMacroCommandDef(GMacroCommandListDef* list)
    : macroList(list)
{
}

// Null when the macro list has no view yet or no macro is selected; callers treat that as zero
// steps.
GMacroCommand* GMacroCommandDef::getSelectedMacro() const
{
    UMatrixView* view = macroList ? macroList->getView() : nullptr;
    return view ? macroList->macroAt(view->getFirstSelected()) : nullptr;
}

void GMacroCommandDef::viewAttached()
{
    if (getView()) {
        GMacroCommand* macro = getSelectedMacro();
        getView()->setRowCount(macro ? macro->countSteps() : 0);
    }
}

bool GMacroCommandDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t, int32_t row)
{
    GMacroCommand* macro = getSelectedMacro();
    // A row outside the macro's present steps is left blank.
    GCommand* step = macro && row >= 0 && row < macro->countSteps() ? macro->getStep(row) : nullptr;
    if (step) {
        std::string text = std::string(translateLiteral(step->getCategory())) + " - " + translateLiteral(step->getName());
        FTypes::Rect cell = rect;
        cell.left += 3;
        port.drawStringInRect(text.c_str(), cell, 1, 0);
    }
    return true;
}

void GMacroCommandDef::update(CmObject* sender, int32_t message)
{
    UMatrixView* view = getView();
    // Only messages from the macro list's own view mean a new selection; others go to the base
    // class.
    if (!view || !macroList || sender != macroList->getView()) {
        UMatrixDef::update(sender, message);
        return;
    }
    GMacroCommand* macro = getSelectedMacro();
    int32_t n = macro ? macro->countSteps() : 0;
    // Two macros with three steps each give the same count but different texts, so the rows still
    // need repainting.
    if (n == view->getRowCount())
        view->invalidate();
    else
        view->setRowCount(n);
    view->getSelection().clearAll();
    if (n > 0)
        view->select(0);
}
