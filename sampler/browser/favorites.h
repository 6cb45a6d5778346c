#pragma once
#include "framework/base/cmobject.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstdint>

class FPath;
class GEditController;
class GTree;
class GTreeEntry;
class UMenu;
class UMenuItem;

// A favourite place: a path and the text shown for it.
class Favorite : public CmObject
{
public:
    Favorite() = default;
    // Takes over the path's reference; without a name the path names it.
    Favorite(FPath* path, const char* name);
    Favorite(const Favorite& other);
    ~Favorite() override;

    FPath* getPath() const { return path; }
    const char* getName() const { return name.text() ? name.text() : ""; }
    void setName(const char* text) { name = text ? text : ""; }

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    CM_DECLARE_CLASS(Favorite, CmObject)

private:
    FPath* path = nullptr;
    FTypes::String name;
};

// The favourites tree's informer: favourites show their names and icon;
// entries go into folders and onto the root, never onto favourites.
class FavoritesInformer : public GTreeInformer
{
public:
    explicit FavoritesInformer(GTree* tree);
    FavoritesInformer(const FavoritesInformer&) = delete;
    FavoritesInformer* clone() const override { return nullptr; }

    bool getObjectName(CmObject* object, FString& name) override;
    bool renameObject(CmObject* object, const char* newName) override;
    int32_t getObjectIcon(CmObject* object, bool current, UBitmap*& icon) override;
    bool canDropObject(CmObject* objectOrEntry, CmObject* target) override;

    CM_DECLARE_IDENTITY(FavoritesInformer, GTreeInformer)
};

// The module's one set of favourites, made on first use from the settings
// file "favorites" (without one: folders "Samples" and "Instruments"), and
// written and let go by saveFavorites. A file that does not read leaves the
// favourites empty and is not written over until they change.
void ensureFavorites();
void saveFavorites();
// Lets go of them without writing (the next use reads the file again).
void forgetFavorites();
GTree* favoritesTree();
UMenu* favoritesMenu();

// A page's face of the favourites: the menu value and the organising
// dialog's buttons; it tells its owner "favoriteSelected" (object "path")
// and "addToFavorites". Main thread.
class FavoritesController : public CmObject, public UValueContainer
{
public:
    enum : int32_t {
        kTagMenu = 100,
        kTagDelete = 101,
        kTagCreateFolder = 102,
        kTagClose = 103,
        kTagAdd = 0x7fffff9b,
        kTagOrganize = 0x7fffff9c,
    };

    explicit FavoritesController(CmObject* owner);
    FavoritesController(const FavoritesController&) = delete;
    FavoritesController* clone() const override { return nullptr; }
    ~FavoritesController() override;

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    UView* createControl(FViewNode* node, CmObject* description) override;
    // The organising dialog's tree view; moves and removals in it are
    // undoable edits of a new edit controller (the one before is let go).
    UView* makeTreeView(const URect& rect, const char* style);
    GEditController* getEditController() const { return editController; }

    // Takes one more reference of the path; the new entry's menu item.
    UMenuItem* addFavorite(FPath* path);
    void rebuildMenu();
    void addFolderItems(UMenu* menu, GTreeEntry* entry);
    // The item's tag as the menu value sets it.
    void choose(int32_t tag);
    void update(CmObject* sender, int32_t message) override;

    CM_DECLARE_IDENTITY(FavoritesController, CmObject)

private:
    void runTag(int32_t tag);

    GEditController* editController = nullptr;
    CmObject* owner; // not counted
};
