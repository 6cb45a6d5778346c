/*
 * Answers a tree's questions about three kinds of object: the command manager as root, the macros
 * below it, and the commands each macro runs. Each method tells them apart by comparing with the
 * manager first and casting afterwards. Renaming writes to the macro and then informs the
 * controller and the manager.
 */
#include "framework/editor/gmacrocommandinformer.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/editor/gcommandeditcontrollershared.h"
#include "framework/editor/gtree.h"
#include "framework/gui/lists/ucolumnlist.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

// The macro tree.

GMacroCommandInformer::GMacroCommandInformer(GTree* tree, GCommandManager* m, GCommandEditController* c,
                                             uint32_t flags)
    : GTreeInformer(tree, flags)
    , manager(m)
    , controller(c)
{
}

bool GMacroCommandInformer::getObjectName(CmObject* object, FString& name)
{
    if (object && object == manager) {
        name.assign(translateLiteral("Macros"));
        return true;
    }
    // Macros are tested before plain commands because a macro can itself be a step; it then shows
    // its bare title, without a category.
    if (auto* macro = cmCast<GMacroCommand>(object)) {
        name.assign(macro->getTitle());
        return true;
    }
    if (auto* command = cmCast<GCommand>(object)) {
        // The category is put in front only when the manager knows it; otherwise the title stands
        // alone.
        if (manager && manager->findCategory(command->getCategory())) {
            std::string text = commandeditcontroller::keyEditCategoryTitle(command->getCategory()) + " - " + command->getTitle();
            name.assign(text.c_str());
        } else {
            name.assign(command->getTitle());
        }
        return true;
    }
    return false;
}

bool GMacroCommandInformer::renameObject(CmObject* object, const char* newName)
{
    auto* macro = cmCast<GMacroCommand>(object);
    if (!macro)
        return false;
    // Name and title are kept equal. Both are set before the controller and manager are told, so
    // that they read the new text.
    macro->setName(newName);
    macro->setTitle(newName);
    if (controller)
        controller->update(macro, 0);
    if (manager)
        manager->deferChanged(1);
    return true;
}

bool GMacroCommandInformer::describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool)
{
    // Columns are set up only when no object is given; for a given object the list is left
    // untouched.
    if (objectOrEntry)
        return false;
    columns.removeAllColumns();
    columns.addColumn(150, translateLiteral("Macros"), -1);
    return true;
}

bool GMacroCommandInformer::isFolder(CmObject* object, GTreeEntry* parent)
{
    if (object && object == manager)
        return true;
    if (!cmCast<GMacroCommand>(object))
        return false;
    // Macros open only at the top: a macro among another's steps is a leaf.
    return !parent || parent->getObject() == manager;
}

bool GMacroCommandInformer::getChildObjects(CmObject* object, CmContainer& list, int32_t&)
{
    if (!object || !manager)
        return false;
    if (object == manager) {
        // Without a "Macro" category the root is still answered, with an empty list.
        if (GCommandCategory* category = manager->findCategory("Macro"))
            for (int32_t i = 0; i < category->getCount(); i++)
                list.add(category->at(i));
        return true;
    }
    if (auto* macro = cmCast<GMacroCommand>(object)) {
        for (int32_t i = 0; i < macro->countSteps(); i++)
            list.add(macro->getStep(i));
        return true;
    }
    return false;
}

// The counts come from the same category and steps that getChildObjects() lists, so the two must
// be changed together.
int32_t GMacroCommandInformer::hasChildren(CmObject* object, bool)
{
    if (object && object == manager) {
        GCommandCategory* category = manager->findCategory("Macro");
        return category ? category->getCount() : 0;
    }
    if (auto* macro = cmCast<GMacroCommand>(object))
        return macro->countSteps();
    // A plain command has no children; null gives -1 instead of 0.
    return object ? 0 : -1;
}

bool GMacroCommandInformer::canRename(CmObject* object)
{
    return cmCast<GMacroCommand>(object) != nullptr;
}
