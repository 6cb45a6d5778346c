#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/cmlinkedlist.h"

#include <cstdint>

class UBitmap;
class UMenu;
class UMenuItem;
class UView;

// The short-lived menu of a secondary click. The clicked view and then each
// of its ancestors get "ContextMenu" and add their own items, with themselves
// as target, so that a chosen item's "MenuSelect" goes back to the view that
// offered it. Built on the stack for one click. Main thread.
class UContextMenu : public CmObject
{
    CM_DECLARE_IDENTITY(UContextMenu, CmObject)
public:
    // The target (not owned) names the window and interprets action items.
    UContextMenu(const char* title, CmObject* target);
    // Shares the menu and the actions.
    UContextMenu(const UContextMenu& other);
    UContextMenu& operator=(const UContextMenu&) = delete;
    ~UContextMenu() override;
    UContextMenu* clone() const override { return new UContextMenu(*this); }

    int32_t countItems() const;
    UMenuItem* addItem(const char* title, int32_t tag = 0, CmObject* target = nullptr, UBitmap* icon = nullptr,
                       int32_t flags = 0);
    UMenuItem* insertItem(int32_t index, const char* title, int32_t tag = 0, CmObject* target = nullptr,
                          UBitmap* icon = nullptr, int32_t flags = 0);
    // Takes over the caller's reference.
    UMenuItem* appendItem(UMenuItem* item);
    UMenuItem* insertMenuItem(UMenuItem* item, int32_t index);
    // A null title takes the command's name.
    UMenuItem* addCommandItem(const char* category, const char* name, const char* title = nullptr,
                              int32_t index = -1, int32_t tag = 0, UBitmap* icon = nullptr);
    // An item whose choice sends "Interpret" with the action to the target.
    UMenuItem* addActionItem(CmObject* action, const char* title, UBitmap* icon = nullptr, int32_t flags = 0);
    // The other's menu as a submenu.
    UMenuItem* appendContextMenu(UContextMenu* other);

    // Asks the view and its ancestors, then shows the menu; true when it was
    // shown or a view declared the click handled.
    bool popup(UView* view, bool atMouse);
    // "MenuSelect" of action items.
    int32_t receiveMessage(FMessage* message) override;

    UMenu* getMenu() const { return menu; }
    CmObject* getTarget() const { return target; }

private:
    UMenu* menu;
    CmObject* target;
    CmLinkedList actions;
};
