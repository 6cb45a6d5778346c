/*
 * Keeps a list of file paths, latest first, and mirrors it in the application's menus.
 * addRecentDocument changes the one shared list and then refills the registered menus. An item's
 * tag is its position in the list, so the menus must be refilled after a change of order or they
 * would open the wrong document. Choosing an item sends a message back to the list, which opens
 * the path through its target.
 */
#include "framework/editor/grecentdocuments.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gapplication.h"
#include "framework/editor/gopendocumentoptions.h"
#include "framework/files/farchive.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS(GRecentDocumentPaths, CmObject)

namespace {

bool recentFileExists(FPath* path)
{
    return path && gFileSystem && gFileSystem->fileExists(path);
}

} // namespace

GRecentDocumentPaths::GRecentDocumentPaths()
{
    // The container takes over the reference passed to it: a new path is appended without a
    // release, and removing it drops that reference.
    paths.ownership = CmContainer::kTakesOver;
}

GRecentDocumentPaths::GRecentDocumentPaths(const GRecentDocumentPaths& other)
    : CmObject(other)
    , maximumCount(other.maximumCount)
    , target(other.target)
{
    // These entries still belong to the other list, so the container must add references of its
    // own while they are copied. Afterwards it returns to the usual rule.
    paths.ownership = CmContainer::kRetains;
    for (int32_t i = 0; i < other.paths.getCount(); ++i)
        paths.append(other.paths.at(i));
    paths.ownership = CmContainer::kTakesOver;
}

GRecentDocumentPaths::~GRecentDocumentPaths()
{
    paths.removeAll();
}

bool GRecentDocumentPaths::add(FPath* path)
{
    if (!path)
        return false;
    bool changed = false;
    // Makes room before the search: with a maximum of 10, a list of 9 shrinks to 8, and a new path
    // brings it back to 9. This alone counts as a change, even if the path is found at the front.
    while (paths.getCount() > 0 && paths.getCount() >= maximumCount - 1) {
        paths.removeAt(paths.getCount() - 1);
        changed = true;
    }
    for (int32_t i = 0; i < paths.getCount(); ++i) {
        CmObject* entry = paths.at(i);
        if (entry->isEqual(path)) {
            if (i > 0) {
                // removeAt drops the list's reference, which could be the last one; the extra one
                // keeps the entry alive and is then taken over by prepend.
                entry->incRef();
                paths.removeAt(i);
                paths.prepend(entry);
                changed = true;
            }
            return changed;
        }
    }
    // The list stores a copy, so the caller keeps its own path.
    paths.prepend(new FNPath(*path));
    return true;
}

void GRecentDocumentPaths::setMaximumCount(int32_t count)
{
    maximumCount = count;
    while (paths.getCount() > 0 && paths.getCount() >= count)
        paths.removeAt(paths.getCount() - 1);
}

int32_t GRecentDocumentPaths::receiveMessage(FMessage* message)
{
    if (message->isName("MenuSelect")) {
        int64_t tag = message->getInt("Tag");
        // A tag outside the list gives no path; the message still counts as handled.
        auto* path = tag >= 0 && tag < paths.getCount() ? cmCast<FNPath>(paths.at(int32_t(tag))) : nullptr;
        if (target && path) {
            // The copy stays valid even if the list drops or moves its entry while the document is
            // being opened.
            auto* copy = new FNPath(*path);
            target->openDocument(copy, false);
            copy->release();
        }
        return 1;
    }
    if (message->isName("MenuCanSelect"))
        return 1;
    return 0;
}

void GRecentDocumentPaths::dropMissing()
{
    // The index advances only past a kept entry, since a removal moves the next one into its
    // place.
    for (int32_t i = 0; i < paths.getCount();)
        if (!recentFileExists(cmCast<FPath>(paths.at(i))))
            paths.removeAt(i);
        else
            ++i;
}

bool GRecentDocumentPaths::load(FArchive& archive)
{
    bool loaded = paths.load(archive);
    // Set again after reading, so that later changes follow the usual ownership whatever the
    // reading left behind. Entries of another class are then removed, because the rest of the code
    // expects paths.
    paths.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < paths.getCount();)
        if (!cmCast<FNPath>(paths.at(i)))
            paths.removeAt(i);
        else
            ++i;
    dropMissing();
    return loaded;
}

bool GRecentDocumentPaths::store(FArchive& archive) const
{
    return paths.store(archive);
}

bool GRecentDocumentPaths::storeAttributes(FAttributes& list) const
{
    for (int32_t i = 0; i < paths.getCount(); ++i)
        list.appendStoredObject("Paths", paths.at(i), false);
    return true;
}

bool GRecentDocumentPaths::loadAttributes(FAttributes& list)
{
    paths.removeAll();
    int32_t count = list.getListCount("Paths");
    for (int32_t i = 0; i < count; ++i) {
        auto* path = new FNPath;
        // The read comes first in the condition, so it happens for each stored path, including
        // those rejected afterwards. A path is kept if its file exists and there is room;
        // otherwise its reference is released here.
        if (list.loadNextSubAttributes("Paths", path) && recentFileExists(path) &&
            paths.getCount() < std::max(maximumCount - 1, 0))
            paths.append(path);
        else
            path->release();
    }
    list.resetList("Paths");
    return true;
}

GRecentDocumentPaths& GApplication::getRecentDocumentPaths()
{
    // Made at the first call and shared by all callers.
    static GRecentDocumentPaths recent;
    return recent;
}

CmLinkedList& GApplication::getRecentDocuments()
{
    return getRecentDocumentPaths().getPaths();
}

UMenu* GApplication::addRecentDocumentsMenu(const char* title)
{
    auto* menu = new UMenu(title, 0x100);
    recentMenus.append(menu);
    // In this case the menu is filled and registered but not put into the file menu; placing it is
    // left to the caller.
    if (gController && gController->getMode() != 0) {
        updateRecentDocumentsMenus(menu);
        return menu;
    }
    UMenu* file = getFileMenu();
    if (!file) {
        updateRecentDocumentsMenus(menu);
        return menu;
    }
    UMenuItem* quit = file->findItemByTag(7);
    int32_t position = quit ? file->getItemIndex(quit) : -1;
    // Both go in at the same index, the separator second, so it ends up above the menu. With the
    // found item at 8, the separator lands at 7, the menu at 8, the item formerly at 7 moves to 9
    // and the found one to 10.
    if (position >= 1) {
        file->insertMenuItem(menu, position - 1);
        file->insertItem(position - 1, UMenuItem::kSeparatorTitle, 0, nullptr);
    } else {
        file->insertItem(-1, UMenuItem::kSeparatorTitle, 0, nullptr);
        file->insertMenuItem(menu, -1);
    }
    menu->setFlags(menu->getFlags() | 0x100);
    updateRecentDocumentsMenus(menu);
    return menu;
}

void GApplication::addRecentDocument(FPath* path)
{
    // The menus are refilled only if the list really changed.
    if (path && getRecentDocumentPaths().add(path))
        updateRecentDocumentsMenus(nullptr);
}

// Fills the given menu, or the registered ones when it is null.
void GApplication::updateRecentDocumentsMenus(UMenu* only)
{
    CmLinkedList& recent = getRecentDocuments();
    auto fill = [&](UMenu* menu) {
        menu->removeAll();
        for (int32_t i = 0; i < recent.getCount(); ++i) {
            auto* path = cmCast<FPath>(recent.at(i));
            char title[512];
            // Numbers shown start at 1 while tags start at 0. Longer names are cut to fit the
            // buffer.
            std::snprintf(title, sizeof(title), "%d %s", int(i + 1), path ? path->getName() : "");
            UMenuItem* item = menu->addItem(title, i, &getRecentDocumentPaths());
            // Only nine digit keys exist from 1 on; a tenth item would get the character after
            // '9'.
            if (item && i < 9) {
                UKeyCode key;
                key.character = uint8_t('1' + i);
                key.modifiers = UKeyCode::kCommand;
                item->setKey(key);
            }
        }
        // An empty list leaves a disabled menu.
        menu->setEnabled(menu->countItems() > 0);
    };
    if (only) {
        fill(only);
        return;
    }
    for (int32_t i = 0; i < recentMenus.getCount(); ++i)
        if (auto* menu = cmCast<UMenu>(recentMenus.at(i)))
            fill(menu);
}

void GApplication::showOpenOptions()
{
    // Keeps a second dialog from opening on top of one already shown.
    if (GOpenDocumentOptions::isShown())
        return;
    auto* dialog = new GOpenDocumentOptions;
    dialog->runModal();
    dialog->release();
}
