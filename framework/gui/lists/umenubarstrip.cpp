/*
 * Draws the titles of a menu bar and turns a click on one into a menu command. Drawing, hit
 * testing and opening each compute the layout afresh from the entries of the bar's platform menu,
 * so a title index holds only while those entries stay unchanged. A click goes from onMouseDown to
 * openMenu, which refreshes the menu, tracks it as a pop-up and passes the chosen item's ids to
 * the bar.
 */
#include "framework/gui/lists/umenubarstrip.h"

#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/uplatformmenu.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

namespace {

// Room on both sides of a title.
constexpr int32_t kMenuBarStripPadding = 8;

UScheme* uMenuBarStripScheme()
{
    UScheme* app = UScheme::getApplicationScheme();
    return app ? app : UScheme::getCurrent();
}

// The application menu has the old system's one-character title; the strip
// shows its name instead when it has one.
const char* uMenuBarStripText(UMenu* menu, UMenuBar* bar)
{
    if (menu == bar->getApplicationMenu() && menu->getName()[0])
        return menu->getName();
    return menu->getTitle();
}

} // namespace

UMenuBarStrip::UMenuBarStrip(const FTypes::Rect& frame, UMenuBar* bar)
    : UView(frame, "menubar")
    , bar(bar)
{
    if (bar)
        bar->incRef();
}

UMenuBarStrip::~UMenuBarStrip()
{
    if (bar)
        bar->release();
}

std::vector<UMenuBarStrip::Title> UMenuBarStrip::layoutTitles() const
{
    std::vector<Title> titles;
    // With no bar, or a platform menu of another kind, the list stays empty, so no title is drawn
    // or can be opened.
    auto* platform = bar ? dynamic_cast<UToolkitMenu*>(bar->getPlatformMenu()) : nullptr;
    if (!platform)
        return titles;
    const UFont& font = uMenuBarStripScheme()->getFont(1);
    int32_t x = 0;
    for (UMenuItem* entry : platform->getEntries()) {
        UMenu* menu = entry->getSubMenu();
        if (!menu || menu->isHidden())
            continue;
        // A text 30 wide gives a title 46 wide, and the next one starts at x = 46 without a gap.
        int32_t width = font.getStringWidth(uMenuBarStripText(menu, bar)) + 2 * kMenuBarStripPadding;
        titles.push_back({ menu, FTypes::Rect(x, 0, x + width, getHeight() - 1) });
        x += width;
    }
    return titles;
}

bool UMenuBarStrip::draw(const FTypes::Rect& update)
{
    UDrawPort port(this);
    UScheme* scheme = uMenuBarStripScheme();
    port.setBrush(scheme->getBrush(34));
    port.fillRect(getClientRect());
    port.setPenColor(7);
    port.moveTo(FTypes::Point(0, getHeight() - 1));
    port.lineTo(FTypes::Point(getWidth(), getHeight() - 1));
    UFont font(scheme->getFont(1));
    bool modal = bar && bar->isModal();
    for (const Title& title : layoutTitles()) {
        // A fresh copy per title keeps the gray of a disabled menu from carrying over to the next
        // one.
        UFont shown(font);
        if (modal || !title.menu->isEnabled())
            shown.setColor(UColor("gray50", 7));
        port.setFont(shown);
        FTypes::Rect text = title.rect;
        text.left += kMenuBarStripPadding;
        port.drawStringInRect(uMenuBarStripText(title.menu, bar), text, UDrawDevice::kAlignLeft, 0);
    }
    return UView::draw(update);
}

bool UMenuBarStrip::onMouseDown(const FTypes::Point& p)
{
    std::vector<Title> titles = layoutTitles();
    // The right edge is exclusive, so a click on the border between two titles belongs to the
    // second.
    for (size_t i = 0; i < titles.size(); ++i)
        if (p.x >= titles[i].rect.left && p.x < titles[i].rect.right) {
            openMenu(i);
            return true;
        }
    return true;
}

bool UMenuBarStrip::openMenu(size_t index)
{
    std::vector<Title> titles = layoutTitles();
    // The index test has to come first: without a bar the layout is empty, so bar is not
    // dereferenced.
    if (index >= titles.size() || bar->isModal())
        return false;
    UMenu* menu = titles[index].menu;
    UPlatformMenu* platform = menu->getPlatformMenu();
    if (!platform)
        return false;
    // Opening a menu of the bar refreshes its items, except while a pop-up is tracked.
    bar->updateMenuForId(menu->getPlatformMenuId());
    FTypes::Point where(titles[index].rect.left, getHeight());
    localToGlobal(where);
    // This reference keeps the menu alive through tracking and the command, even if the command
    // takes it off the bar.
    menu->incRef();
    UMenuItem* chosen = platform->popup(menu, where);
    // The item may come from a nested submenu, so the menu id is taken from the item's own menu
    // and not from the title's.
    bool done = chosen && chosen->getMenu() &&
                bar->onMenuCommand(chosen->getMenu()->getPlatformMenuId(), chosen->getCommandId());
    menu->release();
    return done;
}
