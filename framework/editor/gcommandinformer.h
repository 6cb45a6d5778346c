#pragma once
#include "framework/editor/gtreeinformer.h"

#include <cstdint>
#include <string>
#include <vector>

class GCommandManager;
class GTreeEntry;

// The command tree of the key-command editor: the manager's categories with
// their commands, the keys of each command and, while shown, the "Store"
// column whose marks pick what a stored set or preset holds.
class GCommandInformer : public GTreeInformer
{
    CM_DECLARE_CLASS_UNREGISTERED(GCommandInformer, GTreeInformer)
public:
    enum : int32_t {
        kKeysColumn = 1,
        kStoreColumn = 2,
    };

    GCommandInformer() = default;
    GCommandInformer(GTree* tree, GCommandManager* manager, uint32_t flags);
    GCommandInformer(const GCommandInformer& other) = default;

    bool getObjectName(CmObject* object, FString& name) override;
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const FTypes::Rect& r, int32_t column, int32_t row) override;
    // Without an object: "Commands", "Keys" and, unless hidden, "Store".
    bool describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool forFolder) override;
    // A click in the "Store" column toggles the mark of the entry and of
    // everything below it; with a modifier key held, of the whole tree.
    bool editCell(GTreeEntry* entry, const FTypes::Rect& r, int32_t column, CmObject* viewer, int32_t kind) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;
    bool canRename(CmObject*) override { return false; }

    bool isStoreHidden() const { return storeHidden; }
    void setStoreHidden(bool state) { storeHidden = state; }
    // The entry's mark and that of every entry below it.
    void markBelow(GTreeEntry* start, bool on);
    GCommandManager* getManager() const { return manager; }

private:
    GCommandManager* manager = nullptr;
    bool storeHidden = true;
};
