/*
 * Keeps one set of favourite places per process as a tree, an informer that names and draws its
 * entries, and a menu built from it. ensureFavorites makes the three together, and saveFavorites
 * or forgetFavorites lets them go together, so code that uses them calls ensureFavorites first or
 * checks for null. Each page has its own controller over this shared state: menu picks and dialog
 * buttons arrive in update, pass through tags, and end as tree edits or as messages to the owner.
 * A favourite's menu tag is its tree entry's ID, which is how a pick finds its way back to a path.
 */
#include "sampler/browser/favorites.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/commands/gaction.h"
#include "framework/editor/geditcontroller.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"

#include <cstring>
#include <vector>

CM_IMPLEMENT_CLASS(Favorite, CmObject)

namespace {

GTree* gFavoritesTree = nullptr;
FavoritesInformer* gFavoritesInformer = nullptr;
UMenu* gFavoritesMenu = nullptr;
// A file that would not read is kept until the favourites change.
bool gFavoritesFileUnread = false;
// Matters only together with the flag above: after a failed read, the first change is what permits
// saveFavorites to overwrite the file.
bool gFavoritesChanged = false;

constexpr const char* kFavoritesFile = "favorites";

void favoritesTouched()
{
    gFavoritesChanged = true;
}

// Several viewers can hang on the shared informer; focus, editing and closing use the first one.
// Null while no tree view is open, so callers test the result.
GTreeViewerBase* favoritesViewer()
{
    if (!gFavoritesInformer || gFavoritesInformer->countViewers() == 0)
        return nullptr;
    return cmCast<GTreeViewerBase>(gFavoritesInformer->getViewer(0));
}

GTreeEntry* favoritesFocusEntry()
{
    GTreeViewerBase* viewer = favoritesViewer();
    return viewer ? viewer->getFocusEntry() : nullptr;
}

// A Favorite is never a folder, even with children. Anything else counts if it has children or
// carries the folder flag; an empty folder is recognised by the flag alone.
bool favoritesIsFolder(GTreeEntry* entry)
{
    return entry && !cmCast<Favorite>(entry->getObject()) && (entry->hasChildren() || entry->hasFlag(GTreeEntry::kFolder));
}

bool favoritesStop()
{
    // Written by the settings' save hook before; whatever is left goes now.
    forgetFavorites();
    return true;
}

const FTerminator gFavoritesTerminator(&favoritesStop, "Favorites");

} // namespace

// Favorite ------------------------------------------------------------------

Favorite::Favorite(FPath* place, const char* text)
    : path(place)
    , name(text ? text : "")
{
    // A null or empty text falls back to the path: a root gives its folder text, any other path
    // its last name. A given text such as "Drums" is kept as it is, and without a path the name
    // stays empty.
    if (path && (!text || !*text)) {
        if (path->isRoot()) {
            FTypes::String folder;
            path->getFolderText(folder);
            name = folder;
        } else {
            name = path->getName();
        }
    }
}

Favorite::Favorite(const Favorite& other)
    : CmObject(other)
    , path(other.path)
    , name(other.name)
{
    // Both copies point at the same path object, and each destructor releases one reference, so
    // the copy must add its own.
    if (path)
        path->incRef();
}

Favorite::~Favorite()
{
    if (path)
        path->decRef();
}

bool Favorite::storeAttributes(FAttributes& list) const
{
    list.setString("name", name, true);
    if (path)
        list.setObject("path", path, FAttributes::kPlain);
    return true;
}

// Keys that are missing leave the fields as they were, so a favourite stored without a path loads
// with a null one. takeObject hands over a reference: it is either kept in path, after the old
// path is released, or dropped when the object is not an FPath.
bool Favorite::loadAttributes(FAttributes& list)
{
    if (const char* text = list.getString("name"))
        name = text;
    if (CmObject* stored = list.takeObject("path")) {
        if (auto* p = cmCast<FPath>(stored)) {
            if (path)
                path->decRef();
            path = p;
        } else {
            stored->decRef();
        }
    }
    return true;
}

// FavoritesInformer -----------------------------------------------------------

FavoritesInformer::FavoritesInformer(GTree* tree)
    : GTreeInformer(tree, 0)
{
    useFolderIconAsDefault();
}

// False for anything but a Favorite, folders included; addFolderItems relies on this to fall back
// to the tree's own entry name.
bool FavoritesInformer::getObjectName(CmObject* object, FString& out)
{
    auto* favorite = cmCast<Favorite>(object);
    if (!favorite)
        return false;
    out.assign(favorite->getName());
    return true;
}

// Changes the shown text only, not the path. The change is noted so that the new name gets written
// even after a failed read.
bool FavoritesInformer::renameObject(CmObject* object, const char* newName)
{
    auto* favorite = cmCast<Favorite>(object);
    if (!favorite)
        return false;
    favorite->setName(newName);
    favoritesTouched();
    return true;
}

int32_t FavoritesInformer::getObjectIcon(CmObject* object, bool current, UBitmap*& icon)
{
    if (cmCast<Favorite>(object)) {
        // Made once; it follows the loaded skin.
        static USkinBitmap* favoriteIcon = new USkinBitmap("favoriteIcon");
        // A skin without this bitmap yields no icon and 0, rather than the folder icon the base
        // class would supply.
        icon = favoriteIcon->isValid() ? favoriteIcon : nullptr;
        return icon ? 1 : 0;
    }
    return GTreeInformer::getObjectIcon(object, current, icon);
}

bool FavoritesInformer::canDropObject(CmObject*, CmObject* target)
{
    // The target may be the object itself or the tree entry that holds it, so both forms are
    // tested for a Favorite.
    if (!target || cmCast<Favorite>(target))
        return false;
    if (auto* entry = cmCast<GTreeEntry>(target))
        if (cmCast<Favorite>(entry->getObject()))
            return false;
    favoritesTouched();
    return true;
}

// The shared favourites ---------------------------------------------------------

void ensureFavorites()
{
    if (gFavoritesTree)
        return;
    // The tree comes first because the informer is built on it, and the flags are cleared before
    // loading so that nothing from an earlier set carries over.
    gFavoritesTree = new GTree("Favorites", nullptr, GTree::kTakesObjects | GTree::kStoresLoaded);
    gFavoritesInformer = new FavoritesInformer(gFavoritesTree);
    gFavoritesChanged = false;
    gFavoritesFileUnread = false;
    if (!loadSettingsXml(kFavoritesFile, "favorites", gFavoritesTree)) {
        // Two failures are told apart. A file that exists but does not load leaves the tree
        // emptied of any partly read content and marks the file as unread; a missing file gives
        // the two starting folders, and these are saved later like any loaded set.
        if (settingsFileExists(kFavoritesFile)) {
            gFavoritesFileUnread = true;
            gFavoritesTree->setRootObject(nullptr);
        } else if (GTreeEntry* root = gFavoritesTree->getRoot()) {
            gFavoritesTree->addEntry(root, "Samples");
            gFavoritesTree->addEntry(root, "Instruments");
        }
    }
    gFavoritesMenu = new UMenu("Favorites", 1024);
}

void saveFavorites()
{
    // The informer goes before the tree it was built on. Each pointer is nulled after its release,
    // so a second call does nothing and the next ensureFavorites builds a new set.
    if (gFavoritesInformer) {
        gFavoritesInformer->decRef();
        gFavoritesInformer = nullptr;
    }
    if (gFavoritesTree) {
        // A set that loaded, or began without a file, is written even when unchanged. After a
        // failed read it is written only if something changed since; otherwise the file stays
        // untouched.
        if (!gFavoritesFileUnread || gFavoritesChanged)
            saveSettingsXml(kFavoritesFile, "favorites", gFavoritesTree, false);
        gFavoritesTree->decRef();
        gFavoritesTree = nullptr;
    }
    if (gFavoritesMenu) {
        gFavoritesMenu->decRef();
        gFavoritesMenu = nullptr;
    }
}

void forgetFavorites()
{
    // Unread and unchanged is the one combination in which saveFavorites skips writing, so its
    // release code serves here too. ensureFavorites resets both flags on the next use.
    gFavoritesFileUnread = true;
    gFavoritesChanged = false;
    saveFavorites();
}

GTree* favoritesTree()
{
    return gFavoritesTree;
}

UMenu* favoritesMenu()
{
    return gFavoritesMenu;
}

// FavoritesController ---------------------------------------------------------

FavoritesController::FavoritesController(CmObject* pageOwner)
    : owner(pageOwner)
{
    // Must run before the next line, which hands the shared menu to the menu value.
    ensureFavorites();
    addValue(new UMenuValue(gFavoritesMenu, true), this, kTagMenu, "favoritesMenu");
    addPushValue(this, kTagDelete, "delete");
    addPushValue(this, kTagCreateFolder, "createFolder");
    addPushValue(this, kTagClose, "close");
    rebuildMenu();
}

UMenuItem* FavoritesController::addFavorite(FPath* path)
{
    ensureFavorites();
    GTreeEntry* root = gFavoritesTree ? gFavoritesTree->getRoot() : nullptr;
    if (!path || !root)
        return nullptr;
    // The Favorite takes over one reference, so this extra one leaves the caller's own intact.
    path->incRef();
    auto* favorite = new Favorite(path, nullptr);
    GTreeEntry* entry = gFavoritesTree->addEntry(root, favorite, -1);
    if (!entry)
        return nullptr;
    entry->setFlags(GTreeEntry::kFolder, false);
    favoritesTouched();
    // The item is added straight to the top level of the menu, matching an entry directly under
    // the root, so no rebuild is needed. Its tag is the entry's ID, as in addFolderItems.
    return gFavoritesMenu ? gFavoritesMenu->addItem(favorite->getName(), entry->getID(), this) : nullptr;
}

// Builds the menu anew from the tree: the two fixed commands, a separator, then the root's
// content. The menu value is told last, when the items are complete.
void FavoritesController::rebuildMenu()
{
    ensureFavorites();
    if (!gFavoritesMenu)
        return;
    gFavoritesMenu->removeAll();
    gFavoritesMenu->addItem(translateLiteral("Add to Favorites"), kTagAdd, this);
    FTypes::String organize(translateLiteral("Organize Favorites"));
    organize.append(" ...");
    gFavoritesMenu->addItem(organize.text(), kTagOrganize, this);
    gFavoritesMenu->addItem(UMenu::kSeparatorTitle);
    if (gFavoritesTree && gFavoritesTree->getRoot())
        addFolderItems(gFavoritesMenu, gFavoritesTree->getRoot());
    if (UValue* value = findValueByTag(kTagMenu))
        value->changed(kChanged);
}

void FavoritesController::addFolderItems(UMenu* menu, GTreeEntry* entry)
{
    if (!menu || !entry)
        return;
    // Remembers how many items were there before, so that the separator below depends only on
    // submenus added by this call, not on the fixed commands above.
    const int32_t start = menu->countItems();
    std::vector<GTreeEntry*> kept;
    // Folders become submenus at once while favourites wait in kept, so folders come first
    // whatever their order in the tree. Two folders and one favourite give two submenus, a
    // separator and one item; favourites alone get no separator.
    for (GTreeEntry* child = entry->firstChild(); child; child = child->nextSibling()) {
        if (!favoritesIsFolder(child)) {
            kept.push_back(child);
            continue;
        }
        FString title;
        gFavoritesTree->getEntryName(child, title);
        auto* sub = new UMenu(title.text());
        menu->appendMenuItem(sub);
        if (child->hasChildren())
            addFolderItems(sub, child);
        else if (UMenuItem* empty = sub->addItem(translateLiteral("<Empty>"), 0))
            empty->setEnabled(false);
    }
    if (!kept.empty() && menu->countItems() > start)
        menu->addItem(UMenu::kSeparatorTitle);
    for (GTreeEntry* e : kept) {
        FString title;
        if (!gFavoritesInformer || !gFavoritesInformer->getObjectName(e->getObject(), title))
            gFavoritesTree->getEntryName(e, title);
        menu->addItem(title.text(), e->getID(), this);
    }
}

void FavoritesController::choose(int32_t tag)
{
    runTag(tag);
}

// Handles the two fixed commands first; any other tag is taken as an entry ID.
void FavoritesController::runTag(int32_t tag)
{
    if (tag == kTagAdd) {
        if (owner) {
            FMessage message("addToFavorites");
            owner->receiveMessage(&message);
        }
        return;
    }
    if (tag == kTagOrganize) {
        UModalDialog::runTemplate("favoritesDialog", this, 8447, translateLiteral("Organize Favorites"), nullptr,
                                  nullptr, nullptr);
        // The dialog edits the tree and not the menu, so the menu is brought up to date once the
        // dialog has ended.
        rebuildMenu();
        return;
    }
    if (!gFavoritesMenu || !gFavoritesTree || !owner)
        return;
    UMenuItem* item = gFavoritesMenu->findItemByTag(tag);
    GTreeEntry* entry = gFavoritesTree->findEntryByID(tag);
    auto* favorite = entry ? cmCast<Favorite>(entry->getObject()) : nullptr;
    // Both lookups must succeed: an item whose entry has since been removed, or a tag that belongs
    // to a folder, is ignored.
    if (!item || !favorite)
        return;
    FMessage message("favoriteSelected");
    // The message is a local object, so the owner has to take what it needs from it before
    // returning. The path is null for a favourite that was stored without one.
    message.setObject("path", favorite->getPath(), 0);
    owner->receiveMessage(&message);
}

// Button values act only when non-zero, so their return to zero does nothing.
void FavoritesController::update(CmObject* sender, int32_t)
{
    auto* value = cmCast<UValue>(sender);
    if (!value)
        return;
    switch (value->getTag()) {
    case kTagMenu:
        runTag(value->getValue());
        return;
    case kTagDelete: {
        if (!value->getValue() || !gFavoritesTree)
            return;
        // Gathers the selections of all viewers first and copies the entries out, leaving out the
        // root, so that the removals below do not disturb the lists being walked.
        CmLinkedList selected;
        for (int32_t i = 0; gFavoritesInformer && i < gFavoritesInformer->countViewers(); ++i)
            if (auto* viewer = cmCast<GTreeViewerBase>(gFavoritesInformer->getViewer(i)))
                if (auto* s = cmCast<GTreeSelection>(viewer->getSelection()))
                    selected.addAll(s->getEntries());
        std::vector<GTreeEntry*> gone;
        CmLinkedListIterator it(selected);
        while (!it.isDone())
            if (auto* e = cmCast<GTreeEntry>(it.next()); e && e != gFavoritesTree->getRoot())
                gone.push_back(e);
        // Focus is taken off doomed entries before any removal, so that the viewer is not left
        // pointing at one.
        for (GTreeEntry* e : gone)
            if (GTreeViewerBase* viewer = favoritesViewer(); viewer && viewer->getFocusEntry() == e)
                viewer->setFocusEntry(nullptr, false, false);
        for (GTreeEntry* e : gone) {
            // Held across the removal, so the entry outlives removeEntry even if the tree had the
            // last reference.
            e->incRef();
            gFavoritesTree->removeEntry(e);
            e->decRef();
        }
        if (!gone.empty())
            favoritesTouched();
        gFavoritesTree->changed(kChanged);
        return;
    }
    case kTagCreateFolder: {
        if (!value->getValue() || !gFavoritesTree || !gFavoritesTree->getRoot())
            return;
        // Climbs from the focused entry to the nearest folder: with a favourite inside "Samples"
        // focused, the new folder goes into "Samples". Without a focus, or with no folder on the
        // way up, it goes under the root.
        GTreeEntry* folder = favoritesFocusEntry();
        while (folder && !favoritesIsFolder(folder))
            folder = folder->getParentEntry();
        if (!folder)
            folder = gFavoritesTree->getRoot();
        GTreeEntry* made = gFavoritesTree->addEntry(folder, translateLiteral("New Folder"));
        if (!made)
            return;
        gFavoritesTree->expandEntry(folder, true);
        favoritesTouched();
        gFavoritesTree->changed(kChanged);
        if (GTreeViewerBase* viewer = favoritesViewer()) {
            viewer->setFocusEntry(made, false, true);
            // The user names it at once.
            viewer->editFocus();
        }
        return;
    }
    case kTagClose:
        if (value->getValue())
            if (GTreeViewerBase* viewer = favoritesViewer())
                if (UWindow* window = viewer->getWindow(); window && gMessenger)
                    gMessenger->post(window, new FMessage("closeWindow"));
        return;
    default:
        // The delete, folder and close tags are handled above, so what arrives here is 104 or
        // more, such as an entry ID or a fixed command.
        if (value->getTag() > kTagMenu)
            runTag(value->getTag());
        return;
    }
}

UView* FavoritesController::createControl(FViewNode* node, CmObject*)
{
    const char* name = node ? node->getName() : nullptr;
    if (!name || std::strcmp(name, "tree") != 0)
        return nullptr;
    const char* style = nullptr;
    if (auto* control = dynamic_cast<FControlNode*>(node))
        style = control->getAttributeText("style");
    return makeTreeView(node->getRect(), style);
}

UView* FavoritesController::makeTreeView(const URect& r, const char* style)
{
    ensureFavorites();
    // Styles are found as substrings, so several may stand in one text in any order. "hideRoot
    // transparent" gives 0x810 | 2 | 0x4000 = 0x4812, and a null style keeps 0x810.
    auto has = [style](const char* word) { return style && std::strstr(style, word) != nullptr; };
    uint32_t flags = 0x810;
    if (has("hideLeaves"))
        flags |= 1;
    if (has("hideRoot"))
        flags |= 2;
    if (has("transparent"))
        flags |= 0x4000;
    if (has("rubberSelect"))
        flags |= 0x200;
    // Leaves are favourites: the tree shows them.
    auto* view = new GTreeView(FTypes::Rect(r.left, r.top, r.right, r.bottom), gFavoritesInformer,
                               flags | GTreeViewerBase::kShowLeaves, 19, 16);
    // Each new view gets its own edit controller; this class holds one reference and gives up that
    // of the previous view.
    if (editController)
        editController->decRef();
    editController = new GEditController;
    // Without the application's undo the tree's edit commands would go
    // nowhere and a drag inside the dialog would move nothing.
    if (!gActionProcessor)
        editController->setActionProcessor(new GActionProcessor);
    auto* unit = new GEditUnitController(editController);
    editController->addUnit(unit);
    if (GTreeViewer* viewer = view->getTreeViewer())
        unit->addViewer(viewer);
    return view;
}

// Releases only what belongs to this page. The shared tree, informer and menu stay for other pages
// until saveFavorites or forgetFavorites.
FavoritesController::~FavoritesController()
{
    if (editController)
        editController->decRef();
}
