/*
 * Builds one menu from the items that a view and its ancestors offer, shows it, and turns the
 * choice of an action item into an "Interpret" message. popup sends "ContextMenu" from the clicked
 * view upwards, and each receiver adds to the shared menu before it is shown. Action items have
 * this object as their target and carry their position in the action list as tag, which
 * receiveMessage uses to find the action again.
 */
#include "framework/gui/lists/ucontextmenu.h"

#include "framework/base/upoint.h"
#include "framework/core/fmessage.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

UContextMenu::UContextMenu(const char* title, CmObject* target)
    : menu(new UMenu(title))
    , target(target)
{
    // Must be set before the first add, so that the list holds its own reference to each action.
    actions.ownership = CmContainer::kRetains;
}

UContextMenu::UContextMenu(const UContextMenu& other)
    : CmObject()
    , menu(other.menu)
    , target(other.target)
{
    menu->incRef();
    actions.ownership = CmContainer::kRetains;
    for (int32_t i = 0; i < other.actions.getCount(); ++i)
        actions.add(other.actions.at(i));
}

UContextMenu::~UContextMenu()
{
    menu->release();
}

int32_t UContextMenu::countItems() const
{
    return menu->countItems();
}

UMenuItem* UContextMenu::addItem(const char* title, int32_t tag, CmObject* itemTarget, UBitmap* icon, int32_t flags)
{
    return menu->addItem(title, tag, itemTarget, icon, flags);
}

UMenuItem* UContextMenu::insertItem(int32_t index, const char* title, int32_t tag, CmObject* itemTarget,
                                    UBitmap* icon, int32_t flags)
{
    return menu->insertItem(index, title, tag, itemTarget, icon, flags);
}

UMenuItem* UContextMenu::appendItem(UMenuItem* item)
{
    return item ? menu->appendMenuItem(item) : nullptr;
}

UMenuItem* UContextMenu::insertMenuItem(UMenuItem* item, int32_t index)
{
    return item ? menu->insertMenuItem(item, index) : nullptr;
}

UMenuItem* UContextMenu::addCommandItem(const char* category, const char* name, const char* title, int32_t index,
                                        int32_t tag, UBitmap* icon)
{
    return menu->insertCommand(category, name, title ? title : name, index, tag, icon);
}

UMenuItem* UContextMenu::addActionItem(CmObject* action, const char* title, UBitmap* icon, int32_t flags)
{
    if (!action)
        return nullptr;
    // The tag is the index the action is about to get: with two actions stored, the new item gets
    // tag 2. The action is stored only when the item was made, so tags and list positions stay in
    // step.
    UMenuItem* item = menu->addItem(title, actions.getCount(), this, icon, flags);
    if (item)
        actions.add(action);
    return item;
}

UMenuItem* UContextMenu::appendContextMenu(UContextMenu* other)
{
    // Contexts that share one menu, such as a copy, are refused too, since the menu would become
    // its own submenu.
    if (!other || other->menu == menu)
        return nullptr;
    // The append takes over a reference, and the other context still needs its own.
    other->menu->incRef();
    return menu->appendMenuItem(other->menu);
}

bool UContextMenu::popup(UView* view, bool atMouse)
{
    auto* targetView = cmCast<UView>(target);
    UWindow* window = targetView ? targetView->getWindow() : nullptr;
    UWindowServices& services = UWindowServices::get();
    FTypes::Point where;
    if (atMouse) {
        services.getMousePosition(where);
        if (window && services.getActiveWindow() != window)
            window->bringToFront();
    } else if (view) {
        view->localToGlobal(where);
    }
    bool handled = false;
    if (view) {
        FMessage message("ContextMenu");
        message.setObject("ContextMenu", this, 0);
        message.setObject("BaseView", view, 0);
        message.setObject("Window", window, 0);
        int32_t seen = 0;
        for (UView* current = view; current; current = current->getParent()) {
            // A separator goes in only when items were added since the last one. If the first view
            // adds three items, the count 3 differs from 0, a separator follows and seen becomes
            // 4; a parent that adds nothing leaves 4, so no second separator comes.
            if (menu->countItems() != seen) {
                menu->addItem(UMenuItem::kSeparatorTitle);
                seen = menu->countItems();
            }
            FTypes::Point local = where;
            current->globalToLocal(local);
            // Each view gets the same screen point in its own coordinates, so the previous view's
            // point is replaced.
            message.removeAttribute("Where");
            message.setObject("Where", new UPoint(local.x, local.y), 1);
            int32_t answer = current->receiveMessage(&message);
            // This answer cancels the whole menu, even if items were already added; 1 only stops
            // the walk, and the items so far are still shown.
            if (answer == -1)
                return false;
            if (answer == 1) {
                handled = true;
                break;
            }
        }
        menu->condense();
    }
    if (menu->countItems() > 0) {
        menu->popup(where);
        return true;
    }
    return handled;
}

int32_t UContextMenu::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("MenuSelect"))
        return 0;
    // Only the low 16 bits count, read as signed: 0xFFFF becomes -1 and is refused by the range
    // check.
    auto tag = static_cast<int16_t>(message->getInt("Tag") & 0xFFFF);
    if (tag < 0 || tag >= actions.getCount())
        return 0;
    if (!target)
        return 0;
    FMessage interpret("Interpret");
    interpret.setObject("Action", actions.at(tag), 0);
    return target->receiveMessage(&interpret);
}
