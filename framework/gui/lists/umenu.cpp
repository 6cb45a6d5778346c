#include "framework/gui/lists/umenu.h"

UMenuItem::UMenuItem(const char* title, int32_t tag, CmObject* target, int32_t flags)
    : title(title ? title : "")
    , tag(tag)
    , target(target)
    , flags(flags | kEnabled)
{
}

UMenu::UMenu(const char* title, int32_t tag, CmObject* target)
    : UMenuItem(title, tag, target)
    , items(10, 5)
{
    items.ownership = CmContainer::kTakesOver;
}

UMenu::UMenu(const UMenu& other)
    : UMenuItem(other)
    , IMenu()
    , IMenu2()
    , items(10, 5)
{
    parent = nullptr;
    items.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < other.countItems(); ++i) {
        auto* copy = static_cast<UMenuItem*>(other.getItem(i)->clone());
        copy->parent = this;
        items.add(copy);
    }
}

UMenu::~UMenu()
{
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
    return CmObject::queryInterface(iid, obj);
}

UMenuItem* UMenu::addItem(const char* title, int32_t tag, CmObject* target, UMenu* submenu, int32_t flags)
{
    // A menu inside itself would own itself.
    if (submenu == this)
        return nullptr;
    UMenuItem* item = submenu;
    if (submenu) {
        if (title)
            submenu->setTitle(title);
        submenu->tag = tag;
        submenu->target = target;
        submenu->flags = flags | kEnabled;
    } else {
        if (!title)
            return nullptr;
        item = new UMenuItem(title, tag, target, flags);
    }
    item->parent = this;
    items.add(item);
    return item;
}

UMenuItem* UMenu::getItem(int32_t index) const
{
    return static_cast<UMenuItem*>(items.at(index));
}

void UMenu::removeAll()
{
    for (int32_t i = 0; i < items.getCount(); ++i)
        getItem(i)->parent = nullptr;
    items.removeAll();
}
