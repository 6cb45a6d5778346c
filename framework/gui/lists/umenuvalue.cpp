/*
 * Lets a number pick an entry of a menu, submenus included. Index mode counts leaves depth first,
 * tag mode compares item tags, and stepping and text output both go through the menu to find the
 * item the number stands for. The range is computed from the menu at construction and when
 * updateRange is called again. The derived value registers as a dependent of its menu, so a change
 * notice triggers that call.
 */
#include "framework/gui/lists/umenuvalue.h"

#include "framework/core/fhostclasses.h"
#include "framework/gui/lists/umenu.h"

#include <algorithm>
#include <climits>

CM_IMPLEMENT_CLASS(UMenuValue, UIntValue)
CM_IMPLEMENT_CLASS(VsMenuValue, UMenuValue)

namespace {

// The smallest and the largest tag of the leaves, depth first.
void uMenuValueTagRange(UMenu* menu, int32_t& low, int32_t& high)
{
    for (int32_t i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (UMenu* sub = item->getSubMenu()) {
            uMenuValueTagRange(sub, low, high);
            continue;
        }
        low = std::min(low, item->getTag());
        high = std::max(high, item->getTag());
    }
}

FUnknown* uMenuValueNew()
{
    return static_cast<IValue2*>(new UMenuValue);
}

void uMenuValueRegisterHostClass()
{
    FHostClasses::registerClass(UMenuValue::kClassId, uMenuValueNew);
}
FStartupRegistration uMenuValueHostClass(uMenuValueRegisterHostClass);

} // namespace

UMenuValue::UMenuValue(UMenu* m, bool tagMode)
    : UIntValue(0, 1)
    , menu(m)
    , tagMode(tagMode)
{
    // A menu passed in gains a reference here, while a new one keeps the reference it was made
    // with, so the single release in the destructor balances both.
    if (menu)
        menu->incRef();
    else
        menu = new UMenu;
    menu->setFlags(menu->getFlags() | UMenuItem::kNoMnemonics);
    updateRange();
}

UMenuValue::UMenuValue(const UMenuValue& other)
    : UIntValue(other)
    , IOptionMenu()
    , menu(other.menu)
    , tagMode(other.tagMode)
{
    menu->incRef();
}

UMenuValue::~UMenuValue()
{
    menu->release();
}

int32_t UMenuValue::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IOptionMenu::iid) {
        incRef();
        *obj = static_cast<IOptionMenu*>(this);
        return kResultOk;
    }
    return UIntValue::queryInterface(iid, obj);
}

int32_t UMenuValue::bound(int32_t v) const
{
    return tagMode ? v : UIntValue::bound(v);
}

void UMenuValue::setTagMode(bool state)
{
    tagMode = state;
}

IMenu* UMenuValue::getMenu()
{
    return menu;
}

void UMenuValue::updateRange()
{
    int32_t low = 0;
    int32_t high = 0;
    if (tagMode) {
        // The limits start inverted so that the first leaf replaces both: tags 5, -2 and 9 give -2
        // to 9. With no leaf they stay inverted and the range becomes 0 to 0.
        low = INT32_MAX;
        high = INT32_MIN;
        uMenuValueTagRange(menu, low, high);
        if (low > high)
            low = high = 0;
    } else {
        high = menu->countLeaves() - 1;
    }
    setMin(low);
    setMax(high);
}

void UMenuValue::step(int32_t direction)
{
    int32_t index = getValue();
    if (tagMode) {
        UMenuItem* current = findTaggedItem(getValue());
        if (!current)
            return;
        // Tag mode steps by position, not by number: with leaves tagged 10, 40 and 20, an
        // increment from 10 gives 40.
        index = menu->getLeafIndex(current);
    }
    for (;;) {
        index += direction;
        UMenuItem* leaf = menu->getLeaf(index);
        // Past either end the value stays as it was, without wrapping.
        if (!leaf)
            return;
        if (leaf->isSeparator())
            continue;
        setValueNotify(tagMode ? leaf->getTag() : index);
        return;
    }
}

void UMenuValue::decrement()
{
    step(-1);
}

void UMenuValue::increment()
{
    step(1);
}

UMenuItem* UMenuValue::findTaggedItem(int32_t tag) const
{
    return menu->findItemByTag(tag);
}

void UMenuValue::toString(FTypes::String& text) const
{
    UMenuItem* item = tagMode ? findTaggedItem(getValue()) : menu->getLeaf(getValue());
    if (!item || item->isSeparator())
        text.assign(" - ");
    else
        text.assign(item->getTitle());
}

VsMenuValue::VsMenuValue(UMenu* m, bool tagMode)
    : UMenuValue(m, tagMode)
{
    menu->addDependent(this);
}

VsMenuValue::VsMenuValue(const VsMenuValue& other)
    : UMenuValue(other)
{
    menu->addDependent(this);
}

VsMenuValue::~VsMenuValue()
{
    // Must come before the base destructor, which gives up the reference on the menu.
    menu->removeDependent(this);
}

void VsMenuValue::update(CmObject* sender, int32_t message)
{
    if (sender == menu && message == kChanged)
        updateRange();
}
