/*
 * Answers a tree's questions about a GCommandManager: what lies below an object, what it is called
 * and what its cells show. The nesting has two steps, manager to categories and category to
 * commands, and each query tells the levels apart by comparing with the manager pointer or by
 * casting. Keys are fetched anew at every draw, while the Store marks live as kChecked flags on
 * the tree entries, so editCell writes through markBelow what drawCell later reads.
 */
#include "framework/editor/gcommandinformer.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gkeycommandimport.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gcommandeditcontrollershared.h"
#include "framework/editor/gtree.h"
#include "framework/files/ffilestream.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

// The command tree.

GCommandInformer::GCommandInformer(GTree* tree, GCommandManager* m, uint32_t flags)
    : GTreeInformer(tree, flags)
    , manager(m)
{
}

bool GCommandInformer::getObjectName(CmObject* object, FString& name)
{
    if (auto* category = cmCast<GCommandCategory>(object)) {
        name.assign(commandeditcontroller::keyEditCategoryTitle(category->getName()).c_str());
        return true;
    }
    if (auto* command = cmCast<GCommand>(object)) {
        name.assign(command->getTitle());
        return true;
    }
    return false;
}

bool GCommandInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const FTypes::Rect& r, int32_t column, int32_t)
{
    if (column == kKeysColumn) {
        auto* command = entry ? cmCast<GCommand>(entry->getObject()) : nullptr;
        if (!command || !manager)
            return false;
        // The bindings are looked up by category and command name, not by pointer. Two keys are
        // joined as "first; second", and a command without keys draws nothing but still counts as
        // handled.
        CmLinkedList bindings;
        manager->getKeyCommands(command->getCategory(), command->getName(), bindings);
        std::string text;
        for (int32_t i = 0; i < bindings.getCount(); i++) {
            if (i > 0)
                text += "; ";
            text += commandeditcontroller::keyEditKeyText(static_cast<GKeyCommand*>(bindings.at(i))->getKey());
        }
        bindings.removeAll();
        if (!text.empty()) {
            port.setFont(getEntryFont());
            FTypes::Rect cell = r;
            cell.left += 3;
            port.drawStringInRect(text.c_str(), cell, 1, 0);
        }
        return true;
    }
    if (column == kStoreColumn) {
        if (entry && entry->hasFlag(GTreeEntry::kChecked)) {
            UScheme* scheme = UScheme::getApplicationScheme();
            if (!scheme)
                scheme = UScheme::getCurrent();
            UColor gray(0xCCCC, 0xCCCC, 0xCCCC);
            if (scheme)
                scheme->findColor("gray80", gray);
            // Centres a cross 8 high in the row: with top 10 and bottom 30 it spans 16 to 24.
            int32_t top = r.top + (r.bottom - r.top - 8) / 2;
            if (scheme)
                scheme->drawCross(port, FTypes::Rect(r.left, top, r.left + 30, top + 8), gray);
        }
        return true;
    }
    return false;
}

bool GCommandInformer::describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool)
{
    if (objectOrEntry)
        return false;
    columns.removeAllColumns();
    columns.setFlags(columns.getFlags() & ~1);
    columns.addColumn(150, translateLiteral("Commands"), 50);
    columns.addColumn(120, translateLiteral("Keys"), 50);
    // Column positions must match kKeysColumn and kStoreColumn, with the names at 0. Store comes
    // last, so hiding it shifts no other column.
    if (!storeHidden)
        columns.addColumn(-1, translateLiteral("Store"), 20);
    return true;
}

void GCommandInformer::markBelow(GTreeEntry* start, bool on)
{
    if (!start || !tree)
        return;
    start->setFlags(GTreeEntry::kChecked, on);
    GTreeIterator it(tree, start, 9);
    // The walk may reach entries outside the branch, so each one is tested for descent from start
    // before its flag changes.
    while (GTreeEntry* e = it.next())
        if (start->isAncestorOf(e, true))
            e->setFlags(GTreeEntry::kChecked, on);
}

bool GCommandInformer::editCell(GTreeEntry* entry, const FTypes::Rect&, int32_t column, CmObject* viewer, int32_t)
{
    if (column != kStoreColumn || !entry || storeHidden)
        return false;
    // The new state comes from the clicked entry alone and is then imposed on the rest, not
    // toggled one by one: clicking an unmarked entry leaves already marked ones below it marked.
    bool on = !entry->hasFlag(GTreeEntry::kChecked);
    // Set here as well because markBelow does nothing without a tree, and the clicked entry should
    // change even then.
    entry->setFlags(GTreeEntry::kChecked, on);
    bool everywhere = UInputState::getKeyModifiers() != 0;
    markBelow(everywhere && tree ? tree->getRoot() : entry, on);
    if (auto* view = cmCast<UView>(viewer))
        view->redraw();
    return true;
}

bool GCommandInformer::isFolder(CmObject* object, GTreeEntry*)
{
    return object && (object == manager || cmCast<GCommandCategory>(object));
}

bool GCommandInformer::getChildObjects(CmObject* object, CmContainer& list, int32_t&)
{
    if (!object || !manager)
        return false;
    if (object == manager) {
        for (int32_t i = 0; i < manager->countCategories(); i++)
            list.add(manager->getCategoryAt(i));
        return true;
    }
    if (auto* category = cmCast<GCommandCategory>(object)) {
        for (int32_t i = 0; i < category->getCount(); i++)
            list.add(category->at(i));
        return true;
    }
    return false;
}

int32_t GCommandInformer::hasChildren(CmObject* object, bool foldersOnly)
{
    if (object && object == manager)
        return manager->countCategories();
    // Commands are leaves, so a category has no children when only folders count. A null object
    // gives -1, which keeps it distinct from the 0 of a command.
    if (auto* category = cmCast<GCommandCategory>(object))
        return foldersOnly ? 0 : category->getCount();
    return object ? 0 : -1;
}
