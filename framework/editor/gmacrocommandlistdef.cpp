/*
 * Lists the macros of one category and lets a double click rename a macro in place. activateCell()
 * puts a text field over the row and makes this object the target of its value; the finished text
 * comes back through update(), which finds the macro by the view's focus row. The dependent view
 * and the macro menus are then brought up to date.
 */
#include "framework/editor/gmacrocommandlistdef.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gkeycommandimport.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

// The macro panel's rows.

GMacroCommandListDef::GMacroCommandListDef(GCommandManager* m, UView* dependent)
    : manager(m)
    , dependentView(dependent)
    , macros(m ? m->findCategory("Macro") : nullptr)
{
}

GMacroCommandListDef::~GMacroCommandListDef()
{
    if (gCommandManager)
        gCommandManager->removeDependent(this);
}

int32_t GMacroCommandListDef::countMacros() const
{
    return macros ? macros->getCount() : 0;
}

// A negative row, as when nothing is selected, gives null, and so does an entry that is not a
// macro.
GMacroCommand* GMacroCommandListDef::macroAt(int32_t row) const
{
    return macros && row >= 0 ? cmCast<GMacroCommand>(macros->at(row)) : nullptr;
}

void GMacroCommandListDef::viewAttached()
{
    if (macros && getView())
        getView()->setRowCount(countMacros());
}

bool GMacroCommandListDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t, int32_t row)
{
    if (GMacroCommand* macro = macroAt(row)) {
        FTypes::Rect cell = rect;
        cell.left += 3;
        port.drawStringInRect(macro->getTitle(), cell, 1, 0);
    }
    return true;
}

const char* GMacroCommandListDef::getRowText(int32_t row)
{
    GMacroCommand* macro = macroAt(row);
    return macro ? macro->getTitle() : nullptr;
}

bool GMacroCommandListDef::onCellClick(const FTypes::Rect&, int32_t, int32_t row, bool byKey)
{
    // Keys and single clicks are refused here, so only a double click opens the name field.
    if (byKey || row < 0 || !gController || !gController->isDoubleClick())
        return false;
    return activateCell(row);
}

bool GMacroCommandListDef::activateCell(int32_t row)
{
    GMacroCommand* macro = macroAt(row);
    UMatrixView* view = getView();
    if (!macro || !view)
        return false;
    FTypes::Rect cell;
    // When the view has no rectangle for the row, the field goes to the top, 16 high and as wide
    // as the view.
    if (!view->getCellRect(0, row, cell))
        cell = FTypes::Rect(0, 0, view->getWidth(), 16);
    // update() finds the macro to rename through the focus row, so it must be set before editing
    // starts.
    view->setFocusRow(row);
    auto* value = new UStringValue(macro->getTitle());
    value->setTarget(this, 1000);
    auto* field = new UTextEdit(cell, 1, value, nullptr, 0);
    // Drops the creator's reference; the field has been given the value by now.
    value->release();
    // The list's own look: its font over its ground.
    UScheme* scheme = view->getScheme();
    field->setFont(scheme->getFont(9));
    field->setBrush(scheme->getBrush(28));
    view->setCellEditor(field, true);
    return true;
}

void GMacroCommandListDef::update(CmObject* sender, int32_t message)
{
    // Only a string value can be the edited name; everything else, or a message without a
    // category, goes to the base class.
    if (!sender || !sender->isKindOf("UValue") || !sender->isKindOf("UStringValue") || !macros) {
        UMatrixDef::update(sender, message);
        return;
    }
    GMacroCommand* macro = getView() ? macroAt(getView()->getFocusRow()) : nullptr;
    if (!macro)
        return;
    FTypes::String text;
    static_cast<UValue*>(sender)->toString(text);
    macro->setTitle(text.text());
    macro->setName(text.text());
    // Sent after the macro has its new text, with the category as sender, so the dependent view
    // reads the new name.
    if (dependentView)
        dependentView->update(macros, 1);
    if (manager)
        manager->refreshMacroMenus();
}
