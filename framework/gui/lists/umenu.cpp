/*
 * Implements a menu as a tree of reference-counted items and mirrors it on platform menus while it
 * is attached. The building calls end in insertMenuItem, which sets the parent, stores the item
 * and, on an attached menu, hands it to attachItem. Three numberings run side by side: rows within
 * one menu, flat leaf indices over the whole tree, and platform positions, which count attached
 * items alone. popup attaches a detached menu for as long as it is shown and answers with a leaf
 * index.
 */
#include "framework/gui/lists/umenu.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/umenushared.h"
#include "framework/gui/lists/uplatformmenu.h"
#include "framework/gui/views/uwindowservices.h"

#include <cctype>

namespace {

// Takes an unsigned byte because std::tolower is undefined for negative values, which a plain char
// above 127 can give.
int32_t uMenuLower(uint8_t c)
{
    return std::tolower(c);
}

FUnknown* uMenuNewItem()
{
    return static_cast<IMenuItem*>(new UCommandMenuItem);
}

FUnknown* uMenuNewMenu()
{
    return static_cast<IMenu*>(new UMenu);
}

// The application's menu bar, with a reference for the caller.
FUnknown* uMenuCurrentBar()
{
    auto* bar = cmCast<UMenuBar>(UWindowServices::get().getMenuBar());
    if (!bar)
        return nullptr;
    bar->incRef();
    return static_cast<IMenuBar*>(bar);
}

void uMenuRegisterHostClasses()
{
    FHostClasses::registerClass(IMenuItem::iid, uMenuNewItem);
    FHostClasses::registerClass(IMenu::iid, uMenuNewMenu);
    FHostClasses::registerClass(IMenuBar::iid, uMenuCurrentBar);
}
FStartupRegistration uMenuHostClasses(uMenuRegisterHostClasses);

} // namespace

namespace menu {

bool uMenuIsBar(const CmObject* parent)
{
    return cmCast<UMenuBar>(parent) != nullptr;
}

} // namespace menu

UMenu::UMenu(const char* title, int32_t flags, UBitmap* icon)
    : UMenuItem(title, flags, icon)
    , items(10, 5)
{
}

UMenu::UMenu(const char* title, const char* const* texts)
    : UMenu(title)
{
    for (; texts && *texts; ++texts)
        addItem(*texts);
}

UMenu::UMenu(const UMenu& other)
    : UMenuItem(other)
    , IMenu()
    , IMenu2()
    , items(10, 5)
{
    // A copy belongs to no menu until it is inserted somewhere, whatever the source's parent was.
    parent = nullptr;
    for (int32_t i = 0; i < other.countItems(); ++i) {
        // clone is virtual, so a submenu copies its own items in turn and the whole tree is
        // duplicated.
        UMenuItem* copy = other.getItem(i)->clone();
        copy->setParent(this);
        items.add(copy);
    }
}

UMenu::~UMenu()
{
    UWindowServices::get().menuDestroyed(this);
    // With the platform menu gone first, removeMenuItem only has to unlink and release each item.
    detach();
    removeAll();
}

int32_t UMenu::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IMenu::iid) {
        incRef();
        *obj = static_cast<IMenu*>(this);
        return kResultOk;
    }
    if (iid == IMenu2::iid) {
        incRef();
        *obj = static_cast<IMenu2*>(this);
        return kResultOk;
    }
    return UMenuItem::queryInterface(iid, obj);
}

// Works from the bottom up: a submenu sets its own enabled state inside its canSelect, so a false
// answer from one is not written over it here. A frozen menu refuses without touching its items,
// and one with kFixedEnabling keeps the states it was given.
bool UMenu::canSelect()
{
    if (flags & kFrozen)
        return false;
    if (flags & kFixedEnabling)
        return isEnabled();
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        if (item->canSelect())
            item->setEnabled(true);
        else if (!item->getSubMenu())
            item->setEnabled(false);
    }
    // A menu directly on the bar keeps its state even when empty; any other menu is enabled
    // exactly when it has items.
    if (!menu::uMenuIsBar(parent))
        setEnabled(countItems() != 0);
    return isEnabled();
}

void UMenu::attach()
{
    if (platformMenu)
        return;
    // Letters are shared out before the first insertion, so the items already carry them when the
    // platform menu receives them.
    assignMnemonics(items);
    platformMenu = UPlatformMenu::create(this);
    if (!platformMenu)
        return;
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        if (item->isHidden())
            continue;
        // A submenu creates its platform menu in attach, so this must come before the row is
        // inserted. An item the platform menu rejects stays unflagged and is left out of later
        // positions.
        item->attach();
        if (platformMenu->insertItem(item, getAttachedPosition(item), nullptr))
            item->flags |= kAttached;
    }
}

// Submenus are taken down first through the virtual detach, then this menu's own platform menu.
// The items stay in the list, so attach can build everything again.
void UMenu::detach()
{
    if (!platformMenu)
        return;
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        item->detach();
        item->flags &= ~kAttached;
    }
    delete platformMenu;
    platformMenu = nullptr;
}

// Takes over the caller's reference on success. A null item or the menu itself is refused with
// null, and then no reference changes hands.
UMenuItem* UMenu::insertMenuItem(UMenuItem* item, int32_t index)
{
    if (!item || item == this)
        return nullptr;
    item->setParent(this);
    // A submenu follows this menu's kNoMnemonics flag both ways: it is set or cleared to match.
    if (UMenu* sub = item->getSubMenu())
        sub->flags = (flags & kNoMnemonics) ? sub->flags | kNoMnemonics : sub->flags & ~kNoMnemonics;
    // With three items, index 2 inserts before the last one, while 3 or -1 appends.
    if (index < 0 || index >= countItems())
        items.add(item);
    else
        items.insertAt(index, item);
    // The item must be in the list by now, since attachItem derives its platform position from its
    // row.
    if (platformMenu)
        attachItem(item, true);
    return item;
}

UMenuItem* UMenu::insertItem(int32_t index, const char* title, int32_t tag, CmObject* target, UBitmap* icon,
                             int32_t flags)
{
    if (!title)
        return nullptr;
    return insertMenuItem(new UCommandMenuItem(title, tag, target, icon, flags), index);
}

// The text is the given title, else the command's own, else empty. Without a command manager the
// item is still made, with no command and no key.
UMenuItem* UMenu::insertCommand(const char* category, const char* name, const char* title, int32_t index,
                                int32_t tag, UBitmap* icon)
{
    GCommand* command = gCommandManager ? gCommandManager->findCommand(category, name) : nullptr;
    if (!command && gCommandManager)
        command = gCommandManager->findOrCreateCommand(category, name, title);
    const char* text = title ? title : command ? command->getTitle() : "";
    // Only a user command can start hidden, namely when it is not executable; the other items get
    // kNeverHidden.
    int32_t itemFlags = kNeverHidden;
    if (command && command->isUserCommand())
        itemFlags = command->isExecutable() ? 0 : kHidden;
    if (icon)
        icon->incRef();
    auto* item = new UCommandMenuItem(text, tag, command, icon, itemFlags);
    if (command) {
        CmArray bindings;
        // The first binding alone is shown on the item. Its letter is stored in upper case, 's'
        // (115) becoming 'S' (83), which handleKey allows for by comparing without regard to case.
        if (gCommandManager->getKeyCommands(category, name, bindings) && bindings.getCount() > 0)
            if (auto* binding = cmCast<GKeyCommand>(bindings.at(0))) {
                UKeyCode key = binding->getKey();
                if (key.character >= 'a' && key.character <= 'z')
                    key.character = uint8_t(key.character - 'a' + 'A');
                item->setKey(key);
            }
    }
    return insertMenuItem(item, index);
}

// The platform row goes first, because its position can be worked out only while the item is in
// the list. The final release may destroy the item, so a caller that still needs it must hold its
// own reference.
void UMenu::removeMenuItem(UMenuItem* item)
{
    int32_t index = getItemIndex(item);
    if (index < 0)
        return;
    if (platformMenu)
        attachItem(item, false);
    items.removeAt(index);
    item->setParent(nullptr);
    item->release();
}

void UMenu::removeAll()
{
    while (countItems() > 0)
        removeMenuItem(getItem(0));
}

// An index out of range gives null, which lets popup pass its default checkIndex of -1 straight
// in.
UMenuItem* UMenu::getItem(int32_t index) const
{
    return index >= 0 && index < countItems() ? static_cast<UMenuItem*>(items.at(index)) : nullptr;
}

int32_t UMenu::getItemIndex(const UMenuItem* item) const
{
    return item ? items.getIndexOfPointer(item) : -1;
}

UMenuItem* UMenu::findItemByTag(int32_t tag) const
{
    // A sub-menu's own row answers tag 0 like any item; own items win over deeper ones.
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        // Separators are added with tag 0 by default, so without this test a search for 0 could
        // stop at one.
        if (item->getTag() == tag && !item->isSeparator())
            return item;
    }
    for (int32_t i = 0; i < countItems(); ++i)
        if (UMenu* sub = getItem(i)->getSubMenu())
            if (UMenuItem* found = sub->findItemByTag(tag))
                return found;
    return nullptr;
}

// Looks at this menu's own rows, not into submenus. The first match wins, and a null text is
// compared as an empty one.
UMenuItem* UMenu::findItemByName(const char* text) const
{
    for (int32_t i = 0; i < countItems(); ++i)
        if (FTypes::String(getItem(i)->getName()).compare(text ? text : "", 2) == 0)
            return getItem(i);
    return nullptr;
}

UMenuItem* UMenu::findItemByTitle(const char* text) const
{
    for (int32_t i = 0; i < countItems(); ++i)
        if (FTypes::String(getItem(i)->getTitle()).compare(text ? text : "") == 0)
            return getItem(i);
    return nullptr;
}

// Goes depth first in a single pass, so an item inside an earlier submenu wins over a later row of
// this menu, unlike in findItemByTag.
UMenuItem* UMenu::findItemByCommandId(uint32_t id) const
{
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        if (item->getCommandId() == id)
            return item;
        if (UMenu* sub = item->getSubMenu())
            if (UMenuItem* found = sub->findItemByCommandId(id))
                return found;
    }
    return nullptr;
}

// Hidden items and separators count as leaves; a submenu counts only through its contents, so an
// empty one adds nothing.
int32_t UMenu::countLeaves() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenu* sub = getItem(i)->getSubMenu();
        count += sub ? sub->countLeaves() : 1;
    }
    return count;
}

// Subtracts what each row covers until the index falls inside one. For A, Sub{B, C}, D, index 2
// becomes 1 after A, which is below Sub's two leaves, so Sub returns its leaf 1, C. Index 3 passes
// A and Sub, reaches 0 and gives D.
UMenuItem* UMenu::getLeaf(int32_t flatIndex) const
{
    if (flatIndex < 0)
        return nullptr;
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        if (UMenu* sub = item->getSubMenu()) {
            int32_t leaves = sub->countLeaves();
            if (flatIndex < leaves)
                return sub->getLeaf(flatIndex);
            flatIndex -= leaves;
        } else if (flatIndex-- == 0) {
            return item;
        }
    }
    return nullptr;
}

// The inverse of getLeaf: in A, Sub{B, C}, D, item C is base 1 plus inner 1, so 2. A submenu is
// not a leaf, so asking for one gives -1.
int32_t UMenu::getLeafIndex(const UMenuItem* item) const
{
    int32_t base = 0;
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenuItem* entry = getItem(i);
        if (UMenu* sub = entry->getSubMenu()) {
            int32_t inner = sub->getLeafIndex(item);
            if (inner >= 0)
                return base + inner;
            base += sub->countLeaves();
        } else {
            if (entry == item)
                return base;
            ++base;
        }
    }
    return -1;
}

// A hidden submenu cuts off its whole branch, even if items inside it are visible.
int32_t UMenu::countVisibleLeaves() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        if (item->isHidden())
            continue;
        UMenu* sub = item->getSubMenu();
        count += sub ? sub->countVisibleLeaves() : 1;
    }
    return count;
}

// Counts submenu rows as well as their contents: A, Sub{B, C}, D gives 5, where countLeaves gives
// 4.
int32_t UMenu::countAllItems() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenu* sub = getItem(i)->getSubMenu();
        count += 1 + (sub ? sub->countAllItems() : 0);
    }
    return count;
}

UMenu* UMenu::findMenuByPlatformId(int32_t id)
{
    if (getPlatformMenuId() == id)
        return this;
    for (int32_t i = 0; i < countItems(); ++i)
        if (UMenu* sub = getItem(i)->getSubMenu())
            if (UMenu* found = sub->findMenuByPlatformId(id))
                return found;
    return nullptr;
}

// Zero stands for a detached menu, so ids from here tell menus apart only while they are attached.
int32_t UMenu::getPlatformMenuId() const
{
    return platformMenu ? platformMenu->getMenuId() : 0;
}

// With A, a hidden unattached B, and C, item C has row 2 but position 1. The item's own state is
// not looked at, so the result serves for both insertion and removal.
int32_t UMenu::getAttachedPosition(const UMenuItem* item) const
{
    int32_t index = getItemIndex(item);
    if (index < 0)
        return -1;
    int32_t position = 0;
    for (int32_t i = 0; i < index; ++i)
        if (getItem(i)->isAttached())
            ++position;
    return position;
}

void UMenu::attachItem(UMenuItem* item, bool state)
{
    if (!platformMenu || !item)
        return;
    if (state) {
        // The whole list is gone through again, so a new item can change the letters of its
        // neighbours.
        assignMnemonics(items);
        item->attach();
        if (platformMenu->insertItem(item, getAttachedPosition(item), nullptr))
            item->flags |= kAttached;
        return;
    }
    if (!item->isAttached())
        return;
    if (platformMenu->removeItem(item, getAttachedPosition(item)))
        item->flags &= ~kAttached;
    // Detaching a submenu deletes its platform menu, so the row that shows it is taken off before
    // this.
    item->detach();
}

// The first match is selected and ends the search. An item with a key of its own is not searched
// further, even if it is a submenu.
bool UMenu::handleKey(const UKeyCode& key)
{
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        UKeyCode own;
        if (item->getKey(own)) {
            if (uMenuLower(own.character) == uMenuLower(key.character) && own.virtualKey == key.virtualKey &&
                own.modifiers == key.modifiers) {
                item->select();
                return true;
            }
        } else if (UMenu* sub = item->getSubMenu()) {
            UKeyCode copy = key;
            if (sub->handleKey(copy))
                return true;
        }
    }
    return false;
}

void UMenu::condense()
{
    if (flags & kNotCondensed)
        return;
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenu* sub = getItem(i)->getSubMenu();
        if (sub && !(sub->flags & kNotCondensed)) {
            // The submenu is condensed before its leaves are counted, so one holding nothing but
            // separators ends up with no visible leaf and is hidden.
            sub->condense();
            if (sub->countVisibleLeaves() == 0)
                sub->setHidden(true);
        }
    }
    // Tracks the last visible item. In separator, A, separator, separator, B, separator the first
    // and third separators are hidden at once and the last after the loop. A separator hidden
    // earlier comes back when a visible item stands before it again.
    UMenuItem* previous = nullptr;
    for (int32_t i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        if (item->isSeparator()) {
            bool surplus = !previous || previous->isSeparator();
            if (!item->isHidden() && surplus)
                item->setHidden(true);
            else if (item->isHidden() && !surplus)
                item->setHidden(false);
        }
        if (!item->isHidden())
            previous = item;
    }
    if (previous && previous->isSeparator())
        previous->setHidden(true);
}

void UMenu::pushEnabledStates()
{
    if (!platformMenu)
        return;
    for (int32_t i = 0; i < countItems(); ++i)
        if (getItem(i)->isAttached())
            platformMenu->updateItem(getItem(i), kAspectEnabled);
}

int32_t UMenu::popup(const FTypes::Point& where, int32_t checkIndex, int32_t* outTag, int32_t markTag,
                     UMenuItem** outItem)
{
    if (countItems() == 0)
        return -1;
    if (UMenuItem* checked = getItem(checkIndex))
        checked->setChecked(true);
    // Choosing an item can drop the last outside reference to this menu; this one keeps it alive
    // until the platform menu is cleaned up.
    incRef();
    bool attachedHere = !platformMenu;
    if (attachedHere)
        attach();
    UWindowServices& services = UWindowServices::get();
    // The earlier value is put back afterwards, so a popup opened during another does not end the
    // outer one's tracking.
    bool wasTracking = services.isMenuTracking();
    services.setMenuTracking(true);
    UMenuItem* chosen = nullptr;
    if (platformMenu) {
        // Climbs from the marked item to this menu and marks the row to follow on each level. It
        // stops here, since menus further up are not part of the popup.
        if (markTag != kNoMarkTag)
            if (UMenuItem* marked = findItemByTag(markTag))
                for (UMenuItem* child = marked; UMenu* menu = child->getMenu(); child = menu) {
                    if (menu->platformMenu)
                        menu->platformMenu->markItem(child, menu->getAttachedPosition(child));
                    if (menu == this)
                        break;
                }
        chosen = platformMenu->popup(this, where);
    }
    services.setMenuTracking(wasTracking);
    int32_t answer = -1;
    if (chosen) {
        // The tag and index are read before select, which may change or empty the menu, and the
        // extra reference keeps the item valid through it. An item handed back through outItem is
        // borrowed: its reference is dropped below.
        chosen->incRef();
        if (outTag)
            *outTag = chosen->getTag();
        // A leaf index, not a row like checkIndex: in A, Sub{B, C}, D item D is row 2 but answers
        // 3.
        answer = getLeafIndex(chosen);
        if (outItem)
            *outItem = chosen;
        else
            chosen->select();
        chosen->release();
    }
    if (attachedHere)
        detach();
    release();
    return answer;
}

// A null face stands for a separator. A face that yields no UMenuItem is refused and nothing is
// inserted.
int32_t UMenu::insertMenuItem(IMenuItem* face, int32_t index)
{
    if (!face) {
        insertItem(index, kSeparatorTitle);
        return kResultOk;
    }
    UMenuItem* item = fromFace(face);
    if (!item)
        return kInvalidArgument;
    insertMenuItem(item, index);
    return kResultOk;
}

IMenuItem* UMenu::addCommand(const char* category, const char* name, int32_t index)
{
    return insertCommand(category, name, nullptr, index);
}

int32_t UMenu::removeItem(IMenuItem* face)
{
    UMenuItem* item = fromFace(face);
    if (!item)
        return kInvalidArgument;
    removeMenuItem(item);
    return kResultOk;
}

int32_t UMenu::removeAllItems()
{
    removeAll();
    return kResultOk;
}

int32_t UMenu::getLeafIndexOfFace(IMenuItem* face)
{
    UMenuItem* item = fromFace(face);
    return item ? getLeafIndex(item) : -1;
}

// Leaf index 0 is a valid choice, so only a negative answer becomes kResultFalse.
int32_t UMenu::popup(int32_t x, int32_t y, int32_t checkIndex, int32_t* outTag, int32_t markTag)
{
    return popup(FTypes::Point(x, y), checkIndex, outTag, markTag, nullptr) >= 0 ? kResultOk : kResultFalse;
}

void assignMnemonics(CmArray& items)
{
    // Titles in a double-byte script have few letters of their own: their
    // mnemonics come from the untranslated title, upper-cased.
    const bool doubleByte = gTranslator && LanguageSupport::isDoubleByteScript(
                                               LanguageSupport::findLanguageByCode(gTranslator->getLanguageCode()));
    // Indexed by byte value; a letter goes to the first item that can use it. For "File" and
    // "Format" these are F and then o.
    bool used[256] = {};
    for (int32_t i = 0; i < items.getCount(); ++i) {
        auto* item = static_cast<UMenuItem*>(items.at(i));
        if (!item)
            continue;
        // Such an item keeps its letter, which is reserved against the items after it. The mask
        // keeps the index within the table.
        if (item->getFlags() & UMenuItem::kNoMnemonics) {
            used[item->getMnemonic() & 0xFF] = true;
            continue;
        }
        const char* source = item->getTitle();
        if (doubleByte)
            if (const char* key = gTranslator->findKey(source))
                source = key;
        // Stays 0, meaning no access letter, when the title has no letter or they are all taken.
        char16_t letter = 0;
        for (const char* p = source; *p; ++p) {
            auto c = static_cast<uint8_t>(*p);
            if (doubleByte)
                c = static_cast<uint8_t>(std::toupper(c));
            if (std::isalpha(c) && !used[c]) {
                letter = c;
                used[c] = true;
                break;
            }
        }
        item->setMnemonic(letter);
    }
}
