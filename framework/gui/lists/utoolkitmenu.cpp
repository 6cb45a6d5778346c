/*
 * Keeps the entries behind a self-drawn menu or menu bar and leaves the drawing to the windows
 * that read them. An object built without a UMenu is the bar, which takes only items whose submenu
 * already has a platform menu and can't pop up. popup() measures the entries, finds the display
 * under the point, clamps the position and returns what UMenuWindow::open() gives. Menu, window
 * and entries are plain pointers that are not freed here.
 */
#include "framework/gui/lists/utoolkitmenu.h"

#include "framework/core/fidset.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace {

// Menu ids start at 10 and are reused once freed.
FIDSet& uPlatformMenuIds()
{
    static FIDSet ids(10, 256);
    return ids;
}

// The screen that holds the point; the whole desktop when none does.
FTypes::Rect uPlatformMenuScreenAt(const FTypes::Point& p)
{
    for (const platform::ui::Display& d : platform::ui::backend().getDisplays()) {
        FTypes::Rect r(d.bounds.x, d.bounds.y, d.bounds.x + d.bounds.width, d.bounds.y + d.bounds.height);
        // Right and bottom edges are excluded, so a point on the seam of two displays belongs to
        // the one that starts there.
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return r;
    }
    return UWindowServices::get().getDesktopBounds();
}

} // namespace

UToolkitMenu::UToolkitMenu(UMenu* menu)
    : menu(menu)
{
    // The bar takes no id. Its 0 can't clash with the pool, which starts at 10, and tells the
    // destructor that there is nothing to give back.
    if (menu)
        menuId = uPlatformMenuIds().newID();
}

UToolkitMenu::~UToolkitMenu()
{
    if (menuId)
        uPlatformMenuIds().freeID(menuId);
}

bool UToolkitMenu::attachWindow(UWindow* w)
{
    window = w;
    return true;
}

bool UToolkitMenu::detachWindow(UWindow* w)
{
    // Detaching an earlier window must not clear the one attached since.
    if (window == w)
        window = nullptr;
    return true;
}

void UToolkitMenu::redraw(UWindow* w)
{
    // The bar's strip draws from the entries whenever its window draws.
    if (w)
        w->invalidate();
}

bool UToolkitMenu::insertItem(UMenuItem* item, int32_t position, UMenu* next)
{
    if (!item)
        return false;
    if (isBar()) {
        UMenu* sub = item->getSubMenu();
        if (!sub || !sub->getPlatformMenu())
            return false;
        // A menu named "Help" stays the strip's last one.
        auto before = std::find(entries.begin(), entries.end(), static_cast<UMenuItem*>(next));
        // Applies when next is not among the entries: adding View to File, Edit, Help gives File,
        // Edit, View, Help. A next that is found is obeyed as it stands.
        if (before == entries.end() && !entries.empty() &&
            FTypes::String(entries.back()->getName()).compare("Help", 1) == 0 &&
            FTypes::String(item->getName()).compare("Help", 1) != 0)
            before = entries.end() - 1;
        entries.insert(before, item);
        return true;
    }
    // A position out of range appends, so -1 asks for the end.
    if (position < 0 || position > int32_t(entries.size()))
        position = int32_t(entries.size());
    entries.insert(entries.begin() + position, item);
    return true;
}

bool UToolkitMenu::removeItem(UMenuItem* item, int32_t /*position*/)
{
    auto found = std::find(entries.begin(), entries.end(), item);
    if (found != entries.end())
        entries.erase(found);
    return true;
}

bool UToolkitMenu::setModal(bool state)
{
    modal = state;
    return true;
}

bool UToolkitMenu::updateItem(UMenuItem* item, int32_t /*aspect*/)
{
    // Every shown entry is drawn from the model, so a change only needs a redraw.
    if (UMenuWindow* open = UMenuWindow::getOpen())
        open->invalidate();
    return item && (isBar() ? std::find(entries.begin(), entries.end(), item) != entries.end() : true);
}

FTypes::Point UToolkitMenu::placePopup(const FTypes::Point& where, int32_t height, const FTypes::Rect& screen)
{
    // On a screen from 0 to 1080 a menu 300 high starts at 774 at the lowest, so a click at 900
    // moves up to 774. One too tall to fit may start as low as 1008.
    int32_t lowestTop = height + 6 < screen.getHeight() ? screen.bottom - height - 6 : screen.bottom - 72;
    FTypes::Point p = where;
    p.x = std::clamp(p.x, screen.left, std::max(screen.left, screen.right));
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires.
    p.y = std::clamp(p.y, screen.top, std::max(screen.top, lowestTop));
    return p;
}

UMenuItem* UToolkitMenu::popup(UMenu* shown, const FTypes::Point& where)
{
    if (isBar() || !shown)
        return nullptr;
    FTypes::Point size;
    UMenuWindow::layout(this, size);
    const FTypes::Rect screen = uPlatformMenuScreenAt(where);
    return UMenuWindow::open(this, placePopup(where, size.y, screen), screen);
}
