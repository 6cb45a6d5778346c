/*
 * Builds the macro panel and carries out its four buttons. The left list shows the macros, the
 * middle one the steps of the selected macro, and the buttons stand on the right. A change in the
 * macro list reaches the command rows because their definition is a dependent of that list; button
 * presses and manager changes arrive in update(). There the model is changed first, then the row
 * counts, then the selection, and the owner is told when the set of macros has changed.
 */
#include "framework/editor/gmacrocommandview.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gkeycommandimport.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/core/fdependencies.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/editor/gcommandeditorshared.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/useparatorview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

// The macro panel.

GMacroCommandView::GMacroCommandView(const FTypes::Rect& frame, GCommandEditorView* o)
    : UView(frame, nullptr)
    , owner(o)
    , manager(o ? o->getManager() : gCommandManager)
{
    UScheme* scheme = commandeditor::commandEditorScheme();
    const int32_t m = commandeditor::commandEditorMetric(scheme, 0, 8);
    const int32_t bh = commandeditor::commandEditorMetric(scheme, 1, 26);
    // With a frame 616 wide, m 8 and bh 26, w is 600 and d is 200: the macro list is 170 wide, the
    // commands run from 178 to 378 and the buttons from 386 to 608. The height e is 128, just
    // enough for four buttons and the three gaps between them.
    const int32_t w = frame.getWidth() - 2 * m;
    const int32_t d = w / 3;
    const int32_t e = 3 * m + 4 * bh;

    macroDef = new GMacroCommandListDef(manager, owner);
    if (manager)
        manager->addDependent(macroDef);
    macroList = new UMatrixView(FTypes::Rect(0, 0, d - 30, e), 0x38001A, macroDef, nullptr);
    macroList->setName(translateLiteral("Macros"));
    macroList->setAttachment(int16_t(kAttachLeft | kAttachTop | kAttachBottom));
    macroList->setRowCount(macroDef->countMacros());
    addView(macroList);

    commandDef = new GMacroCommandDef(macroDef);
    const int32_t commandsLeft = m + d - 30;
    commandList = new UMatrixView(FTypes::Rect(commandsLeft, 0, commandsLeft + d, e), 0x38001A, commandDef, nullptr);
    commandList->setName(translateLiteral("Commands"));
    commandList->setAttachment(int16_t(kAttachMask));
    addView(commandList);
    // This link makes the command rows follow the selected macro; the destructor removes it again.
    macroList->addDependent(commandDef);

    auto* separator = new USeparatorView(macroList, commandList, 0);
    separator->setMinSize1((d - 30) / 2);
    separator->setMinSize2(w / 6);
    addView(separator);

    const int32_t left = commandsLeft + d + m;
    // Keeps the buttons at least 20 wide in a narrow frame.
    const int32_t right = std::max(left + 20, frame.getWidth() - m);
    struct Button
    {
        int32_t tag;
        const char* title;
    };
    const Button made[] = { { kNewMacro, "New Macro" },
                            { kDeleteMacro, "Delete Macro" },
                            { kAddCommand, "Add Command" },
                            { kRemoveCommand, "Remove Command" } };
    int32_t top = 0;
    for (const Button& b : made) {
        if (UView* button = commandeditor::commandEditorButton(FTypes::Rect(left, top, right, top + bh), this, b.tag,
                                                translateLiteral(b.title))) {
            button->setAttachment(int16_t(kAttachRight | kAttachTop));
            addView(button);
            // The array is indexed by tag minus kNewMacro, so the four tags must stay consecutive:
            // kAddCommand, 5002, is at index 2.
            buttons[b.tag - kNewMacro] = cmCast<UControl>(button);
        }
        top += bh + m;
    }
    updateButtons();
    if (manager)
        manager->addDependent(this);
}

void GMacroCommandView::updateButtons()
{
    // Without a manager the buttons are disabled as well.
    const bool on = manager && manager->areMacrosEnabled();
    for (UControl* button : buttons)
        if (button && button->isEnabled() != on)
            button->enable(on);
}

UControl* GMacroCommandView::getButton(int32_t tag) const
{
    return tag >= kNewMacro && tag <= kRemoveCommand ? buttons[tag - kNewMacro] : nullptr;
}

// Undoes the constructor's registrations and cancels deferred messages for the list and the panel,
// so that none is delivered to them after they are gone.
GMacroCommandView::~GMacroCommandView()
{
    if (manager) {
        manager->removeDependent(this);
        manager->removeDependent(macroDef);
    }
    if (macroList && commandDef)
        macroList->removeDependent(commandDef);
    if (gDependencies) {
        gDependencies->cancelDeferred(macroList);
        gDependencies->cancelDeferred(this);
    }
}

void GMacroCommandView::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    // The manager reports a change: the macros are counted again and the buttons follow its
    // enabled state.
    if (sender == manager) {
        macroList->setRowCount(macroDef->countMacros());
        updateButtons();
        return;
    }
    if (!sender->isKindOf("UValue")) {
        UView::update(sender, message);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    switch (value->getTag()) {
    case kNewMacro: {
        GCommandCategory* category = manager->findCategory("Macro");
        // An existing macro without steps blocks the creation of another, so repeated clicks do
        // not pile up empty ones.
        for (int32_t i = 0; category && i < category->getCount(); i++)
            if (auto* macro = cmCast<GMacroCommand>(category->at(i)); macro && macro->countSteps() == 0)
                return;
        const bool hadCategory = category != nullptr;
        if (!manager->createMacro("New Command", nullptr))
            return;
        // The first macro brings its category into being. The row definition was built with a null
        // category and has to be given the new one before its macros are counted.
        if (!hadCategory) {
            macroDef->setMacros(manager->findCategory("Macro"));
            if (owner)
                owner->update(manager, 0);
        }
        // The new macro is taken to be the last in its category. The row must exist in the list
        // before it can be selected and scrolled into view.
        const int32_t last = macroDef->countMacros() - 1;
        macroList->setRowCount(macroDef->countMacros());
        macroList->deselectAll();
        macroList->select(last);
        macroList->makeCellVisible(0, last);
        if (owner)
            owner->update(macroDef->getMacros(), 0);
        // Opens the name field last, over the row's final position.
        macroDef->activateCell(last);
        break;
    }
    case kDeleteMacro: {
        GMacroCommand* macro = macroDef->macroAt(macroList->getFirstSelected());
        if (!macro)
            return;
        // The name is copied because removing the command may destroy the macro that holds it.
        std::string name = macro->getName();
        manager->removeCommand("Macro", name.c_str());
        macroList->deselectAll();
        macroList->setRowCount(macroDef->countMacros());
        // Called directly with the macro list as sender, which is the sender commandDef accepts
        // for reading the selection again; with nothing selected its rows drop to zero.
        commandDef->update(macroList, 0);
        if (owner)
            owner->update(macroDef->getMacros(), 0);
        break;
    }
    case kAddCommand: {
        // The command to add is the one selected in the owner, not in this panel's lists.
        GCommand* command = owner ? owner->getSelectedCommand() : nullptr;
        if (!command)
            return;
        if (!GMacroCommand::isAllowedInMacro(command->getCategory(), command->getName())) {
            UAlert::show(translateLiteral("This command is not allowed to be used in a macro!"));
            return;
        }
        GMacroCommand* macro = macroDef->macroAt(macroList->getFirstSelected());
        if (!macro)
            return;
        int32_t selected = commandList->getFirstSelected();
        // The step goes below the selected one, or at the end if none is selected: with three
        // steps, selecting row 0 gives position 1, and no selection gives 3.
        int32_t at = selected >= 0 && selected < macro->countSteps() ? selected + 1 : macro->countSteps();
        macro->insertStep(at, command);
        // The list must have grown before the new row can be selected.
        commandList->setRowCount(macro->countSteps());
        commandList->deselectAll();
        commandList->select(at);
        break;
    }
    case kRemoveCommand: {
        GMacroCommand* macro = macroDef->macroAt(macroList->getFirstSelected());
        if (!macro || macro->countSteps() == 0)
            return;
        int32_t selected = commandList->getFirstSelected();
        // No selection, or one beyond the macro's steps, removes nothing.
        if (selected < 0 || selected >= macro->countSteps())
            return;
        macro->removeStepAt(selected);
        commandList->setRowCount(macro->countSteps());
        break;
    }
    default:
        break;
    }
}
