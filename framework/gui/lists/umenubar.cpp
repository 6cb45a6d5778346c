/*
 * Keeps the ordered top-level menus, mirrors them on one platform menu and routes keys and
 * platform commands to their items. install creates the platform side and detachPlatformMenu takes
 * it down, while the menus themselves stay in the list throughout. Changes made in between go
 * through attachMenu, which keeps list order and platform order in step. The window menu adds rows
 * for open windows behind a fixed block of commands; windows beyond its limit wait in an overflow
 * list and move up when a row is freed.
 */
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/views/uwindowmanagerseam.h"

#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/lists/uplatformmenu.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <cstdio>

namespace {

// The title of the application menu: the old system's Apple-menu character.
constexpr const char* kUMenuBarApplicationTitle = "\x14";

// Items that stand for the application's own commands, in the order they move.
constexpr const char* kUMenuBarApplicationItems[] = { "preferences item", "quit item", "about item" };

// A window counts as its own descendant, so a parent's own entry belongs to its family. A null
// window gives false.
bool uMenuBarDescends(const UWindow* w, const UWindow* ancestor)
{
    for (; w; w = w->getParentWindow())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

UMenuBar::UMenuBar(CmObject* application, const char* applicationName)
    : menus(10, 5)
{
    applicationMenu = new UMenu(kUMenuBarApplicationTitle);
    char about[512];
    // A very long application name is cut so that the text fits the buffer.
    std::snprintf(about, sizeof(about), translateFormat("About %s..."), applicationName ? applicationName : "");
    applicationMenu->addItem(about, kTagAbout, application);
    applicationMenu->addItem(UMenuItem::kSeparatorTitle);
    // The name is set apart from the title, so findMenuByName can find this menu by the
    // application's name although its title is a single special character.
    if (applicationName && *applicationName)
        applicationMenu->setName(applicationName);
    addMenu(applicationMenu);
}

// The platform side goes first, since taking it down walks the list of menus. Each menu then loses
// its parent before the bar's reference is released, as others may still hold it.
UMenuBar::~UMenuBar()
{
    detachPlatformMenu();
    while (countMenus() > 0) {
        UMenu* menu = getMenu(0);
        menus.removeAt(0);
        menu->setParent(nullptr);
        menu->release();
    }
}

int32_t UMenuBar::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IMenuBar::iid) {
        incRef();
        *obj = static_cast<IMenuBar*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool UMenuBar::insertMenu(UMenu* menu, UMenu* before)
{
    if (!menu)
        return false;
    int32_t index = before ? menus.getIndexOfPointer(before) : -1;
    if (index > 0)
        menus.insertAt(index, menu);
    else
        menus.add(menu);
    // The menu is already in the list here, because attachMenu looks up its place there. A hidden
    // menu, or one added before install, is only stored.
    menu->setParent(this);
    if (isInstalled() && !menu->isHidden())
        attachMenu(menu, true);
    return true;
}

bool UMenuBar::removeMenu(UMenu* menu)
{
    int32_t index = menu ? menus.getIndexOfPointer(menu) : -1;
    if (index < 0)
        return false;
    // Done while the menu is still listed, since its platform position is counted from the list.
    if (isInstalled())
        attachMenu(menu, false);
    menus.removeAt(index);
    menu->setParent(nullptr);
    // The special pointers must not outlive the membership. Once windowsMenu is null, the window
    // entry methods do nothing and createWindowsMenu can make a new menu.
    if (menu == helpMenu)
        helpMenu = nullptr;
    if (menu == windowsMenu)
        windowsMenu = nullptr;
    if (menu == applicationMenu)
        applicationMenu = nullptr;
    return true;
}

void UMenuBar::setHelpMenu(UMenu* menu)
{
    if (!menu)
        return;
    helpMenu = menu;
    // With this flag canSelect leaves the menu and its items in the states they were given.
    menu->setFlags(menu->getFlags() | UMenuItem::kFixedEnabling);
    addMenu(menu);
}

// Makes the menu once; further calls answer false. Its commands have the bar as target, and
// receiveMessage acts on their tags.
bool UMenuBar::createWindowsMenu()
{
    if (windowsMenu)
        return false;
    auto* menu = new UWindowsMenu(translateLiteral("Window"));
    menu->setFlags(menu->getFlags() | UMenuItem::kFixedEnabling);
    menu->addItem(translateLiteral("Close"), kTagClose, this);
    menu->addItem(translateLiteral("Close All"), kTagCloseAll, this);
    menu->addItem(translateLiteral("Minimize All"), kTagMinimizeAll, this);
    menu->addItem(translateLiteral("Restore All"), kTagRestoreAll, this);
    menu->addItem(UMenuItem::kSeparatorTitle);
    if (UWindowManagerSeam::enabled() && UWindowManagerSeam::createWorkspacesMenu)
        if (auto* workspaces = cmCast<UMenu>(UWindowManagerSeam::createWorkspacesMenu()))
            menu->appendMenuItem(workspaces);
    menu->addItem(translateLiteral("Windows..."), kTagWindowsBrowser, this);
    // Taken after the last command and before any window is listed. Rows from this index on belong
    // to windows and their separator, so further fixed commands must be added above.
    menu->setFixedCount(menu->countItems());
    windowsMenu = menu;
    addMenu(menu);
    return true;
}

UMenu* UMenuBar::getMenu(int32_t index) const
{
    return index >= 0 && index < countMenus() ? static_cast<UMenu*>(menus.at(index)) : nullptr;
}

UMenu* UMenuBar::findMenuByName(const char* text) const
{
    for (int32_t i = 0; i < countMenus(); ++i)
        if (FTypes::String(getMenu(i)->getName()).compare(text ? text : "", 2) == 0)
            return getMenu(i);
    return nullptr;
}

// Follows a path such as "File/Recent": the first part names a menu of the bar, each later one an
// item with a submenu. Parts are trimmed and empty ones skipped, so "/File//Recent/" finds the
// same menu. A null path, or one with nothing but slashes, gives null.
IMenu* UMenuBar::findMenuByPath(const char* path)
{
    FTypes::String rest(path ? path : "");
    UMenu* found = nullptr;
    bool first = true;
    while (!rest.isEmpty()) {
        int32_t slash = rest.indexOf('/');
        FTypes::String part = slash < 0 ? rest : rest.mid(0, slash);
        rest = slash < 0 ? FTypes::String() : rest.mid(slash + 1);
        part.trim();
        if (part.isEmpty())
            continue;
        if (first) {
            found = findMenuByName(part.text());
            first = false;
        } else {
            UMenuItem* item = found->findItemByName(part.text());
            found = item ? item->getSubMenu() : nullptr;
        }
        // Leaving at once also guarantees that the next round has a menu to search.
        if (!found)
            return nullptr;
    }
    return found;
}

// Compares top-level menus only; the id of a submenu gives null.
UMenu* UMenuBar::findMenuByPlatformId(int32_t id) const
{
    for (int32_t i = 0; i < countMenus(); ++i)
        if (getMenu(i)->getPlatformMenuId() == id)
            return getMenu(i);
    return nullptr;
}

int32_t UMenuBar::addMenu(IMenu* face)
{
    auto* menu = cmCast<UMenu>(face);
    if (!menu)
        return kResultFalse;
    addMenu(menu);
    return kResultOk;
}

int32_t UMenuBar::removeMenu(IMenu* face)
{
    auto* menu = cmCast<UMenu>(face);
    if (!menu)
        return kResultFalse;
    removeMenu(menu);
    return kResultOk;
}

// UMenu::isAttached asks whether the menu has a platform menu of its own, so menus that were never
// attached, such as hidden ones, take up no position.
int32_t UMenuBar::getAttachedPosition(const UMenu* menu) const
{
    int32_t position = 0;
    for (int32_t i = 0; i < countMenus() && getMenu(i) != menu; ++i)
        if (getMenu(i)->isAttached())
            ++position;
    return position;
}

void UMenuBar::install(UWindow* w)
{
    window = w;
    if (platformMenu) {
        flags |= kInstalled;
        return;
    }
    // Top-level titles share one set of access letters, worked out before any menu is inserted.
    assignMnemonics(menus);
    platformMenu = UPlatformMenu::create(nullptr);
    // Without a platform menu the bar stays uninstalled, and later insertMenu calls only store
    // their menus.
    if (!platformMenu)
        return;
    // Linux has no application menu of the system: the application menu of
    // the bar takes the items that stand for the application's commands.
    for (const char* name : kUMenuBarApplicationItems) {
        for (int32_t i = 0; i < countMenus(); ++i) {
            UMenu* menu = getMenu(i);
            UMenuItem* item = menu->findItemByName(name);
            if (!item)
                continue;
            if (menu != applicationMenu && applicationMenu) {
                // removeMenuItem releases the old menu's reference and appendMenuItem takes over
                // one, so this extra reference carries the item across.
                item->incRef();
                menu->removeMenuItem(item);
                applicationMenu->appendMenuItem(item);
            }
            // The first menu that has the name settles it: at most one item per name moves, and
            // one already in the application menu stays where it is.
            break;
        }
    }
    for (int32_t i = 0; i < countMenus(); ++i) {
        UMenu* menu = getMenu(i);
        if (menu->isHidden())
            continue;
        // The menu needs its own platform menu before it can be put on the bar. Going in list
        // order means the menus before it are already counted in its position.
        menu->attach();
        if (platformMenu->insertItem(menu, getAttachedPosition(menu), nullptr))
            menu->flags |= UMenuItem::kAttached;
    }
    platformMenu->attachWindow(window);
    platformMenu->redraw(window);
    flags |= kInstalled;
}

// Can be called at any time: without a platform menu it only clears the installed flag. The window
// is detached before the platform menu is deleted.
void UMenuBar::detachPlatformMenu()
{
    if (platformMenu) {
        for (int32_t i = 0; i < countMenus(); ++i) {
            getMenu(i)->detach();
            getMenu(i)->flags &= ~UMenuItem::kAttached;
        }
        platformMenu->detachWindow(window);
        delete platformMenu;
        platformMenu = nullptr;
    }
    flags &= ~kInstalled;
}

void UMenuBar::attachMenu(UMenu* menu, bool state)
{
    if (!platformMenu || !menu)
        return;
    if (state) {
        assignMnemonics(menus);
        menu->attach();
        // The nearest attached menu to the right, or null when there is none; menus that are not
        // attached cannot serve as a neighbour.
        UMenu* next = nullptr;
        for (int32_t i = menus.getIndexOfPointer(menu) + 1; i < countMenus() && !next; ++i)
            if (getMenu(i)->isAttached())
                next = getMenu(i);
        if (platformMenu->insertItem(menu, getAttachedPosition(menu), next))
            menu->flags |= UMenuItem::kAttached;
    } else if (menu->isAttached()) {
        if (platformMenu->removeItem(menu, getAttachedPosition(menu)))
            menu->flags &= ~UMenuItem::kAttached;
        // Comes after the removal, because it deletes the platform menu behind the row.
        menu->detach();
    }
    platformMenu->redraw(window);
}

void UMenuBar::setModal(bool state)
{
    if (state == isModal())
        return;
    flags = state ? flags | kModal : flags & ~kModal;
    if (platformMenu)
        platformMenu->setModal(state);
    for (int32_t i = 0; i < countMenus(); ++i) {
        UMenu* menu = getMenu(i);
        // kFrozen makes UMenu::canSelect refuse without changing any item, so the enabled states
        // survive the modal phase. It is cleared before those states are sent to the platform menu
        // again.
        menu->flags = state ? menu->flags | UMenuItem::kFrozen : menu->flags & ~UMenuItem::kFrozen;
        if (!state)
            menu->pushEnabledStates();
    }
    if (platformMenu)
        platformMenu->redraw(window);
}

int32_t UMenuBar::update()
{
    flags &= ~kUpdateQueued;
    // Condensing may hide and show many items; with screen updates off, the result is drawn once
    // at the end.
    if (platformMenu)
        platformMenu->enableScreenUpdates(false);
    for (int32_t i = 0; i < countMenus(); ++i)
        if (!(getMenu(i)->getFlags() & UMenuItem::kNotCondensed))
            getMenu(i)->condense();
    if (platformMenu) {
        platformMenu->enableScreenUpdates(true);
        platformMenu->redraw(window);
    }
    return 1;
}

bool UMenuBar::handleKey(const UKeyCode& key)
{
    for (int32_t i = 0; i < countMenus(); ++i)
        if (getMenu(i)->handleKey(key))
            return true;
    return false;
}

// Both ids must match, because the same command id may occur in more than one menu. Hidden rows
// are passed over together with everything below them.
UMenuItem* UMenuBar::findCommandItem(UMenu* menu, int32_t menuId, uint32_t commandId) const
{
    for (int32_t i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (item->isHidden())
            continue;
        if (item->getCommandId() == commandId && menu->getPlatformMenuId() == menuId)
            return item;
        if (UMenu* sub = item->getSubMenu())
            if (UMenuItem* found = findCommandItem(sub, menuId, commandId))
                return found;
    }
    return nullptr;
}

bool UMenuBar::onMenuCommand(int32_t menuId, uint32_t commandId)
{
    if (!isInstalled())
        return false;
    UMenuItem* item = nullptr;
    for (int32_t i = 0; i < countMenus() && !item; ++i)
        if (!getMenu(i)->isHidden())
            item = findCommandItem(getMenu(i), menuId, commandId);
    if (!item)
        return false;
    int32_t tag = item->getTag();
    // Items with these tags are offered to the view with text input first. If it takes the
    // message, the item itself is not selected; otherwise it is handled like any other.
    if (tag >= 8 && tag <= 15)
        if (UView* textView = UWindowServices::get().getTextInputView()) {
            FMessage message("MenuSelect");
            message.setInt("Tag", tag);
            if (textView->receiveMessage(&message))
                return true;
        }
    item->select();
    return true;
}

bool UMenuBar::updateMenuForId(int32_t menuId)
{
    if (!platformMenu)
        return false;
    UMenu* menu = findMenuByPlatformId(menuId);
    if (!menu)
        return false;
    // UMenu::popup sets the tracking state while it is open, and the enabled states are then left
    // as they are.
    if (!UWindowServices::get().isMenuTracking())
        menu->canSelect();
    return true;
}

// The window menu

int32_t UMenuBar::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("MenuSelect"))
        return 0;
    if (!windowsMenu)
        return -1;
    int64_t tag = message->getInt("Tag");
    // A separate list, so the loops below are not upset if entries change while windows are being
    // minimized or restored.
    std::vector<UWindow*> windows = entryWindows();
    switch (tag) {
    case kTagClose:
        if (UWindow* active = UWindowServices::get().getActiveWindow())
            active->requestClose();
        return 1;
    case kTagCloseAll:
        for (int32_t i = windowsMenu->getFixedCount(); i < windowsMenu->countItems();) {
            UMenuItem* entry = windowsMenu->getItem(i);
            auto* w = entry->getTag() == kTagWindowEntry ? cmCast<UWindow>(entry->getTarget()) : nullptr;
            // A window that closes may take its row with it, and the next one slides into the same
            // index. With a fixed count of 6 and the separator at 6, closing the window at row 7
            // keeps i at 7; one that refuses moves it to 8. Windows coming up from the overflow
            // list are reached too, as the count is read anew each round.
            if (w && w->requestClose() && windowsMenu->getItem(i) != entry)
                continue;
            ++i;
        }
        return 1;
    case kTagMinimizeAll:
        for (UWindow* w : windows) {
            w->setMaximized(false);
            w->setMinimized(true);
        }
        return 1;
    case kTagRestoreAll:
        for (UWindow* w : windows)
            w->setMinimized(false);
        return 1;
    case kTagWindowsBrowser:
        if (UWindowManagerSeam::openWindowsBrowser)
            UWindowManagerSeam::openWindowsBrowser();
        return 1;
    case kTagTileHorizontally:
    case kTagTileVertically:
    case kTagCascade:
        return 1;
    default:
        return 0;
    }
}

// Rows come first, then the overflow windows, so minimizing and restoring also reach windows that
// have no row.
std::vector<UWindow*> UMenuBar::entryWindows() const
{
    std::vector<UWindow*> windows;
    if (!windowsMenu)
        return windows;
    for (int32_t i = 0; i < windowsMenu->countItems(); ++i) {
        UMenuItem* entry = windowsMenu->getItem(i);
        if (entry->getTag() == kTagWindowEntry)
            if (auto* w = cmCast<UWindow>(entry->getTarget()))
                windows.push_back(w);
    }
    windows.insert(windows.end(), windowsMenu->getOverflow().begin(), windowsMenu->getOverflow().end());
    return windows;
}

int32_t UMenuBar::countWindowEntries() const
{
    int32_t count = 0;
    for (int32_t i = 0; windowsMenu && i < windowsMenu->countItems(); ++i)
        if (windowsMenu->getItem(i)->getTag() == kTagWindowEntry)
            ++count;
    return count;
}

UMenuItem* UMenuBar::findWindowEntry(const UWindow* w) const
{
    for (int32_t i = 0; windowsMenu && i < windowsMenu->countItems(); ++i) {
        UMenuItem* entry = windowsMenu->getItem(i);
        if (entry->getTag() == kTagWindowEntry && entry->getTarget() == w)
            return entry;
    }
    return nullptr;
}

bool UMenuBar::isWindowEntryFor(CmObject* item, const UWindow* w) const
{
    auto* entry = cmCast<UMenuItem>(item);
    return entry && entry->getTag() == kTagWindowEntry && entry->getTarget() == w;
}

// Indents by two spaces for each ancestor below the bar's window: a window whose parent sits
// directly under the main window gets two, its own child four.
void UMenuBar::entryTitle(const UWindow* w, FString& text) const
{
    text.assign("");
    for (const UWindow* a = w->getParentWindow(); a && a != window; a = a->getParentWindow())
        text.append("  ");
    text.append(w->getName());
}

void UMenuBar::addWindowEntry(UWindow* w)
{
    if (!windowsMenu || !w || findWindowEntry(w))
        return;
    // The menu has kFixedEnabling, so canSelect would not enable it when the first window arrives.
    if (!windowsMenu->isEnabled())
        windowsMenu->setEnabled(true);
    int32_t count = countWindowEntries();
    // The first entry brings the separator between the commands and the windows; removeWindowEntry
    // takes it away with the last one.
    if (count == 0)
        windowsMenu->addItem(UMenuItem::kSeparatorTitle);
    FString title;
    entryTitle(w, title);
    std::vector<UWindow*>& overflow = windowsMenu->getOverflow();
    UWindow* parentWindow = w->getParentWindow();
    int32_t place = -1; // an index among the items, after the parent's family
    int32_t rank = 0;   // the entry's number among the entries
    // Finds the last row of the parent's family, to place the window right after it. With entries
    // P, P1, Q and a new child of P, both P and P1 match, so rank is 2 and place is the row of Q.
    // A window directly under the main window, or without listed relatives, keeps -1 and is
    // appended.
    if (parentWindow && parentWindow != window) {
        int32_t seen = 0;
        for (int32_t i = 0; i < windowsMenu->countItems(); ++i) {
            UMenuItem* entry = windowsMenu->getItem(i);
            if (entry->getTag() != kTagWindowEntry)
                continue;
            ++seen;
            if (uMenuBarDescends(cmCast<UWindow>(entry->getTarget()), parentWindow)) {
                place = i + 1;
                rank = seen;
            }
        }
    }
    if (count >= UWindowsMenu::kMaxEntries) {
        // A full menu gives up its last row only for a window that belongs before it. With a limit
        // of 4, say, rank 2 pushes out the fourth entry, while rank 3 or no family sends the new
        // window to the end of the overflow list.
        if (place < 0 || rank >= UWindowsMenu::kMaxEntries - 1) {
            overflow.push_back(w);
            return;
        }
        UMenuItem* last = nullptr;
        for (int32_t i = windowsMenu->countItems() - 1; i >= 0 && !last; --i)
            if (windowsMenu->getItem(i)->getTag() == kTagWindowEntry)
                last = windowsMenu->getItem(i);
        // The displaced window goes to the front, since it was listed ahead of those already
        // waiting.
        if (auto* moved = cmCast<UWindow>(last->getTarget()))
            overflow.insert(overflow.begin(), moved);
        // This row lies behind the insertion place, so place remains valid after the removal.
        windowsMenu->removeMenuItem(last);
    }
    windowsMenu->insertItem(place, title.text(), kTagWindowEntry, w);
}

void UMenuBar::removeWindowEntry(UWindow* w)
{
    if (!windowsMenu)
        return;
    std::vector<UWindow*>& overflow = windowsMenu->getOverflow();
    // A waiting window has no row, so dropping it from the overflow list is enough and no place
    // becomes free.
    auto waiting = std::find(overflow.begin(), overflow.end(), w);
    if (waiting != overflow.end()) {
        overflow.erase(waiting);
        return;
    }
    UMenuItem* entry = findWindowEntry(w);
    if (!entry)
        return;
    windowsMenu->removeMenuItem(entry);
    if (!overflow.empty()) {
        UWindow* next = overflow.front();
        // Taken off the list before it is added, so that it is not both waiting and shown.
        // addWindowEntry chooses its row anew, next to its relatives if they are listed.
        overflow.erase(overflow.begin());
        addWindowEntry(next);
    }
    // With no entries left, the separator goes too. The comparison with the fixed count protects
    // the command block, which has a separator of its own.
    UMenuItem* last = windowsMenu->getItem(windowsMenu->countItems() - 1);
    if (countWindowEntries() == 0 && last && last->isSeparator() &&
        windowsMenu->countItems() > windowsMenu->getFixedCount())
        windowsMenu->removeMenuItem(last);
}

// Changes the text in place and keeps the row. A window in the overflow list needs nothing, as its
// title is built when it gets a row.
void UMenuBar::updateWindowEntry(UWindow* w)
{
    if (UMenuItem* entry = findWindowEntry(w)) {
        FString title;
        entryTitle(w, title);
        entry->setTitle(title.text());
    }
}
