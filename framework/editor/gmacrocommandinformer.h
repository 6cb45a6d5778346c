/*
 * Declares the tree informer that presents a command manager's macros. The manager serves both as
 * the source of the data and as the root object of the tree, while the controller is only told
 * about renames.
 */
#pragma once
#include "framework/editor/gtreeinformer.h"

#include <cstdint>
#include <string>
#include <vector>

class GCommandEditController;
class GCommandManager;
class GTreeEntry;

// The macro tree: the macros of the category "Macro" and the commands each
// one runs. Renaming a macro in place sets its name and title.
class GMacroCommandInformer : public GTreeInformer
{
    CM_DECLARE_CLASS_UNREGISTERED(GMacroCommandInformer, GTreeInformer)
public:
    GMacroCommandInformer() = default;
    GMacroCommandInformer(GTree* tree, GCommandManager* manager, GCommandEditController* controller,
                          uint32_t flags);
    GMacroCommandInformer(const GMacroCommandInformer& other) = default;

    bool getObjectName(CmObject* object, FString& name) override;
    bool renameObject(CmObject* object, const char* newName) override;
    // No object has an icon: the pointer is cleared, so the caller is not left with an old bitmap,
    // and the index is -1.
    int32_t getObjectIcon(CmObject*, bool, UBitmap*& icon) override
    {
        icon = nullptr;
        return -1;
    }
    bool describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool forFolder) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;
    bool canRename(CmObject* object) override;

    // May be null, in which case a rename skips the controller.
    void setController(GCommandEditController* c) { controller = c; }

private:
    // Both are plain pointers that this class does not release. Without a manager no children are
    // listed.
    GCommandManager* manager = nullptr;
    GCommandEditController* controller = nullptr;
};
