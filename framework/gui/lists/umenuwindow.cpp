/*
 * Runs a pop-up menu as a modal loop inside one call and answers the item picked. Layout turns the
 * visible entries into unscrolled row rectangles, the window is fitted to the screen, and the
 * content view draws the rows and turns pointer events into hover, scrolling, submenus and
 * choices. Choosing and cancelling just set flags, which the loop reads on its next turn. Submenus
 * nest: each open call saves the window that was innermost before it and restores it, with mouse
 * capture and keyboard grab, when its loop ends.
 */
#include "framework/gui/lists/umenuwindow.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/uplatformmenu.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace {

// The innermost window run by open. With the outerMenu links it forms a stack that open pushes and
// pops; a window that is merely shown by showAt is not on it.
UMenuWindow* gMenuWindowOpen = nullptr;
uint32_t gMenuWindowOpenCount = 0;

UMenuWindow::StepRunner& uMenuWindowRunner()
{
    static UMenuWindow::StepRunner runner;
    return runner;
}

// The virtual keys a menu answers.
constexpr uint8_t kMenuWindowReturnKey = 4;
constexpr uint8_t kMenuWindowEscapeKey = 6;
constexpr uint8_t kMenuWindowUpKey = 12;
constexpr uint8_t kMenuWindowDownKey = 14;
constexpr uint8_t kMenuWindowEnterKey = 19;

// Around the rows: a one-pixel frame.
constexpr int32_t kMenuWindowBorder = 1;
// Right of the widest row's text, so that no title touches the frame.
constexpr int32_t kMenuWindowRightPadding = 10;
// The band of a scroll arrow at a cut edge.
constexpr int32_t kMenuWindowArrowHeight = 14;
// While the pointer rests on an arrow the rows move a step this often.
constexpr uint32_t kMenuWindowScrollInterval = 50;
constexpr int32_t kMenuWindowScrollStep = 16;
// One step of the wheel moves three rows' worth.
constexpr int32_t kMenuWindowWheelStep = 48;
constexpr int32_t kMenuWindowScrollTimer = 1;

UScheme* uMenuWindowScheme()
{
    UScheme* app = UScheme::getApplicationScheme();
    return app ? app : UScheme::getCurrent();
}

// The info may point to the caller's key, so that key must live as long as the info is used.
UScheme::MenuItemInfo uMenuWindowInfo(UMenuItem* item, UKeyCode& key)
{
    UScheme::MenuItemInfo info;
    info.title = item->getTitle();
    info.submenu = item->getSubMenu() != nullptr;
    info.key = item->getKey(key) ? &key : nullptr;
    info.icon = item->getIcon();
    return info;
}

bool uMenuWindowSame(const char* a, const char* b)
{
    return FTypes::String(a).compare(b, 2) == 0;
}

// The rows of a menu window, drawn and clicked.
class UMenuWindowContent : public UView
{
public:
    UMenuWindowContent(const FTypes::Rect& frame, UMenuWindow* owner)
        : UView(frame, "menu")
        , owner(owner)
    {
    }

    // The timer was given this view as its receiver, so it must go before the view does.
    ~UMenuWindowContent() override { stopScrolling(); }

    bool draw(const FTypes::Rect& update) override
    {
        UDrawPort port(this);
        UScheme* scheme = uMenuWindowScheme();
        port.setBrush(scheme->getBrush(34));
        port.fillRect(getClientRect());
        // The rows show between the arrows.
        FTypes::Rect kept;
        // The clip is saved here and put back after the rows, because the arrows and the frame lie
        // outside the area the rows may draw in.
        port.getClipRect(kept);
        FTypes::Rect shown(kMenuWindowBorder, kMenuWindowBorder, getWidth() - kMenuWindowBorder,
                           getHeight() - kMenuWindowBorder);
        if (owner->hasArrow(false))
            shown.top = owner->getArrowRect(false).bottom;
        if (owner->hasArrow(true))
            shown.bottom = owner->getArrowRect(true).top;
        port.setClipRect(shown);
        const auto& rows = owner->getRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            const FTypes::Rect r = owner->getShownRect(int32_t(i));
            // Rows wholly under an arrow or past an edge are skipped; one that is partly visible
            // is drawn and cut by the clip.
            if (r.bottom <= shown.top || r.top >= shown.bottom)
                continue;
            UMenuItem* item = rows[i].item;
            UKeyCode key;
            UScheme::MenuItemInfo info = uMenuWindowInfo(item, key);
            int32_t state = item->isEnabled() ? 0 : UScheme::kItemDimmed;
            // The hover index may rest on a disabled row or a separator; it is then kept but not
            // highlighted.
            if (int32_t(i) == owner->getHover() && item->isEnabled() && !item->isSeparator())
                state |= UScheme::kItemUnderMouse;
            scheme->drawMenuItem(info, port, r, state);
            // The element leaves room for the mark at the row's left.
            if (item->isChecked() && !info.icon) {
                // A ten-pixel box centred on the row: a row from 20 to 36 has its middle at 28 and
                // the mark from 23 to 33. An item with an icon gets no mark.
                int32_t middle = (r.top + r.bottom) / 2;
                scheme->drawCheckMark(port, FTypes::Rect(r.left + 3, middle - 5, r.left + 13, middle + 5),
                                      UColor("black", 0));
            }
        }
        port.setClipRect(kept);
        for (const bool bottom : { false, true })
            if (owner->hasArrow(bottom))
                drawArrow(port, owner->getArrowRect(bottom), bottom);
        port.setPenColor(7);
        port.frameRect(getClientRect());
        return UView::draw(update);
    }

    bool onMouseDown(const FTypes::Point& p) override
    {
        // A click on an arrow, the frame or a row that can't be chosen is consumed and leaves the
        // menu open.
        int32_t index = owner->rowAt(p);
        if (index < 0)
            return true;
        UMenuItem* item = owner->getRows()[size_t(index)].item;
        if (!item->isEnabled() || item->isSeparator())
            return true;
        if (item->getSubMenu()) {
            openSubmenu(index);
            return true;
        }
        owner->choose(item);
        return true;
    }

    // The rows follow the pointer: this view takes the hover.
    bool onMouseEnter(const FTypes::Point& p) override
    {
        hoverAt(p);
        return true;
    }

    bool onMouseMove(const FTypes::Point& p) override
    {
        hoverAt(p);
        return true;
    }

    bool onMouseLeave(const FTypes::Point&) override
    {
        pointerIn = false;
        stopScrolling();
        // A row whose sub-menu is open stays marked.
        if (openRow < 0)
            owner->setHover(-1);
        return true;
    }

    int32_t receiveMessage(FMessage* message) override
    {
        // The sender must be the timer held now, so a message from one already dropped by
        // stopScrolling doesn't move the rows.
        if (message && message->isName("Timer") && scrollTimer && message->getObject("Timer") == scrollTimer) {
            // The timer ends as soon as the arrow on its side is gone, which happens when the
            // offset reaches that end.
            const bool moved = owner->scrollTo(owner->getScroll() + scrollDirection * kMenuWindowScrollStep);
            if (!moved || !owner->hasArrow(scrollDirection > 0))
                stopScrolling();
            followPointer();
            return 1;
        }
        if (message && message->isName("Wheel") && message->getInt("Axis") != 2) {
            // Up is positive; the rows move down then.
            owner->scrollTo(owner->getScroll() - int32_t(message->getInt("Distance")) * kMenuWindowWheelStep);
            followPointer();
            return 1;
        }
        return UView::receiveMessage(message);
    }

    // The submenu opens beside its row; what is chosen there is chosen here.
    void openSubmenu(int32_t index)
    {
        // One submenu at a time: openRow is the guard against a second one while the call below is
        // still running.
        if (openRow >= 0)
            return;
        UMenu* sub = owner->getRows()[size_t(index)].item->getSubMenu();
        UPlatformMenu* inner = sub ? sub->getPlatformMenu() : nullptr;
        if (!inner)
            return;
        // The submenu's left edge meets this window's right edge, and its top is the row's
        // scrolled top: a window at 100 with the row shown at 33 gives 133.
        FTypes::Point at(owner->getFrame().right, owner->getFrame().top + owner->getShownRect(index).top);
        openRow = index;
        // Events handled during this call see openRow set, which keeps hoverAt and followPointer
        // from treating the menu as having no submenu. It must be reset once the call returns, or
        // no submenu would open again.
        UMenuItem* chosen = inner->popup(sub, at);
        openRow = -1;
        // The item travels outward one level at a time, each window marking itself done with it. A
        // null answer leaves this menu open.
        if (chosen)
            owner->choose(chosen);
    }

private:
    void drawArrow(UDrawPort& port, const FTypes::Rect& band, bool down)
    {
        port.setBrush(uMenuWindowScheme()->getBrush(34));
        port.fillRect(band);
        const int32_t middle = (band.left + band.right) / 2;
        // The mark is five pixels tall, so in a band of 14 it starts (14 - 5) / 2 = 4 pixels below
        // the band's top.
        const int32_t top = band.top + (band.getHeight() - 5) / 2;
        UPolygon mark;
        if (down) {
            mark.moveTo(FTypes::Point(middle - 5, top));
            mark.addPoint(FTypes::Point(middle + 5, top));
            mark.addPoint(FTypes::Point(middle, top + 5));
        } else {
            mark.moveTo(FTypes::Point(middle - 5, top + 5));
            mark.addPoint(FTypes::Point(middle + 5, top + 5));
            mark.addPoint(FTypes::Point(middle, top));
        }
        port.setBrush(UBrush(UColor("black", 0)));
        port.fillPolygon(mark);
    }

    // The pointer over a row with a sub-menu opens it; over another row of
    // this menu it closes the sub-menu open from here. Over an arrow the
    // rows start to move.
    void hoverAt(const FTypes::Point& p)
    {
        pointerIn = true;
        // Remembered so that followPointer can find the row under a pointer that rests while the
        // rows move.
        pointer = p;
        int32_t direction = 0;
        if (owner->getArrowRect(false).pointInside(p))
            direction = -1;
        else if (owner->getArrowRect(true).pointInside(p))
            direction = 1;
        if (direction == 0)
            stopScrolling();
        else if (!scrollTimer || direction != scrollDirection) {
            // Reached when no timer runs or the direction has turned. A timer already going the
            // right way is left alone, so that small pointer moves on the arrow don't restart its
            // interval.
            stopScrolling();
            scrollDirection = direction;
            scrollTimer = new UTimer(this, kMenuWindowScrollTimer, kMenuWindowScrollInterval);
        }
        const int32_t index = owner->rowAt(p);
        owner->setHover(index);
        if (openRow >= 0) {
            // A pointer between rows or on an arrow gives -1 and leaves the submenu open, as does
            // its own row. Cancelling just sets flags: the submenu's loop has to end before
            // openRow is cleared, so no other submenu opens in this pass.
            if (index >= 0 && index != openRow)
                if (UMenuWindow* inner = UMenuWindow::getOpen(); inner && inner != owner)
                    inner->cancel();
            return;
        }
        // Hover opens submenus for the innermost window run by open. One that was merely shown
        // follows the pointer but opens nothing by hover.
        if (index < 0 || owner != UMenuWindow::getOpen())
            return;
        UMenuItem* item = owner->getRows()[size_t(index)].item;
        if (item->isEnabled() && !item->isSeparator() && item->getSubMenu())
            openSubmenu(index);
    }

    // Rows moved under a resting pointer: the one now under it is marked.
    void followPointer()
    {
        // While a submenu is open the highlight is left alone, since it marks the row the submenu
        // belongs to.
        if (pointerIn && openRow < 0)
            owner->setHover(owner->rowAt(pointer));
    }

    void stopScrolling()
    {
        if (!scrollTimer)
            return;
        // The field is cleared before the timer is destroyed, so nothing reached from that call
        // finds a stale pointer.
        UTimer* timer = scrollTimer;
        scrollTimer = nullptr;
        destroyTimer(timer);
    }

    UMenuWindow* owner;
    int32_t openRow = -1;
    UTimer* scrollTimer = nullptr;
    int32_t scrollDirection = 0;
    bool pointerIn = false;
    FTypes::Point pointer;
};

} // namespace

UMenuWindow::UMenuWindow(UToolkitMenu* menu, const FTypes::Rect& frame, std::vector<Row> rowList, int32_t height)
    : UPopupWindow(frame, 0x80, "Menu")
    , platformMenu(menu)
    , rows(std::move(rowList))
    , contentHeight(height)
{
    // The view fills the window from its origin, so points in the view and row rectangles share
    // one coordinate system. The key handler casts content back to this class, so no other kind of
    // view may take its place.
    content = new UMenuWindowContent(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()), this);
    addView(content);
}

void UMenuWindow::setStepRunner(StepRunner runner)
{
    uMenuWindowRunner() = std::move(runner);
}

UMenuWindow* UMenuWindow::getOpen()
{
    return gMenuWindowOpen;
}

uint32_t UMenuWindow::getOpenCount()
{
    return gMenuWindowOpenCount;
}

// Hidden entries get no row, so a row index is not an index into the menu's entries.
std::vector<UMenuWindow::Row> UMenuWindow::layout(UToolkitMenu* menu, FTypes::Point& size)
{
    std::vector<Row> rows;
    UScheme* scheme = uMenuWindowScheme();
    int32_t width = 0;
    int32_t y = kMenuWindowBorder;
    for (UMenuItem* item : menu->getEntries()) {
        if (item->isHidden())
            continue;
        UKeyCode key;
        FTypes::Point itemSize;
        scheme->measureMenuItem(uMenuWindowInfo(item, key), itemSize);
        // The right edge stays 0 until the widest row is known. Two rows 16 pixels tall span 1 to
        // 17 and 17 to 33, and the total height is 34.
        rows.push_back({ item, FTypes::Rect(kMenuWindowBorder, y, 0, y + itemSize.y) });
        y += itemSize.y;
        width = std::max(width, itemSize.x);
    }
    // A widest item of 80 gives 80 + 2 + 10 = 92, and each row then ends at 91, inside the frame.
    width += 2 * kMenuWindowBorder + kMenuWindowRightPadding;
    for (Row& row : rows)
        row.rect.right = width - kMenuWindowBorder;
    size = FTypes::Point(width, y + kMenuWindowBorder);
    return rows;
}

UMenuWindow* UMenuWindow::showAt(UToolkitMenu* menu, const FTypes::Point& topLeft, const FTypes::Rect& screen)
{
    FTypes::Point size;
    std::vector<Row> rows = layout(menu, size);
    if (rows.empty())
        return nullptr;
    FTypes::Rect frame(topLeft.x, topLeft.y, topLeft.x + size.x, topLeft.y + size.y);
    if (!screen.isEmpty()) {
        // Held within the screen: moved left off its right edge, cut at its
        // bottom (the rest scrolls in), but always a few rows tall.
        if (frame.right > screen.right)
            frame.offset(std::max(screen.left, screen.right - size.x) - frame.left, 0);
        // Runs before the bottom is tested, because moving the menu down changes how much of it
        // has to be cut.
        if (frame.top < screen.top)
            frame.offset(0, screen.top - frame.top);
        // A menu 200 tall placed at 300 on a screen ending at 400 is cut to 100. The least height
        // is 2 * 14 + 24 = 52, so one placed at 380 ends at 432, beyond the screen's edge.
        if (frame.bottom > screen.bottom)
            frame.bottom = std::max(screen.bottom, frame.top + 2 * kMenuWindowArrowHeight + 24);
    }
    // The uncut height goes along with the cut frame; the difference between the two is what
    // getMaxScroll allows.
    auto* w = new UMenuWindow(menu, frame, std::move(rows), size.y);
    // A menu cut at the screen opens with its checked item, the current
    // choice, in view.
    for (size_t i = 0; i < w->rows.size(); ++i)
        if (w->rows[i].item && w->rows[i].item->isChecked()) {
            // Scrolled before the window is shown, so the first picture already has the right
            // offset.
            w->showRow(int32_t(i));
            break;
        }
    w->show();
    return w;
}

UMenuItem* UMenuWindow::open(UToolkitMenu* menu, const FTypes::Point& topLeft, const FTypes::Rect& screen)
{
    UMenuWindow* w = showAt(menu, topLeft, screen);
    if (!w)
        return nullptr;
    // The window may be closed by events inside the loop, and its state and choice are read
    // afterwards. This reference keeps it alive until the matching decRef.
    w->incRef();
    // The open call of the outer window is still running further down the stack and holds its own
    // reference, so the pointer stays valid throughout this loop.
    UMenuWindow* outer = gMenuWindowOpen;
    w->outerMenu = outer;
    gMenuWindowOpen = w;
    ++gMenuWindowOpenCount;
    UWindowServices& services = UWindowServices::get();
    w->setCloseOnDeactivate(true);
    // The click that opened the menu may still be tracked; clicks now belong to the menu.
    bool wasTracking = services.setMouseTracking(false);
    services.setCaptureWindow(w);
    // So do the keys, wherever the focus is (Escape closes the menu).
    platform::ui::Backend& ui = platform::ui::backend();
    ui.grabKeyboard(w->getPlatformWindow());
    // A sub-menu never outlives the menu it opened from.
    auto outerClosed = [outer] { return outer && (outer->getState() & kClosed); };
    // The runner is looked up on each turn, so installing or removing one takes effect while a
    // menu is open. A false step breaks out with done unset, which makes the answer null.
    while (!w->done && !(w->getState() & kClosed) && !outerClosed()) {
        if (const StepRunner& runner = uMenuWindowRunner()) {
            if (!runner())
                break;
        } else if (!services.processEvents()) {
            break;
        }
    }
    // The outer menu gets back its place, the mouse capture and the keyboard. Without one, the
    // capture is set to null and the keyboard is released.
    gMenuWindowOpen = outer;
    w->outerMenu = nullptr;
    services.setCaptureWindow(outer);
    if (outer)
        ui.grabKeyboard(outer->getPlatformWindow());
    else
        ui.releaseKeyboard();
    if (wasTracking)
        services.setMouseTracking(true);
    // Read before the window gives up its reference. A loop ended by closing or by a failed step
    // counts as cancelled.
    UMenuItem* chosen = w->done ? w->chosen : nullptr;
    w->close();
    w->decRef();
    return chosen;
}

UMenu* UMenuWindow::getMenu() const
{
    return platformMenu->getMenu();
}

void UMenuWindow::setPosition(const FTypes::Point& p)
{
    UWindow::setFollowingMouse(true);
    UWindow::setPosition(p);
    UWindow::setFollowingMouse(false);
}

void UMenuWindow::choose(UMenuItem* item)
{
    // Nothing is closed here. The loop in open sees the flag on its next turn, which lets a view
    // choose from within its own event handler; a window from showAt stays up until its caller
    // closes it.
    chosen = item;
    done = true;
}

void UMenuWindow::cancel()
{
    chosen = nullptr;
    done = true;
}

bool UMenuWindow::onKeyDown(const UKeyCode& key)
{
    switch (key.virtualKey) {
    case kMenuWindowEscapeKey:
        // Every level is flagged at once, since each has a loop of its own that must end.
        // Cancelling this window alone would drop the user back into the outer menu.
        for (UMenuWindow* m = this; m; m = m->outerMenu)
            m->cancel();
        break;
    case kMenuWindowUpKey:
    case kMenuWindowDownKey:
        // With no further row in that direction the highlight stays where it is.
        if (const int32_t next = nextChoosable(key.virtualKey == kMenuWindowDownKey ? 1 : -1); next >= 0) {
            setHover(next);
            showRow(next);
        }
        break;
    case kMenuWindowReturnKey:
    case kMenuWindowEnterKey:
        // This also covers a hover of -1 and a highlight resting on a disabled row or a separator.
        if (!isChoosable(hover)) {
            // Nothing highlighted: Return closes the menus without a choice.
            for (UMenuWindow* m = this; m; m = m->outerMenu)
                m->cancel();
        } else if (rows[size_t(hover)].item->getSubMenu()) {
            static_cast<UMenuWindowContent*>(content)->openSubmenu(hover);
        } else {
            choose(rows[size_t(hover)].item);
        }
        break;
    default:
        break;
    }
    // No key reaches the windows behind an open menu.
    return true;
}

bool UMenuWindow::isChoosable(int32_t index) const
{
    if (index < 0 || index >= int32_t(rows.size()))
        return false;
    const UMenuItem* item = rows[size_t(index)].item;
    return item->isEnabled() && !item->isSeparator();
}

int32_t UMenuWindow::nextChoosable(int32_t direction) const
{
    const int32_t count = int32_t(rows.size());
    // Without a highlight the search starts at the near end: row 0 going down, the last row going
    // up. If row 1 of three is a separator, down from row 0 gives 2, and down from row 2 gives -1,
    // as the search does not wrap.
    int32_t i = hover >= 0 && hover < count ? hover + direction : (direction > 0 ? 0 : count - 1);
    for (; i >= 0 && i < count; i += direction)
        if (isChoosable(i))
            return i;
    return -1;
}

int32_t UMenuWindow::getMaxScroll() const
{
    // Content 200 tall in a window of 120 can move by 80; a menu shown whole gives 0, which also
    // rules out both arrows.
    return std::max(0, contentHeight - getFrame().getHeight());
}

bool UMenuWindow::scrollTo(int32_t offset)
{
    // The comparison comes after the clamp, so a request beyond the end returns false once the end
    // is reached. The scroll timer relies on that to stop.
    offset = std::clamp(offset, 0, getMaxScroll());
    if (offset == scroll)
        return false;
    scroll = offset;
    invalidate();
    return true;
}

bool UMenuWindow::hasArrow(bool bottom) const
{
    return bottom ? scroll < getMaxScroll() : scroll > 0;
}

FTypes::Rect UMenuWindow::getArrowRect(bool bottom) const
{
    if (!hasArrow(bottom))
        return FTypes::Rect();
    // Used as the band's right edge, not its width. In a window 92 by 100 the top band runs from 1
    // to 15, the bottom one from 85 to 99, and both from x 1 to 91.
    const int32_t width = getFrame().getWidth() - kMenuWindowBorder;
    const int32_t height = getFrame().getHeight();
    if (bottom)
        return FTypes::Rect(kMenuWindowBorder, height - kMenuWindowBorder - kMenuWindowArrowHeight, width,
                            height - kMenuWindowBorder);
    return FTypes::Rect(kMenuWindowBorder, kMenuWindowBorder, width, kMenuWindowBorder + kMenuWindowArrowHeight);
}

FTypes::Rect UMenuWindow::getShownRect(int32_t index) const
{
    if (index < 0 || index >= int32_t(rows.size()))
        return FTypes::Rect();
    // A copy is shifted; the stored rectangles stay unscrolled, and showRow computes its offsets
    // from them.
    FTypes::Rect r = rows[size_t(index)].rect;
    r.offset(0, -scroll);
    return r;
}

void UMenuWindow::showRow(int32_t index)
{
    if (index < 0 || index >= int32_t(rows.size()) || getMaxScroll() == 0)
        return;
    const FTypes::Rect& r = rows[size_t(index)].rect;
    const int32_t height = getFrame().getHeight();
    // Above the top arrow's band, or below the bottom one's: the row moves
    // just inside it (where no arrow is left, to the edge).
    if (r.top - scroll < kMenuWindowBorder + (scroll > 0 ? kMenuWindowArrowHeight : 0)) {
        // A row at 65 with a scroll of 60 shows at 5, under the arrow; the new offset 65 - 1 - 14
        // = 50 puts it at 15, just below the band.
        const int32_t to = r.top - kMenuWindowBorder - kMenuWindowArrowHeight;
        scrollTo(to <= 0 ? 0 : to);
    } else if (r.bottom - scroll > height - kMenuWindowBorder - (hasArrow(true) ? kMenuWindowArrowHeight : 0)) {
        // In a window 100 tall, a row ending at 129 needs 129 - 85 = 44 to end right above the
        // bottom band. Near the last row the result passes the maximum and is held there, where
        // the bottom arrow is gone.
        const int32_t to = r.bottom - (height - kMenuWindowBorder - kMenuWindowArrowHeight);
        scrollTo(to >= getMaxScroll() ? getMaxScroll() : to);
    }
}

void UMenuWindow::setHover(int32_t index)
{
    // Pointer moves within one row end here, without a redraw.
    if (index == hover)
        return;
    hover = index;
    invalidate();
}

int32_t UMenuWindow::rowAt(const FTypes::Point& p) const
{
    // Rows continue underneath the arrow bands, so the bands are tested first; otherwise a click
    // on an arrow would choose the hidden row.
    if (getArrowRect(false).pointInside(p) || getArrowRect(true).pointInside(p))
        return -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const FTypes::Rect r = getShownRect(int32_t(i));
        // Right and bottom edges are excluded, so that y 17 between rows 1 to 17 and 17 to 33
        // belongs to the second row alone.
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return int32_t(i);
    }
    return -1;
}

// Walks the menu objects directly, so no submenu window has to open along the way. Each part of
// the path must name a visible, enabled item, and the last one must be a leaf.
bool UMenuWindow::pick(const char* path)
{
    FTypes::String rest(path ? path : "");
    UMenu* menu = getMenu();
    UMenuItem* item = nullptr;
    bool first = true;
    while (!rest.isEmpty()) {
        int32_t slash = rest.indexOf('/');
        FTypes::String part = slash < 0 ? rest : rest.mid(0, slash);
        rest = slash < 0 ? FTypes::String() : rest.mid(slash + 1);
        // Leading, trailing and doubled slashes leave empty parts, which are passed over:
        // "/File//Save" reads as "File/Save".
        if (part.isEmpty())
            continue;
        // The previous part named a leaf, so there is no menu to look the next part up in.
        if (!menu)
            return false;
        item = nullptr;
        // The first match wins when several items share a title or name.
        for (int32_t i = 0; i < menu->countItems() && !item; ++i) {
            UMenuItem* candidate = menu->getItem(i);
            if (!candidate->isHidden() && !candidate->isSeparator() &&
                (uMenuWindowSame(candidate->getTitle(), part.text()) ||
                 uMenuWindowSame(candidate->getName(), part.text())))
                item = candidate;
        }
        // The open menu's own title may lead the path.
        if (!item && first && uMenuWindowSame(menu->getTitle(), part.text())) {
            // Items are tried before the menu's own title, so an item with the same title takes
            // precedence. The title is accepted for the first part alone.
            first = false;
            continue;
        }
        first = false;
        if (!item || !item->isEnabled())
            return false;
        menu = item->getSubMenu();
    }
    // Null or empty paths, a path of just the menu's title, and one that stops at a submenu all
    // end here without a choice.
    if (!item || item->getSubMenu())
        return false;
    // An item found deep in a submenu is still chosen on this window, so the loop running this
    // window answers it.
    choose(item);
    return true;
}
