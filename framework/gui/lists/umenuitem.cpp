/*
 * Keeps the state of one menu item and mirrors changes of title, enabling, mnemonic and visibility
 * onto the platform menu. A setter stores the new value first; then pushAspect looks up the
 * platform menu through the parent, which may be a menu or the bar. An item that is not attached
 * just keeps its state. Each item, copies included, takes its command id from one shared set and
 * gives it back when destroyed.
 */
#include "framework/gui/lists/umenuitem.h"

#include "framework/core/fidset.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/umenushared.h"
#include "framework/gui/lists/uplatformmenu.h"

#include <cctype>

namespace {

// Command ids are the four characters 'A000' and up, reused once freed.
FIDSet& uMenuItemIds()
{
    // Created on first use, so items built during static initialization already find the set
    // ready.
    static FIDSet ids(0x41303030, 256);
    return ids;
}

} // namespace

// Takes over the caller's reference on the icon: none is added here, yet the destructor releases
// one.
UMenuItem::UMenuItem(const char* text, int32_t flags, UBitmap* icon)
    : flags(flags | kEnabled)
    , commandId(uint32_t(uMenuItemIds().newID()))
    , icon(icon)
{
    setTitle(text);
}

// A copy starts detached, with its own command id and its own reference on the icon, so either
// item can be destroyed first.
UMenuItem::UMenuItem(const UMenuItem& other)
    : CmObject()
    , IMenuItem()
    , title(other.title)
    , name(other.name)
    , mnemonic(other.mnemonic)
    , flags(other.flags & ~kAttached)
    , commandId(uint32_t(uMenuItemIds().newID()))
    , icon(other.icon)
{
    if (icon)
        icon->incRef();
}

UMenuItem::~UMenuItem()
{
    if (icon)
        icon->release();
    uMenuItemIds().freeID(int32_t(commandId));
}

int32_t UMenuItem::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IMenuItem::iid) {
        incRef();
        *obj = static_cast<IMenuItem*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

UMenuItem* UMenuItem::fromFace(FUnknown* face)
{
    return cmCast<UMenuItem>(face);
}

void UMenuItem::setTitle(const char* text)
{
    const char* t = text ? text : "";
    if (title.compare(t) == 0)
        return;
    title.assign(t);
    // Four characters make way for three dots, so a cut title ends one below the limit: a limit of
    // 100 would give 96 + 3 = 99.
    if (title.length() > kMaxTitleLength) {
        title.assign(t, kMaxTitleLength - 4);
        title.append("...");
    }
    pushAspect(kAspectTitle);
}

void UMenuItem::setEnabled(bool state)
{
    // kNeverDisabled blocks only disabling, and kFrozen lifts that block; enabling passes in any
    // case.
    if ((flags & kNeverDisabled) && !(flags & kFrozen) && !state)
        return;
    if (state == isEnabled())
        return;
    flags = state ? flags | kEnabled : flags & ~kEnabled;
    pushAspect(kAspectEnabled);
}

void UMenuItem::setMnemonic(char16_t c)
{
    if ((flags & kNoMnemonics) || c == mnemonic)
        return;
    mnemonic = c;
    pushAspect(kAspectMnemonic);
}

UPlatformMenu* UMenuItem::findPlatformMenu() const
{
    if (UMenu* menu = getMenu())
        return menu->getPlatformMenu();
    if (auto* bar = cmCast<UMenuBar>(parent))
        return bar->getPlatformMenu();
    return nullptr;
}

void UMenuItem::pushAspect(int32_t aspect)
{
    if (!(flags & kAttached))
        return;
    UPlatformMenu* platform = findPlatformMenu();
    if (!platform)
        return;
    // Only a change to an entry directly on the bar needs the bar redrawn; items inside a menu
    // skip it.
    if (platform->updateItem(this, aspect))
        if (auto* bar = cmCast<UMenuBar>(parent))
            platform->redraw(bar->getWindow());
}

void UMenuItem::setHidden(bool state)
{
    if ((flags & kNeverHidden) || state == isHidden())
        return;
    flags = state ? flags | kHidden : flags & ~kHidden;
    // The platform menu gets the first chance to change visibility in place; if it reports no
    // update, the item is detached or attached below.
    if (flags & kAttached) {
        UPlatformMenu* platform = findPlatformMenu();
        if (platform && platform->updateItem(this, kAspectHidden)) {
            if (auto* bar = cmCast<UMenuBar>(parent))
                platform->redraw(bar->getWindow());
            return;
        }
    }
    bool attached = flags & kAttached;
    // Acts only where flag and attachment disagree: hiding an attached item takes it off, showing
    // a detached one puts it on. Hiding a detached item needs no more than the flag.
    if (state == attached) {
        if (UMenu* menu = getMenu())
            menu->attachItem(this, !state);
        else if (auto* bar = cmCast<UMenuBar>(parent))
            if (UMenu* self = getSubMenu())
                bar->attachMenu(self, !state);
    }
}

// The caller's reference passes to the item; null just drops the old icon.
void UMenuItem::setIcon(UBitmap* bitmap)
{
    if (icon)
        icon->release();
    icon = bitmap;
}

int32_t UMenuItem::getType()
{
    if (getSubMenu())
        return 1;
    return isSeparator() ? 2 : 0;
}

IMenu* UMenuItem::getParentMenu()
{
    UMenu* menu = getMenu();
    return menu ? static_cast<IMenu*>(menu) : nullptr;
}

int32_t UMenuItem::getState()
{
    // Bit 0 is enabled and bit 1 is checked, so an enabled, checked item gives 3; setState reads
    // the same bits.
    return (isEnabled() ? 1 : 0) | (isChecked() ? 2 : 0);
}

int32_t UMenuItem::setState(int32_t bits)
{
    if (bool(bits & 1) != isEnabled())
        setEnabled(bits & 1);
    if (bool(bits & 2) != isChecked())
        setChecked(bits & 2);
    return 0;
}

int32_t UMenuItem::setPlugTarget(FUnknown* face)
{
    if (!face) {
        setTarget(nullptr, false);
        return kResultOk;
    }
    void* obj = nullptr;
    // An object without the interface is refused before setTarget, so the present target stays.
    if (face->queryInterface(IPlugMenuTarget::iid, &obj) != kResultOk || !obj)
        return kInvalidArgument;
    auto* plug = static_cast<IPlugMenuTarget*>(obj);
    setTarget(new UPluginMenuTarget(plug), true);
    // Balances the reference handed out by queryInterface.
    plug->release();
    return kResultOk;
}

FUnknown* UMenuItem::getPlugTarget()
{
    // A target that is not a plug-in wrapper yields null.
    auto* wrapper = cmCast<UPluginMenuTarget>(getTarget());
    return wrapper ? wrapper->getInterface() : nullptr;
}

int32_t UMenuItem::getIndexInParent() const
{
    UMenu* menu = getMenu();
    return menu ? menu->getItemIndex(this) : -1;
}

UMenu* UMenuItem::getMenu() const
{
    return cmCast<UMenu>(parent);
}

void UMenuItem::checkExclusive()
{
    // Clears all items of the menu, this one included, before checking it again; without a parent
    // menu only this item changes.
    if (UMenu* menu = getMenu())
        for (int32_t i = 0; i < menu->countItems(); ++i)
            menu->getItem(i)->setChecked(false);
    setChecked(true);
}

// Builds the path back to front by inserting ahead of what text already holds. For an item named
// "File" directly on the bar, an empty text becomes "File", then "/MainMenu/File". An empty name
// is filled from the title and kept, so later title changes leave the path alone. On false, text
// still holds the partial path.
bool UMenuItem::getPath(FString& text)
{
    if (name.isEmpty())
        name.assign(title);
    text.insert(0, name);
    if (UMenu* menu = getMenu()) {
        text.insert(0, "/");
        return menu->getPath(text);
    }
    if (menu::uMenuIsBar(parent)) {
        text.insert(0, "/MainMenu/");
        return true;
    }
    return false;
}
